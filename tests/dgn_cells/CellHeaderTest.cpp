// The cell header's own operations on cells made here: placement and
// transformation, members, conversion between 2D and 3D, extents, explode
// and the values cells keep in linkages and X-attributes.
#include "elements/DgGiContextForDgDatabase.h"
#include "terrain/DgTerrainElements.h"
#include "OdRxObjectImpl.h"
#include "OdGsDevice.h"
#include "OdSelectionSet.h"
#include <gtest/gtest.h>

#include <algorithm>

#include <vector>
#include <functional>

#include <cmath>
#include <cstring>
#include <limits>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "cells/DgCellBoundaryClip.h"
#include "record/DgIntRange.h"
#include "storage/DgElementIterator.h"
#include "cells/DgCellKinds.h"
#include "cells/DgCellRecord.h"
#include "database/DgDatabase.h"
#include "elements/DgGradientFill.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "elements/DgRecordFields.h"
#include "registry/DgClassRefinement.h"
#include "linkages/DgValueLinkages.h"
#include "linkages/DgAreaLinkages.h"
#include "OdAnsiString.h"
#include "OdGeScale3d.h"
#include "OdError.h"
#include "cells/DgAnnotationCells.h"
#include "geometry/DgArcElements.h"
#include "cells/DgAssocRegionElements.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgSharedCellElements.h"
#include "lights/DgLightElements.h"
#include "ole/DgOle2Frame.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "elements/DgOverrules.h"
#include "text/DgTextElements.h"
#include "elements/DgGraphicsElementPE.h"

namespace
{
const double kPi = 3.14159265358979323846;

// The database is not initialized here, so it suits tests that only need cells in storage; those
// that want a default model call initialize() themselves.
class DgCellHeader : public ::testing::Test
{
protected:
  // Members are constructed in this order and destroyed in reverse, so the module is up before the
  // services and the database exist and outlives both.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();

  // A resident cell is in the database but has no owner. Passing false leaves the cell free, which
  // the tests of pending members need before they add it themselves.
  template <class Cell>
  OdSmartPtr<Cell> newCell(bool resident = true)
  {
    OdSmartPtr<Cell> c = Cell::createObject();
    if (resident)
      db->addElement(c.get(), 0);
    return c;
  }
  static OdSmartPtr<OdDgLine2d> line2d(const OdGePoint2d& a, const OdGePoint2d& b)
  {
    OdSmartPtr<OdDgLine2d> l = OdDgLine2d::createObject();
    l->setStartPoint(a);
    l->setEndPoint(b);
    return l;
  }
  static OdSmartPtr<OdDgLine3d> line3d(const OdGePoint3d& a, const OdGePoint3d& b)
  {
    OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
    l->setStartPoint(a);
    l->setEndPoint(b);
    return l;
  }
  // A member that is a hole of its grouped-hole cell (its own bit 15).
  template <class T>
  static OdSmartPtr<T> hole(OdSmartPtr<T> e)
  {
    // EXPECT and not ASSERT, because ASSERT can only return from a function without a result.
    EXPECT_EQ(e->setPropertyBit15(true), eOk);
    return e;
  }
  // The first corner is given again at the end to close the outline, so a shape has five vertices:
  // square(2, 2, 2) runs (2, 2), (4, 2), (4, 4), (2, 4), (2, 2).
  static OdSmartPtr<OdDgShape2d> square(double x, double y, double size)
  {
    OdSmartPtr<OdDgShape2d> s = OdDgShape2d::createObject();
    for (const OdGePoint2d& p : {OdGePoint2d(x, y), OdGePoint2d(x + size, y), OdGePoint2d(x + size, y + size),
                                 OdGePoint2d(x, y + size), OdGePoint2d(x, y)})
      s->addVertex(p);
    return s;
  }
  // The values go in row by row and the rest stays identity: matrix2d(0, -1, 1, 0) has the columns
  // (0, 1) and (-1, 0), a quarter turn that sends x onto y.
  static OdGeMatrix3d matrix2d(double a, double b, double c, double d)
  {
    OdGeMatrix3d m;
    m(0, 0) = a;
    m(0, 1) = b;
    m(1, 0) = c;
    m(1, 1) = d;
    return m;
  }
  static void expectNear(const OdGePoint3d& a, const OdGePoint3d& b)
  {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
  }
  // Adds a raw linkage whose data follow the 4-byte header.
  static void addLinkage(OdDgElement& e, OdUInt16 id, const std::vector<OdUInt8>& data)
  {
    // A failed ASSERT leaves only this helper. The test is marked as failed, but its remaining
    // lines still run.
    ASSERT_EQ(e.addRawLinkage(id, data.data(), data.size()), eOk);
  }
};

// The pointer does not keep the element alive; it stays good because the cell or its database
// still holds the member. Other kinds of element give null.
OdDgLine2d* asLine2d(const OdDgElementPtr& e) { return dynamic_cast<OdDgLine2d*>(e.get()); }
} // namespace

TEST_F(DgCellHeader, NewCellsHoldTheFieldsOfAnEmptyCellInBothDimensions)
{
  struct Case
  {
    OdDgElementPtr cell;
    bool threeD;
    // The sizes add up from the parts read in the next test: 8 bytes, then a range of 4 or 6
    // doubles, then a matrix of 4 or 9 doubles, and 16 or 24 bytes after it. That is 8 + 32 + 32 +
    // 16 = 88 and 8 + 48 + 72 + 24 = 152.
    std::size_t fields;
  } cases[] = {{OdDgCellHeader2d::createObject(), false, 88}, {OdDgCellHeader3d::createObject(), true, 152}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.threeD);
    OdDgCellHeaderElement& cell = dynamic_cast<OdDgCellHeaderElement&>(*c.cell);
    EXPECT_EQ(cell.is3d(), c.threeD);
    EXPECT_EQ(cell.getPropertyBit11(), c.threeD);
    // New cells start with bit 15 set. Tests that want a cell which cannot be a grouped hole have
    // to clear it.
    EXPECT_TRUE(cell.getPropertyBit15());
    EXPECT_EQ(cell.getElementClass(), 0u);
    OdDgCellRecord r(c.threeD);
    ASSERT_TRUE(r.read(cell));
    EXPECT_EQ(r.getClassMap(), 1);
    EXPECT_EQ(r.getTransformation(), OdGeMatrix3d::kIdentity);
    EXPECT_EQ(r.toBytes().size(), c.fields);
    // An empty range is stored inside out, low at 1e20 and high at -1e20, so that the first point
    // added to it sets both ends.
    EXPECT_EQ(cell.getRangeLow().x, 1e20);
    EXPECT_EQ(cell.getRangeHigh().y, -1e20);
    EXPECT_TRUE(cell.getName().isEmpty());
    EXPECT_EQ(cell.setName(OdString(L"Door")), eOk);
    EXPECT_EQ(cell.getName(), OdString(L"Door"));
  }
}

TEST_F(DgCellHeader, WideningAndNarrowingTheFieldsWritesTheOtherDimensionsMatrix)
{
  OdDgCellRecord flat(false);
  flat.setTransformation(matrix2d(0, -1, 1, 0));
  flat.setOrigin(OdGePoint3d(3, 4, 9));
  const std::vector<OdUInt8> wide = flat.toBytesAs(true);
  ASSERT_EQ(wide.size(), 152u);
  // In the 3D form the matrix follows 8 bytes and a range of six doubles. The 2D values take the
  // upper left corner, and the added z axis is 0, 0, 1.
  OdByteReader r(wide.data() + 8 + 48, 72);
  const double expected[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  for (double v : expected)
    EXPECT_EQ(r.readDouble(), v);

  OdDgCellRecord solid(true);
  OdGeMatrix3d m = OdGeMatrix3d::rotation(kPi / 2, OdGeVector3d::kXAxis);
  solid.setTransformation(m);
  const std::vector<OdUInt8> narrow = solid.toBytesAs(false);
  ASSERT_EQ(narrow.size(), 88u);
  // In the 2D form the range has only four doubles, so the matrix starts at 8 + 32. The upper left
  // 2 by 2 part is cut out as it stands, without making it a clean rotation again; convertTo2d is
  // the one that does that.
  OdByteReader n(narrow.data() + 8 + 32, 32);
  for (int i : {0, 1})
    for (int j : {0, 1})
      EXPECT_EQ(n.readDouble(), m(i, j));
}

TEST_F(DgCellHeader, SettingATransformationMovesTheMembersByTheChangeOfPlacement)
{
  struct Case
  {
    const char* label;
    OdGeMatrix3d m;
    OdGePoint2d start, end;   // where the line from (2, 1) to (3, 1) goes
  } cases[] = {
      {"quarter turn", matrix2d(0, -1, 1, 0), {1, 2}, {1, 3}},
      {"second axis missing: first axis' length scales", matrix2d(2, 0, 0, 0), {3, 1}, {5, 1}},
      {"first axis missing: taken from the second", matrix2d(0, 0, 0, 1), {2, 1}, {3, 1}},
      {"both axes missing: the identity", matrix2d(0, 0, 0, 0), {2, 1}, {3, 1}},
  };
  // The line's points lie at (1, 0) and (2, 0) from the origin (1, 1). A quarter turn sends them
  // to (0, 1) and (0, 2), so they end at (1, 2) and (1, 3); a scale of 2 gives (2, 0) and (4, 0),
  // so (3, 1) and (5, 1).
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>();
    ASSERT_EQ(cell->setOrigin(OdGePoint3d(1, 1, 0)), eOk);
    cell->add(line2d(OdGePoint2d(2, 1), OdGePoint2d(3, 1)).get());
    ASSERT_EQ(cell->setTransformation(c.m), eOk);
    // The matrix is stored exactly as given, even with a missing axis. The repair of such an axis
    // serves only to work out how the members move.
    const OdGeMatrix3d stored = cell->getTransformation();
    for (int i : {0, 1})
      for (int j : {0, 1})
        EXPECT_EQ(stored(i, j), c.m(i, j));
    std::vector<OdDgElementPtr> ms = cell->members();
    ASSERT_EQ(ms.size(), 1u);
    ASSERT_NE(asLine2d(ms[0]), nullptr);
    EXPECT_NEAR(asLine2d(ms[0])->getStartPoint().x, c.start.x, 1e-9);
    EXPECT_NEAR(asLine2d(ms[0])->getStartPoint().y, c.start.y, 1e-9);
    EXPECT_NEAR(asLine2d(ms[0])->getEndPoint().x, c.end.x, 1e-9);
    EXPECT_NEAR(asLine2d(ms[0])->getEndPoint().y, c.end.y, 1e-9);

    // The same transformation again moves nothing; storing alone never does.
    ASSERT_EQ(cell->setTransformation(c.m), eOk);
    ASSERT_EQ(cell->setTransformation(matrix2d(5, 0, 0, 5), false), eOk);
    EXPECT_NEAR(asLine2d(ms[0])->getStartPoint().x, c.start.x, 1e-9);
    EXPECT_NEAR(asLine2d(ms[0])->getEndPoint().y, c.end.y, 1e-9);
  }
}

