#ifndef WORDS_REACH_PASSED_H
#define WORDS_REACH_PASSED_H

// The passed/waiting list of the reachability search. States are recognised by their 32-bit hash
// alone: a collision counts as seen, which costs completeness, never soundness, since the search
// only ever claims a solution it has in hand.

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "reach/state.h"

namespace Words {
namespace Reach {

class PassedWaiting {
  public:
    using State = SearchState<IEntry>;

    // Accepts the state unless its hash was seen before; an accepted state is moved out of p,
    // a refused one stays with the caller.
    void insert(std::unique_ptr<State>& p);

    bool empty() const { return waiting.empty(); }
    size_t size() const { return waiting.size(); } // states waiting
    std::unique_ptr<State> take();                 // the last state accepted, depth first

    std::set<uint32_t> passed;                   // hash of every state ever accepted
    std::vector<std::unique_ptr<State>> waiting; // accepted and not yet explored; a stack
};

} // namespace Reach
} // namespace Words

#endif
