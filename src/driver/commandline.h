#ifndef WORDS_DRIVER_COMMANDLINE_H
#define WORDS_DRIVER_COMMANDLINE_H

// The command line of kelvane: its options, the help text, and reading argv.

#include <cstdint>
#include <set>
#include <string>

#include <boost/program_options/options_description.hpp>

#include "sat/satlib.h"
#include "solvers/settings.h"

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
    uint64_t cpulim = 0;                         // seconds
    uint64_t checkSatCpulim = 0;                 // seconds, each check-sat of a script
    uint64_t vmlim = 0;                          // megabytes
    Solvers::Settings settings;                  // the methods' settings, from argv and environment
    std::set<std::string> settingsOnCommandLine; // names; the environment leaves them alone
};

// The options of kelvane, in the order of the help text, storing into values on notification;
// one option --NAME per row of the settings table after the general ones.
boost::program_options::options_description describeOptions(CommandLine& values);

// The banner (naming library) and the options, on standard output.
void printHelp(const boost::program_options::options_description& options, Sat::Library library);

// Parses argv into values. On a command-line error, a setting's bad value included, reports it
// (the error text on standard error, or the help text when help was already recorded) and
// returns false.
bool readCommandLine(int argc, const char* const* argv,
                     const boost::program_options::options_description& options,
                     CommandLine& values);

// Reads the settings from the environment (KELVANE_NAME per row of the settings table; for
// instance KELVANE_SAT_TURNS=ALONE,WHOLE,LENGTH, so that tests reach the length-first search on
// small problems) into values.settings, except those the command line gave. A set but empty
// variable counts as unset. A malformed value is reported on standard error and gives false.
bool readEnvironment(CommandLine& values);

} // namespace Driver
} // namespace Words

#endif
