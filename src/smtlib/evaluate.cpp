// Evaluation visits each term below the root once, in id order: a term's arguments are made
// before it, so that order puts them first and no recursion is needed. String terms are known
// by their lengths; their characters are only read, one by one along the term graph, when two
// strings of the same length are compared or a value is printed. The string functions read
// their arguments whole and keep the words they make, which the reader then walks like literals.

#include "smtlib/evaluate.h"

#include "automata/dfa.h"

#include <algorithm>
#include <optional>

#include "capture/match.h"
#include "smtlib/literals.h"
#include "transducers/definition.h"

namespace Words {
namespace Smtlib {

namespace {

using Shared::At;

// Reads the characters of a String term left to right without building the string. The shared
// words of a model are read through their nodes, so that a comparison can pass over a node both
// sides meet (see shared/rope.h).
class Characters {
  public:
    Characters(const TermStore& store, const Model& model,
               const ValuesByTerm<bool>& truths,
               const std::unordered_map<TermId, std::u32string>& built, TermId root)
        : store(store), model(model), truths(truths), built(built) {
        stack.push_back({root, 0, nullptr, false, {}});
    }

    At at() {
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.shared) {
                const At a = f.cursor.at();
                if (a != At::End)
                    return a;
                stack.pop_back();
                continue;
            }
            const Term& term = store[f.term];
            if (term.op == Op::Concat) {
                if (f.index < term.count) {
                    TermId a = store.args(f.term)[f.index++];
                    stack.push_back({a, 0, nullptr, false, {}});
                    continue;
                }
            } else if (term.op == Op::Ite) {
                // The branch is known by then: evaluation computed the condition first.
                TermId branch = truths.at(store.args(f.term)[0]) ? store.args(f.term)[1]
                                                                 : store.args(f.term)[2];
                stack.pop_back();
                stack.push_back({branch, 0, nullptr, false, {}});
                continue;
            } else if (term.op == Op::StringConstant && !model.shared.empty()) {
                f.shared = true;
                f.cursor = Shared::Cursor<char32_t>(model.shared.at(term.payload));
                continue;
            } else {
                if (!f.word)
                    f.word = term.op == Op::StringLiteral    ? &store.characters(f.term)
                             : term.op == Op::StringConstant ? &model.strings[term.payload]
                                                             : &built.at(f.term);
                if (f.index < f.word->size())
                    return At::Letter;
            }
            stack.pop_back();
        }
        return At::End;
    }
    // At::Letter
    char32_t letter() const {
        const Frame& f = stack.back();
        return f.shared ? f.cursor.letter() : (*f.word)[f.index];
    }
    void next() {
        Frame& f = stack.back();
        if (f.shared)
            f.cursor.next();
        else
            ++f.index;
    }
    // At::Node
    const Shared::RopeNode<char32_t>* node() const { return stack.back().cursor.node(); }
    void enter() { stack.back().cursor.enter(); }
    void skip() { stack.back().cursor.skip(); }

    // False at the end.
    bool next(char32_t& c) {
        for (At a = at(); a != At::End; a = at()) {
            if (a == At::Node) {
                enter();
                continue;
            }
            c = letter();
            next();
            return true;
        }
        return false;
    }

  private:
    struct Frame {
        TermId term;
        std::size_t index;          // the next argument or character
        const std::u32string* word; // of a literal, a written-out constant or a function
        bool shared;                // a constant read through cursor
        Shared::Cursor<char32_t> cursor;
    };
    const TermStore& store;
    const Model& model;
    const ValuesByTerm<bool>& truths;
    const std::unordered_map<TermId, std::u32string>& built;
    std::vector<Frame> stack;
};

} // namespace

std::u32string Model::word(std::size_t i) const {
    if (shared.empty())
        return strings.at(i);
    const std::vector<char32_t> flat = shared.at(i).flat();
    return std::u32string(flat.begin(), flat.end());
}

void Evaluator::pay(std::uint64_t characters, Position where) {
    if (characters > characterBudget - spent)
        throw ScriptError(ScriptError::Kind::TooLarge, where, "the model is too large to check");
    spent += static_cast<std::size_t>(characters);
}

char32_t mapLetter(Op op, char32_t c) {
    if (op == Op::ToLower && c >= U'A' && c <= U'Z')
        return c - U'A' + U'a';
    if (op == Op::ToUpper && c >= U'a' && c <= U'z')
        return c - U'a' + U'A';
    return c;
}

