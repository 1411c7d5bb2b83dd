// The regular-only procedure against brute force: random memberships of variables and of
// concatenations with letters, random length constraints, and every variable bounded so that
// enumerating all words over the letters (plus one letter no regex names) is conclusive. Every
// answer must agree with the enumeration, and every model must pass the reference matcher.

#include <gtest/gtest.h>

#include <random>

#include "regex_reference.h"
#include "regular/decide.h"

using namespace Words;
using Smtlib::Item;
using Smtlib::Query;
using Smtlib::Verdict;

namespace {

std::u32string expand(const std::vector<Item>& subject, const std::vector<std::u32string>& words) {
    std::u32string w;
    for (const Item& i : subject)
        w += i.isLetter() ? std::u32string(1, i.codePoint()) : words[i.constantIndex()];
    return w;
}

bool holds(const Query& q, const std::vector<std::u32string>& words,
           const std::vector<std::int64_t>& integers) {
    if (!Smtlib::satisfies(q, words, integers))
        return false;
    for (const Smtlib::Membership& m : q.memberships) {
        if (!RegexReference::matches(m.regex, expand(m.subject, words)))
            return false;
    }
    return true;
}

Smtlib::LinearConstraint lengthAtMost(std::size_t x, std::int64_t bound) {
    return {
        {{Smtlib::LinearTerm::Unknown::StringLength, x, 1}}, Smtlib::Relation::LessEqual, bound};
}

TEST(Regular, AgreesWithEnumeration) {
    std::mt19937 random(21);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    unsigned decided[3] = {0, 0, 0};
    unsigned decidedNondeterministically = 0;
    for (unsigned round = 0; round < 400; ++round) {
        Query q;
        const std::size_t vars = static_cast<std::size_t>(pick(1, 3));
        const std::int64_t longest = vars == 3 ? 2 : 3;
        for (std::size_t x = 0; x < vars; ++x) {
            q.stringConstants.push_back("x" + std::to_string(x));
            q.constraints.push_back(lengthAtMost(x, longest));
        }
        for (int m = pick(1, 3); m > 0; --m) {
            Smtlib::Membership membership;
            for (int k = pick(1, 3); k > 0; --k)
                membership.subject.push_back(
                    pick(0, 3) == 0
                        ? Item::letter(pick(0, 1) ? 'a' : 'b')
                        : Item::constant(static_cast<std::size_t>(pick(0, int(vars) - 1))));
            membership.regex = RegexReference::randomRegex(random, U"ab", 3);
            q.memberships.push_back(std::move(membership));
        }
        if (pick(0, 1)) { // |x0| + |x_last| relation
            Smtlib::LinearConstraint c;
            c.terms.push_back({Smtlib::LinearTerm::Unknown::StringLength, 0, 1});
            if (vars > 1)
                c.terms.push_back(
                    {Smtlib::LinearTerm::Unknown::StringLength, vars - 1, pick(0, 1) ? 1 : -1});
            c.relation = static_cast<Smtlib::Relation>(pick(0, 2));
            c.bound = pick(0, 3);
            q.constraints.push_back(c);
        }
        // Enumeration: all words up to the bound over a, b and one letter outside every class
        // but the full ones.
        std::vector<std::u32string> words = RegexReference::allWords(U"abc", std::size_t(longest));
        std::vector<std::u32string> values(vars);
        bool exists = false;
        std::vector<std::size_t> index(vars, 0);
        for (;;) {
            for (std::size_t x = 0; x < vars; ++x)
                values[x] = words[index[x]];
            if (holds(q, values, {})) {
                exists = true;
                break;
            }
            std::size_t x = 0;
            while (x < vars && ++index[x] == words.size())
                index[x++] = 0;
            if (x == vars)
                break;
        }
        // With no room for deterministic automata, a variable in no concatenation goes through
        // its nondeterministic one; what is answered must still be right.
        Regular::Limits tight;
        tight.states = 1;
        Smtlib::Answer b = Regular::decide(q, tight);
        if (b.verdict == Verdict::Sat) {
            ASSERT_TRUE(holds(q, b.strings, b.integers)) << "round " << round;
        }
        if (b.verdict != Verdict::Unknown) {
            ++decidedNondeterministically;
            ASSERT_EQ(b.verdict == Verdict::Sat, exists) << "round " << round;
        }
        Smtlib::Answer a = Regular::decide(q);
        ++decided[static_cast<int>(a.verdict)];
        if (a.verdict == Verdict::Sat) {
            ASSERT_TRUE(holds(q, a.strings, a.integers)) << "round " << round;
        }
        if (a.verdict != Verdict::Unknown) {
            ASSERT_EQ(a.verdict == Verdict::Sat, exists) << "round " << round;
        }
    }
    // Both answers must come up often, or the test proves little.
    EXPECT_GT(decided[0], 50u);
    EXPECT_GT(decided[1], 50u);
    EXPECT_EQ(decided[2], 0u);
    EXPECT_GT(decidedNondeterministically, 50u);
}

// Long words: the lengths come from the period of the language, not from enumeration.
TEST(Regular, LongWordsAndIntegers) {
    using K = Automata::RegexSyntax::Kind;
    Query q;
    q.stringConstants = {"x", "y"};
    q.integerConstants = {"n"};
    Automata::RegexSyntax ab;
    ab.add(K::Star, {ab.word(U"ab")});
    Automata::RegexSyntax bs;
    bs.add(K::Plus, {bs.word(U"b")});
    q.memberships.push_back({{Item::constant(0)}, ab});
    q.memberships.push_back({{Item::constant(1), Item::letter('a'), Item::constant(0)}, bs});
    // |x| >= 10001 cannot hold with an even length; |x| = n, n >= 10001.
    q.constraints.push_back({{{Smtlib::LinearTerm::Unknown::StringLength, 0, 1},
                              {Smtlib::LinearTerm::Unknown::Integer, 0, -1}},
                             Smtlib::Relation::Equal,
                             0});
    q.constraints.push_back(
        {{{Smtlib::LinearTerm::Unknown::Integer, 0, -1}}, Smtlib::Relation::LessEqual, -10001});
    // y a x in b+ is impossible: the letter a.
    EXPECT_EQ(Regular::decide(q).verdict, Verdict::Unsat);
    q.memberships.pop_back();
    Smtlib::Answer a = Regular::decide(q);
    ASSERT_EQ(a.verdict, Verdict::Sat);
    EXPECT_EQ(a.strings[0].size(), 10002u);
    EXPECT_EQ(a.integers[0], 10002);
    std::u32string expected;
    for (int k = 0; k < 5001; ++k)
        expected += U"ab";
    EXPECT_EQ(a.strings[0], expected);
    EXPECT_TRUE(Smtlib::satisfies(q, a.strings, a.integers));

    // An integer constant that no constraint bounds has no smallest value; a model exists all
    // the same.
    q.integerConstants.push_back("free");
    a = Regular::decide(q);
    ASSERT_EQ(a.verdict, Verdict::Sat) << a.reasonUnknown;
    EXPECT_TRUE(Smtlib::satisfies(q, a.strings, a.integers));
}

} // namespace
