#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

#include "reach/passed.h"
#include "reach/state.h"
#include "reach/store.h"
#include "words/words.h"

using namespace Words;
using namespace Words::Reach;

namespace {

using Store = ArrayStore<IEntry>;
using Node = Store::Node;
using State = SearchState<IEntry>;

std::unique_ptr<IEntry* []> array(std::initializer_list<IEntry*> slots) {
    std::unique_ptr<IEntry*[]> result(new IEntry*[slots.size()]);
    std::copy(slots.begin(), slots.end(), result.get());
    return result;
}

// The store only compares and hashes slot pointers, so made-up addresses serve as symbols. Both
// halves of the address vary: over the low half alone the hash of one slot is a bijection.
IEntry* fakeSymbol(uint64_t n) {
    return reinterpret_cast<IEntry*>(static_cast<uintptr_t>(n * 0x9E3779B97F4A7C15ull & ~7ull));
}

// Two different one-slot arrays with the same array hash, found by the birthday paradox.
std::pair<IEntry*, IEntry*> collidingSlots() {
    std::unordered_map<uint32_t, IEntry*> seen;
    for (uint64_t n = 1;; ++n) {
        IEntry* slot = fakeSymbol(n);
        auto [it, fresh] = seen.emplace(arrayHash<IEntry>(&slot, 1), slot);
        if (!fresh)
            return {it->second, slot};
    }
}

// Two variables X and Y over the terminals a and b, with a state whose slot arrays are all
// undecided.
struct Fixture {
    Fixture() {
        X = ctx.addVariable('X');
        Y = ctx.addVariable('Y');
        a = ctx.addTerminal('a');
        b = ctx.addTerminal('b');
        WordBuilder(ctx, word) << 'X' << 'a' << 'Y';
        state.values.assign(2, store.undecided(bound));
    }
    WordWrapper<IEntry> cursor(State& s, uint64_t pos, uint64_t sub) {
        s.lhsPos = pos;
        s.lhsSub = sub;
        return WordWrapper<IEntry>(word, s.lhsPos, s.lhsSub, bound, s.values);
    }

    const uint64_t bound = 2;
    Context ctx;
    IEntry *X, *Y, *a, *b;
    Word word; // XaY
    Store store;
    State state;
};

} // namespace

TEST(ArrayStore, EqualArraysShareOneNode) {
    Store store;
    IEntry* s1 = fakeSymbol(1);
    IEntry* s2 = fakeSymbol(2);
    Node* first = store.intern(array({s1, s2}), 2);
    EXPECT_EQ(store.intern(array({s1, s2}), 2), first);
    EXPECT_NE(store.intern(array({s2, s1}), 2), first);
    EXPECT_NE(store.intern(array({s1}), 1), first);
    EXPECT_EQ(store.size(), 3u);
    EXPECT_EQ(store.undecided(2), store.intern(array({nullptr, nullptr}), 2));
}

TEST(ArrayStore, ArraysWithTheSameHashAreKeptApart) {
    auto [p, q] = collidingSlots();
    ASSERT_NE(p, q);
    ASSERT_EQ(arrayHash<IEntry>(&p, 1), arrayHash<IEntry>(&q, 1));

    Store store;
    Node* np = store.intern(array({p}), 1);
    Node* nq = store.intern(array({q}), 1);
    EXPECT_NE(np, nq);
    EXPECT_EQ(nq->entries[0], q);
    EXPECT_EQ(store.intern(array({p}), 1), np);
    EXPECT_EQ(store.intern(array({q}), 1), nq);
    EXPECT_EQ(store.size(), 2u);
}

TEST(ArrayStore, ArraysOfDifferentLengthWithTheSameHashAreKeptApart) {
    Store store([](IEntry* const*, uint64_t) -> uint32_t { return 7; });
    Node* empty = store.undecided(0);
    Node* one = store.undecided(1);
    Node* two = store.undecided(2);
    EXPECT_NE(empty, one);
    EXPECT_NE(one, two);
    EXPECT_EQ(store.undecided(1), one);
    EXPECT_EQ(store.undecided(0), empty);
}

