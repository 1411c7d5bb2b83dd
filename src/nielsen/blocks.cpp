// Finding block variables and writing each block as one variable (the argument is in blocks.h).

#include "nielsen/blocks.h"

namespace Words {
namespace Nielsen {

namespace {

constexpr int64_t unseen = -2;
constexpr int64_t several = -1; // different neighbours, or an end of a side

// Merges one more neighbour into what is known of a variable's neighbour.
void meet(int64_t& known, int64_t neighbour) {
    if (known == unseen)
        known = neighbour;
    else if (known != neighbour)
        known = several;
}

} // namespace

Blocks mergeBlocks(Problem& problem) {
    Blocks result;
    result.oldVariables = problem.variables;
    const uint32_t n = problem.variables;
    std::vector<int64_t> next(n, unseen);
    std::vector<int64_t> previous(n, unseen);
    for (const auto& e : problem.equations)
        for (const Side* side : {&e.lhs, &e.rhs})
            for (size_t i = 0; i < side->size(); ++i) {
                const Symbol s = (*side)[i];
                if (!isVariable(s))
                    continue;
                auto neighbour = [&](size_t j) -> int64_t {
                    return j < side->size() && isVariable((*side)[j]) ? variableOf((*side)[j])
                                                                      : several;
                };
                meet(next[variableOf(s)], neighbour(i + 1));
                meet(previous[variableOf(s)], i == 0 ? several : neighbour(i - 1));
            }
    // v is glued to w when every v is followed by w and every w preceded by v. The last member
    // of a chain is followed by nothing within every side, so chains never close into cycles.
    auto gluedAfter = [&](uint32_t v) -> int64_t {
        const int64_t w = next[v];
        return w >= 0 && w != v && previous[static_cast<size_t>(w)] == v ? w : several;
    };
    std::vector<bool> inner(n, false); // glued to a predecessor
    for (uint32_t v = 0; v < n; ++v) {
        const int64_t w = gluedAfter(v);
        if (w >= 0)
            inner[static_cast<size_t>(w)] = true;
    }
    std::vector<int64_t> blockOf(n, several); // for a chain's first member
    for (uint32_t v = 0; v < n; ++v) {
        if (inner[v] || gluedAfter(v) < 0)
            continue;
        Block block;
        block.variable = n + static_cast<uint32_t>(result.blocks.size());
        for (int64_t m = v; m >= 0; m = gluedAfter(static_cast<uint32_t>(m)))
            block.members.push_back(static_cast<uint32_t>(m));
        blockOf[v] = static_cast<int64_t>(result.blocks.size());
        result.blocks.push_back(std::move(block));
    }

    if (result.blocks.empty())
        return result;
    const uint32_t total = n + static_cast<uint32_t>(result.blocks.size());
    problem.variables = total;
    for (auto& e : problem.equations)
        for (Side* side : {&e.lhs, &e.rhs}) {
            Side written;
            for (size_t i = 0; i < side->size(); ++i) {
                const Symbol s = (*side)[i];
                const int64_t b = isVariable(s) ? blockOf[variableOf(s)] : several;
                if (b < 0) {
                    written.push_back(s);
                    continue;
                }
                const Block& block = result.blocks[static_cast<size_t>(b)];
                written.push_back(variableSymbol(block.variable));
                i += block.members.size() - 1;
            }
            *side = std::move(written);
        }
    for (auto& row : problem.constraints)
        row.coefficients.resize(total, 0);
    for (const Block& block : result.blocks) {
        Lia::Row sum;
        sum.coefficients.assign(total, 0);
        sum.coefficients[block.variable] = 1;
        for (uint32_t m : block.members)
            sum.coefficients[m] = -1;
        sum.equality = true;
        problem.constraints.push_back(std::move(sum));
    }
    return result;
}

Assignment Blocks::restore(const Assignment& words) const {
    if (words.size() != oldVariables + blocks.size())
        return {};
    Assignment old(words.begin(), words.begin() + oldVariables);
    for (const Block& block : blocks) {
        const auto& whole = words[block.variable];
        size_t at = 0;
        for (uint32_t m : block.members) {
            const size_t length = words[m].size();
            if (whole.size() - at < length)
                return {};
            old[m].assign(whole.begin() + static_cast<std::ptrdiff_t>(at),
                          whole.begin() + static_cast<std::ptrdiff_t>(at + length));
            at += length;
        }
        if (at != whole.size())
            return {};
    }
    return old;
}

} // namespace Nielsen
} // namespace Words
