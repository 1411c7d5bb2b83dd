#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "words/linconstraint.h"
#include "words/words.h"

using namespace Words;
using namespace Words::Constraints;

namespace {

std::unique_ptr<LinearConstraintBuilder> builderFor(Cmp cmp) {
    switch (cmp) {
    case Cmp::Lt:
        return std::make_unique<LinConsBuilder<Cmp::Lt>>();
    case Cmp::LEq:
        return std::make_unique<LinConsBuilder<Cmp::LEq>>();
    case Cmp::GEq:
        return std::make_unique<LinConsBuilder<Cmp::GEq>>();
    case Cmp::Gt:
        return std::make_unique<LinConsBuilder<Cmp::Gt>>();
    }
    return nullptr;
}

// One term of an input side: coefficient times |var|, or the constant alone when var is 0.
struct Term {
    char var;
    long n;
};

struct NormalFormCase {
    const char* name;
    Cmp cmp;
    std::vector<Term> lhs;
    std::vector<Term> rhs;
    std::map<char, int64_t> coefficients; // the stored terms
    int64_t bound;
};

class NormalForm : public testing::TestWithParam<NormalFormCase> {};

TEST_P(NormalForm, StoresSumAtMostBound) {
    const auto& param = GetParam();
    Context ctx;
    ctx.addVariable('X');
    ctx.addVariable('Y');
    ctx.addVariable('Z');
    auto builder = builderFor(param.cmp);
    for (const Term& t : param.lhs) {
        if (t.var)
            builder->addLHS(ctx.findSymbol(t.var), t.n);
        else
            builder->addLHS(t.n);
    }
    for (const Term& t : param.rhs) {
        if (t.var)
            builder->addRHS(ctx.findSymbol(t.var), t.n);
        else
            builder->addRHS(t.n);
    }
    std::shared_ptr<Constraint> made = builder->makeConstraint();
    builder.reset(); // the constraint must not depend on its builder
    ASSERT_TRUE(made->isLinear());
    LinearConstraint* lin = made->getLinconstraint();
    ASSERT_EQ(lin, dynamic_cast<LinearConstraint*>(made.get()));

    std::map<char, int64_t> stored;
    for (size_t i = 0; i < lin->lhs.size(); ++i) {
        EXPECT_TRUE(lin->lhs[i].entry->isVariable());
        EXPECT_NE(lin->lhs[i].number, 0);
        EXPECT_TRUE(stored.emplace(lin->lhs[i].entry->repr[0], lin->lhs[i].number).second)
            << "one term per variable";
        if (i > 0) {
            EXPECT_TRUE(std::less<IEntry*>()(lin->lhs[i - 1].entry, lin->lhs[i].entry))
                << "terms ascend by symbol";
        }
    }
    EXPECT_EQ(stored, param.coefficients);
    EXPECT_EQ(lin->rhs, param.bound);

    // The printed form lists the stored terms in their order.
    std::string expected;
    for (const auto& term : lin->lhs)
        expected +=
            std::to_string(param.coefficients.at(term.entry->repr[0])) + "*" + term.entry->repr + " ";
    expected += " <= " + std::to_string(param.bound);
    std::ostringstream os;
    EXPECT_EQ(&made->output(os), &os);
    EXPECT_EQ(os.str(), expected);
}

// 3|X| + 1 against 1|X| + 6 collects the coefficient 2 and the constant 5.
INSTANTIATE_TEST_SUITE_P(
    Comparisons, NormalForm,
    testing::Values(
        NormalFormCase{"LEq", Cmp::LEq, {{'X', 3}, {0, 1}}, {{'X', 1}, {0, 6}}, {{'X', 2}}, 5},
        NormalFormCase{"Lt", Cmp::Lt, {{'X', 3}, {0, 1}}, {{'X', 1}, {0, 6}}, {{'X', 2}}, 4},
        NormalFormCase{"GEq", Cmp::GEq, {{'X', 3}, {0, 1}}, {{'X', 1}, {0, 6}}, {{'X', -2}}, -5},
        NormalFormCase{"Gt", Cmp::Gt, {{'X', 3}, {0, 1}}, {{'X', 1}, {0, 6}}, {{'X', -2}}, -6}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Cases, NormalForm,
    testing::Values(
        NormalFormCase{
            "SumAtLeastTwo", Cmp::GEq, {{'X', 1}, {'Y', 1}}, {{0, 2}}, {{'X', -1}, {'Y', -1}}, -2},
        NormalFormCase{"XShorterThanY", Cmp::Lt, {{'X', 1}}, {{'Y', 1}}, {{'X', 1}, {'Y', -1}}, -1},
        NormalFormCase{
            "EqualTermsCancel", Cmp::GEq, {{'X', 2}, {'Y', 1}}, {{'X', 2}}, {{'Y', -1}}, 0},
        NormalFormCase{"SplitTermsAdd", Cmp::LEq, {{'Y', 1}, {'Y', 2}}, {{'Y', -4}}, {{'Y', 7}}, 0},
        NormalFormCase{"OnlyConstants", Cmp::LEq, {{0, 3}}, {{0, 5}}, {}, 2},
        NormalFormCase{"ConstantGreaterThanNothing", Cmp::Gt, {{0, 4}}, {}, {}, 3},
        NormalFormCase{"NothingLessThanNothing", Cmp::Lt, {}, {}, {}, -1},
        NormalFormCase{"ZeroCoefficientDropped", Cmp::LEq, {{'X', 0}, {'Z', 1}}, {}, {{'Z', 1}}, 0},
        NormalFormCase{"NegativeTerms",
                       Cmp::Gt,
                       {{'Z', -3}, {0, -2}},
                       {{'X', -1}, {0, -7}},
                       {{'X', -1}, {'Z', 3}},
                       4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinearConstraint, OutputText) {
    Context ctx;
    IEntry* x = ctx.addVariable('X');
    IEntry* y = ctx.addVariable('Y');
    struct {
        std::vector<VarMultiplicity> lhs;
        int64_t rhs;
        const char* text;
    } cases[] = {
        {{{x, 1}, {y, 1}}, 10, "1*X 1*Y  <= 10"},
        {{{y, -1}, {x, -12}}, -2, "-1*Y -12*X  <= -2"},
        {{}, 2, " <= 2"},
        {{{x, 4294967296}}, -9000000000, "4294967296*X  <= -9000000000"},
    };
    for (auto& c : cases) {
        LinearConstraint lin(std::move(c.lhs), c.rhs);
        std::ostringstream os;
        lin.output(os);
        EXPECT_EQ(os.str(), c.text);
    }
}

} // namespace
