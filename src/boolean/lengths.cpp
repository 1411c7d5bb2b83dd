// Why a refutation by lengths is right: a model of the query gives each string constant a word
// and each integer constant a number; the words' lengths and the numbers then meet every linear
// constraint, every equation's sides have equal lengths (each constant counted as often as it
// occurs, each letter as one), and lengths are non-negative. So these rows have an integer point
// whenever the query has a model; with none, the query has none. Leaving disequalities and
// memberships out only widens the rows.

#include "boolean/lengths.h"

#include "lia/rows.h"
#include "lia/set.h"

namespace Words {
namespace Boolean {

using Smtlib::Item;
using Smtlib::LinearTerm;
using Smtlib::Query;

bool lengthsRefute(const Query& query) {
    const std::size_t strings = query.stringConstants.size();
    const std::size_t dims = strings + query.integerConstants.size();
    std::vector<Lia::Row> rows;
    for (const Smtlib::LinearConstraint& c : query.constraints) {
        if (c.relation == Smtlib::Relation::NotEqual)
            continue;
        Lia::Row r; // bound - sum >= 0, or == 0
        r.coefficients.assign(dims, 0);
        for (const LinearTerm& t : c.terms)
            r.coefficients[t.unknown == LinearTerm::Unknown::StringLength ? t.index
                                                                          : strings + t.index] -=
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
            i.isLetter() ? ++r.constant : ++r.coefficients[i.constantIndex()];
        for (const Item& i : e.rhs)
            i.isLetter() ? --r.constant : --r.coefficients[i.constantIndex()];
        rows.push_back(std::move(r));
    }
    for (std::size_t x = 0; x < strings; ++x) {
        Lia::Row r;
        r.coefficients.assign(dims, 0);
        r.coefficients[x] = 1;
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
