// The gradient fill value: defaults, key rules, comparison, copies, the
// members generic code sees, and the colour conversions.
#include <gtest/gtest.h>

#include <cmath>

#include "elements/DgCmColor.h"
#include "elements/DgGradientFill.h"
#include "OdError.h"

namespace
{
// Collects the keys through the public getters, so a test sees the order and positions any caller
// would see.
std::vector<OdDgGradientKey> keysOf(const OdDgGradientFill& g)
{
  std::vector<OdDgGradientKey> out;
  for (OdUInt16 i = 0; i < g.getKeyCount(); ++i)
    out.push_back(g.getKey(i));
  return out;
}

// Compares positions exactly, without the tolerance of the fill's own comparison. A position of
// 1.00000000005 therefore has to be stored as given, not pulled back to 1.
bool sameKeys(const std::vector<OdDgGradientKey>& a, const std::vector<OdDgGradientKey>& b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].position != b[i].position || a[i].color != b[i].color)
      return false;
  return true;
}
} // namespace

TEST(DgGradientFillValue, ANewFillIsLinearFromBlackToWhite)
{
  OdDgGradientFill g;
  EXPECT_EQ(g.getType(), OdDgGradientFill::kLinear);
  EXPECT_EQ(g.getAngle(), 0.0);
  EXPECT_EQ(g.getShift(), 0.0);
  EXPECT_EQ(g.getWhiteIntensity(), 1.0);
  EXPECT_FALSE(g.getInvertFlag());
  EXPECT_FALSE(g.getOutlineFlag());
  EXPECT_TRUE(sameKeys(keysOf(g), {{0.0, 0x000000}, {1.0, 0xFFFFFF}}));
}

TEST(DgGradientFillValue, WhiteIntensityClampsAndTypesOutsideTheRangeReadLinear)
{
  OdDgGradientFill g;
  EXPECT_EQ(g.setWhiteIntensity(-0.5), 0.0);
  EXPECT_EQ(g.getWhiteIntensity(), 0.0);
  // The setter returns the value actually stored, so a caller can notice the clamping.
  EXPECT_EQ(g.setWhiteIntensity(2.0), 1.0);
  EXPECT_EQ(g.setWhiteIntensity(0.25), 0.25);
  for (OdInt32 stored : {0, 6, -3})
  {
    g.setType(stored);
    EXPECT_EQ(g.getType(), OdDgGradientFill::kLinear) << stored;
    // The number that was set is kept as it is; the fall back to linear happens on reading through
    // getType.
    EXPECT_EQ(g.getStoredType(), stored);
  }
  g.setType(OdDgGradientFill::kSpherical);
  EXPECT_EQ(g.getType(), OdDgGradientFill::kSpherical);
}

TEST(DgGradientFillValue, KeyEditsKeepTheEndsAndTheBounds)
{
  OdDgGradientFill g;
  // No key of a two-key fill can go.
  for (OdUInt32 i : {0u, 1u, 2u, 0x10000u})
    EXPECT_FALSE(g.removeKey(i)) << i;
  // Both bounds are inclusive, and a position that is already taken is accepted again. NaN is
  // refused along with values outside the range.
  struct Case
  {
    double position;
    bool taken;
  } adds[] = {{-0.0001, false}, {1.0001, false}, {0.0, true}, {1.0, true}, {0.5, true}, {NAN, false}};
  for (const Case& c : adds)
    EXPECT_EQ(g.addKey({c.position, 0x123456}), c.taken) << c.position;
  // Two default keys and the three accepted ones.
  ASSERT_EQ(g.getKeyCount(), 5);
  // Accepted keys keep the list ascending.
  for (OdUInt16 i = 1; i < g.getKeyCount(); ++i)
    EXPECT_LE(g.getKey(i - 1).position, g.getKey(i).position);
  EXPECT_FALSE(g.removeKey(0));
  EXPECT_FALSE(g.removeKey(4));
  // The positions are now 0, 0, 0.5, 1, 1, so index 2 is the inner key at 0.5. Indices 0 and 4
  // were refused as the ends.
  EXPECT_TRUE(g.removeKey(2));
  EXPECT_EQ(g.getKeyCount(), 4);

  const OdUInt16 count = g.getKeyCount();
  EXPECT_FALSE(g.setKeyColor(count, 0xFF));
  // The inner handler checks the error code and then throws again, because the outer macro has to
  // see the exception too.
  EXPECT_THROW(
      {
        try
        {
          g.getKey(count);
        }
        catch (const OdError& e)
        {
          EXPECT_EQ(e.code(), eInvalidIndex);
          throw;
        }
      },
      OdError);
  // Indices are cut to 16 bits: 0x10001 is key 1.
  EXPECT_TRUE(g.setKeyColor(0x10001, 0xABCDEF));
  EXPECT_EQ(g.getKey(1).color, 0xABCDEFu);
  EXPECT_EQ(g.getKey(1).position, 0.0);
}

