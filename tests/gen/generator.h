#ifndef KELVANE_TESTS_GEN_GENERATOR_H
#define KELVANE_TESTS_GEN_GENERATOR_H

// Seeded random problems whose answer is known by construction where it can be:
// satisfiable ones are built around a planted assignment (the sides are made equal under it),
// unsatisfiable ones carry a reason that holds for every assignment. Free problems have no
// known answer; other solvers decide them.

#include <cstdint>
#include <string>

#include "problem.h"

namespace Gen {

enum class Kind {
    Planted,                // the planted assignment solves every equation
    PlantedWithConstraints, // ... and length constraints it meets
    UnsatLetterCount,       // every variable as often on both sides, the letters are not
    UnsatFirstLetter,       // the sides start (or end) with different letters
    UnsatLength,            // a constraint contradicts the lengths every solution has
    Free                    // random sides, answer unknown
};

const char* kindName(Kind kind);
bool knownSatisfiable(Kind kind);
bool knownUnsatisfiable(Kind kind);

struct Generated {
    Problem problem;
    Kind kind;
    Assignment planted;   // for the planted kinds
    uint64_t satNumber;   // for the SAT methods' solver clause
    uint64_t reachNumber; // for Reachability's solver clause
};

// splitmix64: small, fast and the same on every platform and library.
class Random {
  public:
    explicit Random(uint64_t seed) : state(seed) {}
    uint64_t next();
    size_t below(size_t n) { return static_cast<size_t>(next() % n); }
    size_t between(size_t low, size_t high) { return low + below(high - low + 1); }
    bool chance(unsigned percent) { return below(100) < percent; }

  private:
    uint64_t state;
};

class Generator {
  public:
    explicit Generator(uint64_t seed) : random(seed) {}
    Generated next();          // a kind drawn by weight
    Generated make(Kind kind); //

  private:
    void chooseAlphabet(Problem& problem, size_t minTerminals);
    Assignment plant(const Problem& problem);
    std::string randomSide(const Problem& problem, size_t length);
    std::string matchingSide(const Problem& problem, const std::string& image,
                             const Assignment& assignment);
    void addPlantedEquation(Problem& problem, const Assignment& assignment);
    void addMetConstraint(Problem& problem, const Assignment& assignment);
    void addRandomConstraint(Problem& problem);
    std::string shuffled(std::string s);
    char terminal(const Problem& problem) {
        return problem.terminals[random.below(problem.terminals.size())];
    }
    char variable(const Problem& problem) {
        return problem.variables[random.below(problem.variables.size())];
    }

    Random random;
};

} // namespace Gen

#endif
