#include "decodeur.hpp"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <iconv.h>

#include <algorithm>
#include <optional>

#include "suite/textfile.hpp"
#include "utf8.hpp"

namespace mosaik {

std::string texte_decode(const std::string& sortie) {
    // Code points U+0080..U+009F stand for the Windows-1252 bytes of the same value.
    std::string result;
    std::size_t i = 0;
    while (i < sortie.size()) {
        unsigned char b = static_cast<unsigned char>(sortie[i]);
        if (b == 0xC2 && i + 1 < sortie.size()) {
            unsigned char c = static_cast<unsigned char>(sortie[i + 1]);
            if (c >= 0x80 && c <= 0x9F) {
                result += suite::cp1252_to_utf8(std::string(1, char(c)));
                i += 2;
                continue;
            }
        }
        result += char(b);
        ++i;
    }
    return result;
}

std::string Lecture::texte() const {
    std::string t;
    for (std::size_t i = 0; i < textes.size(); ++i) {
        if (i) t += '\n';
        t += textes[i];
    }
    return t;
}

namespace {

// The symbols' texts in the decoder's XML output. The picture's path is written there as
// it stands (not escaped), so the symbols are looked for after it. Data the decoder finds
// binary (control characters, "]]>") comes in base64.
std::vector<std::string> symboles_xml(const std::string& xml, const std::string& image) {
    std::vector<std::string> symboles;
    const std::string source = "<source href='" + image + "'>";
    std::size_t pos = xml.find(source);
    pos = pos == std::string::npos ? 0 : pos + source.size();
    static const std::string kCdata = "<![CDATA[", kFin = "]]></data>";
    while ((pos = xml.find("<data", pos)) != std::string::npos) {
        const std::size_t fin_balise = xml.find('>', pos);
        if (fin_balise == std::string::npos) break;
        const bool base64 =
            xml.substr(pos, fin_balise - pos).find("format='base64'") != std::string::npos;
        pos = fin_balise + 1;
        if (xml.compare(pos, kCdata.size(), kCdata) != 0) continue;
        pos += kCdata.size();
        const std::size_t fin = xml.find(kFin, pos);
        if (fin == std::string::npos) break;
        std::string donnees = xml.substr(pos, fin - pos);
        if (base64) {
            const QByteArray b =
                QByteArray::fromBase64(QByteArray::fromStdString(donnees).trimmed());
            donnees = b.toStdString();
        }
        symboles.push_back(std::move(donnees));
        pos = fin + kFin.size();
    }
    return symboles;
}

// What the decoder reads in a picture, symbol by symbol: its text (the XML output keeps
// the symbols apart), or each symbol's bytes, written end to end.
std::optional<std::vector<std::string>> lire_textes(const std::string& decodeur,
                                                    const std::string& image, std::string& erreur) {
    const Sortie s = EXECUTER_DOS(decodeur, {"-D", "--nodbus", "-q", "--xml", image});
    if (!s.erreur.empty()) {
        erreur = s.erreur;
        return std::nullopt;
    }
    return symboles_xml(s.texte, image);
}

// Dark pixels of a picture, for cutting it into the parts that hold one code each.
struct Carte {
    explicit Carte(const QImage& image)
        : l(image.width()), h(image.height()), sombre(std::size_t(l) * h) {
        const QImage gris = image.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < h; ++y) {
            const uchar* ligne = gris.constScanLine(y);
            for (int x = 0; x < l; ++x) sombre[std::size_t(y) * l + x] = ligne[x] < 128;
        }
    }
    bool noir(int x, int y) const { return sombre[std::size_t(y) * l + x]; }
    int l, h;
    std::vector<char> sombre;
};

// Cuts `zone` along the light bands that cross it whole, first across then down, again in
// each part, as long as there are no more than `max` parts; the parts come in reading
// order. A code's own light rows are one module high; the quiet zones between two codes
// are wider. A cut through a code is harmless: its parts then read as no code at all.
void decouper(const Carte& c, QRect zone, std::size_t max, std::vector<QRect>& parts) {
    if (parts.size() > max) return;
    QRect encadre;
    for (int y = zone.top(); y <= zone.bottom(); ++y)
        for (int x = zone.left(); x <= zone.right(); ++x)
            if (c.noir(x, y)) encadre |= QRect(x, y, 1, 1);
    if (encadre.isEmpty()) return;
    constexpr int kBande = 3;  // pixels
    for (bool en_lignes : {true, false}) {
        const int debut = en_lignes ? encadre.top() : encadre.left();
        const int fin = en_lignes ? encadre.bottom() : encadre.right();
        auto claire = [&](int i) {
            for (int j = en_lignes ? encadre.left() : encadre.top();
                 j <= (en_lignes ? encadre.right() : encadre.bottom()); ++j)
                if (en_lignes ? c.noir(j, i) : c.noir(i, j)) return false;
            return true;
        };
        std::vector<QRect> morceaux;
        int morceau = debut;
        for (int i = debut; i <= fin;) {
            if (!claire(i)) {
                ++i;
                continue;
            }
            int j = i;
            while (j <= fin && claire(j)) ++j;
            if (j - i >= kBande) {
                morceaux.push_back(
                    en_lignes ? QRect(encadre.left(), morceau, encadre.width(), i - morceau)
                              : QRect(morceau, encadre.top(), i - morceau, encadre.height()));
                morceau = j;
            }
            i = j;
        }
        if (morceaux.empty()) continue;
        morceaux.push_back(
            en_lignes ? QRect(encadre.left(), morceau, encadre.width(), fin + 1 - morceau)
                      : QRect(morceau, encadre.top(), fin + 1 - morceau, encadre.height()));
        for (const QRect& m : morceaux) decouper(c, m, max, parts);
        return;
    }
    parts.push_back(encadre);
}

struct Symbole {
    std::string lu;  // the decoder's text
    std::string octets;
};

// The decoder writes the bytes of all the symbols of a picture end to end: each code is
// cut out on a white ground and read on its own. Empty when the picture does not come
// apart into `n` parts holding one code each.
std::vector<Symbole> un_par_un(const std::string& decodeur, const std::string& image,
                               std::size_t n) {
    const QImage tout(QFile::decodeName(image.c_str()));
    QTemporaryDir dossier(QDir::tempPath() + "/mosaik-XXXXXX");
    if (tout.isNull() || !dossier.isValid()) return {};
    std::vector<QRect> parts;
    decouper(Carte(tout), tout.rect(), n, parts);
    if (parts.size() != n) return {};
    std::vector<Symbole> symboles;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        constexpr int kMarge = 16;
        const QRect& p = parts[i];
        QImage seul(p.width() + 2 * kMarge, p.height() + 2 * kMarge, QImage::Format_RGB32);
        seul.fill(Qt::white);
        QPainter peintre(&seul);
        peintre.drawImage(kMarge, kMarge, tout, p.x(), p.y(), p.width(), p.height());
        peintre.end();
        const QString nom = dossier.filePath(QString::number(i) + ".png");
        if (!seul.save(nom, "PNG")) return {};
        const std::string chemin = QFile::encodeName(nom).toStdString();
        std::string erreur;
        const auto lus = lire_textes(decodeur, chemin, erreur);
        if (!lus || lus->size() != 1) return {};
        const Sortie octets = lire_octets(decodeur, chemin);
        if (!octets.erreur.empty()) return {};
        symboles.push_back({lus->front(), octets.texte});
    }
    return symboles;
}

