// The row simplification in front of the integer library against the library alone: on random
// small conjunctions it must say "no point" exactly when the library does, and any point it
// gives must meet every row (and be smallest in its leading coordinate when asked so).

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "lia/rows.h"

using Words::Lia::Library;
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
// equalities, common divisors, one-variable rows, variables of one row, equal columns.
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
