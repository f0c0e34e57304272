// Conversion between 2D and 3D through the conversion extension of graphic
// elements: every geometry kind reaches its own conversion, the result is a
// new element outside any database and the source keeps its bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ConversionGeometry.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgGraphicsElementPE.h"
#include "levels/DgLevelClasses.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "OdGeKnotVector.h"
#include "OdGeNurbCurve3d.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMeshElements.h"

namespace
{
using convtest::Geometry;
using convtest::geometryOf;
using convtest::sizeOf;

// `flat` is the geometry seen from above (z = 0); `made` must hold the
// same points with z exactly 0.
void expectSameFlatGeometry(const Geometry& flat, const Geometry& made, const std::string& what, double relative = 1e-9)
{
  SCOPED_TRACE(what);
  const double tol = relative * sizeOf(flat);
  ASSERT_EQ(made.vertices.size(), flat.vertices.size());
  for (std::size_t i = 0; i < flat.vertices.size(); ++i)
  {
    EXPECT_EQ(made.vertices[i].z, 0.0);
    EXPECT_LE(made.vertices[i].distanceTo(flat.vertices[i]), tol) << "vertex " << i;
  }
  ASSERT_EQ(made.ends.size(), flat.ends.size());
  if (flat.ends.size() == 2)
  {
    EXPECT_EQ(made.ends[0].z, 0.0);
    EXPECT_EQ(made.ends[1].z, 0.0);
    const bool same = made.ends[0].distanceTo(flat.ends[0]) <= tol && made.ends[1].distanceTo(flat.ends[1]) <= tol;
    const bool swapped = made.ends[0].distanceTo(flat.ends[1]) <= tol && made.ends[1].distanceTo(flat.ends[0]) <= tol;
    EXPECT_TRUE(same || swapped);
  }
  EXPECT_EQ(made.hasBox, flat.hasBox);
  if (flat.hasBox && made.hasBox)
  {
    EXPECT_LE(std::fabs(made.box.minPoint().z), tol);
    EXPECT_LE(std::fabs(made.box.maxPoint().z), tol);
    for (int i = 0; i < 2; ++i)
    {
      EXPECT_NEAR(made.box.minPoint()[i], flat.box.minPoint()[i], tol);
      EXPECT_NEAR(made.box.maxPoint()[i], flat.box.maxPoint()[i], tol);
    }
  }
}

Geometry flattened(Geometry g)
{
  for (auto* list : {&g.vertices, &g.ends})
    for (OdGePoint3d& p : *list)
      p.z = 0.0;
  if (g.hasBox)
    g.box.set(OdGePoint3d(g.box.minPoint().x, g.box.minPoint().y, 0),
              OdGePoint3d(g.box.maxPoint().x, g.box.maxPoint().y, 0));
  return g;
}

std::string nameOf(const OdDgElement* e) { return e ? OdAnsiString(e->isA()->name()).c_str() : "null"; }

OdDg2d3dConversionGraphicsElementPEPtr conversionOf(const OdDgElement* e)
{
  return OdDg2d3dConversionGraphicsElementPE::cast(const_cast<OdDgElement*>(e));
}

class Conversion : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();

  template <class T> OdSmartPtr<T> add(OdSmartPtr<T> e)
  {
    db->addElement(e.get(), 0);
    return e;
  }
  OdDgElementPtr lineString(OdRxClass* cls, const std::vector<OdGePoint2d>& points)
  {
    OdDgElementPtr e = OdDgElement::cast(cls->create().get());
    auto* m = dynamic_cast<OdDgMultiVertex2d*>(e.get());
    for (const OdGePoint2d& p : points)
      EXPECT_EQ(m->addVertex(p), eOk);
    db->addElement(e.get(), 0);
    return e;
  }
};
} // namespace

