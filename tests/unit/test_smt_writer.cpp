#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "smt/writer.h"
#include "words/linconstraint.h"
#include "words/words.h"

using namespace Words;
using Constraints::LinearConstraint;
using Constraints::VarMultiplicity;

namespace {

// Variables X, Y, Z and terminals a, b, in that order.
struct Alphabet {
    Alphabet() {
        for (char v : std::string("XYZ"))
            ctx.addVariable(v);
        for (char t : std::string("ab"))
            ctx.addTerminal(t);
    }
    Word word(const std::string& text) {
        Word w;
        WordBuilder builder(ctx, w);
        for (char ch : text)
            builder << ch;
        return w;
    }
    Context ctx;
};

// A kind of constraint the writer cannot express.
class OtherConstraint : public Constraints::Constraint {
  public:
    std::ostream& output(std::ostream& os) const override { return os << "other"; }
};

// Records where the stream was flushed.
class FlushRecorder : public std::streambuf {
  public:
    std::string text;
    std::vector<size_t> flushedAt;

  protected:
    int_type overflow(int_type ch) override {
        if (ch != traits_type::eof())
            text += traits_type::to_char_type(ch);
        return ch;
    }
    int sync() override {
        flushedAt.push_back(text.size());
        return 0;
    }
};

} // namespace

TEST(SmtWriter, WordsBecomeConcatenationsWithTerminalRunsAsLiterals) {
    const struct {
        const char* word;
        const char* term;
    } cases[] = {
        {"", R"((str.++  ""))"},
        {"ab", R"((str.++  "ab" ""))"},
        {"XY", R"((str.++ X Y  ""))"},
        {"aXb", R"((str.++  "a" X  "b" ""))"},
        {"Xa", R"((str.++ X  "a" ""))"},
        {"abXYba", R"((str.++  "ab" X Y  "ba" ""))"},
        {"XabYbZ", R"((str.++ X  "ab" Y  "b" Z  ""))"},
    };
    Alphabet abc;
    for (const auto& c : cases) {
        std::ostringstream os;
        Smt::encodeWord(os, abc.word(c.word));
        EXPECT_EQ(os.str(), c.term) << "word \"" << c.word << "\"";
    }
}

TEST(SmtWriter, EquationIsOneAssertionLine) {
    Alphabet abc;
    Equation eq{abc.word("aX"), abc.word("Xa"), &abc.ctx};
    std::ostringstream os;
    Smt::encodeEquation(os, eq);
    EXPECT_EQ(os.str(), "(assert (=(str.++  \"a\" X  \"\")(str.++ X  \"a\" \"\")) )\n");
}

TEST(SmtWriter, ProductsWriteNegativeCoefficientsAsNegation) {
    const struct {
        int64_t number;
        const char* term;
    } cases[] = {
        {1, "(* (str.len X)1)"},
        {-2, "(* (str.len X)(- 2))"},
        {0, "(* (str.len X)0)"},
        {std::numeric_limits<int64_t>::max(), "(* (str.len X)9223372036854775807)"},
        {std::numeric_limits<int64_t>::min(), "(* (str.len X)(- 9223372036854775808))"},
    };
    Alphabet abc;
    for (const auto& c : cases) {
        std::ostringstream os;
        Smt::encodeMultiplicity(os, VarMultiplicity(abc.ctx.findSymbol('X'), c.number));
        EXPECT_EQ(os.str(), c.term) << "coefficient " << c.number;
    }
}

TEST(SmtWriter, ConstraintSumsNestToTheRight) {
    Alphabet abc;
    IEntry* x = abc.ctx.findSymbol('X');
    IEntry* y = abc.ctx.findSymbol('Y');
    IEntry* z = abc.ctx.findSymbol('Z');
    const struct {
        std::vector<VarMultiplicity> terms;
        int64_t bound;
        const char* line;
    } cases[] = {
        // The empty sum is 0: "<=" takes exactly two arguments.
        {{}, 2, "(assert  (<= 0 2) )\n"},
        {{}, -2, "(assert  (<= 0 (- 2)) )\n"},
        {{{x, -1}}, -3, "(assert  (<= (* (str.len X)(- 1)) (- 3)) )\n"},
        {{{x, 1}, {y, 2}}, 5, "(assert  (<= (+ (* (str.len X)1) (* (str.len Y)2)) 5) )\n"},
        {{{x, 1}, {y, -1}, {z, 3}},
         0,
         "(assert  (<= (+ (* (str.len X)1) (+ (* (str.len Y)(- 1)) (* (str.len Z)3))) 0) )\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream os;
        Smt::encodeLinConstraint(os,
                                 LinearConstraint(std::vector<VarMultiplicity>(c.terms), c.bound));
        EXPECT_EQ(os.str(), c.line);
    }
}

TEST(SmtWriter, LogicAdmitsArithmeticOnlyWhenAConstraintLineIsWritten) {
    auto linear = [] {
        return std::make_shared<LinearConstraint>(std::vector<VarMultiplicity>{}, 0);
    };
    const struct {
        std::vector<std::shared_ptr<Constraints::Constraint>> constraints;
        const char* logic;
        const char* messages;
    } cases[] = {
        {{}, "(set-logic QF_S)\n", ""},
        {{std::make_shared<OtherConstraint>()},
         "(set-logic QF_S)\n",
         "Encountered non-lineary constraint\n"},
        {{std::make_shared<OtherConstraint>(), linear()},
         "(set-logic QF_SLIA)\n",
         "Encountered non-lineary constraint\n"},
    };
    for (const auto& c : cases) {
        Options problem;
        problem.context.addVariable('X');
        problem.constraints = c.constraints;
        std::ostringstream os, err;
        Smt::encodeProblem(os, problem, err);
        const std::string script = os.str();
        EXPECT_EQ(script.substr(0, script.find('\n') + 1), c.logic);
        EXPECT_EQ(err.str(), c.messages);
        EXPECT_EQ(script.find("other"), std::string::npos);
    }
}

TEST(SmtWriter, ScriptDeclaresVariablesInDeclarationOrderAndFlushesEveryLine) {
    Options problem;
    problem.context.addVariable('Y');
    problem.context.addVariable('X');
    problem.context.addTerminal('a');
    Equation eq;
    WordBuilder(problem.context, eq.lhs) << 'X' << 'a';
    WordBuilder(problem.context, eq.rhs) << 'a' << 'Y';
    eq.ctx = &problem.context;
    problem.equations.push_back(eq);
    problem.constraints.push_back(std::make_shared<LinearConstraint>(
        std::vector<VarMultiplicity>{{problem.context.findSymbol('X'), 1}}, 4));

    FlushRecorder buffer;
    std::ostream os(&buffer);
    std::ostringstream err;
    Smt::encodeProblem(os, problem, err);

    EXPECT_EQ(buffer.text, "(set-logic QF_SLIA)\n"
                           "(declare-fun Y() String)\n"
                           "(declare-fun X() String)\n"
                           "(assert (=(str.++ X  \"a\" \"\")(str.++  \"a\" Y  \"\")) )\n"
                           "(assert  (<= (* (str.len X)1) 4) )\n"
                           "(check-sat)\n");
    std::vector<size_t> lineEnds;
    for (size_t i = 0; i < buffer.text.size(); ++i)
        if (buffer.text[i] == '\n')
            lineEnds.push_back(i + 1);
    EXPECT_EQ(buffer.flushedAt, lineEnds);
    EXPECT_EQ(err.str(), "");
}
