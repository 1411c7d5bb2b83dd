#ifndef KELVANE_TESTS_DIFFERENTIAL_PEERS_H
#define KELVANE_TESTS_DIFFERENTIAL_PEERS_H

// Other string solvers asked about kelvane2smt's scripts. A timeout, "unknown" or an error is
// no verdict.

#include <string>
#include <vector>

#include "problem.h"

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

// The script with every variable fixed to its word: a peer answers it by evaluation alone, so
// "unsat" means that the script rejects the assignment.
std::string fixedScript(const std::string& script, const Gen::Assignment& assignment);

// The script asking for a model after the check.
std::string modelScript(const std::string& script);

// The words of the variables in a peer's model ("(define-fun X () String "ab")"); variables the
// model leaves out are missing.
Gen::Assignment readModel(const std::string& out);

// A peer's words may use any character; mapping every character outside the problem's
// (non-empty) terminals to its first terminal keeps a solution a solution (the equations' letters
// stay, every length stays), so the model then shows a solution over the terminals.
Gen::Assignment overTerminals(const Gen::Assignment& model, const std::string& terminals);

// Asks for a model: the verdict, and with "sat" the model.
Verdict askModel(const Peer& peer, const std::string& scriptPath, double wallSeconds,
                 Gen::Assignment& model);

} // namespace Differential

#endif
