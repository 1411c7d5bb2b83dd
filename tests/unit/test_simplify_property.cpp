#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "simplify/step.h"
#include "simplify_fixture.h"
#include "words/linconstraint.h"

// Simplification must never change a verdict. On small random problems over {a, b}, checked
// against brute force over short values:
// - Unsatisfiable: no assignment solves the problem as parsed;
// - Satisfied: the substitution solves the problem as parsed;
// - Unresolved: the simplified problem (definitions appended) has exactly the solutions of the
//   problem as parsed, so whatever the solver finds on it is a solution, and vice versa.

using namespace Words;
using namespace Words::Simplify;
using namespace Words::Solvers;

namespace {

// The value of each variable, by its character.
using Assignment = std::array<const std::string*, 128>;

// Appends the value of w to text, which is reused to spare allocations.
void value(const Word& w, const Assignment& a, std::string& text) {
    for (IEntry* symbol : w) {
        if (symbol->isVariable())
            text += *a[static_cast<unsigned char>(symbol->getRepr()[0])];
        else
            text += symbol->getRepr();
    }
}

bool solves(const Options& problem, const Assignment& a) {
    static std::string left, right;
    for (const Equation& eq : problem.equations) {
        left.clear();
        right.clear();
        value(eq.lhs, a, left);
        value(eq.rhs, a, right);
        if (left != right)
            return false;
    }
    for (const auto& constraint : problem.constraints) {
        const auto* linear = constraint->getLinconstraint();
        int64_t sum = 0;
        for (const auto& term : linear->lhs)
            sum += term.number * static_cast<int64_t>(
                                     a[static_cast<unsigned char>(term.entry->getRepr()[0])]->size());
        if (sum > linear->rhs)
            return false;
    }
    return true;
}

std::string show(const std::string& variables, const Assignment& a) {
    std::string text;
    for (char v : variables)
        text += std::string(1, v) + ":" + *a[static_cast<unsigned char>(v)] + " ";
    return text;
}

std::vector<std::string> wordsUpTo(size_t length) {
    std::vector<std::string> words = {""};
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i].size() < length)
            for (char c : {'a', 'b'})
                words.push_back(words[i] + c);
    return words;
}

// Calls visit on every assignment of values up to length to the variables, until it returns
// false; returns whether it never did.
template <class Visit>
bool everyAssignment(const std::string& variables, size_t length, Visit visit) {
    const std::vector<std::string> words = wordsUpTo(length);
    std::vector<size_t> pick(variables.size(), 0);
    while (true) {
        Assignment a{};
        for (size_t i = 0; i < variables.size(); ++i)
            a[static_cast<unsigned char>(variables[i])] = &words[pick[i]];
        if (!visit(a))
            return false;
        size_t i = 0;
        while (i < pick.size() && ++pick[i] == words.size())
            pick[i++] = 0;
        if (i == pick.size())
            return true;
    }
}

std::string randomSide(std::mt19937& rng, const std::string& variables) {
    if (rng() % 3 == 0) // a single variable: something to define
        return std::string(1, variables[rng() % variables.size()]);
    std::string side;
    for (size_t n = 1 + rng() % 4; n > 0; --n)
        side += rng() % 2 ? variables[rng() % variables.size()] : "ab"[rng() % 2];
    return side;
}

void randomProblem(std::mt19937& rng, TextProblem& p, const std::string& variables) {
    for (size_t n = 1 + rng() % 3; n > 0; --n)
        p.add(randomSide(rng, variables), randomSide(rng, variables));
    if (rng() % 4 == 0) {
        long sign = rng() % 2 ? 1 : -1;
        char var = variables[rng() % variables.size()];
        p.atMost({{var, sign}}, sign * static_cast<long>(rng() % 3));
    }
}

} // namespace

TEST(SimplificationProperty, NeverChangesAVerdict) {
    std::mt19937 rng(20261220);
    for (int round = 0; round < 2000; ++round) {
        const std::string variables = round % 2 ? "XY" : "XYZ";
        const size_t length = variables.size() == 2 ? 4 : 3; // values up to this length
        TextProblem p(variables, "ab");
        randomProblem(rng, p, variables);
        const Options reference = p.options;
        SCOPED_TRACE(show(reference));
        Substitution ground;
        SimplifierResult r = simplifyProblem(p.options, reference, ground);
        if (r == SimplifierResult::Unsatisfiable) {
            everyAssignment(variables, length, [&](const Assignment& a) {
                bool solved = solves(reference, a);
                EXPECT_FALSE(solved) << "solved by " << show(variables, a);
                return !solved;
            });
        } else if (r == SimplifierResult::Satisfied) {
            std::vector<std::string> values(variables.size());
            Assignment a{};
            for (size_t i = 0; i < variables.size(); ++i) {
                value(ground.at(p.symbol(variables[i])), a, values[i]);
                a[static_cast<unsigned char>(variables[i])] = &values[i];
            }
            EXPECT_TRUE(solves(reference, a)) << show(ground);
        } else {
            everyAssignment(variables, length, [&](const Assignment& a) {
                bool same = solves(reference, a) == solves(p.options, a);
                EXPECT_TRUE(same) << "simplified to\n"
                                  << show(p.options) << "which disagrees on " << show(variables, a);
                return same;
            });
        }
    }
}
