/*
 * Runs other solvers on a script file and turns what they print into a verdict and, on request, a
 * word for each variable found. Editing and running are separate steps: fixedScript, boundedScript
 * and modelScript return changed script text, while ask and askModel take the path of a script on
 * disk. askModel passes the output to readModel, whose words may hold "?" in place of escapes;
 * overTerminals then maps such characters onto the problem's letters. Nothing is kept between
 * calls.
 */
#include "peers.h"

#include "process.h"

namespace Differential {

const char* verdictName(Verdict verdict) {
    switch (verdict) {
    case Verdict::Sat:
        return "sat";
    case Verdict::Unsat:
        return "unsat";
    case Verdict::None:
        return "no verdict";
    }
    return "?";
}

std::vector<Peer> standardPeers(const std::string& z3, const std::string& cvc5, int seconds) {
    std::vector<Peer> peers;
    if (!z3.empty())
        peers.push_back({"z3", {z3, "-T:" + std::to_string(seconds)}});
    // The two limits differ in unit: z3's -T takes seconds, cvc5's --tlimit milliseconds, so 5
    // becomes "-T:5" and "--tlimit=5000".
    if (!cvc5.empty())
        peers.push_back(
            {"cvc5", {cvc5, "--tlimit=" + std::to_string(seconds * 1000), "--lang=smt2"}});
    return peers;
}

namespace {

Verdict verdictOf(const std::string& out) {
    // Only the first line decides, so a model printed after "sat" does no harm. Without a newline,
    // find gives npos and substr takes the whole text.
    std::string first = out.substr(0, out.find('\n'));
    if (first == "sat")
        return Verdict::Sat;
    if (first == "unsat")
        return Verdict::Unsat;
    return Verdict::None;
}

// Before the final check, or at the end when there is none.
void insertBeforeCheck(std::string& script, const std::string& lines) {
    // rfind picks the last check, and the lines go in front of it so that the assertions count for
    // it.
    size_t at = script.rfind("(check-sat)");
    script.insert(at == std::string::npos ? script.size() : at, lines);
}

} // namespace

Verdict ask(const Peer& peer, const std::string& scriptPath, double wallSeconds) {
    std::vector<std::string> argv = peer.command;
    argv.push_back(scriptPath);
    return verdictOf(run(argv, wallSeconds).out);
}

Verdict askModel(const Peer& peer, const std::string& scriptPath, double wallSeconds,
                 Gen::Assignment& model) {
    std::vector<std::string> argv = peer.command;
    argv.push_back(scriptPath);
    Outcome outcome = run(argv, wallSeconds);
    model = readModel(outcome.out);
    return verdictOf(outcome.out);
}

std::string fixedScript(const std::string& script, const Gen::Assignment& assignment) {
    std::string result = script;
    std::string fixes;
    // X with the word ab gives (assert (= X "ab")). The word is pasted as it stands, so it must
    // hold no quotes or escapes.
    for (const auto& [v, word] : assignment)
        fixes += std::string("(assert (= ") + v + " \"" + word + "\"))\n";
    insertBeforeCheck(result, fixes);
    return result;
}

std::string modelScript(const std::string& script) {
    // SMT-LIB wants this option set before set-logic, hence in front of the whole script;
    // get-model needs the check to have run.
    return "(set-option :produce-models true)\n" + script + "(get-model)\n";
}

namespace {

// The characters of an SMT-LIB string literal's body, escapes ("\u{41}", "\u0041", "\x41", a
// doubled quote) read as one character each; which one does not matter here, since any letter
// outside the problem's terminals is replaced by one of them.
std::string unescape(const std::string& body) {
    std::string text;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '"' && i + 1 < body.size() && body[i + 1] == '"') {
            text += '"';
            ++i;
        } else if (body.compare(i, 3, "\\u{") == 0 && body.find('}', i) != std::string::npos) {
            text += '?';
            // Stops on the closing brace; the loop's own ++i then steps past it. The fixed-length
            // escapes below likewise advance by one less than their length.
            i = body.find('}', i);
        } else if (body.compare(i, 2, "\\u") == 0 && i + 5 < body.size()) {
            text += '?';
            i += 5;
        } else if (body.compare(i, 2, "\\x") == 0 && i + 3 < body.size()) {
            text += '?';
            i += 3;
        } else {
            text += body[i];
        }
    }
    return text;
}

} // namespace

Gen::Assignment readModel(const std::string& out) {
    Gen::Assignment model;
    const std::string key = "(define-fun ";
    for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 1)) {
        size_t name = at + key.size();
        size_t type = out.find("() String", name);
        size_t open = out.find('"', name);
        // Accepts one-letter names only: in "X () String" the type text starts two characters
        // after the name. Longer names and other sorts are passed over.
        if (type == std::string::npos || open == std::string::npos || type != name + 2)
            continue;
        size_t close = open + 1;
        // A doubled quote is part of the word and is stepped over as a pair; a single one ends the
        // literal.
        while (close < out.size() && (out[close] != '"' || out.compare(close, 2, "\"\"") == 0))
            close += out[close] == '"' ? 2 : 1;
        // The literal has no end, as in output cut off by a timeout; the words read so far are
        // kept.
        if (close >= out.size())
            break;
        model[out[name]] = unescape(out.substr(open + 1, close - open - 1));
        // The search goes on after the literal, so text inside a word is not taken for a
        // definition.
        at = close;
    }
    return model;
}

Gen::Assignment overTerminals(const Gen::Assignment& model, const std::string& terminals) {
    Gen::Assignment result;
    // With terminals "ab", the word "b?c" becomes "baa".
    for (const auto& [v, word] : model) {
        std::string letters;
        for (char c : word)
            letters += terminals.find(c) == std::string::npos ? terminals[0] : c;
        result[v] = letters;
    }
    return result;
}

std::string boundedScript(const std::string& script, const std::string& variables,
                          unsigned long bound) {
    std::string result = script;
    // The closing parenthesis is part of the match, so a script already in QF_SLIA is left alone.
    const std::string logic = "(set-logic QF_S)";
    size_t at = result.find(logic);
    if (at != std::string::npos)
        result.replace(at, logic.size(), "(set-logic QF_SLIA)");
    std::string bounds;
    for (char v : variables)
        bounds += std::string("(assert (<= (str.len ") + v + ") " + std::to_string(bound) + "))\n";
    insertBeforeCheck(result, bounds);
    return result;
}

} // namespace Differential
