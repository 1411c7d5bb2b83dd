#include <gtest/gtest.h>

#include "simplify/algorithms.h"
#include "simplify_fixture.h"

using namespace Words;
using Simplify::ParikhImage;

namespace {

// Counts of a and b, in that order, for comparing whole images at a glance.
std::pair<int64_t, int64_t> ab(const ParikhImage& image, TextProblem& p) {
    EXPECT_EQ(image.size(), 2u) << "every image has every symbol of the word as a key";
    return {Simplify::countOf(image, p.symbol('a')), Simplify::countOf(image, p.symbol('b'))};
}

} // namespace

TEST(ParikhImages, PrefixAndSuffixImagesOfAba) {
    TextProblem p("X", "ab");
    std::vector<ParikhImage> prefix(5), suffix; // surplus images are dropped
    Simplify::calculateParikhMatrices(p.word("aba"), prefix, suffix);
    ASSERT_EQ(prefix.size(), 3u);
    ASSERT_EQ(suffix.size(), 3u);
    using Counts = std::pair<int64_t, int64_t>;
    EXPECT_EQ(ab(prefix[0], p), Counts(1, 0));
    EXPECT_EQ(ab(prefix[1], p), Counts(1, 1));
    EXPECT_EQ(ab(prefix[2], p), Counts(2, 1));
    EXPECT_EQ(ab(suffix[0], p), Counts(0, 0));
    EXPECT_EQ(ab(suffix[1], p), Counts(1, 0));
    EXPECT_EQ(ab(suffix[2], p), Counts(1, 1));
}

TEST(ParikhImages, WholeWordCountsAndReset) {
    TextProblem p("X", "ab");
    ParikhImage image = Simplify::calculateParikh(p.word("XabXX"));
    EXPECT_EQ(image.size(), 3u);
    EXPECT_EQ(Simplify::countOf(image, p.symbol('X')), 3);
    EXPECT_EQ(Simplify::countOf(image, p.symbol('a')), 1);
    EXPECT_EQ(Simplify::countOf(image, p.options.context.getEpsilon()), 0);

    Simplify::resetParikImage(image);
    EXPECT_EQ(image.size(), 3u);
    for (const auto& entry : image)
        EXPECT_EQ(entry.second, 0);
}

TEST(ParikhImages, EmptyWordGivesNoImages) {
    TextProblem p("X", "ab");
    std::vector<ParikhImage> prefix(2), suffix(2);
    Simplify::calculateParikhMatrices(Word(), prefix, suffix);
    EXPECT_TRUE(prefix.empty());
    EXPECT_TRUE(suffix.empty());
    EXPECT_TRUE(Simplify::calculateParikh(Word()).empty());
}
