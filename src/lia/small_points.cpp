// The bounded look of small_points.h. Equalities go first: each is made to have a coefficient of
// +-1 by unimodular changes of variables (x_k = y_k - q x_i turns a_i into a_i - q a_k, Euclid's
// steps on the coefficients, which keeps the integer points one to one) and then defines that
// variable, which is substituted away; the original coordinates are kept as affine expressions of
// the variables that remain. Then a depth-first search over the coordinates in order, each
// tried at its smallest values first, with every row's bounds propagated after each choice (a
// row's largest value over the current bounds must stay non-negative; what the others can give at
// most bounds each coordinate). Bounds are changed on a trail and undone on the way back. When
// the search runs out of tries, a repair starts from the lower bounds and mends broken rows; when
// that fails too, Fourier-Motzkin elimination, within a bound on the rows, may show there is none.
// Numbers are kept far inside 128 bits: rows or bounds beyond 2^40 end the look, and so does a
// propagation that runs long (bounds that push each other up one step at a time).
//
// "No point" has three sources, all exact. An equality whose coefficients have a divisor that
// does not divide its constant has no integer point, and the changes of variables before it keep
// the points one to one. And before any value is tried, each propagated bound holds at every
// integer point of the rows (a coordinate's coefficient times its value is at least minus what
// the rest of the row can give at most, rounded inwards as the value is an integer), so bounds
// that cross, or a row whose largest value is negative, leave no point. Bounds met after a
// choice say nothing of the rows and only end that branch of the search. Last, each row that
// the elimination derives is a sum of rows and root bounds with positive factors, so it holds at
// every point of them; divided by its coefficients' divisor, its constant may be rounded down, as
// at an integer point the rest of the row is a multiple of that divisor. A derived row without
// coefficients and with a negative constant holds nowhere.

#include "lia/small_points.h"

#include <algorithm>

#include "lia/wide.h"

namespace Words {
namespace Lia {

namespace {

using namespace WideArithmetic;

constexpr Wide limit = Wide(1) << 40;
constexpr size_t valuesTried = 4; // per coordinate, from its smallest
// Coordinates the elimination takes on: each of its steps may keep rows four times as many as
// it was given, each as long as the coordinates, so its work grows with their square.
constexpr size_t mostEliminated = 12;

struct GiveUp {}; // numbers too large, or the work beyond its bound

struct Term {
    uint32_t var;
    Wide coefficient;
};

struct Inequality { // sum of the terms + constant >= 0
    std::vector<Term> terms;
    Wide constant = 0;
};

struct Bounds {
    Wide lo = 0, hi = 0;
    bool hasLo = false, hasHi = false;
};

class Look {
  public:
    Look(size_t dims, const std::vector<Row>& rows) : bounds(dims), rowsOf(dims), queued() {
        for (const Row& row : rows) {
            for (int sign : {1, -1}) {
                if (sign == -1 && !row.equality)
                    break;
                Inequality in;
                in.constant = sign * static_cast<Wide>(row.constant);
                for (size_t i = 0; i < row.coefficients.size() && i < dims; ++i)
                    if (row.coefficients[i] != 0)
                        in.terms.push_back({static_cast<uint32_t>(i),
                                            sign * static_cast<Wide>(row.coefficients[i])});
                within(in.constant);
                for (const Term& t : in.terms) {
                    within(t.coefficient);
                    rowsOf[t.var].push_back({inequalities.size(), t.coefficient});
                }
                inequalities.push_back(std::move(in));
            }
        }
        queued.assign(inequalities.size(), false);
    }

