#ifndef WORDS_REACH_SUCC_H
#define WORDS_REACH_SUCC_H

// Successor generation of the reachability search: both words of the equation are read left to
// right in lock step, and the letters of a variable are guessed slot by slot when it is met.
// Successors are offered in a fixed order; the search explores the last one accepted first.

#include <cstdint>

#include "reach/passed.h"
#include "reach/state.h"
#include "reach/store.h"
#include "words/words.h"

namespace Words {
namespace Reach {

class SuccGenerator {
  public:
    using State = SearchState<IEntry>;
    using Cursor = WordWrapper<IEntry>;

    SuccGenerator(Context& context, const Word& lhs, const Word& rhs, uint64_t bound,
                  PassedWaiting& passedWaiting);

    // Offers every successor of s to the passed/waiting list; s itself is not changed. At least
    // one word must not be read through in s.
    void step(const State& s);

    State initialState(); // both words unread, every slot undecided
    ArrayStore<IEntry>& getStore() { return store; }

  private:
    // A copy of s changed by moves(left, right), offered to the passed/waiting list.
    template <typename Moves> void offer(const State& s, Moves moves);

    void endLeft(Cursor& left);
    void endRight(Cursor& right);

    Context* context; // the terminals and the empty word
    const Word* lhs;
    const Word* rhs;
    uint64_t bound;               // slots per variable
    ArrayStore<IEntry> store;     // every slot array of the search
    PassedWaiting* passedWaiting; // where successors go
};

} // namespace Reach
} // namespace Words

#endif
