// The refutation of a query by its lengths, asked component by component: it refutes exactly the
// queries whose rows, asked whole, have no integer point (on random small queries), never one
// with a model of small lengths, and stays cheap on many independent definitions.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "boolean/lengths.h"
#include "lia/rows.h"
#include "lia/set.h"

using namespace Words;
using Smtlib::Item;
using Smtlib::LinearTerm;
using Smtlib::Query;

namespace {

Query withStrings(std::size_t strings, std::size_t integers = 0) {
    Query q;
    for (std::size_t k = 0; k < strings; ++k)
        q.stringConstants.push_back("s" + std::to_string(k));
    for (std::size_t k = 0; k < integers; ++k)
        q.integerConstants.push_back("n" + std::to_string(k));
    return q;
}

// The lengths' rows over every unknown at once, dense; dimensions: strings, then integers.
std::vector<Lia::Row> wholeRows(const Query& q) {
    const std::size_t strings = q.stringConstants.size();
    const std::size_t dims = strings + q.integerConstants.size();
    std::vector<Lia::Row> rows;
    for (const Smtlib::LinearConstraint& c : q.constraints) {
        if (c.relation == Smtlib::Relation::NotEqual)
            continue;
        Lia::Row r;
        r.coefficients.assign(dims, 0);
        for (const LinearTerm& t : c.terms)
            r.coefficients[t.unknown == LinearTerm::Unknown::StringLength ? t.index
                                                                          : strings + t.index] -=
                t.coefficient;
        r.constant = c.bound;
        r.equality = c.relation == Smtlib::Relation::Equal;
        rows.push_back(r);
    }
    for (const Smtlib::Equation& e : q.equations) {
        Lia::Row r;
        r.coefficients.assign(dims, 0);
        r.equality = true;
        for (const Item& i : e.lhs)
            i.isLetter() ? ++r.constant : ++r.coefficients[i.constantIndex()];
        for (const Item& i : e.rhs)
            i.isLetter() ? --r.constant : --r.coefficients[i.constantIndex()];
        rows.push_back(r);
    }
    for (std::size_t d = 0; d < strings; ++d) {
        Lia::Row r;
        r.coefficients.assign(dims, 0);
        r.coefficients[d] = 1;
        rows.push_back(r);
    }
    return rows;
}

bool wholeRowsEmpty(const Query& q) {
    const std::size_t dims = q.stringConstants.size() + q.integerConstants.size();
    const std::vector<Lia::Row> rows = wholeRows(q);
    Lia::Library library(1000000);
    std::optional<Lia::RowAnswer> answer = Lia::solveRows(library, dims, rows);
    return answer ? answer->empty : Lia::Set::fromRows(library, dims, rows).isEmpty();
}

// Whether some lengths 0..3 and integers -3..3 meet every row.
bool smallPoint(const Query& q) {
    const std::size_t strings = q.stringConstants.size();
    const std::size_t dims = strings + q.integerConstants.size();
    const std::vector<Lia::Row> rows = wholeRows(q);
    std::vector<int64_t> point(dims);
    std::function<bool(std::size_t)> search = [&](std::size_t d) {
        if (d == dims) {
            for (const Lia::Row& r : rows) {
                int64_t value = r.constant;
                for (std::size_t k = 0; k < dims; ++k)
                    value += r.coefficients[k] * point[k];
                if (r.equality ? value != 0 : value < 0)
                    return false;
            }
            return true;
        }
        for (int64_t v = d < strings ? 0 : -3; v <= 3; ++v) {
            point[d] = v;
            if (search(d + 1))
                return true;
        }
        return false;
    };
    return search(0);
}

TEST(LengthsRefute, AgreesWithTheRowsAskedWholeOnRandomQueries) {
    std::mt19937 random(2317);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int refuted = 0;
    for (int round = 0; round < 400; ++round) {
        Query q = withStrings(2 + pick(4), pick(2));
        const int strings = static_cast<int>(q.stringConstants.size());
        for (int k = 1 + pick(3); k > 0; --k) {
            Smtlib::Equation e;
            for (auto* side : {&e.lhs, &e.rhs})
                for (int n = pick(4); n > 0; --n)
                    side->push_back(pick(3) == 0
                                        ? Item::letter('a')
                                        : Item::constant(static_cast<std::size_t>(pick(strings))));
            q.equations.push_back(e);
        }
        for (int k = pick(3); k > 0; --k) {
            Smtlib::LinearConstraint c;
            const int relation = pick(3);
            c.relation = relation == 0   ? Smtlib::Relation::Equal
                         : relation == 1 ? Smtlib::Relation::LessEqual
                                         : Smtlib::Relation::NotEqual;
            c.bound = pick(7) - 3;
            const std::size_t s = static_cast<std::size_t>(pick(strings));
            const bool integerAlone = !q.integerConstants.empty() && pick(4) == 0;
            if (!integerAlone)
                c.terms.push_back({LinearTerm::Unknown::StringLength, s, pick(2) ? 1 : -2});
            if (!q.integerConstants.empty() && (integerAlone || pick(2)))
                c.terms.push_back({LinearTerm::Unknown::Integer, 0, pick(2) ? 1 : -3});
            q.constraints.push_back(c);
        }
        SCOPED_TRACE("round " + std::to_string(round));
        const bool refutes = Boolean::lengthsRefute(q);
        EXPECT_EQ(refutes, wholeRowsEmpty(q));
        if (refutes) {
            ++refuted;
            EXPECT_FALSE(smallPoint(q));
        }
    }
    EXPECT_GT(refuted, 40); // both answers were met often
    EXPECT_LT(refuted, 360);
}

TEST(LengthsRefute, FindsTheFailingComponentAmongManyDefinitions) {
    // s_k = "ab" for every k but the last two; the last pair is one case of the table.
    struct Case {
        const char* name;
        std::function<void(Query&, std::size_t, std::size_t)> add; // the two constants
        bool refuted;
    };
    const Case cases[] = {
        {"y y = a",
         [](Query& q, std::size_t y, std::size_t) {
             q.equations.push_back({{Item::constant(y), Item::constant(y)}, {Item::letter('a')}});
         },
         true},
        {"y z = a, |z| = |y|",
         [](Query& q, std::size_t y, std::size_t z) {
             q.equations.push_back({{Item::constant(y), Item::constant(z)}, {Item::letter('a')}});
             q.constraints.push_back({{{LinearTerm::Unknown::StringLength, y, 1},
                                       {LinearTerm::Unknown::StringLength, z, -1}},
                                      Smtlib::Relation::Equal,
                                      0});
         },
         true},
        {"letters alone: a = aa",
         [](Query& q, std::size_t, std::size_t) {
             q.equations.push_back({{Item::letter('a')}, {Item::letter('a'), Item::letter('a')}});
         },
         true},
        {"y z = a",
         [](Query& q, std::size_t y, std::size_t z) {
             q.equations.push_back({{Item::constant(y), Item::constant(z)}, {Item::letter('a')}});
         },
         false},
    };
    constexpr std::size_t definitions = 20000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Query q = withStrings(definitions + 2);
        for (std::size_t k = 0; k < definitions; ++k)
            q.equations.push_back({{Item::constant(k)}, {Item::letter('a'), Item::letter('b')}});
        c.add(q, definitions, definitions + 1);
        EXPECT_EQ(Boolean::lengthsRefute(q), c.refuted);
    }
}

} // namespace
