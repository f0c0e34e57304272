// Solids, surfaces, cones and smart-solid cells with the 3D object mode:
// exploded with mode 0, modeler entities with mode 1 when a modeler builds
// them, and exploded once (nothing of the failed conversion left) when it
// does not; the filter of solids and surfaces by their first boundary's
// level; the placement of cell bodies, in the owner or in a
// "TransformedSolid" block; real drawings unchanged by the mode without a
// modeler.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CellsFixtures.h"
#include "OdDbHostAppServicesObject.h"
#include "OdDbModelerEntities.h"
#include "OdMemoryStream.h"
#include "OdRxClass.h"
#include "OdRxDictionary.h"
#include "OdRxDynamicLinker.h"
#include "OdRxObjectImpl.h"
#include "OdVariant.h"
#include "context/DgnImportContext.h"
#include "cells/DgSmartSolid.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "levels/DgLevelClasses.h"
#include "elements/DgOwnRecordElements.h"
#include "models/DgModelLists.h"
#include "module/OdDgnImport.h"
#include "solids/DgSolidBrep.h"
#include "solids/DgSurfaceSolid.h"
#include "solids/DgSurfaceSolidAccessor.h"
#include "solids/DgnSolidImport.h"
#include "symbology/DgnElementSymbology.h"

using namespace TD_DGN_IMPORT;

namespace
{
constexpr double kHalfPi = 1.57079632679489661923;

// What the test modeler is told to do and what it was asked.
struct TestModelerState
{
  bool builds = true;
  int buildFailsAt = -1;   // the builder (from 0) that is refused
  int builderCalls = 0;
  int revolveFailsAt = -1; // the revolve call (from 0) that fails
  int revolveCalls = 0;
  std::vector<int> builderKinds;
  int sourceKind = -1;
  int destinationKind = -1;
};
TestModelerState g_modeler;

class FakeBody : public OdModelerGeometry
{
public:
  OdResult transformBy(const OdGeMatrix3d& xform) override
  {
    moved = xform * moved;
    return eOk;
  }
  OdGeMatrix3d moved;
};

class TestBackend : public OdBrepBuilderBackend
{
public:
  OdResult addData(const BrepBuilderInitialData& data) override
  {
    fed = !data.complexes.empty();
    return eOk;
  }
  OdResult addBrep(const OdBrBrep&, int sourceKind, int destinationKind) override
  {
    g_modeler.sourceKind = sourceKind;
    g_modeler.destinationKind = destinationKind;
    fed = true;
    return eOk;
  }
  OdRxObjectPtr finish() override
  {
    return fed ? OdRxObjectPtr(OdRxObjectImpl<FakeBody>::createObject().get()) : OdRxObjectPtr();
  }
  bool fed = false;
};

class TestModelerCreator : public OdModelerGeometryCreator
{
  RX_DECLARE_BUILTIN_MEMBERS(TestModelerCreator)

public:
  OdResult initBrepBuilder(OdBrepBuilder& builder, int brepType) override
  {
    g_modeler.builderKinds.push_back(brepType);
    if (!g_modeler.builds || g_modeler.builderCalls++ == g_modeler.buildFailsAt)
      return eNotImplementedYet;
    builder.set(std::make_unique<TestBackend>(), brepType);
    return eOk;
  }
  OdResult revolve(const OdDbEntity* profile, const OdGePoint3d&, const OdGeVector3d&, double, double,
                   const OdDbRevolveOptions&, bool, OdModelerGeometryPtr& result) override
  {
    if (g_modeler.revolveCalls++ == g_modeler.revolveFailsAt || !profile)
      return eInvalidInput;
    result = OdRxObjectImpl<FakeBody>::createObject();
    return eOk;
  }
};

OdRxObjectPtr newTestCreator()
{
  return OdRxObjectPtr(OdRxObjectImpl<TestModelerCreator>::createObject().get());
}
} // namespace

RX_DEFINE_BUILTIN_MEMBERS(TestModelerCreator, OdModelerGeometryCreator, &newTestCreator)

namespace
{
// The test modeler published for the scope.
class TestModelerScope
{
public:
  // Whatever was published before (the module without a modeler, loaded
  // by an earlier conversion) is published again afterwards.
  TestModelerScope() : m_before(odrxServiceDictionary()->getAt(OdString(kOdModelerGeometryCreatorService)))
  {
    g_modeler = TestModelerState();
    odrxServiceDictionary()->putAt(OdString(kOdModelerGeometryCreatorService), TestModelerCreator::desc());
  }
  ~TestModelerScope()
  {
    if (m_before.isNull())
      odrxServiceDictionary()->remove(OdString(kOdModelerGeometryCreatorService));
    else
      odrxServiceDictionary()->putAt(OdString(kOdModelerGeometryCreatorService), m_before.get());
  }

private:
  OdRxObjectPtr m_before;
};

// The program's own modeler module (the one that builds nothing), loaded
// by the first conversion that asks and given back at the end.
class NoModelerScope
{
public:
  NoModelerScope() { odDbRegisterModelerGeometryModule(); }
  ~NoModelerScope()
  {
    while (odrxDynamicLinker()->unloadModule(OdString(kOdModelerGeometryModuleName)))
    {
    }
  }
};

class SolidsImport : public cellstest::CellFixture
{
protected:
  // The DXF names of what the conversion leaves in a new block.
  std::vector<std::string> convert(OdDgElement* element, OdUInt8 mode)
  {
    DgnImportContext* context = currentImportContext();
    context->importModesRead = true;
    context->importModes[k3dObjectImportMode] = mode;
    OdSmartPtr<OdDbBlockTable> table = OdDbBlockTable::cast(drawing->getBlockTableId().openObject(OdDb::kForWrite).get());
    target = OdDbBlockTableRecord::createObject();
    target->setName(OdString().format(L"Target%d", ++targets));
    table->add(target.get());
    OdRxObjectPtr protocol(element->queryX(OdDgnImportPE::desc()), kOdRxAttach);
    static_cast<OdDgnImportPE*>(protocol.get())->convertElement(element, target.get());
    std::vector<std::string> names;
    for (const OdDbEntityPtr& e : entitiesOf(target.get()))
      names.push_back(std::string(OdAnsiString(e->isA()->name()).c_str()));
    return names;
  }
  static std::map<std::string, int> histogram(const std::vector<std::string>& names)
  {
    std::map<std::string, int> h;
    for (const std::string& n : names)
      ++h[n];
    return h;
  }

