// A change of the model's units reaching a plain cell: the members take it
// by their own change of units, nested cells alike, so a member's line
// style keeps its scale; the cell's origin and transformation follow as a
// transform of the cell moves them. Each element takes it once, and a
// nesting without end ends.
#include <gtest/gtest.h>

#include <vector>

#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "OdGeMatrix3d.h"

namespace
{
// The line-style modification linkage a transform of a line-coded
// element may give it.
constexpr OdUInt16 kLineStyleModification = 0x79F9;
constexpr double kFactor = 0.001;

class CellUnitChange : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();

  // A line in line code 2 from (x, 0, 0) to (x + 1000, 500, 0).
  static OdSmartPtr<OdDgLine3d> codedLine(double x)
  {
    OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
    l->setStartPoint(OdGePoint3d(x, 0, 0));
    l->setEndPoint(OdGePoint3d(x + 1000, 500, 0));
    l->setLineStyleEntryId(2);
    return l;
  }

  static void expectScaledOnce(const OdDgLine3d& line, double x)
  {
    EXPECT_TRUE(line.getStartPoint().isEqualTo(OdGePoint3d(x * kFactor, 0, 0))) << line.getStartPoint().x;
    EXPECT_TRUE(line.getEndPoint().isEqualTo(OdGePoint3d((x + 1000) * kFactor, 500 * kFactor, 0)))
        << line.getEndPoint().x;
    EXPECT_EQ(line.getLineStyleScale(), 1.0);
    EXPECT_FALSE(line.hasLinkage(kLineStyleModification));
  }
};
} // namespace

TEST_F(CellUnitChange, MembersAndNestedCellsTakeItAsTheirOwnAndKeepTheirLineStyleScale)
{
  OdSmartPtr<OdDgCellHeader3d> outer = OdDgCellHeader3d::createObject();
  db->addElement(outer.get(), 0);
  outer->setOrigin(OdGePoint3d(1000, 2000, 3000));
  ASSERT_EQ(outer->setTransformation(OdGeMatrix3d::scaling(2.0), false), eOk);
  OdSmartPtr<OdDgLine3d> first = codedLine(0);
  outer->add(first.get());
  OdSmartPtr<OdDgCellHeader3d> inner = OdDgCellHeader3d::createObject();
  outer->add(inner.get());
  inner->setOrigin(OdGePoint3d(5000, 0, 0));
  OdSmartPtr<OdDgLine3d> nested = codedLine(5000);
  inner->add(nested.get());

  ASSERT_EQ(outer->applyModelUnitScale(kFactor), eOk);
  expectScaledOnce(*first, 0);
  expectScaledOnce(*nested, 5000);
  EXPECT_TRUE(outer->getOrigin().isEqualTo(OdGePoint3d(1, 2, 3)));
  EXPECT_TRUE(inner->getOrigin().isEqualTo(OdGePoint3d(5, 0, 0)));
  // The transformation takes the factor as a transform of the cell would.
  EXPECT_TRUE(outer->getTransformation().isEqualTo(OdGeMatrix3d::scaling(2.0 * kFactor)));
  EXPECT_TRUE(inner->getTransformation().isEqualTo(OdGeMatrix3d::scaling(kFactor)));
  EXPECT_EQ(outer->getLineStyleScale(), 1.0);

  EXPECT_EQ(outer->applyModelUnitScale(0.0), eInvalidInput);
  EXPECT_TRUE(outer->getOrigin().isEqualTo(OdGePoint3d(1, 2, 3)));
}

// A damaged child list naming the cell itself and one member twice: the
// change ends, and cell and member take it once.
TEST_F(CellUnitChange, EachElementTakesItOnce)
{
  for (bool twoD : {true, false})
  {
    SCOPED_TRACE(twoD);
    OdSmartPtr<OdDgCellHeader2d> cell2d = OdDgCellHeader2d::createObject();
    OdSmartPtr<OdDgCellHeader3d> cell3d = OdDgCellHeader3d::createObject();
    OdDgCellHeaderElement* cell = twoD ? static_cast<OdDgCellHeaderElement*>(cell2d.get()) : cell3d.get();
    db->addElement(cell, 0);
    cell->setOrigin(OdGePoint3d(4000, 0, 0));
    if (twoD)
    {
      // A 2D cell's member is a 2D line: the same check through its own
      // points.
      OdSmartPtr<OdDgLine2d> flat = OdDgLine2d::createObject();
      flat->setStartPoint(OdGePoint2d(0, 0));
      flat->setEndPoint(OdGePoint2d(1000, 500));
      flat->setLineStyleEntryId(2);
      cell->add(flat.get());
      cell->appendChildId(flat->elementId());
      cell->appendChildId(cell->elementId());
      ASSERT_EQ(cell->applyModelUnitScale(kFactor), eOk);
      EXPECT_TRUE(flat->getEndPoint().isEqualTo(OdGePoint2d(1000 * kFactor, 500 * kFactor))) << flat->getEndPoint().x;
      EXPECT_EQ(flat->getLineStyleScale(), 1.0);
    }
    else
    {
      OdSmartPtr<OdDgLine3d> line = codedLine(0);
      cell->add(line.get());
      cell->appendChildId(line->elementId());
      cell->appendChildId(cell->elementId());
      ASSERT_EQ(cell->applyModelUnitScale(kFactor), eOk);
      expectScaledOnce(*line, 0);
    }
    EXPECT_TRUE(cell->getOrigin().isEqualTo(OdGePoint3d(4, 0, 0))) << cell->getOrigin().x;
  }
}

// Cells nested deeper than any drawing holds: the change ends, the levels
// within reach take it and the answer says that not all of it did.
TEST_F(CellUnitChange, ANestingWithoutEndEnds)
{
  OdSmartPtr<OdDgCellHeader3d> outer = OdDgCellHeader3d::createObject();
  db->addElement(outer.get(), 0);
  OdSmartPtr<OdDgLine3d> top = codedLine(0);
  outer->add(top.get());
  OdSmartPtr<OdDgCellHeader3d> current = outer;
  for (int i = 0; i < 200; ++i)
  {
    OdSmartPtr<OdDgCellHeader3d> inner = OdDgCellHeader3d::createObject();
    current->add(inner.get());
    current = inner;
  }
  current->add(codedLine(0).get());
  EXPECT_EQ(outer->applyModelUnitScale(kFactor), eInvalidInput);
  expectScaledOnce(*top, 0);
}

// A body's store component has no geometry of its own to scale: it
// refuses nothing, and the cell's other members and own fields take the
// change.
TEST_F(CellUnitChange, AStoreComponentHasNothingToScale)
{
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  db->addElement(cell.get(), 0);
  cell->setOrigin(OdGePoint3d(1000, 0, 0));
  OdSmartPtr<OdDgDgnStoreComponent> store = OdDgDgnStoreComponent::createObject();
  const OdUInt8 bytes[] = {1, 2, 3, 4};
  ASSERT_EQ(store->setData(bytes, sizeof bytes), eOk);
  cell->add(store.get());
  OdSmartPtr<OdDgLine3d> line = codedLine(0);
  cell->add(line.get());
  EXPECT_EQ(cell->applyModelUnitScale(kFactor), eOk);
  expectScaledOnce(*line, 0);
  EXPECT_TRUE(cell->getOrigin().isEqualTo(OdGePoint3d(1, 0, 0)));
  EXPECT_EQ(store->getData(), std::vector<OdUInt8>(bytes, bytes + sizeof bytes));
}
