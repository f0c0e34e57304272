// What a transform does to the values an element keeps in model units
// (thickness, hatch patterns, line-style widths and scale), and how the head
// of a record is prepared when it is stored.
#include "../dgn_testkit/LevelDatabaseFixture.h"

#include <cmath>
#include <cstring>

#include "linkages/DgHatchPatternKinds.h"
#include "cells/DgCellHeaderElements.h"
#include "elements/DgHatchPatterns.h"
#include "linkages/DgLineStyleModLinkage.h"
#include "geometry/DgLinearElements.h"
#include "linkages/DgValueLinkages.h"
#include "OdGeMatrix3d.h"
#include "OdGeScale3d.h"
#include "OdGiDgLinetypeModifiers.h"
#include "OdRxObjectImpl.h"

using namespace levelfixture;

namespace
{
const double kPi = 3.14159265358979323846;

// A 3D line string that tells the plane it lies in.
class PlanarLineString : public OdDgLineString3d
{
public:
  OdGeVector3d planeNormal = OdGeVector3d::kZAxis;
  bool getTransformPlaneNormal(OdGeVector3d& normal) const override
  {
    normal = planeNormal;
    return true;
  }
};

OdUInt32 u32At(const OdDgByteArray& r, std::size_t at)
{
  OdUInt32 v = 0;
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | r[at + i];
  return v;
}

OdInt64 i64At(const OdDgByteArray& r, std::size_t at)
{
  OdUInt64 v = 0;
  for (int i = 7; i >= 0; --i)
    v = (v << 8) | r[at + i];
  return static_cast<OdInt64>(v);
}

void put64(OdDgByteArray& r, std::size_t at, OdInt64 v)
{
  for (int i = 0; i < 8; ++i)
    r[at + i] = static_cast<OdUInt8>(static_cast<OdUInt64>(v) >> (8 * i));
}

const std::size_t kRangeAt = 60; // header, then the display block's range

class TransformAdaptation : public DatabaseTest
{
protected:
  // A 2D shape with thickness 4, one cross pattern of spacing 2, a
  // line-style scale of 1.5 and tapered widths 1 and 3.
  OdSmartPtr<OdDgShape2d> shape(bool trueWidth)
  {
    OdSmartPtr<OdDgShape2d> s = add<OdDgShape2d>();
    for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(1, 0), OdGePoint2d(1, 1), OdGePoint2d(0, 0)})
      s->addVertex(p);
    s->setThickness(4.0, false);
    OdDgHatchPatternEntry entry;
    entry.type = OdDgHatchPatternEntry::kCross;
    OdSmartPtr<OdDgHatchPattern> pattern = createHatchPattern(OdDgHatchPattern::kCrossPattern);
    odDgPatternValues(pattern.get())->setSpacing(2.0);
    entry.pattern = pattern;
    s->addHatchPattern(entry);
    OdGiDgLinetypeModifiers m;
    m.setWidthFlag(true);
    m.setWidthMode(OdGiDgLinetypeModifiers::kLsWidthTapered);
    m.setStartWidth(1.0);
    m.setEndWidth(3.0);
    m.setTrueWidthFlag(trueWidth);
    s->setLineStyleModifiers(m);
    s->setLineStyleScale(1.5);
    return s;
  }
  static double spacing(const OdDgElement& e)
  {
    const OdDgHatchPatternEntry* p = e.getHatchPatternAt(0);
    if (!p)
      return -1.0;
    const OdDgHatchPatternValues* v = odDgPatternValues(OdDgHatchPattern::cast(p->pattern.get()).get());
    return v ? v->getSpacing() : -1.0;
  }
  struct Seen
  {
    double thickness, spacing, start, end, styleScale;
  };
  static Seen seen(const OdDgShape2d& s)
  {
    const OdGiDgLinetypeModifiers m = s.getLineStyleModifiers();
    return {s.getThickness(), spacing(s), m.getStartWidth(), m.getEndWidth(), s.getLineStyleScale()};
  }
  static void expectSeen(const Seen& got, const Seen& want)
  {
    EXPECT_NEAR(got.thickness, want.thickness, 1e-9);
    EXPECT_NEAR(got.spacing, want.spacing, 1e-9);
    EXPECT_NEAR(got.start, want.start, 1e-9);
    EXPECT_NEAR(got.end, want.end, 1e-9);
    EXPECT_NEAR(got.styleScale, want.styleScale, 1e-9);
  }
};
} // namespace

