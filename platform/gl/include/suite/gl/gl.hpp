// The fixed-function OpenGL 1.1 and GLU declarations the drawing code uses.
#pragma once
#include <GL/gl.h>
#include <GL/glu.h>
