#include <gtest/gtest.h>

#include <cmath>

#include "elements/DgElement.h"
#include "storage/DgFiler.h"
#include "elements/DgMatrixDoubleData.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdError.h"
#include "OdFlatMemStream.h"
#include "OdMemoryStream.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "module/DgModule.h"

using namespace dgel;

namespace
{
// The element tests make elements, which the running module's classes do.
class MatrixDoubleData : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

std::vector<OdUInt8> written(const EMatrixDoubleData& m)
{
  OdMemoryStreamPtr s = OdMemoryStream::create();
  OdDgFileFilerPtr f = OdDgFileFiler::createObject(s.get(), nullptr);
  m.writeFields(*f);
  std::vector<OdUInt8> out(static_cast<std::size_t>(s->tell()));
  s->seek(0, OdDb::kSeekFromStart);
  s->getBytes(out.data(), out.size());
  return out;
}

EMatrixDoubleData readBack(const std::vector<OdUInt8>& bytes)
{
  OdStreamBufPtr s = OdFlatMemStream::create(bytes.data(), bytes.size());
  OdDgFileFilerPtr f = OdDgFileFiler::createObject(s.get(), nullptr);
  EMatrixDoubleData m;
  m.readFields(*f);
  return m;
}

// The field section with a value count and `stored` doubles after it.
std::vector<OdUInt8> section(OdUInt32 count, std::size_t stored)
{
  std::vector<OdUInt8> b(88 + 8 * stored, 0);
  putU16(b, 0, 7);
  putU32(b, 72, count);
  putU32(b, 76, 42);
  putU32(b, 80, 0x123);
  putU32(b, 84, 9);
  for (std::size_t i = 0; i < stored; ++i)
  {
    const double v = static_cast<double>(i) + 0.5;
    std::memcpy(&b[88 + 8 * i], &v, 8);
  }
  return b;
}
} // namespace

TEST_F(MatrixDoubleData, FieldsRoundTripInTheirStoredOrder)
{
  const std::vector<OdUInt8> b = section(3, 3);
  const EMatrixDoubleData m = readBack(b);
  EXPECT_EQ(m.firstWord(), 7);
  EXPECT_EQ(m.getIntValue(), 42u);
  EXPECT_EQ(m.getTypeValue(), 3u);
  EXPECT_EQ(m.getSubTypeValue(), 2u);
  EXPECT_TRUE(m.getFlag8());
  EXPECT_EQ(m.thirdValue(), 9u);
  ASSERT_EQ(m.values().size(), 3u);
  EXPECT_EQ(m.values()[2], 2.5);
  EXPECT_EQ(written(m), b);
}

TEST_F(MatrixDoubleData, NewRecordAndFlagWordAccessors)
{
  EMatrixDoubleData m;
  EXPECT_EQ(m.flagWord(), 0x10u);
  m.setTypeValue(0x1F);
  EXPECT_EQ(m.getTypeValue(), 0xFu);
  m.setSubTypeValue(0x13);
  EXPECT_EQ(m.getSubTypeValue(), 3u);
  m.setFlag8(true);
  EXPECT_EQ(m.flagWord(), 0x13Fu);
  m.setFlag8(false);
  EXPECT_EQ(m.flagWord(), 0x3Fu);
}

TEST_F(MatrixDoubleData, WritingIsLimitedToWhatOneRecordHolds)
{
  EMatrixDoubleData m;
  m.values().assign(EMatrixDoubleData::kMaxValues, 1.0);
  EXPECT_EQ(written(m).size(), 88u + 8u * EMatrixDoubleData::kMaxValues);
  m.values().push_back(1.0);
  try
  {
    written(m);
    FAIL() << "16260 values were written";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eInvalidInput);
  }
}

TEST_F(MatrixDoubleData, LargeStoredTablesReadWhole)
{
  const EMatrixDoubleData m = readBack(section(20000, 20000));
  EXPECT_EQ(m.values().size(), 20000u);
  EXPECT_EQ(m.values().back(), 19999.5);
}

