/*
 * Runs the vectorisation dialog. The constructor loads saved integer settings, builds the form and
 * wires its events; the destructor writes the settings back and detaches the events. OnOuvrir
 * takes an image from a file or a clipboard callback, sizes the preview, resets the X/Y size
 * fields, quantises the image into at most 16 palette colours and renders a preview.
 * mettre_a_jour_donnees moves values between controls and members in either direction, and control
 * updates run under sans_evenements so that the change handlers, which check m_Silence, do not
 * re-enter. A handler that changes a setting reads the controls, rebuilds the preview with
 * RendreApercu and repaints it with peindre.
 */
#include "mervelt/dlg_vectoriser.hpp"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <suite/guard.hpp>

#include "mervelt/champs.hpp"
#include "mervelt/importateur.hpp"
#include "mervelt/reglages.hpp"
#include "suite/forms/app.hpp"

using namespace suite::forms;

namespace {

// Descriptions and patterns are separated by '|' and the list ends with "||". The pattern list
// also admits .jpeg, .tiff and .tif, which the description does not name.
constexpr const char* kFiltre =
    "Image File "
    "(*.bmp;*.jpg;*.png;*.gif;*.tga;*.wmf;*.emf)|*.bmp;*.jpg;*.jpeg;*.png;*.gif;*.tiff;*.tif;*.tga;"
    "*.wmf;*."
    "emf||";
constexpr int32_t kOfnFichierDoitExister = 0x1000;

// Settings in the order they are read, and in the order they are written; "Traits" is
// written but never read back, so centre-line tracing starts unticked each time.
constexpr const char* kLus[] = {
    "Niveau", "NiveauMax", "ConserverProportions", "ChoixTraitement", "NiveauxGris", "Rouge",
    "Vert",   "Bleu"};

// Brings a stored setting into the sliders' 0..1000 range before it is shown; a stored 1500 shows
// as 1000, and -5 shows as 0.
int32_t Curseur(int32_t v) { return std::clamp(v, 0, 1000); }
// Maps a stored tick state to a check value: 0 stays 0, 2 stays 2, and any other value, such as 5
// or -1, becomes 1.
int Case(int32_t v) { return v == 0 ? 0 : (v == 2 ? 2 : 1); }

}  // namespace

void CCouleur::definir(uint32_t couleur) {
    // Only the low 24 bits are kept, so a high byte is dropped. With a null Controle the colour is
    // just stored.
    m_Couleur = couleur & 0xFFFFFF;
    if (Controle) Controle->set_back_color(m_Couleur);
}

template <class F>
void CDlgVectoriser::sans_evenements(F f) {
    // The previous flag is restored rather than cleared, so in nested calls events stay silenced
    // until the outermost call ends.
    const bool avant = m_Silence;
    m_Silence = true;
    suite::step(f);
    m_Silence = avant;
}

CDlgVectoriser::CDlgVectoriser(MagasinReglages* reglages,
                               std::function<std::optional<QImage>()> pressePapiers)
    : m_Reglages(reglages ? reglages : &reglages_par_defaut()),
      m_PressePapiers(std::move(pressePapiers)) {
    if (m_Reglages->OuvrirCle(kCleReglages, false)) {
        int32_t* membres[] = {&m_Niveau,
                              &m_NiveauMax,
                              &m_ConserverProportions,
                              &m_ChoixTraitement,
                              &m_NiveauxGris,
                              &m_Rouge,
                              &m_Vert,
                              &m_Bleu};
        // kLus and membres must stay in the same order, because index k pairs each name with its
        // member. Each member's current value goes in with its name, and the returned value
        // replaces it.
        for (size_t k = 0; k < std::size(kLus); ++k)
            *membres[k] = m_Reglages->LireEntier(kLus[k], *membres[k]);
    }
    // The form is built after the settings are read. The controls only receive these values when
    // the form's load event runs mettre_a_jour_donnees(false).
    Construire();
}