// The second axis keeps its own direction: a mirrored transformation mirrors
// the members about the origin, and going back to the identity undoes it.
TEST_F(DgCellHeader, AMirroredTransformationMirrorsTheMembersAboutTheOrigin)
{
  struct Case
  {
    const char* label;
    OdGeMatrix3d m;
    OdGePoint2d start, end;   // where the line from (2, 2) to (3, 1) goes
  } cases[] = {
      {"mirrored in the first axis", matrix2d(1, 0, 0, -1), {2, 0}, {3, 1}},
      {"mirrored and doubled", matrix2d(2, 0, 0, -2), {3, -1}, {5, 1}},
      {"mirrored in the second axis", matrix2d(-1, 0, 0, 1), {0, 2}, {-1, 1}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>();
    ASSERT_EQ(cell->setOrigin(OdGePoint3d(1, 1, 0)), eOk);
    // The start lies off the axis y = 1. A line along that axis would look the same after a
    // mirroring in y and prove nothing.
    cell->add(line2d(OdGePoint2d(2, 2), OdGePoint2d(3, 1)).get());
    // From the origin (1, 1) the points are (1, 1) and (2, 0). Mirrored and doubled, for example,
    // they become (2, -2) and (4, 0), which puts the line at (3, -1) and (5, 1).
    ASSERT_EQ(cell->setTransformation(c.m), eOk);
    std::vector<OdDgElementPtr> ms = cell->members();
    ASSERT_EQ(ms.size(), 1u);
    ASSERT_NE(asLine2d(ms[0]), nullptr);
    EXPECT_NEAR(asLine2d(ms[0])->getStartPoint().x, c.start.x, 1e-9);
    EXPECT_NEAR(asLine2d(ms[0])->getStartPoint().y, c.start.y, 1e-9);
    EXPECT_NEAR(asLine2d(ms[0])->getEndPoint().x, c.end.x, 1e-9);
    EXPECT_NEAR(asLine2d(ms[0])->getEndPoint().y, c.end.y, 1e-9);
    // Going back needs the inverse of the mirrored placement. If the mirroring had been lost when
    // the first change was worked out, the line would not return to (2, 2).
    ASSERT_EQ(cell->setTransformation(OdGeMatrix3d()), eOk);
    EXPECT_NEAR(asLine2d(ms[0])->getStartPoint().x, 2.0, 1e-9);
    EXPECT_NEAR(asLine2d(ms[0])->getStartPoint().y, 2.0, 1e-9);
    EXPECT_NEAR(asLine2d(ms[0])->getEndPoint().x, 3.0, 1e-9);
    EXPECT_NEAR(asLine2d(ms[0])->getEndPoint().y, 1.0, 1e-9);
  }
}

TEST_F(DgCellHeader, ThreeDimensionalTransformationsDropTheirTranslationAndTurnTheMembers)
{
  OdSmartPtr<OdDgCellHeader3d> cell = newCell<OdDgCellHeader3d>();
  cell->add(line3d(OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0)).get());
  OdGeMatrix3d m = OdGeMatrix3d::rotation(kPi / 2, OdGeVector3d::kZAxis);
  // A cell's position lives in its origin, so the translation put into the matrix here must be
  // dropped. Were it used, the start would land at (5, 7, 7) instead of (0, 1, 0).
  m(0, 3) = 5;
  m(1, 3) = 6;
  m(2, 3) = 7;
  ASSERT_EQ(cell->setTransformation(m), eOk);
  const OdGeMatrix3d stored = cell->getTransformation();
  EXPECT_EQ(stored.translation(), OdGeVector3d(0, 0, 0));
  EXPECT_NEAR(stored(1, 0), 1.0, 1e-12);
  OdDgLine3d* l = dynamic_cast<OdDgLine3d*>(cell->members()[0].get());
  ASSERT_NE(l, nullptr);
  expectNear(l->getStartPoint(), OdGePoint3d(0, 1, 0));
  expectNear(l->getEndPoint(), OdGePoint3d(0, 2, 0));

  // A degenerate z axis is rebuilt from x and y; no member collapses.
  OdGeMatrix3d flat;
  // With z rebuilt as the cross product of x and y, the matrix acts as the identity, so the
  // members simply turn back by the quarter turn. Used as it stands, it would flatten them and
  // could not be inverted for the next change.
  flat(2, 2) = 0.0;
  ASSERT_EQ(cell->setTransformation(flat), eOk);
  expectNear(l->getStartPoint(), OdGePoint3d(1, 0, 0));

  // Only the cell's matrix is scaled, from 1 to 2; the line keeps its start at (1, 0, 0). An
  // infinite factor is refused with a code.
  EXPECT_EQ(cell->scaleTransformation(2.0), eOk);
  EXPECT_NEAR(cell->getTransformation()(0, 0), 2.0, 1e-12);
  expectNear(l->getStartPoint(), OdGePoint3d(1, 0, 0));
  EXPECT_EQ(cell->scaleTransformation(std::numeric_limits<double>::infinity()), eInvalidInput);
}

TEST_F(DgCellHeader, TransformingACellMovesOriginAndMembersAndKeepsTheMatrixFreeOfTranslation)
{
  OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>();
  cell->add(line2d(OdGePoint2d(0, 0), OdGePoint2d(1, 0)).get());
  // A pure move goes into the origin and the members, and the matrix stays the identity.
  ASSERT_EQ(cell->transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0))), eOk);
  expectNear(cell->getOrigin(), OdGePoint3d(10, 0, 0));
  EXPECT_EQ(cell->getTransformation(), OdGeMatrix3d::kIdentity);
  EXPECT_NEAR(asLine2d(cell->members()[0])->getStartPoint().x, 10.0, 1e-12);

  // The turn is about the world origin and not the cell's, so the cell's origin itself swings from
  // (10, 0, 0) to (0, 10, 0), and the matrix takes up the turn.
  ASSERT_EQ(cell->transformBy(OdGeMatrix3d::rotation(kPi / 2, OdGeVector3d::kZAxis)), eOk);
  expectNear(cell->getOrigin(), OdGePoint3d(0, 10, 0));
  EXPECT_NEAR(cell->getTransformation()(1, 0), 1.0, 1e-12);
  EXPECT_EQ(cell->getTransformation()(1, 3), 0.0);
  OdGeMatrix3d bad;
  // One value that is not a number is enough to refuse the matrix, and the refusal comes before
  // the origin is written.
  bad(0, 0) = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(cell->transformBy(bad), eInvalidInput);
  expectNear(cell->getOrigin(), OdGePoint3d(0, 10, 0));
}

TEST_F(DgCellHeader, ConversionKeepsTheKindAndOnlyThePlaneRotation)
{
  struct Case
  {
    const char* label;
    OdGeMatrix3d m;
    double angle;
  } cases[] = {
      {"turned 30 degrees and scaled 2",
       OdGeMatrix3d::rotation(kPi / 6, OdGeVector3d::kZAxis) * OdGeMatrix3d::scaling(2.0), kPi / 6},
      {"x onto z: the angle comes from y", OdGeMatrix3d::rotation(-kPi / 2, OdGeVector3d::kYAxis), 0.0},
      {"no plane axis left", OdGeMatrix3d::scaling(OdGeScale3d(0, 0, 1)), 0.0},
  };
  // Only the angle survives, taken from the x axis in the plane or, if that has no length there,
  // from the y axis; the scale of 2 is dropped, so m(0, 0) is cos 30 degrees and not twice that.
  // With neither axis left the angle is 0.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    OdSmartPtr<OdDgCellHeader3d> cell = newCell<OdDgCellHeader3d>();
    cell->add(line3d(OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6)).get());
    // Stored without moving the members, so the line still ends at (4, 5, 6) and the converted one
    // can be compared with (4, 5).
    ASSERT_EQ(cell->setTransformation(c.m, false), eOk);
    ASSERT_EQ(cell->setOrigin(OdGePoint3d(7, 8, 9)), eOk);
    const OdGeMatrix3d before = cell->getTransformation();
    OdDgElementPtr flat = cell->convertTo2d();
    ASSERT_FALSE(flat.isNull());
    EXPECT_TRUE(flat->isKindOf(OdDgCellHeader2d::desc()));
    EXPECT_FALSE(flat->is3d());
    // The converted cell is a free element without an id, and the caller decides where to add it.
    EXPECT_TRUE(flat->elementId().isNull());
    const OdDgCellHeaderElement& f = dynamic_cast<const OdDgCellHeaderElement&>(*flat);
    const OdGeMatrix2d m = f.getTransformation2d();
    EXPECT_NEAR(m(0, 0), std::cos(c.angle), 1e-12);
    EXPECT_NEAR(m(1, 0), std::sin(c.angle), 1e-12);
    EXPECT_NEAR(m(0, 1), -std::sin(c.angle), 1e-12);
    EXPECT_EQ(f.getOrigin(), OdGePoint3d(7, 8, 0));
    // The source is unchanged; the members were converted into 2D ones.
    EXPECT_EQ(cell->getTransformation(), before);
    std::vector<OdDgElementPtr> ms = f.members();
    ASSERT_EQ(ms.size(), 1u);
    ASSERT_NE(asLine2d(ms[0]), nullptr);
    EXPECT_EQ(asLine2d(ms[0])->getEndPoint(), OdGePoint2d(4, 5));
  }
}

TEST_F(DgCellHeader, ConversionChoosesTheTwinClassAndDropsSolidLinkagesIn2d)
{
  struct Case
  {
    OdRxClass* from;
    OdRxClass* to;
  } cases[] = {
      {OdDgAssocRegion3d::desc(), OdDgAssocRegion2d::desc()},
      {OdDgAnnotationCellHeader3d::desc(), OdDgAnnotationCellHeader2d::desc()},
      {OdDgLightPoint::desc(), OdDgCellHeader2d::desc()},
      {OdDgCellHeader3d::desc(), OdDgCellHeader2d::desc()},
  };
  // A light has no flat counterpart and falls back to the plain 2D cell, while regions and
  // annotation cells keep their kind. The B-rep linkage is put on each of them to show that it is
  // dropped whatever the class.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.from->name().c_str());
    OdDgElementPtr e = OdDgElement::cast(c.from->create().get());
    OdDgCellHeaderElement& cell = dynamic_cast<OdDgCellHeaderElement&>(*e);
    addLinkage(cell, 0x522E, std::vector<OdUInt8>(16, 0));
    OdDgElementPtr flat = cell.convertTo2d();
    ASSERT_FALSE(flat.isNull());
    EXPECT_EQ(flat->isA(), c.to);
    EXPECT_FALSE(flat->hasLinkage(0x522E));
  }
  // A 2D cell whose 3D bit is set is already what 3D asks for.
  OdSmartPtr<OdDgCellHeader2d> odd = OdDgCellHeader2d::createObject();
  ASSERT_EQ(odd->setPropertyBit11(1), true);
  // The conversion looks at the 3D bit before the class. With the bit set it returns the very same
  // object and makes no copy.
  EXPECT_EQ(odd->convertTo3d().get(), odd.get());
  // And a plain 2D cell becomes a 3D one with the 3 by 3 matrix.
  OdSmartPtr<OdDgCellHeader2d> plain = newCell<OdDgCellHeader2d>();
  plain->add(line2d(OdGePoint2d(0, 0), OdGePoint2d(1, 1)).get());
  ASSERT_EQ(plain->setTransformation(matrix2d(0, -1, 1, 0), false), eOk);
  OdDgElementPtr solid = plain->convertTo3d();
  ASSERT_TRUE(solid->isKindOf(OdDgCellHeader3d::desc()));
  EXPECT_TRUE(solid->is3d());
  const OdGeMatrix3d m = dynamic_cast<OdDgCellHeaderElement&>(*solid).getTransformation();
  // The quarter turn is carried over unchanged, and the z axis that the 2D matrix lacks is filled
  // in with 1.
  EXPECT_EQ(m(1, 0), 1.0);
  EXPECT_EQ(m(2, 2), 1.0);
  EXPECT_EQ(dynamic_cast<OdDgCellHeaderElement&>(*solid).members().size(), 1u);
}

TEST_F(DgCellHeader, ACellOfTheWrongDimensionRefusesToConvert)
{
  // Runs a conversion and gives the code it threw, or eOk if it threw nothing. Exceptions of other
  // types are not caught and would end the test.
  const auto errorOf = [](const std::function<OdDgElementPtr()>& convert) {
    try
    {
      convert();
    }
    catch (const OdError& e)
    {
      return e.code();
    }
    return eOk;
  };
  OdSmartPtr<OdDgCellHeader2d> flat = newCell<OdDgCellHeader2d>();
  flat->add(line2d(OdGePoint2d(0, 0), OdGePoint2d(1, 1)).get());
  EXPECT_EQ(errorOf([&] { return flat->convertTo2d(); }), eWrongObjectType);
  // A 3D cell whose 3D bit is cleared is still no 2D cell to lift.
  OdSmartPtr<OdDgCellHeader3d> solid = newCell<OdDgCellHeader3d>();
  solid->add(line3d(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 1)).get());
  // Clearing the bit gets past the test for "already 3D", and then the class refuses: only a 2D
  // cell can be lifted.
  ASSERT_EQ(solid->setPropertyBit11(0), true);
  EXPECT_EQ(errorOf([&] { return solid->convertTo3d(); }), eWrongObjectType);
  // The other way they still convert.
  ASSERT_EQ(solid->setPropertyBit11(1), true);
  EXPECT_EQ(errorOf([&] { return solid->convertTo2d(); }), eOk);
  EXPECT_EQ(errorOf([&] { return flat->convertTo3d(); }), eOk);
}

TEST_F(DgCellHeader, ExtentsAreTheUnionOfTheMembersAndEmptyWithoutThem)
{
  OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>();
  OdGeExtents3d ext;
  EXPECT_EQ(cell->getGeomExtents(ext), eOk);
  // Without members the call still answers eOk, with a box that is inside out. A caller has to
  // look at the box as well as the result.
  EXPECT_EQ(ext.minPoint(), OdGePoint3d(1e20, 1e20, 1e20));
  EXPECT_EQ(ext.maxPoint(), OdGePoint3d(-1e20, -1e20, -1e20));

  cell->add(line2d(OdGePoint2d(0, 0), OdGePoint2d(2, 1)).get());
  cell->add(line2d(OdGePoint2d(-3, 5), OdGePoint2d(1, 4)).get());
  // The lines cover (0, 0) to (2, 1) and (-3, 4) to (1, 5); their union is (-3, 0) to (2, 5), with
  // no corner taken from one line alone.
  ASSERT_EQ(cell->getGeomExtents(ext), eOk);
  EXPECT_NEAR(ext.minPoint().x, -3, 1e-9);
  EXPECT_NEAR(ext.minPoint().y, 0, 1e-9);
  EXPECT_NEAR(ext.maxPoint().x, 2, 1e-9);
  EXPECT_NEAR(ext.maxPoint().y, 5, 1e-9);

  // An invisible cell has no extents in a view.
  ASSERT_EQ(cell->setInvisibleFlag(true, false), eOk);
  // The box is filled beforehand, so that the last check can show it is left alone when the call
  // fails.
  OdGeExtents3d inView(OdGePoint3d(1, 1, 1), OdGePoint3d(2, 2, 2));
  EXPECT_EQ(cell->getGeomExtentsInView(OdDgElementId(), inView), eInvalidExtents);
  EXPECT_EQ(inView.minPoint(), OdGePoint3d(1, 1, 1));
}

