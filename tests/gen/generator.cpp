/*
 * Builds random word equations, some kinds with length constraints, along with the numbers for the
 * solver clauses. next draws a kind by weight and make builds it. The alphabet is chosen first,
 * because the later steps take their letters from the problem's variables and terminals. Draws
 * come from one shared Random whose state moves each time, so adding, dropping or reordering a
 * draw changes what a seed yields from there on.
 */
#include "generator.h"

#include <algorithm>
#include <map>

namespace Gen {

const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Planted:
        return "planted";
    case Kind::PlantedWithConstraints:
        return "planted-with-constraints";
    case Kind::UnsatLetterCount:
        return "unsat-letter-count";
    case Kind::UnsatFirstLetter:
        return "unsat-first-letter";
    case Kind::UnsatLength:
        return "unsat-length";
    case Kind::Free:
        return "free";
    }
    return "?";
}

// Free is false both here and in knownUnsatisfiable, so a false answer does not mean the opposite
// verdict.
bool knownSatisfiable(Kind kind) {
    return kind == Kind::Planted || kind == Kind::PlantedWithConstraints;
}

bool knownUnsatisfiable(Kind kind) {
    return kind == Kind::UnsatLetterCount || kind == Kind::UnsatFirstLetter ||
           kind == Kind::UnsatLength;
}

