// The terrain geometry X-attributes: record layouts, null markers and the
// array operations, by fixture tables (the test drawings hold no terrain).
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "module/DgModule.h"
#include "extensions/DgXAttributesTerrain.h"

namespace
{
typedef std::vector<OdUInt8> Bytes;

class DgTerrainGeometry : public ::testing::Test
{
protected:
  // gtest builds a new fixture for each test, so the module scope is entered before a test body
  // runs and left after its objects are gone.
  OdDgModuleScope module;
};

// Lays each word out low byte first, whatever the byte order of the machine: 0x0102 becomes 2, 1,
// 0, 0. The fixtures can so be written as the 32-bit fields of a record.
Bytes words(std::initializer_list<OdUInt32> ws)
{
  Bytes out;
  for (OdUInt32 w : ws)
    for (int i = 0; i < 4; ++i)
      out.push_back(static_cast<OdUInt8>(w >> (8 * i)));
  return out;
}

// Goes through the factory by handler id instead of building T directly, so the cast also proves
// that the id leads to this class. The check is an EXPECT because gtest's ASSERT macros cannot be
// used in a function that returns a value.
template <class T>
OdSmartPtr<T> made(const Bytes& data)
{
  OdDgXAttributePtr x = odDgCreateXAttribute(T::kHandlerId, 1, data.data(), data.size());
  OdSmartPtr<T> t = T::cast(x.get());
  EXPECT_FALSE(t.isNull());
  return t;
}

// Stored forms of -1. In the records below P stands in vertex fields and L in links to other
// records or half-edges, so the two cannot be swapped in a fixture.
constexpr OdUInt32 P = 2138888888u;
constexpr OdUInt32 L = 2139999999u;
} // namespace

TEST_F(DgTerrainGeometry, EmptyBlocksAndPartialRecords)
{
  EXPECT_EQ(made<OdDgTerrainVertexCoordinatesXAttribute>(Bytes())->getCount(), 0u);
  EXPECT_EQ(made<OdDgTerrainVertexTopologyXAttribute>(Bytes())->getCount(), 0u);
  EXPECT_EQ(made<OdDgTerrainEdgesXAttribute>(Bytes())->getHalfEdges().size(), 0u);
  EXPECT_EQ(made<OdDgTerrainFeatureTopologyXAttribute>(Bytes())->getCount(), 0u);
  EXPECT_EQ(made<OdDgTerrainFeatureDescriptionXAttribute>(Bytes())->getCount(), 0u);
  EXPECT_EQ(made<OdDgTerrainCorruptedFeatureXAttribute>(Bytes())->getPoints().size(), 0u);
  EXPECT_TRUE(OdDgTerrainEdgesXAttribute::createObject()->getData().empty());

  // 40 bytes: one point, the rest ignored; stored non-numbers read as 0.
  Bytes forty(40, 0);
  const double one = 1.0, nan = std::numeric_limits<double>::quiet_NaN();
  std::memcpy(&forty[0], &one, 8);
  std::memcpy(&forty[8], &nan, 8);
  // A point is three doubles, 24 bytes: 40 bytes hold one point and leave 16 over, too few for a
  // second.
  OdSmartPtr<OdDgTerrainVertexCoordinatesXAttribute> c = made<OdDgTerrainVertexCoordinatesXAttribute>(forty);
  ASSERT_EQ(c->getCount(), 1u);
  EXPECT_EQ(c->getAt(0).x, 1.0);
  EXPECT_EQ(c->getAt(0).y, 0.0);
  EXPECT_THROW(c->getAt(1), OdError);
  EXPECT_THROW(c->removeAt(1), OdError);
  // Reading leaves the stored bytes alone, with the NaN and the 16 spare bytes still in them.
  EXPECT_EQ(c->getData(), forty);
  // An edit rebuilds the bytes from the points: two points give 2 * 24 = 48, and the spare 16 are
  // gone.
  c->append(OdGePoint3d(4, 5, 6));
  EXPECT_EQ(c->getData().size(), 48u);
  EXPECT_EQ(made<OdDgTerrainCorruptedFeatureXAttribute>(c->getData())->getPoints()[1].z, 6.0);
}

