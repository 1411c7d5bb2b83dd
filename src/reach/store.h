#ifndef WORDS_SOLVERS_REACH_STORE_H
#define WORDS_SOLVERS_REACH_STORE_H

// The interning store of the reachability search. A variable's value in a search state is an array
// of slots; equal arrays are stored once, so states that differ in one variable share the arrays of
// all others and two values are equal exactly when their nodes are the same pointer.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>

#include "hash/Murmur3.h"

namespace Words {
namespace Reach {

// The hash of n slots: MurmurHash3 over the bytes of the pointers, seeded with n. It depends on
// the addresses of the symbols and is only compared within one run.
template <typename T> uint32_t arrayHash(T* const* entries, uint64_t n) {
    return MurmurHash3_x86_32(entries, n * sizeof(T*), static_cast<uint32_t>(n));
}

// Throws OutOfMemoryException unless an array of bound slots can be allocated at all: its byte
// size must not overflow and must fit both the address-space limit and the physical memory.
void checkSlotArraySize(uint64_t bound);

template <typename T> class ArrayStore {
  public:
    // One slot array; immutable once stored.
    struct Node {
        Node(std::unique_ptr<T*[]> entries, uint64_t length)
            : entries(std::move(entries)), length(length) {}

        std::unique_ptr<T*[]> entries; // the slots
        uint64_t length;               // number of slots
    };

    using Hash = uint32_t (*)(T* const*, uint64_t);

    // The hash is a parameter only so that collisions can be provoked.
    explicit ArrayStore(Hash hash = &arrayHash<T>) : hash(hash) {}
    ArrayStore(const ArrayStore&) = delete;
    ArrayStore& operator=(const ArrayStore&) = delete;

    // The node holding an array equal to the given one; stores the array as a new node if there is
    // none, otherwise frees it.
    Node* intern(std::unique_ptr<T*[]> array, uint64_t length) {
        const uint32_t h = hash(array.get(), length);
        auto range = nodes.equal_range(h);
        for (auto it = range.first; it != range.second; ++it) {
            Node* node = it->second.get();
            if (node->length == length &&
                std::equal(array.get(), array.get() + length, node->entries.get()))
                return node;
        }
        auto node = std::make_unique<Node>(std::move(array), length);
        Node* stored = node.get();
        nodes.emplace(h, std::move(node));
        return stored;
    }

    // The node of length undecided slots.
    Node* undecided(uint64_t length) {
        return intern(std::unique_ptr<T*[]>(new T*[length]()), length);
    }

    // The node equal to node with slot s holding t.
    Node* withSlot(const Node* node, uint64_t s, T* t) {
        std::unique_ptr<T*[]> copy(new T*[node->length]);
        std::copy(node->entries.get(), node->entries.get() + node->length, copy.get());
        copy[s] = t;
        return intern(std::move(copy), node->length);
    }

    size_t size() const { return nodes.size(); } // number of distinct arrays stored

  private:
    Hash hash;
    std::multimap<uint32_t, std::unique_ptr<Node>> nodes; // every array, under its hash
};

} // namespace Reach
} // namespace Words

#endif