TEST(DgGradientFillValue, SetKeysTakesOnlyTwoOrMoreKeysWithinTolerance)
{
  // The list is taken whole or not at all. Unlike addKey, which sorts a key into place, setKeys
  // leaves the order to the caller and allows 5e-11 beyond either end.
  struct Case
  {
    std::vector<OdDgGradientKey> keys;
    bool taken;
  } cases[] = {
      {{{0.5, 1}}, false},
      {{{0.0, 1}, {1.000001, 2}}, false},
      {{{-0.001, 1}, {1.0, 2}}, false},
      {{{0.0, 1}, {1.00000000005, 2}}, true},
      {{{-0.00000000005, 1}, {0.3, 3}, {1.0, 2}}, true},
      // The order given is kept.
      {{{0.9, 1}, {0.1, 2}}, true},
  };
  for (const Case& c : cases)
  {
    OdDgGradientFill g;
    // The expected result of a refused list: the keys a new fill starts with.
    const std::vector<OdDgGradientKey> before = keysOf(g);
    g.setKeys(c.keys);
    EXPECT_TRUE(sameKeys(keysOf(g), c.taken ? c.keys : before)) << c.keys.size();
  }
}

TEST(DgGradientFillValue, ComparisonUsesTolerancesAndIgnoresTheShift)
{
  struct Case
  {
    const char* what;
    // A plain function pointer is enough, since none of the lambdas captures anything. Each one
    // changes a single property of a default fill.
    void (*change)(OdDgGradientFill&);
    bool equal;
  } cases[] = {
      {"shift", [](OdDgGradientFill& g) { g.setShift(5.0); }, true},
      {"angle by 5e-11", [](OdDgGradientFill& g) { g.setAngle(5e-11); }, true},
      {"angle by 2e-10", [](OdDgGradientFill& g) { g.setAngle(2e-10); }, false},
      {"intensity", [](OdDgGradientFill& g) { g.setWhiteIntensity(0.5); }, false},
      {"type", [](OdDgGradientFill& g) { g.setType(OdDgGradientFill::kCurved); }, false},
      {"invert", [](OdDgGradientFill& g) { g.setInvertFlag(true); }, false},
      {"outline", [](OdDgGradientFill& g) { g.setOutlineFlag(true); }, false},
      {"key count", [](OdDgGradientFill& g) { g.addKey({0.5, 0}); }, false},
      {"key colour", [](OdDgGradientFill& g) { g.setKeyColor(0, 1); }, false},
      {"key position by 5e-11", [](OdDgGradientFill& g) { g.setKeys({{0.0, 0}, {1.0 - 5e-11, 0xFFFFFF}}); }, true},
      {"key position by 1e-6", [](OdDgGradientFill& g) { g.setKeys({{0.0, 0}, {1.0 - 1e-6, 0xFFFFFF}}); }, false},
  };
  for (const Case& c : cases)
  {
    OdDgGradientFill a, b;
    c.change(b);
    EXPECT_EQ(a == b, c.equal) << c.what;
    // Checked in both directions, so that the answer does not depend on which side was changed.
    EXPECT_EQ(b == a, c.equal) << c.what;
  }
  // A stored type outside 1 to 5 compares as linear on the right side.
  OdDgGradientFill linear, odd;
  odd.setType(9);
  EXPECT_TRUE(linear == odd);
}

