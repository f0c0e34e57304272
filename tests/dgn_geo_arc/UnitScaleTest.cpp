// A change of a model's units reaches lines, arcs, ellipses, cones,
// multilines and vertex lists as their own scaling: the coordinates and
// lengths of their fields times the factor (angles, rotations and the
// normal stay), then the sizes kept beside them by the same factor: the
// same values in other units, not what a transform makes of them.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "ArcFixtures.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMultilineElements.h"

using namespace geoarc;

namespace
{
// Applies a factor of 2 to the units of a whole model and checks what reaches each element:
// coordinates and lengths double, angles and rotations stay, and the line style scale and units
// factor follow their own rules. A table pairs a maker for each kind of element with a checker of
// its doubled geometry, and one loop runs them all in a database of their own. Further cases cover
// the two-point list of a line and the fill shell of a self-crossing shape. Factors of 0 and NaN
// must be refused with the fields left alone.
class UnitScale : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// One kind of element. The maker runs twice per case, so it must build a new element on each call;
// the checker casts without a test and may be given only elements from its own maker.
struct Case
{
  const char* what;
  std::function<OdDgElementPtr()> make;
  // The geometry the element must hold after a scaling by 2.
  std::function<void(const OdDgElement&)> expectDoubled;
};

OdGePoint3d pt(double x, double y, double z) { return OdGePoint3d(x, y, z); }
} // namespace

