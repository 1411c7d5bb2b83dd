// The size of an iteration's encoding, counted before it is built, so that an iteration that
// would not fit the memory budget is never started. The counts follow the clauses that
// iteration.cpp, mdd.cpp and automata.cpp add; where the number depends on the search for
// reachable diagram states, the count is that of every partial sum in range, an upper bound.
// Skipping an iteration decides nothing: the method answers no more than it would have without
// that iteration.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "sat/encoding.h"

namespace Words {
namespace Sat {

namespace {

void add(EncodingSize& size, double clauses, double literalsEach) {
    size.clauses += clauses;
    size.literals += clauses * literalsEach;
}

} // namespace

// Measured on the equation automata of four variables at bounds 64 to 144 (4.6 to 23 million
// clauses): the peak of the process within 2 % of the estimate for MiniSat, within 6 % for
// CaDiCaL, which keeps about 2.6 times as much per clause.
double EncodingSize::bytes(Library library) const {
    struct Cost {
        double variable, clause, literal;
    };
    const Cost cost = library == Library::CaDiCaL ? Cost{160, 110, 12} : Cost{80, 42, 4};
    return cost.variable * variables + cost.clause * (clauses - droppedClauses) +
           cost.literal * (literals - droppedLiterals) + otherBytes + transientBytes;
}

double Encoding::terminalsOf(const Side& side) const {
    return static_cast<double>(std::count_if(side.begin(), side.end(),
                                             [](IEntry* symbol) { return !symbol->isVariable(); }));
}

double Encoding::columnsOf(const Side& side) const {
    double columns = 0;
    for (IEntry* symbol : side)
        columns +=
            symbol->isVariable()
                ? std::max(iteration.maxPadding[static_cast<size_t>(variableIndex(symbol))], 0)
                : 1;
    return columns;
}

// The length diagram over the variables in index order: at level j at most the partial sums
// between the least and the greatest that lengths up to the bounds reach, and no more than the
// product of the choices so far.
void Encoding::estimateDiagram(const std::vector<int64_t>& coefficients, EncodingSize& size) const {
    const int n = numberOfVariables();
    double states = 1; // the root
    double levelStates = 1;
    double range = 0; // greatest minus least partial sum
    for (int j = 0; j < n; ++j) {
        const double choices = std::max(iteration.maxPadding[j], 0) + 1;
        const double c = static_cast<size_t>(j) < coefficients.size()
                             ? std::fabs(static_cast<double>(coefficients[j]))
                             : 0;
        // The clauses of the states one level up, one per length of this variable.
        add(size, levelStates * choices, 3);
        add(size, levelStates, 2);
        range += c * (choices - 1);
        levelStates = c == 0 ? levelStates : std::min(levelStates * choices, range + 1);
        states += levelStates;
    }
    size.variables += states;
    add(size, 2 * levelStates + 1, 1); // the root, the accepting states, the last level
    // The sets and the map of states that build the diagram, a node each, freed once it is built.
    size.transientBytes = std::max(size.transientBytes, states * 3 * 64);
}

template <bool B> EncodingSize Encoding::estimateIteration() const {
    EncodingSize size;
    const int n = numberOfVariables();
    const double symbols = sigmaSize + 1;
    size.variables += 2;
    add(size, 2, 1);

    // addLetters and addOneHotEncoding
    size.variables += symbols * symbols;
    add(size, symbols * symbols, 1);
    for (int v = 0; v < n; ++v) {
        const double positions = std::max(iteration.maxPadding[v], 0);
        size.variables += positions * symbols;
        add(size, std::max(positions - 1, 0.0), 2);
        add(size, positions * symbols * (symbols - 1) / 2, 2);
        add(size, positions, symbols);
        if (positions > 0) {
            size.variables += positions - 1;
            add(size, 2 * (positions - 1), 2);
            add(size, positions - 1, 3);
        }
        add(size, 1, positions + 1);
    }

    // The length diagrams
    for (size_t k = 0; k < input_equations_lhs.size(); ++k) {
        std::map<int, int> coefficients;
        int constant = 0;
        getCoefficients(input_equations_lhs[k], input_equations_rhs[k], coefficients, constant);
        std::vector<int64_t> dense(static_cast<size_t>(n), 0);
        for (const auto& entry : coefficients)
            dense[static_cast<size_t>(entry.first)] = entry.second;
        estimateDiagram(dense, size);
    }
    for (const auto& coefficients : input_linears_lhs)
        estimateDiagram(coefficients, size);

    // The equation automata. A terminal's column is fixed, so the library keeps fewer of the
    // clauses of a cell that reads one: of the two per symbol only those whose fixed literal is
    // false, and two of them when both columns are fixed; the padding drops two more per fixed
    // side.
    for (size_t k = 0; k < input_equations_lhs.size(); ++k) {
        const double L = columnsOf(input_equations_lhs[k]);
        const double R = columnsOf(input_equations_rhs[k]);
        const double cells = L * R;
        size.variables += (L + 1) * (R + 1);
        add(size, 2, 1);
        size.otherBytes += (L + 1) * (R + 1) * sizeof(int); // the state table kept
        const double fixedL = terminalsOf(input_equations_lhs[k]);
        const double fixedR = terminalsOf(input_equations_rhs[k]);
        const double bothFixed = fixedL * fixedR;
        const double oneFixed = fixedL * (R - fixedR) + (L - fixedL) * fixedR;
        if (B) {
            add(size, cells * 8, 3);
            add(size, cells * (2 * symbols + 5), 4);
            size.droppedClauses += oneFixed * (symbols + 1) + bothFixed * (2 * symbols);
            size.droppedLiterals += 4 * (oneFixed * (symbols + 1) + bothFixed * (2 * symbols));
        } else {
            const double all = (L + 1) * (R + 1);
            // The match of two columns: fixed false on the border, else one of the symbols.
            size.variables += all + cells * symbols;
            add(size, all - cells, 1);
            add(size, cells * symbols * 2, 2);
            add(size, cells * symbols, 3);
            // A fixed column makes all but one clause of a symbol's match a unit or true, and
            // all of them when both are fixed.
            size.droppedClauses += oneFixed * (2 * symbols - 1) + bothFixed * 3 * symbols;
            size.droppedLiterals += 2 * (oneFixed * (2 * symbols - 1) + bothFixed * 3 * symbols);
            add(size, cells * symbols, 2);
            add(size, cells, symbols + 1);
            // The moves into each state: diagonal, down and right, each a conjunction.
            const double diagonal = cells;
            const double down = L * (R + 1);
            const double right = (L + 1) * R;
            size.variables += diagonal + down + right;
            add(size, 2 * diagonal, 2);
            add(size, diagonal, 3);
            add(size, 3 * (down + right), 2);
            add(size, down + right, 4);
            add(size, diagonal + down + right, 2);
            add(size, all - 1, 4);
            add(size, cells, 4);
            size.otherBytes += all * sizeof(int); // the match table
        }
    }
    return size;
}

template EncodingSize Encoding::estimateIteration<true>() const;
template EncodingSize Encoding::estimateIteration<false>() const;

} // namespace Sat
} // namespace Words
