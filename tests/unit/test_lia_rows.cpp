// The row simplification in front of the integer library against the library alone: on random
// small conjunctions it must say "no point" exactly when the library does, and any point it
// gives must meet every row (and be smallest in its leading coordinate when asked so).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "lia/rows.h"
#include "lia/small_points.h"

using Words::Lia::Library;
using Words::Lia::quickAnswer;
using Words::Lia::Row;
using Words::Lia::Set;
using Words::Lia::solveRows;

namespace {

struct Draw {
    size_t dims;
    std::vector<Row> rows;
    bool nonNegative;
    size_t leading;
};

// Sparse rows with small numbers, so that the simplification's steps all come up: unit
// equalities, common divisors, one-variable rows, variables of one row, equal columns, rows
// bounded from both sides.
Draw draw(std::mt19937& random) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    Draw d;
    d.dims = static_cast<size_t>(pick(1, 5));
    d.nonNegative = pick(0, 3) != 0;
    d.leading = pick(0, 2) == 0 ? 1 : 0;
    const int rows = pick(1, 5);
    static const int coefficients[] = {0, 0, 0, 1, 1, -1, -1, 2, -2, 3};
    for (int r = 0; r < rows; ++r) {
        Row row;
        row.coefficients.resize(d.dims);
        for (auto& c : row.coefficients)
            c = coefficients[pick(0, 9)];
        row.constant = pick(-6, 6);
        row.equality = pick(0, 2) == 0;
        d.rows.push_back(std::move(row));
    }
    // Two variables that count only through their sum, unless a bound tells them apart.
    if (d.dims >= 2 && pick(0, 2) == 0) {
        const size_t from = static_cast<size_t>(pick(0, static_cast<int>(d.dims) - 1));
        const size_t to = (from + 1) % d.dims;
        for (Row& row : d.rows)
            row.coefficients[to] = row.coefficients[from];
    }
    // A row bounded from the other side too: a band, an equality or nothing, by the constants.
    if (pick(0, 2) == 0) {
        Row opposite = d.rows[static_cast<size_t>(pick(0, rows - 1))];
        for (auto& c : opposite.coefficients)
            c = -c;
        opposite.constant = pick(-6, 6);
        opposite.equality = false;
        d.rows.push_back(std::move(opposite));
    }
    for (int bounds = pick(0, 2); bounds > 0; --bounds) {
        Row bound;
        bound.coefficients.assign(d.dims, 0);
        bound.coefficients[static_cast<size_t>(pick(0, static_cast<int>(d.dims) - 1))] =
            pick(0, 1) == 0 ? -1 : 1;
        bound.constant = pick(-4, 4);
        d.rows.push_back(bound);
    }
    // Both bounds on the leading coordinate, so that it has a smallest value when asked for one.
    if (d.leading != 0) {
        Row above, below;
        above.coefficients.assign(d.dims, 0);
        below.coefficients.assign(d.dims, 0);
        above.coefficients[0] = 1;
        above.constant = 8;
        below.coefficients[0] = -1;
        below.constant = 8;
        d.rows.push_back(above);
        d.rows.push_back(below);
    }
    return d;
}

std::string describe(const Draw& d) {
    std::ostringstream out;
    out << d.dims << " dimensions" << (d.nonNegative ? ", non-negative" : "") << ", leading "
        << d.leading << ":\n";
    for (const Row& row : d.rows) {
        for (int64_t c : row.coefficients)
            out << c << " ";
        out << "+ " << row.constant << (row.equality ? " = 0\n" : " >= 0\n");
    }
    return out.str();
}

bool meets(const Draw& d, const std::vector<int64_t>& point) {
    for (const Row& row : d.rows) {
        int64_t sum = row.constant;
        for (size_t i = 0; i < d.dims; ++i)
            sum += row.coefficients[i] * point[i];
        if (row.equality ? sum != 0 : sum < 0)
            return false;
    }
    for (int64_t v : point)
        if (d.nonNegative && v < 0)
            return false;
    return true;
}

} // namespace

