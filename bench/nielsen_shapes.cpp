// Writes seeded problems of two unsatisfiable shapes that bounded methods cannot refute:
//   x u = v x   with u and v of equal length and letter counts, v no rotation of u (a solution
//               needs u = pq, v = qp), and x spelt as several variables X1 X2 ...;
//   X a = a X, X Y = Y X   with X non-empty and Y = Z b W (X is a power of a, so Y would be
//               one too, yet it holds a b).
// Each file is named <shape>-<index>-unsat.eq, for nielsen_probe's label check.
//
//   nielsen_shapes [--seed N] [--count N] --out DIR

#include <algorithm>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool isRotation(const std::string& u, const std::string& v) {
    return u.size() == v.size() && (u + u).find(v) != std::string::npos;
}

struct Text {
    std::string variables;
    std::string terminals;
    std::vector<std::string> lines; // equations and constraints
};

std::string render(const Text& t) {
    std::ostringstream os;
    os << "Variables {" << t.variables << "}\nTerminals {" << t.terminals << "}\n";
    for (const auto& line : t.lines)
        os << line << "\n";
    os << "SatGlucose(0)\n";
    return os.str();
}

Text conjugacy(std::mt19937& random) {
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    Text t;
    t.terminals = pick(3) == 0 ? "abc" : "ab";
    std::string u, v;
    do {
        u.clear();
        for (int i = 0, n = 3 + pick(4); i < n; ++i)
            u.push_back(
                t.terminals[static_cast<size_t>(pick(static_cast<int>(t.terminals.size())))]);
        v = u;
        std::shuffle(v.begin(), v.end(), random);
    } while (isRotation(u, v));
    const int parts = 2 + pick(3);
    std::string x;
    for (int i = 0; i < parts; ++i)
        x.push_back(static_cast<char>('A' + i));
    t.variables = x;
    t.lines.push_back("Equation: " + x + u + " = " + v + x);
    if (pick(2) == 0) // a long x does not help either
        t.lines.push_back("LinConstraint: [> +1|A|, +" + std::to_string(1 + pick(20)) + "]");
    return t;
}

Text commuting(std::mt19937& random) {
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    Text t;
    t.variables = "XYZW";
    t.terminals = "ab";
    std::string y;
    switch (pick(3)) {
    case 0: // Y itself, defined as Z b W
        y = "Y";
        t.lines.push_back("Equation: Y = ZbW");
        break;
    case 1: // Y written out
        y = "ZbW";
        break;
    default: // Y written out around more letters
        y = pick(2) == 0 ? "ZabW" : "ZbWa";
    }
    t.lines.push_back("Equation: Xa = aX");
    t.lines.push_back("Equation: X" + y + " = " + y + "X");
    t.lines.push_back("LinConstraint: [>= +1|X|, +" + std::to_string(1 + pick(3)) + "]");
    if (pick(2) == 0)
        t.lines.push_back("LinConstraint: [>= +1|W|, +" + std::to_string(pick(3)) + "]");
    return t;
}

} // namespace

int main(int argc, char** argv) {
    unsigned seed = 1;
    int count = 42;
    std::string out;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--seed")
            seed = static_cast<unsigned>(std::stoul(argv[i + 1]));
        else if (key == "--count")
            count = std::stoi(argv[i + 1]);
        else if (key == "--out")
            out = argv[i + 1];
    }
    if (out.empty()) {
        std::cerr << "usage: " << argv[0] << " [--seed N] [--count N] --out DIR\n";
        return 2;
    }
    std::mt19937 random(seed);
    for (int i = 0; i < count; ++i) {
        const bool first = i % 2 == 0;
        const Text t = first ? conjugacy(random) : commuting(random);
        const std::string path =
            out + "/" + (first ? "conjugate-" : "commuting-") + std::to_string(i) + "-unsat.eq";
        std::ofstream file(path);
        file << render(t);
        if (!file) {
            std::cerr << "cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