TEST_F(MatrixDoubleData, CountsBeyondTheRecordAreRefusedBeforeAllocating)
{
  struct Case
  {
    OdUInt32 count;
    std::size_t stored;
  };
  for (const Case c : {Case{1, 0}, Case{4, 3}, Case{0xFFFFFFFFu, 2}, Case{0x20000000u, 1}})
  {
    SCOPED_TRACE(c.count);
    EXPECT_THROW(readBack(section(c.count, c.stored)), OdError);
  }
  // A section cut inside its fixed fields.
  std::vector<OdUInt8> cut = section(0, 0);
  cut.resize(50);
  EXPECT_THROW(readBack(cut), OdError);
}

TEST_F(MatrixDoubleData, ScaleAndTransformMoveWholeTriplesOnly)
{
  EMatrixDoubleData m;
  m.values() = {1, 2, 3, 4, 5, 6, 7};
  m.transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 20, 30)));
  EXPECT_EQ(m.values(), std::vector<double>({11, 22, 33, 14, 25, 36, 7}));
  m.values() = {1, 2};
  m.transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 20, 30)));
  EXPECT_EQ(m.values(), std::vector<double>({1, 2}));
  m.scale(2.0);
  EXPECT_EQ(m.values(), std::vector<double>({2, 4}));
}

TEST(MultilineJoints, DirectionFactorAndOffsets)
{
  const OdGeVector3d z(0, 0, 1);
  OdGeVector3d j;
  double r = 0, inv = 0;
  // A straight run: square to the run, no miter.
  computeMlineJointDirection(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0), z, j, r, inv);
  EXPECT_NEAR(r, 1.0, 1e-12);
  EXPECT_NEAR(j.x, 0.0, 1e-12);
  EXPECT_NEAR(j.y, 1.0, 1e-12);
  // A right angle: the miter is sqrt 2 long.
  computeMlineJointDirection(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0), z, j, r, inv);
  EXPECT_NEAR(r, std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(j.length(), std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(inv, 1.0 / r, 1e-12);
  // A hairpin: the bisector vanishes and comes from d1 x z.
  computeMlineJointDirection(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(0, 0, 0), z, j, r, inv);
  EXPECT_TRUE(std::isfinite(j.x) && std::isfinite(j.y));
  EXPECT_NEAR(j.y, 0.0, 1e-9);
  // A very sharp turn is capped at r = 0.01.
  computeMlineJointDirection(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1e-4, 0), z, j, r, inv);
  EXPECT_EQ(r, 0.01);
  EXPECT_NEAR(j.length(), 100.0, 1e-9);
  // A repeated vertex takes its neighbour's direction.
  computeMlineJointDirection(OdGePoint3d(1, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0), z, j, r, inv);
  EXPECT_NEAR(j.y, 1.0, 1e-12);

  std::vector<OdGePoint3d> pts;
  EXPECT_EQ(computeMlineOffsetPoints({}, pts, OdGePoint3d(1, 1, 1), OdGeVector3d(0, 1, 0), -7.0), -7.0);
  EXPECT_TRUE(pts.empty());
  EXPECT_EQ(computeMlineOffsetPoints({-1, 2}, pts, OdGePoint3d(1, 1, 5), OdGeVector3d(0, 1, 0.5), 0), 6.0);
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_EQ(pts[0], OdGePoint3d(1, 0, 4.5));
  EXPECT_EQ(pts[1], OdGePoint3d(1, 3, 6));
}

namespace
{
// A type 103 record: header, then the field section, no linkages.
OdSmartPtr<OdDgMatrixDoubleData> matrixElement(OdUInt32 count, std::size_t stored, std::vector<OdUInt8>& record)
{
  const std::vector<OdUInt8> fields = section(count, stored);
  record.assign(36, 0);
  record.insert(record.end(), fields.begin(), fields.end());
  putU16(record, 4, 103);
  putU32(record, 8, static_cast<OdUInt32>((record.size() - 4) / 2));
  putU32(record, 12, static_cast<OdUInt32>((record.size() - 4) / 2));
  record[20] = 0x42;
  OdDgRecordKey key;
  key.read(record.data(), record.size(), 0);
  OdSmartPtr<OdDgMatrixDoubleData> e = OdDgMatrixDoubleData::createObject();
  e->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  return e;
}
} // namespace

