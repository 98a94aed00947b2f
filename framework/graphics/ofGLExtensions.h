#pragma once

// Whether the GL context current on this thread offers rectangle textures
// (GL_ARB_texture_rectangle). False when no context is current.
bool ofGLHasRectangleTextures();
