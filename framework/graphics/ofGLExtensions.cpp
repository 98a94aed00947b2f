#include "ofGLExtensions.h"

#include <GL/glew.h>

// GLEW is kept to this file: its headers replace the GL entry points with
// pointers that stay null until glewInit has run on a context.
bool ofGLHasRectangleTextures() {
    if (glewInit() != GLEW_OK) {
        return false;
    }
    return GLEW_ARB_texture_rectangle;
}
