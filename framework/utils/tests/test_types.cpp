/*
 * Pins down the basic value types and key codes of ofTypes: what a default point and colour hold,
 * that copying carries every component, and that special keys are GLUT's codes combined with a
 * modifier bit. The virtual destructor checks run at compile time, so breaking them stops the
 * build.
 */
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <type_traits>

#include "ofTypes.h"

namespace {

// Deleting a derived object through a base pointer is only defined with a virtual destructor.
static_assert(std::has_virtual_destructor_v<ofPoint>);
static_assert(std::has_virtual_destructor_v<ofColor>);

TEST(Point, StartsAtTheOriginAndSetReplacesAllThree) {
  ofPoint p;
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.y, 0.0f);
  EXPECT_EQ(p.z, 0.0f);
  p.set(1.5f, -2.0f, 3.25f);
  EXPECT_EQ(p.x, 1.5f);
  EXPECT_EQ(p.y, -2.0f);
  EXPECT_EQ(p.z, 3.25f);
  // Starts with other values in all three, so a component the assignment missed would show.
  ofPoint q(7, 8, 9);
  q = p;
  EXPECT_EQ(q.x, 1.5f);
  EXPECT_EQ(q.y, -2.0f);
  EXPECT_EQ(q.z, 3.25f);
}

TEST(Color, DefaultsToOpaqueWhiteAndCopiesAllFour) {
  ofColor white;
  EXPECT_EQ(white.r, 255.0f);
  EXPECT_EQ(white.g, 255.0f);
  EXPECT_EQ(white.b, 255.0f);
  EXPECT_EQ(white.a, 255.0f);
  ofColor c(10, 20, 30, 40);
  white = c;
  EXPECT_EQ(white.r, 10.0f);
  EXPECT_EQ(white.g, 20.0f);
  EXPECT_EQ(white.b, 30.0f);
  EXPECT_EQ(white.a, 40.0f);
}

TEST(KeyCodes, SpecialKeysAreGlutCodesWithTheModifierBit) {
  const struct {
    int ofKey, glutKey, code;
  } cases[] = {{OF_KEY_F1, GLUT_KEY_F1, 257},       {OF_KEY_F12, GLUT_KEY_F12, 268},
               {OF_KEY_LEFT, GLUT_KEY_LEFT, 356},   {OF_KEY_UP, GLUT_KEY_UP, 357},
               {OF_KEY_RIGHT, GLUT_KEY_RIGHT, 358}, {OF_KEY_DOWN, GLUT_KEY_DOWN, 359},
               {OF_KEY_PAGE_UP, GLUT_KEY_PAGE_UP, 360}, {OF_KEY_PAGE_DOWN, GLUT_KEY_PAGE_DOWN, 361},
               {OF_KEY_HOME, GLUT_KEY_HOME, 362},   {OF_KEY_END, GLUT_KEY_END, 363},
               {OF_KEY_INSERT, GLUT_KEY_INSERT, 364}};
  // Each key is checked against GLUT's header and against a literal number: left is 100 | 256 =
  // 356.
  for (const auto& c : cases) {
    EXPECT_EQ(c.ofKey, c.glutKey | OF_KEY_MODIFIER) << c.code;
    EXPECT_EQ(c.ofKey, c.code);
  }
  EXPECT_EQ(OF_KEY_MODIFIER, 0x100);
  EXPECT_EQ(OF_KEY_ESC, 27);
}

}  // namespace
