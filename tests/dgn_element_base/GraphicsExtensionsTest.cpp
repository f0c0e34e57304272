// The protocol extensions attached to graphic elements: stored range,
// display style and line-style data.
#include <gtest/gtest.h>

#include "displaystyles/DgDisplayStyleTable.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "database/DgHostAppServices.h"
#include "OdError.h"
#include "elements/DgGraphicsElementPE.h"
#include "module/DgModule.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgRecordOnlyElements.h"

namespace
{
class DgGraphicsExtensions : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdSmartPtr<OdDgLine2d> line = OdRxObjectImpl<OdDgLine2d>::createObject();
};

template <class PE>
OdSmartPtr<PE> extensionOf(const OdDgElement* e)
{
  return PE::cast(e);
}
} // namespace

TEST_F(DgGraphicsExtensions, EveryGraphicElementFindsTheFourExtensions)
{
  EXPECT_FALSE(extensionOf<OdDgGraphicsElementPE>(line.get()).isNull());
  EXPECT_FALSE(extensionOf<OdDg2d3dConversionGraphicsElementPE>(line.get()).isNull());
  EXPECT_FALSE(extensionOf<OdDgDisplayStyleGraphicsElementPE>(line.get()).isNull());
  EXPECT_FALSE(extensionOf<OdDgLineStyleDataElementPE>(line.get()).isNull());
}

TEST_F(DgGraphicsExtensions, RangeCopiesTheStoredCornersAndJudgesThem)
{
  auto pe = extensionOf<OdDgGraphicsElementPE>(line.get());
  OdGeExtents3d out;
  EXPECT_EQ(pe->getRange(nullptr, out), eInvalidExtents);
  struct Case
  {
    OdInt64 lowAndSizes[6];
    OdResult answer;
  } cases[] = {
      {{1, 2, 3, 4, 5, 6}, eOk},
      {{10, 0, 0, -4, 1, 1}, eInvalidExtents}, // low x beyond high x
      {{0, 10, 0, 1, -1, 1}, eInvalidExtents},
  };
  for (const Case& c : cases)
  {
    ASSERT_EQ(line->setRange(c.lowAndSizes, false), eOk);
    OdGeExtents3d range;
    EXPECT_EQ(pe->getRange(line.get(), range), c.answer);
    const OdInt64* r = c.lowAndSizes;
    EXPECT_EQ(range.minPoint(), OdGePoint3d(double(r[0]), double(r[1]), double(r[2])));
    EXPECT_EQ(range.maxPoint(), OdGePoint3d(double(r[0] + r[3]), double(r[1] + r[4]), double(r[2] + r[5])));
  }
}

TEST_F(DgGraphicsExtensions, DisplayStyleNumbersAndMissingStyles)
{
  auto pe = extensionOf<OdDgDisplayStyleGraphicsElementPE>(line.get());
  EXPECT_EQ(pe->setDisplayStyle(nullptr, nullptr), eNullObjectPointer);
  EXPECT_TRUE(pe->getDisplayStyle(nullptr, kDgForRead).isNull());
  ASSERT_EQ(line->setDisplayStyleIndex(3), eOk);
  // Outside a database there is no table to look in.
  EXPECT_TRUE(pe->getDisplayStyle(line.get(), kDgForRead).isNull());
  // No record: no display style, stored as -1.
  EXPECT_EQ(pe->setDisplayStyle(line.get(), nullptr), eOk);
  EXPECT_EQ(line->getDisplayStyleIndex(), -1);
  EXPECT_TRUE(pe->getDisplayStyle(line.get(), kDgForRead).isNull());
}

