// Length rows and the letter-count abstraction of a system. Letters that no equation uses are
// merged into one kind: a balance of the merged counts splits into one for each such letter by
// giving all of it to one of them, so merging is exact.

#include "nielsen/lengths.h"

#include <map>

namespace Words {
namespace Nielsen {

Lia::Row atLeast(size_t dims, uint32_t v, int64_t bound) {
    Lia::Row row;
    row.coefficients.assign(dims, 0);
    row.coefficients[v] = 1;
    row.constant = -bound;
    return row;
}

Lia::Row equalTo(size_t dims, uint32_t v, int64_t value) {
    Lia::Row row = atLeast(dims, v, value);
    row.equality = true;
    return row;
}

Lia::Row differenceAtLeast(size_t dims, uint32_t v, uint32_t w, int64_t bound) {
    Lia::Row row;
    row.coefficients.assign(dims, 0);
    row.coefficients[v] = 1;
    row.coefficients[w] = -1;
    row.constant = -bound;
    return row;
}

std::vector<Lia::Row> nonNegative(size_t dims, size_t first) {
    std::vector<Lia::Row> rows;
    for (size_t v = first; v < dims; ++v)
        rows.push_back(atLeast(dims, static_cast<uint32_t>(v), 0));
    return rows;
}

Lia::Set letterBalance(Lia::Library& library, const System& system, uint32_t letters) {
    // The kinds: each letter the system uses, then one for all others if there are any.
    std::map<Symbol, size_t> kindOf;
    for (const auto& e : system.equations)
        for (const Side* side : {&e.lhs, &e.rhs})
            for (Symbol s : *side)
                if (!isVariable(s))
                    kindOf.emplace(s, 0);
    size_t kinds = 0;
    for (auto& entry : kindOf)
        entry.second = kinds++;
    if (kindOf.size() < letters)
        ++kinds;

    const size_t n = system.variables;
    const size_t all = n + n * kinds; // lengths, then the count of kind k in variable v
    auto count = [&](size_t v, size_t k) { return n + v * kinds + k; };
    std::vector<Lia::Row> rows = nonNegative(all);
    for (size_t v = 0; v < n; ++v) {
        Lia::Row sum;
        sum.coefficients.assign(all, 0);
        sum.equality = true;
        sum.coefficients[v] = -1;
        for (size_t k = 0; k < kinds; ++k)
            sum.coefficients[count(v, k)] = 1;
        rows.push_back(std::move(sum));
    }
    for (const auto& e : system.equations)
        for (size_t k = 0; k < kinds; ++k) {
            Lia::Row balance;
            balance.coefficients.assign(all, 0);
            balance.equality = true;
            for (int sign : {1, -1})
                for (Symbol s : sign > 0 ? e.lhs : e.rhs) {
                    if (isVariable(s))
                        balance.coefficients[count(variableOf(s), k)] += sign;
                    else if (kindOf[s] == k)
                        balance.constant += sign;
                }
            rows.push_back(std::move(balance));
        }
    return Lia::Set::fromRows(library, n, rows, all - n);
}

} // namespace Nielsen
} // namespace Words