namespace
{
// Answers for lines asked in a view: a box far away, so that the cell's
// sum shows which call reached the member.
class FarInView : public OdDgGeometryOverrule
{
public:
  bool isApplicable(const OdRxObject*) const override { return true; }
  OdResult getGeomExtentsForView(const OdDgElement*, const OdDgElementId&, OdGeExtents3d& extents) override
  {
    // This lies well outside the lines' real places between -50 and 1. If a single line still
    // answered for itself, the sum would reach down to them.
    extents = OdGeExtents3d(OdGePoint3d(100, 100, 100), OdGePoint3d(101, 101, 101));
    return eOk;
  }
};

class AlwaysInvisible : public OdDgVisibilityOverrule
{
public:
  bool isApplicable(const OdRxObject*) const override { return true; }
  bool getInvisibleFlag(const OdDgGraphicsElement*) override { return true; }
};
} // namespace

// In a view, the cell sums what its members (nested cells included)
// answer for that view through the public call, so an overrule of theirs
// answers for them; an invisible cell answers eInvalidExtents.
TEST_F(DgCellHeader, ExtentsForAViewAskEachShownMemberForThatView)
{
  OdSmartPtr<OdDgCellHeader3d> cell = newCell<OdDgCellHeader3d>();
  cell->add(line3d(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0)).get());
  cell->add(line3d(OdGePoint3d(-50, -50, 0), OdGePoint3d(-40, -40, 0)).get());
  OdSmartPtr<OdDgCellHeader3d> outer = newCell<OdDgCellHeader3d>();
  // The lines sit two levels below the cell that is asked, so the view has to be passed on through
  // the nested cell as well.
  outer->add(cell.get());

  OdGeExtents3d plain;
  ASSERT_EQ(outer->getGeomExtents(plain), eOk);
  EXPECT_NEAR(plain.minPoint().x, -50, 1e-9);
  EXPECT_NEAR(plain.maxPoint().x, 1, 1e-9);

  // Without overrules: the member the view shows, not the invisible one.
  OdSmartPtr<OdDgLine3d> hidden = line3d(OdGePoint3d(-90, -90, 0), OdGePoint3d(-80, -80, 0));
  ASSERT_EQ(hidden->setInvisibleFlag(true, false), eOk);
  // Added only after the plain extents were measured. If it were counted in the view, the smallest
  // x would be -90 instead of -50.
  cell->add(hidden.get());
  OdGeExtents3d inView;
  ASSERT_EQ(outer->getGeomExtentsForView(OdDgElementId(), inView), eOk);
  EXPECT_NEAR(inView.minPoint().x, -50, 1e-9);
  EXPECT_NEAR(inView.maxPoint().x, 1, 1e-9);

  OdSmartPtr<FarInView> far = OdRxObjectImpl<FarInView>::createObject();
  OdSmartPtr<AlwaysInvisible> invisible = OdRxObjectImpl<AlwaysInvisible>::createObject();
  OdRxOverrule::addOverrule(OdDgLine3d::desc(), far.get());
  OdRxOverrule::setIsOverruling(true);
  // Results are kept in locals and the overrules taken off before anything is checked, since a
  // failed ASSERT in between would leave them installed for later tests.
  const OdResult farResult = outer->getGeomExtentsForView(OdDgElementId(), inView);
  OdRxOverrule::addOverrule(OdDgCellHeader3d::desc(), invisible.get());
  OdGeExtents3d untouched(OdGePoint3d(7, 7, 7), OdGePoint3d(8, 8, 8));
  // The overrule covers both cells, the outer one included, so the question ends at the top and
  // the box handed in keeps its (7, 7, 7).
  const OdResult invisibleResult = outer->getGeomExtentsForView(OdDgElementId(), untouched);
  OdRxOverrule::removeOverrule(OdDgCellHeader3d::desc(), invisible.get());
  OdRxOverrule::removeOverrule(OdDgLine3d::desc(), far.get());
  OdRxOverrule::setIsOverruling(false);

  ASSERT_EQ(farResult, eOk);
  EXPECT_EQ(inView.minPoint(), OdGePoint3d(100, 100, 100));
  EXPECT_EQ(inView.maxPoint(), OdGePoint3d(101, 101, 101));
  EXPECT_EQ(invisibleResult, eInvalidExtents);
  EXPECT_EQ(untouched.minPoint(), OdGePoint3d(7, 7, 7));
}

// A 3D cell takes the plane of the first member that has one; else the
// plane through the points of all members; without two points, none.
TEST_F(DgCellHeader, AThreeDimensionalCellsPlaneComesFromItsMembers)
{
  const double r = std::sqrt(0.5);
  const struct
  {
    std::vector<std::pair<OdGePoint3d, OdGePoint3d>> lines;
    bool expected;
    OdGeVector3d normal;
  } cases[] = {
      // Two lines spanning the plane x = z: neither has a plane alone.
      {{{OdGePoint3d(0, 0, 0), OdGePoint3d(0, 1, 0)}, {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 1)}},
       true,
       OdGeVector3d(r, 0, -r)},
      {{{OdGePoint3d(2, 0, 0), OdGePoint3d(2, 3, 0)}, {OdGePoint3d(2, 0, 0), OdGePoint3d(2, 0, 4)}},
       true,
       OdGeVector3d(1, 0, 0)},
      {{}, false, OdGeVector3d()},
  };
  // In the first case the directions (0, 1, 0) and (1, 0, 1) have the cross product (1, 0, -1),
  // the expected normal at unit length. The comparison accepts either sign, so no orientation is
  // promised.
  for (const auto& c : cases)
  {
    OdSmartPtr<OdDgCellHeader3d> cell = newCell<OdDgCellHeader3d>();
    for (const auto& l : c.lines)
      cell->add(line3d(l.first, l.second).get());
    OdGeVector3d normal(9, 9, 9);
    ASSERT_EQ(cell->getPlaneNormal(normal), c.expected) << c.lines.size();
    if (c.expected)
      EXPECT_TRUE(normal.isParallelTo(c.normal, OdGeTol(1e-9))) << normal.x << " " << normal.y << " " << normal.z;
  }
  // A member with a plane of its own decides before the others are pooled.
  OdSmartPtr<OdDgCellHeader3d> cell = newCell<OdDgCellHeader3d>();
  // The line comes first but has no plane, so the search must go on to the ellipse. That lies in
  // the xy plane and settles the normal as z, and the line's points are not used.
  cell->add(line3d(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 5)).get());
  OdSmartPtr<OdDgEllipse3d> ellipse = OdDgEllipse3d::createObject();
  ellipse->setPrimaryAxis(2);
  ellipse->setSecondaryAxis(1);
  cell->add(ellipse.get());
  OdGeVector3d normal;
  ASSERT_TRUE(cell->getPlaneNormal(normal));
  EXPECT_TRUE(normal.isParallelTo(OdGeVector3d::kZAxis, OdGeTol(1e-9)));
}

// A range from the drawn extents: the members get theirs first (an erased
// one too), each corner rounded outwards; a range already stored stays.
TEST_F(DgCellHeader, RangesFromExtentsComeMembersFirstAndKeepAStoredRange)
{
  // The six values are the low corner followed by the sizes, not by the high corner; the checks at
  // the end of the test add the two to get the upper bounds.
  const auto rangeOf = [](const OdDgElement& e) {
    std::vector<OdInt64> r(6);
    e.displayHeader().getRawRange(r.data());
    return r;
  };
  OdSmartPtr<OdDgCellHeader3d> cell = newCell<OdDgCellHeader3d>();
  OdSmartPtr<OdDgLine3d> a = line3d(OdGePoint3d(0.5, -1.5, 0), OdGePoint3d(3.2, 2, 1));
  OdSmartPtr<OdDgLine3d> b = line3d(OdGePoint3d(-4.5, 0, 0), OdGePoint3d(-4, 0.25, 0));
  OdSmartPtr<OdDgLine3d> kept = line3d(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 1));
  // This range has nothing to do with where the line lies, 0 to 1, so a range worked out anew
  // would be noticed.
  const OdInt64 stored[6] = {100, 100, 100, 1, 1, 1};
  ASSERT_EQ(kept->setRange(stored, true), eOk);
  for (OdDgLine3d* l : {a.get(), b.get(), kept.get()})
    cell->add(l);
  ASSERT_EQ(b->erase(true), eOk);
  for (OdDgElement* e : {static_cast<OdDgElement*>(cell.get()), static_cast<OdDgElement*>(a.get()), static_cast<OdDgElement*>(b.get())})
  {
    // A new display block starts with the zero range.
    EXPECT_EQ(rangeOf(*e), std::vector<OdInt64>(6, 0)) << e->isA()->name();
  }
  cell->updateRangeFromExtents();
  // For a, x runs from 0.5 to 3.2 and rounds outwards to 0 and 4, giving low 0 and size 4; y runs
  // from -1.5 to 2 and gives -2 and 4. The erased b goes from -4.5 to -4 in x and gives -5 and 1.
  EXPECT_EQ(rangeOf(*a), (std::vector<OdInt64>{0, -2, 0, 4, 4, 1}));
  EXPECT_EQ(rangeOf(*b), (std::vector<OdInt64>{-5, 0, 0, 1, 1, 0}));
  EXPECT_EQ(rangeOf(*kept), std::vector<OdInt64>(stored, stored + 6));
  const std::vector<OdInt64> own = rangeOf(*cell);
  ASSERT_TRUE(IntRange::fromValues(own.data()).isDefined(true));
  // The cell holds its visible member whole.
  EXPECT_LE(own[0], 0);
  // The upper bound is low plus size. The line a reaches from -2 to 2 in y and up to 4 in x, so
  // the cell must reach at least as far.
  EXPECT_LE(own[1], -2);
  EXPECT_GE(own[0] + own[3], 4);
  EXPECT_GE(own[1] + own[4], 2);
}

// A cell that takes another's properties takes them for its members too,
// member by member as far as the other has members.
TEST_F(DgCellHeader, PropertiesFromAnotherCellReachTheMembersPairByPair)
{
  OdSmartPtr<OdDgCellHeader2d> from = newCell<OdDgCellHeader2d>(), to = newCell<OdDgCellHeader2d>();
  ASSERT_EQ(from->setColorIndex(3), eOk);
  const OdUInt32 fromColors[] = {5, 6};
  for (OdUInt32 color : fromColors)
  {
    OdSmartPtr<OdDgLine2d> l = line2d(OdGePoint2d(0, 0), OdGePoint2d(1, 1));
    ASSERT_EQ(l->setColorIndex(color), eOk);
    ASSERT_EQ(l->setLineWeight(static_cast<OdInt32>(color)), eOk);
    from->add(l.get());
  }
  std::vector<OdSmartPtr<OdDgLine2d>> members;
  for (int i = 0; i < 3; ++i)
  {
    members.push_back(line2d(OdGePoint2d(i, 0), OdGePoint2d(i, 2)));
    ASSERT_EQ(members.back()->setColorIndex(9), eOk);
    to->add(members.back().get());
  }
  ASSERT_EQ(to->childIds().size(), 3u);
  // Members are paired by position: the first two take colours and weights 5 and 6, and the third,
  // with no partner in `from`, stays at 9.
  to->setPropertiesFrom(*from, false);
  EXPECT_EQ(to->getColorIndex(), 3u);
  EXPECT_EQ(members[0]->getColorIndex(), 5u);
  EXPECT_EQ(members[0]->getLineWeight(), 5);
  EXPECT_EQ(members[1]->getColorIndex(), 6u);
  EXPECT_EQ(members[1]->getLineWeight(), 6);
  EXPECT_EQ(members[2]->getColorIndex(), 9u) << "a member without a partner keeps its own";
}

TEST_F(DgCellHeader, ExplodeAppendsCopiesWithTheCellsSymbologyForByCellMembers)
{
  OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>();
  ASSERT_EQ(cell->setColorIndex(5), eOk);
  for (int i = 0; i < 3; ++i)
  {
    OdSmartPtr<OdDgLine2d> l = line2d(OdGePoint2d(i, 0), OdGePoint2d(i, 1));
    // The value 0xFFFFFFFE marks a colour taken from the cell, so the first two copies come out
    // with the cell's 5; the third has a colour of its own, 7, and keeps it.
    ASSERT_EQ(l->setColorIndex(i == 2 ? 7 : 0xFFFFFFFEu), eOk);
    ASSERT_EQ(l->setLineWeight(3), eOk);
    cell->add(l.get());
  }
  // The array starts with two entries to show that explode adds behind them: 2 + 3 = 5, with the
  // copies starting at index 2.
  OdDgObjectArray pieces(2);
  ASSERT_EQ(cell->explode(pieces), eOk);
  ASSERT_EQ(pieces.size(), 5u);
  const OdUInt32 colors[3] = {5, 5, 7};
  for (int i = 0; i < 3; ++i)
  {
    const OdDgElement* e = dynamic_cast<const OdDgElement*>(pieces[2 + i].get());
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->elementId().isNull());
    EXPECT_EQ(e->getColorIndex(), colors[i]);
    EXPECT_EQ(e->getLineWeight(), 3);
  }
  // The members themselves are untouched.
  EXPECT_EQ(cell->members()[0]->getColorIndex(), 0xFFFFFFFEu);

  // Cells holding OLE data cannot be taken apart.
  addLinkage(*cell, 0xB01E, std::vector<OdUInt8>(8, 0));
  // The refusal comes before anything is added, so the array still has the five entries of the
  // explode before.
  EXPECT_EQ(cell->explode(pieces), eCannotExplodeEntity);
  EXPECT_EQ(pieces.size(), 5u);
}

