#pragma once

#include "ofBaseDraws.h"
#include "ofTypes.h"

// Translation units that use GLEW include <GL/glew.h> before this header.
#include <GL/gl.h>

#include <vector>

// Turns the texture edge hack on: 2D textures held in larger power-of-two
// storage are drawn with their texture coordinates inset by one texel on each
// side, so linear filtering never reaches the unused part of the storage.
void ofEnableTextureEdgeHack();

// What draw makes of the alpha of an RGBA texture drawn while blending is off.
enum ofTextureAlpha {
    OF_TEXTURE_ALPHA_BLENDED,  // blended over what is there (the default)
    OF_TEXTURE_ALPHA_ON_OFF,   // every alpha is 0 or 255: an alpha test gives the same pixels for less work
    OF_TEXTURE_ALPHA_OPAQUE,   // every alpha is 255: drawn as it is, like an RGB texture
};

// One OpenGL texture object: storage of a fixed size, sub-image uploads, and
// drawing as a tinted rectangle honouring the rectangle mode and an anchor.
// Every call but construction needs the window's GL context to be current. A
// texture owns its GL name and cannot be copied.
class ofTexture : public ofBaseDraws {
public:
    ofTexture() = default;
    ~ofTexture() override;
    ofTexture(const ofTexture&) = delete;
    ofTexture& operator=(const ofTexture&) = delete;

    void draw(float x, float y) override;
    void draw(float x, float y, float w, float h) override;
    float getHeight() override;
    float getWidth() override;
    void setAnchorPercent(float xPct, float yPct) override;
    void setAnchorPoint(float x, float y) override;
    void resetAnchor() override;

    // Defines storage of w by h pixels, a rectangle texture when useArb is set
    // and the context offers them, otherwise a 2D texture rounded up to powers
    // of two. The three-argument form takes useArb from ofGetUsingArbTex().
    virtual void allocate(int w, int h, int internalFormat);
    virtual void allocate(int w, int h, int internalFormat, bool useArb);
    virtual void bind();
    virtual void unbind();

    // Replaces the top-left w by h pixels of the storage with tightly packed
    // rows in pixelFormat; refused with an error when larger than the storage.
    void loadData(const unsigned char* pixels, int w, int h, int pixelFormat);
    void loadData(const void* pixels, int w, int h, int pixelFormat);

    void draw(float x, float y, float z, float w, float h);

    // Sampling of the storage, GL_LINEAR for both after allocate; GL_NEAREST
    // costs less for a texture drawn texel for pixel.
    void setTextureMinMagFilter(GLint minFilter, GLint magFilter);
    void setAlpha(ofTextureAlpha alpha);

    bool bAllocated = false;
    int pixelFormat = 0;
    int internalFormat = 0;
    int target = GL_TEXTURE_2D;
    int pixelType = GL_UNSIGNED_BYTE;
    float maxTexCoordS = 0.0f;
    float maxTexCoordT = 0.0f;
    float textureWidth = 0.0f;
    float textureHeight = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool bFlip = false;
    GLuint textureId = 0;
    // 0: plain uploads. Otherwise uploads build mipmaps into a compressed
    // format: sRGB with alpha for 1, the one matching the pixels for others.
    unsigned int mipmapMode = 0;
    ofPoint anchor;
    bool bAnchorIsPercent = false;

private:
    ofTextureAlpha alphaUse = OF_TEXTURE_ALPHA_BLENDED;

    void release();
    void uploadWithMipmaps(const void* pixels, int w, int h);

    std::vector<unsigned char> scaledPixels;  // rectangle uploads with mipmapMode, rescaled
};
