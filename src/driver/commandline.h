#ifndef WORDS_DRIVER_COMMANDLINE_H
#define WORDS_DRIVER_COMMANDLINE_H

// The command line of kelvane: its options, the help text, and reading argv.

#include <cstdint>
#include <optional>
#include <string>

#include <boost/program_options/options_description.hpp>

#include "sat/encoding.h"
#include "sat/satlib.h"

namespace Words {
namespace Driver {

// What the command line of kelvane asks for; 0 as a limit means no limit.
struct CommandLine {
    bool help = false;
    bool nobanner = false;
    bool diagnostics = false;
    bool simplify = false;
    bool smtlib = false;       // the input is an SMT-LIB 2 script, whatever its name
    std::string configuration; // the problem file; empty unless given
    std::string solverClause;  // replaces the file's solver clause when solverGiven
    bool solverGiven = false;
    uint64_t cpulim = 0;                           // seconds
    uint64_t vmlim = 0;                            // megabytes
    Sat::Library satLibrary = Sat::defaultLibrary; // as asked for; see satLibraryInUse
    std::optional<Sat::SearchTurns> satTurns;      // from the environment, see readEnvironment
    std::optional<uint64_t> satMemoryMiB;          // from the environment, see readEnvironment
};

// The SAT library the run uses, and the banner names.
inline Sat::Library satLibraryInUse(const CommandLine& values) {
    return Sat::libraryInUse(values.satLibrary, values.diagnostics);
}

// The options of kelvane, in the order of the help text, storing into values on notification.
boost::program_options::options_description describeOptions(CommandLine& values);

// The banner (naming library) and the options, on standard output.
void printHelp(const boost::program_options::options_description& options, Sat::Library library);

// Parses argv into values. On a command-line error reports it (the error text on standard error,
// or the help text when help was already recorded) and returns false.
bool readCommandLine(int argc, const char* const* argv,
                     const boost::program_options::options_description& options,
                     CommandLine& values);

// Reads KELVANE_SAT_TURNS=ALONE,WHOLE,LENGTH, when set, into values.satTurns: how the SAT methods'
// iterations share their search with the length-first search (Sat::SearchTurns), so that tests
// reach the length-first search on small problems; and KELVANE_SAT_MEMORY=MIB into
// values.satMemoryMiB: the memory budget of a SAT iteration's encoding (0: none). A malformed
// value is reported on standard error and gives false.
bool readEnvironment(CommandLine& values);

} // namespace Driver
} // namespace Words

#endif
