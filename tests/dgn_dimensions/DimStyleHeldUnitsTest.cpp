// The units behind a style record's measure unit views: set when the
// record is made (metre, millimetre, metre, millimetre), kept through every
// access and every change of the unit blocks, and replaced by the stored
// blocks only when a record is read.
#include <gtest/gtest.h>

#include "dimensions/DgDimStyleRecord.h"
#include "dimensions/DgDimStyleRecordBody.h"
#include "linkages/DgMeasureUnit.h"
#include "module/DgModule.h"
#include "record/DgElementRecord.h"
#include "OdError.h"

namespace
{
typedef OdResult (CDGDimStyle::*Getter)(CDGMeasureUnit*);
const struct
{
  Getter view;
  OdUInt32 standardCode;
} kViews[4] = {
  {&CDGDimStyle::getPrimaryMasterMeasureUnit, 20},
  {&CDGDimStyle::getPrimarySubMeasureUnit, 40},
  {&CDGDimStyle::getSecondaryMasterMeasureUnit, 20},
  {&CDGDimStyle::getSecondarySubMeasureUnit, 40},
};

// A style whose unit block `which` holds 10 + which over 2 (codes 1 and 1)
// and a label, stored into the record.
void storeUnits(OdDgDimStyleTableRecord& rec)
{
  CDGDimStyle s;
  ASSERT_EQ(s.loadFrom(rec), eOk);
  for (int which = 0; which < 4; ++which)
  {
    OdDgDimUnitDefinition unit;
    unit.base = 1;
    unit.system = 1;
    unit.numerator = 10.0 + which;
    unit.denominator = 2.0;
    unit.label = OdString(L"u");
    s.setUnit(which, unit);
  }
  ASSERT_EQ(s.storeInto(rec), eOk);
}

void expectViews(const OdDgDimStyleTableRecord& rec, bool standard)
{
  CDGDimStyle s;
  ASSERT_EQ(s.loadFrom(rec), eOk);
  for (int which = 0; which < 4; ++which)
  {
    SCOPED_TRACE(which);
    UnitDefinition expected;
    if (standard)
      initStandardUnitDefinition(expected, kViews[which].standardCode);
    else
    {
      expected.base = 1;
      expected.system = 1;
      expected.numerator = 10.0 + which;
      expected.denominator = 2.0;
    }
    CDGMeasureUnit view;
    ASSERT_EQ((s.*kViews[which].view)(&view), eOk);
    EXPECT_EQ(view.getBase(), expected.base);
    EXPECT_EQ(view.getSystem(), expected.system);
    EXPECT_EQ(view.getNumerator(), expected.numerator);
    EXPECT_EQ(view.getDenominator(), expected.denominator);
    EXPECT_EQ(rec.heldUnit(which).numerator, expected.numerator);
  }
}
} // namespace

TEST(DimStyleHeldUnits, ANewStylesViewsReportMetreAndMillimetreThroughEveryAccess)
{
  OdDgModuleScope module;
  OdDgDimStyleTableRecordPtr rec = OdDgDimStyleTableRecord::createObject();
  expectViews(*rec, true);
  // The unit getters report the blocks of a new style meanwhile.
  CDGDimStyle s;
  ASSERT_EQ(s.loadFrom(*rec), eOk);
  for (int which = 0; which < 4; ++which)
  {
    const OdDgDimUnitDefinition block = s.getUnit(which);
    EXPECT_EQ(block.base, 1u);
    EXPECT_EQ(block.system, 2u);
    EXPECT_EQ(block.numerator, 1.0);
    EXPECT_EQ(block.denominator, 1.0);
    EXPECT_TRUE(block.label.isEmpty());
  }
  // The unit setters change the blocks and labels alone.
  storeUnits(*rec);
  expectViews(*rec, true);
  ASSERT_EQ(s.loadFrom(*rec), eOk);
  EXPECT_EQ(s.getUnit(3).numerator, 13.0);
  EXPECT_TRUE(s.getUnitLabel(3) == OdString(L"u"));
  // A copy keeps the units it was made with.
  OdDgDimStyleTableRecordPtr copy = OdDgDimStyleTableRecord::createObject();
  copy->copyRecordFrom(*rec);
  expectViews(*copy, true);
  EXPECT_THROW(rec->heldUnit(4), OdError);
  EXPECT_THROW(rec->heldUnit(-1), OdError);
}

TEST(DimStyleHeldUnits, AReadStylesViewsReportItsStoredBlocks)
{
  OdDgModuleScope module;
  OdDgDimStyleTableRecordPtr source = OdDgDimStyleTableRecord::createObject();
  storeUnits(*source);
  const OdDgByteArray bytes = source->recordBytes();
  OdDgDimStyleTableRecordPtr read = OdDgDimStyleTableRecord::createObject();
  OdDgRecordKey key;
  key.read(bytes.data(), bytes.size(), 5);
  read->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  expectViews(*read, false);
  // The labels live beside the blocks, not in the held units.
  for (int which = 0; which < 4; ++which)
    EXPECT_TRUE(read->heldUnit(which).label.isEmpty());
}
