#ifndef WORDS_NIELSEN_RULES_H
#define WORDS_NIELSEN_RULES_H

// The Nielsen rules at one end of an equation. For x... = y... with variables x and y, every
// solution h has exactly one of
//   |x| = 0                  x -> empty
//   |x| >= 1, |y| = 0        y -> empty
//   |x| >= |y| >= 1          x -> y x   (the new x may be empty)
//   |y| > |x| >= 1           y -> x y   (the new y is not empty)
// and for x... = a... with a letter: |x| = 0 (x -> empty) or |x| >= 1 (x -> a x). The right end
// is the mirror image. The side conditions are disjoint and cover every solution; each branch's
// substitution maps the solutions of its child back to solutions of the parent, and a solution
// of the parent in that branch to a child solution that is shorter in total or, for the empty
// branches, leaves a shorter system.

#include <cstdint>
#include <vector>

#include "lia/set.h"
#include "nielsen/normal.h"

namespace Words {
namespace Nielsen {

enum class End : uint8_t { Left, Right };

struct Rule {
    uint32_t variable = 0;      // the variable substituted
    bool toEmpty = false;       // variable -> empty word
    Symbol with = 0;            // else variable -> with variable (Left) or variable with (Right)
    End end = End::Left;        // where with goes
    std::vector<Lia::Row> side; // over the system's variables
};

// The branches at one end of an equation of a normalised system (both sides non-empty, no clash).
std::vector<Rule> rulesAt(const System& system, size_t equation, End end);

// A rule applied to every equation and view: the equations and views over the same variable
// numbers, the variables that became empty, and each old length as an affine function of the new
// ones. A view's subject is rewritten like a side: it stands for the same word.
struct Applied {
    std::vector<Equation> equations;
    std::vector<View> views;
    std::vector<bool> zero;
    Lia::AffineMap oldFromNew; // system.variables new dims -> system.variables old dims
};

Applied apply(const System& system, const Rule& rule);

// The rule applied to one equation, or to one side.
Equation applyTo(const Equation& equation, const Rule& rule);
Side applyTo(const Side& side, const Rule& rule);

} // namespace Nielsen
} // namespace Words

#endif