TEST(LiaRows, AgreeWithTheLibraryOnRandomConjunctions) {
    std::mt19937 random(20261220);
    Library library;
    int empties = 0, points = 0;
    for (int round = 0; round < 3000; ++round) {
        const Draw d = draw(random);
        std::vector<Row> all = d.rows;
        for (size_t v = 0; d.nonNegative && v < d.dims; ++v) {
            Row atLeastZero;
            atLeastZero.coefficients.assign(d.dims, 0);
            atLeastZero.coefficients[v] = 1;
            all.push_back(atLeastZero);
        }
        const Set reference = Set::fromRows(library, d.dims, all);
        const auto answer = solveRows(library, d.dims, d.rows, d.nonNegative, d.leading);
        if (!answer)
            continue; // left to the library
        SCOPED_TRACE(describe(d));
        ASSERT_EQ(answer->empty, reference.isEmpty());
        empties += answer->empty;
        if (!answer->point)
            continue;
        ++points;
        ASSERT_EQ(answer->point->size(), d.dims);
        EXPECT_TRUE(meets(d, *answer->point));
        if (d.leading != 0) {
            EXPECT_EQ((*answer->point)[0], reference.minimumOf(0));
        }
    }
    // Both answers came up often enough to mean something.
    EXPECT_GT(empties, 300);
    EXPECT_GT(points, 300);
}

// A question asked again, its rows in another order, is answered from the answers kept, without
// the library, and the answer still holds: the same emptiness, a point that meets every row.
TEST(LiaRows, AQuestionAskedAgainInAnotherOrderIsAnsweredFromTheKeptAnswers) {
    std::mt19937 random(20261221);
    Library library;
    int again = 0;
    for (int round = 0; round < 500; ++round) {
        const Draw d = draw(random);
        const auto first = solveRows(library, d.dims, d.rows, d.nonNegative, d.leading);
        Draw reordered = d;
        std::shuffle(reordered.rows.begin(), reordered.rows.end(), random);
        const uint64_t callsBefore = library.calls();
        const auto second = solveRows(library, d.dims, reordered.rows, d.nonNegative, d.leading);
        SCOPED_TRACE(describe(reordered));
        EXPECT_EQ(library.calls(), callsBefore);
        ASSERT_EQ(first.has_value(), second.has_value());
        if (!second)
            continue;
        ++again;
        EXPECT_EQ(second->empty, first->empty);
        ASSERT_EQ(second->point.has_value(), first->point.has_value());
        if (second->point) {
            EXPECT_TRUE(meets(reordered, *second->point));
        }
    }
    EXPECT_GT(again, 400);
}

namespace {

using Words::Lia::canonicalForm;

std::string formOf(const Draw& d) {
    return canonicalForm(d.dims, d.rows, d.nonNegative, d.leading);
}

Row rowOf(std::vector<int64_t> coefficients, int64_t constant, bool equality = false) {
    return {std::move(coefficients), constant, equality};
}

} // namespace

// The same rows written otherwise meet in one form: reordered, repeated, scaled (an inequality
// by a positive factor, an equality by any), with rows that always hold added, and coefficients
// beyond the dimensions, which the question ignores.
TEST(LiaRows, SystemsWithTheSameRowsWrittenOtherwiseShareTheirCanonicalForm) {
    std::mt19937 random(20261222);
    for (int round = 0; round < 500; ++round) {
        const Draw d = draw(random);
        Draw other = d;
        for (Row& row : other.rows) {
            const int64_t factor = 1 + static_cast<int64_t>(random() % 3);
            const bool negate = row.equality && random() % 2 == 0;
            for (auto& c : row.coefficients)
                c *= negate ? -factor : factor;
            row.constant *= negate ? -factor : factor;
            // floor(c / f) is the same for c f .. c f + f - 1
            if (!row.equality)
                row.constant += static_cast<int64_t>(random() % static_cast<uint64_t>(factor));
            row.coefficients.push_back(static_cast<int64_t>(random() % 5)); // beyond dims
        }
        other.rows.push_back(other.rows[random() % other.rows.size()]);
        other.rows.push_back(rowOf(std::vector<int64_t>(d.dims, 0), 3));
        other.rows.push_back(rowOf(std::vector<int64_t>(d.dims, 0), 0, true));
        if (d.nonNegative) {
            std::vector<int64_t> one(d.dims, 0);
            one[random() % d.dims] = 2;
            other.rows.push_back(rowOf(one, 1)); // 2 x + 1 >= 0 for x >= 0
        }
        std::shuffle(other.rows.begin(), other.rows.end(), random);
        SCOPED_TRACE(describe(d) + describe(other));
        ASSERT_EQ(formOf(d), formOf(other));
    }
}

