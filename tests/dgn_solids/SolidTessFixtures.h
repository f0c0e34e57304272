// What the shell drawing tests of surfaces and solids share: a drawing that
// keeps every shell with its normals and texture coordinates, elements made
// in the test, and bodies built in a fresh database.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "../dgn_testkit/BodyChildren.h"
#include "../dgn_testkit/DgModelDrawFixture.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "OdGeMatrix3d.h"
#include "OdGiDrawable.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "record/DgElementRecord.h"
#include "solids/DgSolidTess.h"
#include "solids/DgSolidTessDraw.h"
#include "solids/DgSurfaceSolid.h"

namespace soltess
{
// Holds the arrays of one shell() call by value, so a test can read them after the drawing has
// returned. Where normals or mapping is filled, it has one entry per point, in point order.
struct Shell
{
  std::vector<OdGePoint3d> points;
  // A flat list in which a count comes first and that many point indexes follow. A negative count
  // marks a hole in the face before it, so {5, 0, 1, 2, 3, 4, -3, 5, 6, 7} is one pentagon list
  // with a triangular hole.
  std::vector<OdInt32> faces;
  std::vector<OdGeVector3d> normals;  // empty without vertex normals
  std::vector<OdGePoint3d> mapping;   // empty without texture coordinates
  bool lent = false;                   // the traits carried a mapper while it was drawn
  // A copy, not a pointer, because the traits may carry another mapper by the time a test looks.
  // It holds a default mapper while lent is false.
  OdGiMapper mapper;                   // that mapper
};

class ShellGeometry : public dgntest::RecordingGeometry
{
public:
  std::vector<Shell> shells;
  void shell(OdInt32 n, const OdGePoint3d* v, OdInt32 size, const OdInt32* list, const OdGiEdgeData* e,
             const OdGiFaceData* f, const OdGiVertexData* vd) override
  {
    // The base class keeps its own recording of the call, so tests that read that recording still
    // work with this geometry.
    dgntest::RecordingGeometry::shell(n, v, size, list, e, f, vd);
    Shell s;
    s.points.assign(v, v + n);
    s.faces.assign(list, list + size);
    if (vd && vd->normals())
      s.normals.assign(vd->normals(), vd->normals() + n);
    if (vd && vd->mappingCoords())
      s.mapping.assign(vd->mappingCoords(), vd->mappingCoords() + n);
    // The mapper has to be read during the call, since a drawing can put the former mapper back
    // right after its shells. Without an owner the shell counts as drawn without a mapper.
    if (const OdGiMapper* m = owner ? owner->subEntityTraits().mapper() : nullptr)
    {
      s.lent = true;
      s.mapper = *m;
    }
    shells.push_back(s);
  }
};

class ShellDraw : public OdGiWorldDraw
{
public:
  // The geometry reaches the traits through this pointer, so the object must stay at its address
  // while anything is drawn into it.
  explicit ShellDraw(OdGiRegenType regen = kOdGiStandardDisplay) : m_regen(regen) { geom.owner = this; }
  OdGiWorldGeometry& geometry() const override { return geom; }
  OdGiGeometry& rawGeometry() const override { return geom; }
  OdGiRegenType regenType() const override { return m_regen; }
  double deviation(OdGiDeviationType, const OdGePoint3d&) const override { return dev; }
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  const std::vector<Shell>& shells() const { return geom.shells; }

