// The clipboard's keeper, speaking to the X server itself: the child the batch forked takes
// the CLIPBOARD selection and serves the picture as PNG and as BMP until another program
// takes it. It loads no window toolkit: the batch waits for it to own the clipboard, and a
// toolkit's start would be most of the batch's time.
#include <sys/socket.h>
#include <unistd.h>

#include <xcb/xcb.h>
#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lot.hpp"
#include "presse_papier.hpp"

namespace mosaik {

namespace {

template <class T>
using Reponse = std::unique_ptr<T, decltype(&std::free)>;

xcb_intern_atom_cookie_t demande(xcb_connection_t* c, const char* nom) {
    return xcb_intern_atom(c, 0, uint16_t(std::strlen(nom)), nom);
}

xcb_atom_t atome(xcb_connection_t* c, xcb_intern_atom_cookie_t demande) {
    Reponse<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, demande, nullptr), &std::free);
    return r ? r->atom : XCB_NONE;
}

xcb_window_t proprietaire(xcb_connection_t* c, xcb_atom_t selection) {
    Reponse<xcb_get_selection_owner_reply_t> r(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr),
        &std::free);
    return r ? r->owner : XCB_NONE;
}

void ecrire32be(std::string& o, uint32_t v) {
    for (int i = 3; i >= 0; --i) o += char((v >> (8 * i)) & 0xFF);
}

void morceau_png(std::string& o, const char* type, const std::string& donnees) {
    ecrire32be(o, uint32_t(donnees.size()));
    const std::size_t debut = o.size();
    o += type;
    o += donnees;
    const auto* p = reinterpret_cast<const Bytef*>(o.data() + debut);
    ecrire32be(o, uint32_t(crc32(0, p, uInt(o.size() - debut))));
}

// The picture as a PNG file (8-bit RGB), for the programs that paste PNG.
std::string png_de(const Image& image) {
    const std::size_t ligne = std::size_t(image.largeur) * 3;
    std::string brut;
    brut.reserve((ligne + 1) * std::size_t(image.hauteur));
    for (int y = 0; y < image.hauteur; ++y) {
        brut += '\0';  // no filter
        brut.append(reinterpret_cast<const char*>(image.rgb.data()) + std::size_t(y) * ligne,
                    ligne);
    }
    uLongf taille = compressBound(uLong(brut.size()));
    std::string idat(taille, '\0');
    if (compress2(reinterpret_cast<Bytef*>(idat.data()), &taille,
                  reinterpret_cast<const Bytef*>(brut.data()), uLong(brut.size()), 6) != Z_OK)
        return {};
    idat.resize(taille);
    std::string ihdr;
    ecrire32be(ihdr, uint32_t(image.largeur));
    ecrire32be(ihdr, uint32_t(image.hauteur));
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, plain
    std::string o("\x89PNG\r\n\x1a\n", 8);
    morceau_png(o, "IHDR", ihdr);
    morceau_png(o, "IDAT", idat);
    morceau_png(o, "IEND", {});
    return o;
}

// A time from the server for the selection: an empty change of a property of our window.
xcb_timestamp_t heure_serveur(xcb_connection_t* c, xcb_window_t fenetre) {
    xcb_change_property(c, XCB_PROP_MODE_APPEND, fenetre, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                        "");
    xcb_flush(c);
    for (;;) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> e(xcb_wait_for_event(c),
                                                                     &std::free);
        if (!e) return XCB_CURRENT_TIME;
        if ((e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY)
            return reinterpret_cast<xcb_property_notify_event_t*>(e.get())->time;
    }
}

}  // namespace

int garder_presse_papier(int s) {
    // All that does not need the picture is done while the batch makes and checks it: the
    // display reached, the window made, the names and a time asked of the server.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return 1;
    }
    xcb_screen_t* ecran = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t fenetre = xcb_generate_id(c);
    const uint32_t masque = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, fenetre, ecran->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, ecran->root_visual, XCB_CW_EVENT_MASK, &masque);
    const xcb_intern_atom_cookie_t demandes[] = {demande(c, "CLIPBOARD"), demande(c, "TARGETS"),
                                                 demande(c, "TIMESTAMP"), demande(c, "image/png"),
                                                 demande(c, "image/bmp")};
    const xcb_atom_t presse = atome(c, demandes[0]), cibles = atome(c, demandes[1]),
                     horodatage = atome(c, demandes[2]), type_png = atome(c, demandes[3]),
                     type_bmp = atome(c, demandes[4]);
    if (presse == XCB_NONE) return 1;
    const xcb_timestamp_t heure = heure_serveur(c, fenetre);

    std::string bmp;
    char tampon[65536];
    for (;;) {
        const ssize_t n = recv(s, tampon, sizeof tampon, 0);
        if (n > 0) {
            bmp.append(tampon, std::size_t(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    const std::optional<Image> image = lire_bmp(bmp);
    if (!image) return 0;  // the batch made no picture
    // Taking the clipboard tells the keeper of an earlier batch, which then ends; the
    // batch is told at once, and the lock then ends an earlier keeper that did not.
    xcb_set_selection_owner(c, fenetre, presse, heure);
    if (proprietaire(c, presse) != fenetre) return 1;
    const char fait = 1;
    if (send(s, &fait, 1, MSG_NOSIGNAL) != 1) return 1;
    close(s);
    prendre_la_place();
    std::string png;  // made when first asked for

    // What fits in one request is served; a picture of the batch always does.
    const std::size_t requete_max = std::size_t(xcb_get_maximum_request_length(c)) * 4 - 64;
    const xcb_atom_t offertes[] = {cibles, horodatage, type_png, type_bmp};
    for (;;) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> e(xcb_wait_for_event(c),
                                                                     &std::free);
        if (!e) return 0;  // the display went
        const uint8_t type = e->response_type & 0x7F;
        if (type == XCB_SELECTION_CLEAR) return 0;  // another program took the clipboard
        if (type != XCB_SELECTION_REQUEST) continue;
        const auto* q = reinterpret_cast<xcb_selection_request_event_t*>(e.get());
        // Clients of the oldest protocol name no property: the target's name serves.
        xcb_atom_t propriete = q->property == XCB_NONE ? q->target : q->property;
        if (q->target == type_png && png.empty()) png = png_de(*image);
        const std::string* donnees = q->target == type_png   ? &png
                                     : q->target == type_bmp ? &bmp
                                                             : nullptr;
        if (q->selection != presse || (q->time != XCB_CURRENT_TIME && q->time < heure)) {
            propriete = XCB_NONE;
        } else if (q->target == cibles) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, q->requestor, propriete, XCB_ATOM_ATOM,
                                32, uint32_t(std::size(offertes)), offertes);
        } else if (q->target == horodatage) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, q->requestor, propriete, XCB_ATOM_INTEGER,
                                32, 1, &heure);
        } else if (donnees && !donnees->empty() && donnees->size() < requete_max) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, q->requestor, propriete, q->target, 8,
                                uint32_t(donnees->size()), donnees->data());
        } else {
            propriete = XCB_NONE;
        }
        xcb_selection_notify_event_t n{};
        n.response_type = XCB_SELECTION_NOTIFY;
        n.time = q->time;
        n.requestor = q->requestor;
        n.selection = q->selection;
        n.target = q->target;
        n.property = propriete;
        xcb_send_event(c, 0, q->requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&n));
        xcb_flush(c);
    }
}

}  // namespace mosaik
