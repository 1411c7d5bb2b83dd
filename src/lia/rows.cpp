// The simplification of rows.h. Each step keeps exactly the integer points that matter, so that
// a point of what is left extends to a point of the rows and no point means there is none:
//   - a row of one variable is a bound (divided by its coefficient, rounded inwards), and a
//     row is divided by the common divisor of its coefficients (an equality whose constant it
//     does not divide has no integer point);
//   - two inequalities with opposite coefficients are an equality when their constants sum to
//     zero, and have no point when they sum to less;
//   - a variable whose bounds meet is a constant;
//   - a variable in no row takes a value within its bounds;
//   - a variable in one inequality only, unbounded in the direction that satisfies it, lets
//     that row hold whatever the others are: the row and the variable go;
//   - an equality with a coefficient of +-1 defines its variable, which is substituted away (its
//     bounds become rows): a one-to-one map between the points;
//   - variables with equal coefficients in every row and lower bounds only count only through
//     their sum, and any sum above the sum of the bounds splits among them: one of them stands
//     for all.
// What is left goes to the quick look of small_points.h and, when it cannot answer, to the
// library; the removed variables then follow in reverse order, and the point is checked against
// every row before it is given out.

#include "lia/rows.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>

#include "lia/small_points.h"
#include "lia/wide.h"

namespace Words {
namespace Lia {

namespace {

using namespace WideArithmetic;

// Every number is checked against this bound before it is multiplied, so that the product of
// two and the sum of a few such products fit in 128 bits.
constexpr Wide bound = Wide(1) << 62;

struct Overflow {};

Wide checked(Wide v) {
    if (v > bound || v < -bound)
        throw Overflow{};
    return v;
}

using Terms = std::vector<std::pair<uint32_t, Wide>>; // by variable, no zero coefficient

struct WideRow {
    Terms terms;
    Wide constant = 0;
    bool equality = false;
    bool dropped = false;
};

Wide coefficientIn(const Terms& terms, uint32_t v) {
    for (const auto& t : terms)
        if (t.first == v)
            return t.second;
    return 0;
}

// terms + factor * other, both without v. Terms are kept sorted by variable, so this is a merge.
Terms combined(const Terms& terms, uint32_t v, Wide factor, const Terms& other) {
    Terms out;
    out.reserve(terms.size() + other.size());
    auto a = terms.begin();
    auto b = other.begin();
    while (a != terms.end() || b != other.end()) {
        uint32_t var;
        Wide c;
        if (b == other.end() || (a != terms.end() && a->first < b->first)) {
            var = a->first;
            c = (a++)->second;
        } else if (a == terms.end() || b->first < a->first) {
            var = b->first;
            c = checked(factor * (b++)->second);
        } else {
            var = a->first;
            c = checked(a->second + checked(factor * b->second));
            ++a;
            ++b;
        }
        if (var != v && c != 0)
            out.push_back({var, c});
    }
    return out;
}

struct Variable {
    std::optional<Wide> lo, hi;
    bool alive = true;
    bool kept = false; // a leading dimension: left to the library
};

struct Step {
    enum class Kind { Fixed, Free, Slack, Pivot, Merge } kind = Kind::Fixed;
    uint32_t var = 0;
    Wide value = 0;             // Fixed
    std::optional<Wide> lo, hi; // Free, Slack
    WideRow row;                // Slack: the row it satisfies; Pivot: var = terms + constant
    Wide coefficient = 0;       // Slack: of var in row
    std::vector<std::pair<uint32_t, Wide>> merged; // Merge: the others and their lower bounds
};

class Simplifier {
  public:
    Simplifier(size_t dims, const std::vector<Row>& input, bool nonNegative, size_t leading)
        : vars(dims) {
        for (size_t v = 0; v < dims; ++v) {
            vars[v].kept = v < leading;
            if (nonNegative)
                vars[v].lo = 0;
        }
        for (const Row& row : input) {
            WideRow w;
            for (size_t i = 0; i < row.coefficients.size() && i < dims; ++i)
                if (row.coefficients[i] != 0)
                    w.terms.push_back({static_cast<uint32_t>(i), checked(row.coefficients[i])});
            w.constant = checked(row.constant);
            w.equality = row.equality;
            rows.push_back(std::move(w));
        }
    }