    // A point of the inequalities, or that they have none; nothing when the look cannot tell.
    std::optional<RowAnswer> run(size_t steps) {
        left = steps;
        visitsLeft = 2 * (bounds.size() + 2) * (inequalities.size() + 1);
        for (size_t r = 0; r < inequalities.size(); ++r)
            enqueue(r);
        RowAnswer answer;
        if (!propagate()) {
            // Every bound was implied by the rows alone: crossed bounds mean no integer point.
            // Bounds that crept up until the propagation's bound may still cross by elimination.
            if (exhausted && !eliminationRefutes())
                return std::nullopt;
            answer.empty = true;
            return answer;
        }
        const size_t root = trail.size();
        std::vector<int64_t> point(bounds.size());
        if (assign(0)) {
            for (size_t v = 0; v < bounds.size(); ++v)
                point[v] = static_cast<int64_t>(bounds[v].lo);
            answer.point = std::move(point);
            return answer;
        }
        undoTo(root);
        const auto mended = repair(4 * bounds.size() + 16);
        if (!mended) {
            if (!eliminationRefutes())
                return std::nullopt;
            answer.empty = true;
            return answer;
        }
        for (size_t v = 0; v < bounds.size(); ++v)
            point[v] = static_cast<int64_t>((*mended)[v]);
        answer.point = std::move(point);
        return answer;
    }

  private:
    struct Change {
        uint32_t var;
        Bounds before;
    };

    static Wide within(Wide v) {
        if (v > limit || v < -limit)
            throw GiveUp{};
        return v;
    }

    void enqueue(size_t r) {
        if (!queued[r]) {
            queued[r] = true;
            queue.push_back(r);
        }
    }

    // Tightens var's bounds; false when they cross.
    bool tighten(uint32_t var, bool lower, Wide value) {
        Bounds& b = bounds[var];
        if (lower ? (b.hasLo && value <= b.lo) : (b.hasHi && value >= b.hi))
            return true;
        within(value);
        trail.push_back({var, b});
        if (lower) {
            b.lo = value;
            b.hasLo = true;
        } else {
            b.hi = value;
            b.hasHi = true;
        }
        if (b.hasLo && b.hasHi && b.lo > b.hi)
            return false;
        for (const auto& [r, coefficient] : rowsOf[var])
            enqueue(r);
        return true;
    }

    // The largest value of t over the bounds, or nothing when unbounded.
    std::optional<Wide> largest(const Term& t) const {
        const Bounds& b = bounds[t.var];
        if (t.coefficient > 0)
            return b.hasHi ? std::optional<Wide>(t.coefficient * b.hi) : std::nullopt;
        return b.hasLo ? std::optional<Wide>(t.coefficient * b.lo) : std::nullopt;
    }

    bool propagateRow(const Inequality& in) {
        Wide most = in.constant;
        size_t unbounded = 0;
        const Term* open = nullptr;
        for (const Term& t : in.terms) {
            if (const auto m = largest(t))
                most += *m;
            else {
                ++unbounded;
                open = &t;
            }
        }
        if (unbounded == 0 && most < 0)
            return false;
        if (unbounded > 1)
            return true;
        for (const Term& t : in.terms) {
            if (unbounded == 1 && &t != open)
                continue;
            const Wide rest = unbounded == 1 ? most : most - *largest(t);
            // t.coefficient * x + rest >= 0
            const bool ok = t.coefficient > 0
                                ? tighten(t.var, true, ceilDiv(-rest, t.coefficient))
                                : tighten(t.var, false, floorDiv(rest, -t.coefficient));
            if (!ok)
                return false;
        }
        return true;
    }

    bool propagate() {
        bool ok = true;
        while (!queue.empty()) {
            const size_t r = queue.back();
            queue.pop_back();
            queued[r] = false;
            if (visitsLeft == 0) {
                left = 0; // bounds creeping up one another, or just too much work: no more tries
                exhausted = true;
                ok = false;
            } else {
                --visitsLeft;
            }
            if (ok && !propagateRow(inequalities[r]))
                ok = false;
        }
        return ok;
    }

    void undoTo(size_t mark) {
        while (trail.size() > mark) {
            bounds[trail.back().var] = trail.back().before;
            trail.pop_back();
        }
    }

    // Values for var in the order tried: its smallest first.
    std::vector<Wide> candidates(const Bounds& b) const {
        std::vector<Wide> values;
        if (b.hasLo) {
            for (Wide v = b.lo; values.size() < valuesTried && (!b.hasHi || v <= b.hi); ++v)
                values.push_back(v);
        } else if (b.hasHi) {
            for (Wide v = b.hi; values.size() < valuesTried; --v)
                values.push_back(v);
        } else {
            values = {0, 1, -1, 2};
        }
        return values;
    }

