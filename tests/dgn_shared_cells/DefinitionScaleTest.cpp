// The scale of a database's shared cell definitions: scaling them by a
// factor, back to their stored size, and to the working units of a model.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgElement.h"
#include "tables/DgTables.h"
#include "elements/DgUnitDefinition.h"
#include "OdError.h"
#include "cells/DgSharedCellElements.h"

namespace
{
using dbtest::codeOf;

class DefinitionScale : public dbtest::FreshDatabase
{
protected:
  void SetUp() override
  {
    dbtest::FreshDatabase::SetUp();
    table = db->getSharedCellDefinitionTable();
    ASSERT_FALSE(table.isNull());
    // Two definitions, each with one line and an origin off the
    // coordinate origin.
    door = definition("Door", OdGePoint3d(1, 2, 0), OdGePoint3d(1, 2, 0), OdGePoint3d(4, 6, 0));
    window = definition("Window", OdGePoint3d(-5, 0, 2), OdGePoint3d(-10, 0, 0), OdGePoint3d(0, 10, 5));
  }

  struct Definition
  {
    OdDgSharedCellDefinitionPtr def;
    OdSmartPtr<OdDgLine3d> line;
    OdGePoint3d origin, start, end;   // as made
  };

  Definition definition(const char* name, const OdGePoint3d& origin, const OdGePoint3d& start, const OdGePoint3d& end)
  {
    Definition d{OdDgSharedCellDefinition::createObject(), OdDgLine3d::createObject(), origin, start, end};
    db->addElement(d.def.get(), 0);
    d.def->setName(OdString(name));
    EXPECT_EQ(d.def->setOrigin(origin), eOk);
    table->add(d.def.get());
    d.line->setStartPoint(start);
    d.line->setEndPoint(end);
    d.def->add(d.line.get());
    return d;
  }

  // The definition's geometry is its size as made times `f`.
  static void expectScaled(const Definition& d, double f)
  {
    const double tol = 1e-9 * std::max(1.0, f);
    EXPECT_TRUE(d.line->getStartPoint().isEqualTo(OdGePoint3d(d.start.x * f, d.start.y * f, d.start.z * f), OdGeTol(tol)))
        << "start " << d.line->getStartPoint().x << "," << d.line->getStartPoint().y;
    EXPECT_TRUE(d.line->getEndPoint().isEqualTo(OdGePoint3d(d.end.x * f, d.end.y * f, d.end.z * f), OdGeTol(tol)))
        << "end " << d.line->getEndPoint().x << "," << d.line->getEndPoint().y;
    EXPECT_TRUE(d.def->getOrigin().isEqualTo(OdGePoint3d(d.origin.x * f, d.origin.y * f, d.origin.z * f), OdGeTol(tol)))
        << "origin " << d.def->getOrigin().x << "," << d.def->getOrigin().y;
  }

  // A model outside the database whose working (master) unit is `uors`
  // design resolution units.
  static OdDgModelPtr modelOf(double uors)
  {
    OdDgModelPtr m = OdDgModel::createObject();
    OdDgStorageUnitDefinition storage = m->getStorageUnit();
    storage.numerator = 1.0;
    storage.denominator = 1.0;
    storage.uorPerStorage = uors;
    m->setStorageUnit(storage);
    UnitDefinition master = m->getMasterUnit();
    master.numerator = 1.0;
    master.denominator = 1.0;
    m->setMasterUnit(master);
    EXPECT_EQ(m->setWorkingUnitKind(3), eOk);
    return m;
  }

  std::vector<OdDgByteArray> records() const
  {
    return {door.def->recordBytes(), door.line->recordBytes(), window.def->recordBytes(), window.line->recordBytes()};
  }

  OdDgSharedCellDefinitionTablePtr table;
  Definition door, window;
};
} // namespace

TEST_F(DefinitionScale, ScalingWithTheChildrenScalesEveryDefinitionAboutTheCoordinateOrigin)
{
  EXPECT_DOUBLE_EQ(table->scale(), 1.0);
  EXPECT_EQ(table->scaleBy(true, 3.0), eOk);
  EXPECT_DOUBLE_EQ(table->scale(), 3.0);
  expectScaled(door, 3.0);
  expectScaled(window, 3.0);

  // Without the children only the scale moves.
  EXPECT_EQ(table->scaleBy(false, 0.5), eOk);
  EXPECT_DOUBLE_EQ(table->scale(), 1.5);
  expectScaled(door, 3.0);
  expectScaled(window, 3.0);

  // Back to the stored size by the scale the table kept.
  EXPECT_EQ(table->resetScale(), eOk);
  EXPECT_EQ(table->scale(), 1.0);
  expectScaled(door, 2.0);
  expectScaled(window, 2.0);

  // A definition that was erased is left as it is.
  db->eraseElement(window.def->elementId());
  EXPECT_EQ(table->scaleBy(true, 5.0), eOk);
  expectScaled(door, 10.0);
  expectScaled(window, 2.0);
}

