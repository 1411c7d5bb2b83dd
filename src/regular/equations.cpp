// Memberships together with word equations (see equations.h).
//
// Why each "unsat" is right:
// - The eliminations keep the models. A ground membership is true or false by evaluation. A
//   membership s ∈ R with L(R) = {w} holds exactly when s = w. For an equation x = t with x not
//   in t, the models of the query are exactly the models of the query with t put for x in every
//   other equation, membership and length (|x| becomes |t|, the sum of its parts), extended by
//   x := the value of t. So the reduced query has a model exactly when the query has one, and
//   an equation of two different ground words or a constraint false without unknowns shows it
//   has none. A variable in no constraint left takes any value, so it never stands in the way.
// - Parts without shared constants have models exactly when each of them has one: their models
//   join, as no constraint reads two parts.
// - A part with equations and memberships is solved through a relaxation: for each subject s
//   with memberships s ∈ R_1, ..., s ∈ R_n, every model has |s| ∈ Len(R_1 ∩ ... ∩ R_n), the
//   exact set {|w| : w in the language} (automata/dfa.h), a finite union of progressions
//   a + b·k. The relaxation drops the memberships and adds |s| ∈ P for one progression P of each
//   union (one case per choice; too many cases, and a union is replaced by one progression that
//   holds all of it), so every model of the part is a model of some case: when no case has a
//   model, the part has none. An empty length set is a language without words, so no model.
// - A part whose every equation has a side w_0 y_1 w_1 ··· y_k w_k (w_i ground, each y_i a
//   variable found nowhere else in the part) may read it as t ∈ w_0 Σ* w_1 ··· Σ* w_k: a model
//   of the part satisfies the membership, and a model of the memberships-only form extends to one
//   of the part by giving each y_i its gap, as no other constraint reads y_i. So the two forms
//   have models together.
// - In a part with equations, t ∈ w* for a primitive word w is the equation w t = t w (see
//   powersAsEquations), and t ∈ w+ that and |t| >= 1: the same models.
// - The word road's "no solution" for a case holds over all letters: a model over any letters,
//   with every letter no literal holds sent to one letter of the query's alphabet, is a model
//   again (equations and lengths only read letters as equal or not, and literals stay).
// A model of a case counts only once it satisfies the part's memberships, checked exactly;
// budgets passed and models that fail make the answer unknown.

#include "regular/equations.h"

#include <algorithm>
#include <limits>
#include <map>
#include <numeric>
#include <optional>

#include <boost/pending/disjoint_sets.hpp>

#include "automata/dfa.h"

namespace Words {
namespace Regular {

namespace {

using Automata::RegexId;
using Smtlib::Answer;
using Smtlib::Equation;
using Smtlib::Item;
using Smtlib::keyOf;
using Smtlib::LinearConstraint;
using Smtlib::LinearTerm;
using Smtlib::Membership;
using Smtlib::Query;
using Smtlib::Relation;
using Smtlib::Verdict;

__extension__ typedef __int128 Wide;

Answer withVerdict(Verdict v, const std::string& reason = "") {
    Answer a;
    a.verdict = v;
    a.reasonUnknown = reason;
    return a;
}

bool fits(Wide v) {
    return v >= std::numeric_limits<std::int64_t>::min() &&
           v <= std::numeric_limits<std::int64_t>::max();
}

bool isVariable(const Item& item) {
    return !item.isLetter();
}

bool ground(const std::vector<Item>& side) {
    return std::none_of(side.begin(), side.end(), isVariable);
}

std::u32string expand(const std::vector<Item>& side, const std::vector<std::u32string>& strings) {
    std::u32string w;
    for (const Item& item : side)
        w += item.isLetter() ? std::u32string(1, item.codePoint()) : strings[item.constantIndex()];
    return w;
}

// A linear form being built: coefficients by (kind, index), string lengths first.
struct Form {
    std::map<std::pair<int, std::size_t>, Wide> coefficients;
    Wide bound = 0; // sum relation bound

