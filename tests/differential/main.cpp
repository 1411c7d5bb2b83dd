// Runs kelvane on generated problems with every method, with and without simplification, and
// holds each answer against what is known: the planted solution or the reason of
// unsatisfiability, z3 and cvc5 on kelvane2smt's script, and an own check of every printed
// solution. Any contradiction is a failure that prints the problem file.

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "generator.h"
#include "peers.h"
#include "process.h"
#include "report.h"

using namespace Differential;

namespace {

struct Settings {
    std::string kelvane;
    std::string kelvane2smt;
    std::string z3;
    std::string cvc5;
    uint64_t seed = 1;
    size_t count = 10;
    double timeout = 30;
    std::string keep; // where failing problems are copied
};

struct Tally {
    std::map<std::string, size_t> kinds;
    std::map<int, size_t> statuses;
    size_t runs = 0;
    size_t timeouts = 0;
    size_t peerDisagreements = 0;
    std::map<std::string, size_t> peerVerdicts; // on the unbounded scripts
    size_t failures = 0;
};

const char* methods[] = {"SatGlucose", "SatGlucoseOld", "Reachability"};

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class Run {
  public:
    Run(const Settings& settings, const std::string& dir) : settings(settings), dir(dir) {
        peers = standardPeers(settings.z3, settings.cvc5, 5);
    }

    void problem(size_t index, const Gen::Generated& g, Tally& tally);

  private:
    void fail(const std::string& what, const std::string& file, const Outcome* outcome);
    Verdict consult(const std::string& scriptPath, std::string& detail);
    Verdict bounded(unsigned long bound, std::string& detail);
    void judge(const std::string& method, bool simplify);

    const Settings& settings;
    std::string dir;
    std::vector<Peer> peers;

    // The problem at hand
    std::string name;
    const Gen::Generated* current = nullptr;
    std::string script;
    Verdict truth = Verdict::None;
    std::string truthSource;
    std::map<unsigned long, std::pair<Verdict, std::string>> boundedVerdicts;
    Tally* tally = nullptr;
};

void Run::fail(const std::string& what, const std::string& file, const Outcome* outcome) {
    ++tally->failures;
    std::cout << "FAILED " << name << " (" << Gen::kindName(current->kind) << "): " << what
              << "\n--- problem file " << file << "\n"
              << readFile(file);
    if (outcome) {
        std::cout << "--- standard output\n"
                  << outcome->out << "--- standard error\n"
                  << outcome->err << "--- " << describe(*outcome) << "\n";
    }
    std::cout << std::endl;
    if (!settings.keep.empty())
        writeFile(settings.keep + "/" + name + ".eq", readFile(file));
}

Verdict Run::consult(const std::string& scriptPath, std::string& detail) {
    Verdict combined = Verdict::None;
    for (const Peer& peer : peers) {
        Verdict v = ask(peer, scriptPath, 20);
        detail += (detail.empty() ? "" : ", ") + peer.name + " " + verdictName(v);
        if (v == Verdict::None)
            continue;
        if (combined != Verdict::None && combined != v) {
            ++tally->peerDisagreements;
            std::cout << "note: " << name << ": the peers disagree (" << detail
                      << "); taken as no verdict\n";
            return Verdict::None;
        }
        combined = v;
    }
    return combined;
}

Verdict Run::bounded(unsigned long bound, std::string& detail) {
    auto found = boundedVerdicts.find(bound);
    if (found == boundedVerdicts.end()) {
        std::string path = dir + "/bounded-" + std::to_string(bound) + ".smt2";
        writeFile(path, boundedScript(script, current->problem.variables, bound));
        std::string d;
        Verdict v = consult(path, d);
        found = boundedVerdicts.emplace(bound, std::make_pair(v, d)).first;
    }
    detail = found->second.second;
    return found->second.first;
}

// The bound every variable's length kept in the last iteration. Under simplification the
// iteration count derived from the problem is unknown; one iteration is certain.
unsigned long lastBound(const std::string& method, uint64_t number, bool simplify,
                        const Gen::Problem& problem) {
    if (method == "Reachability")
        return static_cast<unsigned long>(number);
    unsigned long n = number;
    if (n == 0)
        n = simplify ? 1 : Gen::symbolCount(problem);
    return n * n;
}

void Run::judge(const std::string& method, bool simplify) {
    const Gen::Generated& g = *current;
    uint64_t number = method == "Reachability" ? g.reachNumber : g.satNumber;
    std::string file = dir + "/" + name + "-" + method + (simplify ? "-simplify" : "") + ".eq";
    writeFile(file, Gen::render(g.problem, method, number));
    std::vector<std::string> argv = {settings.kelvane, "--nobanner"};
    if (simplify)
        argv.push_back("--simplify");
    argv.push_back(file);
    Outcome outcome = run(argv, settings.timeout);
    ++tally->runs;
    std::string how = method + (simplify ? " with --simplify" : "");

    if (outcome.timedOut) {
        ++tally->timeouts;
        std::cout << "note: " << name << ": " << how << " timed out after " << settings.timeout
                  << " s\n";
        return;
    }
    ++tally->statuses[outcome.status];
    if (outcome.signal != 0)
        return fail(how + " crashed", file, &outcome);
    int s = outcome.status;
    if (s != 0 && s != 1 && s != 10 && s != 20 && s != 30 && s != 40)
        return fail(how + " ended with an unexpected status", file, &outcome);
    if (s == 40)
        return;
    if (!outcome.err.empty())
        return fail(how + " wrote to standard error", file, &outcome);
    Report report = readReport(outcome.out);
    if (report.verdict != verdictText(s))
        return fail(how + ": the last line \"" + report.verdict + "\" does not match " +
                        describe(outcome),
                    file, &outcome);

    if (s == 0) {
        std::string wrong = checkSolution(g.problem, report);
        if (!wrong.empty())
            return fail(how + " found a wrong solution: " + wrong, file, &outcome);
        if (truth == Verdict::Unsat)
            return fail(how + " found a checked solution, but " + truthSource +
                            " says unsatisfiable",
                        file, &outcome);
    } else if (s == 1) {
        if (truth == Verdict::Sat)
            return fail(how + " says no solution, but " + truthSource + " says satisfiable", file,
                        &outcome);
    } else if (s == 10) {
        unsigned long bound = lastBound(method, number, simplify, g.problem);
        if (Gen::knownSatisfiable(g.kind) && Gen::longestValue(g.planted) <= bound)
            return fail(how + " says no solution within the bound " + std::to_string(bound) +
                            ", but the planted solution is within it",
                        file, &outcome);
        std::string detail;
        if (bounded(bound, detail) == Verdict::Sat)
            return fail(how + " says no solution within the bound " + std::to_string(bound) +
                            ", but a peer finds one (" + detail + ")",
                        file, &outcome);
    }
}

void Run::problem(size_t index, const Gen::Generated& g, Tally& t) {
    tally = &t;
    current = &g;
    name = "seed" + std::to_string(settings.seed) + "-" + std::to_string(index);
    boundedVerdicts.clear();
    ++t.kinds[Gen::kindName(g.kind)];

    std::string file = dir + "/" + name + ".eq";
    writeFile(file, Gen::render(g.problem, "SatGlucose", g.satNumber));
    Outcome converted = run({settings.kelvane2smt, file}, settings.timeout);
    script = converted.out;
    if (converted.status != 0 || !converted.err.empty() ||
        script.find("(check-sat)") == std::string::npos) {
        fail("kelvane2smt wrote no script", file, &converted);
        script.clear();
    }

    truth = Verdict::None;
    truthSource.clear();
    std::string detail;
    Verdict peer = script.empty() ? Verdict::None : [&] {
        std::string path = dir + "/" + name + ".smt2";
        writeFile(path, script);
        return consult(path, detail);
    }();
    ++t.peerVerdicts[verdictName(peer)];
    if (Gen::knownSatisfiable(g.kind) || Gen::knownUnsatisfiable(g.kind)) {
        truth = Gen::knownSatisfiable(g.kind) ? Verdict::Sat : Verdict::Unsat;
        truthSource = "the construction";
        if (peer != Verdict::None && peer != truth)
            fail(std::string("a peer says ") + verdictName(peer) + " on kelvane2smt's script (" +
                     detail + "), the construction says " + verdictName(truth),
                 file, nullptr);
    } else {
        truth = peer;
        truthSource = "a peer (" + detail + ")";
    }

    for (const char* method : methods) {
        judge(method, false);
        judge(method, true);
    }
}

bool parseArguments(int argc, char** argv, Settings& s) {
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i];
        std::string value = argv[i + 1];
        if (key == "--kelvane")
            s.kelvane = value;
        else if (key == "--kelvane2smt")
            s.kelvane2smt = value;
        else if (key == "--z3")
            s.z3 = value;
        else if (key == "--cvc5")
            s.cvc5 = value;
        else if (key == "--seed")
            s.seed = std::stoull(value);
        else if (key == "--count")
            s.count = std::stoull(value);
        else if (key == "--timeout")
            s.timeout = std::stod(value);
        else if (key == "--keep")
            s.keep = value;
        else
            return false;
    }
    return argc % 2 == 1 && !s.kelvane.empty() && !s.kelvane2smt.empty();
}

} // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!parseArguments(argc, argv, settings)) {
        std::cerr << "usage: " << argv[0]
                  << " --kelvane PATH --kelvane2smt PATH [--z3 PATH] [--cvc5 PATH] [--seed N]"
                     " [--count N] [--timeout SECONDS] [--keep DIR]\n";
        return 2;
    }
    char pattern[] = "/tmp/kelvane-differential-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::cerr << "cannot make a scratch folder\n";
        return 2;
    }
    std::string dir = pattern;

    Gen::Generator generator(settings.seed);
    Run run(settings, dir);
    Tally tally;
    for (size_t i = 0; i < settings.count; ++i)
        run.problem(i, generator.next(), tally);

    std::string removeCommand = "rm -rf '" + dir + "'";
    if (std::system(removeCommand.c_str()) != 0)
        std::cerr << "cannot remove " << dir << "\n";

    std::cout << "seed " << settings.seed << ": " << settings.count << " problems (";
    const char* sep = "";
    for (const auto& [kind, n] : tally.kinds) {
        std::cout << sep << n << " " << kind;
        sep = ", ";
    }
    std::cout << "), " << tally.runs << " runs, statuses";
    for (const auto& [status, n] : tally.statuses)
        std::cout << " " << status << ":" << n;
    std::cout << ", peers";
    for (const auto& [verdict, n] : tally.peerVerdicts)
        std::cout << " " << verdict << ":" << n;
    std::cout << ", " << tally.timeouts << " timeouts, " << tally.peerDisagreements
              << " peer disagreements, " << tally.failures << " failures" << std::endl;
    return tally.failures == 0 ? 0 : 1;
}