CDlgVectoriser::~CDlgVectoriser() {
    if (m_Reglages->OuvrirCle(kCleReglages, true)) {
        m_Reglages->EcrireEntier("Niveau", m_Niveau);
        m_Reglages->EcrireEntier("NiveauMax", m_NiveauMax);
        m_Reglages->EcrireEntier("ConserverProportions", m_ConserverProportions);
        m_Reglages->EcrireEntier("Traits", m_Traits);
        m_Reglages->EcrireEntier("ChoixTraitement", m_ChoixTraitement);
        m_Reglages->EcrireEntier("NiveauxGris", m_NiveauxGris);
        m_Reglages->EcrireEntier("Rouge", m_Rouge);
        m_Reglages->EcrireEntier("Vert", m_Vert);
        m_Reglages->EcrireEntier("Bleu", m_Bleu);
    }
    if (m_Form) {
        // Every handler captures this, so the handlers are replaced with empty ones before
        // unloading; none can then run on this object during or after the unload.
        m_Form->on = Events{};
        if (m_Form->loaded()) m_Form->unload();
    }
}

void CDlgVectoriser::Construire() {
    m_Form = std::make_unique<Form>("Vectorisation");
    Form& f = *m_Form;
    f.set_caption("Vectorisation");
    f.border_style = 3;
    f.min_button = f.max_button = false;
    f.start_up_position = 1;
    // 508 x 304 dialog units of an 8-point dialog font.
    f.set_width(762 * kTwipsPerPixel);
    f.set_height(494 * kTwipsPerPixel);
    // Every position and size given after this line is in pixels.
    f.set_scale_mode(ScaleMode::Pixels);

    f.add<CommandButton>("Ouvrir").move(8, 8, 64, 32);  // 201
    f.button("Ouvrir").set_caption("Ouvrir");
    f.add<CheckBox>("Coller").move(80, 14, 90, 20);  // 207
    f.check("Coller").set_caption("Coller");
    f.add<Label>("Dimensions").move(180, 16, 220, 20);  // 1023
    f.label("Dimensions").set_caption("Dimensions");
    PictureBox& apercu = f.add<PictureBox>("Apercu");
    apercu.border_style = 0;
    apercu.set_scale_mode(ScaleMode::Pixels);
    apercu.move(kCadreX, kCadreY, kCadreCote, kCadreCote);

    const int x0 = 425;
    f.add<CheckBox>("ConserverProportions").move(x0, 10, 320, 20);  // 1028
    f.check("ConserverProportions").set_caption("Conserver les proportions en X/Y");
    f.add<Label>("LabelX").move(x0, 40, 20, 20);  // 203
    f.label("LabelX").set_caption("X ");
    f.add<TextBox>("X").move(x0 + 22, 38, 90, 22);      // 1007
    f.add<Label>("LabelY").move(x0 + 130, 40, 20, 20);  // 204
    f.label("LabelY").set_caption("Y ");
    f.add<TextBox>("Y").move(x0 + 152, 38, 90, 22);   // 1008
    f.add<CheckBox>("Traits").move(x0, 70, 330, 20);  // 1029
    f.check("Traits").set_caption("Vectoriser les traits suivant la fibre neutre");
    f.add<CheckBox>("NiveauxGris").move(x0, 95, 200, 20);  // 1031
    f.check("NiveauxGris").set_caption("Niveaux de gris");
    f.add<CheckBox>("ChoixTraitement").move(x0, 120, 250, 20);  // 1030
    f.check("ChoixTraitement").set_caption("Traitement par contraste");
    f.add<Label>("LabelMin").move(x0, 150, 100, 20);  // 202
    f.label("LabelMin").set_caption("Contraste Min");
    f.add<Label>("LabelMax").move(x0, 182, 100, 20);  // 205
    f.label("LabelMax").set_caption("                 Max");
    struct Curs {
        const char* nom;
        int y;
    };
    // Both contrast sliders span 0..1000, the range that Curseur clamps to and that Pas steps
    // through.
    for (const Curs& c : {Curs{"Niveau", 146}, Curs{"NiveauMax", 178}}) {  // 1001, 1002
        Slider& s = f.add<Slider>(c.nom);
        s.move(x0 + 100, c.y, 170, 28);
        s.set_max(1000);
        s.tick_frequency = 100;
    }
    f.add<CommandButton>("NiveauMoins").move(x0 + 275, 148, 22, 24);     // 246
    f.add<CommandButton>("NiveauPlus").move(x0 + 300, 148, 22, 24);      // 247
    f.add<CommandButton>("NiveauMaxMoins").move(x0 + 275, 180, 22, 24);  // 248
    f.add<CommandButton>("NiveauMaxPlus").move(x0 + 300, 180, 22, 24);   // 249
    for (const char* n : {"NiveauMoins", "NiveauMaxMoins"}) f.button(n).set_caption("-");
    for (const char* n : {"NiveauPlus", "NiveauMaxPlus"}) f.button(n).set_caption("+");
    f.add<Label>("LabelCanaux").move(x0, 214, 140, 20);  // 206
    f.label("LabelCanaux").set_caption("Rouge/Vert/Bleu");
    int y = 234;
    for (const char* n : {"Rouge", "Vert", "Bleu"}) {  // 250, 251, 252
        Slider& s = f.add<Slider>(n);
        s.move(x0, y, 320, 26);
        s.set_max(1000);
        s.tick_frequency = 100;  // a tick for each of the 1000 steps would merge into a bar
        y += 28;
    }
    // Sixteen swatches are laid out in a 4 x 4 grid, each a bordered label with a selection box
    // beside it. For example, i = 6 gives column 2 and row 1, so the swatch sits at x0 + 160, y
    // 360 and its box at x0 + 192, y 361. Each starts at colour 255 until MettreAJourCouleurs sets
    // it from the palette.
    for (int i = 0; i < 16; ++i) {  // swatches 211..241, boxes 212..242
        const int col = i % 4, rang = i / 4;
        Label& l = f.add<Label>("Couleur", i);
        l.move(x0 + col * 80, 330 + rang * 30, 26, 22);
        l.border_style = 1;
        l.back_style = 1;
        // The swatch keeps a pointer to its label so that definir can recolour it.
        m_Couleurs[i].Controle = &l;
        m_Couleurs[i].definir(255);
        f.add<CheckBox>("Selection", i).move(x0 + col * 80 + 32, 331 + rang * 30, 40, 20);
    }
    f.add<CommandButton>("Vectoriser").move(640, 455, 110, 30);  // 1, the default button
    f.button("Vectoriser").set_caption("Vectoriser");
    Relier();
}

