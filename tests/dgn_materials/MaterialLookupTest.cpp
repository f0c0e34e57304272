/*
 * Checks which material is chosen when an element is drawn, and what the gradient fill entry
 * reports to its caller. Tests set the answers of FixedSources, call odDgMaterialForDrawing, and
 * then read back both the id and the question that was asked. The fixture's database holds two
 * material records and a line, so an id can lead to a material or to something else. The order
 * under test is the display style, then the element's own material, then an assignment by index or
 * by true colour. The last test draws the same shape through odDgDrawFillGradient with mesh
 * builders passed as lambdas.
 */
#include <gtest/gtest.h>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "cells/DgCellGradientFill.h"
#include "elements/DgGradientFill.h"
#include "elements/DgMaterialLookup.h"
#include "module/DgModule.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdGiGeometry.h"
#include "levels/DgLevelClasses.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

using namespace dgel;

namespace
{
// Sources that answer with fixed ids and remember what they were asked.
class FixedSources : public OdDgMaterialSources
{
public:
  bool styleOverride = false;
  OdDgElementId style, byIndex, byColor;
  // 0xFFFFFFFF means not asked. A test that uses the same object for several lookups has to reset
  // the value, or an earlier question would pass for a new one.
  mutable OdUInt32 askedIndex = 0xFFFFFFFF, askedColor = 0xFFFFFFFF;
  bool lookupWorks = true;
  OdDgElementId displayStyleMaterial() const override { return style; }
  bool hasDisplayStyleOverride() const override { return styleOverride; }
  OdDgElementId assignedByIndex(const OdDgElementId&, OdUInt32 index) const override
  {
    askedIndex = index;
    return byIndex;
  }
  OdDgElementId assignedByTrueColor(const OdDgElementId&, OdUInt32 rgb) const override
  {
    askedColor = rgb;
    return byColor;
  }
  // The shift by 100 makes a mapped index differ from the raw one, so skipping the mapping shows:
  // level colour 42 has to be asked for as 142.
  OdUInt32 mapLevelColor(OdUInt32 index) const override { return index + 100; }
  bool trueColorOf(OdUInt32, OdUInt32& rgb) const override
  {
    // Written even when the lookup reports failure, so a caller that ignores the return value
    // would ask for 0x123456 and be noticed.
    rgb = 0x123456;
    return lookupWorks;
  }
};

class MaterialLookup : public ::testing::Test
{
protected:
  // Declaration order matters: the module scope comes first and is destroyed last, after the
  // elements, the database and the services.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgElementPtr shape = OdDgElement::cast(OdDgShape2d::desc()->create().get());
  OdDgElementId matA, matB, notAMaterial;
  void SetUp() override
  {
    // The handles are fixed because setInternalMaterial takes a raw handle, and the tests have to
    // name these elements by number.
    db->addElement(shape.get(), 0x3000);
    OdDgElementPtr a = OdDgElement::cast(OdDgMaterialTableRecord::desc()->create().get());
    OdDgElementPtr b = OdDgElement::cast(OdDgMaterialTableRecord::desc()->create().get());
    OdDgElementPtr line = OdDgElement::cast(OdDgLine2d::desc()->create().get());
    matA = db->addElement(a.get(), 0x3001);
    matB = db->addElement(b.get(), 0x3002);
    // A real element of the wrong type, so its id opens but leads to no material record.
    notAMaterial = db->addElement(line.get(), 0x3003);
  }
};
} // namespace

TEST_F(MaterialLookup, TheDisplayStyleOverridesAndMustNameAMaterial)
{
  FixedSources s;
  s.styleOverride = true;
  s.style = matA;
  s.byIndex = matB;
  OdDgElementId m;
  // The index assignment would give matB, so matA shows that the override wins.
  ASSERT_TRUE(odDgMaterialForDrawing(*shape, s, OdDgElementId(), 0, 0xC3000005, m));
  EXPECT_EQ(m, matA);
  s.style = notAMaterial;
  // The call still succeeds, with a null id: an override that names no material does not fall back
  // to matB.
  ASSERT_TRUE(odDgMaterialForDrawing(*shape, s, OdDgElementId(), 0, 0xC3000005, m));
  EXPECT_TRUE(m.isNull());
}

TEST_F(MaterialLookup, TheElementsOwnMaterialComesBeforeAssignments)
{
  FixedSources s;
  s.byIndex = matB;
  ASSERT_EQ(shape->setInternalMaterial(2, 0x3001), eOk);
  OdDgElementId m;
  ASSERT_TRUE(odDgMaterialForDrawing(*shape, s, OdDgElementId(), 0, 0xC3000005, m));
  EXPECT_EQ(m, matA);
  // The untouched marker shows that the assignments were not even consulted.
  EXPECT_EQ(s.askedIndex, 0xFFFFFFFFu);

  // A handle that leads to no material record (another element, or no
  // element at all) leaves the choice to the assignments.
  for (OdUInt64 handle : {OdUInt64(0x3003), OdUInt64(0x7777)})
  {
    SCOPED_TRACE(handle);
    // Cleared for each handle, so the 5 expected below has to come from this round's call. It is
    // the index held in 0xC3000005.
    s.askedIndex = 0xFFFFFFFF;
    ASSERT_EQ(shape->setInternalMaterial(2, handle), eOk);
    ASSERT_TRUE(odDgMaterialForDrawing(*shape, s, OdDgElementId(), 0, 0xC3000005, m));
    EXPECT_EQ(m, matB);
    EXPECT_EQ(s.askedIndex, 5u);
  }
}