  OdSmartPtr<OdDgCone> cone(bool open, double r1, double r2)
  {
    OdSmartPtr<OdDgCone> c = OdDgCone::createObject();
    model->addElement(c.get());
    c->setCenter1(OdGePoint3d(0, 0, 0));
    c->setCenter2(OdGePoint3d(0, 0, 5));
    c->setRadius1(r1);
    c->setRadius2(r2);
    c->setRotation(OdGeQuaternion(1, 0, 0, 0));
    c->setSurfaceFlag(open);
    return c;
  }
  OdSmartPtr<OdDgShape3d> shape3d(const std::vector<OdGePoint3d>& points)
  {
    OdSmartPtr<OdDgShape3d> s = OdDgShape3d::createObject();
    for (const OdGePoint3d& p : points)
      s->addVertex(p);
    return s;
  }
  OdSmartPtr<OdDgLine3d> line3d(const OdGePoint3d& a, const OdGePoint3d& b)
  {
    OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
    l->setStartPoint(a);
    l->setEndPoint(b);
    return l;
  }
  OdSmartPtr<OdDgArc3d> arc3d(const OdGePoint3d& centre, double radius, double start, double sweep)
  {
    OdSmartPtr<OdDgArc3d> a = OdDgArc3d::createObject();
    a->setOrigin(centre);
    a->setPrimaryAxis(radius);
    a->setSecondaryAxis(radius);
    a->setRotation(OdGeQuaternion(1, 0, 0, 0));
    a->setStartAngle(start);
    a->setSweepAngle(sweep);
    return a;
  }
  OdDgElementPtr newBody(bool solid)
  {
    OdDgElementPtr b = solid ? OdDgElementPtr(OdDgSolid::createObject().get())
                             : OdDgElementPtr(OdDgSurface::createObject().get());
    model->addElement(b.get());
    return b;
  }
  // The box [0,2] x [0,1] x [0,3]: its end squares and four rules, of which
  // `arcRules` are arcs (mixing the kinds).
  OdDgElementPtr box(bool solid, int arcRules = 0)
  {
    OdDgElementPtr b = newBody(solid);
    OdDgSurfaceSolidAccessor accessor(b);
    for (double z : {0.0, 3.0})
      accessor.addBoundaryElement(OdDgElementPtr(
          shape3d({{0, 0, z}, {2, 0, z}, {2, 1, z}, {0, 1, z}, {0, 0, z}}).get()));
    int arcs = 0;
    for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, 1, 0), OdGePoint3d(0, 1, 0)})
    {
      if (arcs++ < arcRules)
        accessor.addRuleElement(OdDgElementPtr(arc3d(p, 0.5, 0.0, kHalfPi).get()));
      else
        accessor.addRuleElement(OdDgElementPtr(line3d(p, OdGePoint3d(p.x, p.y, 3)).get()));
    }
    return b;
  }
  // A quarter turn about Z of the square x in [1,2], z in [0,1]: the square
  // in the XZ plane, the same in the YZ plane, and the four arcs between
  // their corners.
  OdDgElementPtr revolution(bool solid)
  {
    OdDgElementPtr b = newBody(solid);
    OdDgSurfaceSolidAccessor accessor(b);
    accessor.addBoundaryElement(OdDgElementPtr(shape3d({{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}, {1, 0, 0}}).get()));
    accessor.addBoundaryElement(OdDgElementPtr(shape3d({{0, 1, 0}, {0, 2, 0}, {0, 2, 1}, {0, 1, 1}, {0, 1, 0}}).get()));
    for (double z : {0.0, 1.0})
      for (double r : {1.0, 2.0})
        accessor.addRuleElement(OdDgElementPtr(arc3d(OdGePoint3d(0, 0, z), r, 0.0, kHalfPi).get()));
    return b;
  }

  // A quarter turn about Z of a square frame: each profile holds the outer
  // and the inner square, so a profile that is no region gives two loops.
  OdDgElementPtr frameRevolution()
  {
    OdDgElementPtr b = newBody(false);
    OdDgSurfaceSolidAccessor accessor(b);
    auto square = [&](double a0, double a1, double z0, double z1, bool alongX) {
      std::vector<OdGePoint3d> points;
      for (const OdGePoint2d& p : {OdGePoint2d(a0, z0), OdGePoint2d(a1, z0), OdGePoint2d(a1, z1), OdGePoint2d(a0, z1),
                                   OdGePoint2d(a0, z0)})
        points.push_back(alongX ? OdGePoint3d(p.x, 0, p.y) : OdGePoint3d(0, p.x, p.y));
      return OdDgElementPtr(shape3d(points).get());
    };
    for (bool alongX : {true, false})
    {
      accessor.addBoundaryElement(square(1, 3, 0, 2, alongX));
      accessor.addBoundaryElement(square(1.5, 2.5, 0.5, 1.5, alongX));
    }
    OdDgSurface::cast(b.get())->setBoundaryElementCount(2);
    for (const OdGePoint2d& corner : {OdGePoint2d(1, 0), OdGePoint2d(3, 0), OdGePoint2d(3, 2), OdGePoint2d(1, 2)})
      accessor.addRuleElement(OdDgElementPtr(arc3d(OdGePoint3d(0, 0, corner.y), corner.x, 0.0, kHalfPi).get()));
    return b;
  }

  OdDgElementPtr mixedBox()
  {
    OdDgElementPtr b = box(true, 2);
    OdSmartPtr<OdDg3dSolidBrepBuilderInitialDataPE> extension(b->isA()->getX(OdDgBrepBuilderInitialDataPE::desc()));
    EXPECT_EQ(extension->getSweepType(b.get()), 2);
    return b;
  }

  OdDbBlockTableRecordPtr target;
  int targets = 0;
};

