// Linked the compiler's default way, against the DLL forms of libstdc++ and libgcc: the kind of
// program the release's import check must refuse.
#include <iostream>
#include <stdexcept>
#include <string>

int main(int argc, char**) {
    try {
        if (argc > 1) throw std::runtime_error("argument");
        std::cout << std::string("probe") << '\n';
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
    }
    return 0;
}
