// Times both SAT encodings, iteration by iteration: encoding time, solving time, SAT variables and
// clauses. Without file arguments it runs a fixed set of generated equations; with them it runs
// each problem file. Every solve runs in a child process under a CPU-time limit, so that one hard
// problem cannot stall a whole set; at the limit the iterations finished so far are shown.
//
//   bench_sat [--new | --old] [--sat-library minisat|cadical] [--iterations N]
//             [--timeout SECONDS] [FILE.eq ...]

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "parser/parser.h"
#include "sat/solver.h"
#include "solvers/methods.h"

using namespace Words;
using Solvers::Result;

namespace {

struct Problem {
    std::string name;
    std::string text; // in the problem-file format
};

std::string problemText(const std::string& variables, const std::string& terminals,
                        const std::vector<std::pair<std::string, std::string>>& equations,
                        const std::vector<std::string>& constraints, int iterations) {
    std::ostringstream os;
    os << "Variables {" << variables << "}\nTerminals {" << terminals << "}\n";
    for (const auto& e : equations)
        os << "Equation: " << e.first << " = " << e.second << "\n";
    for (const auto& c : constraints)
        os << "LinConstraint: " << c << "\n";
    os << "SatGlucose(" << iterations << ")\n";
    return os.str();
}

// An equation over four variables built around a known solution with values of 4 to 9 letters,
// and constraints that keep every variable at least as long as its planted value, so that no
// short solution ends the search early.
std::pair<std::pair<std::string, std::string>, std::vector<std::string>>
planted(std::mt19937& random) {
    const std::string vars = "XYZW";
    std::string values[4];
    std::vector<std::string> constraints;
    for (size_t k = 0; k < 4; ++k) {
        for (int l = 4 + random() % 6; l > 0; --l)
            values[k].push_back("ab"[random() % 2]);
        constraints.push_back(std::string("[>= +1|") + vars[k] + "|, +" +
                              std::to_string(values[k].size()) + "]");
    }
    auto valueOf = [&](char c) { return values[vars.find(c)]; };
    for (;;) {
        std::string left;
        for (int l = 5 + random() % 3; l > 0; --l)
            left.push_back((vars + "ab")[random() % 6]);
        std::string target;
        for (char c : left)
            target += vars.find(c) == std::string::npos ? std::string(1, c) : valueOf(c);
        std::string right;
        size_t done = 0;
        while (done < target.size()) {
            std::vector<char> choices{target[done]};
            for (char v : vars)
                if (target.compare(done, valueOf(v).size(), valueOf(v)) == 0)
                    choices.push_back(v);
            char c = choices[random() % choices.size()];
            if (choices.size() > 1 && random() % 4 != 0)
                c = choices[1 + random() % (choices.size() - 1)];
            right.push_back(c);
            done += vars.find(c) == std::string::npos ? 1 : valueOf(c).size();
        }
        if (left != right && right.size() <= 10)
            return {{left, right}, constraints};
    }
}

std::vector<Problem> generatedProblems() {
    std::vector<Problem> problems{
        {"long solution XaYbZ = ZbYaX, |XYZ| >= 30",
         problemText("XYZ", "ab", {{"XaYbZ", "ZbYaX"}}, {"[>= +1|X| +1|Y| +1|Z|, +30]"}, 6)},
        {"long solution XabY = YbaX, |X| >= 12, |Y| >= 13",
         problemText("XY", "ab", {{"XabY", "YbaX"}}, {"[>= +1|X|, +12]", "[>= +1|Y|, +13]"}, 4)},
        {"two equations XaYX = YXaX, XbbY = YbbX, |X| >= 10",
         problemText("XY", "ab", {{"XaYX", "YXaX"}, {"XbbY", "YbbX"}}, {"[>= +1|X|, +10]"}, 5)},
        {"no solution aXY = XYb", problemText("XY", "ab", {{"aXY", "XYb"}}, {}, 6)},
        {"no solution XaY = YbX", problemText("XY", "ab", {{"XaY", "YbX"}}, {}, 6)},
        {"large tables aXYZXYZ = bZYXZYX",
         problemText("XYZ", "ab", {{"aXYZXYZ", "bZYXZYX"}}, {}, 6)},
    };
    std::mt19937 random(42);
    for (int k = 1; k <= 3; ++k) {
        auto p = planted(random);
        problems.push_back({"planted " + p.first.first + " = " + p.first.second,
                            problemText("XYZW", "ab", {p.first}, p.second, 4)});
    }
    return problems;
}

// The number written in the solver clause, the iteration count of the file.
int iterationsOf(const std::string& text) {
    static const std::regex clause("Sat(Glucose|GlucoseOld)\\s*\\(\\s*([0-9]+)\\s*\\)");
    std::smatch match;
    return std::regex_search(text, match, clause) ? std::stoi(match[2]) : 0;
}

void printIteration(const Sat::IterationStatistics& s) {
    std::printf("  %6d %10d %10ld %12.2f %12.2f  %s\n", s.bound, s.variables, s.clauses,
                s.encodingMilliseconds, s.solvingMilliseconds, resultName(s.result));
}

// The iterations the solver in hand has finished, for the CPU-time limit's handler.
const std::vector<Sat::IterationStatistics>* finished = nullptr;

// At the CPU-time limit the child reports the iterations it finished and ends. The solver never
// touches stdio, so printing here cannot meet a half-written buffer.
void stopAtLimit(int) {
    if (finished)
        for (const auto& s : *finished)
            printIteration(s);
    std::printf("  stopped at the CPU-time limit\n");
    std::fflush(stdout);
    std::_Exit(1);
}

// The SAT library every measurement runs.
Sat::Library library = Sat::defaultLibrary;

template <bool B> void measure(const Problem& problem, int iterations) {
    Options options;
    std::istringstream in(problem.text);
    std::ostringstream parserOutput;
    auto parser = Parser::Create(in);
    if (!parser->Parse(options, parserOutput)) {
        std::printf("  parse error\n");
        return;
    }
    Solvers::Settings settings;
    settings.satLibrary = library;
    Sat::Solver<B> solver(static_cast<unsigned long>(iterations), settings);
    finished = &solver.iterationStatistics();
    Solvers::QuietRelay relay;
    const auto start = std::chrono::steady_clock::now();
    Result result;
    try {
        result = solver.Solve(options, relay);
    } catch (const WordException& e) {
        std::printf("  %s\n", e.what());
        return;
    }
    const double total =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    for (const auto& s : solver.iterationStatistics())
        printIteration(s);
    finished = nullptr;
    std::printf("  total %.2f ms: %s\n", total, resultName(result));
}

// Runs one measurement in a child process limited to timeout seconds of CPU time.
void measureIsolated(const Problem& problem, bool newEncoding, int iterations, int timeout) {
    std::printf("%s, %s encoding, %s\n", problem.name.c_str(), newEncoding ? "new" : "old",
                Sat::nameOf(library));
    std::printf("  %6s %10s %10s %12s %12s  %s\n", "bound", "variables", "clauses", "encoding ms",
                "solving ms", "result");
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const rlimit limit{static_cast<rlim_t>(timeout), static_cast<rlim_t>(timeout) + 5};
        std::signal(SIGXCPU, stopAtLimit);
        setrlimit(RLIMIT_CPU, &limit);
        if (newEncoding)
            measure<true>(problem, iterations);
        else
            measure<false>(problem, iterations);
        std::fflush(stdout);
        std::_Exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        std::printf("  killed by signal %d\n", WTERMSIG(status));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    bool runNew = true;
    bool runOld = true;
    int iterations = -1;
    int timeout = 60;
    std::vector<Problem> problems;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--new") {
            runOld = false;
        } else if (arg == "--old") {
            runNew = false;
        } else if (arg == "--sat-library" && i + 1 < argc &&
                   Sat::libraryOfOption(argv[i + 1], library)) {
            ++i;
        } else if (arg == "--iterations" && i + 1 < argc) {
            iterations = std::atoi(argv[++i]);
        } else if (arg == "--timeout" && i + 1 < argc) {
            timeout = std::atoi(argv[++i]);
        } else if (!arg.empty() && arg[0] == '-') {
            std::cerr << "usage: bench_sat [--new | --old] [--sat-library minisat|cadical] "
                         "[--iterations N] [--timeout SECONDS] [FILE.eq ...]\n";
            return 2;
        } else {
            std::ifstream file(arg);
            std::stringstream text;
            text << file.rdbuf();
            if (!file) {
                std::cerr << "cannot read " << arg << "\n";
                return 2;
            }
            problems.push_back({arg, text.str()});
        }
    }
    if (problems.empty())
        problems = generatedProblems();
    for (const Problem& problem : problems) {
        const int n = iterations >= 0 ? iterations : iterationsOf(problem.text);
        if (runNew)
            measureIsolated(problem, true, n, timeout);
        if (runOld)
            measureIsolated(problem, false, n, timeout);
    }
    return 0;
}