TEST_F(SolidsImport, ModeZeroExplodesEveryKindEvenWithAModeler)
{
  TestModelerScope modeler;
  std::vector<OdDgElementPtr> elements = {OdDgElementPtr(cone(false, 2, 1).get()), box(true), box(false)};
  for (const OdDgElementPtr& e : elements)
  {
    SCOPED_TRACE(std::string(OdAnsiString(e->isA()->name()).c_str()));
    const std::vector<std::string> names = convert(e.get(), 0);
    EXPECT_FALSE(names.empty());
    for (const std::string& n : names)
      EXPECT_TRUE(n != "OdDb3dSolid" && n != "OdDbSurface") << n;
    EXPECT_TRUE(g_modeler.builderKinds.empty());
  }
}

TEST_F(SolidsImport, ModeOneMakesOneModelerEntityPerKind)
{
  struct Case
  {
    const char* name;
    std::function<OdDgElementPtr()> make;
    const char* entity;
    int builderKind;
  };
  const std::vector<Case> cases = {
      {"capped cone", [&] { return OdDgElementPtr(cone(false, 2, 1).get()); }, "OdDb3dSolid", 1},
      {"open cone", [&] { return OdDgElementPtr(cone(true, 2, 1).get()); }, "OdDbSurface", 0},
      {"cylinder", [&] { return OdDgElementPtr(cone(false, 2, 2).get()); }, "OdDb3dSolid", 1},
      {"solid of projection", [&] { return box(true); }, "OdDb3dSolid", 1},
      {"surface of projection", [&] { return box(false); }, "OdDbSurface", 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    TestModelerScope modeler;
    const std::vector<std::string> names = convert(c.make().get(), 1);
    ASSERT_EQ(names, std::vector<std::string>{c.entity});
    ASSERT_FALSE(g_modeler.builderKinds.empty());
    EXPECT_EQ(g_modeler.builderKinds.back(), c.builderKind);
    // Built at the element's size: the scale back is 1.
    OdDbEntityPtr entity = entitiesOf(target.get()).front();
    const OdDbModelerBody* holder = dynamic_cast<const OdDbModelerBody*>(entity.get());
    ASSERT_TRUE(holder && !holder->body().isNull());
    EXPECT_TRUE(static_cast<const FakeBody*>(holder->body().get())->moved.isEqualTo(OdGeMatrix3d()));
  }
}

// A B-spline surface's body is built at unit size and scaled back by the
// factor the surface's data gives (the diagonal of its extents); its rule
// line counts become the isoline densities.
TEST_F(SolidsImport, BSplineSurfacesComeBackToTheirSizeWithTheirRuleLines)
{
  OdSmartPtr<OdDgBSplineSurface> surface = OdDgBSplineSurface::createObject();
  model->addElement(surface.get());
  OdGePoint3dArray poles;
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(0, 3, 0), OdGePoint3d(4, 3, 0)})
    poles.push_back(p);
  const double knots[] = {0, 0, 1, 1};
  ASSERT_EQ(surface->setBSplineSurfaceData(2, 2, false, false, false, 2, 2, poles, OdGeDoubleArray(),
                                           OdGeKnotVector(4, knots), OdGeKnotVector(4, knots)),
            eOk);
  ASSERT_EQ(surface->setNumberOfRuleLinesU(4), eOk);
  ASSERT_EQ(surface->setNumberOfRuleLinesV(7), eOk);
  OdSmartPtr<OdDgBSplineSurfaceBrepBuilderInitialDataPE> extension(
      surface->isA()->getX(OdDgBrepBuilderInitialDataPE::desc()));
  ASSERT_FALSE(extension.isNull());
  OdDgBrepBuilderInitialData data;
  double scale = 1.0;
  ASSERT_TRUE(extension->getBrepBuilderInitialData(surface.get(), data, scale));
  ASSERT_GT(scale, 1.0);

  TestModelerScope modeler;
  ASSERT_EQ(convert(surface.get(), 1), std::vector<std::string>{"OdDbSurface"});
  EXPECT_EQ(g_modeler.builderKinds, std::vector<int>{0});
  OdDbSurfacePtr made = OdDbSurface::cast(entitiesOf(target.get()).front().get());
  EXPECT_EQ(made->uIsolineDensity(), 4);
  EXPECT_EQ(made->vIsolineDensity(), 7);
  EXPECT_TRUE(static_cast<const FakeBody*>(made->body().get())->moved.isEqualTo(OdGeMatrix3d::scaling(scale)));
}

