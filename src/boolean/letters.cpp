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
// and each equation atom e between two such words c and d gets, for x in A and "",
//   c = x and d = x  ->  e,    c = x and not d = x  ->  not e,   and the mirror   theorems
//
// Why an unsat stays right: every one of these clauses holds in every model over A of the
// assertions (extended by the values of the fresh constants), and so do the skeleton's other
// clauses and every learnt clause (core.h, disequality.cpp). So a refutation of all of them
// says the assertions have no model over A, hence none at all (the alphabet lemma of
// disequality.cpp, which speaks of the assertions' own atoms: the atoms added here come after
// the alphabet was chosen and are not counted for it, nor reduced when false, as the clauses
// above already make a false c = "a" hold of the letters chosen).

#include <unordered_map>

#include "boolean/skeleton.h"

namespace Words {
namespace Boolean {

using Sat::Lit;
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
    auto spellingOf = [&](const std::vector<Item>& side) -> const std::vector<Lit>* {
        if (side.size() != 1 || side.front().isLetter())
            return nullptr;
        auto found = spelled.find(side.front().constantIndex());
        return found == spelled.end() ? nullptr : &found->second;
    };
    for (const auto& [e, eq] : equationAtoms) {
        const std::vector<Lit>* c = spellingOf(eq.lhs);
        const std::vector<Lit>* d = spellingOf(eq.rhs);
        if (!c || !d)
            continue;
        for (std::size_t x = 0; x < c->size(); ++x) {
            solver.addClause({~(*c)[x], ~(*d)[x], e});
            solver.addClause({~(*c)[x], (*d)[x], ~e});
            solver.addClause({~(*d)[x], (*c)[x], ~e});
        }
    }
    return true;
}

} // namespace Boolean
} // namespace Words
