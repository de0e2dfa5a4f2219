// Tracing cost on pictures of growing size: outlines (potrace), centre lines (thinning
// and the walk), and the colour quantiser; the SVG import of growing documents, of icon
// sheets (symbols and nested viewports), of pattern sheets placed by uses of uses, and of
// the use bombs it leaves out.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QImage>
#include <QPainter>

#include <charconv>
#include <cmath>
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

// An SVG document of `n` small closed curves as drawing programs write them, each with its
// style and transform; with `loin`, beside a definition at 1e39 that nothing draws.
QByteArray DocumentSvg(int n, bool loin) {
    QByteArray d = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000mm" height="1000mm" )"
                   R"(viewBox="0 0 1000 1000">)";
    if (loin) d += R"(<defs><rect id="loin" x="1e39" width="5" height="5"/></defs>)";
    std::mt19937 alea(5);
    std::uniform_real_distribution<double> position(0, 1000), pas(-5, 5);
    auto nombre = [&](double v) {
        char t[32];
        d.append(t, std::to_chars(t, t + sizeof t, v, std::chars_format::fixed, 4).ptr - t);
    };
    for (int k = 0; k < n; ++k) {
        d += R"(<path style="fill:none;stroke:#2e3440;stroke-width:0.26458" d="M)";
        nombre(position(alea));
        d += ',';
        nombre(position(alea));
        d += " c";
        for (int i = 0; i < 6; ++i) {
            d += ' ';
            nombre(pas(alea));
        }
        d += R"( z" transform="translate()";
        nombre(pas(alea));
        d += ' ';
        nombre(pas(alea));
        d += R"s()"/>)s";
    }
    return d + "</svg>";
}

// An icon sheet: `n` symbols, each placed twice by a use with its own size, and `n` icons
// nested as svg elements with their view boxes.
QByteArray DocumentSymboles(int n, bool) {
    QByteArray d = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000mm" height="1000mm" )"
                   R"(viewBox="0 0 1000 1000">)";
    std::mt19937 alea(5);
    std::uniform_int_distribution<int> position(0, 980);
    const QByteArray forme = R"(<path d="M1 1 c2 0 3 2 3 4 z" stroke="black" fill="none"/>)";
    for (int k = 0; k < n; ++k)
        d += "<symbol id=\"s" + QByteArray::number(k) + R"(" viewBox="0 0 10 10">)" + forme +
             "</symbol>";
    for (int k = 0; k < n; ++k) {
        for (int j = 0; j < 2; ++j)
            d += "<use href=\"#s" + QByteArray::number(k) + "\" x=\"" +
                 QByteArray::number(position(alea)) + "\" y=\"" +
                 QByteArray::number(position(alea)) + R"(" width="20" height="20"/>)";
        d += "<svg x=\"" + QByteArray::number(position(alea)) + "\" y=\"" +
             QByteArray::number(position(alea)) +
             R"(" width="20" height="20" viewBox="0 0 10 10">)" + forme + "</svg>";
    }
    return d + "</svg>";
}

// Squares placed by `niveaux` levels of uses, each placing `eventail` of the level below:
// eventail^niveaux squares.
QByteArray DocumentUtilisations(int niveaux, int eventail) {
    QByteArray d = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4000" height="4000"><defs>)"
                   R"(<rect id="u0" width="1" height="1" fill="none" stroke="black"/>)";
    for (int l = 1; l <= niveaux; ++l) {
        d += "<g id=\"u" + QByteArray::number(l) + "\">";
        for (int k = 0; k < eventail; ++k)
            d += "<use href=\"#u" + QByteArray::number(l - 1) + (l % 2 ? "\" x=\"" : "\" y=\"") +
                 QByteArray::number(2.0 * k * std::pow(eventail, (l - 1) / 2)) + "\"/>";
        d += "</g>";
    }
    return d + "</defs><use href=\"#u" + QByteArray::number(niveaux) + "\"/></svg>";
}

// A sheet of 2,003 mm with `cote` x `cote` holes of 3 mm, 5 mm apart: a row of uses of one
// circle, used once for each row.
QByteArray DocumentTole(int cote, bool) {
    QByteArray d =
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
        R"(width="2003mm" height="2003mm" viewBox="0 0 2003 2003"><defs>)"
        R"(<circle id="trou" r="1.5" fill="none" stroke="black"/><g id="rang">)";
    for (int i = 0; i < cote; ++i)
        d += R"(<use xlink:href="#trou" x=")" + QByteArray::number(4 + 5 * i) + "\"/>";
    d += R"(</g></defs><rect width="2003" height="2003" fill="none" stroke="black"/>)";
    for (int j = 0; j < cote; ++j)
        d += R"(<use xlink:href="#rang" y=")" + QByteArray::number(4 + 5 * j) + "\"/>";
    return d + "</svg>";
}

// The same sheet with no view box, its lengths in millimetres, as some programs write them:
// every length written again in pixels before the renderer reads it.
QByteArray DocumentToleMm(int cote, bool) {
    QByteArray d =
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
        R"(width="2003mm" height="2003mm"><defs>)"
        R"(<circle id="trou" r="1.5mm" fill="none" stroke="black"/><g id="rang">)";
    for (int i = 0; i < cote; ++i)
        d += R"(<use xlink:href="#trou" x=")" + QByteArray::number(4 + 5 * i) + "mm\"/>";
    d += R"(</g></defs><rect width="2003mm" height="2003mm" fill="none" stroke="black"/>)";
    for (int j = 0; j < cote; ++j)
        d += R"(<use xlink:href="#rang" y=")" + QByteArray::number(4 + 5 * j) + "mm\"/>";
    return d + "</svg>";
}

// Arguments: levels and copies of each level.
QByteArray DocumentImbrique(int code, bool) {
    return DocumentUtilisations(code / 10000, code % 10000);
}

template <QByteArray (*Document)(int, bool), bool Loin>
void LireSvg(benchmark::State& etat) {
    const QByteArray document = Document(static_cast<int>(etat.range(0)), Loin);
    CChemin segments;
    bool exterieur = false;
    Importateur imp(segments, exterieur);
    suite::HeadlessHost hote;
    suite::ScopedHost portee(hote);
    for (auto _ : etat) {
        segments.Vider();
        benchmark::DoNotOptimize(imp.LireSvgDonnees(document));
    }
    etat.counters["octets"] = static_cast<double>(document.size());
    etat.counters["points"] = segments.Nombre;
    etat.counters["refus"] = static_cast<double>(hote.messages().size());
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
BENCHMARK(LireSvg<DocumentSvg, false>)
    ->Name("LireSvg")
    ->Arg(1000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LireSvg<DocumentSvg, true>)
    ->Name("LireSvgDefinitionLointaine")
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LireSvg<DocumentSymboles, false>)
    ->Name("LireSvgSymboles")
    ->Arg(1000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond);
// 10,000 and 100,000 squares four and five levels deep; 1e8 (eight levels of ten) and 1e9
// (three of a thousand) left out; 302,500 squares two levels deep, about all that one import
// unfolds.
BENCHMARK(LireSvg<DocumentImbrique, false>)
    ->Name("LireSvgUtilisations")
    ->Arg(40010)
    ->Arg(50010)
    ->Arg(80010)
    ->Arg(31000)
    ->Arg(20550)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LireSvg<DocumentTole, false>)
    ->Name("LireSvgTole")
    ->Arg(400)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LireSvg<DocumentToleMm, false>)
    ->Name("LireSvgToleMillimetres")
    ->Arg(400)
    ->Unit(benchmark::kMillisecond);
