#ifndef WORDS_SOLVERS_METHODS_H
#define WORDS_SOLVERS_METHODS_H

// The method table: every solving method a solver clause can name, and the factory, the one way
// a method is built. The table is made from methods.def. The table alone (methods.cpp) builds
// nothing, so that a program that only reads solver clauses links no method.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "solvers/settings.h"
#include "solvers/solver.h"

namespace Words {
namespace Solvers {

// What the number of a solver clause bounds.
enum class NumberMeaning {
    Iterations,         // iteration i bounds every variable by i * i letters; 0: the symbol count
    LettersPerVariable, // every variable holds at most that many letters
    SearchSteps,        // the steps a search may take; 0: no bound but the resource limits
    Turns               // the turns of a strategy that shares time between methods; 0: no bound
};

struct Method {
    const char* keyword; // as written in a solver clause
    NumberMeaning meaning;
};

// A solver clause as written, such as "Reachability(4)": the method's keyword and the number.
struct Clause {
    std::string keyword;
    uint64_t number = 0;
};

// The factories, each defined in its method's folder; the number is the solver clause's, stored
// unchanged; the method reads the settings its row of the settings table names.
#define METHOD(keyword, meaning)                                                                   \
    std::unique_ptr<Solver> make##keyword(uint64_t number, const Settings& settings);
#include "solvers/methods.def"
#undef METHOD

// Every method, in the order of methods.def.
const std::vector<Method>& methods();

// The method with that keyword, or null.
const Method* findMethod(const std::string& keyword);

// A solver of the method with that keyword, or null when there is no such method (factory.cpp).
std::unique_ptr<Solver> makeSolver(const std::string& keyword, uint64_t number,
                                   const Settings& settings);
inline std::unique_ptr<Solver> makeSolver(const Clause& clause, const Settings& settings) {
    return makeSolver(clause.keyword, clause.number, settings);
}

} // namespace Solvers
} // namespace Words

#endif
