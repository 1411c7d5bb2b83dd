// Fuzzes the automata: the input's bytes, read as a postfix program, build a regex with every
// operator over a, b, c and the last character of the alphabet; its derivative automaton, the
// minimised one and the complement must agree with the reference matcher on every word of up to
// three letters over a character of each elementary interval, and the length set with the words of
// each length.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "../tests/unit/regex_reference.h"
#include "automata/dfa.h"
#include "fuzz_input.h"

namespace {

using Words::Automata::RegexSyntax;

RegexSyntax program(const std::uint8_t* data, std::size_t size) {
    using K = RegexSyntax::Kind;
    const std::u32string letters = U"abc\U0002FFFF";
    RegexSyntax r;
    std::vector<std::uint32_t> stack;
    auto pop = [&] {
        std::uint32_t top = stack.back();
        stack.pop_back();
        return top;
    };
    for (std::size_t i = 0; i < size && r.nodes.size() < 40; ++i) {
        std::uint8_t b = data[i];
        char32_t letter = letters[(b >> 4) % letters.size()];
        switch (b % 16) {
        case 0:
            stack.push_back(r.word(std::u32string(1, letter)));
            break;
        case 1:
            stack.push_back(r.add((b >> 4) % 3 == 0   ? K::None
                                  : (b >> 4) % 3 == 1 ? K::All
                                                      : K::AllChar));
            break;
        case 2: {
            RegexSyntax::Node n;
            n.kind = K::Range;
            n.word = std::u32string(1, letter);
            n.upper = std::u32string(1, letters[(b >> 6) % letters.size()]);
            if (b & 0x20)
                n.upper += 'a';
            stack.push_back(r.add(n));
            break;
        }
        case 3:
            stack.push_back(r.word(b & 0x10 ? U"" : U"ab"));
            break;
        default: {
            static const K unary[] = {K::Star, K::Plus, K::Opt, K::Comp, K::Loop, K::Power};
            static const K binary[] = {K::Concat, K::Union, K::Inter, K::Diff, K::Concat, K::Union};
            std::size_t op = b % 16 - 4;
            if (op < 6 && !stack.empty()) {
                RegexSyntax::Node n;
                n.kind = unary[op];
                n.args = {pop()};
                n.low = (b >> 4) % 4;
                n.high = (b >> 6) % 4;
                stack.push_back(r.add(n));
            } else if (op >= 6 && stack.size() >= 2) {
                std::uint32_t right = pop(), left = pop();
                stack.push_back(r.add(binary[op - 6], {left, right}));
            }
        }
        }
    }
    if (stack.empty())
        r.add(K::None);
    else if (stack.back() + 1 != r.nodes.size())
        r.add(r.nodes[stack.back()]);
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Words::Automata;
    RegexSyntax syntax = program(data, size);
    RegexPool pool;
    RegexId id = pool.fromSyntax(syntax);
    Alphabet alphabet(pool.classes());
    Dfa dfa;
    try {
        dfa = buildDfa(pool, alphabet, id, 5000);
    } catch (const BudgetExceeded&) {
        return 0;
    }
    Dfa minimal = minimize(dfa);
    Dfa negated = complement(dfa);
    LengthSet set = lengths(dfa, 100000);
    std::vector<bool> someOfLength(4, false);
    // Every elementary interval of the classes the program can write holds one of these.
    std::u32string all(1, char32_t(0));
    all += U"abcd\U0002FFFF";
    for (const std::u32string& w : RegexReference::allWords(all, 3)) {
        bool expected = RegexReference::matches(syntax, w);
        if (dfa.accepts(w, alphabet) != expected)
            Fuzz::fault("the automaton disagrees with the reference matcher");
        if (minimal.accepts(w, alphabet) != expected)
            Fuzz::fault("the minimised automaton disagrees with the reference matcher");
        if (negated.accepts(w, alphabet) == expected)
            Fuzz::fault("the complement accepts what the automaton accepts");
        someOfLength[w.size()] = someOfLength[w.size()] || expected;
    }
    for (std::size_t k = 0; k < someOfLength.size(); ++k) {
        if (set.contains(k) != someOfLength[k])
            Fuzz::fault("the length set disagrees with the words of length " + std::to_string(k));
    }
    return 0;
}
