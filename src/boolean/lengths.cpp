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
bool oneUnknownEmpty(const std::vector<const SparseRow*>& rows, bool length) {
    constexpr Wide none = std::numeric_limits<int64_t>::max();
    Wide low = length ? 0 : -none * 4; // beyond every bound a row can set
    Wide high = none * 4;
    for (const SparseRow* r : rows) {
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
    for (const Smtlib::Equation& e : query.equations) {
        SparseRow r;
        r.equality = true;
        std::unordered_map<std::size_t, int64_t> counts;
        for (const Item& i : e.lhs)
            i.isLetter() ? ++r.constant : ++counts[dimension(i.constantIndex())];
        for (const Item& i : e.rhs)
            i.isLetter() ? --r.constant : --counts[dimension(i.constantIndex())];
        for (const auto& [d, count] : counts)
            if (count != 0)
                r.terms.emplace_back(d, count);
        std::sort(r.terms.begin(), r.terms.end());
        rows.push_back(std::move(r));
    }
    for (const auto& [unknown, d] : dimensionOf) {
        if (unknown >= strings)
            continue;
        SparseRow r;
        r.terms.emplace_back(d, 1);
        rows.push_back(std::move(r));
    }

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
    struct Component {
        std::vector<std::size_t> dims;
        std::vector<const SparseRow*> rows;
    };
    std::unordered_map<std::size_t, Component> byRoot;
    for (std::size_t d = 0; d < dims; ++d)
        byRoot[rootOf(parent, d)].dims.push_back(d);
    for (const SparseRow& r : rows)
        if (!r.terms.empty())
            byRoot[rootOf(parent, r.terms.front().first)].rows.push_back(&r);
    std::vector<Component*> components;
    for (auto& entry : byRoot)
        components.push_back(&entry.second);
    auto cells = [](const Component* c) { return c->dims.size() * c->rows.size(); };
    std::sort(components.begin(), components.end(), [&](const Component* a, const Component* b) {
        return cells(a) != cells(b) ? cells(a) < cells(b) : a->dims.front() < b->dims.front();
    });

    std::vector<std::size_t> local(dims);
    std::size_t spent = 0;
    try {
        Lia::Library library(1000000);
        for (const Component* c : components) {
            if (c->dims.size() == 1) {
                if (oneUnknownEmpty(c->rows, dimensionIsLength[c->dims.front()]))
                    return true;
                continue;
            }
            if (cells(c) > componentCells || spent + cells(c) > totalCells)
                continue;
            spent += cells(c);
            for (std::size_t k = 0; k < c->dims.size(); ++k)
                local[c->dims[k]] = k;
            std::vector<Lia::Row> dense;
            dense.reserve(c->rows.size());
            for (const SparseRow* r : c->rows) {
                Lia::Row row;
                row.coefficients.assign(c->dims.size(), 0);
                for (const auto& [d, coefficient] : r->terms)
                    row.coefficients[local[d]] = coefficient;
                row.constant = r->constant;
                row.equality = r->equality;
                dense.push_back(std::move(row));
            }
            std::optional<Lia::RowAnswer> answer = Lia::solveRows(library, c->dims.size(), dense);
            if (answer ? answer->empty
                       : Lia::Set::fromRows(library, c->dims.size(), dense).isEmpty())
                return true;
        }
    } catch (const Lia::QuotaExceeded&) {
    } catch (const Lia::Error&) {
    }
    return false;
}

} // namespace Boolean
} // namespace Words
