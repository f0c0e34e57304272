#include <gtest/gtest.h>

#include "OdFlatMemStream.h"
#include "SurfaceFixtures.h"
#include "geometry/DgBSplineSurfaceElements.h"

using namespace surftest;

namespace
{
class Records : public ::testing::Test
{
protected:
  OdDgModuleScope module;

  static std::vector<OdUInt8> ownFields(const OdDgElement& e, std::size_t at = 36)
  {
    OdDgByteArray r;
    e.writeRecord(r);
    const std::size_t end = std::min<std::size_t>(r.size(), 2 * getU32(r, 12) + 4);
    return std::vector<OdUInt8>(r.begin() + at, r.begin() + end);
  }
};
} // namespace

TEST_F(Records, BoundaryFieldsAreValueCountAndPoints)
{
  OdSmartPtr<OdDgBSplineBoundary> b = OdDgBSplineBoundary::createObject();
  EXPECT_EQ(ownFields(*b), std::vector<OdUInt8>(8, 0));
  ASSERT_EQ(b->setBoundaryValue(7), eOk);
  ASSERT_EQ(b->setVertices({OdGePoint2d(0, 0), OdGePoint2d(1, 0), OdGePoint2d(1, 1)}), eOk);
  const std::vector<OdUInt8> f = ownFields(*b);
  ASSERT_EQ(f.size(), 56u);
  EXPECT_EQ(getU32(f, 0), 7u);
  EXPECT_EQ(getU32(f, 4), 3u);
  EXPECT_EQ(getDouble(f, 8 + 16 * 2), 1.0);
  EXPECT_EQ(getDouble(f, 8 + 16 * 2 + 8), 1.0);

  // Read back from the written record by a fresh element.
  OdDgByteArray r;
  b->writeRecord(r);
  OdSmartPtr<OdDgBSplineBoundary> c = OdDgBSplineBoundary::createObject();
  load(*c, r);
  EXPECT_EQ(c->getBoundaryValue(), 7u);
  ASSERT_EQ(c->getVerticesCount(), 3u);
  EXPECT_EQ(c->getVertexAt(2), OdGePoint2d(1, 1));
  OdDgByteArray again;
  c->writeRecord(again);
  EXPECT_EQ(again, r);
}

TEST_F(Records, BoundaryCountAndIndexEdges)
{
  OdSmartPtr<OdDgBSplineBoundary> b = OdDgBSplineBoundary::createObject();
  ASSERT_EQ(b->setVertices({OdGePoint2d(0, 0), OdGePoint2d(1, 0), OdGePoint2d(1, 1)}), eOk);
  EXPECT_THROW(b->getVertexAt(3), OdError);
  EXPECT_THROW(b->setVertexAt(3, OdGePoint2d(5, 5)), OdError);
  EXPECT_EQ(b->getVerticesCount(), 3u);
  ASSERT_EQ(b->setVerticesCount(2), eOk);
  EXPECT_EQ(b->getVertices(), (std::vector<OdGePoint2d>{OdGePoint2d(0, 0), OdGePoint2d(1, 0)}));
  ASSERT_EQ(b->setVerticesCount(4), eOk);
  EXPECT_EQ(b->getVertexAt(3), OdGePoint2d(0, 0));
  // Beyond what a record holds: refused, nothing changed.
  EXPECT_EQ(b->setVerticesCount(OdDgBSplineBoundary::maxVertices() + 1), eInvalidInput);
  EXPECT_EQ(b->getVerticesCount(), 4u);
  // Parameter points do not move with the element.
  EXPECT_EQ(b->transformBy(OdGeMatrix3d::scaling(1000.0)), eOk);
  EXPECT_EQ(b->getVertexAt(1), OdGePoint2d(1, 0));
}

TEST_F(Records, BoundaryCopiesKeepTheirOwnPoints)
{
  OdSmartPtr<OdDgBSplineBoundary> a = OdDgBSplineBoundary::createObject();
  ASSERT_EQ(a->setVertices({OdGePoint2d(0, 0), OdGePoint2d(1, 0), OdGePoint2d(1, 1)}), eOk);
  OdSmartPtr<OdDgBSplineBoundary> b = OdDgBSplineBoundary::createObject();
  b->copyRecordFrom(*a);
  b->setOpenMode(kDgForWrite);
  ASSERT_EQ(b->setVertexAt(0, OdGePoint2d(9, 9)), eOk);
  EXPECT_EQ(a->getVertexAt(0), OdGePoint2d(0, 0));
  EXPECT_EQ(b->getVertexAt(0), OdGePoint2d(9, 9));
}

