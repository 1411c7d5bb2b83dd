#ifndef WORDS_AUTOMATA_SYNTAX_H
#define WORDS_AUTOMATA_SYNTAX_H

// A regular expression as SMT-LIB writes it: one node per operator of the RegLan theory, with
// the ground words and numbers of its arguments. Plain data, so that a query can carry it; the
// meaning of each operator is given once, by RegexPool::fromSyntax.

#include <cstdint>
#include <string>
#include <vector>

namespace Words {
namespace Automata {

struct RegexSyntax {
    enum class Kind : std::uint8_t {
        Word,    // (str.to_re w)
        None,    // re.none
        All,     // re.all
        AllChar, // re.allchar
        Concat,  // re.++, n-ary
        Union,   // re.union, n-ary
        Inter,   // re.inter, n-ary
        Star,    // re.*
        Plus,    // re.+
        Opt,     // re.opt
        Range,   // (re.range word upper)
        Loop,    // ((_ re.loop low high) r)
        Power,   // ((_ re.^ low) r)
        Comp,    // re.comp
        Diff     // re.diff, n-ary, left-associative
    };
    struct Node {
        Kind kind;
        std::u32string word;             // Word; Range: the lower end
        std::u32string upper;            // Range: the upper end
        std::uint64_t low = 0, high = 0; // Loop, Power
        std::vector<std::uint32_t> args; // indices of earlier nodes
    };

    std::vector<Node> nodes; // arguments before their users; the last node is the whole regex

    std::uint32_t add(Node n) {
        nodes.push_back(std::move(n));
        return static_cast<std::uint32_t>(nodes.size() - 1);
    }
    std::uint32_t add(Kind k, std::vector<std::uint32_t> args = {}) {
        Node n;
        n.kind = k;
        n.args = std::move(args);
        return add(std::move(n));
    }
    std::uint32_t word(std::u32string w) {
        Node n;
        n.kind = Kind::Word;
        n.word = std::move(w);
        return add(std::move(n));
    }
};

} // namespace Automata
} // namespace Words

#endif
