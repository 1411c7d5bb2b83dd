#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "stream_capture.h"
#include "words/words.h"

using namespace Words;

namespace {

// The alphabet of a context as text: its variables, then "/", then its terminals.
std::string alphabet(const Context& ctx) {
    std::string text;
    for (auto* v : ctx.getVariableAlphabet())
        text += v->repr;
    text += '/';
    for (auto* t : ctx.getTerminalAlphabet())
        text += t->repr;
    return text;
}

Word word(Context& ctx, const std::string& text) {
    Word w;
    WordBuilder builder(ctx, w);
    for (char c : text)
        builder << c;
    return w;
}

std::string print(const Word& w) {
    std::ostringstream os;
    os << w;
    return os.str();
}

TEST(Context, FreshContextHoldsOnlyEpsilon) {
    Context ctx;
    EXPECT_EQ(ctx.nbVars(), 0u);
    EXPECT_EQ(ctx.nbTerms(), 1u);
    EXPECT_EQ(ctx.getEpsilon(), ctx.findSymbol('_'));
    EXPECT_EQ(ctx.getEpsilon(), ctx.getTerminal(0));
    EXPECT_EQ(ctx.getEpsilon()->getIndex(), 0u);
    EXPECT_TRUE(ctx.getEpsilon()->isTerminal());
    EXPECT_FALSE(ctx.getEpsilon()->isVariable());
}

// Each step declares one character as a variable ('V') or a terminal ('T').
struct DeclarationCase {
    std::vector<std::pair<char, char>> steps;
    std::string alphabet; // variables "/" terminals, in index order
};

class ContextDeclaration : public testing::TestWithParam<DeclarationCase> {};

TEST_P(ContextDeclaration, FirstDeclarationWinsAndIndicesCountPerKind) {
    Context ctx;
    for (auto [kind, ch] : GetParam().steps) {
        IEntry* before = nullptr;
        if (ctx.internals->symbols.count(std::string(1, ch)))
            before = ctx.findSymbol(ch);
        IEntry* added = kind == 'V' ? ctx.addVariable(ch) : ctx.addTerminal(ch);
        EXPECT_EQ(added, ctx.findSymbol(ch)) << ch;
        if (before) {
            EXPECT_EQ(added, before) << "redeclaring " << ch << " must return the first symbol";
        }
    }
    EXPECT_EQ(alphabet(ctx), GetParam().alphabet);
    ASSERT_EQ(ctx.nbVars(), ctx.getVariableAlphabet().size());
    ASSERT_EQ(ctx.nbTerms(), ctx.getTerminalAlphabet().size());
    for (size_t i = 0; i < ctx.nbVars(); ++i) {
        EXPECT_EQ(ctx.getVariable(i), ctx.getVariableAlphabet()[i]);
        EXPECT_EQ(ctx.getVariable(i)->getIndex(), i);
        EXPECT_TRUE(ctx.getVariable(i)->isVariable());
    }
    for (size_t i = 0; i < ctx.nbTerms(); ++i) {
        EXPECT_EQ(ctx.getTerminal(i), ctx.getTerminalAlphabet()[i]);
        EXPECT_EQ(ctx.getTerminal(i)->getIndex(), i);
        EXPECT_TRUE(ctx.getTerminal(i)->isTerminal());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ContextDeclaration,
    testing::Values(DeclarationCase{{{'V', 'X'}, {'V', 'X'}}, "X/_"},
                    DeclarationCase{{{'V', 'a'}, {'T', 'a'}}, "a/_"},
                    DeclarationCase{{{'T', 'a'}, {'V', 'a'}}, "/_a"},
                    DeclarationCase{{{'T', '_'}, {'V', '_'}}, "/_"},
                    DeclarationCase{{{'T', 'a'}, {'V', 'X'}, {'T', 'b'}, {'V', 'Y'}, {'T', 'a'}},
                                    "XY/_ab"},
                    DeclarationCase{{{'V', 'x'}, {'T', 'Q'}, {'V', '1'}}, "x1/_Q"}));

TEST(Context, UndeclaredCharacterThrowsSymbolError) {
    Context ctx;
    ctx.addVariable('X');
    try {
        ctx.findSymbol('c');
        FAIL() << "no exception";
    } catch (const WordException& e) {
        EXPECT_STREQ(e.what(), "Symbol 'c' not in context");
    }
    EXPECT_THROW(ctx.findSymbol('x'), std::runtime_error); // case matters
}

TEST(Context, CopiesShareOneTableThatOutlivesTheOriginal) {
    auto* original = new Context;
    Context copy = *original;
    IEntry* x = original->addVariable('X');
    IEntry* a = copy.addTerminal('a');
    EXPECT_EQ(copy.findSymbol('X'), x);
    EXPECT_EQ(original->findSymbol('a'), a);
    EXPECT_EQ(copy.nbVars(), 1u);
    EXPECT_EQ(original->nbTerms(), 2u);
    delete original;
    // The storage lives until the last copy is gone.
    EXPECT_EQ(copy.findSymbol('X'), x);
    EXPECT_EQ(x->repr, "X");
    EXPECT_EQ(alphabet(copy), "X/_a");
}

TEST(Symbols, KindQueriesReturnThemselvesOrNull) {
    Context ctx;
    IEntry* x = ctx.addVariable('X');
    IEntry* a = ctx.addTerminal('a');
    const IEntry* cx = x;
    const IEntry* ca = a;
    EXPECT_EQ(x->getVariable(), x);
    EXPECT_EQ(x->getTerminal(), nullptr);
    EXPECT_EQ(cx->getVariable(), cx);
    EXPECT_EQ(cx->getTerminal(), nullptr);
    EXPECT_EQ(a->getTerminal(), a);
    EXPECT_EQ(a->getVariable(), nullptr);
    EXPECT_EQ(ca->getTerminal(), ca);
    EXPECT_EQ(ca->getVariable(), nullptr);
    // The empty word is known by identity, not by this query.
    EXPECT_FALSE(ctx.getEpsilon()->getTerminal()->isEpsilon());
    EXPECT_FALSE(a->getTerminal()->isEpsilon());
}

struct ConventionCase {
    std::string variables;
    std::string terminals;
    bool conforms;
    std::string reported; // on standard error
};

class Conventions : public testing::TestWithParam<ConventionCase> {};

TEST_P(Conventions, FirstOffenderIsReportedOnStandardError) {
    const auto& param = GetParam();
    Context ctx;
    for (char c : param.variables)
        ctx.addVariable(c);
    for (char c : param.terminals)
        ctx.addTerminal(c);
    StreamCapture err(std::cerr);
    EXPECT_EQ(ctx.conformsToConventions(), param.conforms);
    EXPECT_EQ(err.text(), param.reported);
}

INSTANTIATE_TEST_SUITE_P(Table, Conventions,
                         testing::Values(ConventionCase{"X", "", true, ""},
                                         ConventionCase{"XY", "ab", true, ""},
                                         ConventionCase{"", "a1", true, ""},
                                         ConventionCase{"Xy", "", false, "y\n"},
                                         ConventionCase{"XyZw", "B", false, "y\n"},
                                         ConventionCase{"X1", "", false, "1\n"},
                                         ConventionCase{"XY", "aBC", false, "B\n"},
                                         ConventionCase{"", "Z", false, "Z\n"}));

TEST(Word, PrintsTheCharactersOfItsSymbols) {
    Context ctx;
    ctx.addVariable('X');
    ctx.addVariable('Y');
    ctx.addTerminal('a');
    EXPECT_EQ(print(word(ctx, "XaY")), "XaY");
    EXPECT_EQ(print(word(ctx, "_a_")), "_a_");
    EXPECT_EQ(print(Word()), "");
}

struct SubstitutionCase {
    std::string word;
    char variable;
    std::string replacement;
    std::string result;
    bool replaced;
};

class WordSubstitution : public testing::TestWithParam<SubstitutionCase> {};

TEST_P(WordSubstitution, ReplacesEveryOccurrenceInOnePass) {
    const auto& param = GetParam();
    Context ctx;
    for (char c : std::string("XYZ"))
        ctx.addVariable(c);
    for (char c : std::string("abcd"))
        ctx.addTerminal(c);
    Word w = word(ctx, param.word);
    EXPECT_EQ(w.substitudeVariable(ctx.findSymbol(param.variable), word(ctx, param.replacement)),
              param.replaced);
    EXPECT_EQ(print(w), param.result);
}

INSTANTIATE_TEST_SUITE_P(Table, WordSubstitution,
                         testing::Values(SubstitutionCase{"XcX", 'X', "ab", "abcab", true},
                                         SubstitutionCase{"XcX", 'X', "", "c", true},
                                         SubstitutionCase{"X", 'X', "", "", true},
                                         SubstitutionCase{"cd", 'X', "ab", "cd", false},
                                         SubstitutionCase{"", 'X', "ab", "", false},
                                         SubstitutionCase{"X", 'X', "aX", "aX", true},
                                         SubstitutionCase{"XYX", 'X', "YX", "YXYYX", true},
                                         SubstitutionCase{"aYb", 'Y', "_", "a_b", true},
                                         SubstitutionCase{"XY", 'Z', "a", "XY", false}));

TEST(Word, SubstitutionByItselfCopiesTheOldContents) {
    Context ctx;
    ctx.addVariable('X');
    ctx.addTerminal('a');
    Word w = word(ctx, "XaX");
    EXPECT_TRUE(w.substitudeVariable(ctx.findSymbol('X'), w));
    EXPECT_EQ(print(w), "XaXaXaX");
}

struct ConstRunCase {
    std::string word;
    std::vector<std::string> runs;
};

class ConstSequences : public testing::TestWithParam<ConstRunCase> {};

TEST_P(ConstSequences, RunsEndedByAVariable) {
    Context ctx;
    for (char c : std::string("XY"))
        ctx.addVariable(c);
    for (char c : std::string("abcde"))
        ctx.addTerminal(c);
    std::vector<std::string> runs;
    for (const Word& run : word(ctx, GetParam().word).getConstSequences())
        runs.push_back(print(run));
    EXPECT_EQ(runs, GetParam().runs);
}

INSTANTIATE_TEST_SUITE_P(Table, ConstSequences,
                         testing::Values(ConstRunCase{"abXcdYe", {"ab", "cd"}},
                                         ConstRunCase{"XabY", {"ab"}}, ConstRunCase{"ab", {}},
                                         ConstRunCase{"XY", {}}, ConstRunCase{"", {}},
                                         ConstRunCase{"_aXbXXcY", {"_a", "b", "c"}}));

TEST(WordBuilder, EmptiesTheWordAndStopsAtAnUndeclaredCharacter) {
    Context ctx;
    ctx.addVariable('X');
    ctx.addTerminal('a');
    Word w = word(ctx, "aaa");
    WordBuilder builder(ctx, w);
    EXPECT_TRUE(w.empty());
    builder << 'X' << 'a';
    try {
        builder << 'c';
        FAIL() << "no exception";
    } catch (const WordException& e) {
        EXPECT_STREQ(e.what(), "Symbol 'c' not in context");
    }
    EXPECT_EQ(print(w), "Xa");
    EXPECT_EQ(w[0], ctx.findSymbol('X'));
}

} // namespace
