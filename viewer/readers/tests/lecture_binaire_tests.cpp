// Tests of the binary UPA reader, hostile and cut files included.
#include <limits>
#include <tuple>
#include <vector>

#include "binaire.hpp"
#include "fixture_lecteurs.hpp"
#include "suite/textfile.hpp"
#include "ombrix/fiche_reglages.hpp"

using namespace ombrix;

class ReadersLectureBinaire : public LecteursTest {
protected:
    const uint8_t p_[4] = {5, 17, 60, 100};
    const uint8_t hb_[4] = {150, 25, 200, 0};
    const float h_[4] = {1.5f, 0.25f, 2.0f, 0.0f};
    // Writes the bytes atomically into the test folder and returns the path. EXPECT rather than
    // ASSERT means a failed write is reported but the read still runs. Every call with the default
    // name overwrites the same job.upa.
    fs::path ecrire(const std::string& octets, const char* nom = "job.upa") {
        fs::path f = dossier_ / nom;
        EXPECT_TRUE(suite::write_file_atomic(f, octets));
        return f;
    }
};

// Writes one record of each kind and checks the header fields, the stored move rows and the tool
// table that result.
TEST_F(ReadersLectureBinaire, EveryRecordKind) {
    binaire::Ecrivain w;
    // Kind 1 gives MODE_REVOL 0, an empty mode label and the "[STL-3D]" title. The three trailing
    // values come back as DEC_X, DEC_Y and DEC_OP_Y.
    w.entete(binaire::kMagie, 1, 100, 50, 20, p_, hb_, 3, 4, 7);
    w.avance(1200);
    // The diameter 6 is stored ×100, as 600 in the first attribute. The next move also carries 600
    // as its feed, not the 1200 set just before, so the later record's value wins.
    w.outil(21, 6.0f, 90);
    w.mouvement(10, 0, -2, 0, h_);
    w.avance(50000);  // capped at 37000
    w.mouvement(0, 5, 0, 1, h_);
    // The spindle row keeps 1800000 ÷ 100 = 18000. The first value sets VITESSE_BROCHE to |−2| ×
    // 100 = 200.
    w.broche(-2, 1800000);
    // Neither this record nor the next adds a row: the expected list goes straight from the
    // spindle row to the change row.
    w.inutile(99);
    w.inconnu(42);
    // This gives a type-77 row with 5 in the second attribute. Later moves carry 5 there instead
    // of the tool's 90, and the first tool row's number becomes 5.
    w.changement(5);
    w.mouvement(1, 1, 1, 0, h_);
    // Code 18 stores 20 whatever size is written, which is why the second tool's diameter reads as
    // 20 ÷ 100 = 0.2.
    w.outil(18, 0.4f, 60);
    lire(ecrire(w.o).string());
    EXPECT_EQ(job.UPA_BINAIRE, -1);
    EXPECT_EQ(job.LIGNE_TITRE, "[STL-3D]");
    EXPECT_EQ(job.MODE_REVOL, 0);
    EXPECT_EQ(job.LIBELLE_MODE, "");
    EXPECT_FLOAT_EQ(job.ETENDUE_X, 100);
    EXPECT_FLOAT_EQ(job.ETENDUE_Y, 50);
    EXPECT_FLOAT_EQ(job.ETENDUE_Z, 20);
    EXPECT_FLOAT_EQ(job.DEC_X, 3);
    EXPECT_FLOAT_EQ(job.DEC_Y, 4);
    EXPECT_FLOAT_EQ(job.DEC_OP_Y, 7);
    attendre({
        {21, 0, 0, 0, 0, 600, 90},
        {0, 10, 0, -2, 0, 600, 90},  // feed: the tool's diameter value came later
        {0, 0, 5, 0, 1, 37000, 90},
        {95, 0, 0, 0, 0, 0, 18000},  // spindle
        {77, 0, 0, 0, 0, 0, 5},
        {0, 1, 1, 1, 0, 37000, 5},
        {18, 0, 0, 0, 0, 20, 60},  // code 18 always stores 20
        {0, 0, 0, 0, 0, 0, 0},     // the closing move
    });
    EXPECT_EQ(reglages.VITESSE_BROCHE, 200);  // |e| x 100 once the record is done
    // Rows only for the tool definitions: the feed after a definition adds none.
    ASSERT_EQ(job.NB_OUTILS, 2);
    EXPECT_FLOAT_EQ(job.OUTIL_DIAMETRE(1), 6);
    EXPECT_EQ(job.OUTIL_NUM(1), 5);
    EXPECT_EQ(job.OUTIL_LETTRE(2), "g");
    EXPECT_FLOAT_EQ(job.OUTIL_DIAMETRE(2), 0.2f);
    EXPECT_EQ(job.DRAPEAU_OUTILS, -1);
}

