// The plane each kind of element reports to a transform, the thickness it
// keeps in its linkage through a transform and a save, and the line-style
// transform scale a complex element lends its components while they move.
#include "../dgn_testkit/LevelDatabaseFixture.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "geometry/DgArcElements.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgComplexElements.h"
#include "extensions/DgGeometryCacheXAttribute.h"
#include "linkages/DgLineStyleModLinkage.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "linkages/DgValueLinkages.h"
#include "OdGeMatrix3d.h"
#include "OdGeQuaternion.h"
#include "OdGeScale3d.h"
#include "OdGiDgLinetypeModifiers.h"
#include "OdRxObjectImpl.h"

using namespace levelfixture;

namespace
{
const double kPi = 3.14159265358979323846;
// Linkages are added, found and counted under this id throughout the tests below.
const OdUInt16 kThicknessId = 0x56D4;

// A quarter turn about X: the local Z axis (third row) becomes world Y.
OdGeQuaternion quarterAboutX() { return OdGeQuaternion(std::cos(kPi / 4), std::sin(kPi / 4), 0, 0); }

// The thickness the element's linkages hold, read by the linkage class;
// NaN without one.
double linkageThickness(const OdDgElement& e)
{
  // Only the first linkage is read, so tests that care about duplicates check the count
  // separately.
  const std::vector<const OdDgLinkageBytes*> found = e.linkages().linkages(kThicknessId);
  // NaN is near no number, so a missing linkage fails a comparison instead of passing as thickness
  // 0.
  if (found.empty())
    return std::nan("");
  OdDgAttributeLinkagePtr obj = OdDgAttributeLinkage::createFromRawData(found[0]->data(), found[0]->size());
  OdSmartPtr<OdDgThicknessLinkageImpl> read = OdDgThicknessLinkageImpl::cast(obj.get());
  return read.isNull() ? std::nan("") : read->getThickness();
}

// Puts the linkage bytes on the element without calling setThickness. Tests then pass the element
// through its record, where reading takes the thickness from the linkage.
void addThicknessLinkage(OdDgElement& e, double value)
{
  OdSmartPtr<OdDgThicknessLinkageImpl> t = OdDgThicknessLinkageImpl::createObject();
  t->setThickness(value);
  OdDgLinkageBytes data;
  t->getData(data);
  // A failed assertion here ends only this helper, and the calling test runs on.
  ASSERT_EQ(e.addRawLinkage(kThicknessId, data.data(), data.size()), eOk);
}

// A line string that carries a geometry cache of one polyline.
class CachedLineString : public OdDgLineString3d
{
public:
  // Fills one polyline action with the points, holds it in the element's action list and then
  // writes the list. The cell itself does not exist until the test calls
  // buildGeometryCacheElements.
  void giveCache(std::initializer_list<OdGePoint3d> points)
  {
    OdSmartPtr<OdDgPolyline3dGeometryCacheAction> a =
        OdDgPolyline3dGeometryCacheAction::cast(createGeometryCacheAction(1).get());
    for (const OdGePoint3d& p : points)
      a->addVertex(p);
    startGeometryCacheActions(0);
    heldGeometryCacheActions().push_back(OdRxObjectPtr(a.get()));
    writeGeometryCacheActions();
  }
};

// Tests which normal an element reports as its plane, and what a transform then does to its
// thickness and line-style scale. The helpers build elements from points and pass them through
// their record bytes, so a test can tell a value that is merely held in memory from one that is
// stored. Elements from shape3 and line3 are not added to the database here; tests that need an
// element id or a host setting do that themselves.
class TransformPlane : public DatabaseTest
{
protected:
  // Works for an element type whose addVertex takes 3D points. Closed shapes must repeat their
  // first point at the end, as the callers do.
  template <class T> OdSmartPtr<T> shape3(std::initializer_list<OdGePoint3d> points)
  {
    OdSmartPtr<T> s = make<T>();
    for (const OdGePoint3d& p : points)
      s->addVertex(p);
    return s;
  }
  OdSmartPtr<OdDgLineString3d> line3(const OdGePoint3d& a, const OdGePoint3d& b)
  {
    return shape3<OdDgLineString3d>({a, b});
  }
  // The element through a write and a read of its record, as a file keeps
  // it.
  OdDgElementPtr throughRecord(const OdDgElement& e)
  {
    OdDgByteArray bytes;
    e.writeRecord(bytes);
    // The new object has the runtime class of the source, which lets callers downcast the result
    // to the type they wrote.
    OdDgElementPtr back = e.isA()->create();
    OdDgElement* read = OdDgElement::cast(back.get()).get();
    // Callers get a null pointer when the class does not give an element, and check for it before
    // use.
    if (!read)
      return OdDgElementPtr();
    OdDgRecordKey key;
    key.read(bytes.data(), bytes.size(), 0);
    read->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
    return back;
  }
};
} // namespace

