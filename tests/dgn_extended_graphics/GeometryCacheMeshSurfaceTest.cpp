// Mesh and B-spline surface actions of geometry caches: their stored
// forms, their edits and the elements they become.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <cstring>

#include "elements/DgElement.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "extensions/DgGeometryCacheXAttribute.h"
#include "geometry/DgMeshElements.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "cells/DgCellHeaderElements.h"
#include "extensions/DgExtendedGraphicsElement.h"
#include "geometry/DgLinearElements.h"

namespace
{
// Little-endian byte builder for the expected payloads, kept apart from the writer under test so
// that the two can be compared. Every appender returns the object itself, so a chain of calls
// reads in stored order. Values follow each other without padding.
class Bytes
{
public:
  Bytes& i32(OdInt32 v)
  {
    // The shifts work on an unsigned copy, so a negative value comes out as its two's complement:
    // -3 becomes FD FF FF FF.
    for (int i = 0; i < 4; ++i)
      data.push_back(static_cast<OdUInt8>(OdUInt32(v) >> (8 * i)));
    return *this;
  }
  Bytes& u8(OdUInt8 v)
  {
    data.push_back(v);
    return *this;
  }
  // Copies the bit pattern instead of converting the value, so a NaN or an infinity arrives in the
  // payload unchanged.
  Bytes& f64(double d)
  {
    OdUInt64 v;
    std::memcpy(&v, &d, 8);
    for (int i = 0; i < 8; ++i)
      data.push_back(static_cast<OdUInt8>(v >> (8 * i)));
    return *this;
  }
  Bytes& f32(float f)
  {
    OdUInt32 v;
    std::memcpy(&v, &f, 4);
    return i32(static_cast<OdInt32>(v));
  }
  // A 32-bit count, then the entries. An empty list still takes four bytes, which is how a list
  // that is not used is stored.
  Bytes& list(const std::vector<OdInt32>& values)
  {
    i32(static_cast<OdInt32>(values.size()));
    for (OdInt32 v : values)
      i32(v);
    return *this;
  }
  // A 32-bit count, then 24 bytes per point. Normal tables have the same shape and go through here
  // too.
  Bytes& points(const std::vector<OdGePoint3d>& pts)
  {
    i32(static_cast<OdInt32>(pts.size()));
    for (const OdGePoint3d& p : pts)
      f64(p.x).f64(p.y).f64(p.z);
    return *this;
  }
  std::vector<OdUInt8> data;
};

// A mesh payload: vertices per face, the point-index list, the points and,
// optionally, normals (table and indices) and colours.
struct MeshBytes
{
  // 0 means that a 0 entry closes each face in the index list; any other value is the number of
  // entries every face takes, with no separators written.
  OdInt32 perFace = 0;
  // Stored form: one-based, negative for a vertex with a hidden edge, 0 for the end of a face.
  std::vector<OdInt32> pointIndices;
  std::vector<OdInt32> normalIndices;
  std::vector<OdGePoint3d> points;
  // Held as points so that the point writer can store them as well.
  std::vector<OdGePoint3d> normals;
  std::vector<std::array<float, 3>> colors;
  std::vector<OdInt32> colorIndices;
  // Lays the parts out in stored order. With the optional tables empty, the payload is eleven
  // 32-bit words plus 4 bytes per point index and 24 per point; the size check in the first mesh
  // test rests on this.
  std::vector<OdUInt8> bytes() const
  {
    Bytes b;
    // The number of point indices goes out twice: as a word of its own at offset 4, and at offset
    // 8 as the count in front of the list. The third list is left empty throughout these tests.
    b.i32(perFace).i32(static_cast<OdInt32>(pointIndices.size())).list(pointIndices).list(normalIndices).list({});
    b.points(points).points(normals).i32(0).i32(static_cast<OdInt32>(colors.size()));
    for (const auto& c : colors)
      b.f32(c[0]).f32(c[1]).f32(c[2]);
    b.list(colorIndices).i32(0);
    return b.data;
  }
};

// Corners of the unit square, used as mesh points and also as the poles of a 2 by 2 surface.
// Expected values such as (4, 3, 0) further down are worked out from these numbers, so a change
// here reaches many tests.
const std::vector<OdGePoint3d> kSquare = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0),
                                          OdGePoint3d(0, 1, 0)};

// Takes zero-based indices, as the action's interface does; the one-based form belongs to the
// payload. Everything else in each vertex stays at its default, including the edge visibility.
OdDgGeometryCacheMeshFace faceOf(std::initializer_list<OdInt32> indices)
{
  OdDgGeometryCacheMeshFace f;
  for (OdInt32 i : indices)
  {
    OdDgMeshVertexData v;
    v.pointIndex = i;
    f.addVertex(v);
  }
  return f;
}

// Creates an action of the given type and lets it parse the payload. The null check is an EXPECT
// because a gtest ASSERT cannot be used in a function that returns a value.
template <class T> OdSmartPtr<T> read(OdUInt16 type, const std::vector<OdUInt8>& payload)
{
  OdSmartPtr<T> a = T::cast(createGeometryCacheAction(type).get());
  EXPECT_FALSE(a.isNull());
  a->setData(payload);
  // The tests start from an unmarked action, whatever setData did to the mark.
  a->setModified(false);
  return a;
}

// Type 25 selects the mesh action. Tests that read a mesh back must pass the same number to
// read().
OdSmartPtr<OdDgMeshGeometryCacheAction> newMesh()
{
  return OdDgMeshGeometryCacheAction::cast(createGeometryCacheAction(25).get());
}

// Type 27 plays the same part for surfaces.
OdSmartPtr<OdDgBSplineSurfaceGeometryCacheAction> newSurface()
{
  return OdDgBSplineSurfaceGeometryCacheAction::cast(createGeometryCacheAction(27).get());
}

// A surface payload; the poles as stored (weighted when rational).
struct SurfaceBytes
{
  bool rational = false;
  // The defaults describe a surface of order 2 by 2 with 2 by 2 poles. storedU is the knot count
  // as written, 0 leaving the reader to work it out from order, poles and closedness.
  OdInt32 orderU = 2, polesU = 2, storedU = 0;
  bool closedU = false;
  OdInt32 orderV = 2, polesV = 2, storedV = 0;
  bool closedV = false;
  std::vector<OdGePoint3d> poles = kSquare;
  // All U knots first, then all V knots: by default four for each direction, clamped at 0 and 1.
  std::vector<double> knots = {0, 0, 1, 1, 0, 0, 1, 1};
  std::vector<double> weights;
  std::vector<std::vector<OdGePoint2d>> boundaries;
  OdInt32 announced = -1; // the boundary count written; -1: the real one
  // Fixed fields first, then poles, knots, weights and boundaries. The variable parts before the
  // boundaries carry no counts of their own here, so poles, knots and weights must be filled to
  // match the orders, pole counts and rational flag above.
  std::vector<OdUInt8> bytes() const
  {
    Bytes b;
    // The leading 7 and the 0x5A stand out from their neighbours, so a byte comparison after
    // reading shows whether the action kept them.
    b.i32(7).u8(rational).u8(0).u8(1).u8(0x5A);
    // The trailing 10 here and the 1 in the V block equal the rule-line counts of a new action.
    b.i32(orderU).u8(closedU).i32(polesU).i32(storedU).i32(10);
    b.i32(orderV).u8(closedV).i32(polesV).i32(storedV).i32(1);
    for (const OdGePoint3d& p : poles)
      b.f64(p.x).f64(p.y).f64(p.z);
    for (double k : knots)
      b.f64(k);
    for (double w : weights)
      b.f64(w);
    // An announced count above the real one makes a payload that ends before its last boundary.
    b.u8(1).i32(announced >= 0 ? announced : static_cast<OdInt32>(boundaries.size()));
    for (const auto& boundary : boundaries)
    {
      b.i32(static_cast<OdInt32>(boundary.size()));
      for (const OdGePoint2d& p : boundary)
        b.f64(p.x).f64(p.y);
    }
    return b.data;
  }
};

// Copies into the library's shared array type, which the surface setters take; one result can then
// be handed in and compared by pointer.
OdGePoint3dArray poleArray(const std::vector<OdGePoint3d>& points)
{
  OdGePoint3dArray out;
  for (const OdGePoint3d& p : points)
    out.push_back(p);
  return out;
}

