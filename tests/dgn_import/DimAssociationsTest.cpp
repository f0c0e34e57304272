// The association step: DGN elements imported by their importers (or, for
// the cases the importers do not make, drawing entities made by hand with
// their import records), drawing dimensions made by hand, and the DGN
// associations of their points turned into DIMASSOC objects.
#include "CurvesFixtures.h"

#include <cmath>
#include <initializer_list>

#include "OdDbDictionary.h"
#include "OdDbDimAssoc.h"
#include "curves/DgnCurveImporters.h"
#include "dimensions/DgnDimAssociations.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "polylines/DgnComplexChainImport.h"
#include "registry/DgnCreatedObjects.h"
#include "text/DgTextElements.h"

using namespace curvestest;
using namespace TD_DGN_IMPORT;

namespace
{
typedef OdSmartPtr<OdDgGraphicsElement> GraphicsPtr;

// Compares by distance, not coordinate by coordinate; the limit itself still counts as near.
bool near(const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-9) { return a.distanceTo(b) <= tol; }

// A cubic spline of one span through the four control points, its
// parameter running from 0 to `end`.
OdDbSplinePtr cubicSpline(std::initializer_list<OdGePoint3d> controlPoints, double end)
{
  OdDbSplinePtr s = OdDbSpline::createObject();
  OdGePoint3dArray points;
  for (const OdGePoint3d& p : controlPoints)
    points.append(p);
  OdGeDoubleArray knots;
  // Degree 3 with four control points takes 4 + 3 + 1 = 8 knots. Four equal knots at each end make
  // the curve start at its first control point and finish at its last.
  for (double k : {0.0, 0.0, 0.0, 0.0, end, end, end, end})
    knots.append(k);
  s->setNurbsData(3, false, false, false, points, knots, OdGeDoubleArray());
  return s;
}

// The point lies at numerator / divisor of the way along the segment that starts at `vertex`. A
// null element is replaced by the handle 0x6FFF; the other builders read their element's id and
// need a real one.
OdDgAssocPointRootPtr linear(const OdDgElement* e, OdUInt16 vertex, OdUInt16 numerator, OdUInt16 divisor)
{
  OdSmartPtr<OdDgLinearAssociation> a = OdDgLinearAssociation::createObject();
  a->setElementId(e ? e->elementId().getHandle() : 0x6FFF);
  a->setVertexIndex(vertex);
  a->setNumerator(numerator);
  a->setDivisor(divisor);
  return OdDgAssocPointRootPtr(a.get());
}

// Keys 1, 2 and 3 ask for centre, start and end, and the angle then plays no part; the tests use 0
// and 9 for a point given by its angle. The angle is the arc's own, not one measured from its
// start: a half circle from -pi/2 to pi/2 has its middle at angle 0.
OdDgAssocPointRootPtr arcAt(const OdDgElement* e, OdUInt32 key, double angle = 0.0)
{
  OdSmartPtr<OdDgArcAssociation> a = OdDgArcAssociation::createObject();
  a->setElementId(e->elementId().getHandle());
  a->setKeyPoint(key);
  a->setAngle(angle);
  return OdDgAssocPointRootPtr(a.get());
}

// The parameter is a fraction of the whole curve from 0 to 1, whatever the knots of the spline
// made from it: 0.5 on a spline running from 0 to 2 means parameter 1.
OdDgAssocPointRootPtr bspline(const OdDgElement* e, double parameter)
{
  OdSmartPtr<OdDgBSplineCurveAssociation> a = OdDgBSplineCurveAssociation::createObject();
  a->setElementId(e->elementId().getHandle());
  a->setParameter(parameter);
  return OdDgAssocPointRootPtr(a.get());
}

// The option matters for texts, where 0 gives the insertion point and 1 gives nothing; a block
// reference gives its position with option 3 too.
OdDgAssocPointRootPtr origin(const OdDgElement* e, OdUInt32 option)
{
  OdSmartPtr<OdDgOriginAssociation> a = OdDgOriginAssociation::createObject();
  a->setElementId(e->elementId().getHandle());
  a->setOption(option);
  return OdDgAssocPointRootPtr(a.get());
}

// Segments count from 0 within each element, so segment 2 of a line string starts at its vertex 2.
// The first element becomes the main entity of the reference, the second its intersecting entity.
OdDgAssocPointRootPtr crossing(const OdDgElement* first, OdUInt16 s1, const OdDgElement* second, OdUInt16 s2)
{
  OdSmartPtr<OdDgIntersect2Association> a = OdDgIntersect2Association::createObject();
  a->setElementId(first->elementId().getHandle());
  a->setSecondElementId(second->elementId().getHandle());
  a->setSegment1(s1);
  a->setSegment2(s2);
  return OdDgAssocPointRootPtr(a.get());
}

// Serves as a kind of association that gets no reference, to show what a driver does when no point
// yields anything.
OdDgAssocPointRootPtr multiline(const OdDgElement* e)
{
  OdSmartPtr<OdDgMultilineAssociation> a = OdDgMultilineAssociation::createObject();
  a->setElementId(e->elementId().getHandle());
  return OdDgAssocPointRootPtr(a.get());
}

// The line belongs to no model yet; it is meant as a member of a complex string, which is added
// and imported as a whole.
GraphicsPtr line2(double x0, double y0, double x1, double y1)
{
  OdSmartPtr<OdDgLine2d> l = OdDgLine2d::createObject();
  l->setStartPoint(OdGePoint2d(x0, y0));
  l->setEndPoint(OdGePoint2d(x1, y1));
  return GraphicsPtr(l.get());
}

// Supplies both sides of an association: DGN elements with their import records, and drawing
// dimensions. A test either gives one point to one handler through call(), or runs a driver or the
// whole step and reads the result back from the dimension with assocOf() and refOf(). The handlers
// find the drawing entity through the import record of the element the association names, so an
// element needs an importer or record() before it can give a reference.
class DimAssociations : public ImportFixture
{
protected:
  // Running the importer leaves the path record under the line's element id, where idOf() and the
  // handlers look for it.
  OdSmartPtr<OdDgLine2d> importedLine(double x0, double y0, double x1, double y1)
  {
    OdSmartPtr<OdDgLine2d> l = add(OdDgLine2d::createObject());
    l->setStartPoint(OdGePoint2d(x0, y0));
    l->setEndPoint(OdGePoint2d(x1, y1));
    line2dImporter()->convertElement(l, owner);
    return l;
  }
  // Equal axes make the arc circular. Start and sweep are in radians, and the sweep is an extent,
  // not an end angle.
  OdSmartPtr<OdDgArc2d> importedArc(const OdGePoint2d& centre, double radius, double start, double sweep)
  {
    OdSmartPtr<OdDgArc2d> a = add(OdDgArc2d::createObject());
    a->setOrigin(centre);
    a->setPrimaryAxis(radius);
    a->setSecondaryAxis(radius);
    a->setStartAngle(start);
    a->setSweepAngle(sweep);
    arc2dImporter()->convertElement(a, owner);
    return a;
  }
  // An ellipse with equal axes, which the importer turns into a circle entity; the circle test
  // checks this before it relies on it.
  OdSmartPtr<OdDgEllipse2d> importedCircle(const OdGePoint2d& centre, double radius)
  {
    OdSmartPtr<OdDgEllipse2d> e = add(OdDgEllipse2d::createObject());
    e->setOrigin(centre);
    e->setPrimaryAxis(radius);
    e->setSecondaryAxis(radius);
    ellipse2dImporter()->convertElement(e, owner);
    return e;
  }
  // A drawing entity made by hand, recorded for a DGN element the way
  // the importers record what they made.
  void record(const OdDgElement* element, const OdDbObjectIdArray& ids, bool whole = true, OdUInt32 first = 0,
              OdUInt32 last = 0)
  {
    // The ids run from the outermost block reference down to the entity. `whole` set to false says
    // the element is only a stretch of a longer polyline, from vertex `first` to vertex `last`;
    // the defaults describe an entity made from this element alone.
    OdDgnImportPathData r;
    r.objectIds = ids;
    r.wholeElement = whole;
    r.firstVertex = first;
    r.lastVertex = last;
    // A second record for the same element takes the place of the first; the merged B-spline test
    // uses this to turn its curve into a polyline of its own.
    importer.setImportedPath(element->elementId(), r);
  }
  // Without a block the entity goes to `owner`, the same block the importers are given. An entity
  // has to be appended before its id can stand in a path.
  OdDbObjectId append(OdDbEntity* entity, OdDbBlockTableRecord* block = nullptr)
  {
    return (block ? block : owner.get())->appendOdDbEntity(entity);
  }
  // Vertices zigzag between y = 0 and y = 1 so that neighbours are easy to tell apart: vertex 2 is
  // (2, 0), vertex 5 is (5, 1), and the middle of segment 2 is (2.5, 0.5).
  OdDbPolylinePtr polyline(unsigned count)
  {
    OdDbPolylinePtr p = OdDbPolyline::createObject();
    for (unsigned i = 0; i < count; ++i)
      p->addVertexAt(i, OdGePoint2d(i, i % 2));
    append(p);
    return p;
  }
  // The element is added but not imported. It has no path record until record() gives it one,
  // which also makes it an example of an element the import skipped.
  template <class T> OdSmartPtr<T> element()
  {
    return add(T::createObject());
  }
  // One handler call on a fresh association: the reference stored under 0.
  OdDbOsnapPointRefPtr call(DimAssocPointRefHandler handler, const OdDgAssocPointRootPtr& a,
                            const OdGePoint3d& dimPoint = OdGePoint3d())
  {
    // Both outputs are renewed for each call and kept in the fixture, so a test can look at the
    // reactors after the reference. The association itself is in no database here.
    reactors.clear();
    assoc = OdDbDimAssoc::createObject();
    // A handler that declines must leave no trace. This is checked for each refusal tested through
    // call(): no point bit set, no reactor collected, and a null reference returned.
    if (!handler(assoc.get(), a.get(), 0, dgn.get(), dimPoint, reactors))
    {
      EXPECT_EQ(assoc->assocFlag(), 0);
      EXPECT_TRUE(reactors.empty());
      return OdDbOsnapPointRefPtr();
    }
    return OdDbOsnapPointRef::cast(assoc->pointRef(0).get());
  }
  // Gives the entity at the end of the path, not a block reference on the way to it, and a null id
  // for an element without a record.
  OdDbObjectId idOf(const OdDgElement* element) const
  {
    OdDgnImportPathData r;
    if (!importer.getImportedPath(element->elementId(), r) || r.objectIds.empty())
      return OdDbObjectId();
    return r.objectIds.last();
  }
  // Returns only the id, so the dimension is closed again when the local pointer goes and a test
  // can open it for writing.
  OdDbObjectId rotatedDimension(const OdGePoint3d& x1, const OdGePoint3d& x2)
  {
    OdDbRotatedDimensionPtr d = OdDbRotatedDimension::createObject();
    d->setXLine1Point(x1);
    d->setXLine2Point(x2);
    return append(d);
  }
  // Puts DGN points under their DGN numbers; points left out are null. These need not be the
  // numbers in the finished association: for a radial dimension, slot 0 feeds both reference 0 and
  // reference 1.
  static DimAssocSlots slots(OdDgAssocPointRootPtr a, OdDgAssocPointRootPtr b = OdDgAssocPointRootPtr(),
                             OdDgAssocPointRootPtr c = OdDgAssocPointRootPtr())
  {
    DimAssocSlots s;
    s[0] = a;
    s[1] = b;
    s[2] = c;
    return s;
  }
  // Goes from the dimension to its association; the result is null when it has none. The dimension
  // itself must exist and not be erased, or opening it throws.
  OdDbDimAssocPtr assocOf(const OdDbObjectId& dimension) const
  {
    OdDbObjectPtr d = dimension.safeOpenObject();
    return OdDbDimAssoc::cast(OdDbDimAssoc::dimAssocOf(d.get()).openObject().get());
  }
  // Null both when the dimension has no association and when the association has no such
  // reference, so a test can assert on it without opening anything first.
  OdDbOsnapPointRefPtr refOf(const OdDbObjectId& dimension, int index) const
  {
    OdDbDimAssocPtr a = assocOf(dimension);
    return a.isNull() ? OdDbOsnapPointRefPtr() : OdDbOsnapPointRef::cast(a->pointRef(index).get());
  }
  // Counts instead of stopping at the first match, so an association entered twice gives 2 and
  // fails a comparison with 1.
  static unsigned reactorCount(const OdDbObjectId& object, const OdDbObjectId& reactor)
  {
    unsigned n = 0;
    const OdDbObjectIdArray ids = object.safeOpenObject()->getPersistentReactors();
    for (unsigned i = 0; i < ids.size(); ++i)
      n += ids[i] == reactor;
    return n;
  }
  OdDbDimAssocPtr assoc;
  DimAssocReactors reactors;
};

// ---- fractions along lines and polylines

TEST_F(DimAssociations, LinearFractionsChooseTheSnapModeAndThePointOnTheLine)
{
  OdSmartPtr<OdDgLine2d> line = importedLine(0, 0, 12, 0);
  // On a line of length 12, 1/3 falls at x = 4. A fraction of 0 is the start whatever the divisor,
  // and 4/4 is the end. The fraction is not clamped: 3/2 lies past the end, at x = 18, and is
  // still a nearest point.
  const struct
  {
    OdUInt16 numerator, divisor;
    OdDbPointRef::OsnapType mode;
    double x;
  } cases[] = {{1, 2, OdDbPointRef::kOsModeMid, 6},    {0, 7, OdDbPointRef::kOsModeStart, 0},
               {4, 4, OdDbPointRef::kOsModeEnd, 12},   {1, 3, OdDbPointRef::kOsModeNear, 4},
               {3, 2, OdDbPointRef::kOsModeNear, 18}};
  for (const auto& c : cases)
  {
    // Puts the fraction into one number for the failure message: 1/2 shows as 102, 3/2 as 302.
    SCOPED_TRACE(c.numerator * 100 + c.divisor);
    OdDbOsnapPointRefPtr r = call(&setLinearAssocPointRef, linear(line, 0, c.numerator, c.divisor));
    ASSERT_FALSE(r.isNull());
    EXPECT_EQ(r->osnapType(), c.mode);
    EXPECT_DOUBLE_EQ(r->nearPointParam(), double(c.numerator) / c.divisor);
    // The point the fraction names (the start only at fraction 0).
    EXPECT_TRUE(near(r->point(), OdGePoint3d(c.x, 0, 0)));
    ASSERT_EQ(r->mainEntity().objectIds().size(), 1u);
    EXPECT_EQ(r->mainEntity().objectIds()[0], idOf(line));
    // A line has no numbered segments, so the reference names vertex 0; the polylines below name
    // an edge instead.
    EXPECT_EQ(r->mainEntity().subentId(), OdDbSubentId(OdDb::kVertexSubentType, 0));
    ASSERT_EQ(reactors.size(), 1u);
    EXPECT_EQ(reactors[0]->objectId(), idOf(line));
  }
  // The midpoint test is the wider one.
  EXPECT_EQ(fractionSnapMode(0.5 + 5e-7), OdDbPointRef::kOsModeMid);
  // An offset of 5e-11 still counts as the start or the end while 1e-9 does not; the middle
  // accepts as much as 5e-7.
  EXPECT_EQ(fractionSnapMode(5e-11), OdDbPointRef::kOsModeStart);
  EXPECT_EQ(fractionSnapMode(1e-9), OdDbPointRef::kOsModeNear);
  EXPECT_EQ(fractionSnapMode(1.0 - 5e-11), OdDbPointRef::kOsModeEnd);
}

TEST_F(DimAssociations, ALineStringMergedIntoAPolylineCountsFromItsFirstVertex)
{
  // Five lines give the polyline's vertices 0 to 5; the line string
  // starts at vertex 5.
  OdSmartPtr<OdDgComplexString> chain = OdDgComplexString::createObject();
  for (int i = 0; i < 5; ++i)
    chain->add(line2(i, 0, i + 1, 0).get());
  OdSmartPtr<OdDgLineString2d> string = OdDgLineString2d::createObject();
  for (const OdGePoint2d& p : {OdGePoint2d(5, 0), OdGePoint2d(5, 1), OdGePoint2d(6, 1), OdGePoint2d(6, 2)})
    string->addVertex(p);
  chain->add(string.get());
  add(chain);
  complexStringImporter()->convertElement(chain, owner);
  // The members have import records of their own, so the association names the line string itself
  // and not the chain that holds it.
  const std::vector<OdDgElementPtr> members = chain->getMembers();
  ASSERT_EQ(members.size(), 6u);
  OdDgnImportPathData r;
  // Confirms the situation the test needs before calling the handler: the string is part of a
  // longer polyline and begins at its vertex 5.
  ASSERT_TRUE(importer.getImportedPath(members[5]->elementId(), r));
  ASSERT_FALSE(r.wholeElement);
  ASSERT_EQ(r.firstVertex, 5u);

  // Vertex 2 of the string is vertex 5 + 2 = 7 of the polyline, at (6, 1). Edges count from 1, so
  // the segment starting there is edge 8.
  OdDbOsnapPointRefPtr ref = call(&setLinearAssocPointRef, linear(members[5], 2, 0, 1));
  ASSERT_FALSE(ref.isNull());
  EXPECT_EQ(ref->osnapType(), OdDbPointRef::kOsModeStart);
  EXPECT_EQ(ref->mainEntity().subentId(), OdDbSubentId(OdDb::kEdgeSubentType, 8));
  EXPECT_TRUE(near(ref->point(), OdGePoint3d(6, 1, 0)));
  // Halfway along that segment (vertex 7 to 8).
  ref = call(&setLinearAssocPointRef, linear(members[5], 2, 1, 2));
  ASSERT_FALSE(ref.isNull());
  EXPECT_TRUE(near(ref->point(), OdGePoint3d(6, 1.5, 0)));
  // A vertex past the polyline is an error of the record.
  EXPECT_EQ(errorOf([&] { call(&setLinearAssocPointRef, linear(members[5], 40, 0, 1)); }), eInvalidIndex);
}

TEST_F(DimAssociations, ProjectionsTakeTheirFractionAsLinearAssociationsDo)
{
  OdSmartPtr<OdDgLine2d> line = importedLine(0, 0, 0, 8);
  OdSmartPtr<OdDgProjectionAssociation> p = OdDgProjectionAssociation::createObject();
  p->setElementId(line->elementId().getHandle());
  // The fraction is stored as such, without numerator and divisor. A quarter of the line's length
  // 8 gives y = 2.
  p->setFraction(0.25);
  OdDbOsnapPointRefPtr r = call(&setProjectionAssocPointRef, OdDgAssocPointRootPtr(p.get()));
  ASSERT_FALSE(r.isNull());
  EXPECT_EQ(r->osnapType(), OdDbPointRef::kOsModeNear);
  EXPECT_DOUBLE_EQ(r->nearPointParam(), 0.25);
  EXPECT_TRUE(near(r->point(), OdGePoint3d(0, 2, 0)));
}

TEST_F(DimAssociations, ABSplineCurveMergedIntoAPolylineGivesOnlyItsEnds)
{
  OdSmartPtr<OdDgBSplineCurve2d> curve = element<OdDgBSplineCurve2d>();
  OdDbPolylinePtr p = polyline(8);
  // The curve takes up vertices 2 to 5 of an eight-vertex polyline, so neither of its ends is an
  // end of the polyline.
  record(curve, OdDbObjectIdArray{p->objectId()}, false, 2, 5);
  // Between the ends, a vertex or segment says nothing about the curve's parameter, so no
  // reference is made, not even at 0.5, which on a spline would give a midpoint.
  EXPECT_TRUE(call(&setBSplineCurveAssocPointRef, bspline(curve, 0.3)).isNull());
  EXPECT_TRUE(call(&setBSplineCurveAssocPointRef, bspline(curve, 0.5)).isNull());
  OdDbOsnapPointRefPtr start = call(&setBSplineCurveAssocPointRef, bspline(curve, 0.0));
  ASSERT_FALSE(start.isNull());
  EXPECT_EQ(start->osnapType(), OdDbPointRef::kOsModeStart);
  // The curve starts at vertex 2, which is the start of segment 2, numbered 3 as an edge.
  EXPECT_EQ(start->mainEntity().subentId(), OdDbSubentId(OdDb::kEdgeSubentType, 3));
  EXPECT_TRUE(near(start->point(), OdGePoint3d(2, 0, 0)));
  OdDbOsnapPointRefPtr end = call(&setBSplineCurveAssocPointRef, bspline(curve, 1.0));
  ASSERT_FALSE(end.isNull());
  EXPECT_EQ(end->osnapType(), OdDbPointRef::kOsModeEnd);
  // The curve ends at vertex 5, taken as the end of segment 4 (edge 5) and not as the start of
  // segment 5, which is already past the curve.
  EXPECT_EQ(end->mainEntity().subentId(), OdDbSubentId(OdDb::kEdgeSubentType, 5));
  EXPECT_TRUE(near(end->point(), OdGePoint3d(5, 1, 0)));
  // A curve that is a polyline of its own was stroked: no vertex is its end.
  record(curve, OdDbObjectIdArray{p->objectId()}, true);
  EXPECT_TRUE(call(&setBSplineCurveAssocPointRef, bspline(curve, 0.0)).isNull());
}

TEST_F(DimAssociations, ABSplineCurveThatStaysASplineIsEvaluatedAtItsParameter)
{
  OdSmartPtr<OdDgBSplineCurve2d> curve = element<OdDgBSplineCurve2d>();
  // The parameter runs to 2 and not to 1, so that a fraction stored by mistake in place of the
  // spline's parameter would show.
  OdDbSplinePtr s = cubicSpline({OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 0), OdGePoint3d(3, 2, 0), OdGePoint3d(4, 0, 0)}, 2.0);
  record(curve, OdDbObjectIdArray{append(s)});
  OdDbOsnapPointRefPtr mid = call(&setBSplineCurveAssocPointRef, bspline(curve, 0.5));
  ASSERT_FALSE(mid.isNull());
  EXPECT_EQ(mid->osnapType(), OdDbPointRef::kOsModeMid);
  // The spline's own parameter: half of its interval [0, 2].
  EXPECT_DOUBLE_EQ(mid->nearPointParam(), 1.0);
  // At its middle a cubic weighs its control points 1, 3, 3, 1 over 8: x = (0 + 3 + 9 + 4) / 8 = 2
  // and y = (0 + 6 + 6 + 0) / 8 = 1.5.
  EXPECT_TRUE(near(mid->point(), OdGePoint3d(2, 1.5, 0)));
}

