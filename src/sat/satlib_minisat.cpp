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
    Value solve(long conflictBudget, const Solvers::StopFlag* stop) override {
        return guarded([&] {
            if (stop)
                return solveInSlices(conflictBudget, *stop);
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
    // MiniSat's interrupt is made to be called asynchronously: its search looks at the note
    // between steps and returns undecided. Slices of propagations besides bound the time to the
    // next look at the flag should the note go unseen; they are long enough that the restarts
    // and clean-ups each new slice begins with cost nothing measurable.
    Value solveInSlices(long conflictBudget, const Solvers::StopFlag& stop) {
        constexpr int64_t slicePropagations = int64_t{50} << 20;
        const Solvers::StopFlag::Hook hook(&stop, [this] { solver.interrupt(); });
        const uint64_t conflictsBefore = solver.conflicts;
        for (;;) {
            Solvers::pollStop(&stop);
            int64_t left = -1;
            if (conflictBudget >= 0) {
                const uint64_t spent = solver.conflicts - conflictsBefore;
                if (spent >= static_cast<uint64_t>(conflictBudget))
                    return Value::Undefined;
                left = conflictBudget - static_cast<int64_t>(spent);
            }
            solver.budgetOff();
            if (left >= 0)
                solver.setConfBudget(left);
            solver.setPropBudget(slicePropagations);
            const Value answer = toValue(solver.solveLimited(noAssumptions));
            if (answer != Value::Undefined)
                return answer;
        }
    }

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