TEST_F(MaterialLookup, AssignmentsAreAskedByTheColourTheMethodGives)
{
  // By level, 42 is mapped to 42 + 100 = 142. In 0xC2AABBCC the low three bytes AA BB CC are asked
  // for in reverse, as 0xCCBBAA. In 0xC3000120 the index is 0x120 = 288, beyond the palette, so
  // trueColorOf supplies 0x123456; when that fails, colour 0 is asked for.
  const struct
  {
    const char* name;
    OdUInt32 color;
    bool lookupWorks;
    OdUInt32 index;   // 0xFFFFFFFF: not asked by index
    OdUInt32 rgb;     // 0xFFFFFFFF: not asked by colour
  } cases[] = {
      {"index", 0xC3000007, true, 7, 0xFFFFFFFF},
      {"index, second form", 0xC700000A, true, 10, 0xFFFFFFFF},
      {"by level: the mapped level colour", 0xC0000000, true, 142, 0xFFFFFFFF},
      {"true colour, red to the low byte", 0xC2AABBCC, true, 0xFFFFFFFF, 0xCCBBAA},
      {"an index beyond the palette", 0xC3000120, true, 0xFFFFFFFF, 0x123456},
      {"an index whose colour cannot be found", 0xC3000120, false, 0xFFFFFFFF, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    FixedSources s;
    s.lookupWorks = c.lookupWorks;
    s.byIndex = matA;
    s.byColor = matB;
    OdDgElementId m;
    ASSERT_TRUE(odDgMaterialForDrawing(*shape, s, OdDgElementId(), 42, c.color, m));
    EXPECT_EQ(s.askedIndex, c.index);
    EXPECT_EQ(s.askedColor, c.rgb);
    // The two sources answer with different ids, so the result also shows which of them was used.
    EXPECT_EQ(m, c.index != 0xFFFFFFFF ? matA : matB);
  }
}

TEST_F(MaterialLookup, KindsWithoutMaterialsResolveNothing)
{
  FixedSources s;
  s.byIndex = matA;
  OdDgElementPtr text = OdDgElement::cast(OdDgTextNode2d::desc()->create().get());
  OdDgElementPtr table = OdDgElement::cast(OdDgLevelTable::desc()->create().get());
  for (OdDgElement* e : {text.get(), table.get()})
  {
    // Starts as a valid id, so the null check proves that the call clears its output even when it
    // returns false.
    OdDgElementId m = matB;
    EXPECT_FALSE(odDgMaterialForDrawing(*e, s, OdDgElementId(), 0, 0xC3000001, m));
    EXPECT_TRUE(m.isNull());
  }
}

namespace
{
// Accepts the drawing calls and discards them, counting only shells, the form in which the
// gradient mesh is expected to arrive.
class NullGeometry : public OdGiGeometry
{
public:
  int shells = 0;
  void polyline(OdInt32, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*, OdGiSelectionMarker) override {}
  void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType,
                   const OdGeVector3d*) override {}
  void circle(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override {}
  void shell(OdInt32, const OdGePoint3d*, OdInt32, const OdInt32*, const OdGiEdgeData*, const OdGiFaceData*,
             const OdGiVertexData*) override
  {
    ++shells;
  }
};
} // namespace

TEST_F(MaterialLookup, TheFillEntryGivesTheOutlineFlagAndSwallowsFailures)
{
  OdSmartPtr<OdDgGraphicsElement> g = OdDgGraphicsElement::cast(shape.get());
  OdDgGradientFill gradient;
  gradient.setOutlineFlag(true);
  ASSERT_TRUE(g->setGradientFill(gradient));
  RecordingTraits traits;
  NullGeometry geometry;
  bool outline = false;
  const OdDgGradientMeshBuilder mesh = [](const OdDgElement&, double, OdDgGradientMeshCache& m) {
    m.vertices = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0)};
    // A face list gives the number of corners and then the vertex indices: one triangle over
    // vertices 0, 1 and 2. The colours below number one per vertex.
    m.faceList = {3, 0, 1, 2};
    m.vertexColors.resize(3);
    return true;
  };
  EXPECT_TRUE(odDgDrawFillGradient(*shape, geometry, traits, 0.01, 1.0, mesh, outline));
  EXPECT_TRUE(outline);
  EXPECT_EQ(geometry.shells, 1);
  // The return type is spelled out because a body that only throws would be deduced as void, which
  // does not fit a builder returning bool.
  const OdDgGradientMeshBuilder failing = [](const OdDgElement&, double, OdDgGradientMeshCache&) -> bool {
    throw OdError(eInvalidInput);
  };
  // Drops the mesh cached on the shape, so that the next draw has to call the failing builder
  // instead of reusing the earlier result.
  shape->setGradientCache(nullptr);
  // The OdError must not reach the caller; it comes back as a plain false.
  EXPECT_FALSE(odDgDrawFillGradient(*shape, geometry, traits, 0.01, 1.0, failing, outline));
  // A colour fill draws no gradient.
  ASSERT_TRUE(g->setFillColor(3, true));
  // The first draw set this to true, so it is cleared to show that a colour fill leaves it false.
  outline = false;
  EXPECT_FALSE(odDgDrawFillGradient(*shape, geometry, traits, 0.01, 1.0, mesh, outline));
  EXPECT_FALSE(outline);
}