TEST(DgGradientFillValue, CopiesNeverShareKeys)
{
  OdDgGradientFill source;
  source.addKey({0.5, 0x00FF00});
  OdDgGradientFill copy(source);
  OdDgGradientFill assigned;
  assigned = source;
  // Key 1 is the inner key at 0.5. The two copies get different colours, so storage shared between
  // any two of the three fills would show up.
  copy.setKeyColor(1, 0x0000FF);
  assigned.setKeyColor(1, 0xFF0000);
  EXPECT_EQ(source.getKey(1).color, 0x00FF00u);
  EXPECT_EQ(copy.getKey(1).color, 0x0000FFu);
  // Keys handed to setKeys stay the caller's.
  std::vector<OdDgGradientKey> mine = {{0.0, 1}, {1.0, 2}};
  source.setKeys(mine);
  // Changed after the call: a fill that kept a reference to the caller's list would now report 99.
  mine[0].color = 99;
  EXPECT_EQ(source.getKey(0).color, 1u);
  // Self-assignment keeps everything.
  OdDgGradientFill& same = source;
  // An assignment that emptied its own keys before copying would leave none here.
  source = same;
  EXPECT_EQ(source.getKeyCount(), 2);
  EXPECT_EQ(source.getKey(1).color, 2u);
}

TEST(DgGradientFillValue, MembersByName)
{
  const std::vector<OdString> expected = {OdString("Type"),  OdString("Angle"),  OdString("WhiteIntensity"),
                                          OdString("Shift"), OdString("Invert"), OdString("Outline"),
                                          OdString("Keys")};
  EXPECT_EQ(odDgGradientFillMemberNames(), expected);
  EXPECT_EQ(odDgGradientKeyMemberNames(), (std::vector<OdString>{OdString("Position"), OdString("Color")}));

  OdDgGradientFill g;
  EXPECT_TRUE(odDgSetGradientMember(g, OdString("Angle"), OdVariant(0.75)));
  // Accepted although 3.0 is out of range, because the name leads to the normal setter.
  EXPECT_TRUE(odDgSetGradientMember(g, OdString("WhiteIntensity"), OdVariant(3.0)));
  EXPECT_TRUE(odDgSetGradientMember(g, OdString("Type"), OdVariant(OdInt32(3))));
  EXPECT_TRUE(odDgSetGradientMember(g, OdString("Invert"), OdVariant(true)));
  // Keys cannot be written by name; reading them gives their number, 2 for a new fill.
  EXPECT_FALSE(odDgSetGradientMember(g, OdString("Keys"), OdVariant(OdInt32(5))));
  // The variant has to hold the right type: a boolean is not converted to an angle.
  EXPECT_FALSE(odDgSetGradientMember(g, OdString("Angle"), OdVariant(true)));
  EXPECT_FALSE(odDgSetGradientMember(g, OdString("Colour"), OdVariant(1.0)));
  EXPECT_EQ(g.getAngle(), 0.75);
  EXPECT_EQ(g.getWhiteIntensity(), 1.0); // the setter's clamp applies
  EXPECT_EQ(odDgGetGradientMember(g, OdString("Type")).getInt32(), 3);
  EXPECT_TRUE(odDgGetGradientMember(g, OdString("Invert")).getBool());
  EXPECT_EQ(odDgGetGradientMember(g, OdString("Keys")).getInt32(), 2);
  // An unknown name yields an empty variant and no error.
  EXPECT_TRUE(odDgGetGradientMember(g, OdString("Nothing")).isEmpty());

  OdDgGradientKey k{0.25, 0x102030};
  EXPECT_EQ(odDgGetGradientKeyMember(k, OdString("Position")).getDouble(), 0.25);
  EXPECT_EQ(odDgGetGradientKeyMember(k, OdString("Color")).getInt32(), 0x102030);
  EXPECT_TRUE(odDgSetGradientKeyMember(k, OdString("Color"), OdVariant(OdInt32(0x7F00FF00))));
  // The top byte is cut off, so 0x7F00FF00 is stored as 0x00FF00.
  EXPECT_EQ(k.color, 0x00FF00u);
}