// What the controls do: each change is read into the members and shown in the preview.
void CDlgVectoriser::Relier() {
    Form& f = *m_Form;
    f.on.activate = [this] {
        // Button 201 gets its click as soon as the dialog shows.
        if (m_Ouvert) return;
        // m_Ouvert makes this a one-time open: later activations, for example after the file
        // dialog closes, do nothing.
        m_Ouvert = true;
        OnOuvrir();
    };
    f.on.load = [this] {
        // The members loaded in the constructor reach the controls here. This runs silenced, so
        // the slider and check handlers do not fire while the values are set.
        sans_evenements([&] { mettre_a_jour_donnees(false); });
        MettreAJourCouleurs();
    };
    f.button("Ouvrir").on.click = [this] { OnOuvrir(); };
    f.button("Vectoriser").on.click = [this] {
        // The controls are read into the members before the result is set and the dialog hidden.
        mettre_a_jour_donnees(true);
        m_Resultat = IDOK;
        m_Form->hide();
    };
    f.text("X").on.lost_focus = [this] {
        mettre_a_jour_donnees(true);
        // Keeps the image's aspect ratio with Y = height / (width / X). For example, a 400 x 200
        // image with X = 100 gives 200 / 4 = 50.
        if (m_ConserverProportions == 1 && !m_Image.isNull() && m_Image.height() > 0) {
            m_Y =
                static_cast<float>(m_Image.height()) / (static_cast<float>(m_Image.width()) / m_X);
            sans_evenements([&] { mettre_a_jour_donnees(false); });
        }
    };
    f.text("Y").on.lost_focus = [this] {
        mettre_a_jour_donnees(true);
        if (m_ConserverProportions == 1 && !m_Image.isNull() && m_Image.width() > 0) {
            // The inverse of the X case, with X = width / (height / Y): a 400 x 200 image with Y =
            // 50 gives 400 / 4 = 100.
            m_X =
                static_cast<float>(m_Image.width()) / (static_cast<float>(m_Image.height()) / m_Y);
            sans_evenements([&] { mettre_a_jour_donnees(false); });
        }
    };
    // All 16 boxes are read again on any click, hidden ones included. A box counts as selected
    // only when its value is exactly 1.
    f.array("Selection").on.click = [this](int) {
        if (m_Silence) return;
        for (int i = 0; i < 16; ++i)
            m_Selection[i] = m_Form->check("Selection", i).value() == 1 ? 1 : 0;
        RendreApercu();
        peindre();
    };
    // Switching mode changes which swatches are shown and which sliders are enabled, so the
    // colours are refreshed before the preview.
    f.check("ChoixTraitement").on.click = [this] {
        if (m_Silence) return;
        mettre_a_jour_donnees(true);
        MettreAJourCouleurs();
        RendreApercu();
        peindre();
    };
    // The grey setting changes the pixels fed to the quantiser, so the palette is rebuilt before
    // the preview is rendered.
    f.check("NiveauxGris").on.click = [this] {
        if (m_Silence) return;
        mettre_a_jour_donnees(true);
        Quantifier();
        RendreApercu();
        peindre();
    };
    f.check("Coller").on.click = [this] {
        if (m_Silence) return;
        mettre_a_jour_donnees(true);
        // With Coller ticked, Ouvrir is disabled and OnOuvrir pastes at once; unticking re-enables
        // Ouvrir and opens the file dialog instead.
        m_Form->button("Ouvrir").set_enabled(m_Coller == 0);
        OnOuvrir();
    };
    for (const char* n : {"Niveau", "NiveauMax", "Rouge", "Vert", "Bleu"}) {
        f.slider(n).on.change = [this] {
            if (m_Silence) return;
            mettre_a_jour_donnees(true);
            RendreApercu();
            peindre();
        };
    }
    f.button("NiveauMoins").on.click = [this] { Pas(false, -1); };
    f.button("NiveauPlus").on.click = [this] { Pas(false, +1); };
    f.button("NiveauMaxMoins").on.click = [this] { Pas(true, -1); };
    f.button("NiveauMaxPlus").on.click = [this] { Pas(true, +1); };
}