// Whatever keeps the modeler from building, the element is exploded once,
// exactly as with mode 0, and nothing the conversion made stays.
TEST_F(SolidsImport, EveryModelerFailureExplodesTheElementOnce)
{
  struct Case
  {
    const char* name;
    std::function<OdDgElementPtr()> make;
    bool publish;   // the test modeler is there
    bool builds;    // and builds
    int revolveFailsAt;
    int buildFailsAt = -1;
  };
  const std::vector<Case> cases = {
      {"no modeler at all", [&] { return box(true); }, false, true, -1},
      {"builder refused", [&] { return OdDgElementPtr(cone(false, 2, 1).get()); }, true, false, -1},
      {"rules mixing lines and arcs", [&] { return mixedBox(); }, true, true, -1},
      {"revolve of a solid fails", [&] { return revolution(true); }, true, true, 0},
      {"revolve of a surface fails", [&] { return revolution(false); }, true, true, 0},
      // The profile region is refused, so the two loops are revolved one
      // by one: the first revolved surface goes again with the fall-back.
      {"second loop of a surface fails", [&] { return frameRevolution(); }, true, true, 1, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgElementPtr element = c.make();
    const std::vector<std::string> exploded = convert(element.get(), 0);
    ASSERT_FALSE(exploded.empty());
    std::unique_ptr<TestModelerScope> modeler;
    if (c.publish)
      modeler = std::make_unique<TestModelerScope>();
    g_modeler.builds = c.builds;
    g_modeler.revolveFailsAt = c.revolveFailsAt;
    g_modeler.buildFailsAt = c.buildFailsAt;
    EXPECT_EQ(histogram(convert(element.get(), 1)), histogram(exploded));
    // The failure is the one the case is about, not an earlier one.
    if (c.revolveFailsAt >= 0)
      EXPECT_EQ(g_modeler.revolveCalls, c.revolveFailsAt + 1);
    if (c.publish)
      EXPECT_FALSE(g_modeler.builderKinds.empty());
  }
}

TEST_F(SolidsImport, RevolutionBodiesSweepTheirProfile)
{
  for (bool solid : {true, false})
  {
    SCOPED_TRACE(solid ? "solid" : "surface");
    OdDgElementPtr body = revolution(solid);
    OdSmartPtr<OdDg3dSolidBrepBuilderInitialDataPE> extension(
        body->isA()->getX(OdDgBrepBuilderInitialDataPE::desc()));
    ASSERT_FALSE(extension.isNull());
    ASSERT_EQ(extension->getSweepType(body.get()), 1);
    OdDgRevolutionPartArray parts;
    ASSERT_TRUE(extension->getRevolutionParts(body.get(), parts));
    ASSERT_FALSE(parts.empty());
    TestModelerScope modeler;
    const std::vector<std::string> names = convert(body.get(), 1);
    // One revolved entity per part, each from the part's profile region:
    // the region is not in the drawing.
    EXPECT_EQ(names, std::vector<std::string>(parts.size(), solid ? "OdDb3dSolid" : "OdDbRevolvedSurface"));
  }
}

TEST_F(SolidsImport, ModelerModuleWithoutModelerConvertsAsModeZero)
{
  NoModelerScope noModeler;
  std::vector<OdDgElementPtr> elements = {OdDgElementPtr(cone(false, 2, 1).get()), OdDgElementPtr(cone(true, 2, 2).get()),
                                          box(true), box(false), revolution(true), box(true, 1)};
  for (const OdDgElementPtr& e : elements)
  {
    const std::vector<std::string> exploded = convert(e.get(), 0);
    EXPECT_EQ(convert(e.get(), 1), exploded);
  }
  // The module was loaded on demand and published the creator that builds
  // nothing.
  OdModelerGeometryCreatorPtr creator = odDbCreateModelerGeometryCreator();
  ASSERT_FALSE(creator.isNull());
  EXPECT_FALSE(OdNoModelerGeometryCreator::cast(creator.get()).isNull());
}

TEST_F(SolidsImport, SolidsAndSurfacesPassTheFilterOfTheirFirstBoundary)
{
  OdDgLevelTablePtr table = dgn->getLevelTable(kDgOpenForWrite);
  auto addLevel = [&](const char* name, bool displayed, bool frozen) {
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString(name), 0).get());
    level = OdDgLevelTableRecord::cast(table->add(level.get()).openObject(kDgOpenForWrite).get());
    level->setIsDisplayed(displayed);
    level->setFlagBit14(frozen);
    return level->getEntryId();
  };
  const OdUInt32 shown = addLevel("Shown", true, false);
  const OdUInt32 hidden = addLevel("Hidden", false, false);
  const OdUInt32 frozen = addLevel("Frozen", true, true);
  struct Case
  {
    const char* name;
    OdUInt32 header;
    OdUInt32 boundary;
    bool invisible;
    bool importInvisible;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"hidden header, shown boundary", hidden, shown, false, false, true},
      {"shown header, hidden boundary", shown, hidden, false, false, false},
      {"frozen boundary", shown, frozen, false, false, false},
      {"invisible", shown, shown, true, false, false},
      {"invisible, invisible imported", shown, shown, true, true, true},
      {"hidden boundary, invisible imported", shown, hidden, false, true, true},
  };
  for (bool solid : {true, false})
    for (const Case& c : cases)
    {
      SCOPED_TRACE(std::string(c.name) + (solid ? " solid" : " surface"));
      OdDgElementPtr body = box(solid);
      OdDgGraphicsElement* graphics = OdDgGraphicsElement::cast(body.get()).get();
      ASSERT_EQ(eOk, graphics->setLevelEntryId(c.header));
      ASSERT_EQ(eOk, graphics->setInvisibleFlag(c.invisible, false));
      for (const OdDgElementId& id : body->childIds())
      {
        OdSmartPtr<OdDgGraphicsElement> child = OdDgGraphicsElement::cast(id.openObject(kDgOpenForWrite).get());
        ASSERT_EQ(eOk, child->setLevelEntryId(c.boundary));
      }
      setImportInvisibleElements(c.importInvisible);
      OdRxObjectPtr protocol(body->queryX(OdDgnImportPE::desc()), kOdRxAttach);
      EXPECT_EQ(static_cast<OdDgnImportPE*>(protocol.get())->canImportElement(body.get()), c.expected);
      setImportInvisibleElements(false);
    }
  // A body whose children form no profiles is filtered by its own level,
  // so that its explode still gets the chance to show it.
  for (const OdUInt32 level : {shown, hidden})
  {
    OdDgElementPtr body = newBody(true);
    OdDgSurfaceSolidAccessor(body).addBoundaryElement(OdDgElementPtr(line3d(OdGePoint3d(), OdGePoint3d(1, 0, 0)).get()));
    ASSERT_EQ(eOk, OdDgGraphicsElement::cast(body.get())->setLevelEntryId(level));
    OdRxObjectPtr protocol(body->queryX(OdDgnImportPE::desc()), kOdRxAttach);
    EXPECT_EQ(static_cast<OdDgnImportPE*>(protocol.get())->canImportElement(body.get()), level == shown);
  }
}