TEST_F(DefinitionScale, SetScaleLeavesTheDefinitionsAndResetScalesThemBack)
{
  EXPECT_EQ(table->setScale(0.5), eOk);
  EXPECT_DOUBLE_EQ(table->scale(), 0.5);
  expectScaled(door, 1.0);
  EXPECT_EQ(table->resetScale(), eOk);
  EXPECT_EQ(table->scale(), 1.0);
  expectScaled(door, 2.0);
  expectScaled(window, 2.0);
  // At scale 1 a reset has nothing to do.
  const std::vector<OdDgByteArray> before = records();
  EXPECT_EQ(table->resetScale(), eOk);
  EXPECT_EQ(records(), before);
}

TEST_F(DefinitionScale, AFactorOfOneChangesNothing)
{
  const std::vector<OdDgByteArray> before = records();
  for (bool children : {true, false})
  {
    SCOPED_TRACE(children);
    EXPECT_EQ(table->scaleBy(children, 1.0), eOk);
    EXPECT_EQ(table->scale(), 1.0);
    EXPECT_EQ(records(), before);
  }
  // Not even the write check runs: a definition open for read only is no
  // obstacle.
  door.def->setOpenMode(kDgForRead);
  EXPECT_EQ(table->scaleBy(true, 1.0), eOk);
  door.def->setOpenMode(kDgNotOpen);
  EXPECT_EQ(records(), before);
}