// Forms meet only for questions with the same integer points: a table of near misses, each a
// different question, and random pairs whose forms meet checked to have the same points.
TEST(LiaRows, CanonicalFormsOfDifferentSystemsDiffer) {
    const std::vector<Row> base{rowOf({1, -1}, 2), rowOf({1, 1}, -3, true)};
    auto changed = [&](const std::function<void(std::vector<Row>&)>& change) {
        std::vector<Row> rows = base;
        change(rows);
        return rows;
    };
    const std::string baseForm = canonicalForm(2, base, true, 0);
    const std::vector<std::pair<const char*, std::string>> misses{
        {"constant one more",
         canonicalForm(2, changed([](auto& r) { r[0].constant = 3; }), true, 0)},
        {"inequality for equality",
         canonicalForm(2, changed([](auto& r) { r[1].equality = false; }), true, 0)},
        {"a sign", canonicalForm(2, changed([](auto& r) { r[0].coefficients[1] = 1; }), true, 0)},
        {"coefficients swapped",
         canonicalForm(
             2, changed([](auto& r) { std::swap(r[0].coefficients[0], r[0].coefficients[1]); }),
             true, 0)},
        {"an inequality negated", canonicalForm(2, changed([](auto& r) {
                                                    r[0] = rowOf({-1, 1}, -2);
                                                }),
                                                true, 0)},
        {"a row more", canonicalForm(2, changed([](auto& r) {
                                         r.push_back(rowOf({1, 0}, -1));
                                     }),
                                     true, 0)},
        {"a row less", canonicalForm(2, changed([](auto& r) { r.pop_back(); }), true, 0)},
        {"an equality not divisible", canonicalForm(2, changed([](auto& r) {
                                                        r[1] = rowOf({2, 2}, -3, true);
                                                    }),
                                                    true, 0)},
        {"a dimension more", canonicalForm(3, base, true, 0)},
        {"signed dimensions", canonicalForm(2, base, false, 0)},
        {"a leading dimension", canonicalForm(2, base, true, 1)},
    };
    for (const auto& [what, form] : misses)
        EXPECT_NE(form, baseForm) << what;

    std::mt19937 random(20261223);
    Library library;
    std::map<std::string, Draw> seen;
    int met = 0;
    for (int round = 0; round < 3000; ++round) {
        Draw d = draw(random);
        d.dims = std::min<size_t>(d.dims, 2); // few shapes, so that forms meet by chance
        for (Row& row : d.rows) {
            row.coefficients.resize(d.dims);
            for (auto& c : row.coefficients)
                c = std::clamp<int64_t>(c, -1, 1);
            row.constant = std::clamp<int64_t>(row.constant, -1, 1);
        }
        d.rows.resize(std::min<size_t>(d.rows.size(), 2));
        const auto [it, fresh] = seen.emplace(formOf(d), d);
        if (fresh)
            continue;
        const Draw& first = it->second;
        if (describe(first) == describe(d))
            continue; // the very same rows
        ++met;
        auto setOf = [&](const Draw& x) {
            std::vector<Row> all = x.rows;
            for (Row& row : all)
                row.coefficients.resize(x.dims);
            for (size_t v = 0; x.nonNegative && v < x.dims; ++v) {
                std::vector<int64_t> unit(x.dims, 0);
                unit[v] = 1;
                all.push_back(rowOf(unit, 0));
            }
            return Set::fromRows(library, x.dims, all);
        };
        SCOPED_TRACE(describe(first) + describe(d));
        ASSERT_EQ(first.dims, d.dims);
        ASSERT_EQ(first.nonNegative, d.nonNegative);
        ASSERT_EQ(first.leading, d.leading);
        const Set a = setOf(first), b = setOf(d);
        ASSERT_TRUE(a.isSubsetOf(b) && b.isSubsetOf(a));
    }
    EXPECT_GT(met, 100);
}