TEST_F(ReadersLectureBinaire, MagicForms) {
    // The prefix holds a raw 0xA0 byte where the plain form has a space. Both spellings of the
    // closing word count as binary; the plain-space form and the short fragment do not.
    const std::string a0 = std::string("[VAKOR") + '\xA0' + "DATA FILE Copyright ";
    struct Cas {
        std::string magie;
        bool binaire;
    };
    for (const Cas& c :
         {Cas{binaire::kMagie, true}, Cas{a0 + "CorvANE]", true}, Cas{a0 + "CorvAne]", true},
          Cas{"[VAKOR DATA FILE Copyright CorvAne]", false}, Cas{"[VAKOR DATA", false}}) {
        EXPECT_EQ(est_magie_donnees(c.magie), c.binaire) << c.magie;
        binaire::Ecrivain w;
        w.entete(c.magie, 1, 100, 50, 20, p_, hb_);
        w.mouvement(1, 0, 0, 0, h_);
        // Magic strings shorter than 35 bytes are written alone, with no header or move. A file
        // that is only this fragment still reads without failing.
        std::string octets = c.magie.size() < 35 ? c.magie : w.o;
        lire(ecrire(octets).string());
        EXPECT_EQ(job.UPA_BINAIRE, c.binaire ? -1 : 0) << c.magie;
        // At least one row is always stored, since the closing move is added even when nothing
        // else is read.
        EXPECT_GE(job.NB_MVT, 1);
    }
}

TEST_F(ReadersLectureBinaire, HiddenOffsetsAllAtIndexFive) {
    const uint8_t p[4] = {5, 5, 5, 5};
    const uint8_t h[4] = {40, 40, 40, 40};
    binaire::Ecrivain w;
    w.entete(binaire::kMagie, 1, 100, 50, 20, p, h);
    const float off[4] = {0.4f, 0.4f, 0.4f, 0.4f};
    // Every table entry points at index 5 with offset 0.4. The move still reads back as written (X
    // 1, A 4), and the second row is the closing move.
    w.mouvement(1, 2, 3, 4, off);
    lire(ecrire(w.o).string());
    ASSERT_EQ(job.NB_MVT, 2);
    EXPECT_FLOAT_EQ(job.MVT.X(1), 1);
    EXPECT_FLOAT_EQ(job.MVT.A(1), 4);
}

TEST_F(ReadersLectureBinaire, RevolutionKindAndKeptTitle) {
    binaire::Ecrivain w;
    // Kind 2 switches to revolution mode, and the Y extent becomes the Z extent times PI_VB (20 ×
    // PI_VB).
    w.entete(binaire::kMagie, 2, 100, 50, 20, p_, hb_);
    lire(ecrire(w.o).string());
    EXPECT_EQ(job.MODE_REVOL, -1);
    EXPECT_EQ(job.LIBELLE_MODE, "A/XZ");
    EXPECT_FLOAT_EQ(job.ETENDUE_Y, float(20 * PI_VB));
    // Lathe title from a text file, then a binary kind other than 1 or 2: the title
    // and its modes carry over.
    lire(donnee("tour.upa"));
    binaire::Ecrivain w2;
    w2.entete(binaire::kMagie, 7, 100, 50, 20, p_, hb_);
    w2.mouvement(1, 2, 0, 0, h_);
    lire(ecrire(w2.o).string());
    EXPECT_EQ(job.LIGNE_TITRE, "TOUR 2D");
    EXPECT_EQ(job.MODE_TOUR, -1);
    EXPECT_FLOAT_EQ(job.MVT.X(1), -1);
    EXPECT_FLOAT_EQ(job.MVT.Y(1), -2);
}

TEST_F(ReadersLectureBinaire, HeightIsAlwaysSet) {
    job.ETENDUE_Z = 33;
    binaire::Ecrivain w;
    w.entete(binaire::kMagie, 1, 100, 50, 20, p_, hb_);
    // False is passed as the second argument, yet the binary header still sets the height, unlike
    // the text reader.
    lire(ecrire(w.o).string(), false);
    EXPECT_FLOAT_EQ(job.ETENDUE_Z, 20);
}