    bool assign(uint32_t var) {
        while (var < bounds.size() && bounds[var].hasLo && bounds[var].hasHi &&
               bounds[var].lo == bounds[var].hi)
            ++var;
        if (var == bounds.size())
            return true;
        for (Wide value : candidates(bounds[var])) {
            if (left == 0)
                return false;
            --left;
            const size_t mark = trail.size();
            if (tighten(var, true, value) && tighten(var, false, value) && propagate() &&
                assign(var + 1))
                return true;
            queue.clear();
            std::fill(queued.begin(), queued.end(), false);
            undoTo(mark);
        }
        return false;
    }

    // The second way, when the search ran out of tries: every coordinate at its lower bound (its
    // upper one, or 0, without one), then moves that mend the first broken row, each the one of
    // its coordinates that leaves the least shortfall over all rows.
    std::optional<std::vector<Wide>> repair(size_t moves) {
        const size_t n = bounds.size();
        std::vector<Wide> x(n);
        for (size_t v = 0; v < n; ++v)
            x[v] = bounds[v].hasLo ? bounds[v].lo : bounds[v].hasHi ? bounds[v].hi : 0;
        std::vector<Wide> value(inequalities.size());
        for (size_t r = 0; r < inequalities.size(); ++r) {
            value[r] = inequalities[r].constant;
            for (const Term& t : inequalities[r].terms)
                value[r] += t.coefficient * x[t.var];
        }
        auto shortfall = [](Wide v) { return v < 0 ? -v : Wide(0); };
        for (;;) {
            size_t broken = 0;
            while (broken < value.size() && value[broken] >= 0)
                ++broken;
            if (broken == value.size())
                return x;
            if (moves-- == 0)
                return std::nullopt;
            std::optional<std::pair<Wide, Wide>> best; // (change of the shortfall, |step|)
            uint32_t bestVar = 0;
            Wide bestStep = 0;
            for (const Term& t : inequalities[broken].terms) {
                const Wide need = -value[broken];
                Wide step = t.coefficient > 0 ? ceilDiv(need, t.coefficient)
                                              : -ceilDiv(need, -t.coefficient);
                const Bounds& b = bounds[t.var];
                Wide to = x[t.var] + step;
                if (b.hasLo && to < b.lo)
                    to = b.lo;
                if (b.hasHi && to > b.hi)
                    to = b.hi;
                step = to - x[t.var];
                if (step == 0)
                    continue;
                within(to);
                Wide change = 0;
                for (const auto& [r, coefficient] : rowsOf[t.var])
                    change += shortfall(value[r] + coefficient * step) - shortfall(value[r]);
                const std::pair<Wide, Wide> key{change, step < 0 ? -step : step};
                if (!best || key < *best) {
                    best = key;
                    bestVar = t.var;
                    bestStep = step;
                }
            }
            if (!best)
                return std::nullopt;
            x[bestVar] += bestStep;
            for (const auto& [r, coefficient] : rowsOf[bestVar])
                value[r] += coefficient * bestStep;
        }
    }