// ---- origins

TEST_F(DimAssociations, OriginsOfTextsAndBlockReferences)
{
  OdSmartPtr<OdDgText2d> dgText = element<OdDgText2d>();
  OdDbTextPtr text = OdDbText::createObject();
  text->setPosition(OdGePoint3d(3, 4, 0));
  record(dgText, OdDbObjectIdArray{append(text)});
  // Refused because of the option alone: the same text gives its position with option 0 just
  // below.
  EXPECT_TRUE(call(&setOriginAssocPointRef, origin(dgText, 1)).isNull());
  OdDbOsnapPointRefPtr r = call(&setOriginAssocPointRef, origin(dgText, 0));
  ASSERT_FALSE(r.isNull());
  EXPECT_EQ(r->osnapType(), OdDbPointRef::kOsModeIns);
  EXPECT_DOUBLE_EQ(r->nearPointParam(), 0.0);
  EXPECT_TRUE(near(r->point(), OdGePoint3d(3, 4, 0)));

  // A single text imported as MTEXT has its origin; a text node has none.
  OdDbMTextPtr mtext = OdDbMText::createObject();
  mtext->setLocation(OdGePoint3d(7, 1, 0));
  const OdDbObjectId mtextId = append(mtext);
  OdSmartPtr<OdDgText2d> single = element<OdDgText2d>();
  record(single, OdDbObjectIdArray{mtextId});
  r = call(&setOriginAssocPointRef, origin(single, 0));
  ASSERT_FALSE(r.isNull());
  EXPECT_TRUE(near(r->point(), OdGePoint3d(7, 1, 0)));
  OdSmartPtr<OdDgTextNode2d> node = element<OdDgTextNode2d>();
  // The text node is recorded with the very MTEXT that the single text has just used, so the
  // different outcome comes from the kind of DGN element and not from the drawing entity.
  record(node, OdDbObjectIdArray{mtextId});
  EXPECT_TRUE(call(&setOriginAssocPointRef, origin(node, 0)).isNull());

  // A cell's reference: its position, whatever the option.
  OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  reference->setPosition(OdGePoint3d(-2, 5, 1));
  // A plain line element is enough here, because the reference is chosen by the drawing entity in
  // the record, a block reference, and not by the kind of element.
  OdSmartPtr<OdDgLine2d> cell = element<OdDgLine2d>();
  record(cell, OdDbObjectIdArray{append(reference)});
  r = call(&setOriginAssocPointRef, origin(cell, 3));
  ASSERT_FALSE(r.isNull());
  EXPECT_TRUE(near(r->point(), OdGePoint3d(-2, 5, 1)));
  // A line has no origin to snap to.
  OdSmartPtr<OdDgLine2d> line = importedLine(0, 0, 1, 1);
  EXPECT_TRUE(call(&setOriginAssocPointRef, origin(line, 0)).isNull());
}

