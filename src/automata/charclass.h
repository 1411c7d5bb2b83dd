#ifndef WORDS_AUTOMATA_CHARCLASS_H
#define WORDS_AUTOMATA_CHARCLASS_H

// Sets of characters as sorted intervals of code points over the whole string alphabet
// [0, 0x2FFFF], and the minterms of a family of such sets: the coarsest partition of the alphabet
// in which every set of the family is a union of blocks. Automata run over minterm indices, so a
// regex with the class [a-z] costs one letter, not twenty-six, and a transition on a minterm
// stands for every character in it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Words {
namespace Automata {

constexpr char32_t largestCodePoint = 0x2FFFF;

struct Interval {
    char32_t low, high; // both included, low <= high
    bool operator==(const Interval& o) const { return low == o.low && high == o.high; }
    bool operator<(const Interval& o) const { return low != o.low ? low < o.low : high < o.high; }
};

class CharClass {
  public:
    CharClass() = default; // empty
    static CharClass all();
    static CharClass single(char32_t c);
    static CharClass range(char32_t low, char32_t high); // empty when low > high

    bool contains(char32_t c) const;
    bool isEmpty() const { return parts.empty(); }
    const std::vector<Interval>& intervals() const { return parts; }
    CharClass unite(const CharClass& other) const;
    CharClass intersect(const CharClass& other) const;
    CharClass complement() const; // within [0, largestCodePoint]

    bool operator==(const CharClass& o) const { return parts == o.parts; }
    bool operator<(const CharClass& o) const { return parts < o.parts; }

  private:
    std::vector<Interval> parts; // ascending, disjoint, not adjacent
};

// The minterms of a family of classes. Every character of [0, largestCodePoint] lies in exactly
// one minterm; a minterm that would hold no character does not exist (when the family covers the
// whole alphabet, there is no "everything else").
class Alphabet {
  public:
    Alphabet() : Alphabet(std::vector<CharClass>{}) {}
    explicit Alphabet(const std::vector<CharClass>& family);

    std::size_t size() const { return blocks.size(); }
    std::size_t mintermOf(char32_t c) const; // c <= largestCodePoint
    const CharClass& minterm(std::size_t m) const { return blocks[m]; }
    char32_t representative(std::size_t m) const { return representatives[m]; } // in minterm m

  private:
    std::vector<char32_t> starts;      // ascending starts of the elementary intervals
    std::vector<std::uint32_t> owners; // the minterm of each elementary interval
    std::vector<CharClass> blocks;     // by minterm
    std::vector<char32_t> representatives;
};

} // namespace Automata
} // namespace Words

#endif