    // Fourier-Motzkin elimination over the rows and the root's bounds, each derived row divided
    // by its coefficients' divisor with its constant rounded down; true when it derives a row
    // that no point meets. Ends, with false, once the rows grow past a bound.
    bool eliminationRefutes() const {
        using Dense = std::vector<Wide>; // coefficients, then the constant
        const size_t n = bounds.size();
        if (n > mostEliminated)
            return false;
        std::vector<Dense> rows;
        auto tidy = [&](Dense& d) { // false when the row holds nowhere
            Wide divisor = 0;
            for (size_t v = 0; v < n; ++v)
                divisor = gcdOf(divisor, d[v]);
            if (divisor == 0)
                return d[n] >= 0;
            for (size_t v = 0; v < n; ++v)
                d[v] /= divisor;
            d[n] = floorDiv(d[n], divisor);
            return true;
        };
        for (const Inequality& in : inequalities) {
            Dense d(n + 1, 0);
            for (const Term& t : in.terms)
                d[t.var] = t.coefficient;
            d[n] = in.constant;
            rows.push_back(std::move(d));
        }
        for (size_t v = 0; v < n; ++v) {
            if (bounds[v].hasLo) {
                Dense d(n + 1, 0);
                d[v] = 1;
                d[n] = -bounds[v].lo;
                rows.push_back(std::move(d));
            }
            if (bounds[v].hasHi) {
                Dense d(n + 1, 0);
                d[v] = -1;
                d[n] = bounds[v].hi;
                rows.push_back(std::move(d));
            }
        }
        for (Dense& d : rows)
            if (!tidy(d))
                return true;
        const size_t most = 4 * rows.size() + 32;
        for (size_t v = 0; v < n; ++v) {
            std::vector<Dense> kept, above, below;
            for (Dense& d : rows)
                (d[v] > 0 ? above : d[v] < 0 ? below : kept).push_back(std::move(d));
            if (kept.size() + above.size() * below.size() > most)
                return false;
            for (const Dense& a : above)
                for (const Dense& b : below) {
                    // (-b_v) a + a_v b: v's coefficients cancel, both factors positive.
                    Dense d(n + 1);
                    for (size_t i = 0; i <= n; ++i)
                        d[i] = within(-b[v] * a[i] + a[v] * b[i]);
                    if (!tidy(d))
                        return true;
                    kept.push_back(std::move(d));
                }
            std::sort(kept.begin(), kept.end());
            kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
            rows = std::move(kept);
        }
        return false;
    }

    std::vector<Bounds> bounds;
    std::vector<std::vector<std::pair<size_t, Wide>>> rowsOf; // rows and coefficients by variable
    std::vector<Inequality> inequalities;
    std::vector<bool> queued;
    std::vector<size_t> queue;
    std::vector<Change> trail;
    size_t left = 0;        // assignments
    size_t visitsLeft = 0;  // of a row by the propagation
    bool exhausted = false; // the propagation stopped for its bound, not for a conflict
};

// The equalities taken out by changes of variables, as the opening comment says.
class Equalities {
  public:
    Equalities(size_t dims, const std::vector<Row>& given) : alive(dims, true), original(dims) {
        for (const Row& row : given) {
            Dense d;
            d.coefficients.assign(dims, 0);
            for (size_t i = 0; i < row.coefficients.size() && i < dims; ++i)
                d.coefficients[i] = within(row.coefficients[i]);
            d.constant = within(row.constant);
            d.equality = row.equality;
            rows.push_back(std::move(d));
        }
        for (size_t v = 0; v < dims; ++v) {
            original[v].coefficients.assign(dims, 0);
            original[v].coefficients[v] = 1;
        }
    }

    // False when an equality has no integer point: the divisor of its coefficients does not
    // divide its constant, after the changes of variables, which keep the points one to one.
    bool eliminate() {
        for (size_t e = 0; e < rows.size(); ++e) {
            if (!rows[e].equality)
                continue;
            Dense& eq = rows[e];
            Wide divisor = 0;
            for (Wide c : eq.coefficients)
                divisor = gcdOf(divisor, c);
            if (divisor == 0) {
                if (eq.constant != 0)
                    return false;
                continue;
            }
            if (eq.constant % divisor != 0)
                return false;
            for (Wide& c : eq.coefficients)
                c /= divisor;
            eq.constant /= divisor;
            for (;;) {
                size_t smallest = eq.coefficients.size();
                for (size_t k = 0; k < eq.coefficients.size(); ++k)
                    if (eq.coefficients[k] != 0 &&
                        (smallest == eq.coefficients.size() ||
                         magnitude(eq.coefficients[k]) < magnitude(eq.coefficients[smallest])))
                        smallest = k;
                if (magnitude(eq.coefficients[smallest]) == 1) {
                    substituteAway(e, smallest);
                    break;
                }
                // The others' coefficients modulo the smallest: at least one is left non-zero
                // and smaller, as their divisor is 1.
                const Wide a = eq.coefficients[smallest];
                for (size_t i = 0; i < eq.coefficients.size(); ++i)
                    if (i != smallest && eq.coefficients[i] != 0)
                        change(smallest, i, eq.coefficients[i] / a);
            }
        }
        return true;
    }

    size_t variables() const {
        return static_cast<size_t>(std::count(alive.begin(), alive.end(), true));
    }

