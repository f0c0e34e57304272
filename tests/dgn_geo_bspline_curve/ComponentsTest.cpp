// The knot, weight and pole components: counts implied or bounded by the
// record's bytes, resizing with the kind's fill value, linkages kept when
// the record is rebuilt, and the dimension conversion of poles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "elements/DgBSplinePolesRecord.h"
#include "linkages/DgGeometryUtils.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "geometry/DgBSplineCurveElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
void putU16(std::vector<OdUInt8>& b, std::size_t at, OdUInt16 v)
{
  b[at] = OdUInt8(v);
  b[at + 1] = OdUInt8(v >> 8);
}
void putU32(std::vector<OdUInt8>& b, std::size_t at, OdUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    b[at + std::size_t(i)] = OdUInt8(v >> (8 * i));
}
void putDouble(std::vector<OdUInt8>& b, std::size_t at, double d)
{
  std::memcpy(&b[at], &d, 8);
}

// A non-graphic component record: 36-byte header, `fields` bytes of own
// fields, then `linkage` bytes of linkage area (a raw linkage when not 0).
std::vector<OdUInt8> componentRecord(OdInt16 type, std::size_t fields, std::size_t linkage = 0)
{
  std::vector<OdUInt8> r(36 + fields + linkage, 0);
  putU16(r, 4, OdUInt16(type));
  putU32(r, 8, OdUInt32((r.size() - 4) / 2));
  putU32(r, 12, OdUInt32((36 + fields - 4) / 2));
  if (linkage >= 8)
  {
    // A user linkage: header word (length in words - 1 in the low byte,
    // user data flag 0x10 in the high byte), id, then data.
    r[36 + fields] = OdUInt8(linkage / 2 - 1);
    r[36 + fields + 1] = 0x10;
    putU16(r, 36 + fields + 2, 0x1234);
    r[36 + fields + 4] = 0xAB;
  }
  return r;
}

template <class T> OdSmartPtr<T> fromRecord(const std::vector<OdUInt8>& r, OdUInt32 subtype = 0, bool threeD = false)
{
  OdSmartPtr<T> e = T::createObject();
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  key.subtype = subtype;
  key.threeD = threeD;
  e->readRecord(key, r.data(), OdUInt32(r.size()));
  e->setOpenMode(kDgForWrite);
  return e;
}
} // namespace

class DgBSplineComponents : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

TEST_F(DgBSplineComponents, KnotCountFollowsTheBytesBetweenHeadAndLinkages)
{
  struct Case
  {
    std::size_t bytes;
    OdUInt32 knots;
  };
  for (const Case& c : {Case{48, 6}, Case{50, 6}, Case{20, 2}, Case{0, 0}, Case{6, 0}})
  {
    std::vector<OdUInt8> r = componentRecord(26, c.bytes + (c.bytes & 1), 8);
    for (OdUInt32 i = 0; i < c.knots; ++i)
      putDouble(r, 36 + 8 * i, 0.125 * (i + 1));
    OdSmartPtr<OdDgBSplineKnots> k = fromRecord<OdDgBSplineKnots>(r);
    EXPECT_EQ(k->getNumberOfKnots(), c.knots) << c.bytes;
    for (OdUInt32 i = 0; i < c.knots; ++i)
    {
      double v = 0;
      k->getKnotAt(i, v);
      EXPECT_EQ(v, 0.125 * (i + 1));
    }
    double v = 0;
    EXPECT_THROW(k->getKnotAt(c.knots, v), OdError);
    // Unedited, the record writes back as read.
    OdDgByteArray back;
    k->writeRecord(back);
    EXPECT_EQ(back, r);
  }
}

