// Hash-consed regex terms, their normalising constructors, the SMT-LIB meaning of the syntax,
// and derivatives. Derivatives (c a character of the minterm asked for):
//   ∂∅ = ∂ε = ∅;  ∂C = ε if c ∈ C, else ∅;  ∂(r·s) = ∂r·s ∪ (ν(r) ? ∂s : ∅);
//   ∂(∪ rᵢ) = ∪ ∂rᵢ;  ∂(∩ rᵢ) = ∩ ∂rᵢ;  ∂(r*) = ∂r·r*;  ∂(¬r) = ¬∂r;
//   ∂(r{i,j}) = ∂r·r{max(i-1,0), j-1} for j >= 1 (a loop with j = 0 is ε, made so on
//   construction). For the loop: a word c·w of r^k splits as c·u ∈ r^m... with the first
//   non-empty factor taking c; empty factors before it exist only when ν(r), and then
//   r^(k-1) ⊇ r^(k-2) ⊇ ..., so ∪_{k=i..j} ∂r·r^(k-1) = ∂r·r{max(i-1,0), j-1} either way.

#include "automata/regex.h"

#include <algorithm>

namespace Words {
namespace Automata {

namespace {

void append(std::string& key, std::uint64_t v) {
    key.append(reinterpret_cast<const char*>(&v), sizeof v);
}

} // namespace

RegexPool::RegexPool() {
    emptyId = make({Kind::Empty, false});
    epsilonId = make({Kind::Epsilon, true});
}

RegexId RegexPool::make(Node n) {
    std::string key(1, static_cast<char>(n.kind));
    append(key, n.first);
    append(key, n.second);
    append(key, n.low);
    append(key, n.high);
    for (RegexId r : n.items)
        append(key, r);
    auto found = byKey.find(key);
    if (found != byKey.end())
        return found->second;
    RegexId id = static_cast<RegexId>(nodes.size());
    nodes.push_back(std::move(n));
    byKey.emplace(std::move(key), id);
    return id;
}

RegexId RegexPool::charClass(const CharClass& c) {
    if (c.isEmpty())
        return emptyId;
    std::string key;
    for (const Interval& i : c.intervals()) {
        append(key, i.low);
        append(key, i.high);
    }
    auto found = classIndex.emplace(key, static_cast<std::uint32_t>(classList.size()));
    if (found.second)
        classList.push_back(c);
    Node n{Kind::Class, false};
    n.first = found.first->second;
    return make(n);
}

RegexId RegexPool::anyChar() {
    return charClass(CharClass::all());
}

RegexId RegexPool::all() {
    if (allId == 0) {
        Node n{Kind::Star, true};
        n.first = anyChar();
        allId = make(n);
    }
    return allId;
}

RegexId RegexPool::word(const std::u32string& w) {
    std::vector<RegexId> letters;
    for (char32_t c : w)
        letters.push_back(charClass(CharClass::single(c)));
    return concatChain(letters, epsilonId);
}

// heads[0]·heads[1]···tail, each head no concatenation itself.
RegexId RegexPool::concatChain(const std::vector<RegexId>& heads, RegexId tail) {
    RegexId result = tail;
    for (std::size_t k = heads.size(); k-- > 0;) {
        RegexId h = heads[k];
        if (h == emptyId || result == emptyId)
            return emptyId;
        if (h == epsilonId)
            continue;
        if (result == epsilonId) {
            result = h;
            continue;
        }
        Node n{Kind::Concat, nodes[h].nullable && nodes[result].nullable};
        n.first = h;
        n.second = result;
        result = make(n);
    }
    return result;
}

RegexId RegexPool::concat(RegexId a, RegexId b) {
    std::vector<RegexId> heads;
    while (nodes[a].kind == Kind::Concat) {
        heads.push_back(nodes[a].first);
        a = nodes[a].second;
    }
    heads.push_back(a);
    return concatChain(heads, b);
}

RegexId RegexPool::unite(std::vector<RegexId> items) {
    std::vector<RegexId> flat;
    for (RegexId r : items) {
        if (r == all())
            return all();
        if (nodes[r].kind == Kind::Union)
            flat.insert(flat.end(), nodes[r].items.begin(), nodes[r].items.end());
        else if (r != emptyId)
            flat.push_back(r);
    }
    std::sort(flat.begin(), flat.end());
    flat.erase(std::unique(flat.begin(), flat.end()), flat.end());
    if (flat.empty())
        return emptyId;
    if (flat.size() == 1)
        return flat[0];
    Node n{Kind::Union, false};
    for (RegexId r : flat)
        n.nullable = n.nullable || nodes[r].nullable;
    n.items = std::move(flat);
    return make(n);
}

RegexId RegexPool::intersect(std::vector<RegexId> items) {
    std::vector<RegexId> flat;
    for (RegexId r : items) {
        if (r == emptyId)
            return emptyId;
        if (nodes[r].kind == Kind::Inter)
            flat.insert(flat.end(), nodes[r].items.begin(), nodes[r].items.end());
        else if (r != all())
            flat.push_back(r);
    }
    std::sort(flat.begin(), flat.end());
    flat.erase(std::unique(flat.begin(), flat.end()), flat.end());
    if (flat.empty())
        return all();
    if (flat.size() == 1)
        return flat[0];
    Node n{Kind::Inter, true};
    for (RegexId r : flat)
        n.nullable = n.nullable && nodes[r].nullable;
    n.items = std::move(flat);
    return make(n);
}

RegexId RegexPool::star(RegexId a) {
    if (a == emptyId || a == epsilonId)
        return epsilonId;
    if (nodes[a].kind == Kind::Star)
        return a;
    Node n{Kind::Star, true};
    n.first = a;
    return make(n);
}

RegexId RegexPool::complement(RegexId a) {
    if (a == emptyId)
        return all();
    if (a == all())
        return emptyId;
    if (nodes[a].kind == Kind::Comp)
        return nodes[a].first;
    Node n{Kind::Comp, !nodes[a].nullable};
    n.first = a;
    return make(n);
}

RegexId RegexPool::loop(RegexId a, std::uint64_t low, std::uint64_t high) {
    if (low > high)
        return emptyId;
    if (high == 0 || a == epsilonId)
        return epsilonId;
    if (a == emptyId)
        return low == 0 ? epsilonId : emptyId;
    if (low == 1 && high == 1)
        return a;
    if (nodes[a].nullable)
        low = 0; // r^k contains r^(k-1) then
    Node n{Kind::Loop, low == 0 || nodes[a].nullable};
    n.first = a;
    n.low = low;
    n.high = high;
    return make(n);
}

RegexId RegexPool::fromSyntax(const RegexSyntax& syntax) {
    using K = RegexSyntax::Kind;
    std::vector<RegexId> ids;
    ids.reserve(syntax.nodes.size());
    for (const RegexSyntax::Node& s : syntax.nodes) {
        std::vector<RegexId> args;
        for (std::uint32_t a : s.args)
            args.push_back(ids.at(a));
        RegexId r = emptyId;
        switch (s.kind) {
        case K::Word:
            r = word(s.word);
            break;
        case K::None:
            r = emptyId;
            break;
        case K::All:
            r = all();
            break;
        case K::AllChar:
            r = anyChar();
            break;
        case K::Concat:
            r = epsilonId;
            for (std::size_t k = args.size(); k-- > 0;)
                r = concat(args[k], r);
            break;
        case K::Union:
            r = unite(args);
            break;
        case K::Inter:
            r = intersect(args);
            break;
        case K::Star:
            r = star(args.at(0));
            break;
        case K::Plus:
            r = concat(args.at(0), star(args.at(0)));
            break;
        case K::Opt:
            r = unite({args.at(0), epsilonId});
            break;
        case K::Range:
            r = s.word.size() == 1 && s.upper.size() == 1
                    ? charClass(CharClass::range(s.word[0], s.upper[0]))
                    : emptyId;
            break;
        case K::Loop:
            r = loop(args.at(0), s.low, s.high);
            break;
        case K::Power:
            r = loop(args.at(0), s.low, s.low);
            break;
        case K::Comp:
            r = complement(args.at(0));
            break;
        case K::Diff: {
            std::vector<RegexId> parts{args.at(0)};
            for (std::size_t k = 1; k < args.size(); ++k)
                parts.push_back(complement(args[k]));
            r = intersect(parts);
            break;
        }
        }
        ids.push_back(r);
    }
    return ids.empty() ? emptyId : ids.back();
}

RegexId RegexPool::derivative(RegexId r, char32_t c) {
    std::uint64_t key = (std::uint64_t(r) << 32) | c;
    auto known = derivatives.find(key);
    if (known != derivatives.end())
        return known->second;
    const Node n = nodes[r]; // a copy: making terms may move the nodes
    RegexId d = emptyId;
    switch (n.kind) {
    case Kind::Empty:
    case Kind::Epsilon:
        break;
    case Kind::Class:
        d = classList[n.first].contains(c) ? epsilonId : emptyId;
        break;
    case Kind::Concat: {
        RegexId head = concat(derivative(n.first, c), n.second);
        d = nodes[n.first].nullable ? unite({head, derivative(n.second, c)}) : head;
        break;
    }
    case Kind::Union: {
        std::vector<RegexId> parts;
        for (RegexId i : n.items)
            parts.push_back(derivative(i, c));
        d = unite(parts);
        break;
    }
    case Kind::Inter: {
        std::vector<RegexId> parts;
        for (RegexId i : n.items)
            parts.push_back(derivative(i, c));
        d = intersect(parts);
        break;
    }
    case Kind::Star:
        d = concat(derivative(n.first, c), r);
        break;
    case Kind::Comp:
        d = complement(derivative(n.first, c));
        break;
    case Kind::Loop:
        d = concat(derivative(n.first, c), loop(n.first, n.low == 0 ? 0 : n.low - 1, n.high - 1));
        break;
    }
    derivatives.emplace(key, d);
    return d;
}

} // namespace Automata
} // namespace Words