TEST_F(TransformPlane, EachKindTellsThePlaneItLiesIn)
{
  // The zero vector is no valid normal, so it can mark the cases that must report no plane.
  const OdGeVector3d none(0, 0, 0);
  struct Case
  {
    const char* what;
    // The element is built inside the loop, so a failure while building it is reported under the
    // name of its case.
    std::function<OdDgElementPtr()> make;
    OdGeVector3d want; // zero: no plane
  };
  const Case cases[] = {
      {"2D line string: the XY plane",
       [&] {
         OdSmartPtr<OdDgLineString2d> l = make<OdDgLineString2d>();
         l->addVertex(OdGePoint2d(0, 0));
         l->addVertex(OdGePoint2d(3, 4));
         return OdDgElementPtr(l);
       },
       OdGeVector3d::kZAxis},
      {"3D shape in the YZ plane, turning about +X",
       [&] {
         // The first edges run along +Y and then +Z, and Y cross Z is +X.
         return OdDgElementPtr(shape3<OdDgShape3d>({OdGePoint3d(5, 0, 0), OdGePoint3d(5, 2, 0), OdGePoint3d(5, 2, 2),
                                                    OdGePoint3d(5, 0, 2), OdGePoint3d(5, 0, 0)}));
       },
       OdGeVector3d::kXAxis},
      {"the same shape the other way round",
       [&] {
         // Here the edges run along +Z first and then +Y, so the cross product and with it the
         // normal turn round to -X.
         return OdDgElementPtr(shape3<OdDgShape3d>({OdGePoint3d(5, 0, 0), OdGePoint3d(5, 0, 2), OdGePoint3d(5, 2, 2),
                                                    OdGePoint3d(5, 2, 0), OdGePoint3d(5, 0, 0)}));
       },
       -OdGeVector3d::kXAxis},
      {"3D line string of three points in a slanted plane: a unit normal",
       [&] {
         // The edges are (10, 0, 10) and (0, 10, 0). Their cross product is (-100, 0, 100), which
         // at unit length is (-1, 0, 1) / sqrt(2).
         return OdDgElementPtr(
             shape3<OdDgLineString3d>({OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 10), OdGePoint3d(10, 10, 10)}));
       },
       OdGeVector3d(-1, 0, 1) / std::sqrt(2.0)},
      {"3D line string of two points: no plane",
       [&] { return OdDgElementPtr(line3(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 1))); }, none},
      {"3D line string on one line: no plane",
       [&] {
         // The edges (1, 1, 1) and (2, 2, 2) are parallel, so their cross product is zero and no
         // normal can be formed.
         return OdDgElementPtr(
             shape3<OdDgLineString3d>({OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 1), OdGePoint3d(3, 3, 3)}));
       },
       none},
      {"3D line string leaving every plane: none",
       [&] {
         // The first three points lie in z = 0 and only the fourth leaves it, so looking at the
         // first three alone would wrongly report a plane.
         return OdDgElementPtr(shape3<OdDgLineString3d>(
             {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(1, 1, 1)}));
       },
       none},
      {"3D arc turned about X",
       [&] {
         OdSmartPtr<OdDgArc3d> a = make<OdDgArc3d>();
         a->setPrimaryAxis(2);
         a->setSecondaryAxis(1);
         // The wanted normal follows from this rotation alone; the axis lengths and the sweep have
         // no part in it.
         a->setRotation(quarterAboutX());
         a->setSweepAngle(kPi);
         return OdDgElementPtr(a);
       },
       OdGeVector3d::kYAxis},
      {"3D ellipse turned about X",
       [&] {
         OdSmartPtr<OdDgEllipse3d> e = make<OdDgEllipse3d>();
         e->setPrimaryAxis(2);
         e->setSecondaryAxis(1);
         e->setRotation(quarterAboutX());
         return OdDgElementPtr(e);
       },
       OdGeVector3d::kYAxis},
      {"cone: the plane of its end circles",
       [&] {
         OdSmartPtr<OdDgCone> c = make<OdDgCone>();
         c->setCenter1(OdGePoint3d(0, 0, 0));
         // The axis between the two centres also runs along Y, so the centres and the rotation
         // agree on the normal.
         c->setCenter2(OdGePoint3d(0, 5, 0));
         c->setRadius1(1);
         c->setRadius2(1);
         c->setRotation(quarterAboutX());
         return OdDgElementPtr(c);
       },
       OdGeVector3d::kYAxis},
      {"3D text: the Z axis of its rotation",
       [&] {
         OdSmartPtr<OdDgText3d> t = make<OdDgText3d>();
         t->setRotation(quarterAboutX());
         return OdDgElementPtr(t);
       },
       OdGeVector3d::kYAxis},
      {"3D text node: the Z axis of its rotation",
       [&] {
         OdSmartPtr<OdDgTextNode3d> t = make<OdDgTextNode3d>();
         t->setRotation(quarterAboutX());
         return OdDgElementPtr(t);
       },
       OdGeVector3d::kYAxis},
      {"3D complex shape of members in the plane z = 3",
       [&] {
         OdSmartPtr<OdDgComplexShape> c = make<OdDgComplexShape>();
         c->set3dFlag(true);
         // Each member has two points and so no plane of its own. The plane appears only when the
         // points of all three are taken together: (4, 0, 0) cross (0, 4, 0) points to +Z.
         c->add(line3(OdGePoint3d(0, 0, 3), OdGePoint3d(4, 0, 3)).get());
         c->add(line3(OdGePoint3d(4, 0, 3), OdGePoint3d(4, 4, 3)).get());
         c->add(line3(OdGePoint3d(4, 4, 3), OdGePoint3d(0, 0, 3)).get());
         return OdDgElementPtr(c);
       },
       OdGeVector3d::kZAxis},
      {"3D complex string leaving the plane: none",
       [&] {
         OdSmartPtr<OdDgComplexString> c = make<OdDgComplexString>();
         c->set3dFlag(true);
         c->add(line3(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0)).get());
         c->add(line3(OdGePoint3d(4, 0, 0), OdGePoint3d(4, 4, 0)).get());
         // The first two members span z = 0 and this one climbs from it to z = 4, so the string as
         // a whole has no plane.
         c->add(line3(OdGePoint3d(4, 4, 0), OdGePoint3d(4, 4, 4)).get());
         return OdDgElementPtr(c);
       },
       none},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgElementPtr e = c.make();
    ASSERT_FALSE(e.isNull());
    // No wanted normal has a component of 7, so a call that returns true without setting the
    // normal fails the checks below.
    OdGeVector3d n(7, 7, 7);
    const bool found = e->getTransformPlaneNormal(n);
    if (c.want.isZeroLength())
    {
      EXPECT_FALSE(found);
      continue;
    }
    // The sign counts in these comparisons: a normal pointing the opposite way fails.
    ASSERT_TRUE(found);
    EXPECT_NEAR(n.x, c.want.x, 1e-9);
    EXPECT_NEAR(n.y, c.want.y, 1e-9);
    EXPECT_NEAR(n.z, c.want.z, 1e-9);
  }
}