TEST_F(DefinitionScale, FactorsAndValuesThatAreNoPositiveNumbersAreRefused)
{
  ASSERT_EQ(table->setScale(2.0), eOk);
  const std::vector<OdDgByteArray> before = records();
  const double bad[] = {0.0, -0.0, -2.0, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (double f : bad)
  {
    SCOPED_TRACE(f);
    EXPECT_EQ(table->scaleBy(true, f), eInvalidInput);
    EXPECT_EQ(table->scaleBy(false, f), eInvalidInput);
    EXPECT_EQ(table->setScale(f), eInvalidInput);
    EXPECT_EQ(table->scale(), 2.0);
    EXPECT_EQ(records(), before);
  }
  // A scale so small that its inverse is no finite number cannot be reset;
  // it stays, and so do the definitions.
  ASSERT_EQ(table->setScale(1e-310), eOk);
  EXPECT_EQ(table->resetScale(), eInvalidInput);
  EXPECT_EQ(table->scale(), 1e-310);
  EXPECT_EQ(records(), before);
}

TEST_F(DefinitionScale, ADefinitionThatCannotBeScaledDoesNotStopTheOthers)
{
  door.def->setOpenMode(kDgForRead);
  EXPECT_EQ(table->scaleBy(true, 2.0), eNotOpenForWrite);
  door.def->setOpenMode(kDgNotOpen);
  EXPECT_DOUBLE_EQ(table->scale(), 2.0);
  expectScaled(door, 1.0);
  expectScaled(window, 2.0);
}

TEST_F(DefinitionScale, AdjustingToAModelTakesTheDefinitionsToItsWorkingUnits)
{
  OdDgModelPtr milli = modelOf(1000.0);
  ASSERT_EQ(milli->getUnitConversionFactor(3, 0), 1000.0);
  EXPECT_EQ(table->adjustScaleToModel(milli.get()), eOk);
  EXPECT_DOUBLE_EQ(table->scale(), 0.001);
  expectScaled(door, 0.001);
  expectScaled(window, 0.001);

  // Once there, the same model changes nothing.
  std::vector<OdDgByteArray> before = records();
  EXPECT_EQ(table->adjustScaleToModel(milli.get()), eOk);
  EXPECT_DOUBLE_EQ(table->scale(), 0.001);
  EXPECT_EQ(records(), before);

  // A model of other units: from the stored size to 1/10, not from where
  // the definitions stand.
  OdDgModelPtr tenth = modelOf(10.0);
  EXPECT_EQ(table->adjustScaleToModel(tenth.get()), eOk);
  EXPECT_DOUBLE_EQ(table->scale(), 0.1);
  expectScaled(door, 0.1);
  expectScaled(window, 0.1);

  // A model working in design resolution units brings them back to their
  // stored size.
  OdDgModelPtr design = OdDgModel::createObject();
  ASSERT_EQ(design->getWorkingUnitKind(), 0);
  EXPECT_EQ(table->adjustScaleToModel(design.get()), eOk);
  EXPECT_DOUBLE_EQ(table->scale(), 1.0);
  expectScaled(door, 1.0);
  expectScaled(window, 1.0);

  // No model: refused, nothing changed.
  before = records();
  EXPECT_EQ(table->adjustScaleToModel(nullptr), eInvalidInput);
  EXPECT_DOUBLE_EQ(table->scale(), 1.0);
  EXPECT_EQ(records(), before);
}

TEST_F(DefinitionScale, AddingNeedsATableOpenForWrite)
{
  OdDgSharedCellDefinitionPtr def = OdDgSharedCellDefinition::createObject();
  db->addElement(def.get(), 0);
  def->setName(OdString("Gate"));
  table->setOpenMode(kDgForRead);
  EXPECT_EQ(codeOf([&] { table->add(def.get()); }), eNotOpenForWrite);
  EXPECT_EQ(table->count(), 2u);
  EXPECT_TRUE(table->getAt(OdString("Gate")).isNull());
  table->setOpenMode(kDgForWrite);
  table->add(def.get());
  EXPECT_EQ(table->count(), 3u);
  EXPECT_EQ(table->getAt(OdString("Gate")), def->elementId());
  EXPECT_TRUE(table->has(def->elementId()));
}

namespace
{
// The end points of the lines among the children of the table's live
// definitions, by line id.
struct LineEnds
{
  OdDgElementId id;
  OdGePoint3d start, end;
};

std::vector<LineEnds> definitionLines(OdDgSharedCellDefinitionTable& table)
{
  std::vector<LineEnds> found;
  for (OdDgElementIteratorPtr it = table.createIterator(); !it->done(); it->step())
  {
    OdDgElementPtr def = it->item().openObject();
    if (def.isNull() || !def->isKindOf(OdDgSharedCellDefinition::desc()))
      continue;
    for (const OdDgElementId& id : def->childIds())
    {
      if (id.isErased())
        continue;
      OdDgElementPtr e = id.openObject();
      if (OdDgLine3d* l = dynamic_cast<OdDgLine3d*>(e.get()))
        found.push_back({id, l->getStartPoint(), l->getEndPoint()});
      else if (OdDgLine2d* l2 = dynamic_cast<OdDgLine2d*>(e.get()))
        found.push_back({id, OdGePoint3d(l2->getStartPoint().x, l2->getStartPoint().y, 0.0),
                         OdGePoint3d(l2->getEndPoint().x, l2->getEndPoint().y, 0.0)});
    }
  }
  return found;
}

void expectLinesScaled(OdDgSharedCellDefinitionTable& table, const std::vector<LineEnds>& was, double f)
{
  const std::vector<LineEnds> now = definitionLines(table);
  ASSERT_EQ(now.size(), was.size());
  for (std::size_t i = 0; i < was.size(); ++i)
  {
    ASSERT_EQ(now[i].id, was[i].id);
    const double tol = 1e-9 * std::max(1.0, f * (was[i].start.asVector().length() + was[i].end.asVector().length()));
    const OdGePoint3d s = was[i].start, e = was[i].end;
    EXPECT_TRUE(now[i].start.isEqualTo(OdGePoint3d(s.x * f, s.y * f, s.z * f), OdGeTol(tol))) << "line " << was[i].id.getHandle();
    EXPECT_TRUE(now[i].end.isEqualTo(OdGePoint3d(e.x * f, e.y * f, e.z * f), OdGeTol(tol))) << "line " << was[i].id.getHandle();
  }
}
} // namespace

// The definitions of real drawings grow with the table's scale and come
// back to their stored size when it is reset.
TEST(DefinitionScaleFiles, DefinitionsOfRealDrawingsScaleAndComeBack)
{
  if (dbtest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int checked = 0;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    OdDgSharedCellDefinitionTablePtr table = db->getSharedCellDefinitionTable();
    if (table.isNull())
      return;
    const std::vector<LineEnds> before = definitionLines(*table);
    if (before.empty())
      return;
    SCOPED_TRACE(path);
    ++checked;
    // Element kinds that cannot be transformed say so (eNotApplicable);
    // the lines are scaled all the same.
    const OdResult grown = table->scaleBy(true, 4.0);
    EXPECT_TRUE(grown == eOk || grown == eNotApplicable) << grown;
    EXPECT_EQ(table->scale(), 4.0);
    expectLinesScaled(*table, before, 4.0);
    const OdResult back = table->resetScale();
    EXPECT_EQ(back, grown);
    EXPECT_EQ(table->scale(), 1.0);
    expectLinesScaled(*table, before, 1.0);
  });
  if (checked == 0)
    GTEST_SKIP() << "no drawing of the test data has a line in a shared cell definition";
  RecordProperty("drawings", checked);
}