// Each 2D kind goes to its 3D twin and back through the extension; the
// twin is new, outside the database, holds the points with z = 0, and the
// source keeps its bytes.
TEST_F(Conversion, EveryKindGoesTo3dAndBackThroughTheExtension)
{
  std::vector<std::pair<OdDgElementPtr, OdRxClass*>> cases;
  {
    OdSmartPtr<OdDgLine2d> l = OdDgLine2d::createObject();
    l->setStartPoint(OdGePoint2d(1, 2));
    l->setEndPoint(OdGePoint2d(-3, 4.5));
    cases.emplace_back(add(l), OdDgLine3d::desc());
  }
  const std::vector<OdGePoint2d> zig{{0, 0}, {1, 2}, {3, 2}, {4, 0}, {6, -1}};
  cases.emplace_back(lineString(OdDgLineString2d::desc(), zig), OdDgLineString3d::desc());
  cases.emplace_back(lineString(OdDgShape2d::desc(), {{0, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 0}}), OdDgShape3d::desc());
  cases.emplace_back(lineString(OdDgPointString2d::desc(), {{5, 5}, {7, -2}}), OdDgPointString3d::desc());
  cases.emplace_back(lineString(OdDgCurve2d::desc(), zig), OdDgCurve3d::desc());
  {
    OdSmartPtr<OdDgArc2d> a = OdDgArc2d::createObject();
    a->setOrigin(OdGePoint2d(10, -4));
    a->setPrimaryAxis(3);
    a->setSecondaryAxis(2);
    a->setRotationAngle(0.3);
    a->setStartAngle(0.2);
    a->setSweepAngle(2.5);
    cases.emplace_back(add(a), OdDgArc3d::desc());
  }
  {
    // A negative primary axis, as real files hold.
    OdSmartPtr<OdDgArc2d> a = OdDgArc2d::createObject();
    a->setOrigin(OdGePoint2d(1, 1));
    a->setPrimaryAxis(-2);
    a->setSecondaryAxis(1);
    a->setStartAngle(-0.5);
    a->setSweepAngle(-1.5);
    cases.emplace_back(add(a), OdDgArc3d::desc());
  }
  {
    OdSmartPtr<OdDgEllipse2d> e = OdDgEllipse2d::createObject();
    e->setOrigin(OdGePoint2d(-2, 3));
    e->setPrimaryAxis(4);
    e->setSecondaryAxis(1.5);
    e->setRotationAngle(1.1);
    cases.emplace_back(add(e), OdDgEllipse3d::desc());
  }
  {
    OdSmartPtr<OdDgBSplineCurve2d> c = add(OdDgBSplineCurve2d::createObject());
    const double k[] = {0.3};
    OdGePoint2dArray poles;
    for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(1, 2), OdGePoint2d(3, 2), OdGePoint2d(4, 0)})
      poles.push_back(p);
    EXPECT_EQ(c->setControlPoints(3, false, false, poles, OdGeKnotVector(1, k), OdGeDoubleArray()), eOk);
    cases.emplace_back(c, OdDgBSplineCurve3d::desc());
  }
  {
    OdSmartPtr<OdDgComplexString> chain = OdDgComplexString::createObject();
    OdSmartPtr<OdDgLine2d> a = OdDgLine2d::createObject(), b = OdDgLine2d::createObject();
    a->setStartPoint(OdGePoint2d(0, 0));
    a->setEndPoint(OdGePoint2d(3, 0));
    b->setStartPoint(OdGePoint2d(3, 0));
    b->setEndPoint(OdGePoint2d(3, 2));
    chain->add(a.get());
    chain->add(b.get());
    cases.emplace_back(add(chain), nullptr);
  }
  {
    OdSmartPtr<OdDgMeshTriangleList> mesh = add(OdDgMeshTriangleList::createObject());
    mesh->addTriangle({{OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(0, 0, 0)}});
    mesh->addTriangle({{OdGePoint3d(1, 0, 0), OdGePoint3d(2, 2, 0), OdGePoint3d(0, 1, 0)}});
    EXPECT_EQ(mesh->writeTables(), eOk);
    cases.emplace_back(mesh, nullptr);
  }

  for (const auto& c : cases)
  {
    OdDgElement* source = c.first.get();
    SCOPED_TRACE(nameOf(source));
    ASSERT_FALSE(source->is3d());
    OdDg2d3dConversionGraphicsElementPEPtr pe = conversionOf(source);
    ASSERT_TRUE(pe.get());
    const OdDgByteArray before = source->recordBytes();
    const Geometry flat = geometryOf(*source);
    ASSERT_TRUE(flat.hasBox || !flat.ends.empty());

    OdDgElementPtr up = pe->convertTo3d(source);
    ASSERT_TRUE(up.get());
    EXPECT_NE(up.get(), source);
    EXPECT_EQ(up->isA(), c.second ? c.second : source->isA());
    EXPECT_TRUE(up->is3d());
    EXPECT_TRUE(pe->is3d(up.get()));
    EXPECT_EQ(up->elementId().database(), nullptr);
    EXPECT_EQ(up->getColorIndex(), source->getColorIndex());
    expectSameFlatGeometry(flat, geometryOf(*up), "3D twin");

    OdDgElementPtr down = conversionOf(up.get())->convertTo2d(up.get());
    ASSERT_TRUE(down.get());
    EXPECT_NE(down.get(), up.get());
    EXPECT_EQ(down->isA(), source->isA());
    EXPECT_FALSE(down->is3d());
    expectSameFlatGeometry(flat, geometryOf(*down), "back to 2D");
    EXPECT_TRUE(up->is3d());

    // Asked for the dimension it has, the extension copies.
    OdDgElementPtr same = pe->convertTo2d(source);
    ASSERT_TRUE(same.get());
    EXPECT_NE(same.get(), source);
    EXPECT_EQ(same->isA(), source->isA());
    EXPECT_EQ(same->elementId().database(), nullptr);
    expectSameFlatGeometry(flat, geometryOf(*same), "same-dimension copy");

    EXPECT_EQ(source->recordBytes(), before);
    EXPECT_FALSE(source->is3d());
  }
}

