// What the FTP client's sources share: the bounds of what a transfer holds and shows, the
// clock of its watches, and the count of the sockets' handlers.
#pragma once
#include <QtGlobal>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "ruvo.hpp"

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

// The note of an upload under way goes once its temporary file is gone from the server.
void oublier_envoi(const std::string& entree);

// A message box lets events run inside the handler that shows it: the connection may end
// meanwhile, and the socket whose signal called that handler must outlive it. Sockets done
// with wait until no handler of the tool's sockets runs, then go from the event loop.
template <class F>
auto Ruvo::gere(F f) {
    return [this, f](auto... a) {
        ++gestions_;
        f(a...);
        if (--gestions_ == 0 && !retires_.empty()) purger_plus_tard();
    };
}

}  // namespace ruvo