namespace
{
// Definitions built from the same lines, child by child or all at once.
class DefinitionComponents : public dbtest::FreshDatabase
{
protected:
  OdDgSharedCellDefinitionPtr definition(const char* name)
  {
    OdDgSharedCellDefinitionPtr d = OdDgSharedCellDefinition::createObject();
    db->addElement(d.get(), 0);
    d->setName(OdString(name));
    db->getSharedCellDefinitionTable()->add(d.get());
    return d;
  }
  void addLine(OdDgSharedCellDefinition& d, int i)
  {
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setStartPoint(OdGePoint3d(-3.0 * i, i, 0.5 * i));
    line->setEndPoint(OdGePoint3d(7.0 + i * i, -2.0 * i, 1));
    d.add(line.get());
  }
  // The stored range and the header's range, which each refresh sets.
  static void expectSameRanges(const OdDgSharedCellDefinition& a, const OdDgSharedCellDefinition& b)
  {
    EXPECT_EQ(a.getRangeLow(), b.getRangeLow());
    EXPECT_EQ(a.getRangeHigh(), b.getRangeHigh());
    OdInt64 ra[6], rb[6];
    a.displayHeader().getRawRange(ra);
    b.displayHeader().getRawRange(rb);
    EXPECT_EQ(std::vector<OdInt64>(ra, ra + 6), std::vector<OdInt64>(rb, rb + 6));
  }
};
} // namespace

TEST_F(DefinitionComponents, AddedAtOnceTheyStoreTheRangeTheyStoreAddedOneByOne)
{
  for (int n : {1, 2, 5, 12})
  {
    SCOPED_TRACE(n);
    OdDgSharedCellDefinitionPtr one = definition(("one" + std::to_string(n)).c_str());
    OdDgSharedCellDefinitionPtr together = definition(("together" + std::to_string(n)).c_str());
    for (int i = 0; i < n; ++i)
      addLine(*one, i);
    const std::vector<OdUInt8> empty = together->recordBytes();
    OdDgSharedCellDefinition::addComponents([&] {
      for (int i = 0; i < n; ++i)
        addLine(*together, i);
      // The range waits for the end.
      EXPECT_EQ(together->recordBytes(), empty);
    });
    // The names differ; the ranges agree, and reach every line.
    expectSameRanges(*together, *one);
    EXPECT_LE(together->getRangeLow().x, -3.0 * (n - 1));
    EXPECT_GE(together->getRangeHigh().x, 7.0 + (n - 1) * (n - 1));
  }
}

TEST_F(DefinitionComponents, AFailureAmongTheAddsStillLeavesTheRangeOfThoseMade)
{
  OdDgSharedCellDefinitionPtr one = definition("one");
  addLine(*one, 1);
  addLine(*one, 4);
  OdDgSharedCellDefinitionPtr together = definition("together");
  EXPECT_THROW(OdDgSharedCellDefinition::addComponents([&] {
    addLine(*together, 1);
    addLine(*together, 4);
    throw OdError(eInvalidInput);
  }),
               OdError);
  expectSameRanges(*together, *one);
  // No longer held: a later add refreshes at once.
  addLine(*one, 9);
  addLine(*together, 9);
  expectSameRanges(*together, *one);
}

// The definition's 3D bit, set from outside, changes only on a definition
// open for write.
TEST_F(DefinitionScale, TheDefinitionsDisplayBitChangesOnlyWhenOpenForWrite)
{
  OdDgSharedCellDefinitionPtr def = OdDgSharedCellDefinition::createObject();
  def->setOpenMode(kDgForRead);
  const bool before = def->getPropertyBit11();
  EXPECT_EQ(codeOf([&] { def->setPropertyBit11(before ? 0 : 1); }), eNotOpenForWrite);
  EXPECT_EQ(before, def->getPropertyBit11());
  def->setOpenMode(kDgForWrite);
  EXPECT_TRUE(def->setPropertyBit11(before ? 0 : 1));
  EXPECT_NE(before, def->getPropertyBit11());
}
