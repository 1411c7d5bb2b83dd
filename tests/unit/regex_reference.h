#ifndef TESTS_UNIT_REGEX_REFERENCE_H
#define TESTS_UNIT_REGEX_REFERENCE_H

// A matcher written straight from the SMT-LIB meaning of each regex operator, for checking the
// automata: for a word, the set of spans (i, j) each node matches, bottom-up. Cubic, so only for
// short words; it shares nothing with the derivatives.

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "automata/syntax.h"

namespace RegexReference {

using Words::Automata::RegexSyntax;
using Spans = std::vector<std::vector<bool>>; // [i][j]: w[i..j) is matched

inline Spans compose(const Spans& a, const Spans& b) {
    std::size_t n = a.size();
    Spans c(n, std::vector<bool>(n, false));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = i; k < n; ++k)
            if (a[i][k])
                for (std::size_t j = k; j < n; ++j)
                    if (b[k][j])
                        c[i][j] = true;
    return c;
}

inline Spans identity(std::size_t n) {
    Spans s(n, std::vector<bool>(n, false));
    for (std::size_t i = 0; i < n; ++i)
        s[i][i] = true;
    return s;
}

inline Spans power(const Spans& a, std::uint64_t low, std::uint64_t high) {
    std::size_t n = a.size();
    Spans result(n, std::vector<bool>(n, false));
    if (low > high)
        return result;
    Spans p = identity(n);
    for (std::uint64_t k = 0; k <= high && k <= low + n + 1; ++k) {
        if (k >= low)
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = i; j < n; ++j)
                    result[i][j] = result[i][j] || p[i][j];
        p = compose(p, a);
    }
    return result;
}

inline bool matches(const RegexSyntax& r, const std::u32string& w) {
    using K = RegexSyntax::Kind;
    std::size_t n = w.size() + 1;
    std::vector<Spans> spans;
    for (const RegexSyntax::Node& node : r.nodes) {
        Spans s(n, std::vector<bool>(n, false));
        auto arg = [&](std::size_t k) -> const Spans& { return spans[node.args[k]]; };
        switch (node.kind) {
        case K::Word:
            for (std::size_t i = 0; i + node.word.size() < n; ++i)
                s[i][i + node.word.size()] = w.compare(i, node.word.size(), node.word) == 0;
            break;
        case K::None:
            break;
        case K::All:
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = i; j < n; ++j)
                    s[i][j] = true;
            break;
        case K::AllChar:
            for (std::size_t i = 0; i + 1 < n; ++i)
                s[i][i + 1] = true;
            break;
        case K::Range:
            if (node.word.size() == 1 && node.upper.size() == 1)
                for (std::size_t i = 0; i + 1 < n; ++i)
                    s[i][i + 1] = node.word[0] <= w[i] && w[i] <= node.upper[0];
            break;
        case K::Concat:
            s = identity(n);
            for (std::size_t k = 0; k < node.args.size(); ++k)
                s = compose(s, arg(k));
            break;
        case K::Union:
        case K::Inter:
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = i; j < n; ++j) {
                    bool v = node.kind == K::Inter;
                    for (std::size_t k = 0; k < node.args.size(); ++k)
                        v = node.kind == K::Inter ? v && arg(k)[i][j] : v || arg(k)[i][j];
                    s[i][j] = v;
                }
            break;
        case K::Diff:
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = i; j < n; ++j) {
                    bool v = arg(0)[i][j];
                    for (std::size_t k = 1; k < node.args.size(); ++k)
                        v = v && !arg(k)[i][j];
                    s[i][j] = v;
                }
            break;
        case K::Star:
            s = power(arg(0), 0, n + 1);
            break;
        case K::Plus:
            s = power(arg(0), 1, n + 1);
            break;
        case K::Opt:
            s = power(arg(0), 0, 1);
            break;
        case K::Loop:
            s = power(arg(0), node.low, node.high);
            break;
        case K::Power:
            s = power(arg(0), node.low, node.low);
            break;
        case K::Comp:
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = i; j < n; ++j)
                    s[i][j] = !arg(0)[i][j];
            break;
        }
        spans.push_back(std::move(s));
    }
    return spans.back()[0][n - 1];
}

// A random regex over the letters given, every operator included, with a few empty ranges and
// ranges over all of Unicode among the leaves.
inline RegexSyntax randomRegex(std::mt19937& random, const std::u32string& letters, int depth) {
    using K = RegexSyntax::Kind;
    RegexSyntax r;
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    auto letter = [&] {
        return letters[static_cast<std::size_t>(pick(0, int(letters.size()) - 1))];
    };
    std::function<std::uint32_t(int)> grow = [&](int d) -> std::uint32_t {
        if (d == 0 || pick(0, 4) == 0) {
            switch (pick(0, 7)) {
            case 0: {
                std::u32string w;
                for (int k = pick(0, 2); k > 0; --k)
                    w += letter();
                return r.word(w);
            }
            case 1:
                return r.add(pick(0, 1) ? K::None : K::All);
            case 2:
                return r.add(K::AllChar);
            case 3:
            case 4: {
                RegexSyntax::Node n;
                n.kind = K::Range;
                int shape = pick(0, 5);
                n.word = std::u32string(1, shape == 5 ? char32_t(0) : letter());
                n.upper = std::u32string(1, shape == 5 ? char32_t(0x2FFFF) : letter());
                if (shape == 4)
                    n.upper += letter(); // not one character: empty
                return r.add(n);
            }
            default:
                return r.word(std::u32string(1, letter()));
            }
        }
        switch (pick(0, 10)) {
        case 0:
        case 1:
            return r.add(K::Concat, {grow(d - 1), grow(d - 1)});
        case 2:
            return r.add(K::Union, {grow(d - 1), grow(d - 1), grow(d - 1)});
        case 3:
            return r.add(K::Inter, {grow(d - 1), grow(d - 1)});
        case 4:
            return r.add(K::Star, {grow(d - 1)});
        case 5:
            return r.add(pick(0, 1) ? K::Plus : K::Opt, {grow(d - 1)});
        case 6: {
            RegexSyntax::Node n;
            n.kind = pick(0, 1) ? K::Loop : K::Power;
            n.args = {grow(d - 1)};
            n.low = static_cast<std::uint64_t>(pick(0, 3));
            n.high = static_cast<std::uint64_t>(pick(0, 4));
            return r.add(n);
        }
        case 7:
        case 8:
            return r.add(K::Comp, {grow(d - 1)});
        case 9:
            return r.add(K::Diff, {grow(d - 1), grow(d - 1), grow(d - 1)});
        default:
            return r.add(K::Union, {grow(d - 1), grow(d - 1)});
        }
    };
    grow(depth);
    return r;
}

// Every word over letters of length at most n.
inline std::vector<std::u32string> allWords(const std::u32string& letters, std::size_t n) {
    std::vector<std::u32string> out{U""};
    for (std::size_t k = 0; k < out.size(); ++k) {
        if (out[k].size() == n)
            continue;
        for (char32_t c : letters)
            out.push_back(out[k] + c);
    }
    return out;
}

} // namespace RegexReference

#endif