// ---- arcs, circles and chord points

TEST_F(DimAssociations, KeyPointsOfAnArcGiveItsCentreStartEndAndMiddle)
{
  OdSmartPtr<OdDgArc2d> arc = importedArc(OdGePoint2d(1, 1), 2.0, 0.0, kPi / 2);
  // The table below holds for an arc entity, so the test first makes sure that the importer made
  // one.
  ASSERT_FALSE(OdDbArc::cast(idOf(arc).openObject().get()).isNull());
  // The arc has centre (1, 1) and radius 2 and covers angles 0 to pi/2. Half of that sweep, pi/4,
  // is recognised as the middle, at 1 + 2 cos(pi/4) = 1 + sqrt(2) in x and y. The angle pi/6 is no
  // special point and gives (1 + sqrt(3), 2) as a nearest point.
  const struct
  {
    OdUInt32 key;
    double angle;
    OdDbPointRef::OsnapType mode;
    OdGePoint3d point;
    double parameter;
  } cases[] = {{1, 0.0, OdDbPointRef::kOsModeCen, OdGePoint3d(1, 1, 0), 0.0},
               {2, 0.0, OdDbPointRef::kOsModeStart, OdGePoint3d(3, 1, 0), 0.0},
               {3, 0.0, OdDbPointRef::kOsModeEnd, OdGePoint3d(1, 3, 0), kPi / 2},
               {0, kPi / 4, OdDbPointRef::kOsModeMid, OdGePoint3d(1 + std::sqrt(2.0), 1 + std::sqrt(2.0), 0), kPi / 4},
               {9, kPi / 6, OdDbPointRef::kOsModeNear, OdGePoint3d(1 + std::sqrt(3.0), 2, 0), kPi / 6},
               // Past the arc's end the point is still the nearest point.
               {9, kPi, OdDbPointRef::kOsModeNear, OdGePoint3d(-1, 1, 0), kPi}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.key);
    OdDbOsnapPointRefPtr r = call(&setArcAssocPointRef, arcAt(arc, c.key, c.angle));
    ASSERT_FALSE(r.isNull());
    EXPECT_EQ(r->osnapType(), c.mode);
    EXPECT_TRUE(near(r->point(), c.point, 1e-9));
    EXPECT_NEAR(r->nearPointParam(), c.parameter, 1e-9);
    EXPECT_EQ(r->mainEntity().subentId(), OdDbSubentId(OdDb::kVertexSubentType, 0));
  }
}

