#ifndef WORDS_SMTLIB_INTERPRETER_H
#define WORDS_SMTLIB_INTERPRETER_H

// Runs an SMT-LIB 2.6 script over strings with linear length arithmetic: reads each command,
// answers it on the response stream, and hands every check-sat to a solver as a Query.
//
// Responses follow SMT-LIB: sat, unsat, unknown; models as ((define-fun x () String "ab") ...);
// (error "LINE:COL: ...") for a command that fails. Errors do not end the script, except those
// that lose its structure: a lexical error (a character that starts no token, a string literal
// or quoted symbol never closed, a malformed number) and a command never closed end reading
// there. A stray ')' or an atom between commands is reported and skipped.
//
// No check-sat answers sat or unsat about a problem other than the one written: when an
// assertion is outside the fragment or cannot be read, or a command that shapes the problem
// (a declaration, a definition, a command name not known) fails, every check-sat answers
// unknown until a pop removes that level; after a failed push or pop, until the assertions are
// reset. A sat answer is printed only after the model has passed a check against every
// assertion on the stack; a model that fails it gives unknown and a line on the diagnostic
// stream.
//
// :produce-models is on unless the script turns it off (then get-model and get-value are
// errors); :print-success and :global-declarations are honoured; options named :kelvane.NAME go
// to the caller's option handler; other options are answered unsupported.

#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "host/exit_status.h"
#include "smtlib/query.h"

namespace Words {
namespace Smtlib {

// Called for each check-sat the script can put as a query. A Sat answer carries the model.
// Exceptions it throws (running out of memory, say) end the script and reach the caller.
using Solver = std::function<Answer(const Query&)>;

// Called for set-option :kelvane.NAME VALUE with NAME and VALUE's text (a string literal's
// characters, a numeral's or symbol's text as written): none for an option it does not know
// (answered unsupported), else why the value is refused (answered (error ...)), empty when taken.
using OptionHandler =
    std::function<std::optional<std::string>(const std::string& name, const std::string& value)>;

// Runs the whole script: responses on out (each flushed at once, for a peer on a pipe),
// diagnostics on err. The status is that of the last check-sat answered (SolutionFound,
// NoSolution, Undecided), or ProblemUnusable when none was: none was read, or the script broke
// off first. std::bad_alloc and the solver's exceptions pass through. For example:
//
//     Host::ExitStatus status = runScript(std::cin, std::cout, std::cerr, [&](const Query& q) {
//         Answer a;          // Unknown unless the solver decides
//         ...                // solve q; for Sat fill a.strings and a.integers in query order
//         return a;
//     });
//     return Host::code(status);
// checkSatMilliseconds caps the CPU time of each check-sat (0: no cap; the script's
// (set-option :timeout MS) sets it too): one that reaches it answers unknown and the script goes
// on. Capped check-sats are solved in a child process.
Host::ExitStatus runScript(std::istream& in, std::ostream& out, std::ostream& err,
                           const Solver& solve, const OptionHandler& setOption = nullptr,
                           unsigned long long checkSatMilliseconds = 0);

} // namespace Smtlib
} // namespace Words

#endif
