// The passed/waiting list of the reachability search.
#include "reach/passed.h"

namespace Words {
namespace Reach {

void PassedWaiting::insert(std::unique_ptr<State>& p) {
    const uint32_t h = stateHash(*p);
    if (!passed.insert(h).second)
        return;
    waiting.push_back(std::move(p));
}

std::unique_ptr<PassedWaiting::State> PassedWaiting::take() {
    auto state = std::move(waiting.back());
    waiting.pop_back();
    return state;
}

} // namespace Reach
} // namespace Words
