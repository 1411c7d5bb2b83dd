// The options of kelvane and how argv is read into them.
#include "driver/commandline.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

#include <boost/any.hpp>
#include <boost/lexical_cast.hpp>
#include <boost/program_options.hpp>

#include "driver/banner.h"

namespace po = boost::program_options;

namespace Words {
namespace Driver {

namespace {

// An unsigned limit as written on the command line. The library's own conversion accepts "-5"
// and wraps it into a huge number; a negative limit is malformed instead.
struct LimitArgument {
    uint64_t value = 0;
};

// Found by the options library through argument-dependent lookup.
void validate(boost::any& v, const std::vector<std::string>& tokens, LimitArgument*, int) {
    po::validators::check_first_occurrence(v);
    const std::string& text = po::validators::get_single_string(tokens);
    if (!text.empty() && text[0] == '-')
        throw po::invalid_option_value(text);
    try {
        v = LimitArgument{boost::lexical_cast<uint64_t>(text)};
    } catch (const boost::bad_lexical_cast&) {
        throw po::invalid_option_value(text);
    }
}

po::typed_value<LimitArgument>* limit(uint64_t& target) {
    return po::value<LimitArgument>()->notifier(
        [&target](const LimitArgument& a) { target = a.value; });
}

// A SAT library by its command-line name.
struct LibraryArgument {
    Sat::Library library = Sat::defaultLibrary;
};

void validate(boost::any& v, const std::vector<std::string>& tokens, LibraryArgument*, int) {
    po::validators::check_first_occurrence(v);
    LibraryArgument argument;
    const std::string& text = po::validators::get_single_string(tokens);
    if (!Sat::libraryOfOption(text, argument.library))
        throw po::invalid_option_value(text);
    v = argument;
}

std::string librariesHelp() {
    std::string text = "SAT library:";
    const char* separator = " ";
    for (const Sat::LibraryName& row : Sat::libraryNames) {
        text += separator + std::string(row.option);
        if (row.library == Sat::defaultLibrary)
            text += " (default)";
        separator = " or ";
    }
    return text;
}

} // namespace

po::options_description describeOptions(CommandLine& values) {
    constexpr unsigned lineLength = 80;
    po::options_description options("General Options", lineLength, lineLength / 2);
    auto markGiven = [&values](const std::string&) { values.solverGiven = true; };
    // clang-format off
    options.add_options()
        ("help,h", po::bool_switch(&values.help), "Help message.")
        ("nobanner,n", po::bool_switch(&values.nobanner), "Suppress the banner.")
        ("diagnostics,d", po::bool_switch(&values.diagnostics), "Enable Diagnostic Data.")
        ("configuration,c", po::value<std::string>(&values.configuration), "Configuration file")
        ("cpulim,C", limit(values.cpulim), "CPU Limit in seconds")
        ("simplify", po::bool_switch(&values.simplify), "Enable simplifications")
        ("vmlim,V", limit(values.vmlim), "VM Limit in MBytes")
        ("solver", po::value<std::string>(&values.solverClause)->notifier(markGiven),
         "Solver clause to use, e.g. 'Reachability(4)'")
        ("smtlib", po::bool_switch(&values.smtlib),
         "Read an SMT-LIB 2 script (- for standard input)")
        ("sat-library", po::value<LibraryArgument>()->notifier(
             [&values](const LibraryArgument& a) { values.satLibrary = a.library; }),
         librariesHelp().c_str());
    // clang-format on
    return options;
}

void printHelp(const po::options_description& options, Sat::Library library) {
    printBanner(std::cout, library);
    std::cout << options;
}

bool readCommandLine(int argc, const char* const* argv, const po::options_description& options,
                     CommandLine& values) {
    po::positional_options_description positional;
    positional.add("configuration", 1);
    try {
        po::variables_map vm;
        po::store(po::command_line_parser(argc, argv).options(options).positional(positional).run(),
                  vm);
        po::notify(vm);
    } catch (const po::error& e) {
        if (values.help)
            printHelp(options, satLibraryInUse(values));
        else
            std::cerr << e.what();
        return false;
    }
    return true;
}

namespace {

bool readTurns(CommandLine& values) {
    const char* text = std::getenv("KELVANE_SAT_TURNS");
    if (!text || !*text)
        return true;
    auto malformed = [] {
        std::cerr << "KELVANE_SAT_TURNS must be three whole numbers ALONE,WHOLE,LENGTH\n";
        return false;
    };
    const char* at = text;
    const char* end = text + std::strlen(text);
    long numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && (at == end || *at++ != ','))
            return malformed();
        const auto read = std::from_chars(at, end, numbers[i]);
        if (read.ec != std::errc())
            return malformed();
        at = read.ptr;
    }
    if (at != end)
        return malformed();
    values.satTurns = Sat::SearchTurns{numbers[0], numbers[1], numbers[2]};
    return true;
}

// Up to 2^40 MiB, so that the byte count stays exact in a double.
constexpr uint64_t mostSatMemory = uint64_t(1) << 40;

bool readMemoryBudget(CommandLine& values) {
    const char* text = std::getenv("KELVANE_SAT_MEMORY");
    if (!text || !*text)
        return true;
    const char* end = text + std::strlen(text);
    uint64_t mebibytes = 0;
    const auto read = std::from_chars(text, end, mebibytes);
    if (read.ec != std::errc() || read.ptr != end || mebibytes > mostSatMemory) {
        std::cerr << "KELVANE_SAT_MEMORY must be a whole number of MiB from 0 to " << mostSatMemory
                  << "\n";
        return false;
    }
    values.satMemoryMiB = mebibytes;
    return true;
}

} // namespace

bool readEnvironment(CommandLine& values) {
    return readTurns(values) && readMemoryBudget(values);
}

} // namespace Driver
} // namespace Words
