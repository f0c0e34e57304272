// Frames as a damaged file may hold them: object extents of zero, a cut
// short linkage, degenerate shapes and transformations. Nothing divides
// by a stored zero, nothing fails that has a fallback.
#include "OleFrameKit.h"

#include <cmath>

using namespace oletest;

namespace
{
class OleFrameHostile : public OleModel
{
};

std::vector<OdUInt8> linkageWords(const std::vector<OdUInt32>& words)
{
  std::vector<OdUInt8> out;
  for (OdUInt32 w : words)
    for (int i = 0; i < 4; ++i)
      out.push_back(static_cast<OdUInt8>(w >> (8 * i)));
  return out;
}

bool finite(const OdGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
} // namespace

TEST_F(OleFrameHostile, ZeroObjectExtentsScaleByOne)
{
  OdDgOle2Frame2dPtr f = frame2d({OdGePoint2d(0, 0), OdGePoint2d(4, 0), OdGePoint2d(4, 2), OdGePoint2d(0, 2)},
                                 OdGePoint3d(2, 1, 0));
  const std::vector<OdUInt8> words = linkageWords({2, 0, 1, 0, 0, 3, 2});
  ASSERT_EQ(f->addRawLinkage(0xB01E, words.data(), words.size()), eOk);
  // Read as a file would be: the cached state goes, the linkage is read.
  OdDgElementPtr copy = f->clone();
  const OdDgOle2Frame2d& g = static_cast<const OdDgOle2Frame2d&>(*copy);
  EXPECT_EQ(g.getObjectWidth(), 0.0);
  EXPECT_EQ(g.getScaleX(), 1.0);
  EXPECT_EQ(g.getScaleY(), 1.0);
  KeepingDraw draw(kOdGiForExtents);
  EXPECT_TRUE(g.subWorldDraw(&draw));
  ASSERT_EQ(draw.kept.extents.size(), 2u);
  EXPECT_TRUE(finite(draw.kept.extents[0]) && finite(draw.kept.extents[1]));
}

TEST_F(OleFrameHostile, ShortLinkagesKeepTheDefaultsOfWhatTheyLack)
{
  struct Case
  {
    std::vector<OdUInt32> words;
    OdInt32 word3;
    double width;
  };
  const Case cases[] = {{{}, 1, 1.0}, {{2, 0, 9}, 9, 1.0}, {{2, 0, 9, 640}, 9, 640.0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.words.size());
    SetUp();
    OdDgOle2Frame2dPtr f = frame2d({}, OdGePoint3d());
    const std::vector<OdUInt8> bytes = linkageWords(c.words);
    ASSERT_EQ(f->addRawLinkage(0xB01E, bytes.data(), bytes.size()), eOk);
    OdDgElementPtr copy = f->clone();
    const OdDgOle2Frame* g = odDgOle2Frame(copy.get());
    EXPECT_EQ(g->getOleWord3(), c.word3);
    EXPECT_EQ(g->getObjectWidth(), c.width);
  }
}

TEST_F(OleFrameHostile, DegenerateShapesAndTransformsFallBack)
{
  // A shape whose corners coincide, under a transformation that flattens
  // everything.
  OdDgOle2Frame3dPtr f = frame3d({OdGePoint3d(1, 1, 1), OdGePoint3d(1, 1, 1), OdGePoint3d(1, 1, 1), OdGePoint3d(1, 1, 1)},
                                 OdGePoint3d(1, 1, 1));
  OdGeMatrix3d flat;
  flat.entry[0][0] = flat.entry[1][1] = flat.entry[2][2] = 0.0;
  static_cast<OdDgCellHeaderElement&>(*f).setTransformation(flat, false);
  EXPECT_TRUE(finite(f->getFrameOrigin()));
  EXPECT_TRUE(f->getFrameRotation().isEqualTo(f->getFrameRotation()));
  EXPECT_EQ(f->frameWidth(), 0.0);
  for (OdDgOle2Frame::ViewRotationMode mode :
       {OdDgOle2Frame::kRotateWithElement, OdDgOle2Frame::kFaceViewer, OdDgOle2Frame::kViewAlignedBox})
  {
    f->setViewRotationMode(mode);
    KeepingDraw draw;
    f->subViewportDraw(&draw);
    ASSERT_EQ(draw.kept.polylines.size(), 1u);
    for (const OdGePoint3d& p : draw.kept.polylines.front())
      EXPECT_TRUE(finite(p));
  }
}
