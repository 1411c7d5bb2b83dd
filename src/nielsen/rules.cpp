// The branches of rules.h and their application to a system.

#include "nielsen/rules.h"

#include "nielsen/lengths.h"

namespace Words {
namespace Nielsen {

std::vector<Rule> rulesAt(const System& system, size_t equation, End end) {
    const Equation& e = system.equations[equation];
    const Symbol a = end == End::Left ? e.lhs.front() : e.lhs.back();
    const Symbol b = end == End::Left ? e.rhs.front() : e.rhs.back();
    const size_t n = system.variables;
    std::vector<Rule> rules;
    auto add = [&](uint32_t variable, bool toEmpty, Symbol with, std::vector<Lia::Row> side) {
        Rule r;
        r.variable = variable;
        r.toEmpty = toEmpty;
        r.with = with;
        r.end = end;
        r.side = std::move(side);
        rules.push_back(std::move(r));
    };
    if (isVariable(a) && isVariable(b)) {
        const uint32_t x = variableOf(a);
        const uint32_t y = variableOf(b);
        add(x, true, 0, {equalTo(n, x, 0)});
        add(y, true, 0, {atLeast(n, x, 1), equalTo(n, y, 0)});
        add(x, false, b, {differenceAtLeast(n, x, y, 0), atLeast(n, y, 1)});
        add(y, false, a, {differenceAtLeast(n, y, x, 1), atLeast(n, x, 1)});
        return rules;
    }
    // One variable against a letter (two letters never meet at an end of a normalised system).
    const Symbol var = isVariable(a) ? a : b;
    const Symbol letter = isVariable(a) ? b : a;
    const uint32_t x = variableOf(var);
    add(x, true, 0, {equalTo(n, x, 0)});
    add(x, false, letter, {atLeast(n, x, 1)});
    return rules;
}

Side applyTo(const Side& in, const Rule& rule) {
    const Symbol x = variableSymbol(rule.variable);
    Side side;
    side.reserve(in.size() + 2);
    for (Symbol sym : in) {
        if (sym != x) {
            side.push_back(sym);
        } else if (!rule.toEmpty) {
            if (rule.end == End::Left) {
                side.push_back(rule.with);
                side.push_back(x);
            } else {
                side.push_back(x);
                side.push_back(rule.with);
            }
        }
    }
    return side;
}

Equation applyTo(const Equation& e, const Rule& rule) {
    return {applyTo(e.lhs, rule), applyTo(e.rhs, rule)};
}

Applied apply(const System& system, const Rule& rule) {
    const size_t n = system.variables;
    Applied result;
    result.zero.assign(n, false);
    result.equations.reserve(system.equations.size());
    for (const auto& e : system.equations)
        result.equations.push_back(applyTo(e, rule));
    for (const auto& v : system.views)
        result.views.push_back({applyTo(v.subject, rule), v.automaton, v.state});
    if (rule.toEmpty)
        result.zero[rule.variable] = true;

    result.oldFromNew.sourceDims = n;
    result.oldFromNew.targets.resize(n);
    for (size_t v = 0; v < n; ++v) {
        Lia::AffineExpr& t = result.oldFromNew.targets[v];
        if (v != rule.variable) {
            t.add(v, 1);
            continue;
        }
        if (rule.toEmpty)
            continue;
        t.add(v, 1);
        if (isVariable(rule.with))
            t.add(variableOf(rule.with), 1);
        else
            t.constant = 1;
    }
    return result;
}

} // namespace Nielsen
} // namespace Words
