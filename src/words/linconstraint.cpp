// Building linear length constraints into their normal form, and printing them.
#include "words/linconstraint.h"

namespace Words {
namespace Constraints {

std::ostream& LinearConstraint::output(std::ostream& os) const {
    for (const auto& term : lhs)
        os << term.number << "*" << term.entry->getRepr() << " ";
    os << " <= " << rhs;
    return os;
}

// Every comparison becomes "sum <= bound" over the integers: "<" lowers the bound by one, ">="
// and ">" negate both sides.
template <Cmp C> std::shared_ptr<Constraint> Helper<C>::makeConstraint() const {
    constexpr bool negate = C == Cmp::GEq || C == Cmp::Gt;
    std::vector<VarMultiplicity> terms;
    for (const auto& [entry, coefficient] : coefficients) {
        if (coefficient != 0)
            terms.emplace_back(entry, negate ? -coefficient : coefficient);
    }
    int64_t bound = negate ? -constant : constant;
    if (C == Cmp::Lt || C == Cmp::Gt)
        bound -= 1;
    return std::make_shared<LinearConstraint>(std::move(terms), bound);
}

template struct Helper<Cmp::Lt>;
template struct Helper<Cmp::LEq>;
template struct Helper<Cmp::GEq>;
template struct Helper<Cmp::Gt>;

} // namespace Constraints
} // namespace Words
