// The options of kelvane and how argv is read into them.
#include "driver/commandline.h"

#include <cstdlib>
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

// A setting's value, stored into values through the settings table; a bad value is the
// library's own error for a malformed argument.
po::typed_value<std::string>* setting(const Solvers::Setting& row, CommandLine& values) {
    return po::value<std::string>()->notifier([&row, &values](const std::string& text) {
        std::string why;
        if (!row.read(text, values.settings, why)) {
            po::invalid_option_value error(text);
            error.set_option_name(row.name);
            error.set_prefix(po::command_line_style::allow_long);
            throw error;
        }
        values.settingsOnCommandLine.insert(row.name);
    });
}

// The SAT library's help line keeps the form of the library names' own table.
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
        ("timeout,T", limit(values.checkSatCpulim),
         "CPU Limit in seconds of each check-sat of a script")
        ("simplify", po::bool_switch(&values.simplify), "Enable simplifications")
        ("vmlim,V", limit(values.vmlim), "VM Limit in MBytes")
        ("solver", po::value<std::string>(&values.solverClause)->notifier(markGiven),
         "Solver clause to use, e.g. 'Reachability(4)'")
        ("smtlib", po::bool_switch(&values.smtlib),
         "Read an SMT-LIB 2 script (- for standard input)");
    // clang-format on
    for (const Solvers::Setting& row : Solvers::settingsTable()) {
        const std::string help =
            std::string(row.name) == "sat-library" ? librariesHelp() : Solvers::helpLine(row);
        options.add_options()(row.name, setting(row, values), help.c_str());
    }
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
            printHelp(options, values.settings.satLibrary);
        else
            std::cerr << e.what();
        return false;
    }
    return true;
}

bool readEnvironment(CommandLine& values) {
    for (const Solvers::Setting& row : Solvers::settingsTable()) {
        const std::string name = Solvers::environmentName(row);
        const char* text = std::getenv(name.c_str());
        if (!text || !*text || values.settingsOnCommandLine.count(row.name))
            continue;
        std::string why;
        if (!row.read(text, values.settings, why)) {
            std::cerr << name << " " << why << "\n";
            return false;
        }
    }
    return true;
}

} // namespace Driver
} // namespace Words
