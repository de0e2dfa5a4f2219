/*
 * Tests the format readers of CVakorViewerExt. Each test builds a file, either a fixture or bytes
 * made in place and saved with Ecrire, hands it to one Read* method through the Objet fixture, and
 * checks the points left in PointsVignette through Points. SetUp installs the built-in UPA code
 * before every test, so fields scrambled by Brouiller decode with the same constant, mask and
 * multiplier. pousser and the local lambdas lay out binary headers and records byte by byte in
 * host order. The last test goes through Extraire and checks that a refused read gives E_FAIL and
 * no bitmap, while the same file with an honest count gives S_OK.
 */
#include <algorithm>
#include <array>
#include <cstring>

#include "aide.hpp"
#include "suite/upa_code.hpp"

using namespace vakor;
using namespace vakor_test;

namespace {

// A scrambled 12-character field holding v, by the built-in code.
std::string Brouiller(int32_t v) {
    // This is the same code SetUp installs, so the reader undoes exactly what this function
    // builds.
    const suite::UpaCode c = suite::upa_code_builtin();
    // The sign is dropped here and carried by the field's last character instead. For v = -34, x
    // is 34 plus the constant.
    const int64_t x = std::abs(int64_t(v)) + c.constant;
    // Only the low 32 bits are XORed with the mask. The result is widened back to 64 bits, so d is
    // never negative.
    const int64_t d = int64_t(static_cast<uint32_t>(x) ^ c.mask);
    // The key is the field's leading digit and also scales the multiplier that is added to d.
    const int key = 3;
    char champ[16];
    // The layout is the key digit, a blank, the sum zero-padded to nine digits, then '-' or ' '.
    // That makes 12 characters while the sum has at most nine digits. The 16-byte buffer leaves
    // room for the terminator, and snprintf truncates anything longer.
    std::snprintf(champ, sizeof champ, "%d %09lld%c", key,
                  static_cast<long long>(d + key * int64_t(c.multiplier)), v < 0 ? '-' : ' ');
    return champ;
}

// Appends the raw object bytes of v in host byte order. It builds the binary counts, floats and
// record headers below.
template <class T>
void pousser(std::string& s, T v) {
    s.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Every test shares one Objet, so each read runs on a reader that earlier reads in the same test
// have already used.
class VakorLecteurs : public ::testing::Test {
protected:
    void SetUp() override {
        // This resets the process-wide code, so a setting left by another test cannot change how
        // scrambled fields decode here.
        suite::set_upa_code(suite::upa_code_builtin());
        // Restarts the reader's time budget from now, before any read in the test.
        o->Budget.Debut = Tick();
    }
    // Objet gives the reader through -> and through its member o; the table's function pointers
    // take the latter by reference.
    Objet o;
};

}  // namespace

// Every fixture: the reader that its name picks, the points it gives.
TEST_F(VakorLecteurs, EachFixtureKindReadsItsShape) {
    // One row per fixture: the file, the reader that reads it, the expected point count and the
    // expected last point.
    struct Cas {
        const char* nom;
        // Captureless lambdas convert to this plain function pointer, which also lets ReadGrv's
        // two extra flags be fixed at false.
        bool (*lire)(CVakorViewerExt&, const std::string&);
        // A count of -1 means only the read's success is checked; the DXF row uses it.
        int32_t points;
        P dernier;
    };
    using O = CVakorViewerExt;
    const Cas cas[] = {
        {"square.ilo",
         [](O& o, const std::string& c) { return o.ReadIlo(c); },
         8,
         {0, 0, 0, false}},
        {"square.grv",
         [](O& o, const std::string& c) { return o.ReadGrv(c, false, false); },
         8,
         {0, 0, 0, false}},
        {"square.vc3",
         [](O& o, const std::string& c) { return o.ReadVc3(c); },
         8,
         {0, 0, 0, false}},
        {"square.tur",
         [](O& o, const std::string& c) { return o.ReadTur(c); },
         8,
         {0.5f, 0.5f, 0, false}},
        {"square.clp",
         [](O& o, const std::string& c) { return o.ReadClp(c); },
         8,
         {0, 0, 0, false}},
        {"square.plt",
         [](O& o, const std::string& c) { return o.ReadPlt(c); },
         5,
         {0, 0, 0, false}},
        {"naca.cor",
         [](O& o, const std::string& c) { return o.ReadProfile(c); },
         5,
         {1, 0, 0, false}},
        {"naca.dat",
         [](O& o, const std::string& c) { return o.ReadProfile(c); },
         5,
         {1, 0, 0, false}},
        {"pyramid.stl",
         [](O& o, const std::string& c) { return o.ReadStl(c); },
         12,
         {5, 5, 8, false}},
        {"pyramid.c3d",
         [](O& o, const std::string& c) { return o.ReadC3d(c); },
         12,
         {5, 5, 8, false}},
        {"pyramid_indexed.c3d",
         [](O& o, const std::string& c) { return o.ReadC3d(c); },
         12,
         {5, 5, 8, false}},
        {"drawing.dxf", [](O& o, const std::string& c) { return o.ReadDxf(c); }, -1, {}},
    };
    // The exact counts checked here show that each read leaves only its own points, even though
    // one reader serves every row.
    for (const Cas& c : cas) {
        ASSERT_TRUE(c.lire(*o.o, fixture(c.nom))) << c.nom;
        // Skipped rows still have to read successfully; only their shape goes unchecked.
        if (c.points < 0) continue;
        const auto p = Points(o->PointsVignette);
        ASSERT_EQ(static_cast<int32_t>(p.size()), c.points) << c.nom;
        EXPECT_FLOAT_EQ(p.back().x, c.dernier.x) << c.nom;
        EXPECT_FLOAT_EQ(p.back().y, c.dernier.y) << c.nom;
        EXPECT_FLOAT_EQ(p.back().z, c.dernier.z) << c.nom;
        // Every expected last point has premier false, meaning it continues a run rather than
        // starting one.
        EXPECT_EQ(p.back().premier, c.dernier.premier) << c.nom;
    }
    // The flag starts false, so the check after the call shows that ReadUpa set it for a text
    // file.
    bool texte = false;
    ASSERT_TRUE(o->ReadUpa(fixture("job.upa"), texte));
    EXPECT_TRUE(texte);
    const auto u = Points(o->PointsVignette);
    ASSERT_EQ(u.size(), 7u);  // the origin and six moves
    // Index 2 is the second move after the origin.
    EXPECT_FLOAT_EQ(u[2].x, 50);
    EXPECT_FLOAT_EQ(u[2].z, -1);
    EXPECT_FLOAT_EQ(u[6].z, 0);
}

// Without a "[Programme " line the moves start where Ombrix's reader starts them: after the
// header it reads field by field, a milling header or a lathe one; a header line that looks
// like a move is not drawn.
TEST_F(VakorLecteurs, UpaWithoutProgramLineDrawsTheMovesAfterItsHeader) {
    // A milling header followed by two moves. The expected points fit moves in hundredths added
    // onto the origin: 0,100,0,0 gives (1,0,0), then 0,0,200,-50 adds to reach (1,2,-0.5).
    const std::string fraisage =
        "PIECE\r\nessai\r\n\r\nCXY\r\n12000,8000,2000,0\r\nP.UPA\r\n0\r\n0,500,600,"
        "700\r\n0\r\n0\r\n"
        "0\r\nBR-OFF,1200,3000,0\r\nV2,1200\r\nV4,2500\r\nV5,2600\r\nV6,2700\r\nV7,2800\r\n"
        "V8,2900\r\nV9,3000\r\n-\r\n-\r\n-\r\nx,y\r\nSC,coupe\r\n6\r\n3\r\n900\r\n700\r\n"
        "18000\r\n0\r\n0\r\n0,100,0,0,300,0\r\n0,0,200,-50,300,0\r\n";
    // A lathe header. Its 21 filler lines are followed by two lines and then one move,
    // 0,300,400,... read as (3,4,0).
    std::string tour = "TOUR 2D\r\nT.UPA\r\n12000\r\n3000\r\n";
    // The sixth filler line is shaped like a move. The expected list has no point for it.
    for (int k = 0; k < 21; ++k) tour += k == 5 ? "0,9,9,9\r\n" : "-\r\n";
    tour += "1\r\n-1\r\n0,300,400,0,300,0\r\n";
    struct Cas {
        const char* nom;
        std::string texte;
        std::vector<std::array<float, 3>> points;
    };
    for (const Cas& c : {Cas{"f.upa", fraisage, {{0, 0, 0}, {1, 0, 0}, {1, 2, -0.5f}}},
                         Cas{"t.upa", tour, {{0, 0, 0}, {3, 4, 0}}}}) {
        bool texte = false;
        ASSERT_TRUE(o->ReadUpa(Ecrire(c.nom, c.texte), texte)) << c.nom;
        std::vector<std::array<float, 3>> lus;
        // Comparing coordinate arrays lets EXPECT_EQ print both whole lists when they differ.
        for (const auto& p : Points(o->PointsVignette)) lus.push_back({p.x, p.y, p.z});
        EXPECT_EQ(lus, c.points) << c.nom;
    }
    // The sample job draws its pocket and contour, not a dot.
    bool texte = false;
    // The sample is reached through a path relative to the test data folder.
    ASSERT_TRUE(o->ReadUpa(std::string(SUITE_TESTDATA) + "/../../samples/PIECE.UPA", texte));
    EXPECT_GT(Points(o->PointsVignette).size(), 50u);
}

TEST_F(VakorLecteurs, SegmentFormsPlaceTheirFields) {
    // VC3 records give Y1, Y2, X1, X2.
    ASSERT_TRUE(o->ReadVc3(Ecrire("a.vc3", "\n\n\n\n\n\n1\n10\n20\n1\n2\n0\n0\n0\n")));
    auto p = Points(o->PointsVignette);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].x, 1);
    EXPECT_EQ(p[0].y, 10);
    EXPECT_TRUE(p[0].premier);
    EXPECT_EQ(p[1].x, 2);
    EXPECT_EQ(p[1].y, 20);
    EXPECT_FALSE(p[1].premier);
    // CLP in hundredths.
    ASSERT_TRUE(o->ReadClp(Ecrire("a.clp", "1\r\n100,200,300,400\r\n")));
    p = Points(o->PointsVignette);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_FLOAT_EQ(p[0].x, 1);
    EXPECT_FLOAT_EQ(p[0].y, 2);
    EXPECT_FLOAT_EQ(p[1].x, 3);
    EXPECT_FLOAT_EQ(p[1].y, 4);
    // A negative ILO field moves every following field one character on.
    ASSERT_TRUE(o->ReadIlo(Ecrire(
        "n.ilo",
        "Partie de GRAVURE\r\nx\r\n 1\r\n-001500,002000,-000100,-000200,11001270500110\r\n")));
    p = Points(o->PointsVignette);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_FLOAT_EQ(p[0].x, -1.5f);
    EXPECT_FLOAT_EQ(p[0].y, 2);
    EXPECT_FLOAT_EQ(p[1].x, -0.1f);
    EXPECT_FLOAT_EQ(p[1].y, -0.2f);
    // A TUR file counting no segment: an empty, successful read.
    ASSERT_TRUE(o->ReadTur(Ecrire("vide.tur", "TOUR\n0\n1\n2\n3\n4\n")));
    EXPECT_EQ(o->PointsVignette.Nombre, 0);
}