// What a surface action's definition getter hands out.
struct Nurbs
{
  // Reads the definition once, at construction. Later changes to the action do not show in an
  // existing object, so tests build a new one after each edit.
  explicit Nurbs(const OdDgBSplineSurfaceGeometryCacheAction& a)
  {
    a.getNurbsData(orderU, orderV, rational, cu, cv, nu, nv, poleShare, weightShare, ku, kv);
    // Read through const views: a writable view would copy a shared array.
    const OdGePoint3dArray& p = poleShare;
    const OdGeDoubleArray& w = weightShare;
    poles.assign(p.begin(), p.end());
    weights.assign(w.begin(), w.end());
  }
  // The arrays exactly as the getter gave them, still shared with the action; the sharing test
  // compares their pointers.
  OdGePoint3dArray poleShare;
  OdGeDoubleArray weightShare;
  OdUInt8 orderU = 0, orderV = 0;
  bool rational = false, cu = false, cv = false;
  OdInt32 nu = 0, nv = 0;
  // Plain copies for comparing values, so that looking at them cannot disturb the shared arrays.
  std::vector<OdGePoint3d> poles;
  std::vector<double> weights;
  OdGeKnotVector ku, kv;
};

// Fixture for the tests that need the module. convert() sends actions along the whole path:
// objects to X-attribute bytes, bytes onto a new extended graphics element, element to cell, cell
// to members. What the tests then inspect has therefore passed through the stored form and does
// not come from the action objects directly.
class GeometryCacheMeshSurface : public ::testing::Test
{
protected:
  // The members of the cell an extended graphics element with these actions
  // stands for.
  std::vector<OdDgElementPtr> convert(const std::vector<OdDgGeometryCacheActionPtr>& actions)
  {
    OdSmartPtr<OdDgGeometryCacheXAttribute> cache = OdDgGeometryCacheXAttribute::createObject();
    // Set before writeData, since the word is part of what gets written.
    cache->setHeaderWord(0x0100);
    for (const OdDgGeometryCacheActionPtr& a : actions)
      cache->addAction(a);
    std::vector<OdUInt8> raw;
    cache->writeData(raw);
    // Kept in the fixture rather than in a local, so the element is still there while the test
    // looks at the members.
    element = OdDgElement::cast(OdDgExtendedGraphicsElement::desc()->create().get());
    element->addXAttribute(OdDgGeometryCacheXAttribute::kHandlerId, 0, raw);
    // Must come before the getter below, which hands out the cell that this call builds.
    element->buildGeometryCacheElements(element.get());
    const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(element->getGeometryCacheCell().get());
    // Without a cell the list is empty, so a failed conversion shows up as a wrong member count in
    // the calling test.
    return cell ? cell->members(false) : std::vector<OdDgElementPtr>();
  }

  // Declared before the element on purpose: members are destroyed in reverse order, so the element
  // is released while the module scope still exists.
  OdDgModuleScope module;
  OdDgElementPtr element;
};
} // namespace

