// String constants fixed by a conjunct of the assertions (see fixed.h).

#include "boolean/fixed.h"

#include <map>
#include <unordered_map>

namespace Words {
namespace Boolean {

using Smtlib::Op;
using Smtlib::Sort;
using Smtlib::TermId;
using Smtlib::TermStore;

namespace {

bool isNumeral(const TermStore& store, TermId t, int n) {
    return store[t].op == Op::Numeral && store.value(t) == n;
}

// The equations x = w among the conjuncts of t (positive) or of its negation, by x's index.
void findFixed(const TermStore& store, TermId t, bool positive,
               std::map<std::uint32_t, TermId>& fixed, std::vector<TermId>& equations) {
    const Smtlib::Term& term = store[t];
    const TermId* args = store.args(t);
    if (term.op == Op::Not) {
        findFixed(store, args[0], !positive, fixed, equations);
        return;
    }
    if (term.op == Op::And && positive) {
        for (std::size_t i = 0; i < term.count; ++i)
            findFixed(store, args[i], true, fixed, equations);
        return;
    }
    if (term.op != Op::Equal || term.count != 2)
        return;
    // (= (ite c 1 0) 0) is (not c), (= (ite c 1 0) 1) is c; either side may hold the ite.
    for (int side = 0; side < 2; ++side) {
        TermId ite = args[side], other = args[1 - side];
        if (store[ite].op != Op::Ite || !isNumeral(store, store.args(ite)[1], 1) ||
            !isNumeral(store, store.args(ite)[2], 0))
            continue;
        if (isNumeral(store, other, 0))
            findFixed(store, store.args(ite)[0], !positive, fixed, equations);
        else if (isNumeral(store, other, 1))
            findFixed(store, store.args(ite)[0], positive, fixed, equations);
        return;
    }
    if (!positive || store[args[0]].sort != Sort::String)
        return;
    for (int side = 0; side < 2; ++side) {
        TermId x = args[side], w = args[1 - side];
        if (store[x].op == Op::StringConstant && store[w].ground &&
            fixed.emplace(store[x].payload, w).second) {
            equations.push_back(t);
            return;
        }
    }
}

} // namespace

std::vector<TermId> putInFixedWords(TermStore& store, const std::vector<TermId>& assertions) {
    std::map<std::uint32_t, TermId> fixed;
    std::vector<TermId> equations;
    for (TermId a : assertions)
        findFixed(store, a, true, fixed, equations);
    if (fixed.empty())
        return assertions;
    std::vector<TermId> below = Smtlib::termsBelow(store, assertions, [](TermId) { return true; });
    std::unordered_map<TermId, TermId> image;
    std::vector<TermId> args;
    for (TermId t : below) {
        const Smtlib::Term term = store[t];
        if (term.op == Op::StringConstant) {
            auto found = fixed.find(term.payload);
            image[t] = found == fixed.end() ? t : found->second;
            continue;
        }
        args.clear();
        bool changed = false;
        for (std::size_t i = 0; i < term.count; ++i) {
            args.push_back(image.at(store.args(t)[i]));
            changed = changed || args.back() != store.args(t)[i];
        }
        image[t] =
            changed ? store.apply(term.op, term.sort, term.where, args.data(), args.size()) : t;
    }
    std::vector<TermId> out;
    for (TermId a : assertions)
        out.push_back(image.at(a));
    out.insert(out.end(), equations.begin(), equations.end());
    return out;
}

} // namespace Boolean
} // namespace Words