TEST_F(TransformPlane, A3dCellTakesThePlaneOfItsMembers)
{
  OdSmartPtr<OdDgCellHeader3d> cell = add<OdDgCellHeader3d>();
  // The only member is a triangle in the plane y = 1, away from the origin, so the normal must
  // come from its directions and not from its position.
  cell->add(shape3<OdDgShape3d>({OdGePoint3d(0, 1, 0), OdGePoint3d(0, 1, 2), OdGePoint3d(2, 1, 2),
                                 OdGePoint3d(0, 1, 0)})
                .get());
  OdGeVector3d n;
  ASSERT_TRUE(cell->getTransformPlaneNormal(n));
  // Either direction along Y is accepted for a cell.
  EXPECT_NEAR(std::fabs(n.y), 1.0, 1e-9);
  EXPECT_NEAR(n.x, 0.0, 1e-9);
  EXPECT_NEAR(n.z, 0.0, 1e-9);
}

// The shape stands in the XZ plane: a stretch of Y by 3 deepens its
// extrusion three times while its outline keeps its size.
TEST_F(TransformPlane, AThickPlanarShapeTakesTheStretchOfItsNormal)
{
  // The thickness follows the factor along Y, the normal: 2 * 3 = 6 and 2 * 0.5 = 1. In the second
  // case the plane's own stretch of 4 would give 8, so mixing up the two shows.
  const struct
  {
    const char* what;
    OdGeScale3d scale;
    double thickness; // from 2
  } cases[] = {
      {"the normal stretches", OdGeScale3d(1, 3, 1), 6},
      {"the plane stretches, the normal shrinks", OdGeScale3d(4, 0.5, 4), 1},
      {"uniform", OdGeScale3d(2, 2, 2), 4},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgShape3d> s = shape3<OdDgShape3d>(
        {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 0, 1), OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0)});
    db->addElement(s.get(), 0);
    addThicknessLinkage(*s, 2.0);
    // Read as a file gives it: the thickness comes from the linkage.
    OdDgElementPtr e = throughRecord(*s);
    ASSERT_FALSE(e.isNull());
    // The starting value is asserted because the wanted results are worked out from 2; without it
    // a failure to read the linkage would look like a wrong transform.
    ASSERT_NEAR(e->getThickness(), 2.0, 1e-12);
    e->setOpenMode(kDgForWrite);
    ASSERT_EQ(e->transformBy(OdGeMatrix3d::scaling(c.scale)), eOk);
    EXPECT_NEAR(e->getThickness(), c.thickness, 1e-9);
    // The value held by the element and the one in its linkage must agree right after the
    // transform, before anything is written.
    EXPECT_NEAR(linkageThickness(*e), c.thickness, 1e-9);
    // And the file keeps it.
    OdDgElementPtr back = throughRecord(*e);
    ASSERT_FALSE(back.isNull());
    EXPECT_NEAR(back->getThickness(), c.thickness, 1e-9);
    // Writing replaces the linkage in place; a second one beside the old would leave two
    // thicknesses in the record.
    EXPECT_EQ(back->linkages().count(kThicknessId), 1u);
  }
}