  // Geometry and traits are mutable because the const accessors above hand out non-const
  // references to them.
  mutable ShellGeometry geom;
  mutable OdGiDummySubEntityTraits traits;
  // The answer to every deviation query, whatever its type or point; a test can set it before
  // drawing.
  double dev = 0.0;

private:
  OdGiRegenType m_regen;
};

// Creates the element through its class description. The smart pointer returned holds its own
// reference, so the element outlives the temporary that create() returns.
template <class T> OdSmartPtr<T> make() { return OdSmartPtr<T>(T::desc()->create().get()); }

inline OdDgTessElementPtr line3(const OdGePoint3d& a, const OdGePoint3d& b)
{
  OdSmartPtr<OdDgLine3d> l = make<OdDgLine3d>();
  l->setStartPoint(a);
  l->setEndPoint(b);
  return OdDgTessElementPtr(l.get());
}

// Adds the points as they are given and closes nothing: a shape whose last point differs from its
// first stays open, which the sampling tests rely on.
template <class T> OdDgTessElementPtr vertices(const std::vector<OdGePoint3d>& points)
{
  OdSmartPtr<T> e = make<T>();
  for (const OdGePoint3d& p : points)
    e->addVertex(p);
  return OdDgTessElementPtr(e.get());
}

// A circular arc, as both axes get the same radius. Angles are in radians and a negative sweep
// runs clockwise.
inline OdDgTessElementPtr arc3(const OdGePoint3d& centre, double radius, double start, double sweep)
{
  OdSmartPtr<OdDgArc3d> a = make<OdDgArc3d>();
  a->setOrigin(centre);
  a->setPrimaryAxis(radius);
  a->setSecondaryAxis(radius);
  a->setStartAngle(start);
  a->setSweepAngle(sweep);
  return OdDgTessElementPtr(a.get());
}

inline OdDgTessElementPtr ellipse3(const OdGePoint3d& centre, double radius)
{
  OdSmartPtr<OdDgEllipse3d> e = make<OdDgEllipse3d>();
  e->setOrigin(centre);
  e->setPrimaryAxis(radius);
  e->setSecondaryAxis(radius);
  return OdDgTessElementPtr(e.get());
}

// Five points, counter-clockwise seen from +z, with the first repeated at the end. The loop length
// is therefore 4 * size.
inline std::vector<OdGePoint3d> square(double size, double z)
{
  return {OdGePoint3d(0, 0, z), OdGePoint3d(size, 0, z), OdGePoint3d(size, size, z), OdGePoint3d(0, size, z),
          OdGePoint3d(0, 0, z)};
}

// A database to build surfaces and solids in.
class BodyFixture : public ::testing::Test
{
protected:
  // Members are built in this order and destroyed in reverse: the module outlives the services and
  // the database, and the services exist before they create the database.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();

  // A surface (18) or solid (19) record holding the elements per profile
  // and the kind byte after its child count.
  OdSmartPtr<OdDgGraphicsElement> body(OdInt16 type, OdUInt8 kind, OdUInt8 perProfile)
  {
    OdDgElementPtr e = type == 18 ? OdDgElementPtr(make<OdDgSurface>().get()) : OdDgElementPtr(make<OdDgSolid>().get());
    // The record stores the elements per profile less one, so 1 is written as 0. Passing 0 would
    // wrap to 255.
    dgntest::loadRecord(*e, type, 0x1000, 64, {0, 0, 0, 0, static_cast<OdUInt8>(perProfile - 1), kind});
    db->addElement(e.get(), 0);
    return OdSmartPtr<OdDgGraphicsElement>(dynamic_cast<OdDgGraphicsElement*>(e.get()));
  }
  template <class T> OdSmartPtr<T> child(const OdDgElementPtr& owner, OdUInt32 elementClass)
  {
    return dgntest::newChild<T>(owner, elementClass);
  }
  void shapeChild(const OdDgElementPtr& owner, const std::vector<OdGePoint3d>& points)
  {
    dgntest::addShapeChild(owner, points);
  }
  void lineRule(const OdDgElementPtr& owner, const OdGePoint3d& a, const OdGePoint3d& b)
  {
    dgntest::addLineRule(owner, a, b);
  }
  void arcRule(const OdDgElementPtr& owner, double radius, double sweep)
  {
    OdSmartPtr<OdDgArc3d> a = child<OdDgArc3d>(owner, 4);
    a->setPrimaryAxis(radius);
    a->setSecondaryAxis(radius);
    a->setStartAngle(0.0);
    a->setSweepAngle(sweep);
  }
  // A box of side 2 and height 10 above the origin.
  OdSmartPtr<OdDgGraphicsElement> box()
  {
    OdSmartPtr<OdDgGraphicsElement> solid = body(19, 0, 1);
    // The children go in as first profile, second profile, then rules; with one element per
    // profile, the first two shapes are the two ends and the four lines join their corners.
    shapeChild(solid, square(2, 0));
    shapeChild(solid, square(2, 10));
    for (const OdGePoint3d& c : {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, 2, 0), OdGePoint3d(0, 2, 0)})
      lineRule(solid, c, c + OdGeVector3d(0, 0, 10));
    return solid;
  }
  // The unit square x in [2, 3], z in [0, 1] of the XZ plane turned about
  // the z axis by `angle`.
  static std::vector<OdGePoint3d> sectionAt(double angle)
  {
    // A closed loop of five points. At an angle of pi/2 the corner (2, 0, 0) moves to (0, 2, 0)
    // while every z stays as it is.
    std::vector<OdGePoint3d> pts = {OdGePoint3d(2, 0, 0), OdGePoint3d(3, 0, 0), OdGePoint3d(3, 0, 1),
                                    OdGePoint3d(2, 0, 1), OdGePoint3d(2, 0, 0)};
    for (OdGePoint3d& p : pts)
      p.transformBy(OdGeMatrix3d::rotation(angle, OdGeVector3d::kZAxis));
    return pts;
  }
};
} // namespace soltess