TEST_F(DgTerrainGeometry, NullMarkersTravelAsMinusOne)
{
  OdSmartPtr<OdDgTerrainVertexTopologyXAttribute> t = OdDgTerrainVertexTopologyXAttribute::createObject();
  OdDgTerrainVertexTopologyRecord r;
  // The reserved field is not written: the 7 set here comes out as 0 in the first word and reads
  // back as 0.
  r.reserved = 7;
  r.hullNext = 3;
  t->append(r);
  EXPECT_EQ(t->getData(), words({0, 3, P, P, P, L}));
  const OdDgTerrainVertexTopologyRecord back = made<OdDgTerrainVertexTopologyXAttribute>(t->getData())->getAt(0);
  EXPECT_EQ(back.reserved, 0);
  EXPECT_EQ(back.hullNext, 3);
  EXPECT_EQ(back.vertexRefC, -1);
  EXPECT_EQ(back.firstFeatureRecord, -1);

  // Two blocks of edges each start their half-edge ids at 0.
  const Bytes block = words({4, 9, 5, L, 6, L, 7, 1});
  for (int k = 0; k < 2; ++k)
  {
    OdSmartPtr<OdDgTerrainEdgesXAttribute> e = made<OdDgTerrainEdgesXAttribute>(block);
    ASSERT_EQ(e->getCount(), 2u);
    ASSERT_EQ(e->getHalfEdges().size(), 4u);
    EXPECT_EQ(e->getHalfEdges()[0].halfEdge, 0);
    EXPECT_EQ(e->getHalfEdges()[3].halfEdge, 3);
    EXPECT_EQ(e->getHalfEdges()[3].link, 1);
    const OdDgTerrainEdgeRecord first = e->getAt(0);
    EXPECT_EQ(first.linkB, -1);
    EXPECT_EQ(first.halfEdgeB, 1);
    EXPECT_EQ(e->getAt(1).linkA, -1);
    // Edits change the edges only.
    e->removeAt(0);
    EXPECT_EQ(e->getHalfEdges().size(), 4u);
    EXPECT_EQ(e->getData(), words({6, L, 7, 1}));
  }

  OdSmartPtr<OdDgTerrainFeatureTopologyXAttribute> f =
      made<OdDgTerrainFeatureTopologyXAttribute>(words({P, 12, L, 1, 5, 12, 0, 0}));
  ASSERT_EQ(f->getCount(), 2u);
  EXPECT_EQ(f->getAt(0).vertex, -1);
  EXPECT_EQ(f->getAt(0).nextRecord, -1);
  // The record's words are 5, 12, 0, 0, so the index 1 comes from its position in the block and
  // not from the bytes.
  EXPECT_EQ(f->getAt(1).recordIndex, 1);
  EXPECT_EQ(f->getAt(1).vertex, 5);
  f->setAt(1, f->getAt(1));
  EXPECT_EQ(f->getData(), words({P, 12, L, 1, 5, 12, 0, 0}));
}

TEST_F(DgTerrainGeometry, FeatureDescriptionsMapTheirTypeCodes)
{
  struct Case
  {
    OdInt32 type;
    OdUInt32 code;
  } cases[] = {{0, 0}, {1, 1}, {2, 21}, {3, 2}, {4, 20}, {5, 14}, {6, 10}, {7, 23}};
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgTerrainFeatureDescriptionXAttribute> d = OdDgTerrainFeatureDescriptionXAttribute::createObject();
    OdDgTerrainFeatureDescriptionRecord r;
    r.featureType = c.type;
    r.featureVertexCount = 3;
    r.featureId = 44;
    r.startReference = 2;
    r.isCorrupted = c.type == 2;
    d->append(r);
    // Ten words make a record. The first is 5 for a corrupted feature and 4 otherwise, the third
    // is the type code, and the id 44 fills the seventh with 0 after it.
    EXPECT_EQ(d->getData(), words({c.type == 2 ? 5u : 4u, P, c.code, 3, 0xB1F966B6u, 0xFFFFFFFDu, 44, 0, 2, 0}));
    const OdDgTerrainFeatureDescriptionRecord back = made<OdDgTerrainFeatureDescriptionXAttribute>(d->getData())->getAt(0);
    EXPECT_EQ(back.featureType, c.type);
    EXPECT_EQ(back.isCorrupted, c.type == 2);
    EXPECT_EQ(back.spareIndex, -1);
    EXPECT_EQ(back.featureId, 44);
  }
  // A type past the table writes 0; codes past it read as 0; only 5 marks
  // a corrupted feature.
  OdSmartPtr<OdDgTerrainFeatureDescriptionXAttribute> d = OdDgTerrainFeatureDescriptionXAttribute::createObject();
  OdDgTerrainFeatureDescriptionRecord r;
  r.featureType = 9;
  d->append(r);
  // Byte 8 is the low byte of the third word, where the type code is stored.
  EXPECT_EQ(d->getData()[8], 0);
  for (OdUInt32 first : {4u, 0u, 7u})
  {
    OdSmartPtr<OdDgTerrainFeatureDescriptionXAttribute> s =
        made<OdDgTerrainFeatureDescriptionXAttribute>(words({first, 1, 22, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(s->getAt(0).isCorrupted);
    EXPECT_EQ(s->getAt(0).featureType, 0);
  }
}
