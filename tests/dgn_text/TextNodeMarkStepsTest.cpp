// The number of a node's mark: drawn filled with the traits' fill put back,
// and upright for a slant no text style keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "TextNodeMarkFixture.h"
#include "text/DgTextProperties.h"

namespace
{
class TextNodeMarkSteps : public dgtext::TextNodeMarkFixture
{
protected:
  std::string marked(const OdDgTextNodeElement& n, OdGiSubEntityTraits* traits = nullptr)
  {
    dgntest::RecordingDraw draw;
    EXPECT_TRUE(mark(n, draw, traits));
    std::string out;
    for (const dgntest::DrawnPrimitive& p : draw.drawn())
    {
      out += p.kind + p.text;
      for (const OdGePoint3d& q : p.points)
        out += " " + std::to_string(q.x) + "," + std::to_string(q.y);
      out += ";";
    }
    return out;
  }
};
} // namespace

TEST_F(TextNodeMarkSteps, TheNumberIsDrawnFilledAndTheFillIsPutBack)
{
  OdSmartPtr<OdDgTextNode2d> n = node(12);
  dgntest::KeepingTraits traits;
  const std::string withTraits = marked(*n, &traits);
  EXPECT_EQ(traits.fillsSet, std::vector<OdGiFillType>({kOdGiFillAlways, kOdGiFillNever}));
  EXPECT_EQ(traits.fill, kOdGiFillNever);
  // The same picture as without traits.
  EXPECT_EQ(withTraits, marked(*n));
}

TEST_F(TextNodeMarkSteps, ASlantNoStyleKeepsDrawsTheNumberUpright)
{
  OdSmartPtr<OdDgTextNode2d> n = node(88);
  const std::string upright = marked(*n);
  ASSERT_EQ(eOk, n->setItalicsFlag(true));
  struct Case
  {
    double angle;
    bool upright;
  };
  // 1.6 rad is about 92 degrees, 4.0 about 229: both outside what a style
  // keeps; 0.3 rad (17 degrees) and -0.3 (343) are kept.
  for (const Case& c : {Case{1.6, true}, Case{4.0, true}, Case{0.3, false}, Case{-0.3, false}})
  {
    SCOPED_TRACE(c.angle);
    ASSERT_EQ(eOk, n->setSlantAngle(c.angle));
    EXPECT_EQ(marked(*n) == upright, c.upright);
  }
}

namespace
{
// The lower left corner of the number's glyphs (everything drawn after the
// cross) and how many primitives the mark drew.
struct Glyphs
{
  OdGePoint3d low{1e300, 1e300, 0};
  std::size_t drawn = 0;
};

Glyphs glyphsOf(const OdDgTextNodeElement& n, OdDgDatabase* db)
{
  std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(db);
  dgntest::RecordingDraw draw;
  EXPECT_TRUE(odDgDrawTextNodeMark(n, tables->environment(nullptr), draw.geometry()));
  Glyphs g;
  g.drawn = draw.drawn().size();
  for (std::size_t i = 2; i < draw.drawn().size(); ++i)
    for (const OdGePoint3d& p : draw.drawn()[i].points)
    {
      g.low.x = std::min(g.low.x, p.x);
      g.low.y = std::min(g.low.y, p.y);
    }
  return g;
}
} // namespace

// The justification moves the number's start by its measured width W and
// the node's height H: each code's shift from code 2 (no move) as a
// multiple of W and H, W taken from code 11 (a whole width back).
TEST_F(TextNodeMarkSteps, TheJustificationMovesTheNumberByItsWidthAndTheHeight)
{
  OdSmartPtr<OdDgTextNode2d> n = node(12);
  const double H = n->getHeight();
  ASSERT_EQ(eOk, n->setJustification(2));
  const OdGePoint3d still = glyphsOf(*n, db.get()).low;
  ASSERT_EQ(eOk, n->setJustification(11));
  const double W = still.x - glyphsOf(*n, db.get()).low.x;
  ASSERT_GT(W, 0.0);
  struct Case
  {
    OdUInt16 code;
    double alongW, alongH;
  };
  const Case cases[] = {{0, 0, -1},    {3, 0, -1},    {1, 0, -0.5},   {4, 0, -0.5},  {2, 0, 0},
                        {5, 0, 0},     {15, 0, 0},    {23, 0, 0},     {25, 0, 0},    {6, -0.5, -1},
                        {7, -0.5, -0.5}, {8, -0.5, 0}, {9, -1, -1},   {12, -1, -1},  {10, -1, -0.5},
                        {13, -1, -0.5}, {14, -1, 0},  {16, 0, 0.3},   {20, -0.5, 0.3}, {24, -1, 0.3}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.code);
    ASSERT_EQ(eOk, n->setJustification(c.code));
    const OdGePoint3d low = glyphsOf(*n, db.get()).low;
    EXPECT_NEAR(low.x - still.x, c.alongW * W, 1e-9);
    EXPECT_NEAR(low.y - still.y, c.alongH * H, 1e-9);
  }
}

