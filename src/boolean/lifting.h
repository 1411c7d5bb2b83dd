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

#include <string>
#include <vector>

#include "smtlib/terms.h"

namespace Words {
namespace Boolean {

struct Lifted {
    std::vector<Smtlib::TermId> roots;    // Bool terms, all of which must hold
    std::vector<std::string> freshStrings;  // names of the fresh string constants, in index order
    std::vector<std::string> freshIntegers; // likewise
};

// The assertions lifted, over string constants numbered from declaredStrings and integer
// constants from declaredIntegers. New terms go on the end of the store. Raises Outside for a
// division by zero.
Lifted lift(Smtlib::TermStore& store, const std::vector<Smtlib::TermId>& assertions,
            std::size_t declaredStrings, std::size_t declaredIntegers);

} // namespace Boolean
} // namespace Words

#endif