TEST_F(VakorLecteurs, ScrambledFormsUseTheSuiteDescrambler) {
    auto grv = [](const std::string& ligne3, bool brouille) {
        std::string s = "GRV\n2\n" + ligne3 + "\n4\n5\n6\n1\n";
        for (int32_t v : {12, -34, 56, 78})
            s += (brouille ? Brouiller(v) : std::to_string(v)) + "\n";
        return s + "0\n";
    };
    ASSERT_TRUE(o->ReadGrv(Ecrire("b.grv", grv("v4 brouille", true)), false, false));
    auto p = Points(o->PointsVignette);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].x, 12);
    EXPECT_EQ(p[0].y, -34);
    EXPECT_EQ(p[1].y, 78);
    // The v3 form reads the same values as plain decimal numbers.
    ASSERT_TRUE(o->ReadGrv(Ecrire("c.grv", grv("v3", false)), false, false));
    EXPECT_EQ(Points(o->PointsVignette)[0].y, -34);
    // The same plain numbers under a "v4" line 3 do not decode: their segment is dropped.
    ASSERT_TRUE(o->ReadGrv(Ecrire("d.grv", grv("v4", false)), false, false));
    EXPECT_EQ(o->PointsVignette.Nombre, 0);
    // ILO and CLP "v4" forms.
    std::string ilo = "Partie de GRAVURE v4\n2\n3\n4\n5\n6\n1\n";
    for (int32_t v : {1, 2, 3, 4}) ilo += Brouiller(v) + "\n";
    ASSERT_TRUE(o->ReadIlo(Ecrire("v.ilo", ilo + "0\n")));
    EXPECT_EQ(Points(o->PointsVignette)[1].x, 3);
    // In the CLP v4 form the decoded value 8 is expected as is, unlike the plain CLP form where
    // fields are divided by 100.
    std::string clp = "CLPv4\n1\n";
    for (int32_t v : {5, 6, 7, 8}) clp += Brouiller(v) + "\n";
    ASSERT_TRUE(o->ReadClp(Ecrire("v.clp", clp + "0\n")));
    EXPECT_EQ(Points(o->PointsVignette)[1].y, 8);
    // UPA "v4" moves.
    std::string upa = "[GRV]\nv4\n[Programme X]\n000," + Brouiller(100) + "," + Brouiller(-200) +
                      "," + Brouiller(0) + "\n";
    bool texte = false;
    ASSERT_TRUE(o->ReadUpa(Ecrire("v.upa", upa), texte));
    p = Points(o->PointsVignette);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_FLOAT_EQ(p[1].x, 1);
    EXPECT_FLOAT_EQ(p[1].y, -2);
}

