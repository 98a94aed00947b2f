/*
 * Manages the life of an OpenGL texture: allocate chooses the target and storage size, loadData
 * fills the top-left part, and draw maps the part in use onto a rectangle. The image size (width,
 * height) is kept apart from the storage size (textureWidth, textureHeight), because 2D storage is
 * rounded up to powers of two; maxTexCoordS and maxTexCoordT mark where the image ends. Until
 * allocate has succeeded, uploads, draws and binds are refused. bind and unbind form a pair for
 * callers that supply their own geometry.
 */
#include "ofTexture.h"

#include "ofGLExtensions.h"
#include "ofGraphics.h"
#include "ofMath.h"
#include "ofUtils.h"

namespace {
bool bTexHackEnabled = true;

struct UploadFormat {
    int pixelFormat;
    int pixelType;
};

// Float internal formats take float uploads; everything else 8-bit RGBA.
UploadFormat uploadFormatFor(int internalFormat) {
    switch (internalFormat) {
    case GL_RGBA32F_ARB:
    case GL_RGBA16F_ARB:
        return {GL_RGBA, GL_FLOAT};
    case GL_RGB32F_ARB:
        return {GL_RGB, GL_FLOAT};
    case GL_LUMINANCE32F_ARB:
        return {GL_LUMINANCE, GL_FLOAT};
    default:
        return {GL_RGBA, GL_UNSIGNED_BYTE};
    }
}
// Modulating by opaque white changes nothing; replacing is cheaper.
bool currentColorIsOpaqueWhite() {
    GLfloat color[4];
    // Read from GL rather than from currentStyle, so a colour set directly with glColor counts
    // too.
    glGetFloatv(GL_CURRENT_COLOR, color);
    return color[0] == 1.0f && color[1] == 1.0f && color[2] == 1.0f && color[3] == 1.0f;
}
}  // namespace

void ofEnableTextureEdgeHack() {
    bTexHackEnabled = true;
}

ofTexture::~ofTexture() {
    release();
}

// Zeroing the name makes a second call do nothing, so allocate and the destructor can both rely on
// it.
void ofTexture::release() {
    if (textureId != 0) {
        glDeleteTextures(1, &textureId);
        textureId = 0;
    }
    bAllocated = false;
}

void ofTexture::allocate(int w, int h, int internalGlFormat) {
    allocate(w, h, internalGlFormat, ofGetUsingArbTex());
}

