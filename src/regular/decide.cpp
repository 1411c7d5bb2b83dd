// The regular-only procedure. Why "unsat" is sound:
// - Every membership t ∈ R, with t = u_1···u_n (variables and letters), is read through the
//   complete deterministic automaton A of R. A word assignment satisfies it exactly when the run
//   of A over u_1···u_n ends accepting; that run passes one state q_k after each part. So the
//   solutions are partitioned by the sequence q_0 = start, q_1, ..., q_n: a letter fixes its
//   q_k, a variable u_k takes the piece "leads A from q_(k-1) to q_k", and the last state must
//   accept. The search tries every sequence whose pieces can all still be met, so nothing is
//   lost; a sequence is cut only when some variable's pieces have an empty product, which no
//   solution can meet.
// - Once the sequences are chosen, each variable is constrained only by its own pieces (and its
//   own memberships), whose product is a regular language L_x; lengths couple the variables only
//   through the linear constraints. Assignments exist exactly when some point of the linear
//   constraints has each |x| in the length set of L_x: that set is exact (automata/dfa.h), and
//   for each chosen length L_x has a word of it. A variable in no concatenation may carry its
//   product as a nondeterministic automaton instead (automata/nfa.h), which accepts the same
//   language.
// - A passed budget leaves the answer unknown; unsat is said only when every sequence was tried.

#include "regular/decide.h"

#include <map>
#include <optional>

#include "automata/dfa.h"
#include "automata/nfa.h"
#include "lia/set.h"

namespace Words {
namespace Regular {

namespace {

using Automata::Constraint;
using Automata::Dfa;
using Automata::RegexId;
using Automata::State;
using Smtlib::Answer;
using Smtlib::Item;
using Smtlib::Query;
using Smtlib::Verdict;

class SearchBudget : public WordException {
  public:
    SearchBudget() : WordException("too many ways to split the memberships over states") {}
};

// A membership of a concatenation, through its minimal automaton.
struct Split {
    std::vector<Item> subject;
    Dfa dfa;
    std::vector<bool> alive;
};

// "x leads dfa from `from` to `to`".
struct Piece {
    std::size_t split;
    State from, to;
};

class Decider {
  public:
    Decider(const Query& query, const Limits& limits) : query(query), limits(limits) {}
    Answer run();

  private:
    void prepare();
    bool search(std::size_t split, std::size_t position, State state);
    bool leaf();
    std::string keyOf(std::size_t x) const;
    const Dfa* productOf(std::size_t x);
    std::vector<Constraint> factorsOf(std::size_t x) const;
    Lia::Set linear(Lia::Library& library, std::size_t dims) const;
    bool buildModel(const std::vector<std::int64_t>& point);

