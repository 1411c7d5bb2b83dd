#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "reach/passed.h"
#include "reach/succ.h"
#include "words/words.h"

using namespace Words;
using namespace Words::Reach;

namespace {

using State = SuccGenerator::State;

// One equation over the variables X, Y and the terminals a, b (in this order), with the search's
// generator and passed/waiting list.
struct Search {
    Search(const char* left, const char* right, uint64_t bound) : bound(bound) {
        ctx.addVariable('X');
        ctx.addVariable('Y');
        ctx.addTerminal('a');
        ctx.addTerminal('b');
        WordBuilder lb(ctx, lhs);
        for (const char* c = left; *c; ++c)
            lb << *c;
        WordBuilder rb(ctx, rhs);
        for (const char* c = right; *c; ++c)
            rb << *c;
        generator = std::make_unique<SuccGenerator>(ctx, lhs, rhs, bound, pw);
    }

    // The cursors and the slots of a state, e.g. "L0:1 R1:0 X[a.] Y[_.]" ('.' is undecided).
    std::string describe(const State& s) const {
        std::string text = "L" + std::to_string(s.lhsPos) + ":" + std::to_string(s.lhsSub) + " R" +
                           std::to_string(s.rhsPos) + ":" + std::to_string(s.rhsSub);
        for (Variable* var : ctx.getVariableAlphabet()) {
            text += std::string(" ") + var->getRepr() + "[";
            const auto* node = s.values[var->getIndex()];
            for (uint64_t i = 0; i < node->length; ++i)
                text += node->entries[i] ? node->entries[i]->getRepr() : std::string(".");
            text += "]";
        }
        return text;
    }

    // The state written as describe() writes it.
    State parse(const std::string& text) {
        unsigned long lp, ls, rp, rs;
        char x[16] = "", y[16] = "";
        if (std::sscanf(text.c_str(), "L%lu:%lu R%lu:%lu X[%15[^]]] Y[%15[^]]]", &lp, &ls, &rp, &rs,
                        x, y) != 6)
            throw std::invalid_argument("not a state: " + text);
        State s = generator->initialState();
        const char* slots[] = {x, y};
        Word xy;
        WordBuilder(ctx, xy) << 'X' << 'Y';
        for (uint64_t v = 0; v < 2; ++v) {
            for (uint64_t i = 0; slots[v][i]; ++i) {
                if (slots[v][i] == '.')
                    continue;
                s.lhsPos = v;
                s.lhsSub = i;
                WordWrapper<IEntry>(xy, s.lhsPos, s.lhsSub, bound, s.values)
                    .set(ctx.findSymbol(slots[v][i]), generator->getStore());
            }
        }
        s.lhsPos = lp;
        s.lhsSub = ls;
        s.rhsPos = rp;
        s.rhsSub = rs;
        return s;
    }

    // Descriptions of the states waiting, in the order they were offered.
    std::vector<std::string> waiting() const {
        std::vector<std::string> result;
        for (const auto& s : pw.waiting)
            result.push_back(describe(*s));
        return result;
    }

    // Steps the search depth first to the end and returns the states taken, in order.
    std::vector<std::string> run() {
        std::vector<std::string> taken;
        auto initial = std::make_unique<State>(generator->initialState());
        pw.insert(initial);
        while (!pw.empty()) {
            auto s = pw.take();
            taken.push_back(describe(*s));
            if (s->lhsPos >= lhs.characters() && s->rhsPos >= rhs.characters())
                break;
            generator->step(*s);
        }
        return taken;
    }

    uint64_t bound;
    Context ctx;
    Word lhs, rhs;
    PassedWaiting pw;
    std::unique_ptr<SuccGenerator> generator;
};

using Strings = std::vector<std::string>;

} // namespace

TEST(SuccGenerator, TwoUndecidedVariablesEndFirstThenTryEveryTerminalInOrder) {
    Search search("X", "Y", 2);
    State s = search.parse("L0:0 R0:0 X[..] Y[..]");
    search.generator->step(s);
    EXPECT_EQ(search.waiting(), (Strings{
                                    "L1:0 R0:0 X[_.] Y[..]", // end left
                                    "L0:0 R1:0 X[..] Y[_.]", // end right
                                    "L0:1 R0:1 X[a.] Y[a.]", // both a
                                    "L0:1 R0:1 X[b.] Y[b.]", // both b
                                }));
    EXPECT_EQ(search.describe(s), "L0:0 R0:0 X[..] Y[..]") << "the state stepped is unchanged";
}