// Stretched cells put their bodies, unmoved, into the blocks
// "TransformedSolid", then _2, _4 (the cell blocks' name counters), whose
// references carry the placement.
TEST_F(SolidsImport, StretchedCellBodiesNameTheirBlocksTransformedSolid)
{
  const std::string sat = "700 0 1 0\n@6 vt2020 @3 7.0 @24 Thu Jan 01 00:00:00 1970\n1 1e-06 1e-10\nEnd-of-ACIS-data\n";
  auto cellWith = [&](const OdGeMatrix3d& transformation) {
    OdSmartPtr<OdDgCellHeader3d> c = OdDgCellHeader3d::createObject();
    model->addElement(c.get());
    EXPECT_EQ(eOk, c->setName(OdString("Smart Solid")));
    c->add(line3d(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)).get());
    EXPECT_EQ(eOk, c->setTransformation(transformation));
    return c;
  };
  auto streamOf = [&](const std::string& text) {
    OdSmartPtr<OdMemoryStream> s = OdMemoryStream::create(2048);
    s->putBytes(text.data(), text.size());
    s->seek(0, OdDb::kSeekFromStart);
    return s;
  };
  OdGeMatrix3d stretch = OdGeMatrix3d::scaling(OdGeScale3d(2, 1, 1));
  const std::vector<const wchar_t*> names = {L"TransformedSolid", L"TransformedSolid_2", L"TransformedSolid_4"};
  for (const wchar_t* name : names)
  {
    SCOPED_TRACE(OdAnsiString(OdString(name)).c_str());
    OdSmartPtr<OdDgCellHeader3d> c = cellWith(stretch);
    const std::size_t before = entitiesOf(space.get()).size();
    ASSERT_TRUE(importBRepFromStream(streamOf(sat).get(), c.get(), space.get(), 1));
    const std::vector<OdDbEntityPtr> added = entitiesOf(space.get());
    ASSERT_EQ(added.size(), before + 1);
    OdDbBlockTableRecordPtr block = blockOf(added.back().get());
    ASSERT_FALSE(block.isNull());
    EXPECT_EQ(block->getName(), OdString(name));
    EXPECT_TRUE(static_cast<OdDbBlockReference*>(added.back().get())
                    ->blockTransform()
                    .isEqualTo(brepCellPlacement(c.get(), odDgBRepEntityPE(c.get())->getBRepScale(c.get(), 0.0))));
    const std::vector<OdDbEntityPtr> inside = entitiesOf(block.get());
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_TRUE(OdDb3dSolid::cast(inside[0].get())->hasModelerData());
  }
  // A body type 2 cell gives a body; data that is no SAT text gives
  // nothing at all (the cell then becomes its block).
  {
    OdSmartPtr<OdDgCellHeader3d> c = cellWith(stretch);
    ASSERT_TRUE(importBRepFromStream(streamOf(sat).get(), c.get(), space.get(), 2));
    OdDbBlockTableRecordPtr block = blockOf(entitiesOf(space.get()).back().get());
    EXPECT_FALSE(OdDbBody::cast(entitiesOf(block.get()).front().get()).isNull());
    const std::size_t before = entitiesOf(space.get()).size();
    OdSmartPtr<OdDgCellHeader3d> bad = cellWith(stretch);
    EXPECT_FALSE(importBRepFromStream(streamOf(std::string("\x01\x02garbage", 9)).get(), bad.get(), space.get(), 1));
    EXPECT_EQ(entitiesOf(space.get()).size(), before);
    EXPECT_FALSE(hasBlock(OdString(L"TransformedSolid_8")));
  }
}

// A B-rep extension for 3D cells that writes SAT text for one version only,
// attached in place of the library's for the scope.
class TestBRepExtension : public OdDgBRepEntityPE
{
public:
  BRepEntityType getBRepType(const OdDgElement*) const override { return eSmartSolid; }
  OdUInt32 getBRepDataKind(const OdDgElement*) const override { return kind; }
  OdUInt32 getBRepDataVersion(const OdDgElement*) const override { return version; }
  OdResult writeBRepData(const OdDgElement*, OdUInt32 format, OdStreamBuf* stream) const override
  {
    if (format != version)
      return eNotImplementedYet;
    stream->putBytes(data.data(), data.size());
    return eOk;
  }
  double getBRepScale(const OdDgElement*, double) const override { return scale; }

  OdUInt32 kind = 2;
  OdUInt32 version = 0;
  double scale = 1.0;
  std::string data;
};

class TestBRepExtensionScope
{
public:
  explicit TestBRepExtensionScope(TestBRepExtension* extension)
      : m_before(OdDgCellHeader3d::desc()->getX(OdDgBRepEntityPE::desc()))
  {
    OdDgCellHeader3d::desc()->addX(OdDgBRepEntityPE::desc(), extension);
  }
  ~TestBRepExtensionScope() { OdDgCellHeader3d::desc()->addX(OdDgBRepEntityPE::desc(), m_before.get()); }

private:
  OdRxObjectPtr m_before;
};