TEST_F(Records, BoundaryCountsBeyondTheRecordAreRefused)
{
  // Counts promising more points than the bytes hold, up to 0xFFFFFFFF.
  for (OdUInt32 claimed : {4u, 0xFFFFu, 0xFFFFFFFFu})
  {
    SCOPED_TRACE(claimed);
    std::vector<OdUInt8> f = boundaryFields(1, {OdGePoint2d(0, 0), OdGePoint2d(1, 0), OdGePoint2d(1, 1)});
    putU32(f, 4, claimed);
    OdSmartPtr<OdDgBSplineBoundary> b = OdDgBSplineBoundary::createObject();
    load(*b, record(25, false, false, f));
    EXPECT_FALSE(b->hasValidFields());
    EXPECT_EQ(b->getVerticesCount(), 0u);
    b->setOpenMode(kDgForWrite);
    EXPECT_EQ(b->setVerticesCount(1), eInvalidInput);
    // The record itself stays as read.
    OdDgByteArray out;
    b->writeRecord(out);
    EXPECT_EQ(out, record(25, false, false, f));
  }
}

TEST(DgnStoreChecksum, XorOfLittleEndianWords)
{
  struct Case
  {
    std::vector<OdUInt8> bytes;
    OdUInt32 sum;
  } cases[] = {
      {{}, 0},
      {{0x61}, 0x61},
      {{0x61, 0x62, 0x63}, 0x00636261},
      {{1, 2, 3, 4, 5}, 0x04030204},
      {{1, 2, 3, 4, 5, 6, 7, 8}, 0x0C040404},
  };
  for (const Case& c : cases)
    EXPECT_EQ(odDgXorChecksum32(c.bytes), c.sum);
}

TEST_F(Records, StoreComponentForms)
{
  OdSmartPtr<OdDgDgnStoreComponent> c = OdDgDgnStoreComponent::createObject();
  EXPECT_EQ(ownFields(*c), std::vector<OdUInt8>(28, 0));

  const OdUInt8 five[] = {1, 2, 3, 4, 5};
  ASSERT_EQ(c->setData(five, 5), eOk);
  std::vector<OdUInt8> f = ownFields(*c);
  ASSERT_EQ(f.size(), 28u + 5 + 1);
  EXPECT_EQ(getU32(f, 16), 0x04030204u); // checksum filled in
  EXPECT_EQ(getU32(f, 24), 5u);          // extended data size
  EXPECT_EQ(f.back(), 0);                // padding
  EXPECT_EQ(c->getExtWord3(), 0x04030204u);

  // Four bytes after five: the padding byte stays among the trailing bytes
  // (and the record, kept to whole 16-bit words, adds one more); the
  // checksum word, no longer 0, is kept as it is.
  const OdUInt8 four[] = {9, 9, 9, 9};
  ASSERT_EQ(c->setData(four, 4), eOk);
  EXPECT_EQ(c->fields().trailing, std::vector<OdUInt8>(2, 0));
  EXPECT_EQ(c->getData(), std::vector<OdUInt8>(four, four + 4));
  EXPECT_EQ(c->getExtWord3(), 0x04030204u);

  // The short form: size word, form word, data, trailing bytes.
  ASSERT_EQ(c->setFormWord(3), eOk);
  std::vector<OdUInt8> ten(10, 0xAB);
  ASSERT_EQ(c->setData(ten.data(), 10), eOk);
  f = ownFields(*c);
  ASSERT_EQ(f.size(), 8u + 10 + c->fields().trailing.size());
  EXPECT_EQ(c->getData(), ten);
  EXPECT_EQ(getU32(f, 0), 10u);
  EXPECT_EQ(getU32(f, 4), 3u);

  OdSmartPtr<OdDgDgnStoreComponent> empty = OdDgDgnStoreComponent::createObject();
  EXPECT_TRUE(empty->getData().empty());
  EXPECT_EQ(empty->getDataSize(), 0u);
}