std::u32string mapLetters(Op op, std::u32string w) {
    if (op == Op::Reverse)
        std::reverse(w.begin(), w.end());
    else
        for (char32_t& c : w)
            c = mapLetter(op, c);
    return w;
}

void Evaluator::spend(const BigInt& characters, Position where) {
    if (characters > BigInt(characterBudget - spent))
        throw ScriptError(ScriptError::Kind::TooLarge, where, "the model is too large to check");
    spent += static_cast<std::size_t>(characters);
}

void Evaluator::evaluate(TermId root) {
    if (numbers.count(root) || truths.count(root))
        return;
    // Marks by term, a new epoch per call: a model check evaluates each of many assertions.
    if (seen.size() < store.size())
        seen.resize(store.size(), 0);
    // Room for every term's value before any is set, so that no value read moves while
    // another is stored.
    numbers.cover(store.size());
    truths.cover(store.size());
    const std::uint64_t epoch = ++seenEpoch;
    std::vector<TermId> below;
    std::vector<TermId> work{root};
    seen[root] = epoch;
    while (!work.empty()) {
        TermId t = work.back();
        work.pop_back();
        below.push_back(t);
        for (std::size_t i = 0; i < store[t].count; ++i) {
            TermId a = store.args(t)[i];
            if (seen[a] != epoch && !numbers.count(a) && !truths.count(a)) {
                seen[a] = epoch;
                work.push_back(a);
            }
        }
    }
    std::sort(below.begin(), below.end());
    for (TermId t : below)
        evaluateOne(t);
}

