// Runs the Nielsen method on problem files, each in a child process under a CPU-time limit, and
// compares every verdict with what is known of the file: the label in its name (-sat / -unsat)
// and the verdicts of other solvers in manifest.jsonl beside it. Prints one line per file and a
// summary; any contradiction is marked WRONG and makes the exit status 1.
//
//   nielsen_probe [--cpu SECONDS] [--jobs N] [--bound N] [--diagnostics] [--no-length-first]
//                 FILE.eq|DIR ...

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "nielsen/solver.h"
#include "parser/parser.h"
#include "solvers/solver.h"
#include "words/solution.h"

using namespace Words;

namespace {

struct Settings {
    double cpuSeconds = 10;
    unsigned jobs = 1;
    uint64_t bound = 0;
    bool diagnostics = false;
    bool lengthFirst = true;
};

class CollectingRelay : public Solvers::MessageRelay {
  public:
    void pushMessage(const std::string& message) override { lines += message + "\n"; }
    void progressMessage(const std::string&) override {}
    std::string lines;
};

class KeepingGatherer : public Solvers::ResultGatherer {
  public:
    void setSubstitution(Substitution& s) override { substitution = s; }
    void diagnosticString(const std::string&) override {}
    void timingInfo(const Solvers::Timing::Keeper&) override {}
    Substitution substitution;
};

// In the child: solves one file and writes "verdict\n" then the diagnostics to fd.
int solveInChild(const std::string& file, const Settings& settings, int fd) {
    std::string verdict;
    CollectingRelay relay;
    try {
        Options options;
        std::ifstream in(file);
        std::ostringstream parserOutput;
        auto parser = Parser::Create(in);
        if (!parser->Parse(options, parserOutput)) {
            verdict = "error";
        } else {
            const Options reference = options;
            Nielsen::SearchSettings searchSettings;
            searchSettings.lengthFirst = settings.lengthFirst;
            auto solver = std::make_unique<Nielsen::Solver>(settings.bound, searchSettings);
            if (settings.diagnostics)
                solver->enableDiagnosticOutput();
            switch (solver->Solve(options, relay)) {
            case Solvers::Result::HasSolution: {
                KeepingGatherer gatherer;
                solver->getResults(gatherer);
                verdict = satisfies(reference, gatherer.substitution) ? "sat" : "badmodel";
                break;
            }
            case Solvers::Result::NoSolution:
                verdict = "unsat";
                break;
            default:
                verdict = "unknown";
            }
        }
    } catch (const Solvers::OutOfMemoryException&) {
        verdict = "memout";
    } catch (const std::exception& e) {
        verdict = std::string("error");
    }
    const std::string text = verdict + "\n" + relay.lines;
    if (write(fd, text.data(), text.size()) < 0)
        return 2;
    return 0;
}

struct Known {
    std::string label;                        // from the file name: sat, unsat or empty
    std::map<std::string, std::string> peers; // solver -> sat / unsat
};

// The value of "key": "value" after position from in a line of JSON written by a tool.
std::string jsonString(const std::string& line, const std::string& key, size_t from = 0) {
    const std::string pattern = "\"" + key + "\": \"";
    const size_t at = line.find(pattern, from);
    if (at == std::string::npos)
        return "";
    const size_t begin = at + pattern.size();
    return line.substr(begin, line.find('"', begin) - begin);
}

std::map<std::string, Known> readManifest(const std::filesystem::path& dir) {
    std::map<std::string, Known> known;
    std::ifstream in(dir / "manifest.jsonl");
    std::string line;
    while (std::getline(in, line)) {
        const std::string name = jsonString(line, "name");
        if (name.empty())
            continue;
        const size_t peers = line.find("\"peers\"");
        if (peers == std::string::npos)
            continue;
        const size_t end = line.find('}', peers);
        for (const char* solver : {"z3", "cvc5"}) {
            std::string v = jsonString(line.substr(peers, end - peers), solver);
            if (v == "sat" || v == "unsat")
                known[name].peers[solver] = v;
        }
    }
    return known;
}

std::string labelOf(const std::string& stem) {
    if (stem.size() > 6 && stem.compare(stem.size() - 6, 6, "-unsat") == 0)
        return "unsat";
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, "-sat") == 0)
        return "sat";
    return "";
}

struct Run {
    std::string file;
    std::string verdict;
    double seconds = 0;
    std::string diagnostics;
};

struct Child {
    pid_t pid;
    int fd;
    size_t index;
};

void startChild(std::vector<Run>& runs, size_t index, const Settings& settings,
                std::vector<Child>& children) {
    int pipefd[2];
    if (pipe(pipefd) != 0) {
        runs[index].verdict = "error";
        return;
    }
    std::cout.flush();
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipefd[0]);
        const rlim_t limit = static_cast<rlim_t>(settings.cpuSeconds + 0.999);
        struct rlimit cpu = {limit, limit + 1};
        setrlimit(RLIMIT_CPU, &cpu);
        _exit(solveInChild(runs[index].file, settings, pipefd[1]));
    }
    close(pipefd[1]);
    children.push_back({pid, pipefd[0], index});
}

