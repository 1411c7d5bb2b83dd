// Bound sharpening lowers the number of letter positions of variables from the length equation
// sum(d_w * |w|) = C of each word equation. For a variable v with coefficient a, giving every
// variable whose coefficient has the sign opposite to a its largest length and the others length
// 0 bounds a * |v| by b, so |v| <= b / a. Every solution within the current bounds obeys this, so
// lowering a bound loses none of them; smaller bounds mean fewer positions, literals and states.

#include "sat/encoding.h"

namespace Words {
namespace Sat {

void Encoding::sharpenBounds(const Side& lhs, const Side& rhs, StreamWrapper& out) {
    std::map<int, int> coefficients;
    int constant = 0;
    getCoefficients(lhs, rhs, coefficients, constant);

    if (out.enabled()) {
        out << "Got equation " << '\n';
        for (const auto& entry : coefficients)
            out << entry.second << " * " << index2Varible[entry.first]->getRepr() << " ";
        out << "= " << constant << '\n';
    }

    for (const auto& entry : coefficients) {
        const int a = entry.second;
        if (a == 0)
            continue;
        int b = constant;
        for (const auto& other : coefficients) {
            const int d = other.second;
            if ((a < 0) != (d < 0))
                b -= d * iteration.maxPadding[other.first];
        }
        const int quotient = b / a;
        out << "c Can infer bound " << index2Varible[entry.first]->getRepr() << " <= " << b << "/"
            << a << " = " << quotient << '\n';
        int& bound = iteration.maxPadding[entry.first];
        if (quotient < bound)
            bound = quotient;
    }
}

} // namespace Sat
} // namespace Words