TEST_F(UnitScale, AChangeOfTheModelsUnitsScalesTheFieldsAndThenTheSizesBesideThem)
{
  // The identity rotation. Some makers below capture it by reference, so it has to outlive the
  // table.
  const OdGeQuaternion none(1, 0, 0, 0);
  const Case cases[] = {
      {"2D line",
       [] {
         OdSmartPtr<OdDgLine2d> l = OdDgLine2d::createObject();
         l->setStartPoint(OdGePoint2d(1, 2));
         l->setEndPoint(OdGePoint2d(-3, 4));
         // The returned pointer shares the element's reference count, which keeps it alive when
         // the local pointer goes out of scope.
         return OdDgElementPtr(l.get());
       },
       [](const OdDgElement& e) {
         const OdDgLine2d& l = static_cast<const OdDgLine2d&>(e);
         EXPECT_EQ(l.getStartPoint(), OdGePoint2d(2, 4));
         EXPECT_EQ(l.getEndPoint(), OdGePoint2d(-6, 8));
       }},
      {"3D line",
       [] {
         OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
         l->setStartPoint(pt(1, 2, 3));
         l->setEndPoint(pt(4, 5, 6));
         return OdDgElementPtr(l.get());
       },
       [](const OdDgElement& e) {
         const OdDgLine3d& l = static_cast<const OdDgLine3d&>(e);
         EXPECT_EQ(l.getStartPoint(), pt(2, 4, 6));
         EXPECT_EQ(l.getEndPoint(), pt(8, 10, 12));
       }},
      {"2D arc", [] { return OdDgElementPtr(arc2d(3, 1, 0.5, OdGePoint2d(1, -2), 0.25, 1.5).get()); },
       [](const OdDgElement& e) {
         const OdDgArc2d& a = static_cast<const OdDgArc2d&>(e);
         EXPECT_DOUBLE_EQ(a.getPrimaryAxis(), 6.0);
         EXPECT_DOUBLE_EQ(a.getSecondaryAxis(), 2.0);
         EXPECT_EQ(a.getOrigin(), OdGePoint2d(2, -4));
         // The angles are not lengths, so 0.5, 0.25 and 1.5 must come through as they were.
         EXPECT_DOUBLE_EQ(a.getRotationAngle(), 0.5);
         EXPECT_DOUBLE_EQ(a.getStartAngle(), 0.25);
         EXPECT_DOUBLE_EQ(a.getSweepAngle(), 1.5);
       }},
      {"3D arc", [&] { return OdDgElementPtr(arc3d(3, 1, none, pt(1, 2, 3), 0.25, -1.5).get()); },
       [](const OdDgElement& e) {
         const OdDgArc3d& a = static_cast<const OdDgArc3d&>(e);
         EXPECT_DOUBLE_EQ(a.getPrimaryAxis(), 6.0);
         EXPECT_DOUBLE_EQ(a.getSecondaryAxis(), 2.0);
         EXPECT_EQ(a.getOrigin(), pt(2, 4, 6));
         EXPECT_DOUBLE_EQ(a.getStartAngle(), 0.25);
         // The sign of the sweep holds the arc's direction and must survive along with its size.
         EXPECT_DOUBLE_EQ(a.getSweepAngle(), -1.5);
       }},
      {"2D ellipse", [] { return OdDgElementPtr(ellipse2d(4, 2, 0.3, OdGePoint2d(5, 6)).get()); },
       [](const OdDgElement& e) {
         const OdDgEllipse2d& a = static_cast<const OdDgEllipse2d&>(e);
         EXPECT_DOUBLE_EQ(a.getPrimaryAxis(), 8.0);
         EXPECT_DOUBLE_EQ(a.getSecondaryAxis(), 4.0);
         EXPECT_EQ(a.getOrigin(), OdGePoint2d(10, 12));
         EXPECT_DOUBLE_EQ(a.getRotationAngle(), 0.3);
       }},
      {"3D ellipse", [&] { return OdDgElementPtr(ellipse3d(4, 2, none, pt(-1, 0, 7)).get()); },
       [](const OdDgElement& e) {
         const OdDgEllipse3d& a = static_cast<const OdDgEllipse3d&>(e);
         EXPECT_DOUBLE_EQ(a.getPrimaryAxis(), 8.0);
         EXPECT_DOUBLE_EQ(a.getSecondaryAxis(), 4.0);
         EXPECT_EQ(a.getOrigin(), pt(-2, 0, 14));
       }},
      {"cone", [&] { return OdDgElementPtr(cone(pt(1, 1, 0), 2, pt(1, 1, 5), 1, none).get()); },
       [](const OdDgElement& e) {
         const OdDgCone& c = static_cast<const OdDgCone&>(e);
         EXPECT_EQ(c.getCenter1(), pt(2, 2, 0));
         EXPECT_EQ(c.getCenter2(), pt(2, 2, 10));
         EXPECT_DOUBLE_EQ(c.getRadius1(), 4.0);
         EXPECT_DOUBLE_EQ(c.getRadius2(), 2.0);
         // The cone's axis keeps its direction under an even scaling, so the rotation is compared
         // exactly with the one it was made with.
         EXPECT_EQ(c.getRotation(), OdGeQuaternion(1, 0, 0, 0));
       }},
      {"multiline",
       [] {
         OdSmartPtr<OdDgMultiline> ml = OdDgMultiline::createObject();
         OdDgMultilineProfile line;
         // A negative offset lies on the other side of the line through the points; scaling must
         // give -3.0, not 3.0.
         line.distance = -1.5;
         ml->addProfile(line);
         for (const OdGePoint3d& p : {pt(1, 2, 0), pt(5, 2, 0)})
         {
           OdDgMultilinePoint v;
           v.point = p;
           ml->addPoint(v);
         }
         return OdDgElementPtr(ml.get());
       },
       [](const OdDgElement& e) {
         const OdDgMultiline& ml = static_cast<const OdDgMultiline&>(e);
         const OdDgMultilineData d = ml.data();
         ASSERT_EQ(d.points.size(), 2u);
         EXPECT_EQ(d.points[0].point, pt(2, 4, 0));
         EXPECT_EQ(d.points[1].point, pt(10, 4, 0));
         ASSERT_EQ(d.profiles.size(), 1u);
         EXPECT_DOUBLE_EQ(d.profiles[0].distance, -3.0);
       }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // A new database for each case, so elements and units changed by an earlier case cannot affect
    // this one.
    OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
    OdDgDatabasePtr db = services->createDatabase();
    // Has to come before the model is fetched, because front() needs the list of models to hold
    // one.
    db->initialize();
    OdDgModelPtr model = db->models().front();
    OdDgElementPtr e = c.make();
    model->addElement(e.get());
    // A line string beside it takes the same change by the rule of vertex
    // lists: the sizes of both follow alike.
    OdSmartPtr<OdDgLineString3d> beside = OdDgLineString3d::createObject();
    beside->addVertex(pt(0, 0, 0));
    beside->addVertex(pt(1, 0, 0));
    model->addElement(beside.get());
    // The same kind without a line-style scale of its own (1 is none).
    OdDgElementPtr plain = c.make();
    // Four elements now share the model: this kind and a line string, each once with and once
    // without a line style scale.
    model->addElement(plain.get());
    OdSmartPtr<OdDgLineString3d> plainBeside = OdDgLineString3d::createObject();
    plainBeside->addVertex(pt(0, 0, 0));
    plainBeside->addVertex(pt(1, 0, 0));
    model->addElement(plainBeside.get());
    e->setLineStyleScale(3.0);
    beside->setLineStyleScale(3.0);
    // Read once from e and used for all four elements, which expects them to start with the same
    // units factor.
    const double unitsBefore = e->getUnitsFactor();
    // A single call on the model has to reach every element added above; no element is scaled by
    // hand.
    ASSERT_EQ(model->applyUnitScale(true, 2.0), eOk);
    c.expectDoubled(*e);
    c.expectDoubled(*plain);
    EXPECT_EQ(beside->getVertexAt(1), pt(2, 0, 0));
    // A scale the element carries takes the factor; none stays none, where
    // a transform would have made one of 2.
    for (const OdDgElement* scaled : {static_cast<const OdDgElement*>(e.get()), static_cast<const OdDgElement*>(beside.get())})
    {
      // 3 * 2 = 6. A result of 3 would mean the scale was missed, 12 that it was applied twice.
      EXPECT_DOUBLE_EQ(scaled->getLineStyleScale(), 6.0);
      EXPECT_DOUBLE_EQ(scaled->getUnitsFactor(), unitsBefore * 2.0);
    }
    for (const OdDgElement* left : {static_cast<const OdDgElement*>(plain.get()), static_cast<const OdDgElement*>(plainBeside.get())})
    {
      EXPECT_DOUBLE_EQ(left->getLineStyleScale(), 1.0);
      // The units factor doubles here as well, so leaving the line style scale at 1 does not mean
      // that the element was passed over.
      EXPECT_DOUBLE_EQ(left->getUnitsFactor(), unitsBefore * 2.0);
    }

    // No scale at all is refused, nothing changed.
    EXPECT_EQ(e->applyModelUnitScale(0.0), eInvalidInput);
    // NaN is not equal to 0 and compares false with every bound, so a check for zero alone would
    // let it into the fields.
    EXPECT_EQ(e->applyModelUnitScale(std::numeric_limits<double>::quiet_NaN()), eInvalidInput);
    // Still twice the original values: the two refused calls wrote nothing.
    c.expectDoubled(*e);
  }
}

// A line's point list is exactly its two points, whatever the array held;
// an element of no such kind answers false and leaves the array alone.
TEST_F(UnitScale, ALinesPointListIsItsTwoPoints)
{
  OdSmartPtr<OdDgLine2d> flat = OdDgLine2d::createObject();
  flat->setStartPoint(OdGePoint2d(1, 2));
  flat->setEndPoint(OdGePoint2d(3, 4));
  // Starts with five foreign points: appending would give seven and overwriting in place would
  // leave five, so a size of two proves the list is replaced.
  OdGePoint3dArray points;
  for (int i = 0; i < 5; ++i)
    points.push_back(pt(9, 9, 9));
  EXPECT_TRUE(flat->getSamplePoints(points, true, 0.5));
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0], pt(1, 2, 0));
  // A 2D line has no height to give, so z comes out as 0.
  EXPECT_EQ(points[1], pt(3, 4, 0));

  OdSmartPtr<OdDgLine3d> solid = OdDgLine3d::createObject();
  solid->setStartPoint(pt(1, 2, 3));
  // Start and end coincide on purpose: the list must still hold two points and not merge them into
  // one.
  solid->setEndPoint(pt(1, 2, 3));
  const OdDgElement& asElement = *solid;
  // Called through the base class, so the answer has to come from the line's own override. Other
  // values for the flag and the tolerance make no difference to a straight line.
  EXPECT_TRUE(asElement.getSamplePoints(points, false, 0.0));
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0], pt(1, 2, 3));
  EXPECT_EQ(points[1], pt(1, 2, 3));

  OdSmartPtr<OdDgCone> other = cone(pt(0, 0, 0), 1, pt(0, 0, 1), 1);
  EXPECT_FALSE(other->getSamplePoints(points, false, 0.0));
  // The two points left from the line above are still there, so a refusal does not clear the
  // array.
  EXPECT_EQ(points.size(), 2u);

  // The two vertex edits a line cannot take change nothing.
  const OdDgByteArray before = solid->recordBytes();
  EXPECT_EQ(solid->unsupportedVertexOperation1(), eNotImplementedYet);
  EXPECT_EQ(solid->unsupportedVertexOperation2(), eNotImplementedYet);
  EXPECT_EQ(flat->unsupportedVertexOperation1(), eNotImplementedYet);
  EXPECT_EQ(flat->unsupportedVertexOperation2(), eNotImplementedYet);
  EXPECT_EQ(solid->recordBytes(), before);
}