void Evaluator::evaluateOne(TermId t) {
    const Term& term = store[t];
    const TermId* args = store.args(t);
    auto number = [&](std::size_t i) -> const BigInt& { return numbers.at(args[i]); };
    BigInt v = 0;
    bool holds = true;
    switch (term.op) {
    case Op::True:
    case Op::False:
        truths[t] = term.op == Op::True;
        return;
    case Op::StringConstant:
        numbers[t] = model.length(term.payload);
        return;
    case Op::IntegerConstant:
        numbers[t] = model.integers.at(term.payload);
        return;
    case Op::BoolConstant:
        truths[t] = model.booleans.at(term.payload);
        return;
    case Op::Parameter:
        throw ScriptError::malformed(term.where, "a parameter outside its macro");
    case Op::Ite:
        if (term.sort == Sort::RegLan)
            return; // read by the membership that uses it
        if (term.sort == Sort::Bool)
            truths[t] = truths.at(args[truths.at(args[0]) ? 1 : 2]);
        else
            numbers[t] = numbers.at(args[truths.at(args[0]) ? 1 : 2]);
        return;
    case Op::Div:
    case Op::Mod: {
        // SMT-LIB's division: n = d * q + r with 0 <= r < |d|. A zero divisor has no fixed
        // meaning, and the conversion refuses it before any model is checked.
        const BigInt& n = number(0);
        const BigInt& d = number(1);
        if (d == 0)
            throw ScriptError::outside(term.where, "division by zero");
        BigInt q = n / d; // truncates toward zero
        BigInt r = n - d * q;
        if (r < 0) {
            q += d > 0 ? -1 : 1;
            r += d > 0 ? d : BigInt(-d);
        }
        v = term.op == Op::Div ? q : r;
        break;
    }
    case Op::Abs:
        v = abs(number(0));
        break;
    case Op::Or:
        holds = false;
        for (std::size_t i = 0; i < term.count; ++i)
            holds = holds || truths.at(args[i]);
        truths[t] = holds;
        return;
    case Op::Xor:
        holds = false;
        for (std::size_t i = 0; i < term.count; ++i)
            holds = holds != truths.at(args[i]);
        truths[t] = holds;
        return;
    case Op::Implies:
        holds = truths.at(args[term.count - 1]);
        for (std::size_t i = term.count - 1; i-- > 0;)
            holds = !truths.at(args[i]) || holds;
        truths[t] = holds;
        return;
    case Op::StringLiteral:
        numbers[t] = store.characters(t).size();
        return;
    case Op::Numeral:
        numbers[t] = store.value(t);
        return;
    case Op::Concat:
    case Op::Add:
        for (std::size_t i = 0; i < term.count; ++i)
            v += number(i);
        break;
    case Op::Length:
        v = number(0);
        break;
    case Op::Subtract:
        v = number(0);
        for (std::size_t i = 1; i < term.count; ++i)
            v -= number(i);
        break;
    case Op::Negate:
        v = -number(0);
        break;
    case Op::Multiply:
        v = 1;
        for (std::size_t i = 0; i < term.count; ++i)
            v *= number(i);
        break;
    case Op::And:
        for (std::size_t i = 0; i < term.count; ++i)
            holds = holds && truths.at(args[i]);
        truths[t] = holds;
        return;
    case Op::Not:
        truths[t] = !truths.at(args[0]);
        return;
    case Op::InRe:
        truths[t] = member(args[0], args[1]);
        return;
    case Op::Transduce: {
        const std::u32string x = characters(args[0]), y = characters(args[1]);
        const BigInt pairs = BigInt(x.size() + 1) * BigInt(y.size() + 1);
        spend(pairs, term.where);
        std::optional<bool> h =
            Transducers::holds(store.group(static_cast<std::size_t>(number(2))),
                               static_cast<std::size_t>(number(3)), x, y, characterBudget);
        if (!h)
            throw ScriptError(ScriptError::Kind::TooLarge, term.where,
                              "the model is too large to check");
        truths[t] = *h;
        return;
    }
    case Op::ToRe:
    case Op::ReNone:
    case Op::ReAll:
    case Op::ReAllChar:
    case Op::ReConcat:
    case Op::ReUnion:
    case Op::ReInter:
    case Op::ReStar:
    case Op::RePlus:
    case Op::ReOpt:
    case Op::ReRange:
    case Op::ReLoop:
    case Op::RePower:
    case Op::ReComp:
    case Op::ReDiff:
    case Op::ReLazyStar:
    case Op::ReLazyPlus:
    case Op::ReLazyOpt:
    case Op::ReLazyLoop:
    case Op::ReCapture:
    case Op::ReReference:
    case Op::ReBeginAnchor:
    case Op::ReEndAnchor:
        return; // read by the membership that uses it
    case Op::Equal:
        for (std::size_t i = 0; i + 1 < term.count && holds; ++i) {
            if (store[args[i]].sort == Sort::Bool)
                holds = truths.at(args[i]) == truths.at(args[i + 1]);
            else if (store[args[i]].sort == Sort::RegLan)
                holds = sameLanguage(args[i], args[i + 1]);
            else if (store[args[i]].sort == Sort::String)
                holds = equalStrings(args[i], args[i + 1]);
            else
                holds = number(i) == number(i + 1);
        }
        truths[t] = holds;
        return;
    case Op::Distinct: {
        if (store[args[0]].sort != Sort::Int) {
            for (std::size_t i = 0; i < term.count && holds; ++i) {
                for (std::size_t j = i + 1; j < term.count && holds; ++j) {
                    holds = store[args[i]].sort == Sort::String
                                ? !equalStrings(args[i], args[j])
                                : truths.at(args[i]) != truths.at(args[j]);
                }
            }
            truths[t] = holds;
            return;
        }
        std::vector<BigInt> values;
        for (std::size_t i = 0; i < term.count; ++i)
            values.push_back(number(i));
        std::sort(values.begin(), values.end());
        truths[t] = std::adjacent_find(values.begin(), values.end()) == values.end();
        return;
    }
    case Op::LessEqual:
    case Op::Less:
    case Op::GreaterEqual:
    case Op::Greater:
        for (std::size_t i = 0; i + 1 < term.count && holds; ++i) {
            const BigInt& a = number(i);
            const BigInt& b = number(i + 1);
            holds = term.op == Op::LessEqual      ? a <= b
                    : term.op == Op::Less         ? a < b
                    : term.op == Op::GreaterEqual ? a >= b
                                                  : a > b;
        }
        truths[t] = holds;
        return;
    case Op::At:
    case Op::Substr:
    case Op::PrefixOf:
    case Op::SuffixOf:
    case Op::Contains:
    case Op::IndexOf:
    case Op::Replace:
    case Op::ReplaceAll:
    case Op::ReplaceRe:
    case Op::ReplaceReAll:
    case Op::ReplaceReLongest:
    case Op::ReplaceReLongestAll:
    case Op::IsDigit:
    case Op::ToCode:
    case Op::FromCode:
    case Op::ToInt:
    case Op::FromInt:
    case Op::StringLess:
    case Op::StringLessEqual:
    case Op::Update:
    case Op::IndexOfRe:
    case Op::Extract:
    case Op::ReplaceCg:
    case Op::ReplaceCgAll:
    case Op::Reverse:
    case Op::ToLower:
    case Op::ToUpper:
        evaluateStringFunction(t);
        return;
    }
    if (v != 0 && boost::multiprecision::msb(abs(v)) >= largestBits)
        throw ScriptError(ScriptError::Kind::TooLarge, term.where,
                          "the model is too large to check");
    numbers[t] = std::move(v);
}

