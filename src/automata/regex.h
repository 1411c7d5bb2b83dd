#ifndef WORDS_AUTOMATA_REGEX_H
#define WORDS_AUTOMATA_REGEX_H

// Regular expressions with intersection and complement as hash-consed terms, and their
// Brzozowski derivatives. The constructors normalise (flattened, sorted, duplicate-free unions
// and intersections; right-nested concatenation; the absorbing and neutral elements; (r*)* = r*,
// comp(comp r) = r), so that two terms with the same normal form are one id. With this
// similarity the derivatives of a term are finitely many (Brzozowski 1964), and the terms reached
// are the states of a deterministic automaton (see dfa.h).
//
// A counted loop r{i,j} stays one term: its derivative is ∂r · r{max(i-1,0), j-1}, which holds
// whether or not r accepts the empty word, so loops up to hundreds never unfold up front.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "automata/charclass.h"
#include "automata/syntax.h"

namespace Words {
namespace Automata {

using RegexId = std::uint32_t;

class RegexPool {
  public:
    enum class Kind : std::uint8_t {
        Empty,
        Epsilon,
        Class,
        Concat,
        Union,
        Inter,
        Star,
        Comp,
        Loop
    };
    struct Node {
        Node(Kind kind, bool nullable) : kind(kind), nullable(nullable) {}
        Kind kind;
        bool nullable;
        std::uint32_t first = 0, second = 0; // Class: class index; Concat: head, tail; Star,
                                             // Comp, Loop: the argument in first
        std::uint64_t low = 0, high = 0;     // Loop: low < high or low == high >= 2, high >= 1
        std::vector<RegexId> items;          // Union, Inter: ascending, two or more
    };

    RegexPool();

    // Making terms
    RegexId empty() const { return emptyId; }     // no word
    RegexId epsilon() const { return epsilonId; } // the empty word
    RegexId anyChar();                            // every word of one character
    RegexId all();                                // every word
    RegexId charClass(const CharClass& c);
    RegexId word(const std::u32string& w);
    RegexId concat(RegexId a, RegexId b);
    RegexId unite(std::vector<RegexId> items);
    RegexId intersect(std::vector<RegexId> items);
    RegexId star(RegexId a);
    RegexId complement(RegexId a);
    RegexId loop(RegexId a, std::uint64_t low, std::uint64_t high); // empty when low > high
    // The SMT-LIB meaning of every operator: re.range of anything but two one-character words
    // is empty, so is a loop with low > high; re.diff is left-associative.
    RegexId fromSyntax(const RegexSyntax& syntax);

    // Reading terms
    const Node& operator[](RegexId r) const { return nodes[r]; }
    bool nullable(RegexId r) const { return nodes[r].nullable; }
    const std::vector<CharClass>& classes() const { return classList; } // every class used
    std::size_t size() const { return nodes.size(); }

    // The term for {w : c·w in L(r)}. Exact for every character of c's minterm as long as every
    // class of r is a union of minterms, which an Alphabet of classes() guarantees.
    RegexId derivative(RegexId r, char32_t c);

  private:
    RegexId make(Node n);
    RegexId concatChain(const std::vector<RegexId>& heads, RegexId tail);

    std::vector<Node> nodes;
    std::unordered_map<std::string, RegexId> byKey;
    std::vector<CharClass> classList;
    std::unordered_map<std::string, std::uint32_t> classIndex;
    std::unordered_map<std::uint64_t, RegexId> derivatives; // (r, c) -> term
    RegexId emptyId, epsilonId, allId = 0;
};

} // namespace Automata
} // namespace Words

#endif
