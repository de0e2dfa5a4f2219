// The values of the settings windows' controls as code outside those windows reads
// them. The settings record binds a source backed by the real control models; until
// then (and in tests) a plain in-memory store answers.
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

// The in-memory store: unknown controls read as "" and 0.
class Memoire : public Source {
public:
    Memoire();
    std::string texte(std::string_view form, std::string_view ctrl, int index) override;
    double valeur(std::string_view form, std::string_view ctrl, int index) override;
    void set_texte(std::string_view form, std::string_view ctrl, int index,
                   const std::string& v) override;
    void set_valeur(std::string_view form, std::string_view ctrl, int index, double v) override;
    void vider();

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

Source& source();
// Installs a source (not owned); nullptr goes back to the built-in memory store.
void set_source(Source* s);
// The built-in memory store (tests fill and empty it).
Memoire& memoire();

inline std::string texte(std::string_view form, std::string_view ctrl, int index = -1) {
    return source().texte(form, ctrl, index);
}
inline double valeur(std::string_view form, std::string_view ctrl, int index = -1) {
    return source().valeur(form, ctrl, index);
}
inline bool coche(std::string_view form, std::string_view ctrl, int index = -1) {
    return valeur(form, ctrl, index) != 0;
}

// The reads the viewer makes most often.
inline bool config_opt(int k) { return coche("config", "OPT", k); }
inline std::string config_param(int k) { return texte("config", "param", k); }
inline std::string brut_param(int k) { return texte("BRUT", "param", k); }
inline std::string interface_param(int k) { return texte("lptav", "param", k); }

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
// The options as the settings stand now; an option whose control is missing is off.
OptionsLecture options_lecture();

}  // namespace ombrix

namespace ombrix::controles {}  // namespace ombrix::controles