    // False when the rows have no integer point.
    bool run() {
        for (;;) {
            if (!tidyRows())
                return false;
            if (fixAndFree() || slacks())
                continue;
            if (pivot())
                continue;
            if (!merge())
                return true;
        }
    }

    std::vector<Variable> vars;
    std::vector<WideRow> rows;
    std::vector<Step> steps;

  private:
    // Bounds out of one-variable rows, constant rows checked, common divisors taken out.
    bool tidyRows() {
        std::vector<WideRow> kept;
        kept.reserve(rows.size());
        for (WideRow& row : rows) {
            if (row.dropped)
                continue;
            Wide g = 0;
            for (const auto& t : row.terms)
                g = gcdOf(g, t.second);
            if (g == 0) {
                if (row.equality ? row.constant != 0 : row.constant < 0)
                    return false;
                continue;
            }
            if (g > 1) {
                if (row.equality && row.constant % g != 0)
                    return false;
                for (auto& t : row.terms)
                    t.second /= g;
                row.constant = row.equality ? row.constant / g : floorDiv(row.constant, g);
            }
            if (row.terms.size() == 1) {
                const auto [v, c] = row.terms[0]; // c is +-1 now
                Variable& x = vars[v];
                const Wide at = c > 0 ? -row.constant : row.constant; // c x + k >= 0
                if (c > 0 || row.equality)
                    x.lo = x.lo ? std::max(*x.lo, at) : at;
                if (c < 0 || row.equality)
                    x.hi = x.hi ? std::min(*x.hi, at) : at;
                if (x.lo && x.hi && *x.lo > *x.hi)
                    return false;
                continue;
            }
            kept.push_back(std::move(row));
        }
        rows = std::move(kept);
        if (opposites)
            return true;
        opposites = true; // the given rows hold the pairs; later steps seldom make new ones
        return pairOpposites();
    }
    bool opposites = false;

    // Two inequalities a x + c >= 0 and -a x + d >= 0 (divided by their divisors, as tidyRows
    // leaves them) bound a x from both sides: with c + d < 0 there is no point, with c + d = 0
    // they are the equality a x + c = 0.
    bool pairOpposites() {
        std::map<Terms, size_t> inequalities;
        bool merged = false;
        for (size_t r = 0; r < rows.size(); ++r) {
            WideRow& row = rows[r];
            if (row.equality)
                continue;
            Terms negated = row.terms;
            for (auto& t : negated)
                t.second = -t.second;
            const auto partner = inequalities.find(negated);
            if (partner == inequalities.end()) {
                inequalities.emplace(row.terms, r);
                continue;
            }
            WideRow& other = rows[partner->second];
            const Wide sum = checked(row.constant + other.constant);
            if (sum < 0)
                return false;
            if (sum == 0 && !other.dropped) {
                other.equality = true;
                row.dropped = true;
                merged = true;
            }
        }
        if (merged)
            eraseDropped();
        return true;
    }

    void eraseDropped() {
        rows.erase(
            std::remove_if(rows.begin(), rows.end(), [](const WideRow& r) { return r.dropped; }),
            rows.end());
    }

    // The rows each variable occurs in: how many, and the last of them (the only one when
    // there is one).
    struct Occurrences {
        std::vector<uint32_t> count;
        std::vector<size_t> lastRow;
    };
    const Occurrences& occurrences() {
        inRows.count.assign(vars.size(), 0);
        inRows.lastRow.resize(vars.size());
        for (size_t r = 0; r < rows.size(); ++r)
            for (const auto& t : rows[r].terms) {
                ++inRows.count[t.first];
                inRows.lastRow[t.first] = r;
            }
        return inRows;
    }
    Occurrences inRows;

