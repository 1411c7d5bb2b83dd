// The functions between strings and numbers, where a finite exact reduction exists:
//   is_digit(s)  ->  s = "0" or ... or s = "9": exactly the words of one ASCII digit.
// str.to_int and str.from_int link a word to a number, which is no finite formula over equations
// and lengths (a numeral may have any length), so unless their arguments are ground, which the
// pass evaluates, they are refused. The codes of letters are in codes.cpp.

#include "reduce/builder.h"

namespace Words {
namespace Reduce {

TermId reduceNumber(Builder& b, Op op, const std::vector<TermId>& args) {
    if (op == Op::IsDigit) {
        std::vector<TermId> digits;
        for (char32_t d = U'0'; d <= U'9'; ++d)
            digits.push_back(b.equal(args[0], b.word(std::u32string(1, d))));
        return b.any(digits);
    }
    throw Smtlib::ScriptError::outside(b.where, Smtlib::stringFunctionName(op));
}

} // namespace Reduce
} // namespace Words
