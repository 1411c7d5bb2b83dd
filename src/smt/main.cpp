// kelvane2smt: writes a problem file as an SMT-LIB 2 script, to a named file or to standard
// output. It solves nothing; the solver the problem file names is discarded.
#include <boost/program_options.hpp>

#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "host/exit_status.h"
#include "parser/parser.h"
#include "smt/writer.h"
#include "words/exceptions.h"

namespace po = boost::program_options;
using Words::Host::code;
using Words::Host::ExitStatus;

int main(int argc, char** argv) {
    po::options_description description("Options");
    description.add_options()("configuration,c", po::value<std::string>(), "Configuration file")(
        "outputfile", po::value<std::string>(), "Output file");
    po::positional_options_description positional;
    positional.add("configuration", 1).add("outputfile", 2);

    po::variables_map vm;
    try {
        po::store(
            po::command_line_parser(argc, argv).options(description).positional(positional).run(),
            vm);
        po::notify(vm);
    } catch (const po::error& e) {
        std::cerr << e.what() << std::endl;
        return code(ExitStatus::UsageError);
    }
    const std::string configuration =
        vm.count("configuration") ? vm["configuration"].as<std::string>() : "";
    const std::string outputName = vm.count("outputfile") ? vm["outputfile"].as<std::string>() : "";

    Words::Options problem;
    try {
        std::ifstream in(configuration); // a file that cannot be opened reads as empty input
        if (!Words::Parser::Create(in)->Parse(problem, std::cout)) {
            std::cerr << "Configuration Error" << std::endl;
            return code(ExitStatus::ConversionFailed);
        }
    } catch (const Words::WordException& e) {
        std::cerr << e.what() << std::endl;
        return code(ExitStatus::UsageError);
    }

    std::ofstream file;
    if (!outputName.empty()) {
        file.open(outputName);
        if (!file) {
            std::cerr << "Cannot open output file '" << outputName << "'" << std::endl;
            return code(ExitStatus::ConversionFailed);
        }
    }
    std::ostream& out = outputName.empty() ? std::cout : file;
    Words::Smt::encodeProblem(out, problem, std::cerr);
    if (!out) {
        if (outputName.empty())
            std::cerr << "Cannot write to standard output" << std::endl;
        else
            std::cerr << "Cannot write output file '" << outputName << "'" << std::endl;
        return code(ExitStatus::ConversionFailed);
    }
    return code(ExitStatus::ScriptWritten);
}