TEST(WordWrapper, SetCopiesOnWriteAndInterns) {
    Fixture f;
    Node* undecided = f.state.values[0];
    const size_t stored = f.store.size();

    State s = f.state;
    auto x = f.cursor(s, 0, 1);
    x.set(f.a, f.store);
    EXPECT_NE(s.values[0], undecided);
    EXPECT_EQ(s.values[0]->entries[0], nullptr);
    EXPECT_EQ(s.values[0]->entries[1], f.a);
    EXPECT_EQ(s.values[1], undecided) << "Y shares the array X had";
    EXPECT_EQ(undecided->entries[1], nullptr) << "stored arrays never change";

    Node* written = s.values[0];
    const size_t afterWrite = f.store.size();
    EXPECT_EQ(afterWrite, stored + 1);
    x.set(f.a, f.store);
    EXPECT_EQ(s.values[0], written) << "writing the symbol a slot holds changes nothing";
    EXPECT_EQ(f.store.size(), afterWrite);
}

TEST(WordWrapper, WritesInAnyOrderReachTheSameState) {
    Fixture f;
    State first = f.state;
    f.cursor(first, 0, 0).set(f.a, f.store);
    f.cursor(first, 0, 1).set(f.b, f.store);
    State second = f.state;
    f.cursor(second, 0, 1).set(f.b, f.store);
    f.cursor(second, 0, 0).set(f.a, f.store);
    first.lhsPos = second.lhsPos = 0;
    first.lhsSub = second.lhsSub = 0;

    EXPECT_EQ(first.values, second.values);
    EXPECT_EQ(stateHash(first), stateHash(second));

    PassedWaiting pw;
    auto p = std::make_unique<State>(first);
    auto q = std::make_unique<State>(second);
    pw.insert(p);
    pw.insert(q);
    EXPECT_EQ(p, nullptr) << "an accepted state moves into the list";
    ASSERT_NE(q, nullptr) << "a refused state stays with the caller";
    EXPECT_EQ(q->values, second.values);
    EXPECT_EQ(pw.size(), 1u);
}

TEST(WordWrapper, IncrementMovesBySlotWithinAVariableAndBySymbolOtherwise) {
    struct Case {
        uint64_t pos, sub;         // cursor on XaY before
        uint64_t wantPos, wantSub; // after
    } cases[] = {
        {0, 0, 0, 1}, // X, slot 0 of 2: next slot
        {0, 1, 1, 0}, // X, last slot: on to a
        {1, 0, 2, 0}, // the terminal a: on to Y
        {2, 1, 3, 0}, // Y, last slot: past the word
    };
    Fixture f;
    for (const auto& c : cases) {
        State s = f.state;
        f.cursor(s, c.pos, c.sub).increment();
        EXPECT_EQ(s.lhsPos, c.wantPos) << "from " << c.pos << ":" << c.sub;
        EXPECT_EQ(s.lhsSub, c.wantSub) << "from " << c.pos << ":" << c.sub;
    }
}

TEST(WordWrapper, ReadsTheSymbolAtItsPosition) {
    Fixture f;
    State s = f.state;
    EXPECT_EQ(f.cursor(s, 0, 0).entry, f.X);
    EXPECT_EQ(f.cursor(s, 1, 0).entry, f.a);
    EXPECT_EQ(f.cursor(s, 3, 0).entry, nullptr);
}

TEST(PassedWaiting, StatesAreTakenLastInFirstOutAndNeverAcceptedTwice) {
    Fixture f;
    PassedWaiting pw;
    for (uint64_t pos : {0, 1, 2}) {
        auto p = std::make_unique<State>(f.state);
        p->rhsPos = pos;
        pw.insert(p);
    }
    ASSERT_EQ(pw.size(), 3u);
    EXPECT_EQ(pw.take()->rhsPos, 2u);

    // Taken states stay passed.
    auto again = std::make_unique<State>(f.state);
    again->rhsPos = 2;
    pw.insert(again);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(pw.size(), 2u);
    EXPECT_EQ(pw.take()->rhsPos, 1u);
    EXPECT_EQ(pw.take()->rhsPos, 0u);
    EXPECT_TRUE(pw.empty());
}

TEST(PassedWaiting, CursorsOfEitherSideAndSlotIndexesMakeStatesDifferent) {
    Fixture f;
    PassedWaiting pw;
    uint64_t State::*counters[] = {&State::lhsPos, &State::lhsSub, &State::rhsPos, &State::rhsSub};
    for (auto counter : counters) {
        auto p = std::make_unique<State>(f.state);
        (*p).*counter = 1;
        pw.insert(p);
        EXPECT_EQ(p, nullptr);
    }
    auto other = std::make_unique<State>(f.state);
    f.cursor(*other, 0, 0).set(f.a, f.store);
    other->lhsPos = 0;
    pw.insert(other);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(pw.size(), 5u);
}
