#ifndef WORDS_NIELSEN_BLOCKS_H
#define WORDS_NIELSEN_BLOCKS_H

// Block variables: variables that occur in the equations only together, always in the same
// order (every x followed by y, every y preceded by x), stand for one word. Each such block
// becomes one new variable of the equations, with its length the sum of theirs; the members
// keep their lengths for the constraints and get their words back as slices of the block's.
// The rewritten problem has exactly the solutions of the old one, so searching it is as good:
//   - a solution h of the old problem gives h(X) = h(x1)...h(xk) for the block X = x1...xk;
//     each rewritten equation is the old one with the block written as X, so it holds, and
//     |X| = |x1| + ... + |xk| holds;
//   - a solution of the new problem, its members' words replaced by the slices of h(X) of their
//     lengths, solves the old equations (the members occur only within the block) and keeps
//     every length, so the constraints too.

#include <cstdint>
#include <vector>

#include "nielsen/problem.h"

namespace Words {
namespace Nielsen {

struct Block {
    uint32_t variable = 0;         // the new variable
    std::vector<uint32_t> members; // in order
};

struct Blocks {
    std::vector<Block> blocks;
    uint32_t oldVariables = 0;

    // The old problem's words from words of the new one; empty when the members' lengths do
    // not add up to their block's.
    Assignment restore(const Assignment& words) const;
};

// Rewrites the problem in place: the old variables, then one per block.
Blocks mergeBlocks(Problem& problem);

} // namespace Nielsen
} // namespace Words

#endif
