// Union-find over letter positions; see fixed_lengths.h. A class without a letter may take any
// letter, all of its positions the same one, so choosing letter 0 for it loses nothing.

#include "nielsen/fixed_lengths.h"

#include <numeric>

namespace Words {
namespace Nielsen {

namespace {

class Classes {
  public:
    explicit Classes(size_t n) : parent(n), size(n, 1) {
        std::iota(parent.begin(), parent.end(), 0);
    }
    size_t find(size_t x) {
        size_t root = x;
        while (parent[root] != root)
            root = parent[root];
        while (parent[x] != root) {
            const size_t next = parent[x];
            parent[x] = root;
            x = next;
        }
        return root;
    }
    void unite(size_t a, size_t b) {
        a = find(a);
        b = find(b);
        if (a == b)
            return;
        if (size[a] < size[b])
            std::swap(a, b);
        parent[b] = a;
        size[a] += size[b];
    }

  private:
    std::vector<size_t> parent;
    std::vector<size_t> size;
};

// The cells a side spells, one after the other: positions of variables, or letter cells.
class Cells {
  public:
    Cells(const Side& side, const std::vector<uint64_t>& base, const std::vector<int64_t>& lengths,
          uint64_t letterCells)
        : side(side), base(base), lengths(lengths), letterCells(letterCells) {
        skipEmpty();
    }
    bool done() const { return symbol == side.size(); }
    uint64_t cell() const {
        const Symbol s = side[symbol];
        return isVariable(s) ? base[variableOf(s)] + offset
                             : letterCells + static_cast<uint64_t>(s);
    }
    void advance() {
        const Symbol s = side[symbol];
        if (isVariable(s) && ++offset < static_cast<uint64_t>(lengths[variableOf(s)]))
            return;
        offset = 0;
        ++symbol;
        skipEmpty();
    }

  private:
    void skipEmpty() {
        while (symbol < side.size() && isVariable(side[symbol]) &&
               lengths[variableOf(side[symbol])] == 0)
            ++symbol;
    }

    const Side& side;
    const std::vector<uint64_t>& base;
    const std::vector<int64_t>& lengths;
    uint64_t letterCells;
    size_t symbol = 0;
    uint64_t offset = 0;
};

} // namespace

FixedResult wordsOfLengths(const Problem& problem, const std::vector<int64_t>& lengths,
                           uint64_t positionLimit) {
    FixedResult result;
    std::vector<uint64_t> base(problem.variables);
    uint64_t total = 0;
    for (uint32_t v = 0; v < problem.variables; ++v) {
        if (lengths[v] < 0)
            return result;
        base[v] = total;
        total += static_cast<uint64_t>(lengths[v]);
        if (total > positionLimit) {
            result.outcome = FixedOutcome::TooLong;
            return result;
        }
    }
    if (total > 0 && problem.letters == 0)
        return result;

    Classes classes(total + problem.letters);
    for (const auto& e : problem.equations) {
        Cells left(e.lhs, base, lengths, total);
        Cells right(e.rhs, base, lengths, total);
        while (!left.done() && !right.done()) {
            classes.unite(left.cell(), right.cell());
            left.advance();
            right.advance();
        }
        if (!left.done() || !right.done())
            return result;
    }

    constexpr uint32_t none = UINT32_MAX;
    std::vector<uint32_t> letterOf(total + problem.letters, none);
    for (uint32_t a = 0; a < problem.letters; ++a) {
        uint32_t& l = letterOf[classes.find(total + a)];
        if (l != none)
            return result; // two letters forced equal
        l = a;
    }
    result.words.resize(problem.variables);
    for (uint32_t v = 0; v < problem.variables; ++v) {
        auto& word = result.words[v];
        word.reserve(static_cast<size_t>(lengths[v]));
        for (uint64_t i = 0; i < static_cast<uint64_t>(lengths[v]); ++i) {
            const uint32_t l = letterOf[classes.find(base[v] + i)];
            word.push_back(static_cast<Symbol>(l == none ? 0 : l));
        }
    }
    result.outcome = FixedOutcome::Found;
    return result;
}

} // namespace Nielsen
} // namespace Words