// Exploding a 3D cell's geometry reads it: a cell whose read access was
// taken while it stays open for write (in the middle of a change) refuses,
// leaving the caller's array alone; every mode an open gives reads.
TEST_F(DgCellHeader, ExplodingTheGeometryOfACellNeedsItReadable)
{
  OdSmartPtr<OdDgCellHeader3d> cell = newCell<OdDgCellHeader3d>();
  cell->add(line3d(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 3)).get());
  cell->add(line3d(OdGePoint3d(1, 0, 0), OdGePoint3d(4, 2, 3)).get());
  for (OdDgOpenMode mode : {kDgForRead, kDgForWrite, kDgForNotify})
  {
    SCOPED_TRACE(int(mode));
    cell->setOpenMode(mode);
    OdDgObjectArray pieces;
    ASSERT_EQ(cell->explodeGeometry(pieces), eOk);
    EXPECT_EQ(pieces.size(), 2u);
  }
  cell->setOpenMode(kDgForWrite);
  // Takes away the read flag alone, a state that setOpenMode does not give for any of the three
  // modes above.
  cell->setRecordFlags(OdDgRecordFlags::kOpenForRead, false);
  OdDgObjectArray pieces(1);
  try
  {
    cell->explodeGeometry(pieces);
    // Reached only if the call did not throw, so a silent success counts as a failure too.
    ADD_FAILURE() << "an unreadable cell exploded";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotOpenForRead);
  }
  EXPECT_EQ(pieces.size(), 1u);
  // Opening for write sets the read flag again, which puts the cell back in an ordinary state
  // before it goes out of scope.
  cell->setOpenMode(kDgForWrite);
}

TEST_F(DgCellHeader, ExplodeGivesByCellWeightsAndStylesTheCellsOwn)
{
  OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>();
  ASSERT_EQ(cell->setLineWeight(6), eOk);
  ASSERT_EQ(cell->setLineStyleEntryId(3), eOk);
  // Member weight and style as set, and what the copy carries.
  struct Case
  {
    OdInt32 weight, style;
    OdInt32 wantWeight, wantStyle;
  };
  // A weight or style of -2 means the cell's own, here 6 and 3. The four pairs show that the two
  // are replaced independently: {-2, 1} becomes {6, 1}, and {3, -2} becomes {3, 3}.
  const Case cases[] = {{3, 1, 3, 1}, {-2, 1, 6, 1}, {3, -2, 3, 3}, {-2, -2, 6, 3}};
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgLine2d> l = line2d(OdGePoint2d(0, 0), OdGePoint2d(1, 0));
    ASSERT_EQ(l->setLineWeight(c.weight), eOk);
    ASSERT_EQ(l->setLineStyleEntryId(c.style), eOk);
    cell->add(l.get());
  }
  OdDgObjectArray pieces;
  ASSERT_EQ(cell->explode(pieces), eOk);
  ASSERT_EQ(pieces.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i)
  {
    SCOPED_TRACE(i);
    const OdDgElement* e = dynamic_cast<const OdDgElement*>(pieces[i].get());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(static_cast<OdInt32>(e->getLineWeight()), cases[i].wantWeight);
    EXPECT_EQ(e->getLineStyleEntryId(), cases[i].wantStyle);
  }
}

TEST_F(DgCellHeader, MembersJoinACellOutsideADatabaseAndFollowItIn)
{
  // The cell is free, so it has no database that could give its members ids. What add() does in
  // that state is hold them until the cell itself is added.
  OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>(false);
  OdSmartPtr<OdDgCellHeader2d> inner = OdDgCellHeader2d::createObject();
  inner->add(square(0, 0, 1).get());
  cell->add(line2d(OdGePoint2d(0, 0), OdGePoint2d(1, 0)).get());
  cell->add(inner.get());
  EXPECT_EQ(cell->members().size(), 2u);
  EXPECT_THROW(cell->add(cell.get()), OdError);
  // inner is already inside cell, so this would close a loop. add() looks for that before it takes
  // the member, just as it refuses the cell itself and null.
  EXPECT_THROW(inner->add(cell.get()), OdError);
  EXPECT_THROW(cell->add(nullptr), OdError);
  // Held as its pending members, once each and in order, over ids the cell
  // made; its child walk reaches them while it is free.
  cell->add(inner.get());
  ASSERT_EQ(cell->getSecondListCount(), 2u);
  EXPECT_EQ(cell->getSecondListItem(1).openObject().get(), inner.get());
  // The ids in the pending list belong to the cell's own bookkeeping; the member itself still has
  // no id until a database takes it.
  EXPECT_TRUE(inner->elementId().isNull());
  {
    std::vector<OdDgElementId> walked;
    for (OdDgElementIteratorPtr it = cell->createIterator(); !it->done(); it->step())
      walked.push_back(it->item());
    EXPECT_EQ(walked, (std::vector<OdDgElementId>{cell->getSecondListItem(0), cell->getSecondListItem(1)}));
  }

  // Adding the cell brings in the whole tree. The pending lists of both levels are emptied, and
  // each held member becomes a child with a real id and its cell as owner.
  db->addElement(cell.get(), 0);
  EXPECT_EQ(cell->getSecondListCount(), 0u);
  EXPECT_EQ(inner->getSecondListCount(), 0u);
  std::vector<OdDgElementPtr> ms = cell->members();
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(cell->childIds().size(), 2u);
  for (const OdDgElementPtr& m : ms)
  {
    EXPECT_EQ(m->elementId().database(), db.get());
    EXPECT_EQ(m->ownerId(), cell->elementId());
  }
  EXPECT_EQ(inner->childIds().size(), 1u);

  // A member of another cell is refused.
  OdSmartPtr<OdDgCellHeader2d> third = newCell<OdDgCellHeader2d>();
  try
  {
    // The member already has an owner, and add() does not move it from one cell to another. The
    // child list of the third cell must stay empty after the refusal.
    third->add(ms[0].get());
    ADD_FAILURE() << "a member of another cell was taken";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eAlreadyInDb);
  }
  EXPECT_TRUE(third->childIds().empty());

  // An element of another database is refused.
  OdDgDatabasePtr other = services->createDatabase();
  OdSmartPtr<OdDgLine2d> foreign = line2d(OdGePoint2d(0, 0), OdGePoint2d(1, 1));
  other->addElement(foreign.get(), 0);
  try
  {
    // This is told apart from a member of another cell: an element of a different database gives
    // eWrongDatabase, not eAlreadyInDb.
    cell->add(foreign.get());
    ADD_FAILURE() << "a foreign element was taken";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eWrongDatabase);
  }
}

TEST_F(DgCellHeader, TheClassMapCollectsTheClassesOfNestedMembers)
{
  OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>();
  OdSmartPtr<OdDgLine2d> a = line2d(OdGePoint2d(0, 0), OdGePoint2d(1, 0));
  OdSmartPtr<OdDgLine2d> b = line2d(OdGePoint2d(0, 0), OdGePoint2d(1, 1));
  ASSERT_EQ(b->setElementClass(4), eOk);
  OdSmartPtr<OdDgCellHeader2d> nested = OdDgCellHeader2d::createObject();
  ASSERT_EQ(nested->setElementClass(2), eOk);
  OdSmartPtr<OdDgLine2d> c = line2d(OdGePoint2d(0, 1), OdGePoint2d(1, 1));
  ASSERT_EQ(c->setElementClass(2), eOk);
  nested->add(c.get());
  cell->add(a.get());
  cell->add(b.get());
  cell->add(nested.get());
  // Each class sets the bit of its number: a has class 0, b class 4, and the nested cell with its
  // line class 2. So 1 + 16 + 4 = 0x15.
  EXPECT_EQ(cell->computeClassMap(), 0x0015);

  // Written after a change, the record carries it and its range.
  OdDgByteArray written;
  cell->writeRecord(written);
  // The class map is a 16-bit value 4 bytes into the fields. Two more bytes have to be read past
  // before the range, which in 2D is low x, low y, high x, high y.
  OdByteReader r(written.data() + OdDgCellRecord::kFieldsAt + 4, 4 + 32);
  EXPECT_EQ(r.readU16(), 0x0015);
  r.readU16();
  EXPECT_NEAR(r.readDouble(), 0.0, 1e-9);   // low x
  EXPECT_NEAR(r.readDouble(), 0.0, 1e-9);   // low y
  EXPECT_NEAR(r.readDouble(), 1.0, 1e-9);   // high x
  EXPECT_NEAR(r.readDouble(), 1.0, 1e-9);   // high y
  // The range is written, not kept.
  EXPECT_EQ(cell->getRangeLow().x, 1e20);
}

TEST_F(DgCellHeader, TheRangeIsWrittenInTheCellsOwnFrame)
{
  OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>();
  ASSERT_EQ(cell->setOrigin(OdGePoint3d(10, 0, 0)), eOk);
  ASSERT_EQ(cell->setTransformation(matrix2d(2, 0, 0, 2), false), eOk);
  cell->add(line2d(OdGePoint2d(10, 0), OdGePoint2d(14, 2)).get());
  OdDgByteArray written;
  cell->writeRecord(written);
  // The end (14, 2) less the origin (10, 0) is (4, 2), and divided by the scale of 2 it is (2, 1).
  // The start lies on the origin and gives (0, 0).
  OdByteReader r(written.data() + OdDgCellRecord::kFieldsAt + 8, 32);
  const double expected[4] = {0, 0, 2, 1};
  for (double v : expected)
    EXPECT_NEAR(r.readDouble(), v, 1e-9);
}

// A cell in a database with a usable placement is drawn under the inverse
// of that placement: a member along the cell's turned x axis has no height
// in the cell's frame, where its world box turned back would have one.
TEST_F(DgCellHeader, TheRangeOfAPlacedCellIsItsMembersDrawnInItsFrame)
{
  const double r = std::sqrt(0.5);
  OdSmartPtr<OdDgCellHeader3d> cell = newCell<OdDgCellHeader3d>();
  ASSERT_EQ(cell->setOrigin(OdGePoint3d(1, 1, 0)), eOk);
  // Turned by 45 degrees about z and scaled by 2.
  OdGeMatrix3d m;
  m(0, 0) = 2 * r, m(0, 1) = -2 * r, m(1, 0) = 2 * r, m(1, 1) = 2 * r, m(2, 2) = 2;
  ASSERT_EQ(cell->setTransformation(m, false), eOk);
  OdSmartPtr<OdDgLine3d> member = line3d(OdGePoint3d(1, 1, 0), OdGePoint3d(3, 3, 0));
  cell->add(member.get());
  // Elements made here show once they have a range, as read ones do.
  cell->updateRangeFromExtents();
  OdDgByteArray written;
  cell->writeRecord(written);
  OdByteReader in(written.data() + OdDgCellRecord::kFieldsAt + 8, 48);
  // Relative to the origin the line runs to (2, 2), a length of sqrt(8). Turned back by 45 degrees
  // it lies along x, and halved it ends at about 1.414 with no height; the corners of its world
  // box would reach about 0.707 to either side.
  const double expected[6] = {0, 0, 0, std::sqrt(8.0) / 2, 0, 0};
  for (double v : expected)
    EXPECT_NEAR(in.readDouble(), v, 1e-6);
}

TEST_F(DgCellHeader, EmbeddedBRepLinkagesAreReadWithinTheirBytes)
{
  struct Case
  {
    const char* label;
    std::vector<OdUInt8> data;
    OdUInt32 kind;
    double scale;
  };
  // Lays out kind 1, mode 2 and the scale at byte 4, then fills up to 16 bytes. Differing kind and
  // mode show that the reader does not mix the two up.
  auto withScale = [](double s) {
    std::vector<OdUInt8> d = {1, 0, 2, 0};
    OdDgRecordFields::putDouble(d, s);
    d.resize(16, 0);
    return d;
  };
  // A scale that is infinite, not a number or subnormal reads as 0 while the linkage itself still
  // counts. Data of 6 bytes end inside the scale, so there is no body to read at all.
  const Case cases[] = {
      {"usable", withScale(2.5), 2, 2.5},
      {"infinite scale reads 0", withScale(std::numeric_limits<double>::infinity()), 2, 0.0},
      {"not a number reads 0", withScale(std::numeric_limits<double>::quiet_NaN()), 2, 0.0},
      {"subnormal reads 0", withScale(std::numeric_limits<double>::denorm_min()), 2, 0.0},
      {"too short", std::vector<OdUInt8>(6, 0), 0x7FFFFFFF, 0.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
    addLinkage(*cell, 0x522E, c.data);
    EXPECT_EQ(cell->getEmbeddedDataKind(), c.kind);
    OdDgCellEmbeddedBRep b;
    EXPECT_EQ(cell->getEmbeddedBRep(b), c.kind == 2);
    if (c.kind == 2)
    {
      EXPECT_EQ(b.kind, 1);
      EXPECT_EQ(b.mode, 2);
      EXPECT_EQ(b.scale, c.scale);
    }
    // Even the linkage that is too short makes the cell a B-rep entity: this question asks only
    // whether the linkage is there, not whether it can be read.
    EXPECT_TRUE(cell->isBRepEntity());
  }
  OdSmartPtr<OdDgCellHeader3d> ole = OdDgCellHeader3d::createObject();
  EXPECT_EQ(ole->getEmbeddedDataKind(), 0x7FFFFFFFu);
  addLinkage(*ole, 0xB01E, std::vector<OdUInt8>(8, 0));
  // An OLE linkage answers 1 where a readable B-rep linkage answers 2; a cell with neither gives
  // 0x7FFFFFFF.
  EXPECT_EQ(ole->getEmbeddedDataKind(), 1u);
}

TEST_F(DgCellHeader, TheEmbeddedBodyKindFollowsTheBRepLinkagesBodyMode)
{
  const struct
  {
    OdUInt16 mode;
    bool full;
    OdUInt32 kind;
  } cases[] = {
      {0, true, 0}, {1, true, 0}, {2, true, 1}, {3, true, 0x7FFFFFFF}, {0xFFFF, true, 0x7FFFFFFF}, {2, false, 0x7FFFFFFF},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mode);
    OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
    EXPECT_EQ(cell->getEmbeddedBRepKind(), 0x7FFFFFFFu);
    std::vector<OdUInt8> d;
    // The kind word stays 4, as new linkages write it.
    OdDgRecordFields::putU16(d, 4);
    OdDgRecordFields::putU16(d, c.mode);
    OdDgRecordFields::putDouble(d, 1.0);
    // Six bytes keep kind and mode whole and cut the scale off after two bytes, so the answer must
    // depend on the full length and not just on the mode being present.
    d.resize(c.full ? 16 : 6, 0);
    addLinkage(*cell, 0x522E, d);
    EXPECT_EQ(cell->getEmbeddedBRepKind(), c.kind);
  }
}

