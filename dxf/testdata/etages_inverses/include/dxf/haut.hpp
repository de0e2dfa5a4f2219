#pragma once
struct Haut {};