TEST_F(DimAssociations, AFullCircleNeverGivesAMidpoint)
{
  OdSmartPtr<OdDgEllipse2d> circle = importedCircle(OdGePoint2d(5, 5), 3.0);
  ASSERT_FALSE(OdDbCircle::cast(idOf(circle).openObject().get()).isNull());
  OdDbOsnapPointRefPtr centre = call(&setArcAssocPointRef, arcAt(circle, 1));
  ASSERT_FALSE(centre.isNull());
  EXPECT_EQ(centre->osnapType(), OdDbPointRef::kOsModeCen);
  EXPECT_TRUE(near(centre->point(), OdGePoint3d(5, 5, 0)));
  EXPECT_EQ(centre->nearPointParam(), 0.0);
  // On an open arc, half the sweep would be the midpoint. A full circle has none, so pi, half of
  // the full turn, is treated like the quarter turn pi/2: a nearest point with the angle as its
  // parameter.
  for (double angle : {kPi / 2, kPi})
  {
    OdDbOsnapPointRefPtr r = call(&setArcAssocPointRef, arcAt(circle, 0, angle));
    ASSERT_FALSE(r.isNull());
    EXPECT_EQ(r->osnapType(), OdDbPointRef::kOsModeNear) << angle;
    EXPECT_NEAR(r->nearPointParam(), angle, 1e-9);
  }
}

