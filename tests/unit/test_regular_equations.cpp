// Memberships with word equations: the exact eliminations decide the shapes real files use
// without the word methods, chains of definitions stay linear, and what is left to the word
// methods is a relaxation whose "no solution" is exact. Random conjunctions against brute force
// run end to end in tests/regular/mixed.py.

#include <gtest/gtest.h>

#include "regular/equations.h"
#include "smtlib_fakes.h"

using namespace Words;
using Automata::RegexSyntax;
using Smtlib::Item;
using Smtlib::Query;
using Smtlib::Verdict;
using K = Automata::RegexSyntax::Kind;

namespace {

using SmtlibFakes::side;

RegexSyntax word(const std::u32string& w) {
    RegexSyntax r;
    r.word(w);
    return r;
}

RegexSyntax star(const std::u32string& w) {
    RegexSyntax r;
    r.add(K::Star, {r.word(w)});
    return r;
}

// (u|v)*: no power of one word.
RegexSyntax starOfEither(const std::u32string& u, const std::u32string& v) {
    RegexSyntax r;
    r.add(K::Star, {r.add(K::Union, {r.word(u), r.word(v)})});
    return r;
}

RegexSyntax complement(RegexSyntax r) {
    r.add(K::Comp, {std::uint32_t(r.nodes.size() - 1)});
    return r;
}

Smtlib::LinearConstraint lengthIs(std::size_t x, std::int64_t n) {
    return {{{Smtlib::LinearTerm::Unknown::StringLength, x, 1}}, Smtlib::Relation::Equal, n};
}

Query constants(std::size_t strings, std::size_t integers = 0) {
    Query q;
    for (std::size_t i = 0; i < strings; ++i)
        q.stringConstants.push_back(std::string(1, char('A' + i)));
    for (std::size_t i = 0; i < integers; ++i)
        q.integerConstants.push_back("n" + std::to_string(i));
    q.alphabet = {'a', 'b'};
    return q;
}

const Regular::WordRoad noWordRoad = [](const Query&) {
    ADD_FAILURE() << "the word methods were asked";
    return Smtlib::Answer();
};

struct Case {
    const char* name;
    Query query;
    Verdict verdict;
};

TEST(RegularEquations, EliminationsDecideWithoutTheWordMethods) {
    std::vector<Case> cases;
    {
        Query q = constants(1);
        q.equations.push_back({side("A"), side("ab")});
        RegexSyntax r;
        r.add(K::Plus, {r.add(K::Union, {r.word(U"a"), r.word(U"b")})});
        q.memberships.push_back({side("A"), r});
        cases.push_back({"a literal in a language", q, Verdict::Sat});
        q.memberships.push_back({side("A"), star(U"ba")});
        cases.push_back({"a literal outside a language", q, Verdict::Unsat});
    }
    {
        // v = T0 T1, T1 = T2 T3, T5 = "lit", T2 = T5, T4 not in "lit", T4 = T0, |v| = 7.
        Query q = constants(7);
        q.equations = {{side("A"), side("BC")},
                       {side("C"), side("DE")},
                       {side("G"), side("lit")},
                       {side("D"), side("G")},
                       {side("F"), side("B")}};
        q.memberships.push_back({side("F"), complement(word(U"lit"))});
        q.memberships.push_back({side("A"), star(U"lit")});
        q.constraints.push_back(lengthIs(0, 6));
        cases.push_back({"a chain of concatenations and a negated literal", q, Verdict::Sat});
        q.constraints.back() = lengthIs(1, 3);
        cases.push_back({"the negated literal is the only word of its length", q, Verdict::Unsat});
    }
    {
        Query q = constants(2, 1);
        q.memberships.push_back({side("A"), word(U"ab")});
        q.equations.push_back({side("B"), side("AA")});
        q.memberships.push_back({side("Bb"), complement(star(U"ab"))});
        cases.push_back({"a one-word language is an equation", q, Verdict::Sat});
        q.equations.push_back({side("AB"), side("")});
        cases.push_back({"concatenation equal to the empty word", q, Verdict::Unsat});
    }
    {
        // A B C = "abab" with B in (a|b)b: the word splits over the three.
        Query q = constants(3);
        q.equations.push_back({side("ABC"), side("abab")});
        RegexSyntax r;
        r.add(K::Concat, {r.add(K::Union, {r.word(U"a"), r.word(U"b")}), r.word(U"b")});
        q.memberships.push_back({side("B"), r});
        cases.push_back({"a concatenation equal to a word", q, Verdict::Sat});
        q.equations.push_back({side("ab"), side("CA")});
        cases.push_back({"two concatenations equal to words", q, Verdict::Sat});
        q.constraints.push_back(lengthIs(0, 1));
        cases.push_back({"the only split left has the wrong lengths", q, Verdict::Unsat});
    }
    {
        // A B = a C b D with C, D named nowhere else: A B in a Σ* b Σ*.
        Query q = constants(4);
        q.equations.push_back({side("AB"), side("aCbD")});
        q.memberships.push_back({side("A"), star(U"ab")});
        q.memberships.push_back({side("B"), star(U"b")});
        q.constraints.push_back(lengthIs(0, 4));
        cases.push_back({"a concatenation equal to a pattern of loose variables", q, Verdict::Sat});
        q.memberships[0].regex = star(U"ba");
        cases.push_back({"no word of the languages fits the pattern", q, Verdict::Unsat});
    }
    for (const Case& c : cases) {
        Smtlib::Answer a = Regular::decideWithEquations(c.query, noWordRoad);
        EXPECT_EQ(a.verdict, c.verdict) << c.name << ": " << a.reasonUnknown;
        if (a.verdict == Verdict::Sat) {
            EXPECT_TRUE(Smtlib::satisfies(c.query, a.strings, a.integers)) << c.name;
        }
    }
}

// V0 = V1 a, V1 = V2 a, ...: each definition touches only the equation that names the variable
// next, and the model is rebuilt from the last one.
TEST(RegularEquations, ChainsOfDefinitions) {
    const std::size_t n = 2000;
    Query q;
    for (std::size_t i = 0; i <= n; ++i)
        q.stringConstants.push_back("v" + std::to_string(i));
    q.alphabet = {'a'};
    for (std::size_t i = 0; i < n; ++i)
        q.equations.push_back({{Item::constant(i)}, {Item::constant(i + 1), Item::letter('a')}});
    q.memberships.push_back({{Item::constant(n)}, star(U"aa")});
    q.constraints.push_back(lengthIs(0, std::int64_t(n) + 4));
    Smtlib::Answer a = Regular::decideWithEquations(q, noWordRoad);
    ASSERT_EQ(a.verdict, Verdict::Sat) << a.reasonUnknown;
    EXPECT_EQ(a.strings[n], U"aaaa");
    EXPECT_TRUE(Smtlib::satisfies(q, a.strings, a.integers));
    q.constraints.back() = lengthIs(0, std::int64_t(n) + 3);
    EXPECT_EQ(Regular::decideWithEquations(q, noWordRoad).verdict, Verdict::Unsat);
}

// A B = B A stays an equation; the word methods see it with the length sets of the
// memberships, never the memberships themselves.
TEST(RegularEquations, TheRelaxationCarriesTheLengthSets) {
    Query q = constants(2);
    q.equations.push_back({side("AB"), side("BA")});
    q.memberships.push_back({side("A"), starOfEither(U"ab", U"ba")});
    q.memberships.push_back({side("B"), starOfEither(U"ba", U"bb")});
    q.constraints.push_back(lengthIs(0, 3));
    std::size_t asked = 0;
    Regular::WordRoad bounded = [&](const Query& relaxed) {
        ++asked;
        EXPECT_TRUE(relaxed.memberships.empty());
        return SmtlibFakes::bruteForce(relaxed, {4, 4, 2000000});
    };
    // |A| = 3 and |A| even.
    EXPECT_EQ(Regular::decideWithEquations(q, bounded).verdict, Verdict::Unsat);
    EXPECT_GE(asked, 1u);
    // |A| = 2: the brute force's first model has A = B = "aa", which fails the memberships; a
    // variable no equation names is given a word of its languages of the same length.
    q.constraints.back() = lengthIs(0, 2);
    Smtlib::Answer a = Regular::decideWithEquations(q, bounded);
    EXPECT_NE(a.verdict, Verdict::Unsat);
    Query apart = constants(3);
    apart.equations.push_back({side("AB"), side("BA")});
    apart.memberships.push_back({side("C"), starOfEither(U"ab", U"ba")});
    apart.constraints.push_back({{{Smtlib::LinearTerm::Unknown::StringLength, 0, 1},
                                  {Smtlib::LinearTerm::Unknown::StringLength, 2, -1}},
                                 Smtlib::Relation::Equal,
                                 0});
    apart.constraints.push_back(lengthIs(0, 4));
    a = Regular::decideWithEquations(apart, bounded);
    ASSERT_EQ(a.verdict, Verdict::Sat) << a.reasonUnknown;
    EXPECT_TRUE(Smtlib::satisfies(apart, a.strings, a.integers));
}

// Beside equations, t ∈ w* for a primitive w is the equation w t = t w, which the word methods
// decide; w+ adds |t| >= 1. (ab)* and (ba)+ share no word but the empty one.
TEST(RegularEquations, PowersOfAPrimitiveWordAreEquations) {
    Query q = constants(2);
    q.equations.push_back({side("AB"), side("BA")});
    q.memberships.push_back({side("A"), star(U"ab")});
    RegexSyntax plus;
    plus.add(K::Plus, {plus.word(U"ba")});
    q.memberships.push_back({side("A"), plus});
    Regular::WordRoad exact = [&](const Query& asked) {
        EXPECT_TRUE(asked.memberships.empty());
        EXPECT_EQ(asked.equations.size(), 3u);
        return SmtlibFakes::bruteForce(asked, {4, 4, 2000000});
    };
    EXPECT_EQ(Regular::decideWithEquations(q, exact).verdict, Verdict::Unsat);
    q.memberships.back().regex = star(U"abab"); // not primitive: stays a membership
    q.constraints.push_back(lengthIs(0, 4));
    Regular::WordRoad relaxed = [&](const Query& asked) {
        EXPECT_EQ(asked.memberships.size(), 0u);
        return SmtlibFakes::bruteForce(asked, {4, 4, 2000000});
    };
    Smtlib::Answer a = Regular::decideWithEquations(q, relaxed);
    EXPECT_NE(a.verdict, Verdict::Unsat);
    if (a.verdict == Verdict::Sat) {
        EXPECT_EQ(a.strings[0], U"abab");
    }
}

// An integer constant that nothing bounds leaves the automata's lengths without a least point.
TEST(RegularEquations, UnboundedIntegers) {
    Query q = constants(1, 1);
    q.memberships.push_back({side("A"), complement(word(U"ab"))});
    q.constraints.push_back(lengthIs(0, 2));
    Smtlib::Answer a = Regular::decideWithEquations(q, noWordRoad);
    ASSERT_EQ(a.verdict, Verdict::Sat) << a.reasonUnknown;
    EXPECT_TRUE(Smtlib::satisfies(q, a.strings, a.integers));
}

} // namespace