TEST_F(TransformPlane, TheThicknessIsStoredInItsLinkageOnlyWhenItChanged)
{
  OdSmartPtr<OdDgLineString2d> l = make<OdDgLineString2d>();
  l->addVertex(OdGePoint2d(0, 0));
  l->addVertex(OdGePoint2d(1, 0));
  addThicknessLinkage(*l, 2.5);
  OdDgByteArray first;
  // These bytes are the reference for the check that an untouched element is written back exactly
  // as it was read.
  l->writeRecord(first);

  OdDgElementPtr read = throughRecord(*l);
  ASSERT_FALSE(read.isNull());
  EXPECT_NEAR(read->getThickness(), 2.5, 1e-12);
  // Unchanged, the record goes back byte for byte.
  OdDgByteArray again;
  read->writeRecord(again);
  EXPECT_EQ(again, first);

  // A thickness of 0 or 1e-11 removes the linkage, while 1e-9 keeps it, so the limit lies between
  // those two. The sign does not matter for this: -4 is stored as it is.
  const struct
  {
    const char* what;
    double set;
    std::size_t linkages; // after a write and a read
    double read;
  } cases[] = {
      {"a new value", -4.0, 1, -4.0},
      {"none", 0.0, 0, 0.0},
      {"below what counts", 1e-11, 0, 0.0},
      {"just above it", 1e-9, 1, 1e-9},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Each case starts from a new copy that still has the 2.5 linkage, so no case sees the changes
    // of the one before.
    OdDgElementPtr e = throughRecord(*l);
    e->setOpenMode(kDgForWrite);
    e->setThickness(c.set);
    OdDgElementPtr back = throughRecord(*e);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back->linkages().count(kThicknessId), c.linkages);
    // The comparison is exact, so even 1e-9 has to survive the write and the read without
    // rounding.
    EXPECT_EQ(back->getThickness(), c.read);
    // The other linkages and the fixed part stay.
    EXPECT_EQ(static_cast<const OdDgLineString2d*>(back.get())->getVerticesCount(), 2u);
  }

  // An element that never had one gets one when it is given a thickness.
  OdSmartPtr<OdDgLineString2d> plain = make<OdDgLineString2d>();
  // This line has no thickness linkage to update, so writing it has to create one from the value
  // set on the element.
  plain->addVertex(OdGePoint2d(0, 0));
  plain->addVertex(OdGePoint2d(1, 0));
  plain->setThickness(3.0, false);
  OdDgElementPtr back = throughRecord(*plain);
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->getThickness(), 3.0);
  EXPECT_NEAR(linkageThickness(*back), 3.0, 1e-12);
}

