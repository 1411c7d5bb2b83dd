// The settings table: how each setting's value is read from text and shown again.
#include "solvers/settings.h"

#include <cctype>
#include <charconv>

namespace Words {
namespace Solvers {

namespace {

// A whole number from..to taking the whole text, or false.
template <typename Number> bool readNumber(const std::string& text, Number& number) {
    const char* end = text.data() + text.size();
    const auto read = std::from_chars(text.data(), end, number);
    return read.ec == std::errc() && read.ptr == end && !text.empty();
}

bool readCount(const std::string& text, uint64_t low, uint64_t high, uint64_t& target,
               std::string& why) {
    uint64_t number = 0;
    if (!readNumber(text, number) || number < low || number > high) {
        why = "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high);
        return false;
    }
    target = number;
    return true;
}

bool readLibrary(const std::string& text, Settings& settings, std::string& why) {
    for (const Sat::LibraryName& row : Sat::libraryNames)
        if (text == row.option) {
            settings.satLibrary = row.library;
            return true;
        }
    why = "must be one of";
    for (const Sat::LibraryName& row : Sat::libraryNames)
        why += std::string(" ") + row.option;
    return false;
}

std::string showLibrary(const Settings& settings) {
    for (const Sat::LibraryName& row : Sat::libraryNames)
        if (row.library == settings.satLibrary)
            return row.option;
    return "";
}

bool readTurns(const std::string& text, Settings& settings, std::string& why) {
    long numbers[3] = {};
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = i < 2 ? text.find(',', at) : text.size();
        if (comma == std::string::npos || !readNumber(text.substr(at, comma - at), numbers[i])) {
            why = "must be three whole numbers ALONE,WHOLE,LENGTH";
            return false;
        }
        at = comma + 1;
    }
    settings.satTurns = Sat::SearchTurns{numbers[0], numbers[1], numbers[2]};
    return true;
}

std::string showTurns(const Settings& settings) {
    const Sat::SearchTurns& turns = settings.satTurns;
    return std::to_string(turns.alone) + "," + std::to_string(turns.wholeTurn) + "," +
           std::to_string(turns.lengthTurn);
}

constexpr uint64_t mostFirstTurn = uint64_t(1) << 40;
constexpr uint64_t mostGrowth = 64;
constexpr uint64_t mostThreads = 64;
constexpr uint64_t mostSatMemory = uint64_t(1) << 40; // MiB; the byte count stays exact in a double

} // namespace

const std::vector<Setting>& settingsTable() {
    // clang-format off
    static const std::vector<Setting> table = {
        {"sat-library", "minisat or cadical", "SAT library", "SatGlucose SatGlucoseOld Auto",
         readLibrary, showLibrary},
        {"sat-turns", "ALONE,WHOLE,LENGTH",
         "SAT conflicts alone, then the whole and the length-first search's first turns",
         "SatGlucose SatGlucoseOld Auto", readTurns, showTurns},
        {"sat-memory", "0 to 2^40", "MiB a SAT iteration's encoding may take, 0 no budget",
         "SatGlucose SatGlucoseOld Auto",
         [](const std::string& text, Settings& settings, std::string& why) {
             return readCount(text, 0, mostSatMemory, settings.satMemory, why);
         },
         [](const Settings& settings) { return std::to_string(settings.satMemory); }},
        {"nielsen-first-turn", "1 to 2^40", "Systems of the first Nielsen turn", "Auto",
         [](const std::string& text, Settings& settings, std::string& why) {
             return readCount(text, 1, mostFirstTurn, settings.nielsenFirstTurn, why);
         },
         [](const Settings& settings) { return std::to_string(settings.nielsenFirstTurn); }},
        {"nielsen-growth", "1 to 64", "Each Nielsen turn this many times the last", "Auto",
         [](const std::string& text, Settings& settings, std::string& why) {
             return readCount(text, 1, mostGrowth, settings.nielsenGrowth, why);
         },
         [](const Settings& settings) { return std::to_string(settings.nielsenGrowth); }},
        {"nielsen-share", "1 to 99", "Percent of the CPU time for the Nielsen turns", "Auto",
         [](const std::string& text, Settings& settings, std::string& why) {
             return readCount(text, 1, 99, settings.nielsenShare, why);
         },
         [](const Settings& settings) { return std::to_string(settings.nielsenShare); }},
        {"threads", "1 to 64", "Threads of the automatic strategy, its methods side by side", "Auto",
         [](const std::string& text, Settings& settings, std::string& why) {
             return readCount(text, 1, mostThreads, settings.threads, why);
         },
         [](const Settings& settings) { return std::to_string(settings.threads); }},
    };
    // clang-format on
    return table;
}

const Setting* findSetting(const std::string& name) {
    for (const Setting& setting : settingsTable())
        if (name == setting.name)
            return &setting;
    return nullptr;
}

std::string environmentName(const Setting& setting) {
    std::string name = "KELVANE_";
    for (const char* c = setting.name; *c; ++c)
        name += *c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    return name;
}

std::string describe(const Settings& settings) {
    const Settings defaults;
    std::string text;
    for (const Setting& setting : settingsTable()) {
        const std::string value = setting.show(settings);
        if (value != setting.show(defaults))
            text += (text.empty() ? "" : " ") + std::string(setting.name) + "=" + value;
    }
    return text;
}

std::string helpLine(const Setting& setting) {
    return std::string(setting.help) + " (" + setting.values + ", default " +
           setting.show(Settings()) + "; read by " + setting.readers + ")";
}

} // namespace Solvers
} // namespace Words
