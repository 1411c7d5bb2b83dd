#ifndef WORDS_SAT_SATLIB_H
#define WORDS_SAT_SATLIB_H

// The one place that speaks to the SAT libraries: the literals the encoding builds clauses of,
// and one SAT solver over either library, chosen at run time. Only the backend files
// (satlib_minisat.cpp, satlib_cadical.cpp) include a library's headers.

#include <array>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "solvers/out_of_memory.h"

namespace Words {
namespace Sat {

// The SAT libraries kelvane links, one row each: what the command line calls it, what the banner
// calls it.
enum class Library { MiniSat, CaDiCaL };
struct LibraryName {
    Library library;
    const char* option; // on the command line
    const char* name;   // in the banner
};
inline constexpr std::array<LibraryName, 2> libraryNames{{
    {Library::MiniSat, "minisat", "MiniSat"},
    {Library::CaDiCaL, "cadical", "CaDiCaL"},
}};
// The faster on the benchmarks (bench/sat_libraries.sh): the equation automata leave their states
// to propagation, and only MiniSat can be told not to decide them.
inline constexpr Library defaultLibrary = Library::MiniSat;

const char* nameOf(Library library);   // as the banner shows it
const char* optionOf(Library library); // as the command line names it
// The library called option on the command line; false when there is none.
bool libraryOfOption(const std::string& option, Library& library);

using Var = int;

// A literal: variable v as 2v, its negation as 2v + 1.
struct Lit {
    int code;
    friend Lit operator~(Lit p) { return Lit{p.code ^ 1}; }
    friend bool operator==(Lit p, Lit q) { return p.code == q.code; }
    friend bool operator!=(Lit p, Lit q) { return p.code != q.code; }
};
using LitVec = std::vector<Lit>;

inline Lit mkLit(Var var, bool negative = false) {
    return Lit{var + var + static_cast<int>(negative)};
}
inline Var var(Lit p) {
    return p.code >> 1;
}
inline bool sign(Lit p) { // true for a negated variable
    return (p.code & 1) != 0;
}

// A three-valued answer: of the search, or of a variable in the model.
enum class Value { True, False, Undefined };

// What one library offers the solver below; each backend file implements it.
class Backend {
  public:
    virtual ~Backend() = default;
    virtual Var newVar(bool decision) = 0;
    virtual bool addClause(const Lit* literals, size_t size) = 0; // false: now unsatisfiable
    virtual void setDecisionVar(Var v, bool decision) = 0;
    virtual bool simplify() = 0;
    // Value::Undefined when conflictBudget (>= 0) conflicts pass first; the next call resumes
    // with what was learnt. A negative budget sets none.
    virtual Value solve(long conflictBudget) = 0;
    virtual Value modelValue(Var v) const = 0;
    virtual bool wasPropagated(Var v) const = 0;
    virtual int nVars() const = 0;
};
std::unique_ptr<Backend> makeMiniSat();
std::unique_ptr<Backend> makeCaDiCaL();

// One SAT solver, offering what the encoding needs and no more. Memory exhaustion inside a
// library leaves every member as Solvers::OutOfMemoryException or std::bad_alloc.
class SatSolver {
  public:
    explicit SatSolver(Library library = defaultLibrary);

    // Building the clauses
    Var newVar(bool decision = true) { return backend->newVar(decision); }
    bool addClause(Lit p) { return ++clauses, backend->addClause(&p, 1); } // unit clause
    bool addClause(const LitVec& ps) { return ++clauses, backend->addClause(ps.data(), ps.size()); }
    // A hint to libraries that honour it: v need not be decided, propagation fixes it. CaDiCaL
    // decides every variable; a model of the clauses is a model either way.
    void setDecisionVar(Var v, bool decision) { backend->setDecisionVar(v, decision); }

    // Solving
    bool simplify() { return backend->simplify(); } // false: top-level propagation fails
    Value solve() { return backend->solve(-1); }    // to the end
    // At most conflictBudget more conflicts, Value::Undefined when they pass without an answer;
    // clauses may be added before the next call, which keeps what the search learnt.
    Value solve(long conflictBudget) { return backend->solve(conflictBudget); }

    // Reading state
    Value modelValue(Var v) const { return backend->modelValue(v); } // after Value::True
    // Whether propagation fixed v for good, at the top level of the search, which every branch
    // shares. Neither library keeps a record of the assignments made during the search, so that
    // is the closest honest source.
    bool wasPropagated(Var v) const { return backend->wasPropagated(v); }
    int nVars() const { return backend->nVars(); } // for measurements
    long nClauses() const { return clauses; }      // clauses added, units included
    Library library() const { return chosen; }

  private:
    Library chosen;
    std::unique_ptr<Backend> backend;
    long clauses = 0;
};

// Memory exhaustion reported by the C++ library inside the SAT methods leaves as the solver
// framework's exception (a SAT library's own report already is one).
using Solvers::translateOutOfMemory;

} // namespace Sat
} // namespace Words

#endif