    // The inequalities over the variables left, in order.
    std::vector<Row> inequalities() const {
        std::vector<Row> out;
        for (const Dense& d : rows) {
            if (d.equality)
                continue;
            Row row;
            for (size_t v = 0; v < alive.size(); ++v)
                if (alive[v])
                    row.coefficients.push_back(static_cast<int64_t>(d.coefficients[v]));
            row.constant = static_cast<int64_t>(d.constant);
            out.push_back(std::move(row));
        }
        return out;
    }

    // The original coordinates at these values of the variables left.
    std::vector<int64_t> pointOf(const std::vector<int64_t>& values) const {
        std::vector<Wide> at(alive.size(), 0);
        for (size_t v = 0, i = 0; v < alive.size(); ++v)
            if (alive[v])
                at[v] = values[i++];
        std::vector<int64_t> point;
        for (const Dense& x : original) {
            Wide sum = x.constant;
            for (size_t v = 0; v < at.size(); ++v)
                sum += x.coefficients[v] * at[v];
            point.push_back(static_cast<int64_t>(within(sum)));
        }
        return point;
    }

  private:
    struct Dense {
        std::vector<Wide> coefficients;
        Wide constant = 0;
        bool equality = false;
    };

    static Wide magnitude(Wide v) { return v < 0 ? -v : v; }
    static Wide within(Wide v) {
        if (v > limit || v < -limit)
            throw GiveUp{};
        return v;
    }

    // x_k = y_k - q x_i, y_k taking x_k's place: every coefficient of x_i less q times x_k's.
    void change(size_t k, size_t i, Wide q) {
        for (Dense& d : rows)
            d.coefficients[i] = within(d.coefficients[i] - q * d.coefficients[k]);
        for (Dense& d : original)
            d.coefficients[i] = within(d.coefficients[i] - q * d.coefficients[k]);
    }

    // Equality e has coefficient +-1 on x_k: adding a multiple of it, which is zero at every
    // point, takes x_k out of every other row and expression, and the equality goes.
    void substituteAway(size_t e, size_t k) {
        const Dense eq = rows[e];
        auto eliminateFrom = [&](Dense& d) {
            const Wide factor = -d.coefficients[k] * eq.coefficients[k];
            if (factor == 0)
                return;
            for (size_t v = 0; v < d.coefficients.size(); ++v)
                d.coefficients[v] = within(d.coefficients[v] + factor * eq.coefficients[v]);
            d.constant = within(d.constant + factor * eq.constant);
        };
        for (size_t r = 0; r < rows.size(); ++r)
            if (r != e)
                eliminateFrom(rows[r]);
        for (Dense& d : original)
            eliminateFrom(d);
        rows[e].coefficients.assign(alive.size(), 0);
        rows[e].constant = 0;
        alive[k] = false;
    }

    std::vector<Dense> rows;
    std::vector<bool> alive;
    std::vector<Dense> original; // each original coordinate over the variables
};

bool meetsEvery(const std::vector<Row>& rows, const std::vector<int64_t>& point) {
    for (const Row& row : rows) {
        Wide sum = row.constant;
        for (size_t i = 0; i < row.coefficients.size() && i < point.size(); ++i)
            sum += static_cast<Wide>(row.coefficients[i]) * point[i];
        if (row.equality ? sum != 0 : sum < 0)
            return false;
    }
    return true;
}

} // namespace

std::optional<RowAnswer> quickAnswer(size_t dims, const std::vector<Row>& rows) {
    try {
        std::optional<RowAnswer> found;
        if (std::none_of(rows.begin(), rows.end(), [](const Row& r) { return r.equality; })) {
            found = Look(dims, rows).run(2 * dims + 8);
        } else {
            Equalities free(dims, rows);
            if (!free.eliminate()) {
                RowAnswer none;
                none.empty = true;
                return none;
            }
            const size_t variables = free.variables();
            found = Look(variables, free.inequalities()).run(2 * variables + 8);
            if (found && found->point)
                found->point = free.pointOf(*found->point);
        }
        if (found && found->point && !meetsEvery(rows, *found->point))
            return std::nullopt;
        return found;
    } catch (const GiveUp&) {
    }
    return std::nullopt;
}

} // namespace Lia
} // namespace Words
