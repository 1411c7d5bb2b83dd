// Writes generated problems as files, for fuzzing seeds and for looking at by hand:
//   kelvane_gen --seed N --count N --out DIR [--method NAME]
// Each file is named after its index and kind; the method's number is the generator's choice.

#include <fstream>
#include <iostream>
#include <string>

#include "generator.h"

int main(int argc, char** argv) {
    uint64_t seed = 1;
    size_t count = 10;
    std::string out = ".";
    std::string method = "SatGlucose";
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i];
        std::string value = argv[i + 1];
        if (key == "--seed") {
            seed = std::stoull(value);
        } else if (key == "--count") {
            count = std::stoull(value);
        } else if (key == "--out") {
            out = value;
        } else if (key == "--method") {
            method = value;
        } else {
            std::cerr << "usage: " << argv[0]
                      << " [--seed N] [--count N] [--out DIR] [--method NAME]\n";
            return 2;
        }
    }
    Gen::Generator generator(seed);
    for (size_t i = 0; i < count; ++i) {
        Gen::Generated g = generator.next();
        uint64_t number = method == "Reachability" ? g.reachNumber : g.satNumber;
        std::string path = out + "/" + std::to_string(i) + "-" + Gen::kindName(g.kind) + ".eq";
        std::ofstream file(path);
        file << Gen::render(g.problem, method, number);
        if (!file) {
            std::cerr << "cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