// With the host's switch on, a transform multiplies the line-style scale
// by the scale and the line-style transform scale: each member shows the
// value of the chain, which it had for the time of the transform only.
TEST_F(TransformPlane, ComplexElementsLendTheirTransformScaleToTheirMembers)
{
  // Without this switch a transform leaves the line-style scale alone, and the scales set below
  // would have no effect on it.
  services->setScaleLineStylesWithElement(true);
  const struct
  {
    const char* what;
    // Each builder puts the parent into the database before it adds the member, which is how the
    // member comes to have the id the test needs later.
    std::function<OdDgElementPtr(OdDgGraphicsElement& member)> parent;
  } cases[] = {
      {"complex string",
       [&](OdDgGraphicsElement& member) {
         OdSmartPtr<OdDgComplexString> c = make<OdDgComplexString>();
         c->set3dFlag(true);
         db->addElement(c.get(), 0);
         c->add(&member);
         return OdDgElementPtr(c);
       }},
      {"cell",
       [&](OdDgGraphicsElement& member) {
         OdSmartPtr<OdDgCellHeader3d> c = add<OdDgCellHeader3d>();
         c->add(&member);
         return OdDgElementPtr(c);
       }},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgLineString3d> member = line3(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0));
    // The member's own 5 must be out of use during the transform, where the parent's 3 takes its
    // place, and back afterwards. Had it been used, the style scale would be 2 * 5 = 10 instead of
    // 6.
    member->setScaleValue(5.0);
    OdDgElementPtr parent = c.parent(*member);
    parent->setScaleValue(3.0);
    const OdDgElementId memberId = member->elementId();
    ASSERT_FALSE(memberId.isNull());
    // The test gives up its own pointer and fetches the member again by id, so the checks look at
    // the object the database holds.
    member.release();
    ASSERT_EQ(parent->transformBy(OdGeMatrix3d::scaling(2.0)), eOk);
    OdDgElementPtr moved = memberId.openObject();
    ASSERT_FALSE(moved.isNull());
    EXPECT_NEAR(moved->getLineStyleScale(), 2.0 * 3.0, 1e-9);
    EXPECT_EQ(moved->getScaleValue(), 5.0);
    EXPECT_EQ(parent->getScaleValue(), 3.0);
    EXPECT_NEAR(parent->getLineStyleScale(), 2.0 * 3.0, 1e-9);
  }
}

