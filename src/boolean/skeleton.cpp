// The Tseitin clauses and the atom table (see skeleton.h). Each connective gets a variable
// defined equivalent to it, so the clauses say exactly what the term says about its atoms.

#include "boolean/skeleton.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <set>
#include <unordered_set>

#include "smtlib/convert.h"

namespace Words {
namespace Boolean {

using Sat::Lit;
using Sat::mkLit;
using Smtlib::Item;
using Smtlib::LinearConstraint;
using Smtlib::LinearTerm;
using Smtlib::Op;
using Smtlib::Relation;
using Smtlib::Sort;
using Smtlib::TermId;

namespace {

using Smtlib::keyOf;

std::string keyOf(const LinearConstraint& c) {
    std::string key = c.relation == Relation::Equal ? "=" : "<";
    for (const LinearTerm& t : c.terms)
        key += (t.unknown == LinearTerm::Unknown::StringLength ? "s" : "i") +
               std::to_string(t.index) + "*" + std::to_string(t.coefficient) + ",";
    return key + std::to_string(c.bound);
}

Smtlib::ScriptError tooLarge() {
    return Smtlib::ScriptError(Smtlib::ScriptError::Kind::TooLarge, Smtlib::Position{},
                               "a constraint needs numbers beyond 64 bits");
}

// -terms <= -bound - 1: the negation of terms <= bound, in normal form again.
LinearConstraint negation(const LinearConstraint& c) {
    if (c.bound == std::numeric_limits<std::int64_t>::max())
        throw tooLarge();
    LinearConstraint n = c;
    for (LinearTerm& t : n.terms) {
        if (t.coefficient == std::numeric_limits<std::int64_t>::min())
            throw tooLarge();
        t.coefficient = -t.coefficient;
    }
    n.bound = -(c.bound + 1); // exact for every bound below the maximum, the least one included
    return n;
}

} // namespace

Skeleton::Skeleton(Smtlib::TermStore& store, std::vector<std::string> strings,
                   std::vector<std::string> integers, std::size_t booleans)
    : store(store), strings(std::move(strings)), integers(std::move(integers)) {
    trueLit = mkLit(solver.newVar());
    solver.addClause(trueLit);
    for (std::size_t i = 0; i < booleans; ++i)
        booleanVars.push_back(solver.newVar());
}

const Demand& Skeleton::demand(Lit p) const {
    auto found = demands.find(p.code);
    return found == demands.end() ? nothing : found->second;
}

Sat::Var Skeleton::newTheoryVar() {
    Sat::Var v = solver.newVar();
    theoryVars.push_back(v);
    return v;
}

std::size_t Skeleton::freshString() {
    strings.push_back("!d" + std::to_string(strings.size()));
    return strings.size() - 1;
}

TermId Skeleton::freshConstant(Sort sort, Smtlib::Position where) {
    if (sort == Sort::String)
        return store.add(Op::StringConstant, sort, false, where,
                         static_cast<std::uint32_t>(freshString()));
    integers.push_back("!e" + std::to_string(integers.size()));
    return store.add(Op::IntegerConstant, sort, false, where,
                     static_cast<std::uint32_t>(integers.size() - 1));
}

void Skeleton::assertRoot(TermId root) {
    // The Boolean terms below the root not done yet; atoms end the walk.
    std::vector<TermId> below = Smtlib::termsBelow(
        store, {root}, [&](TermId a) { return store[a].sort == Sort::Bool && !literals.count(a); });
    for (TermId t : below)
        if (!literals.count(t))
            literals[t] = literal(t);
    solver.addClause(literals.at(root));
}

Lit Skeleton::literal(TermId t) {
    const Smtlib::Term term = store[t];
    std::vector<TermId> args(store.args(t), store.args(t) + term.count);
    auto lit = [&](std::size_t i) { return literals.at(args[i]); };
    std::vector<Lit> parts;
    switch (term.op) {
    case Op::True:
        return truth();
    case Op::False:
        return ~truth();
    case Op::BoolConstant:
        return mkLit(booleanVars.at(term.payload));
    case Op::Not:
        return ~lit(0);
    case Op::And:
    case Op::Or:
        for (std::size_t i = 0; i < args.size(); ++i)
            parts.push_back(lit(i));
        return term.op == Op::And ? conjunction(parts) : disjunction(parts);
    case Op::Implies: {
        Lit r = lit(args.size() - 1);
        for (std::size_t i = args.size() - 1; i-- > 0;)
            r = disjunction({~lit(i), r});
        return r;
    }
    case Op::Xor: {
        Lit r = lit(0);
        for (std::size_t i = 1; i < args.size(); ++i)
            r = ~equivalence(r, lit(i));
        return r;
    }
    case Op::Ite: {
        Lit c = lit(0), a = lit(1), b = lit(2);
        Lit v = mkLit(solver.newVar());
        solver.addClause({~c, ~a, v});
        solver.addClause({~c, a, ~v});
        solver.addClause({c, ~b, v});
        solver.addClause({c, b, ~v});
        return v;
    }
    case Op::Equal:
    case Op::Distinct: {
        bool boolean = store[args[0]].sort == Sort::Bool;
        for (std::size_t i = 0; i < args.size(); ++i) {
            for (std::size_t j = i + 1; j < args.size(); ++j) {
                if (term.op == Op::Equal && j > i + 1)
                    break;
                Lit same = boolean ? equivalence(lit(i), lit(j))
                                   : pairAtom(Op::Equal, args[i], args[j], term.where);
                parts.push_back(term.op == Op::Equal ? same : ~same);
            }
        }
        return conjunction(parts);
    }
    case Op::LessEqual:
    case Op::Less:
    case Op::GreaterEqual:
    case Op::Greater:
        for (std::size_t i = 0; i + 1 < args.size(); ++i)
            parts.push_back(pairAtom(term.op, args[i], args[i + 1], term.where));
        return conjunction(parts);
    default:
        break;
    }
    if (term.op == Op::InRe)
        return membershipAtom(t);
    throw Smtlib::ScriptError::outside(term.where, "this Boolean term");
}

void Skeleton::noteLetters(const std::vector<char32_t>& more) {
    if (!chosen) {
        letters.insert(letters.end(), more.begin(), more.end());
        return;
    }
    // An atom made after the alphabet was chosen: the alphabet stays ascending, and a letter it
    // lacks means it may no longer suffice (grown).
    for (char32_t c : more) {
        auto at = std::lower_bound(letters.begin(), letters.end(), c);
        if (at == letters.end() || *at != c) {
            letters.insert(at, c);
            grew = true;
        }
    }
}

Lit Skeleton::pairAtom(Op op, TermId a, TermId b, Smtlib::Position where) {
    TermId pair[2] = {a, b};
    TermId t = store.apply(op, Sort::Bool, where, pair, 2);
    Smtlib::Contribution part = Smtlib::convert(store, t);
    noteLetters(part.letters);
    if (part.containsFalse)
        return ~truth();
    if (!part.equations.empty())
        return equationAtom(std::move(part.equations.front()), true);
    if (!part.constraints.empty())
        return constraintAtom(part.constraints.front());
    return truth();
}

// A common prefix or suffix of the two sides can be cut: u w = u v exactly when w = v.
Lit Skeleton::equationAtom(Smtlib::Equation eq, bool reduced) {
    std::size_t prefix = 0;
    while (prefix < eq.lhs.size() && prefix < eq.rhs.size() && eq.lhs[prefix] == eq.rhs[prefix])
        ++prefix;
    eq.lhs.erase(eq.lhs.begin(), eq.lhs.begin() + prefix);
    eq.rhs.erase(eq.rhs.begin(), eq.rhs.begin() + prefix);
    while (!eq.lhs.empty() && !eq.rhs.empty() && eq.lhs.back() == eq.rhs.back()) {
        eq.lhs.pop_back();
        eq.rhs.pop_back();
    }
    if (eq.lhs.empty() && eq.rhs.empty())
        return truth();
    auto letterOnly = [](const std::vector<Item>& side) {
        return std::all_of(side.begin(), side.end(), [](const Item& i) { return i.isLetter(); });
    };
    // Two different words, or a nonempty word and the empty one.
    if (letterOnly(eq.lhs) && letterOnly(eq.rhs))
        return ~truth();
    std::string left = keyOf(eq.lhs), right = keyOf(eq.rhs);
    if (right < left) {
        std::swap(eq.lhs, eq.rhs);
        std::swap(left, right);
    }
    std::string key = "E" + left + "=" + right;
    auto known = atomsByKey.find(key);
    if (known != atomsByKey.end())
        return known->second;
    Lit e = mkLit(newTheoryVar());
    atomsByKey.emplace(key, e);
    Demand d;
    d.kind = Demand::Kind::Equation;
    d.equation = eq;
    demands.emplace(e.code, std::move(d));
    if (reduced)
        equationAtoms.emplace_back(e, std::move(eq));
    return e;
}

Lit Skeleton::constraintAtom(const LinearConstraint& given) {
    LinearConstraint c = given;
    if (c.relation == Relation::Equal) {
        if (c.terms.front().coefficient < 0)
            c = negation(c), c.bound += 1, c.relation = Relation::Equal; // -terms = -bound
    }
    std::string key = keyOf(c);
    auto known = atomsByKey.find(key);
    if (known != atomsByKey.end())
        return known->second;
    if (c.relation == Relation::LessEqual) {
        LinearConstraint n = negation(c);
        std::string negatedKey = keyOf(n);
        auto found = atomsByKey.find(negatedKey);
        if (found != atomsByKey.end())
            return ~found->second;
        Lit p = mkLit(newTheoryVar());
        atomsByKey.emplace(key, p);
        Demand yes, no;
        yes.kind = no.kind = Demand::Kind::Constraint;
        yes.constraint = c;
        no.constraint = n;
        demands.emplace(p.code, std::move(yes));
        demands.emplace((~p).code, std::move(no));
        return p;
    }
    Lit e = mkLit(newTheoryVar());
    atomsByKey.emplace(key, e);
    Demand yes;
    yes.kind = Demand::Kind::Constraint;
    yes.constraint = c;
    demands.emplace(e.code, yes);
    // terms = bound fails exactly when terms <= bound - 1 or -terms <= -bound - 1.
    if (c.bound == std::numeric_limits<std::int64_t>::min())
        throw tooLarge();
    LinearConstraint below = c, above = c;
    below.relation = above.relation = Relation::LessEqual;
    below.bound = c.bound - 1;
    above = negation(above);
    Lit less = constraintAtom(below), greater = constraintAtom(above);
    solver.addClause({e, less, greater});
    solver.addClause({~e, ~less});
    solver.addClause({~e, ~greater});
    return e;
}

// s ∈ R true asks for s ∈ R, false for s ∈ comp(R): exactly the negation. Terms are shared in
// the store, so one membership written twice is one term, and one atom.
Lit Skeleton::membershipAtom(TermId t) {
    std::string key = "M" + std::to_string(t);
    auto known = atomsByKey.find(key);
    if (known != atomsByKey.end())
        return known->second;
    Smtlib::Contribution part = Smtlib::convert(store, t);
    noteLetters(part.letters);
    if (part.memberships.size() != 1)
        throw Smtlib::ScriptError::outside(store[t].where, "this membership");
    Lit p = mkLit(newTheoryVar());
    atomsByKey.emplace(key, p);
    Demand yes, no;
    yes.kind = no.kind = Demand::Kind::Membership;
    yes.membership = part.memberships.front();
    no.membership = yes.membership;
    Automata::RegexSyntax& regex = no.membership.regex;
    regex.add(Automata::RegexSyntax::Kind::Comp,
              {static_cast<std::uint32_t>(regex.nodes.size() - 1)});
    memberships.push_back(yes.membership);
    demands.emplace(p.code, std::move(yes));
    demands.emplace((~p).code, std::move(no));
    return p;
}

Lit Skeleton::lengthAtom(const std::vector<Item>& s, const std::vector<Item>& t, bool less) {
    // |s| - |t| = sum + constant; less: sum <= -1 - constant, else -sum <= -1 + constant.
    std::map<std::size_t, std::int64_t> coefficients;
    std::int64_t constant = 0;
    int sign = less ? 1 : -1;
    for (const auto* side : {&s, &t}) {
        std::int64_t step = (side == &s ? 1 : -1) * sign;
        for (const Item& item : *side) {
            if (item.isLetter())
                constant += step;
            else
                coefficients[item.constantIndex()] += step;
        }
    }
    LinearConstraint c;
    c.relation = Relation::LessEqual;
    std::int64_t divisor = 0;
    for (const auto& [index, coefficient] : coefficients) {
        if (coefficient == 0)
            continue;
        c.terms.push_back({LinearTerm::Unknown::StringLength, index, coefficient});
        divisor = std::gcd(divisor, coefficient < 0 ? -coefficient : coefficient);
    }
    std::int64_t bound = -1 - constant;
    if (divisor == 0)
        return 0 <= bound ? truth() : ~truth();
    for (LinearTerm& term : c.terms)
        term.coefficient /= divisor;
    c.bound = bound >= 0 ? bound / divisor : -((-bound + divisor - 1) / divisor);
    return constraintAtom(c);
}

Lit Skeleton::conjunction(const std::vector<Lit>& given) {
    std::vector<Lit> parts;
    for (Lit p : given) {
        if (p == ~truth())
            return p;
        if (p != truth() && std::find(parts.begin(), parts.end(), p) == parts.end())
            parts.push_back(p);
    }
    if (parts.empty())
        return truth();
    if (parts.size() == 1)
        return parts.front();
    Lit v = mkLit(solver.newVar());
    Sat::LitVec all{v};
    for (Lit p : parts) {
        solver.addClause({~v, p});
        all.push_back(~p);
    }
    solver.addClause(all);
    return v;
}

Lit Skeleton::disjunction(const std::vector<Lit>& parts) {
    std::vector<Lit> negated;
    for (Lit p : parts)
        negated.push_back(~p);
    return ~conjunction(negated);
}

Lit Skeleton::equivalence(Lit a, Lit b) {
    if (a == b)
        return truth();
    if (a == ~b)
        return ~truth();
    Lit v = mkLit(solver.newVar());
    solver.addClause({~v, ~a, b});
    solver.addClause({~v, a, ~b});
    solver.addClause({v, a, b});
    solver.addClause({v, ~a, ~b});
    return v;
}

} // namespace Boolean
} // namespace Words
