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

IEntry* Context::addVariable(char ch) {
    auto found = internals->symbols.find(ch);
    if (found != internals->symbols.end())
        return found->second;
    auto* var = new Variable(internals->variables.size(), ch);
    internals->variables.push_back(var);
    internals->symbols[ch] = var;
    return var;
}

IEntry* Context::addTerminal(char ch) {
    auto found = internals->symbols.find(ch);
    if (found != internals->symbols.end())
        return found->second;
    auto* term = new Terminal(internals->terminals.size(), ch);
    internals->terminals.push_back(term);
    internals->symbols[ch] = term;
    return term;
}

IEntry* Context::findSymbol(char ch) const {
    auto found = internals->symbols.find(ch);
    if (found == internals->symbols.end())
        throw WordException(std::string("Symbol '") + ch + "' not in context");
    return found->second;
}

IEntry* Context::getEpsilon() const {
    return internals->terminals[0];
}

bool Context::conformsToConventions() const {
    for (auto* v : internals->variables) {
        if (v->getRepr() < 'A' || v->getRepr() > 'Z') {
            std::cerr << v->getRepr() << std::endl;
            return false;
        }
    }
    for (auto* t : internals->terminals) {
        if (t->getRepr() >= 'A' && t->getRepr() <= 'Z') {
            std::cerr << t->getRepr() << std::endl;
            return false;
        }
    }
    return true;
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