// Shift_JIS bytes as UTF-8; nullopt when they are not Shift_JIS.
std::optional<std::string> depuis_shift_jis(const std::string& octets) {
    const iconv_t cd = iconv_open("UTF-8", "SHIFT_JIS");
    if (cd == iconv_t(-1)) return std::nullopt;
    std::string sortie(octets.size() * 3 + 4, '\0');
    char* entree = const_cast<char*>(octets.data());
    std::size_t reste_entree = octets.size();
    char* vers = sortie.data();
    std::size_t reste_sortie = sortie.size();
    const std::size_t r = iconv(cd, &entree, &reste_entree, &vers, &reste_sortie);
    iconv_close(cd);
    if (r == std::size_t(-1) || reste_entree != 0) return std::nullopt;
    sortie.resize(sortie.size() - reste_sortie);
    return sortie;
}

// A symbol's text: its bytes where they are UTF-8. A Kanji-mode symbol comes as Shift_JIS
// bytes, and the decoder's text of it is not even UTF-8: its bytes are converted. Else the
// decoder's own reading (Latin-1, or Windows-1252 codes made on Windows).
std::string texte_symbole(const Symbole& s) {
    if (utf8_valide(s.octets)) return s.octets;
    if (!utf8_valide(s.lu))
        if (std::optional<std::string> t = depuis_shift_jis(s.octets)) return *t;
    return texte_decode(s.lu);
}

}  // namespace

namespace {

Lecture lire_tel_quel(const std::string& decodeur, const std::string& image) {
    Lecture l;
    const auto lus = lire_textes(decodeur, image, l.erreur);
    if (!lus || lus->empty()) return l;
    std::vector<Symbole> symboles;
    if (lus->size() == 1) {
        if (const Sortie octets = lire_octets(decodeur, image); octets.erreur.empty())
            symboles.push_back({lus->front(), octets.texte});
    } else {
        symboles = un_par_un(decodeur, image, lus->size());
    }
    if (symboles.empty()) {
        for (const std::string& lu : *lus) l.textes.push_back(texte_decode(lu));
        return l;
    }
    for (const Symbole& s : symboles) {
        l.octets.push_back(s.octets);
        l.textes.push_back(texte_symbole(s));
    }
    return l;
}

// Copies of a picture in which nothing was found, tried in turn: a code printed light on
// dark, then the same picture at half and at twice its size (the decoder's scan lines can
// fall between the modules of a turned, dense code at one size and not at another).
std::vector<QImage> autres_prises(const QImage& original) {
    std::vector<QImage> v;
    QImage inverse = original.convertToFormat(QImage::Format_RGB32);
    inverse.invertPixels();
    v.push_back(std::move(inverse));
    const int petit = std::min(original.width(), original.height());
    const int grand = std::max(original.width(), original.height());
    if (petit >= 200)
        v.push_back(
            original.scaled(original.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    if (grand <= 1500)
        v.push_back(
            original.scaled(original.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return v;
}

}  // namespace

Lecture LIRE_CODES(const std::string& decodeur, const std::string& image) {
    Lecture l = lire_tel_quel(decodeur, image);
    if (!l.textes.empty() || !l.erreur.empty()) return l;
    const QImage original(QFile::decodeName(image.c_str()));
    QTemporaryDir dossier(QDir::tempPath() + "/mosaik-XXXXXX");
    if (original.isNull() || !dossier.isValid()) return l;
    int k = 0;
    for (const QImage& prise : autres_prises(original)) {
        const QString nom = dossier.filePath(QString::number(k++) + ".png");
        if (!prise.save(nom, "PNG")) continue;
        Lecture autre = lire_tel_quel(decodeur, QFile::encodeName(nom).toStdString());
        if (!autre.textes.empty()) return autre;
    }
    return l;
}

}  // namespace mosaik
