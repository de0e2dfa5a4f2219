// Entities read from the hand-made fixtures and from small documents.
#include <gtest/gtest.h>

#include "dxf_test_util.hpp"

using namespace dxftest;

namespace {
// Returns the n-th entity of the given type (counting from 0, in ENTITIES order), or nullptr when
// there are fewer; n counts down only on entities of that type, and the drawing must have an
// ENTITIES section.
template <typename T>
T* nieme(dxfDrawing& dessin, int32_t type, int n = 0) {
    for (dxfEntity* e : Entites(dessin)->Entites)
        if (e->Type() == type && n-- == 0) return static_cast<T*>(e);
    return nullptr;
}

// An ENTITIES section holding the given pairs.
std::string document(const std::string& paires) {
    // Wraps the pairs in an ENTITIES section followed by the EOF marker; the blank line left when
    // the pairs end with a newline is skipped by Paires.
    return Paires("0 SECTION\n2 ENTITIES\n" + paires + "\n0 ENDSEC\n0 EOF\n");
}
}  // namespace

// Each test reads the fixture afresh into its own drawing, and a failed read stops the test in
// SetUp.
class DxfR12 : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(lire_fichier("r12_all_entities.dxf", dessin)); }
    dxfDrawing dessin;
};

TEST_F(DxfR12, EveryEntityKindIsTyped) {
    // The two POLYLINE entries are the simple polyline and the mesh used below, and the last entry
    // is an MTEXT that the model keeps as an unknown entity under its own name.
    const int32_t types[] = {dxfTYPE_LINE,     dxfTYPE_POINT,    dxfTYPE_CIRCLE,
                             dxfTYPE_ARC,      dxfTYPE_ELLIPSE,  dxfTYPE_TEXT,
                             dxfTYPE_SOLID,    dxfTYPE_TRACE,    dxfTYPE_3DFACE,
                             dxfTYPE_POLYLINE, dxfTYPE_POLYLINE, dxfTYPE_LWPOLYLINE,
                             dxfTYPE_SPLINE,   dxfTYPE_INSERT,   dxfTYPE_UNKNOWN_ENTITY};
    auto& liste = Entites(dessin)->Entites;
    ASSERT_EQ(liste.Nombre(), 15);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(liste[i]->Type(), types[i]) << i;
    EXPECT_STREQ(liste[14]->NomEntite(), "MTEXT");
}

TEST_F(DxfR12, LayersFromTablesAndFromEntities) {
    // "0" and "MURS" from the LAYER table, then the layers first met in ENTITIES.
    ASSERT_EQ(dessin.Calques.Nombre(), 4);
    EXPECT_STREQ(dessin.Calques[0]->Nom, "0");
    EXPECT_EQ(dessin.Calques[0]->Numero, 1);
    EXPECT_STREQ(dessin.Calques[1]->Nom, "MURS");
    EXPECT_EQ(dessin.Calques[1]->Couleur, 3);  // the off layer's colour, made positive
    EXPECT_STREQ(dessin.Calques[2]->Nom, "COTES");
    EXPECT_EQ(dessin.Calques[2]->Couleur, 7);
    EXPECT_STREQ(dessin.Calques[3]->Nom, "NOUVEAU");
    auto* ligne = nieme<dxfLine>(dessin, dxfTYPE_LINE);
    // Pointer equality shows the line refers to the table's layer object itself, not a copy.
    EXPECT_EQ(ligne->Calque, dessin.Calques[1]);
    EXPECT_EQ(ligne->Fin, dxfXYZ(100.5f, 50.25f, 0));
    EXPECT_EQ(ligne->CouleurRGB(), 0x0000FFu);
}

TEST_F(DxfR12, SimpleEntityFields) {
    auto* cercle = nieme<dxfCircle>(dessin, dxfTYPE_CIRCLE);
    EXPECT_EQ(cercle->Rayon, 2.5f);
    EXPECT_EQ(cercle->Epaisseur, 1.5f);
    auto* arc = nieme<dxfArc>(dessin, dxfTYPE_ARC);
    EXPECT_EQ(arc->AngleDebut, 350.0f);
    EXPECT_EQ(arc->Extrusion, dxfXYZ(0, 0, -1));
    auto* texte = nieme<dxfText>(dessin, dxfTYPE_TEXT);
    EXPECT_STREQ(texte->Chaine(), "  Bonjour");  // group 1 keeps its leading blanks
    EXPECT_STREQ(texte->nom_style(), "STANDARD");
    EXPECT_TRUE(texte->SecondPoint);
    EXPECT_FLOAT_EQ(texte->Largeur, 2.5f * 0.82f * 9);
    auto* face = nieme<dxf3DFace>(dessin, dxfTYPE_3DFACE);
    EXPECT_EQ(face->Actif, 1);  // group 60 is kept as a record on a face
    EXPECT_NE(face->ChercherEnregistrement(60), nullptr);
    EXPECT_EQ(face->DrapeauxAretes, 4);
    auto* trace = nieme<dxfTrace>(dessin, dxfTYPE_TRACE);
    EXPECT_EQ(trace->LireEpaisseur(), 0.5f);
    EXPECT_TRUE(trace->CoinsPermutes());
}

