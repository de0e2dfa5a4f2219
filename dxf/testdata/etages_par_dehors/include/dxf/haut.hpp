/*
 * Declares an empty Haut that includes no other header.
 */
#pragma once
struct Haut {};
