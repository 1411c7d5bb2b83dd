// The encoding state of the SAT method: the character-level copy of the problem and the tables
// one iteration fills. Setting up trims each equation and settles those that hold or fail without
// a search. Removing a common prefix u and a common suffix v from both sides keeps the solutions,
// since u x v and u y v are equal under a substitution exactly when x and y are.

#include "sat/Main.h"

#include <algorithm>

namespace Words {
namespace Solvers {
namespace SatEncoding {

int sigmaSize = 0;
std::map<char, int> terminalIndices;
std::map<int, char> index2Terminal;
std::map<char, int> variableIndices;
std::map<int, char> index2Varible;
std::vector<std::string> input_equations_lhs;
std::vector<std::string> input_equations_rhs;
std::vector<std::map<int, int64_t>> input_linears_lhs;
std::vector<int64_t> input_linears_rhs;

int globalMaxPadding = 0;
std::map<int, int> maxPadding;
int trueConst = 0;
int falseConst = 0;
std::map<std::pair<int, int>, int> constantsVars;
std::map<std::pair<std::pair<int, int>, int>, int> variableVars;
std::map<std::pair<int, int>, Sat::Lit> oneHotEncoding;
std::vector<std::vector<int>> stateTables;
std::vector<int> stateTableRows;
std::vector<int> stateTableColumns;

std::vector<IterationStatistics> iterationStatistics;

namespace {

bool onlyTerminals(const std::string& side) {
    return std::all_of(side.begin(), side.end(), isTerminalChar);
}

} // namespace

Result setupSolverMain(std::vector<std::string>& lefts, std::vector<std::string>& rights) {
    clearIndexMaps();
    // A solve sees only its own equations, also when an earlier one ran in this process.
    input_equations_lhs.clear();
    input_equations_rhs.clear();
    for (size_t i = 0; i < lefts.size(); ++i) {
        std::string left = lefts[i];
        std::string right = rights[i];
        removeLeadingAndEndingSymbols(right, left);
        if (onlyTerminals(right) && onlyTerminals(left)) {
            if (right == left)
                continue;
            return Result::NoSolution;
        }
        input_equations_lhs.push_back(std::move(right));
        input_equations_rhs.push_back(std::move(left));
    }
    if (input_equations_lhs.empty())
        return Result::HasSolution;
    for (size_t j = 0; j < input_equations_lhs.size(); ++j) {
        readSymbols(input_equations_lhs[j]);
        readSymbols(input_equations_rhs[j]);
    }
    return Result::Undecided;
}

void readSymbols(std::string& side) {
    for (char c : side) {
        if (isTerminalChar(c)) {
            if (terminalIndices.count(c) == 0) {
                terminalIndices[c] = sigmaSize++;
                index2Terminal[sigmaSize - 1] = c;
            }
        } else if (variableIndices.count(c) == 0) {
            int k = static_cast<int>(variableIndices.size());
            variableIndices[c] = k;
            index2Varible[k] = c;
        }
    }
}

void removeLeadingAndEndingSymbols(std::string& first, std::string& second) {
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
    first.erase(first.size() - suffix);
    first.erase(0, prefix);
    second.erase(second.size() - suffix);
    second.erase(0, prefix);
}

void clearIndexMaps() {
    index2Terminal.clear();
    index2Varible.clear();
    terminalIndices.clear();
    variableIndices.clear();
    sigmaSize = 0;
}

void clearLinears() {
    input_linears_lhs.clear();
    input_linears_rhs.clear();
}

void clear() {
    stateTableColumns.clear();
    stateTableRows.clear();
    stateTables.clear();
    maxPadding.clear();
    constantsVars.clear();
    variableVars.clear();
    oneHotEncoding.clear();
}

} // namespace SatEncoding
} // namespace Solvers
} // namespace Words
