#ifndef WORDS_SIMPLIFY_ALGORITHMS_H
#define WORDS_SIMPLIFY_ALGORITHMS_H

// Parikh images: how often each symbol occurs in a word, or in each prefix and suffix of it.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "words/words.h"

namespace Words {
namespace Simplify {

// Symbol to count; an absent symbol counts 0.
using ParikhImage = std::unordered_map<IEntry*, int64_t>;

ParikhImage calculateParikh(const Word& w);
// prefix[k] counts the first k + 1 symbols of w, suffix[j] the last j; every image has every
// symbol of w as a key. An empty word leaves both vectors empty.
void calculateParikhMatrices(const Word& w, std::vector<ParikhImage>& prefix,
                             std::vector<ParikhImage>& suffix);
void resetParikImage(ParikhImage& image); // every count 0, keys kept
// The count of symbol in image, 0 when absent.
int64_t countOf(const ParikhImage& image, IEntry* symbol);

} // namespace Simplify
} // namespace Words

#endif