TEST_F(DgGraphicsExtensions, DisplayStylesAreFoundByTheIdOfTheirStyleXAttribute)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdSmartPtr<OdDgDisplayStyleTable> table = db->getDisplayStyleTable(kDgOpenForWrite);
  ASSERT_FALSE(table.isNull());
  // Entries of the table: two styles and an element of another class that
  // carries a style X-attribute as well.
  auto entry = [&](OdRxClass* cls, OdUInt32 number) {
    OdDgElementPtr e = OdDgElement::cast(cls->create().get());
    EXPECT_EQ(e->addXAttribute(0x58660000, number, OdDgByteArray{1, 2, 3, 4}), number);
    const OdDgElementId id = db->addElementAsElement(e.get(), 0, table->elementId());
    table->appendChildId(id);
    return e;
  };
  OdDgElementPtr shaded = entry(OdDgDisplayStyleTableRecord::desc(), 4);
  OdDgElementPtr wire = entry(OdDgDisplayStyleTableRecord::desc(), 9);
  entry(OdDgApplicationData::desc(), 12);

  db->addElement(line.get(), 0);
  auto pe = extensionOf<OdDgDisplayStyleGraphicsElementPE>(line.get());
  struct Case
  {
    OdInt32 number;
    const OdDgElement* found;
  } cases[] = {{4, shaded.get()}, {9, wire.get()}, {5, nullptr}, {-1, nullptr}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.number);
    ASSERT_EQ(line->setDisplayStyleIndex(c.number), eOk);
    EXPECT_EQ(pe->getDisplayStyle(line.get(), kDgForRead).get(), c.found);
  }
  // The entry with number 12 is no display style.
  ASSERT_EQ(line->setDisplayStyleIndex(12), eOk);
  EXPECT_THROW(pe->getDisplayStyle(line.get(), kDgForRead), OdError);

  // Setting stores the record's number; a record without its X-attribute
  // or of another class changes nothing.
  EXPECT_EQ(pe->setDisplayStyle(line.get(), wire.get()), eOk);
  EXPECT_EQ(line->getDisplayStyleIndex(), 9);
  OdDgElementPtr bare = OdDgElement::cast(OdDgDisplayStyleTableRecord::desc()->create().get());
  EXPECT_EQ(pe->setDisplayStyle(line.get(), bare.get()), eInvalidInput);
  EXPECT_EQ(pe->setDisplayStyle(line.get(), line.get()), eNotThatKindOfClass);
  EXPECT_EQ(line->getDisplayStyleIndex(), 9);
  // An erased entry is not found.
  db->eraseElement(wire->elementId(), true);
  EXPECT_TRUE(pe->getDisplayStyle(line.get(), kDgForRead).isNull());
}

TEST_F(DgGraphicsExtensions, LineStyleDataWithoutAnElementAreTheDefaults)
{
  auto pe = extensionOf<OdDgLineStyleDataElementPE>(line.get());
  EXPECT_EQ(pe->getLineStyleScale(nullptr), 1.0);
  const OdDgLineStyleModifierValues m = pe->getLineStyleModifiers(nullptr);
  EXPECT_EQ(m.flags, 0u);
  EXPECT_EQ(m.dashScale, 1.0);
  EXPECT_EQ(m.gapScale, 1.0);
  EXPECT_EQ(m.startWidth, 0.0);
  EXPECT_EQ(m.endWidth, 0.0);
  EXPECT_EQ(m.shift, 0.0);
  pe->setLineStyleScale(nullptr, 2.0); // nothing to change, no fault
  pe->setLineStyleModifiers(nullptr, m);
}

TEST_F(DgGraphicsExtensions, AScaleWithinToleranceChangesNothing)
{
  auto pe = extensionOf<OdDgLineStyleDataElementPE>(line.get());
  OdDgByteArray before;
  line->writeRecord(before);
  pe->setLineStyleScale(line.get(), 1.0 + 5e-11);
  OdDgByteArray after;
  line->writeRecord(after);
  EXPECT_EQ(before, after);
  EXPECT_EQ(pe->getLineStyleScale(line.get()), 1.0);
  pe->setLineStyleScale(line.get(), 2.5);
  EXPECT_EQ(pe->getLineStyleScale(line.get()), 2.5);
  EXPECT_TRUE(line->isLineStyleChanged());
}

TEST_F(DgGraphicsExtensions, ModifiersComeBackAsTheyWereSet)
{
  auto pe = extensionOf<OdDgLineStyleDataElementPE>(line.get());
  using V = OdDgLineStyleModifierValues;
  OdDgLineStyleModifierValues cases[3];
  cases[0].flags = V::kDashScale | V::kGapScale;
  cases[0].dashScale = 2.0;
  cases[0].gapScale = 0.5;
  cases[1].flags = V::kWidth | V::kTaperedWidth | V::kShiftDistance | V::kBreakAtCorners;
  cases[1].startWidth = 0.25;
  cases[1].endWidth = 0.75;
  cases[1].shift = 3.0;
  // True width belongs to a width.
  cases[2].flags = V::kWidth | V::kTrueWidth | V::kShiftFraction | V::kRunThroughCorners;
  cases[2].startWidth = cases[2].endWidth = 0.125;
  cases[2].shift = 0.5;
  for (const V& v : cases)
  {
    pe->setLineStyleModifiers(line.get(), v);
    const V got = pe->getLineStyleModifiers(line.get());
    EXPECT_EQ(got.flags, v.flags);
    if (v.flags & V::kDashScale)
    {
      EXPECT_EQ(got.dashScale, v.dashScale);
    }
    if (v.flags & V::kGapScale)
    {
      EXPECT_EQ(got.gapScale, v.gapScale);
    }
    if (v.flags & V::kWidth)
    {
      EXPECT_EQ(got.startWidth, v.startWidth);
      // A constant width keeps one value.
      if (v.flags & V::kTaperedWidth)
      {
        EXPECT_EQ(got.endWidth, v.endWidth);
      }
    }
    if (v.flags & (V::kShiftDistance | V::kShiftFraction))
    {
      EXPECT_EQ(got.shift, v.shift);
    }
  }
}