TEST_F(TransformAdaptation, TransformsThatKeepLengthsChangeNoCachedValue)
{
  OdGeMatrix3d mirror;
  mirror(0, 0) = -1.0;
  const struct
  {
    const char* what;
    OdGeMatrix3d m;
  } cases[] = {
      {"translation", OdGeMatrix3d::translation(OdGeVector3d(100, -20, 3))},
      {"rotation", OdGeMatrix3d::rotation(kPi / 3, OdGeVector3d::kZAxis)},
      {"mirror", mirror},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgShape2d> s = shape(true);
    const Seen before = seen(*s);
    ASSERT_EQ(s->transformBy(c.m), eOk);
    expectSeen(seen(*s), before);
  }
}

TEST_F(TransformAdaptation, UniformScaleOfA2dElementFollowsTheHostSwitch)
{
  const struct
  {
    const char* what;
    bool trueWidth, switchOn;
    double transformScale; // the element's line-style transform scale
    Seen want;             // after a scale by 2, from 4, 2, 1, 3, 1.5
  } cases[] = {
      {"true width, styles scale", true, true, 1.0, {8, 4, 2, 6, 3}},
      {"no true width: widths stay", false, true, 1.0, {8, 4, 1, 3, 3}},
      {"switch off: the style scale stays", true, false, 1.0, {8, 4, 1, 3, 1.5}},
      {"switch off: true widths take the transform scale", true, false, 3.0, {8, 4, 3, 9, 1.5}},
      {"switch on: the style scale takes both", false, true, 3.0, {8, 4, 1, 3, 9}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    services->setScaleLineStylesWithElement(c.switchOn);
    OdSmartPtr<OdDgShape2d> s = shape(c.trueWidth);
    s->setScaleValue(c.transformScale);
    ASSERT_EQ(s->transformBy(OdGeMatrix3d::scaling(2.0)), eOk);
    expectSeen(seen(*s), c.want);
    EXPECT_TRUE(s->arePatternsChanged());
    // The widths keep their mode: a tapered width stays tapered.
    EXPECT_EQ(s->getLineStyleModifiers().getWidthMode(), OdGiDgLinetypeModifiers::kLsWidthTapered);
  }
}

TEST_F(TransformAdaptation, A2dElementScalesByItsLargestStretchInItsPlane)
{
  OdSmartPtr<OdDgShape2d> s = shape(true);
  // Z does not count for a 2D element: only X and Y lie in its plane.
  ASSERT_EQ(s->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(2.0, 3.0, 7.0))), eOk);
  expectSeen(seen(*s), {12, 6, 3, 9, 4.5});
}

TEST_F(TransformAdaptation, A3dElementScalesInThePlaneItHadBeforeItMoved)
{
  // Lying in the XZ plane, it sees the X and Z stretches, not Y's.
  OdSmartPtr<PlanarLineString> e = OdRxObjectImpl<PlanarLineString>::createObject();
  db->addElement(e.get(), 0);
  e->planeNormal = OdGeVector3d::kYAxis;
  e->addVertex(OdGePoint3d(0, 0, 0));
  e->addVertex(OdGePoint3d(1, 0, 1));
  e->setThickness(1.0, false);
  ASSERT_TRUE(e->is3d());
  ASSERT_EQ(e->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(2.0, 10.0, 3.0))), eOk);
  EXPECT_NEAR(e->getThickness(), 3.0, 1e-9);

  // Without a plane of its own a 3D element whose Z axis stays on an axis
  // takes its larger X or Y stretch.
  OdSmartPtr<OdDgLineString3d> plain = add<OdDgLineString3d>();
  plain->addVertex(OdGePoint3d(0, 0, 0));
  plain->addVertex(OdGePoint3d(1, 1, 1));
  plain->setThickness(1.0, false);
  ASSERT_EQ(plain->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(2.0, 5.0, 9.0))), eOk);
  EXPECT_NEAR(plain->getThickness(), 5.0, 1e-9);
}