TEST_F(DgCellHeader, KindsAreToldByNameExactly)
{
  struct Case
  {
    const wchar_t* name;
    OdInt32 light;
    bool brep;
  } cases[] = {
      {L"DISTLT", 1, false},  {L"PNTLT", 2, false},        {L"SPOTLT", 3, false},      {L"AREALT", 4, false},
      {L"SKYLT", 5, false},   {L"spotlt", 0, false},       {L"SPOTLT ", 0, false},     {L"", 0, false},
      {L"smart solid", 0, true}, {L"SMSLD   ", 0, true},   {L"SMSURF", 0, true},       {L"SMSLDX", 0, false},
      {L"Feature Solid", 0, true},
  };
  // Light names must match to the letter, so lower case or a trailing blank gives 0. Solid names
  // are looser: "smart solid" in lower case and "SMSLD" padded with blanks both count, but a
  // further letter as in "SMSLDX" does not.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(OdAnsiString(OdString(c.name)).c_str());
    OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
    // For the empty string no name is set at all, so that row stands for a cell without a name.
    if (*c.name)
    {
      ASSERT_EQ(cell->setName(OdString(c.name)), eOk);
    }
    EXPECT_EQ(odDgLightCellKind(cell.get()), c.light);
    EXPECT_EQ(odDgIsBRepEntityRecord(*cell), c.brep);
  }
  EXPECT_EQ(odDgLightCellKind(nullptr), 0);
  EXPECT_EQ(odDgLightCellKind(line2d(OdGePoint2d(), OdGePoint2d(1, 1)).get()), 0);
  EXPECT_FALSE(odDgIsTerrainElement(nullptr));
  EXPECT_TRUE(odDgIsTerrainElement(OdDgElement::cast(OdDgTerrain::desc()->create().get()).get()));
  EXPECT_FALSE(odDgIsTerrainElement(OdDgCellHeader2d::createObject().get()));
}

TEST_F(DgCellHeader, RegionsAreToldByTheirLinkagesOrTheExactUpperCaseName)
{
  OdSmartPtr<OdDgCellHeader2d> named = OdDgCellHeader2d::createObject();
  ASSERT_EQ(named->setName(OdString(L"Associative Region")), eOk);
  addLinkage(*named, 0x7D28, std::vector<OdUInt8>(8, 0));
  // With the linkage 0x7D28 present the spelling of the name decides, and only the upper-case form
  // counts. The cell further down has no name at all and is a region through linkage 0x56D8 alone.
  EXPECT_FALSE(named->isAssocRegion());
  ASSERT_EQ(named->setName(OdString(L"ASSOCIATIVE REGION")), eOk);
  EXPECT_TRUE(named->isAssocRegion());
  OdSmartPtr<OdDgCellHeader2d> linked = OdDgCellHeader2d::createObject();
  EXPECT_FALSE(linked->isAssocRegion());
  addLinkage(*linked, 0x56D8, std::vector<OdUInt8>(8, 0));
  EXPECT_TRUE(linked->isAssocRegion());
  EXPECT_FALSE(linked->isSimpleCell());
  EXPECT_TRUE(OdDgCellHeader2d::createObject()->isSimpleCell());
  // Its class alone keeps an annotation cell from being simple, although it has no linkage here.
  EXPECT_FALSE(OdSmartPtr<OdDgAnnotationCellHeader2d>(OdDgAnnotationCellHeader2d::createObject())->isSimpleCell());
}

TEST_F(DgCellHeader, GroupedHolesNeedTheHoleBitAndClosedMembers)
{
  // Closed members that are no holes make no grouped hole, nor does a
  // solid without a hole.
  OdSmartPtr<OdDgCellHeader2d> shapes = newCell<OdDgCellHeader2d>();
  shapes->add(square(0, 0, 10).get());
  EXPECT_FALSE(shapes->isGroupedHole());
  shapes->add(square(2, 2, 2).get());
  EXPECT_FALSE(shapes->isGroupedHole());
  OdSmartPtr<OdDgCellHeader2d> holeFirst = newCell<OdDgCellHeader2d>();
  // A hole needs a solid to be cut from. With both members marked as holes there is none, so
  // closed shapes and the cell's own bit are not enough.
  holeFirst->add(hole(square(0, 0, 10)).get());
  holeFirst->add(hole(square(2, 2, 2)).get());
  EXPECT_FALSE(holeFirst->isGroupedHole());

  OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>();
  cell->add(square(0, 0, 10).get());
  cell->add(hole(square(2, 2, 2)).get());
  EXPECT_TRUE(cell->isGroupedHole());
  // The answer depends on the cell's own bit 15 as well as on its members. If it were kept from
  // the call before, this change would go unnoticed.
  ASSERT_EQ(cell->setPropertyBit15(false), eOk);
  // Clearing the bit is answered at once, not after the next added member.
  EXPECT_FALSE(cell->isGroupedHole());
  ASSERT_EQ(cell->setPropertyBit15(true), eOk);
  EXPECT_TRUE(cell->isGroupedHole());
  OdSmartPtr<OdDgLineString2d> open = OdDgLineString2d::createObject();
  open->addVertex(OdGePoint2d(0, 0));
  open->addVertex(OdGePoint2d(1, 1));
  // The bit is set again before the open line string joins, so the refusal that follows can only
  // come from the open member.
  ASSERT_EQ(cell->setPropertyBit15(true), eOk);
  cell->add(open.get());
  EXPECT_FALSE(cell->isGroupedHole());

  OdSmartPtr<OdDgAssocRegion2d> region = newCell<OdDgAssocRegion2d>();
  region->add(square(0, 0, 1).get());
  region->add(hole(square(0.25, 0.25, 0.5)).get());
  ASSERT_EQ(region->setPropertyBit15(true), eOk);
  // A 2D region is refused although it has a solid, a hole and its bit set. The 3D region below,
  // made up the same way from ellipses, is accepted.
  EXPECT_FALSE(region->isGroupedHole());
  OdSmartPtr<OdDgAssocRegion3d> region3d = newCell<OdDgAssocRegion3d>();
  OdSmartPtr<OdDgEllipse3d> disc = OdDgEllipse3d::createObject();
  disc->setPrimaryAxis(2.0);
  disc->setSecondaryAxis(2.0);
  region3d->add(disc.get());
  OdSmartPtr<OdDgEllipse3d> gap = OdDgEllipse3d::createObject();
  region3d->add(hole(gap).get());
  ASSERT_EQ(region3d->setPropertyBit15(true), eOk);
  EXPECT_TRUE(region3d->isGroupedHole());
}

TEST_F(DgCellHeader, GroupedHolesDrawThroughTheInstalledDrawingOrTheirMembers)
{
  OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>();
  cell->add(square(0, 0, 10).get());
  cell->add(hole(square(2, 2, 2)).get());
  ASSERT_TRUE(cell->isGroupedHole());
  // Through a DGN drawing that shows fills, a cell with neither fill colour
  // nor linkage leaves its members to draw themselves.
  struct Screen : OdGiContextForDgDatabase
  {
  };
  struct DgnDraw : dgntest::RecordingDraw
  {
    OdGiContext* context() const override { return ctx.get(); }
    // A new object starts with one reference, and attaching takes that one over instead of adding
    // a second, so the context is released together with the draw.
    OdSmartPtr<Screen> ctx{new OdRxObjectImpl<Screen>(), kOdRxAttach};
  };
  DgnDraw plain;
  EXPECT_TRUE(cell->worldDraw(&plain));
  // This count is the yardstick for the last check: when the cell is measured, it must draw
  // exactly as many primitives again.
  const std::size_t membersDrawn = plain.drawn().size();
  EXPECT_GE(membersDrawn, 2u);

  // The counter is static because the drawer is installed as a plain function pointer, and a
  // lambda that captures a local variable cannot become one.
  static int calls = 0;
  const OdDgGroupedHoleCellDrawFn installed = odDgSetGroupedHoleCellDrawer([](const OdDgCellHeaderElement&, OdGiWorldDraw* wd, bool) {
    ++calls;
    OdGePoint3d p[3] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0)};
    wd->geometry().polygon(3, p);
    // True says that the area is drawn, so the members are left out and only the one polygon
    // arrives.
    return true;
  });
  dgntest::RecordingDraw area;
  EXPECT_TRUE(cell->worldDraw(&area));
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(area.drawn().size(), 1u);
  EXPECT_EQ(area.drawn()[0].kind, "polygon");
  // Measured, the cell draws its members whatever is installed.
  odDgSetGroupedHoleCellDrawer([](const OdDgCellHeaderElement&, OdGiWorldDraw*, bool) { return true; });
  dgntest::RecordingDraw extents(kOdGiForExtents);
  EXPECT_TRUE(cell->worldDraw(&extents));
  // The drawer is shared by all cells, so the one found at the start is put back before the last
  // check.
  odDgSetGroupedHoleCellDrawer(installed);
  EXPECT_EQ(extents.drawn().size(), membersDrawn);
}

// A grouped hole's area is kept between drawings; moving the cell moves it
// too, even while the cell stays open.
TEST_F(DgCellHeader, AMovedGroupedHoleDrawsItsAreaInTheNewPlace)
{
  OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>();
  cell->add(square(0, 0, 10).get());
  cell->add(hole(square(2, 2, 2)).get());
  ASSERT_TRUE(cell->isGroupedHole());
  // Draws the cell shaded into a fresh recorder and gives the smallest x of its shells. Without a
  // shell it reports a failure and returns 1e300.
  auto shellLeft = [&]() {
    dgntest::RecordingDraw shaded(kOdGiHideOrShadeCommand);
    EXPECT_TRUE(cell->worldDraw(&shaded));
    double left = 1e300;
    bool found = false;
    for (const auto& p : shaded.drawn())
      if (p.kind == "shell")
        for (const OdGePoint3d& q : p.points)
        {
          found = true;
          left = std::min(left, q.x);
        }
    EXPECT_TRUE(found);
    return left;
  };
  // The first drawing also fills the kept area. Without it the second would have nothing outdated
  // to reuse, and the test would not show that a move discards it.
  EXPECT_NEAR(shellLeft(), 0.0, 1e-9);
  ASSERT_EQ(cell->transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0))), eOk);
  EXPECT_NEAR(shellLeft(), 10.0, 1e-9);
}

TEST_F(DgCellHeader, BoundaryClipLoopsArePlacedByTheCell)
{
  OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::createObject();
  ASSERT_EQ(cell->setOrigin(OdGePoint3d(100, 0, 0)), eOk);
  OdGiClipBoundary boundary;
  OdGiExtendedClipBoundary loops;
  EXPECT_FALSE(cell->getBoundaryClip(boundary, loops, true));
  ASSERT_NE(OdDgCellBoundaryClipPE::desc(), nullptr);
  EXPECT_FALSE(OdDgCellHeader2d::desc()->getX(OdDgCellBoundaryClipPE::desc()).isNull());
  OdDgCellBoundaryClipPEPtr pe = OdDgCellBoundaryClipPE::cast(cell.get());
  ASSERT_FALSE(pe.isNull());
  // One point is put in beforehand, so that the check after the failed call can tell an untouched
  // boundary from a cleared one.
  boundary.m_Points.push_back(OdGePoint2d(7, 7));
  EXPECT_FALSE(pe->getClipBoundary(cell.get(), boundary));
  EXPECT_EQ(boundary.m_Points.size(), 1u);

  // The clip linkage through its own class: identity, no offset, the
  // points with a separator between the loops.
  OdSmartPtr<OdDgBoundaryClipLinkageImpl> clip = OdDgBoundaryClipLinkageImpl::createObject();
  // The point (1e300, 1e300) is the separator. It ends the first loop and is not kept, so seven
  // points become two loops of three.
  for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(1, 0), OdGePoint2d(1, 1), OdGePoint2d(1e300, 1e300),
                               OdGePoint2d(2, 2), OdGePoint2d(3, 2), OdGePoint2d(3, 3)})
    clip->addPoint(p);
  OdDgLinkageBytes data;
  clip->getData(data);
  addLinkage(*cell, 0x56DC, data);
  ASSERT_TRUE(cell->getBoundaryClip(boundary, loops, true));
  ASSERT_EQ(loops.m_loopCounts.size(), 2u);
  EXPECT_EQ(loops.m_loopCounts[0], 3);
  // The count of the second loop is negative, so its size is the absolute value: 3 + 3 = 6 points
  // in all. Each is moved by the cell's origin, which takes (3, 3) to (103, 3).
  EXPECT_EQ(loops.m_loopCounts[1], -3);
  ASSERT_EQ(loops.m_loopPoints.size(), 6u);
  EXPECT_EQ(loops.m_loopPoints[0], OdGePoint2d(100, 0));
  EXPECT_EQ(loops.m_loopPoints[5], OdGePoint2d(103, 3));

  OdGiClipBoundary plain;
  EXPECT_TRUE(pe->getClipBoundary(cell.get(), plain));
  // The simple form of the boundary has no loop counts. It gets the six points in one run, without
  // the separator.
  EXPECT_EQ(plain.m_Points.size(), 6u);
  EXPECT_EQ(plain.m_vNormal, OdGeVector3d::kZAxis);
  EXPECT_FALSE(pe->getClipBoundary(line2d(OdGePoint2d(), OdGePoint2d(1, 1)).get(), plain));
}

