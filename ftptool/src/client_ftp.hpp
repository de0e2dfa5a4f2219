// What the FTP client's objects share: the bounds of what a transfer holds and shows, the
// clock of its watches, the window's events let run in a wait, and the keeper of their
// sockets.
#pragma once
#include <QObject>
#include <QtGlobal>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class QTcpSocket;

namespace ruvo {

// Bytes moved through a fixed buffer: what a transfer holds in memory does not grow with
// the file.
constexpr qint64 kMorceau = 256 * 1024;
constexpr qint64 kEnAttenteMax = 1024 * 1024;
// What a server may send in a listing (its bytes and its lines) before the tool stops
// listening; the control connection's bounds are its reader's. No real server comes near;
// one that goes on without end would fill the memory.
constexpr std::size_t kListeMaxOctets = 16 * 1024 * 1024;
constexpr int64_t kListeMaxLignes = 100000;
// The progress shown at most this often: redrawing for every piece would cost more than
// the transfer itself.
constexpr int64_t kAffichageMs = 100;

inline int64_t horloge_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

inline bool succes(int code) { return code >= 200 && code < 300; }

// Lets the window's pending events run, as a wait does between its looks.
void pomper();

// A message box lets events run inside the handler that shows it: the connection may end
// meanwhile, and the socket whose signal called that handler must outlive it. The sockets
// of the control and data connections are handed here when done with, and deleted from the
// event loop once no handler of theirs runs.
class GardeSockets {
public:
    GardeSockets() = default;
    ~GardeSockets();
    GardeSockets(const GardeSockets&) = delete;
    GardeSockets& operator=(const GardeSockets&) = delete;
    // A socket's handler, counted.
    template <class F>
    auto gere(F f) {
        return [this, f](auto... a) {
            ++gestions_;
            f(a...);
            if (--gestions_ == 0 && !retires_.empty()) purger_plus_tard();
        };
    }
    // Cuts the socket's signals, closes it, and hands it to enterrer(); the pointer is emptied.
    void retirer(QTcpSocket*& s);
    void enterrer(QTcpSocket* s);

private:
    void purger_plus_tard();
    std::vector<QTcpSocket*> retires_;  // sockets done with, not yet deleted
    int gestions_ = 0;                  // socket handlers running, nested
    QObject contexte_;                  // the deferred deletions go with the keeper
};

}  // namespace ruvo
