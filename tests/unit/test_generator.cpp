// The generated problems must be what they claim: the planted assignment solves them, the
// unsatisfiable ones have no small solution, and the solver's parser reads the same problem
// the tools check against.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "generator.h"
#include "parser/parser.h"
#include "words/linconstraint.h"

namespace {

// Every assignment with words of at most maxLength letters, until visit returns true.
bool anyAssignment(const Gen::Problem& p, size_t maxLength,
                   const std::function<bool(const Gen::Assignment&)>& visit) {
    std::vector<std::string> words = {""};
    for (size_t begin = 0, length = 1; length <= maxLength; ++length) {
        size_t end = words.size();
        for (size_t i = begin; i < end; ++i) {
            for (char t : p.terminals)
                words.push_back(words[i] + t);
        }
        begin = end;
    }
    std::vector<size_t> choice(p.variables.size(), 0);
    while (true) {
        Gen::Assignment a;
        for (size_t v = 0; v < choice.size(); ++v)
            a[p.variables[v]] = words[choice[v]];
        if (visit(a))
            return true;
        size_t v = 0;
        while (v < choice.size() && ++choice[v] == words.size())
            choice[v++] = 0;
        if (v == choice.size())
            return false;
    }
}

const Gen::Kind allKinds[] = {Gen::Kind::Planted,          Gen::Kind::PlantedWithConstraints,
                              Gen::Kind::UnsatLetterCount, Gen::Kind::UnsatFirstLetter,
                              Gen::Kind::UnsatLength,      Gen::Kind::Free};

TEST(Generator, ProblemsKeepTheirPromise) {
    for (Gen::Kind kind : allKinds) {
        Gen::Generator generator(7);
        for (int i = 0; i < 60; ++i) {
            Gen::Generated g = generator.make(kind);
            std::string file = Gen::render(g.problem, "SatGlucose", g.satNumber);
            ASSERT_FALSE(g.problem.equations.empty()) << file;
            for (const auto& [lhs, rhs] : g.problem.equations) {
                ASSERT_FALSE(lhs.empty()) << file;
                ASSERT_FALSE(rhs.empty()) << file;
            }
            if (Gen::knownSatisfiable(kind)) {
                EXPECT_EQ(Gen::violation(g.problem, g.planted), "") << file;
            }
            if (Gen::knownUnsatisfiable(kind)) {
                // Words of up to two letters, or one where that would take too long.
                size_t maxLength = g.problem.variables.size() <= 3 ? 2 : 1;
                bool solved = anyAssignment(g.problem, maxLength, [&](const Gen::Assignment& a) {
                    return Gen::violation(g.problem, a).empty();
                });
                EXPECT_FALSE(solved) << Gen::kindName(kind) << "\n" << file;
            }
        }
    }
}

TEST(Generator, SameSeedSameProblems) {
    Gen::Generator a(42), b(42), c(43);
    std::string fromA, fromB, fromC;
    for (int i = 0; i < 20; ++i) {
        fromA += Gen::render(a.next().problem, "SatGlucose", 1);
        fromB += Gen::render(b.next().problem, "SatGlucose", 1);
        fromC += Gen::render(c.next().problem, "SatGlucose", 1);
    }
    EXPECT_EQ(fromA, fromB);
    EXPECT_NE(fromA, fromC);
}

// The solver's parser and the tools' own reading must agree on the equations and on what each
// length constraint means, or a checked solution would be checked against another problem.
TEST(Generator, SolverParserReadsTheSameProblem) {
    Gen::Generator generator(11);
    for (int i = 0; i < 200; ++i) {
        Gen::Generated g = generator.next();
        std::string file = Gen::render(g.problem, "SatGlucose", 2);
        std::istringstream in(file);
        std::ostringstream messages;
        Words::Options options;
        auto parser = Words::Parser::Create(in);
        auto clause = parser->Parse(options, messages);
        ASSERT_TRUE(clause) << file << messages.str();
        EXPECT_EQ(messages.str(), "") << file;

        ASSERT_EQ(options.equations.size(), g.problem.equations.size()) << file;
        for (size_t k = 0; k < options.equations.size(); ++k) {
            std::ostringstream lhs, rhs;
            lhs << options.equations[k].lhs;
            rhs << options.equations[k].rhs;
            EXPECT_EQ(lhs.str(), g.problem.equations[k].first) << file;
            EXPECT_EQ(rhs.str(), g.problem.equations[k].second) << file;
        }

        ASSERT_EQ(options.constraints.size(), g.problem.constraints.size()) << file;
        anyAssignment(
            g.problem, g.problem.variables.size() <= 3 ? 2 : 1, [&](const Gen::Assignment& a) {
                for (size_t k = 0; k < options.constraints.size(); ++k) {
                    auto* linear = options.constraints[k]->getLinconstraint();
                    int64_t sum = 0;
                    for (const auto& term : linear->lhs)
                        sum +=
                            term.number * static_cast<int64_t>(a.at(term.entry->getRepr()[0]).size());
                    EXPECT_EQ(sum <= linear->rhs, Gen::holds(g.problem.constraints[k], a)) << file;
                }
                return false;
            });
    }
}

} // namespace
