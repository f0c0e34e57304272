// The closed boundary loops an element gives for a face: shapes by their
// vertices, ellipses and complex shapes stroked, cells by their members at
// the cell's deviation; open elements give none.
#include <gtest/gtest.h>

#include <cmath>

#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"

namespace
{
const double kPi = 3.14159265358979323846;

class PlanarFaceData : public ::testing::Test
{
protected:
  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
  }
  OdSmartPtr<OdDgShape2d> square(double x, double y, double side)
  {
    OdSmartPtr<OdDgShape2d> shape = OdDgShape2d::createObject();
    // The first corner is given again at the end to close the shape. The loops built from it are
    // expected to drop that fifth point.
    const OdGePoint2d corners[] = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
    for (const OdGePoint2d& p : corners)
      shape->addVertex(p);
    return shape;
  }
  OdSmartPtr<OdDgEllipse2d> circle(double x, double y, double radius)
  {
    OdSmartPtr<OdDgEllipse2d> e = OdDgEllipse2d::createObject();
    e->setOrigin(OdGePoint2d(x, y));
    e->setPrimaryAxis(radius);
    e->setSecondaryAxis(radius);
    return e;
  }
  OdSmartPtr<OdDgLine2d> line(double x0, double y0, double x1, double y1)
  {
    OdSmartPtr<OdDgLine2d> l = OdDgLine2d::createObject();
    l->setStartPoint(OdGePoint2d(x0, y0));
    l->setEndPoint(OdGePoint2d(x1, y1));
    return l;
  }

  // Members are built in this order and destroyed in reverse, so the module scope is there before
  // the services and the database and outlasts both. Moving it down would break that.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
};

double ownDeviation(const OdDgGraphicsElement& element)
{
  OdGeExtents3d extents;
  element.getExtentsWithoutDrawing(extents);
  // Works out the expected value from the element's extents, apart from the code under test.
  return extents.isValidExtents() ? (extents.maxPoint() - extents.minPoint()).length() / 500.0 : 1e-6;
}