// The cell an element's geometry cache built moves with the element, with
// the element's line-style transform scale for the time of the move.
TEST_F(TransformPlane, TheGeometryCacheCellMovesWithTheElementItIsLent)
{
  // The style scale of the cell is checked below, and it changes in a transform only with this
  // switch on.
  services->setScaleLineStylesWithElement(true);
  OdSmartPtr<CachedLineString> e = OdRxObjectImpl<CachedLineString>::createObject();
  db->addElement(e.get(), 0);
  e->addVertex(OdGePoint3d(0, 0, 0));
  e->addVertex(OdGePoint3d(1, 0, 0));
  // The cached polyline is 4 long while the element's own line is 1 long, so an extent of 4 proves
  // that the cell was built from the cache.
  e->giveCache({OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0)});
  e->buildGeometryCacheElements(e.get());
  OdDgElementPtr cell = e->getGeometryCacheCell();
  ASSERT_FALSE(cell.isNull());
  OdGeExtents3d before;
  ASSERT_EQ(cell->getGeomExtents(before), eOk);
  ASSERT_NEAR(before.maxPoint().x - before.minPoint().x, 4.0, 1e-9);
  // Cell and element get different values on purpose: the move must use the element's 4, giving 2
  // * 4 = 8, where the cell's own 7 would give 14.
  cell->setScaleValue(7.0);
  e->setScaleValue(4.0);

  e->setOpenMode(kDgForWrite);
  // The scaling applies first and the translation after it, so y = 0 ends at 10. The other order
  // would give 20.
  ASSERT_EQ(e->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 10, 0)) * OdGeMatrix3d::scaling(2.0)), eOk);
  // It must be the same cell object, moved with the element, and not a new one built after the
  // move.
  ASSERT_EQ(e->getGeometryCacheCell().get(), cell.get());
  OdGeExtents3d after;
  ASSERT_EQ(cell->getGeomExtents(after), eOk);
  EXPECT_NEAR(after.maxPoint().x - after.minPoint().x, 8.0, 1e-9);
  EXPECT_NEAR(after.minPoint().y, 10.0, 1e-9);
  EXPECT_NEAR(cell->getLineStyleScale(), 2.0 * 4.0, 1e-9);
  EXPECT_EQ(cell->getScaleValue(), 7.0);

  // A unit scale reaches the cell's values as well as the element's.
  cell->setThickness(1.0);
  // The qualified name runs the base class version directly, past an override in a derived class.
  // The cell's thickness goes from 1 to 3.
  ASSERT_EQ(e->OdDgElement::applyUnitScale(3.0), eOk);
  EXPECT_NEAR(cell->getThickness(), 3.0, 1e-12);
}

TEST_F(TransformPlane, ATransformedCopyMovesWithTheTransformScaleOfItsSource)
{
  services->setScaleLineStylesWithElement(true);
  OdSmartPtr<OdDgLineString2d> l = add<OdDgLineString2d>();
  l->addVertex(OdGePoint2d(0, 0));
  l->addVertex(OdGePoint2d(1, 0));
  l->setScaleValue(3.0);
  OdDgElementPtr copy;
  // The copy's style scale is 1 * 2 * 3 = 6. The factor 3 is lent for the move only, so the copy
  // ends with a transform scale of 1 while the source keeps its 3.
  ASSERT_EQ(l->getTransformedCopy(OdGeMatrix3d::scaling(2.0), copy), eOk);
  ASSERT_FALSE(copy.isNull());
  EXPECT_NEAR(copy->getLineStyleScale(), 6.0, 1e-9);
  EXPECT_EQ(copy->getScaleValue(), 1.0);
  EXPECT_EQ(l->getScaleValue(), 3.0);
  // The source itself has not moved, so its style scale is still 1.
  EXPECT_EQ(l->getLineStyleScale(), 1.0);
}