TEST_F(TransformAdaptation, AThicknessLinkageFollowsTheStretchOfTheNormal)
{
  OdSmartPtr<PlanarLineString> e = OdRxObjectImpl<PlanarLineString>::createObject();
  db->addElement(e.get(), 0);
  e->addVertex(OdGePoint3d(0, 0, 0));
  e->addVertex(OdGePoint3d(1, 1, 0));
  e->setThickness(2.0, false);
  OdSmartPtr<OdDgThicknessLinkageImpl> t = OdDgThicknessLinkageImpl::createObject();
  t->setThickness(2.0);
  OdDgLinkageBytes data;
  t->getData(data);
  ASSERT_EQ(e->addRawLinkage(0x56D4, data.data(), data.size()), eOk);

  // The plane keeps its size, the normal grows three times.
  ASSERT_EQ(e->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(1.0, 1.0, 3.0))), eOk);
  EXPECT_NEAR(e->getThickness(), 6.0, 1e-9);
  const std::vector<const OdDgLinkageBytes*> found = e->linkages().linkages(0x56D4);
  ASSERT_EQ(found.size(), 1u);
  OdDgAttributeLinkagePtr back = OdDgAttributeLinkage::createFromRawData(found[0]->data(), found[0]->size());
  OdSmartPtr<OdDgThicknessLinkageImpl> read = OdDgThicknessLinkageImpl::cast(back.get());
  ASSERT_FALSE(read.isNull());
  EXPECT_NEAR(read->getThickness(), 6.0, 1e-9);

  // A rotation leaves both alone.
  ASSERT_EQ(e->afterTransformScale(OdGeMatrix3d::rotation(0.5, OdGeVector3d::kXAxis)), eOk);
  EXPECT_NEAR(e->getThickness(), 6.0, 1e-9);
}

TEST_F(TransformAdaptation, AScaleOfAnElementWithoutLinkageKeepsItsStyleScaleInTheRecord)
{
  OdSmartPtr<OdDgLineString2d> line = add<OdDgLineString2d>();
  line->addVertex(OdGePoint2d(0, 0));
  line->addVertex(OdGePoint2d(1, 0));
  ASSERT_FALSE(line->hasLinkage(0x79F9));
  ASSERT_EQ(line->transformBy(OdGeMatrix3d::scaling(2.0)), eOk);
  EXPECT_NEAR(line->getLineStyleScale(), 2.0, 1e-12);
  // What is written is read back: the scale lives in the linkage.
  const std::vector<const OdDgLinkageBytes*> found = line->linkages().linkages(0x79F9);
  ASSERT_EQ(found.size(), 1u);
  OdDgAttributeLinkagePtr l = OdDgAttributeLinkage::createFromRawData(found[0]->data(), found[0]->size());
  OdSmartPtr<OdDgLineStyleModificationLinkageImpl> mod = OdDgLineStyleModificationLinkageImpl::cast(l.get());
  ASSERT_FALSE(mod.isNull());
  EXPECT_TRUE(mod->getScaleFlag());
  EXPECT_NEAR(mod->getScale(), 2.0, 1e-12);
}

TEST_F(TransformAdaptation, ScaledCachedPropertiesAreTheUnitScaling)
{
  OdSmartPtr<OdDgShape2d> a = shape(true), b = shape(true);
  a->scaleProperties(2.5);
  b->scaleCachedProperties(2.5);
  expectSeen(seen(*b), seen(*a));
  EXPECT_DOUBLE_EQ(b->getUnitsFactor(), a->getUnitsFactor());
}

TEST_F(TransformAdaptation, HeaderForWriteTakesWordCountsRangeAndComponentBit)
{
  OdSmartPtr<OdDgLineString2d> line = add<OdDgLineString2d>();
  line->addVertex(OdGePoint2d(0.5, -1.2));
  line->addVertex(OdGePoint2d(3.2, 4.0));
  line->updateHeaderForWrite(36, 80);
  EXPECT_EQ(line->displayHeader().attributeOffset, 16u);
  EXPECT_EQ(line->displayHeader().wordsToFollow, 38u);
  EXPECT_EQ(line->header().attributeOffset, 16u);
  EXPECT_EQ(line->header().wordsToFollow, 38u);
  EXPECT_EQ(u32At(line->recordBytes(), 12), 16u) << "the record bytes follow";
  OdInt64 range[6];
  line->displayHeader().getRawRange(range);
  // Low corner rounded down, sizes rounded up.
  EXPECT_EQ(range[0], 0);
  EXPECT_EQ(range[1], -2);
  EXPECT_EQ(range[3], 4);
  EXPECT_EQ(range[4], 6);
  // Odd sizes drop their remainder; sizes below the counted part give 0.
  line->updateHeaderForWrite(37, 81);
  EXPECT_EQ(line->displayHeader().attributeOffset, 16u);
  EXPECT_EQ(line->displayHeader().wordsToFollow, 38u);
  line->updateHeaderForWrite(2, 0);
  EXPECT_EQ(line->displayHeader().attributeOffset, 0u);
  EXPECT_EQ(line->displayHeader().wordsToFollow, 0u);

  // A component of a cell carries flag 0x4000; a model's element does not.
  OdSmartPtr<OdDgCellHeader2d> cell = add<OdDgCellHeader2d>();
  OdSmartPtr<OdDgLine2d> member = make<OdDgLine2d>();
  member->setStartPoint(OdGePoint2d(0, 0));
  member->setEndPoint(OdGePoint2d(1, 1));
  cell->add(member.get());
  ASSERT_EQ(member->ownerId(), cell->elementId());
  member->updateHeaderForWrite(36, 80);
  EXPECT_NE(member->displayHeader().flags & 0x4000, 0);
  EXPECT_EQ(line->displayHeader().flags & 0x4000, 0);
}