void CDlgVectoriser::mettre_a_jour_donnees(bool lire) {
    Form& f = *m_Form;
    // The size in millimetres, exchanged as the gear dialog's fields are: a box that holds no
    // number says so, keeps the member as it was, and shows it again.
    const std::vector<mervelt::dialogue::Liaison> tailles = {{"X", &m_X}, {"Y", &m_Y}};
    if (lire) {
        if (!mervelt::dialogue::echanger(f, tailles, true))
            sans_evenements([&] { mervelt::dialogue::echanger(f, tailles, false); });
        // Check values are stored as read, so a value of 2 stays 2, and Case keeps it when the
        // value is shown again.
        auto coche = [&](const char* n) { return static_cast<int32_t>(f.check(n).value()); };
        m_ConserverProportions = coche("ConserverProportions");
        m_Traits = coche("Traits");
        m_ChoixTraitement = coche("ChoixTraitement");
        m_NiveauxGris = coche("NiveauxGris");
        m_Coller = coche("Coller");
        m_Niveau = f.slider("Niveau").value();
        m_NiveauMax = f.slider("NiveauMax").value();
        m_Rouge = f.slider("Rouge").value();
        m_Vert = f.slider("Vert").value();
        m_Bleu = f.slider("Bleu").value();
        return;
    }
    sans_evenements([&] {
        mervelt::dialogue::echanger(f, tailles, false);
        f.check("ConserverProportions").set_value(Case(m_ConserverProportions));
        f.check("Traits").set_value(Case(m_Traits));
        f.check("ChoixTraitement").set_value(Case(m_ChoixTraitement));
        f.check("NiveauxGris").set_value(Case(m_NiveauxGris));
        f.check("Coller").set_value(Case(m_Coller));
        // While m_Dimensions is empty, before any image has been loaded, the label shows its
        // placeholder caption.
        f.label("Dimensions").set_caption(m_Dimensions.empty() ? "Dimensions" : m_Dimensions);
        f.slider("Niveau").set_value(Curseur(m_Niveau));
        f.slider("NiveauMax").set_value(Curseur(m_NiveauMax));
        f.slider("Rouge").set_value(Curseur(m_Rouge));
        f.slider("Vert").set_value(Curseur(m_Vert));
        f.slider("Bleu").set_value(Curseur(m_Bleu));
    });
}

