// The CaDiCaL backend of the SAT solver. CaDiCaL numbers variables from 1 and writes a negated
// literal as a negative number; it decides every variable, so the encoding's non-decision hints
// go unused. It allocates with new and lets std::bad_alloc through; a solver that ran out of
// memory half-way through an update may be inconsistent, so it is never touched again, not even
// by its destructor: the process is about to report the exhaustion and end.

#include <algorithm>
#include <limits>

#include <cadical.hpp>

#include "sat/satlib.h"

namespace Words {
namespace Sat {

namespace {

// Runs body; on exhausted memory marks the solver as not to be touched again.
template <class Body> decltype(auto) guarded(bool& exhausted, Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (const std::bad_alloc&) {
        exhausted = true;
        throw Solvers::OutOfMemoryException();
    }
}

class CaDiCaLBackend : public Backend {
  public:
    CaDiCaLBackend() : solver(new CaDiCaL::Solver) {
        solver->set("quiet", 1); // the library would print some findings on standard output
    }
    ~CaDiCaLBackend() override {
        if (exhausted)
            solver.release();
    }

    Var newVar(bool) override { return variables++; }
    bool addClause(const Lit* literals, size_t size) override {
        guarded(exhausted, [&] {
            for (size_t i = 0; i < size; ++i)
                solver->add(external(literals[i]));
            solver->add(0);
        });
        return true; // CaDiCaL finds out only when it simplifies or solves
    }
    void setDecisionVar(Var, bool) override {}
    bool simplify() override {
        return guarded(exhausted, [&] {
            reserve();
            return solver->simplify(0) != 20; // top-level propagation only, as MiniSat
        });
    }
    Value solve(long conflictBudget) override {
        return guarded(exhausted, [&] {
            reserve();
            // The library takes an int; a larger budget is as good as none here.
            const long cap = std::numeric_limits<int>::max();
            solver->limit(
                "conflicts",
                static_cast<int>(conflictBudget < 0 ? -1 : std::min(conflictBudget, cap)));
            switch (solver->solve()) {
            case 10:
                return Value::True;
            case 20:
                return Value::False;
            default:
                return Value::Undefined;
            }
        });
    }
    Value modelValue(Var v) const override {
        return solver->val(v + 1) > 0 ? Value::True : Value::False;
    }
    bool wasPropagated(Var v) const override { return solver->fixed(v + 1) != 0; }
    int nVars() const override { return variables; }

  private:
    static int external(Lit p) { return sign(p) ? -(var(p) + 1) : var(p) + 1; }
    // Variables that no clause mentions still get a value in a model.
    void reserve() {
        if (variables > 0)
            solver->reserve(variables);
    }

    std::unique_ptr<CaDiCaL::Solver> solver;
    int variables = 0;
    bool exhausted = false;
};

} // namespace

std::unique_ptr<Backend> makeCaDiCaL() {
    return std::make_unique<CaDiCaLBackend>();
}

} // namespace Sat
} // namespace Words
