// Runs kelvane on generated problems with every method, with and without simplification, and
// holds each answer against what is known: the planted solution or the reason of
// unsatisfiability, z3 and cvc5 on kelvane2smt's script, and an own check of every printed
// solution. Any contradiction is a failure that prints the problem file.
//
// A peer can be wrong too. Where a peer contradicts a solution that is checked here, the peer is
// asked again with the solution fixed in the script: rejecting it by mere evaluation means the
// script says something else than the problem (kelvane2smt's fault); accepting it means the
// peer's first answer was wrong, which is only noted. Likewise a peer's "sat" counts against a
// claim of kelvane only with a model that is checked here.

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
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
    std::map<std::string, size_t> peerVerdicts; // on the unbounded scripts
    size_t runs = 0;
    size_t peerMistakes = 0;
    size_t failures = 0;
};

// Every method of the method table, with what its clause's number bounds.
struct MethodEntry {
    std::string keyword;
    std::string meaning;
};
const MethodEntry methods[] = {
#define METHOD(keyword, meaning) {#keyword, #meaning},
#include "solvers/methods.def"
#undef METHOD
};

// The number given to a method whose number bounds its search steps: enough for the generated
// problems, small enough to stay within the test's time.
const uint64_t searchSteps = 200000;
// Likewise for a strategy's turns.
const uint64_t strategyTurns = 24;
const double peerWallSeconds = 20;
// The SAT methods' iterations answered by the length-first search alone, which problems this small
// would otherwise never reach.
const char* const lengthFirstTurns = "KELVANE_SAT_TURNS=0,0,1000000000";

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string show(const Gen::Assignment& a) {
    std::string text;
    for (const auto& [v, word] : a)
        text += (text.empty() ? "" : ", ") + std::string(1, v) + " = \"" + word + "\"";
    return text.empty() ? "no variables" : text;
}

// One run of kelvane on the problem.
struct KelvaneRun {
    std::string method;
    std::string meaning; // of the number
    bool simplify = false;
    bool lengthFirst = false; // the SAT iterations take turns with the length-first search at once
    uint64_t number = 0;
    std::string file;
    Outcome outcome;
    std::string how() const {
        return method + (simplify ? " with --simplify" : "") +
               (lengthFirst ? " with " + std::string(lengthFirstTurns) : "");
    }
};

// A solution checked here, and where it comes from.
struct Witness {
    Gen::Assignment assignment;
    std::string source;
};

class Run {
  public:
    Run(const Settings& settings, const std::string& dir, Tally& tally)
        : settings(settings), dir(dir), tally(tally),
          peers(standardPeers(settings.z3, settings.cvc5, 5)) {}

    void problem(size_t index, const Gen::Generated& g);

  private:
    void fail(const std::string& what, const std::string& file, const Outcome* outcome);
    void note(const std::string& what) { std::cout << "note: " << name << ": " << what << "\n"; }
    std::string scriptFile(const std::string& tag, const std::string& text);

    bool convert();
    bool runAndRead(KelvaneRun& r);
    void settleTruth();
    void judge(const KelvaneRun& r);
    // kelvane on kelvane2smt's script: its verdict against what is known, its model checked here
    // and by z3.
    void throughSmtlib();
    // A checked solution of the problem (with every length at most bound, when given) that
    // some peer finds for the script, or none.
    std::optional<Gen::Assignment> checkedPeerModel(const std::string& script,
                                                    std::optional<unsigned long> bound,
                                                    const std::string& against);

    const Settings& settings;
    std::string dir;
    Tally& tally;
    std::vector<Peer> peers;

    // The problem at hand
    std::string name;
    const Gen::Generated* current = nullptr;
    std::string problemFile;
    std::string script;
    std::optional<Witness> witness;
    bool provedUnsat = false; // by the construction
    bool peersSayUnsat = false;
    std::string peerDetail;
};