// The writer picks the layout from the face sizes. Sizes 3, 3 and 4 give perFace 0 and 10 + 3 = 13
// entries with the separators; sizes 3 and 3 give perFace 3 and 6 entries. Each payload is
// compared with hand-built bytes, then read back and written again.
TEST_F(GeometryCacheMeshSurface, MeshFacesWriteIndexedAndReadBack)
{
  const struct
  {
    const char* what;
    std::vector<OdDgGeometryCacheMeshFace> faces;
    OdInt32 perFace;
    std::vector<OdInt32> indices;
  } cases[] = {
    {"faces of different sizes end with a 0 each", {faceOf({0, 1, 2}), faceOf({0, 2, 3}), faceOf({0, 1, 2, 3})}, 0,
     {1, 2, 3, 0, 1, 3, 4, 0, 1, 2, 3, 4, 0}},
    {"faces of one size have no separators", {faceOf({0, 1, 2}), faceOf({0, 2, 3})}, 3, {1, 2, 3, 1, 3, 4}},
    {"no faces", {}, 0, {}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgMeshGeometryCacheAction> a = newMesh();
    for (const OdGePoint3d& p : kSquare)
      a->addPoint(p);
    for (const OdDgGeometryCacheMeshFace& f : c.faces)
      a->addFace(f);
    MeshBytes expect;
    expect.perFace = c.perFace;
    expect.pointIndices = c.indices;
    expect.points = kSquare;
    const std::vector<OdUInt8> written = a->getData();
    EXPECT_EQ(written, expect.bytes());
    // Worked through for the 13 entries: 4 * (13 + 11) + 24 * 4 = 192 bytes.
    EXPECT_EQ(written.size(), 4 * (c.indices.size() + 11) + 24 * kSquare.size());
    // The announced size has to match what is really written, or a caller that sizes its buffer by
    // it would go wrong.
    EXPECT_EQ(a->getDataSize(), written.size());

    OdSmartPtr<OdDgMeshGeometryCacheAction> back = read<OdDgMeshGeometryCacheAction>(25, written);
    EXPECT_FALSE(back->isRawData());
    ASSERT_EQ(back->getFaceCount(), c.faces.size());
    EXPECT_EQ(back->getPointCount(), 4u);
    EXPECT_EQ(back->getPoint(2), kSquare[2]);
    for (std::size_t i = 0; i < c.faces.size(); ++i)
    {
      ASSERT_EQ(back->getFace(i).getVertexCount(), c.faces[i].getVertexCount());
      for (OdUInt32 v = 0; v < c.faces[i].getVertexCount(); ++v)
        EXPECT_EQ(back->getFace(i).getVertex(v).pointIndex, c.faces[i].getVertex(v).pointIndex);
    }
    // Reading and writing again must not change the layout chosen the first time.
    EXPECT_EQ(back->getData(), written);
  }
}

// Point indices are stored one-based in 32 bits, negated for a hidden edge,
// so a hidden edge reaches one index further than a visible one. An index
// the stored form cannot hold is refused rather than wrapped into another
// point (or into the face separator 0).
TEST_F(GeometryCacheMeshSurface, MeshPointIndicesAtTheEdgesOfTheStoredRange)
{
  // Index 2147483647 becomes 2147483648 one-based, which does not fit; negated, -2147483648 does,
  // so it passes for a hidden edge alone. Index -1 would become 0, the separator, and negating 0
  // gives 0 again, so it is refused either way.
  const OdInt32 kMax = std::numeric_limits<OdInt32>::max();
  const struct
  {
    const char* what;
    OdInt32 pointIndex;
    bool edgeVisible;
    OdResult written;  // what writing the payload answers
    OdInt32 stored;    // the stored index, when written
  } cases[] = {
    {"the highest hidden index", kMax, false, eOk, std::numeric_limits<OdInt32>::min()},
    {"the highest visible index", kMax - 1, true, eOk, kMax},
    {"a visible index one past", kMax, true, eInvalidIndex, 0},
    {"a negative index", -1, true, eInvalidIndex, 0},
    {"a negative hidden index", -1, false, eInvalidIndex, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Two ordinary vertices come first, so the face has three with the tested one and is written
    // with perFace 3.
    OdDgGeometryCacheMeshFace face = faceOf({0, 1});
    OdDgMeshVertexData v;
    v.pointIndex = c.pointIndex;
    v.edgeVisible = c.edgeVisible;
    face.addVertex(v);
    OdSmartPtr<OdDgMeshGeometryCacheAction> a = newMesh();
    for (const OdGePoint3d& p : kSquare)
      a->addPoint(p);
    // The mesh has four points, yet the highest indices are expected to pass: neither writing nor
    // reading holds a point index against the size of the point table.
    a->addFace(face);
    std::vector<OdUInt8> written;
    OdResult result = eOk;
    // A refusal arrives as a thrown OdError. Catching its code lets the accepted and the refused
    // cases share one comparison.
    try
    {
      written = a->getData();
    }
    catch (const OdError& e)
    {
      result = e.code();
    }
    EXPECT_EQ(result, c.written);
    if (c.written != eOk)
      continue;
    MeshBytes expect;
    expect.perFace = 3;
    expect.pointIndices = {1, 2, c.stored};
    expect.points = kSquare;
    EXPECT_EQ(written, expect.bytes());
    OdSmartPtr<OdDgMeshGeometryCacheAction> back = read<OdDgMeshGeometryCacheAction>(25, written);
    ASSERT_EQ(back->getFaceCount(), 1u);
    ASSERT_EQ(back->getFace(0).getVertexCount(), 3u);
    EXPECT_EQ(back->getFace(0).getVertex(2).pointIndex, c.pointIndex);
    EXPECT_EQ(back->getFace(0).getVertex(2).edgeVisible, c.edgeVisible);
    EXPECT_EQ(back->getData(), written);
  }
}

// Some odd index lists still give faces and some make the whole action raw. A raw action keeps its
// bytes for writing and shows no faces or points. With perFace 3, {1, 2, 0, 1, 2, 3} is a run of
// two that is dropped and then one full face.
TEST_F(GeometryCacheMeshSurface, MeshPayloadsThatDoNotFormFacesStayRaw)
{
  const struct
  {
    const char* what;
    OdInt32 perFace;
    std::vector<OdInt32> indices;
    // Whether the payload is kept as bytes instead of being turned into faces.
    bool raw;
    std::size_t faces;
  } cases[] = {
    {"7 entries are no multiple of 3", 3, {1, 2, 3, 1, 2, 3, 4}, true, 0},
    {"a face of two before a separator", 0, {1, 2, 0}, true, 0},
    {"a trailing face of two is dropped", 0, {1, 2, 3, 0, 1, 2}, false, 1},
    {"a run short of three after its zeros is dropped", 3, {1, 2, 0, 1, 2, 3}, false, 1},
    {"a negative count of vertices per face", -3, {1, 2, 3}, true, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    MeshBytes m;
    m.perFace = c.perFace;
    m.pointIndices = c.indices;
    m.points = kSquare;
    const std::vector<OdUInt8> payload = m.bytes();
    OdSmartPtr<OdDgMeshGeometryCacheAction> a = read<OdDgMeshGeometryCacheAction>(25, payload);
    EXPECT_EQ(a->isRawData(), c.raw);
    EXPECT_EQ(a->getFaceCount(), c.faces);
    // The payload holds four points in every case, but a raw action does not show them.
    EXPECT_EQ(a->getPointCount(), c.raw ? 0u : 4u);
    if (c.raw)
      EXPECT_EQ(a->getData(), payload);
  }
  // Short data and counts larger than the data never allocate or read past
  // the end.
  MeshBytes m;
  m.pointIndices = {1, 2, 3};
  m.points = kSquare;
  std::vector<OdUInt8> cut = m.bytes();
  // The payload is 4 * (3 + 11) + 96 = 152 bytes. Five fewer take away the last word and one byte
  // of the word before it.
  cut.resize(cut.size() - 5);
  EXPECT_TRUE(read<OdDgMeshGeometryCacheAction>(25, cut)->isRawData());
  std::vector<OdUInt8> huge = m.bytes();
  // Bytes 8 to 11 hold the count in front of the point-index list, which becomes 0x7FFFFFFF. Four
  // bytes for each would come to more than 32 bits can express, so the size check must not wrap.
  huge[8] = 0xFF, huge[9] = 0xFF, huge[10] = 0xFF, huge[11] = 0x7F;
  EXPECT_TRUE(read<OdDgMeshGeometryCacheAction>(25, huge)->isRawData());
}

TEST_F(GeometryCacheMeshSurface, MeshVerticesCarryEdgesNormalsAndColours)
{
  // A hidden edge travels as a negative index.
  MeshBytes hidden;
  hidden.perFace = 3;
  // -3 is point 2, zero-based, with its edge hidden; 1 and 2 are the visible points 0 and 1.
  hidden.pointIndices = {1, 2, -3};
  hidden.points = kSquare;
  OdSmartPtr<OdDgMeshGeometryCacheAction> a = read<OdDgMeshGeometryCacheAction>(25, hidden.bytes());
  ASSERT_EQ(a->getFaceCount(), 1u);
  EXPECT_EQ(a->getFace(0).getVertex(2).pointIndex, 2);
  EXPECT_FALSE(a->getFace(0).getVertex(2).edgeVisible);
  EXPECT_TRUE(a->getFace(0).getVertex(1).edgeVisible);
  EXPECT_EQ(a->getData(), hidden.bytes());

  // Normals within 1e-8 share an entry; colours must agree within 1e-10,
  // and are stored as single floats.
  OdSmartPtr<OdDgMeshGeometryCacheAction> n = newMesh();
  // These switches decide whether normals and colours are written; the meshes of the earlier tests
  // leave them off and store both lists empty.
  n->setUseNormals(true);
  n->setUseDoubleColors(true);
  for (const OdGePoint3d& p : kSquare)
    n->addPoint(p);
  OdDgGeometryCacheMeshFace f = faceOf({0, 1, 2});
  // The first two colours differ by 1e-8 in blue, too far for 1e-10, so each gets its own entry.
  // The first two normals differ by 1e-9, within 1e-8, so they share one. Hence normal indices 1,
  // 1, 2 against colour indices 1, 2, 3.
  const double rgb[3][3] = {{0.5, 0.5, 0.5}, {0.5, 0.5, 0.50000001}, {0.1, 0.5, 0.5}};
  const OdGeVector3d normals[3] = {OdGeVector3d(0, 0, 1), OdGeVector3d(0, 0, 1.000000001), OdGeVector3d(1, 0, 0)};
  for (OdUInt32 i = 0; i < 3; ++i)
  {
    // getVertex gives a copy, so the changed vertex has to be put back with setVertex.
    OdDgMeshVertexData v = f.getVertex(i);
    v.normal = normals[i];
    v.color = {{rgb[i][0], rgb[i][1], rgb[i][2]}};
    f.setVertex(i, v);
  }
  n->addFace(f);
  const std::vector<OdUInt8> written = n->getData();
  MeshBytes expect;
  expect.perFace = 3;
  expect.pointIndices = {1, 2, 3};
  expect.normalIndices = {1, 1, 2};
  expect.points = kSquare;
  expect.normals = {OdGePoint3d(0, 0, 1), OdGePoint3d(1, 0, 0)};
  // As single floats the first two colours are the same number, yet both entries stay: they are
  // compared as doubles, before the narrowing.
  expect.colors = {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.50000001f}, {0.1f, 0.5f, 0.5f}};
  expect.colorIndices = {1, 2, 3};
  EXPECT_EQ(written, expect.bytes());
  OdSmartPtr<OdDgMeshGeometryCacheAction> back = read<OdDgMeshGeometryCacheAction>(25, written);
  // The payload has no flag for these switches; reading turns them on from the lists that are
  // present.
  EXPECT_TRUE(back->getUseNormals());
  EXPECT_TRUE(back->getUseDoubleColors());
  EXPECT_FALSE(back->getUseTextureParameters());
  EXPECT_EQ(back->getFace(0).getVertex(2).normal, OdGeVector3d(1, 0, 0));
  // The value went through a float, so it equals 0.1f widened to double and not the 0.1 that was
  // set.
  EXPECT_EQ(back->getFace(0).getVertex(2).color[0], static_cast<double>(0.1f));

  // A normal list shorter than the point list switches normals off and is
  // not looked into; an index past its table, or 0, makes the action raw.
  MeshBytes shortNormals = expect;
  // Two entries against three point indices. The 9 lies far outside the table of two normals but
  // does no harm, because the list is ignored as a whole.
  shortNormals.normalIndices = {1, 9};
  EXPECT_FALSE(read<OdDgMeshGeometryCacheAction>(25, shortNormals.bytes())->getUseNormals());
  EXPECT_FALSE(read<OdDgMeshGeometryCacheAction>(25, shortNormals.bytes())->isRawData());
  // The table has two entries, so 3 is one past the end. A negative value, which hides an edge in
  // the point list, has no such meaning here.
  for (OdInt32 bad : {3, 0, -1})
  {
    SCOPED_TRACE(bad);
    MeshBytes b = expect;
    b.normalIndices = {1, bad, 2};
    OdSmartPtr<OdDgMeshGeometryCacheAction> r = read<OdDgMeshGeometryCacheAction>(25, b.bytes());
    EXPECT_TRUE(r->isRawData());
    EXPECT_EQ(r->getFaceCount(), 0u);
    // The list is long enough to count as used, so the switch reads true even though the action is
    // raw and has no faces.
    EXPECT_TRUE(r->getUseNormals());
  }
}

TEST_F(GeometryCacheMeshSurface, MeshEditsAndMoves)
{
  OdSmartPtr<OdDgMeshGeometryCacheAction> a = newMesh();
  for (const OdGePoint3d& p : kSquare)
    a->addPoint(p);
  OdDgGeometryCacheMeshFace f = faceOf({0, 1, 2});
  // The normal goes into the face before addFace, because a later change to this local face would
  // not reach the one in the action.
  OdDgMeshVertexData v = f.getVertex(0);
  v.normal = OdGeVector3d(0, 1, 0);
  f.setVertex(0, v);
  a->addFace(f);
  a->addFace(faceOf({0, 2, 3}));
  // Building the mesh has marked it; clearing the mark lets the next checks show that calls out of
  // range leave it alone.
  a->setModified(false);
  // Out of range nothing changes.
  a->removeFace(5);
  a->setPoint(9, OdGePoint3d(7, 7, 7));
  EXPECT_FALSE(a->isModified());
  // Getters asked out of range answer with default values instead of failing.
  EXPECT_EQ(a->getPoint(9), OdGePoint3d());
  EXPECT_EQ(a->getFace(9).getVertexCount(), 0u);
  EXPECT_EQ(f.getVertex(7).pointIndex, OdDgMeshVertexData().pointIndex);

  // scaleBy changes the points without marking the action, whereas transformBy below does mark it.
  // A caller that wants a scaled action saved has to mark it itself.
  a->scaleBy(2.0);
  EXPECT_FALSE(a->isModified());
  EXPECT_EQ(a->getPoint(2), OdGePoint3d(2, 2, 0));
  // Point 0 is the origin, so the turn leaves it in place and only the shift by 5 shows. The turn
  // is there for the normal, which must stay (0, 1, 0): moving touches points, not normals.
  a->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 0, 5)) * OdGeMatrix3d::rotation(1.0, OdGeVector3d::kZAxis));
  EXPECT_TRUE(a->isModified());
  EXPECT_NEAR(a->getPoint(0).z, 5.0, 1e-12);
  EXPECT_EQ(a->getFace(0).getVertex(0).normal, OdGeVector3d(0, 1, 0));

  // The second face moves up to index 0, so its last point index, 3, is now found there.
  a->removeFace(0);
  ASSERT_EQ(a->getFaceCount(), 1u);
  EXPECT_EQ(a->getFace(0).getVertex(2).pointIndex, 3);
  a->removePoint(0);
  EXPECT_EQ(a->getPointCount(), 3u);
}