// The functions as SMT-LIB defines them, total: a position or count out of range gives "" or
// -1, never an error. Positions are compared as numbers before any becomes an index, so huge or
// negative ones are harmless.
void Evaluator::evaluateStringFunction(TermId t) {
    const Term& term = store[t];
    const TermId* args = store.args(t);
    auto word = [&](std::size_t i) { return characters(args[i]); };
    auto number = [&](std::size_t i) -> const BigInt& { return numbers.at(args[i]); };
    auto giveString = [&](std::u32string value) {
        spend(value.size(), term.where);
        numbers[t] = value.size();
        built[t] = std::move(value);
    };
    auto giveNumber = [&](BigInt value) {
        if (value != 0 && boost::multiprecision::msb(abs(value)) >= largestBits)
            throw ScriptError(ScriptError::Kind::TooLarge, term.where,
                              "the model is too large to check");
        numbers[t] = std::move(value);
    };
    switch (term.op) {
    case Op::At:
    case Op::Substr: {
        // The factor of s at i of length min(n, |s| - i) when 0 <= i < |s| and n > 0.
        std::u32string s = word(0);
        const BigInt& i = number(1);
        BigInt n = term.op == Op::At ? BigInt(1) : number(2);
        std::u32string factor;
        if (i >= 0 && i < BigInt(s.size()) && n > 0) {
            std::size_t from = static_cast<std::size_t>(i);
            BigInt rest = BigInt(s.size() - from);
            factor = s.substr(from, static_cast<std::size_t>(n < rest ? n : rest));
        }
        giveString(std::move(factor));
        return;
    }
    case Op::PrefixOf:
    case Op::SuffixOf: {
        std::u32string p = word(0), s = word(1);
        std::size_t from = term.op == Op::PrefixOf ? 0 : s.size() - p.size();
        truths[t] = p.size() <= s.size() && s.compare(from, p.size(), p) == 0;
        return;
    }
    case Op::Contains:
        truths[t] = word(0).find(word(1)) != std::u32string::npos;
        return;
    case Op::IndexOf: {
        // The least n >= i where t occurs; -1 when i < 0, i > |s| or there is none.
        std::u32string s = word(0), pattern = word(1);
        const BigInt& i = number(2);
        std::size_t at = std::u32string::npos;
        if (i >= 0 && i <= BigInt(s.size()))
            at = s.find(pattern, static_cast<std::size_t>(i));
        giveNumber(at == std::u32string::npos ? BigInt(-1) : BigInt(at));
        return;
    }
    case Op::Replace: {
        // The first occurrence replaced; the empty pattern occurs first at 0.
        std::u32string s = word(0), pattern = word(1), by = word(2);
        std::size_t at = s.find(pattern);
        if (at != std::u32string::npos)
            s.replace(at, pattern.size(), by);
        giveString(std::move(s));
        return;
    }
    case Op::ReplaceAll: {
        // Occurrences left to right, each search starting after the last one replaced; the
        // empty pattern replaces nothing. The length is paid for before the word is built.
        std::u32string s = word(0), pattern = word(1), by = word(2);
        if (pattern.empty()) {
            giveString(std::move(s));
            return;
        }
        std::vector<std::size_t> starts;
        for (std::size_t at = s.find(pattern); at != std::u32string::npos;
             at = s.find(pattern, at + pattern.size()))
            starts.push_back(at);
        spend(BigInt(s.size()) + BigInt(starts.size()) * BigInt(by.size()), term.where);
        std::u32string out;
        std::size_t from = 0;
        for (std::size_t at : starts) {
            out.append(s, from, at - from);
            out += by;
            from = at + pattern.size();
        }
        out.append(s, from, std::u32string::npos);
        giveString(std::move(out));
        return;
    }
    case Op::Reverse:
    case Op::ToLower:
    case Op::ToUpper:
        giveString(mapLetters(term.op, word(0)));
        return;
    case Op::Update: {
        // t written over s from i, cut at the end of s; s itself unless 0 <= i < |s|.
        std::u32string s = word(0), over = word(2);
        const BigInt& i = number(1);
        if (i >= 0 && i < BigInt(s.size())) {
            std::size_t from = static_cast<std::size_t>(i);
            s.replace(from, std::min(over.size(), s.size() - from),
                      over.substr(0, s.size() - from));
        }
        giveString(std::move(s));
        return;
    }
    case Op::IndexOfRe: {
        // The least j >= i at which some factor s[j, e) is in the language; -1 when i < 0,
        // i > |s| or there is none.
        std::u32string s = word(0);
        const BigInt& i = number(2);
        Automata::RegexId r = regexOf(args[1]);
        BigInt found = -1;
        if (i >= 0 && i <= BigInt(s.size())) {
            spend(BigInt(s.size()) * BigInt(s.size()), term.where);
            for (std::size_t j = static_cast<std::size_t>(i); j <= s.size() && found < 0; ++j) {
                Automata::RegexId rest = r;
                for (std::size_t e = j; rest != pool.empty(); ++e) {
                    if (pool.nullable(rest)) {
                        found = BigInt(j);
                        break;
                    }
                    if (e == s.size())
                        break;
                    rest = pool.derivative(rest, s[e]);
                }
            }
        }
        giveNumber(std::move(found));
        return;
    }
    case Op::ReplaceRe:
    case Op::ReplaceReAll:
    case Op::ReplaceReLongest:
    case Op::ReplaceReLongestAll: {
        // Each match is the leftmost from where the last one ended, the shortest or the longest
        // there; replace_re may replace the empty match, replace_re_all skips empty matches,
        // and the longest forms are taken only for regexes without the empty word.
        bool all = term.op == Op::ReplaceReAll || term.op == Op::ReplaceReLongestAll;
        bool longest = term.op == Op::ReplaceReLongest || term.op == Op::ReplaceReLongestAll;
        Automata::RegexId r = regexOf(args[1]);
        if (longest && pool.nullable(r))
            throw ScriptError::outside(term.where, std::string(stringFunctionName(term.op)) +
                                                       " of a regex with the empty word");
        if (term.op == Op::ReplaceReAll)
            r = pool.intersect({r, pool.concat(pool.anyChar(), pool.all())});
        std::u32string s = word(0), by = word(2), out;
        std::size_t from = 0;
        for (;;) {
            std::size_t start = 0, end = 0;
            if (!firstMatch(r, s, from, longest, start, end)) {
                break;
            }
            spend(BigInt(start - from) + BigInt(by.size()), term.where);
            out.append(s, from, start - from);
            out += by;
            from = end;
            if (!all)
                break;
        }
        out.append(s, from, std::u32string::npos);
        giveString(std::move(out));
        return;
    }
    case Op::Extract: {
        // Defined only on the language of the regex: elsewhere no value can be checked.
        std::u32string s = word(0);
        spend(BigInt(s.size()) * BigInt(s.size()), term.where);
        std::optional<std::u32string> value =
            Capture::extract(store, static_cast<std::uint64_t>(store.value(args[2])), s, args[1]);
        if (!value)
            throw ScriptError::outside(term.where,
                                       "str.extract of a word outside the regex's language");
        giveString(std::move(*value));
        return;
    }
    case Op::ReplaceCg:
    case Op::ReplaceCgAll: {
        std::u32string s = word(0);
        spend(BigInt(s.size()) * BigInt(s.size()), term.where);
        giveString(
            Capture::replaceByGroups(store, s, args[1], args[2], term.op == Op::ReplaceCgAll));
        return;
    }
    case Op::IsDigit: {
        std::u32string s = word(0);
        truths[t] = s.size() == 1 && s[0] >= U'0' && s[0] <= U'9';
        return;
    }
    case Op::ToCode: {
        std::u32string s = word(0);
        giveNumber(s.size() == 1 ? BigInt(static_cast<std::uint32_t>(s[0])) : BigInt(-1));
        return;
    }
    case Op::FromCode: {
        const BigInt& n = number(0);
        std::u32string s;
        if (n >= 0 && n <= BigInt(static_cast<std::uint32_t>(largestCharacter)))
            s += static_cast<char32_t>(static_cast<std::uint32_t>(n));
        giveString(std::move(s));
        return;
    }
    case Op::ToInt: {
        // -1 unless s is a non-empty run of the digits 0-9; leading zeros count for nothing.
        std::u32string s = word(0);
        bool numeral = !s.empty();
        for (char32_t c : s)
            numeral = numeral && c >= U'0' && c <= U'9';
        if (!numeral) {
            giveNumber(-1);
            return;
        }
        std::size_t first = std::min(s.find_first_not_of(U'0'), s.size());
        if (s.size() - first > largestBits) // far beyond largestBits bits
            throw ScriptError(ScriptError::Kind::TooLarge, term.where,
                              "the model is too large to check");
        BigInt value = 0;
        for (std::size_t j = first; j < s.size(); ++j)
            value = value * 10 + static_cast<int>(s[j] - U'0');
        giveNumber(std::move(value));
        return;
    }
    case Op::FromInt: {
        // The numeral without leading zeros; "" for a negative number.
        const BigInt& n = number(0);
        std::u32string s;
        if (n >= 0) {
            for (char c : n.str())
                s += static_cast<char32_t>(c);
        }
        giveString(std::move(s));
        return;
    }
    case Op::StringLess:
    case Op::StringLessEqual: {
        // Lexicographic over code points, a proper prefix first; chained between neighbours.
        bool holds = true;
        std::u32string right = word(0);
        for (std::size_t i = 1; i < term.count && holds; ++i) {
            std::u32string left = std::move(right);
            right = word(i);
            holds = term.op == Op::StringLess ? left < right : left <= right;
        }
        truths[t] = holds;
        return;
    }
    default:
        return;
    }
}

