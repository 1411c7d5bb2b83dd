#ifndef WORDS_SMTLIB_ELABORATE_H
#define WORDS_SMTLIB_ELABORATE_H

// From the S-expression of a term to a sort-checked term: names resolved (let bindings, then
// declarations), let bindings shared rather than copied, and every construct checked against
// the supported fragment.

#include <string>
#include <utility>
#include <vector>

#include "smtlib/sexpr.h"
#include "smtlib/symbols.h"
#include "smtlib/terms.h"

namespace Words {
namespace Smtlib {

struct NamedTerm {
    std::string name;
    TermId term;
    Position where;
};

// A name bound around the term, as the parameters of a macro are bound in its body.
using BoundName = std::pair<std::string, TermId>;

// The term written at node of e. Names given by (! t :named n) are added to named, for the
// caller to define. A macro (define-fun with parameters) is expanded where it is applied.
// Raises a ScriptError, leaving the store as it found it.
TermId elaborate(const SExpr& e, std::size_t node, TermStore& store, const SymbolTable& symbols,
                 std::vector<NamedTerm>& named, const std::vector<BoundName>& bound = {});

// Symbols of the theories: a script cannot declare them. A quoted symbol is the same symbol.
bool isTheorySymbol(const std::string& name);

// The sort written at node: String, Int, Bool and RegLan when allowed. Raises Outside for the
// sorts of other theories (and those not allowed), and Malformed for names that are no sort.
Sort readSort(const SExpr& e, std::size_t node, bool boolAllowed, bool regLanAllowed = false);

} // namespace Smtlib
} // namespace Words

#endif
