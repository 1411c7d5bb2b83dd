#ifndef WORDS_SMTLIB_CONVERT_H
#define WORDS_SMTLIB_CONVERT_H

// From an asserted term to its part of a query: the assertion must be a conjunction of atoms,
// each a string equation, a linear comparison of integer terms, or a regular membership (or the
// equality of two memberships of one string, which is one membership again). The negation of a
// comparison is a comparison again, and the negation of an integer equation is a disequality; any
// other negation would need a disjunction, and is refused.

#include <cstddef>
#include <vector>

#include "smtlib/query.h"
#include "smtlib/terms.h"

namespace Words {
namespace Smtlib {

// The items and linear terms one query may hold in all: the sequences it stores are flat, and
// let bindings can make them exponentially longer than the script.
constexpr std::size_t largestQuery = std::size_t(1) << 24;

struct Contribution {
    std::vector<Equation> equations;
    std::vector<LinearConstraint> constraints;
    std::vector<Membership> memberships; // a negated one as the membership in the complement
    std::vector<char32_t> letters;       // ascending, each once: the characters of every literal
    bool containsFalse = false;
    std::size_t size = 0; // items and linear terms
};

// Raises Outside for a negation that needs a disjunction, and TooLarge for more than
// largestQuery items and terms, or for a constraint whose numbers do not fit in 64 bits once
// divided by the common divisor of its coefficients.
Contribution convert(const TermStore& store, TermId assertion);

} // namespace Smtlib
} // namespace Words

#endif
