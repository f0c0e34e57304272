#include <gtest/gtest.h>

#include "elements/DgElement.h"
#include "cells/DgCellGradientFill.h"
#include "elements/DgGradientFill.h"
#include "module/DgModule.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdGiGeometry.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgLinearElements.h"

using namespace dgel;

namespace
{
// Starts with a nonzero flag word, so a test can tell flags that were restored from flags that
// were merely cleared.
class FlagTraits : public RecordingTraits
{
public:
  OdUInt32 flags = 0x4;
  std::vector<OdUInt32> seen;
  void setDrawFlags(OdUInt32 f) override
  {
    flags = f;
    seen.push_back(f);
  }
  OdUInt32 drawFlags() const override { return flags; }
};

// Ignores every primitive except shells. The traits pointer is borrowed and may stay null, in
// which case the recorded flags are 0.
class ShellGeometry : public OdGiGeometry
{
public:
  int shells = 0;
  bool hadColours = false;
  OdUInt32 flagsAtShell = 0;
  FlagTraits* traits = nullptr;
  void polyline(OdInt32, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*, OdGiSelectionMarker) override {}
  void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType,
                   const OdGeVector3d*) override {}
  void circle(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override {}
  void shell(OdInt32, const OdGePoint3d*, OdInt32, const OdInt32*, const OdGiEdgeData*, const OdGiFaceData*,
             const OdGiVertexData* v) override
  {
    ++shells;
    hadColours = v && v->trueColors();
    // The flags must be sampled inside the call, because the drawing function puts the old ones
    // back once the shell is done.
    flagsAtShell = traits ? traits->flags : 0;
  }
};

// Stands in for the triangulator. The face list holds a vertex count followed by that many
// indices, so 3, 0, 1, 2 is one triangle, and there is one colour for each vertex.
bool triangle(const OdDgElement&, double, OdDgGradientMeshCache& mesh)
{
  mesh.vertices = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0)};
  mesh.faceList = {3, 0, 1, 2};
  mesh.vertexColors.assign(3, OdCmEntityColor(10, 20, 30));
  return true;
}
} // namespace

TEST(GradientFill, ToleranceFromTheViewOrTheBoundary)
{
  const OdGeExtents3d box(OdGePoint3d(0, 0, 0), OdGePoint3d(3000, 4000, 0));
  // A larger view scale gives a finer mesh: with 0.5 as the first argument, scale 2 gives 12.5 and
  // scale 4 gives 6.25.
  EXPECT_DOUBLE_EQ(odDgGradientTolerance(0.5, 2.0, box), 12.5);
  // No usable view scale: the diagonal of 5000 gives 1.
  EXPECT_DOUBLE_EQ(odDgGradientTolerance(0.5, 0.0, box), 1.0);
  // A zero in either of the first two arguments switches to the boundary, and the tolerance is
  // then 1/5000 of its diagonal.
  EXPECT_DOUBLE_EQ(odDgGradientTolerance(0.0, 1.0, box), 1.0);
  // Empty extents have no usable diagonal, so a small positive tolerance is used and not zero.
  EXPECT_DOUBLE_EQ(odDgGradientTolerance(0.0, 1.0, OdGeExtents3d()), 1e-4);
}

TEST(GradientFill, OneTriangulationPerToleranceAndFlagsRestored)
{
  OdDgModuleScope module;
  OdDgElementPtr shape = OdDgElement::cast(OdDgShape2d::desc()->create().get());
  int calls = 0;
  OdDgGradientMeshBuilder counting = [&](const OdDgElement& b, double t, OdDgGradientMeshCache& m) {
    ++calls;
    return triangle(b, t, m);
  };
  FlagTraits traits;
  ShellGeometry geometry;
  geometry.traits = &traits;
  EXPECT_TRUE(odDgDrawGradientFill(*shape, true, geometry, traits, 0.5, 1.0, counting));
  EXPECT_TRUE(odDgDrawGradientFill(*shape, true, geometry, traits, 0.5, 1.0, counting));
  // Two draws with equal arguments send two shells but triangulate once; the second takes the mesh
  // cached on the shape.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(geometry.shells, 2);
  EXPECT_TRUE(geometry.hadColours);
  // The shell is drawn with 0x10 added to the caller's 0x4, and afterwards the caller sees 0x4
  // again.
  EXPECT_EQ(geometry.flagsAtShell, 0x14u);
  EXPECT_EQ(traits.flags, 0x4u);
  // Another zoom triangulates again.
  EXPECT_TRUE(odDgDrawGradientFill(*shape, true, geometry, traits, 0.5, 4.0, counting));
  EXPECT_EQ(calls, 2);
  ASSERT_TRUE(shape->gradientCache());
  // The cache now belongs to the new tolerance.
  EXPECT_DOUBLE_EQ(shape->gradientCache()->tolerance, 6.25);

  // An open boundary, or a triangulation that makes nothing, draws nothing.
  OdDgElementPtr other = OdDgElement::cast(OdDgShape2d::desc()->create().get());
  // Uses a fresh shape on purpose: a mesh cached by the draws above could hide a builder that
  // fails.
  EXPECT_FALSE(odDgDrawGradientFill(*other, false, geometry, traits, 0.5, 1.0, counting));
  EXPECT_FALSE(odDgDrawGradientFill(*other, true, geometry, traits, 0.5, 1.0,
                                    [](const OdDgElement&, double, OdDgGradientMeshCache&) { return false; }));
  // A mesh whose colours do not match its vertices is not drawn.
  EXPECT_FALSE(odDgDrawGradientFill(*other, true, geometry, traits, 0.5, 1.0,
                                    [](const OdDgElement& b, double t, OdDgGradientMeshCache& m) {
                                      triangle(b, t, m);
                                      m.vertexColors.pop_back();
                                      return true;
                                    }));
  // Two shells at the first zoom and one at the second; the three refused draws added none.
  EXPECT_EQ(geometry.shells, 3);
}