TEST_F(DgCellHeader, ReorderingMovesTheNamedChildrenInChildOrder)
{
  auto fiveLines = [this]() {
    OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>();
    for (int i = 0; i < 5; ++i)
      cell->add(line2d(OdGePoint2d(i, 0), OdGePoint2d(i, 1)).get());
    return cell;
  };
  struct Case
  {
    const char* label;
    std::vector<int> ids, refs;
    int mode;
    bool result;
    std::vector<int> order;
  } cases[] = {
      {"to the start, in child order", {4, 2}, {}, 0, true, {2, 4, 0, 1, 3}},
      {"to the end", {0}, {}, 3, true, {1, 2, 3, 4, 0}},
      {"after the last reference", {0}, {1, 4}, 1, true, {1, 2, 3, 4, 0}},
      {"before the first reference", {4}, {1, 3}, 2, true, {0, 4, 1, 2, 3}},
      {"no reference child: after the first", {4}, {}, 1, true, {0, 4, 1, 2, 3}},
      {"mode 4", {1}, {}, 4, false, {0, 1, 2, 3, 4}},
      {"nothing named", {}, {}, 0, false, {0, 1, 2, 3, 4}},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.label);
    OdSmartPtr<OdDgCellHeader2d> cell = fiveLines();
    // The ids are copied before the call, so the numbers in the table mean positions in the old
    // order, for the input as well as for the result.
    const std::vector<OdDgElementId> c = cell->childIds();
    std::vector<OdDgElementId> ids, refs;
    for (int i : k.ids)
      ids.push_back(c[static_cast<std::size_t>(i)]);
    for (int i : k.refs)
      refs.push_back(c[static_cast<std::size_t>(i)]);
    // The named children move as a group and keep their order among themselves: {4, 2} at the
    // start gives 2, 4, 0, 1, 3. Mode 1 without a reference puts them behind the first child, so
    // {4} gives 0, 4, 1, 2, 3. False means that the list was not changed.
    EXPECT_EQ(cell->reorderChildren(ids, refs, k.mode), k.result);
    std::vector<OdDgElementId> expected;
    for (int i : k.order)
      expected.push_back(c[static_cast<std::size_t>(i)]);
    EXPECT_EQ(cell->childIds(), expected);
  }
  // An id that is no child is ignored; only such ids change nothing.
  OdSmartPtr<OdDgCellHeader2d> cell = fiveLines();
  // The cell's own id is a valid one that is simply not among its children.
  std::vector<OdDgElementId> stranger = {cell->elementId()};
  EXPECT_FALSE(cell->reorderChildren(stranger, {}, 0));
}

TEST_F(DgCellHeader, ClonesCopyEveryLiveMemberAndErasingTakesTheMembersAlong)
{
  OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>();
  ASSERT_EQ(cell->setName(OdString(L"Chair")), eOk);
  for (int i = 0; i < 3; ++i)
    cell->add(line2d(OdGePoint2d(i, 0), OdGePoint2d(i, 1)).get());
  OdDgElementPtr copy = cell->clone();
  const OdDgCellHeaderElement& c = dynamic_cast<const OdDgCellHeaderElement&>(*copy);
  // A clone is free, so its members are pending ones; members() reaches them just as it does in a
  // database.
  EXPECT_TRUE(copy->elementId().isNull());
  EXPECT_EQ(c.getName(), OdString(L"Chair"));
  std::vector<OdDgElementPtr> ms = c.members();
  ASSERT_EQ(ms.size(), 3u);
  std::vector<OdDgElementPtr> originals = cell->members();
  for (std::size_t i = 0; i < 3; ++i)
  {
    EXPECT_NE(ms[i].get(), originals[i].get());
    EXPECT_EQ(asLine2d(ms[i])->getStartPoint(), asLine2d(originals[i])->getStartPoint());
  }

  ASSERT_EQ(cell->erase(true), eOk);
  for (const OdDgElementId& id : cell->childIds())
    EXPECT_TRUE(id.isErased());
  // Bringing the cell back does not bring its members back: their ids are still erased afterwards,
  // as the loop below shows.
  ASSERT_EQ(cell->erase(false), eOk);
  for (const OdDgElementId& id : cell->childIds())
    EXPECT_TRUE(id.isErased());
}

// A member that holds elements of its own (a text node and its texts) is
// copied with its own copy: the cloned cell's node holds new texts, not
// the ids of the source's.
TEST_F(DgCellHeader, AClonedCellsTextNodeHoldsCopiesOfTheTexts)
{
  OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>();
  OdSmartPtr<OdDgTextNode2d> node = OdDgTextNode2d::createObject();
  cell->add(node.get());
  for (const wchar_t* words : {L"first", L"second"})
  {
    OdSmartPtr<OdDgText2d> text = OdDgText2d::createObject();
    ASSERT_EQ(text->setText(OdString(words)), eOk);
    node->add(text.get());
  }
  const std::vector<OdDgElementId> sourceTexts = node->childIds();
  ASSERT_EQ(sourceTexts.size(), 2u);

  OdDgElementPtr copy = cell->clone();
  // Adding the clone gives real ids to the node and to the texts under it, which the comparison
  // with the source's ids needs.
  db->addElement(copy.get(), 0);
  const OdDgCellHeaderElement& c = dynamic_cast<const OdDgCellHeaderElement&>(*copy);
  std::vector<OdDgElementPtr> ms = c.members();
  ASSERT_EQ(ms.size(), 1u);
  OdSmartPtr<OdDgTextNode2d> copiedNode = OdDgTextNode2d::cast(ms[0].get());
  ASSERT_FALSE(copiedNode.isNull());
  const std::vector<OdDgElementId> copiedTexts = copiedNode->childIds();
  ASSERT_EQ(copiedTexts.size(), 2u);
  const wchar_t* expected[2] = {L"first", L"second"};
  for (std::size_t i = 0; i < 2; ++i)
  {
    EXPECT_NE(copiedTexts[i], sourceTexts[i]);
    OdSmartPtr<OdDgText2d> text = OdDgText2d::cast(copiedTexts[i].openObject().get());
    ASSERT_FALSE(text.isNull());
    EXPECT_EQ(text->getText(), OdString(expected[i]));
    // The owner matters as much as the new id: a copied text that still named the source's node
    // would be lost once that node went.
    EXPECT_EQ(text->ownerId(), copiedNode->elementId());
  }
  // The source keeps its own texts.
  EXPECT_EQ(node->childIds(), sourceTexts);
}

// Converted to the other dimension, a cell's text node comes with texts
// of its own as well.
TEST_F(DgCellHeader, AConvertedCellsTextNodeHoldsTextsOfItsOwn)
{
  OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>();
  OdSmartPtr<OdDgTextNode2d> node = OdDgTextNode2d::createObject();
  cell->add(node.get());
  OdSmartPtr<OdDgText2d> text = OdDgText2d::createObject();
  ASSERT_EQ(text->setText(OdString(L"words")), eOk);
  node->add(text.get());
  const std::vector<OdDgElementId> sourceTexts = node->childIds();

  // Conversion takes another path than clone(), as it makes elements of the other class, so the
  // nested texts need a check of their own here.
  OdDgElementPtr converted = cell->convertTo3d();
  db->addElement(converted.get(), 0);
  const OdDgCellHeaderElement& c = dynamic_cast<const OdDgCellHeaderElement&>(*converted);
  std::vector<OdDgElementPtr> ms = c.members();
  ASSERT_EQ(ms.size(), 1u);
  const std::vector<OdDgElementId> texts = ms[0]->childIds();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0], sourceTexts[0]);
  EXPECT_EQ(texts[0].openObject()->ownerId(), ms[0]->elementId());
  EXPECT_EQ(node->childIds(), sourceTexts);
}

TEST_F(DgCellHeader, ChangesNeedWriteAccessAndAnnotationScalesStayInTheirAttribute)
{
  OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>();
  EXPECT_FALSE(cell->hasAnnotationScale());
  EXPECT_EQ(cell->getAnnotationScale(), 1.0);
  EXPECT_EQ(cell->setAnnotationScale(true, 48.0), eOk);
  EXPECT_TRUE(cell->hasAnnotationScale());
  EXPECT_EQ(cell->getAnnotationScale(), 48.0);
  EXPECT_EQ(cell->getXAttributes(OdDgCellAnnotation::kHandlerId).size(), 1u);
  // A bad value is refused before the attribute is written, so the scale of 48 set before is still
  // there.
  EXPECT_EQ(cell->setAnnotationScale(true, -1.0), eInvalidInput);
  EXPECT_EQ(cell->getAnnotationScale(), 48.0);
  // Turning the scale off ignores the number passed with it: the 0.0 here causes no error, and the
  // flag is gone afterwards.
  EXPECT_EQ(cell->setAnnotationScale(false, 0.0), eOk);
  EXPECT_FALSE(cell->hasAnnotationScale());

  cell->setOpenMode(kDgForRead);
  // Each of these must throw before it stores anything; the origin read after the loop is still
  // zero.
  for (auto change : std::vector<std::function<void()>>{
           [&] { cell->setName(OdString(L"x")); },
           [&] { cell->setOrigin(OdGePoint3d(1, 1, 0)); },
           [&] { cell->setTransformation(OdGeMatrix3d()); },
           [&] { cell->add(line2d(OdGePoint2d(), OdGePoint2d(1, 1)).get()); },
       })
  {
    try
    {
      change();
      ADD_FAILURE() << "changed while open for read";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eNotOpenForWrite);
    }
  }
  EXPECT_EQ(cell->getOrigin(), OdGePoint3d::kOrigin);
}

TEST_F(DgCellHeader, AreaCellsTakeTheirFirstLeafsSymbologyAndOther3dCellsMarkThemselves)
{
  struct Case
  {
    const char* label;
    bool threeD, hole;
    OdUInt32 expectedColor;   // the DGN index the traits end with
    bool flag40;
  } cases[] = {
      // A closed leaf marks itself 0x40: an area cell answers with its flags.
      {"2D grouped hole: the leaf's colour and flags", false, true, 3, true},
      {"2D plain cell: its own colour", false, false, 9, false},
      {"3D grouped hole: the leaf's colour and flags", true, true, 3, true},
      {"3D plain cell: its own colour and 0x40", true, false, 9, true},
  };
  // The members are alike in both rows of a dimension, and only the cell's bit 15 differs. With it
  // set the cell is an area and takes colour 3 from its first leaf; without it the cell keeps its
  // own colour 9.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    OdDgElementPtr e = c.threeD ? OdDgElementPtr(newCell<OdDgCellHeader3d>().get())
                                : OdDgElementPtr(newCell<OdDgCellHeader2d>().get());
    OdDgCellHeaderElement& cell = dynamic_cast<OdDgCellHeaderElement&>(*e);
    ASSERT_EQ(cell.setColorIndex(9), eOk);
    ASSERT_EQ(cell.setPropertyBit15(c.hole), eOk);
    OdDgElementPtr outer = c.threeD ? OdDgElementPtr(OdDgEllipse3d::createObject().get())
                                    : OdDgElementPtr(square(0, 0, 4).get());
    ASSERT_EQ(outer->setColorIndex(3), eOk);
    cell.add(outer.get());
    OdDgElementPtr inner = c.threeD ? OdDgElementPtr(hole(OdDgEllipse3d::createObject()).get())
                                    : OdDgElementPtr(hole(square(1, 1, 1)).get());
    cell.add(inner.get());
    ASSERT_EQ(cell.isGroupedHole(), c.hole);
    OdGiDummySubEntityTraits traits;
    // The returned flags tell where the answer came from. A plain 2D cell has no 0x40, a plain 3D
    // cell sets it itself, and an area cell of either dimension has it from its closed leaf.
    const OdUInt32 flags = cell.setAttributes(static_cast<OdGiSubEntityTraits*>(&traits));
    EXPECT_EQ((flags & 0x40) != 0, c.flag40);
    EXPECT_EQ(static_cast<OdUInt32>(traits.trueColor().colorIndex()), c.expectedColor);
  }
}

