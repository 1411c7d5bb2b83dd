#ifndef WORDS_SAT_MAIN_H
#define WORDS_SAT_MAIN_H

// The character-level encoding state of the SAT method and the functions over it. Inside these
// tables a character from 'a' to 'z' is a terminal and every other character a variable; the
// padding symbol "_" has the symbol index sigmaSize.

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "sat/satlib.h"
#include "solvers/solver.h"
#include "words/words.h"

namespace Words {
namespace Solvers {
namespace SatEncoding {

inline bool isTerminalChar(char c) {
    return c >= 'a' && c <= 'z';
}

// Writes to a diagnostic stream if there is one, and otherwise swallows everything.
class StreamWrapper {
  public:
    explicit StreamWrapper(std::ostream* out = nullptr) : out(out) {}
    template <class T> StreamWrapper& operator<<(const T& value) {
        if (out)
            *out << value;
        return *this;
    }
    StreamWrapper& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
        if (out)
            manipulator(*out);
        return *this;
    }
    bool enabled() const { return out != nullptr; } // lets callers skip building a message

  private:
    std::ostream* out;
};

// Per solve
extern int sigmaSize;                                // distinct terminals; the padding index
extern std::map<char, int> terminalIndices;          // terminal character to index
extern std::map<int, char> index2Terminal;           // index to character; sigmaSize is "_"
extern std::map<char, int> variableIndices;          // variable character to index
extern std::map<int, char> index2Varible;            // index to character
extern std::vector<std::string> input_equations_lhs; // trimmed right word of each equation
extern std::vector<std::string> input_equations_rhs; // trimmed left word of each equation
// Constraint numbers keep the 64 bits of the constraint: narrowed, a large coefficient or bound
// would wrap and let the diagram accept lengths the constraint forbids.
extern std::vector<std::map<int, int64_t>> input_linears_lhs; // variable index to coefficient
extern std::vector<int64_t> input_linears_rhs; // the bound: sum of terms is at most it

// Per iteration
extern int globalMaxPadding;          // the length bound of the iteration
extern std::map<int, int> maxPadding; // variable index to its number of letter positions
extern int trueConst;                 // fixed true
extern int falseConst;                // fixed false
extern std::map<std::pair<int, int>, int> constantsVars; // (i, j): fixed to i == j
extern std::map<std::pair<std::pair<int, int>, int>, int>
    variableVars; // ((v, p), t): position p of variable v holds symbol t
extern std::map<std::pair<int, int>, Sat::Lit> oneHotEncoding; // (v, k): v has length k
extern std::vector<std::vector<int>> stateTables;              // per equation, row-major
extern std::vector<int> stateTableRows;                        //
extern std::vector<int> stateTableColumns;                     //

// What one iteration cost, for measurements; Solve empties it, every iteration appends.
struct IterationStatistics {
    int bound;                   // the length bound before sharpening
    int variables;               // SAT variables created
    long clauses;                // clauses added, units included
    double encodingMilliseconds; //
    double solvingMilliseconds;  // 0 when the iteration ended before the search
    Result result;               //
};
extern std::vector<IterationStatistics> iterationStatistics;

// Setting up (Main.cpp)
Result setupSolverMain(std::vector<std::string>& lefts, std::vector<std::string>& rights);
void readSymbols(std::string& side);
void removeLeadingAndEndingSymbols(std::string& first, std::string& second);
void clearIndexMaps();
void clearLinears();
void clear();

// Length diagrams (mdd.cpp)
void addLinearConstraint(const std::vector<std::pair<char, int64_t>>& terms, int64_t rhs);
void getCoefficients(const std::string& lhs, const std::string& rhs,
                     std::map<int, int>& coefficients, int& constant);
bool addSizeEqualityConstraint(Sat::SatSolver& solver, const std::string& lhs,
                               const std::string& rhs, StreamWrapper& out);
bool addLinearEqualityConstraint(Sat::SatSolver& solver, const std::map<int, int64_t>& coefficients,
                                 int64_t rhs, StreamWrapper& out);

// Bound sharpening (sharpen.cpp)
void sharpenBounds(const std::string& lhs, const std::string& rhs, StreamWrapper& out);

// Equation automata (automata.cpp)

// Column c of one side of an equation, holding symbol t, as a SAT variable.
class ColumnMap {
  public:
    explicit ColumnMap(int symbols) : symbols(symbols) {}
    void addColumn(const int* variables) {
        cells.insert(cells.end(), variables, variables + symbols);
    }
    int columns() const { return static_cast<int>(cells.size()) / symbols; }
    int at(int column, int t) const { return cells[column * symbols + t]; }

  private:
    int symbols; // sigmaSize + 1
    std::vector<int> cells;
};

void reify_and(Sat::SatSolver& solver, Sat::Lit x, Sat::LitVec& list);
void reify_or(Sat::SatSolver& solver, Sat::Lit x, Sat::LitVec& list);
ColumnMap buildColumns(const std::string& side);
// encodeEquation<false> writes the automaton with oldEncoding, encodeEquation<true> with
// newEncoding.
template <bool B>
void encodeEquation(Sat::SatSolver& solver, std::string& lhs, std::string& rhs, StreamWrapper& out);
void newEncoding(Sat::SatSolver& solver, int L, int R, std::vector<int>& table,
                 const ColumnMap& left, const ColumnMap& right);
void oldEncoding(Sat::SatSolver& solver, int L, int R, std::vector<int>& table,
                 const ColumnMap& left, const ColumnMap& right, StreamWrapper& out);

// Iterations (iteration.cpp)
void addLetters(Sat::SatSolver& solver); // the constants and the letters of every position
void addOneHotEncoding(Sat::SatSolver& solver);
template <bool B>
Result runSolver(unsigned long bound, const Context& context, Substitution& substitution,
                 Timing::Keeper& timings, std::ostream* diagnostics);

} // namespace SatEncoding
} // namespace Solvers
} // namespace Words

#endif