// 3D elements off the XY plane lose z; the source keeps its height.
TEST_F(Conversion, ThreeDimensionalKindsDropTheirHeight)
{
  std::vector<OdDgElementPtr> cases;
  {
    OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
    l->setStartPoint(OdGePoint3d(1, 2, 5));
    l->setEndPoint(OdGePoint3d(4, -1, -7));
    cases.push_back(add(l));
  }
  {
    OdSmartPtr<OdDgLineString3d> s = OdDgLineString3d::createObject();
    for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 1), OdGePoint3d(2, 1, 3), OdGePoint3d(5, 0, -2)})
      EXPECT_EQ(s->addVertex(p), eOk);
    cases.push_back(add(s));
  }
  {
    // Lying in the plane z = 4: seen from above it is still an arc.
    OdSmartPtr<OdDgArc3d> a = OdDgArc3d::createObject();
    a->setOrigin(OdGePoint3d(1, 2, 4));
    a->setPrimaryAxis(3);
    a->setSecondaryAxis(3);
    a->setStartAngle(0.1);
    a->setSweepAngle(1.9);
    cases.push_back(add(a));
  }
  for (const OdDgElementPtr& e : cases)
  {
    SCOPED_TRACE(nameOf(e.get()));
    const OdDgByteArray before = e->recordBytes();
    const Geometry g = geometryOf(*e);
    OdDgElementPtr down = conversionOf(e.get())->convertTo2d(e.get());
    ASSERT_TRUE(down.get());
    EXPECT_FALSE(down->is3d());
    EXPECT_EQ(down->elementId().database(), nullptr);
    expectSameFlatGeometry(flattened(g), geometryOf(*down), "flattened");
    EXPECT_EQ(e->recordBytes(), before);
  }
}

// A cell converts with its members into a cell of the other dimension;
// an element of the asked dimension comes back as a copy, and no element
// gives nothing.
TEST_F(Conversion, CellsConvertAndNoElementGivesNothing)
{
  OdDgElementPtr cell = OdDgElement::cast(OdDgCellHeader2d::desc()->create().get());
  OdDg2d3dConversionGraphicsElementPEPtr pe = conversionOf(cell.get());
  ASSERT_TRUE(pe.get());
  OdDgElementPtr up = pe->convertTo3d(cell.get());
  ASSERT_TRUE(up.get());
  EXPECT_TRUE(up->is3d());
  EXPECT_NE(dynamic_cast<OdDgCellHeader3d*>(up.get()), nullptr);
  EXPECT_FALSE(cell->is3d());
  EXPECT_TRUE(pe->convertTo3d(nullptr).isNull());
  EXPECT_TRUE(pe->convertTo2d(nullptr).isNull());
  OdDgElementPtr copy = pe->convertTo2d(cell.get());
  ASSERT_TRUE(copy.get());
  EXPECT_NE(copy.get(), cell.get());
  EXPECT_FALSE(copy->is3d());
}

