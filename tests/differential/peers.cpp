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
    if (!cvc5.empty())
        peers.push_back(
            {"cvc5", {cvc5, "--tlimit=" + std::to_string(seconds * 1000), "--lang=smt2"}});
    return peers;
}

Verdict ask(const Peer& peer, const std::string& scriptPath, double wallSeconds) {
    std::vector<std::string> argv = peer.command;
    argv.push_back(scriptPath);
    Outcome outcome = run(argv, wallSeconds);
    std::string first = outcome.out.substr(0, outcome.out.find('\n'));
    if (first == "sat")
        return Verdict::Sat;
    if (first == "unsat")
        return Verdict::Unsat;
    return Verdict::None;
}

std::string boundedScript(const std::string& script, const std::string& variables,
                          unsigned long bound) {
    std::string result = script;
    const std::string logic = "(set-logic QF_S)";
    size_t at = result.find(logic);
    if (at != std::string::npos)
        result.replace(at, logic.size(), "(set-logic QF_SLIA)");
    std::string bounds;
    for (char v : variables)
        bounds += std::string("(assert (<= (str.len ") + v + ") " + std::to_string(bound) + "))\n";
    at = result.rfind("(check-sat)");
    if (at == std::string::npos)
        at = result.size();
    result.insert(at, bounds);
    return result;
}

} // namespace Differential