TEST_F(VakorLecteurs, BinaryGrvReadsItsFourArraysWhenTheFileHoldsThem) {
    // The binary layout is a 4-byte prefix, "v5.1", 2 bytes, an int32 count, 4 bytes, then four
    // float arrays of stride n + 201. Segment i's k-th value is at k * pas + i and equals 10 * k +
    // i.
    auto fichier = [](int32_t n, int32_t presents) {
        std::string s = "xxxxv5.1yy";
        pousser(s, n);
        s += "zzzz";
        const int32_t pas = n + 201;
        std::vector<float> t(static_cast<size_t>(4 * pas), 0.0f);
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 4; ++k)
                t[static_cast<size_t>(k * pas + i)] = static_cast<float>(10 * k + i);
        // Writes 3 * pas + presents floats, so the fourth array holds only `presents` values. For
        // n = 2 and presents = 1, pas is 203 and 610 floats are written.
        for (size_t i = 0; i < t.size() - static_cast<size_t>(4 * pas - (3 * pas + presents)); ++i)
            pousser(s, t[i]);
        return s;
    };
    ASSERT_TRUE(o->ReadGrv(Ecrire("b1.grv", fichier(2, 2)), false, false));
    auto p = Points(o->PointsVignette);
    // Two segments give four points. Segment 1 reads 1, 11, 21, 31 from arrays 0 to 3.
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[2].x, 1);
    EXPECT_EQ(p[2].y, 11);
    EXPECT_EQ(p[3].x, 21);
    EXPECT_EQ(p[3].y, 31);
    // Many segments, read a slice of each array at a time: the values stay with their segment.
    ASSERT_TRUE(o->ReadGrv(Ecrire("b3.grv", fichier(20000, 20000)), false, false));
    p = Points(o->PointsVignette);
    ASSERT_EQ(p.size(), 40000u);
    // Checks the first and last segments and indexes on both sides of multiples of 8192. Each
    // value 10 * k + i stays exact as a float.
    for (int i : {0, 8191, 8192, 16384, 19999}) {
        EXPECT_EQ(p[size_t(2 * i)].x, i) << i;
        EXPECT_EQ(p[size_t(2 * i)].y, 10 + i) << i;
        EXPECT_EQ(p[size_t(2 * i + 1)].x, 20 + i) << i;
        EXPECT_EQ(p[size_t(2 * i + 1)].y, 30 + i) << i;
    }
    // The last array cut after its first value: the file cannot hold its count, refused.
    EXPECT_FALSE(o->ReadGrv(Ecrire("b2.grv", fichier(2, 1)), false, false));
    // After a refused read no points remain from the earlier successful read.
    EXPECT_EQ(o->PointsVignette.Nombre, 0);
}

