#include <gtest/gtest.h>

#include <vector>

#include "OdCmColor.h"
#include "OdCmEntityColor.h"
#include "OdError.h"

namespace
{
OdUInt32 rgb(int r, int g, int b)
{
  return (OdUInt32(r) << 16) | (OdUInt32(g) << 8) | OdUInt32(b);
}
} // namespace

TEST(CmEntityColor, PaletteHoldsThePublishedEntries)
{
  const struct
  {
    int index;
    OdUInt32 value;
  } cases[] = {{0, rgb(0, 0, 0)},       {1, rgb(255, 0, 0)},     {2, rgb(255, 255, 0)},   {3, rgb(0, 255, 0)},
               {5, rgb(0, 0, 255)},     {7, rgb(255, 255, 255)}, {8, rgb(128, 128, 128)}, {9, rgb(192, 192, 192)},
               {10, rgb(255, 0, 0)},    {11, rgb(255, 127, 127)}, {12, rgb(204, 0, 0)},   {13, rgb(204, 102, 102)},
               {19, rgb(76, 38, 38)},   {21, rgb(255, 159, 127)}, {30, rgb(255, 127, 0)}, {41, rgb(255, 223, 127)},
               {50, rgb(255, 255, 0)},  {90, rgb(0, 255, 0)},    {130, rgb(0, 255, 255)}, {170, rgb(0, 0, 255)},
               {210, rgb(255, 0, 255)}, {250, rgb(51, 51, 51)},  {251, rgb(91, 91, 91)},  {252, rgb(132, 132, 132)},
               {253, rgb(173, 173, 173)}, {254, rgb(214, 214, 214)}, {255, rgb(255, 255, 255)}};
  for (const auto& c : cases)
    EXPECT_EQ(OdCmEntityColor::lookUpRGB(OdUInt8(c.index)), c.value) << "colour number " << c.index;
}

TEST(CmEntityColor, NearestColourNumberPrefersExactThenLowest)
{
  EXPECT_EQ(OdCmEntityColor::lookUpACI(255, 0, 0), 1);       // 1 and 10 are both red: the lower wins
  EXPECT_EQ(OdCmEntityColor::lookUpACI(255, 255, 255), 7);
  EXPECT_EQ(OdCmEntityColor::lookUpACI(204, 0, 0), 12);
  EXPECT_EQ(OdCmEntityColor::lookUpACI(250, 2, 3), 1);       // nearest, not exact
  EXPECT_EQ(OdCmEntityColor::lookUpACI(52, 50, 51), 250);
}

namespace
{
// The nearest colour number by a walk over the whole palette, the first of
// equally near ones winning.
int nearestByWalk(int r, int g, int b)
{
  int best = 1;
  long bestDist = -1;
  for (int i = 1; i < 256; ++i)
  {
    const OdUInt32 v = OdCmEntityColor::lookUpRGB(OdUInt8(i));
    const long dr = long((v >> 16) & 0xFF) - r, dg = long((v >> 8) & 0xFF) - g, db = long(v & 0xFF) - b;
    const long d = dr * dr + dg * dg + db * db;
    if (bestDist < 0 || d < bestDist)
    {
      best = i;
      bestDist = d;
    }
  }
  return best;
}
} // namespace

TEST(CmEntityColor, NearestColourNumberStaysTheSameWhenAskedAgain)
{
  // Far more colours than the recent answers hold, so that they push one
  // another out; each asked three times over, in two orders.
  std::vector<OdUInt32> colours;
  for (OdUInt32 v = 0; v < (1u << 24); v += 1237)
    colours.push_back(v);
  for (int round = 0; round < 3; ++round)
    for (std::size_t k = 0; k < colours.size(); ++k)
    {
      const OdUInt32 v = colours[round == 1 ? colours.size() - 1 - k : k];
      const int r = int(v >> 16), g = int((v >> 8) & 0xFF), b = int(v & 0xFF);
      ASSERT_EQ(OdCmEntityColor::lookUpACI(OdUInt8(r), OdUInt8(g), OdUInt8(b)), nearestByWalk(r, g, b))
          << std::hex << v << " round " << round;
    }
}