TEST_F(MatrixDoubleData, TheElementOfType103ReadsAndRewritesItsTableInPlace)
{
  std::vector<OdUInt8> record;
  OdSmartPtr<OdDgMatrixDoubleData> e = matrixElement(3, 3, record);
  EXPECT_EQ(e->getElementType(), 103);
  EMatrixDoubleData m;
  ASSERT_TRUE(e->getData(m));
  ASSERT_EQ(m.values().size(), 3u);
  EXPECT_EQ(m.values()[2], 2.5);
  EXPECT_EQ(m.getIntValue(), 42u);

  m.values()[2] = -8.0;
  m.setIntValue(77);
  ASSERT_EQ(e->setData(m), eOk);
  EMatrixDoubleData back;
  ASSERT_TRUE(e->getData(back));
  EXPECT_EQ(back.values()[2], -8.0);
  EXPECT_EQ(back.getIntValue(), 77u);
  EXPECT_EQ(e->recordBytes().size(), record.size());

  // A table of another length does not fit the record: refused, unchanged.
  const OdDgByteArray before = e->recordBytes();
  m.values().push_back(1.0);
  EXPECT_EQ(e->setData(m), eInvalidInput);
  EXPECT_EQ(e->recordBytes(), before);
}

TEST_F(MatrixDoubleData, TheElementRefusesTablesItsRecordDoesNotHold)
{
  std::vector<OdUInt8> record;
  // A count beyond the stored values, and the largest count.
  for (OdUInt32 count : {4u, 1000u, 0xFFFFFFFFu})
  {
    SCOPED_TRACE(count);
    OdSmartPtr<OdDgMatrixDoubleData> e = matrixElement(count, 3, record);
    EMatrixDoubleData m;
    m.setIntValue(5);
    EXPECT_FALSE(e->getData(m));
    EXPECT_EQ(m.getIntValue(), 5u);
  }
  // A new element has no table yet.
  OdSmartPtr<OdDgMatrixDoubleData> fresh = OdDgMatrixDoubleData::createObject();
  EMatrixDoubleData m;
  EXPECT_FALSE(fresh->getData(m));
  EXPECT_EQ(fresh->setData(m), eInvalidInput);
}

// The element of type 103 moves and scales its own values: whole triples as
// points, what follows the last whole triple as it was; a record without a
// whole table cannot move.
TEST_F(MatrixDoubleData, TheElementTransformsAndScalesItsOwnValues)
{
  const OdGeMatrix3d move = OdGeMatrix3d::translation(OdGeVector3d(10, 20, 30));
  const struct
  {
    std::size_t count;
    std::vector<double> moved; // stored values are i + 0.5
  } cases[] = {
      {2, {0.5, 1.5}},
      {3, {10.5, 21.5, 32.5}},
      {7, {10.5, 21.5, 32.5, 13.5, 24.5, 35.5, 6.5}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.count);
    std::vector<OdUInt8> record;
    OdSmartPtr<OdDgMatrixDoubleData> e = matrixElement(static_cast<OdUInt32>(c.count), c.count, record);
    ASSERT_EQ(e->transformBy(move), eOk);
    EXPECT_EQ(e->getValues(), c.moved);
    EXPECT_EQ(e->recordBytes().size(), record.size());

    std::vector<double> scaled = c.moved;
    for (double& v : scaled)
      v *= 4.0;
    ASSERT_EQ(e->applyUnitScale(4.0), eOk);
    EXPECT_EQ(e->getValues(), scaled);
    const OdDgByteArray before = e->recordBytes();
    EXPECT_EQ(e->applyUnitScale(0.0), eInvalidInput);
    EXPECT_EQ(e->applyUnitScale(std::nan("")), eInvalidInput);
    EXPECT_EQ(e->recordBytes(), before);
  }
  std::vector<OdUInt8> record;
  OdSmartPtr<OdDgMatrixDoubleData> damaged = matrixElement(1000, 3, record);
  EXPECT_EQ(damaged->transformBy(move), eNotApplicable);
  EXPECT_EQ(damaged->recordBytes(), OdDgByteArray(record.begin(), record.end()));
}