TEST_F(DxfR12, PolylinesAndSplines) {
    auto* simple = nieme<dxfPolyline>(dessin, dxfTYPE_POLYLINE, 0);
    ASSERT_EQ(simple->SommetsCoordonnees.Nombre(), 3);
    dxfValeur v;
    // Group 42 of the first vertex is read back as a real, 0.5.
    ASSERT_TRUE(simple->SommetsCoordonnees[0]->LireEnregistrement(42, v, 0));
    EXPECT_EQ(v.Reel, 0.5f);
    // Each vertex points back to the polyline that owns it.
    EXPECT_EQ(simple->SommetsCoordonnees[1]->Polyligne, simple);

    auto* maillage = nieme<dxfPolyline>(dessin, dxfTYPE_POLYLINE, 1);
    ASSERT_EQ(maillage->SommetsCoordonnees.Nombre(), 4);
    ASSERT_EQ(maillage->SommetsFaces.Nombre(), 2);
    const dxfVertex& face = *maillage->SommetsFaces[1];
    EXPECT_EQ(face.NombreIndices(), 3);
    // Face indices count from 1 and their sign only marks an invisible edge, so -3 still names the
    // third coordinate vertex, SommetsCoordonnees[2]; position 3 lies past the face's three
    // indices and yields nullptr.
    EXPECT_EQ(maillage->sommet_face(face, 1),
              maillage->SommetsCoordonnees[2]);  // -3: invisible edge
    EXPECT_EQ(maillage->sommet_face(face, 3), nullptr);

    auto* lw = nieme<dxfLWPolyline>(dessin, dxfTYPE_LWPOLYLINE);
    ASSERT_EQ(lw->NombreSommets, 3);
    EXPECT_EQ(lw->Renflements[0], 1.0f);
    EXPECT_EQ(lw->LargeursDebut[1], 0.5f);
    EXPECT_EQ(lw->Y[2], 5.0f);
    // The third argument picks the vertex: index 1 reads the second vertex's group 41, and index 3
    // is past the three vertices, so that read fails.
    ASSERT_TRUE(lw->LireEnregistrement(41, v, 1));
    EXPECT_EQ(v.Reel, 0.25f);
    EXPECT_FALSE(lw->LireEnregistrement(10, v, 3));

    auto* spline = nieme<dxfSpline>(dessin, dxfTYPE_SPLINE);
    EXPECT_EQ(spline->Noeuds.size(), 8u);
    EXPECT_EQ(spline->PointsControle.size(), 4u);
    EXPECT_FALSE(spline->EstRationnelle());
    // Knots are read by index too: the third of the eight knots is 1.0.
    ASSERT_TRUE(spline->LireEnregistrement(41, v, 2));
    EXPECT_EQ(v.Reel, 1.0f);
}

TEST_F(DxfR12, InsertWithAttributes) {
    auto* insert = nieme<dxfInsert>(dessin, dxfTYPE_INSERT);
    // The block is found through the insert's name group; the ATTRIB that follows is held in
    // Attributs, and the closing SEQEND is held in FinSequence.
    ASSERT_NE(insert->Bloc, nullptr);
    EXPECT_STREQ(insert->Bloc->Nom, "PORTE");
    ASSERT_EQ(insert->Attributs.Nombre(), 1);
    EXPECT_STREQ(insert->Attributs[0]->NomEntite(), "ATTRIB");
    ASSERT_NE(insert->FinSequence, nullptr);
}