// Twice the signed area of a loop in x and y.
double twiceArea(const OdGePoint3dArray& loop)
{
  // The shoelace sum. The modulo joins the last point to the first, so a loop need not repeat its
  // start. For the square at (1,2) with side 3 the terms are -6, 12, 15 and -3, giving 18, twice
  // the area of 9. The sign depends on the direction of the loop, so callers take the absolute
  // value.
  double sum = 0.0;
  for (unsigned i = 0; i < loop.size(); ++i)
  {
    const OdGePoint3d& a = loop[i];
    const OdGePoint3d& b = loop[(i + 1) % loop.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum;
}
} // namespace

TEST_F(PlanarFaceData, AShapeGivesItsVerticesOnceAsOneLoop)
{
  OdSmartPtr<OdDgShape2d> shape = square(1, 2, 3);
  db->addElement(shape.get(), 0);
  OdDgPlanarFaceData face;
  ASSERT_TRUE(shape->buildPlanarFaceData(face));
  ASSERT_EQ(face.loops.size(), 1u);
  // The closing vertex is not repeated.
  ASSERT_EQ(face.loops[0].size(), 4u);
  EXPECT_TRUE(face.loops[0][0].isEqualTo(OdGePoint3d(1, 2, 0)));
  EXPECT_TRUE(face.loops[0][2].isEqualTo(OdGePoint3d(4, 5, 0)));
  EXPECT_NEAR(std::fabs(twiceArea(face.loops[0])) / 2, 9.0, 1e-9);
}

TEST_F(PlanarFaceData, AnEllipseIsStrokedAtTheDeviationAskedForOrItsOwn)
{
  OdSmartPtr<OdDgEllipse2d> e = circle(10, 0, 5);
  db->addElement(e.get(), 0);
  struct Case
  {
    const char* name;
    double asked;
    double used;
  } cases[] = {
      {"asked for", 0.01, 0.01},
      // A 500th of the diagonal of the circle's box, or 1e-6 without one.
      {"its own", 0.0, ownDeviation(*e)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgPlanarFaceData face;
    // The field works both ways: a positive value asks for that deviation, zero asks for the
    // element's own, and after the call it holds the one used.
    face.deviation = c.asked;
    ASSERT_TRUE(e->buildPlanarFaceData(face));
    EXPECT_NEAR(face.deviation, c.used, 1e-6);
    ASSERT_EQ(face.loops.size(), 1u);
    const OdGePoint3dArray& loop = face.loops[0];
    ASSERT_GE(loop.size(), 8u);
    EXPECT_FALSE(loop.first().isEqualTo(loop.last()));
    // The stroked points lie on the circle itself, so the deviation shows only in the chords
    // between them. The area may fall short by about the circumference times the deviation: for
    // 0.01 that allows 0.314 on 78.54.
    for (const OdGePoint3d& p : loop)
      EXPECT_NEAR(p.distanceTo(OdGePoint3d(10, 0, 0)), 5.0, 1e-6);
    // The chords stay within the deviation of the circle.
    EXPECT_NEAR(std::fabs(twiceArea(loop)) / 2, kPi * 25, 2 * kPi * 5 * c.used);
  }
}

TEST_F(PlanarFaceData, AComplexShapeGivesItsMembersOutlineAsOneLoop)
{
  OdSmartPtr<OdDgComplexShape> chain = OdDgComplexShape::createObject();
  // The four lines run head to tail and the last returns to (0,0). The test compares the enclosed
  // area and not the number of points, so it does not fix how joints are stored.
  chain->add(line(0, 0, 4, 0).get());
  chain->add(line(4, 0, 4, 4).get());
  chain->add(line(4, 4, 0, 4).get());
  chain->add(line(0, 4, 0, 0).get());
  db->addElement(chain.get(), 0);
  OdDgPlanarFaceData face;
  ASSERT_TRUE(chain->buildPlanarFaceData(face));
  ASSERT_EQ(face.loops.size(), 1u);
  EXPECT_NEAR(std::fabs(twiceArea(face.loops[0])) / 2, 16.0, 1e-9);
}

TEST_F(PlanarFaceData, ACellGivesTheLoopsOfItsClosedMembersAndOpenElementsGiveNone)
{
  OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::createObject();
  db->addElement(cell.get(), 0);
  cell->add(square(0, 0, 100).get());
  // The open line lies between the two closed members and adds no loop, so the circle's loop is
  // expected at index 1.
  cell->add(line(0, 0, 50, 50).get());
  cell->add(circle(50, 50, 10).get());
  // The deviation is left unset, so the cell has to supply it. The square spans the whole cell,
  // giving a diagonal of 141.42 and a deviation of about 0.283. The circle's own box would give
  // about 0.057.
  OdDgPlanarFaceData face;
  ASSERT_TRUE(cell->buildPlanarFaceData(face));
  ASSERT_EQ(face.loops.size(), 2u);
  EXPECT_NEAR(std::fabs(twiceArea(face.loops[0])) / 2, 10000.0, 1e-6);
  // The circle took the cell's deviation, not one of its own.
  EXPECT_NEAR(face.deviation, std::sqrt(20000.0) / 500.0, 1e-6);
  for (const OdGePoint3d& p : face.loops[1])
    EXPECT_NEAR(p.distanceTo(OdGePoint3d(50, 50, 0)), 10.0, 1e-6);

  OdSmartPtr<OdDgLine2d> open = line(0, 0, 1, 1);
  db->addElement(open.get(), 0);
  OdDgPlanarFaceData none;
  EXPECT_FALSE(open->buildPlanarFaceData(none));
  EXPECT_TRUE(none.loops.isEmpty());
}

TEST_F(PlanarFaceData, CellsAreEnteredEightDeepAtMost)
{
  // A shape at the bottom of nested cells: found through eight cells, not
  // through nine.
  for (int depth : {8, 9})
  {
    SCOPED_TRACE(depth);
    OdSmartPtr<OdDgCellHeader2d> outer = OdDgCellHeader2d::createObject();
    db->addElement(outer.get(), 0);
    OdSmartPtr<OdDgCellHeader2d> current = outer;
    // Starts at 1 because outer is already the first cell: depth 8 adds seven inner cells and
    // depth 9 adds eight.
    for (int i = 1; i < depth; ++i)
    {
      OdSmartPtr<OdDgCellHeader2d> inner = OdDgCellHeader2d::createObject();
      current->add(inner.get());
      current = inner;
    }
    current->add(square(0, 0, 1).get());
    OdDgPlanarFaceData face;
    face.deviation = 0.01;
    // One level too many is answered with false and no loops, not with a partial result.
    EXPECT_EQ(outer->buildPlanarFaceData(face), depth == 8);
    EXPECT_EQ(face.loops.size(), depth == 8 ? 1u : 0u);
    // The depth counter travels in the face data, so it must be back at zero after success and
    // refusal alike. Otherwise a second call with the same object would start partway down.
    EXPECT_EQ(face.nesting, 0u);
  }
}
