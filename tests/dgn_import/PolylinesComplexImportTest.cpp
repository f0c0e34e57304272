// Complex strings and complex shapes through their importers: one
// polyline, the polyline with its solid fill, the shape import modes and
// cell contents, and chains that give way to the generic conversion.
#include "CurvesFixtures.h"

#include "context/DgnImportContext.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "polylines/DgnComplexChainImport.h"

using namespace curvestest;
using namespace TD_DGN_IMPORT;

namespace
{
typedef OdSmartPtr<OdDgGraphicsElement> GraphicsPtr;

GraphicsPtr line2(double x0, double y0, double x1, double y1)
{
  OdSmartPtr<OdDgLine2d> l = OdDgLine2d::createObject();
  l->setStartPoint(OdGePoint2d(x0, y0));
  l->setEndPoint(OdGePoint2d(x1, y1));
  return GraphicsPtr(l.get());
}

GraphicsPtr halfTurn()
{
  OdSmartPtr<OdDgArc2d> a = OdDgArc2d::createObject();
  a->setOrigin(OdGePoint2d(4, 2));
  a->setPrimaryAxis(2);
  a->setSecondaryAxis(2);
  a->setStartAngle(-kPi / 2);
  a->setSweepAngle(kPi);
  return GraphicsPtr(a.get());
}

class ComplexChainImport : public ImportFixture
{
protected:
  OdSmartPtr<OdDgComplexCurve> chain(bool shape, const std::vector<GraphicsPtr>& members)
  {
    OdSmartPtr<OdDgComplexCurve> c;
    if (shape)
      c = OdDgComplexShape::createObject();
    else
      c = OdDgComplexString::createObject();
    for (const GraphicsPtr& m : members)
      c->add(m.get());
    add(c);
    return c;
  }
  // A closed chain: a line, a half turn, a line back, a line to the start.
  OdSmartPtr<OdDgComplexCurve> loop(bool shape)
  {
    return chain(shape, {line2(0, 0, 4, 0), halfTurn(), line2(4, 4, 0, 4), line2(0, 4, 0, 0)});
  }
  int count(const char* dxfName) const
  {
    int n = 0;
    for (const OdDbEntityPtr& e : entities())
      n += e->dxfName() == OdString(dxfName);
    return n;
  }
};

TEST_F(ComplexChainImport, AComplexStringBecomesOnePolyline)
{
  OdSmartPtr<OdDgComplexCurve> c = chain(false, {line2(0, 0, 4, 0), halfTurn()});
  complexStringImporter()->convertElement(c, owner);
  const auto made = entities();
  ASSERT_EQ(made.size(), 1u);
  OdDbPolylinePtr pl = OdDbPolyline::cast(made[0].get());
  ASSERT_FALSE(pl.isNull());
  EXPECT_EQ(pl->numVerts(), 3u);
  EXPECT_FALSE(pl->isClosed());
}

TEST_F(ComplexChainImport, ChainsWithoutAPolylineGoToTheGenericConversion)
{
  // Collinear members have no plane: the chain is drawn instead.
  OdSmartPtr<OdDgComplexCurve> c = chain(false, {line2(0, 0, 1, 0), line2(1, 0, 3, 0)});
  complexStringImporter()->convertElement(c, owner);
  EXPECT_FALSE(entities().empty());
  for (const OdDbEntityPtr& e : entities())
  {
    OdDbPolylinePtr pl = OdDbPolyline::cast(e.get());
    if (!pl.isNull())
      EXPECT_TRUE(pl->normal().isParallelTo(OdGeVector3d::kZAxis));
  }
}

TEST_F(ComplexChainImport, ShapeModesAndCellContentsChooseTheConversion)
{
  struct Case
  {
    const char* name;
    int mode;
    bool filled;
    bool cellContent;
    int polylines;
    int hatches;
  } cases[] = {
      {"mode 0: the polyline", 0, false, false, 1, 0},
      {"mode 0 filled: the polyline and its solid hatch", 0, true, false, 1, 1},
      {"mode 1 filled: the polyline and its solid hatch", 1, true, false, 1, 1},
      {"mode 2 in cell contents: the polyline alone", 2, true, true, 1, 0},
      {"mode 0 in cell contents: no hatch", 0, true, true, 1, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    for (const OdDbEntityPtr& e : entities())
      e->upgradeOpen(), e->erase();
    setMode("2dShapeImportMode", c.mode);
    setMode("3dShapeImportMode", c.mode);
    DgnImportFlagScope cellContent(isImportingCellElements, setImportingCellElements, c.cellContent);
    OdSmartPtr<OdDgComplexCurve> shape = loop(true);
    if (c.filled)
    {
      ASSERT_EQ(shape->setFillColor(3), eOk);
      ASSERT_EQ(shape->getFillType(), 1u);
    }
    complexShapeImporter()->convertElement(shape, owner);
    EXPECT_EQ(count("LWPOLYLINE"), c.polylines);
    EXPECT_EQ(count("HATCH"), c.hatches);
    for (const auto& pl : entitiesOf<OdDbPolyline>())
      EXPECT_TRUE(pl->isClosed());
  }
}

TEST_F(ComplexChainImport, RegionModeTurnsAnUnfilledShapeIntoARegion)
{
  setMode("2dShapeImportMode", 1);
  setMode("3dShapeImportMode", 1);
  OdSmartPtr<OdDgComplexCurve> shape = loop(true);
  complexShapeImporter()->convertElement(shape, owner);
  EXPECT_EQ(count("REGION"), 1);
  EXPECT_EQ(count("LWPOLYLINE"), 0);
  EXPECT_EQ(int(entities().size()), 1);
  OdDbRegionPtr region = entitiesOf<OdDbRegion>().front();
  double area = 0;
  ASSERT_EQ(region->getArea(area), eOk);
  // The square of 4 by 4 with a half disc of radius 2 on its right side.
  EXPECT_NEAR(area, 16 + kPi * 2, 0.05);
}

TEST_F(ComplexChainImport, ExplodeModeLeavesNoPolylineOfTheImporter)
{
  setMode("2dShapeImportMode", 2);
  setMode("3dShapeImportMode", 2);
  OdSmartPtr<OdDgComplexCurve> shape = loop(true);
  complexShapeImporter()->convertElement(shape, owner);
  EXPECT_FALSE(entities().empty());
  // Nothing recorded the members as runs of a polyline of the importer.
  for (const OdDgElementPtr& member : shape->getMembers())
  {
    TD_DGN_IMPORT::OdDgnImportPathData record;
    EXPECT_FALSE(importer.getImportedPath(member->elementId(), record));
  }
}

TEST_F(ComplexChainImport, AShapeOfAnExtendedChainTypeIsDrawnAsAnArea)
{
  // Explode mode draws shapes as areas: a shape of an extended chain type
  // gives the same face as any other, its members being only its outline.
  setMode("2dShapeImportMode", 2);
  setMode("3dShapeImportMode", 2);
  OdGeExtents3d plain;
  for (const OdUInt32 type : {0u, 0x58D30007u, 0x58D30008u})
  {
    SCOPED_TRACE(type);
    for (const OdDbEntityPtr& e : entities())
      e->upgradeOpen(), e->erase();
    OdSmartPtr<OdDgComplexCurve> shape = loop(true);
    ASSERT_EQ(shape->setFillColor(3), eOk);
    if (type)
    {
      OdDgByteArray data(4);
      for (int i = 0; i < 4; ++i)
        data[i] = static_cast<OdUInt8>(type >> (8 * i));
      shape->addXAttribute(0x56EC0000, 1, data);
    }
    complexShapeImporter()->convertElement(shape, owner);
    const auto faces = entitiesOf<OdDbPolyFaceMesh>();
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(entities().size(), 1u);
    OdGeExtents3d box;
    ASSERT_EQ(faces[0]->getGeomExtents(box), eOk);
    // The square of 4 by 4 with a half disc on its right.
    EXPECT_TRUE(box.minPoint().isEqualTo(OdGePoint3d(0, 0, 0), OdGeTol(1e-6)));
    EXPECT_NEAR(box.maxPoint().x, 6.0, 0.01);
    EXPECT_NEAR(box.maxPoint().y, 4.0, 1e-6);
    if (!type)
      plain = box;
    else
      EXPECT_TRUE(box.maxPoint().isEqualTo(plain.maxPoint(), OdGeTol(1e-9)));
  }
}
} // namespace
