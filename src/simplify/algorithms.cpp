// Parikh images of words, of their prefixes and of their suffixes.
#include "simplify/algorithms.h"

namespace Words {
namespace Simplify {

ParikhImage calculateParikh(const Word& w) {
    ParikhImage image;
    for (IEntry* symbol : w)
        ++image[symbol];
    return image;
}

// Counts the whole word once, then peels one symbol off per step: prefixes shrink from the back,
// suffixes grow from the back.
void calculateParikhMatrices(const Word& w, std::vector<ParikhImage>& prefix,
                             std::vector<ParikhImage>& suffix) {
    const size_t n = w.characters();
    prefix.resize(n);
    suffix.resize(n);
    if (n == 0)
        return;
    prefix[n - 1] = calculateParikh(w);
    suffix[0] = prefix[n - 1];
    resetParikImage(suffix[0]);
    for (size_t i = n - 1; i >= 1; --i) {
        prefix[i - 1] = prefix[i];
        --prefix[i - 1][w[i]];
        suffix[n - i] = suffix[n - 1 - i];
        ++suffix[n - i][w[i]];
    }
}

void resetParikImage(ParikhImage& image) {
    for (auto& entry : image)
        entry.second = 0;
}

int64_t countOf(const ParikhImage& image, IEntry* symbol) {
    auto found = image.find(symbol);
    return found == image.end() ? 0 : found->second;
}

} // namespace Simplify
} // namespace Words