int CDlgVectoriser::do_modal() {
    // Starts from IDCANCEL, so closing the dialog any way other than through Vectoriser reports a
    // cancel; only the Vectoriser handler sets IDOK.
    m_Resultat = IDCANCEL;
    m_Form->show_modal();
    return m_Resultat;
}

void CDlgVectoriser::OnOuvrir() {
    if (m_Coller) {
        std::optional<QImage> image;
        // A missing callback, no image or an image without pixels leaves the current image
        // unchanged.
        if (m_PressePapiers) suite::step([&] { image = m_PressePapiers(); });
        if (image && !image->isNull()) {
            m_Image = *image;
            m_Apercu = *image;
        }
    } else {
        FileDialogRequest r;
        r.filter = kFiltre;
        r.flags = kOfnFichierDoitExister;
        const std::optional<FileDialogAnswer> choix = dialogs().file_dialog(r);
        // A cancelled dialog or an empty name keeps the previous image and path.
        if (choix && !choix->file_name.empty()) {
            m_CheminImage = choix->file_name;
            // An unreadable file leaves an image without pixels.
            m_Image = lire_image(m_CheminImage);
            m_Apercu = m_Image;
        }
    }
    // This runs whenever an image is held, even when the paste or open just failed. X is then
    // reset to m_XInitial and Y to the image's ratio.
    if (!m_Image.isNull()) {
        const int w = m_Image.width(), h = m_Image.height();
        m_LargeurApercu = w;
        m_HauteurApercu = h;
        m_X = m_XInitial;
        // For example, a 640 x 480 image with X = 100 gives Y = 480 / 6.4 = 75.
        m_Y = static_cast<float>(h) / (static_cast<float>(w) / m_X);
        // The preview is fitted inside kApercuMax on both sides. The width is capped first and the
        // height scaled with it; if the height still exceeds the cap, the width is scaled down.
        // With a cap of 300, a 600 x 900 image first becomes 300 x 450, then 200 x 300.
        if (w > kApercuMax) {
            m_LargeurApercu = kApercuMax;
            m_HauteurApercu =
                tronquer(static_cast<float>(h) / (static_cast<float>(w) / kApercuMax));
        }
        if (m_HauteurApercu > kApercuMax) {
            m_LargeurApercu = tronquer(static_cast<float>(m_LargeurApercu) /
                                       (static_cast<float>(m_HauteurApercu) / kApercuMax));
            m_HauteurApercu = kApercuMax;
        }
        char texte[48];
        // The caption shows the source size in pixels, not the preview size.
        std::snprintf(texte, sizeof texte, "%d x %d ", w, h);
        m_Dimensions = texte;
        // Quantifier must run before RendreApercu, because the preview maps pixels onto the
        // palette it builds.
        Quantifier();
        RendreApercu();
    }
    // The controls are refreshed and the frame repainted every time, even when no image was
    // obtained.
    mettre_a_jour_donnees(false);
    peindre();
}