// A 3D chain converts each member through the member's own kind: a
// B-spline member stays a B-spline and keeps its shape seen from above.
TEST_F(Conversion, ChainMembersConvertByTheirOwnKind)
{
  OdSmartPtr<OdDgComplexString> chain = OdDgComplexString::createObject();
  chain->set3dFlag(true);
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setStartPoint(OdGePoint3d(0, 0, 2));
  line->setEndPoint(OdGePoint3d(4, 0, 3));
  OdSmartPtr<OdDgBSplineCurve3d> spline = OdDgBSplineCurve3d::createObject();
  chain->add(line.get());
  chain->add(spline.get());
  add(chain);
  OdGePoint3dArray poles;
  for (const OdGePoint3d& p : {OdGePoint3d(4, 0, 3), OdGePoint3d(5, 2, 1), OdGePoint3d(7, 2, 5), OdGePoint3d(8, 0, 0)})
    poles.push_back(p);
  OdDgElementPtr open = db->openForWrite(chain->getMembers(true).at(1)->elementId());
  auto* s = dynamic_cast<OdDgBSplineCurve3d*>(open.get());
  ASSERT_TRUE(s);
  ASSERT_EQ(s->setControlPoints(4, false, false, poles, OdGeKnotVector(), OdGeDoubleArray()), eOk);

  const OdDgByteArray before = chain->recordBytes();
  OdDgElementPtr flat = conversionOf(chain.get())->convertTo2d(chain.get());
  ASSERT_TRUE(flat.get());
  auto* c2 = dynamic_cast<OdDgComplexString*>(flat.get());
  ASSERT_TRUE(c2);
  EXPECT_FALSE(c2->is3d());
  EXPECT_EQ(c2->elementId().database(), nullptr);
  std::vector<OdDgElementPtr> members = c2->getMembers(true);
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0]->isA(), OdDgLine2d::desc());
  auto* s2 = dynamic_cast<OdDgBSplineCurve2d*>(members[1].get());
  ASSERT_TRUE(s2);
  OdGeNurbCurve3d a, b;
  s->getNurbCurve(a);
  s2->getNurbCurve(b);
  ASSERT_EQ(a.numControlPoints(), b.numControlPoints());
  for (int i = 0; i <= 10; ++i)
  {
    const OdGePoint3d p = a.evalPoint(i / 10.0), q = b.evalPoint(i / 10.0);
    EXPECT_NEAR(q.x, p.x, 1e-9);
    EXPECT_NEAR(q.y, p.y, 1e-9);
    EXPECT_EQ(q.z, 0.0);
  }
  // The source chain and its members stay 3D.
  EXPECT_EQ(chain->recordBytes(), before);
  EXPECT_EQ(chain->getMembers(true).at(1)->isA(), OdDgBSplineCurve3d::desc());
}

// A record its kind cannot read: the kind's error reaches the caller, no
// element is handed out and the source keeps its bytes.
TEST_F(Conversion, ADamagedRecordIsRefusedAndLeftAsItWas)
{
  OdSmartPtr<OdDgLineString3d> good = OdDgLineString3d::createObject();
  ASSERT_EQ(good->addVertex(OdGePoint3d(1, 2, 3)), eOk);
  ASSERT_EQ(good->addVertex(OdGePoint3d(4, 5, 6)), eOk);
  OdDgByteArray bytes;
  good->writeRecord(bytes);
  // The vertex count (behind the 36-byte header and 72-byte display block)
  // claims more points than the bytes hold.
  const std::size_t countAt = 36 + 72;
  ASSERT_GT(bytes.size(), countAt + 4);
  bytes[countAt] = 50;
  OdDgRecordKey key;
  key.read(bytes.data(), bytes.size(), 0);
  OdDgElementPtr damaged = OdDgElement::cast(OdDgLineString3d::desc()->create().get());
  damaged->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  damaged->setOpenMode(kDgForWrite);
  OdDg2d3dConversionGraphicsElementPEPtr pe = conversionOf(damaged.get());
  ASSERT_TRUE(pe.get());
  OdDgElementPtr made;
  EXPECT_THROW(made = pe->convertTo2d(damaged.get()), OdError);
  EXPECT_TRUE(made.isNull());
  OdDgByteArray after;
  damaged->writeRecord(after);
  EXPECT_EQ(after, bytes);
  EXPECT_TRUE(damaged->is3d());
}

// A converted chain stays outside any database but belongs with the
// source's: the database of a resident chain, or the one a loose chain was
// given.
TEST_F(Conversion, AConvertedChainBelongsWithItsSourcesDatabase)
{
  struct Case
  {
    const char* name;
    bool resident;
    bool given;
  };
  const Case cases[] = {{"resident", true, false}, {"loose, given the database", false, true}, {"loose", false, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgComplexString> chain = OdDgComplexString::createObject();
    OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
    line->setStartPoint(OdGePoint2d(0, 0));
    line->setEndPoint(OdGePoint2d(4, 1));
    chain->add(line.get());
    if (c.resident)
      add(chain);
    else if (c.given)
      chain->setDatabase(db.get());
    OdDgElementPtr deep = chain->convertTo3d();
    ASSERT_TRUE(deep.get());
    ASSERT_NE(deep.get(), chain.get());
    EXPECT_TRUE(deep->is3d());
    EXPECT_EQ(nullptr, deep->elementId().database());
    EXPECT_EQ(c.resident || c.given ? db.get() : nullptr, deep->database());
  }
}

// The twin of a resident line or line string belongs with the source's
// database without joining it; a loose source's twin belongs with none.
TEST_F(Conversion, TwinsBelongWithTheirSourcesDatabase)
{
  for (bool resident : {true, false})
  {
    SCOPED_TRACE(resident ? "resident" : "loose");
    OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
    line->setEndPoint(OdGePoint2d(3, 1));
    OdSmartPtr<OdDgLineString2d> string = OdDgLineString2d::createObject();
    for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(2, 2)})
      ASSERT_EQ(eOk, string->addVertex(p));
    if (resident)
    {
      add(line);
      add(string);
    }
    for (OdDgElement* source : {static_cast<OdDgElement*>(line.get()), static_cast<OdDgElement*>(string.get())})
    {
      SCOPED_TRACE(nameOf(source));
      OdDgElementPtr up = conversionOf(source)->convertTo3d(source);
      ASSERT_TRUE(up.get());
      EXPECT_EQ(nullptr, up->elementId().database());
      EXPECT_EQ(resident ? db.get() : nullptr, up->database());
    }
  }
}

