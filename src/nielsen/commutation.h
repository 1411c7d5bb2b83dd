#ifndef WORDS_NIELSEN_COMMUTATION_H
#define WORDS_NIELSEN_COMMUTATION_H

// Commutation between parts of a system. By the theorem of Lyndon and Schützenberger, two words
// commute, u v = v u, exactly when both are powers of one word; when u is not empty, exactly
// when v is a power of the primitive root of u. And x w = w x with w a non-empty word of letters
// holds exactly when x is a power of the primitive root r of w.
//
// So take an equation P Q = Q P of sides P and Q (each holding a variable), and another
// equation of the same system P w = w P (either way round) with w letters of primitive root r.
// Every solution makes P a power of r; where the length constraints force P to be non-empty, r
// is also the primitive root of P's word, and P Q = Q P holds exactly when Q is a power of r,
// that is when Q r = r Q. Replacing the one equation by the other therefore keeps every
// solution and adds none, as long as the equation P w = w P stays in the system (it is never the
// one replaced). Q may be letters alone: then P Q = Q P becomes the equation Q r = r Q without
// variables, which holds exactly when Q is a power of r, so that P w = w P and P u = u P with P
// non-empty and w, u of different primitive roots have no solution.

#include <cstddef>

#include "lia/set.h"
#include "nielsen/problem.h"

namespace Words {
namespace Nielsen {

// Rewrites the problem's equations as above; the number replaced. The library decides whether
// the constraints force a part to be non-empty; where it cannot, nothing is replaced.
size_t rewriteCommutations(Problem& problem, Lia::Library& library);

} // namespace Nielsen
} // namespace Words

#endif
