// The MiniSat backend of the SAT solver. MiniSat reports exhausted memory with an exception of
// its own; every call translates it into the solver framework's.

#include <minisat/core/Solver.h>
#include <minisat/mtl/XAlloc.h>

#include "sat/satlib.h"

namespace Words {
namespace Sat {

namespace {

using Minisat::lbool; // the library's l_True, l_False and l_Undef name it unqualified

Value toValue(lbool b) {
    if (b == l_True)
        return Value::True;
    if (b == l_False)
        return Value::False;
    return Value::Undefined;
}

template <class Body> decltype(auto) guarded(Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (const Minisat::OutOfMemoryException&) {
        throw Solvers::OutOfMemoryException();
    }
}

class MiniSatBackend : public Backend {
  public:
    Var newVar(bool decision) override {
        return guarded([&] { return solver.newVar(l_Undef, decision); });
    }
    bool addClause(const Lit* literals, size_t size) override {
        return guarded([&] {
            clause.clear();
            for (size_t i = 0; i < size; ++i)
                clause.push(Minisat::toLit(literals[i].code));
            return solver.addClause_(clause);
        });
    }
    void setDecisionVar(Var v, bool decision) override {
        guarded([&] { solver.setDecisionVar(v, decision); });
    }
    bool simplify() override {
        return guarded([&] { return solver.simplify(); });
    }
    Value solve(long conflictBudget) override {
        return guarded([&] {
            if (conflictBudget >= 0)
                solver.setConfBudget(conflictBudget);
            else
                solver.budgetOff();
            return toValue(solver.solveLimited(noAssumptions));
        });
    }
    Value modelValue(Var v) const override { return toValue(solver.modelValue(v)); }
    // MiniSat leaves the top-level assignments in place after a search.
    bool wasPropagated(Var v) const override { return !(solver.value(v) == l_Undef); }
    int nVars() const override { return solver.nVars(); }

  private:
    Minisat::Solver solver;
    Minisat::vec<Minisat::Lit> clause; // scratch; addClause_ may shorten it
    Minisat::vec<Minisat::Lit> noAssumptions;
};

} // namespace

std::unique_ptr<Backend> makeMiniSat() {
    return guarded([] { return std::make_unique<MiniSatBackend>(); });
}

} // namespace Sat
} // namespace Words