void Run::fail(const std::string& what, const std::string& file, const Outcome* outcome) {
    ++tally.failures;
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

std::string Run::scriptFile(const std::string& tag, const std::string& text) {
    std::string path = dir + "/" + name + "-" + tag + ".smt2";
    writeFile(path, text);
    return path;
}

bool Run::convert() {
    Outcome converted = run({settings.kelvane2smt, problemFile}, settings.timeout);
    script = converted.out;
    if (converted.status != 0 || !converted.err.empty() ||
        script.find("(check-sat)") == std::string::npos) {
        fail("kelvane2smt wrote no script", problemFile, &converted);
        script.clear();
        return false;
    }
    return true;
}

std::optional<Gen::Assignment> Run::checkedPeerModel(const std::string& text,
                                                     std::optional<unsigned long> bound,
                                                     const std::string& against) {
    std::string path = scriptFile("model", modelScript(text));
    for (const Peer& peer : peers) {
        Gen::Assignment model;
        if (askModel(peer, path, peerWallSeconds, model) != Verdict::Sat)
            continue;
        for (char v : current->problem.variables)
            model.emplace(v, "");
        model = overTerminals(model, current->problem.terminals);
        std::string wrong = Gen::violation(current->problem, model);
        if (wrong.empty() && bound && Gen::longestValue(model) > *bound)
            wrong = "a word is longer than " + std::to_string(*bound);
        if (wrong.empty())
            return model;
        // The peer's model is no solution: the peer is wrong, or the script is.
        std::string fixed = scriptFile("fixed", fixedScript(text, model));
        if (ask(peer, fixed, peerWallSeconds) == Verdict::Sat) {
            fail("kelvane2smt's script accepts " + show(model) + " (" + peer.name +
                     "), which is no solution: " + wrong,
                 problemFile, nullptr);
        } else {
            ++tally.peerMistakes;
            note(peer.name + " says sat against " + against + ", but its model " + show(model) +
                 " is no solution");
        }
    }
    return std::nullopt;
}

void Run::settleTruth() {
    std::string path = scriptFile("unbounded", script);
    std::vector<std::pair<const Peer*, Verdict>> answers;
    peerDetail.clear();
    bool anySat = false, anyUnsat = false;
    for (const Peer& peer : peers) {
        Verdict v = ask(peer, path, peerWallSeconds);
        answers.emplace_back(&peer, v);
        ++tally.peerVerdicts[verdictName(v)];
        peerDetail += (peerDetail.empty() ? "" : ", ") + peer.name + " " + verdictName(v);
        anySat |= v == Verdict::Sat;
        anyUnsat |= v == Verdict::Unsat;
    }

    if (witness) {
        // A peer that rejects a checked solution is asked again with it fixed.
        for (const auto& [peer, v] : answers) {
            if (v != Verdict::Unsat)
                continue;
            std::string fixed = scriptFile("fixed", fixedScript(script, witness->assignment));
            if (ask(*peer, fixed, peerWallSeconds) == Verdict::Unsat) {
                fail("kelvane2smt's script rejects " + show(witness->assignment) + " (" +
                         peer->name + "), a solution (" + witness->source + ")",
                     problemFile, nullptr);
            } else {
                ++tally.peerMistakes;
                note(peer->name + " says unsat, but accepts the solution " +
                     show(witness->assignment) + " (" + witness->source + ")");
            }
        }
        return;
    }
    if (anySat) {
        std::string against = provedUnsat ? "the construction" : "the other peer";
        if (auto model = checkedPeerModel(script, std::nullopt, against)) {
            if (provedUnsat)
                fail("the construction says unsatisfiable, but " + show(*model) +
                         " solves it (a peer's model)",
                     problemFile, nullptr);
            witness = Witness{*model, "a peer's model, checked"};
            return;
        }
    }
    peersSayUnsat = anyUnsat && !anySat;
}

bool Run::runAndRead(KelvaneRun& r) {
    r.file = dir + "/" + name + "-" + r.method + (r.simplify ? "-simplify" : "") +
             (r.lengthFirst ? "-length-first" : "") + ".eq";
    writeFile(r.file, Gen::render(current->problem, r.method, r.number));
    std::vector<std::string> argv;
    if (r.lengthFirst)
        argv = {"/usr/bin/env", lengthFirstTurns};
    argv.insert(argv.end(), {settings.kelvane, "--nobanner"});
    if (r.simplify)
        argv.push_back("--simplify");
    argv.push_back(r.file);
    r.outcome = run(argv, settings.timeout);
    ++tally.runs;

    const Outcome& o = r.outcome;
    if (o.timedOut) {
        fail(r.how() + " ran past " + std::to_string(settings.timeout) + " s", r.file, &o);
        return false;
    }
    ++tally.statuses[o.signal != 0 ? -o.signal : o.status];
    if (o.signal != 0) {
        fail(r.how() + " crashed", r.file, &o);
        return false;
    }
    int s = o.status;
    if (s != 0 && s != 1 && s != 10 && s != 20 && s != 30 && s != 40) {
        fail(r.how() + " ended with an unexpected status", r.file, &o);
        return false;
    }
    if (s == 40)
        return false;
    if (!o.err.empty()) {
        fail(r.how() + " wrote to standard error", r.file, &o);
        return false;
    }
    Report report = readReport(o.out);
    if (report.verdict != verdictText(s)) {
        fail(r.how() + ": the last line \"" + report.verdict + "\" does not match " + describe(o),
             r.file, &o);
        return false;
    }
    if (s == 0) {
        std::string wrong = checkSolution(current->problem, report);
        if (!wrong.empty()) {
            fail(r.how() + " found a wrong solution: " + wrong, r.file, &o);
            return false;
        }
        if (provedUnsat)
            fail(r.how() + " found a checked solution, but the construction says unsatisfiable",
                 r.file, &o);
        if (!witness)
            witness = Witness{assignmentOf(report), r.how() + ", checked"};
    }
    return true;
}

// The bound every variable's length kept in the last iteration. Under simplification the
// iteration count derived from the problem is unknown; one iteration is certain. A method whose
// number bounds search steps has no length bound.
std::optional<unsigned long> lastBound(const KelvaneRun& r, const Gen::Problem& problem) {
    if (r.meaning == "LettersPerVariable")
        return static_cast<unsigned long>(r.number);
    if (r.meaning != "Iterations")
        return std::nullopt;
    unsigned long n = r.number;
    if (n == 0)
        n = r.simplify ? 1 : Gen::symbolCount(problem);
    return n * n;
}

void Run::judge(const KelvaneRun& r) {
    int s = r.outcome.status;
    if (s == 1) {
        if (witness)
            fail(r.how() + " says no solution, but " + show(witness->assignment) + " is one (" +
                     witness->source + ")",
                 r.file, &r.outcome);
    } else if (s == 10) {
        std::optional<unsigned long> length = lastBound(r, current->problem);
        if (!length) {
            fail(r.how() + " says no solution within bounds, but its number bounds no length",
                 r.file, &r.outcome);
            return;
        }
        unsigned long bound = *length;
        if (witness && Gen::longestValue(witness->assignment) <= bound) {
            fail(r.how() + " says no solution within the bound " + std::to_string(bound) +
                     ", but " + show(witness->assignment) + " is one (" + witness->source + ")",
                 r.file, &r.outcome);
            return;
        }
        std::string bounded = boundedScript(script, current->problem.variables, bound);
        if (auto model = checkedPeerModel(bounded, bound, "a bounded claim of kelvane"))
            fail(r.how() + " says no solution within the bound " + std::to_string(bound) +
                     ", but " + show(*model) + " is one (a peer's model, checked)",
                 r.file, &r.outcome);
    }
}

void Run::problem(size_t index, const Gen::Generated& g) {
    current = &g;
    name = "seed" + std::to_string(settings.seed) + "-" + std::to_string(index);
    ++tally.kinds[Gen::kindName(g.kind)];
    witness.reset();
    provedUnsat = Gen::knownUnsatisfiable(g.kind);
    peersSayUnsat = false;
    if (Gen::knownSatisfiable(g.kind))
        witness = Witness{g.planted, "the planted solution"};

    problemFile = dir + "/" + name + ".eq";
    writeFile(problemFile, Gen::render(g.problem, "SatGlucose", g.satNumber));

    std::vector<KelvaneRun> runs;
    for (const MethodEntry& method : methods) {
        for (bool simplify : {false, true}) {
            KelvaneRun r;
            r.method = method.keyword;
            r.meaning = method.meaning;
            r.simplify = simplify;
            if (r.meaning == "LettersPerVariable")
                r.number = g.reachNumber;
            else if (r.meaning == "Iterations")
                r.number = g.satNumber;
            else if (r.meaning == "Turns")
                r.number = strategyTurns;
            else
                r.number = searchSteps;
            if (runAndRead(r))
                runs.push_back(r);
            if (r.meaning == "Iterations" && !simplify) {
                KelvaneRun turns = r;
                turns.lengthFirst = true;
                if (runAndRead(turns))
                    runs.push_back(turns);
            }
        }
    }
    if (convert()) {
        settleTruth();
        throughSmtlib();
    }
    for (const KelvaneRun& r : runs) {
        if (r.outcome.status == 1 && !witness && peersSayUnsat)
            continue; // agrees with the peers
        judge(r);
    }
}

void Run::throughSmtlib() {
    const std::string path = scriptFile("kelvane", modelScript(script));
    const Outcome o = run({settings.kelvane, path}, settings.timeout);
    ++tally.runs;
    const std::string how = "kelvane on the SMT-LIB script";
    if (o.timedOut) {
        fail(how + " ran past " + std::to_string(settings.timeout) + " s", path, &o);
        return;
    }
    ++tally.statuses[o.signal != 0 ? -o.signal : o.status];
    if (o.signal != 0) {
        fail(how + " crashed", path, &o);
        return;
    }
    const std::string first = o.out.substr(0, o.out.find('\n'));
    const std::map<int, std::string> answers = {{0, "sat"}, {1, "unsat"}, {20, "unknown"}};
    auto expected = answers.find(o.status);
    if (o.status == 40 || o.status == 30)
        return;
    if (expected == answers.end() || first != expected->second) {
        fail(how + ": the answer \"" + first + "\" does not match " + describe(o), path, &o);
        return;
    }
    if (o.status == 1) {
        if (witness)
            fail(how + " says unsat, but " + show(witness->assignment) + " is one (" +
                     witness->source + ")",
                 path, &o);
        return;
    }
    if (o.status != 0)
        return;
    Gen::Assignment model = readModel(o.out);
    for (char v : current->problem.variables)
        model.emplace(v, "");
    const std::string wrong = Gen::violation(current->problem, model);
    if (!wrong.empty()) {
        fail(how + " gave a model that is no solution: " + wrong, path, &o);
        return;
    }
    if (provedUnsat)
        fail(how + " gave a checked model, but the construction says unsatisfiable", path, &o);
    for (const Peer& peer : peers) {
        if (peer.name != "z3")
            continue;
        const std::string fixed = scriptFile("kelvane-fixed", fixedScript(script, model));
        if (ask(peer, fixed, peerWallSeconds) == Verdict::Unsat)
            fail(how + " gave the model " + show(model) + ", which z3 rejects", path, &o);
    }
    if (!witness)
        witness = Witness{model, how + ", checked"};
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
    Tally tally;
    Run run(settings, dir, tally);
    for (size_t i = 0; i < settings.count; ++i)
        run.problem(i, generator.next());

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
    std::cout << ", " << tally.peerMistakes << " peer mistakes, " << tally.failures << " failures"
              << std::endl;
    return tally.failures == 0 ? 0 : 1;
}
