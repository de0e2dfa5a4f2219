// What a benchmark run again under callgrind counted: its output files, one a dump, each
// named by the client request that triggered it.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

// The instructions of each dump in the callgrind output files of `dossier`, by the name its
// client request gave it.
inline std::map<std::string, long long> totaux_callgrind(const std::filesystem::path& dossier) {
    std::map<std::string, long long> n;
    for (const auto& e : std::filesystem::directory_iterator(dossier)) {
        std::ifstream in(e.path());
        std::string nom;
        long long total = -1;
        for (std::string l; std::getline(in, l);) {
            if (l.starts_with("desc: Trigger: Client Request: ")) nom = l.substr(31);
            if (l.starts_with("totals: ")) total = std::atoll(l.c_str() + 8);
        }
        if (!nom.empty() && total >= 0) n[nom] = total;
    }
    return n;
}
