// The Nielsen search with memberships against brute force. Random small systems of equations,
// memberships in random automata (of variables and of concatenations with letters) and length
// constraints: every "no solution" must agree with an enumeration of all words up to a length,
// every solution must meet the problem as written (checked here, not by the search), and a
// problem that brute force solves must not be refuted. A few problems whose solutions need long
// words close the file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>

#include "nielsen/search.h"
#include "nielsen/solver.h"
#include "sat_problems.h"

using namespace Words::Nielsen;
using Words::Automata::Dfa;

namespace {

unsigned seed(unsigned base) {
    const char* shift = std::getenv("NIELSEN_SEED");
    return base + (shift ? static_cast<unsigned>(std::strtoul(shift, nullptr, 10)) : 0u);
}

std::vector<Symbol> expand(const Side& side, const Assignment& a) {
    std::vector<Symbol> w;
    for (Symbol s : side) {
        if (isVariable(s))
            w.insert(w.end(), a[variableOf(s)].begin(), a[variableOf(s)].end());
        else
            w.push_back(s);
    }
    return w;
}

// The problem's meaning, written out independently of the search.
bool holds(const Problem& p, const Assignment& a) {
    if (a.size() != p.variables)
        return false;
    for (const auto& e : p.equations)
        if (expand(e.lhs, a) != expand(e.rhs, a))
            return false;
    for (const auto& row : p.constraints) {
        int64_t sum = row.constant;
        for (size_t v = 0; v < row.coefficients.size(); ++v)
            sum += row.coefficients[v] * static_cast<int64_t>(a[v].size());
        if (row.equality ? sum != 0 : sum < 0)
            return false;
    }
    for (const auto& m : p.memberships) {
        const Dfa& d = p.automata[m.automaton];
        uint32_t q = d.start;
        for (Symbol c : expand(m.subject, a))
            q = d.next[q][static_cast<size_t>(c)];
        if (!d.accepting[q])
            return false;
    }
    return true;
}

// Whether some assignment with every word of at most `most` letters meets the problem.
bool bruteForce(const Problem& p, size_t most) {
    std::vector<std::vector<Symbol>> words{{}};
    for (size_t n = 0, from = 0; n < most; ++n) {
        const size_t to = words.size();
        for (size_t i = from; i < to; ++i)
            for (Symbol c = 0; c < static_cast<Symbol>(p.letters); ++c) {
                auto w = words[i];
                w.push_back(c);
                words.push_back(w);
            }
        from = to;
    }
    Assignment a(p.variables);
    std::vector<size_t> at(p.variables, 0);
    for (;;) {
        for (size_t v = 0; v < p.variables; ++v)
            a[v] = words[at[v]];
        if (holds(p, a))
            return true;
        size_t v = 0;
        while (v < p.variables && ++at[v] == words.size())
            at[v++] = 0;
        if (v == p.variables)
            return false;
    }
}

Dfa randomDfa(std::mt19937& rng, uint32_t letters) {
    Dfa d;
    d.letters = letters;
    const size_t states = 1 + rng() % 3;
    d.next.assign(states, std::vector<uint32_t>(letters));
    d.accepting.assign(states, false);
    for (size_t s = 0; s < states; ++s) {
        for (auto& t : d.next[s])
            t = static_cast<uint32_t>(rng() % states);
        d.accepting[s] = rng() % 2 == 0;
    }
    d.accepting[rng() % states] = true;
    return d;
}

Side randomSide(std::mt19937& rng, const Problem& p, size_t most, unsigned letterOdds) {
    Side s;
    const size_t n = 1 + rng() % most;
    for (size_t i = 0; i < n; ++i)
        s.push_back(rng() % letterOdds == 0 ? static_cast<Symbol>(rng() % p.letters)
                                   : variableSymbol(static_cast<uint32_t>(rng() % p.variables)));
    return s;
}

Problem randomProblem(std::mt19937& rng) {
    Problem p;
    p.letters = 2;
    p.variables = 2 + rng() % 2;
    const size_t equations = rng() % 3;
    for (size_t i = 0; i < equations; ++i)
        p.equations.push_back({randomSide(rng, p, 3, 5), randomSide(rng, p, 3, 5)});
    const size_t memberships = 1 + rng() % 3;
    for (size_t i = 0; i < memberships; ++i) {
        p.automata.push_back(randomDfa(rng, p.letters));
        Side subject = rng() % 2 == 0
                           ? Side{variableSymbol(static_cast<uint32_t>(rng() % p.variables))}
                           : randomSide(rng, p, 3, 3);
        p.memberships.push_back({subject, static_cast<uint32_t>(i)});
    }
    if (rng() % 2 == 0) { // |x| + |y| >= k, or |x| = k
        Words::Lia::Row row;
        row.coefficients.assign(p.variables, 0);
        row.coefficients[0] = rng() % 2 == 0 ? 1 : -1;
        row.coefficients[1] = static_cast<int64_t>(rng() % 2);
        row.constant = row.coefficients[0] > 0 ? -static_cast<int64_t>(rng() % 4)
                                               : static_cast<int64_t>(rng() % 3);
        row.equality = rng() % 4 == 0;
        p.constraints.push_back(row);
    }
    return p;
}

std::string describe(const Problem& p) {
    std::ostringstream out;
    auto side = [&](const Side& s) {
        for (Symbol c : s)
            out << (isVariable(c) ? static_cast<char>('X' + variableOf(c))
                                  : static_cast<char>('a' + c));
        if (s.empty())
            out << "ε";
    };
    for (const auto& e : p.equations) {
        side(e.lhs);
        out << " = ";
        side(e.rhs);
        out << "; ";
    }
    for (const auto& m : p.memberships) {
        side(m.subject);
        const Dfa& d = p.automata[m.automaton];
        out << " in dfa(start " << d.start << ":";
        for (size_t s = 0; s < d.states(); ++s)
            out << " " << s << (d.accepting[s] ? "!" : "") << "->" << d.next[s][0] << ","
                << d.next[s][1];
        out << "); ";
    }
    for (const auto& r : p.constraints) {
        for (auto c : r.coefficients)
            out << c << " ";
        out << (r.equality ? "+ c = 0, c=" : "+ c >= 0, c=") << r.constant << "; ";
    }
    return out.str();
}

TEST(NielsenViews, RandomSystemsAgreeWithBruteForce) {
    std::mt19937 rng(seed(19));
    int sat = 0, unsat = 0, byViews = 0, byViewsWithEquations = 0, undecided = 0;
    for (int round = 0; round < 600; ++round) {
        const Problem p = randomProblem(rng);
        Search search(p);
        const Outcome o = search.run(20000);
        const bool found = bruteForce(p, 4);
        if (o == Outcome::Sat) {
            ++sat;
            EXPECT_TRUE(holds(p, search.solution())) << describe(p);
        } else if (o == Outcome::Unsat) {
            ++unsat;
            // Refuted by the memberships: the equations and lengths alone have a solution.
            Problem relaxed = p;
            relaxed.memberships.clear();
            relaxed.automata.clear();
            if (Search(relaxed).run(20000) == Outcome::Sat) {
                ++byViews;
                byViewsWithEquations += !p.equations.empty();
            }
            EXPECT_FALSE(found) << "refuted, but brute force solves: " << describe(p);
        } else {
            ++undecided;
        }
        if (found) {
            EXPECT_NE(o, Outcome::Unsat) << describe(p);
        }
    }
    // Both verdicts, refutations that need the memberships, with and without equations, and few
    // gaps: a view that drops a solution's constraint shows as solutions failing their check.
    EXPECT_GT(sat, 150);
    EXPECT_GT(unsat, 100);
    EXPECT_GT(byViews, 40);
    EXPECT_GT(byViewsWithEquations, 20);
    EXPECT_LT(undecided, 12);
}

// (ab)*, over letters a = 0 and b = 1.
Dfa abStar() {
    Dfa d;
    d.letters = 2;
    d.next = {{1, 2}, {2, 0}, {2, 2}};
    d.accepting = {true, false, false};
    return d;
}

Words::Lia::Row lengthAtLeast(uint32_t variables, uint32_t v, int64_t k) {
    Words::Lia::Row row;
    row.coefficients.assign(variables, 0);
    row.coefficients[v] = 1;
    row.constant = -k;
    return row;
}

// Problems whose answers hang on long words: x ∈ (ab)* with x y = y x and |x| > 10 000, with a
// commutation with a word, and one that no long word meets.
TEST(NielsenViews, LongWordsAreDecided) {
    const Symbol x = variableSymbol(0), y = variableSymbol(1);
    struct Case {
        std::vector<Equation> equations;
        int64_t least;
        Outcome expected;
    };
    const std::vector<Case> cases = {
        {{{{x, y}, {y, x}}}, 10001, Outcome::Sat},
        {{{{x, 0, 1}, {0, 1, x}}}, 20001, Outcome::Sat},
        {{{{x, y}, {y, x}}, {{y, 0}, {0, y}}}, 10001, Outcome::Sat},
        {{{{x, 0}, {0, x}}}, 10001, Outcome::Unsat}, // x ∈ a* ∩ (ab)* is empty
    };
    for (const Case& c : cases) {
        Problem p;
        p.letters = 2;
        p.variables = 2;
        p.equations = c.equations;
        p.automata = {abStar()};
        p.memberships = {{{x}, 0}};
        p.constraints = {lengthAtLeast(2, 0, c.least)};
        Search search(p);
        ASSERT_EQ(search.run(100000), c.expected) << describe(p);
        if (c.expected != Outcome::Sat)
            continue;
        EXPECT_TRUE(holds(p, search.solution()));
        EXPECT_GE(search.solution()[0].size(), static_cast<size_t>(c.least));
    }
}

// Through the word model: X ∈ {"b"} with the letter b among the problem's letters or not. Without
// it no word of the problem's letters is in the language, but a word of others is: the method
// must not refute, only a problem with a letter of every minterm can be refuted.
TEST(NielsenViews, RefutesOnlyWithALetterOfEveryMinterm) {
    using Words::Automata::CharClass;
    for (bool withB : {false, true}) {
        Words::Options options;
        Words::IEntry* x = options.context.addVariable('X');
        options.context.addTerminal('a');
        if (withB)
            options.context.addTerminal('b');
        auto alphabet = std::make_shared<Words::Automata::Alphabet>(
            std::vector<CharClass>{CharClass::single('a'), CharClass::single('b')});
        auto b = std::make_shared<Dfa>();
        b->letters = alphabet->size();
        b->next.assign(3, std::vector<uint32_t>(b->letters, 2));
        b->next[0][alphabet->mintermOf('b')] = 1;
        b->accepting = {false, true, false};
        Words::Membership m;
        m.subject.append(x);
        m.automaton = b;
        m.alphabet = alphabet;
        options.memberships.push_back(m);
        Words::Nielsen::Solver solver(1000);
        SatTest::RecordingRelay relay;
        const auto result = solver.Solve(options, relay);
        EXPECT_EQ(result, withB ? Words::Solvers::Result::HasSolution
                                : Words::Solvers::Result::Undecided);
        if (withB) {
            const auto& value = solver.getSubstitution().at(x);
            ASSERT_EQ(value.characters(), 1u);
            EXPECT_EQ(value[0]->getRepr(), "b");
        }
    }
}

} // namespace
