// Time and count of named stages of a long piece of work (opening a program: reading,
// removal, meshing, lists, frames), kept only while a benchmark asks for them: otherwise a
// stage costs one test of a flag. Single-threaded, as the libraries are.
#pragma once
#include <chrono>
#include <string>
#include <vector>

namespace suite {

struct EtapeMesuree {
    std::string nom;
    double secondes = 0;  // inclusive: a stage inside another counts in both
    long fois = 0;
};

void mesurer_etapes(bool oui);
// The stages seen since the last oublier_etapes(), in the order they first ran.
std::vector<EtapeMesuree> etapes_mesurees();
void oublier_etapes();

class Etape {
public:
    explicit Etape(const char* nom);
    ~Etape();
    Etape(const Etape&) = delete;
    Etape& operator=(const Etape&) = delete;

private:
    const char* nom_;
    std::chrono::steady_clock::time_point debut_;
};

}  // namespace suite