TEST_F(DimAssociations, ARotated3dArcGivesTheStartOfWhatWasImported)
{
  OdSmartPtr<OdDgArc3d> arc = add(OdDgArc3d::createObject());
  arc->setOrigin(OdGePoint3d(2, -1, 4));
  arc->setPrimaryAxis(3);
  arc->setSecondaryAxis(3);
  arc->setStartAngle(0.3);
  arc->setSweepAngle(1.1);
  // A turn about a slanted axis, so that a matrix and its transpose differ.
  const double h = 0.6;
  OdGeVector3d axis(1, 2, 2);
  // The axis has length 3 and must be scaled to 1, or the quaternion would not be a pure turn. A
  // quaternion takes half the angle, so h = 0.6 turns the arc by 1.2 radians.
  axis.normalize();
  arc->setRotation(OdGeQuaternion(std::cos(h), axis.x * std::sin(h), axis.y * std::sin(h), axis.z * std::sin(h)));
  arc3dImporter()->convertElement(arc, owner);
  OdDbObjectPtr made = idOf(arc).openObject();
  ASSERT_FALSE(made.isNull());
  OdGePoint3d start, end;
  // The expected ends are read from the imported entity and not computed from the DGN values, so
  // the test does not depend on which way round the importer made the arc.
  if (OdDbArc* a = dynamic_cast<OdDbArc*>(made.get()))
  {
    start = a->startPoint();
    end = a->endPoint();
  }
  else
    FAIL() << "the arc became " << made->isA()->name().toUtf8();
  OdDbOsnapPointRefPtr first = call(&setArcAssocPointRef, arcAt(arc, 2));
  OdDbOsnapPointRefPtr last = call(&setArcAssocPointRef, arcAt(arc, 3));
  ASSERT_FALSE(first.isNull());
  ASSERT_FALSE(last.isNull());
  // The import may have turned the arc round; its two ends are the two.
  const bool same = near(first->point(), start, 1e-7);
  EXPECT_TRUE(same || near(first->point(), end, 1e-7));
  // Whichever end the first reference took, the second must have the other one; two references to
  // the same end would fail here.
  EXPECT_TRUE(near(last->point(), same ? end : start, 1e-7));
  // The snap mode follows the direction of the drawing's arc. If that was reversed, the start of
  // the DGN arc is the end of the entity and is named so.
  EXPECT_EQ(first->osnapType(), same ? OdDbPointRef::kOsModeStart : OdDbPointRef::kOsModeEnd);
}

TEST_F(DimAssociations, AnArcInAComplexStringIsTakenAsTheArcSegment)
{
  OdSmartPtr<OdDgComplexString> chain = OdDgComplexString::createObject();
  chain->add(line2(0, 0, 4, 0).get());
  OdSmartPtr<OdDgArc2d> half = OdDgArc2d::createObject();
  // The half circle goes on from the line's end at (4, 0), passes (6, 2) and ends at (4, 4). The
  // chain becomes one polyline with a straight segment and an arc segment.
  half->setOrigin(OdGePoint2d(4, 2));
  half->setPrimaryAxis(2);
  half->setSecondaryAxis(2);
  half->setStartAngle(-kPi / 2);
  half->setSweepAngle(kPi);
  chain->add(half.get());
  add(chain);
  complexStringImporter()->convertElement(chain, owner);
  const std::vector<OdDgElementPtr> members = chain->getMembers();
  ASSERT_EQ(members.size(), 2u);
  OdDbOsnapPointRefPtr centre = call(&setArcAssocPointRef, arcAt(members[1], 1));
  ASSERT_FALSE(centre.isNull());
  EXPECT_EQ(centre->osnapType(), OdDbPointRef::kOsModeCen);
  EXPECT_TRUE(near(centre->point(), OdGePoint3d(4, 2, 0)));
  // The arc is segment 1 of the polyline, so edge 2; the line before it has edge 1.
  EXPECT_EQ(centre->mainEntity().subentId(), OdDbSubentId(OdDb::kEdgeSubentType, 2));
  OdDbOsnapPointRefPtr end = call(&setArcAssocPointRef, arcAt(members[1], 3));
  ASSERT_FALSE(end.isNull());
  EXPECT_EQ(end->osnapType(), OdDbPointRef::kOsModeEnd);
  EXPECT_TRUE(near(end->point(), OdGePoint3d(4, 4, 0)));
  OdDbOsnapPointRefPtr middle = call(&setArcAssocPointRef, arcAt(members[1], 0, 0.0));
  ASSERT_FALSE(middle.isNull());
  EXPECT_EQ(middle->osnapType(), OdDbPointRef::kOsModeMid);
  // Angle 0 is halfway between -pi/2 and pi/2, and the centre (4, 2) plus the radius 2 in x gives
  // (6, 2).
  EXPECT_TRUE(near(middle->point(), OdGePoint3d(6, 2, 0)));
  // The straight segment of the line has no curve to lie on.
  OdDbOsnapPointRefPtr chord = call(&setArcChordPointRef, arcAt(members[0], 1), OdGePoint3d(2, 0, 0));
  EXPECT_TRUE(chord.isNull());
}

