#include <iostream>

int main() {
    std::cerr << "kelvane: the program is not built yet" << std::endl;
    return 20;
}