// Letter by letter, but a node of the model's shared words that both sides meet at once is passed
// over: it is one word. Only what is compared is paid for.
bool Evaluator::equalStrings(TermId a, TermId b) {
    const BigInt& length = numbers.at(a);
    if (length != numbers.at(b))
        return false;
    Characters left(store, model, truths, built, a), right(store, model, truths, built, b);
    const Position where = store[a].where;
    return Shared::sameLetters(left, right, [&](std::uint64_t n) { pay(n, where); });
}

// Each operator with its SMT-LIB meaning: re.range of anything but two one-character words is
// empty, so is a loop whose low bound passes the high one; re.diff is left-associative.
Automata::RegexId Evaluator::regexOf(TermId root) {
    if (regexes.count(root))
        return regexes.at(root);
    std::vector<TermId> below = termsBelow(store, {root}, [&](TermId t) {
        return !regexes.count(t) && store[t].sort == Sort::RegLan;
    });
    auto word = [&](TermId t) {
        evaluate(t);
        std::u32string w = string(t);
        return w;
    };
    for (TermId t : below) {
        const Term& term = store[t];
        const TermId* args = store.args(t);
        auto arg = [&](std::size_t i) { return regexes.at(args[i]); };
        auto uint = [&](std::size_t i) { return static_cast<std::uint64_t>(store.value(args[i])); };
        std::vector<Automata::RegexId> all;
        for (std::size_t i = 0; i < term.count; ++i) {
            if (store[args[i]].sort == Sort::RegLan)
                all.push_back(regexes.at(args[i]));
        }
        Automata::RegexId r = pool.empty();
        switch (term.op) {
        case Op::ToRe:
            r = pool.word(word(args[0]));
            break;
        case Op::ReRange: {
            std::u32string low = word(args[0]), high = word(args[1]);
            if (low.size() == 1 && high.size() == 1)
                r = pool.charClass(Automata::CharClass::range(low[0], high[0]));
            break;
        }
        case Op::Ite:
            evaluate(args[0]);
            r = regexes.at(args[truths.at(args[0]) ? 1 : 2]);
            break;
        case Op::ReNone:
            break;
        case Op::ReAll:
            r = pool.all();
            break;
        case Op::ReAllChar:
            r = pool.anyChar();
            break;
        case Op::ReConcat:
            r = pool.epsilon();
            for (std::size_t k = all.size(); k-- > 0;)
                r = pool.concat(all[k], r);
            break;
        case Op::ReUnion:
            r = pool.unite(all);
            break;
        case Op::ReInter:
            r = pool.intersect(all);
            break;
        case Op::ReStar:
            r = pool.star(arg(0));
            break;
        case Op::RePlus:
            r = pool.concat(arg(0), pool.star(arg(0)));
            break;
        case Op::ReOpt:
        case Op::ReLazyOpt:
            r = pool.unite({arg(0), pool.epsilon()});
            break;
        case Op::ReLazyStar:
            r = pool.star(arg(0));
            break;
        case Op::ReLazyPlus:
            r = pool.concat(arg(0), pool.star(arg(0)));
            break;
        case Op::ReLazyLoop:
            r = pool.loop(arg(0), uint(1), uint(2));
            break;
        case Op::ReCapture:
            r = arg(0);
            break;
        case Op::ReReference:
        case Op::ReBeginAnchor:
        case Op::ReEndAnchor:
            throw ScriptError::outside(term.where, "an anchor or reference read as a language");
        case Op::ReComp:
            r = pool.complement(arg(0));
            break;
        case Op::ReDiff:
            r = all[0];
            for (std::size_t k = 1; k < all.size(); ++k)
                r = pool.intersect({r, pool.complement(all[k])});
            break;
        case Op::ReLoop:
            r = pool.loop(arg(0), uint(1), uint(2));
            break;
        case Op::RePower:
            r = pool.loop(arg(0), uint(1), uint(1));
            break;
        default:
            break;
        }
        regexes[t] = r;
    }
    return regexes.at(root);
}