TEST_F(VakorLecteurs, TriangleFilesCheckVersionSizeAndCount) {
    // Pads the magic and version so that the uint32 triangle count fills the header's last four
    // bytes: 13 + 1945 + 4 = 1962.
    const std::string base = std::string("Voduv3I V2.3 ") + std::string(1962 - 13 - 4, '\0');
    std::string v23 = base;
    pousser(v23, uint32_t(3));
    // Nine floats make three vertices, one triangle, matching the count of 3 read as a number of
    // vertices.
    for (float f : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 2.f}) pousser(v23, f);
    ASSERT_TRUE(o->ReadC3d(Ecrire("v23.c3d", v23)));  // the V2.2 header length
    EXPECT_EQ(o->PointsVignette.Nombre, 3);
    std::string v34 = v23;
    // Overwrites only the version text at offset 8, so the file differs from v23 in its version
    // alone.
    v34.replace(8, 5, "V3.4 ");
    EXPECT_FALSE(o->ReadC3d(Ecrire("v34.c3d", v34)));
    // A single byte beyond the expected size is enough for the read to be refused.
    EXPECT_FALSE(o->ReadC3d(Ecrire("court.c3d", v23 + "x")));
    // An indexed triangle naming a missing vertex is left out.
    std::string idx = std::string("Voduv3I V2.8 ") + std::string(2019 - 13 - 8, '\0');
    pousser(idx, uint32_t(3));
    pousser(idx, uint32_t(2));
    for (float f : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 2.f}) pousser(idx, f);
    for (uint32_t i : {0u, 1u, 2u, 0u, 1u, 3u}) pousser(idx, i);
    ASSERT_TRUE(o->ReadC3d(Ecrire("idx.c3d", idx)));
    EXPECT_EQ(o->PointsVignette.Nombre, 3);

    // Builds an 80-byte header, a count n and `triangles` records of `taille` bytes. Each record
    // holds a normal and three vertices, cut to the record's size or zero-padded. The third vertex
    // is (0,1,t), so p[2].y is 1.
    auto stl = [](int32_t n, int taille, int triangles) {
        std::string s(80, 'h');
        pousser(s, n);
        for (int t = 0; t < triangles; ++t) {
            std::string r(static_cast<size_t>(taille), '\0');
            const float v[12] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, static_cast<float>(t)};
            std::memcpy(r.data(), v, std::min(sizeof v, r.size()));
            s += r;
        }
        return s;
    };
    ASSERT_TRUE(o->ReadStl(Ecrire("b52.stl", stl(1, 52, 1))));  // two spare bytes per record
    auto p = Points(o->PointsVignette);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[2].y, 1);
    // Two 50-byte records followed by one extra byte are refused.
    EXPECT_FALSE(o->ReadStl(Ecrire("bad.stl", stl(2, 50, 2) + "x")));
    // A count of zero reads successfully and draws nothing, even though one record follows it.
    ASSERT_TRUE(o->ReadStl(Ecrire("zero.stl", stl(0, 50, 1))));
    EXPECT_EQ(o->PointsVignette.Nombre, 0);
    // Records too short to hold a triangle are refused, not read across each other.
    EXPECT_FALSE(o->ReadStl(Ecrire("short.stl", stl(4, 12, 4))));
}