// The quick look in front of the library: its "no point" agrees with the library on random
// conjunctions and on wider ones, and any point it gives meets every row; it gives one for the
// shape of a search's length conditions; it proves no point from a divisor, crossed bounds or an
// elimination, also after bounds that push each other up without end.
TEST(LiaRows, TheQuickLookAgreesWithTheLibraryAndEnds) {
    std::mt19937 random(20261221);
    Library library;
    int empties = 0, points = 0;
    for (int round = 0; round < 3000; ++round) {
        Draw d = draw(random);
        if (round % 2 == 1) // wider: more dimensions and rows
            for (int more = 0; more < 2; ++more) {
                Draw other = draw(random);
                for (Row& row : d.rows)
                    row.coefficients.resize(d.dims + other.dims, 0);
                for (Row& row : other.rows) {
                    row.coefficients.insert(row.coefficients.begin(), d.dims, 0);
                    d.rows.push_back(std::move(row));
                }
                d.dims += other.dims;
            }
        d.nonNegative = false;
        const auto answer = quickAnswer(d.dims, d.rows);
        if (!answer)
            continue;
        SCOPED_TRACE(describe(d));
        ASSERT_EQ(answer->empty, Set::fromRows(library, d.dims, d.rows).isEmpty());
        empties += answer->empty;
        if (answer->empty)
            continue;
        ++points;
        ASSERT_TRUE(answer->point);
        ASSERT_EQ(answer->point->size(), d.dims);
        EXPECT_TRUE(meets(d, *answer->point));
    }
    EXPECT_GT(empties, 300);
    EXPECT_GT(points, 700);

    auto row = [](std::vector<int64_t> coefficients, int64_t constant, bool equality = false) {
        Row r;
        r.coefficients = std::move(coefficients);
        r.constant = constant;
        r.equality = equality;
        return r;
    };
    // The shape of a search's length conditions: lengths at least those of their parts, letter
    // counts between them, all non-negative; the second with equalities whose points lie apart
    // (7 |x2| = 11 |x3| - 7 needs |x3| a multiple of 7).
    const std::vector<std::vector<Row>> searches = {
        {row({1, 0, -1, 0}, 0), row({0, 1, 0, -1}, 0), row({4, 6, -4, -6}, 2),
         row({0, 2, 1, -2}, -7), row({2, 0, 0, 1}, -8), row({1, 0, 0, 0}, 0), row({0, 1, 0, 0}, 0),
         row({0, 0, 1, 0}, 0), row({0, 0, 0, 1}, 0)},
        {row({1, -1, -1, 1}, 0), row({1, 0, -1, 0}, 0), row({0, 1, 0, -1}, 0),
         row({0, 0, 7, -11}, 7, true), row({7, -11, -7, 11}, 5, true), row({1, -1, 0, 0}, 1),
         row({0, 0, 1, -1}, 1), row({1, 0, 0, 0}, 0), row({0, 1, 0, 0}, 0), row({0, 0, 1, 0}, 0),
         row({0, 0, 0, 1}, 0)},
    };
    for (const std::vector<Row>& search : searches) {
        const auto found = quickAnswer(4, search);
        ASSERT_TRUE(found && found->point);
        EXPECT_TRUE(meets(Draw{4, search, true, 0}, *found->point));
    }
    // 6 x - 4 y = 1: the divisor 2 of its coefficients does not divide 1. x + y <= 3 with both at
    // least 2.
    for (const std::vector<Row>& none :
         {std::vector<Row>{row({6, -4}, -1, true)},
          std::vector<Row>{row({-1, -1}, 3), row({1, 0}, -2), row({0, 1}, -2)}}) {
        const auto answer = quickAnswer(2, none);
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->empty);
    }
    // x >= y + 1 and y >= x + 1: each bound raises the other by one, without end, until the
    // propagation stops and the elimination sums both rows into 0 >= 2.
    const auto creeping = quickAnswer(2, {row({1, -1}, -1), row({-1, 1}, -1), row({0, 1}, 0)});
    ASSERT_TRUE(creeping);
    EXPECT_TRUE(creeping->empty);
}