TEST(CmEntityColor, MethodsAndIndexes)
{
  OdCmEntityColor c;
  EXPECT_TRUE(c.isByColor());
  c.setRGB(1, 2, 3);
  EXPECT_EQ(c.color(), 0xC2010203u);
  EXPECT_EQ(c.red(), 1);
  EXPECT_EQ(c.blue(), 3);

  c.setColorIndex(1);
  EXPECT_EQ(c.color(), 0xC3000001u);
  EXPECT_TRUE(c.isByACI());
  EXPECT_EQ(c.red(), 255);
  EXPECT_EQ(c.colorIndex(), 1);
  EXPECT_THROW(c.setRed(3), OdError);   // components belong to by-colour colours only

  c.setColorIndex(0);
  EXPECT_TRUE(c.isByBlock());
  c.setColorIndex(256);
  EXPECT_TRUE(c.isByLayer());
  EXPECT_EQ(c.colorIndex(), 256);
  c.setColorIndex(257);
  EXPECT_TRUE(c.isNone());
  EXPECT_THROW(c.setColorIndex(300), OdError);
  EXPECT_TRUE(c.isNone()) << "a refused index leaves the colour alone";

  c.setColorMethod(OdCmEntityColor::kForeground);
  EXPECT_EQ(c.color(), 0xC3000007u);
  EXPECT_TRUE(c.isForeground());

  c.setColor(0xC2102030u);
  EXPECT_EQ(c.colorIndex(), OdCmEntityColor::lookUpACI(0x10, 0x20, 0x30));
  EXPECT_THROW(c.setColor(0xC6000000u), OdError);
  EXPECT_EQ(c.color(), 0xC2102030u);
  EXPECT_THROW(c.setColor(0x12000000u), OdError);
  c.setColor(0xC7000105u);
  EXPECT_TRUE(c.isByDgnIndex());
  EXPECT_EQ(c.colorIndex(), 0x105);
}

// The three ways a drawing colour is filled, each carried in the entity
// colour value it hands on; a number that is no colour number is refused
// and leaves the colour as it was, even where it would alias one in 16 bits.
TEST(CmColor, FillsByLayerByBlockRgbOrColourNumberAndRefusesOtherNumbers)
{
  OdCmColor color;
  color.setColorMethod(OdCmEntityColor::kByLayer);
  EXPECT_TRUE(color.isByLayer());
  EXPECT_EQ(color.entityColor().colorMethod(), OdCmEntityColor::kByLayer);
  color.setColorMethod(OdCmEntityColor::kByBlock);
  EXPECT_TRUE(color.isByBlock());
  EXPECT_EQ(color.colorIndex(), 0u);
  color.setRGB(10, 20, 30);
  EXPECT_TRUE(color.isByColor());
  EXPECT_EQ(color.entityColor(), OdCmEntityColor(10, 20, 30));
  color.setColorIndex(11);
  EXPECT_TRUE(color.isByACI());
  EXPECT_EQ(color.colorIndex(), 11u);
  EXPECT_EQ(color.entityColor().colorIndex(), 11);
  for (const OdInt32 bad : {-1, 258, 65536 + 3})
  {
    SCOPED_TRACE(bad);
    EXPECT_THROW(color.setColorIndex(bad), OdError);
    EXPECT_EQ(color.colorIndex(), 11u);
  }
  EXPECT_THROW(color.setColorMethod(0x12), OdError);
  EXPECT_TRUE(color.isByACI());

  EXPECT_TRUE(color.setNames(L"Ochre", L"Book"));
  EXPECT_EQ(color.colorName(), OdString(L"Ochre"));
  EXPECT_EQ(color.bookName(), OdString(L"Book"));
  OdCmColor plain(color.entityColor());
  EXPECT_NE(plain, color);
  plain.setNames(L"Ochre", L"Book");
  EXPECT_EQ(plain, color);
}