    void add(const LinearTerm& t, Wide coefficient) {
        coefficients[{t.unknown == LinearTerm::Unknown::StringLength ? 0 : 1, t.index}] +=
            coefficient;
    }
    // Adds coefficient·|side|.
    void addLength(const std::vector<Item>& side, Wide coefficient) {
        for (const Item& item : side) {
            if (item.isLetter())
                bound -= coefficient;
            else
                coefficients[{0, item.constantIndex()}] += coefficient;
        }
    }
};

enum class Truth { Open, True, False, TooLarge };

Wide floorDiv(Wide a, Wide b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// The form as a constraint in the query's normal form, or its truth when no unknown is left.
Truth normalForm(const Form& form, Relation relation, LinearConstraint& out) {
    out.terms.clear();
    out.relation = relation;
    std::uint64_t common = 0;
    for (const auto& [key, c] : form.coefficients) {
        if (c == 0)
            continue;
        if (!fits(c))
            return Truth::TooLarge;
        common = std::gcd(common, static_cast<std::uint64_t>(c < 0 ? -c : c));
    }
    const Wide divisor = common;
    Wide bound = form.bound;
    if (divisor == 0) {
        bool holds = relation == Relation::LessEqual ? 0 <= bound
                     : relation == Relation::Equal   ? bound == 0
                                                     : bound != 0;
        return holds ? Truth::True : Truth::False;
    }
    if (relation == Relation::LessEqual) {
        bound = floorDiv(bound, divisor);
    } else if (bound % divisor != 0) {
        return relation == Relation::Equal ? Truth::False : Truth::True;
    } else {
        bound /= divisor;
    }
    if (!fits(bound))
        return Truth::TooLarge;
    for (const auto& [key, c] : form.coefficients) {
        if (c == 0)
            continue;
        out.terms.push_back(
            {key.first == 0 ? LinearTerm::Unknown::StringLength : LinearTerm::Unknown::Integer,
             key.second, static_cast<std::int64_t>(c / divisor)});
    }
    out.bound = static_cast<std::int64_t>(bound);
    return Truth::Open;
}

struct Ref {
    enum class Kind : std::uint8_t { Equation, Membership, Constraint };
    Kind kind;
    std::size_t index;
    bool operator<(const Ref& o) const { return kind != o.kind ? kind < o.kind : index < o.index; }
};

// The exact eliminations, to their fixpoint. Each variable is defined at most once, and each
// substitution touches only the constraints that name the variable.
class Reducer {
  public:
    Reducer(const Query& query, const EliminationLimits& caps) : query(query), caps(caps) {}

    Truth run(); // False: no model; TooLarge: a number passed 64 bits
    Query reduced() const;
    // The definitions in the order made: the value of each is its side under the later ones.
    std::vector<std::pair<std::size_t, std::vector<Item>>> definitions;

  private:
    void use(const std::vector<Item>& side, Ref r);
    void addEquation(Equation e);
    Truth considerMembership(std::size_t i);
    Truth considerEquation(std::size_t j);
    bool small(std::size_t x, const std::vector<Item>& t);
    Truth substitute(std::size_t x, const std::vector<Item>& t);
    std::optional<std::u32string> singleWord(RegexId r);

    const Query& query;
    const EliminationLimits& caps;
    Automata::RegexPool pool;
    std::vector<std::optional<Equation>> equations;
    std::vector<std::optional<Membership>> memberships;
    std::vector<RegexId> regexOf; // per membership
    std::vector<std::optional<LinearConstraint>> constraints;
    std::vector<std::vector<Ref>> uses; // per string constant, possibly stale or repeated
    std::vector<std::size_t> equationWork, membershipWork;
    std::map<RegexId, std::optional<std::u32string>> words;
};

void Reducer::use(const std::vector<Item>& side, Ref r) {
    for (const Item& item : side)
        if (isVariable(item))
            uses[item.constantIndex()].push_back(r);
}

void Reducer::addEquation(Equation e) {
    Ref r{Ref::Kind::Equation, equations.size()};
    use(e.lhs, r);
    use(e.rhs, r);
    equationWork.push_back(equations.size());
    equations.emplace_back(std::move(e));
}

Truth Reducer::run() {
    uses.resize(query.stringConstants.size());
    for (const Equation& e : query.equations)
        addEquation(e);
    for (const Membership& m : query.memberships) {
        Ref r{Ref::Kind::Membership, memberships.size()};
        use(m.subject, r);
        membershipWork.push_back(memberships.size());
        regexOf.push_back(pool.fromSyntax(m.regex));
        memberships.emplace_back(m);
    }
    for (const LinearConstraint& c : query.constraints) {
        for (const LinearTerm& t : c.terms)
            if (t.unknown == LinearTerm::Unknown::StringLength)
                uses[t.index].push_back({Ref::Kind::Constraint, constraints.size()});
        constraints.emplace_back(c);
    }
    std::reverse(equationWork.begin(), equationWork.end());
    std::reverse(membershipWork.begin(), membershipWork.end());
    while (!equationWork.empty() || !membershipWork.empty()) {
        Truth t;
        if (!membershipWork.empty()) {
            std::size_t i = membershipWork.back();
            membershipWork.pop_back();
            t = considerMembership(i);
        } else {
            std::size_t j = equationWork.back();
            equationWork.pop_back();
            t = considerEquation(j);
        }
        if (t != Truth::Open)
            return t;
    }
    return Truth::Open;
}

Query Reducer::reduced() const {
    Query q;
    q.stringConstants = query.stringConstants;
    q.integerConstants = query.integerConstants;
    q.alphabet = query.alphabet;
    for (const auto& e : equations)
        if (e)
            q.equations.push_back(*e);
    for (const auto& m : memberships)
        if (m)
            q.memberships.push_back(*m);
    for (const auto& c : constraints)
        if (c)
            q.constraints.push_back(*c);
    return q;
}

// The word when r's language is exactly one word: the trimmed automaton is then one path of
// single characters ending in its only accepting state.
std::optional<std::u32string> Reducer::singleWord(RegexId r) {
    auto known = words.find(r);
    if (known != words.end())
        return known->second;
    std::optional<std::u32string> found;
    try {
        Automata::Alphabet alphabet(pool.classes());
        Automata::Dfa dfa = Automata::buildDfa(pool, alphabet, r, caps.singleWordStates);
        std::vector<bool> alive = dfa.alive();
        std::u32string w;
        Automata::State s = dfa.start;
        for (std::size_t step = 0; alive[s] && step <= dfa.states(); ++step) {
            std::size_t successors = 0, via = 0;
            for (std::size_t m = 0; m < dfa.letters; ++m) {
                if (alive[dfa.next[s][m]]) {
                    ++successors;
                    via = m;
                }
            }
            if (dfa.accepting[s]) {
                if (successors == 0)
                    found = w;
                break;
            }
            const auto& intervals = alphabet.minterm(via).intervals();
            if (successors != 1 || intervals.size() != 1 || intervals[0].low != intervals[0].high)
                break;
            w += intervals[0].low;
            s = dfa.next[s][via];
        }
    } catch (const Automata::BudgetExceeded&) {
    }
    words.emplace(r, found);
    return found;
}

Truth Reducer::considerMembership(std::size_t i) {
    if (!memberships[i])
        return Truth::Open;
    const Membership& m = *memberships[i];
    if (ground(m.subject)) {
        RegexId r = regexOf[i];
        for (const Item& item : m.subject)
            r = pool.derivative(r, item.codePoint());
        if (!pool.nullable(r))
            return Truth::False;
        memberships[i].reset();
        return Truth::Open;
    }
    std::optional<std::u32string> w = singleWord(regexOf[i]);
    if (!w)
        return Truth::Open;
    Equation e;
    e.lhs = m.subject;
    for (char32_t c : *w)
        e.rhs.push_back(Item::letter(c));
    memberships[i].reset();
    addEquation(std::move(e));
    return Truth::Open;
}

Truth Reducer::considerEquation(std::size_t j) {
    if (!equations[j])
        return Truth::Open;
    Equation& e = *equations[j];
    std::size_t prefix = 0;
    while (prefix < e.lhs.size() && prefix < e.rhs.size() && e.lhs[prefix] == e.rhs[prefix])
        ++prefix;
    e.lhs.erase(e.lhs.begin(), e.lhs.begin() + static_cast<std::ptrdiff_t>(prefix));
    e.rhs.erase(e.rhs.begin(), e.rhs.begin() + static_cast<std::ptrdiff_t>(prefix));
    while (!e.lhs.empty() && !e.rhs.empty() && e.lhs.back() == e.rhs.back()) {
        e.lhs.pop_back();
        e.rhs.pop_back();
    }
    if (e.lhs.empty() && e.rhs.empty()) {
        equations[j].reset();
        return Truth::Open;
    }
    // Different letters at either end (the common ends are cut), or a letter against the empty
    // word.
    auto hasLetter = [](const std::vector<Item>& s) {
        return std::any_of(s.begin(), s.end(), [](const Item& i) { return i.isLetter(); });
    };
    if ((e.lhs.empty() && hasLetter(e.rhs)) || (e.rhs.empty() && hasLetter(e.lhs)))
        return Truth::False;
    if (!e.lhs.empty() && !e.rhs.empty() &&
        ((e.lhs.front().isLetter() && e.rhs.front().isLetter()) ||
         (e.lhs.back().isLetter() && e.rhs.back().isLetter())))
        return Truth::False;
    auto occurs = [](std::size_t x, const std::vector<Item>& s) {
        return std::any_of(s.begin(), s.end(),
                           [&](const Item& i) { return isVariable(i) && i.constantIndex() == x; });
    };
    for (int side = 0; side < 2; ++side) {
        const std::vector<Item>& one = side == 0 ? e.lhs : e.rhs;
        const std::vector<Item>& other = side == 0 ? e.rhs : e.lhs;
        if (one.size() == 1 && isVariable(one[0]) && !occurs(one[0].constantIndex(), other)) {
            std::size_t x = one[0].constantIndex();
            std::vector<Item> t = other;
            if (!small(x, t))
                continue;
            equations[j].reset();
            return substitute(x, t);
        }
        // x1 ··· xn = ε: each of them is ε; the equation comes back once x1 is.
        if (other.empty() && !one.empty() && std::all_of(one.begin(), one.end(), isVariable))
            return substitute(one[0].constantIndex(), {});
    }
    return Truth::Open;
}

// Whether putting t for x keeps every membership and equation side within the caps.
bool Reducer::small(std::size_t x, const std::vector<Item>& t) {
    if (t.size() <= 1)
        return true;
    std::vector<Ref> refs = uses[x];
    std::sort(refs.begin(), refs.end());
    refs.erase(std::unique(refs.begin(), refs.end(),
                           [](const Ref& a, const Ref& b) { return !(a < b) && !(b < a); }),
               refs.end());
    const std::size_t variables = std::count_if(t.begin(), t.end(), isVariable);
    // The items and the variables of side once t stands for x.
    auto grown = [&](const std::vector<Item>& side) {
        std::pair<std::size_t, std::size_t> n{side.size(), 0};
        for (const Item& item : side) {
            if (!isVariable(item))
                continue;
            if (item.constantIndex() == x) {
                n.first += t.size() - 1;
                n.second += variables;
            } else {
                ++n.second;
            }
        }
        return n;
    };
    for (const Ref& r : refs) {
        if (r.kind == Ref::Kind::Equation && equations[r.index]) {
            if (grown(equations[r.index]->lhs).first > caps.sideItems ||
                grown(equations[r.index]->rhs).first > caps.sideItems)
                return false;
        } else if (r.kind == Ref::Kind::Membership && memberships[r.index]) {
            auto n = grown(memberships[r.index]->subject);
            if (n.first > caps.subjectItems || n.second > caps.subjectVariables)
                return false;
        }
    }
    return true;
}

Truth Reducer::substitute(std::size_t x, const std::vector<Item>& t) {
    definitions.emplace_back(x, t);
    std::vector<Ref> refs = std::move(uses[x]);
    uses[x].clear();
    std::sort(refs.begin(), refs.end());
    refs.erase(std::unique(refs.begin(), refs.end(),
                           [](const Ref& a, const Ref& b) { return !(a < b) && !(b < a); }),
               refs.end());
    auto replace = [&](std::vector<Item>& side) {
        bool changed = false;
        std::vector<Item> out;
        for (const Item& item : side) {
            if (isVariable(item) && item.constantIndex() == x) {
                out.insert(out.end(), t.begin(), t.end());
                changed = true;
            } else {
                out.push_back(item);
            }
        }
        if (changed)
            side = std::move(out);
        return changed;
    };
    for (const Ref& r : refs) {
        switch (r.kind) {
        case Ref::Kind::Equation: {
            if (!equations[r.index])
                break;
            bool a = replace(equations[r.index]->lhs), b = replace(equations[r.index]->rhs);
            if (a || b) {
                use(t, r);
                equationWork.push_back(r.index);
            }
            break;
        }
        case Ref::Kind::Membership:
            if (memberships[r.index] && replace(memberships[r.index]->subject)) {
                use(t, r);
                membershipWork.push_back(r.index);
            }
            break;
        case Ref::Kind::Constraint: {
            if (!constraints[r.index])
                break;
            const LinearConstraint& c = *constraints[r.index];
            Form form;
            form.bound = c.bound;
            bool named = false;
            for (const LinearTerm& term : c.terms) {
                if (term.unknown == LinearTerm::Unknown::StringLength && term.index == x) {
                    form.addLength(t, term.coefficient);
                    named = true;
                } else {
                    form.add(term, term.coefficient);
                }
            }
            if (!named)
                break;
            LinearConstraint out;
            Truth truth = normalForm(form, c.relation, out);
            if (truth == Truth::False || truth == Truth::TooLarge)
                return truth;
            if (truth == Truth::True) {
                constraints[r.index].reset();
                break;
            }
            for (const Item& item : t)
                if (isVariable(item))
                    uses[item.constantIndex()].push_back(r);
            constraints[r.index] = std::move(out);
            break;
        }
        }
    }
    return Truth::Open;
}

// The constants each part names, and the parts as queries.
struct Part {
    Query query;
    std::vector<std::size_t> strings, integers;
};

std::vector<Part> partsOf(const Query& q) {
    std::size_t s = q.stringConstants.size(), n = s + q.integerConstants.size();
    std::size_t items = q.equations.size() + q.memberships.size() + q.constraints.size();
    boost::disjoint_sets_with_storage<> groups(n + items);
    std::size_t at = n;
    auto side = [&](const std::vector<Item>& items) {
        for (const Item& item : items)
            if (isVariable(item))
                groups.union_set(at, item.constantIndex());
    };
    for (const Equation& e : q.equations) {
        side(e.lhs);
        side(e.rhs);
        ++at;
    }
    for (const Membership& m : q.memberships) {
        side(m.subject);
        ++at;
    }
    for (const LinearConstraint& c : q.constraints) {
        for (const LinearTerm& t : c.terms)
            groups.union_set(at, t.unknown == LinearTerm::Unknown::StringLength ? t.index
                                                                                : s + t.index);
        ++at;
    }
    std::map<std::size_t, std::size_t> partOf;
    std::vector<Part> parts;
    auto part = [&](std::size_t item) -> Query& {
        auto [it, isNew] = partOf.emplace(groups.find_set(item), parts.size());
        if (isNew) {
            parts.emplace_back();
            parts.back().query.stringConstants = q.stringConstants;
            parts.back().query.integerConstants = q.integerConstants;
            parts.back().query.alphabet = q.alphabet;
        }
        return parts[it->second].query;
    };
    at = n;
    for (const Equation& e : q.equations)
        part(at++).equations.push_back(e);
    for (const Membership& m : q.memberships)
        part(at++).memberships.push_back(m);
    for (const LinearConstraint& c : q.constraints)
        part(at++).constraints.push_back(c);
    for (std::size_t c = 0; c < n; ++c) {
        auto it = partOf.find(groups.find_set(c));
        if (it == partOf.end())
            continue;
        if (c < s)
            parts[it->second].strings.push_back(c);
        else
            parts[it->second].integers.push_back(c - s);
    }
    return parts;
}

// The part over only the constants it names, renumbered in their order, so that the methods
// see no dimension for the constants of other parts.
Query compact(const Part& part) {
    const Query& q = part.query;
    std::map<std::size_t, std::size_t> strings, integers;
    Query out;
    out.alphabet = q.alphabet;
    for (std::size_t c : part.strings) {
        strings.emplace(c, out.stringConstants.size());
        out.stringConstants.push_back(q.stringConstants[c]);
    }
    for (std::size_t c : part.integers) {
        integers.emplace(c, out.integerConstants.size());
        out.integerConstants.push_back(q.integerConstants[c]);
    }
    auto renumber = [&](std::vector<Item> side) {
        for (Item& item : side)
            if (isVariable(item))
                item = Item::constant(strings.at(item.constantIndex()));
        return side;
    };
    for (const Equation& e : q.equations)
        out.equations.push_back({renumber(e.lhs), renumber(e.rhs)});
    for (const Membership& m : q.memberships)
        out.memberships.push_back({renumber(m.subject), m.regex});
    for (LinearConstraint c : q.constraints) {
        for (LinearTerm& t : c.terms)
            t.index =
                (t.unknown == LinearTerm::Unknown::StringLength ? strings : integers).at(t.index);
        out.constraints.push_back(std::move(c));
    }
    return out;
}

// One progression holding every progression of the list.
Automata::Progression hull(const std::vector<Automata::Progression>& list) {
    std::uint64_t low = UINT64_MAX, high = 0, step = 0;
    bool bounded = true;
    for (const Automata::Progression& p : list)
        low = std::min(low, p.first);
    for (const Automata::Progression& p : list) {
        step = std::gcd(step, p.first - low);
        if (p.step >= 2) {
            step = std::gcd(step, p.step);
            bounded = false;
        } else if (p.step == 1) {
            if (p.last == UINT64_MAX)
                bounded = false;
            else
                high = std::max(high, p.last);
            if (p.last != p.first)
                step = 1;
        } else {
            high = std::max(high, p.first);
        }
    }
    if (step == 0)
        return {low, 0, low};
    if (step == 1)
        return {low, 1, bounded ? high : UINT64_MAX};
    return {low, step};
}

// The memberships of one subject, the automaton of their intersection and its length set.
struct Subject {
    std::vector<Item> items;
    std::optional<Automata::Dfa> dfa;
    std::vector<Automata::Progression> lengths; // empty: no length condition
};

class Relaxation {
  public:
    Relaxation(const Query& part, const WordRoad& words, const Limits& limits,
               const EliminationLimits& caps)
        : part(part), words(words), limits(limits), caps(caps) {}
    Answer run();

  private:
    Answer solveCase(const std::vector<std::size_t>& choice);
    void repair(std::vector<std::u32string>& strings) const;

    const Query& part;
    const WordRoad& words;
    const Limits& limits;
    const EliminationLimits& caps;
    Automata::RegexPool pool;
    Automata::Alphabet alphabet;
    std::vector<Subject> subjects;
};

Answer Relaxation::run() {
    std::map<std::string, std::vector<RegexId>> bySubject;
    std::map<std::string, std::vector<Item>> itemsOf;
    for (const Membership& m : part.memberships) {
        std::string key = keyOf(m.subject);
        bySubject[key].push_back(pool.fromSyntax(m.regex));
        itemsOf[key] = m.subject;
    }
    alphabet = Automata::Alphabet(pool.classes());
    for (const auto& [key, regexes] : bySubject) {
        Subject s;
        s.items = itemsOf[key];
        try {
            s.dfa = Automata::buildDfa(pool, alphabet, pool.intersect(regexes), limits.states);
            Automata::LengthSet set = Automata::lengths(*s.dfa, limits.lengthSteps);
            if (set.isEmpty())
                return withVerdict(Verdict::Unsat);
            s.lengths = set.progressions();
            if (s.lengths.size() == 1 && s.lengths[0].first == 0 && s.lengths[0].step == 1 &&
                s.lengths[0].last == UINT64_MAX)
                s.lengths.clear(); // every length
        } catch (const Automata::BudgetExceeded&) {
            s.lengths.clear(); // no condition: still a relaxation
        }
        subjects.push_back(std::move(s));
    }
    // Few enough cases: replace the longest unions by their hulls.
    auto cases = [&]() {
        std::size_t n = 1;
        for (const Subject& s : subjects)
            n = std::min<std::size_t>(caps.lengthCases + 1,
                                      n * std::max<std::size_t>(1, s.lengths.size()));
        return n;
    };
    while (cases() > caps.lengthCases) {
        Subject* longest = &subjects.front();
        for (Subject& s : subjects)
            if (s.lengths.size() > longest->lengths.size())
                longest = &s;
        longest->lengths = {hull(longest->lengths)};
    }
    std::vector<std::size_t> choice(subjects.size(), 0);
    bool open = false;
    std::string reason;
    for (;;) {
        Answer a = solveCase(choice);
        if (a.verdict == Verdict::Sat)
            return a;
        if (a.verdict == Verdict::Unknown) {
            open = true;
            if (reason.empty())
                reason = a.reasonUnknown;
        }
        std::size_t k = 0;
        while (k < subjects.size() && ++choice[k] >= subjects[k].lengths.size()) {
            choice[k] = 0;
            ++k;
        }
        if (k == subjects.size())
            break;
    }
    if (open)
        return withVerdict(Verdict::Unknown, reason.empty() ? "incomplete" : reason);
    return withVerdict(Verdict::Unsat);
}

Answer Relaxation::solveCase(const std::vector<std::size_t>& choice) {
    Query q = part;
    q.memberships.clear();
    for (std::size_t i = 0; i < subjects.size(); ++i) {
        if (subjects[i].lengths.empty())
            continue;
        const Automata::Progression& p = subjects[i].lengths[choice[i]];
        auto add = [&](Form form, Relation relation) {
            LinearConstraint c;
            Truth t = normalForm(form, relation, c);
            if (t == Truth::Open)
                q.constraints.push_back(std::move(c));
            return t;
        };
        Form length; // |s| - first
        length.addLength(subjects[i].items, 1);
        length.bound += static_cast<Wide>(p.first);
        std::vector<std::pair<Form, Relation>> rows;
        if (p.step == 0) {
            rows.push_back({length, Relation::Equal});
        } else if (p.step == 1) {
            Form below; // -|s| <= -first
            below.addLength(subjects[i].items, -1);
            below.bound -= static_cast<Wide>(p.first);
            rows.push_back({below, Relation::LessEqual});
            if (p.last != UINT64_MAX) {
                Form above = length;
                above.bound += static_cast<Wide>(p.last) - static_cast<Wide>(p.first);
                rows.push_back({above, Relation::LessEqual});
            }
        } else {
            // |s| = first + step·k with a fresh k >= 0.
            std::size_t k = q.integerConstants.size();
            q.integerConstants.push_back("!k" + std::to_string(k));
            Form equal = length;
            equal.coefficients[{1, k}] = -static_cast<Wide>(p.step);
            rows.push_back({equal, Relation::Equal});
            Form positive;
            positive.coefficients[{1, k}] = -1;
            rows.push_back({positive, Relation::LessEqual});
        }
        for (const auto& [form, relation] : rows) {
            Truth t = add(form, relation);
            if (t == Truth::False)
                return withVerdict(Verdict::Unsat);
            if (t == Truth::TooLarge)
                return withVerdict(Verdict::Unknown, "a length set needs numbers beyond 64 bits");
        }
    }
    Answer a = words(q);
    if (a.verdict != Verdict::Sat)
        return a;
    if (a.strings.size() != part.stringConstants.size() ||
        a.integers.size() < part.integerConstants.size())
        return withVerdict(Verdict::Unknown, "incomplete");
    a.integers.resize(part.integerConstants.size());
    repair(a.strings);
    if (!Smtlib::satisfies(part, a.strings, a.integers))
        return withVerdict(Verdict::Unknown,
                           "a model of the equations and lengths fails a membership");
    return a;
}

// A variable that no equation names and whose memberships are all of itself may take any word
// of its length from its languages: the equations and lengths stay as they were.
void Relaxation::repair(std::vector<std::u32string>& strings) const {
    std::vector<bool> inEquation(part.stringConstants.size(), false), inConcatenation = inEquation;
    for (const Equation& e : part.equations)
        for (const auto* side : {&e.lhs, &e.rhs})
            for (const Item& item : *side)
                if (isVariable(item))
                    inEquation[item.constantIndex()] = true;
    for (const Membership& m : part.memberships)
        if (m.subject.size() != 1)
            for (const Item& item : m.subject)
                if (isVariable(item))
                    inConcatenation[item.constantIndex()] = true;
    for (const Subject& s : subjects) {
        if (s.items.size() != 1 || !isVariable(s.items[0]) || !s.dfa)
            continue;
        std::size_t x = s.items[0].constantIndex();
        if (inEquation[x] || inConcatenation[x] || s.dfa->accepts(strings[x], alphabet))
            continue;
        try {
            std::optional<std::u32string> w =
                Automata::wordOfLength(*s.dfa, alphabet, strings[x].size(), limits.lengthSteps);
            if (w)
                strings[x] = std::move(*w);
        } catch (const Automata::BudgetExceeded&) {
        }
    }
}

// w when the regex is w* or w+ (plus set) for a primitive word w, which no proper power of
// another word is.
std::optional<std::u32string> powersOf(const Automata::RegexSyntax& regex, bool& plus) {
    using Kind = Automata::RegexSyntax::Kind;
    const auto& root = regex.nodes.back();
    if ((root.kind != Kind::Star && root.kind != Kind::Plus) || root.args.size() != 1)
        return std::nullopt;
    const auto& base = regex.nodes[root.args[0]];
    if (base.kind != Kind::Word || base.word.empty() ||
        (base.word + base.word).find(base.word, 1) != base.word.size())
        return std::nullopt;
    plus = root.kind == Kind::Plus;
    return base.word;
}

// With equations in the part, t ∈ w* for a primitive w becomes the equation t w = w t, and
// t ∈ w+ that and |t| >= 1: words commute exactly when they are powers of one word
// (Lyndon and Schützenberger), and a power of w's root is a power of w itself.
Truth powersAsEquations(Query& part) {
    std::vector<Membership> kept;
    for (Membership& m : part.memberships) {
        bool plus = false;
        std::optional<std::u32string> w = powersOf(m.regex, plus);
        if (!w) {
            kept.push_back(std::move(m));
            continue;
        }
        Equation e; // w t = t w
        for (char32_t c : *w)
            e.lhs.push_back(Item::letter(c));
        e.rhs = m.subject;
        e.rhs.insert(e.rhs.end(), e.lhs.begin(), e.lhs.end());
        e.lhs.insert(e.lhs.end(), m.subject.begin(), m.subject.end());
        part.equations.push_back(std::move(e));
        if (plus) {
            Form form; // -|t| <= -1
            form.addLength(m.subject, -1);
            form.bound -= 1;
            LinearConstraint c;
            Truth t = normalForm(form, Relation::LessEqual, c);
            if (t == Truth::Open)
                part.constraints.push_back(std::move(c));
            else if (t != Truth::True)
                return t;
        }
    }
    part.memberships = std::move(kept);
    return Truth::Open;
}

// Equations as memberships, for the automata. A side p = w_0 y_1 w_1 ··· y_k w_k, the w_i ground
// and each y_i a variable that occurs nowhere else in the part (loose), makes the equation t = p
// the membership t ∈ w_0 Σ* w_1 ··· Σ* w_k: t has a model of the equation exactly when its value
// lies in that language, the loose variables then taking the gaps, which nothing else reads.
class EquationsAsMemberships {
  public:
    // False when some equation has no side of that form.
    bool convert(const Query& part, Query& out);
    // The loose variables' values from those of the rest; false when a value does not match.
    bool fill(std::vector<std::u32string>& strings) const;

  private:
    struct Pattern {
        std::vector<Item> subject, side;
    };
    std::vector<Pattern> patterns;
};

bool EquationsAsMemberships::convert(const Query& part, Query& out) {
    std::vector<std::size_t> occurrences(part.stringConstants.size(), 0);
    auto count = [&](const std::vector<Item>& side) {
        for (const Item& item : side)
            if (isVariable(item))
                ++occurrences[item.constantIndex()];
    };
    for (const Equation& e : part.equations) {
        count(e.lhs);
        count(e.rhs);
    }
    for (const Membership& m : part.memberships)
        count(m.subject);
    for (const LinearConstraint& c : part.constraints)
        for (const LinearTerm& t : c.terms)
            if (t.unknown == LinearTerm::Unknown::StringLength)
                occurrences[t.index] += 2; // never loose
    auto patternLike = [&](const std::vector<Item>& side) {
        return std::all_of(side.begin(), side.end(), [&](const Item& item) {
            return !isVariable(item) || occurrences[item.constantIndex()] == 1;
        });
    };
    out = part;
    out.equations.clear();
    for (const Equation& e : part.equations) {
        const bool left = patternLike(e.lhs);
        if (!left && !patternLike(e.rhs))
            return false;
        Pattern p{left ? e.rhs : e.lhs, left ? e.lhs : e.rhs};
        Membership m;
        m.subject = p.subject;
        std::vector<std::uint32_t> pieces;
        std::u32string word;
        for (const Item& item : p.side) {
            if (item.isLetter()) {
                word += item.codePoint();
                continue;
            }
            pieces.push_back(m.regex.word(word));
            word.clear();
            pieces.push_back(m.regex.add(Automata::RegexSyntax::Kind::All));
        }
        pieces.push_back(m.regex.word(word));
        if (pieces.size() > 1)
            m.regex.add(Automata::RegexSyntax::Kind::Concat, pieces);
        out.memberships.push_back(std::move(m));
        patterns.push_back(std::move(p));
    }
    return true;
}

bool EquationsAsMemberships::fill(std::vector<std::u32string>& strings) const {
    for (const Pattern& p : patterns) {
        const std::u32string value = expand(p.subject, strings);
        // The words between the loose variables, each matched leftmost after the last: a match
        // exists exactly when the leftmost ones fit, and then the last word is a suffix.
        std::vector<std::u32string> words(1);
        std::vector<std::size_t> loose;
        for (const Item& item : p.side) {
            if (item.isLetter()) {
                words.back() += item.codePoint();
            } else {
                loose.push_back(item.constantIndex());
                words.emplace_back();
            }
        }
        if (value.compare(0, words.front().size(), words.front()) != 0)
            return false;
        if (loose.empty()) {
            if (value.size() != words.front().size())
                return false;
            continue;
        }
        const std::u32string& last = words.back();
        if (value.size() < words.front().size() + last.size() ||
            value.compare(value.size() - last.size(), last.size(), last) != 0)
            return false;
        const std::size_t end = value.size() - last.size();
        std::size_t at = words.front().size();
        for (std::size_t i = 0; i < loose.size(); ++i) {
            std::size_t next = end;
            if (i + 1 < loose.size()) {
                next = value.find(words[i + 1], at);
                if (next == std::u32string::npos || next + words[i + 1].size() > end)
                    return false;
            }
            strings[loose[i]] = value.substr(at, next - at);
            at = next + (i + 1 < loose.size() ? words[i + 1].size() : 0);
        }
    }
    return true;
}

// Equations that are all patterns go to the automata first; then the relaxation, as its
// equations are the part's own; when it cannot decide and every membership is in powers of a
// word, those as equations; else the word road that carries the memberships exactly, and then
// the memberships in powers of a word turned into equations.
Answer solvePart(const Query& part, const WordRoad& words, const Limits& limits,
                 const EliminationLimits& caps, const WordRoad& exact) {
    if (part.equations.empty())
        return decide(part, limits);
    // Equations that fix a concatenation to a word, up to loose variables, are memberships for
    // the automata, which split the word over the concatenation's parts exactly.
    EquationsAsMemberships patterns;
    Query asMemberships;
    if (patterns.convert(part, asMemberships)) {
        Answer a = decide(asMemberships, limits);
        if (a.verdict == Verdict::Unsat)
            return a;
        if (a.verdict == Verdict::Sat && patterns.fill(a.strings) &&
            Smtlib::satisfies(part, a.strings, a.integers))
            return a;
    }
    if (part.memberships.empty())
        return words(part);
    Answer relaxed = Relaxation(part, words, limits, caps).run();
    if (relaxed.verdict != Verdict::Unknown)
        return relaxed;
    Query powers = part;
    Truth t = powersAsEquations(powers);
    if (t == Truth::False)
        return withVerdict(Verdict::Unsat);
    // Memberships that are all powers of words leave equations alone, the word methods' own
    // ground, which beats carrying the memberships through the search.
    if (t != Truth::TooLarge && powers.memberships.empty())
        return words(powers);
    if (exact) {
        Answer a = exact(part);
        if (a.verdict == Verdict::Unsat ||
            (a.verdict == Verdict::Sat && Smtlib::satisfies(part, a.strings, a.integers)))
            return a;
    }
    if (t == Truth::TooLarge || powers.memberships.size() == part.memberships.size())
        return relaxed;
    return Relaxation(powers, words, limits, caps).run();
}

} // namespace

Answer decideWithEquations(const Query& query, const WordRoad& words, const Limits& limits,
                           const EliminationLimits& caps, const WordRoad& exact) {
    if (query.containsFalse)
        return withVerdict(Verdict::Unsat);
    Reducer reducer(query, caps);
    Truth truth;
    Query reduced;
    try {
        truth = reducer.run();
        reduced = reducer.reduced();
    } catch (const Automata::BudgetExceeded& e) {
        return withVerdict(Verdict::Unknown, e.what());
    }
    if (truth == Truth::False)
        return withVerdict(Verdict::Unsat);
    if (truth == Truth::TooLarge)
        return withVerdict(Verdict::Unknown, "a length needs numbers beyond 64 bits");
    Answer model = withVerdict(Verdict::Sat);
    model.strings.assign(query.stringConstants.size(), U"");
    model.integers.assign(query.integerConstants.size(), 0);
    bool open = false;
    std::string reason;
    for (const Part& part : partsOf(reduced)) {
        Answer a = solvePart(compact(part), words, limits, caps, exact);
        if (a.verdict == Verdict::Unsat)
            return a;
        if (a.verdict == Verdict::Unknown || a.strings.size() != part.strings.size() ||
            a.integers.size() != part.integers.size()) {
            open = true;
            if (reason.empty())
                reason = a.reasonUnknown.empty() ? "incomplete" : a.reasonUnknown;
            continue;
        }
        for (std::size_t i = 0; i < part.strings.size(); ++i)
            model.strings[part.strings[i]] = std::move(a.strings[i]);
        for (std::size_t i = 0; i < part.integers.size(); ++i)
            model.integers[part.integers[i]] = a.integers[i];
    }
    if (open)
        return withVerdict(Verdict::Unknown, reason);
    for (auto d = reducer.definitions.rbegin(); d != reducer.definitions.rend(); ++d) {
        std::uint64_t size = 0;
        for (const Item& item : d->second)
            size += item.isLetter() ? 1 : model.strings[item.constantIndex()].size();
        if (size > limits.modelCharacters)
            return withVerdict(Verdict::Unknown, "the model would be too long");
        model.strings[d->first] = expand(d->second, model.strings);
    }
    if (!Smtlib::satisfies(query, model.strings, model.integers))
        return withVerdict(Verdict::Unknown, "the rebuilt model fails the query");
    return model;
}

} // namespace Regular
} // namespace Words
