// Conversion of an assertion into equations and linear constraints. Every walk uses an explicit
// stack and visits a shared term once where it can:
// - the conjuncts are walked once per polarity;
// - an integer comparison becomes one linear row by pushing multipliers down the term graph in
//   topological order (a term's multiplier is the sum over its uses), so a term used twice in
//   one comparison costs one visit;
// - a term used by several comparisons, or twice in the term graph of the assertion, gets its
//   own row once, which every use then adds scaled; so many comparisons over one large shared
//   sum cost the sum once, not once each;
// - only the equation sides are expanded in full, as the query stores them flat.

#include "smtlib/convert.h"

#include "automata/dfa.h"

#include <algorithm>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace Words {
namespace Smtlib {

namespace {

// Numbers in a row stay below this many bits; 64 would do for the query, the margin lets
// intermediate sums cancel.
constexpr unsigned largestBits = 512;

constexpr TermId noTerm = std::numeric_limits<TermId>::max();

enum class Comparison { LessEqual, Less, GreaterEqual, Greater, Equal, NotEqual };

Comparison negated(Comparison c) {
    switch (c) {
    case Comparison::LessEqual:
        return Comparison::Greater;
    case Comparison::Less:
        return Comparison::GreaterEqual;
    case Comparison::GreaterEqual:
        return Comparison::Less;
    case Comparison::Greater:
        return Comparison::LessEqual;
    case Comparison::Equal:
        return Comparison::NotEqual;
    case Comparison::NotEqual:
        return Comparison::Equal;
    }
    return c;
}

Comparison comparisonOf(Op op) {
    switch (op) {
    case Op::LessEqual:
        return Comparison::LessEqual;
    case Op::Less:
        return Comparison::Less;
    case Op::GreaterEqual:
        return Comparison::GreaterEqual;
    case Op::Greater:
        return Comparison::Greater;
    case Op::Distinct:
        return Comparison::NotEqual;
    default:
        return Comparison::Equal;
    }
}

// The linear form of an integer term: a coefficient per unknown, and a constant.
struct Row {
    std::map<std::pair<LinearTerm::Unknown, std::uint32_t>, BigInt> coefficients;
    BigInt constant = 0;
};

struct Comparand {
    TermId lhs, rhs;
    Comparison comparison;
    Position where;
};

class Converter {
  public:
    Converter(const TermStore& store, TermId assertion) : store(store), assertion(assertion) {}

    Contribution run();

  private:
    void atom(TermId t, bool positive);
    void membership(TermId t, bool positive);
    bool sameLanguage(TermId a, TermId b);
    std::uint32_t regex(TermId root, Automata::RegexSyntax& syntax,
                        std::unordered_map<TermId, std::uint32_t>& made);
    void equation(TermId lhs, TermId rhs);
    std::vector<Item> flatten(TermId t);
    void findShared();
    Row rowOf(const std::vector<std::pair<TermId, BigInt>>& roots, TermId opened, Position where);
    void constraint(const Comparand& c);
    const BigInt& groundValue(TermId t);
    void checkSize(const BigInt& n, Position where) const;
    void grow(std::size_t n);
    void survey();