// A shape whose outline crosses itself keeps its made fill shell through a
// change of units: the shell's points take the factor with the vertices,
// nothing is made again.
TEST_F(UnitScale, ACrossingShapesFillShellFollowsAChangeOfUnits)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = db->models().front();
  OdSmartPtr<OdDgShape2d> flat = OdDgShape2d::createObject();
  OdSmartPtr<OdDgShape3d> solid = OdDgShape3d::createObject();
  // The edges (0,0)-(4,4) and (4,0)-(0,4) cross at (2, 2). The fifth vertex repeats the first to
  // close the outline.
  const double bowTie[5][2] = {{0, 0}, {4, 4}, {4, 0}, {0, 4}, {0, 0}};
  for (const auto& v : bowTie)
  {
    flat->addVertex(OdGePoint2d(v[0], v[1]));
    // A height of 1 instead of 0, so that a z left unscaled would show: it must become 2.
    solid->addVertex(pt(v[0], v[1], 1.0));
  }
  model->addElement(flat.get());
  model->addElement(solid.get());
  ASSERT_TRUE(flat->isSelfIntersecting());
  ASSERT_TRUE(solid->isSelfIntersecting());
  std::vector<OdGePoint3d> flatBefore, solidBefore, after;
  std::vector<OdInt32> flatFaces, solidFaces, faces;
  // Taken before the scaling, as the reference that the contours are compared with afterwards. The
  // 3D shape is captured the same way.
  ASSERT_TRUE(flat->getFillContours(flatBefore, flatFaces, 1e-6));
  ASSERT_TRUE(solid->getFillContours(solidBefore, solidFaces, 1e-6));

  ASSERT_EQ(model->applyUnitScale(true, 2.0), eOk);
  EXPECT_EQ(flat->getVertexAt(1), OdGePoint2d(8, 8));
  EXPECT_EQ(solid->getVertexAt(1), pt(8, 8, 2));
  EXPECT_TRUE(flat->hasFillShell());
  EXPECT_TRUE(solid->hasFillShell());
  // The last two members are references to the vectors filled above, so an entry is usable only
  // while those are in scope and unchanged.
  struct Kept
  {
    const char* what;
    std::function<bool(std::vector<OdGePoint3d>&, std::vector<OdInt32>&)> get;
    const std::vector<OdGePoint3d>& before;
    const std::vector<OdInt32>& faces;
  };
  const Kept kept[] = {
      {"2D", [&](std::vector<OdGePoint3d>& p, std::vector<OdInt32>& f) { return flat->getFillContours(p, f, 1e-6); },
       flatBefore, flatFaces},
      {"3D", [&](std::vector<OdGePoint3d>& p, std::vector<OdInt32>& f) { return solid->getFillContours(p, f, 1e-6); },
       solidBefore, solidFaces},
  };
  for (const Kept& k : kept)
  {
    SCOPED_TRACE(k.what);
    // The same two vectors serve both shapes, so the call has to replace their contents; appending
    // would break the size check for the second shape.
    ASSERT_TRUE(k.get(after, faces));
    // Equal face lists in equal order show that the shell was carried over, since the indices do
    // not depend on units.
    EXPECT_EQ(faces, k.faces);
    ASSERT_EQ(after.size(), k.before.size());
    // Points are matched by index, each coordinate doubled: a shell point at (4, 4, 1) has to be
    // found at (8, 8, 2) in the same position of the list.
    for (std::size_t i = 0; i < after.size(); ++i)
      EXPECT_TRUE(after[i].isEqualTo(OdGePoint3d(k.before[i].x * 2, k.before[i].y * 2, k.before[i].z * 2))) << i;
  }
  EXPECT_EQ(flat->applyModelUnitScale(0.0), eInvalidInput);
  EXPECT_EQ(solid->applyModelUnitScale(std::numeric_limits<double>::quiet_NaN()), eInvalidInput);
  // Neither refused factor may touch the vertices: (4, 4) was doubled once to (8, 8) and stays
  // there.
  EXPECT_EQ(flat->getVertexAt(1), OdGePoint2d(8, 8));
}
