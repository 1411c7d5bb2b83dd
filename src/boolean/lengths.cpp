// Why a refutation by lengths is right: a model of the query gives each string constant a word
// and each integer constant a number; the words' lengths and the numbers then meet every linear
// constraint, every equation's sides have equal lengths (each constant counted as often as it
// occurs, each letter as one), and lengths are non-negative. So these rows have an integer point
// whenever the query has a model; with none, the query has none. Leaving disequalities and
// memberships out only widens the rows.

#include "boolean/lengths.h"

#include <climits>
#include <cstdint>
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

// Exact both ways: the rows of a case are the query's constraints with its disequalities each
// on one side (a != b holds exactly when a < b or a > b), and lengths non-negative; a point of
// one is a model, a word of each length standing for a string constant, as nothing else names
// the words; with no point in any case there is no model.
std::optional<Smtlib::Answer> integersAlone(const Query& query) {
    constexpr std::size_t mostDisequalities = 12;
    constexpr std::int64_t longestWord = 1 << 20;
    if (!query.equations.empty() || !query.memberships.empty() || query.containsFalse)
        return std::nullopt;
    const std::size_t strings = query.stringConstants.size();
    const std::size_t dims = strings + query.integerConstants.size();
    std::vector<const Smtlib::LinearConstraint*> disequalities;
    std::vector<Lia::Row> base;
    auto row = [&](const Smtlib::LinearConstraint& c, std::int64_t sign, std::int64_t shift) {
        Lia::Row r; // sign * (bound - sum) + shift >= 0
        r.coefficients.assign(dims, 0);
        for (const LinearTerm& t : c.terms)
            r.coefficients[t.unknown == LinearTerm::Unknown::StringLength ? t.index
                                                                          : strings + t.index] -=
                sign * t.coefficient;
        r.constant = sign * c.bound + shift;
        r.equality = c.relation == Smtlib::Relation::Equal;
        return r;
    };
    for (const Smtlib::LinearConstraint& c : query.constraints) {
        if (c.relation == Smtlib::Relation::NotEqual)
            disequalities.push_back(&c);
        else
            base.push_back(row(c, 1, 0));
        for (const LinearTerm& t : c.terms)
            if (t.coefficient == INT64_MIN || t.coefficient == INT64_MAX)
                return std::nullopt;
        if (c.bound == INT64_MIN || c.bound == INT64_MAX)
            return std::nullopt;
    }
    if (disequalities.size() > mostDisequalities)
        return std::nullopt;
    for (std::size_t i = 0; i < strings; ++i) {
        Lia::Row r;
        r.coefficients.assign(dims, 0);
        r.coefficients[i] = 1;
        base.push_back(std::move(r));
    }
    try {
        Lia::Library library(1000000);
        for (std::uint64_t choice = 0; choice < (std::uint64_t(1) << disequalities.size());
             ++choice) {
            std::vector<Lia::Row> rows = base;
            for (std::size_t k = 0; k < disequalities.size(); ++k) {
                // The lesser side: bound - 1 - sum >= 0; the greater: sum - bound - 1 >= 0.
                Lia::Row r = row(*disequalities[k], (choice >> k) & 1 ? -1 : 1, -1);
                r.equality = false;
                rows.push_back(std::move(r));
            }
            std::optional<Lia::RowAnswer> answer = Lia::solveRows(library, dims, rows);
            if (!answer || (!answer->empty && !answer->point))
                return std::nullopt;
            if (answer->empty)
                continue;
            const std::vector<std::int64_t>& point = *answer->point;
            Smtlib::Answer model;
            model.verdict = Smtlib::Verdict::Sat;
            const char32_t letter = query.alphabet.empty() ? U'a' : query.alphabet.front();
            for (std::size_t i = 0; i < strings; ++i) {
                if (point[i] > longestWord)
                    return std::nullopt;
                model.strings.emplace_back(static_cast<std::size_t>(point[i]), letter);
            }
            model.integers.assign(point.begin() + static_cast<std::ptrdiff_t>(strings),
                                  point.end());
            return model;
        }
    } catch (const Lia::QuotaExceeded&) {
        return std::nullopt;
    } catch (const Lia::Error&) {
        return std::nullopt;
    }
    Smtlib::Answer none;
    none.verdict = Smtlib::Verdict::Unsat;
    return none;
}

} // namespace Boolean
} // namespace Words