TEST_F(VakorLecteurs, PlotAndProfileFiles) {
    // Upper- and lowercase commands read alike. Coordinates are divided by 10, so 100,100 becomes
    // (10,10), and PD continues the run that PU started.
    for (const char* t : {"PU0,0;PD100,0,100,100;", "pu0,0;pd100,0,100,100;"}) {
        ASSERT_TRUE(o->ReadPlt(Ecrire("a.plt", t))) << t;
        const auto p = Points(o->PointsVignette);
        ASSERT_EQ(p.size(), 3u);
        EXPECT_TRUE(p[0].premier);
        EXPECT_FALSE(p[1].premier);
        EXPECT_FALSE(p[2].premier);
        EXPECT_FLOAT_EQ(p[2].x, 10);
        EXPECT_FLOAT_EQ(p[2].y, 10);
    }
    // Blanks around numbers are accepted, and each PU pair starts its own run.
    ASSERT_TRUE(o->ReadPlt(Ecrire("b.plt", "PU10, 20 ,30,40;")));
    auto p = Points(o->PointsVignette);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_TRUE(p[0].premier && p[1].premier);
    // The only PU in this file sits inside a quoted label, and the read is refused.
    EXPECT_FALSE(o->ReadPlt(Ecrire("c.plt", "IN;SP1;LB\"PU1,1\";")));

    // A title line, then one x y pair per line, all forming a single run.
    ASSERT_TRUE(o->ReadProfile(Ecrire("a.cor", "Profil d'essai\r\n1 0\r\n0.5 0.05\r\n0 0\r\n")));
    p = Points(o->PointsVignette);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_TRUE(p[0].premier);
    EXPECT_FALSE(p[2].premier);
    ASSERT_TRUE(o->ReadProfile(Ecrire("b.cor", "Profil\r\n1 0\r\n2 0\r\n0.5 0.05\r\n0 0\r\n")));
    p = Points(o->PointsVignette);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_TRUE(p[1].premier);  // the dropped pair splits the polyline
    // A line with a single number where a pair is due makes the read fail.
    EXPECT_FALSE(o->ReadProfile(Ecrire("c.cor", "Profil\r\n35\r\n3 4\r\n")));
}

