#include "ofTexture.h"

#include "ofMath.h"

#include <GL/glu.h>

#include <cstddef>

namespace {

// The compressed internal format for a mipmapped upload, 0 for pixel formats
// that have none (nothing is uploaded then).
GLenum compressedFormatFor(unsigned int mipmapMode, int pixelFormat) {
    const bool rgbOrGrey = pixelFormat == GL_RGB || pixelFormat == GL_RGBA || pixelFormat == GL_LUMINANCE ||
                           pixelFormat == GL_LUMINANCE_ALPHA;
    if (!rgbOrGrey) {
        return 0;
    }
    if (mipmapMode == 1) {
        return GL_COMPRESSED_SRGB_ALPHA;
    }
    switch (pixelFormat) {
    case GL_RGBA:
        return GL_COMPRESSED_RGBA;
    case GL_RGB:
        return GL_COMPRESSED_RGB;
    case GL_LUMINANCE:
        return GL_COMPRESSED_LUMINANCE;
    default:
        return GL_COMPRESSED_LUMINANCE_ALPHA;
    }
}

int channelsOf(int pixelFormat) {
    switch (pixelFormat) {
    case GL_RGBA:
        return 4;
    case GL_RGB:
        return 3;
    case GL_LUMINANCE_ALPHA:
        return 2;
    default:
        return 1;
    }
}

// The power of two nearest n, the larger one on a tie: the size GLU's mipmap
// builder rescales an image to.
int nearestPow2(int n) {
    const int above = ofNextPow2(n);
    const int below = above / 2;
    return (n - below < above - n) ? below : above;
}

}  // namespace

// Called by loadData with the texture bound and rows tightly packed. A
// rectangle texture holds no mip levels, so it gets the image rescaled to the
// size the mipmap builder would use as its only level; a 2D texture gets the
// whole chain and the image fills it.
void ofTexture::uploadWithMipmaps(const void* pixels, int w, int h) {
    const GLenum compressed = compressedFormatFor(mipmapMode, pixelFormat);
    if (compressed == 0) {
        return;
    }
    glHint(GL_GENERATE_MIPMAP_HINT, GL_NICEST);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameterf(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameterf(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (target != GL_TEXTURE_RECTANGLE_ARB) {
        glTexParameteri(target, GL_GENERATE_MIPMAP, GL_TRUE);
        glTexParameterf(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        gluBuild2DMipmaps(target, compressed, w, h, pixelFormat, GL_UNSIGNED_BYTE, pixels);
        maxTexCoordS = 1.0f;
        maxTexCoordT = 1.0f;
        return;
    }
    const int scaledW = nearestPow2(w);
    const int scaledH = nearestPow2(h);
    scaledPixels.resize(static_cast<std::size_t>(scaledW) * scaledH * channelsOf(pixelFormat));
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    gluScaleImage(pixelFormat, w, h, GL_UNSIGNED_BYTE, pixels, scaledW, scaledH, GL_UNSIGNED_BYTE,
                  scaledPixels.data());
    glPopClientAttrib();
    glTexImage2D(target, 0, compressed, scaledW, scaledH, 0, pixelFormat, GL_UNSIGNED_BYTE, scaledPixels.data());
    maxTexCoordS = static_cast<float>(scaledW);
    maxTexCoordT = static_cast<float>(scaledH);
}