TEST_F(Records, StoreComponentTrailingBytesAndHostileSizes)
{
  // Bytes after the data come back unchanged.
  std::vector<OdUInt8> f;
  addU32(f, 4);
  addU32(f, 2);
  for (OdUInt8 b : {1, 2, 3, 4, 0xEE, 0xFF})
    f.push_back(b);
  OdSmartPtr<OdDgDgnStoreComponent> c = OdDgDgnStoreComponent::createObject();
  const std::vector<OdUInt8> r = record(38, false, false, f);
  load(*c, r);
  ASSERT_TRUE(c->hasValidFields());
  EXPECT_EQ(c->fields().trailing, (std::vector<OdUInt8>{0xEE, 0xFF}));
  OdDgByteArray out;
  c->writeRecord(out);
  EXPECT_EQ(out, r);

  // Data sizes beyond the record (short and extended form) are refused.
  for (OdUInt32 form : {0u, 1u})
  {
    std::vector<OdUInt8> g;
    addU32(g, form ? 0xFFFFFFF0u : 0);
    addU32(g, form);
    if (!form)
      for (OdUInt32 w : {1u, 2u, 3u, 4u, 0xFFFFFFF0u})
        addU32(g, w);
    OdSmartPtr<OdDgDgnStoreComponent> h = OdDgDgnStoreComponent::createObject();
    load(*h, record(38, false, false, g));
    EXPECT_FALSE(h->hasValidFields());
    EXPECT_TRUE(h->getData().empty());
    h->setOpenMode(kDgForWrite);
    EXPECT_EQ(h->setExtWord1(5), eInvalidInput);
  }
}

TEST_F(Records, StreamsSplitOverComponentsReassemble)
{
  std::vector<OdUInt8> stream(1001);
  for (std::size_t i = 0; i < stream.size(); ++i)
    stream[i] = static_cast<OdUInt8>(i * 7 + 3);
  // A writer's layout: the first component extended, then chunks of 400.
  std::vector<OdSmartPtr<OdDgDgnStoreComponent>> parts;
  for (std::size_t at = 0, n = 0; at < stream.size(); at += 400, ++n)
  {
    OdSmartPtr<OdDgDgnStoreComponent> c = OdDgDgnStoreComponent::createObject();
    const std::size_t len = std::min<std::size_t>(400, stream.size() - at);
    ASSERT_EQ(c->setFormWord(static_cast<OdUInt32>(n)), eOk);
    if (n == 0)
    {
      c->setExtWord1(0x11);
      c->setExtWord2(0x22);
      c->setExtWord3(odDgXorChecksum32(stream));
      c->setExtWord4(static_cast<OdUInt32>(stream.size()));
      c->setSizeWord(2);
    }
    ASSERT_EQ(c->setData(stream.data() + at, static_cast<OdUInt32>(len)), eOk);
    parts.push_back(c);
  }
  ASSERT_EQ(parts.size(), 3u);
  // Given in any order.
  std::vector<const OdDgDgnStoreComponent*> given = {parts[2].get(), parts[0].get(), parts[1].get()};
  std::vector<OdUInt8> back;
  OdUInt32 k1 = 0, k2 = 0;
  ASSERT_EQ(odDgAssembleDgnStoreStream(given, back, &k1, &k2), eOk);
  EXPECT_EQ(back, stream);
  EXPECT_EQ(k1, 0x11u);
  EXPECT_EQ(k2, 0x22u);

  // A damaged byte fails the checksum; a missing or repeated piece fails.
  std::vector<OdUInt8> bad = parts[1]->getData();
  bad[5] ^= 0x40;
  ASSERT_EQ(parts[1]->setData(bad.data(), static_cast<OdUInt32>(bad.size())), eOk);
  EXPECT_EQ(odDgAssembleDgnStoreStream(given, back), eInvalidInput);
  EXPECT_EQ(odDgAssembleDgnStoreStream({parts[0].get(), parts[2].get()}, back), eInvalidInput);
  EXPECT_EQ(odDgAssembleDgnStoreStream({parts[0].get(), parts[1].get(), parts[1].get(), parts[2].get()}, back),
            eInvalidInput);
  EXPECT_EQ(odDgAssembleDgnStoreStream({parts[1].get(), parts[2].get()}, back), eInvalidInput);
}

TEST_F(Records, BRepStreamFillsOneExtendedComponent)
{
  const OdUInt8 bytes[] = {10, 20, 30, 40, 50, 60, 70};
  OdStreamBufPtr s = OdFlatMemStream::create(bytes, sizeof(bytes));
  OdSmartPtr<OdDgDgnStoreComponent> c = OdDgDgnStoreComponent::createObject();
  ASSERT_EQ(c->storeBRepStream(s.get()), eOk);
  const OdDgDgnStoreComponent::Fields f = c->fields();
  EXPECT_EQ(f.formWord, 0u);
  EXPECT_EQ(f.extWord1, OdDgDgnStoreComponent::kBRepKind1);
  EXPECT_EQ(f.extWord2, OdDgDgnStoreComponent::kBRepKind2);
  EXPECT_EQ(f.extWord4, 7u);
  EXPECT_EQ(f.extDataSize, 7u);
  EXPECT_EQ(f.extWord3, odDgXorChecksum32(bytes, 7));
  EXPECT_EQ(f.trailing, std::vector<OdUInt8>(1, 0));
  std::vector<OdUInt8> back;
  EXPECT_EQ(odDgAssembleDgnStoreStream({c.get()}, back), eOk);
  EXPECT_EQ(back, std::vector<OdUInt8>(bytes, bytes + 7));
}

