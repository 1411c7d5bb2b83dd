// The equation reducers: cancelling, and the mismatch tests that prove an equation unsolvable.
#include "simplify/reducers.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "simplify/algorithms.h"

namespace Words {
namespace Simplify {

// Identical symbols at the front (or at the back) stand for identical words, so cancelling them
// keeps exactly the solutions. Once the front has stopped at a mismatch, the back keeps one
// symbol on each side: the two differing symbols are never removed.
//
// A word left empty against variables only holds exactly when those variables are empty. That is
// a fact, not a verdict: the equation stays Unresolved (so that the definition X := empty can be
// found later, and so that the solver still sees it), and the reducers after this one accept an
// empty word.
SimplifierResult PreSuffixReducer::solverReduce(Equation& eq, Substitution&) {
    auto& left = eq.lhs.entries;
    auto& right = eq.rhs.entries;
    size_t common = 0;
    while (common < left.size() && common < right.size() && left[common] == right[common])
        ++common;
    left.erase(left.begin(), left.begin() + common);
    right.erase(right.begin(), right.begin() + common);
    if (!left.empty() && !right.empty()) {
        while (left.size() >= 2 && right.size() >= 2 && left.back() == right.back()) {
            left.pop_back();
            right.pop_back();
        }
    }
    if (left.empty() && right.empty())
        return SimplifierResult::Satisfied;
    if (!left.empty() && !right.empty())
        return SimplifierResult::Unresolved;
    const Word& rest = left.empty() ? eq.rhs : eq.lhs;
    for (IEntry* symbol : rest)
        if (!symbol->isVariable())
            return SimplifierResult::Unsatisfiable;
    return SimplifierResult::Unresolved;
}

// Reads both words from the front and from the back in lock step. As long as the symbols met are
// identical, the words below them line up, so the first pair of distinct terminals proves the
// equation false; the first pair involving distinct variables ends that scan.
SimplifierResult CharacterMismatchDetection::solverReduce(Equation& eq, Substitution&) {
    const Word& left = eq.lhs;
    const Word& right = eq.rhs;
    const size_t n = std::min(left.characters(), right.characters());
    bool front = true;
    bool back = true;
    // Whether the scan goes on past the pair; sets unsat for distinct terminals.
    auto step = [](IEntry* a, IEntry* b, bool& unsat) {
        if (a == b)
            return true;
        if (a->isTerminal() && b->isTerminal())
            unsat = true;
        return false;
    };
    for (size_t i = 0; i < n && (front || back); ++i) {
        bool unsat = false;
        if (front)
            front = step(left[i], right[i], unsat);
        if (unsat)
            return SimplifierResult::Unsatisfiable;
        if (back)
            back = step(left[left.characters() - 1 - i], right[right.characters() - 1 - i], unsat);
        if (unsat)
            return SimplifierResult::Unsatisfiable;
    }
    return SimplifierResult::Unresolved;
}

// When one side has no variable, it is the value of the other side. Every terminal run of the
// other side that a variable follows must then occur in it somewhere; runs are checked one by one,
// not for their order, and the run after the last variable is not looked at.
SimplifierResult ConstSequenceMismatch::solverReduce(Equation& eq, Substitution&) {
    const bool leftVariables = eq.lhs.containsVariable();
    const bool rightVariables = eq.rhs.containsVariable();
    if (leftVariables == rightVariables)
        return SimplifierResult::Unresolved;
    const Word& constant = leftVariables ? eq.rhs : eq.lhs;
    const Word& variable = leftVariables ? eq.lhs : eq.rhs;
    for (const Word& run : variable.getConstSequences()) {
        auto found = std::search(constant.begin(), constant.end(), run.begin(), run.end());
        if (found == constant.end())
            return SimplifierResult::Unsatisfiable;
    }
    return SimplifierResult::Unresolved;
}

// Two counting arguments, both necessary conditions.
// Length: sum over variables of d(X)|X| plus sum over terminals of d(a) must be 0, with d the
// left count minus the right count. When only the last variable of the alphabet can have d != 0,
// its d must divide the terminal sum.
// Prefixes: the first k symbols of both words with the same variable counts have the same number
// of terminals too, so they stand for words of equal length, both prefixes of one word: equal
// words, so their terminal counts must agree.
// Counts are exact 64-bit values; the division guards against 0 and -1. A symbol that occurs in
// neither word has d = 0 everywhere, so only the symbols of the equation are counted, and the
// prefixes are compared through the number of symbols whose counts differ, one symbol at a time.
SimplifierResult ParikhMatrixMismatch::solverReduce(Equation& eq, Substitution&) {
    if (eq.lhs.empty() || eq.rhs.empty() || eq.ctx == nullptr)
        return SimplifierResult::Unresolved;
    const auto& variables = eq.ctx->getVariableAlphabet();
    IEntry* lastVariable = variables.empty() ? nullptr : variables.back();

    ParikhImage difference = calculateParikh(eq.lhs);
    for (IEntry* symbol : eq.rhs)
        --difference[symbol];
    bool onlyLastDiffers = true;
    int64_t q = 0;
    int64_t sum = 0;
    for (const auto& [symbol, d] : difference) {
        if (symbol->isVariable()) {
            if (symbol == lastVariable)
                q = d;
            else if (d != 0)
                onlyLastDiffers = false;
        } else {
            sum += d;
        }
    }
    if (onlyLastDiffers && q != 0 && q != -1 && sum % q != 0)
        return SimplifierResult::Unsatisfiable;

    ParikhImage prefix; // left count minus right count over the first k symbols
    size_t differingVariables = 0;
    size_t differingTerminals = 0;
    auto count = [&](IEntry* symbol, int64_t by) {
        int64_t& d = prefix[symbol];
        size_t& differing = symbol->isVariable() ? differingVariables : differingTerminals;
        differing -= d != 0;
        d += by;
        differing += d != 0;
    };
    const size_t n = std::min(eq.lhs.characters(), eq.rhs.characters());
    for (size_t k = 1; k <= n; ++k) {
        count(eq.lhs[k - 1], 1);
        count(eq.rhs[k - 1], -1);
        if (k >= 2 && differingVariables == 0 && differingTerminals != 0)
            return SimplifierResult::Unsatisfiable;
    }
    return SimplifierResult::Unresolved;
}

} // namespace Simplify
} // namespace Words