    void substitute(uint32_t v, Wide value) {
        for (WideRow& row : rows) {
            const Wide c = coefficientIn(row.terms, v);
            if (c == 0)
                continue;
            row.constant = checked(row.constant + checked(c * value));
            row.terms.erase(std::remove_if(row.terms.begin(), row.terms.end(),
                                           [&](const auto& t) { return t.first == v; }),
                            row.terms.end());
        }
    }

    bool fixAndFree() {
        bool changed = false;
        occurrences();
        for (uint32_t v = 0; v < vars.size(); ++v) {
            Variable& x = vars[v];
            if (!x.alive || x.kept)
                continue;
            if (x.lo && x.hi && *x.lo == *x.hi) {
                Step s;
                s.kind = Step::Kind::Fixed;
                s.var = v;
                s.value = *x.lo;
                steps.push_back(std::move(s));
                substitute(v, *x.lo);
                x.alive = false;
                changed = true;
            } else if (inRows.count[v] == 0) {
                Step s;
                s.kind = Step::Kind::Free;
                s.var = v;
                s.lo = x.lo;
                s.hi = x.hi;
                steps.push_back(std::move(s));
                x.alive = false;
                changed = true;
            }
        }
        return changed;
    }

    bool slacks() {
        bool changed = false;
        occurrences();
        for (uint32_t v = 0; v < vars.size(); ++v) {
            Variable& x = vars[v];
            if (!x.alive || x.kept || inRows.count[v] != 1)
                continue;
            WideRow& row = rows[inRows.lastRow[v]];
            if (row.dropped || row.equality)
                continue;
            const Wide a = coefficientIn(row.terms, v);
            if ((a > 0 && x.hi) || (a < 0 && x.lo))
                continue;
            Step s;
            s.kind = Step::Kind::Slack;
            s.var = v;
            s.lo = x.lo;
            s.hi = x.hi;
            s.row = row;
            s.coefficient = a;
            steps.push_back(std::move(s));
            row.dropped = true;
            x.alive = false;
            changed = true;
        }
        if (changed)
            eraseDropped();
        return changed;
    }

    // One equality with a coefficient of +-1 on a variable of fewest occurrences.
    bool pivot() {
        occurrences();
        size_t bestRow = rows.size();
        uint32_t bestVar = 0;
        for (size_t r = 0; r < rows.size(); ++r) {
            if (!rows[r].equality)
                continue;
            for (const auto& [v, c] : rows[r].terms)
                if ((c == 1 || c == -1) && !vars[v].kept &&
                    (bestRow == rows.size() || inRows.count[v] < inRows.count[bestVar])) {
                    bestRow = r;
                    bestVar = v;
                }
        }
        if (bestRow == rows.size())
            return false;
        const WideRow definition = rows[bestRow];
        const Wide c = coefficientIn(definition.terms, bestVar);
        // c x + rest + k = 0, so x = -c (rest + k).
        Step s;
        s.kind = Step::Kind::Pivot;
        s.var = bestVar;
        s.row.terms = combined({}, bestVar, -c, definition.terms);
        s.row.constant = checked(-c * definition.constant);
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(bestRow));
        for (WideRow& row : rows) {
            const Wide a = coefficientIn(row.terms, bestVar);
            if (a == 0)
                continue;
            row.terms = combined(row.terms, bestVar, a, s.row.terms);
            row.constant = checked(row.constant + checked(a * s.row.constant));
        }
        const Variable& x = vars[bestVar];
        if (x.lo) { // expression - lo >= 0
            WideRow lower;
            lower.terms = s.row.terms;
            lower.constant = checked(s.row.constant - *x.lo);
            rows.push_back(std::move(lower));
        }
        if (x.hi) { // hi - expression >= 0
            WideRow upper;
            upper.terms = combined({}, bestVar, -1, s.row.terms);
            upper.constant = checked(*x.hi - s.row.constant);
            rows.push_back(std::move(upper));
        }
        vars[bestVar].alive = false;
        steps.push_back(std::move(s));
        return true;
    }

