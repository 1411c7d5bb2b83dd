#ifndef WORDS_BOOLEAN_FIXED_H
#define WORDS_BOOLEAN_FIXED_H

// String constants that the assertions fix to one word, put in for the constant. A conjunct
// x = w of the assertions, with w a term without constants, holds in every model, so every
// model gives x the value of w: the assertions with x replaced by w, together with x = w, have
// exactly the models of the assertions. Conjuncts are found below and, through not and the
// idiom (= (ite c 1 0) 0) of generated path conditions, which is (not c). With the word in
// place, the string functions over x become ground and are evaluated instead of reduced.

#include <vector>

#include "smtlib/terms.h"

namespace Words {
namespace Boolean {

// The assertions with every fixed string constant replaced by its word, and the equations that
// fix them. New terms go on the end of the store; the assertions as given when none is fixed.
std::vector<Smtlib::TermId> putInFixedWords(Smtlib::TermStore& store,
                                            const std::vector<Smtlib::TermId>& assertions);

} // namespace Boolean
} // namespace Words

#endif