TEST_F(Records, StoreComponentDataChangeInPlace)
{
  OdSmartPtr<OdDgDgnStoreComponent> c = OdDgDgnStoreComponent::createObject();
  EXPECT_EQ(c->getDataForWrite(), nullptr);

  // Both forms: the bytes handed out are the data of the record, whatever
  // the header words before them.
  for (OdUInt32 form : {0u, 3u})
  {
    SCOPED_TRACE(form);
    ASSERT_EQ(c->setFormWord(form), eOk);
    const OdUInt8 five[] = {1, 2, 3, 4, 5};
    ASSERT_EQ(c->setData(five, 5), eOk);
    const std::vector<OdUInt8> trailing = c->fields().trailing;
    OdUInt8* bytes = c->getDataForWrite();
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::vector<OdUInt8>(bytes, bytes + 5), std::vector<OdUInt8>(five, five + 5));
    bytes[0] = 0x70;
    bytes[4] = 0x75;
    EXPECT_EQ(c->getData(), (std::vector<OdUInt8>{0x70, 2, 3, 4, 0x75}));
    EXPECT_EQ(c->getDataSize(), 5u);
    EXPECT_EQ(c->fields().trailing, trailing);
    std::vector<OdUInt8> f = ownFields(*c);
    const std::size_t at = form == 0 ? 28 : 8;
    ASSERT_GE(f.size(), at + 5);
    EXPECT_EQ(f[at], 0x70);
    EXPECT_EQ(f[at + 4], 0x75);
  }

  c->setOpenMode(kDgForRead);
  EXPECT_THROW(c->getDataForWrite(), OdError);
}

// A boundary element made for a surface comes through its run-time class:
// a fresh element of its own each time, outside any database; without the
// class the making fails with eNotInitializedYet.
TEST_F(Records, NewBoundariesAreMadeThroughTheirClass)
{
  OdSmartPtr<OdDgBSplineBoundary> a = odDgCreateBSplineBoundary();
  OdSmartPtr<OdDgBSplineBoundary> b = odDgCreateBSplineBoundary();
  ASSERT_FALSE(a.isNull());
  ASSERT_FALSE(b.isNull());
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(a->isA(), OdDgBSplineBoundary::desc());
  EXPECT_EQ(a->getElementType(), 25);
  EXPECT_TRUE(a->elementId().isNull());
  EXPECT_EQ(a->getVerticesCount(), 0u);
  a.release();
  b.release();

  OdDgBSplineBoundary::rxUninit();
  OdResult code = eOk;
  try
  {
    odDgCreateBSplineBoundary();
  }
  catch (const OdError& e)
  {
    code = e.code();
  }
  OdDgBSplineBoundary::rxInit();
  EXPECT_EQ(code, eNotInitializedYet);
  EXPECT_FALSE(odDgCreateBSplineBoundary().isNull());
}

TEST_F(Records, BoundaryParametersWithoutAUsableExponentReadAsZero)
{
  OdSmartPtr<OdDgBSplineBoundary> b = OdDgBSplineBoundary::createObject();
  ASSERT_EQ(b->setVertices({OdGePoint2d(0.25, 0.5), OdGePoint2d(0.75, 0.5)}), eOk);
  // Infinite, not a number, subnormal, negative subnormal.
  const OdUInt64 unreadable[] = {0x7FF0000000000000ull, 0x7FF8000000000000ull, 0x0000000000000003ull,
                                 0x8000000000000001ull};
  for (const OdUInt64 bits : unreadable)
  {
    SCOPED_TRACE(bits);
    OdDgByteArray r;
    b->writeRecord(r);
    // The second point's u: value, count, then (u, v) pairs.
    const std::size_t at = 36 + 8 + 16;
    ASSERT_EQ(getDouble(r, at), 0.75);
    for (int i = 0; i < 8; ++i)
      r[at + i] = static_cast<OdUInt8>(bits >> (8 * i));
    OdSmartPtr<OdDgBSplineBoundary> c = OdDgBSplineBoundary::createObject();
    load(*c, r);
    ASSERT_EQ(c->getVerticesCount(), 2u);
    EXPECT_EQ(c->getVertexAt(0), OdGePoint2d(0.25, 0.5));
    EXPECT_EQ(c->getVertexAt(1), OdGePoint2d(0, 0.5));
    OdDgByteArray again;
    c->writeRecord(again);
    EXPECT_EQ(getDouble(again, at), 0.0);
  }
}
