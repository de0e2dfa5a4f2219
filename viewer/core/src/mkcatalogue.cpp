// Build-time tool: turns the catalogue's source list into fixed 80-byte records.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "suite/textfile.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: mkcatalogue SOURCE.txt OUTPUT.frn\n";
        return 2;
    }
    auto lines = suite::read_file(argv[1]);
    if (!lines) {
        std::cerr << "mkcatalogue: cannot read " << argv[1] << "\n";
        return 1;
    }
    // The map keeps the records sorted by number, so the slots below are filled in number order
    // and a repeated number can be refused.
    std::map<long, std::string> records;
    int lineno = 0;
    for (const std::string& line : suite::split_lines(*lines)) {
        ++lineno;
        if (line.empty() || line[0] == '#') continue;
        std::size_t tab = line.find('\t');
        char* end = nullptr;
        long n = std::strtol(line.c_str(), &end, 10);
        // The number must end exactly at the tab and be at least 1. "12<TAB>Text" is accepted; "12
        // <TAB>Text" and "0<TAB>Text" are refused.
        if (tab == std::string::npos || n < 1 || end != line.c_str() + tab) {
            std::cerr << argv[1] << ":" << lineno << ": expected NUMBER<TAB>TEXT\n";
            return 1;
        }
        std::string text = suite::utf8_to_cp1252(line.substr(tab + 1));
        // The limit is checked after conversion to CP1252, so it counts single-byte characters,
        // not UTF-8 bytes.
        if (text.size() > 80) {
            std::cerr << argv[1] << ":" << lineno << ": text longer than 80 characters\n";
            return 1;
        }
        if (records.count(n)) {
            std::cerr << argv[1] << ":" << lineno << ": record " << n << " given twice\n";
            return 1;
        }
        records[n] = text;
    }
    // There is one 80-byte slot per number up to the highest, and unused numbers stay all spaces.
    // For example, records 1 and 3 give 240 bytes with slot 2 blank.
    long last = records.empty() ? 0 : records.rbegin()->first;
    std::string out(std::size_t(last) * 80, ' ');
    for (const auto& [n, text] : records) out.replace(std::size_t(n - 1) * 80, text.size(), text);
    if (!suite::write_file_atomic(argv[2], out)) {
        std::cerr << "mkcatalogue: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
