// Lifting ite, div, mod and abs out of the atoms (see lifting.h).

#include "boolean/lifting.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "smtlib/evaluate.h"

namespace Words {
namespace Boolean {

using Smtlib::BigInt;
using Smtlib::Op;
using Smtlib::Sort;
using Smtlib::Term;
using Smtlib::TermId;
using Smtlib::TermStore;

namespace {

class Lifter {
  public:
    Lifter(TermStore& store, std::size_t strings, std::size_t integers)
        : store(store), declaredStrings(strings), declaredIntegers(integers) {}

    Lifted run(const std::vector<TermId>& assertions);

  private:
    TermId fresh(Sort sort, Smtlib::Position where);
    TermId make(Op op, Sort sort, Smtlib::Position where, std::vector<TermId> args) {
        return store.apply(op, sort, where, args.data(), args.size());
    }
    TermId lifted(TermId t, const std::vector<TermId>& args);
    TermId unknownDivisor(const Term& term, const std::vector<TermId>& args);

    TermStore& store;
    std::size_t declaredStrings, declaredIntegers;
    Lifted out;
    std::unordered_map<TermId, TermId> image;
    std::map<std::pair<TermId, BigInt>, std::pair<TermId, TermId>> divisions;  // (q, r)
    std::map<std::pair<TermId, TermId>, std::pair<TermId, TermId>> byUnknowns; // (q, r)
};

TermId Lifter::unknownDivisor(const Term& term, const std::vector<TermId>& args) {
    Smtlib::Position where = term.where;
    auto key = std::make_pair(args[0], args[1]);
    auto known = byUnknowns.find(key);
    if (known == byUnknowns.end()) {
        TermId d = args[1], q = fresh(Sort::Int, where), r = fresh(Sort::Int, where);
        TermId zero = store.number(0, where), one = store.number(1, where);
        TermId nonNegative = make(Op::LessEqual, Sort::Bool, where, {zero, r});
        auto implies = [&](TermId a, TermId b) {
            return make(Op::Or, Sort::Bool, where, {make(Op::Not, Sort::Bool, where, {a}), b});
        };
        out.roots.push_back(implies(
            make(Op::Greater, Sort::Bool, where, {d, zero}),
            make(Op::And, Sort::Bool, where,
                 {nonNegative, make(Op::LessEqual, Sort::Bool, where,
                                    {r, make(Op::Subtract, Sort::Int, where, {d, one})})})));
        out.roots.push_back(implies(
            make(Op::Less, Sort::Bool, where, {d, zero}),
            make(Op::And, Sort::Bool, where,
                 {nonNegative, make(Op::LessEqual, Sort::Bool, where,
                                    {r, make(Op::Subtract, Sort::Int, where,
                                             {make(Op::Negate, Sort::Int, where, {d}), one})})})));
        // |q| <= |a|: with |d| >= 1, |a| = |d q + r| is at least |q| (section above).
        TermId a = args[0], minusA = make(Op::Negate, Sort::Int, where, {a});
        TermId divisorNotZero =
            make(Op::Not, Sort::Bool, where, {make(Op::Equal, Sort::Bool, where, {d, zero})});
        auto atMost = [&](TermId x, TermId y) {
            return make(Op::LessEqual, Sort::Bool, where, {x, y});
        };
        out.roots.push_back(
            implies(divisorNotZero,
                    make(Op::And, Sort::Bool, where,
                         {make(Op::Or, Sort::Bool, where, {atMost(q, a), atMost(q, minusA)}),
                          make(Op::Or, Sort::Bool, where, {atMost(a, q), atMost(minusA, q)})})));
        out.divisions.push_back({args[0], d, q, r});
        known = byUnknowns.emplace(key, std::make_pair(q, r)).first;
    }
    return term.op == Op::Div ? known->second.first : known->second.second;
}

TermId Lifter::fresh(Sort sort, Smtlib::Position where) {
    if (sort == Sort::String) {
        std::size_t index = declaredStrings + out.freshStrings.size();
        out.freshStrings.push_back("!s" + std::to_string(out.freshStrings.size()));
        return store.add(Op::StringConstant, sort, false, where, static_cast<std::uint32_t>(index));
    }
    std::size_t index = declaredIntegers + out.freshIntegers.size();
    out.freshIntegers.push_back("!i" + std::to_string(out.freshIntegers.size()));
    return store.add(Op::IntegerConstant, sort, false, where, static_cast<std::uint32_t>(index));
}

// The image of t, whose arguments have their images in args.
TermId Lifter::lifted(TermId t, const std::vector<TermId>& args) {
    const Term term = store[t];
    Smtlib::Position where = term.where;
    switch (term.op) {
    case Op::Ite:
        if (term.sort != Sort::Bool) {
            TermId k = fresh(term.sort, where);
            TermId thenEq = make(Op::Equal, Sort::Bool, where, {k, args[1]});
            TermId elseEq = make(Op::Equal, Sort::Bool, where, {k, args[2]});
            out.roots.push_back(make(Op::Ite, Sort::Bool, where, {args[0], thenEq, elseEq}));
            return k;
        }
        break;
    case Op::Abs: {
        TermId k = fresh(Sort::Int, where);
        TermId zero = store.number(0, where);
        TermId nonNegative = make(Op::GreaterEqual, Sort::Bool, where, {args[0], zero});
        TermId same = make(Op::Equal, Sort::Bool, where, {k, args[0]});
        TermId opposite =
            make(Op::Equal, Sort::Bool, where, {k, make(Op::Negate, Sort::Int, where, {args[0]})});
        out.roots.push_back(make(Op::Ite, Sort::Bool, where, {nonNegative, same, opposite}));
        return k;
    }
    case Op::Div:
    case Op::Mod: {
        if (!store[args[1]].ground)
            return unknownDivisor(term, args);
        Smtlib::Model none;
        BigInt d = Smtlib::Evaluator(store, none).integer(args[1]);
        if (d == 0)
            throw Smtlib::ScriptError::outside(where, "division by zero");
        auto key = std::make_pair(args[0], d);
        auto known = divisions.find(key);
        if (known == divisions.end()) {
            TermId q = fresh(Sort::Int, where), r = fresh(Sort::Int, where);
            TermId product = make(Op::Multiply, Sort::Int, where, {store.number(d, where), q});
            TermId sum = make(Op::Add, Sort::Int, where, {product, r});
            out.roots.push_back(make(Op::Equal, Sort::Bool, where, {args[0], sum}));
            out.roots.push_back(make(Op::LessEqual, Sort::Bool, where,
                                     {store.number(0, where), r, store.number(abs(d) - 1, where)}));
            known = divisions.emplace(key, std::make_pair(q, r)).first;
        }
        return term.op == Op::Div ? known->second.first : known->second.second;
    }
    default:
        break;
    }
    for (std::size_t i = 0; i < term.count; ++i) {
        if (args[i] != store.args(t)[i])
            return make(term.op, term.sort, where, args);
    }
    return t;
}

Lifted Lifter::run(const std::vector<TermId>& assertions) {
    std::vector<TermId> below = Smtlib::termsBelow(store, assertions, [](TermId) { return true; });
    std::vector<TermId> args;
    for (TermId t : below) {
        args.clear();
        for (std::size_t i = 0; i < store[t].count; ++i)
            args.push_back(image.at(store.args(t)[i]));
        image[t] = lifted(t, args);
    }
    for (TermId a : assertions)
        out.roots.push_back(image.at(a));
    return std::move(out);
}

} // namespace

Lifted lift(TermStore& store, const std::vector<TermId>& assertions, std::size_t declaredStrings,
            std::size_t declaredIntegers) {
    return Lifter(store, declaredStrings, declaredIntegers).run(assertions);
}

std::vector<TermId> refineDivisions(TermStore& store, const Lifted& lifted,
                                    const Smtlib::Model& model, bool& byZero) {
    std::vector<TermId> facts;
    byZero = false;
    for (const Division& d : lifted.divisions) {
        Smtlib::Evaluator value(store, model);
        BigInt n = value.integer(d.dividend), c = value.integer(d.divisor);
        if (c == 0) {
            byZero = true;
            continue;
        }
        BigInt q = value.integer(d.quotient), r = value.integer(d.remainder);
        if (n == c * q + r && r >= 0 && r < abs(c))
            continue;
        Smtlib::Position where = store[d.divisor].where;
        auto make = [&](Op op, Sort sort, std::vector<TermId> args) {
            return store.apply(op, sort, where, args.data(), args.size());
        };
        auto number = [&](const BigInt& v) {
            return v >= 0 ? store.number(v, where)
                          : make(Op::Negate, Sort::Int, {store.number(-v, where)});
        };
        TermId exact = make(
            Op::And, Sort::Bool,
            {make(Op::Equal, Sort::Bool,
                  {d.dividend,
                   make(Op::Add, Sort::Int,
                        {make(Op::Multiply, Sort::Int, {number(c), d.quotient}), d.remainder})}),
             make(Op::LessEqual, Sort::Bool,
                  {store.number(0, where), d.remainder, number(abs(c) - 1)})});
        TermId divisorIsC = make(Op::Equal, Sort::Bool, {d.divisor, number(c)});
        facts.push_back(make(Op::Or, Sort::Bool, {make(Op::Not, Sort::Bool, {divisorIsC}), exact}));
    }
    return facts;
}

} // namespace Boolean
} // namespace Words