TEST_F(VakorLecteurs, BinaryUpaSubtractsTheHiddenOffsetsAndRefusesUnknownRecords) {
    // The magic is followed by four index bytes and a 96-byte zone. The first three bytes of the
    // zone are set, and the header is padded to 581 bytes.
    std::string s =
        "[VAKOR\xA0"
        "DATA FILE Copyright CorvAne]";
    s += std::string{char(5), char(6), char(7), char(5)};
    std::string zone(96, '\0');
    zone[0] = 100, zone[1] = 50, zone[2] = static_cast<char>(200);  // indexes 5, 6, 7
    s += zone;
    s += std::string(581 - s.size(), '\0');
    std::string outil;
    // A type-3 record: a length of 2, then two bytes of payload.
    pousser(outil, int16_t(3));
    pousser(outil, uint16_t(2));
    outil += "ab";
    std::string mvt;
    // A type-5 move: four floats after its int16 type. Two of these moves plus the origin give the
    // three expected points.
    pousser(mvt, int16_t(5));
    for (float f : {11.f, 2.5f, 0.f, 0.f}) pousser(mvt, f);
    bool texte = true;
    ASSERT_TRUE(o->ReadUpa(Ecrire("b.upa", s + outil + mvt + mvt), texte));
    // The flag was set true before the call, so false here shows the binary form was recognised.
    EXPECT_FALSE(texte);
    auto p = Points(o->PointsVignette);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_FLOAT_EQ(p[2].x, 20);
    EXPECT_FLOAT_EQ(p[2].y, 4);
    EXPECT_FLOAT_EQ(p[2].z, -4);
    std::string inconnu;
    pousser(inconnu, int16_t(9));
    // A record of unknown type 9 makes the whole read fail.
    EXPECT_FALSE(o->ReadUpa(Ecrire("c.upa", s + mvt + inconnu + "xx"), texte));
    // A move cut to 10 of its 18 bytes is refused.
    EXPECT_FALSE(o->ReadUpa(Ecrire("d.upa", s + mvt.substr(0, 10)), texte));
    // The same magic with a plain blank and the maker in that case is text (here with no
    // zero byte, which would make it no text at all).
    std::string t = s;
    // Index 6 is the magic's non-blank byte. Replacing it, and every zero byte, gives a file read
    // as text.
    t[6] = ' ';
    std::replace(t.begin(), t.end(), '\0', '-');
    ASSERT_TRUE(o->ReadUpa(Ecrire("e.upa", t), texte));
    EXPECT_TRUE(texte);
}

namespace {

// Builds an ASCII DXF from group code/value line pairs: an optional HEADER section, then ENTITIES
// and EOF.
std::string Dxf(const std::string& entete, const std::string& entites) {
    std::string s;
    if (!entete.empty()) s += "0\nSECTION\n2\nHEADER\n" + entete + "0\nENDSEC\n";
    return s + "0\nSECTION\n2\nENTITIES\n" + entites + "0\nENDSEC\n0\nEOF\n";
}

}  // namespace

