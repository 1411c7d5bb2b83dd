#ifndef WORDS_SAT_ENCODING_H
#define WORDS_SAT_ENCODING_H

// The state of one solve of the SAT method and the techniques that work on it: the equations as
// trimmed symbol sequences with the symbols numbered (per solve), and the tables one iteration
// fills (rebuilt per iteration). Each technique is a group of member functions in a file of its
// own: set-up, length diagrams, bound sharpening, letter counts, equation automata,
// iterations.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "sat/satlib.h"
#include "sat/turns.h"
#include "solvers/result.h"
#include "solvers/timing.h"
#include "words/words.h"

namespace Words {
namespace Sat {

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

// One side of a stored equation, in reading order.
using Side = std::vector<IEntry*>;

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

// What an iteration's encoding will hold, counted before it is built; bytes() is what the SAT
// library and the encoding's own tables take for it.
struct EncodingSize {
    double variables = 0;
    double clauses = 0; // added
    double literals = 0;
    double droppedClauses = 0; // of them, satisfied by fixed literals, so never stored
    double droppedLiterals = 0;
    double otherBytes = 0;     // the encoding's own tables
    double transientBytes = 0; // the most the encoding holds for a while
    double bytes(Library library) const;
};

// What one iteration cost, for measurements.
struct IterationStatistics {
    int bound;     // the length bound before sharpening
    int variables; // SAT variables created
    long clauses;  // clauses added, units included
    double encodingMilliseconds;
    double solvingMilliseconds; // 0 when the iteration ended before the search
    Solvers::Result result;
    long lengthVectors = 0;           // checked by the length-first search
    bool lengthFirstDecided = false;  // the length-first search answered
    bool byLengths = false;           // the length-first search found the model
    double estimatedBytes = 0;        // the encoding's size by its estimate
    double estimatedClauses = 0;      // the clauses by the estimate
    bool overBudget = false;          // skipped: the estimate passed the memory budget
    Library library = defaultLibrary; // the library the iteration's search ran
};

// Asked between two steps of an iteration (a group of clauses, a slice of the search): true when
// the iteration is to stop there and resume later. Empty: never.
using Stop = std::function<bool()>;

class LengthFirstSearch;

// x is the conjunction (reify_and) or the disjunction (reify_or) of list; clause is scratch space
// the caller keeps across calls, so that building clauses allocates once.
void reify_and(SatSolver& solver, Lit x, const LitVec& list, LitVec& clause);
void reify_or(SatSolver& solver, Lit x, const LitVec& list, LitVec& clause);

// [v][k]: variable v has length k, one literal per length within the bound of v.
using OneHotLengths = std::vector<std::vector<Lit>>;

// Trims the common prefix and suffix of two sides.
void removeLeadingAndEndingSymbols(Side& first, Side& second);

class Encoding {
  public:
    // The tables one iteration fills; an iteration starts from empty ones.
    struct Iteration {
        int globalMaxPadding = 0;       // the length bound of the iteration
        std::vector<int> maxPadding;    // variable index to its number of letter positions
        int trueConst = 0;              // fixed true
        int falseConst = 0;             // fixed false
        std::vector<int> constantsVars; // (i, j) at i * (sigmaSize + 1) + j: fixed to i == j
        std::vector<std::vector<int>> variableVars; // [v][p * (sigmaSize + 1) + t]: position p
                                                    // of variable v holds symbol t
        OneHotLengths oneHotEncoding;               // [v][k]: v has length k
        std::vector<std::vector<int>> stateTables;  // per equation, row-major
        std::vector<int> stateTableRows;
        std::vector<int> stateTableColumns;
    };

    // Setting up (setup.cpp)
    // Trims and stores the equations (given as left and right sides) and numbers their symbols.
    // HasSolution when every equation holds without a variable, NoSolution when one of those
    // fails, Undecided otherwise.
    Solvers::Result setupSolverMain(const std::vector<Side>& lefts,
                                    const std::vector<Side>& rights);
    void readSymbols(const Side& side);        // numbers the symbols of side not numbered yet
    int variableIndex(IEntry* variable) const; // -1 when not numbered
    int terminalIndex(IEntry* terminal) const; // -1 when not numbered

    // Length diagrams (mdd.cpp)
    // Stores sum(coefficient * |variable|) <= rhs, numbering variables not seen before.
    void addLinearConstraint(const std::vector<std::pair<IEntry*, int64_t>>& terms, int64_t rhs);
    // The length equation of lhs = rhs: sum(coefficients[v] * |v|) == constant.
    // Only the variables that occur have an entry.
    void getCoefficients(const Side& lhs, const Side& rhs, std::map<int, int>& coefficients,
                         int& constant) const;
    bool addSizeEqualityConstraint(SatSolver& solver, const Side& lhs, const Side& rhs,
                                   StreamWrapper& out);
    bool addLinearEqualityConstraint(SatSolver& solver, const std::vector<int64_t>& coefficients,
                                     int64_t rhs, StreamWrapper& out);
    int numberOfVariables() const { return static_cast<int>(index2Varible.size()); }
    // The diagram over the lengths that oneHot selects, the bounds those of the iteration;
    // equal: it accepts sum == bound, else sum <= bound. False when no length choice is accepted.
    bool addMdd(SatSolver& solver, const OneHotLengths& oneHot,
                const std::vector<int64_t>& coefficients, int64_t bound, bool equal,
                StreamWrapper& out) const;