TEST_F(DgBSplineComponents, ResizingFillsKnotsWithZeroAndWeightsWithOneAndKeepsLinkages)
{
  std::vector<OdUInt8> r = componentRecord(28, 16, 8);
  putDouble(r, 36, 2.5);
  putDouble(r, 44, 3.5);
  OdSmartPtr<OdDgBSplineWeights> w = fromRecord<OdDgBSplineWeights>(r);
  const std::size_t linkagesBefore = w->linkages().store().size();
  ASSERT_EQ(linkagesBefore, 1u);
  w->setNumberOfWeights(5);
  ASSERT_EQ(w->getNumberOfWeights(), 5u);
  EXPECT_EQ(w->getValues(), (std::vector<double>{2.5, 3.5, 1.0, 1.0, 1.0}));
  EXPECT_EQ(w->linkages().store().size(), linkagesBefore);
  EXPECT_EQ(w->hasLinkage(0x1234), true);
  // The header's word counts describe the new record.
  EXPECT_EQ(w->recordBytes().size(), 2ull * w->header().wordsToFollow + 4);
  EXPECT_EQ(w->header().attributeStart(), 36u + 40u);

  std::vector<OdUInt8> rk = componentRecord(26, 16);
  putDouble(rk, 36, 0.25);
  putDouble(rk, 44, 0.75);
  OdSmartPtr<OdDgBSplineKnots> k = fromRecord<OdDgBSplineKnots>(rk);
  k->setNumberOfKnots(5);
  EXPECT_EQ(k->getValues(), (std::vector<double>{0.25, 0.75, 0.0, 0.0, 0.0}));
  k->setNumberOfKnots(0);
  EXPECT_EQ(k->getNumberOfKnots(), 0u);
  double v = 0;
  EXPECT_THROW(k->getKnotAt(0, v), OdError);
  EXPECT_THROW(k->setKnotAt(0, 1.0), OdError);
  // A count no record can hold is refused before anything is allocated.
  EXPECT_THROW(k->setNumberOfKnots(0xFFFFFFFFu), OdError);
  EXPECT_EQ(k->getNumberOfKnots(), 0u);

  k->generateKnots(false, true, 4, 3);
  EXPECT_EQ(k->getValues(), (std::vector<double>{0, 0, 0, 0.5, 1, 1, 1}));
  EXPECT_THROW(k->generateKnots(true, false, 1, 3), OdError);
  EXPECT_EQ(k->getNumberOfKnots(), 7u);

  // Knots and weights do not move with their curve.
  const std::vector<double> before = k->getValues();
  EXPECT_EQ(k->transformBy(OdGeMatrix3d::scaling(3.0)), eOk);
  EXPECT_EQ(k->getValues(), before);
}

TEST_F(DgBSplineComponents, NewComponentsStartEmptyAndTakeValues)
{
  OdSmartPtr<OdDgBSplineKnots> k = OdDgBSplineKnots::createObject();
  EXPECT_EQ(k->getElementType(), 26);
  EXPECT_EQ(k->getNumberOfKnots(), 0u);
  ASSERT_EQ(k->setValues({0.1, 0.2}), eOk);
  EXPECT_EQ(k->getValues(), (std::vector<double>{0.1, 0.2}));
  k->setKnotAt(1, 0.3);
  EXPECT_EQ(k->getValues(), (std::vector<double>{0.1, 0.3}));
  OdSmartPtr<OdDgBSplineWeights> w = OdDgBSplineWeights::createObject();
  EXPECT_EQ(w->getElementType(), 28);
  w->setNumberOfWeights(2);
  EXPECT_EQ(w->getValues(), (std::vector<double>{1.0, 1.0}));
  // Read only: refused.
  w->setOpenMode(kDgForRead);
  EXPECT_THROW(w->setWeightAt(0, 2.0), OdError);
  EXPECT_EQ(w->getWeightAt(0), 1.0);
}

