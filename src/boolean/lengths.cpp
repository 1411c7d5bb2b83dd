// Why a refutation by lengths is right: a model of the query gives each string constant a word
// and each integer constant a number; the words' lengths and the numbers then meet every linear
// constraint, every equation's sides have equal lengths (each constant counted as often as it
// occurs, each letter as one), and lengths are non-negative. So these rows have an integer point
// whenever the query has a model; with none, the query has none. Leaving disequalities and
// memberships out only widens the rows. The rows fall apart into components that share no
// unknown; the rows have a point exactly when every component has one, so a component without
// one refutes the query, and a component left unasked (past the budget) refutes nothing.

#include "boolean/lengths.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "lia/rows.h"
#include "lia/set.h"

namespace Words {
namespace Boolean {

using Smtlib::Item;
using Smtlib::LinearTerm;
using Smtlib::Query;

namespace {

// A row over the query's unknowns, sparse: constant + sum of coefficient * unknown, >= 0 or == 0.
struct SparseRow {
    std::vector<std::pair<std::size_t, int64_t>> terms; // by dimension, none 0
    int64_t constant = 0;
    bool equality = false;
};

// The dense rows the integer arithmetic reads cost dimensions times rows; a component past this
// is not asked, nor are the larger ones once the total is spent (the smallest go first). A
// component of one unknown is settled here, at once.
constexpr std::size_t componentCells = 1000000;
constexpr std::size_t totalCells = 4000000;

std::size_t rootOf(std::vector<std::size_t>& parent, std::size_t d) {
    while (parent[d] != d)
        d = parent[d] = parent[parent[d]];
    return d;
}

// Whether a row without unknowns fails.
bool fails(const SparseRow& r) {
    return r.equality ? r.constant != 0 : r.constant < 0;
}

__extension__ typedef __int128 Wide;

Wide floorOf(Wide n, Wide d) { // d > 0
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// Whether the rows over one unknown have no integer point (at least 0 for a length): each row
// a x + c >= 0 or == 0 bounds x from one side or fixes it, exactly in 128 bits.
bool oneUnknownEmpty(const SparseRow* const* first, const SparseRow* const* last, bool length) {
    constexpr Wide none = std::numeric_limits<int64_t>::max();
    Wide low = length ? 0 : -none * 4; // beyond every bound a row can set
    Wide high = none * 4;
    for (; first != last; ++first) {
        const SparseRow* r = *first;
        const Wide a = r->terms.front().second;
        const Wide c = r->constant;
        if (r->equality) {
            if (c % a != 0)
                return true;
            low = std::max(low, -c / a);
            high = std::min(high, -c / a);
        } else if (a > 0) {
            low = std::max(low, -floorOf(c, a)); // x >= ceil(-c / a)
        } else {
            high = std::min(high, floorOf(c, -a)); // x <= floor(c / -a)
        }
    }
    return low > high;
}

} // namespace

bool lengthsRefute(const Query& query) {
    // Dimensions for the constants the query names only: a part names few of the script's many.
    const std::size_t strings = query.stringConstants.size();
    std::unordered_map<std::size_t, std::size_t> dimensionOf; // strings, then integers shifted
    auto dimension = [&](std::size_t unknown) {
        return dimensionOf.emplace(unknown, dimensionOf.size()).first->second;
    };
    auto unknownOf = [&](const LinearTerm& t) {
        return t.unknown == LinearTerm::Unknown::StringLength ? t.index : strings + t.index;
    };
    std::vector<SparseRow> rows;
    for (const Smtlib::LinearConstraint& c : query.constraints) {
        if (c.relation == Smtlib::Relation::NotEqual)
            continue;
        // A coefficient whose negation overflows: the constraint is left out, which widens.
        if (std::any_of(c.terms.begin(), c.terms.end(), [](const LinearTerm& t) {
                return t.coefficient == std::numeric_limits<int64_t>::min();
            }))
            continue;
        SparseRow r; // bound - sum >= 0, or == 0; the terms are merged per unknown
        for (const LinearTerm& t : c.terms)
            r.terms.emplace_back(dimension(unknownOf(t)), -t.coefficient);
        r.constant = c.bound;
        r.equality = c.relation == Smtlib::Relation::Equal;
        rows.push_back(std::move(r));
    }
    std::vector<std::pair<std::size_t, int64_t>> occurrences;
    for (const Smtlib::Equation& e : query.equations) {
        SparseRow r;
        r.equality = true;
        occurrences.clear();
        for (int side = 0; side < 2; ++side) {
            const int sign = side == 0 ? 1 : -1;
            for (const Item& i : side == 0 ? e.lhs : e.rhs) {
                if (i.isLetter())
                    r.constant += sign;
                else
                    occurrences.emplace_back(dimension(i.constantIndex()), sign);
            }
        }
        std::sort(occurrences.begin(), occurrences.end());
        for (const auto& [d, count] : occurrences) {
            if (!r.terms.empty() && r.terms.back().first == d)
                r.terms.back().second += count;
            else
                r.terms.emplace_back(d, count);
        }
        r.terms.erase(std::remove_if(r.terms.begin(), r.terms.end(),
                                     [](const auto& term) { return term.second == 0; }),
                      r.terms.end());
        rows.push_back(std::move(r));
    }
    // Lengths are non-negative: a row of one unknown each, put in below where a component is
    // asked of the integer library, and a bound of the one-unknown test.

    // The components: unknowns joined by the rows they share.
    const std::size_t dims = dimensionOf.size();
    std::vector<bool> dimensionIsLength(dims);
    for (const auto& [unknown, d] : dimensionOf)
        dimensionIsLength[d] = unknown < strings;
    std::vector<std::size_t> parent(dims);
    std::iota(parent.begin(), parent.end(), 0);
    for (const SparseRow& r : rows) {
        if (r.terms.empty()) {
            if (fails(r))
                return true;
            continue;
        }
        const std::size_t first = rootOf(parent, r.terms.front().first);
        for (const auto& term : r.terms)
            parent[rootOf(parent, term.first)] = first;
    }
    // The components as ranges of two flat lists, dimensions and rows, grouped by root.
    struct Component {
        std::size_t firstDim = 0, dimCount = 0, firstRow = 0, rowCount = 0;
    };
    std::vector<std::size_t> componentOf(dims, SIZE_MAX);
    std::vector<Component> components;
    for (std::size_t d = 0; d < dims; ++d) {
        std::size_t& c = componentOf[rootOf(parent, d)];
        if (c == SIZE_MAX) {
            c = components.size();
            components.emplace_back();
        }
        ++components[c].dimCount;
    }
    for (const SparseRow& r : rows)
        if (!r.terms.empty())
            ++components[componentOf[rootOf(parent, r.terms.front().first)]].rowCount;
    std::size_t dimsBefore = 0, rowsBefore = 0;
    for (Component& c : components) {
        c.firstDim = dimsBefore;
        c.firstRow = rowsBefore;
        dimsBefore += c.dimCount;
        rowsBefore += c.rowCount;
    }
    std::vector<std::size_t> dimsByComponent(dims);
    std::vector<const SparseRow*> rowsByComponent(rowsBefore);
    {
        std::vector<std::size_t> dimsPlaced(components.size()), rowsPlaced(components.size());
        for (std::size_t d = 0; d < dims; ++d) {
            const std::size_t c = componentOf[rootOf(parent, d)];
            dimsByComponent[components[c].firstDim + dimsPlaced[c]++] = d;
        }
        for (const SparseRow& r : rows) {
            if (r.terms.empty())
                continue;
            const std::size_t c = componentOf[rootOf(parent, r.terms.front().first)];
            rowsByComponent[components[c].firstRow + rowsPlaced[c]++] = &r;
        }
    }
    auto cells = [](const Component& c) { return c.dimCount * (c.rowCount + c.dimCount); };
    // A component of one unknown is settled at once; the others go smallest first.
    std::vector<const Component*> larger;
    for (const Component& c : components) {
        if (c.dimCount == 1) {
            const SparseRow* const* first = rowsByComponent.data() + c.firstRow;
            if (oneUnknownEmpty(first, first + c.rowCount,
                                dimensionIsLength[dimsByComponent[c.firstDim]]))
                return true;
        } else {
            larger.push_back(&c);
        }
    }
    std::sort(larger.begin(), larger.end(), [&](const Component* a, const Component* b) {
        return cells(*a) != cells(*b) ? cells(*a) < cells(*b)
                                      : dimsByComponent[a->firstDim] < dimsByComponent[b->firstDim];
    });
    if (larger.empty())
        return false;

    std::vector<std::size_t> local(dims);
    std::size_t spent = 0;
    try {
        Lia::Library library(1000000);
        for (const Component* c : larger) {
            if (cells(*c) > componentCells || spent + cells(*c) > totalCells)
                continue;
            spent += cells(*c);
            for (std::size_t k = 0; k < c->dimCount; ++k)
                local[dimsByComponent[c->firstDim + k]] = k;
            std::vector<Lia::Row> dense;
            dense.reserve(c->rowCount + c->dimCount);
            for (std::size_t k = 0; k < c->rowCount; ++k) {
                const SparseRow* r = rowsByComponent[c->firstRow + k];
                Lia::Row row;
                row.coefficients.assign(c->dimCount, 0);
                for (const auto& [d, coefficient] : r->terms)
                    row.coefficients[local[d]] = coefficient;
                row.constant = r->constant;
                row.equality = r->equality;
                dense.push_back(std::move(row));
            }
            for (std::size_t k = 0; k < c->dimCount; ++k) {
                if (!dimensionIsLength[dimsByComponent[c->firstDim + k]])
                    continue;
                Lia::Row row; // length >= 0
                row.coefficients.assign(c->dimCount, 0);
                row.coefficients[k] = 1;
                dense.push_back(std::move(row));
            }
            std::optional<Lia::RowAnswer> answer = Lia::solveRows(library, c->dimCount, dense);
            if (answer ? answer->empty : Lia::Set::fromRows(library, c->dimCount, dense).isEmpty())
                return true;
        }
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
