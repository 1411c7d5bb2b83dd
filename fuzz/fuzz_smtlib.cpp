// Fuzzes the SMT-LIB front end with a stand-in solver. Beyond not crashing or hanging:
// - every query is well formed: indices in range (memberships' subjects and regex nodes too),
//   letters in the alphabet, constraint terms merged, ordered and non-zero;
// - the model check agrees with the query: the stand-in answers sat with a model, a short one
//   found by brute force or else all empty, and a check-sat that asked one query must answer sat
//   exactly when that model satisfies the query by the query's own check, or unknown when a
//   relaxed string function lets the query admit a model the script refuses (with Boolean
//   structure a check-sat may ask several, and then any answer can be right but unsat, which the
//   stand-in never says; with memberships, which the query's check leaves out, likewise);
// - the responses read back as SMT-LIB tokens with balanced parentheses, and the status is one
//   of the documented ones.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "../tests/unit/smtlib_fakes.h"
#include "smtlib/interpreter.h"
#include "smtlib/lexer.h"

using namespace Words::Smtlib;

namespace {

[[noreturn]] void fault(const std::string& what, const std::string& script) {
    std::cerr << "fuzz fault: " << what << "\n--- script:\n" << script << std::endl;
    std::abort();
}

void checkWellFormed(const Query& q, const std::string& script) {
    if (q.alphabet.empty() || !std::is_sorted(q.alphabet.begin(), q.alphabet.end()) ||
        std::adjacent_find(q.alphabet.begin(), q.alphabet.end()) != q.alphabet.end())
        fault("the alphabet is empty or not ascending", script);
    for (const Equation& eq : q.equations) {
        for (const std::vector<Item>* side : {&eq.lhs, &eq.rhs}) {
            for (const Item& item : *side) {
                if (item.isLetter() &&
                    !std::binary_search(q.alphabet.begin(), q.alphabet.end(), item.codePoint()))
                    fault("a letter outside the alphabet", script);
                if (!item.isLetter() && item.constantIndex() >= q.stringConstants.size())
                    fault("an item names no constant", script);
            }
        }
    }
    for (const Membership& m : q.memberships) {
        for (const Item& item : m.subject)
            if (!item.isLetter() && item.constantIndex() >= q.stringConstants.size())
                fault("a membership names no constant", script);
        if (m.regex.nodes.empty())
            fault("a membership without a regex", script);
        for (std::size_t i = 0; i < m.regex.nodes.size(); ++i)
            for (std::uint32_t a : m.regex.nodes[i].args)
                if (a >= i)
                    fault("a regex node whose argument does not come before it", script);
    }
    for (const LinearConstraint& c : q.constraints) {
        if (c.terms.empty())
            fault("a constraint without terms", script);
        for (std::size_t i = 0; i < c.terms.size(); ++i) {
            const LinearTerm& t = c.terms[i];
            std::size_t count = t.unknown == LinearTerm::Unknown::StringLength
                                    ? q.stringConstants.size()
                                    : q.integerConstants.size();
            if (t.coefficient == 0 || t.index >= count)
                fault("a constraint term with coefficient 0 or naming no constant", script);
            if (i > 0 && std::make_pair(c.terms[i - 1].unknown, c.terms[i - 1].index) >=
                             std::make_pair(t.unknown, t.index))
                fault("constraint terms not merged and ordered", script);
        }
    }
}

// What the script must answer to the model the stand-in gives, at each place in the output.
struct Expectation {
    std::size_t at;
    std::string response;
};

void checkResponsesRead(const std::string& out, const std::string& script) {
    std::istringstream in(out);
    Lexer lexer(in);
    long depth = 0;
    try {
        for (Token t = lexer.next(); t.kind != Token::Kind::End; t = lexer.next()) {
            depth += t.kind == Token::Kind::LeftParen    ? 1
                     : t.kind == Token::Kind::RightParen ? -1
                                                         : 0;
            if (depth < 0)
                fault("a response closes a parenthesis it did not open:\n" + out, script);
        }
    } catch (const ScriptError& e) {
        fault("the responses do not read back: " + e.response() + "\n" + out, script);
    }
    if (depth != 0)
        fault("the responses leave parentheses open:\n" + out, script);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string script(reinterpret_cast<const char*>(data), size);
    std::istringstream in(script);
    std::ostringstream out, err;
    std::vector<Expectation> expected;
    // The Boolean core may ask many queries of one script, so the brute force shares one budget
    // over all of them; once it is spent the stand-in answers with the empty model at once.
    std::size_t scriptBudget = 100000;
    // And each answer can bring in refinements that the next turns carry, so past this many
    // queries the stand-in answers unknown, which ends the script's search sooner.
    int queriesLeft = 64;
    auto solve = [&](const Query& q) {
        checkWellFormed(q, script);
        if (queriesLeft-- <= 0) {
            expected.push_back({static_cast<std::size_t>(out.tellp()), ""});
            return Answer();
        }
        std::size_t work = q.stringConstants.size() + q.integerConstants.size() + 1;
        for (const Equation& eq : q.equations)
            work += eq.lhs.size() + eq.rhs.size();
        for (const LinearConstraint& c : q.constraints)
            work += c.terms.size();
        // The query's check builds each membership's automaton anew for every candidate, and
        // the answer to a query with memberships is not held against the script's anyway.
        const std::size_t candidates = q.memberships.empty() ? 200000 : 200;
        SmtlibFakes::Bounds bounds{
            2, 2, std::min(scriptBudget, std::max<std::size_t>(1, candidates / work))};
        scriptBudget -= bounds.budget;
        Answer a = SmtlibFakes::bruteForce(q, bounds);
        if (a.verdict != Verdict::Sat) {
            a.verdict = Verdict::Sat;
            a.strings.assign(q.stringConstants.size(), U"");
            a.integers.assign(q.integerConstants.size(), 0);
        }
        // The query's own check leaves memberships to the script's check of the model, so
        // with memberships the answer may be either.
        bool holds = satisfies(q, a.strings, a.integers);
        expected.push_back({static_cast<std::size_t>(out.tellp()), !q.memberships.empty() ? ""
                                                                   : holds                ? "sat\n"
                                                                           : "unknown\n"});
        return a;
    };
    Words::Host::ExitStatus status = runScript(in, out, err, solve);
    std::string responses = out.str();
    bool relaxed = false;
    for (const char* f : {"str.indexof", "str.replace", "str.contains"})
        relaxed = relaxed || script.find(f) != std::string::npos;
    bool boolean = false;
    for (const char* f : {"(or", "(xor", "(not", "(=>", "(ite", "(abs", "(div", "(mod", "(distinct",
                          "Bool", "(let"})
        boolean = boolean || script.find(f) != std::string::npos;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Expectation& e = expected[i];
        // get-unsat-core asks queries of its own, about subsets of the assertions; only a
        // check-sat's queries answer at their position.
        bool verdict = false;
        for (const char* v : {"sat\n", "unsat\n", "unknown\n"})
            verdict = verdict || responses.compare(e.at, std::strlen(v), v) == 0;
        if (!verdict)
            continue;
        bool alone = (i == 0 || expected[i - 1].at != e.at) &&
                     (i + 1 == expected.size() || expected[i + 1].at != e.at);
        if (!alone || e.response.empty()) {
            if (responses.compare(e.at, 6, "unsat\n") == 0)
                fault("unsat although no query was refuted:\n" + responses, script);
            continue;
        }
        // A relaxed string function may admit a model the script's own check then refuses.
        bool refusedModel =
            e.response == "sat\n" && relaxed && responses.compare(e.at, 8, "unknown\n") == 0;
        // The Boolean core checks the model of its parts against the assertions, not against
        // the assignment that asked for them: a model its query misses may satisfy them all.
        bool acceptedModel =
            e.response == "unknown\n" && boolean && responses.compare(e.at, 4, "sat\n") == 0;
        if (!refusedModel && !acceptedModel &&
            responses.compare(e.at, e.response.size(), e.response) != 0)
            fault("the model check and the query disagree: expected " + e.response + "at " +
                      std::to_string(e.at) + " of:\n" + responses + "--- diagnostics:\n" +
                      err.str(),
                  script);
    }
    checkResponsesRead(responses, script);
    int code = Words::Host::code(status);
    if (code != 0 && code != 1 && code != 20 && code != 50)
        fault("an undocumented status " + std::to_string(code), script);
    return 0;
}
