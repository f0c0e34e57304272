// Standard units and the checked unit view.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "linkages/DgMeasureUnit.h"

// Checks a five-value unit record and a view that edits it through a pointer. A standard code
// fills the whole record at once, while the view's setters test a value first and report refusal
// by a result code, leaving the record alone. The tests read the record directly after going
// through the view, which shows that both work on the same data.
TEST(DgMeasureUnit, StandardCodesFillTheirRow)
{
  // Numerator over denominator reads as units per metre: 1/1000 for km, 1000/1 for mm, and
  // 10000/3048, about 3.28, for the foot. Codes 60, 100 and 170 give the same row as 20.
  const struct
  {
    OdUInt32 code;
    OdUInt32 system;
    double numerator, denominator;
    const wchar_t* label;
  } cases[] = {{10, 2, 1, 1000, L"km"},        {20, 2, 1, 1, L"m"},          {40, 2, 1000, 1, L"mm"},
               {60, 2, 1, 1, L"m"},            {100, 2, 1, 1, L"m"},         {110, 1, 10000, 16093440, L"mi"},
               {130, 1, 10000, 3048, L"'"},    {140, 1, 10000, 254, L"\""},  {160, 1, 1e10, 254, L"ui"},
               {170, 2, 1, 1, L"m"}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.code);
    UnitDefinition u;
    // A stale value, so that finding 1 afterwards proves the call wrote the base.
    u.base = 7;
    initStandardUnitDefinition(u, c.code);
    EXPECT_EQ(u.base, 1u);
    EXPECT_EQ(u.system, c.system);
    EXPECT_EQ(u.numerator, c.numerator);
    EXPECT_EQ(u.denominator, c.denominator);
    EXPECT_EQ(u.label, OdString(c.label));
  }
}

TEST(DgMeasureUnit, SettersCheckTheirValuesAndKeepTheRecordOnRefusal)
{
  UnitDefinition u;
  initStandardUnitDefinition(u, 130);
  CDGMeasureUnit view(&u);
  EXPECT_EQ(view.setNumerator(2.5), eInvalidInput);
  EXPECT_EQ(view.setNumerator(0.0), eInvalidInput);
  EXPECT_EQ(view.setNumerator(-4.0), eInvalidInput);
  EXPECT_EQ(view.setNumerator(std::numeric_limits<double>::quiet_NaN()), eInvalidInput);
  EXPECT_EQ(u.numerator, 10000.0);
  // A near-whole number passes and is stored as given, not rounded to 3.
  EXPECT_EQ(view.setNumerator(3.000000001), eOk);
  EXPECT_EQ(u.numerator, 3.000000001);
  EXPECT_EQ(view.setDenominator(0.5), eInvalidInput);
  EXPECT_EQ(view.setDenominator(12.0), eOk);
  EXPECT_EQ(view.getDenominator(), 12.0);
  EXPECT_EQ(view.setBase(3), eInvalidInput);
  EXPECT_EQ(view.setBase(2), eOk);
  EXPECT_EQ(view.getBase(), 2u);
  // The cast makes -1 the largest unsigned value, so the check has to be on the upper side.
  EXPECT_EQ(view.setSystem(static_cast<OdUInt32>(-1)), eInvalidInput);
  EXPECT_EQ(view.setSystem(0), eOk);
  EXPECT_EQ(view.setLabel(OdString(L"ft")), eOk);
  OdString label;
  EXPECT_EQ(view.getLabel(label), eOk);
  EXPECT_EQ(label, OdString(L"ft"));
  // The view refuses code 60 although the initialiser above fills a row for it; the label shows
  // that nothing was written.
  EXPECT_EQ(view.setStandardUnit(60), eInvalidInput);
  EXPECT_EQ(u.label, OdString(L"ft"));
  EXPECT_EQ(view.setStandardUnit(100), eOk);
  EXPECT_EQ(u.label, OdString(L"m"));
  EXPECT_EQ(u.system, 2u);

  // With no record behind it, the view answers zero from its numeric getters and eInvalidInput
  // from its setters and from getLabel.
  CDGMeasureUnit none;
  EXPECT_EQ(none.getBase(), 0u);
  EXPECT_EQ(none.getNumerator(), 0.0);
  EXPECT_EQ(none.setBase(1), eInvalidInput);
  EXPECT_EQ(none.setLabel(OdString(L"x")), eInvalidInput);
  EXPECT_EQ(none.getLabel(label), eInvalidInput);
  EXPECT_EQ(none.setStandardUnit(20), eInvalidInput);
}

TEST(DgMeasureUnit, FiveValueRecordIsStoredUncheckedAndReplacedWhole)
{
  // The record takes what it is given; only the view's setters check.
  UnitDefinition u(7, 5, -3.0, 0.0, OdString(L"xyz"));
  CDGMeasureUnit view(&u);
  // The getters hand back what is stored without checks, so a caller can meet a zero denominator.
  EXPECT_EQ(view.getBase(), 7u);
  EXPECT_EQ(view.getSystem(), 5u);
  EXPECT_EQ(view.getNumerator(), -3.0);
  EXPECT_EQ(view.getDenominator(), 0.0);
  OdString label;
  ASSERT_EQ(view.getLabel(label), eOk);
  EXPECT_EQ(label, OdString(L"xyz"));

  // A refused value leaves the odd record as it was.
  EXPECT_EQ(view.setSystem(3), eInvalidInput);
  EXPECT_EQ(u.system, 5u);

  // A standard unit replaces all five values.
  ASSERT_EQ(view.setStandardUnit(130), eOk);
  // Comparing whole records catches any odd value left behind, such as base 7.
  EXPECT_EQ(u, UnitDefinition(1, 1, 10000.0, 3048.0, OdString(L"'")));
}
