#include "decodeur.hpp"

#include <QProcess>
#include <QString>
#include <QStringList>

#include "suite/textfile.hpp"

namespace mosaik {

Sortie EXECUTER_DOS(const std::string& programme, const std::vector<std::string>& arguments,
                    int delai_ms) {
    Sortie out;
    QProcess p;
    QStringList args;
    for (const auto& a : arguments) args << QString::fromStdString(a);
    p.setProgram(QString::fromStdString(programme));
    p.setArguments(args);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QIODevice::ReadOnly);
    if (!p.waitForStarted(5000)) {
        out.erreur = p.errorString().toStdString();
        return out;
    }
    // A decoder that never ends its output must not hold the window for ever.
    if (!p.waitForFinished(delai_ms)) {
        p.kill();
        p.waitForFinished(1000);
        out.erreur = "Le décodeur ne répond pas.";
    }
    out.texte = p.readAllStandardOutput().toStdString();
    return out;
}

std::string texte_decode(const std::string& sortie) {
    // Code points U+0080..U+009F stand for the Windows-1252 bytes of the same value.
    std::string bytes;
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

}  // namespace mosaik
