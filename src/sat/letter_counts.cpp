// The letter-count balance of an equation, checked before it is encoded. Under a solution both
// sides hold each letter t equally often, so sum(d_v * |v|_t) = c_t, where d_v is how much more
// often v occurs on the left than on the right, |v|_t the number of t in the value of v, and c_t
// how many more t the right side's terminals hold. Within the iteration's bounds 0 <= |v|_t <=
// the positions of v, so the left sum lies between the sums of the negative and of the positive
// terms at their largest, and it is a multiple of the gcd of the d_v. A letter whose c_t misses
// either leaves no solution within the bounds. The SAT search would find that too, but only by
// refuting every way of filling the positions, which takes exponentially long once the counts
// are large; this takes one pass over the equation.

#include <cstdint>
#include <numeric>

#include "sat/encoding.h"

namespace Words {
namespace Sat {

namespace {

// Products of occurrence counts and bounds, summed over all variables, need more than 64 bits
// to stay exact.
__extension__ typedef __int128 Sum;

} // namespace

bool Encoding::lettersCanBalance(const Side& lhs, const Side& rhs, StreamWrapper& out) const {
    std::map<int, int64_t> occurrences;                              // d_v
    std::vector<int64_t> letters(static_cast<size_t>(sigmaSize), 0); // c_t
    for (IEntry* symbol : lhs) {
        if (symbol->isVariable())
            ++occurrences[variableIndex(symbol)];
        else
            --letters[static_cast<size_t>(terminalIndex(symbol))];
    }
    for (IEntry* symbol : rhs) {
        if (symbol->isVariable())
            --occurrences[variableIndex(symbol)];
        else
            ++letters[static_cast<size_t>(terminalIndex(symbol))];
    }

    Sum lowest = 0;
    Sum highest = 0;
    int64_t divisor = 0;
    for (const auto& entry : occurrences) {
        const int64_t positions = std::max(iteration.maxPadding[entry.first], 0);
        if (entry.second == 0 || positions == 0)
            continue;
        const Sum extreme = static_cast<Sum>(entry.second) * positions;
        (extreme < 0 ? lowest : highest) += extreme;
        divisor = std::gcd(divisor, entry.second);
    }
    for (int t = 0; t < sigmaSize; ++t) {
        const int64_t c = letters[static_cast<size_t>(t)];
        const bool reachable = lowest <= c && c <= highest;
        const bool divisible = divisor == 0 ? c == 0 : c % divisor == 0;
        if (!reachable || !divisible) {
            out << "letter " << index2Terminal[static_cast<size_t>(t)]->getRepr()
                << " cannot balance within the bounds" << '\n';
            return false;
        }
    }
    return true;
}

} // namespace Sat
} // namespace Words