void ofTexture::allocate(int w, int h, int internalGlFormat, bool useArb) {
    // Refused before any member changes, so a texture allocated earlier stays usable.
    if (w < 1 || h < 1) {
        ofLog(OF_ERROR, "cannot allocate a texture of %d by %d pixels", w, h);
        return;
    }
    if (useArb && ofGLHasRectangleTextures()) {
        textureWidth = static_cast<float>(w);
        textureHeight = static_cast<float>(h);
        // Rectangle textures are addressed in texels, so the limits are the size itself; 2D
        // textures run from 0 to 1.
        maxTexCoordS = textureWidth;
        maxTexCoordT = textureHeight;
        target = GL_TEXTURE_RECTANGLE_ARB;
    } else {
        textureWidth = static_cast<float>(ofNextPow2(w));
        textureHeight = static_cast<float>(ofNextPow2(h));
        maxTexCoordS = 1.0f;
        maxTexCoordT = 1.0f;
        target = GL_TEXTURE_2D;
    }
    internalFormat = internalGlFormat;
    const UploadFormat upload = uploadFormatFor(internalGlFormat);
    pixelFormat = upload.pixelFormat;
    pixelType = upload.pixelType;

    // Frees the previous texture before its name is overwritten. This also clears bAllocated,
    // which is set again only at the end.
    release();
    glGenTextures(1, &textureId);
    glEnable(target);
    glBindTexture(target, textureId);
    // The null pointer reserves storage without filling it; its contents are undefined until an
    // upload.
    glTexImage2D(target, 0, internalFormat, static_cast<GLsizei>(textureWidth), static_cast<GLsizei>(textureHeight),
                 0, pixelFormat, pixelType, nullptr);
    glTexParameterf(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameterf(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameterf(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameterf(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_GENERATE_MIPMAP, GL_TRUE);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(target);

    width = static_cast<float>(w);
    height = static_cast<float>(h);
    bFlip = false;
    bAllocated = true;
}

void ofTexture::loadData(const unsigned char* pixels, int w, int h, int glFormat) {
    loadData(static_cast<const void*>(pixels), w, h, glFormat);
}

void ofTexture::loadData(const void* pixels, int w, int h, int glFormat) {
    if (!bAllocated) {
        ofLog(OF_ERROR, "texture not allocated. not uploading...");
        return;
    }
    if (w > textureWidth || h > textureHeight) {
        ofLog(OF_ERROR, "image data too big for allocated texture. not uploading...");
        return;
    }
    // All checks come before the first assignment, so a refused upload leaves the image size and
    // coordinates as they were. The pixels must be of the type allocate chose: floats for the
    // float formats, bytes otherwise.
    if (w < 0 || h < 0 || pixels == nullptr) {
        ofLog(OF_ERROR, "no image data of %d by %d pixels to upload. not uploading...", w, h);
        return;
    }
    width = static_cast<float>(w);
    height = static_cast<float>(h);
    pixelFormat = glFormat;
    if (target == GL_TEXTURE_RECTANGLE_ARB) {
        maxTexCoordS = width;
        maxTexCoordT = height;
    } else {
        // A 640 by 480 image in 1024 by 512 storage gets limits of 0.625 and 0.9375, so draw
        // leaves out the unused remainder.
        maxTexCoordS = width / textureWidth;
        maxTexCoordT = height / textureHeight;
    }

    GLint unpackAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    // Rows are tightly packed: a 5 pixel RGB row has 15 bytes, which an alignment of 4 would read
    // as 16. The caller's value is put back below.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glEnable(target);
    glBindTexture(target, textureId);
    if (mipmapMode == 0) {
        glTexSubImage2D(target, 0, 0, 0, w, h, pixelFormat, pixelType, pixels);
    } else {
        uploadWithMipmaps(pixels, w, h);
    }
    glDisable(target);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    bFlip = false;
}

void ofTexture::draw(float x, float y) {
    draw(x, y, 0.0f, width, height);
}

void ofTexture::draw(float x, float y, float w, float h) {
    draw(x, y, 0.0f, w, h);
}

void ofTexture::draw(float x, float y, float z, float w, float h) {
    if (!bAllocated) {
        ofLog(OF_ERROR, "texture not allocated. not drawing...");
        return;
    }
    // Alpha is handled here only if the style says blending is off; blending the caller switched
    // on through ofEnableAlphaBlending is used and left on.
    const bool alphaSwitchedOn = pixelFormat == GL_RGBA && !ofGetStyle().bBlending && alphaUse != OF_TEXTURE_ALPHA_OPAQUE;
    const bool blendingSwitchedOn = alphaSwitchedOn && alphaUse == OF_TEXTURE_ALPHA_BLENDED;
    const bool alphaTestSwitchedOn = alphaSwitchedOn && alphaUse == OF_TEXTURE_ALPHA_ON_OFF;
    if (blendingSwitchedOn) {
        ofEnableAlphaBlending();
    }
    if (alphaTestSwitchedOn) {
        // Saves the alpha test and its function for the matching pop. The test drops fragments
        // whose alpha is 0.
        glPushAttrib(GL_COLOR_BUFFER_BIT);
        glAlphaFunc(GL_GREATER, 0.0f);
        glEnable(GL_ALPHA_TEST);
    }
    GLint environment = GL_MODULATE;
    const bool replaced = currentColorIsOpaqueWhite();
    if (replaced) {
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environment);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    }
    glActiveTexture(GL_TEXTURE0);
    glEnable(target);
    glBindTexture(target, textureId);

    GLfloat top = 0.0f;
    GLfloat bottom = h;
    if (bFlip) {
        top = h;
        bottom = 0.0f;
    }
    GLfloat left = 0.0f;
    GLfloat right = w;
    if (ofGetRectMode() == OF_RECTMODE_CENTER) {
        // Centre mode puts the origin in the middle: w = 200 gives -100 to 100.
        left = -0.5f * w;
        right = 0.5f * w;
        top = -0.5f * h;
        bottom = 0.5f * h;
    }
    // A fractional anchor scales with the drawn size: 0.5 at w = 200 shifts the rectangle left by
    // 100. A pixel anchor shifts by the same amount at any size.
    const GLfloat anchorX = bAnchorIsPercent ? anchor.x * w : anchor.x;
    const GLfloat anchorY = bAnchorIsPercent ? anchor.y * h : anchor.y;
    left -= anchorX;
    right -= anchorX;
    top -= anchorY;
    bottom -= anchorY;

    const bool inset = target == GL_TEXTURE_2D && bTexHackEnabled;
    // One texel in 0 to 1 coordinates. For 640 pixels in 1024 wide storage, s runs from about
    // 0.001 to 0.624 instead of 0 to 0.625.
    const GLfloat du = inset ? 1.0f / textureWidth : 0.0f;
    const GLfloat dv = inset ? 1.0f / textureHeight : 0.0f;
    const GLfloat s0 = du;
    const GLfloat s1 = maxTexCoordS - du;
    const GLfloat t0 = dv;
    const GLfloat t1 = maxTexCoordT - dv;

    const GLfloat texCoords[] = {s0, t0, s1, t0, s1, t1, s0, t1};
    const GLfloat corners[] = {left, top, right, top, right, bottom, left, bottom};

    glPushMatrix();
    glTranslatef(x, y, z);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, corners);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    // Left enabled, this array would make later untextured draws, such as ofRect, read texCoords
    // after it has gone out of scope.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glPopMatrix();
    glDisable(target);

    if (replaced) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, environment);
    }
    if (alphaTestSwitchedOn) {
        glPopAttrib();
    }
    if (blendingSwitchedOn) {
        ofDisableAlphaBlending();
    }
}