TEST(SuccGenerator, SuccessorsOfEachCase) {
    struct Case {
        const char *lhs, *rhs;
        const char* state;
        Strings successors;
    };
    // Bound 2 throughout; every state names its cursors and slots.
    const Case cases[] = {
        // The left word is read through: only an undecided or ended variable may be left.
        {"a", "X", "L1:0 R0:1 X[..] Y[..]", {"L1:0 R1:0 X[..] Y[..]"}},
        {"a", "X", "L1:0 R0:1 X[._] Y[..]", {"L1:0 R1:0 X[._] Y[..]"}},
        {"a", "X", "L1:0 R0:1 X[.a] Y[..]", {}},
        {"a", "Xa", "L1:0 R1:0 X[..] Y[..]", {}},
        // The right word is read through.
        {"X", "a", "L0:1 R1:0 X[a.] Y[..]", {"L1:0 R1:0 X[a.] Y[..]"}},
        {"X", "a", "L0:0 R1:0 X[b.] Y[..]", {}},
        // Two terminals.
        {"ab", "ab", "L1:0 R1:0 X[..] Y[..]", {"L2:0 R2:0 X[..] Y[..]"}},
        {"ab", "aa", "L1:0 R1:0 X[..] Y[..]", {}},
        // A variable whose value has ended is left, on either side.
        {"XX", "aY", "L1:0 R1:0 X[_.] Y[..]", {"L2:0 R1:0 X[_.] Y[..]"}},
        {"aY", "XX", "L1:0 R1:0 X[_.] Y[..]", {"L1:0 R2:0 X[_.] Y[..]"}},
        // Two variables, one slot decided: copy it, or end the undecided one.
        {"X", "Y", "L0:0 R0:1 X[..] Y[ba]", {"L0:1 R1:0 X[a.] Y[ba]", "L1:0 R0:1 X[_.] Y[ba]"}},
        {"X", "Y", "L0:1 R0:0 X[ab] Y[..]", {"L1:0 R0:1 X[ab] Y[b.]", "L0:1 R1:0 X[ab] Y[_.]"}},
        // Two variables, both slots decided.
        {"X", "Y", "L0:0 R0:0 X[a.] Y[a.]", {"L0:1 R0:1 X[a.] Y[a.]"}},
        {"X", "Y", "L0:0 R0:0 X[a.] Y[b.]", {}},
        // A terminal against a variable: a decided slot must match, an undecided one is written
        // or the variable ends.
        {"a", "X", "L0:0 R0:0 X[a.] Y[..]", {"L1:0 R0:1 X[a.] Y[..]"}},
        {"a", "X", "L0:0 R0:0 X[b.] Y[..]", {}},
        {"a", "X", "L0:0 R0:0 X[..] Y[..]", {"L1:0 R0:1 X[a.] Y[..]", "L0:0 R1:0 X[_.] Y[..]"}},
        {"X", "b", "L0:0 R0:0 X[b.] Y[..]", {"L0:1 R1:0 X[b.] Y[..]"}},
        {"X", "b", "L0:0 R0:0 X[a.] Y[..]", {}},
        {"X", "b", "L0:1 R0:0 X[a.] Y[..]", {"L1:0 R1:0 X[ab] Y[..]", "L1:0 R0:0 X[a_] Y[..]"}},
        // One variable on both sides: it copies its own letter or ends; when both slots are
        // written, the second write is made on the array the first produced.
        {"X", "aX", "L0:1 R1:0 X[a.] Y[..]", {"L1:0 R1:1 X[aa] Y[..]", "L1:0 R1:0 X[a_] Y[..]"}},
        {"X",
         "X",
         "L0:1 R0:0 X[..] Y[..]",
         {"L1:0 R0:0 X[._] Y[..]", "L0:1 R1:0 X[_.] Y[..]", "L1:0 R0:1 X[aa] Y[..]",
          "L1:0 R0:1 X[bb] Y[..]"}},
    };
    for (const auto& c : cases) {
        Search search(c.lhs, c.rhs, 2);
        State s = search.parse(c.state);
        SCOPED_TRACE(std::string(c.lhs) + " = " + c.rhs + " in " + search.describe(s));
        search.generator->step(s);
        EXPECT_EQ(search.waiting(), c.successors);
    }
}

TEST(SuccGenerator, SearchTraces) {
    struct Case {
        const char *lhs, *rhs;
        uint64_t bound;
        Strings taken; // states taken from the list, depth first, up to the first final one
    };
    const Case cases[] = {
        // After a, X is ended at once (a dead end, explored first) or gets a; then the right
        // word is read through at X's undecided slot 1, so X is left: X = a.
        {"aX",
         "aa",
         2,
         {"L0:0 R0:0 X[..] Y[..]", "L1:0 R1:0 X[..] Y[..]", "L2:0 R1:0 X[_.] Y[..]",
          "L1:1 R2:0 X[a.] Y[..]", "L2:0 R2:0 X[a.] Y[..]"}},
        // Writing b into both single slots moves both cursors past the variables.
        {"X", "Y", 1, {"L0:0 R0:0 X[.] Y[.]", "L1:0 R1:0 X[b] Y[b]"}},
        // Without slots a variable has ended before it starts.
        {"XaY",
         "aYX",
         0,
         {"L0:0 R0:0 X[] Y[]", "L1:0 R0:0 X[] Y[]", "L2:0 R1:0 X[] Y[]", "L3:0 R1:0 X[] Y[]",
          "L3:0 R2:0 X[] Y[]", "L3:0 R3:0 X[] Y[]"}},
        // A second occurrence of X reads the letters of its first one.
        {"XbX",
         "aba",
         1,
         {"L0:0 R0:0 X[.] Y[.]", "L1:0 R0:0 X[_] Y[.]", "L1:0 R1:0 X[a] Y[.]",
          "L2:0 R2:0 X[a] Y[.]", "L3:0 R3:0 X[a] Y[.]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lhs) + " = " + c.rhs + " with bound " + std::to_string(c.bound));
        Search search(c.lhs, c.rhs, c.bound);
        EXPECT_EQ(search.run(), c.taken);
    }
}
