// The moves of the reachability search over the two sides of the first equation.
#include "reach/succ.h"

#include <memory>

namespace Words {
namespace Reach {

SuccGenerator::SuccGenerator(Context& context, const Word& lhs, const Word& rhs, uint64_t bound,
                             PassedWaiting& passedWaiting)
    : context(&context), lhs(&lhs), rhs(&rhs), bound(bound), passedWaiting(&passedWaiting) {}

SuccGenerator::State SuccGenerator::initialState() {
    State state;
    state.values.assign(context->nbVars(), store.undecided(bound));
    return state;
}

template <typename Moves> void SuccGenerator::offer(const State& s, Moves moves) {
    auto next = std::make_unique<State>(s);
    Cursor left(*lhs, next->lhsPos, next->lhsSub, bound, next->values);
    Cursor right(*rhs, next->rhsPos, next->rhsSub, bound, next->values);
    moves(left, right);
    passedWaiting->insert(next);
}

void SuccGenerator::endLeft(Cursor& left) {
    left.set(context->getEpsilon(), store);
    left.leave();
}

void SuccGenerator::endRight(Cursor& right) {
    right.set(context->getEpsilon(), store);
    right.leave();
}

namespace {

IEntry* symbolAt(const Word& word, uint64_t pos) {
    return pos < word.characters() ? word[pos] : nullptr;
}

// The slot sub of var; a variable whose slots are used up (or that has none) has ended.
IEntry* slotAt(const SuccGenerator::State& s, IEntry* var, uint64_t sub, IEntry* eps) {
    const auto* node = s.values[var->getIndex()];
    return sub < node->length ? node->entries[sub] : eps;
}

} // namespace

void SuccGenerator::step(const State& s) {
    IEntry* const eps = context->getEpsilon();
    IEntry* const u = symbolAt(*lhs, s.lhsPos);
    IEntry* const w = symbolAt(*rhs, s.rhsPos);
    // Current slots, meaningful only where the symbol is a variable.
    IEntry* const a = u && u->isVariable() ? slotAt(s, u, s.lhsSub, eps) : nullptr;
    IEntry* const b = w && w->isVariable() ? slotAt(s, w, s.rhsSub, eps) : nullptr;

    auto leaveLeft = [](Cursor& left, Cursor&) { left.leave(); };
    auto leaveRight = [](Cursor&, Cursor& right) { right.leave(); };
    auto advanceBoth = [](Cursor& left, Cursor& right) {
        left.increment();
        right.increment();
    };
    auto endL = [this](Cursor& left, Cursor&) { endLeft(left); };
    auto endR = [this](Cursor&, Cursor& right) { endRight(right); };

    if (!u) {
        if (w->isVariable() && (!b || b == eps))
            offer(s, leaveRight);
        return;
    }
    if (!w) {
        if (u->isVariable() && (!a || a == eps))
            offer(s, leaveLeft);
        return;
    }
    if (u->isTerminal() && w->isTerminal()) {
        if (u == w)
            offer(s, advanceBoth);
        return;
    }
    if (u->isVariable() && a == eps) {
        offer(s, leaveLeft);
        return;
    }
    if (w->isVariable() && b == eps) {
        offer(s, leaveRight);
        return;
    }

    if (u->isVariable() && w->isVariable()) {
        if (!a && !b) {
            for (IEntry* t : context->getTerminalAlphabet()) {
                if (t == eps) {
                    offer(s, endL);
                    offer(s, endR);
                    continue;
                }
                offer(s, [this, t](Cursor& left, Cursor& right) {
                    left.set(t, store);
                    right.set(t, store);
                    left.increment();
                    right.increment();
                });
            }
        } else if (!a) {
            offer(s, [this, b](Cursor& left, Cursor& right) {
                left.set(b, store);
                left.increment();
                right.increment();
            });
            offer(s, endL);
        } else if (!b) {
            offer(s, [this, a](Cursor& left, Cursor& right) {
                right.set(a, store);
                left.increment();
                right.increment();
            });
            offer(s, endR);
        } else if (a == b) {
            offer(s, advanceBoth);
        }
        return;
    }

    if (u->isTerminal()) {
        if (b) {
            if (b == u)
                offer(s, advanceBoth);
            return;
        }
        offer(s, [this, u](Cursor& left, Cursor& right) {
            right.set(u, store);
            left.increment();
            right.increment();
        });
        offer(s, endR);
        return;
    }

    if (a) {
        if (a == w)
            offer(s, advanceBoth);
        return;
    }
    offer(s, [this, w](Cursor& left, Cursor& right) {
        left.set(w, store);
        left.increment();
        right.increment();
    });
    offer(s, endL);
}

} // namespace Reach
} // namespace Words