TEST(DxfEntities, CommonGroupsAndHeadOrder) {
    dxfDrawing dessin;
    ASSERT_TRUE(Lire(
        document(
            "0 LINE\n5 2F\n100 AcDbEntity\n67 0\n8 A\n62 3\n100 AcDbLine\n10 1\n20 2\n11 3\n21 4\n"
            "1001 APPLI\n0 CIRCLE\n67 1\n60 1\n40 2\n0 ARC\n10 0\n20 0\n40 1\n50 0\n51 90\n"),
        dessin));
    auto& liste = Entites(dessin)->Entites;
    EXPECT_EQ(liste[1]->Actif, 0);  // group 60 with 1: invisible
    std::string texte = Ecrire(dessin);
    // 67 stays what it said: 0 model space (another reader would lose the entity from the
    // model otherwise), 1 paper space.
    EXPECT_NE(texte.find("  0\nCIRCLE\n 67\n     1\n"), std::string::npos) << texte;
    // The line's groups come back in their read order, the absent groups 30 and 31 appear as 0.0,
    // reals gain ".0", and integers are right-aligned in six columns, as in "     3".
    EXPECT_NE(
        texte.find(
            "  0\nLINE\n  5\n2F\n100\nAcDbEntity\n 67\n     0\n  8\nA\n 62\n     3\n100\nAcDbLine\n"
            " 10\n1.0\n 20\n2.0\n 30\n0.0\n 11\n3.0\n 21\n4.0\n 31\n0.0\n1001\nAPPLI\n"),
        std::string::npos)
        << texte;
    // The circle's group 60 is held as Actif and is not written back as a group.
    EXPECT_EQ(texte.find(" 60\n"), std::string::npos);
    // The arc had no layer group, so layer "0" is written, and its AcDbArc marker is placed before
    // groups 50 and 51.
    EXPECT_NE(texte.find("  0\nARC\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n1.0\n100\nAcDbArc\n "
                         "50\n0.0\n 51\n90.0\n"),
              std::string::npos);
    // Handle "2F" is read as hex, 47, and becomes the drawing's last handle.
    EXPECT_EQ(dessin.DernierHandle, 0x2F);
}

// Each subclass marker is written back where it stood among the entity's groups, so that
// every group stays in its subclass for other readers: an attribute's text in AcDbText, its
// tag in AcDbAttribute; a line's weight (an AcDbEntity group) before AcDbLine; the fields
// the model holds come after the last marker.
TEST(DxfEntities, SubclassMarkersStayWhereTheyStood) {
    const std::string attrib =
        "0 ATTRIB\n5 3A\n100 AcDbEntity\n8 0\n100 AcDbText\n10 1\n20 2\n30 0\n40 2.5\n"
        "1 valeur\n100 AcDbAttribute\n2 REPERE\n70 0\n";
    dxfDrawing dessin;
    testing::internal::CaptureStderr();  // the block is not there
    ASSERT_TRUE(Lire(document("0 INSERT\n100 AcDbEntity\n8 0\n100 AcDbBlockReference\n66 1\n"
                              "2 B\n10 0\n20 0\n30 0\n" +
                              attrib +
                              "0 SEQEND\n8 0\n0 LINE\n100 AcDbEntity\n8 0\n370 25\n"
                              "100 AcDbLine\n10 1\n20 2\n30 0\n11 3\n21 4\n31 0\n"),
                     dessin));
    testing::internal::GetCapturedStderr();
    const std::string texte = Ecrire(dessin);
    EXPECT_NE(texte.find("100\nAcDbEntity\n  8\n0\n100\nAcDbText\n 10\n1.0\n 20\n2.0\n 30\n0.0\n"
                         " 40\n2.5\n  1\nvaleur\n100\nAcDbAttribute\n  2\nREPERE\n 70\n     0\n"),
              std::string::npos)
        << texte;
    EXPECT_NE(texte.find("100\nAcDbEntity\n  8\n0\n100\nAcDbBlockReference\n 66\n     1\n  2\nB\n"),
              std::string::npos)
        << texte;
    // Group 370 is written as it was read, "25" without the six-column padding of 62 and 67, and
    // it stays before the AcDbLine marker.
    EXPECT_NE(texte.find("  8\n0\n370\n25\n100\nAcDbLine\n 10\n1.0\n"), std::string::npos) << texte;
    dxfDrawing relu;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Lire(texte, relu));
    testing::internal::GetCapturedStderr();
    // Writing, reading back and writing again gives the same text, so the marker positions survive
    // a round trip.
    EXPECT_EQ(Ecrire(relu), texte);
}