#include "database/DgDatabase.h"

TEST(GradientFill, TheGradientComesFromTheElementOrACellsFirstFilledNonHole)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgElementPtr cell = OdDgElement::cast(OdDgCellHeader2d::desc()->create().get());
  const OdDgElementId cellId = db->addElement(cell.get(), 0x9000);
  // Shapes read from records, the hole one with bit 15 of its properties.
  auto shape = [&](OdUInt64 handle, OdUInt32 fill, bool hole) {
    std::vector<OdUInt8> r = graphicRecord(6, 108, 108, handle);
    if (hole)
      putU16(r, 44, 0x8000);
    OdDgRecordKey key;
    key.read(r.data(), r.size(), 0);
    OdSmartPtr<OdDgGraphicsElement> s = OdDgGraphicsElement::cast(OdDgShape2d::desc()->create().get());
    s->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
    // Needed before the fill type is set, since an element open for read refuses the change with
    // an exception.
    s->setOpenMode(kDgForWrite);
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and this lambda
    // returns the shape.
    EXPECT_EQ(s->setFillType(fill), eOk);
    cell->appendChildId(db->addElement(s.get(), handle, cellId));
    return s;
  };
  auto plain = shape(0x9001, 1, false);
  auto hole = shape(0x9002, 2, true);
  auto filled = shape(0x9003, 2, false);
  ASSERT_TRUE(hole->displayHeader().getPropertyBit(15));

  // The children are tried in order: the first has a colour fill, the second a gradient but is a
  // hole, so the third is chosen.
  EXPECT_EQ(odDgGradientFillSource(*cell, true).get(), filled.get());
  // With false as the second argument the children are not searched. An element with its own
  // gradient is found either way.
  EXPECT_FALSE(odDgGradientFillSource(*cell, false).get());
  EXPECT_EQ(odDgGradientFillSource(*filled, false).get(), filled.get());
  // A colour fill is no gradient, and a shape is no cell.
  EXPECT_FALSE(odDgGradientFillSource(*plain, true).get());
}

#include "database/DgMutexPool.h"
#include "OdMutex.h"

TEST(GradientFill, TheMeshIsBuiltUnderTheElementsLockWhenThreadsShareTheDatabase)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgElementPtr shape = OdDgElement::cast(OdDgShape2d::desc()->create().get());
  const OdDgElementId id = db->addElement(shape.get(), 0x9100);
  const void* key = id.stub();
  FlagTraits traits;
  ShellGeometry geometry;
  // The triangulator notes whether the boundary's key is held while it runs.
  std::vector<std::size_t> heldDuring;
  const OdDgGradientMeshBuilder noting = [&](const OdDgElement& b, double t, OdDgGradientMeshCache& m) {
    // Asks for the count while the mesh is being built. After the draw it would be too late, as
    // the key has been released by then.
    heldDuring.push_back(db->mutexPool().keysInBucketOf(key));
    return triangle(b, t, m);
  };
  db->setMultithreadingMode(2);
  // Raised twice to look like two running threads, and lowered as often afterwards, because the
  // counter lives outside this database and would carry over into later tests.
  odThreadsCounterIncrease();
  odThreadsCounterIncrease();
  EXPECT_TRUE(odDgDrawGradientFill(*shape, true, geometry, traits, 0.5, 1.0, noting));
  odThreadsCounterDecrease();
  odThreadsCounterDecrease();
  EXPECT_EQ(db->mutexPool().keysInBucketOf(key), 0u);
  // With the database on one thread the key is not taken.
  db->setMultithreadingMode(0);
  // The scale differs from the first draw so that the cached mesh does not fit. With 1.0 again the
  // callback would not run and nothing would be noted.
  EXPECT_TRUE(odDgDrawGradientFill(*shape, true, geometry, traits, 0.5, 2.0, noting));
  ASSERT_EQ(heldDuring.size(), 2u);
  EXPECT_EQ(heldDuring[0], 1u);
  EXPECT_EQ(heldDuring[1], 0u);
}