// A DGN modeler that reads one body from any stream, handing it over with
// the version word it is given.
OdUInt32 g_dgnVersionWord = 0;
class TestDgnBody : public OdDgModelerGeometry, public OdBrBrepSource
{
public:
  OdResult getBrep(OdBrBrep& brep, OdUInt32& versionWord) const override
  {
    brep.set(OdRxObjectPtr(OdRxObjectImpl<FakeBody>::createObject().get()));
    versionWord = g_dgnVersionWord;
    return eOk;
  }
};
class TestDgnModelerCreator : public OdDgModelerGeometryCreator
{
  RX_DECLARE_BUILTIN_MEMBERS(TestDgnModelerCreator)

public:
  OdResult createModelerGeometries(OdDgModelerGeometryPtrArray& geometries, OdStreamBuf* stream, OdDgDatabase*,
                                   bool) override
  {
    if (!stream || stream->length() == 0)
      return eInvalidInput;
    geometries.append(OdDgModelerGeometryPtr(OdRxObjectImpl<TestDgnBody>::createObject().get()));
    return eOk;
  }
  OdInt32 getCreatorKind() const override { return 0; }
};
OdRxObjectPtr newTestDgnCreator()
{
  return OdRxObjectPtr(OdRxObjectImpl<TestDgnModelerCreator>::createObject().get());
}
} // namespace
RX_DEFINE_BUILTIN_MEMBERS(TestDgnModelerCreator, OdDgModelerGeometryCreator, &newTestDgnCreator)
namespace
{
class TestDgnModelerScope
{
public:
  TestDgnModelerScope() : m_before(odrxServiceDictionary()->getAt(OdString(L"OdDgModelerGeometryCreator")))
  {
    odrxServiceDictionary()->putAt(OdString(L"OdDgModelerGeometryCreator"), TestDgnModelerCreator::desc());
  }
  ~TestDgnModelerScope()
  {
    if (m_before.isNull())
      odrxServiceDictionary()->remove(OdString(L"OdDgModelerGeometryCreator"));
    else
      odrxServiceDictionary()->putAt(OdString(L"OdDgModelerGeometryCreator"), m_before.get());
  }

private:
  OdRxObjectPtr m_before;
};

// Kind 1 through the DGN modeler and a builder: the body's kit decides the
// filler's source kind (7 for XT words, 1 for SAT words); a rotation with a
// uniform scale moves the body itself in the owner, a stretch puts it
// unmoved into a "TransformedSolid" block whose reference carries it.
TEST_F(SolidsImport, ModelerCellBodiesArePlacedByTheirTransform)
{
  static OdStaticRxObject<TestBRepExtension> extension;
  extension.kind = 1;
  extension.version = 0x700;
  extension.scale = 0.5;
  extension.data = "XT body bytes";
  TestBRepExtensionScope attached(&extension);
  TestDgnModelerScope dgnModeler;
  TestModelerScope modeler;
  struct Case
  {
    const char* name;
    OdGeMatrix3d transformation;
    OdUInt32 versionWord;
    int sourceKind;
    bool inBlock;
  };
  const OdGeMatrix3d turned = OdGeMatrix3d::rotation(kHalfPi, OdGeVector3d::kZAxis) * OdGeMatrix3d::scaling(2.0);
  const std::vector<Case> cases = {
      {"turned and scaled, XT", turned, 0x00000700u, 7, false},
      {"turned and scaled, SAT", turned, 0xF0000000u | 700u, 1, false},
      {"stretched", OdGeMatrix3d::scaling(OdGeScale3d(2, 1, 1)), 0u, 7, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    g_dgnVersionWord = c.versionWord;
    OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
    model->addElement(cell.get());
    ASSERT_EQ(eOk, cell->setName(OdString("Smart Solid")));
    cell->add(line3d(OdGePoint3d(), OdGePoint3d(1, 0, 0)).get());
    ASSERT_EQ(eOk, cell->setTransformation(c.transformation));
    ASSERT_EQ(eOk, cell->setOrigin(OdGePoint3d(10, 20, 30)));
    const OdGeMatrix3d placement = brepCellPlacement(cell.get(), 0.5);
    ASSERT_EQ(convert(cell.get(), 1), std::vector<std::string>{c.inBlock ? "OdDbBlockReference" : "OdDb3dSolid"});
    EXPECT_EQ(g_modeler.sourceKind, c.sourceKind);
    EXPECT_EQ(g_modeler.destinationKind, 2);
    OdDbEntityPtr made = entitiesOf(target.get()).front();
    OdDbEntityPtr solid = made;
    if (c.inBlock)
    {
      OdDbBlockTableRecordPtr block = blockOf(made.get());
      ASSERT_FALSE(block.isNull());
      EXPECT_EQ(block->getName().left(16), OdString(L"TransformedSolid"));
      EXPECT_TRUE(OdDbBlockReference::cast(made.get())->blockTransform().isEqualTo(placement));
      solid = entitiesOf(block.get()).front();
    }
    const OdDbModelerBody* holder = dynamic_cast<const OdDbModelerBody*>(solid.get());
    ASSERT_TRUE(holder && !holder->body().isNull());
    const OdGeMatrix3d moved = static_cast<const FakeBody*>(holder->body().get())->moved;
    EXPECT_TRUE(moved.isEqualTo(c.inBlock ? OdGeMatrix3d() : placement));
  }
}

// The whole cell path with a body the extension writes: a version up to
// 0xA00 is the data's own, a newer one is asked for as 0xA00 (which the
// extension refuses: the block); kind 2 is read by the entity, the
// symbology is the first member's, and a cell away from the origin puts its (unmovable)
// data into a block whose reference carries the placement. Kinds other
// than 1 and 2, and a version the extension does not write, make the block.
TEST_F(SolidsImport, SmartSolidCellBodiesFollowTheirDataKind)
{
  static OdStaticRxObject<TestBRepExtension> extension;
  extension.data = "700 0 1 0\n@6 vt2020 @3 7.0 @24 Thu Jan 01 00:00:00 1970\n1 1e-06 1e-10\nEnd-of-ACIS-data\n";
  TestBRepExtensionScope attached(&extension);
  auto smartCell = [&](const OdGePoint3d& origin) {
    OdSmartPtr<OdDgCellHeader3d> c = OdDgCellHeader3d::createObject();
    model->addElement(c.get());
    EXPECT_EQ(eOk, c->setName(OdString("Smart Solid")));
    EXPECT_EQ(eOk, c->setColorIndex(1));
    OdSmartPtr<OdDgLine3d> member = line3d(origin, origin + OdGeVector3d(1, 0, 0));
    c->add(member.get());
    EXPECT_EQ(eOk, member->setColorIndex(5));
    EXPECT_EQ(eOk, c->setOrigin(origin));
    return c;
  };
  struct Case
  {
    const char* name;
    OdUInt32 kind;
    OdUInt32 version;
    bool atOrigin;
    std::vector<std::string> made;
  };
  const std::vector<Case> cases = {
      {"kind 2 at the origin", 2, 0x10A00, true, {"OdDb3dSolid"}},
      {"kind 2 moved", 2, 0x10A00, false, {"OdDbBlockReference"}},
      // Asked for in format 0xA00, which the writer refuses.
      {"kind 2 newer than the drawing takes", 2, 0x10B00, true, {"OdDbBlockReference"}},
      {"no B-rep data", 0, 0x700, true, {"OdDbBlockReference"}},
      {"kind 1, the DGN modeler reads no body", 1, 0x700, true, {"OdDbBlockReference"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    extension.kind = c.kind;
    extension.version = c.version;
    OdSmartPtr<OdDgCellHeader3d> cell = smartCell(c.atOrigin ? OdGePoint3d() : OdGePoint3d(10, 20, 30));
    ASSERT_EQ(convert(cell.get(), 1), c.made);
    OdDbEntityPtr made = entitiesOf(target.get()).front();
    OdDbBlockTableRecordPtr block = blockOf(made.get());
    if (c.made.front() == "OdDb3dSolid")
    {
      EXPECT_TRUE(OdDb3dSolid::cast(made.get())->hasModelerData());
      // The member's colour, not the cell's.
      OdDbLinePtr probe = OdDbLine::createObject();
      space->appendOdDbEntity(probe.get());
      OdDgElementPtr member = cell->createIterator()->item().openObject();
      applyElementSymbology(OdDgGraphicsElement::cast(member.get()).get(), probe.get());
      EXPECT_EQ(made->colorIndex(), probe->colorIndex());
      applyElementSymbology(cell.get(), probe.get());
      EXPECT_NE(made->colorIndex(), probe->colorIndex());
    }
    else if (c.kind == 2 && !c.atOrigin)
    {
      // The data in a "TransformedSolid" block, the placement on the reference.
      ASSERT_FALSE(block.isNull());
      EXPECT_EQ(block->getName().left(16), OdString(L"TransformedSolid"));
      EXPECT_EQ(entitiesOf(block.get()).size(), 1u);
      EXPECT_TRUE(OdDbBlockReference::cast(made.get())->blockTransform().isEqualTo(
          OdGeMatrix3d::translation(OdGeVector3d(10, 20, 30))));
    }
    else
    {
      // The cell's own block with its member.
      ASSERT_FALSE(block.isNull());
      EXPECT_NE(block->getName().left(16), OdString(L"TransformedSolid"));
    }
  }
}

// The element's DGN material becomes the entity's drawing material,
// imported on the spot; without one the entity keeps its own.
TEST_F(SolidsImport, ElementMaterialsAreImportedOntoTheEntity)
{
  OdSmartPtr<OdDgMaterialTable> table = dgn->getMaterialTable(kDgOpenForWrite);
  ASSERT_FALSE(table.isNull());
  OdSmartPtr<OdDgMaterialTableRecord> steel =
      OdDgMaterialTableRecord::cast(OdDgMaterialTableRecord::desc()->create().get());
  steel->setName(OdString("Steel"));
  const OdDgElementId steelId = dgn->addElement(steel.get(), 0, table->elementId());
  table->appendChildId(steelId);
  OdSmartPtr<OdDgShape3d> withMaterial = shape3d({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}});
  model->addElement(withMaterial.get());
  ASSERT_TRUE(withMaterial->setMaterial(steelId));
  OdSmartPtr<OdDgShape3d> without = shape3d({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}});
  model->addElement(without.get());

  OdDb3dSolidPtr solid = OdDb3dSolid::createObject();
  space->appendOdDbEntity(solid.get());
  const OdDbObjectId before = solid->materialId();
  applyElementMaterial(without.get(), solid.get(), drawing.get());
  EXPECT_EQ(solid->materialId(), before);
  applyElementMaterial(withMaterial.get(), solid.get(), drawing.get());
  const OdDbObjectId steelMaterial = solid->materialId();
  EXPECT_FALSE(steelMaterial.isNull());
  EXPECT_NE(steelMaterial, before);
  EXPECT_EQ(steelMaterial, getMaterialForDgnMaterial(steelId, drawing.get()));
}

// Smart-solid cells: the DGN library writes no body without a modeler, so
// with mode 1 the cell becomes the same block as with mode 0; a cell
// without B-rep data is no body at all.
TEST_F(SolidsImport, SmartSolidCellsBecomeTheirBlockWhenNoBodyIsWritten)
{
  TestModelerScope modeler;
  OdSmartPtr<OdDgCellHeader3d> plain = OdDgCellHeader3d::createObject();
  model->addElement(plain.get());
  plain->add(line3d(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)).get());
  EXPECT_FALSE(importBRepCell(plain.get(), space.get(), 1));

  OdSmartPtr<OdDgCellHeader3d> smart = OdDgCellHeader3d::createObject();
  model->addElement(smart.get());
  ASSERT_EQ(eOk, smart->setName(OdString("Smart Solid")));
  smart->add(line3d(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 0)).get());
  ASSERT_NE(odDgBRepEntityPE(smart.get())->getBRepType(smart.get()), OdDgBRepEntityPE::eNotBRepEntity);
  const std::vector<std::string> asBlock = convert(smart.get(), 0);
  EXPECT_EQ(asBlock, std::vector<std::string>{"OdDbBlockReference"});
  EXPECT_EQ(convert(smart.get(), 1), asBlock);
}

} // namespace
// How many elements of the default model the modeler path is for.
int modelerElementsOf(const std::string& path)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr dgn = services->createDatabase();
  dgn->readFile(OdString(path.c_str()));
  OdDgModelPtr model = OdDgModel::cast(dgn->getDefaultModelId().openObject().get());
  int count = 0;
  for (OdDgElementIteratorPtr it = odDgCreateModelIterator(model.get(), true); !it->done(); it->step(true, true))
  {
    OdDgElementPtr e = it->item().openObject();
    const OdDgCellHeader3d* cell = dynamic_cast<const OdDgCellHeader3d*>(e.get());
    if (dynamic_cast<const OdDg3dObject*>(e.get()) || dynamic_cast<const OdDgCone*>(e.get()) ||
        dynamic_cast<const OdDgBSplineSurface*>(e.get()) ||
        (cell && odDgBRepEntityPE(cell)->getBRepType(cell) != OdDgBRepEntityPE::eNotBRepEntity))
      ++count;
  }
  return count;
}
namespace
{
// Real drawings with solids, surfaces and cones convert the same with
// either mode: no modeler builds them, and none is exploded twice.
TEST(SolidsRealFiles, TheModeChangesNothingWithoutAModeler)
{
  const std::string dir = std::string(VT_TESTDATA) + "/dgn/v8/mspython/";
  odrxDynamicLinker()->registerStaticModule(kOdDgnImportModuleName, odDgnImportCreateModule);
  OdDgnImportModulePtr module = OdDgnImportModule::cast(odrxDynamicLinker()->loadModule(kOdDgnImportModuleName).get());
  ASSERT_FALSE(module.isNull());
  OdDbHostAppServices dbServices;
  OdDbHostAppServicesObjectPtr services = OdDbHostAppServicesObject::create(&dbServices);
  auto run = [&](const std::string& path, OdUInt8 mode) {
    std::map<std::string, int> h;
    OdDgnImportPtr importer = module->create();
    importer->properties()->putAt(OdString("Services"), services.get());
    importer->properties()->putAt(OdString("DgnPath"),
                                  OdRxObjectPtr(OdRxVariant::createObject(OdVariant(OdString(path.c_str())))).get());
    importer->properties()->putAt(OdString("3dObjectImportMode"),
                                  OdRxObjectPtr(OdRxVariant::createObject(OdVariant(OdInt8(mode)))).get());
    EXPECT_EQ(0, importer->import());
    OdDbDatabasePtr db = OdDbDatabase::cast(importer->properties()->getAt(OdString("Database")).get());
    if (db.isNull())
      return h;
    OdSmartPtr<OdDbBlockTable> table = OdDbBlockTable::cast(db->getBlockTableId().openObject().get());
    for (OdDbSymbolTableIteratorPtr b = table->newIterator(); !b->done(); b->step())
    {
      OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(b->getRecordId().openObject().get());
      for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
        ++h[std::string(OdAnsiString(it->objectId().openObject()->isA()->name()).c_str())];
    }
    return h;
  };
  int found = 0;
  for (const char* file : {"Solidmodeling.dgn", "Complex Element Sample dataset.dgn", "DgnMaterials_081107.dgn",
                           "TerrainVolumeWithHoles.dgn"})
  {
    const std::string path = dir + file;
    if (FILE* f = std::fopen(path.c_str(), "rb"))
      std::fclose(f);
    else
      continue;
    ++found;
    SCOPED_TRACE(file);
    EXPECT_GT(modelerElementsOf(path), 0);
    const std::map<std::string, int> modeZero = run(path, 0);
    EXPECT_FALSE(modeZero.empty());
    EXPECT_EQ(run(path, 1), modeZero);
  }
  module.release();
  odrxDynamicLinker()->unloadModule(kOdDgnImportModuleName);
  while (odrxDynamicLinker()->unloadModule(OdString(kOdModelerGeometryModuleName)))
  {
  }
  if (found == 0)
    GTEST_SKIP() << "no test data";
}
} // namespace
namespace
{
// A smart solid whose body the library stores, with no stand-in for any of
// its parts: the stored text body reaches the drawing as a solid (in a
// "TransformedSolid" block, as the B-rep units scale it), and a body newer
// than the drawing takes leaves the cell its block.
TEST_F(SolidsImport, StoredTextBodiesOfSmartSolidsBecomeSolids)
{
  auto storedCell = [&](const std::string& sat) {
    OdSmartPtr<OdDgCellHeader3d> c = OdDgCellHeader3d::createObject();
    model->addElement(c.get());
    c->add(line3d(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)).get());
    OdSmartPtr<OdMemoryStream> body = OdMemoryStream::create(2048);
    body->putBytes(sat.data(), sat.size());
    odDgStoreSmartSolidBRep(c.get(), body.get(), true, false, 0.0);
    return c;
  };
  const std::string current =
      "700 0 1 0\n@6 vt2020 @3 7.0 @24 Thu Jan 01 00:00:00 1970\n1 1e-06 1e-10\nEnd-of-ACIS-data\n";
  OdSmartPtr<OdDgCellHeader3d> cell = storedCell(current);
  OdDgBRepEntityPEPtr pe = odDgBRepEntityPE(cell.get());
  ASSERT_EQ(pe->getBRepDataKind(cell.get()), 2u);
  EXPECT_EQ(pe->getBRepDataVersion(cell.get()), 0x700u);
  OdSmartPtr<OdMemoryStream> written = OdMemoryStream::create(2048);
  ASSERT_EQ(pe->writeBRepData(cell.get(), 0x700, written.get()), eOk);
  EXPECT_EQ(written->length(), current.size());

