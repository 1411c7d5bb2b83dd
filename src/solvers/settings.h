#ifndef WORDS_SOLVERS_SETTINGS_H
#define WORDS_SOLVERS_SETTINGS_H

// The settings of the solving methods, and their table: one row per setting with its name, the
// kind and range of its values, its default, its help line and the methods that read it. The
// command line (--NAME), the environment (KELVANE_NAME, upper case, '-' as '_') and a script's
// set-option (:kelvane.NAME) all fill one Settings through the table, and every method is built
// from one (Solvers::makeSolver).

#include <cstdint>
#include <string>
#include <vector>

#include "sat/satlib.h"
#include "sat/turns.h"

namespace Words {
namespace Solvers {

struct Settings {
    Sat::Library satLibrary = Sat::defaultLibrary;    // every SAT iteration runs it
    Sat::SearchTurns satTurns;                        // of every SAT iteration
    uint64_t satMemory = Sat::defaultMemoryBudgetMiB; // MiB of a SAT iteration's encoding; 0 none
    uint64_t nielsenFirstTurn = 256; // systems of the strategy's first Nielsen turn
    uint64_t nielsenGrowth = 2;      // each Nielsen turn of the strategy is this many times longer
    uint64_t nielsenShare = 50;      // percent of the strategy's CPU time for the Nielsen method
    uint64_t threads = 1;            // of the strategy: 1 takes turns, more run a portfolio
};

struct Setting {
    const char* name;    // --name, KELVANE_NAME, :kelvane.name
    const char* values;  // the values it takes, for the help
    const char* help;    // one line
    const char* readers; // the methods that read it
    // Stores the value text into settings; false, with the reason in why, when it is malformed or
    // out of range (settings then stay as they were).
    bool (*read)(const std::string& text, Settings& settings, std::string& why);
    std::string (*show)(const Settings& settings); // the value, as read takes it
};

// Every setting, in the order of the help text.
const std::vector<Setting>& settingsTable();

// The setting of that name, or null.
const Setting* findSetting(const std::string& name);

// The environment variable that sets it: KELVANE_ and the name in upper case, '-' as '_'.
std::string environmentName(const Setting& setting);

// Every setting that differs from its default as NAME=VALUE, separated by blanks, for
// diagnostics; empty for the defaults.
std::string describe(const Settings& settings);

// The help line of a setting: its help, values, default and readers.
std::string helpLine(const Setting& setting);

} // namespace Solvers
} // namespace Words

#endif
