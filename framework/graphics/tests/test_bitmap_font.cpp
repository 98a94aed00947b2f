/*
 * Checks the bitmap font on two levels: the table of glyph records, and the text drawn from it in
 * a real window. The table tests hold records against listed bytes and against the generator's
 * output. The drawing tests read the window back and use glyphAt to compare cells with the same
 * table the records come from, so the table tests are what ties those bits to known values.
 * Several also compare litPixels with the sum of setBits, which catches stray pixels outside the
 * expected cells. They rely on the fixture's SetUp for the black clear colour and the screen
 * projection.
 */
#include "ofBitmapFont.h"
#include "ofBitmapFontData.h"
#include "runner_window.h"
#include "ShellQuote.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using Record = std::array<unsigned char, 15>;

// Copies the 15 bytes of one table entry so that records can be compared by value. The index is
// not checked, so code must lie in 0 to 255.
Record recordOf(int code) {
    Record record{};
    std::copy(bmpChar_8x13_Map[code], bmpChar_8x13_Map[code] + record.size(), record.begin());
    return record;
}

// Anything other than opaque black counts as lit, whatever its colour, so the frame must have been
// cleared to exactly that black.
int litPixels(const hp::PixelImage& frame) {
    return frame.width * frame.height - hp::countPixels(frame, black);
}

int setBits(const Record& record) {
    int count = 0;
    // Starts at 1 because byte 0 holds the cell width, not pixels; its value 8 would add one bit
    // to the count. The '|' record has nine rows of 0x10 and so gives 9.
    for (size_t row = 1; row < record.size(); ++row) {
        count += __builtin_popcount(record[row]);
    }
    return count;
}

// A glyph drawn with its raster position at (x, baseline) puts row k of its
// record (0 = bottom) on the pixel row baseline + 2 - k.
::testing::AssertionResult glyphAt(const hp::PixelImage& frame, int code, int x, int baseline) {
    const Record record = recordOf(code);
    for (int k = 0; k < OF_BITMAP_FONT_ROWS; ++k) {
        for (int column = 0; column < 8; ++column) {
            // The highest bit is the leftmost pixel: 0x18 lights columns 3 and 4.
            const bool expected = (record[1 + k] >> (7 - column)) & 1;
            const int px = x + column;
            const int py = baseline + 2 - k;
            // Blank pixels are checked as well as lit ones, so an extra pixel inside the cell
            // fails too. Pixels outside the cell are not looked at.
            if ((frame.at(px, py) != black) != expected) {
                return ::testing::AssertionFailure() << "glyph " << code << " row " << k << " column " << column
                                                     << " at (" << px << ", " << py << ") is "
                                                     << (expected ? "blank" : "lit");
            }
        }
    }
    return ::testing::AssertionSuccess();
}


// A file that cannot be opened gives an empty string, which then shows up as a mismatch in the
// caller's comparison. Binary mode keeps line ends as they are on disk.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

// Strips the file name and then tests, graphics and framework from this source's path, one per
// pass. It needs __FILE__ to name a directory above framework: once no slash is left, rfind gives
// npos and substr returns the string unchanged.
std::string sourceRoot() {
    std::string file = __FILE__;
    for (int level = 0; level < 4; ++level) {
        file = file.substr(0, file.rfind('/'));
    }
    return file;
}

class BitmapText : public RunnerWindowTest {
protected:
    // Draws on a fresh black frame of the test window and reads it back.
    static hp::PixelImage drawString(const std::string& text, float x, float y, float z = 0.0f) {
        // Lets one test draw several texts without mixing them. Only the colour buffer is reset;
        // the current colour and the pixel-store settings stay as the test set them.
        glClear(GL_COLOR_BUFFER_BIT);
        ofDrawBitmapString(text, x, y, z);
        return frame();
    }
};

}  // namespace