// By the emptiness of the symmetric difference; a difference past the budget is too large to
// check, which is no proof of a fault.
bool Evaluator::sameLanguage(TermId a, TermId b) {
    Automata::RegexId left = regexOf(a), right = regexOf(b);
    Automata::RegexId difference = pool.unite({pool.intersect({left, pool.complement(right)}),
                                               pool.intersect({right, pool.complement(left)})});
    try {
        Automata::Alphabet alphabet(pool.classes());
        return Automata::isEmpty(Automata::buildDfa(pool, alphabet, difference, 20000));
    } catch (const Automata::BudgetExceeded&) {
        throw ScriptError(ScriptError::Kind::TooLarge, store[a].where,
                          "an equality of regular languages too large to check");
    }
}

// The leftmost match of r in s starting at from or later, the longest or the shortest there, by
// derivatives from each start in turn; every derivative step is paid for.
bool Evaluator::firstMatch(Automata::RegexId r, const std::u32string& s, std::size_t from,
                           bool longest, std::size_t& start, std::size_t& end) {
    for (start = from; start <= s.size(); ++start) {
        Automata::RegexId rest = r;
        bool found = pool.nullable(rest);
        end = start;
        if (found && !longest)
            return true;
        std::size_t steps = 0;
        for (std::size_t j = start; j < s.size() && rest != pool.empty(); ++j, ++steps) {
            rest = pool.derivative(rest, s[j]);
            if (pool.nullable(rest)) {
                found = true;
                end = j + 1;
                if (!longest)
                    break;
            }
        }
        spend(steps, Position{});
        if (found)
            return true;
    }
    return false;
}

bool Evaluator::member(TermId word, TermId regex) {
    Automata::RegexId r = regexOf(regex);
    spend(numbers.at(word), store[word].where);
    Characters characters(store, model, truths, built, word);
    char32_t c = 0;
    while (r != pool.empty() && characters.next(c))
        r = pool.derivative(r, c);
    return pool.nullable(r);
}

bool Evaluator::truth(TermId t) {
    evaluate(t);
    return truths.at(t);
}

BigInt Evaluator::integer(TermId t) {
    evaluate(t);
    return numbers.at(t);
}

std::u32string Evaluator::string(TermId t) {
    evaluate(t);
    return characters(t);
}

std::u32string Evaluator::characters(TermId t) {
    spend(numbers.at(t), store[t].where);
    std::u32string out;
    Characters reader(store, model, truths, built, t);
    char32_t c = 0;
    while (reader.next(c))
        out += c;
    return out;
}

} // namespace Smtlib
} // namespace Words
