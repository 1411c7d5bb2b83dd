#ifndef KELVANE_TESTS_DIFFERENTIAL_PEERS_H
#define KELVANE_TESTS_DIFFERENTIAL_PEERS_H

// Other string solvers asked about kelvane2smt's scripts. A timeout, "unknown" or an error is
// no verdict.

#include <string>
#include <vector>

namespace Differential {

enum class Verdict { Sat, Unsat, None };

const char* verdictName(Verdict verdict);

struct Peer {
    std::string name;
    std::vector<std::string> command; // the script's path is appended
};

// z3 and cvc5 at the given paths, each limited to seconds of solving.
std::vector<Peer> standardPeers(const std::string& z3, const std::string& cvc5, int seconds);

Verdict ask(const Peer& peer, const std::string& scriptPath, double wallSeconds);

// The script with every variable's length at most bound, asserted before the final check; the
// logic becomes QF_SLIA since lengths are compared.
std::string boundedScript(const std::string& script, const std::string& variables,
                          unsigned long bound);

} // namespace Differential

#endif