void CDlgVectoriser::Quantifier() {
    if (m_Image.isNull()) return;
    // Converted to packed 8-bit R, G, B so that each scan line can be indexed with 3 * x.
    const QImage pixels = m_Image.convertToFormat(QImage::Format_RGB888);
    if (pixels.isNull()) return;
    m_Quantificateur = std::make_unique<CQuantificateurOctree>();
    const int w = pixels.width(), h = pixels.height();
    std::vector<uint8_t> tampon;
    // Pixels go into one contiguous buffer in B, G, R order, without the QImage's scan-line
    // padding. In grey mode all three channels take their truncated average: (10, 20, 31) gives
    // 20.
    tampon.reserve(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        const uchar* l = pixels.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            uint8_t R = l[3 * x], G = l[3 * x + 1], B = l[3 * x + 2];
            if (m_NiveauxGris == 1) R = G = B = static_cast<uint8_t>((R + G + B) / 3);
            tampon.push_back(B);
            tampon.push_back(G);
            tampon.push_back(R);
        }
    }
    const std::vector<uint8_t>& palette =
        m_Quantificateur->Quantifier(tampon.data(), static_cast<int64_t>(tampon.size()));
    // At most 16 colours of three bytes each are kept, one per swatch. m_Palette is zeroed first,
    // so entries from an earlier, larger palette do not remain.
    m_NombreCouleurs = std::min<int32_t>(static_cast<int32_t>(palette.size() / 3), 16);
    std::fill(std::begin(m_Palette), std::end(m_Palette), 0);
    std::copy(palette.begin(), palette.begin() + 3 * m_NombreCouleurs, m_Palette);
    MettreAJourCouleurs();
}

void CDlgVectoriser::MettreAJourCouleurs() {
    Form& f = *m_Form;
    // In contrast mode no swatch is shown (c = 0); otherwise the first m_NombreCouleurs swatches
    // are shown.
    const int32_t c = m_ChoixTraitement ? 0 : m_NombreCouleurs;
    sans_evenements([&] {
        for (int i = 0; i < 16; ++i) {
            const bool visible = i < c;
            // The first palette byte lands in the low 8 bits, the second in bits 8 to 15 and the
            // third in bits 16 to 23.
            if (visible)
                m_Couleurs[i].definir(m_Palette[3 * i] | (m_Palette[3 * i + 1] << 8) |
                                      (m_Palette[3 * i + 2] << 16));
            f.label("Couleur", i).set_visible(visible);
            f.check("Selection", i).set_visible(visible);
        }
        // The five sliders and the four step buttons are enabled only in contrast mode.
        const bool contraste = m_ChoixTraitement != 0;
        for (const char* n : {"Niveau", "NiveauMax", "Rouge", "Vert", "Bleu"})
            f.slider(n).set_enabled(contraste);
        for (const char* n : {"NiveauMoins", "NiveauPlus", "NiveauMaxMoins", "NiveauMaxPlus"})
            f.button(n).set_enabled(contraste);
    });
    peindre();
}