// Each mesh action becomes one face-loop mesh, with its switches, points, hidden edges and
// normals. The element counts points and faces from zero, as the action does.
TEST_F(GeometryCacheMeshSurface, MeshActionsBecomeFaceLoopMeshes)
{
  OdSmartPtr<OdDgMeshGeometryCacheAction> a = newMesh();
  a->setUseNormals(true);
  for (const OdGePoint3d& p : kSquare)
    a->addPoint(p);
  OdDgGeometryCacheMeshFace f = faceOf({0, 1, 2, 3});
  OdDgMeshVertexData v = f.getVertex(1);
  // Vertex 1 alone gets a hidden edge and a normal of its own, so a shift by one vertex on the way
  // would be noticed.
  v.edgeVisible = false;
  v.normal = OdGeVector3d(0, -1, 0);
  f.setVertex(1, v);
  a->addFace(f);
  OdSmartPtr<OdDgMeshGeometryCacheAction> pointsOnly = newMesh();
  pointsOnly->addPoint(OdGePoint3d(1, 2, 3));

  const std::vector<OdDgElementPtr> m = convert({a, pointsOnly});
  ASSERT_EQ(m.size(), 2u);
  const OdDgMeshFaceLoops* mesh = dynamic_cast<const OdDgMeshFaceLoops*>(m[0].get());
  ASSERT_TRUE(mesh);
  EXPECT_TRUE(mesh->getUseNormals());
  EXPECT_FALSE(mesh->getUseDoubleColors());
  EXPECT_FALSE(mesh->getUseColorIndices());
  ASSERT_EQ(mesh->getPointsCount(), 4u);
  EXPECT_EQ(mesh->getPoint(2), kSquare[2]);
  ASSERT_EQ(mesh->getFacesCount(), 1u);
  std::vector<OdDgMeshVertexData> face;
  mesh->getFace(0, face);
  ASSERT_EQ(face.size(), 4u);
  EXPECT_EQ(face[3].pointIndex, 3);
  EXPECT_FALSE(face[1].edgeVisible);
  EXPECT_EQ(face[1].normal, OdGeVector3d(0, -1, 0));
  const OdDgMeshFaceLoops* second = dynamic_cast<const OdDgMeshFaceLoops*>(m[1].get());
  // A mesh with points and no faces is not skipped; it gives an empty mesh that keeps its point.
  ASSERT_TRUE(second);
  EXPECT_EQ(second->getFacesCount(), 0u);
  EXPECT_EQ(second->getPointsCount(), 1u);
}

TEST_F(GeometryCacheMeshSurface, SurfacePayloadsReadAndWriteTheirDefinition)
{
  // A new action: orders 1, no poles, rule lines 10 and 1, 47 bytes.
  OdSmartPtr<OdDgBSplineSurfaceGeometryCacheAction> fresh = newSurface();
  // The 47 bytes are the fixed fields alone: 8 at the start, 17 for each direction and 5 before
  // the boundaries. There are no poles, and no knots are written for them.
  EXPECT_EQ(fresh->getDataSize(), 47u);
  EXPECT_EQ(fresh->getNumberOfRuleLinesU(), 10);
  EXPECT_EQ(fresh->getNumberOfRuleLinesV(), 1);
  EXPECT_TRUE(fresh->getOptionFlag2());
  EXPECT_EQ(fresh->getBoundaryCount(), 0u);
  EXPECT_TRUE(read<OdDgBSplineSurfaceGeometryCacheAction>(27, fresh->getData())->getData() == fresh->getData());

  SurfaceBytes weighted;
  weighted.rational = true;
  weighted.poles[1] = OdGePoint3d(2, 0, 0); // (1, 0, 0) weighted by 2
  weighted.weights = {1, 2, 1, 1};
  weighted.boundaries = {{OdGePoint2d(0.1, 0.1), OdGePoint2d(0.9, 0.1), OdGePoint2d(0.5, 0.9)}};
  SurfaceBytes openU;
  openU.orderU = 3;
  openU.polesU = 4;
  // 4 by 2 poles make 8; the four added ones are default points, since this case is about knot
  // counts.
  openU.poles.resize(8);
  openU.knots = {0, 0, 0, 0.5, 1, 1, 1, 0, 0, 1, 1};
  SurfaceBytes closedU = openU;
  closedU.closedU = true;
  closedU.knots = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 1, 1};
  SurfaceBytes cut = weighted;
  // One boundary is present, so the reader runs out of bytes looking for the second and the whole
  // action stays raw.
  cut.announced = 2;
  // Written, the knot count is stored whatever it was read from.
  SurfaceBytes openWritten = openU, closedWritten = closedU;
  // The stored count is the number of knots less twice the order: 7 - 6 = 1 when open and 9 - 6 =
  // 3 when closed. With order 2 and 4 knots it is 0, which is why the rational case is written
  // back exactly as it was read.
  openWritten.storedU = 1;
  closedWritten.storedU = 3;
  const struct
  {
    const char* what;
    SurfaceBytes payload;
    bool raw;
    std::size_t knotsU, boundaries;
    SurfaceBytes written;
  } cases[] = {
    {"rational with a boundary", weighted, false, 4, 1, weighted},
    {"no stored count, open: order + poles", openU, false, 7, 0, openWritten},
    {"no stored count, closed: 2 order + poles - 1", closedU, false, 9, 0, closedWritten},
    {"two boundaries announced, one present", cut, true, 0, 0, cut},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    const std::vector<OdUInt8> payload = c.payload.bytes();
    OdSmartPtr<OdDgBSplineSurfaceGeometryCacheAction> a = read<OdDgBSplineSurfaceGeometryCacheAction>(27, payload);
    EXPECT_EQ(a->isRawData(), c.raw);
    const Nurbs n(*a);
    EXPECT_EQ(n.ku.length(), static_cast<int>(c.knotsU));
    EXPECT_EQ(a->getBoundaryCount(), c.boundaries);
    EXPECT_EQ(a->getPropertyBit15Flag(), !c.raw);
    if (c.raw)
    {
      // A raw surface still answers its getters, with the definition of a new action and not with
      // parts of the payload.
      EXPECT_EQ(n.orderU, 1);
      EXPECT_EQ(n.nu, 0);
      EXPECT_EQ(a->getNumberOfRuleLinesU(), 10);
    }
    // What was read, or kept, is written back byte for byte: the unknown
    // leading word and option byte too.
    EXPECT_EQ(a->getData(), c.written.bytes());
    // Reading the written form must give the same bytes again, so the filled-in knot count is a
    // stable end state.
    EXPECT_EQ(read<OdDgBSplineSurfaceGeometryCacheAction>(27, c.written.bytes())->getData(), c.written.bytes());
  }
  OdSmartPtr<OdDgBSplineSurfaceGeometryCacheAction> w =
    read<OdDgBSplineSurfaceGeometryCacheAction>(27, weighted.bytes());
  const Nurbs n(*w);
  EXPECT_TRUE(n.rational);
  // Reading divides the stored pole by its weight, (2, 0, 0) / 2 = (1, 0, 0), and writing
  // multiplies it back. Callers see unweighted poles.
  EXPECT_EQ(n.poles[1], OdGePoint3d(1, 0, 0));
  EXPECT_EQ(n.weights, (std::vector<double>{1, 2, 1, 1}));
  OdGePoint2dArray boundary;
  w->getBoundary(0, boundary);
  EXPECT_EQ(boundary.size(), 3u);
}