// A new poles element holds its fields from the start: a count and an
// extra word of 0 and no pole, which its setters then change in place.
TEST_F(DgBSplineComponents, NewPolesHoldACountAndAnExtraWordOfZero)
{
  for (bool threeD : {false, true})
  {
    SCOPED_TRACE(threeD);
    OdDgElementPtr e = threeD ? OdDgElementPtr(OdDgBSplinePoles3d::createObject().get())
                              : OdDgElementPtr(OdDgBSplinePoles2d::createObject().get());
    OdDgBSplinePolesElement& poles = dynamic_cast<OdDgBSplinePolesElement&>(*e);
    EXPECT_EQ(e->is3d(), threeD);
    const std::size_t at = OdDgBSplinePolesRecord::fieldsAt(*e);
    const OdDgByteArray bytes = e->recordBytes();
    ASSERT_GE(bytes.size(), at + 8);
    for (std::size_t i = 0; i < 8; ++i)
      EXPECT_EQ(bytes[at + i], 0u) << "byte " << i;
    OdDgBSplinePolesRecord stored(threeD);
    ASSERT_TRUE(stored.read(*e));
    EXPECT_EQ(stored.getNumPoles(), 0u);
    EXPECT_EQ(poles.getNumPoles(), 0u);
    // The extra word is there to take a value without a rebuild.
    ASSERT_EQ(poles.setValueAfterCount(0x1234u), eOk);
    EXPECT_EQ(poles.getValueAfterCount(), 0x1234u);
    EXPECT_EQ(e->recordBytes()[at + 4], 0x34u);
    EXPECT_EQ(e->recordBytes()[at + 5], 0x12u);
    // Poles taken later keep the word and the dimension.
    ASSERT_EQ(poles.replacePoles({OdGePoint3d(1, 2, threeD ? 3 : 0)}), eOk);
    EXPECT_EQ(poles.getValueAfterCount(), 0x1234u);
    EXPECT_EQ(poles.getPole(0), OdGePoint3d(1, 2, threeD ? 3 : 0));
    EXPECT_EQ(e->is3d(), threeD);
  }
}

// A 3D poles component that already holds its poles keeps its form when it
// joins a database: the record has no display block to say it is 3D, so
// the handle written into it must not read it back as 2D.
TEST_F(DgBSplineComponents, APolesComponentJoiningADatabaseKeepsItsDimension)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdSmartPtr<OdDgBSplinePoles3d> poles = OdDgBSplinePoles3d::createObject();
  ASSERT_EQ(poles->replacePoles({OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6)}), eOk);
  db->addElement(poles.get(), 0x7100);
  poles->setOpenMode(kDgForWrite);
  EXPECT_TRUE(poles->is3d());
  EXPECT_EQ(poles->elementId().getHandle(), 0x7100u);
  EXPECT_EQ(poles->getPole(1), OdGePoint3d(4, 5, 6));
  ASSERT_EQ(poles->setPoles({OdGePoint3d(7, 8, 9), OdGePoint3d(1, 1, 1)}), eOk);
  EXPECT_EQ(poles->getPole(0), OdGePoint3d(7, 8, 9));
}

namespace
{
// A 3D poles record with `count` stored and `room` poles of bytes.
std::vector<OdUInt8> polesRecord(bool threeD, OdUInt32 count, std::size_t room, OdUInt32 extra = 7)
{
  const std::size_t size = threeD ? 24 : 16;
  std::vector<OdUInt8> r = componentRecord(21, 8 + room * size);
  putU32(r, 36, count);
  putU32(r, 40, extra);
  return r;
}
} // namespace

TEST_F(DgBSplineComponents, PoleCountsClaimingMoreThanTheBytesAreRefusedWithoutCrash)
{
  for (OdUInt32 count : {3u, 4u, 0xFFFFu, 0xFFFFFFFFu})
  {
    std::vector<OdUInt8> r = polesRecord(true, count, 3);
    OdSmartPtr<OdDgBSplinePoles3d> p = fromRecord<OdDgBSplinePoles3d>(r, 1, true);
    EXPECT_EQ(p->getNumberOfPoles(), count == 3u ? 3u : 0u) << count;
  }
}

TEST_F(DgBSplineComponents, HugeCoordinatesReadAsZero)
{
  std::vector<OdUInt8> r = polesRecord(true, 1, 1);
  putDouble(r, 44, 1e101);
  putDouble(r, 52, 5.0);
  putDouble(r, 60, -2e200);
  OdSmartPtr<OdDgBSplinePoles3d> p = fromRecord<OdDgBSplinePoles3d>(r, 1, true);
  EXPECT_EQ(p->getPoleAt(0), OdGePoint3d(0, 5, 0));
}