void finishChild(std::vector<Run>& runs, const Child& child) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(child.fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(child.fd);
    int status = 0;
    struct rusage usage;
    wait4(child.pid, &status, 0, &usage);
    Run& run = runs[child.index];
    run.seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    const size_t newline = text.find('\n');
    if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL) &&
        newline == std::string::npos)
        run.verdict = "timeout";
    else if (newline == std::string::npos)
        run.verdict = "crash";
    else {
        run.verdict = text.substr(0, newline);
        run.diagnostics = text.substr(newline + 1);
    }
}

std::vector<std::string> collectFiles(int argc, char** argv, Settings& settings) {
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--cpu" && i + 1 < argc) {
            settings.cpuSeconds = std::stod(argv[++i]);
        } else if (arg == "--jobs" && i + 1 < argc) {
            settings.jobs = static_cast<unsigned>(std::max(1, std::stoi(argv[++i])));
        } else if (arg == "--bound" && i + 1 < argc) {
            settings.bound = std::stoull(argv[++i]);
        } else if (arg == "--diagnostics") {
            settings.diagnostics = true;
        } else if (arg == "--no-length-first") {
            settings.lengthFirst = false;
        } else if (std::filesystem::is_directory(arg)) {
            std::vector<std::string> inDir;
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.path().extension() == ".eq")
                    inDir.push_back(entry.path().string());
            std::sort(inDir.begin(), inDir.end());
            files.insert(files.end(), inDir.begin(), inDir.end());
        } else {
            files.push_back(arg);
        }
    }
    return files;
}

} // namespace

int main(int argc, char** argv) {
    Settings settings;
    const std::vector<std::string> files = collectFiles(argc, argv, settings);
    if (files.empty()) {
        std::cerr << "usage: " << argv[0]
                  << " [--cpu SECONDS] [--jobs N] [--bound N] [--diagnostics] [--no-length-first]"
                     " FILE.eq|DIR ...\n";
        return 2;
    }
    std::vector<Run> runs(files.size());
    for (size_t i = 0; i < files.size(); ++i)
        runs[i].file = files[i];

    std::vector<Child> children;
    size_t next = 0;
    while (next < runs.size() || !children.empty()) {
        while (next < runs.size() && children.size() < settings.jobs)
            startChild(runs, next++, settings, children);
        // Children are collected in start order, so the lines come out in file order.
        finishChild(runs, children.front());
        children.erase(children.begin());
    }

    std::map<std::string, std::map<std::string, Known>> manifests;
    size_t decided = 0, sat = 0, unsat = 0, wrong = 0, timeouts = 0, unknownToPeers = 0,
           decidedUnknownToPeers = 0;
    double decidedSeconds = 0;
    for (const Run& run : runs) {
        const std::filesystem::path path(run.file);
        const std::string dir = path.parent_path().string();
        if (!manifests.count(dir))
            manifests[dir] = readManifest(path.parent_path());
        const std::string stem = path.stem().string();
        Known known = manifests[dir][stem];
        known.label = labelOf(stem);
        std::set<std::string> claims;
        if (!known.label.empty())
            claims.insert(known.label);
        std::string peerText;
        for (const auto& [solver, verdict] : known.peers) {
            claims.insert(verdict);
            peerText += " " + solver + "=" + verdict;
        }
        const bool decidedHere = run.verdict == "sat" || run.verdict == "unsat";
        std::string mark;
        if (run.verdict == "badmodel" || run.verdict == "crash" || run.verdict == "error") {
            mark = "WRONG";
        } else if (decidedHere) {
            for (const std::string& claim : claims)
                if (claim != run.verdict)
                    mark = "WRONG";
        }
        if (!mark.empty())
            ++wrong;
        if (known.peers.empty()) {
            ++unknownToPeers;
            if (decidedHere)
                ++decidedUnknownToPeers;
        }
        if (decidedHere) {
            ++decided;
            decidedSeconds += run.seconds;
            (run.verdict == "sat" ? sat : unsat)++;
        }
        if (run.verdict == "timeout")
            ++timeouts;
        std::printf("%-40s %-8s %7.2f  label=%s%s %s\n", stem.c_str(), run.verdict.c_str(),
                    run.seconds, known.label.empty() ? "-" : known.label.c_str(), peerText.c_str(),
                    mark.c_str());
        if (settings.diagnostics && !run.diagnostics.empty())
            std::printf("%s", run.diagnostics.c_str());
    }
    std::printf("files %zu  decided %zu (sat %zu, unsat %zu)  wrong %zu  timeouts %zu  "
                "undecided by peers %zu, of which decided %zu  time of decided %.1f s\n",
                runs.size(), decided, sat, unsat, wrong, timeouts, unknownToPeers,
                decidedUnknownToPeers, decidedSeconds);
    return wrong == 0 ? 0 : 1;
}