TEST(DxfEntities, ValueErrorsFailTheRead) {
    // Each case holds one value the reader refuses: 70000 does not fit group 62's 16 bits, 200 in
    // group 280, and text where group 10 needs a number; each case uses a fresh drawing.
    for (const char* paires : {"0 LINE\n62 70000\n", "0 LINE\n280 200\n", "0 LINE\n10 abc\n"}) {
        dxfDrawing dessin;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Lire(document(paires), dessin)) << paires;
        EXPECT_NE(
            testing::internal::GetCapturedStderr().find("Unable to read record data for groupcode"),
            std::string::npos);
    }
}

TEST(DxfEntities, LwPolylineMessagesDropGroups) {
    // Each case gives the pairs after LWPOLYLINE, the message expected on stderr, and how many
    // vertices are held once the extra groups are dropped.
    struct Cas {
        const char* paires;
        const char* message;
        int tenus;
    } cas[] = {
        {"90 3\n10 0\n20 0\n10 1\n20 1\n10 2\n20 2\n10 3\n20 3\n",
         "too many vertices in LWPOLYLINE!", 3},
        {"90 1\n43 1\n10 0\n20 0\n40 2\n", "illegal data found in LWPOLYLINE.", 1},
        {"90 0\n10 0\n20 0\n", "LWPOLYLINE shouldn't have any vertices, but still found one!", 0}};
    // The read still succeeds in every case: the offending groups are dropped with a message
    // rather than failing the read.
    for (const Cas& c : cas) {
        dxfDrawing dessin;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(Lire(document(std::string("0 LWPOLYLINE\n") + c.paires), dessin));
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos)
            << c.message;
        EXPECT_EQ(nieme<dxfLWPolyline>(dessin, dxfTYPE_LWPOLYLINE)->sommets_tenus(), c.tenus);
    }
}

// The first spline's weights (41 groups, one of them 2) make it rational; the second gives its
// knots (group 40) before its count group 72, so the knots are not kept and the count stays 0.
TEST(DxfEntities, SplineWeightsAndLateCounts) {
    dxfDrawing dessin;
    ASSERT_TRUE(Lire(document("0 SPLINE\n73 4\n10 0\n20 0\n30 0\n10 1\n20 0\n30 0\n10 2\n20 0\n30 "
                              "0\n10 3\n20 0\n30 0\n"
                              "41 1\n41 2\n41 1\n41 1\n"
                              "0 SPLINE\n40 0\n40 1\n72 2\n"),
                     dessin));
    auto* rationnelle = nieme<dxfSpline>(dessin, dxfTYPE_SPLINE, 0);
    EXPECT_TRUE(rationnelle->EstRationnelle());
    auto* tardive = nieme<dxfSpline>(dessin, dxfTYPE_SPLINE, 1);
    EXPECT_TRUE(tardive->Noeuds.empty());
    EXPECT_EQ(tardive->NombreNoeuds, 0);
    // Only the first spline's four weights are written as group 41.
    std::string texte = Ecrire(dessin);
    size_t n = 0;
    for (size_t p = texte.find(" 41\n"); p != std::string::npos; p = texte.find(" 41\n", p + 1))
        ++n;
    EXPECT_EQ(n, 4u);
}

// Without group 66 the POLYLINE takes no vertices, so the LINE after it stays a separate entity;
// after writing and reading back, the LINE is still the second entity.
TEST(DxfEntities, PolylineWithoutVerticesReadsBackAsOneEntity) {
    dxfDrawing dessin;
    ASSERT_TRUE(Lire(document("0 POLYLINE\n8 P\n70 1\n0 LINE\n"), dessin));
    ASSERT_EQ(Entites(dessin)->Entites.Nombre(), 2);
    dxfDrawing relu;
    ASSERT_TRUE(Lire(Ecrire(dessin), relu));
    ASSERT_EQ(Entites(relu)->Entites.Nombre(), 2);
    EXPECT_EQ(Entites(relu)->Entites[1]->Type(), dxfTYPE_LINE);
}

TEST(DxfEntities, PolylineFollowedByOtherEntityFailsSilently) {
    dxfDrawing dessin;
    testing::internal::CaptureStderr();
    // With 66 1 the reader expects VERTEX entries; an ATTRIB in their place fails the read, and
    // nothing on stderr mentions "vertex".
    EXPECT_FALSE(Lire(document("0 POLYLINE\n66 1\n0 ATTRIB\n0 SEQEND\n"), dessin));
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("vertex"), std::string::npos);
}