TEST(DgGradientFillValue, RgbToHsvAndBack)
{
  // Hue is in degrees, saturation and value run from 0 to 1. For magenta red and blue tie for the
  // maximum, and both routes agree: from blue 240 + 60, from red 360 - 60.
  struct Case
  {
    OdUInt32 rgb;
    double hue, saturation, value;
  } cases[] = {
      {0x0000FF, 0.0, 1.0, 1.0},            // red lives in the low byte
      {0x00FF00, 120.0, 1.0, 1.0},          // green
      {0xFF0000, 240.0, 1.0, 1.0},          // blue
      {0x808080, 0.0, 0.0, 128.0 / 255.0},  // grey has no hue
      {0x000000, 0.0, 0.0, 0.0},
      {0xFF00FF, 300.0, 1.0, 1.0},          // red and blue: magenta
  };
  for (const Case& c : cases)
  {
    double hsv[3];
    odDgRgbToHsv(hsv, c.rgb);
    EXPECT_NEAR(hsv[0], c.hue, 1e-9) << std::hex << c.rgb;
    EXPECT_NEAR(hsv[1], c.saturation, 1e-9) << std::hex << c.rgb;
    EXPECT_NEAR(hsv[2], c.value, 1e-9) << std::hex << c.rgb;
  }
  // Components are truncated: exact primaries survive, 0.999 gives 254.
  struct Back
  {
    // A hue of 360 wraps round to red like 0. For the grey, 0.999 * 255 = 254.745 is cut to 254,
    // which is 0xFE.
    double hsv[3];
    OdUInt32 rgb;
  } back[] = {{{360.0, 1.0, 1.0}, 0x0000FF}, {{0.0, 0.0, 0.999}, 0xFEFEFE}, {{120.0, 1.0, 1.0}, 0x00FF00},
              {{240.0, 1.0, 1.0}, 0xFF0000}, {{0.0, 1.0, 1.0}, 0x0000FF},   {{60.0, 1.0, 1.0}, 0x00FFFF}};
  for (const Back& b : back)
    EXPECT_EQ(odDgHsvToRgb(b.hsv), b.rgb) << b.hsv[0] << " " << b.hsv[1] << " " << b.hsv[2];
  // Values that are no colour still give a colour, never a fault.
  const double wild[][3] = {{NAN, 1.0, 1.0}, {-1e300, 0.5, 0.5}, {90.0, 1.0, 1e300}, {90.0, NAN, NAN}};
  for (const auto& w : wild)
    EXPECT_EQ(odDgHsvToRgb(w) & 0xFF000000u, 0u);
}

TEST(DgGradientFillValue, HsvRoundTripsEveryPrimaryAndGreyStep)
{
  // Through HSV and back, a colour loses at most one step per component
  // (the way back truncates).
  for (OdUInt32 step = 0; step < 256; step += 15)
    for (OdUInt32 shape : {0x000001u, 0x000100u, 0x010000u, 0x010101u, 0x000101u, 0x010001u})
    {
      // Multiplying puts the step into each component that is 1 in the pattern: 0x000101 * 15 =
      // 0x000F0F. Steps end at 255, so no component carries into the next.
      const OdUInt32 rgb = shape * step;
      double hsv[3];
      odDgRgbToHsv(hsv, rgb);
      const OdUInt32 again = odDgHsvToRgb(hsv);
      for (int c = 0; c < 3; ++c)
      {
        // Signed, because the difference below can be negative and would wrap round in unsigned
        // arithmetic.
        const int a = static_cast<int>((rgb >> (8 * c)) & 0xFF);
        const int b = static_cast<int>((again >> (8 * c)) & 0xFF);
        EXPECT_LE(std::abs(a - b), 1) << std::hex << rgb << " -> " << again;
      }
    }
}

TEST(DgGradientFillValue, DgnColoursBecomeEntityColoursWithTheSameValue)
{
  OdDgCmColor rgb;
  rgb.setColor(0xC2102030);
  // The whole 32-bit word must pass through, the top byte included, and not just the three
  // components.
  EXPECT_EQ(odDgCmColorToEntityColor(rgb).color(), 0xC2102030u);
  OdDgCmColor byLevel; // the DGN default: by level, the kit's by layer
  // The expected value is taken from the colour itself, so the test does not fix what number the
  // default has.
  EXPECT_EQ(odDgCmColorToEntityColor(byLevel).color(), byLevel.color());
}