// The extension judges an element's dimension by the element's 3D flag;
// anything that is not a graphic element counts as 3D. Asked for the
// dimension the flag already gives, it copies.
TEST_F(Conversion, TheElementsThreeDFlagDecidesItsDimension)
{
  OdDgElementPtr flat = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  OdDgElementPtr solid = OdDgElement::cast(OdDgLine3d::desc()->create().get());
  OdDgElementPtr flagged = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  flagged->set3dFlag(true);
  ASSERT_FALSE(flagged->is3d());
  OdDgElementPtr nonGraphic = OdDgElement::cast(OdDgLevelTableRecord::desc()->create().get());
  ASSERT_TRUE(nonGraphic.get());
  ASSERT_FALSE(nonGraphic->isKindOf(OdDgGraphicsElement::desc()));

  OdDg2d3dConversionGraphicsElementPEPtr pe = conversionOf(flat.get());
  ASSERT_TRUE(pe.get());
  const struct
  {
    const char* what;
    const OdDgElement* element;
    bool threeD;
  } cases[] = {{"null", nullptr, true},
               {"2D line", flat.get(), false},
               {"3D line", solid.get(), true},
               {"2D line flagged 3D", flagged.get(), true},
               {"level", nonGraphic.get(), true}};
  for (const auto& c : cases)
    EXPECT_EQ(pe->is3d(c.element), c.threeD) << c.what;

  // The flagged line already reads as 3D: its 3D form is a copy of it.
  OdDgElementPtr up = pe->convertTo3d(flagged.get());
  ASSERT_TRUE(up.get());
  EXPECT_NE(up.get(), flagged.get());
  EXPECT_EQ(up->isA(), OdDgLine2d::desc());
}

// A vertex list whose record names no kind with a twin (here a bare list,
// of no element type) is refused as a bad object type in both directions,
// and the source keeps its vertices.
TEST_F(Conversion, AVertexListWithoutATwinKindIsABadObjectType)
{
  auto errorOf = [](const std::function<void()>& f) {
    try
    {
      f();
    }
    catch (const OdError& e)
    {
      return e.code();
    }
    return eOk;
  };
  OdSmartPtr<OdDgMultiVertex2d> flat = OdRxObjectImpl<OdDgMultiVertex2d>::createObject();
  ASSERT_EQ(flat->addVertex(OdGePoint2d(1, 2)), eOk);
  ASSERT_EQ(flat->addVertex(OdGePoint2d(3, 4)), eOk);
  OdSmartPtr<OdDgMultiVertex3d> deep = OdRxObjectImpl<OdDgMultiVertex3d>::createObject();
  ASSERT_EQ(deep->addVertex(OdGePoint3d(1, 2, 3)), eOk);
  ASSERT_EQ(deep->addVertex(OdGePoint3d(4, 5, 6)), eOk);
  EXPECT_EQ(errorOf([&] { flat->convertTo3d(); }), eBadObjType);
  EXPECT_EQ(errorOf([&] { deep->convertTo2d(); }), eBadObjType);
  EXPECT_EQ(flat->getVerticesCount(), 2u);
  EXPECT_TRUE(deep->getVertexAt(1).isEqualTo(OdGePoint3d(4, 5, 6)));
  // Every kind of the table still has its twin.
  OdSmartPtr<OdDgPointString2d> ps = OdDgPointString2d::createObject();
  ASSERT_EQ(ps->addVertex(OdGePoint2d(1, 2)), eOk);
  OdDgElementPtr up;
  EXPECT_EQ(errorOf([&] { up = ps->convertTo3d(); }), eOk);
  EXPECT_TRUE(dynamic_cast<OdDgPointString3d*>(up.get()));
}
