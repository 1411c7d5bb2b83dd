// Why a refutation by lengths is right: a model of the query gives each string constant a word
// and each integer constant a number; the words' lengths and the numbers then meet every linear
// constraint, every equation's sides have equal lengths (each constant counted as often as it
// occurs, each letter as one), and lengths are non-negative. So these rows have an integer point
// whenever the query has a model; with none, the query has none. Leaving disequalities and
// memberships out only widens the rows.

#include "boolean/lengths.h"

#include <unordered_map>

#include "lia/rows.h"
#include "lia/set.h"

namespace Words {
namespace Boolean {

using Smtlib::Item;
using Smtlib::LinearTerm;
using Smtlib::Query;

bool lengthsRefute(const Query& query) {
    // Dimensions for the constants the query names only: a part names few of the script's many.
    const std::size_t strings = query.stringConstants.size();
    std::unordered_map<std::size_t, std::size_t> dimensionOf; // strings, then integers shifted
    auto dimension = [&](std::size_t unknown) {
        return dimensionOf.emplace(unknown, dimensionOf.size()).first->second;
    };
    for (const Smtlib::LinearConstraint& c : query.constraints)
        for (const LinearTerm& t : c.terms)
            dimension(t.unknown == LinearTerm::Unknown::StringLength ? t.index : strings + t.index);
    for (const Smtlib::Equation& e : query.equations)
        for (const auto* side : {&e.lhs, &e.rhs})
            for (const Item& i : *side)
                if (!i.isLetter())
                    dimension(i.constantIndex());
    const std::size_t dims = dimensionOf.size();
    std::vector<Lia::Row> rows;
    for (const Smtlib::LinearConstraint& c : query.constraints) {
        if (c.relation == Smtlib::Relation::NotEqual)
            continue;
        Lia::Row r; // bound - sum >= 0, or == 0
        r.coefficients.assign(dims, 0);
        for (const LinearTerm& t : c.terms)
            r.coefficients[dimension(
                t.unknown == LinearTerm::Unknown::StringLength ? t.index : strings + t.index)] -=
                t.coefficient;
        r.constant = c.bound;
        r.equality = c.relation == Smtlib::Relation::Equal;
        rows.push_back(std::move(r));
    }
    for (const Smtlib::Equation& e : query.equations) {
        Lia::Row r;
        r.coefficients.assign(dims, 0);
        r.equality = true;
        for (const Item& i : e.lhs)
            i.isLetter() ? ++r.constant : ++r.coefficients[dimension(i.constantIndex())];
        for (const Item& i : e.rhs)
            i.isLetter() ? --r.constant : --r.coefficients[dimension(i.constantIndex())];
        rows.push_back(std::move(r));
    }
    for (const auto& [unknown, d] : dimensionOf) {
        if (unknown >= strings)
            continue;
        Lia::Row r;
        r.coefficients.assign(dims, 0);
        r.coefficients[d] = 1;
        rows.push_back(std::move(r));
    }
    try {
        Lia::Library library(1000000);
        std::optional<Lia::RowAnswer> answer = Lia::solveRows(library, dims, rows);
        if (answer)
            return answer->empty;
        return Lia::Set::fromRows(library, dims, rows).isEmpty();
    } catch (const Lia::QuotaExceeded&) {
    } catch (const Lia::Error&) {
    }
    return false;
}

} // namespace Boolean
} // namespace Words