TEST_F(DgBSplineComponents, EveryCoordinateReadIsCleanedUpLikeTheSharedClamp)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case
  {
    double stored;
    double read; // NaN: read as not-a-number
  };
  const Case cases[] = {{1e101, 0.0}, {-1e101, 0.0}, {5.0, 5.0}, {nan, nan}, {1e100, 1e100}, {-2e200, 0.0}};
  const auto same = [](double got, double want) { return std::isnan(want) ? std::isnan(got) : got == want; };
  for (const Case& c : cases)
  {
    // The value in each coordinate in turn, of a 3D and of a 2D pole, with
    // a second pole that must come through untouched.
    for (bool threeD : {true, false})
      for (int axis = 0; axis < (threeD ? 3 : 2); ++axis)
      {
        const std::size_t size = threeD ? 24 : 16;
        std::vector<OdUInt8> r = polesRecord(threeD, 2, 2);
        for (int a = 0; a < (threeD ? 3 : 2); ++a)
        {
          putDouble(r, 44 + 8 * std::size_t(a), a == axis ? c.stored : 1.0 + a);
          putDouble(r, 44 + size + 8 * std::size_t(a), 7.0);
        }
        OdDgElementPtr e = threeD ? OdDgElementPtr(fromRecord<OdDgBSplinePoles3d>(r, 1, true).get())
                                  : OdDgElementPtr(fromRecord<OdDgBSplinePoles2d>(r).get());
        const std::vector<OdGePoint3d> poles = dynamic_cast<OdDgBSplinePolesElement&>(*e).getPoles();
        ASSERT_EQ(poles.size(), 2u) << c.stored;
        const double got[3] = {poles[0].x, poles[0].y, poles[0].z};
        for (int a = 0; a < (threeD ? 3 : 2); ++a)
          EXPECT_TRUE(same(got[a], a == axis ? c.read : 1.0 + a))
              << "stored " << c.stored << " axis " << axis << " 3D " << threeD << " got " << got[a];
        EXPECT_EQ(poles[1], OdGePoint3d(7, 7, threeD ? 7 : 0)) << c.stored;
        // The shared clamp says the same of the value.
        double v = c.stored;
        const double before = clampCoordinate(v);
        EXPECT_TRUE(same(before, c.stored));
        EXPECT_TRUE(same(v, c.read)) << c.stored;
      }
  }
}

TEST_F(DgBSplineComponents, PolesResizeTransformAndConvert)
{
  std::vector<OdUInt8> r = polesRecord(false, 2, 2, 0x55);
  putDouble(r, 44, 1);
  putDouble(r, 52, 2);
  putDouble(r, 60, 3);
  putDouble(r, 68, 4);
  OdSmartPtr<OdDgBSplinePoles2d> p = fromRecord<OdDgBSplinePoles2d>(r);
  ASSERT_EQ(p->getNumberOfPoles(), 2u);
  EXPECT_EQ(p->getPoleAt(1), OdGePoint2d(3, 4));
  EXPECT_THROW(p->getPoleAt(2), OdError);
  EXPECT_THROW(p->setPoleAt(2, OdGePoint2d()), OdError);

  // To 3D: z = 0, same extra word.
  OdDgElementPtr converted = p->convertTo3d();
  OdDgBSplinePoles3d* p3 = dynamic_cast<OdDgBSplinePoles3d*>(converted.get());
  ASSERT_TRUE(p3);
  EXPECT_TRUE(p3->is3d());
  ASSERT_EQ(p3->getNumberOfPoles(), 2u);
  EXPECT_EQ(p3->getPoleAt(0), OdGePoint3d(1, 2, 0));
  EXPECT_EQ(p3->getPoleAt(1), OdGePoint3d(3, 4, 0));
  EXPECT_EQ(p3->getValueAfterCount(), 0x55u);
  EXPECT_THROW(p->convertTo2d(), OdError);

  // A 3D translation moves the 2D poles by its x and y.
  ASSERT_EQ(p->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3))), eOk);
  EXPECT_EQ(p->getPoleAt(0), OdGePoint2d(2, 4));
  EXPECT_EQ(p->getPoleAt(1), OdGePoint2d(4, 6));

  p->setNumberOfPoles(3);
  ASSERT_EQ(p->getNumberOfPoles(), 3u);
  EXPECT_EQ(p->getPoleAt(2), OdGePoint2d(0, 0));
  EXPECT_EQ(p->getValueAfterCount(), 0x55u);
  p->setNumberOfPoles(1);
  ASSERT_EQ(p->getNumberOfPoles(), 1u);
  EXPECT_EQ(p->getPoleAt(0), OdGePoint2d(2, 4));
  // The in-place setter still refuses another count.
  EXPECT_EQ(p->setPoles(std::vector<OdGePoint3d>(2)), eInvalidInput);

  OdSmartPtr<OdDgBSplinePoles3d> fresh = OdDgBSplinePoles3d::createObject();
  fresh->setNumberOfPoles(3);
  ASSERT_EQ(fresh->getNumberOfPoles(), 3u);
  EXPECT_EQ(fresh->getPoleAt(2), OdGePoint3d(0, 0, 0));
  EXPECT_EQ(fresh->getValueAfterCount(), 0u);
}

