// str.contains, str.indexof, str.replace and str.replace_all, where a finite exact reduction
// exists:
//   contains(s, "")  ->  true, and replace(s, "", u) -> u s: the empty word occurs first at 0.
//   contains(w, t) with w a ground word  ->  t = f1 or ... or t = fm over the distinct factors
//       f of w: exact in either polarity, as these are all the words w contains.
//   contains(s, t) occurring only positively  ->  s = A t B with A, B fresh: it implies
//       contains(s, t), and A, B can be chosen to make it true whenever contains(s, t) holds.
// Everything else here needs "t does not occur in x" (a negated contains, or the first
// occurrence of indexof and replace), which is no finite formula over equations and lengths
// when x is not bounded: refused.

#include <set>

#include "reduce/builder.h"

namespace Words {
namespace Reduce {

namespace {

// More factors than this make a disjunction too large to be worth it.
constexpr std::size_t mostFactors = 256;

} // namespace

TermId reduceSearch(Builder& b, Op op, const std::vector<TermId>& args, bool positive) {
    std::u32string pattern, haystack;
    bool patternKnown = b.groundWord(args[1], pattern);
    if (op == Op::Contains) {
        if (patternKnown && pattern.empty())
            return b.truth(true);
        if (b.groundWord(args[0], haystack)) {
            std::set<std::u32string> factors;
            for (std::size_t i = 0; i <= haystack.size() && factors.size() <= mostFactors; ++i)
                for (std::size_t j = i; j <= haystack.size(); ++j)
                    factors.insert(haystack.substr(i, j - i));
            if (factors.size() <= mostFactors) {
                std::vector<TermId> choices;
                for (const std::u32string& f : factors)
                    choices.push_back(b.equal(args[1], b.word(f)));
                return b.any(choices);
            }
        }
        if (positive)
            return b.equal(args[0], b.concat({b.freshString(), args[1], b.freshString()}));
        throw Smtlib::ScriptError::outside(b.where, "a negated str.contains");
    }
    if (op == Op::Replace && patternKnown && pattern.empty())
        return b.concat({args[2], args[0]});
    throw Smtlib::ScriptError::outside(b.where, Smtlib::stringFunctionName(op));
}

} // namespace Reduce
} // namespace Words
