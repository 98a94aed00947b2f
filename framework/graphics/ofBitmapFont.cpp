#include "ofBitmapFont.h"

#include "ofBitmapFontData.h"

#include <GL/gl.h>

#include <utility>

namespace {
constexpr double lineSpacing = 13.6;
constexpr char lineFeed = '\n';
constexpr signed char lastControlCharacter = 31;

void drawGlyph(int character) {
    const unsigned char* record = bmpChar_8x13_Map[character];
    const unsigned char advance = record[0];
    glBitmap(advance, OF_BITMAP_FONT_ROWS, 0.0f, OF_BITMAP_FONT_DESCENT, static_cast<float>(advance), 0.0f,
             record + 1);
}

// Glyph rows are one byte each, most significant bit leftmost, no padding.
void pushGlyphUnpackState() {
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}
}  // namespace

void ofDrawBitmapCharacter(int character) {
    // The table has codes 0 to 255 only; anything else would be read from beyond it.
    if (character < 0 || character > 255) {
        return;
    }
    pushGlyphUnpackState();
    drawGlyph(character);
    glPopClientAttrib();
}

void ofDrawBitmapString(std::string text, float x, float y) {
    ofDrawBitmapString(std::move(text), x, y, 0.0f);
}

void ofDrawBitmapString(std::string text, float x, float y, float z) {
    pushGlyphUnpackState();
    glRasterPos3f(x, y, z);
    float lineOffset = 0.0f;
    for (const char c : text) {
        if (c == lineFeed) {
            lineOffset = static_cast<float>(lineOffset + lineSpacing);
            glRasterPos3f(x, y + static_cast<int>(lineOffset), 0.0f);
        } else if (static_cast<signed char>(c) > lastControlCharacter) {
            drawGlyph(static_cast<unsigned char>(c));
        }
    }
    glPopClientAttrib();
}