TEST_F(VakorLecteurs, DxfScalesToMillimetresKeepsLayerColoursAndLeavesTextOut) {
    // A line on layer A with colour 3, running from (0,0,0) to (1,0,0).
    const std::string ligne = "0\nLINE\n8\nA\n62\n3\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n";
    // With $INSUNITS set to 1, the unit line is expected to span 25.4.
    ASSERT_TRUE(o->ReadDxf(Ecrire("in.dxf", Dxf("9\n$INSUNITS\n70\n1\n", ligne))));
    auto p = Points(o->PointsVignette);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_FLOAT_EQ(p[1].x - p[0].x, 25.4f);

    // A second layer-A line that gives colour 5 in its own group 62.
    const std::string autre = "0\nLINE\n8\nA\n62\n5\n10\n5\n20\n5\n30\n0\n11\n6\n21\n5\n31\n0\n";
    const std::string texte = "0\nTEXT\n8\nA\n10\n0\n20\n0\n40\n5\n1\nABC\n";
    // A 3DFACE on layer B whose four corners repeat the third corner.
    const std::string face =
        "0\n3DFACE\n8\nB\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n1\n22\n1\n32\n0\n13\n1\n23"
        "\n1\n33\n0\n";
    ASSERT_TRUE(o->ReadDxf(Ecrire("c.dxf", Dxf("", texte + ligne + autre + face))));
    p = Points(o->PointsVignette);
    ASSERT_EQ(p.size(), 7u);  // two lines, an open triangle run; no text
    // The colour check expects 3 for every point sharing the first point's Rang, including the
    // line that gives colour 5.
    for (int32_t i = 0; i < o->PointsVignette.Nombre; ++i) {
        const PointVignette& q = o->PointsVignette.Points[i];
        if (q.Rang == o->PointsVignette.Points[0].Rang) {
            EXPECT_EQ(q.Couleur, 3);
        }
    }
    // The count of 3 shows that both layer-A lines share the first Rang while the layer-B face's
    // three points do not.
    int triangle = 0;
    for (int32_t i = 0; i < o->PointsVignette.Nombre; ++i)
        if (o->PointsVignette.Points[i].Rang != o->PointsVignette.Points[0].Rang) ++triangle;
    EXPECT_EQ(triangle, 3);

    // Without $INSUNITS the precision is 1: a circle of radius 2 keeps few points.
    ASSERT_TRUE(
        o->ReadDxf(Ecrire("cercle.dxf", Dxf("", "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n2\n"))));
    // A circle of radius 2 read without a unit header gives fewer than 40 points.
    EXPECT_LT(o->PointsVignette.Nombre, 40);
    // A path that does not exist makes the read fail.
    EXPECT_FALSE(o->ReadDxf((Dossier() / "absent.dxf").string()));
}

TEST_F(VakorLecteurs, BinaryDxfIsReadAsWellAsAscii) {
    // A 22-byte sentinel, whose end includes a 0x1A byte and a NUL, marks the binary form.
    std::string s("AutoCAD Binary DXF\r\n\x1a\0", 22);
    // In the binary form a group code is an int16, a string value ends with a NUL, and a real
    // value is an 8-byte double.
    auto code = [&](int16_t c) { pousser(s, c); };
    auto chaine = [&](int16_t c, const char* t) {
        code(c);
        s += t;
        s += '\0';
    };
    auto reel = [&](int16_t c, double v) {
        code(c);
        pousser(s, v);
    };
    chaine(0, "SECTION");
    chaine(2, "ENTITIES");
    chaine(0, "LINE");
    chaine(8, "0");
    // One line from (1,2,0) to (4,6,0).
    reel(10, 1), reel(20, 2), reel(30, 0), reel(11, 4), reel(21, 6), reel(31, 0);
    chaine(0, "ENDSEC");
    chaine(0, "EOF");
    ASSERT_TRUE(o->ReadDxf(Ecrire("bin.dxf", s)));
    const auto p = Points(o->PointsVignette);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_FLOAT_EQ(p[1].x, 4);
    EXPECT_FLOAT_EQ(p[1].y, 6);
}

