// Tracing cost on pictures of growing size: outlines (potrace), centre lines (thinning
// and the walk), and the colour quantiser.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <random>
#include <vector>

#include <suite/host.hpp>

#include "mervelt/importateur.hpp"
#include "mervelt/quantificateur.hpp"

namespace {

// Thick strokes and round blobs on white: what engravers trace.
QImage Dessin(int cote) {
    QImage i(cote, cote, QImage::Format_RGB32);
    i.fill(Qt::white);
    QPainter p(&i);
    p.setPen(QPen(Qt::black, cote / 40.0));
    std::mt19937 alea(3);
    for (int k = 0; k < 40; ++k) {
        p.drawLine(int(alea() % cote), int(alea() % cote), int(alea() % cote), int(alea() % cote));
        const int r = 5 + int(alea() % (cote / 20 + 1));
        p.drawEllipse(int(alea() % cote), int(alea() % cote), r, r);
    }
    return i;
}

// Diagonal stripes over the whole picture: long straight edges that are staircases, the
// most that an ordinary logo asks of potrace.
QImage Rayures(int cote) {
    QImage i(cote, cote, QImage::Format_RGB32);
    i.fill(Qt::white);
    QPainter p(&i);
    p.translate(cote / 2, cote / 2);
    p.rotate(27);
    for (int k = -cote / 100; k < cote / 100; ++k)
        p.fillRect(-cote * 3 / 4, k * 50, cote * 3 / 2, 20, Qt::black);
    return i;
}

// A checkerboard of `largeur` x 10: refused before potrace runs; what the measure costs.
QImage Damier(int largeur) {
    QImage i(largeur, 10, QImage::Format_RGB32);
    for (int y = 0; y < i.height(); ++y)
        for (int x = 0; x < i.width(); ++x)
            i.setPixel(x, y, (x + y) & 1 ? 0xFF000000u : 0xFFFFFFFFu);
    return i;
}

// Outline tracing of a picture of the given size; "refus" counts the refusals.
template <QImage (*Image)(int)>
void Contours(benchmark::State& etat) {
    const QImage image = Image(static_cast<int>(etat.range(0)));
    CChemin segments;
    bool exterieur = false;
    Importateur imp(segments, exterieur);
    suite::HeadlessHost hote;
    suite::ScopedHost portee(hote);
    SelectionPixels s;
    s.max = 500;
    for (auto _ : etat) {
        imp.TracerContours(image, 100, 100, s, 0.1f, 0.05f);
        benchmark::DoNotOptimize(segments.Nombre);
    }
    etat.counters["points"] = segments.Nombre;
    etat.counters["refus"] = static_cast<double>(hote.messages().size());
}

void FibreNeutre(benchmark::State& etat) {
    const QImage image = Dessin(static_cast<int>(etat.range(0)));
    CChemin segments;
    bool exterieur = false;
    Importateur imp(segments, exterieur);
    SelectionPixels s;
    s.max = 500;
    for (auto _ : etat) {
        imp.TracerFibreNeutre(image, 100, 100, 100, s, 0.05f);
        benchmark::DoNotOptimize(segments.Nombre);
    }
    etat.counters["points"] = segments.Nombre;
}

void Quantifier(benchmark::State& etat) {
    const int64_t n = etat.range(0);
    std::vector<uint8_t> pixels(static_cast<size_t>(n) * 3);
    std::mt19937 alea(5);
    for (auto& o : pixels) o = static_cast<uint8_t>(alea());
    for (auto _ : etat) {
        CQuantificateurOctree q;
        benchmark::DoNotOptimize(
            q.Quantifier(pixels.data(), static_cast<int64_t>(pixels.size())).size());
    }
}

}  // namespace

BENCHMARK(Contours<Dessin>)
    ->Name("Contours")
    ->Arg(500)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Contours<Rayures>)
    ->Name("ContoursRayures")
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Contours<Damier>)->Name("ContoursDamier")->Arg(25000)->Unit(benchmark::kMillisecond);
BENCHMARK(FibreNeutre)->Arg(500)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(Quantifier)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
