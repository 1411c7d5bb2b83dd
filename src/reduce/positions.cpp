// str.at, str.substr, str.prefixof, str.suffixof and cvc5's str.update, each by the graph of a
// total function.
//
//   k = substr(s, i, n):  if 0 <= i < |s| and 0 < n:  s = P k S, |P| = i,
//                                                     |k| = n or (|k| < n and S = "")
//                         else                        k = ""
// Exact: with i in range, s = P k S and |P| = i fix P as the first i letters; |k| = n leaves
// one k when |s| - i >= n, and |k| < n with S = "" leaves k the rest of s when |s| - i < n, while
// each case excludes the other (|k| = n <= |s| - i, or |k| = |s| - i < n). That is the factor
// of length min(n, |s| - i), SMT-LIB's value; out of range, both are "". str.at is n = 1.
//
//   prefixof(p, s)  ->  |p| <= |s| and p = k,  with  if |p| <= |s|: s = k S, |k| = |p|
//                                                    else         k = ""
// k is the prefix of s of length |p| when there is one, so p = k says p is a prefix; the
// definition has one solution in k and S, and it holds in either polarity. suffixof mirrors it
// with s = S k.
//
//   k = update(s, i, t)  ->  if 0 <= i < |s|:  s = P M S, |P| = i, t = T U, |T| = |M|,
//                                               k = P T S, U = "" or S = ""
//                            else            k = s
// cvc5's meaning: t written over s from i, cut where s ends. Exact: P is the first i letters of
// s; U = "" makes |M| = |t| <= |s| - i, S = "" makes |M| = |s| - i <= |t|, and when both hold
// the two agree, so |M| = min(|t|, |s| - i) and T is the prefix of t of that length: one k.
//
// At constant positions of a string constant s, str.at and str.substr read shared letters
// instead: r_0 = s and, for each j,  r_j = c_j r_(j+1),  |c_j| <= 1,  |c_j| = 1 or |r_(j+1)| = 0.
// Exact: by induction r_j is s without its first j letters ("" once j >= |s|). When r_j is not
// empty, |c_j| = 0 would make |r_(j+1)| = |r_j| > 0 and 0 at once, so c_j is the letter s[j] and
// r_(j+1) what follows; when r_j is empty, so are c_j and r_(j+1). Hence c_j = str.at(s, j), and
// for i >= 0, n > 0, str.substr(s, i, n) = c_i ··· c_(i+n-1): the letters from i that exist, up
// to n of them, as SMT-LIB defines it; with i < 0 or n <= 0 it is "".

#include "reduce/builder.h"

#include <optional>

namespace Words {
namespace Reduce {

namespace {

// Positions this far into a word are read through shared letters; beyond, by their own factors.
constexpr std::int64_t lettersRead = 64;

// The constant value of an integer term, when it is a numeral within the letters read.
std::optional<std::int64_t> smallNumber(const Builder& b, TermId t) {
    const Smtlib::Term& term = b.terms()[t];
    if (term.op == Op::Numeral) {
        const BigInt& v = b.terms().value(t);
        if (v <= lettersRead)
            return v < 0 ? -1 : static_cast<std::int64_t>(v);
    } else if (term.op == Op::Negate && term.count == 1 &&
               b.terms()[b.terms().args(t)[0]].op == Op::Numeral) {
        return b.terms().value(b.terms().args(t)[0]) == 0 ? 0 : -1;
    }
    return std::nullopt;
}

// c_0 ··· c_(count-1) of s, made as far as needed.
const std::vector<TermId>& lettersOf(Builder& b, TermId s, std::size_t count) {
    const std::uint32_t index = b.terms()[s].payload;
    std::vector<TermId>& letters = b.letters[index];
    auto rest = b.restAfterLetters.emplace(index, s).first;
    TermId one = b.number(1), zero = b.number(0);
    while (letters.size() < count) {
        TermId c = b.freshString(), next = b.freshString();
        b.define(b.all({b.equal(rest->second, b.concat({c, next})), b.lessEqual(b.length(c), one),
                        b.any({b.equal(b.length(c), one), b.equal(b.length(next), zero)})}));
        b.result().lettersAt.push_back({index, letters.size(), b.terms()[c].payload});
        letters.push_back(c);
        rest->second = next;
    }
    return letters;
}

} // namespace

TermId reducePosition(Builder& b, Op op, const std::vector<TermId>& args) {
    if ((op == Op::At || op == Op::Substr) && b.terms()[args[0]].op == Op::StringConstant) {
        std::optional<std::int64_t> i = smallNumber(b, args[1]);
        std::optional<std::int64_t> n = op == Op::At ? 1 : smallNumber(b, args[2]);
        if (i && n && (*i < 0 || *n <= 0))
            return b.word(U"");
        if (i && n && *i + *n <= lettersRead) {
            const std::vector<TermId>& letters =
                lettersOf(b, args[0], static_cast<std::size_t>(*i + *n));
            std::vector<TermId> parts(letters.begin() + *i, letters.begin() + *i + *n);
            return parts.size() == 1 ? parts[0] : b.concat(parts);
        }
    }
    if (op == Op::At || op == Op::Substr) {
        TermId s = args[0], i = args[1];
        TermId n = op == Op::At ? b.number(1) : args[2];
        TermId k = b.freshString(), before = b.freshString(), after = b.freshString();
        TermId zero = b.number(0);
        TermId inRange = b.all({b.lessEqual(zero, i), b.less(i, b.length(s)), b.less(zero, n)});
        TermId lengthOfK = b.any({b.equal(b.length(k), n),
                                  b.all({b.less(b.length(k), n), b.equal(after, b.word(U""))})});
        TermId inside = b.all(
            {b.equal(s, b.concat({before, k, after})), b.equal(b.length(before), i), lengthOfK});
        b.define(b.ifThenElse(inRange, inside, b.equal(k, b.word(U""))));
        return k;
    }
    if (op == Op::Update) {
        TermId s = args[0], i = args[1], t = args[2];
        TermId k = b.freshString(), before = b.freshString(), covered = b.freshString(),
               after = b.freshString(), written = b.freshString(), unused = b.freshString();
        TermId empty = b.word(U"");
        TermId inRange = b.all({b.lessEqual(b.number(0), i), b.less(i, b.length(s))});
        TermId inside = b.all(
            {b.equal(s, b.concat({before, covered, after})), b.equal(b.length(before), i),
             b.equal(t, b.concat({written, unused})), b.equal(b.length(written), b.length(covered)),
             b.equal(k, b.concat({before, written, after})),
             b.any({b.equal(unused, empty), b.equal(after, empty)})});
        b.define(b.ifThenElse(inRange, inside, b.equal(k, s)));
        return k;
    }
    TermId p = args[0], s = args[1];
    TermId k = b.freshString(), rest = b.freshString();
    TermId fits = b.lessEqual(b.length(p), b.length(s));
    TermId split = op == Op::PrefixOf ? b.concat({k, rest}) : b.concat({rest, k});
    b.define(b.ifThenElse(fits, b.all({b.equal(s, split), b.equal(b.length(k), b.length(p))}),
                          b.equal(k, b.word(U""))));
    return b.all({fits, b.equal(p, k)});
}

} // namespace Reduce
} // namespace Words
