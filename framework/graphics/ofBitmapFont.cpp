#include "ofBitmapFont.h"

#include "ofBitmapFontData.h"

#include <GL/gl.h>

#include <cstring>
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

// The glyphs of a line are composed into one bitmap and drawn with one glBitmap
// call per chunk of this many glyphs: the same pixels as a call per glyph (the
// raster position moves by the same whole advances) for a tenth of the calls.
constexpr int kGlyphsPerBitmap = 128;
constexpr int kBitmapRowBytes = kGlyphsPerBitmap + 1;

class LineBitmap {
public:
    void add(int character) {
        const unsigned char* record = bmpChar_8x13_Map[character];
        const int advance = record[0];
        if (glyphs == kGlyphsPerBitmap) draw();
        const unsigned char mask = static_cast<unsigned char>(0xFF << (8 - advance));
        const int byte = widthBits / 8, shift = widthBits % 8;
        for (int row = 0; row < OF_BITMAP_FONT_ROWS; ++row) {
            const unsigned char bits = record[1 + row] & mask;
            rows[row][byte] |= static_cast<unsigned char>(bits >> shift);
            if (shift) rows[row][byte + 1] |= static_cast<unsigned char>(bits << (8 - shift));
        }
        widthBits += advance;
        ++glyphs;
    }

    // Draws what was added and starts a new bitmap.
    void draw() {
        if (glyphs == 0) return;
        glPixelStorei(GL_UNPACK_ROW_LENGTH, kBitmapRowBytes * 8);
        glBitmap(widthBits, OF_BITMAP_FONT_ROWS, 0.0f, OF_BITMAP_FONT_DESCENT, static_cast<float>(widthBits), 0.0f,
                 &rows[0][0]);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        for (auto& row : rows) std::memset(row, 0, static_cast<size_t>(widthBits / 8 + 1));
        widthBits = 0;
        glyphs = 0;
    }

private:
    unsigned char rows[OF_BITMAP_FONT_ROWS][kBitmapRowBytes] = {};
    int widthBits = 0;
    int glyphs = 0;
};

LineBitmap lineBitmap;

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
            lineBitmap.draw();
            lineOffset = static_cast<float>(lineOffset + lineSpacing);
            glRasterPos3f(x, y + static_cast<int>(lineOffset), 0.0f);
        } else if (static_cast<signed char>(c) > lastControlCharacter) {
            lineBitmap.add(static_cast<unsigned char>(c));
        }
    }
    lineBitmap.draw();
    glPopClientAttrib();
}