// Headers whose count the file's size cannot hold, of every kind that has a count (a record of
// a text form takes a byte for each of its lines at least): each is refused, with no thumbnail;
// the same file counting what it holds gives its picture.
TEST_F(VakorLecteurs, CountsThatTheFileCannotHoldAreRefused) {
    // One text record: four value lines and a terminating 0. Each line takes at least one byte.
    const std::string un = "1\n2\n3\n4\n0\n";
    // Writes presents + 201 floats in each of the four arrays, so a count n above presents claims
    // more than the file holds.
    auto grv_binaire = [](int32_t n, int32_t presents) {
        std::string s = "xxxxv5.1yy";
        pousser(s, n);
        s += "zzzz";
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < presents + 201; ++i) pousser(s, float(k + i));
        return s;
    };
    // The header text followed by `lignes` scrambled values and a terminating 0.
    auto brouille = [](const char* debut, int lignes) {
        std::string s = debut;
        for (int i = 0; i < lignes; ++i) s += Brouiller(i + 1) + "\n";
        return s + "0\n";
    };
    // One 50-byte record: twelve floats and two spare bytes.
    auto stl = [](int32_t n) {
        std::string s(80, 'h');
        pousser(s, n);
        for (float f : {0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) pousser(s, f);
        return s + std::string(2, '\0');
    };
    // A 417-byte header ending in the vertex count, then three vertices. A count of 4 claims more
    // than the file holds.
    auto c3d_liste = [](uint32_t c) {
        std::string s = "Voduv3I V1.0 " + std::string(417 - 13 - 4, '\0');
        pousser(s, c);
        for (float f : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 2.f}) pousser(s, f);
        return s;
    };
    // The header claims t triangles, but only one index triple is present.
    auto c3d_indexe = [](uint32_t t) {
        std::string s = "Voduv3I V2.8 " + std::string(2019 - 13 - 8, '\0');
        pousser(s, uint32_t(3));
        pousser(s, t);
        for (float f : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 2.f}) pousser(s, f);
        for (uint32_t i : {0u, 1u, 2u}) pousser(s, i);
        return s;
    };
    const std::string ilo =
        "Partie de GRAVURE\r\nx\r\n%\r\n000000,000000,001000,002000,"
        "11001270500110,112060300450600,10000090,1010800100000,1,000100\r\n";
    // Replaces the '%' in the ILO text with the count under test.
    auto compter = [](std::string s, const std::string& n) { return s.replace(s.find('%'), 1, n); };
    struct Cas {
        const char* nom;
        std::string menteur, juste;
    };
    const Cas cas[] = {
        {"texte.grv", "GRV\n2\nv3\n4\n5\n6\n1000\n" + un, "GRV\n2\nv3\n4\n5\n6\n1\n" + un},
        {"brouille.grv", brouille("GRV\n2\nv4\n4\n5\n6\n1000\n", 4),
         brouille("GRV\n2\nv4\n4\n5\n6\n1\n", 4)},
        {"binaire.grv", grv_binaire(1000, 2), grv_binaire(2, 2)},
        {"huge.grv", grv_binaire(INT32_MAX, 2), grv_binaire(2, 2)},
        {"plain.ilo", compter(ilo, " 1000"), compter(ilo, " 1")},
        {"huge.ilo", compter(ilo, " 99999999999"), compter(ilo, " 1")},
        {"v4.ilo", brouille("Partie de GRAVURE v4\n2\n3\n4\n5\n6\n1000\n", 4),
         brouille("Partie de GRAVURE v4\n2\n3\n4\n5\n6\n1\n", 4)},
        {"plain.clp", "1000\r\n100,200,300,400\r\n", "1\r\n100,200,300,400\r\n"},
        {"v4.clp", brouille("CLPv4\n1000\n", 4), brouille("CLPv4\n1\n", 4)},
        {"a.tur", "TOUR\n1000\n1\n2\n3\n4\n0\n0\n0\n0\n0\n0\n",
         "TOUR\n1\n1\n2\n3\n4\n0\n0\n0\n0\n0\n0\n"},
        {"a.vc3", "\n\n\n\n\n\n1000\n10\n20\n1\n2\n0\n0\n0\n",
         "\n\n\n\n\n\n1\n10\n20\n1\n2\n0\n0\n0\n"},
        {"a.stl", stl(2), stl(1)},
        {"liste.c3d", c3d_liste(4), c3d_liste(3)},
        {"indexe.c3d", c3d_indexe(2), c3d_indexe(1)},
    };
    // Runs Extraire at 32 by 32 and checks that S_OK comes with a bitmap and any other result with
    // none. Any bitmap is freed.
    auto vignette = [&](const std::string& nom, const std::string& octets) {
        HBITMAP image = nullptr;
        const HRESULT r = Extraire(*o.o, Ecrire(nom, octets), {32, 32}, &image);
        EXPECT_EQ(r == suite::com::S_OK, image != nullptr) << nom;
        delete image;
        return r;
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(vignette(c.nom, c.menteur), suite::com::E_FAIL) << c.nom;
        EXPECT_EQ(vignette(c.nom, c.juste), suite::com::S_OK) << c.nom;
    }
}
