// The search loop: the root, the choice of equation and end, children with their exact length
// conditions, and subsumption by systems expanded before. Why its "no solution" is sound is in
// search.h.

#include "nielsen/search.h"

#include <algorithm>

#include "lia/affine.h"
#include "nielsen/lengths.h"
#include "nielsen/node.h"

namespace Words {
namespace Nielsen {

namespace {

// Adds the length of input variable s, times factor, to t. A definition refers only to
// variables defined after it was made, or to none, so the recursion ends.
void addLength(const Normalised& n, size_t s, int64_t factor, Lia::AffineExpr& t) {
    switch (n.slots[s].fate) {
    case Fate::Kept:
        t.coefficients[n.slots[s].index] += factor;
        break;
    case Fate::Free:
        t.coefficients[n.system.variables + n.slots[s].index] += factor;
        break;
    case Fate::Defined:
        for (Symbol sym : n.definitions[s]) {
            if (isVariable(sym))
                addLength(n, variableOf(sym), factor, t);
            else
                t.constant += factor;
        }
        break;
    case Fate::Zero:
        break;
    }
}

// The input variables of a normalisation as an affine function of the system's variables
// followed by the free ones.
Lia::AffineMap fateMap(const Normalised& n) {
    const size_t dims = n.system.variables + n.freed;
    Lia::AffineMap map;
    map.sourceDims = dims;
    map.targets.resize(n.slots.size());
    for (size_t s = 0; s < n.slots.size(); ++s) {
        map.targets[s].coefficients.assign(dims, 0);
        addLength(n, s, 1, map.targets[s]);
    }
    return map;
}

// The lengths of the new variables for which the parent's are in pre; vanished variables are
// quantified away, and every length is non-negative.
Lia::Set childContext(const Lia::Set& pre, const Lia::AffineMap& toParent, uint32_t dims,
                      uint32_t freed) {
    Lia::Set s = pre.preimage(toParent).intersectRows(nonNegative(dims + freed));
    return freed ? s.projectOut(dims, freed) : s;
}

// The branches at the end with the fewest whose side conditions leave a solution; among those,
// at the end whose substitutions lengthen the system least (a variable of more than two
// occurrences gains a symbol at each further one).
std::vector<Rule> fewestBranches(const System& system, const Lia::Set& check) {
    std::vector<uint32_t> occurrences(system.variables, 0);
    for (const auto& e : system.equations)
        for (const Side* side : {&e.lhs, &e.rhs})
            for (Symbol s : *side)
                if (isVariable(s))
                    ++occurrences[variableOf(s)];
    auto growth = [&](const std::vector<Rule>& rules) {
        size_t g = 0;
        for (const Rule& r : rules)
            if (!r.toEmpty && occurrences[r.variable] > 2)
                g += occurrences[r.variable] - 2;
        return g;
    };
    std::vector<Rule> best;
    size_t bestGrowth = 0;
    bool chosen = false;
    for (size_t e = 0; e < system.equations.size(); ++e)
        for (End end : {End::Left, End::Right}) {
            std::vector<Rule> live;
            for (Rule& rule : rulesAt(system, e, end)) {
                bool empty = false;
                try {
                    empty = check.intersectRows(rule.side).isEmpty();
                } catch (const Lia::QuotaExceeded&) {
                    // unknown: keep the branch
                }
                if (!empty)
                    live.push_back(std::move(rule));
            }
            const size_t g = growth(live);
            if (!chosen || live.size() < best.size() ||
                (live.size() == best.size() && g < bestGrowth)) {
                best = std::move(live);
                bestGrowth = g;
                chosen = true;
            }
            if (best.size() <= 1 && bestGrowth == 0)
                return best;
        }
    return best;
}

} // namespace

Search::Search(Problem problem, SearchSettings settings)
    : problem(std::move(problem)), settings(settings),
      ownLibrary(std::make_unique<Lia::Library>(settings.operationLimit)),
      library(ownLibrary.get()) {}

Search::Search(Problem problem, SearchSettings settings, Lia::Library& shared, Lia::Set base)
    : problem(std::move(problem)), settings(settings), library(&shared),
      givenBase(std::move(base)) {}

Search::~Search() {
    // Sets go before the library that made them.
    conjunctions.clear();
    nodes.clear();
    expandedContexts.clear();
    balances.clear();
    givenBase = Lia::Set();
}

void addStatistics(Statistics& into, const Statistics& s) {
    into.explored += s.explored;
    into.expanded += s.expanded;
    into.prunedByLengths += s.prunedByLengths;
    into.clashes += s.clashes;
    into.subsumed += s.subsumed;
    into.accelerated += s.accelerated;
    into.split += s.split;
    into.lengthFirst += s.lengthFirst;
    into.maxDepth = std::max(into.maxDepth, s.maxDepth);
    into.unresolved += s.unresolved;
}

Statistics Search::statistics() const {
    Statistics s = stats;
    addStatistics(s, partStats);
    for (const auto& c : conjunctions)
        for (const auto& part : c.parts)
            addStatistics(s, part->statistics());
    s.integerMilliseconds = library->milliseconds();
    return s;
}

Lia::Set Search::withBalance(const Node& node, const Lia::Set& context) {
    auto it = balances.find(node.key);
    if (it == balances.end())
        it =
            balances.emplace(node.key, letterBalance(*library, node.system, problem.letters)).first;
    return context.intersect(it->second);
}

void Search::push(std::unique_ptr<Node> node) {
    node->hash = KeyHash()(node->key);
    stats.maxDepth = std::max<uint64_t>(stats.maxDepth, node->depth);
    queue.push({node->system.symbols(), nodes.size()});
    nodes.push_back(std::move(node));
}

void Search::start() {
    started = true;
    const uint32_t n = problem.variables;
    std::vector<Lia::Row> rows = problem.constraints;
    for (auto& row : rows)
        row.coefficients.resize(n, 0);
    const auto nonNeg = nonNegative(n);
    rows.insert(rows.end(), nonNeg.begin(), nonNeg.end());
    if (problem.letters == 0)
        for (uint32_t v = 0; v < n; ++v)
            rows.push_back(equalTo(n, v, 0));
    Lia::Set base = Lia::Set::fromRows(*library, n, rows);
    if (givenBase.isValid())
        base = base.intersect(givenBase);
    if (base.isEmpty()) {
        final = Outcome::Unsat;
        return;
    }
    Normalised norm = normalise(problem.equations, n);
    if (norm.conflict) {
        final = Outcome::Unsat;
        return;
    }
    auto root = std::make_unique<Node>();
    root->toParent = fateMap(norm);
    root->freed = norm.freed;
    root->parentContext = base;
    root->system = std::move(norm.system);
    root->key = keyOf(root->system);
    root->context = childContext(base, root->toParent, root->system.variables, root->freed);
    if (withBalance(*root, root->context).isEmpty()) {
        final = Outcome::Unsat;
        return;
    }
    if (settings.lengthFirst) {
        tryLengthFirst(*root);
        if (final == Outcome::Sat)
            return;
    }
    push(std::move(root));
}

Outcome Search::run(uint64_t budget) {
    if (!started) {
        try {
            start();
        } catch (const Lia::QuotaExceeded&) {
            final = Outcome::Unknown;
        } catch (const Lia::Error&) {
            final = Outcome::Unknown;
        }
    }
    uint64_t spent = 0;
    while (final == Outcome::BudgetSpent && (!queue.empty() || !conjunctions.empty())) {
        if (budget != 0 && spent >= budget)
            return Outcome::BudgetSpent;
        ++spent;
        step();
    }
    if (final == Outcome::BudgetSpent)
        final = gaveUp ? Outcome::Unknown : Outcome::Unsat;
    return final;
}

void Search::step() {
    // Parts of split systems take every other turn.
    if (!conjunctions.empty() && (queue.empty() || ++conjunctionTurn % 2 == 0)) {
        stepConjunction();
        return;
    }
    const size_t id = queue.top().id;
    queue.pop();
    ++stats.explored;
    try {
        if (process(id))
            final = Outcome::Sat;
    } catch (const Lia::QuotaExceeded&) {
        gaveUp = true;
        ++stats.unresolved;
    } catch (const Lia::Error&) {
        gaveUp = true;
        ++stats.unresolved;
    }
}

bool Search::process(size_t id) {
    Node& node = *nodes[id];
    if (node.system.solved()) {
        if (buildSolution(id))
            return true;
        gaveUp = true;
        ++stats.unresolved;
        return false;
    }
    if (subsumed(node)) {
        ++stats.subsumed;
        return false;
    }
    if (split(id))
        return false;
    if (node.acceleratedFrom == noNode && accelerate(id)) {
        ++stats.subsumed;
        return false;
    }
    expand(id);
    record(*nodes[id]);
    return false;
}

bool Search::subsumed(const Node& node) {
    auto it = expandedContexts.find(node.key);
    if (it == expandedContexts.end())
        return false;
    try {
        return node.context.isSubsetOf(it->second);
    } catch (const Lia::QuotaExceeded&) {
        return false; // not known to be subsumed: explore it
    }
}

void Search::record(const Node& node) {
    auto it = expandedContexts.find(node.key);
    if (it == expandedContexts.end()) {
        expandedContexts.emplace(node.key, node.context);
        return;
    }
    try {
        it->second = it->second.unite(node.context);
    } catch (const Lia::QuotaExceeded&) {
        // Subsumption only gets weaker without this node's conditions.
    }
}

void Search::expand(size_t id) {
    ++stats.expanded;
    const Node& node = *nodes[id];
    const Lia::Set check = withBalance(node, node.context);

    const std::vector<Rule> best = fewestBranches(node.system, check);
    if (best.empty()) {
        ++stats.prunedByLengths;
        return;
    }
    for (const Rule& rule : best)
        addChild(id, rule);
}

void Search::addChild(size_t id, const Rule& rule) {
    const Node& parent = *nodes[id];
    const Applied applied = apply(parent.system, rule);
    Normalised norm = normalise(applied.equations, parent.system.variables, applied.zero);
    if (norm.conflict) {
        ++stats.clashes;
        return;
    }
    if (norm.system.symbols() > settings.maxSymbols) {
        gaveUp = true;
        ++stats.unresolved;
        return;
    }
    auto child = std::make_unique<Node>();
    child->depth = parent.depth + 1;
    child->parent = static_cast<int64_t>(id);
    child->freed = norm.freed;
    try {
        child->toParent = Lia::compose(applied.oldFromNew, fateMap(norm));
        // The side condition only keeps the children apart; leaving it out of the child's
        // conditions keeps all its solutions (see search.h) and the conditions small.
        child->parentContext =
            settings.inheritSides ? parent.context.intersectRows(rule.side) : parent.context;
        child->system = std::move(norm.system);
        child->key = keyOf(child->system);
        child->context = childContext(child->parentContext, child->toParent,
                                      child->system.variables, child->freed);
        bool empty = false;
        try {
            empty = withBalance(*child, child->context).isEmpty();
        } catch (const Lia::QuotaExceeded&) {
            // unknown: keep the child
        }
        if (empty) {
            ++stats.prunedByLengths;
            return;
        }
    } catch (const Lia::QuotaExceeded&) {
        gaveUp = true;
        ++stats.unresolved;
        return;
    } catch (const Lia::Error&) {
        gaveUp = true;
        ++stats.unresolved;
        return;
    }
    push(std::move(child));
}

} // namespace Nielsen
} // namespace Words