void ofTexture::setTextureMinMagFilter(GLint minFilter, GLint magFilter) {
    if (!bAllocated) {
        return;
    }
    // Filters belong to the texture object, so they last until the next allocate creates a new one
    // with GL_LINEAR. The texture stays bound afterwards.
    glBindTexture(target, textureId);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
}

// Takes effect at the next draw and survives allocate. The pixels are not checked against the
// value given.
void ofTexture::setAlpha(ofTextureAlpha alpha) {
    alphaUse = alpha;
}

void ofTexture::bind() {
    if (!bAllocated) {
        ofLog(OF_ERROR, "texture not allocated. not binding...");
        return;
    }
    glEnable(target);
    glBindTexture(target, textureId);
    if (ofGetUsingNormalizedTexCoords()) {
        // Scales the texture matrix so that 0 to 1 spans the image: 0.5 on a 640 wide image
        // becomes 320 for a rectangle texture, or 0.3125 in 1024 wide 2D storage.
        glMatrixMode(GL_TEXTURE);
        glPushMatrix();
        glLoadIdentity();
        if (target == GL_TEXTURE_RECTANGLE_ARB) {
            glScalef(width, height, 1.0f);
        } else {
            glScalef(width / textureWidth, height / textureHeight, 1.0f);
        }
        glMatrixMode(GL_MODELVIEW);
    }
}

void ofTexture::unbind() {
    if (!bAllocated) {
        return;
    }
    glDisable(target);
    // Pops the matrix bind pushed, so the normalized-coordinates setting must not change between
    // the two calls. Both leave the modelview matrix selected.
    if (ofGetUsingNormalizedTexCoords()) {
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
}

float ofTexture::getWidth() {
    return width;
}

float ofTexture::getHeight() {
    return height;
}

// Takes fractions, not percentages: 0.5 is the middle. draw multiplies them by the size it is
// given.
void ofTexture::setAnchorPercent(float xPct, float yPct) {
    anchor.x = xPct;
    anchor.y = yPct;
    bAnchorIsPercent = true;
}

void ofTexture::setAnchorPoint(float x, float y) {
    anchor.x = x;
    anchor.y = y;
    bAnchorIsPercent = false;
}

void ofTexture::resetAnchor() {
    anchor.set(0.0f, 0.0f, 0.0f);
    bAnchorIsPercent = false;
}
