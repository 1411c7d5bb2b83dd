// Elaboration runs on an explicit stack of frames, one per list being elaborated, so that deeply
// nested terms and long let chains cannot overflow the call stack. Each finished term leaves its
// id on a result stack, where the frame of the enclosing application collects it.

#include "smtlib/elaborate.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "capture/ecmascript.h"
#include "capture/language.h"
#include "smtlib/evaluate.h"
#include "smtlib/literals.h"

namespace Words {
namespace Smtlib {

namespace {

// Pairs one spelling with the operator it stands for. Several rows may share an operator, so the
// table leads from names to operators and not back. Arity and argument sorts are not kept here;
// apply(), regex() and stringFunctionSignature() check them, so a new row also needs a case there,
// or its application ends in "cannot be applied".
struct Function {
    const char* name;
    Op op;
};

// The functions of the fragment.
const Function functions[] = {
    {"str.++", Op::Concat},
    {"str.len", Op::Length},
    {"+", Op::Add},
    {"-", Op::Subtract},
    {"*", Op::Multiply},
    {"and", Op::And},
    {"not", Op::Not},
    {"=", Op::Equal},
    {"distinct", Op::Distinct},
    {"<=", Op::LessEqual},
    {"<", Op::Less},
    {">=", Op::GreaterEqual},
    {">", Op::Greater},
    {"or", Op::Or},
    {"=>", Op::Implies},
    {"xor", Op::Xor},
    {"ite", Op::Ite},
    {"div", Op::Div},
    {"mod", Op::Mod},
    {"abs", Op::Abs},
    {"str.at", Op::At},
    {"str.substr", Op::Substr},
    {"str.prefixof", Op::PrefixOf},
    {"str.suffixof", Op::SuffixOf},
    {"str.contains", Op::Contains},
    {"str.indexof", Op::IndexOf},
    {"str.replace", Op::Replace},
    {"str.replace_all", Op::ReplaceAll},
    {"str.replaceall", Op::ReplaceAll},
    {"str.replace_re", Op::ReplaceRe},
    {"str.replace_re_all", Op::ReplaceReAll},
    {"str.replace_re_longest", Op::ReplaceReLongest},
    {"str.replace_re_longest_all", Op::ReplaceReLongestAll},
    {"str.is_digit", Op::IsDigit},
    {"str.to_code", Op::ToCode},
    {"str.from_code", Op::FromCode},
    {"str.to_int", Op::ToInt},
    {"str.to.int", Op::ToInt},
    {"str.from_int", Op::FromInt},
    {"int.to.str", Op::FromInt},
    {"str.<", Op::StringLess},
    {"str.<=", Op::StringLessEqual},
    {"str.update", Op::Update},
    {"str.indexof_re", Op::IndexOfRe},
    {"str.rev", Op::Reverse},
    {"str.to_lower", Op::ToLower},
    {"str.to_upper", Op::ToUpper},
    // Regular languages, with the names of SMT-LIB 2.5 beside those of 2.6.
    {"str.in_re", Op::InRe},
    {"str.in.re", Op::InRe},
    {"str.to_re", Op::ToRe},
    {"str.to.re", Op::ToRe},
    {"re.++", Op::ReConcat},
    {"re.union", Op::ReUnion},
    {"re.inter", Op::ReInter},
    {"re.*", Op::ReStar},
    {"re.+", Op::RePlus},
    {"re.opt", Op::ReOpt},
    {"re.range", Op::ReRange},
    {"re.charrange", Op::ReRange}, // OSTRICH's name
    {"re.comp", Op::ReComp},
    {"re.diff", Op::ReDiff},
    {"re.loop", Op::ReLoop},
    // OSTRICH's extensions for ECMAScript's regexes.
    {"re.*?", Op::ReLazyStar},
    {"re.+?", Op::ReLazyPlus},
    {"re.opt?", Op::ReLazyOpt},
    {"re.??", Op::ReLazyOpt},
    {"str.replace_cg", Op::ReplaceCg},
    {"str.replace_cg_all", Op::ReplaceCgAll},
};

// The regex constants, by their names in 2.6 and 2.5.
struct Constant {
    const char* name;
    Op op;
};
// These names stand alone as terms. atom() looks here only after let bindings and declarations,
// and before it asks about the functions.
const Constant regexConstants[] = {
    {"re.none", Op::ReNone},
    {"re.nostr", Op::ReNone},
    {"re.all", Op::ReAll},
    {"re.allchar", Op::ReAllChar},
    {"re.begin-anchor", Op::ReBeginAnchor},
    {"re.end-anchor", Op::ReEndAnchor},
};

// Gives null for a name outside the table, which lets atom() go on to its remaining cases. The
// pointer leads into a table of static storage, so it stays valid for the whole run.
const Constant* findRegexConstant(const std::string& name) {
    for (const Constant& c : regexConstants) {
        if (name == c.name)
            return &c;
    }
    return nullptr;
}

// Symbols of the theories a script may use that the fragment leaves out. Any other symbol with
// one of the prefixes counts too.
const char* const outsideSymbols[] = {
    "/", "to_real", "to_int", "is_int", "select", "store", "concat", "extract",
};
// Since a whole prefix is claimed, a name such as bvx counts as a theory symbol although no theory
// function need be called that.
const char* const outsidePrefixes[] = {"str.", "re.", "seq.", "fp.", "bv"};

// Tells "outside the fragment" from "undeclared" in the error messages. The supported names share
// these prefixes, so callers must rule them out first: str.len would match "str." here as well.
bool isOutsideSymbol(const std::string& name) {
    for (const char* s : outsideSymbols) {
        if (name == s)
            return true;
    }
    for (const char* p : outsidePrefixes) {
        // Comparing just the first strlen(p) characters makes this a prefix test. A name shorter
        // than the prefix compares unequal, so "st" does not match "str.".
        if (name.compare(0, std::strlen(p), p) == 0)
            return true;
    }
    return false;
}

// The argument sorts of a string function of fixed arity, and its result sort.
std::vector<Sort> stringFunctionSignature(Op op, Sort& result) {
    // The order in the returned list is the order of the arguments as written. For str.substr it
    // is String, Int, Int, and regex() compares argument i with entry i and takes the arity from
    // the length of the list.
    constexpr Sort S = Sort::String, I = Sort::Int;
    switch (op) {
    case Op::At:
        result = S;
        return {S, I};
    case Op::Substr:
        result = S;
        return {S, I, I};
    case Op::PrefixOf:
    case Op::SuffixOf:
    case Op::Contains:
        result = Sort::Bool;
        return {S, S};
    case Op::IndexOf:
        result = I;
        return {S, S, I};
    case Op::Replace:
    case Op::ReplaceAll:
        result = S;
        return {S, S, S};
    case Op::Reverse:
    case Op::ToLower:
    case Op::ToUpper:
        result = S;
        return {S};
    case Op::Update:
        result = S;
        return {S, I, S};
    case Op::IndexOfRe:
        result = I;
        return {S, Sort::RegLan, I};
    case Op::ReplaceRe:
    case Op::ReplaceReAll:
    case Op::ReplaceReLongest:
    case Op::ReplaceReLongestAll:
        result = S;
        return {S, Sort::RegLan, S};
    case Op::IsDigit:
        result = Sort::Bool;
        return {S};
    case Op::ToCode:
    case Op::ToInt:
        result = I;
        return {S};
    // Whatever operator has no case above is taken to map one Int to a String. regex() asks for a
    // signature only once isStringFunction() holds, so an operator newly admitted there needs its
    // own case unless it has this very shape.
    default: // FromCode, FromInt
        result = S;
        return {I};
    }
}

// Gives null for an unknown name. Both atom() and function() use it, the first to report a
// function named without arguments, the second to resolve the head of an application.
const Function* findFunction(const std::string& name) {
    // Every symbol of every term is looked up here: by a hash, not a scan of the table.
    static const std::unordered_map<std::string_view, const Function*> byName = [] {
        // The keys are views of the string literals in the table, which live as long as the
        // program, so the map needs no copies of the names. It is built once, on the first call.
        std::unordered_map<std::string_view, const Function*> map;
        for (const Function& f : functions)
            map.emplace(f.name, &f);
        return map;
    }();
    const auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

using LetScopes = std::unordered_map<std::string, std::vector<TermId>>;

// Holds the state of one elaboration: the stack of frames, the stack of finished terms, and the
// let scopes. An exception may leave all three half unwound, which does no harm because
// elaborate() makes a new object for each call and drops it afterwards.
class Elaborator {
  public:
    Elaborator(const SExpr& e, TermStore& store, const SymbolTable& symbols,
               std::vector<NamedTerm>& named, const std::vector<BoundName>& bound)
        : e(e), store(store), symbols(symbols), named(named) {
        // Names bound from outside act like an enclosing let around the root term. If a name comes
        // twice, the later entry shadows the earlier, as lookups take the back of the vector.
        for (const BoundName& b : bound)
            scopes[b.first].push_back(b.second);
    }

    TermId run(std::size_t root);

  private:
    // The states of a frame. Start turns into Arguments for an application, Bindings for a let or
    // Annotated for (! ...), or finishes at once for an atom or an indexed symbol. Bindings turns
    // into Body once the last binding is elaborated. However a frame ends, it leaves exactly one
    // more term on the result stack than it found, and the enclosing frames count on that.
    enum class Stage { Start, Arguments, Bindings, Body, Annotated };
    struct Frame {
        std::size_t node;
        Stage stage;
        // In the stage Bindings this is the next (name term) pair, not the term inside it.
        std::size_t next;         // the next child to elaborate
        std::size_t base;         // the size of the result stack when the frame began
        Op op;                    // Arguments: the function applied
        // Also set for a predicate read as a transducer; run() tells the two apart by the kind of
        // the declaration. When it is set, op is not consulted.
        const Declaration* macro; // Arguments: the macro applied, or null
    };

    void start(Frame f);
    TermId atom(std::size_t node);
    TermId indexed(std::size_t node);
    Op indexedHead(std::size_t head);
    TermId ecmaRegex(std::size_t node);
    Op function(std::size_t node, const Declaration*& macro);
    TermId apply(Op op, std::size_t node);
    TermId expand(const Declaration& macro, std::size_t node);
    TermId transduce(const Declaration& relation, std::size_t node);
    TermId regex(Op op, std::size_t node, const TermId* args, std::size_t count);
    void bind(std::size_t let);
    void unbind(std::size_t let);
    void annotate(std::size_t node, TermId term);
    void checkLet(std::size_t node);

    const SExpr& e;
    TermStore& store;
    const SymbolTable& symbols;
    std::vector<NamedTerm>& named;
    // Maps each name to its bindings, the innermost at the back. unbind() pops entries but leaves
    // the key, so a lookup must also test that the vector is not empty.
    LetScopes scopes;
    std::vector<Frame> frames;
    std::vector<TermId> results;
};

// Drives the frames until none is left. Each turn looks at the top frame and either pushes one
// child to elaborate or finishes the frame, so the depth of the term costs heap memory and not
// call depth.
TermId Elaborator::run(std::size_t root) {
    frames.push_back({root, Stage::Start, 0, 0, Op::True, nullptr});
    while (!frames.empty()) {
        // This is a copy, because the pushes below may reallocate the vector. Changes meant to
        // last must therefore go through frames.back() and not through f.
        Frame f = frames.back();
        std::size_t node = f.node;
        switch (f.stage) {
        case Stage::Start:
            // The Start frame goes before start() runs, which pushes it again in its next stage if
            // the term has children to elaborate.
            frames.pop_back();
            start(f);
            break;
        case Stage::Arguments:
            if (f.next < e[node].end) {
                // The cursor moves on before the child is pushed; afterwards frames.back() would
                // be the child's frame.
                frames.back().next = nextSibling(e, f.next);
                frames.push_back({f.next, Stage::Start, 0, 0, Op::True, nullptr});
            } else {
                // The frame stays on the stack during this call, since apply(), transduce() and
                // expand() find their arguments from the base of the top frame.
                TermId t = !f.macro ? apply(f.op, node)
                           : f.macro->kind == Declaration::Kind::Transducer
                               ? transduce(*f.macro, node)
                               : expand(*f.macro, node);
                // Drops the arguments, and with them the numerals of an indexed head, and puts the
                // one finished term in their place. For (+ a b) begun at size 4, the stack has 6
                // entries here and 5 after the push.
                results.resize(f.base);
                results.push_back(t);
                frames.pop_back();
            }
            break;
        case Stage::Bindings: {
            std::size_t bindings = child(e, node, 1);
            if (f.next < e[bindings].end) {
                frames.back().next = nextSibling(e, f.next);
                frames.push_back({child(e, f.next, 1), Stage::Start, 0, 0, Op::True, nullptr});
            } else {
                // The names must be bound before the resize, since bind() reads the terms from the
                // result stack. The body then starts at the old base, so the value it leaves there
                // is the value of the whole let.
                bind(node);
                results.resize(f.base);
                frames.back().stage = Stage::Body;
                frames.push_back({child(e, node, 2), Stage::Start, 0, 0, Op::True, nullptr});
            }
            break;
        }
        case Stage::Body:
            // The body's term is already on the result stack and stays; just the names go out of
            // scope.
            unbind(node);
            frames.pop_back();
            break;
        case Stage::Annotated:
            // The annotated term is its own result, so it is read in place and not popped.
            annotate(node, results.back());
            frames.pop_back();
            break;
        }
    }
    // The stack began empty and the root frame left one term, so this is the root's.
    return results.back();
}

// Takes one node for which no stage has run yet. It either pushes the finished term or pushes the
// frame again in the stage that fits the head, and it makes most errors about heads surface before
// any argument is elaborated.
void Elaborator::start(Frame f) {
    std::size_t node = f.node;
    if (!isList(e, node)) {
        results.push_back(atom(node));
        return;
    }
    std::size_t head = firstChild(node);
    // With no children, the first child would lie at or past the end of the list. The test must
    // come before head is used as a node.
    if (head >= e[node].end)
        throw ScriptError::malformed(e[node].where, "an empty list is no term");
    if (isList(e, head)) {
        // The size is taken before indexedHead() pushes the numerals, so that they count among the
        // arguments. For ((_ re.loop 1 3) r) the application gets the arguments 1, 3, r.
        std::size_t before = results.size();
        Op op = indexedHead(head);
        // Op::True is free to mean "no indexed function", as no indexed head stands for it. In
        // that case nothing was pushed, and the code below merely chooses the fitting error.
        if (op != Op::True) {
            f.op = op;
            f.base = before;
            f.stage = Stage::Arguments;
            f.next = nextSibling(e, head);
            frames.push_back(f);
            return;
        }
        if (isWord(e, firstChild(head), "_"))
            throw ScriptError::outside(e[head].where, "the indexed function " + written(e, head));
        if (isWord(e, firstChild(head), "as"))
            throw ScriptError::outside(e[head].where, "the qualified term " + written(e, head));
        throw ScriptError::malformed(e[head].where, "a list cannot be applied");
    }
    if (!isSymbol(e, head))
        throw ScriptError::malformed(e[head].where, e[head].text + " cannot be applied");
    f.base = results.size();
    if (isWord(e, head, "let")) {
        // The shape is checked before the frame is pushed; the stages Bindings and Body then take
        // children 1 and 2 and the two parts of each binding without testing again.
        checkLet(node);
        f.stage = Stage::Bindings;
        f.next = firstChild(child(e, node, 1));
        frames.push_back(f);
    } else if (isWord(e, head, "!")) {
        if (childCount(e, node) < 3)
            throw ScriptError::malformed(e[node].where,
                                         "an annotation needs a term and attributes");
        // This frame lies under that of the annotated term and so runs again when the term is
        // done. The attributes are thus read after the term, and :named can record its id.
        f.stage = Stage::Annotated;
        frames.push_back(f);
        frames.push_back({nextSibling(e, head), Stage::Start, 0, 0, Op::True, nullptr});
    } else if (isWord(e, head, "_")) {
        // A list headed by _ in the place of a term is a constant, such as (_ char #x41). The same
        // list in the place of a function goes through indexedHead() above.
        results.push_back(indexed(node));
    } else if (isWord(e, head, "re.from_ecma2020")) {
        results.push_back(ecmaRegex(node));
    } else if (isWord(e, head, "char.from-int") && childCount(e, node) == 2 &&
               e[child(e, node, 1)].kind == Token::Kind::Numeral) {
        // OSTRICH's (char.from-int n): the string of the one character n
        const Node& n = e[child(e, node, 1)];
        // The length is tested first, so std::stoul sees at most 7 digits and cannot overflow.
        // Other uses of the name, with another argument or count, fail the condition of this
        // branch and are resolved by function() like an ordinary head.
        if (n.text.size() > 7 || std::stoul(n.text) > largestCharacter)
            throw ScriptError::malformed(n.where, "char.from-int takes a code point up to 196607");
        results.push_back(store.literal(
            std::u32string(1, static_cast<char32_t>(std::stoul(n.text))), e[node].where));
    } else if (isWord(e, head, "as")) {
        throw ScriptError::outside(e[node].where, "the qualified term (as ...)");
    } else if (isWord(e, head, "forall") || isWord(e, head, "exists")) {
        throw ScriptError::outside(e[node].where, "the quantifier " + e[head].text);
    } else if (isWord(e, head, "match") || isWord(e, head, "lambda")) {
        throw ScriptError::outside(e[node].where, e[head].text);
    } else {
        // The head is resolved before the arguments are elaborated, so an unknown function is
        // reported ahead of errors inside its arguments. An application without arguments, such as
        // (and), passes with next at the end of the list and is applied on the next turn.
        f.op = function(node, f.macro);
        f.stage = Stage::Arguments;
        f.next = nextSibling(e, head);
        frames.push_back(f);
    }
}

// Turns a single token into a term. A symbol is looked up in the let scopes first, then among the
// declarations, and last among the theory's constants, so an inner binding hides what lies
// outside. The later tests merely choose between "malformed" and "outside the fragment".
TermId Elaborator::atom(std::size_t node) {
    const Node& n = e[node];
    switch (n.kind) {
    case Token::Kind::Numeral:
        // Longer numbers could not be coefficients of 64 bits, and reading them costs more
        // than linear time.
        if (n.text.size() > 200)
            throw ScriptError(ScriptError::Kind::TooLarge, n.where,
                              "a numeral of more than 200 digits");
        // Leading zeros would make the text octal to BigInt's constructor.
        return store.number(
            BigInt(n.text.substr(std::min(n.text.find_first_not_of('0'), n.text.size() - 1))),
            n.where);
    case Token::Kind::Decimal:
        throw ScriptError::outside(n.where, "the decimal " + n.text);
    case Token::Kind::Hexadecimal:
    case Token::Kind::Binary:
        throw ScriptError::outside(n.where, "the bit-vector constant " + n.text);
    case Token::Kind::String:
        return store.literal(decodeLiteral(n.text, n.where), n.where);
    case Token::Kind::Keyword:
        throw ScriptError::malformed(n.where, "the keyword " + n.text + " is no term");
    case Token::Kind::SingleQuoted:
        throw ScriptError::outside(n.where, "OSTRICH's single-quoted literal " + n.text);
    default:
        break;
    }
    // Lookups go by name(), while messages quote the token's text.
    std::string symbol = name(e, node);
    auto bound = scopes.find(symbol);
    if (bound != scopes.end() && !bound->second.empty())
        return bound->second.back();
    if (const Declaration* d = symbols.find(symbol)) {
        // Such a declaration is recorded without an error, and the error is raised here, at a use
        // of the name. A script that declares it and does not use it is not refused by this code.
        if (d->kind == Declaration::Kind::Unsupported ||
            d->kind == Declaration::Kind::RegLanConstant)
            throw ScriptError::outside(n.where, d->unsupported);
        if (d->kind == Declaration::Kind::Macro)
            throw ScriptError::malformed(n.where, symbol + " needs arguments");
        return d->term;
    }
    if (symbol == "true")
        return store.add(Op::True, Sort::Bool, true, n.where);
    if (symbol == "false")
        return store.add(Op::False, Sort::Bool, true, n.where);
    if (const Constant* c = findRegexConstant(symbol))
        return store.add(c->op, Sort::RegLan, true, n.where);
    // This must come before isOutsideSymbol(), whose prefixes also match supported functions. A
    // bare str.len would otherwise be reported as outside the fragment and not as lacking its
    // arguments.
    if (findFunction(symbol))
        throw ScriptError::malformed(n.where, symbol + " needs arguments");
    if (isOutsideSymbol(symbol))
        throw ScriptError::outside(n.where, symbol);
    throw ScriptError::malformed(n.where, "undeclared symbol " + n.text);
}

// (_ char #xH) is the string of the one character H; other indexed symbols are not ours.
TermId Elaborator::indexed(std::size_t node) {
    std::size_t symbol = child(e, node, 1);
    if (childCount(e, node) == 3 && isWord(e, symbol, "char")) {
        const Node& hex = e[nextSibling(e, symbol)];
        // The text includes #x, so 7 characters leave at most 5 digits, which std::stoul reads
        // without overflow. Five digits reach #xfffff, hence the separate test against
        // largestCharacter below.
        if (hex.kind != Token::Kind::Hexadecimal || hex.text.size() > 7)
            throw ScriptError::malformed(hex.where, "(_ char ...) takes #x and 1 to 5 hex digits");
        char32_t c = static_cast<char32_t>(std::stoul(hex.text.substr(2), nullptr, 16));
        if (c > largestCharacter)
            throw ScriptError::malformed(hex.where,
                                         "the character " + hex.text + " lies beyond #x2ffff");
        return store.literal(std::u32string(1, c), e[node].where);
    }
    if (childCount(e, node) == 3 && isWord(e, symbol, "re.reference")) {
        std::size_t index = nextSibling(e, symbol);
        if (e[index].kind != Token::Kind::Numeral)
            throw ScriptError::malformed(e[index].where, "an index is a numeral");
        // atom() makes the numeral's term, with its limit on length and its care for leading
        // zeros. The index becomes an ordinary argument of the reference.
        TermId n = atom(index);
        return store.apply(Op::ReReference, Sort::RegLan, e[node].where, &n, 1);
    }
    throw ScriptError::outside(e[node].where, "the indexed symbol " + written(e, node));
}

// For an indexed head, (_ re.loop i j), (_ re.^ n) and OSTRICH's (_ re.loop? i j),
// (_ re.capture n), (_ str.extract n): pushes the numerals as the first arguments of the
// application and gives the function; Op::True for any other head.
Op Elaborator::indexedHead(std::size_t head) {
    // A list that does not start with _ is no indexed head; start() then reports what it is.
    if (!isWord(e, firstChild(head), "_") || childCount(e, head) < 2)
        return Op::True;
    std::size_t symbol = child(e, head, 1);
    struct Indexed {
        const char* name;
        Op op;
        // The number of numerals after the name. The head must have this many children plus two,
        // for _ and the name itself: (_ re.loop 1 3) has 4.
        std::size_t indices;
    };
    static const Indexed heads[] = {{"re.loop", Op::ReLoop, 2},
                                    {"re.^", Op::RePower, 1},
                                    {"re.loop?", Op::ReLazyLoop, 2},
                                    {"re.capture", Op::ReCapture, 1},
                                    {"str.extract", Op::Extract, 1}};
    const Indexed* found = nullptr;
    for (const Indexed& h : heads) {
        if (isWord(e, symbol, h.name))
            found = &h;
    }
    if (!found)
        return Op::True;
    // The count is settled before anything is pushed, and regex() relies on it: the first entries
    // among the arguments are then exactly the expected indices.
    if (childCount(e, head) != found->indices + 2)
        throw ScriptError::malformed(
            e[head].where,
            e[symbol].text + (found->indices == 2 ? " takes two indices" : " takes one index"));
    for (std::size_t i = nextSibling(e, symbol); i < e[head].end; i = nextSibling(e, i)) {
        if (e[i].kind != Token::Kind::Numeral)
            throw ScriptError::malformed(e[i].where, "an index is a numeral");
        results.push_back(atom(i));
    }
    return found->op;
}

// (re.from_ecma2020 'pattern'), OSTRICH's quoted token, or a string literal: the pattern read
// by ECMAScript's syntax.
TermId Elaborator::ecmaRegex(std::size_t node) {
    if (childCount(e, node) != 2)
        throw ScriptError::malformed(e[node].where, "re.from_ecma2020 takes one pattern");
    const Node& pattern = e[child(e, node, 1)];
    std::u32string text;
    if (pattern.kind == Token::Kind::SingleQuoted) {
        // The token keeps its quotes and the backslash before a quote; its characters are
        // ASCII here, as the escapes of the pattern say the rest.
        for (std::size_t i = 1; i + 1 < pattern.text.size(); ++i) {
            // Only the backslash before an inner quote is dropped: 'a\'b' gives a'b. The test on i
            // + 2 keeps a backslash that stands just before the closing quote. Other escapes, such
            // as \d, keep both characters, for the regex reader to interpret.
            if (pattern.text[i] == '\\' && pattern.text[i + 1] == '\'' &&
                i + 2 < pattern.text.size())
                ++i;
            // A plain char may be signed, and then bytes from 0x80 on would be negative and pass
            // the test below.
            unsigned char c = static_cast<unsigned char>(pattern.text[i]);
            if (c >= 0x80)
                throw ScriptError::outside(pattern.where,
                                           "a pattern with a character beyond ASCII");
            text += static_cast<char32_t>(c);
        }
    } else if (pattern.kind == Token::Kind::String) {
        text = decodeLiteral(pattern.text, pattern.where);
    } else {
        throw ScriptError::malformed(pattern.where, "re.from_ecma2020 takes a quoted pattern");
    }
    return Capture::readEcmaScript(store, text, pattern.where);
}

// The function applied by the list at node; errors point at the application.
Op Elaborator::function(std::size_t node, const Declaration*& macro) {
    std::size_t head = firstChild(node);
    std::string symbol = name(e, head);
    macro = nullptr;
    Position where = e[node].where;
    const std::string& text = e[head].text;
    // No declared name is a theory function's (newName refuses them), so the theory's
    // functions, the common case, are settled without a look into the symbol table.
    if (const Function* f = findFunction(symbol))
        return f->op;
    // A let-bound name hides a macro or transducer of the same name, so these are taken only if no
    // binding is in force. With f bound by a let, (f x) falls through to the error that a constant
    // takes no arguments.
    auto bound = scopes.find(symbol);
    const Declaration* d = symbols.find(symbol);
    if (d && d->kind == Declaration::Kind::Macro &&
        (bound == scopes.end() || bound->second.empty())) {
        macro = d;
        // A placeholder: run() dispatches on macro when it is set, so this value is not looked at
        // for an expansion.
        return Op::Parameter;
    }
    if (d && d->kind == Declaration::Kind::Transducer &&
        (bound == scopes.end() || bound->second.empty())) {
        macro = d;
        return Op::Transduce;
    }
    if (d &&
        (d->kind == Declaration::Kind::Unsupported || d->kind == Declaration::Kind::RegLanConstant))
        throw ScriptError::outside(where, d->unsupported);
    if (d || (bound != scopes.end() && !bound->second.empty()))
        throw ScriptError::malformed(where, text + " is a constant and takes no arguments");
    if (isOutsideSymbol(symbol))
        throw ScriptError::outside(where, symbol);
    throw ScriptError::malformed(where, "undeclared function " + text);
}

// Checks the count and sorts of the arguments of the top frame and makes the term, with its result
// sort. Operators without a case here go on to regex(), which handles those on regular languages
// and the string functions of fixed arity.
TermId Elaborator::apply(Op op, std::size_t node) {
    std::size_t head = firstChild(node);
    const std::string& fname = e[head].text;
    Position where = e[node].where;
    // A view into the result stack, valid as long as nothing is pushed there or resized. Making
    // terms changes the store and not this stack, so the view holds to the end of the call.
    const TermId* args = results.data() + frames.back().base;
    std::size_t count = results.size() - frames.back().base;

    auto atLeast = [&](std::size_t n) {
        if (count < n)
            throw ScriptError::malformed(where, fname + " needs at least " + std::to_string(n) +
                                                    (n == 1 ? " argument" : " arguments"));
    };
    auto exactly = [&](std::size_t n) {
        if (count != n)
            throw ScriptError::malformed(where, fname + " takes " + std::to_string(n) +
                                                    (n == 1 ? " argument" : " arguments"));
    };
    // A shared term records where it was made, so errors point at the argument as written.
    auto allOf = [&](Sort sort) {
        // Walks the written arguments in step with the elaborated ones. This fits only where each
        // argument came from a child of the list; after an indexed head the numerals come first
        // and the two would be out of step, so those operators check their sorts in regex().
        std::size_t written = nextSibling(e, head);
        for (std::size_t i = 0; i < count; ++i, written = nextSibling(e, written)) {
            Sort found = store[args[i]].sort;
            if (found != sort)
                throw ScriptError::malformed(e[written].where,
                                             fname + " expects " + sortName(sort) +
                                                 " arguments, not " + sortName(found));
        }
    };

    // Where a regex is read as a language, OSTRICH's groups, lazy quantifiers and anchors give
    // way to their languages (capture/language.h).
    std::vector<TermId> languages;
    if (op == Op::InRe || op == Op::Equal || op == Op::Distinct || op == Op::ReplaceRe ||
        op == Op::ReplaceReAll || op == Op::ReplaceReLongest || op == Op::ReplaceReLongestAll ||
        op == Op::IndexOfRe) {
        // The ids are copied because the replacement must not alter the result stack. The copy is
        // declared outside this block, as args points into it until the end of the call.
        // Concatenations, unions, captures and the replace_cg functions are not in the list above,
        // so they keep groups and laziness as written.
        languages.assign(args, args + count);
        for (TermId& a : languages) {
            if (store[a].sort == Sort::RegLan)
                a = Capture::plainLanguage(store, a);
        }
        args = languages.data();
    }

    switch (op) {
    case Op::Concat:
        atLeast(1);
        allOf(Sort::String);
        return store.apply(op, Sort::String, where, args, count);
    case Op::Length:
        exactly(1);
        allOf(Sort::String);
        return store.apply(op, Sort::Int, where, args, count);
    case Op::Add:
        atLeast(1);
        allOf(Sort::Int);
        return store.apply(op, Sort::Int, where, args, count);
    case Op::Subtract:
        atLeast(1);
        allOf(Sort::Int);
        // One operand means the sign: (- x) becomes Negate, while (- x y) stays Subtract.
        return store.apply(count == 1 ? Op::Negate : Op::Subtract, Sort::Int, where, args, count);
    case Op::Multiply: {
        atLeast(1);
        allOf(Sort::Int);
        // Counts the factors that are not ground. (* 2 x (+ 1 2)) has one and stays linear; (* x
        // y) has two and is refused. A ground factor need not be a numeral.
        std::size_t unknowns = 0;
        for (std::size_t i = 0; i < count; ++i)
            unknowns += store[args[i]].ground ? 0 : 1;
        if (unknowns > 1)
            throw ScriptError::outside(where, "the product of two non-constant terms");
        return store.apply(op, Sort::Int, where, args, count);
    }
    case Op::Div:
    case Op::Mod:
        exactly(2);
        allOf(Sort::Int);
        // A ground term needs no values for unknowns, so an empty model is enough to evaluate it.
        // This finds a zero that is computed as well as a written one, as in (div x (- 1 1)). A
        // divisor that is not ground passes this test.
        if (store[args[1]].ground && Evaluator(store, Model()).integer(args[1]) == 0)
            throw ScriptError::outside(where, "division by zero");
        return store.apply(op, Sort::Int, where, args, count);
    case Op::Abs:
        exactly(1);
        allOf(Sort::Int);
        return store.apply(op, Sort::Int, where, args, count);
    case Op::And:
    case Op::Or:
        // There is no lower bound on the count: (and) and (or) without arguments are accepted.
        allOf(Sort::Bool);
        return store.apply(op, Sort::Bool, where, args, count);
    case Op::Implies:
    case Op::Xor:
        atLeast(2);
        allOf(Sort::Bool);
        return store.apply(op, Sort::Bool, where, args, count);
    case Op::Ite: {
        exactly(3);
        std::size_t written = nextSibling(e, head);
        if (store[args[0]].sort != Sort::Bool)
            throw ScriptError::malformed(e[written].where,
                                         "the condition of ite is Bool, not " +
                                             std::string(sortName(store[args[0]].sort)));
        // The sort of the whole term is that of its branches, whichever it is, so the two must
        // agree; only the condition has a fixed sort.
        Sort sort = store[args[1]].sort;
        if (store[args[2]].sort != sort)
            throw ScriptError::malformed(where, std::string("the branches of ite are ") +
                                                    sortName(sort) + " and " +
                                                    sortName(store[args[2]].sort));
        return store.apply(op, sort, where, args, count);
    }
    case Op::Not:
        exactly(1);
        allOf(Sort::Bool);
        return store.apply(op, Sort::Bool, where, args, count);
    case Op::Equal:
    case Op::Distinct: {
        atLeast(2);
        // The first argument sets the sort that the others must share, so an error points at the
        // first one that differs.
        Sort sort = store[args[0]].sort;
        allOf(sort);
        // For regular languages just = between two is let through; distinct, or a chain of three
        // or more, is refused as outside the fragment.
        if (sort == Sort::RegLan && (op != Op::Equal || count != 2))
            throw ScriptError::outside(where, fname + " between regular languages");
        return store.apply(op, Sort::Bool, where, args, count);
    }
    case Op::LessEqual:
    case Op::Less:
    case Op::GreaterEqual:
    case Op::Greater:
        atLeast(2);
        allOf(Sort::Int);
        return store.apply(op, Sort::Bool, where, args, count);
    case Op::StringLess:
    case Op::StringLessEqual:
        atLeast(2);
        allOf(Sort::String);
        return store.apply(op, Sort::Bool, where, args, count);
    default:
        return regex(op, node, args, count);
    }
}

// The operators of regular languages. str.to_re may take any word, which makes the language
// depend on the model; the bounds of re.range must be ground.
TermId Elaborator::regex(Op op, std::size_t node, const TermId* args, std::size_t count) {
    // Called from apply() with its arguments, where any plain languages have already been put in.
    // The switch covers the regex operators; the string functions of fixed arity come after it, by
    // a table of signatures.
    std::size_t head = firstChild(node);
    const std::string& fname = e[head].text;
    Position where = e[node].where;
    auto sorts = [&](std::initializer_list<Sort> expected) {
        // The count is compared first, because the loop below reads one argument for each expected
        // sort.
        if (count != expected.size())
            throw ScriptError::malformed(where,
                                         fname + " takes " + std::to_string(expected.size()) +
                                             (expected.size() == 1 ? " argument" : " arguments"));
        std::size_t i = 0;
        for (Sort sort : expected) {
            if (store[args[i]].sort != sort)
                throw ScriptError::malformed(where, fname + " expects " + sortName(sort) +
                                                        " as argument " + std::to_string(i + 1) +
                                                        ", not " + sortName(store[args[i]].sort));
            ++i;
        }
    };
    auto ground = [&](std::size_t i) {
        if (!store[args[i]].ground)
            throw ScriptError::outside(where, fname + " of a string that is not constant");
    };
    switch (op) {
    case Op::InRe:
        sorts({Sort::String, Sort::RegLan});
        return store.apply(op, Sort::Bool, where, args, count);
    case Op::ToRe:
        sorts({Sort::String});
        return store.apply(op, Sort::RegLan, where, args, count);
    case Op::ReRange:
        sorts({Sort::String, Sort::String});
        // Both bounds have passed the sort test, so what remains is that their value must not
        // depend on the model. This asks for ground, not for a literal: a concatenation of
        // literals will do.
        ground(0);
        ground(1);
        return store.apply(op, Sort::RegLan, where, args, count);
    case Op::ReStar:
    case Op::RePlus:
    case Op::ReOpt:
    case Op::ReComp:
    case Op::ReLazyStar:
    case Op::ReLazyPlus:
    case Op::ReLazyOpt:
        sorts({Sort::RegLan});
        return store.apply(op, Sort::RegLan, where, args, count);
    case Op::ReCapture:
    case Op::ReLazyLoop:
    case Op::Extract: {
        // The numerals of the indexed head come first; they go last, after the arguments.
        std::size_t indices = op == Op::ReLazyLoop ? 2 : 1;
        // These operators have no row in the table of functions, so they come here through
        // indexedHead() alone and the numerals are sure to lead. ((_ re.loop? 1 3) r) arrives as
        // 1, 3, r and is stored as r, 1, 3; ((_ str.extract 2) s r) arrives as 2, s, r and is
        // stored as s, r, 2.
        std::vector<TermId> ordered(args + std::min(indices, count), args + count);
        if (op == Op::Extract) {
            if (ordered.size() != 2 || store[ordered[0]].sort != Sort::String ||
                store[ordered[1]].sort != Sort::RegLan)
                throw ScriptError::malformed(where, "str.extract takes a string and a regex");
        } else if (ordered.size() != 1 || store[ordered[0]].sort != Sort::RegLan) {
            throw ScriptError::malformed(where, fname + " takes one regex");
        }
        for (std::size_t i = 0; i < indices && i < count; ++i) {
            // The largest index accepted is 4294967295, so that it fits in 32 unsigned bits.
            if (store.value(args[i]) > BigInt(std::numeric_limits<std::uint32_t>::max()))
                throw ScriptError(ScriptError::Kind::TooLarge, where, "an index beyond 2^32");
            ordered.push_back(args[i]);
        }
        return store.apply(op, op == Op::Extract ? Sort::String : Sort::RegLan, where,
                           ordered.data(), ordered.size());
    }
    case Op::ReplaceCg:
    case Op::ReplaceCgAll:
        sorts({Sort::String, Sort::RegLan, Sort::RegLan});
        return store.apply(op, Sort::String, where, args, count);
    case Op::ReConcat:
    case Op::ReUnion:
    case Op::ReInter:
    case Op::ReDiff:
        // re.++ may have a single operand, while union, intersection and difference need two or
        // more.
        if (count < (op == Op::ReConcat ? 1u : 2u))
            throw ScriptError::malformed(where, fname + " needs more arguments");
        for (std::size_t i = 0; i < count; ++i) {
            if (store[args[i]].sort != Sort::RegLan)
                throw ScriptError::malformed(where, fname + " expects RegLan arguments, not " +
                                                        sortName(store[args[i]].sort));
        }
        return store.apply(op, Sort::RegLan, where, args, count);
    case Op::ReLoop:
    case Op::RePower: {
        // The indexed forms put the numerals first; 2.5's (re.loop r i j) puts them last.
        std::size_t indices = op == Op::ReLoop ? 2 : 1;
        // A regex is no numeral, so the first argument tells the two forms apart. ((_ re.loop 1 3)
        // r) arrives as 1, 3, r and is rotated by 2 to r, 1, 3; (re.loop r 1 3) already has that
        // order and stays. Either way the stored term has the regex first.
        std::vector<TermId> ordered(args, args + count);
        if (count == indices + 1 && store[ordered[0]].op == Op::Numeral)
            std::rotate(ordered.begin(), ordered.begin() + static_cast<std::ptrdiff_t>(indices),
                        ordered.end());
        // This follows the rotation, which is skipped if the count is wrong. It also ensures that
        // ordered[0] in the second test exists.
        if (count != indices + 1 || store[ordered[0]].sort != Sort::RegLan)
            throw ScriptError::malformed(where, "a loop takes one regex and its bounds");
        for (std::size_t i = 1; i < ordered.size(); ++i) {
            // The test is on the operator and not on ground, so a computed bound such as (+ 1 2)
            // is refused. A let-bound name for a numeral passes, since it stands for the numeral's
            // own term.
            if (store[ordered[i]].op != Op::Numeral)
                throw ScriptError::malformed(where, "the bounds of a loop are numerals");
            if (store.value(ordered[i]) > BigInt(std::numeric_limits<std::uint32_t>::max()))
                throw ScriptError(ScriptError::Kind::TooLarge, where, "a loop bound beyond 2^32");
        }
        return store.apply(op, Sort::RegLan, where, ordered.data(), ordered.size());
    }
    default:
        break;
    }
    // None of these operators has an indexed head, so the arguments match the written children one
    // to one and an error can point at the exact child.
    if (isStringFunction(op)) {
        Sort result = Sort::String;
        std::vector<Sort> expected = stringFunctionSignature(op, result);
        if (count != expected.size())
            throw ScriptError::malformed(where,
                                         fname + " takes " + std::to_string(expected.size()) +
                                             (expected.size() == 1 ? " argument" : " arguments"));
        std::size_t written = nextSibling(e, head);
        for (std::size_t i = 0; i < count; ++i, written = nextSibling(e, written)) {
            Sort found = store[args[i]].sort;
            if (found != expected[i])
                throw ScriptError::malformed(e[written].where,
                                             fname + " expects " + sortName(expected[i]) +
                                                 " as argument " + std::to_string(i + 1) +
                                                 ", not " + sortName(found));
        }
        return store.apply(op, result, where, args, count);
    }
    throw ScriptError::malformed(where, fname + " cannot be applied");
}

// (f x y) for a predicate f read as a transducer: x, y, and the numerals naming f.
TermId Elaborator::transduce(const Declaration& relation, std::size_t node) {
    // As in apply(), the arguments lie above the base of the top frame, so that frame must still
    // be in place.
    const TermId* args = results.data() + frames.back().base;
    std::size_t count = results.size() - frames.back().base;
    const std::string& fname = e[firstChild(node)].text;
    if (count != 2)
        throw ScriptError::malformed(e[node].where, fname + " takes 2 arguments");
    for (std::size_t i = 0; i < 2; ++i) {
        if (store[args[i]].sort != Sort::String)
            throw ScriptError::malformed(e[node].where,
                                         fname + " expects String arguments, not " +
                                             std::string(sortName(store[args[i]].sort)));
    }
    // The group and predicate numbers become numeral terms, so the stored application is an
    // ordinary term of four arguments and needs no link back to the declaration.
    TermId all[4] = {args[0], args[1], store.number(relation.group, e[node].where),
                     store.number(relation.predicate, e[node].where)};
    return store.apply(Op::Transduce, Sort::Bool, e[node].where, all, 4);
}

// The body of the macro with the arguments in place of its parameters: the terms below the body
// that reach a parameter are made anew, in id order, so arguments still come before their uses.
TermId Elaborator::expand(const Declaration& macro, std::size_t node) {
    std::size_t head = firstChild(node);
    const TermId* args = results.data() + frames.back().base;
    std::size_t count = results.size() - frames.back().base;
    if (count != macro.parameters.size())
        throw ScriptError::malformed(
            e[node].where, e[head].text + " takes " + std::to_string(macro.parameters.size()) +
                               (macro.parameters.size() == 1 ? " argument" : " arguments"));
    // Maps a term of the macro's body to the term that replaces it. It starts with the parameters
    // and grows as the terms above them are rebuilt; a term that is missing stays as it is.
    std::unordered_map<TermId, TermId> image;
    std::size_t written = nextSibling(e, head);
    for (std::size_t i = 0; i < count; ++i, written = nextSibling(e, written)) {
        TermId p = macro.parameters[i];
        if (store[args[i]].sort != store[p].sort)
            throw ScriptError::malformed(e[written].where,
                                         e[head].text + " expects " + sortName(store[p].sort) +
                                             " here, not " + sortName(store[args[i]].sort));
        image[p] = args[i];
    }
    // As the ids ascend, a term's arguments are handled before the term itself, and one pass
    // suffices. A subterm that is shared is rebuilt once, however often the body uses it.
    std::vector<TermId> below = termsBelow(store, {macro.term}, [](TermId) { return true; });
    std::vector<TermId> changed;
    for (TermId t : below) {
        // Parameters already have their image, and a term without arguments cannot contain one.
        if (image.count(t) || store[t].count == 0)
            continue;
        changed.clear();
        bool differs = false;
        for (std::size_t i = 0; i < store[t].count; ++i) {
            TermId a = store.args(t)[i];
            auto found = image.find(a);
            changed.push_back(found == image.end() ? a : found->second);
            differs = differs || found != image.end();
        }
        // Take f with parameter p and the body (str.++ p "a"), applied to x. The arguments p, "a"
        // become x, "a", a new concatenation is made, and it is the image of the body. A term with
        // no replaced argument is kept, so the constant parts of the body are shared between
        // expansions.
        if (differs) {
            // Copied out of the store, since apply() below may add a term and so move what a
            // reference would point to. The position kept is the one in the macro's body, not that
            // of the call.
            Term term = store[t];
            image[t] = store.apply(term.op, term.sort, term.where, changed.data(), changed.size());
        }
    }
    // A body that uses none of its parameters has no image; its own term is then the result.
    auto found = image.find(macro.term);
    return found == image.end() ? macro.term : found->second;
}

// (let ((name term)+) body), the names distinct and no reserved words.
void Elaborator::checkLet(std::size_t node) {
    // The tests run from left to right: the count first, so that child 1 exists when it is asked
    // whether it is a list.
    if (childCount(e, node) != 3 || !isList(e, child(e, node, 1)) ||
        childCount(e, child(e, node, 1)) == 0)
        throw ScriptError::malformed(e[node].where, "let takes a list of bindings and a term");
    std::size_t bindings = child(e, node, 1);
    std::unordered_set<std::string> names;
    for (std::size_t b = firstChild(bindings); b < e[bindings].end; b = nextSibling(e, b)) {
        if (!isList(e, b) || childCount(e, b) != 2 || !isSymbol(e, firstChild(b)))
            throw ScriptError::malformed(e[b].where, "a let binding is (name term)");
        std::size_t symbol = firstChild(b);
        // Only a token of the kind Symbol is held against the reserved words; other tokens that
        // isSymbol() accepts are let through.
        if (e[symbol].kind == Token::Kind::Symbol && isReservedWord(e[symbol].text))
            throw ScriptError::malformed(e[symbol].where, "the reserved word " + e[symbol].text +
                                                              " cannot be bound");
        // Compared by name(), the same key that bind() uses. Two entries for one name would
        // otherwise be pushed in one let, and the later would silently win.
        if (!names.insert(name(e, symbol)).second)
            throw ScriptError::malformed(e[symbol].where,
                                         e[symbol].text + " is bound twice in one let");
    }
}

// The terms of the bindings are on the result stack, in order; all are made in the outer
// scope, and only now do the names take them.
void Elaborator::bind(std::size_t let) {
    std::size_t bindings = child(e, let, 1);
    // The let's frame must be on top and its terms still on the result stack. As the names are
    // bound together, (let ((x y) (y x)) ...) swaps x and y: both terms were made before either
    // name changed.
    std::size_t i = frames.back().base;
    for (std::size_t b = firstChild(bindings); b < e[bindings].end; b = nextSibling(e, b))
        scopes[name(e, firstChild(b))].push_back(results[i++]);
}

// Must pop exactly what bind() pushed, one entry for each binding. Since a let binds a name at
// most once, this brings back the outer binding, if there is one.
void Elaborator::unbind(std::size_t let) {
    std::size_t bindings = child(e, let, 1);
    for (std::size_t b = firstChild(bindings); b < e[bindings].end; b = nextSibling(e, b))
        scopes[name(e, firstChild(b))].pop_back();
}

// Attributes are keywords, each with an optional value; only :named means anything here.
void Elaborator::annotate(std::size_t node, TermId term) {
    // Starts at the term after the "!", and the loop then steps to the first attribute. Moving by
    // siblings skips a value that is a list as a whole.
    std::size_t a = nextSibling(e, firstChild(node));
    for (a = nextSibling(e, a); a < e[node].end; a = nextSibling(e, a)) {
        if (e[a].kind != Token::Kind::Keyword)
            throw ScriptError::malformed(e[a].where, "an attribute starts with a keyword");
        std::size_t value = nextSibling(e, a);
        // A keyword after a keyword begins the next attribute, so in (! t :a :named n) the first
        // attribute has no value and n belongs to :named.
        bool hasValue = value < e[node].end && e[value].kind != Token::Kind::Keyword;
        if (e[a].text == ":named") {
            if (!hasValue || !isSymbol(e, value))
                throw ScriptError::malformed(e[a].where, ":named takes a symbol");
            // Entries are added in the order in which the annotated terms are finished, so an
            // inner name comes before an outer one. Duplicates are not looked for here.
            named.push_back({name(e, value), term, e[value].where});
        }
        // Steps onto the value, so that the loop's own step goes past it to the next attribute.
        if (hasValue)
            a = value;
    }
}

} // namespace

// Elaborates one term, all or nothing: on success the new terms and names stay, and on any
// exception the store and named are put back as they were and the exception passes on.
TermId elaborate(const SExpr& e, std::size_t node, TermStore& store, const SymbolTable& symbols,
                 std::vector<NamedTerm>& named, const std::vector<BoundName>& bound) {
    // Both states are taken before the elaboration starts, as it adds terms and names while it
    // runs and an error may come at any point, even in the last attribute.
    TermStore::Mark mark = store.mark();
    std::size_t namedBefore = named.size();
    try {
        return Elaborator(e, store, symbols, named, bound).run(node);
    } catch (...) {
        store.truncate(mark);
        named.resize(namedBefore);
        throw;
    }
}

// Tells whether a name is taken by the theories, be it supported, outside the fragment, or just
// covered by a reserved prefix. Unlike isOutsideSymbol() it includes the functions and constants
// of the fragment.
bool isTheorySymbol(const std::string& name) {
    // Every declaration asks: the names are hashed once, and only the prefixes are scanned.
    static const std::unordered_set<std::string_view> fixed = [] {
        // Filled from the same tables that atom() and function() use, so a row added there is
        // reserved here too. true and false appear in none of the tables and are named by hand.
        std::unordered_set<std::string_view> names{"true", "false"};
        for (const Function& f : functions)
            names.insert(f.name);
        for (const Constant& c : regexConstants)
            names.insert(c.name);
        for (const char* s : outsideSymbols)
            names.insert(s);
        return names;
    }();
    if (fixed.count(name))
        return true;
    for (const char* p : outsidePrefixes) {
        if (name.compare(0, std::strlen(p), p) == 0)
            return true;
    }
    return false;
}

Sort readSort(const SExpr& e, std::size_t node, bool boolAllowed, bool regLanAllowed) {
    // A sort written as a list, such as (Array Int Int), is refused as outside the fragment,
    // whatever its head.
    if (isList(e, node))
        throw ScriptError::outside(e[node].where, "the sort " + written(e, node));
    if (!isSymbol(e, node))
        throw ScriptError::malformed(e[node].where, e[node].text + " is no sort");
    std::string sort = name(e, node);
    if (sort == "String")
        return Sort::String;
    if (sort == "Int")
        return Sort::Int;
    // The flags let the caller say where Bool and RegLan may stand. If one is not allowed, the
    // name falls through to the list below.
    if (sort == "Bool" && boolAllowed)
        return Sort::Bool;
    if (sort == "RegLan" && regLanAllowed)
        return Sort::RegLan;
    // Bool and RegLan are met here only when their flag is off; they then count as outside the
    // fragment, like the other known sorts, and not as unknown names.
    for (const char* other : {"Bool", "Real", "RegLan", "Array", "Seq", "Float32", "Float64"}) {
        if (sort == other)
            throw ScriptError::outside(e[node].where, "the sort " + sort);
    }
    throw ScriptError::malformed(e[node].where, "unknown sort " + e[node].text);
}

} // namespace Smtlib
} // namespace Words
