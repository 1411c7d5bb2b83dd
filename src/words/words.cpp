// The word model's operations: declaring and finding symbols, substituting, printing.
#include "words/words.h"

#include <iostream>

namespace Words {

Context::Internals::~Internals() {
    for (auto* v : variables)
        delete v;
    for (auto* t : terminals)
        delete t;
}

Context::Context() : internals(std::make_shared<Internals>()) {
    addTerminal('_');
}

namespace {

// The symbol of that name, made by make and listed when new: one lookup, and a failed
// allocation takes the name back out.
template <class List, class Make>
IEntry* addOnce(tsl::ordered_map<std::string, IEntry*>& symbols, const std::string& name,
                List& list, Make make) {
    auto [slot, added] = symbols.try_emplace(name, nullptr);
    if (!added)
        return slot->second;
    try {
        auto entry = make();
        list.push_back(entry.get());
        slot.value() = entry.get();
        return entry.release();
    } catch (...) {
        symbols.erase(slot);
        throw;
    }
}

} // namespace

IEntry* Context::addVariable(const std::string& name) {
    auto& variables = internals->variables;
    return addOnce(internals->symbols, name, variables,
                   [&] { return std::make_unique<Variable>(variables.size(), name); });
}

IEntry* Context::addTerminal(const std::string& name, char32_t codePoint) {
    auto& terminals = internals->terminals;
    return addOnce(internals->symbols, name, terminals,
                   [&] { return std::make_unique<Terminal>(terminals.size(), name, codePoint); });
}

IEntry* Context::findSymbol(const std::string& name) const {
    auto found = internals->symbols.find(name);
    if (found == internals->symbols.end())
        throw WordException("Symbol '" + name + "' not in context");
    return found->second;
}

IEntry* Context::getEpsilon() const {
    return internals->terminals[0];
}

namespace {

bool isUpperCaseLetter(const std::string& name) {
    return name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z';
}

} // namespace

bool Context::conformsToConventions() const {
    for (auto* v : internals->variables) {
        if (v->getRepr().size() == 1 && !isUpperCaseLetter(v->getRepr())) {
            std::cerr << v->getRepr() << std::endl;
            return false;
        }
    }
    for (auto* t : internals->terminals) {
        if (isUpperCaseLetter(t->getRepr())) {
            std::cerr << t->getRepr() << std::endl;
            return false;
        }
    }
    return true;
}

Options::Options(const Options& other)
    : context(other.context), equations(other.equations), constraints(other.constraints),
      memberships(other.memberships) {
    adoptEquations(&other.context);
}

Options::Options(Options&& other) noexcept
    : context(std::move(other.context)), equations(std::move(other.equations)),
      constraints(std::move(other.constraints)), memberships(std::move(other.memberships)) {
    adoptEquations(&other.context);
}

Options& Options::operator=(const Options& other) {
    if (this != &other) {
        context = other.context;
        equations = other.equations;
        constraints = other.constraints;
        memberships = other.memberships;
        adoptEquations(&other.context);
    }
    return *this;
}

Options& Options::operator=(Options&& other) noexcept {
    if (this != &other) {
        context = std::move(other.context);
        equations = std::move(other.equations);
        constraints = std::move(other.constraints);
        memberships = std::move(other.memberships);
        adoptEquations(&other.context);
    }
    return *this;
}

void Options::adoptEquations(const Context* previous) {
    for (Equation& equation : equations)
        if (equation.ctx == previous)
            equation.ctx = &context;
}

bool Word::substitudeVariable(IEntry* const& var, const Word& replacement) {
    if (entries.empty())
        return false;
    std::vector<IEntry*> result;
    bool replaced = false;
    for (auto* entry : entries) {
        if (entry == var) {
            replaced = true;
            result.insert(result.end(), replacement.entries.begin(), replacement.entries.end());
        } else {
            result.push_back(entry);
        }
    }
    if (replaced)
        entries = std::move(result);
    return replaced;
}

std::vector<Word> Word::getConstSequences() const {
    std::vector<Word> runs;
    Word current;
    for (auto* entry : entries) {
        if (entry->isVariable()) {
            if (!current.empty()) {
                runs.push_back(std::move(current));
                current.clear();
            }
        } else {
            current.append(entry);
        }
    }
    return runs;
}

bool Word::containsVariable() const {
    for (auto* entry : entries)
        if (entry->isVariable())
            return true;
    return false;
}

std::ostream& operator<<(std::ostream& os, const Word& word) {
    for (auto* entry : word.entries)
        os << entry->getRepr();
    return os;
}

WordBuilder& WordBuilder::operator<<(char ch) {
    word->append(ctx->findSymbol(ch));
    return *this;
}

} // namespace Words
