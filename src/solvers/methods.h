#ifndef WORDS_SOLVERS_METHODS_H
#define WORDS_SOLVERS_METHODS_H

// The method table: every solving method a solver clause can name, with its factory. The table
// is made from methods.def.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// A method's factory; the number is the solver clause's, stored unchanged.
using SolverFactory = std::unique_ptr<Solver> (*)(uint64_t number);

struct Method {
    const char* keyword; // as written in a solver clause
    SolverFactory make;
    NumberMeaning meaning;
};

// The factories, each defined in its method's folder.
#define METHOD(keyword, meaning) std::unique_ptr<Solver> make##keyword(uint64_t number);
#include "solvers/methods.def"
#undef METHOD

// Every method, in the order of methods.def.
const std::vector<Method>& methods();

// The method with that keyword, or null.
const Method* findMethod(const std::string& keyword);

// A solver of the method with that keyword, or null when there is no such method.
std::unique_ptr<Solver> makeSolver(const std::string& keyword, uint64_t number);

} // namespace Solvers
} // namespace Words

#endif