TEST_F(DimAssociations, ChordPointsInNestedCellsAreTakenIntoTheInnermostBlock)
{
  // A circle of radius 2 about the origin of block INNER; INNER placed at
  // (10, 0) in block OUTER; OUTER placed in the model turned a quarter
  // turn. In the model the circle's centre is at (0, 10).
  OdDbBlockTablePtr blocks = drawing->getBlockTableId().safeOpenObject(OdDb::kForWrite);
  OdDbBlockTableRecordPtr inner = OdDbBlockTableRecord::createObject();
  inner->setName(L"INNER");
  blocks->add(inner);
  OdDbBlockTableRecordPtr outer = OdDbBlockTableRecord::createObject();
  outer->setName(L"OUTER");
  blocks->add(outer);
  OdDbCirclePtr circle = OdDbCircle::createObject();
  circle->setRadius(2.0);
  const OdDbObjectId circleId = append(circle, inner);
  OdDbBlockReferencePtr innerRef = OdDbBlockReference::createObject();
  innerRef->setBlockTableRecord(inner->objectId());
  innerRef->setPosition(OdGePoint3d(10, 0, 0));
  const OdDbObjectId innerRefId = append(innerRef, outer);
  OdDbBlockReferencePtr outerRef = OdDbBlockReference::createObject();
  outerRef->setBlockTableRecord(outer->objectId());
  // The quarter turn about the origin takes INNER's position from (10, 0) to (0, 10), which is
  // where the model shows the circle's centre.
  outerRef->setRotation(kPi / 2);
  const OdDbObjectId outerRefId = append(outerRef);
  OdSmartPtr<OdDgEllipse2d> dgCircle = element<OdDgEllipse2d>();
  OdDbObjectIdArray path;
  // The order is from the model inwards. It gives the chain of block transforms that has to be
  // undone to bring a model point into INNER.
  path.append(outerRefId);
  path.append(innerRefId);
  path.append(circleId);
  record(dgCircle, path);

  // The top of the circle in the model, (0, 12), is its point at angle 0
  // in its block.
  OdDbOsnapPointRefPtr r = call(&setArcChordPointRef, arcAt(dgCircle, 1), OdGePoint3d(0, 12, 0));
  ASSERT_FALSE(r.isNull());
  // Undoing the outer turn takes (0, 12) to (12, 0); taking off INNER's position (10, 0) leaves
  // (2, 0). That is angle 0 on the circle, hence the start mode.
  EXPECT_TRUE(near(r->point(), OdGePoint3d(2, 0, 0), 1e-9));
  EXPECT_EQ(r->osnapType(), OdDbPointRef::kOsModeStart);
  EXPECT_EQ(r->mainEntity().objectIds().size(), 3u);
  EXPECT_EQ(r->mainEntity().objectIds()[0], outerRefId);
  // Both block references are collected along with the circle, since moving either of them moves
  // the dimensioned point.
  ASSERT_EQ(reactors.size(), 3u);
  // Only arc associations give chord points.
  EXPECT_TRUE(call(&setArcChordPointRef, linear(dgCircle, 0, 0, 1), OdGePoint3d(0, 12, 0)).isNull());
}

// ---- intersections

TEST_F(DimAssociations, TheIntersectionOfTwoLinesNamesBoth)
{
  OdSmartPtr<OdDgLine2d> first = importedLine(0, 0, 10, 0);
  OdSmartPtr<OdDgLine2d> second = importedLine(4, -5, 4, 5);
  OdDbOsnapPointRefPtr r = call(&setIntersect2AssocPointRef, crossing(first, 0, second, 0), OdGePoint3d(4, 0, 0));
  ASSERT_FALSE(r.isNull());
  EXPECT_EQ(r->osnapType(), OdDbPointRef::kOsModeIntersec);
  // The parameter is the place along the first line: 4 of its 10 units.
  EXPECT_NEAR(r->nearPointParam(), 0.4, 1e-12);
  EXPECT_TRUE(near(r->point(), OdGePoint3d(4, 0, 0)));
  ASSERT_EQ(r->mainEntity().objectIds().size(), 1u);
  EXPECT_EQ(r->mainEntity().objectIds()[0], idOf(first));
  ASSERT_EQ(r->intersectEntity().objectIds().size(), 1u);
  EXPECT_EQ(r->intersectEntity().objectIds()[0], idOf(second));
  EXPECT_EQ(reactors.size(), 2u);
}

TEST_F(DimAssociations, AnIntersectionOnASplineTakesTheSplinesParameter)
{
  OdSmartPtr<OdDgBSplineCurve2d> curve = element<OdDgBSplineCurve2d>();
  // With the knots ending at 3, the spline's parameter at x = 1 is 1, while a fraction of the
  // curve would be a third; the check below tells the two apart.
  OdDbSplinePtr s = cubicSpline({OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(3, 0, 0)}, 3.0);
  record(curve, OdDbObjectIdArray{append(s)});
  OdSmartPtr<OdDgLine2d> line = importedLine(1, -1, 1, 1);
  OdDbOsnapPointRefPtr r = call(&setIntersect2AssocPointRef, crossing(curve, 0, line, 0), OdGePoint3d(1, 0, 0));
  ASSERT_FALSE(r.isNull());
  // Evenly spaced control points: the parameter runs with x.
  EXPECT_NEAR(r->nearPointParam(), 1.0, 1e-6);
  EXPECT_EQ(r->mainEntity().subentId(), OdDbSubentId(OdDb::kVertexSubentType, 0));
}