TEST_F(GeometryCacheMeshSurface, SurfaceDefinitionsAndBoundariesEdit)
{
  OdSmartPtr<OdDgBSplineSurfaceGeometryCacheAction> a = newSurface();
  const OdGePoint3dArray eight = poleArray(std::vector<OdGePoint3d>(8));
  // 3 by 3 poles are asked for, which needs nine, and eight are given.
  EXPECT_EQ(a->setNurbsData(3, 3, false, false, false, 3, 3, eight, {}, OdGeKnotVector(), OdGeKnotVector()),
            eInvalidInput);
  // A rational surface needs one weight per pole; here there are three for four.
  EXPECT_EQ(a->setNurbsData(2, 2, true, false, false, 2, 2, poleArray(kSquare), {1, 1, 1}, OdGeKnotVector(),
                            OdGeKnotVector()),
            eInvalidInput);
  // A refused definition leaves nothing behind: the action still writes the same bytes as a new
  // one.
  EXPECT_EQ(a->getData(), newSurface()->getData());
  a->setModified(false);
  // Knots left out are completed: clamped for an open direction.
  ASSERT_EQ(a->setNurbsData(2, 2, false, false, false, 2, 2, poleArray(kSquare), {}, OdGeKnotVector(),
                            OdGeKnotVector()),
            eOk);
  EXPECT_TRUE(a->isModified());
  const Nurbs clamped(*a);
  // Order 2 plus 2 poles gives 4 knots, the first two equal and the last two equal.
  ASSERT_EQ(clamped.ku.length(), 4);
  EXPECT_EQ(clamped.ku[0], clamped.ku[1]);
  EXPECT_EQ(clamped.ku[2], clamped.ku[3]);
  EXPECT_LT(clamped.ku[1], clamped.ku[2]);
  EXPECT_EQ(clamped.poles, kSquare);

  const OdGePoint2dArray b1 = {OdGePoint2d(0, 0)}, b2 = {OdGePoint2d(1, 1)}, b3 = {OdGePoint2d(2, 2)};
  a->addBoundary(b1);
  a->addBoundary(b2);
  a->addBoundary(b3);
  // Filled with a marker beforehand, so the check after the call shows that an index out of range
  // leaves the caller's array untouched.
  OdGePoint2dArray out = {OdGePoint2d(9, 9)};
  a->getBoundary(3, out);
  EXPECT_EQ(out, (OdGePoint2dArray{OdGePoint2d(9, 9)}));
  a->setModified(false);
  a->removeBoundary(3);
  a->setBoundary(3, b1);
  EXPECT_FALSE(a->isModified());
  // The boundaries behind the removed one move down, so b2 is now at 0 and b3 at 1.
  a->removeBoundary(0);
  EXPECT_TRUE(a->isModified());
  ASSERT_EQ(a->getBoundaryCount(), 2u);
  a->getBoundary(0, out);
  EXPECT_EQ(out, b2);
  a->getBoundary(1, out);
  EXPECT_EQ(out, b3);

  // Moving and scaling touch the poles only; scaling leaves the mark.
  a->setModified(false);
  a->scaleBy(3.0);
  EXPECT_FALSE(a->isModified());
  a->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0)));
  EXPECT_TRUE(a->isModified());
  // Pole 2 is (1, 1, 0), scaled by 3 to (3, 3, 0) and moved to (4, 3, 0).
  EXPECT_EQ(Nurbs(*a).poles[2], OdGePoint3d(4, 3, 0));
  a->getBoundary(0, out);
  EXPECT_EQ(out, b2);
}

TEST_F(GeometryCacheMeshSurface, SurfaceActionsBecomeBSplineSurfaces)
{
  OdSmartPtr<OdDgBSplineSurfaceGeometryCacheAction> a = newSurface();
  ASSERT_EQ(a->setNurbsData(2, 2, true, false, false, 2, 2, poleArray(kSquare), {1, 2, 1, 1}, OdGeKnotVector(),
                            OdGeKnotVector()),
            eOk);
  a->setPropertyBit15Flag(true);
  // 4 and 6 differ from the defaults 10 and 1 and from each other, so the checks notice lost
  // values as well as swapped directions.
  a->setNumberOfRuleLinesU(4);
  a->setNumberOfRuleLinesV(6);
  // The last point repeats the first, and the element must keep all four.
  a->addBoundary({OdGePoint2d(0.2, 0.2), OdGePoint2d(0.8, 0.2), OdGePoint2d(0.5, 0.8), OdGePoint2d(0.2, 0.2)});

  const std::vector<OdDgElementPtr> m = convert({a});
  ASSERT_EQ(m.size(), 1u);
  const OdDgBSplineSurface* s = dynamic_cast<const OdDgBSplineSurface*>(m[0].get());
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->getPropertyBit15());
  OdUInt32 rules = 0;
  s->getNumberOfRuleLinesU(rules);
  EXPECT_EQ(rules, 4u);
  s->getNumberOfRuleLinesV(rules);
  EXPECT_EQ(rules, 6u);
  OdUInt8 orderU = 0, orderV = 0;
  // cu starts as true, so finding it false below proves that the getter filled it in.
  bool rational = false, cu = true, cv = true;
  OdInt32 nu = 0, nv = 0;
  OdGePoint3dArray poles;
  OdGeDoubleArray weights;
  OdGeKnotVector ku, kv;
  ASSERT_EQ(s->getBSplineSurfaceData(orderU, orderV, rational, cu, cv, nu, nv, poles, weights, ku, kv), eOk);
  EXPECT_EQ(orderU, 2);
  EXPECT_TRUE(rational);
  EXPECT_FALSE(cu);
  EXPECT_EQ(nu, 2);
  EXPECT_EQ(nv, 2);
  ASSERT_EQ(poles.size(), 4u);
  EXPECT_EQ(poles[2], kSquare[2]);
  ASSERT_EQ(weights.size(), 4u);
  EXPECT_EQ(weights[1], 2.0);
  ASSERT_EQ(s->getBoundariesCount(), 1u);
  std::vector<OdGePoint2d> boundary;
  s->getBoundary(0, boundary);
  EXPECT_EQ(boundary.size(), 4u);
}