    // Bound sharpening (sharpen.cpp)
    void sharpenBounds(const Side& lhs, const Side& rhs, StreamWrapper& out);

    // Letter counts (letter_counts.cpp)
    // False when some letter cannot occur as often on both sides within the bounds.
    bool lettersCanBalance(const Side& lhs, const Side& rhs, StreamWrapper& out) const;

    // Equation automata (automata.cpp); encodeEquation<true> writes the new automaton,
    // encodeEquation<false> the old.
    ColumnMap buildColumns(const Side& side) const;
    template <bool B>
    void encodeEquation(SatSolver& solver, const Side& lhs, const Side& rhs, StreamWrapper& out);
    void newEncoding(SatSolver& solver, int L, int R, const std::vector<int>& table,
                     const ColumnMap& left, const ColumnMap& right) const;
    void oldEncoding(SatSolver& solver, int L, int R, const std::vector<int>& table,
                     const ColumnMap& left, const ColumnMap& right, StreamWrapper& out) const;

    // Memory budget (budget.cpp)
    // The size of the iteration's encoding with the bounds in iteration.maxPadding.
    template <bool B> EncodingSize estimateIteration() const;
    double columnsOf(const Side& side) const;   // automaton columns of a side
    double terminalsOf(const Side& side) const; // of them, the fixed ones
    void estimateDiagram(const std::vector<int64_t>& coefficients, EncodingSize& size) const;

    // Iterations (iteration.cpp)
    // Starts an iteration: empty tables, bound positions for every variable, the two constants.
    void beginIteration(SatSolver& solver, int bound);
    void addLetters(SatSolver& solver); // the constants and the letters of every position
    void addOneHotEncoding(SatSolver& solver);
    int letter(int v, int p, int t) const { // position p of variable v holds symbol t
        return iteration.variableVars[v][p * (sigmaSize + 1) + t];
    }
    // One iteration with every variable bounded by bound letters; fills substitution from a model.
    template <bool B>
    Solvers::Result runSolver(unsigned long bound, Substitution& substitution,
                              Solvers::Timing::Keeper& timings, std::ostream* diagnostics);
    // The same in steps: startIteration sets up the iteration, continueIteration works on it
    // until it ends (true, its result in result and its statistics appended to
    // iterationStatistics) or stop says so between two steps (false; the next call resumes).
    // The answer is the one the iteration gives run whole.
    void startIteration(unsigned long bound);
    template <bool B>
    bool continueIteration(Substitution& substitution, Solvers::Timing::Keeper& timings,
                           std::ostream* diagnostics, const Stop& stop, Solvers::Result& result);
    bool iterationStarted() const { return progress != nullptr; }
    // The clauses the iteration under way has still to build by its estimate: 0 before its
    // first step (which makes the estimate) and once it is built.
    double clausesToBuild() const;

    // Per solve
    Library library = defaultLibrary;                  // every iteration's SAT solver runs it
    SearchTurns turns;                                 // when the length-first search takes part
    uint64_t memoryBudgetMiB = defaultMemoryBudgetMiB; // of every iteration's encoding; 0: none
    int sigmaSize = 0;                                 // distinct terminals; the padding index
    std::vector<IEntry*> index2Terminal;               // index to terminal
    std::vector<IEntry*> index2Varible;                // index to variable
    std::vector<Side> input_equations_lhs;             // trimmed right word of each equation
    std::vector<Side> input_equations_rhs;             // trimmed left word of each equation
    // Constraint numbers keep the 64 bits of the constraint: narrowed, a large coefficient or
    // bound would wrap and let the diagram accept lengths the constraint forbids.
    // Coefficient per variable index; variables numbered after the constraint have none (0).
    std::vector<std::vector<int64_t>> input_linears_lhs;
    std::vector<int64_t> input_linears_rhs;               // the bound: sum of terms is at most it
    std::vector<IterationStatistics> iterationStatistics; // one per iteration run

    // Per iteration
    Iteration iteration;

    Encoding();
    ~Encoding();
    Encoding(Encoding&&) noexcept;
    Encoding& operator=(Encoding&&) noexcept;

  private:
    struct Progress; // an iteration between its steps (iteration.cpp)

    // One step of the started iteration; true when it ended with result.
    template <bool B>
    bool step(Substitution& substitution, Solvers::Timing::Keeper& timings,
              std::ostream* diagnostics, const Stop& stop, Solvers::Result& result);
    void readSubstitution(const SatSolver& solver, Substitution& substitution) const;
    // A slice of the search of one iteration, in turns with the length-first search; a model
    // the length-first search finds is already in substitution. Value::Undefined: stop said so
    // before an answer, and the next call resumes.
    Value searchInTurns(Substitution& substitution, const Stop& stop);
    void writePropagationDump(const SatSolver& solver, StreamWrapper& out) const;
    void writeModelDump(const SatSolver& solver, StreamWrapper& out) const;
    int numberVariable(IEntry* variable); // its index, numbering it when new

    // Symbol index within its kind (IEntry::index) to encoding index, -1 when not numbered.
    std::vector<int> terminalIndices;
    std::vector<int> variableIndices;
    std::unique_ptr<Progress> progress; // the started iteration
};

} // namespace Sat
} // namespace Words

#endif