TEST_F(DimAssociations, IntersectionsWithStrokedCurvesGiveNoReference)
{
  OdSmartPtr<OdDgLine2d> line = importedLine(0, 0, 10, 0);
  OdSmartPtr<OdDgBSplineCurve2d> curve = element<OdDgBSplineCurve2d>();
  OdDbPolylinePtr stroked = polyline(6);
  // Recorded as a whole polyline, the curve counts as stroked: its segments are pieces of an
  // approximation, with no match in the DGN curve. It is refused as the first element and as the
  // second.
  record(curve, OdDbObjectIdArray{stroked->objectId()});
  EXPECT_TRUE(call(&setIntersect2AssocPointRef, crossing(curve, 0, line, 0), OdGePoint3d(1, 0, 0)).isNull());
  EXPECT_TRUE(call(&setIntersect2AssocPointRef, crossing(line, 0, curve, 1), OdGePoint3d(1, 0, 0)).isNull());
  // A line string's segment is a line of its own.
  OdSmartPtr<OdDgLineString2d> string = element<OdDgLineString2d>();
  // The same polyline is now recorded for a line string, so only the kind of DGN element differs
  // from the refused cases above.
  record(string, OdDbObjectIdArray{stroked->objectId()});
  // The point given is the middle of segment 2, from (2, 0) to (3, 1), though the other line runs
  // along y = 0 and does not pass there. The parameter 0.5 thus comes from the dimension's point
  // and not from a computed crossing.
  OdDbOsnapPointRefPtr r = call(&setIntersect2AssocPointRef, crossing(string, 2, line, 0), OdGePoint3d(2.5, 0.5, 0));
  ASSERT_FALSE(r.isNull());
  EXPECT_EQ(r->mainEntity().subentId(), OdDbSubentId(OdDb::kEdgeSubentType, 3));
  EXPECT_NEAR(r->nearPointParam(), 0.5, 1e-12);
  // No segment at the last vertex of an open polyline.
  EXPECT_EQ(errorOf([&] { call(&setIntersect2AssocPointRef, crossing(string, 5, line, 0), OdGePoint3d()); }),
            eInvalidIndex);
}

// ---- drivers and the step

