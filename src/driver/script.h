#ifndef WORDS_DRIVER_SCRIPT_H
#define WORDS_DRIVER_SCRIPT_H

// kelvane on an SMT-LIB 2 script: which inputs are scripts, and solving each check-sat with the
// methods of the word model. Standard output carries only the script's responses.

#include <istream>
#include <string>

#include "driver/commandline.h"
#include "host/exit_status.h"

namespace Words {
namespace Driver {

// The solver clause a check-sat is solved with unless --solver names another.
constexpr const char* defaultScriptClause = "Auto(0)";

// Whether the input is an SMT-LIB script: --smtlib, a name ending in .smt2, or a first character
// other than white space that is "(" or ";" (which start no problem file). Reads the start of a
// named file; standard input ("-") is a script only with --smtlib.
bool isScript(const CommandLine& values);

// Runs the script on in, answering every check-sat with the clause's method, after the
// simplifiers when --simplify is given. Memory exhaustion answers unknown, says "Ran out of
// memory" on standard error and ends with status 30.
Host::ExitStatus runScript(const CommandLine& values, std::istream& in);

} // namespace Driver
} // namespace Words

#endif