TEST(BitmapFontTable, ListedRecordsMatchByteForByte) {
    const struct {
        int code;
        Record record;
    } cases[] = {
        {0, {0x08, 0x00, 0x00, 0x00, 0xAA, 0x00, 0x82, 0x00, 0x82, 0x00, 0x82, 0x00, 0xAA, 0x00, 0x00}},
        {32, {0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {48, {0x08, 0x00, 0x00, 0x00, 0x18, 0x24, 0x42, 0x42, 0x42, 0x42, 0x42, 0x24, 0x18, 0x00, 0x00}},
        {65, {0x08, 0x00, 0x00, 0x00, 0x42, 0x42, 0x42, 0x7E, 0x42, 0x42, 0x42, 0x24, 0x18, 0x00, 0x00}},
        {103, {0x08, 0x00, 0x3C, 0x42, 0x3C, 0x40, 0x38, 0x44, 0x44, 0x3A, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {124, {0x08, 0x00, 0x00, 0x00, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        // The comparison covers the whole record, including the width byte in front and the unused
        // rows.
        EXPECT_EQ(recordOf(c.code), c.record) << "code " << c.code;
    }
}

TEST(BitmapFontTable, EveryCodeHasAnEightPixelCellAndTheGapCodesAreBlank) {
    const Record space = recordOf(' ');
    for (int code = 0; code < 256; ++code) {
        // Must stop the test here, since the next line reads through the pointer.
        ASSERT_NE(bmpChar_8x13_Map[code], nullptr) << "code " << code;
        EXPECT_EQ(bmpChar_8x13_Map[code][0], 8) << "code " << code;
        const bool blank = code == ' ' || (code >= 127 && code <= 160);
        // Works in both directions: the space and codes 127 to 160 must equal the blank record,
        // and no other code may.
        EXPECT_EQ(recordOf(code) == space, blank) << "code " << code;
    }
}

// Runs the generator script and compares its standard output with the committed source file, so a
// table edited by hand or a generator changed alone fails.
TEST(BitmapFontTable, GeneratorReproducesTheCommittedTable) {
    const std::string root = sourceRoot();
    const std::string command = "python3 " + shellQuoted(root + "/tools/fontgen/fontgen.py");
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string generated;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        // Appends by length, since fread does not terminate the chunk with a zero.
        generated.append(chunk, n);
    }
    // The exit status is checked before the text, so a missing tool is reported as such and not as
    // a difference in the table.
    ASSERT_EQ(pclose(pipe), 0) << command << " failed (needs python3, pcf2bdf and xfonts-base)";
    EXPECT_EQ(generated, readFile(root + "/framework/graphics/ofBitmapFontData.cpp"));
}

TEST_F(BitmapText, CharacterDrawsTheRecordsBitsAndAdvancesEightPixels) {
    for (const int code : {0, 48, 65, 103, 124, 200, 255}) {
        SetUp();
        // With this alignment GL would step four bytes per row, while a record has one byte per
        // row. The glyph comes out right only if the drawing sets its own alignment.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glRasterPos2f(100, 50);
        ofDrawBitmapCharacter(code);
        // Drawn without a new raster position, so the second glyph lands at 108 only if the first
        // call moved the raster by 8.
        ofDrawBitmapCharacter(code);
        const hp::PixelImage image = frame();
        EXPECT_TRUE(glyphAt(image, code, 100, 50));
        EXPECT_TRUE(glyphAt(image, code, 108, 50));
        EXPECT_EQ(litPixels(image), 2 * setBits(recordOf(code))) << "code " << code;
    }
}

TEST_F(BitmapText, CodesOutsideTheTableDrawNothingAndLeaveTheRaster) {
    // The values just outside both ends of the table, one far above it, and the smallest int,
    // written as a subtraction because 2147483648 does not fit an int.
    for (const int code : {-1, 256, 1000, -2147483647 - 1}) {
        SetUp();
        glRasterPos2f(100, 50);
        ofDrawBitmapCharacter(code);
        GLfloat raster[4];
        glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
        EXPECT_NEAR(raster[0], 100, 1e-3) << "code " << code;
        EXPECT_EQ(litPixels(frame()), 0) << "code " << code;
    }
}

TEST_F(BitmapText, EmptyTextSetsTheRasterPositionAndDrawsNothing) {
    // Starts from a different position, so that the check below fails if empty text leaves the
    // raster alone.
    glRasterPos2f(500, 500);
    const hp::PixelImage image = drawString("", 10, 20);
    GLfloat raster[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
    EXPECT_NEAR(raster[0], 10, 1e-3);
    EXPECT_NEAR(raster[1], height - 20, 1e-3) << "window rows count from the bottom";
    EXPECT_EQ(litPixels(image), 0);
}

// The second line sits 13 rows down, at 30 + 13 = 43, and starts again at x = 40.
TEST_F(BitmapText, LineFeedsStartNewLinesAtXOnTheSpecifiedRows) {
    const hp::PixelImage image = drawString("ab\ncd", 40, 30);
    EXPECT_TRUE(glyphAt(image, 'a', 40, 30));
    EXPECT_TRUE(glyphAt(image, 'b', 48, 30));
    EXPECT_TRUE(glyphAt(image, 'c', 40, 43));
    EXPECT_TRUE(glyphAt(image, 'd', 48, 43));
    EXPECT_EQ(litPixels(image), setBits(recordOf('a')) + setBits(recordOf('b')) + setBits(recordOf('c')) +
                                    setBits(recordOf('d')));
}

TEST_F(BitmapText, TenLinesFollowTheThirteenPointSixPixelPattern) {
    // Multiples of 13.6 cut to whole pixels: 13.6 gives 13, 27.2 gives 27, 40.8 gives 40. The
    // steps are therefore 13 or 14 rows, and rounding each line's step separately would drift away
    // from this list.
    const int offsets[] = {0, 13, 27, 40, 54, 68, 81, 95, 108, 122, 136};
    std::string text = "|";
    for (int line = 1; line < 11; ++line) {
        text += "\n|";
    }
    const hp::PixelImage image = drawString(text, 200, 100);
    for (const int offset : offsets) {
        EXPECT_TRUE(glyphAt(image, '|', 200, 100 + offset)) << "line at offset " << offset;
    }
    EXPECT_EQ(litPixels(image), 11 * setBits(recordOf('|')));
}

// The literals are split before the b because it is a hex digit and would otherwise join the
// escape. Byte 0xc8 is code 200, which has a glyph when drawn as a single character but is skipped
// inside a string.
TEST_F(BitmapText, SkippedBytesAddNoGlyphAndNoSpace) {
    const struct {
        const char* text;
        const char* drawnAs;
    } cases[] = {
        {"a\tb", "ab"},         {"a\rb", "ab"},         {"a\x01\x1f" "b", "ab"}, {"a\xc8" "b", "ab"},
        {"a\x80\xff" "b", "ab"}, {"ab\n", "ab"},         {"\t\r\n", ""},
    };
    const hp::PixelImage reference = drawString("ab", 60, 60);
    ASSERT_TRUE(glyphAt(reference, 'a', 60, 60));
    ASSERT_TRUE(glyphAt(reference, 'b', 68, 60));
    for (const auto& c : cases) {
        // Text made up of skipped bytes is compared with the frame of an empty string; the others
        // reuse the reference frame.
        const hp::PixelImage expected = c.drawnAs == std::string("ab") ? reference : drawString(c.drawnAs, 60, 60);
        EXPECT_TRUE(drawString(c.text, 60, 60).pixels == expected.pixels) << "text " << ::testing::PrintToString(c.text);
    }
}

TEST_F(BitmapText, DeleteCodeDrawsItsBlankGlyphAndAdvances) {
    const hp::PixelImage image = drawString("a\x7f" "b", 60, 60);
    EXPECT_TRUE(glyphAt(image, 'a', 60, 60));
    // Two cells to the right of the a, 60 + 2 * 8, unlike the skipped bytes, which take no space.
    EXPECT_TRUE(glyphAt(image, 'b', 76, 60));
}

TEST_F(BitmapText, LineStartingOutsideTheViewportDrawsNothing) {
    // The first line's raster position is just above the window, so the
    // descenders of its g's would reach into it; the second line is inside.
    const hp::PixelImage image = drawString("gg\nY", 300, -1);
    EXPECT_TRUE(glyphAt(image, 'Y', 300, 12));
    // The count shows that nothing of the g's was drawn, since glyphAt looks only at the cell of
    // the Y.
    EXPECT_EQ(litPixels(image), setBits(recordOf('Y')));
}

TEST_F(BitmapText, DepthAppliesToTheFirstLineOnly) {
    // A depth behind the eye clips the first line's raster position; the
    // second line is placed at depth 0 and drawn.
    const hp::PixelImage image = drawString("X\nY", 300, 200, 5000);
    EXPECT_TRUE(glyphAt(image, 'Y', 300, 213));
    EXPECT_EQ(litPixels(image), setBits(recordOf('Y')));
}

TEST_F(BitmapText, TextTakesTheColourCurrentAtItsRasterPosition) {
    ofSetColor(255, 0, 0);
    ofDrawBitmapString("A", 10, 20);
    // Set after the text was drawn, so green must not appear in the frame.
    ofSetColor(0, 255, 0);
    const hp::PixelImage image = frame();
    ASSERT_TRUE(glyphAt(image, 'A', 10, 20));
    // The top of the A (record row 11, 0x18) lies on row 20 + 2 - 11.
    EXPECT_EQ(image.at(13, 11), (hp::Pixel{255, 0, 0, 255}));
}

// Each setting gets a value other than GL's initial one, which would spoil the unpacking of the
// glyphs if the drawing used it. The drawing must both ignore these values and put them back.
TEST_F(BitmapText, RestoresThePixelStoreAndLeavesTheRasterAfterTheLastGlyph) {
    const struct {
        GLenum name;
        GLint value;
        GLint initial;
    } state[] = {
        {GL_UNPACK_ALIGNMENT, 8, 4},         {GL_UNPACK_ROW_LENGTH, 7, 0},     {GL_UNPACK_SKIP_ROWS, 2, 0},
        {GL_UNPACK_SKIP_PIXELS, 3, 0},       {GL_UNPACK_LSB_FIRST, GL_TRUE, 0}, {GL_UNPACK_SWAP_BYTES, GL_TRUE, 0},
    };
    const struct {
        const char* name;
        void (*drawAbc)();
    } drawers[] = {
        {"string", [] { ofDrawBitmapString("abc", 10, 20); }},
        {"characters",
         [] {
             glRasterPos2f(10, 20);
             for (const char c : std::string("abc")) {
                 ofDrawBitmapCharacter(c);
             }
         }},
    };
    for (const auto& drawer : drawers) {
        SetUp();
        for (const auto& s : state) {
            glPixelStorei(s.name, s.value);
        }
        drawer.drawAbc();
        for (const auto& s : state) {
            // Starts at -1, which matches none of the expected values, so a query that writes
            // nothing fails.
            GLint value = -1;
            glGetIntegerv(s.name, &value);
            EXPECT_EQ(value, s.value) << drawer.name << ": pixel-store parameter 0x" << std::hex << s.name;
            // Back to GL's initial value, so that later drawings and tests do not inherit the odd
            // settings.
            glPixelStorei(s.name, s.initial);
        }
        GLfloat raster[4];
        glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
        EXPECT_NEAR(raster[0], 10 + 3 * 8, 1e-3) << drawer.name;
        const hp::PixelImage image = frame();
        EXPECT_TRUE(glyphAt(image, 'a', 10, 20)) << drawer.name;
        EXPECT_TRUE(glyphAt(image, 'c', 26, 20)) << drawer.name;
    }
}

// A string is drawn a line at a time; each line must give the very pixels of its
// glyphs drawn one by one from the same raster position.
TEST_F(BitmapText, LinesGiveThePixelsOfTheirGlyphsDrawnOneByOne) {
    std::string printable, longLine;
    for (int code = 32; code < 127; ++code) printable += static_cast<char>(code);
    // Cycles through the codes from '!' to 'z'. At 8 pixels each, 300 glyphs take 2400 pixels, so
    // the line also runs past the right edge of the 1024-pixel window.
    for (int i = 0; i < 300; ++i) longLine += static_cast<char>('!' + i % 90);
    const struct {
        const char* name;
        std::string text;
        float x, y;
    } cases[] = {
        {"printable codes", printable.substr(0, 48) + "\n" + printable.substr(48), 3, 20},
        {"longer than one bitmap", longLine + "\nab", 0, 40},
        {"between pixels", "x = 12.5\n\n  y", 10.5f, 30.25f},
    };
    for (const auto& c : cases) {
        const hp::PixelImage drawn = drawString(c.text, c.x, c.y);
        glClear(GL_COLOR_BUFFER_BIT);
        glRasterPos3f(c.x, c.y, 0.0f);
        float lineOffset = 0;
        for (const char ch : c.text) {
            if (ch == '\n') {
                // The sum is kept as a float and cut only when the position is set, giving 13, 27,
                // 40 and so on. Adding whole pixels per line would put later lines on the wrong
                // rows.
                lineOffset += 13.6f;
                glRasterPos3f(c.x, c.y + static_cast<int>(lineOffset), 0.0f);
            } else {
                ofDrawBitmapCharacter(static_cast<unsigned char>(ch));
            }
        }
        const hp::PixelImage glyphByGlyph = frame();
        // Two blank frames would agree as well, so the reference must show something.
        EXPECT_GT(litPixels(glyphByGlyph), 0) << c.name;
        EXPECT_EQ(litPixels(drawn), litPixels(glyphByGlyph)) << c.name;
        int differing = 0;
        for (size_t i = 0; i < drawn.pixels.size(); ++i) differing += !(drawn.pixels[i] == glyphByGlyph.pixels[i]);
        EXPECT_EQ(differing, 0) << c.name;
    }
}
