// The automata module against the reference matcher: on random regexes with every operator, the
// derivative automaton, its minimisation and its complement accept exactly the words the
// reference matches, over letters that include the ends of the alphabet; products are
// intersections; length sets and words of a given length agree with enumeration; the
// partial-derivative automata agree with the deterministic ones.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "automata/dfa.h"
#include "automata/nfa.h"
#include "regex_reference.h"

using namespace Words::Automata;
using RegexReference::allWords;
using RegexReference::matches;
using RegexReference::randomRegex;

namespace {

const std::u32string letters = U"abc\U0002FFFF";

struct Built {
    RegexPool pool;
    RegexId id;
    Alphabet alphabet;
    Dfa dfa;
};

std::unique_ptr<Built> build(const RegexSyntax& syntax, std::vector<CharClass> extra = {}) {
    auto b = std::make_unique<Built>();
    b->id = b->pool.fromSyntax(syntax);
    std::vector<CharClass> family = b->pool.classes();
    family.insert(family.end(), extra.begin(), extra.end());
    b->alphabet = Alphabet(family);
    b->dfa = buildDfa(b->pool, b->alphabet, b->id, 100000);
    return b;
}

unsigned campaignSize(unsigned usual) {
    const char* scale = std::getenv("KELVANE_AUTOMATA_CAMPAIGN");
    return scale ? usual * static_cast<unsigned>(std::atoi(scale)) : usual;
}

TEST(Automata, DerivativeAutomataMatchTheReference) {
    std::mt19937 random(11);
    const std::vector<std::u32string> words = allWords(letters, 4);
    for (unsigned round = 0; round < campaignSize(300); ++round) {
        RegexSyntax syntax = randomRegex(random, letters, 4);
        auto b = build(syntax);
        Dfa minimal = minimize(b->dfa);
        Dfa negated = complement(b->dfa);
        EXPECT_LE(minimal.states(), b->dfa.states());
        for (const std::u32string& w : words) {
            bool expected = matches(syntax, w);
            ASSERT_EQ(b->dfa.accepts(w, b->alphabet), expected) << "round " << round;
            ASSERT_EQ(minimal.accepts(w, b->alphabet), expected) << "round " << round;
            ASSERT_EQ(negated.accepts(w, b->alphabet), !expected) << "round " << round;
        }
    }
}

// k is a length of the language exactly when some word of length k is accepted; the counts of
// words by length come from the automaton's transitions, independently of the length sets.
TEST(Automata, LengthSetsAndWordsOfALength) {
    std::mt19937 random(12);
    for (unsigned round = 0; round < campaignSize(200); ++round) {
        RegexSyntax syntax = randomRegex(random, U"ab", 4);
        auto b = build(syntax);
        LengthSet set = lengths(b->dfa, 10000);
        std::vector<bool> reachable(b->dfa.states(), false);
        reachable[b->dfa.start] = true;
        for (std::uint64_t k = 0; k < 40; ++k) {
            bool some = false;
            for (State s = 0; s < b->dfa.states(); ++s)
                some = some || (reachable[s] && b->dfa.accepting[s]);
            ASSERT_EQ(set.contains(k), some) << "round " << round << " length " << k;
            auto w = wordOfLength(b->dfa, b->alphabet, k, 10000);
            ASSERT_EQ(w.has_value(), some) << "round " << round << " length " << k;
            if (w) {
                ASSERT_EQ(w->size(), k);
                ASSERT_TRUE(matches(syntax, *w) || k > 6) << "round " << round;
                ASSERT_TRUE(b->dfa.accepts(*w, b->alphabet));
            }
            std::vector<bool> next(b->dfa.states(), false);
            for (State s = 0; s < b->dfa.states(); ++s) {
                if (!reachable[s])
                    continue;
                for (State t : b->dfa.next[s])
                    next[t] = true;
            }
            reachable = next;
        }
        auto shortest = shortestWord(b->dfa);
        ASSERT_EQ(shortest.has_value(), !set.isEmpty());
        ASSERT_EQ(isEmpty(b->dfa), set.isEmpty());
        if (shortest) {
            ASSERT_TRUE(set.contains(shortest->size()));
        }
    }
}

// The nondeterministic automaton of a regex accepts what the reference matches, and its length
// set and words of a length agree with the deterministic automaton's.
TEST(Automata, PartialDerivativeAutomataAgreeWithDerivatives) {
    std::mt19937 random(13);
    const std::vector<std::u32string> words = allWords(letters, 4);
    for (unsigned round = 0; round < campaignSize(300); ++round) {
        RegexSyntax syntax = randomRegex(random, letters, 4);
        auto b = build(syntax);
        Nfa nfa = buildNfa(b->pool, b->alphabet, b->id, 100000);
        for (const std::u32string& w : words)
            ASSERT_EQ(nfa.accepts(w, b->alphabet), matches(syntax, w)) << "round " << round;
        LengthSet expected = lengths(b->dfa, 10000), got = lengths(nfa, 10000);
        ASSERT_EQ(isEmpty(nfa), isEmpty(b->dfa)) << "round " << round;
        for (std::uint64_t k = 0; k < 60; ++k) {
            ASSERT_EQ(got.contains(k), expected.contains(k)) << "round " << round << " " << k;
            auto w = wordOfLength(nfa, b->alphabet, k, 10000);
            ASSERT_EQ(w.has_value(), expected.contains(k)) << "round " << round << " " << k;
            if (w) {
                ASSERT_EQ(w->size(), k);
                ASSERT_TRUE(b->dfa.accepts(*w, b->alphabet)) << "round " << round;
            }
        }
    }
}

// Where determinising explodes: a letter a fixed distance from the end, and two such languages
// that exclude each other.
TEST(Automata, PartialDerivativeAutomataStaySmall) {
    RegexPool pool;
    auto nthFromEnd = [&](const CharClass& c) {
        return pool.concat(pool.all(),
                           pool.concat(pool.charClass(c), pool.loop(pool.anyChar(), 40, 40)));
    };
    const CharClass digit = CharClass::range('0', '9');
    RegexId both = pool.intersect({nthFromEnd(digit), nthFromEnd(digit.complement())});
    RegexId one = nthFromEnd(digit);
    Alphabet alphabet(pool.classes());
    EXPECT_THROW(buildDfa(pool, alphabet, one, 10000), BudgetExceeded);
    Nfa empty = buildNfa(pool, alphabet, both, 10000);
    EXPECT_TRUE(isEmpty(empty));
    Nfa some = buildNfa(pool, alphabet, one, 10000);
    EXPECT_LT(some.states(), 100u);
    LengthSet set = lengths(some, 10000);
    EXPECT_FALSE(set.contains(40));
    EXPECT_TRUE(set.contains(41));
    EXPECT_TRUE(set.contains(100000));
    auto w = wordOfLength(some, alphabet, 50, 10000);
    ASSERT_TRUE(w.has_value());
    EXPECT_TRUE(some.accepts(*w, alphabet));
    EXPECT_TRUE((*w)[9] >= '0' && (*w)[9] <= '9');
}

TEST(Automata, ProductsAreIntersections) {
    std::mt19937 random(13);
    const std::vector<std::u32string> words = allWords(U"ab", 5);
    for (unsigned round = 0; round < campaignSize(150); ++round) {
        RegexSyntax first = randomRegex(random, U"ab", 3);
        RegexSyntax second = randomRegex(random, U"ab", 3);
        RegexPool pool;
        RegexId a = pool.fromSyntax(first), b = pool.fromSyntax(second);
        Alphabet alphabet(pool.classes());
        Dfa da = buildDfa(pool, alphabet, a, 10000), db = buildDfa(pool, alphabet, b, 10000);
        Dfa both = product({{&da, da.start, da.accepting}, {&db, db.start, db.accepting}},
                           alphabet.size(), 100000);
        for (const std::u32string& w : words)
            ASSERT_EQ(both.accepts(w, alphabet), matches(first, w) && matches(second, w))
                << "round " << round;
    }
}

// Identities whose two sides are equal languages: the symmetric difference is empty.
TEST(Automata, AlgebraicIdentities) {
    RegexPool pool;
    RegexId a = pool.word(U"a"), b = pool.word(U"b");
    RegexId ab = pool.unite({pool.concat(a, b), pool.star(b)});
    auto range = [&](char32_t lo, char32_t hi) { return pool.charClass(CharClass::range(lo, hi)); };
    struct Case {
        const char* what;
        RegexId lhs, rhs;
    };
    const Case cases[] = {
        {"comp comp r = r", pool.complement(pool.complement(ab)), ab},
        {"r and comp r = none", pool.intersect({ab, pool.complement(ab)}), pool.empty()},
        {"de Morgan", pool.complement(pool.unite({a, ab})),
         pool.intersect({pool.complement(a), pool.complement(ab)})},
        {"r* = eps | r r*", pool.star(ab),
         pool.unite({pool.epsilon(), pool.concat(ab, pool.star(ab))})},
        {"r{2,4} = rr | rrr | rrrr", pool.loop(pool.concat(a, b), 2, 4),
         pool.unite({pool.loop(pool.concat(a, b), 2, 2), pool.loop(pool.concat(a, b), 3, 3),
                     pool.loop(pool.concat(a, b), 4, 4)})},
        {"range a c = a|b|c", range('a', 'c'), pool.unite({a, b, pool.word(U"c")})},
        {"loop 3 1 = none", pool.loop(a, 3, 1), pool.empty()},
        {"allchar and comp(full range) = none",
         pool.intersect({pool.anyChar(), pool.complement(range(0, 0x2FFFF))}), pool.empty()},
        {"comp eps has no eps", pool.intersect({pool.complement(pool.epsilon()), pool.epsilon()}),
         pool.empty()},
        {"(a{0,2})* = a*", pool.star(pool.loop(a, 0, 2)), pool.star(a)},
    };
    for (const Case& c : cases) {
        RegexId difference = pool.unite({pool.intersect({c.lhs, pool.complement(c.rhs)}),
                                         pool.intersect({c.rhs, pool.complement(c.lhs)})});
        Alphabet alphabet(pool.classes());
        EXPECT_TRUE(isEmpty(buildDfa(pool, alphabet, difference, 100000))) << c.what;
    }
}

TEST(Automata, MintermsPartitionTheAlphabet) {
    Alphabet alphabet(
        {CharClass::range('a', 'z'), CharClass::single('q'), CharClass::range(0, 0x2FFFF)});
    EXPECT_EQ(alphabet.size(), 3u); // [a-z] without q, q, the rest
    EXPECT_EQ(alphabet.mintermOf('q'),
              alphabet.mintermOf(alphabet.representative(alphabet.mintermOf('q'))));
    EXPECT_NE(alphabet.mintermOf('a'), alphabet.mintermOf('q'));
    EXPECT_EQ(alphabet.mintermOf(0), alphabet.mintermOf(0x2FFFF));
    // A family covering everything leaves no "everything else".
    Alphabet covered({CharClass::range(0, 'm'), CharClass::range('n', 0x2FFFF)});
    EXPECT_EQ(covered.size(), 2u);
}

TEST(Automata, LengthSetNormalForm) {
    LengthSet s({false, true, false, true}, 4, {false, true, false, true});
    EXPECT_EQ(s.threshold(), 0u);
    EXPECT_EQ(s.period(), 2u);
    EXPECT_TRUE(s.contains(1001));
    EXPECT_FALSE(s.contains(1000));
    ASSERT_EQ(s.progressions().size(), 1u);
    EXPECT_EQ(s.progressions()[0].first, 1u);
}

} // namespace
