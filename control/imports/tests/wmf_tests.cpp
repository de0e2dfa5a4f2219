/*
 * Checks how LireWmf turns metafile records into points: a rectangle or polygon becomes a closed
 * polyline, appended after the points already held, with layer 1 and colour 255. Other drawing
 * records only send messages to the host, and files that cannot be read leave the earlier points
 * in place.
 */
#include "outils.hpp"

using ImportsWmfTest = Controle;

TEST_F(ImportsWmfTest, RectangleIsAClosedPolylineAndShowsItsMessage) {
    // Five points: the four corners, then the first corner again, which closes the outline.
    ASSERT_EQ(imp.LireWmf(Donnee("rectangle.wmf"), 0), 5);
    EXPECT_EQ(hote.messages(), std::vector<std::string>{"Rectangle : 8 0 100 0 50"});
    const double attendu[5][2] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(segments.Points[i].X, attendu[i][0]);
        EXPECT_EQ(segments.Points[i].Y, attendu[i][1]);
        EXPECT_EQ(segments.Points[i].Premier, i == 0);
        EXPECT_EQ(segments.Points[i].Z, 0);
        EXPECT_EQ(segments.Points[i].Rang, 1);
        EXPECT_EQ(segments.Points[i].Couleur, 255);
    }
}

TEST_F(ImportsWmfTest, PolygonIsClosedSilentlyAndAppendsToTheSegments) {
    imp.AjouterPointContour(1, 7, 7);
    ASSERT_EQ(imp.LireWmf(Donnee("polygone.wmf"), 0), 5);
    EXPECT_TRUE(hote.messages().empty());
    EXPECT_EQ(segments.Points[0].X, 7);  // kept: metafiles append
    // The polygon begins at index 1, after the point added beforehand, so its start mark falls
    // there.
    EXPECT_EQ(segments.Points[1].Premier, 1);
    EXPECT_EQ(segments.Points[4].X, 0);
    EXPECT_EQ(segments.Points[3].Y, 8);
}

TEST_F(ImportsWmfTest, OtherDrawingRecordsOnlyShowMessages) {
    // The MoveTo and LineTo records add no points; they only show their messages, in record order.
    EXPECT_EQ(imp.LireWmf(Donnee("tous.wmf"), 0), 9);
    EXPECT_EQ(hote.messages(),
              (std::vector<std::string>{"MoveTo : 4", "LineTo : 4", "Rectangle : 8 0 100 0 50"}));
}

TEST_F(ImportsWmfTest, UnreadableFilesKeepTheSegments) {
    imp.AjouterPointContour(1, 1, 1);
    // Each of these files fails or reads only in part, yet the point added first is still at index
    // 0 afterwards.
    for (const char* nom :
         {"vide.emf", "absent.wmf", "tronque.wmf", "polygone_menteur.wmf", "rouge.svg"})
        EXPECT_GE(imp.LireWmf(Donnee(nom), 0), 1) << nom;
    EXPECT_EQ(segments.Points[0].X, 1);
    // The truncated file gives what its whole records hold, never more.
    segments.Vider();
    imp.LireWmf(Donnee("tronque.wmf"), 0);
    EXPECT_LE(segments.Nombre, 9);
}
