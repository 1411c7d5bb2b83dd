// Times the SMT-LIB front end: reading, sort checking and building the query, with a stand-in
// solver that answers unknown at once. Without arguments it generates scripts of several shapes
// at three sizes, so that the time per megabyte shows whether reading stays linear; with file
// arguments it reads each file and says whether it read without an error.
//
//   bench_smtlib [--megabytes N] [FILE.smt2 ...]

#include <chrono>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "smtlib/interpreter.h"

using namespace Words::Smtlib;

namespace {

struct Shape {
    const char* name;
    std::function<std::string(std::size_t bytes)> make; // a script of about that many bytes
};

std::string repeat(const std::string& s, std::size_t times) {
    std::string out;
    out.reserve(s.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += s;
    return out;
}

const Shape shapes[] = {
    {"many constants and equations",
     [](std::size_t bytes) {
         std::string s = "(declare-fun x0 () String)\n";
         for (std::size_t i = 0; s.size() < bytes; ++i) {
             std::string x = "x" + std::to_string(i), y = "x" + std::to_string(i + 1);
             s += "(declare-fun " + y + " () String)\n(assert (= (str.++ " + x +
                  " \"ab\") (str.++ \"a\" " + y + " \"b\")))\n";
         }
         return s + "(check-sat)\n";
     }},
    {"one long literal",
     [](std::size_t bytes) {
         return "(declare-fun x () String)(assert (= x \"" + repeat("ab\\u{e9}", bytes / 8) +
                "\"))(check-sat)\n";
     }},
    {"deep concatenation",
     [](std::size_t bytes) {
         std::size_t depth = bytes / 12;
         return "(declare-fun x () String)(assert (= x " + repeat("(str.++ \"a\" ", depth) + "x" +
                std::string(depth, ')') + "))(check-sat)\n";
     }},
    {"long let chain",
     [](std::size_t bytes) {
         std::string s = "(declare-fun x () String)(declare-fun n () Int)(assert (let ((v0 n)) ";
         std::size_t depth = 0;
         while (s.size() < bytes) {
             s += "(let ((v" + std::to_string(depth + 1) + " (+ v" + std::to_string(depth) +
                  " 1))) ";
             ++depth;
         }
         return s + "(= (str.len x) v" + std::to_string(depth) + ")" + std::string(depth + 1, ')') +
                ")(check-sat)\n";
     }},
    {"wide sum",
     [](std::size_t bytes) {
         std::string s = "(declare-fun x () String)(declare-fun y () String)(assert (<= (+";
         while (s.size() < bytes)
             s += " (str.len x) (* 2 (str.len y))";
         return s + ") 5))(check-sat)\n";
     }},
    {"push, assert, check, pop",
     [](std::size_t bytes) {
         std::string s = "(declare-fun x () String)\n";
         while (s.size() < bytes)
             s += "(push 1)(assert (= (str.++ x \"a\") (str.++ \"a\" x)))(check-sat)(pop 1)\n";
         return s;
     }},
};

struct Timing {
    double seconds;
    int status;
    bool errors;
    std::size_t queries;
};

Timing time(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out, err;
    std::size_t queries = 0;
    auto start = std::chrono::steady_clock::now();
    Words::Host::ExitStatus status = runScript(in, out, err, [&](const Query&) {
        ++queries;
        return Answer();
    });
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A get-model after the stand-in's unknown is an error of the stand-in, not of the script.
    bool errors = false;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
        errors = errors || (line.rfind("(error", 0) == 0 &&
                            line.find("there is no model") == std::string::npos);
    return {seconds, Words::Host::code(status), errors, queries};
}

} // namespace

int main(int argc, char** argv) {
    std::size_t megabytes = 10;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--megabytes" && i + 1 < argc)
            megabytes = std::stoul(argv[++i]);
        else
            files.push_back(arg);
    }
    std::cout << std::fixed << std::setprecision(3);
    if (!files.empty()) {
        for (const std::string& file : files) {
            std::ifstream in(file);
            std::stringstream text;
            text << in.rdbuf();
            Timing t = time(text.str());
            std::cout << file << "\t" << t.seconds << " s\t" << t.queries << " queries\t"
                      << (t.errors ? "errors" : "read") << "\n";
        }
        return 0;
    }
    std::cout << "shape\tMB\tseconds\ts/MB\tqueries\n";
    for (const Shape& shape : shapes) {
        for (std::size_t mb : {megabytes / 4, megabytes / 2, megabytes}) {
            std::string script = shape.make(mb * 1000000);
            Timing t = time(script);
            double size = script.size() / 1e6;
            std::cout << shape.name << "\t" << std::setprecision(1) << size << "\t"
                      << std::setprecision(3) << t.seconds << "\t" << t.seconds / size << "\t"
                      << t.queries << (t.errors ? "\terrors" : "") << "\n";
        }
    }
}
