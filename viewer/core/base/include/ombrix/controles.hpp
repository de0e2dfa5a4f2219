// The values of the settings windows' controls as code outside those windows reads them,
// from the source it is handed: the window's models (the settings record's fields), or a
// plain store in tests.
#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace ombrix::controles {

// Forms: "config" (settings dialog), "BRUT" (stock dialog), "lptav" (parallel-port
// dialog), "PRES" (main window). Index -1 is a control that is not in an array.
class Source {
public:
    virtual ~Source() = default;
    // Text of a text box, combo box or caption.
    virtual std::string texte(std::string_view form, std::string_view ctrl, int index) = 0;
    // Value of a check box, option button (-1/0), list index, slider, colour.
    virtual double valeur(std::string_view form, std::string_view ctrl, int index) = 0;
    virtual void set_texte(std::string_view form, std::string_view ctrl, int index,
                           const std::string& v) = 0;
    virtual void set_valeur(std::string_view form, std::string_view ctrl, int index, double v) = 0;
};

// A plain store, for a caller with no settings windows (a console tool): unknown controls
// read as "" and 0.
class Memoire : public Source {
public:
    Memoire();
    std::string texte(std::string_view form, std::string_view ctrl, int index) override;
    double valeur(std::string_view form, std::string_view ctrl, int index) override;
    void set_texte(std::string_view form, std::string_view ctrl, int index,
                   const std::string& v) override;
    void set_valeur(std::string_view form, std::string_view ctrl, int index, double v) override;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

inline std::string texte(Source& s, std::string_view form, std::string_view ctrl, int index = -1) {
    return s.texte(form, ctrl, index);
}
inline double valeur(Source& s, std::string_view form, std::string_view ctrl, int index = -1) {
    return s.valeur(form, ctrl, index);
}
inline bool coche(Source& s, std::string_view form, std::string_view ctrl, int index = -1) {
    return s.valeur(form, ctrl, index) != 0;
}

// The reads the viewer makes most often.
inline bool config_opt(Source& s, int k) { return coche(s, "config", "OPT", k); }
inline std::string config_param(Source& s, int k) { return texte(s, "config", "param", k); }
inline std::string brut_param(Source& s, int k) { return texte(s, "BRUT", "param", k); }
inline std::string interface_param(Source& s, int k) { return texte(s, "lptav", "param", k); }

}  // namespace ombrix::controles

namespace ombrix {

// The clearance a job's moves take: its height, and the approach a plunge makes below
// it (the distance above the cut it slows down at, and the feed it goes on with).
struct Degagement {
    float z = 0;
    float approche_dz = 0;
    float approche_v = 0;
};

// The drawing scales a machining file's coordinates are read at.
struct Echelles {
    float x = 1, y = 1, z = 1;
    float aux = 1;  // the fourth axis
};

// What the settings decide for the read of a job, taken once before the read starts:
// the readers do not look the settings up themselves. The defaults are the settings' own
// at start.
struct OptionsLecture {
    bool laser = false;       // config OPT(26): engraving titles are laser work
    bool z_plus = false;      // config OPT(8) and OPT(30): engraving rises at the Z+ speed
    double decalage_sym = 0;  // config param(67): Y shift of a stock centred by SYM
    // A reload that keeps the window's revolution mode, whatever the header says:
    // 1 revolution, 2 none, 0 the header decides.
    int16_t forcage_revol = 0;
    Echelles echelles;
    // The clearance until the read has the settings compute the job's own.
    Degagement degagement;
    int32_t vitesse_z_plus = 0;  // the feed an engraving rises at (z_plus)
    float vitesse_limite = 10;   // the lowest feed of a binary file's moves
    bool rotation = false;       // the job is turned by 90 degrees
    bool compas = false;         // config OPT(51): a polar machine's moves as a compass reads them
};

}  // namespace ombrix
