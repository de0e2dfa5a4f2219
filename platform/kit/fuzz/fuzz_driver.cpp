// Stand-alone driver for builds without libFuzzer: feeds each file named on the command line,
// and each regular file under each folder named there, to the fuzz entry point.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

static void feed(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "cannot open %s\n", p.c_str());
        return;
    }
    std::vector<uint8_t> octets((std::istreambuf_iterator<char>(f)),
                                std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(octets.data(), octets.size());
    std::printf("%s: done\n", p.c_str());
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        const fs::path arg(argv[i]);
        if (fs::is_directory(arg, ec)) {
            std::vector<fs::path> files;
            for (auto it = fs::recursive_directory_iterator(arg, ec);
                 !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
                if (it->is_regular_file(ec)) files.push_back(it->path());
            std::sort(files.begin(), files.end());
            for (const auto& f : files) feed(f);
        } else {
            feed(arg);
        }
    }
    return 0;
}