    const Query& query;
    const Limits& limits;
    Automata::RegexPool pool;
    Automata::Alphabet alphabet;
    std::vector<Split> splits;
    std::vector<std::optional<Dfa>> own; // per variable: the product of its own memberships
    // In place of own for a variable in no concatenation whose product is too large to build
    // deterministically.
    std::vector<std::optional<Automata::Nfa>> ownNfa;
    std::vector<std::vector<Piece>> pieces;
    std::map<std::string, std::optional<Dfa>> products; // by keyOf; nothing: empty language
    std::size_t choices = 0;
    std::string unknownReason;
    Answer found;
};

Answer Decider::run() {
    Answer answer;
    try {
        prepare();
        for (std::size_t x = 0; x < own.size(); ++x) {
            if ((own[x] && Automata::isEmpty(*own[x])) ||
                (ownNfa[x] && Automata::isEmpty(*ownNfa[x]))) {
                answer.verdict = Verdict::Unsat;
                return answer;
            }
        }
        if (search(0, 0, splits.empty() ? 0 : splits[0].dfa.start))
            return found;
    } catch (const Automata::BudgetExceeded& e) {
        unknownReason = e.what();
    } catch (const SearchBudget& e) {
        unknownReason = e.what();
    } catch (const Lia::QuotaExceeded& e) {
        unknownReason = e.what();
    } catch (const Lia::Error& e) {
        unknownReason = e.what();
    }
    if (!unknownReason.empty()) {
        answer.reasonUnknown = unknownReason;
        return answer;
    }
    answer.verdict = Verdict::Unsat;
    return answer;
}

void Decider::prepare() {
    std::size_t n = query.stringConstants.size();
    std::vector<std::vector<RegexId>> whole(n);
    std::vector<std::pair<std::vector<Item>, RegexId>> concatenations;
    for (const Smtlib::Membership& m : query.memberships) {
        RegexId r = pool.fromSyntax(m.regex);
        if (m.subject.size() == 1 && !m.subject[0].isLetter())
            whole[m.subject[0].constantIndex()].push_back(r);
        else
            concatenations.push_back({m.subject, r});
    }
    std::vector<Automata::CharClass> family = pool.classes();
    for (const auto& c : concatenations) {
        for (const Item& item : c.first) {
            if (item.isLetter())
                family.push_back(Automata::CharClass::single(item.codePoint()));
        }
    }
    alphabet = Automata::Alphabet(family);
    own.resize(n);
    ownNfa.resize(n);
    pieces.resize(n);
    std::vector<bool> inConcatenation(n, false);
    for (const auto& c : concatenations) {
        for (const Item& item : c.first) {
            if (!item.isLetter())
                inConcatenation[item.constantIndex()] = true;
        }
    }
    for (std::size_t x = 0; x < n; ++x) {
        if (whole[x].empty())
            continue;
        const RegexId r = pool.intersect(whole[x]);
        try {
            own[x] = Automata::buildDfa(pool, alphabet, r, limits.states);
        } catch (const Automata::BudgetExceeded&) {
            if (inConcatenation[x])
                throw;
            ownNfa[x] = Automata::buildNfa(pool, alphabet, r, limits.productStates);
        }
    }
    for (const auto& c : concatenations) {
        Split s;
        s.subject = c.first;
        s.dfa = Automata::minimize(Automata::buildDfa(pool, alphabet, c.second, limits.states));
        s.alive = s.dfa.alive();
        splits.push_back(std::move(s));
    }
}

std::vector<Constraint> Decider::factorsOf(std::size_t x) const {
    std::vector<Constraint> factors;
    if (own[x])
        factors.push_back({&*own[x], own[x]->start, own[x]->accepting});
    for (const Piece& p : pieces[x]) {
        const Dfa& d = splits[p.split].dfa;
        std::vector<bool> target(d.states(), false);
        target[p.to] = true;
        factors.push_back({&d, p.from, target});
    }
    return factors;
}

std::string Decider::keyOf(std::size_t x) const {
    std::string key;
    for (const Piece& p : pieces[x])
        key += std::to_string(p.split) + ":" + std::to_string(p.from) + ">" + std::to_string(p.to) +
               ";";
    return std::to_string(x) + "|" + key;
}

// The product of x's memberships and pieces, nothing when its language is empty.
const Dfa* Decider::productOf(std::size_t x) {
    std::string key = keyOf(x);
    auto known = products.find(key);
    if (known == products.end()) {
        std::optional<Dfa> d;
        Dfa p = Automata::product(factorsOf(x), alphabet.size(), limits.productStates);
        if (!Automata::isEmpty(p))
            d = std::move(p);
        known = products.emplace(key, std::move(d)).first;
    }
    return known->second ? &*known->second : nullptr;
}

// Chooses the state after each part of each split in turn; at the end, the lengths decide.
bool Decider::search(std::size_t split, std::size_t position, State state) {
    if (split == splits.size())
        return leaf();
    const Split& s = splits[split];
    if (!s.alive[state])
        return false;
    if (position == s.subject.size()) {
        if (!s.dfa.accepting[state])
            return false;
        return search(split + 1, 0, split + 1 < splits.size() ? splits[split + 1].dfa.start : 0);
    }
    const Item& item = s.subject[position];
    if (item.isLetter())
        return search(split, position + 1, s.dfa.next[state][alphabet.mintermOf(item.codePoint())]);
    std::size_t x = item.constantIndex();
    // The states reachable from here that can still accept.
    std::vector<bool> reach(s.dfa.states(), false);
    std::vector<State> work{state};
    reach[state] = true;
    while (!work.empty()) {
        State t = work.back();
        work.pop_back();
        for (State u : s.dfa.next[t]) {
            if (!reach[u]) {
                reach[u] = true;
                work.push_back(u);
            }
        }
    }
    for (State q = 0; q < s.dfa.states(); ++q) {
        if (!reach[q] || !s.alive[q])
            continue;
        if (++choices > limits.splits)
            throw SearchBudget();
        pieces[x].push_back({split, state, q});
        bool done = productOf(x) && search(split, position + 1, q);
        pieces[x].pop_back();
        if (done)
            return true;
    }
    return false;
}

// The linear constraints and the non-negative string lengths.
Lia::Set Decider::linear(Lia::Library& library, std::size_t dims) const {
    std::vector<Lia::Row> rows;
    for (std::size_t x = 0; x < query.stringConstants.size(); ++x) {
        Lia::Row r;
        r.coefficients.assign(dims, 0);
        r.coefficients[x] = 1;
        rows.push_back(r);
    }
    Lia::Set out = Lia::Set::fromRows(library, dims, rows);
    for (const Smtlib::LinearConstraint& c : query.constraints) {
        Lia::Row r; // bound - sum >= 0, or sum - bound == 0
        r.coefficients.assign(dims, 0);
        for (const Smtlib::LinearTerm& t : c.terms) {
            std::size_t dim = t.unknown == Smtlib::LinearTerm::Unknown::StringLength
                                  ? t.index
                                  : query.stringConstants.size() + t.index;
            r.coefficients[dim] -= t.coefficient;
        }
        r.constant = c.bound;
        if (c.relation == Smtlib::Relation::LessEqual) {
            out = out.intersectRows({r});
            continue;
        }
        if (c.relation == Smtlib::Relation::Equal) {
            r.equality = true;
            out = out.intersectRows({r});
            continue;
        }
        // sum != bound: sum <= bound - 1 or sum >= bound + 1.
        Lia::Row below = r, above = r;
        below.constant -= 1;
        for (auto& v : above.coefficients)
            v = -v;
        above.constant = -c.bound - 1;
        out = out.intersectRows({below}).unite(out.intersectRows({above}));
    }
    return out;
}

bool Decider::leaf() {
    std::size_t n = query.stringConstants.size();
    std::size_t dims = n + query.integerConstants.size();
    Lia::Library library(2000000);
    Lia::Set space = linear(library, dims);
    for (std::size_t x = 0; x < n && !space.isEmpty(); ++x) {
        if (ownNfa[x]) {
            space = space.intersect(
                lengthSetOf(library, Automata::lengths(*ownNfa[x], limits.lengthSteps), x, dims));
            continue;
        }
        if (!own[x] && pieces[x].empty())
            continue;
        const Dfa* d = productOf(x);
        if (!d)
            return false;
        space =
            space.intersect(lengthSetOf(library, Automata::lengths(*d, limits.lengthSteps), x, dims));
    }
    if (space.isEmpty())
        return false;
    // The smallest point gives short words; it does not exist when an integer constant is
    // unbounded below, and then any point does.
    std::optional<std::vector<std::int64_t>> point;
    try {
        point = space.lexmin();
    } catch (const Lia::Error&) {
    }
    if (!point)
        point = space.samplePoint();
    if (!point)
        return false;
    return buildModel(*point);
}

bool Decider::buildModel(const std::vector<std::int64_t>& point) {
    std::size_t n = query.stringConstants.size();
    std::uint64_t total = 0;
    for (std::size_t x = 0; x < n; ++x)
        total += static_cast<std::uint64_t>(point[x]);
    if (total > limits.modelCharacters) {
        unknownReason = "the model would be too long";
        return false;
    }
    Answer a;
    a.verdict = Verdict::Sat;
    for (std::size_t x = 0; x < n; ++x) {
        std::uint64_t length = static_cast<std::uint64_t>(point[x]);
        if (!own[x] && !ownNfa[x] && pieces[x].empty()) {
            a.strings.push_back(std::u32string(length, alphabet.representative(0)));
            continue;
        }
        std::optional<std::u32string> w =
            ownNfa[x] ? Automata::wordOfLength(*ownNfa[x], alphabet, length, limits.lengthSteps)
                      : Automata::wordOfLength(*productOf(x), alphabet, length, limits.lengthSteps);
        if (!w) {
            unknownReason = "no word of a length the length set holds";
            return false;
        }
        a.strings.push_back(std::move(*w));
    }
    a.integers.assign(point.begin() + static_cast<std::ptrdiff_t>(n), point.end());
    found = std::move(a);
    return true;
}

} // namespace

Lia::Set lengthSetOf(Lia::Library& library, const Automata::LengthSet& set, std::size_t dim,
                     std::size_t dims) {
    Lia::Set out = Lia::Set::empty(library, dims);
    for (const Automata::Progression& p : set.progressions()) {
        std::vector<Lia::Row> rows;
        Lia::Row low;
        low.coefficients.assign(dims + 1, 0);
        low.coefficients[dim] = 1;
        if (p.step <= 1) {
            low.constant = -static_cast<std::int64_t>(p.first);
            low.equality = p.step == 0;
            rows.push_back(low);
            if (p.step == 1 && p.last != UINT64_MAX) {
                Lia::Row high;
                high.coefficients.assign(dims + 1, 0);
                high.coefficients[dim] = -1;
                high.constant = static_cast<std::int64_t>(p.last);
                rows.push_back(high);
            }
            for (Lia::Row& r : rows)
                r.coefficients.pop_back();
            out = out.unite(Lia::Set::fromRows(library, dims, rows));
            continue;
        }
        // |x| = first + step·k, k >= 0, k hidden.
        low.coefficients[dims] = -static_cast<std::int64_t>(p.step);
        low.constant = -static_cast<std::int64_t>(p.first);
        low.equality = true;
        Lia::Row k;
        k.coefficients.assign(dims + 1, 0);
        k.coefficients[dims] = 1;
        out = out.unite(Lia::Set::fromRows(library, dims, {low, k}, 1));
    }
    return out;
}

Answer decide(const Query& query, const Limits& limits) {
    if (query.containsFalse) {
        Answer a;
        a.verdict = Verdict::Unsat;
        return a;
    }
    return Decider(query, limits).run();
}

} // namespace Regular
} // namespace Words
