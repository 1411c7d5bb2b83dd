// str.at, str.substr, str.prefixof and str.suffixof, each by the graph of a total function.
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

#include "reduce/builder.h"

namespace Words {
namespace Reduce {

TermId reducePosition(Builder& b, Op op, const std::vector<TermId>& args) {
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