// An element hands out live action objects and builds its cell from them. setModified(true)
// reaches the owner through the element id and drops the built cell; the next build uses the
// edited objects, and saveGeometryCacheActions puts them into the X-attribute. The test follows
// one edit through these steps in that order.
TEST_F(GeometryCacheMeshSurface, ActionsTellTheElementThatOwnsThemWhenTheyChange)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  ASSERT_FALSE(model.isNull());
  OdSmartPtr<OdDgPolyline3dGeometryCacheAction> line =
    OdDgPolyline3dGeometryCacheAction::cast(createGeometryCacheAction(1).get());
  // Three of the four corners; the fourth is added later as the edit, so the vertex count goes
  // from 3 to 4.
  for (int i = 0; i < 3; ++i)
    line->addVertex(kSquare[i]);
  OdSmartPtr<OdDgGeometryCacheXAttribute> cache = OdDgGeometryCacheXAttribute::createObject();
  cache->setHeaderWord(0x0D02);
  cache->addAction(line);
  std::vector<OdUInt8> raw;
  cache->writeData(raw);
  OdDgElementPtr e = OdDgElement::cast(OdDgExtendedGraphicsElement::desc()->create().get());
  e->addXAttribute(OdDgGeometryCacheXAttribute::kHandlerId, 0, raw);
  // Adding the element to the model gives it the id by which its actions find it.
  model->addElement(e.get());
  ASSERT_FALSE(e->elementId().isNull());

  const std::vector<OdDgGeometryCacheActionPtr> actions = e->getGeometryCacheActions();
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0]->getElementId(), e->elementId());
  EXPECT_FALSE(actions[0]->isModified());
  // Asked again, the element hands out the same objects.
  EXPECT_EQ(e->getGeometryCacheActions()[0].get(), actions[0].get());
  // Rebuilds the cell and counts the vertices of its single member. A missing cell, another number
  // of members or another kind of element gives 0, which matches no expected count.
  const auto vertices = [&]() {
    e->buildGeometryCacheElements(e.get());
    const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(e->getGeometryCacheCell().get());
    EXPECT_TRUE(cell);
    const std::vector<OdDgElementPtr> m = cell ? cell->members(false) : std::vector<OdDgElementPtr>();
    const OdDgMultiVertex3d* v = m.size() == 1 ? dynamic_cast<const OdDgMultiVertex3d*>(m[0].get()) : nullptr;
    return v ? v->getVerticesCount() : 0u;
  };
  EXPECT_EQ(vertices(), 3u);
  // Held by a smart pointer so that the object stays alive; a later cell cannot then appear at the
  // same address and pass for this one.
  const OdDgElementPtr first = e->getGeometryCacheCell();

  // A setter marks the action without telling; setModified tells.
  OdDgPolyline3dGeometryCacheAction* held = OdDgPolyline3dGeometryCacheAction::cast(actions[0].get()).get();
  held->addVertex(kSquare[3]);
  EXPECT_EQ(e->getGeometryCacheCell().get(), first.get());
  held->setModified(true);
  EXPECT_TRUE(e->getGeometryCacheCell().isNull());
  // From the change until the next build the element has no cell and reports that one is due.
  EXPECT_TRUE(e->isGeometryCachePending());
  // The new vertex shows before anything is saved, so the build takes the handed-out objects and
  // not the bytes of the X-attribute.
  EXPECT_EQ(vertices(), 4u);

  // Saved once: the X-attribute holds the edit, the version stays and the
  // actions are unmarked.
  EXPECT_TRUE(e->saveGeometryCacheActions());
  EXPECT_FALSE(held->isModified());
  EXPECT_FALSE(e->saveGeometryCacheActions());
  // Saving does not replace the objects, so pointers taken earlier remain those of the element.
  EXPECT_EQ(e->getGeometryCacheActions()[0].get(), held);
  const std::vector<OdSmartPtr<OdDgXAttribute>> stored = e->getXAttributeObjects(OdDgGeometryCacheXAttribute::kHandlerId);
  ASSERT_EQ(stored.size(), 1u);
  const OdDgGeometryCacheXAttributePtr back = OdDgGeometryCacheXAttribute::cast(stored[0].get());
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->getHeaderWord(), 0x0D02);
  EXPECT_EQ(back->getAction(0)->getData(), held->getData());
  EXPECT_EQ(vertices(), 4u);

  // Without an owner, or owned by an element of another kind, marking
  // tells no one.
  OdSmartPtr<OdDgLine3d> plain = OdDgLine3d::createObject();
  // The line is given an id as well, so the second marking below finds an owner that has no
  // geometry cache to drop.
  model->addElement(plain.get());
  OdDgGeometryCacheActionPtr loose = createGeometryCacheAction(1);
  loose->setModified(true);
  loose->setElementId(plain->elementId());
  loose->setModified(true);
  EXPECT_TRUE(loose->isModified());
  EXPECT_FALSE(e->isGeometryCachePending());
}

// Traits that carry a face number and follow a body give materials to its faces. Numbers count
// from one while the resulting list counts from zero, and faces with the same material share an
// entry.
TEST_F(GeometryCacheMeshSurface, TraitsAfterABodyGiveItsFacesTheirMaterials)
{
  OdSmartPtr<OdDgBrepGeometryCacheAction> body = OdDgBrepGeometryCacheAction::cast(createGeometryCacheAction(24).get());
  body->setBrepData({1, 2, 3, 4});
  body->setSolid(true);
  const auto face = [](OdUInt32 number, const OdUInt64* material, OdUInt32 color) {
    OdSmartPtr<OdDgSetTraitsDataGeometryCacheAction> t =
      OdDgSetTraitsDataGeometryCacheAction::cast(createGeometryCacheAction(28).get());
    // Number 0 leaves the extra value unset, so the traits name no face; without a material
    // pointer no material is set either.
    if (number)
      t->setExtraValue(number);
    if (material)
      t->setMaterial(*material);
    t->setColorIndex(color);
    return OdDgGeometryCacheActionPtr(t.get());
  };
  const OdUInt64 m1 = 0x51, m2 = 0x52, none = ~OdUInt64(0);
  // A graphic between the two bodies, to show that the traits before it still set its colour and
  // that the second body starts a list of its own.
  OdSmartPtr<OdDgPolyline3dGeometryCacheAction> after =
    OdDgPolyline3dGeometryCacheAction::cast(createGeometryCacheAction(1).get());
  after->addVertex(kSquare[0]);
  after->addVertex(kSquare[1]);
  const std::vector<OdDgElementPtr> m =
    convert({body, face(1, &m1, 1), face(2, nullptr, 2), face(0, nullptr, 3), face(3, &m2, 4), face(4, &none, 5),
             after, body, face(1, &m2, 6)});
  // Nine actions give three members: two cells and a line. The traits add none themselves.
  ASSERT_EQ(m.size(), 3u);
  typedef OdDgCellHeader3d::FaceMaterial FM;
  const OdDgCellHeader3d* cell = dynamic_cast<const OdDgCellHeader3d*>(m[0].get());
  ASSERT_TRUE(cell);
  // Face 1 sets m1 and face 2, without a material, goes on with it, giving {0, 1}. The traits
  // without a number add no face, face 3 gives m2 with {2}, and the material of all one bits on
  // face 4 comes out as 0.
  EXPECT_EQ(cell->getFaceMaterialList(), (std::vector<FM>{FM(m1, {0, 1}), FM(m2, {2}), FM(0, {3})}));
  // The walk still takes the traits: the line after them has the last colour.
  const OdDgGraphicsElement* line = dynamic_cast<const OdDgGraphicsElement*>(m[1].get());
  ASSERT_TRUE(line);
  EXPECT_EQ(line->getColorIndex(), 5u);
  const OdDgCellHeader3d* second = dynamic_cast<const OdDgCellHeader3d*>(m[2].get());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->getFaceMaterialList(), (std::vector<FM>{FM(m2, {0})}));
  // A copy of the cell keeps them.
  OdDgElementPtr copy = cell->clone();
  const OdDgCellHeader3d* copied = dynamic_cast<const OdDgCellHeader3d*>(copy.get());
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->getFaceMaterialList(), cell->getFaceMaterialList());
}