  ASSERT_EQ(convert(cell.get(), 1), std::vector<std::string>{"OdDbBlockReference"});
  OdDbBlockTableRecordPtr block = blockOf(entitiesOf(target.get()).front().get());
  ASSERT_FALSE(block.isNull());
  EXPECT_EQ(block->getName().left(16), OdString(L"TransformedSolid"));
  const std::vector<OdDbEntityPtr> inside = entitiesOf(block.get());
  ASSERT_EQ(inside.size(), 1u);
  OdDb3dSolidPtr solid = OdDb3dSolid::cast(inside.front().get());
  ASSERT_FALSE(solid.isNull());
  EXPECT_TRUE(solid->hasModelerData());
  // Mode 0 keeps the cell's own block.
  convert(cell.get(), 0);
  OdDbBlockTableRecordPtr own = blockOf(entitiesOf(target.get()).front().get());
  ASSERT_FALSE(own.isNull());
  EXPECT_NE(own->getName().left(16), OdString(L"TransformedSolid"));

  // Release 21800 is asked for as 0xA00 and refused: the cell's block.
  OdSmartPtr<OdDgCellHeader3d> newer = storedCell(
      "21800 0 1 0\n@6 vt2020 @3 7.0 @24 Thu Jan 01 00:00:00 1970\n1 1e-06 1e-10\nEnd-of-ACIS-data\n");
  EXPECT_EQ(pe->getBRepDataVersion(newer.get()), (218u << 8));
  EXPECT_EQ(pe->writeBRepData(newer.get(), 0xA00, written.get()), eNotImplementedYet);
  ASSERT_EQ(convert(newer.get(), 1), std::vector<std::string>{"OdDbBlockReference"});
  OdDbBlockTableRecordPtr cellBlock = blockOf(entitiesOf(target.get()).front().get());
  ASSERT_FALSE(cellBlock.isNull());
  EXPECT_NE(cellBlock->getName().left(16), OdString(L"TransformedSolid"));
}
} // namespace
