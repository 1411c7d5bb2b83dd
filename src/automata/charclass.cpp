// Character classes and minterms. Minterms come from one sweep over the end points of all
// intervals: between two consecutive end points every class either holds all characters or none,
// so the elementary intervals with equal membership vectors form one minterm.

#include "automata/charclass.h"

#include <algorithm>
#include <map>

namespace Words {
namespace Automata {

CharClass CharClass::all() {
    return range(0, largestCodePoint);
}

CharClass CharClass::single(char32_t c) {
    return range(c, c);
}

CharClass CharClass::range(char32_t low, char32_t high) {
    CharClass c;
    if (high > largestCodePoint)
        high = largestCodePoint;
    if (low <= high)
        c.parts.push_back({low, high});
    return c;
}

bool CharClass::contains(char32_t c) const {
    auto it = std::upper_bound(parts.begin(), parts.end(), c,
                               [](char32_t x, const Interval& i) { return x < i.low; });
    return it != parts.begin() && std::prev(it)->high >= c;
}

CharClass CharClass::unite(const CharClass& other) const {
    std::vector<Interval> all = parts;
    all.insert(all.end(), other.parts.begin(), other.parts.end());
    std::sort(all.begin(), all.end());
    CharClass out;
    for (const Interval& i : all) {
        if (!out.parts.empty() && i.low <= out.parts.back().high + 1)
            out.parts.back().high = std::max(out.parts.back().high, i.high);
        else
            out.parts.push_back(i);
    }
    return out;
}

CharClass CharClass::complement() const {
    CharClass out;
    char32_t next = 0;
    for (const Interval& i : parts) {
        if (i.low > next)
            out.parts.push_back({next, i.low - 1});
        next = i.high + 1;
    }
    if (next <= largestCodePoint)
        out.parts.push_back({next, largestCodePoint});
    return out;
}

CharClass CharClass::intersect(const CharClass& other) const {
    return complement().unite(other.complement()).complement();
}

namespace {

// Prefers a character a reader can type: a lower-case letter, then an upper-case one, a digit,
// printable ASCII; else the smallest character of the class.
char32_t readableMember(const CharClass& c) {
    const Interval preferred[] = {{'a', 'z'}, {'A', 'Z'}, {'0', '9'}, {' ', '~'}};
    for (const Interval& p : preferred) {
        CharClass common = c.intersect(CharClass::range(p.low, p.high));
        if (!common.isEmpty())
            return common.intervals().front().low;
    }
    return c.intervals().front().low;
}

} // namespace

Alphabet::Alphabet(const std::vector<CharClass>& family) {
    std::vector<char32_t> points{0};
    for (const CharClass& c : family) {
        for (const Interval& i : c.intervals()) {
            points.push_back(i.low);
            if (i.high < largestCodePoint)
                points.push_back(i.high + 1);
        }
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    std::map<std::vector<bool>, std::uint32_t> bySignature;
    for (std::size_t k = 0; k < points.size(); ++k) {
        char32_t low = points[k];
        char32_t high = k + 1 < points.size() ? points[k + 1] - 1 : largestCodePoint;
        std::vector<bool> signature;
        signature.reserve(family.size());
        for (const CharClass& c : family)
            signature.push_back(c.contains(low));
        auto found = bySignature.emplace(signature, static_cast<std::uint32_t>(blocks.size()));
        if (found.second)
            blocks.emplace_back();
        std::uint32_t m = found.first->second;
        blocks[m] = blocks[m].unite(CharClass::range(low, high));
        starts.push_back(low);
        owners.push_back(m);
    }
    for (const CharClass& b : blocks)
        representatives.push_back(readableMember(b));
}

std::size_t Alphabet::mintermOf(char32_t c) const {
    auto it = std::upper_bound(starts.begin(), starts.end(), c);
    return owners[static_cast<std::size_t>(it - starts.begin()) - 1];
}

} // namespace Automata
} // namespace Words