TEST_F(TransformAdaptation, HeaderForWriteOfAnElementThatDrawsNothingKeepsItsRange)
{
  OdSmartPtr<OdDgLineString2d> empty = add<OdDgLineString2d>();
  const OdInt64 stored[6] = {5, 6, 0, 7, 8, 0};
  ASSERT_EQ(empty->setRange(stored, true), eOk);
  empty->updateHeaderForWrite(36, 80);
  OdInt64 range[6];
  empty->displayHeader().getRawRange(range);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(range[i], stored[i]) << i;
}

// The stored range is six 64-bit integers: geometry whose low corner, or
// whose size, lies past 2^63 (though short of what a double holds) cannot
// be stored, and the record goes out with the range it had.
TEST_F(TransformAdaptation, ARecordBeyondTheIntegerRangeKeepsItsStoredRange)
{
  const struct
  {
    double from, to;
  } cases[] = {{9.5e18, 9.6e18}, {-5e18, 5e18}, {-9.6e18, -9.5e18}};
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.from);
    OdSmartPtr<OdDgLineString2d> line = add<OdDgLineString2d>();
    line->addVertex(OdGePoint2d(k.from, 1.0));
    line->addVertex(OdGePoint2d(k.to, 2.0));
    const OdInt64 stored[6] = {5, 6, 0, 7, 8, 0};
    ASSERT_EQ(line->setRange(stored, true), eOk);
    OdDgByteArray written;
    line->writeRecordForStoring(written);
    ASSERT_GE(written.size(), kRangeAt + 48);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(i64At(written, kRangeAt + 8 * i), stored[i]) << i;
  }
}

TEST_F(TransformAdaptation, ARecordMadeHereIsStoredWithItsHeadPrepared)
{
  OdSmartPtr<OdDgLineString2d> line = add<OdDgLineString2d>();
  line->addVertex(OdGePoint2d(1.5, 2.5));
  line->addVertex(OdGePoint2d(4.0, 3.0));
  OdDgByteArray held;
  line->writeRecord(held);
  OdDgByteArray written;
  line->writeRecordForStoring(written);
  ASSERT_EQ(written.size(), held.size());
  ASSERT_GE(written.size(), 108u);
  EXPECT_EQ(i64At(written, kRangeAt), 1);
  EXPECT_EQ(i64At(written, kRangeAt + 8), 2);
  EXPECT_EQ(i64At(written, kRangeAt + 24), 3);
  EXPECT_EQ(i64At(written, kRangeAt + 32), 1);
  EXPECT_EQ(u32At(written, 8), (written.size() - 4) / 2);
  EXPECT_EQ(u32At(written, 12), u32At(held, 12));
  // Only the head is prepared: the fields behind it are the element's.
  EXPECT_TRUE(std::equal(held.begin() + 108, held.end(), written.begin() + 108));

  // Read back from a file with a range that does not fit its geometry, and
  // then changed: it goes back with the head it was read with.
  OdDgByteArray stale = written;
  put64(stale, kRangeAt, -50);
  OdDgRecordKey key;
  key.read(stale.data(), stale.size(), 0);
  OdSmartPtr<OdDgLineString2d> loaded = make<OdDgLineString2d>();
  loaded->readRecord(key, stale.data(), static_cast<OdUInt32>(stale.size()));
  OdDgByteArray again;
  loaded->writeRecordForStoring(again);
  EXPECT_EQ(again, stale);
  loaded->setOpenMode(kDgForWrite);
  ASSERT_EQ(loaded->setColorIndex(3), eOk);
  loaded->writeRecordForStoring(again);
  ASSERT_EQ(again.size(), stale.size());
  EXPECT_EQ(i64At(again, kRangeAt), -50);
}