void CDlgVectoriser::RendreApercu() {
    if (m_Image.isNull()) return;
    // The preview keeps the source's full size; peindre scales it into the preview rectangle.
    const QImage source = m_Image.convertToFormat(QImage::Format_RGB888);
    QImage apercu(source.size(), QImage::Format_RGB888);
    if (source.isNull() || apercu.isNull()) return;
    SelectionPixels s;
    // SelectionPixels receives a copy of the current mode, levels, palette, selection flags and
    // channel factors.
    s.contraste = m_ChoixTraitement != 0;
    s.gris = m_NiveauxGris == 1;
    s.min = m_Niveau;
    s.max = m_NiveauMax;
    s.nombreCouleurs = m_NombreCouleurs;
    std::copy(std::begin(m_Palette), std::end(m_Palette), s.palette);
    std::copy(std::begin(m_Selection), std::end(m_Selection), s.selection);
    s.facteurR = m_Rouge;
    s.facteurV = m_Vert;
    s.facteurB = m_Bleu;
    auto f = [](int32_t v) { return std::clamp(v, 0, 1000); };
    for (int y = 0; y < source.height(); ++y) {
        const uchar* l = source.constScanLine(y);
        uchar* o = apercu.scanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            const uchar R = l[3 * x], G = l[3 * x + 1], B = l[3 * x + 2];
            uchar r = 0, g = 0, b = 0;
            if (s.contraste) {
                // In contrast mode a selected pixel is painted black and every other pixel white.
                r = g = b = s.selectionne(R, G, B) ? 0 : 255;
            } else {
                // Otherwise each channel is scaled by its slider in thousandths; a red of 200 with
                // Rouge at 500 gives 100. The nearest palette entry is then used, drawn in red
                // where its box is ticked. A negative index leaves the pixel black.
                int32_t cb = B * f(m_Bleu) / 1000, cg = G * f(m_Vert) / 1000,
                        cr = R * f(m_Rouge) / 1000;
                if (s.gris) cr = cg = cb = (cr + cg + cb) / 3;
                const int32_t i = s.plus_proche(cr, cg, cb);
                if (i >= 0 && m_Selection[i]) {
                    r = 255;
                } else if (i >= 0) {
                    r = m_Palette[3 * i];
                    g = m_Palette[3 * i + 1];
                    b = m_Palette[3 * i + 2];
                }
            }
            o[3 * x] = r;
            o[3 * x + 1] = g;
            o[3 * x + 2] = b;
        }
    }
    m_Apercu = apercu;
}

void CDlgVectoriser::peindre() {
    suite::step([&] {
        // The frame is redrawn from scratch each time: a kCadreCote square is filled light grey,
        // and the preview is drawn at its offset inside the frame, scaled to m_LargeurApercu x
        // m_HauteurApercu.
        QImage zone(kCadreCote, kCadreCote, QImage::Format_RGB32);
        zone.fill(QColor(240, 240, 240));
        QPainter p(&zone);
        if (!m_Apercu.isNull() && m_LargeurApercu > 0 && m_HauteurApercu > 0)
            p.drawImage(
                QRect(kApercuX - kCadreX, kApercuY - kCadreY, m_LargeurApercu, m_HauteurApercu),
                m_Apercu);
        // A sunken frame: shadow on the top and left, highlight on the bottom and right.
        p.setPen(QColor(160, 160, 160));
        p.drawLine(0, 0, kCadreCote - 1, 0);
        p.drawLine(0, 0, 0, kCadreCote - 1);
        p.setPen(QColor(255, 255, 255));
        p.drawLine(0, kCadreCote - 1, kCadreCote - 1, kCadreCote - 1);
        p.drawLine(kCadreCote - 1, 0, kCadreCote - 1, kCadreCote - 1);
        p.end();
        m_Form->picture("Apercu").set_picture(zone);
    });
}

// Steps a contrast level to the previous or next multiple of 100 within 0..1000. Down from 350
// gives 300, down from 300 gives 200, and down from 0 stays 0. Up from 350 gives 400, and up from
// 1000 stays 1000.
void CDlgVectoriser::Pas(bool maximum, int sens) {
    mettre_a_jour_donnees(true);
    int32_t& v = maximum ? m_NiveauMax : m_Niveau;
    if (sens < 0) {
        const int32_t bas = v / 100 * 100;
        v = (bas == v && v > 0) ? v - 100 : bas;
    } else {
        v = std::min((v / 100 + 1) * 100, 1000);
    }
    RendreApercu();
    peindre();
    // The members go back to the controls last and silenced, so the slider change handlers do not
    // run again.
    mettre_a_jour_donnees(false);
}