TEST_F(GeometryCacheMeshSurface, ListEditsOfVertexAndHatchActions)
{
  OdSmartPtr<OdDgPolyline2dGeometryCacheAction> run =
    OdDgPolyline2dGeometryCacheAction::cast(createGeometryCacheAction(2).get());
  run->addPoint(OdGePoint2d(1, 1));
  run->addPoint(OdGePoint2d(2, 2));
  run->addPoint(OdGePoint2d(3, 3));
  run->setModified(false);
  // Three points, so index 3 is the first one out of range; setting or removing there must not
  // even mark the action.
  run->setPoint(3, OdGePoint2d(9, 9));
  run->removePoint(3);
  EXPECT_FALSE(run->isModified());
  EXPECT_EQ(run->getPoint(3), OdGePoint2d());
  run->setPoint(0, OdGePoint2d(5, 5));
  EXPECT_TRUE(run->isModified());
  run->removePoint(1);
  run->setDepth(7.0);
  ASSERT_EQ(run->getPointCount(), 2u);
  EXPECT_EQ(run->getPoint(0), OdGePoint2d(5, 5));
  EXPECT_EQ(run->getPoint(1), OdGePoint2d(3, 3));
  // Written: the depth, then the two points left.
  OdSmartPtr<OdDgPolyline2dGeometryCacheAction> back = read<OdDgPolyline2dGeometryCacheAction>(2, run->getData());
  EXPECT_EQ(back->getDepth(), 7.0);
  EXPECT_EQ(back->getPoint(1), OdGePoint2d(3, 3));

  OdSmartPtr<OdDgHatchPatternGeometryCacheAction> hatch =
    OdDgHatchPatternGeometryCacheAction::cast(createGeometryCacheAction(49).get());
  DWGHatchLine a, b;
  a.angle = 0.5;
  b.angle = 1.5;
  b.dashes = {1.0, -0.5};
  hatch->addHatchLine(a);
  hatch->addHatchLine(a);
  hatch->setBit14(true);
  EXPECT_TRUE(hatch->isBit14());
  hatch->addNestedAction(createGeometryCacheAction(1));
  hatch->setModified(false);
  // Two hatch lines and one nested action, so 2 and 1 are the first indices out of range. All four
  // calls must leave the action unmarked.
  hatch->setHatchLine(2, b);
  hatch->removeHatchLine(2);
  hatch->setNestedAction(1, createGeometryCacheAction(2));
  hatch->removeNestedAction(1);
  EXPECT_FALSE(hatch->isModified());
  hatch->setHatchLine(1, b);
  EXPECT_TRUE(hatch->isModified());
  hatch->removeHatchLine(0);
  ASSERT_EQ(hatch->getHatchLineCount(), 1u);
  EXPECT_EQ(hatch->getHatchLine(0).dashes, b.dashes);
  // The nested action of type 1 is replaced by one of type 2, and the type shows the change both
  // directly and after reading back.
  hatch->setNestedAction(0, createGeometryCacheAction(2));
  EXPECT_EQ(hatch->getNestedAction(0)->getType(), 2u);
  OdSmartPtr<OdDgHatchPatternGeometryCacheAction> hatchBack =
    read<OdDgHatchPatternGeometryCacheAction>(49, hatch->getData());
  ASSERT_EQ(hatchBack->getHatchLineCount(), 1u);
  EXPECT_EQ(hatchBack->getHatchLine(0).angle, 1.5);
  ASSERT_EQ(hatchBack->getNestedActionCount(), 1u);
  EXPECT_EQ(hatchBack->getNestedAction(0)->getType(), 2u);
  hatch->removeNestedAction(0);
  EXPECT_EQ(hatch->getNestedActionCount(), 0u);
}

TEST_F(GeometryCacheMeshSurface, EveryHatchLineReadStartsAsANewLine)
{
  // A dashed line with a base and a step, then a solid line of the origin:
  // read back, the second keeps nothing of the first.
  OdSmartPtr<OdDgHatchPatternGeometryCacheAction> hatch =
    OdDgHatchPatternGeometryCacheAction::cast(createGeometryCacheAction(49).get());
  DWGHatchLine dashed, solid;
  // Angle, base, step and dashes all differ from a new line's, so whatever carried over into the
  // second line would show.
  dashed.angle = 0.75;
  dashed.base.set(1.0, 2.0);
  dashed.offset.set(0.5, 3.0);
  dashed.dashes = {1.0, -0.5, 0.25};
  solid.angle = 0.0;
  hatch->addHatchLine(dashed);
  hatch->addHatchLine(solid);
  hatch->setBit14(true);
  OdSmartPtr<OdDgHatchPatternGeometryCacheAction> back =
    read<OdDgHatchPatternGeometryCacheAction>(49, hatch->getData());
  ASSERT_FALSE(back->isRawData());
  ASSERT_EQ(back->getHatchLineCount(), 2u);
  EXPECT_EQ(back->getHatchLine(0).dashes, dashed.dashes);
  EXPECT_EQ(back->getHatchLine(0).base, dashed.base);
  const DWGHatchLine second = back->getHatchLine(1);
  EXPECT_TRUE(second.dashes.empty());
  EXPECT_EQ(second.angle, 0.0);
  EXPECT_EQ(second.base, OdGePoint2d());
  EXPECT_EQ(second.offset, OdGeVector2d());
}

// Needs no module, so it runs without the fixture.
TEST(DgDwgHatchLine, InitMakesAnyLineANewOne)
{
  DWGHatchLine line;
  line.angle = 1.25;
  line.base.set(3.0, -4.0);
  line.offset.set(0.0, 2.5);
  line.dashes = {0.5, -0.25};
  initDWGHatchLine(line);
  // Compared with a new line and also with plain zeros, so a change in what a new line holds is
  // noticed too.
  const DWGHatchLine fresh;
  EXPECT_EQ(line.angle, fresh.angle);
  EXPECT_EQ(line.angle, 0.0);
  EXPECT_EQ(line.base, OdGePoint2d(0.0, 0.0));
  EXPECT_EQ(line.offset, OdGeVector2d(0.0, 0.0));
  EXPECT_TRUE(line.dashes.empty());
}

TEST_F(GeometryCacheMeshSurface, TraitsLineStyleModifiersInTheKitsForm)
{
  OdSmartPtr<OdDgSetTraitsDataGeometryCacheAction> t =
    OdDgSetTraitsDataGeometryCacheAction::cast(createGeometryCacheAction(28).get());
  // What the kit's form has no place for stays.
  OdDgLineStyleModifiers block;
  // 0x1 and 0x200 have to survive the call below. 0x40 and 0x10 fall under the kit's settings and
  // must be cleared when those ask for something else.
  block.flags = 0x1 | 0x200 | 0x40 | 0x10;
  // The setter and the getter each exist in two forms, one for this block of flags and values and
  // one for the kit's class. The test sets through one and reads through the other.
  t->setLineStyleModifiers(block);
  t->setModified(false);
  OdGiDgLinetypeModifiers k;
  k.setDashScaleFlag(true);
  k.setDashScale(2.0);
  k.setWidthFlag(true);
  k.setWidthMode(OdGiDgLinetypeModifiers::kLsWidthConstant);
  k.setStartWidth(0.25);
  k.setTrueWidthFlag(true);
  k.setShiftMode(OdGiDgLinetypeModifiers::kLsShiftDistance);
  k.setShiftDistance(3.0);
  k.setCornersMode(OdGiDgLinetypeModifiers::kLsRunThroughCorners);
  t->setLineStyleModifiers(k);
  EXPECT_TRUE(t->isModified());
  EXPECT_TRUE(t->hasLineStyleModifiers());
  OdDgLineStyleModifiers out;
  t->getLineStyleModifiers(out);
  // The two bits that must survive are still there, 0x40 and 0x10 are gone, and the other five
  // come from the kit's settings.
  EXPECT_EQ(out.flags, 0x1u | 0x200u | 0x2u | 0x8u | 0x2000u | 0x20u | 0x80000000u);
  EXPECT_EQ(out.dashScale, 2.0);
  EXPECT_EQ(out.startWidth, 0.25);
  EXPECT_EQ(out.shift, 3.0);
  // And back into the kit's form, through a written and read action.
  const OdGiDgLinetypeModifiers again = read<OdDgSetTraitsDataGeometryCacheAction>(28, t->getData())->getLineStyleModifiers();
  EXPECT_TRUE(again.getDashScaleFlag());
  EXPECT_EQ(again.getDashScale(), 2.0);
  // The gap scale was not set, so it must not come back as switched on.
  EXPECT_FALSE(again.getGapScaleFlag());
  EXPECT_EQ(again.getWidthMode(), OdGiDgLinetypeModifiers::kLsWidthConstant);
  EXPECT_TRUE(again.getTrueWidthFlag());
  EXPECT_EQ(again.getShiftMode(), OdGiDgLinetypeModifiers::kLsShiftDistance);
  EXPECT_EQ(again.getShiftDistance(), 3.0);
  EXPECT_EQ(again.getCornersMode(), OdGiDgLinetypeModifiers::kLsRunThroughCorners);
  // Tapered widths, a fraction and corners from the line style.
  k.setWidthMode(OdGiDgLinetypeModifiers::kLsWidthTapered);
  k.setEndWidth(0.5);
  k.setShiftMode(OdGiDgLinetypeModifiers::kLsShiftFraction);
  k.setShiftFraction(0.5);
  k.setCornersMode(OdGiDgLinetypeModifiers::kLsCornersFromLS);
  t->setLineStyleModifiers(k);
  t->getLineStyleModifiers(out);
  // Against the first result, 0x10 and 0x40 come on while 0x20 and 0x80000000 go off: a second
  // call replaces what the first one set and does not add to it.
  EXPECT_EQ(out.flags, 0x1u | 0x200u | 0x2u | 0x8u | 0x10u | 0x2000u | 0x40u);
  EXPECT_EQ(t->getLineStyleModifiers().getWidthMode(), OdGiDgLinetypeModifiers::kLsWidthTapered);
  EXPECT_EQ(t->getLineStyleModifiers().getEndWidth(), 0.5);
}

