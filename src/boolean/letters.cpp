// Letters read at constant positions, spelled out in the skeleton, so that the SAT solver
// settles which letter each position holds and the equations between such letters.
//
// A word c = str.at(s, j) read at a constant position j >= 0 (positions.cpp) is "" exactly when
// |s| <= j, and one letter otherwise. With A the alphabet chosen in disequality.cpp, c gets the
// atoms c = "" and c = "a" for each a in A (string equations, so an assignment hands the word
// methods the letter it chose), and the clauses
//   c = ""  <->  |s| <= j,    c = ""  <->  not |c| = 1                 theorems
//   c = "" or OR_a c = "a"                                             true in every model over A
//   not c = x or not c = y, for x != y in A and ""                     theorems
// An equation atom e whose sides are runs (words read at consecutive positions of one word, in
// order, as str.substr at constant positions gives) or a run and a literal word is spelled out
// position by position: for each k, q_k says the sides' k-th items are alike, an item past a
// side's end counting as "", and
//   e -> q_k for each k,    (q_1 and ... and q_m) -> e                        theorems
// with q_k defined from the letters' atoms: c = x and d = x -> q_k, c = x and not d = x ->
// not q_k and the mirror, for x in A and "" (q_k is e itself for two single words); q_k is
// c = "a" against a literal a and c = "" past the other side's end; a literal past the end of
// a run makes e false. Exact because within a run only a tail can be "" (str.at(s, j) = ""
// means |s| <= j, so every later position is "" too): the run's word is its first items up
// to the first "", and two words are equal exactly when they agree position by position with
// "" past their ends.
//
// Why an unsat stays right: every one of these clauses holds in every model over A of the
// assertions (extended by the values of the fresh constants), and so do the skeleton's other
// clauses and every learnt clause (core.h, disequality.cpp). So a refutation of all of them
// says the assertions have no model over A, hence none at all (the alphabet lemma of
// disequality.cpp, which speaks of the assertions' own atoms: the atoms added here come after
// the alphabet was chosen and are not counted for it, nor reduced when false, as the clauses
// above already make a false c = "a" hold of the letters chosen).

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "boolean/skeleton.h"

namespace Words {
namespace Boolean {

using Sat::Lit;
using Sat::mkLit;
using Smtlib::Item;

bool Skeleton::spellLetters(const std::vector<Reduce::LetterAt>& read) {
    // Each letter brings |A| atoms and about |A|^2 / 2 clauses.
    constexpr std::size_t largestAlphabet = 40;
    if (read.empty() || letters.size() > largestAlphabet)
        return false;
    // Per word read: its atoms c = "", then c = "a" for each letter of the alphabet in order.
    std::unordered_map<std::size_t, std::vector<Lit>> spelled;
    for (const Reduce::LetterAt& at : read) {
        Item c = Item::constant(at.letter);
        std::vector<Lit>& choices = spelled[at.letter];
        choices.push_back(equationAtom({{c}, {}}, false));
        for (char32_t a : letters)
            choices.push_back(equationAtom({{c}, {Item::letter(a)}}, false));
        Smtlib::LinearConstraint within{{{Smtlib::LinearTerm::Unknown::StringLength, at.word, 1}},
                                        Smtlib::Relation::LessEqual,
                                        static_cast<std::int64_t>(at.position)};
        Lit empty = choices.front(), beyond = constraintAtom(within);
        solver.addClause({~empty, beyond});
        solver.addClause({empty, ~beyond});
        Smtlib::LinearConstraint one{{{Smtlib::LinearTerm::Unknown::StringLength, at.letter, 1}},
                                     Smtlib::Relation::Equal,
                                     1};
        Lit single = constraintAtom(one);
        solver.addClause({empty, single});
        solver.addClause({~empty, ~single});
        solver.addClause(Sat::LitVec(choices.begin(), choices.end()));
        for (std::size_t i = 0; i < choices.size(); ++i)
            for (std::size_t j = i + 1; j < choices.size(); ++j)
                solver.addClause({~choices[i], ~choices[j]});
    }
    // A side that is letters of consecutive positions of one word, in order: a run.
    std::unordered_map<std::size_t, const Reduce::LetterAt*> readAt;
    for (const Reduce::LetterAt& at : read)
        readAt.emplace(at.letter, &at);
    auto isRun = [&](const std::vector<Item>& side) {
        for (std::size_t k = 0; k < side.size(); ++k) {
            if (side[k].isLetter() || !readAt.count(side[k].constantIndex()))
                return false;
            const Reduce::LetterAt* at = readAt.at(side[k].constantIndex());
            const Reduce::LetterAt* first = readAt.at(side[0].constantIndex());
            if (at->word != first->word || at->position != first->position + k)
                return false;
        }
        return !side.empty();
    };
    auto isWord = [](const std::vector<Item>& side) {
        return std::all_of(side.begin(), side.end(), [](const Item& i) { return i.isLetter(); });
    };
    for (const auto& atom : equationAtoms) {
        const Lit e = atom.first;
        const auto& eq = atom.second;
        const std::vector<Item>& u = eq.lhs;
        const std::vector<Item>& v = eq.rhs;
        if (!(isRun(u) && (isRun(v) || isWord(v))) && !(isWord(u) && isRun(v)))
            continue;
        // Whether the sides agree at k, "" standing past a side's end; never when a letter
        // meets the end of a side; nullopt when that is not spelled out.
        auto same = [&](std::size_t k, bool& never) -> std::optional<Lit> {
            const Item* a = k < u.size() ? &u[k] : nullptr;
            const Item* b = k < v.size() ? &v[k] : nullptr;
            if (!a || a->isLetter())
                std::swap(a, b);
            if (!a || a->isLetter()) {
                never = !a || !b; // a letter against the end of the other side
                return std::nullopt;
            }
            if (!b)
                return spelled.at(a->constantIndex()).front();
            const std::vector<Lit>& c = spelled.at(a->constantIndex());
            if (b->isLetter()) {
                auto at = std::lower_bound(letters.begin(), letters.end(), b->codePoint());
                if (at == letters.end() || *at != b->codePoint())
                    return std::nullopt;
                return c[1 + (at - letters.begin())];
            }
            const std::vector<Lit>& d = spelled.at(b->constantIndex());
            Lit q = u.size() == 1 && v.size() == 1 ? e : mkLit(solver.newVar());
            for (std::size_t x = 0; x < c.size(); ++x) {
                solver.addClause({~c[x], ~d[x], q});
                solver.addClause({~c[x], d[x], ~q});
                solver.addClause({~d[x], c[x], ~q});
            }
            return q;
        };
        Sat::LitVec some{e};
        bool exact = true, never = false;
        for (std::size_t k = 0; k < std::max(u.size(), v.size()) && exact && !never; ++k) {
            std::optional<Lit> q = same(k, never);
            if (never)
                break;
            if (!q) {
                exact = false;
                break;
            }
            if (*q != e) {
                solver.addClause({~e, *q});
                some.push_back(~*q);
            }
        }
        if (never)
            solver.addClause({~e});
        else if (exact && some.size() > 1)
            solver.addClause(some);
    }
    return true;
}

} // namespace Boolean
} // namespace Words