// The line-style transform scale is its own value: the units scale kept
// for elements outside a database does not reach the line style.
TEST_F(TransformPlane, TheUnitsScaleOfAnElementIsNoLineStyleTransformScale)
{
  services->setScaleLineStylesWithElement(true);
  OdSmartPtr<OdDgLineString2d> l = make<OdDgLineString2d>();
  l->addVertex(OdGePoint2d(0, 0));
  l->addVertex(OdGePoint2d(1, 0));
  // The line is given the database without being added to it, so the host's switch can apply while
  // the units scale stays its own value.
  l->setDatabase(db.get());
  // If this factor leaked into the line style, the scale would come out as 20000 and not as 2.
  l->setScaleFactor(10000.0);
  l->setOpenMode(kDgForWrite);
  ASSERT_EQ(l->transformBy(OdGeMatrix3d::scaling(2.0)), eOk);
  EXPECT_NEAR(l->getLineStyleScale(), 2.0, 1e-9);
  EXPECT_EQ(l->getScaleFactor(), 10000.0);
}

TEST_F(TransformPlane, AUnitScaleReachesTheValuesBesideTheGeometry)
{
  OdSmartPtr<OdDgLineString2d> l = add<OdDgLineString2d>();
  l->addVertex(OdGePoint2d(0, 0));
  l->addVertex(OdGePoint2d(1, 0));
  l->setThickness(2.0, false);
  // The scale of 0.5 takes the thickness from 2 to 1 and the units factor from 1 to 0.5.
  ASSERT_EQ(l->OdDgElement::applyUnitScale(0.5), eOk);
  EXPECT_NEAR(l->getThickness(), 1.0, 1e-12);
  EXPECT_NEAR(l->getUnitsFactor(), 0.5, 1e-12);
  // Zero and NaN are refused, and the thickness check that follows makes sure a refused call has
  // changed nothing.
  EXPECT_EQ(l->OdDgElement::applyUnitScale(0.0), eInvalidInput);
  EXPECT_EQ(l->OdDgElement::applyUnitScale(std::nan("")), eInvalidInput);
  EXPECT_NEAR(l->getThickness(), 1.0, 1e-12);
}

