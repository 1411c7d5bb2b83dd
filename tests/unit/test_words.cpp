#include <gtest/gtest.h>

#include <sstream>

#include "words/linconstraint.h"
#include "words/words.h"

using namespace Words;

TEST(Context, FreshContextHoldsOnlyEpsilon) {
    Context ctx;
    EXPECT_EQ(ctx.nbVars(), 0u);
    EXPECT_EQ(ctx.nbTerms(), 1u);
    EXPECT_EQ(ctx.getEpsilon(), ctx.findSymbol('_'));
    EXPECT_EQ(ctx.getEpsilon()->getIndex(), 0u);
    EXPECT_TRUE(ctx.getEpsilon()->isTerminal());
}
