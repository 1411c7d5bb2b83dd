// Length sets in their smallest form: the shortest period that repeats the cycle, and the
// lowest threshold from which it repeats.

#include "automata/lengths.h"

#include <algorithm>

namespace Words {
namespace Automata {

LengthSet::LengthSet(std::vector<bool> below, std::uint64_t period, std::vector<bool> cycle)
    : below(std::move(below)), cycle(std::move(cycle)) {
    this->cycle.resize(std::max<std::uint64_t>(period, 1), false);
    normalise();
}

void LengthSet::normalise() {
    std::size_t p = cycle.size();
    for (std::size_t d = 1; d < p; ++d) {
        if (p % d != 0)
            continue;
        bool repeats = true;
        for (std::size_t k = d; k < p && repeats; ++k)
            repeats = cycle[k] == cycle[k - d];
        if (repeats) {
            cycle.resize(d);
            break;
        }
    }
    // Moving the threshold down by one rotates the cycle by one.
    while (!below.empty() && below.back() == cycle.back()) {
        below.pop_back();
        std::rotate(cycle.rbegin(), cycle.rbegin() + 1, cycle.rend());
    }
}

bool LengthSet::contains(std::uint64_t n) const {
    if (n < below.size())
        return below[n];
    return cycle[(n - below.size()) % cycle.size()];
}

bool LengthSet::isEmpty() const {
    return std::find(below.begin(), below.end(), true) == below.end() &&
           std::find(cycle.begin(), cycle.end(), true) == cycle.end();
}

std::vector<Progression> LengthSet::progressions() const {
    std::vector<Progression> out;
    for (std::size_t k = 0; k < below.size();) {
        if (!below[k]) {
            ++k;
            continue;
        }
        std::size_t end = k;
        while (end + 1 < below.size() && below[end + 1])
            ++end;
        out.push_back(end == k ? Progression{k, 0, k} : Progression{k, 1, end});
        k = end + 1;
    }
    std::uint64_t t = below.size();
    if (cycle.size() == 1) {
        if (cycle[0])
            out.push_back({t, 1});
        return out;
    }
    for (std::size_t r = 0; r < cycle.size(); ++r) {
        if (cycle[r])
            out.push_back({t + r, cycle.size()});
    }
    return out;
}

} // namespace Automata
} // namespace Words
