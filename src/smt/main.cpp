#include <iostream>

int main() {
    std::cerr << "kelvane2smt: the program is not built yet" << std::endl;
    return 20;
}