// Elements of the test drawings given a thickness, moved, stretched and
// saved, come back with the thickness the transform gave them; a thickness
// linkage of a form that reads as none goes back as it was read.
TEST_F(TransformPlane, ThickElementsOfTheDrawingsKeepTheirNewThicknessThroughASave)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data";
  // The scaling is the same in all directions, so the factor for the thickness is 3 whatever plane
  // an element lies in.
  const OdGeMatrix3d xform = OdGeMatrix3d::translation(OdGeVector3d(10, 20, 0)) * OdGeMatrix3d::scaling(3.0);
  int thick = 0, keptAsRead = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr source = services->createDatabase();
    try
    {
      source->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      // A drawing that cannot be read is passed over, and the others still count.
      continue;
    }
    // Elements of a model (no components: their parents move them), and
    // every element whose thickness linkage reads as none.
    std::vector<OdDgElementPtr> found;
    source->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull() || !e->displayHeader().hasDisplayBlock() || e->isComplex())
        return;
      // The element has a thickness linkage and yet reports 0: the linkage is there in a form that
      // gives no value.
      const bool unreadable = e->hasLinkage(kThicknessId) && e->getThickness() == 0.0;
      const bool component = (e->displayHeader().flags & 0x4000) != 0;
      // The limit of 40 holds back only further thick elements. Those with an unreadable linkage
      // are taken however long the list already is.
      if (unreadable || (!component && e->isThicknessKind() && found.size() < 40))
        found.push_back(e);
    });
    std::vector<std::pair<OdUInt64, double>> expected;
    std::vector<std::pair<OdUInt64, OdDgLinkageBytes>> asRead;
    for (std::size_t i = 0; i < found.size(); ++i)
    {
      const OdDgElementPtr& e = found[i];
      const bool unreadable = e->hasLinkage(kThicknessId) && e->getThickness() == 0.0;
      // Opening for write comes before both setThickness and transformBy.
      e->setOpenMode(kDgForWrite);
      // The linkage bytes are copied before the transform. These elements get no new thickness,
      // since setting one would replace the very linkage that has to stay.
      if (unreadable)
        asRead.emplace_back(e->elementId().getHandle(), *e->linkages().linkages(kThicknessId).front());
      else
        e->setThickness(0.25 * static_cast<double>(i + 1));
      // The thickness set above grows with the index, so neighbours never share a value: the
      // fourth element gets 0.25 * 4 = 1 and must have 3 after the transform.
      const double before = e->getThickness();
      if (e->transformBy(xform) != eOk)
      {
        // An element that refuses the transform is left out of the comparison, so the entry just
        // added for it has to go again.
        if (unreadable)
          asRead.pop_back();
        continue;
      }
      if (unreadable)
        continue;
      // A uniform scale by 3 deepens every extrusion three times.
      EXPECT_NEAR(e->getThickness(), 3.0 * before, 1e-12) << "type " << e->getElementType();
      expected.emplace_back(e->elementId().getHandle(), e->getThickness());
    }
    // Nothing in this drawing can be checked, so it is not written at all.
    if (expected.empty() && asRead.empty())
      continue;
    thick += static_cast<int>(expected.size());
    keptAsRead += static_cast<int>(asRead.size());
    // The process id keeps test runs at the same time from writing to one file.
    const std::string out = "/tmp/vt_dgn_thickness_" + std::to_string(getpid()) + ".dgn";
    source->writeFile(OdString(out.c_str()));
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(out.c_str()));
    // The file is removed before the checks, because a failing assertion leaves the test at once
    // and would leave the file behind.
    std::remove(out.c_str());
    for (const auto& h : expected)
    {
      // The second database has its own objects, so elements are matched by handle and not by
      // pointer.
      OdDgElementPtr e = back->getElementId(h.first).openObject();
      ASSERT_FALSE(e.isNull()) << "handle " << h.first;
      EXPECT_NEAR(e->getThickness(), h.second, 1e-12) << "handle " << h.first;
      EXPECT_NEAR(linkageThickness(*e), h.second, 1e-12) << "handle " << h.first;
      EXPECT_EQ(e->linkages().count(kThicknessId), 1u) << "handle " << h.first;
    }
    for (const auto& h : asRead)
    {
      OdDgElementPtr e = back->getElementId(h.first).openObject();
      ASSERT_FALSE(e.isNull()) << "handle " << h.first;
      // The count is asserted before front() is used, which must not be called on an empty list.
      ASSERT_EQ(e->linkages().count(kThicknessId), 1u) << "handle " << h.first;
      OdDgLinkageBytes kept = *e->linkages().linkages(kThicknessId).front();
      OdDgLinkageBytes want = h.second;
      // The changed flag of the header is the writer's to clear.
      kept[1] &= 0xDF;
      // The mask clears bit 0x20 and is applied to both sides, so the other seven bits of this
      // byte are still compared.
      want[1] &= 0xDF;
      EXPECT_EQ(kept, want) << "handle " << h.first;
    }
  }
  // The test reports itself as skipped when no drawing gave a thick element, even if linkages kept
  // as read were compared on the way.
  if (thick == 0)
    GTEST_SKIP() << "no element of the test drawings takes a thickness";
  // Both counts go into the test report, where a drop in what the drawings cover can be seen.
  RecordProperty("thick", thick);
  RecordProperty("keptAsRead", keptAsRead);
}