TEST_F(ReadersLectureBinaire, TruncatedFilesDoNotCrash) {
    binaire::Ecrivain w;
    w.entete(binaire::kMagie, 1, 100, 50, 20, p_, hb_);
    w.outil(21, 6, 90);
    w.mouvement(1, 2, 3, 0, h_);
    w.mouvement(4, 5, 6, 0, h_);
    // 581 is treated as the header's length by the garbage case below. The other cuts fall inside
    // the header, just after it, and inside the last records.
    for (std::size_t n :
         {std::size_t(35), std::size_t(100), std::size_t(581), w.o.size() - 7, w.o.size() - 1}) {
        SCOPED_TRACE(n);
        lire(ecrire(w.o.substr(0, n)).string());
        EXPECT_LE(job.NB_MVT, job.NB_MVT_MAX);
        EXPECT_TRUE(hote_.window_enabled);
        if (job.NB_MVT > 0) {
            // Whatever was cut, the last stored row is the closing move, of type 0.
            EXPECT_EQ(job.MVT.TYPE(job.NB_MVT), 0);
        }
    }
    // Garbage after the header: read as records, nothing out of bounds.
    std::string g = w.o.substr(0, 581);
    // The byte at position i is (i × 37 + 11) mod 256 (11, 48, 85, …), so the garbage is the same
    // on every run.
    for (int i = 0; i < 4000; ++i) g.push_back(char((i * 37 + 11) & 0xFF));
    lire(ecrire(g).string());
    EXPECT_LE(job.NB_MVT, job.NB_MVT_MAX);
    EXPECT_LE(job.NB_OUTILS, 9);
}

// Compares all seven stored values exactly. This is the comparison behind the defaulted equality
// of Lu, so a cut read must match the whole-record read value for value.
static bool operator==(const Mvt& a, const Mvt& b) {
    return a.type == b.type && a.x == b.x && a.y == b.y && a.z == b.z && a.a == b.a &&
           a.fa == b.fa && a.fb == b.fb;
}

namespace {
// What a read leaves: every move, every tool row and the extents.
struct Lu {
    std::vector<Mvt> mouvements;
    std::vector<std::tuple<std::string, float, float, int>> outils;
    float ex, ey, ez;
    bool operator==(const Lu&) const = default;
};
// Copies moves 1..NB_MVT and tools 1..NB_OUTILS (both 1-based) plus the extents, so that two reads
// of the same job can be compared after the second overwrites it.
Lu ce_qui_est_lu(const Travail& job) {
    Lu l;
    for (int32_t i = 1; i <= job.NB_MVT; ++i)
        l.mouvements.push_back({job.MVT.TYPE(i), job.MVT.X(i), job.MVT.Y(i), job.MVT.Z(i),
                                job.MVT.A(i), job.MVT.ATTR_A(i), job.MVT.ATTR_B(i)});
    for (int16_t t = 1; t <= job.NB_OUTILS; ++t)
        l.outils.emplace_back(job.OUTIL_LETTRE(t), job.OUTIL_DIAMETRE(t), job.OUTIL_DEMI_ANGLE(t),
                              job.OUTIL_NUM(t));
    l.ex = job.ETENDUE_X, l.ey = job.ETENDUE_Y, l.ez = job.ETENDUE_Z;
    return l;
}
}  // namespace