TEST_F(DimAssociations, ARotatedDimensionPostsWhatItsPointsGot)
{
  OdSmartPtr<OdDgLine2d> line = importedLine(0, 0, 10, 0);
  // This element has no import record, so the second point names something that is not in the
  // drawing.
  OdSmartPtr<OdDgLine2d> skipped = element<OdDgLine2d>();
  const OdDbObjectId dim = rotatedDimension(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
  {
    // The inner scope closes the dimension before the result is read back through its id.
    OdDbDimensionPtr d = dim.safeOpenObject(OdDb::kForWrite);
    transferRotatedDimAssoc(d.get(), slots(linear(line, 0, 0, 1), linear(skipped, 0, 1, 1)), false, dgn.get());
  }
  OdDbDimAssocPtr a = assocOf(dim);
  ASSERT_FALSE(a.isNull());
  // Only bit 0 is set: the point on the skipped element gets no reference but does not keep the
  // other point from having one.
  EXPECT_EQ(a->assocFlag(), 1);
  EXPECT_EQ(a->dimObjId(), dim);
  EXPECT_EQ(a->rotatedDimType(), 0);
  EXPECT_EQ(reactorCount(dim, a->objectId()), 1u);
  EXPECT_EQ(reactorCount(idOf(line), a->objectId()), 1u);
  EXPECT_EQ(refOf(dim, 0)->osnapType(), OdDbPointRef::kOsModeStart);

  // Only kinds without a handler: the dimension is left as it was.
  const OdDbObjectId plain = rotatedDimension(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
  {
    OdDbDimensionPtr d = plain.safeOpenObject(OdDb::kForWrite);
    transferRotatedDimAssoc(d.get(), slots(multiline(line), multiline(line)), false, dgn.get());
  }
  // When no point gets a reference, not even an empty extension dictionary may be left behind.
  EXPECT_TRUE(plain.safeOpenObject()->extensionDictionary().isNull());
  EXPECT_TRUE(plain.safeOpenObject()->getPersistentReactors().empty());
}

TEST_F(DimAssociations, ABlockReferenceNamedByTwoPointsGetsTheAssociationOnce)
{
  OdDbBlockTablePtr blocks = drawing->getBlockTableId().safeOpenObject(OdDb::kForWrite);
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(L"PAIR");
  blocks->add(block);
  OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  reference->setBlockTableRecord(block->objectId());
  const OdDbObjectId referenceId = append(reference);
  OdSmartPtr<OdDgLine2d> left = element<OdDgLine2d>(), right = element<OdDgLine2d>();
  for (const auto& pair : {std::make_pair(left, 0.0), std::make_pair(right, 5.0)})
  {
    OdDbLinePtr l = OdDbLine::createObject();
    l->setStartPoint(OdGePoint3d(pair.second, 0, 0));
    l->setEndPoint(OdGePoint3d(pair.second, 3, 0));
    OdDbObjectIdArray path;
    // Both paths begin with the same block reference and part only at the line inside the block,
    // so the reference is collected once for each of the two points.
    path.append(referenceId);
    path.append(append(l, block));
    record(pair.first, path);
  }
  const OdDbObjectId dim = rotatedDimension(OdGePoint3d(0, 0, 0), OdGePoint3d(5, 0, 0));
  {
    OdDbDimensionPtr d = dim.safeOpenObject(OdDb::kForWrite);
    transferRotatedDimAssoc(d.get(), slots(linear(left, 0, 0, 1), linear(right, 0, 0, 1)), false, dgn.get());
  }
  OdDbDimAssocPtr a = assocOf(dim);
  ASSERT_FALSE(a.isNull());
  // Both points got their reference: bits 0 and 1 add up to 3.
  EXPECT_EQ(a->assocFlag(), 3);
  EXPECT_EQ(reactorCount(referenceId, a->objectId()), 1u);
}

TEST_F(DimAssociations, EachDimensionKindPutsItsPointsUnderTheirNumbers)
{
  OdSmartPtr<OdDgEllipse2d> circle = importedCircle(OdGePoint2d(0, 0), 2.0);
  OdSmartPtr<OdDgLine2d> line = importedLine(-5, -5, 5, -5);

  // A diameter drawn as a rotated dimension: both points on the circle.
  const OdDbObjectId diameter = rotatedDimension(OdGePoint3d(2, 0, 0), OdGePoint3d(-2, 0, 0));
  {
    OdDbDimensionPtr d = diameter.safeOpenObject(OdDb::kForWrite);
    // With `true` the dimension is a diameter and the single association in slot 0 serves both
    // points. The dimension's own points decide where they lie on the circle: (2, 0) is at angle
    // 0, the start, and (-2, 0) at angle pi.
    transferRotatedDimAssoc(d.get(), slots(arcAt(circle, 1)), true, dgn.get());
  }
  ASSERT_FALSE(refOf(diameter, 0).isNull());
  ASSERT_FALSE(refOf(diameter, 1).isNull());
  EXPECT_EQ(refOf(diameter, 0)->osnapType(), OdDbPointRef::kOsModeStart);
  EXPECT_EQ(refOf(diameter, 1)->osnapType(), OdDbPointRef::kOsModeNear);
  EXPECT_NEAR(refOf(diameter, 1)->nearPointParam(), kPi, 1e-9);

  // Radial: the centre from the dispatcher under 1, the chord point under 0.
  OdDbRadialDimensionPtr radial = OdDbRadialDimension::createObject();
  radial->setCenter(OdGePoint3d(0, 0, 0));
  radial->setChordPoint(OdGePoint3d(0, 2, 0));
  const OdDbObjectId radialId = append(radial);
  transferRadialDimAssoc(radial.get(), slots(arcAt(circle, 1)), dgn.get());
  ASSERT_FALSE(refOf(radialId, 1).isNull());
  EXPECT_EQ(refOf(radialId, 1)->osnapType(), OdDbPointRef::kOsModeCen);
  ASSERT_FALSE(refOf(radialId, 0).isNull());
  // The chord point (0, 2) lies straight above the centre, at angle pi/2.
  EXPECT_NEAR(refOf(radialId, 0)->nearPointParam(), kPi / 2, 1e-9);

  // Diametric: chord and far chord point, both from slot 0.
  OdDbDiametricDimensionPtr diametric = OdDbDiametricDimension::createObject();
  diametric->setChordPoint(OdGePoint3d(0, 2, 0));
  diametric->setFarChordPoint(OdGePoint3d(0, -2, 0));
  const OdDbObjectId diametricId = append(diametric);
  transferRadialDimAssoc(diametric.get(), slots(arcAt(circle, 1)), dgn.get());
  ASSERT_FALSE(refOf(diametricId, 1).isNull());
  // The far chord point (0, -2) is at three quarters of a turn. Reference 1 is thus the far point
  // here, while for the radial dimension above it was the centre.
  EXPECT_NEAR(refOf(diametricId, 1)->nearPointParam(), 3 * kPi / 2, 1e-9);

  // Three-point angular: the centre from slot 2 under 2.
  OdDb3PointAngularDimensionPtr angular = OdDb3PointAngularDimension::createObject();
  angular->setCenterPoint(OdGePoint3d(0, 0, 0));
  angular->setXLine1Point(OdGePoint3d(-5, -5, 0));
  angular->setXLine2Point(OdGePoint3d(5, -5, 0));
  const OdDbObjectId angularId = append(angular);
  transferAngularDimAssoc(angular.get(), slots(linear(line, 0, 0, 1), linear(line, 0, 1, 1), arcAt(circle, 1)), dgn.get());
  OdDbDimAssocPtr a = assocOf(angularId);
  ASSERT_FALSE(a.isNull());
  // Line start, line end and centre each got a reference: 1 + 2 + 4 = 7.
  EXPECT_EQ(a->assocFlag(), 7);
  EXPECT_EQ(refOf(angularId, 2)->osnapType(), OdDbPointRef::kOsModeCen);
  EXPECT_EQ(refOf(angularId, 1)->osnapType(), OdDbPointRef::kOsModeEnd);

  // Ordinate: origin under 0, feature point under 1.
  OdDbOrdinateDimensionPtr ordinate = OdDbOrdinateDimension::createObject();
  ordinate->setOrigin(OdGePoint3d(-5, -5, 0));
  ordinate->setDefiningPoint(OdGePoint3d(0, -5, 0));
  const OdDbObjectId ordinateId = append(ordinate);
  transferOrdinateDimAssoc(ordinate.get(), slots(OdDgAssocPointRootPtr(), linear(line, 0, 1, 2)), dgn.get());
  // Slot 0 was left null, so bit 0 stays clear and the feature point alone gives 2. The fraction
  // 1/2 is the middle of the line from -5 to 5.
  EXPECT_EQ(assocOf(ordinateId)->assocFlag(), 2);
  EXPECT_EQ(refOf(ordinateId, 1)->osnapType(), OdDbPointRef::kOsModeMid);
}

TEST_F(DimAssociations, TheStepSkipsARecordThatFailsAndGoesOnWithTheOthers)
{
  OdSmartPtr<OdDgLine2d> line = importedLine(0, 0, 10, 0);
  OdSmartPtr<OdDgLineString2d> string = element<OdDgLineString2d>();
  OdDbPolylinePtr short3 = polyline(3);
  record(string, OdDbObjectIdArray{short3->objectId()});
  const OdDbObjectId bad = rotatedDimension(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
  const OdDbObjectId good = rotatedDimension(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
  // The first in key order fails: its second point names a vertex the
  // polyline lacks.
  ASSERT_TRUE(bad < good);
  PendingDimAssociation failing, working;
  // The first point could be resolved; the failure comes only at the second, as vertex 9 does not
  // exist in a polyline of three. This shows that work already done for a dimension is not left
  // behind when a later point fails.
  failing.slots = slots(linear(line, 0, 0, 1), linear(string, 9, 0, 1));
  working.slots = slots(linear(line, 0, 0, 1), linear(line, 0, 1, 1));
  // The associations wait under their dimension's id until the step takes them up, which is why
  // the order of the two ids matters above.
  addPendingDimAssociation(bad, failing);
  addPendingDimAssociation(good, working);
  // The step returns how many associations it posted, not how many were waiting, and the queue is
  // empty afterwards even though one record failed.
  EXPECT_EQ(transferDimensionAssociations(importer, dgn.get()), 1u);
  EXPECT_EQ(getPendingDimAssociationCount(), 0u);
  EXPECT_TRUE(bad.safeOpenObject()->extensionDictionary().isNull());
  ASSERT_FALSE(assocOf(good).isNull());
  EXPECT_EQ(assocOf(good)->assocFlag(), 3);
  // The line carries the one association that was posted.
  EXPECT_EQ(idOf(line).safeOpenObject()->getPersistentReactors().size(), 1u);
  // The failure is not passed on to the caller but noted with the importer, as a single entry with
  // a count of 1.
  ASSERT_EQ(importer.elementErrors().size(), 1u);
  EXPECT_EQ(importer.elementErrors().begin()->second, 1u);
}

TEST_F(DimAssociations, OtherDimensionKindsAndErasedDimensionsGetNoAssociation)
{
  OdSmartPtr<OdDgLine2d> line = importedLine(0, 0, 10, 0);
  OdDbAlignedDimensionPtr aligned = OdDbAlignedDimension::createObject();
  aligned->setXLine1Point(OdGePoint3d(0, 0, 0));
  const OdDbObjectId alignedId = append(aligned);
  // Closes the dimension, which the test would otherwise still hold open for writing when the step
  // comes to open it.
  aligned.release();
  const OdDbObjectId erased = rotatedDimension(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
  erased.safeOpenObject(OdDb::kForWrite)->erase();
  PendingDimAssociation r;
  // The point itself is good and would give a reference on a rotated dimension, so a missing
  // association can only come from the dimensions.
  r.slots = slots(linear(line, 0, 0, 1));
  addPendingDimAssociation(alignedId, r);
  addPendingDimAssociation(erased, r);
  EXPECT_EQ(transferDimensionAssociations(importer, dgn.get()), 0u);
  EXPECT_TRUE(alignedId.safeOpenObject()->extensionDictionary().isNull());
  // An unsupported kind and an erased dimension are passed over quietly; neither counts as an
  // error, unlike the bad vertex in the test before.
  EXPECT_TRUE(importer.elementErrors().empty());
  // The line must not be left with a reactor for an association that was never posted.
  EXPECT_TRUE(idOf(line).safeOpenObject()->getPersistentReactors().empty());
}
} // namespace
