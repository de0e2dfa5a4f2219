// Fitting the views to the job: the 2D views' scales, the 3D camera, the centring, and
// the three ways of asking the window for a redraw.
#pragma once
#include <cstdint>

#include "ombrix/pres_rendu.hpp"
#include "ombrix/travail.hpp"
#include "ombrix/voisins.hpp"

namespace ombrix {

// Camera angles, distance and zoom step as the main window's load sets them.
void CAMERA_DEFAUT(Rendu& r);
// Asks the window for a redraw (Demande::redessin).
void DEMANDER_DESS3D(ServicesFenetre& fenetre);
// 3D mode: refits the camera, marks the lists for a rebuild, asks for a redraw and
// renders the current lists at once. 2D modes: only asks for the redraw.
void REDESSINER(Rendu& r, ServicesFenetre& fenetre);
// Nothing during start-up; otherwise refits the camera and, when asked, re-lays out the
// window's tools and asks for a redraw.
void RECADRER(Rendu& r, ServicesFenetre& fenetre, bool redisposer);
// Centres all views on the window's job and resets the 3D viewing angles (unless
// `garder_angles`); the window is asked to re-centre its camera (3D mode) and to draw again.
void CENTRAGE(Rendu& r, ServicesFenetre& fenetre, bool garder_angles = false);
// Camera distance from the extents of the job the window shows and the view's shape,
// target from the mode; then the keyboard focus goes back to the window.
void CADRER_CAMERA(Rendu& r, ServicesFenetre& fenetre);
// The 2D views' world rectangle and scales; vue_machine frames the machine travel.
void CALCUL_CENTRAGE(Rendu& r, const Travail& job, bool vue_machine);
// The vice's Y offset of the machine-table view.
void DECALAGE_ETAU(Rendu& r, const Travail& job);

}  // namespace ombrix
