#ifndef WORDS_REACH_STATE_H
#define WORDS_REACH_STATE_H

// A state of the reachability search and the cursor through which the successor generator reads
// and writes one side of the equation in it.

#include <cstdint>
#include <vector>

#include "hash/Murmur3.h"
#include "reach/store.h"
#include "words/words.h"

namespace Words {
namespace Reach {

template <typename T> struct SearchState {
    using Node = typename ArrayStore<T>::Node;

    uint64_t lhsPos = 0; // current symbol of the left word; its length once read through
    uint64_t lhsSub = 0; // current slot if that symbol is a variable, otherwise 0
    uint64_t rhsPos = 0; // the same for the right word
    uint64_t rhsSub = 0;
    std::vector<Node*> values; // slot array of every variable, by variable index; not owned
};

// MurmurHash3 chained over the two cursors and the node pointers. Equal states hash equally
// because equal slot arrays are one node.
template <typename T> uint32_t stateHash(const SearchState<T>& state) {
    const uint64_t lhs[2] = {state.lhsPos, state.lhsSub};
    const uint64_t rhs[2] = {state.rhsPos, state.rhsSub};
    uint32_t h = MurmurHash3_x86_32(lhs, sizeof(lhs), 1);
    h = MurmurHash3_x86_32(rhs, sizeof(rhs), h);
    return MurmurHash3_x86_32(state.values.data(), state.values.size() * sizeof(state.values[0]),
                              h);
}

// A cursor over one side of the equation inside one state, for a single move.
template <typename T> class WordWrapper {
  public:
    WordWrapper(const Word& word, uint64_t& position, uint64_t& sub, uint64_t bound,
                std::vector<typename ArrayStore<T>::Node*>& values)
        : entry(position < word.characters() ? word[position] : nullptr), word(&word),
          position(&position), sub(&sub), bound(bound), values(&values) {}

    // Writes t into the current slot of the current variable.
    void set(T* t, ArrayStore<T>& store) {
        auto& node = (*values)[entry->getIndex()];
        if (node->entries[*sub] != t)
            node = store.withSlot(node, *sub, t);
    }

    // One slot on within a variable, or one symbol on.
    void increment() {
        if (entry->isVariable() && ++*sub < bound)
            return;
        ++*position;
        *sub = 0;
    }

    // Past the current symbol without writing.
    void leave() {
        ++*position;
        *sub = 0;
    }

    T* entry; // the current symbol, null once the side is read through
    const Word* word;
    uint64_t* position;                                 // the state's position on this side
    uint64_t* sub;                                      // the state's slot index on this side
    uint64_t bound;                                     // slots per variable
    std::vector<typename ArrayStore<T>::Node*>* values; // the state's slot arrays
};

} // namespace Reach
} // namespace Words

#endif