TEST_F(DgCellHeader, AGradientFillsTheCellsAreaWithItsHolesInsteadOfTheMembers)
{
  struct Case
  {
    const char* label;
    bool hole;
    double area;   // a square of 10 less a square hole of 2; alone it is no area
  } cases[] = {{"one square", false, 0.0}, {"with a hole", true, 96.0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>();
    cell->add(square(0, 0, 10).get());
    if (c.hole)
      cell->add(hole(square(4, 4, 2)).get());
    OdDgGradientFill g;
    g.setAngle(0.0);
    g.setKeys({{0.0, 0x0000FF}, {1.0, 0xFF0000}});
    ASSERT_EQ(cell->setGradient(g), eOk);
    ASSERT_EQ(cell->getFillType(), 2u);
    dgntest::RecordingDraw draw;
    EXPECT_TRUE(cell->worldDraw(&draw));
    // A filled cell draws one shell in place of its members. The lone square also gives one
    // primitive, but that is its own outline.
    ASSERT_EQ(draw.drawn().size(), 1u);
    if (!c.hole)
    {
      // One square alone is no solid with its holes: it bounds no area of
      // the cell's, which draws its member unfilled.
      EXPECT_NE(draw.drawn()[0].kind, "shell");
      // Five points are the square's four corners and the closing one.
      EXPECT_EQ(draw.drawn()[0].points.size(), 5u);
      dgntest::RecordingDraw extents(kOdGiForExtents);
      cell->worldDraw(&extents);
      EXPECT_GE(extents.drawn().size(), 1u);
      continue;
    }
    const dgntest::DrawnPrimitive& shell = draw.drawn()[0];
    EXPECT_EQ(shell.kind, "shell");
    ASSERT_EQ(shell.faces.size() % 4, 0u);
    // Every triangle lies inside the outside square and outside the hole;
    // together they cover the area, split until no edge is longer than a
    // thirtieth of the square so that the colours show the gradient.
    double area = 0.0, longest = 0.0;
    // The face list holds four numbers for each triangle: the count 3 and then three indices into
    // the points. Hence the step of 4, and the check before it that nothing is left over.
    for (std::size_t f = 0; f + 3 < shell.faces.size(); f += 4)
    {
      ASSERT_EQ(shell.faces[f], 3);
      OdGePoint3d centre;
      OdGePoint3d corner[3];
      for (int k = 1; k <= 3; ++k)
      {
        corner[k - 1] = shell.points.at(static_cast<std::size_t>(shell.faces[f + static_cast<std::size_t>(k)]));
        centre += corner[k - 1].asVector() / 3.0;
      }
      EXPECT_TRUE(centre.x > 0 && centre.x < 10 && centre.y > 0 && centre.y < 10);
      EXPECT_FALSE(c.hole && centre.x > 4 && centre.x < 6 && centre.y > 4 && centre.y < 6);
      // The length of the cross product of two edges is twice the triangle's area. The sum must be
      // 10 * 10 - 2 * 2 = 96; overlapping triangles would raise it and gaps would lower it.
      area += (corner[1] - corner[0]).crossProduct(corner[2] - corner[0]).length() / 2;
      for (int k = 0; k < 3; ++k)
        longest = std::max(longest, corner[k].distanceTo(corner[(k + 1) % 3]));
    }
    EXPECT_NEAR(area, c.area, 1e-9);
    EXPECT_LE(longest, 10.0 / 30 + 1e-9);
    // Measured, it is its members again.
    dgntest::RecordingDraw extents(kOdGiForExtents);
    cell->worldDraw(&extents);
    EXPECT_GE(extents.drawn().size(), c.hole ? 2u : 1u);
  }
}

namespace
{
// A member whose own record refuses every transformation.
class StuckMember : public OdDgTerrain
{
protected:
  // The refusal comes from the member's own record, so it is met only while the members are
  // already being moved.
  OdResult transformRecord(const OdGeMatrix3d&) override { return eNotApplicable; }
};
}  // namespace

TEST_F(DgCellHeader, AMemberThatCannotMoveLeavesTheWholeCellWhereItWas)
{
  OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>();
  // The line comes before the member that refuses. It may have been moved by the time the refusal
  // is met, and then has to be put back.
  cell->add(line2d(OdGePoint2d(0, 0), OdGePoint2d(1, 0)).get());
  OdDgElementPtr stuck = OdRxObjectImpl<StuckMember>::createObject();
  cell->add(stuck.get());
  EXPECT_NE(cell->transformBy(OdGeMatrix3d::translation(OdGeVector3d(5, 0, 0))), eOk);
  EXPECT_EQ(cell->getOrigin(), OdGePoint3d::kOrigin);
  EXPECT_NEAR(asLine2d(cell->members()[0])->getStartPoint().x, 0.0, 1e-12);
  // Setting a matrix follows the same rule: all members and the cell change, or none do. A line
  // left turned would end at (0, 1) and not at (1, 0).
  EXPECT_NE(cell->setTransformation(matrix2d(0, -1, 1, 0)), eOk);
  EXPECT_EQ(cell->getTransformation(), OdGeMatrix3d::kIdentity);
  EXPECT_NEAR(asLine2d(cell->members()[0])->getEndPoint().x, 1.0, 1e-12);
}

TEST_F(DgCellHeader, CellsThatHoldEachOtherEndEveryWalk)
{
  OdSmartPtr<OdDgCellHeader2d> a = newCell<OdDgCellHeader2d>();
  OdSmartPtr<OdDgCellHeader2d> b = newCell<OdDgCellHeader2d>();
  a->add(line2d(OdGePoint2d(0, 0), OdGePoint2d(1, 0)).get());
  a->add(b.get());
  b->add(square(0, 0, 1).get());
  // As a damaged file could list them: b names a among its members.
  b->appendChildId(a->elementId());

  dgntest::RecordingDraw draw;
  // Walks that only read, such as drawing, extents and the class map, stop at a cell they are
  // already in and answer with what they have found.
  EXPECT_TRUE(a->worldDraw(&draw));
  EXPECT_FALSE(draw.drawn().empty());
  OdGeExtents3d ext;
  EXPECT_EQ(a->getGeomExtents(ext), eOk);
  EXPECT_NEAR(ext.maxPoint().x, 1.0, 1e-9);
  EXPECT_EQ(a->computeClassMap(), 1);
  a->isGroupedHole();
  OdGeVector3d normal;
  a->getPlaneNormal(normal);
  OdDgObjectArray pieces;
  // Calls that copy or move the members cannot give half a result, so they refuse: explode and
  // transformBy with a code, clone and convertTo3d by throwing. The array stays empty and the line
  // stays at 0.
  EXPECT_NE(a->explode(pieces), eOk);
  EXPECT_TRUE(pieces.empty());
  EXPECT_THROW(a->clone(), OdError);
  EXPECT_THROW(a->convertTo3d(), OdError);
  EXPECT_NE(a->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0))), eOk);
  EXPECT_NEAR(asLine2d(a->members()[0])->getStartPoint().x, 0.0, 1e-12);
  OdDgByteArray written;
  a->writeRecord(written);
  EXPECT_FALSE(written.empty());
}

TEST_F(DgCellHeader, ThreeDimensionalCellsNamedAsLightsAreRefinedIntoLights)
{
  struct Case
  {
    const wchar_t* name;
    bool threeD;
    OdRxClass* expected;   // null: stays as it is
  } cases[] = {
      {L"SPOTLT", true, OdDgLightSpot::desc()}, {L"SKYLT", true, OdDgLightOpenSky::desc()},
      {L"spotlt", true, nullptr},               {L"SPOTLT", false, nullptr},
  };
  // Both the 3D class and the exact upper-case name are needed. The second pair of rows breaks one
  // condition each, and null then means that the element stays as it is.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(OdAnsiString(OdString(c.name)).c_str());
    OdDgElementPtr e = c.threeD ? OdDgElementPtr(OdDgCellHeader3d::createObject().get())
                                : OdDgElementPtr(OdDgCellHeader2d::createObject().get());
    OdDgCellHeaderElement& cell = dynamic_cast<OdDgCellHeaderElement&>(*e);
    ASSERT_EQ(cell.setName(OdString(c.name)), eOk);
    ASSERT_EQ(cell.setOrigin(OdGePoint3d(1, 2, 3)), eOk);
    OdDgElementPtr refined = odDgRefineElement(e.get());
    if (!c.expected)
    {
      EXPECT_TRUE(refined.isNull());
      continue;
    }
    ASSERT_FALSE(refined.isNull());
    EXPECT_EQ(refined->isA(), c.expected);
    const OdDgCellHeaderElement& light = dynamic_cast<const OdDgCellHeaderElement&>(*refined);
    EXPECT_FALSE(light.isNormalCell());
    EXPECT_EQ(light.getName(), OdString(c.name));
    // Refining makes an object of another class, so name and origin have to be carried over from
    // the old one.
    EXPECT_EQ(light.getOrigin(), OdGePoint3d(1, 2, 3));
    EXPECT_EQ(odDgLightCellKind(refined.get()), odDgLightCellKind(e.get()));
  }
}

TEST_F(DgCellHeader, SmartSolidsCarryTheUnitsFactorOfTheirNewModelInTheirBRepLinkage)
{
  struct Case
  {
    const char* label;
    double storedScale;   // < 0: no B-rep linkage, named as a smart solid
    double factor;
    double expected;      // < 0: no linkage afterwards
  } cases[] = {
      {"scaled", 2.0, 3.0, 6.0},
      {"a zero scale takes the factor", 0.0, 3.0, 3.0},
      {"a named solid gains a linkage", -1.0, 5.0, 5.0},
      {"factor 1 changes nothing", 2.0, 1.0, 2.0},
      {"a named solid with factor 1 gains none", -1.0, 1.0, -1.0},
  };
  // The stored scale is multiplied, 2.0 * 3.0 = 6.0, with 0.0 counting as unset. A solid known
  // only by its name gains a linkage, but not for factor 1, since leaving the linkage out already
  // says the same.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    OdSmartPtr<OdDgCellHeader3d> cell = newCell<OdDgCellHeader3d>();
    OdSmartPtr<OdDgLine3d> member = line3d(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 1));
    cell->add(member.get());
    if (c.storedScale >= 0)
    {
      // Kind 4 and mode 0, with the scale from byte 4. The linkage that a named solid gains has
      // the same kind, so one check on the kind covers both.
      std::vector<OdUInt8> data = {4, 0, 0, 0};
      OdDgRecordFields::putDouble(data, c.storedScale);
      data.resize(16, 0);
      addLinkage(*cell, 0x522E, data);
    }
    else
      ASSERT_EQ(cell->setName(OdString(L"Smart Solid")), eOk);
    const OdDgElementId model = cell->elementId();   // any id stands for the model here
    odDgSetModelIdAndBRepFactor(cell.get(), model, c.factor);
    OdDgCellEmbeddedBRep brep;
    if (c.expected < 0)
    {
      EXPECT_FALSE(cell->getEmbeddedBRep(brep));
      continue;
    }
    ASSERT_TRUE(cell->getEmbeddedBRep(brep));
    EXPECT_EQ(brep.scale, c.expected);
    EXPECT_EQ(brep.kind, 4);
    // The old linkage is replaced, not joined by a second one that would leave two scales to
    // choose from.
    EXPECT_EQ(cell->linkages().count(0x522E), 1u);
  }
  // A plain 2D cell is never given one.
  OdSmartPtr<OdDgCellHeader2d> flat = newCell<OdDgCellHeader2d>();
  ASSERT_EQ(flat->setName(OdString(L"Smart Solid")), eOk);
  odDgSetModelIdAndBRepFactor(flat.get(), OdDgElementId(), 4.0);
  EXPECT_FALSE(flat->hasLinkage(0x522E));
}

TEST_F(DgCellHeader, ACellsBoundaryClipEnclosesItsMembersWhenDrawn)
{
  // Notes the clip depth at which each primitive arrives.
  class ClipDraw : public dgntest::RecordingDraw
  {
  public:
    // geometry() is const in the base class, but recording changes the object, so the member is
    // mutable.
    OdGiWorldGeometry& geometry() const override { return m_geometry; }
    struct Geometry : dgntest::RecordingGeometry
    {
      int depth = 0, pushes = 0;
      std::vector<int> depths;
      std::vector<std::size_t> loopPoints;
      // Only notes the push and does not pass it on. An info object that is no extended boundary
      // counts as 0 points.
      void pushClipBoundary(OdGiClipBoundary*, OdGiAbstractClipBoundary* info) override
      {
        ++depth, ++pushes;
        const OdGiExtendedClipBoundary* loops = dynamic_cast<const OdGiExtendedClipBoundary*>(info);
        loopPoints.push_back(loops ? loops->m_loopPoints.size() : 0);
      }
      void popClipBoundary() override { --depth; }
      void polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* nn, const OdGeVector3d* e,
                    OdGiSelectionMarker m) override
      {
        depths.push_back(depth);
        // The base still records the line, so this class adds the depths without changing what is
        // drawn.
        RecordingGeometry::polyline(n, v, nn, e, m);
      }
    };
    mutable Geometry m_geometry;
    // The geometry records through its owner, so the owner has to be set before the first
    // primitive arrives.
    ClipDraw() { m_geometry.owner = this; }
  };
  OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>();
  cell->add(line2d(OdGePoint2d(0, 0), OdGePoint2d(5, 5)).get());
  OdSmartPtr<OdDgBoundaryClipLinkageImpl> clip = OdDgBoundaryClipLinkageImpl::createObject();
  for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(4, 0), OdGePoint2d(4, 4), OdGePoint2d(0, 4)})
    clip->addPoint(p);
  OdDgLinkageBytes data;
  clip->getData(data);
  addLinkage(*cell, 0x56DC, data);

  ClipDraw draw;
  EXPECT_TRUE(cell->worldDraw(&draw));
  EXPECT_EQ(draw.m_geometry.pushes, 1);
  // Back at 0 means that the clip was popped again. A clip left on the stack would go on cutting
  // whatever is drawn after the cell.
  EXPECT_EQ(draw.m_geometry.depth, 0);
  ASSERT_EQ(draw.m_geometry.loopPoints.size(), 1u);
  EXPECT_EQ(draw.m_geometry.loopPoints[0], 4u);
  ASSERT_FALSE(draw.m_geometry.depths.empty());
  for (int d : draw.m_geometry.depths)
    EXPECT_EQ(d, 1);

  // A clip linkage that is no clip does not stop the drawing.
  OdSmartPtr<OdDgCellHeader2d> broken = newCell<OdDgCellHeader2d>();
  broken->add(line2d(OdGePoint2d(0, 0), OdGePoint2d(5, 5)).get());
  // Two bytes are too few for a clip. The members must still be drawn, and pushes and pops must
  // balance.
  addLinkage(*broken, 0x56DC, std::vector<OdUInt8>(2, 0));
  ClipDraw other;
  EXPECT_TRUE(broken->worldDraw(&other));
  EXPECT_EQ(other.m_geometry.depth, 0);
  EXPECT_FALSE(other.m_geometry.depths.empty());
}

