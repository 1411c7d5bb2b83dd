// Setting up a solve of the SAT method: each equation is trimmed and stored, those that hold or
// fail without a search are settled, and the symbols of the rest are numbered in order of first
// appearance. Removing a common prefix u and a common suffix v from both sides keeps the
// solutions, since u x v and u y v are equal under a substitution exactly when x and y are.

#include <algorithm>

#include "sat/encoding.h"

namespace Words {
namespace Sat {

namespace {

bool onlyTerminals(const Side& side) {
    return std::all_of(side.begin(), side.end(), [](IEntry* e) { return !e->isVariable(); });
}

// The index of symbol in table, which is indexed by the symbol's own index; -1 when absent.
int lookUp(const std::vector<int>& table, const IEntry* symbol) {
    return symbol->index < table.size() ? table[symbol->index] : -1;
}

void enter(std::vector<int>& table, const IEntry* symbol, int value) {
    if (symbol->index >= table.size())
        table.resize(symbol->index + 1, -1);
    table[symbol->index] = value;
}

} // namespace

void removeLeadingAndEndingSymbols(Side& first, Side& second) {
    const size_t m = std::min(first.size(), second.size());
    if (m == 0)
        return;
    size_t prefix = 0;
    size_t suffix = 0;
    bool inPrefix = true;
    bool inSuffix = true;
    for (size_t i = 0; i < m && (inPrefix || inSuffix); ++i) {
        if (inPrefix && first[i] == second[i])
            ++prefix;
        else
            inPrefix = false;
        if (inSuffix && first[first.size() - 1 - i] == second[second.size() - 1 - i])
            ++suffix;
        else
            inSuffix = false;
    }
    // Prefix and suffix may overlap on the shorter side (ab against abab); the suffix then only
    // takes what the prefix left of it, so that both sides lose the same symbols at each end.
    suffix = std::min(suffix, m - prefix);
    first.erase(first.end() - static_cast<std::ptrdiff_t>(suffix), first.end());
    first.erase(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(prefix));
    second.erase(second.end() - static_cast<std::ptrdiff_t>(suffix), second.end());
    second.erase(second.begin(), second.begin() + static_cast<std::ptrdiff_t>(prefix));
}

Solvers::Result Encoding::setupSolverMain(const std::vector<Side>& lefts,
                                          const std::vector<Side>& rights) {
    for (size_t i = 0; i < lefts.size(); ++i) {
        Side left = lefts[i];
        Side right = rights[i];
        removeLeadingAndEndingSymbols(right, left);
        if (onlyTerminals(right) && onlyTerminals(left)) {
            if (right == left)
                continue;
            return Solvers::Result::NoSolution;
        }
        input_equations_lhs.push_back(std::move(right));
        input_equations_rhs.push_back(std::move(left));
    }
    if (input_equations_lhs.empty())
        return Solvers::Result::HasSolution;
    for (size_t j = 0; j < input_equations_lhs.size(); ++j) {
        readSymbols(input_equations_lhs[j]);
        readSymbols(input_equations_rhs[j]);
    }
    return Solvers::Result::Undecided;
}

void Encoding::readSymbols(const Side& side) {
    for (IEntry* symbol : side) {
        if (symbol->isVariable()) {
            numberVariable(symbol);
        } else if (lookUp(terminalIndices, symbol) < 0) {
            enter(terminalIndices, symbol, sigmaSize++);
            index2Terminal.push_back(symbol);
        }
    }
}

int Encoding::numberVariable(IEntry* variable) {
    int index = lookUp(variableIndices, variable);
    if (index < 0) {
        index = static_cast<int>(index2Varible.size());
        enter(variableIndices, variable, index);
        index2Varible.push_back(variable);
    }
    return index;
}

int Encoding::variableIndex(IEntry* variable) const {
    return lookUp(variableIndices, variable);
}

int Encoding::terminalIndex(IEntry* terminal) const {
    return lookUp(terminalIndices, terminal);
}

} // namespace Sat
} // namespace Words
