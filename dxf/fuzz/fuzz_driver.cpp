// Stand-alone driver: feeds each file named on the command line to the fuzz entry point.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::ifstream f(argv[i], std::ios::binary);
        if (!f) {
            std::fprintf(stderr, "cannot open %s\n", argv[i]);
            continue;
        }
        std::vector<uint8_t> octets((std::istreambuf_iterator<char>(f)),
                                    std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(octets.data(), octets.size());
        std::printf("%s: done\n", argv[i]);
    }
    return 0;
}
