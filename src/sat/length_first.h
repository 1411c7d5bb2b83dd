#ifndef WORDS_SAT_LENGTH_FIRST_H
#define WORDS_SAT_LENGTH_FIRST_H

// The length-first search of one iteration: a SAT solver over the variables' lengths alone
// proposes length vectors, and union-find over the positions of the equations settles each one
// exactly, either with words or with a clause that rules out every length vector sharing the
// lengths the letter clash depends on (length_first.cpp).

#include <vector>

#include "sat/encoding.h"
#include "sat/satlib.h"
#include "words/words.h"

namespace Words {
namespace Sat {

class LengthFirstSearch {
  public:
    // Over the stored equations and constraints and the bounds of the current iteration of
    // encoding, which must outlive the search and keep its bounds while it runs.
    explicit LengthFirstSearch(const Encoding& encoding);

    // Solving
    // Checks at most budget more length vectors, and fewer when stop says so: it is asked after
    // each vector and between the slices of conflicts of the length solver's search for one.
    // Value::True: substitution solves every stored equation and constraint within the bounds;
    // Value::False: no substitution within the bounds does; Value::Undefined: the budget ran out
    // or stop said so first, and the next call resumes.
    Value search(long budget, Substitution& substitution, const Stop& stop = Stop());

    // Reading state
    long lengthVectors() const { return checked; }   // checked so far
    long blockingClauses() const { return blocked; } // added so far
    // False once words it found failed their check: the search is not to be trusted then.
    bool usable() const { return !failed; }

  private:
    // One side of an equation: symbol codes, variable v as v and terminal t as -1 - t, with the
    // occurrences of each variable before each symbol.
    struct SideTable {
        std::vector<int> symbols;
        std::vector<int> before; // [a * variables + v]: occurrences of v in symbols[0, a)
    };
    struct EquationTable {
        SideTable left;
        SideTable right;
    };
    // A run of positions where one symbol of each side is read together: left symbol a from
    // offset leftOffset, right symbol b from rightOffset, for length positions.
    struct Run {
        int equation;
        int a;
        int b;
        int leftOffset;
        int rightOffset;
        bool suffixForm; // the explanation counts from the right end
        int cost;        // lengths the explanation fixes
    };
    // Position offset of a run: the two nodes it makes equal.
    struct Edge {
        int x;
        int y;
        int run;
        int offset;
    };

    Value solveSlice(); // the length solver's search for at most conflictSlice conflicts
    void addLengthVariables();
    void addDiagrams();
    void readLengths();
    void buildRuns();
    // Differences of occurrence counts that fix where the run's symbols meet, read from the left
    // end or, in the suffix form, from the right end.
    void explanationVector(const Run& run, bool suffixForm, std::vector<int>& difference) const;
    // Union-find over the positions; false with the blocking clauses added when letters clash.
    bool settle();
    int find(int node);
    void collectPath(int from, int to, std::vector<int>& edges);
    void block(const std::vector<int>& edges);
    bool readWords(Substitution& substitution); // false when the words fail a check
    int nodeOf(int symbol, int offset) const;

    const Encoding& encoding;
    const int variables;
    std::vector<int> bounds;
    std::vector<EquationTable> equations;
    SatSolver solver;
    std::vector<std::vector<Lit>> atLeast; // [v][k]: |v| >= k, for k = 1 .. bound
    OneHotLengths exactly;                 // [v][k]: |v| == k
    Lit trueLit{0};
    bool settled = false; // the search has its answer
    Value answer = Value::Undefined;
    bool failed = false;
    long checked = 0;
    long blocked = 0;
    // Of the length solver's search when it may be stopped, adapted to the time a slice takes.
    // Each slice is a search of the SAT library's own, which starts its restarts and its limit
    // on learnt clauses afresh: a first slice of a thousand conflicts holds most vectors' whole
    // search, so that a stopped search follows the one run whole instead of restarting many
    // times on its first vectors (which led it elsewhere, up to twice as long on planted
    // problems).
    long conflictSlice = 1024;

    // The current length vector and its union-find, reused across vectors.
    std::vector<int> lengths;
    std::vector<int> firstNode; // node of position 0 of each variable
    std::vector<int> parent;
    std::vector<int> size;
    std::vector<int> letterOf; // per root: the terminal in its class, -1 for none
    std::vector<std::vector<std::pair<int, int>>> forest; // node: (neighbour, edge)
    std::vector<Run> runs;
    std::vector<Edge> edges;
    std::vector<int> order; // edges by the cost of their explanation
    std::vector<int> difference;
    std::vector<int> exactStamp;
    std::vector<int> neededStamp;
    std::vector<int> atLeastNeeded;
    int stamp = 0;
    std::vector<int> visitParent; // breadth-first search over the forest
    std::vector<int> visitEdge;
    std::vector<int> visitStamp;
    std::vector<int> queue;
    LitVec clause;
};

} // namespace Sat
} // namespace Words

#endif