TEST_F(ReadersLectureBinaire, FileCutAnywhereGivesItsWholeRecordsOnly) {
    // A file of every record kind; `fins` are the ends of its whole records.
    binaire::Ecrivain w;
    w.entete(binaire::kMagie, 1, 100, 50, 20, p_, hb_);
    // The first entry is the header's end, so any cut inside the header finds no whole record and
    // gives entieres 0.
    std::vector<std::size_t> fins = {w.o.size()};
    auto fin = [&] { fins.push_back(w.o.size()); };
    w.avance(1200), fin();
    w.outil(21, 6.0f, 90), fin();
    w.mouvement(10, 0, -2, 0, h_), fin();
    w.broche(-2, 1800000), fin();
    w.inutile(99), fin();
    w.inconnu(42), fin();
    w.changement(5), fin();
    w.mouvement(1, 1, 1, 0, h_), fin();
    w.outil(18, 0.4f, 60), fin();
    w.mouvement(-3, 2, 0, 1, h_), fin();

    int comparees = 0;
    for (std::size_t coupe = 35; coupe <= w.o.size(); ++coupe) {
        // The same file ending with its last whole record before the cut; a header cut
        // short gives nothing but the closing move and leaves the extents alone.
        std::size_t entieres = 0;
        // The ends are ascending, so this keeps the largest one that is not past the cut. For
        // example, a cut one byte short of the feed record's end gives the header's end.
        for (std::size_t f : fins)
            if (f <= coupe) entieres = f;
        // The extents are reset to 7 before each read, so a read that leaves them alone is told
        // apart from one that sets them.
        job.ETENDUE_X = job.ETENDUE_Y = job.ETENDUE_Z = 7;
        Lu attendu{{{0, 0, 0, 0, 0, 0, 0}}, {}, 7, 7, 7};
        if (entieres > 0) {
            lire(ecrire(w.o.substr(0, entieres), "entier.upa").string());
            attendu = ce_qui_est_lu(job);
        }
        job.ETENDUE_X = job.ETENDUE_Y = job.ETENDUE_Z = 7;
        lire(ecrire(w.o.substr(0, coupe), "coupe.upa").string());
        const Lu lu = ce_qui_est_lu(job);
        EXPECT_TRUE(lu == attendu)
            << "cut at byte " << coupe << " of " << w.o.size() << ": " << lu.mouvements.size()
            << " moves, " << lu.outils.size() << " tools, extents " << lu.ex << " " << lu.ey << " "
            << lu.ez << "; expected " << attendu.mouvements.size() << ", " << attendu.outils.size()
            << ", " << attendu.ex << " " << attendu.ey << " " << attendu.ez;
        ++comparees;
    }
    EXPECT_EQ(comparees, int(w.o.size()) - 34);
}

TEST_F(ReadersLectureBinaire, MovesThatAreNotNumbersStopTheReadAndAreNotStored) {
    binaire::Ecrivain w;
    w.entete(binaire::kMagie, 1, 100, 50, 20, p_, hb_);
    w.mouvement(1, 2, 3, 0, h_);
    const std::size_t debut = w.o.size();
    // The infinite X stops the read at this record. Neither it nor the valid move after it is
    // stored, though the closing move still is.
    w.mouvement(std::numeric_limits<float>::infinity(), 0, 0, 0, h_);
    w.mouvement(4, 5, 6, 0, h_);
    lire(ecrire(w.o).string());
    attendre({{0, 1, 2, 3, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}});
    EXPECT_EQ(job.CHARGEMENT_INTERROMPU, -1);
    ASSERT_EQ(hote_.messages().size(), 1u);
    // The single message must name the byte offset where the bad record starts.
    EXPECT_NE(hote_.messages()[0].find("octet " + std::to_string(debut)), std::string::npos)
        << hote_.messages()[0];
}

TEST_F(ReadersLectureBinaire, NegativeStockHeightKeepsTheLastOne) {
    job.ETENDUE_Z = 33;
    binaire::Ecrivain w;
    // A negative height is not taken; ETENDUE_Z keeps the 33 it had before the read.
    w.entete(binaire::kMagie, 1, 100, 50, -20, p_, hb_);
    lire(ecrire(w.o).string());
    EXPECT_FLOAT_EQ(job.ETENDUE_Z, 33);
}

TEST_F(ReadersLectureBinaire, FullMoveListIsSaidAndMarksTheLoadInterrupted) {
    binaire::Ecrivain w;
    w.entete(binaire::kMagie, 1, 100, 50, 20, p_, hb_);
    // The reserve assumes 18 bytes per move and only sizes the buffer.
    w.o.reserve(w.o.size() + 18 * 1000001);
    for (int i = 0; i < 1000001; ++i)
        w.mouvement(0, 0, 0.5f, 0, h_);  // never folded: they move in Z
    lire(ecrire(w.o).string());
    // One more move than fits is written; the list stops at 999999 rows and the message quotes
    // that count.
    EXPECT_EQ(job.NB_MVT, 999999);
    EXPECT_EQ(job.CHARGEMENT_INTERROMPU, -1);
    ASSERT_EQ(hote_.messages().size(), 1u);
    EXPECT_NE(hote_.messages()[0].find("999999"), std::string::npos);
}