// A mesh of many vertices gets the normal table that comparing each normal
// with every entry before it gives: the first entry within 1e-8, else a new
// one; also for normals across the boundaries of the look-up's cells, ones
// within reach of two entries, and huge or not finite ones.
TEST_F(GeometryCacheMeshSurface, ManyMeshNormalsShareTheFirstEntryWithinReach)
{
  std::vector<OdGeVector3d> given;
  for (int i = 0; i < 400; ++i)
  {
    // Runs from -3e-8 to 3e-8 in steps of the tolerance, so the values lie around zero and on
    // either side of it.
    const double base = 1e-8 * (i % 7) - 3e-8;
    given.emplace_back(base, 0.3 * (i % 5), 1.0);
    // This normal is 0.6e-8 above its own base in x and 0.4e-8 below the next, so two entries can
    // be within reach. Taking the nearest instead of the first would give another index.
    given.emplace_back(base + 0.6e-8, 0.3 * (i % 5) - 0.4e-8, 1.0 + 0.5e-8);
    // These lie two tolerances apart, so none of them shares with its neighbour and the table
    // grows long.
    given.emplace_back(2e-8 * i, -1.0, 0.25);
  }
  given.emplace_back(std::nan(""), 0.0, 1.0);
  // Divided by the tolerance this is about 1e308, far beyond any integer cell number. Given twice,
  // the value must still share one entry.
  given.emplace_back(1e300, 0.0, 0.0);
  given.emplace_back(1e300, 0.0, 0.0);
  given.emplace_back(std::numeric_limits<double>::infinity(), 0.0, 0.0);
  // Every face takes three normals: 1204 are given so far, so two more bring them to 1206, for 402
  // faces.
  while (given.size() % 3)
    given.emplace_back(0.0, 0.0, 1.0);

  const OdGeTol tol(1e-8);
  std::vector<OdGeVector3d> table;
  MeshBytes expect;
  expect.perFace = 3;
  // The plain search that defines the right answer. It is quadratic but simple, and the order in
  // which entries are added decides which one wins, so it must go through the normals in the order
  // the faces do.
  for (const OdGeVector3d& v : given)
  {
    std::size_t at = 0;
    while (at < table.size() && !table[at].isEqualTo(v, tol))
      ++at;
    if (at == table.size())
      table.push_back(v);
    expect.normalIndices.push_back(static_cast<OdInt32>(at + 1));
  }
  // Makes sure that the data really contains normals that share; otherwise the comparison would
  // prove little.
  EXPECT_LT(table.size(), given.size());

  OdSmartPtr<OdDgMeshGeometryCacheAction> n = newMesh();
  n->setUseNormals(true);
  for (const OdGePoint3d& p : kSquare)
    n->addPoint(p);
  for (std::size_t i = 0; i < given.size(); i += 3)
  {
    OdDgGeometryCacheMeshFace f = faceOf({0, 1, 2});
    for (OdUInt32 k = 0; k < 3; ++k)
    {
      OdDgMeshVertexData v = f.getVertex(k);
      v.normal = given[i + k];
      f.setVertex(k, v);
      expect.pointIndices.push_back(static_cast<OdInt32>(k + 1));
    }
    n->addFace(f);
  }
  expect.points = kSquare;
  for (const OdGeVector3d& v : table)
    expect.normals.emplace_back(v.x, v.y, v.z);
  const std::vector<OdUInt8> written = n->getData();
  // The sizes are compared first, so a table of another length shows as two numbers.
  EXPECT_EQ(written.size(), expect.bytes().size());
  // Compared as bytes: the NaN entry is written as it was given.
  EXPECT_TRUE(written == expect.bytes());
}

// Faces, poles, weights and boundaries go in and out without copying their
// arrays; a change to one holder copies the array first, so no other holder
// sees it.
TEST_F(GeometryCacheMeshSurface, ArraysAreSharedUntilOneHolderChangesThem)
{
  OdSmartPtr<OdDgMeshGeometryCacheAction> mesh = newMesh();
  const OdDgGeometryCacheMeshFace made = faceOf({0, 1, 2});
  mesh->addFace(made);
  OdDgGeometryCacheMeshFace out = mesh->getFace(0);
  // The face made here, the one in the action and the one handed out all point at a single array.
  EXPECT_EQ(out.vertices().getPtr(), made.vertices().getPtr());
  EXPECT_EQ(mesh->getFace(0).vertices().getPtr(), made.vertices().getPtr());
  OdDgMeshVertexData changed;
  changed.pointIndex = 7;
  out.setVertex(1, changed);
  // Only the changed face has moved to an array of its own; the other two still read index 1.
  EXPECT_NE(out.vertices().getPtr(), made.vertices().getPtr());
  EXPECT_EQ(mesh->getFace(0).getVertex(1).pointIndex, 1);
  EXPECT_EQ(made.getVertex(1).pointIndex, 1);
  EXPECT_EQ(out.getVertex(1).pointIndex, 7);

  OdSmartPtr<OdDgBSplineSurfaceGeometryCacheAction> surface = newSurface();
  const OdGePoint3dArray poles = poleArray(kSquare);
  const OdGeDoubleArray weights = {1, 2, 1, 1};
  ASSERT_EQ(surface->setNurbsData(2, 2, true, false, false, 2, 2, poles, weights, OdGeKnotVector(), OdGeKnotVector()),
            eOk);
  Nurbs n(*surface);
  // The same pointer also shows that a rational surface holds the poles as given, unweighted; the
  // weights are multiplied in when the payload is written.
  EXPECT_EQ(n.poleShare.getPtr(), poles.getPtr());
  EXPECT_EQ(n.weightShare.getPtr(), weights.getPtr());
  // Writing through the non-const array copies it first, since the action still holds it too.
  n.poleShare[0] = OdGePoint3d(5, 5, 5);
  // Read afresh from the action, because n has just been changed.
  EXPECT_EQ(Nurbs(*surface).poles[0], OdGePoint3d(0, 0, 0));
  EXPECT_EQ(poles[0], OdGePoint3d(0, 0, 0));
  // Moving the action copies its poles: the arrays handed in stay put.
  surface->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0)));
  EXPECT_EQ(Nurbs(*surface).poles[0], OdGePoint3d(1, 0, 0));
  EXPECT_EQ(poles[0], OdGePoint3d(0, 0, 0));

  const OdGePoint2dArray boundary = {OdGePoint2d(0, 0), OdGePoint2d(1, 0), OdGePoint2d(1, 1)};
  surface->addBoundary(boundary);
  OdGePoint2dArray got;
  surface->getBoundary(0, got);
  EXPECT_EQ(got.getPtr(), boundary.getPtr());
  // The same rule for boundaries: the write goes to a copy, and the next getBoundary still gives
  // the first point as added.
  got[0] = OdGePoint2d(9, 9);
  OdGePoint2dArray again;
  surface->getBoundary(0, again);
  EXPECT_EQ(again[0], OdGePoint2d(0, 0));
}