    const TermStore& store;
    TermId assertion;
    Contribution out;
    std::vector<Comparand> comparisons; // met in the conjuncts, made rows once all are known
    std::unordered_map<TermId, Row> sharedRows;
    std::unordered_map<TermId, BigInt> groundValues;
};

Contribution Converter::run() {
    survey();
    std::vector<std::pair<TermId, bool>> work{{assertion, true}};
    std::unordered_set<std::uint64_t> seen;
    while (!work.empty()) {
        auto [t, positive] = work.back();
        work.pop_back();
        if (!seen.insert(std::uint64_t(t) * 2 + positive).second)
            continue;
        const Term& term = store[t];
        switch (term.op) {
        case Op::True:
        case Op::False:
            out.containsFalse = out.containsFalse || (term.op == Op::True) != positive;
            break;
        case Op::And:
            if (!positive)
                throw ScriptError::outside(term.where, "the negation of a conjunction");
            for (std::size_t i = term.count; i-- > 0;)
                work.push_back({store.args(t)[i], true});
            break;
        case Op::Not:
            work.push_back({store.args(t)[0], !positive});
            break;
        case Op::Or:
        case Op::Implies:
        case Op::Xor:
        case Op::Ite:
        case Op::BoolConstant:
        case Op::Parameter:
            throw ScriptError::outside(term.where, "Boolean structure beyond a conjunction");
        default:
            atom(t, positive);
        }
    }
    findShared();
    for (const Comparand& c : comparisons)
        constraint(c);
    return std::move(out);
}

// Chains hold pairwise between neighbours, distinct between all pairs. A negated chain of two
// terms is the negated comparison; a longer one would be a disjunction.
void Converter::atom(TermId t, bool positive) {
    const Term& term = store[t];
    const TermId* args = store.args(t);
    // An equality of two memberships of one string is a membership again; other Boolean
    // equalities are Boolean structure.
    bool memberships = term.op == Op::Equal && term.count == 2 && store[args[0]].op == Op::InRe &&
                       store[args[1]].op == Op::InRe;
    if (term.op == Op::InRe || memberships) {
        membership(t, positive);
        return;
    }
    if (store[args[0]].sort == Sort::RegLan) {
        bool equal = sameLanguage(args[0], args[1]);
        out.containsFalse = out.containsFalse || equal != positive;
        return;
    }
    bool strings = store[args[0]].sort == Sort::String;
    if (store[args[0]].sort == Sort::Bool)
        throw ScriptError::outside(term.where, "Boolean structure beyond a conjunction");
    if (strings && term.op == Op::Distinct)
        throw ScriptError::outside(term.where, "distinct between string terms");
    if (!positive && term.count > 2)
        throw ScriptError::outside(term.where, "the negation of a chain of comparisons");
    if (strings) {
        if (!positive)
            throw ScriptError::outside(term.where, "the negation of a string equation");
        for (std::size_t i = 0; i + 1 < term.count; ++i)
            equation(args[i], args[i + 1]);
        return;
    }
    Comparison c = comparisonOf(term.op);
    if (!positive)
        c = negated(c);
    if (term.op == Op::Distinct) {
        // Each pair is a row: refuse before making them when they cannot all fit.
        if (term.count * (term.count - 1) / 2 > largestQuery)
            grow(largestQuery + 1);
        for (std::size_t i = 0; i < term.count; ++i) {
            for (std::size_t j = i + 1; j < term.count; ++j)
                comparisons.push_back({args[i], args[j], c, term.where});
        }
        return;
    }
    for (std::size_t i = 0; i + 1 < term.count; ++i)
        comparisons.push_back({args[i], args[i + 1], c, term.where});
}

// s ∈ R, and the equality of two memberships of one string s: s ∈ (R1 ∩ R2) ∪ (¬R1 ∩ ¬R2),
// negated s ∈ (R1 ∖ R2) ∪ (R2 ∖ R1). A negated membership is one in the complement.
void Converter::membership(TermId t, bool positive) {
    using K = Automata::RegexSyntax::Kind;
    const Term& term = store[t];
    const TermId* args = store.args(t);
    Membership m;
    std::unordered_map<TermId, std::uint32_t> made;
    std::uint32_t root;
    if (term.op == Op::InRe) {
        m.subject = flatten(args[0]);
        root = regex(args[1], m.regex, made);
        if (!positive)
            root = m.regex.add(K::Comp, {root});
    } else {
        const TermId* left = store.args(args[0]);
        const TermId* right = store.args(args[1]);
        m.subject = flatten(left[0]);
        if (flatten(right[0]) != m.subject)
            throw ScriptError::outside(term.where,
                                       "the equality of memberships of different strings");
        std::uint32_t a = regex(left[1], m.regex, made);
        std::uint32_t b = regex(right[1], m.regex, made);
        if (positive)
            root = m.regex.add(K::Union, {m.regex.add(K::Inter, {a, b}),
                                          m.regex.add(K::Inter, {m.regex.add(K::Comp, {a}),
                                                                 m.regex.add(K::Comp, {b})})});
        else
            root =
                m.regex.add(K::Union, {m.regex.add(K::Diff, {a, b}), m.regex.add(K::Diff, {b, a})});
    }
    if (root + 1 != m.regex.nodes.size())
        m.regex.add(m.regex.nodes[root]); // the last node is the whole regex
    out.memberships.push_back(std::move(m));
}

// The regex of a RegLan term, its nodes added to syntax once each; the index of its node.
std::uint32_t Converter::regex(TermId root, Automata::RegexSyntax& syntax,
                               std::unordered_map<TermId, std::uint32_t>& made) {
    using K = Automata::RegexSyntax::Kind;
    if (made.count(root))
        return made.at(root);
    std::vector<TermId> below = termsBelow(
        store, {root}, [&](TermId t) { return !made.count(t) && store[t].sort == Sort::RegLan; });
    auto word = [&](TermId t) {
        std::u32string w;
        for (const Item& item : flatten(t))
            w += item.codePoint(); // ground: letters only
        return w;
    };
    for (TermId t : below) {
        const Term& term = store[t];
        const TermId* args = store.args(t);
        Automata::RegexSyntax::Node n;
        for (std::size_t i = 0; i < term.count; ++i) {
            if (store[args[i]].sort == Sort::RegLan)
                n.args.push_back(made.at(args[i]));
        }
        // A language that depends on the model is the Boolean core's (reduce/memberships.cpp).
        if (term.op == Op::Ite || (term.op == Op::ToRe && !store[args[0]].ground))
            throw ScriptError::outside(term.where, "a regular language that depends on the model");
        switch (term.op) {
        case Op::ToRe:
            n.kind = K::Word;
            n.word = word(args[0]);
            break;
        case Op::ReRange:
            n.kind = K::Range;
            n.word = word(args[0]);
            n.upper = word(args[1]);
            break;
        case Op::ReNone:
            n.kind = K::None;
            break;
        case Op::ReAll:
            n.kind = K::All;
            break;
        case Op::ReAllChar:
            n.kind = K::AllChar;
            break;
        case Op::ReConcat:
            n.kind = K::Concat;
            break;
        case Op::ReUnion:
            n.kind = K::Union;
            break;
        case Op::ReInter:
            n.kind = K::Inter;
            break;
        // A lazy quantifier has its greedy form's language, a group its body's.
        case Op::ReStar:
        case Op::ReLazyStar:
            n.kind = K::Star;
            break;
        case Op::RePlus:
        case Op::ReLazyPlus:
            n.kind = K::Plus;
            break;
        case Op::ReOpt:
        case Op::ReLazyOpt:
            n.kind = K::Opt;
            break;
        case Op::ReCapture:
            n.kind = K::Concat;
            break;
        case Op::ReComp:
            n.kind = K::Comp;
            break;
        case Op::ReDiff:
            n.kind = K::Diff;
            break;
        case Op::ReLoop:
        case Op::ReLazyLoop:
            n.kind = K::Loop;
            n.low = static_cast<std::uint64_t>(store.value(args[1]));
            n.high = static_cast<std::uint64_t>(store.value(args[2]));
            break;
        case Op::RePower:
            n.kind = K::Power;
            n.low = static_cast<std::uint64_t>(store.value(args[1]));
            break;
        default:
            throw ScriptError::outside(term.where, "this regular language");
        }
        grow(1 + n.word.size() + n.upper.size());
        made[t] = syntax.add(std::move(n));
    }
    return made.at(root);
}

// Two regular languages are equal exactly when their symmetric difference has no word, which the
// complete automaton of that difference shows by its reachable states (automata/dfa.h).
bool Converter::sameLanguage(TermId a, TermId b) {
    using K = Automata::RegexSyntax::Kind;
    Automata::RegexSyntax syntax;
    std::unordered_map<TermId, std::uint32_t> made;
    std::uint32_t left = regex(a, syntax, made), right = regex(b, syntax, made);
    syntax.add(K::Union, {syntax.add(K::Diff, {left, right}), syntax.add(K::Diff, {right, left})});
    Automata::RegexPool pool;
    Automata::RegexId difference = pool.fromSyntax(syntax);
    try {
        Automata::Alphabet alphabet(pool.classes());
        return Automata::isEmpty(Automata::buildDfa(pool, alphabet, difference, 20000));
    } catch (const Automata::BudgetExceeded&) {
        throw ScriptError::outside(store[a].where,
                                   "an equality of regular languages too large to decide");
    }
}

void Converter::grow(std::size_t n) {
    out.size += n;
    if (out.size > largestQuery)
        throw ScriptError(ScriptError::Kind::TooLarge, store[assertion].where,
                          "the assertion expands to more than " + std::to_string(largestQuery) +
                              " symbols and terms");
}

void Converter::equation(TermId lhs, TermId rhs) {
    Equation eq;
    eq.lhs = flatten(lhs);
    eq.rhs = flatten(rhs);
    out.equations.push_back(std::move(eq));
}

std::vector<Item> Converter::flatten(TermId root) {
    std::vector<Item> items;
    std::vector<TermId> work{root};
    while (!work.empty()) {
        TermId t = work.back();
        work.pop_back();
        const Term& term = store[t];
        if (term.op == Op::Concat) {
            for (std::size_t i = term.count; i-- > 0;)
                work.push_back(store.args(t)[i]);
        } else if (term.op == Op::StringLiteral) {
            grow(store.characters(t).size());
            for (char32_t c : store.characters(t))
                items.push_back(Item::letter(c));
        } else {
            if (term.op != Op::StringConstant)
                throw ScriptError::outside(term.where, "a string term other than a concatenation");
            grow(1);
            items.push_back(Item::constant(term.payload));
        }
    }
    return items;
}

void Converter::checkSize(const BigInt& n, Position where) const {
    if (n != 0 && boost::multiprecision::msb(abs(n)) >= largestBits)
        throw ScriptError(ScriptError::Kind::TooLarge, where,
                          "a constraint needs numbers beyond " + std::to_string(largestBits) +
                              " bits");
}

// The value of a term without constants, memoized; its arguments come before it in the store,
// so a pass in id order over the terms below it needs no recursion.
const BigInt& Converter::groundValue(TermId root) {
    auto known = groundValues.find(root);
    if (known != groundValues.end())
        return known->second;
    std::vector<TermId> below;
    std::vector<TermId> work{root};
    std::unordered_set<TermId> seen{root};
    while (!work.empty()) {
        TermId t = work.back();
        work.pop_back();
        below.push_back(t);
        for (std::size_t i = 0; i < store[t].count; ++i) {
            TermId a = store.args(t)[i];
            if (!groundValues.count(a) && seen.insert(a).second)
                work.push_back(a);
        }
    }
    std::sort(below.begin(), below.end());
    for (TermId t : below) {
        const Term& term = store[t];
        const TermId* args = store.args(t);
        BigInt v = 0;
        switch (term.op) {
        case Op::Numeral:
            v = store.value(t);
            break;
        case Op::StringLiteral:
            v = store.characters(t).size();
            break;
        case Op::Concat:
        case Op::Add:
            for (std::size_t i = 0; i < term.count; ++i)
                v += groundValues.at(args[i]);
            break;
        case Op::Length:
            v = groundValues.at(args[0]);
            break;
        case Op::Negate:
            v = -groundValues.at(args[0]);
            break;
        case Op::Subtract:
            v = groundValues.at(args[0]);
            for (std::size_t i = 1; i < term.count; ++i)
                v -= groundValues.at(args[i]);
            break;
        case Op::Multiply:
            v = 1;
            for (std::size_t i = 0; i < term.count; ++i)
                v *= groundValues.at(args[i]);
            break;
        case Op::True:
        case Op::False:
            break;
        default:
            if (term.sort != Sort::Bool)
                throw ScriptError::outside(term.where, "an integer term beyond linear arithmetic");
            break;
        }
        checkSize(v, term.where);
        groundValues[t] = std::move(v);
    }
    return groundValues.at(root);
}

// A term is shared when two uses reach it: two comparison sides, or two arguments anywhere in
// the graph below them. Its row is made before the rows of the terms that use it, since its id
// is smaller, and comparisons then read it like an unknown.
void Converter::findShared() {
    std::unordered_map<TermId, std::uint32_t> uses;
    std::vector<TermId> work;
    auto use = [&](TermId t) {
        if (!store[t].ground && uses[t]++ == 0)
            work.push_back(t);
    };
    for (const Comparand& c : comparisons) {
        use(c.lhs);
        use(c.rhs);
    }
    while (!work.empty()) {
        TermId t = work.back();
        work.pop_back();
        const Term& term = store[t];
        for (std::size_t i = 0; i < term.count; ++i)
            use(store.args(t)[i]);
    }
    std::vector<TermId> shared;
    for (const auto& [t, count] : uses) {
        if (count > 1)
            shared.push_back(t);
    }
    std::sort(shared.begin(), shared.end());
    for (TermId t : shared) {
        Row row = rowOf({{t, 1}}, t, store[t].where);
        sharedRows.emplace(t, std::move(row));
    }
}

// The sum of multiplier times term over the roots. Multipliers are pushed from every term to
// the terms below it, each term taken after all the terms that use it; ground terms add their
// value, shared terms other than opened their row.
Row Converter::rowOf(const std::vector<std::pair<TermId, BigInt>>& roots, TermId opened,
                     Position where) {
    auto isLeaf = [&](TermId t) { return store[t].ground || (t != opened && sharedRows.count(t)); };
    std::unordered_map<TermId, BigInt> multiplier;
    std::vector<TermId> order; // every term after the terms that use it, once reversed
    std::vector<std::pair<TermId, bool>> work;
    std::unordered_set<TermId> seen;
    for (const auto& [t, m] : roots) {
        multiplier[t] += m;
        work.push_back({t, false});
    }
    while (!work.empty()) {
        auto [t, done] = work.back();
        work.pop_back();
        if (done) {
            order.push_back(t);
            continue;
        }
        if (!seen.insert(t).second)
            continue;
        work.push_back({t, true});
        if (isLeaf(t))
            continue;
        for (std::size_t i = 0; i < store[t].count; ++i) {
            TermId a = store.args(t)[i];
            if (!seen.count(a))
                work.push_back({a, false});
        }
    }
    std::reverse(order.begin(), order.end());

    Row row;
    auto push = [&](TermId to, const BigInt& m) {
        BigInt& slot = multiplier[to];
        slot += m;
        checkSize(slot, where);
    };
    auto add = [&](std::pair<LinearTerm::Unknown, std::uint32_t> unknown, const BigInt& m) {
        BigInt& slot = row.coefficients[unknown];
        slot += m;
        checkSize(slot, where);
    };
    for (TermId t : order) {
        BigInt m = multiplier[t];
        if (m == 0)
            continue;
        const Term& term = store[t];
        const TermId* args = store.args(t);
        if (term.ground) {
            row.constant += m * groundValue(t);
            checkSize(row.constant, where);
            continue;
        }
        if (t != opened) {
            auto known = sharedRows.find(t);
            if (known != sharedRows.end()) {
                for (const auto& [unknown, coefficient] : known->second.coefficients)
                    add(unknown, m * coefficient);
                row.constant += m * known->second.constant;
                checkSize(row.constant, where);
                continue;
            }
        }
        switch (term.op) {
        case Op::StringConstant:
            add({LinearTerm::Unknown::StringLength, term.payload}, m);
            break;
        case Op::IntegerConstant:
            add({LinearTerm::Unknown::Integer, term.payload}, m);
            break;
        case Op::Concat:
        case Op::Add:
        case Op::Length:
            for (std::size_t i = 0; i < term.count; ++i)
                push(args[i], m);
            break;
        case Op::Negate:
            push(args[0], -m);
            break;
        case Op::Subtract:
            push(args[0], m);
            for (std::size_t i = 1; i < term.count; ++i)
                push(args[i], -m);
            break;
        case Op::Multiply: {
            BigInt factor = m;
            TermId unknown = args[0];
            for (std::size_t i = 0; i < term.count; ++i) {
                if (store[args[i]].ground)
                    factor *= groundValue(args[i]);
                else
                    unknown = args[i];
                checkSize(factor, where);
            }
            push(unknown, factor);
            break;
        }
        default:
            throw ScriptError::outside(term.where, "an integer term beyond linear arithmetic");
        }
    }
    return row;
}

void Converter::constraint(const Comparand& comparand) {
    Comparison c = comparand.comparison;
    Position where = comparand.where;
    // lhs - rhs = sum + constant, and sum + constant COMPARISON 0 as sum RELATION bound.
    Row difference = rowOf({{comparand.lhs, 1}, {comparand.rhs, -1}}, noTerm, where);
    auto& coefficients = difference.coefficients;
    const BigInt& constant = difference.constant;
    bool flip = c == Comparison::GreaterEqual || c == Comparison::Greater;
    BigInt bound = flip ? constant : -constant;
    if (c == Comparison::Less || c == Comparison::Greater)
        bound -= 1;
    Relation relation = c == Comparison::Equal      ? Relation::Equal
                        : c == Comparison::NotEqual ? Relation::NotEqual
                                                    : Relation::LessEqual;
    BigInt divisor = 0;
    for (auto& entry : coefficients) {
        if (flip)
            entry.second = -entry.second;
        if (entry.second != 0)
            divisor = gcd(divisor, BigInt(abs(entry.second)));
    }
    if (divisor == 0) {
        bool holds = relation == Relation::LessEqual ? 0 <= bound
                     : relation == Relation::Equal   ? bound == 0
                                                     : bound != 0;
        out.containsFalse = out.containsFalse || !holds;
        return;
    }
    if (bound % divisor != 0) {
        if (relation == Relation::Equal)
            out.containsFalse = true;
        if (relation != Relation::LessEqual)
            return;
        bound = bound < 0 ? bound / divisor - 1 : bound / divisor;
    } else {
        bound /= divisor;
    }

    auto fits = [](const BigInt& n) {
        return n >= std::numeric_limits<std::int64_t>::min() &&
               n <= std::numeric_limits<std::int64_t>::max();
    };
    auto tooLarge = [&] {
        return ScriptError(ScriptError::Kind::TooLarge, where,
                           "a constraint needs numbers beyond 64 bits");
    };
    LinearConstraint row;
    row.relation = relation;
    if (!fits(bound))
        throw tooLarge();
    row.bound = static_cast<std::int64_t>(bound);
    for (const auto& [unknown, coefficient] : coefficients) {
        if (coefficient == 0)
            continue;
        BigInt reduced = coefficient / divisor;
        if (!fits(reduced))
            throw tooLarge();
        row.terms.push_back({unknown.first, unknown.second, static_cast<std::int64_t>(reduced)});
    }
    grow(row.terms.size() + 1);
    out.constraints.push_back(std::move(row));
}

// One walk over the terms below the assertion. The string functions reach the solvers only
// through their reductions; until one applies, an assertion that uses one is refused, whatever
// its place, as the walks of the conversion would misread it. The walk also gathers the letters
// of every literal.
void Converter::survey() {
    std::vector<char32_t>& letters = out.letters;
    std::vector<TermId> work{assertion};
    std::unordered_set<TermId> seen{assertion};
    while (!work.empty()) {
        TermId t = work.back();
        work.pop_back();
        if (const char* name = stringFunctionName(store[t].op))
            throw ScriptError::outside(store[t].where, name);
        if (store[t].op == Op::Transduce)
            throw ScriptError::outside(store[t].where, "a transducer");
        if (store[t].op == Op::StringLiteral)
            letters.insert(letters.end(), store.characters(t).begin(), store.characters(t).end());
        for (std::size_t i = 0; i < store[t].count; ++i) {
            if (seen.insert(store.args(t)[i]).second)
                work.push_back(store.args(t)[i]);
        }
    }
    std::sort(letters.begin(), letters.end());
    letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
}

} // namespace

Contribution convert(const TermStore& store, TermId assertion) {
    return Converter(store, assertion).run();
}

} // namespace Smtlib
} // namespace Words
