// One picture file traced as VectoriserImage traces the host's picture (grey levels up to
// 900 thousandths, flattening step 0.1), for the comparison with the potrace command that
// mervelt_trace_compare.py runs. Prints the outcome and the points kept, then what a host
// pays for the call, which has already started Qt: the CPU time of this process from reading
// the picture to the end of the trace plus the tracing child's, and the child's peak memory
// plus this process's growth during the call; then the same for the whole process (start-up
// included).
//   bench_mervelt_trace PICTURE [HEIGHT_MM [RF_MM]]
// It also makes the comparison's pictures, as 1-bit files: STEM.pbm for the potrace command,
// STEM.png for Mervelt (the same pixels; Qt reads no PBM wider than 32,767 pixels):
//   bench_mervelt_trace --make KIND WIDTH HEIGHT STEM
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include <QFont>
#include <QGuiApplication>
#include <QPainter>

#include <suite/host.hpp>

#include "mervelt/importateur.hpp"

namespace {

double nombre(const char* texte, double defaut) {
    double v = defaut;
    std::from_chars(texte, texte + std::strlen(texte), v);
    return v;
}

double secondes(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

double cpu(const rusage& u) { return secondes(u.ru_utime) + secondes(u.ru_stime); }

std::string trois_decimales(double v) {
    char texte[32];
    const auto r = std::to_chars(texte, texte + sizeof texte, v, std::chars_format::fixed, 3);
    return std::string(texte, r.ptr);
}

// A field of /proc/self/status in kB (VmRSS: resident now, VmHWM: its peak), 0 when absent.
long statut_kb(const std::string& champ) {
    std::ifstream f("/proc/self/status");
    std::string ligne;
    while (std::getline(f, ligne))
        if (ligne.rfind(champ + ":", 0) == 0) {
            const char* p = ligne.c_str() + champ.size() + 1;
            while (*p == ' ' || *p == '\t') ++p;
            long v = 0;
            std::from_chars(p, ligne.c_str() + ligne.size(), v);
            return v;
        }
    return 0;
}

// The peak resident size starts again from what is resident now (VmHWM), where the kernel
// allows it; otherwise the peak of the whole process stands.
void repartir_pic() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A smooth tone between 0 (white) and 1 (black) over the picture, as a photograph has.
double ton(int x, int y) {
    return 0.5 + 0.45 * std::sin(x / 97.0 + 0.3) * std::cos(y / 61.0 + 0.7);
}

// Pictures of the kinds users trace, and of the kinds that cost potrace most.
//  halftone: a printed photograph's dots, one every 6 pixels, grown with the tone;
//  dither: each pixel black with the tone's probability (error-free random dither);
//  scan: thick strokes and discs drawn in grey, with a scanner's noise, then thresholded;
//  rough_scan: the same with the grain of a poor scan (dust and ragged edges all over);
//  banner: large black text across a wide strip;
//  stripes: vertical stripes 4 pixels wide, 4 apart;
//  checker: a checkerboard of single pixels;
//  rings: concentric squares 2 pixels wide, 2 apart (outlines nested thousands deep);
//  thin_rings: the same 1 pixel wide, 1 apart;
//  dots: lone pixels, one every other pixel of every other row (crumbs potrace drops).
QImage fabriquer(const std::string& sorte, int w, int h) {
    QImage gris(w, h, QImage::Format_Grayscale8);
    gris.fill(255);
    std::mt19937 alea(7);
    auto poser = [&](int x, int y, bool noir) { gris.scanLine(y)[x] = noir ? 0 : 255; };
    if (sorte == "halftone") {
        constexpr int kPas = 6;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int cx = x / kPas * kPas, cy = y / kPas * kPas;
                const double r = kPas * std::sqrt(ton(cx, cy) / M_PI) * 1.1;
                const double dx = x + 0.5 - (cx + kPas / 2.0), dy = y + 0.5 - (cy + kPas / 2.0);
                poser(x, y, dx * dx + dy * dy < r * r);
            }
    } else if (sorte == "dither") {
        std::uniform_real_distribution<double> u(0, 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) poser(x, y, u(alea) < ton(x, y));
    } else if (sorte == "scan" || sorte == "rough_scan") {
        {
            QPainter p(&gris);
            p.setRenderHint(QPainter::Antialiasing);
            const int cote = std::min(w, h);
            for (int k = 0; k < 60; ++k) {
                p.setPen(QPen(Qt::black, cote / 150.0 + static_cast<double>(alea() % 8)));
                p.drawLine(int(alea() % w), int(alea() % h), int(alea() % w), int(alea() % h));
                const int r = 5 + int(alea() % (cote / 12 + 1));
                p.setBrush(k % 3 ? QBrush(Qt::NoBrush) : QBrush(Qt::black));
                p.drawEllipse(int(alea() % w), int(alea() % h), r, r);
            }
        }
        std::normal_distribution<double> bruit(0, sorte == "scan" ? 40 : 90);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) poser(x, y, gris.scanLine(y)[x] + bruit(alea) < 128);
    } else if (sorte == "banner") {
        QPainter p(&gris);
        QFont f("Liberation Sans");
        f.setPixelSize(h * 7 / 10);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, w, h), Qt::AlignVCenter | Qt::AlignLeft,
                   "Gravure Rapide & Fraisage CNC 0123456789 Atelier Mervelt Gravure Rapide & "
                   "Fraisage CNC 0123456789 Atelier Mervelt");
    } else if (sorte == "stripes") {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) poser(x, y, x / 4 % 2 == 0);
    } else if (sorte == "checker") {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) poser(x, y, (x + y) % 2 == 0);
    } else if (sorte == "rings" || sorte == "thin_rings") {
        const int largeur = sorte == "rings" ? 2 : 1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                poser(x, y, std::min({x, y, w - 1 - x, h - 1 - y}) / largeur % 2 == 0);
    } else if (sorte == "dots") {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) poser(x, y, x % 2 == 0 && y % 2 == 0);
    } else {
        return {};
    }
    return gris.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--make") == 0) {
        QGuiApplication app(argc, argv);
        const QImage image = fabriquer(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
        const std::string tronc = argv[5];
        if (image.isNull() || !image.save(QString::fromStdString(tronc + ".pbm"), "PBM") ||
            !image.save(QString::fromStdString(tronc + ".png"), "PNG")) {
            std::fprintf(stderr, "cannot make %s\n", argv[5]);
            return 1;
        }
        return 0;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PICTURE [HEIGHT_MM [RF_MM]]\n", argv[0]);
        return 2;
    }
    const float X = static_cast<float>(argc > 2 ? nombre(argv[2], 100) : 100);
    const float RF = static_cast<float>(argc > 3 ? nombre(argv[3], 0) : 0);
    QGuiApplication app(argc, argv);
    suite::HeadlessHost hote;
    suite::ScopedHost portee(hote);
    CChemin segments;
    bool exterieur = false;
    Importateur imp(segments, exterieur);

    // The call as a host makes it: from reading the picture to the end of the trace.
    const long rssAvant = statut_kb("VmRSS");
    repartir_pic();
    rusage avant{};
    getrusage(RUSAGE_SELF, &avant);
    QImage image = lire_image(argv[1]);
    if (image.isNull()) {
        std::fprintf(stderr, "%s: not a picture\n", argv[1]);
        return 1;
    }
    const int w = image.width(), h = image.height();
    SelectionPixels s;
    s.contraste = true;
    s.min = 0;
    s.max = 900;
    imp.TracerContours(std::move(image), tronquer(w / (h / X)), tronquer(X), s, 0.1f, RF);
    rusage apres{}, enfants{};
    getrusage(RUSAGE_SELF, &apres);
    getrusage(RUSAGE_CHILDREN, &enfants);
    const long croissance = std::max(0L, statut_kb("VmHWM") - rssAvant);
    const bool refuse = !hote.messages().empty();
    // Qt has set the user's locale: the figures are written by to_chars, with a point.
    std::printf(
        "%s points=%d call_cpu=%s call_kb=%ld cpu=%s cpu_child=%s rss_kb=%ld "
        "rss_child_kb=%ld growth_kb=%ld call_faults=%ld child_faults=%ld\n",
        refuse ? "refused" : "traced", segments.Nombre,
        trois_decimales(cpu(apres) - cpu(avant) + cpu(enfants)).c_str(),
        enfants.ru_maxrss + croissance, trois_decimales(cpu(apres)).c_str(),
        trois_decimales(cpu(enfants)).c_str(), apres.ru_maxrss, enfants.ru_maxrss, croissance,
        apres.ru_minflt - avant.ru_minflt, enfants.ru_minflt);
    return 0;
}