    bool merge() {
        std::map<std::vector<std::pair<size_t, Wide>>, std::vector<uint32_t>> groups;
        {
            std::vector<std::vector<std::pair<size_t, Wide>>> columns(vars.size());
            for (size_t r = 0; r < rows.size(); ++r)
                for (const auto& [v, c] : rows[r].terms)
                    columns[v].push_back({r, c});
            for (uint32_t v = 0; v < vars.size(); ++v)
                if (vars[v].alive && !vars[v].kept && vars[v].lo && !vars[v].hi &&
                    !columns[v].empty())
                    groups[columns[v]].push_back(v);
        }
        bool changed = false;
        for (auto& [column, members] : groups) {
            if (members.size() < 2)
                continue;
            Step s;
            s.kind = Step::Kind::Merge;
            s.var = members[0];
            Wide total = *vars[members[0]].lo;
            for (size_t i = 1; i < members.size(); ++i) {
                const uint32_t v = members[i];
                s.merged.push_back({v, *vars[v].lo});
                total = checked(total + *vars[v].lo);
                vars[v].alive = false;
                for (const auto& [r, c] : column) {
                    auto& terms = rows[r].terms;
                    terms.erase(std::remove_if(terms.begin(), terms.end(),
                                               [&](const auto& t) { return t.first == v; }),
                                terms.end());
                }
            }
            vars[members[0]].lo = total;
            steps.push_back(std::move(s));
            changed = true;
        }
        return changed;
    }
};

Wide evaluate(const WideRow& row, const std::vector<Wide>& values) {
    Wide sum = row.constant;
    for (const auto& [v, c] : row.terms)
        sum = checked(sum + checked(c * values[v]));
    return sum;
}

void undo(const Step& s, std::vector<Wide>& values) {
    switch (s.kind) {
    case Step::Kind::Fixed:
        values[s.var] = s.value;
        break;
    case Step::Kind::Free:
        values[s.var] = s.lo ? *s.lo : s.hi ? *s.hi : 0;
        break;
    case Step::Kind::Slack: {
        values[s.var] = 0;
        const Wide rest = evaluate(s.row, values); // without the variable itself
        if (s.coefficient > 0) {
            Wide v = ceilDiv(-rest, s.coefficient);
            values[s.var] = s.lo ? std::max(*s.lo, v) : v;
        } else {
            Wide v = floorDiv(rest, -s.coefficient);
            values[s.var] = s.hi ? std::min(*s.hi, v) : v;
        }
        break;
    }
    case Step::Kind::Pivot:
        values[s.var] = evaluate(s.row, values);
        break;
    case Step::Kind::Merge: {
        Wide rest = values[s.var];
        for (const auto& [v, lo] : s.merged) {
            values[v] = lo;
            rest = checked(rest - lo);
        }
        values[s.var] = rest;
        break;
    }
    }
}

bool fits(Wide v) {
    return v >= std::numeric_limits<int64_t>::min() && v <= std::numeric_limits<int64_t>::max();
}

} // namespace

namespace {

std::optional<RowAnswer> solveAfresh(Library& library, size_t dims, const std::vector<Row>& rows,
                                     bool nonNegative, size_t leading) {
    RowAnswer answer;
    std::vector<Wide> values(dims, 0);
    try {
        Simplifier simplifier(dims, rows, nonNegative, leading);
        if (!simplifier.run()) {
            answer.empty = true;
            return answer;
        }
        // What is left, over the living variables in order, bounds as rows.
        std::vector<uint32_t> left;
        std::vector<int64_t> indexOf(dims, -1);
        for (uint32_t v = 0; v < dims; ++v)
            if (simplifier.vars[v].alive) {
                indexOf[v] = static_cast<int64_t>(left.size());
                left.push_back(v);
            }
        if (!left.empty()) {
            std::vector<Row> reduced;
            auto narrow = [](Wide w) {
                if (!fits(w))
                    throw Overflow{};
                return static_cast<int64_t>(w);
            };
            for (const WideRow& w : simplifier.rows) {
                Row row;
                row.coefficients.assign(left.size(), 0);
                for (const auto& [v, c] : w.terms)
                    row.coefficients[static_cast<size_t>(indexOf[v])] = narrow(c);
                row.constant = narrow(w.constant);
                row.equality = w.equality;
                reduced.push_back(std::move(row));
            }
            for (uint32_t v : left) {
                const Variable& x = simplifier.vars[v];
                for (int side = 0; side < 2; ++side) {
                    const std::optional<Wide>& b = side == 0 ? x.lo : x.hi;
                    if (!b)
                        continue;
                    Row row;
                    row.coefficients.assign(left.size(), 0);
                    row.coefficients[static_cast<size_t>(indexOf[v])] = side == 0 ? 1 : -1;
                    row.constant = narrow(side == 0 ? -*b : *b);
                    reduced.push_back(std::move(row));
                }
            }
            // Only the library's own emptiness test of these rows, not a failed minimum or a
            // point missing with the minima fixed, says there is no point.
            const std::vector<Row> unfixed = reduced;
            auto emptyAnswer = [&] {
                answer.empty = Set::fromRows(library, left.size(), unfixed).isEmpty();
                return answer;
            };
            std::optional<std::vector<int64_t>> point;
            try {
                if (leading != 0) {
                    // The leading coordinates minimised one by one, then any point with those:
                    // far cheaper than the smallest point of all.
                    bool none = false;
                    for (size_t i = 0; i < leading && i < left.size() && !none; ++i) {
                        const auto smallest =
                            Set::fromRows(library, left.size(), reduced).minimumOf(i);
                        none = !smallest;
                        Row fix;
                        fix.coefficients.assign(left.size(), 0);
                        fix.coefficients[i] = 1;
                        fix.constant = none ? 0 : -*smallest;
                        fix.equality = true;
                        reduced.push_back(std::move(fix));
                    }
                    if (!none)
                        point = Set::fromRows(library, left.size(), reduced).samplePoint();
                    if (!point)
                        return emptyAnswer();
                } else {
                    const auto quick = quickAnswer(left.size(), reduced);
                    if (quick && quick->empty) {
                        answer.empty = true;
                        return answer;
                    }
                    if (quick)
                        point = quick->point;
                    else
                        point = Set::fromRows(library, left.size(), reduced).samplePoint();
                }
            } catch (const Error&) {
                // a point beyond 64 bits
                return emptyAnswer();
            }
            if (!point) {
                answer.empty = true;
                return answer;
            }
            for (size_t i = 0; i < left.size(); ++i)
                values[left[i]] = (*point)[i];
        }
        for (auto s = simplifier.steps.rbegin(); s != simplifier.steps.rend(); ++s)
            undo(*s, values);
        // The point must meet the rows as given.
        std::vector<int64_t> point(dims);
        for (size_t v = 0; v < dims; ++v) {
            if (!fits(values[v]))
                return answer; // not empty, but no point in 64 bits
            point[v] = static_cast<int64_t>(values[v]);
            if (nonNegative && point[v] < 0)
                return std::nullopt;
        }
        for (const Row& row : rows) {
            Wide sum = row.constant;
            for (size_t i = 0; i < row.coefficients.size() && i < dims; ++i)
                sum += static_cast<Wide>(row.coefficients[i]) * point[i];
            if (row.equality ? sum != 0 : sum < 0)
                return std::nullopt;
        }
        answer.point = std::move(point);
        return answer;
    } catch (const Overflow&) {
        return std::nullopt;
    }
}

void appendNumber(std::string& key, int64_t v) {
    key.append(reinterpret_cast<const char*>(&v), sizeof v);
}

} // namespace

// Two questions whose forms are equal have the same integer points, so that an answer kept for
// one is an answer for the other: the same emptiness, and its point (checked against the rows
// of the first when it was made) meets the rows of the second, as they hold at the same points.
// Each row is brought to one form that holds at exactly its integer points:
//   - coefficients beyond dims are left out, as the question ignores them;
//   - a row is divided by the common divisor g of its coefficients: a x + c >= 0 holds exactly
//     where (a/g) x + floor(c/g) >= 0, and a x + c = 0 where (a/g) x + c/g = 0 when g divides c,
//     else nowhere;
//   - an equality is written with its first coefficient positive (a x + c = 0 iff -a x - c = 0);
//   - a row without coefficients is dropped when it holds, else written as 0 = 1, as is an
//     equality without integer points;
//   - with nonNegative, rows x_i + c >= 0 with c >= 0 are dropped: the question implies them.
// The rows then go in sorted order, each once. The key is these numbers themselves, compared
// whole: a hit is the same normalised system, never a mere hash collision.
std::string canonicalForm(size_t dims, const std::vector<Row>& rows, bool nonNegative,
                          size_t leading) {
    std::vector<std::string> forms;
    forms.reserve(rows.size());
    std::vector<std::pair<uint32_t, int64_t>> terms;
    for (const Row& row : rows) {
        terms.clear();
        Wide g = 0;
        for (size_t i = 0; i < row.coefficients.size() && i < dims; ++i)
            if (row.coefficients[i] != 0) {
                terms.push_back({static_cast<uint32_t>(i), row.coefficients[i]});
                g = gcdOf(g, row.coefficients[i]);
            }
        int64_t constant = row.constant;
        if (!terms.empty() && row.equality && constant % g != 0)
            terms.clear(); // no integer point: 0 = 1 below
        if (terms.empty()) {
            if (row.equality ? constant == 0 : constant >= 0)
                continue;
            constant = 1; // 0 = 1: no point
        } else {
            if (g > 1) {
                for (auto& t : terms)
                    t.second = static_cast<int64_t>(t.second / g);
                constant =
                    static_cast<int64_t>(row.equality ? constant / g : floorDiv(constant, g));
            }
            if (row.equality && terms.front().second < 0 && constant != INT64_MIN) {
                bool negatable = true;
                for (const auto& t : terms)
                    negatable = negatable && t.second != INT64_MIN;
                if (negatable) {
                    for (auto& t : terms)
                        t.second = -t.second;
                    constant = -constant;
                }
            }
            if (nonNegative && !row.equality && terms.size() == 1 && terms.front().second == 1 &&
                constant >= 0)
                continue;
        }
        std::string form;
        form.reserve(1 + sizeof(int64_t) * (2 + 2 * terms.size()));
        form += row.equality || terms.empty() ? '=' : '>';
        appendNumber(form, constant);
        appendNumber(form, static_cast<int64_t>(terms.size()));
        for (const auto& [index, coefficient] : terms) {
            appendNumber(form, index);
            appendNumber(form, coefficient);
        }
        forms.push_back(std::move(form));
    }
    std::sort(forms.begin(), forms.end());
    forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
    std::string key;
    size_t length = 2 * sizeof(int64_t) + 1;
    for (const std::string& form : forms)
        length += form.size();
    key.reserve(length);
    appendNumber(key, static_cast<int64_t>(dims));
    appendNumber(key, static_cast<int64_t>(leading));
    key += nonNegative ? '+' : '-';
    for (const std::string& form : forms)
        key += form;
    return key;
}

namespace {

// Answers kept at most, and bytes of their keys (questions over hundreds of dimensions have
// long ones); beyond, the store starts afresh.
constexpr size_t mostKeptAnswers = size_t{1} << 16;
constexpr size_t mostKeptBytes = size_t{64} << 20;

} // namespace

std::optional<RowAnswer> solveRows(Library& library, size_t dims, const std::vector<Row>& rows,
                                   bool nonNegative, size_t leading) {
    std::string key = canonicalForm(dims, rows, nonNegative, leading);
    const auto known = library.rowAnswers.find(key);
    if (known != library.rowAnswers.end()) {
        ++library.rowAnswersReused;
        return known->second;
    }
    std::optional<RowAnswer> answer = solveAfresh(library, dims, rows, nonNegative, leading);
    if (library.rowAnswers.size() >= mostKeptAnswers ||
        library.rowAnswerBytes + key.size() > mostKeptBytes) {
        library.rowAnswers.clear();
        library.rowAnswerBytes = 0;
    }
    library.rowAnswerBytes += key.size();
    library.rowAnswers.emplace(std::move(key), answer);
    return answer;
}

} // namespace Lia
} // namespace Words