// Upside down (a negative height) the justification's moves along the
// height are left out; those along the width stay.
TEST_F(TextNodeMarkSteps, AnUpsideDownNumberIgnoresTheMovesAlongTheHeight)
{
  OdSmartPtr<OdDgTextNode2d> n = node(12);
  ASSERT_EQ(eOk, n->setUpsideDownFlag(true));
  ASSERT_LT(n->getHeightMultiplier(), 0.0);
  ASSERT_EQ(eOk, n->setJustification(2));
  const OdGePoint3d still = glyphsOf(*n, db.get()).low;
  for (OdUInt16 code : {0, 1, 16})
  {
    SCOPED_TRACE(code);
    ASSERT_EQ(eOk, n->setJustification(code));
    EXPECT_NEAR(glyphsOf(*n, db.get()).low.y, still.y, 1e-9);
    EXPECT_NEAR(glyphsOf(*n, db.get()).low.x, still.x, 1e-9);
  }
  ASSERT_EQ(eOk, n->setJustification(6));
  const OdGePoint3d centred = glyphsOf(*n, db.get()).low;
  ASSERT_EQ(eOk, n->setJustification(8));
  EXPECT_NEAR(glyphsOf(*n, db.get()).low.y, centred.y, 1e-9);
  EXPECT_NEAR(glyphsOf(*n, db.get()).low.x, centred.x, 1e-9);
  EXPECT_LT(centred.x, still.x);
}

// A node of no width or no height draws no mark at all, neither the cross
// nor the number; sizes just outside zero still draw both.
TEST_F(TextNodeMarkSteps, ZeroSizesDrawNoMark)
{
  std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(db.get());
  struct Case
  {
    double width, height;
    bool drawn;
  };
  OdDgTextNodeRecord base = dgtext::nodeFields(12);
  const double l = base.getStoredLengthMultiplier(), h = base.getStoredHeightMultiplier();
  for (const Case& c : {Case{0.0, h, false}, Case{l, 0.0, false}, Case{0.0, 0.0, false}, Case{1e-12, h, false},
                        Case{l, -1e-12, false}, Case{l, h, true}, Case{-l, h, true}})
  {
    SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.height));
    OdDgTextNodeRecord fields = dgtext::nodeFields(12);
    fields.setStoredLengthMultiplier(c.width);
    fields.setStoredHeightMultiplier(c.height);
    OdSmartPtr<OdDgTextNode2d> n = dgtext::elementOf<OdDgTextNode2d>(7, fields);
    db->addElement(n.get(), 0);
    dgntest::RecordingDraw draw;
    EXPECT_EQ(odDgDrawTextNodeMark(*n, tables->environment(nullptr), draw.geometry()), c.drawn);
    if (c.drawn)
      EXPECT_GT(draw.drawn().size(), 2u);
    else
      EXPECT_TRUE(draw.drawn().empty());
  }
}

// A tracking factor of 0 draws as 1; one beyond 4 as 4 (and below 0.75 as
// 0.75).
TEST_F(TextNodeMarkSteps, TheTrackingFactorIsOneForZeroAndKeptFromThreeQuartersToFour)
{
  OdSmartPtr<OdDgTextNode2d> n = node(1234);
  auto tracked = [&](double factor) {
    EXPECT_EQ(eOk, n->setCharacterSpacing(OdDgTextProperties::kSpacingFactor, factor));
    return marked(*n);
  };
  struct Case
  {
    double given, drawnAs;
  };
  for (const Case& c : {Case{0.0, 1.0}, Case{10.0, 4.0}, Case{0.1, 0.75}})
  {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(tracked(c.given), tracked(c.drawnAs));
  }
  EXPECT_NE(tracked(1.0), tracked(4.0));
}