uint64_t Random::next() {
    // The additions and multiplications wrap modulo 2^64 on purpose. The increment is odd, so the
    // state takes every 64-bit value before it repeats, whatever the seed.
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

Generated Generator::next() {
    static const std::pair<Kind, unsigned> weights[] = {
        {Kind::Planted, 25},          {Kind::PlantedWithConstraints, 20},
        {Kind::UnsatLetterCount, 12}, {Kind::UnsatFirstLetter, 10},
        {Kind::UnsatLength, 8},       {Kind::Free, 25}};
    unsigned total = 0;
    for (const auto& w : weights)
        total += w.second;
    size_t pick = random.below(total);
    // Each weight is a slice of the range. With a total of 100, a pick of 30 misses the first 25,
    // is left with 5, and falls in the next 20: PlantedWithConstraints.
    for (const auto& w : weights) {
        if (pick < w.second)
            return make(w.first);
        pick -= w.second;
    }
    return make(Kind::Free);
}

void Generator::chooseAlphabet(Problem& problem, size_t minTerminals) {
    // A prefix of a shuffled alphabet gives distinct letters. Variables are upper case and
    // terminals lower case; UnsatLength relies on that to tell them apart.
    std::string upper = shuffled("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    std::string lower = shuffled("abcdefghijklmnopqrstuvwxyz");
    problem.variables = upper.substr(0, random.between(1, 5));
    // minTerminals may be at most 3, the upper end of the range.
    problem.terminals = lower.substr(0, random.between(std::max<size_t>(minTerminals, 1), 3));
}

std::string Generator::shuffled(std::string s) {
    // Fisher-Yates from the end: below(i) may pick i - 1 itself, which leaves the letter in place.
    // Strings of length 0 or 1 take no draw.
    for (size_t i = s.size(); i > 1; --i)
        std::swap(s[i - 1], s[random.below(i)]);
    return s;
}

Assignment Generator::plant(const Problem& problem) {
    Assignment assignment;
    for (char v : problem.variables) {
        std::string value;
        // One word in five is empty. The others have 1 to 3 letters, with the upper end raised to
        // 5 in 15 percent of cases.
        size_t length = random.chance(20) ? 0 : random.between(1, random.chance(15) ? 5 : 3);
        for (size_t i = 0; i < length; ++i)
            value += terminal(problem);
        assignment[v] = value;
    }
    return assignment;
}

std::string Generator::randomSide(const Problem& problem, size_t length) {
    std::string side;
    for (size_t i = 0; i < length; ++i)
        side += random.chance(55) ? variable(problem) : terminal(problem);
    return side;
}

// A side whose image under the assignment is image: it eats image from the left, a letter or a
// variable whose word comes next at a time, now and then slipping in a variable that stands for
// the empty word.
std::string Generator::matchingSide(const Problem& problem, const std::string& image,
                                    const Assignment& assignment) {
    std::vector<char> empties;
    for (char v : problem.variables) {
        if (assignment.at(v).empty())
            empties.push_back(v);
    }
    std::string side;
    size_t pos = 0;
    // The second condition keeps the side from staying empty when the image is. Then some variable
    // must have an empty word, or there would be nothing to add; addPlantedEquation ensures this,
    // as its non-empty left side can only have an empty image through such variables.
    while (pos < image.size() || side.empty()) {
        if (!empties.empty() && (pos == image.size() || random.chance(10))) {
            side += empties[random.below(empties.size())];
            continue;
        }
        std::vector<char> fitting;
        for (char v : problem.variables) {
            const std::string& value = assignment.at(v);
            // A word longer than the rest of the image never compares equal. At position 2 of
            // "abab", "ab" fits and "aba" does not.
            if (!value.empty() && image.compare(pos, value.size(), value) == 0)
                fitting.push_back(v);
        }
        if (!fitting.empty() && random.chance(60)) {
            char v = fitting[random.below(fitting.size())];
            side += v;
            pos += assignment.at(v).size();
        } else {
            // The literal letter is always a valid step, so the loop moves on even when no
            // variable fits.
            side += image[pos++];
        }
    }
    return side;
}

void Generator::addPlantedEquation(Problem& problem, const Assignment& assignment) {
    std::string lhs = randomSide(problem, random.between(1, 8));
    std::string image = substitute(lhs, assignment);
    std::string rhs;
    // Up to four tries for a right side that differs from the left. If all give the same text, the
    // equation is trivial but still holds.
    for (int attempt = 0; attempt < 4 && (rhs.empty() || rhs == lhs); ++attempt)
        rhs = matchingSide(problem, image, assignment);
    if (random.chance(50))
        std::swap(lhs, rhs);
    problem.equations.emplace_back(lhs, rhs);
}

// Random terms on both sides, then a constant on the right that makes the comparison true
// under the assignment, with a little slack.
void Generator::addMetConstraint(Problem& problem, const Assignment& assignment) {
    static const char* comparisons[] = {"<=", ">=", "<", ">"};
    LengthConstraint c;
    c.comparison = comparisons[random.below(4)];
    size_t terms = random.between(1, 3);
    for (size_t i = 0; i < terms; ++i) {
        int64_t coefficient = static_cast<int64_t>(random.between(1, 3));
        // Now and then one beyond 32 bits, where sums of the solver must not wrap.
        if (random.chance(8))
            coefficient = static_cast<int64_t>(random.between(2147483640, 8589934600));
        if (random.chance(30))
            coefficient = -coefficient;
        // A variable of 0 marks a plain constant, like the term {k, 0} added at the end.
        char v = random.chance(85) ? variable(problem) : 0;
        (random.chance(70) ? c.left : c.right).push_back({coefficient, v});
    }
    // Taken before the constant joins the right side. With d = 5 and slack 1, k is 6 for "<=", 4
    // for ">=", 7 for "<" and 3 for ">". The strict forms move one further so that they hold with
    // slack 0 too.
    int64_t d = difference(c, assignment);
    int64_t slack = static_cast<int64_t>(random.between(0, 2));
    int64_t k = 0;
    if (c.comparison == "<=")
        k = d + slack;
    else if (c.comparison == ">=")
        k = d - slack;
    else if (c.comparison == "<")
        k = d + 1 + slack;
    else
        k = d - 1 - slack;
    c.right.push_back({k, 0});
    problem.constraints.push_back(c);
}

// Nothing ties this constraint to an assignment, so it may make the problem unsolvable; make uses
// it only for Free, which promises no answer.
void Generator::addRandomConstraint(Problem& problem) {
    static const char* comparisons[] = {"<=", ">=", "<", ">"};
    LengthConstraint c;
    c.comparison = comparisons[random.below(4)];
    size_t terms = random.between(1, 3);
    for (size_t i = 0; i < terms; ++i) {
        int64_t coefficient = static_cast<int64_t>(random.between(1, 3));
        if (random.chance(30))
            coefficient = -coefficient;
        (random.chance(70) ? c.left : c.right).push_back({coefficient, variable(problem)});
    }
    c.right.push_back({static_cast<int64_t>(random.between(0, 6)), 0});
    problem.constraints.push_back(c);
}

Generated Generator::make(Kind kind) {
    Generated g;
    g.kind = kind;
    Problem& p = g.problem;
    chooseAlphabet(p, kind == Kind::UnsatFirstLetter ? 2 : 1);
    size_t equations = random.between(1, 3);

    switch (kind) {
    case Kind::Planted:
    case Kind::PlantedWithConstraints:
        g.planted = plant(p);
        for (size_t i = 0; i < equations; ++i)
            addPlantedEquation(p, g.planted);
        if (kind == Kind::PlantedWithConstraints) {
            size_t constraints = random.between(1, 2);
            for (size_t i = 0; i < constraints; ++i)
                addMetConstraint(p, g.planted);
        }
        break;
    case Kind::UnsatLetterCount: {
        // Each variable goes into both sides equally often, so whatever its word is, it adds the
        // same letters to both. Only the terminals added next can differ.
        std::string common;
        for (char v : p.variables)
            common += std::string(random.between(0, 2), v);
        std::string lhs = common, rhs = common;
        for (size_t n = random.between(0, 3); n > 0; --n)
            lhs += terminal(p);
        for (size_t n = random.between(0, 3); n > 0; --n)
            rhs += terminal(p);
        // Sorted copies are equal exactly when both sides hold the same symbols equally often; one
        // more terminal on the left then breaks the balance. With "Xa" on both sides, the left
        // becomes "Xaa".
        std::string l = lhs, r = rhs;
        std::sort(l.begin(), l.end());
        std::sort(r.begin(), r.end());
        if (l == r)
            lhs += terminal(p);
        // Fills an empty side without touching the imbalance: "a" and "" become "aX" and "X".
        if (lhs.empty() || rhs.empty()) {
            char v = variable(p);
            lhs += v;
            rhs += v;
        }
        p.equations.emplace_back(shuffled(lhs), shuffled(rhs));
        // A further equation may be anything, since all must hold together and the first already
        // cannot.
        if (random.chance(40))
            p.equations.emplace_back(randomSide(p, random.between(1, 5)),
                                     randomSide(p, random.between(1, 5)));
        break;
    }
    case Kind::UnsatFirstLetter: {
        // The two letters differ because this kind asks chooseAlphabet for at least two terminals.
        std::string pair = shuffled(p.terminals).substr(0, 2);
        std::string lhs = randomSide(p, random.between(0, 5));
        std::string rhs = randomSide(p, random.between(0, 5));
        // The clash is put at the front or at the back; no assignment changes a literal letter
        // there, so the rest of each side is free.
        if (random.chance(50)) {
            lhs = pair[0] + lhs;
            rhs = pair[1] + rhs;
        } else {
            lhs += pair[0];
            rhs += pair[1];
        }
        p.equations.emplace_back(lhs, rhs);
        if (random.chance(40))
            std::swap(p.equations.back().first, p.equations.back().second);
        break;
    }
    case Kind::UnsatLength: {
        // Every solution has sum over X of (occurrences left - occurrences right) * |X| equal to
        // letters right - letters left, summed over all equations; the constraint asks for more.
        Assignment planted = plant(p);
        // The equations alone are solvable, which leaves the constraint as the contradiction. This
        // assignment is not stored in g.planted, as it does not solve the whole problem.
        for (size_t i = 0; i < equations; ++i)
            addPlantedEquation(p, planted);
        // For Xa = aa, X weighs 1 and letters ends at -1 + 2 = 1, so every solution has |X| = 1.
        // The constraint then asks for |X| >= 2 or |X| <= 0.
        std::map<char, int64_t> weights;
        int64_t letters = 0;
        for (const auto& [lhs, rhs] : p.equations) {
            for (char c : lhs)
                (c >= 'A' && c <= 'Z') ? ++weights[c] : --letters;
            for (char c : rhs)
                (c >= 'A' && c <= 'Z') ? --weights[c] : ++letters;
        }
        LengthConstraint c;
        c.comparison = random.chance(50) ? ">=" : "<=";
        // Variables that cancel out are left out. If all do, letters is 0, because the planted
        // words solve the equations, and the empty sum is still asked to be at least 1 or at most
        // -1.
        for (const auto& [v, w] : weights) {
            if (w != 0)
                c.left.push_back({w, v});
        }
        c.right.push_back({c.comparison == ">=" ? letters + 1 : letters - 1, 0});
        p.constraints.push_back(c);
        break;
    }
    case Kind::Free:
        for (size_t i = 0; i < equations; ++i)
            p.equations.emplace_back(randomSide(p, random.between(1, 8)),
                                     randomSide(p, random.between(1, 8)));
        if (random.chance(30))
            addRandomConstraint(p);
        break;
    }

    // Proving that letter counts cannot balance is exponentially hard for a SAT search at larger
    // bounds; small bounds keep every run quick.
    size_t mostIterations = p.variables.size() <= 2 ? 4 : 3;
    // Replaces the limit above, so among the unsatisfiable kinds only UnsatFirstLetter keeps 3 or
    // 4.
    if (kind == Kind::UnsatLetterCount || kind == Kind::UnsatLength || kind == Kind::Free)
        mostIterations = 2;
    g.satNumber = random.between(1, mostIterations);
    // 0 runs one iteration per symbol; only where a solution ends the run early or the problem
    // is tiny.
    if ((knownSatisfiable(kind) ? symbolCount(p) <= 8 : symbolCount(p) <= 4) && random.chance(15))
        g.satNumber = 0;
    g.reachNumber = random.between(1, 3);
    return g;
}

} // namespace Gen
