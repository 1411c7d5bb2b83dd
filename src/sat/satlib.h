#ifndef WORDS_SAT_SATLIB_H
#define WORDS_SAT_SATLIB_H

// The one place that speaks to the SAT library; nothing else includes its headers.

#include <minisat/core/Solver.h>
#include <minisat/mtl/XAlloc.h>

#include <new>
#include <utility>

#include "solvers/out_of_memory.h"

namespace Words {
namespace Sat {

// The name of the SAT library this build links, as the banner shows it.
inline constexpr const char* libraryName = "MiniSat";

using Minisat::lbool; // the library's l_True, l_False and l_Undef name it unqualified
using Var = Minisat::Var;
using Lit = Minisat::Lit;
using LitVec = Minisat::vec<Minisat::Lit>;

inline Lit mkLit(Var var, bool negative = false) {
    return Minisat::mkLit(var, negative);
}

// A three-valued answer: of the search, or of a variable in the model.
enum class Value { True, False, Undefined };

inline Value toValue(lbool b) {
    if (b == l_True)
        return Value::True;
    if (b == l_False)
        return Value::False;
    return Value::Undefined;
}

// One SAT solver, offering what the encoding needs and no more.
class SatSolver {
  public:
    // Building the clauses
    Var newVar(bool decision = true) { return solver.newVar(l_Undef, decision); }
    bool addClause(Lit p) { return ++clauses, solver.addClause(p); } // unit clause
    bool addClause(const LitVec& ps) { return ++clauses, solver.addClause(ps); }
    void setDecisionVar(Var v, bool decision) { solver.setDecisionVar(v, decision); }

    // Solving
    bool simplify() { return solver.simplify(); } // false: the clauses are unsatisfiable
    Value solve() { return toValue(solver.solveLimited(noAssumptions)); } // no budget is ever set

    // Reading state
    Value modelValue(Var v) const { return toValue(solver.modelValue(v)); } // after Value::True
    // Whether propagation fixed v for good. MiniSat keeps no record of assignments made during
    // the search; what it leaves afterwards are the top-level assignments, which every branch
    // of the search shares, so that is the closest honest source.
    bool wasPropagated(Var v) const { return !(solver.value(v) == l_Undef); }
    int nVars() const { return solver.nVars(); } // for measurements
    long nClauses() const { return clauses; }    // clauses added, units included

  private:
    Minisat::Solver solver;
    LitVec noAssumptions;
    long clauses = 0;
};

// Runs body; memory exhaustion inside it, reported by the SAT library or by the C++ library,
// leaves as the solver framework's exception.
template <class Body> decltype(auto) translateOutOfMemory(Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (const Minisat::OutOfMemoryException&) {
        throw Solvers::OutOfMemoryException();
    } catch (const std::bad_alloc&) {
        throw Solvers::OutOfMemoryException();
    }
}

} // namespace Sat
} // namespace Words

#endif