TEST_F(DgCellHeader, KindsOnTheCellRecordArePlainCellsButAnnotationsAndDetailingSymbols)
{
  const struct
  {
    const char* name;
    OdRxClass* (*desc)();
    bool plain;
  } cases[] = {
      {"cell 2d", &OdDgCellHeader2d::desc, true},
      {"cell 3d", &OdDgCellHeader3d::desc, true},
      {"distant light", &OdDgLightDistant::desc, true},
      {"point light", &OdDgLightPoint::desc, true},
      {"region 2d", &OdDgAssocRegion2d::desc, true},
      {"region 3d", &OdDgAssocRegion3d::desc, true},
      {"OLE frame 2d", &OdDgOle2Frame2d::desc, true},
      {"OLE frame 3d", &OdDgOle2Frame3d::desc, true},
      {"annotation cell 2d", &OdDgAnnotationCellHeader2d::desc, false},
      {"annotation cell 3d", &OdDgAnnotationCellHeader3d::desc, false},
      {"line", &OdDgLine3d::desc, false},
  };
  // Lights, regions and OLE frames count as plain cells because they share the cell record;
  // annotation cells are the exception among the cells here. The line shows that an element
  // without that record is refused.
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.desc(), nullptr);
    OdDgElementPtr e = OdDgElement::cast(c.desc()->create().get());
    ASSERT_FALSE(e.isNull());
    EXPECT_EQ(OdDgCellRecord::isPlainCell(*e), c.plain);
  }
}

TEST_F(DgCellHeader, OnlyOrdinaryElementsArePlainAndACellLosesItWithItsHoleBit)
{
  // `plain`: the answer with the hole bit clear; a cell loses it with the
  // bit (a new cell carries the bit), a line keeps it.
  const struct
  {
    const char* name;
    OdRxClass* (*desc)();
    bool plain;
  } cases[] = {
      {"cell 2d", &OdDgCellHeader2d::desc, true},
      {"cell 3d", &OdDgCellHeader3d::desc, true},
      {"annotation cell 3d", &OdDgAnnotationCellHeader3d::desc, true},
      {"region 2d", &OdDgAssocRegion2d::desc, false},
      {"region 3d", &OdDgAssocRegion3d::desc, false},
      {"shared cell definition", &OdDgSharedCellDefinition::desc, false},
      {"shared cell reference", &OdDgSharedCellReference::desc, false},
      {"line", &OdDgLine3d::desc, true},
  };
  // This question differs from the plain cell test above: here annotation cells count and regions
  // do not. Shared cells are not plain with the bit set or clear.
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.desc(), nullptr);
    OdDgElementPtr e = OdDgElement::cast(c.desc()->create().get());
    ASSERT_FALSE(e.isNull());
    const bool cell = dynamic_cast<OdDgCellHeaderElement*>(e.get()) != nullptr;
    // The reference cast throws if a class in the table were no graphics element, so a wrong row
    // cannot pass unnoticed.
    OdDgGraphicsElement& g = dynamic_cast<OdDgGraphicsElement&>(*e);
    // Checks the element as created, before the test sets the bit either way. A new cell has bit
    // 15 set and so is not plain yet.
    if (cell)
      EXPECT_EQ(e->isPlainElement(), c.plain && !g.getPropertyBit15());
    ASSERT_EQ(g.setPropertyBit15(false), eOk);
    EXPECT_EQ(e->isPlainElement(), c.plain);
    ASSERT_EQ(g.setPropertyBit15(true), eOk);
    EXPECT_EQ(e->isPlainElement(), c.plain && !cell);
  }
}

// A simple cell is a bare group: a name, or any other linkage, makes it
// more than that.
TEST_F(DgCellHeader, OnlyACellWithoutLinkagesIsSimple)
{
  // New cells have bit 15 set, and that does not keep them from being simple; only linkages and
  // the class matter here.
  EXPECT_TRUE(OdDgCellHeader2d::createObject()->isSimpleCell());
  EXPECT_TRUE(OdDgCellHeader3d::createObject()->isSimpleCell());
  OdSmartPtr<OdDgCellHeader2d> named = OdDgCellHeader2d::createObject();
  ASSERT_EQ(named->setName(OdString(L"DOOR")), eOk);
  EXPECT_FALSE(named->isSimpleCell());
  // A name counts because it is kept in a linkage too. The ids here are of different kinds, and
  // each alone is enough.
  for (OdUInt16 id : {OdUInt16(0x1234), OdUInt16(0x41), OdUInt16(0x56DC), OdUInt16(0x7D28)})
  {
    OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
    addLinkage(*cell, id, std::vector<OdUInt8>(8, 0));
    EXPECT_FALSE(cell->isSimpleCell()) << std::hex << id;
  }
}

// The upper-case region name counts beside a pattern linkage only when that
// linkage reads as a pattern; else the pattern name decides.
TEST_F(DgCellHeader, ARegionNameCountsBesideALinkageThatReadsAsAPattern)
{
  OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::createObject();
  ASSERT_EQ(cell->setName(OdString(L"ASSOCIATIVE REGION")), eOk);
  // Two bytes hold no pattern.
  addLinkage(*cell, 0x7D28, std::vector<OdUInt8>(2, 0));
  std::size_t patterns = 0;
  // Makes sure of the precondition: the linkage is there under its id but does not come out as a
  // pattern object. Otherwise the last check would pass or fail for another reason.
  for (const OdSmartPtr<OdDgAttributeLinkage>& l : cell->getLinkageObjects())
    patterns += l->getPrimaryId() == 0x7D28 && !OdDgPatternLinkageImpl::cast(l.get()).isNull();
  ASSERT_EQ(patterns, 0u);
  // The same name beside eight bytes of 0x7D28 data makes a region in the earlier test, so the
  // difference is the unreadable linkage.
  EXPECT_FALSE(cell->isAssocRegion());
}

namespace
{
// A graphics model that keeps the ids of each path it is asked to
// highlight, from the root down to the leaf.
class HighlightModel : public OdGsModel
{
public:
  std::vector<std::vector<OdDbStub*>> paths;
  void onModified(OdGiDrawable*, OdGiDrawable*) override {}
  void highlight(const OdGiPathNode& path, bool, OdIntPtr, const OdRxObject*) override
  {
    std::vector<OdDbStub*> ids;
    // A path node knows only its parent, so the walk goes from the leaf upwards. Inserting at the
    // front turns the ids round, with the root first.
    for (const OdGiPathNode* n = &path; n; n = n->parentNode())
      ids.insert(ids.begin(), n->persistentDrawableId());
    paths.push_back(ids);
  }
};

class HighlightNode : public OdGsCache
{
public:
  // A plain pointer that does not keep the model alive; the test holds the model for as long as
  // the node is in use.
  OdGsModel* owner = nullptr;
  OdGsModel* model() const override { return owner; }
};

// Recorded paths hold stub pointers, so ids have to be turned into the same form before they can
// be compared.
OdDbStub* stubOf(const OdDgElementId& id) { return reinterpret_cast<OdDbStub*>(id.stub()); }

// Counts the closes of the elements it applies to, passing nothing on.
class CountsCloses : public OdDgElementOverrule
{
public:
  int closes = 0;
  bool isApplicable(const OdRxObject*) const override { return true; }
  // Answers eOk itself, so the count shows how often a close was asked for.
  OdResult close(OdDgElement*) override
  {
    ++closes;
    return eOk;
  }
};
} // namespace

TEST_F(DgCellHeader, HighlightingACellEndsWriteAccessOnlyWhereThereIsAny)
{
  db->initialize();
  OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>(false);
  cell->add(line2d(OdGePoint2d(0, 0), OdGePoint2d(1, 1)).get());
  db->addElement(cell.get(), 0);
  OdSmartPtr<CountsCloses> counts = OdRxObjectImpl<CountsCloses>::createObject();
  OdRxOverrule::addOverrule(OdDgCellHeader2d::desc(), counts.get());
  OdRxOverrule::setIsOverruling(true);
  // The destructor takes the overrule off even when an ASSERT ends the test early. `off` is
  // declared after `counts`, so it runs while the overrule object still exists.
  struct Off
  {
    CountsCloses* counts;
    ~Off()
    {
      OdRxOverrule::setIsOverruling(false);
      OdRxOverrule::removeOverrule(OdDgCellHeader2d::desc(), counts);
    }
  } off{counts.get()};
  // The cell has no model: it is highlighted as an element of its own,
  // which ends write access the same way.
  const struct
  {
    OdDgOpenMode mode;
    int closes;
    // A cell open for read is left as it is, with no close. One open for write is closed once and
    // is open for read afterwards.
    OdDgOpenMode after;
  } cases[] = {{kDgForRead, 0, kDgForRead}, {kDgForWrite, 1, kDgForRead}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(int(c.mode));
    cell->setOpenMode(c.mode);
    counts->closes = 0;
    cell->highlight(true);
    EXPECT_EQ(counts->closes, c.closes);
    EXPECT_EQ(cell->openMode(), c.after);
  }
  cell->setOpenMode(kDgNotOpen);
}

TEST_F(DgCellHeader, ACellWithoutANodeIsHighlightedThroughItsMembers)
{
  db->initialize();
  const OdDgElementId modelId = db->getDefaultModelId();
  ASSERT_FALSE(modelId.isNull());
  OdSmartPtr<HighlightModel> gs = OdRxObjectImpl<HighlightModel>::createObject();
  OdSmartPtr<HighlightNode> node = OdRxObjectImpl<HighlightNode>::createObject();
  node->owner = gs.get();
  // outer holds a line with a node and a nested cell without one, which
  // holds a second line with a node.
  OdSmartPtr<OdDgCellHeader2d> outer = newCell<OdDgCellHeader2d>(false);
  OdSmartPtr<OdDgCellHeader2d> inner = OdDgCellHeader2d::createObject();
  OdSmartPtr<OdDgLine2d> deep = line2d(OdGePoint2d(0, 0), OdGePoint2d(1, 1));
  inner->add(deep.get());
  OdSmartPtr<OdDgLine2d> near = line2d(OdGePoint2d(0, 0), OdGePoint2d(2, 0));
  outer->add(near.get());
  outer->add(inner.get());
  db->addElement(outer.get(), 0);
  // Both cells are given the model's id. Each is asked to highlight on its own, and each must find
  // its model from its own record.
  for (OdDgElement* e : {static_cast<OdDgElement*>(outer.get()), static_cast<OdDgElement*>(inner.get())})
    e->storeModelId(modelId);
  ASSERT_EQ(outer->getRootModelId(), modelId);
  ASSERT_EQ(inner->getRootModelId(), modelId);
  // One node serves both lines, since all that is asked of it is the model that records the paths.
  // The cells get none, which sends the request on to their members.
  near->setGsNode(node.get());
  deep->setGsNode(node.get());
  // Elements hold the node as a plain pointer, so it must be taken off before the node goes.
  // `unhook` is declared after `node` and is destroyed first; outer is listed because it gets the
  // node later on.
  struct Unhook
  {
    std::vector<OdDgElement*> es;
    ~Unhook()
    {
      for (OdDgElement* e : es)
        e->setGsNode(nullptr);
    }
  } unhook{{near.get(), deep.get(), outer.get()}};

  outer->highlight(true);
  // The top cell has no owner: its member's path is the member alone. The
  // nested cell is asked on its own and, owned, leads with the model.
  ASSERT_EQ(gs->paths.size(), 2u);
  EXPECT_EQ(gs->paths[0], (std::vector<OdDbStub*>{stubOf(near->elementId())}));
  // The path has no entry for the nested cell or the outer one; it goes from the model straight to
  // the line.
  EXPECT_EQ(gs->paths[1], (std::vector<OdDbStub*>{stubOf(modelId), stubOf(deep->elementId())}));

  // A part of the cell is the graphics system's to pick out: no member is
  // asked.
  gs->paths.clear();
  OdDbBaseFullSubentPath part;
  outer->highlight(true, &part);
  EXPECT_TRUE(gs->paths.empty());

  // A cell with a node of its own is highlighted once, as itself.
  outer->setGsNode(node.get());
  // The cell's own node is enough, and the members, which still have theirs, are not asked again:
  // one path holding only the cell.
  outer->highlight(true);
  ASSERT_EQ(gs->paths.size(), 1u);
  EXPECT_EQ(gs->paths[0], (std::vector<OdDbStub*>{stubOf(outer->elementId())}));
}