// A pole count no record could hold is refused before room is made for
// it: the element and its record keep the poles they had.
TEST_F(DgBSplineComponents, PoleCountsNoRecordHoldsAreRefusedWithoutAllocating)
{
  for (bool threeD : {false, true})
    for (OdUInt32 count : {OdDgBSplinePolesRecord::maxPoles(threeD) + 1, 0x7FFFFFFFu, 0xFFFFFFFFu})
    {
      SCOPED_TRACE(testing::Message() << threeD << " " << count);
      std::vector<OdUInt8> r = polesRecord(threeD, 2, 2);
      putDouble(r, 44, 1);
      OdDgElementPtr e = threeD ? OdDgElementPtr(fromRecord<OdDgBSplinePoles3d>(r, 1, true))
                                : OdDgElementPtr(fromRecord<OdDgBSplinePoles2d>(r));
      OdDgBSplinePolesElement& poles = dynamic_cast<OdDgBSplinePolesElement&>(*e);
      ASSERT_EQ(2u, poles.getNumPoles());
      try
      {
        if (threeD)
          OdDgBSplinePoles3d::cast(e.get())->setNumberOfPoles(count);
        else
          OdDgBSplinePoles2d::cast(e.get())->setNumberOfPoles(count);
        ADD_FAILURE() << "accepted";
      }
      catch (const OdError& err)
      {
        EXPECT_EQ(eInvalidInput, err.code());
      }
      EXPECT_EQ(2u, poles.getNumPoles());
      EXPECT_EQ(1.0, poles.getPole(0).x);

      OdDgBSplinePolesRecord fields = poles.polesRecord();
      EXPECT_THROW(fields.setPoleCount(count), OdError);
      EXPECT_EQ(2u, fields.getNumPoles());
    }
}

// The record's pole count: new poles at the origin, surplus ones dropped,
// 0 empties; a pole index past the end throws and changes nothing.
TEST_F(DgBSplineComponents, TheRecordsPoleCountAndPoleSetter)
{
  OdDgBSplinePolesRecord fields(true);
  fields.setPoles({OdGePoint3d(1, 2, 3)});
  fields.setPoleCount(3);
  ASSERT_EQ(fields.getNumPoles(), 3u);
  EXPECT_EQ(fields.getPole(0), OdGePoint3d(1, 2, 3));
  EXPECT_EQ(fields.getPole(1), OdGePoint3d(0, 0, 0));
  EXPECT_EQ(fields.getPole(2), OdGePoint3d(0, 0, 0));
  fields.setPoleCount(2);
  EXPECT_THROW(fields.setPole(2, OdGePoint3d(5, 5, 5)), OdError);
  EXPECT_EQ(fields.getNumPoles(), 2u);
  fields.setPoleCount(0);
  EXPECT_EQ(fields.getNumPoles(), 0u);
}
