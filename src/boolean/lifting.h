#ifndef WORDS_BOOLEAN_LIFTING_H
#define WORDS_BOOLEAN_LIFTING_H

// The terms of the word methods' atoms are concatenations and linear sums; an ite of sort String
// or Int, a div, mod or abs is none of these. Lifting replaces each by a fresh constant k and
// asserts what defines k:
//   (ite c a b)  ->  k, with (ite c (= k a) (= k b))
//   (div a d)    ->  q, (mod a d) -> r, with a = d*q + r, 0 <= r <= |d| - 1   (d ground, d != 0)
//   (abs a)      ->  k, with (ite (>= a 0) (= k a) (= k (- a)))
// Each definition has exactly one solution for k given the other constants, so the lifted
// assertions with the definitions have a model exactly when the assertions have one, and the
// two agree on every declared constant. Terms are rewritten bottom-up in id order, so a shared
// subterm is lifted once.
//
// A divisor d that is not ground makes a = d*q + r a product of unknowns. Then q and r start
// with what holds for any d != 0,  d > 0 => 0 <= r <= d - 1,  d < 0 => 0 <= r <= -d - 1  and
// d != 0 => |q| <= |a| (if d q >= 0, a >= d q >= |q|; else a <= d q + |d| - 1 <= -|q|), and each
// model with d = c != 0 that breaks the division brings in the instance
//   d = c  =>  a = c*q + r, 0 <= r <= |c| - 1                        (refine)
// By SMT-LIB, division by zero is a function of the dividend that the model chooses, so a
// model of the script gives the fresh constants values that make all of these hold: every one
// is a consequence, and an unsat stays right whichever instances are in. When d ranges over
// finitely many values, finitely many instances make the division exact. A model with d = 0
// cannot be checked (the checker gives division by zero no value), so it is never taken.

#include <string>
#include <vector>

#include "smtlib/evaluate.h"
#include "smtlib/terms.h"

namespace Words {
namespace Boolean {

// A division by a divisor that is not ground: the lifted dividend and divisor, the fresh
// quotient and remainder.
struct Division {
    Smtlib::TermId dividend, divisor, quotient, remainder;
};

struct Lifted {
    std::vector<Smtlib::TermId> roots;      // Bool terms, all of which must hold
    std::vector<Division> divisions;        // refined by the models that break them
    std::vector<std::string> freshStrings;  // names of the fresh string constants, in index order
    std::vector<std::string> freshIntegers; // likewise
};

// The assertions lifted, over string constants numbered from declaredStrings and integer
// constants from declaredIntegers. New terms go on the end of the store. Raises Outside for a
// division by zero.
Lifted lift(Smtlib::TermStore& store, const std::vector<Smtlib::TermId>& assertions,
            std::size_t declaredStrings, std::size_t declaredIntegers);

// The instances of the divisions that the model (a value per constant, lifted ones included)
// breaks with a divisor other than 0, as Bool terms; none when it breaks none. byZero says
// whether the model divides by zero.
std::vector<Smtlib::TermId> refineDivisions(Smtlib::TermStore& store, const Lifted& lifted,
                                            const Smtlib::Model& model, bool& byZero);

} // namespace Boolean
} // namespace Words

#endif
