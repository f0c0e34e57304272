// Doubles the kinds store into records and X-attributes they build keep the
// file's byte order: each value is taken back from its bytes as the file
// holds them (little-endian), whatever order the host keeps doubles in.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cells/DgSharedCellElements.h"
#include "elements/DgElement.h"
#include "extensions/DgXAttributesRaster.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMeshElements.h"
#include "record/DgRecordView.h"
#include "module/DgModule.h"

namespace
{
typedef std::vector<OdUInt8> Bytes;

// Where a multi-vertex record keeps its vertex count; the vertices follow
// a reserved word after it.
constexpr std::size_t kVertexCountAt = OdDgRecord::kHeaderSize + OdDgRecord::kDisplayBlockSize;

OdUInt32 u32At(const Bytes& b, std::size_t at)
{
  OdUInt32 v = 0;
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | b.at(at + i);
  return v;
}

double doubleAt(const Bytes& b, std::size_t at)
{
  OdUInt64 bits = 0;
  for (int i = 7; i >= 0; --i)
    bits = (bits << 8) | b.at(at + i);
  double d = 0.0;
  std::memcpy(&d, &bits, 8);
  return d;
}

Bytes recordOf(const OdDgElement& element)
{
  Bytes r;
  element.writeRecord(r);
  return r;
}

// A vertex list as the record stores it after the display block: the count,
// then `dims` doubles a vertex, each in the file's order.
void expectVertices(const Bytes& r, const std::vector<OdGePoint3d>& vertices, std::size_t dims)
{
  ASSERT_EQ(r.size(), kVertexCountAt + 8 + 8 * dims * vertices.size());
  EXPECT_EQ(u32At(r, kVertexCountAt), vertices.size());
  for (std::size_t i = 0; i < vertices.size(); ++i)
  {
    SCOPED_TRACE(i);
    const std::size_t at = kVertexCountAt + 8 + 8 * dims * i;
    EXPECT_EQ(doubleAt(r, at), vertices[i].x);
    EXPECT_EQ(doubleAt(r, at + 8), vertices[i].y);
    if (dims == 3)
      EXPECT_EQ(doubleAt(r, at + 16), vertices[i].z);
  }
}
} // namespace

TEST(DgStoredBytes, AShapeOfAMeshHoldsItsVerticesInTheFileOrder)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgMeshTriangleList> mesh = OdDgMeshTriangleList::createObject();
  const OdDgMeshTriangleList::Triangle t = {
    {OdGePoint3d(1.5, -2.25, 3), OdGePoint3d(4, 5e10, -6.125), OdGePoint3d(-7e-3, 8, 9)}};
  mesh->addTriangle(t);
  OdDgObjectArray shapes;
  ASSERT_EQ(mesh->explode(shapes), eOk);
  ASSERT_EQ(shapes.size(), 1u);
  const OdDgElement* shape = dynamic_cast<const OdDgElement*>(shapes[0].get());
  ASSERT_NE(shape, nullptr);
  // The closed triangle: its three corners and the first again.
  const std::vector<OdGePoint3d> vertices = {t[0], t[1], t[2], t[0]};
  expectVertices(recordOf(*shape), vertices, 3);
}

TEST(DgStoredBytes, ARasterClipShapeHoldsItsPointsInTheFileOrder)
{
  OdDgModuleScope module;
  OdDgRasterClipXAttributePtr clip = OdDgRasterClipXAttribute::createObject();
  const std::vector<OdGePoint2d> flat = {OdGePoint2d(0.5, -1), OdGePoint2d(10.25, 3e8), OdGePoint2d(-4, 5),
                                         OdGePoint2d(0.5, -1)};
  clip->addClipFromPoints2d(flat, true);
  const std::vector<OdGePoint3d> solid = {OdGePoint3d(1, 2, 3), OdGePoint3d(-4.5, 6, 7e-9), OdGePoint3d(1, 2, 3)};
  clip->addClipFromPoints3d(solid, false);
  ASSERT_EQ(clip->getClipCount(), 2u);

  std::vector<OdGePoint3d> flatAs3d;
  for (const OdGePoint2d& p : flat)
    flatAs3d.emplace_back(p.x, p.y, 0);
  {
    SCOPED_TRACE("2D clip");
    expectVertices(recordOf(*clip->getClip(0).element), flatAs3d, 2);
  }
  {
    SCOPED_TRACE("3D clip");
    expectVertices(recordOf(*clip->getClip(1).element), solid, 3);
  }
}

TEST(DgStoredBytes, AnAnnotationScaleOfASharedCellReferenceIsStoredInTheFileOrder)
{
  OdDgModuleScope module;
  OdDgSharedCellReferencePtr ref = OdDgSharedCellReference::createObject();
  ASSERT_EQ(ref->setAnnotationScale(2.75), eOk);
  const std::vector<OdDgXAttributeEntry> stored = ref->getXAttributes(0x57020000);
  ASSERT_EQ(stored.size(), 1u);
  ASSERT_EQ(stored.front().data.size(), 8u);
  EXPECT_EQ(doubleAt(stored.front().data, 0), 2.75);
  EXPECT_EQ(ref->getAnnotationScale(), 2.75);
}
