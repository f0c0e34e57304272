// The settings of a dimension's info linkage that its texts read: the
// keep-denominator switches of word A and the two tolerance accuracies,
// each asked of the dimension and as every text layout takes it; and the
// dual-unit tolerance rows, which show one length whatever the primary
// units. Every case is a fixture made here.
#include <gtest/gtest.h>

#include "DimensionDrawSetUp.h"

#include <functional>
#include <string>

#include "DimStringDraw.h"
#include "dimensions/DgDimTextDraw.h"
#include "dimensions/DgDimTextLayoutsAngular.h"
#include "dimensions/DgDimTextLayoutsDual.h"
#include "dimensions/DgDimTextLayoutsDualTolerance.h"
#include "dimensions/DgDimTextLayoutsTolerance.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "module/DgModule.h"

namespace
{
using dimdraw::compute;
using dimdraw::point;
using dimdraw::T;

constexpr OdUInt32 kDualFlag = 1u << 6;
constexpr OdUInt32 kToleranceFlag = 1u << 7;
constexpr OdUInt32 kLimitsFlag = 1u << 8;
constexpr OdUInt32 kPrimaryAccuracy = 129, kSecondaryAccuracy = 130;

// A size-arrow dimension from (0, 0) to (10, 0) in two units (the second
// in millimetres), text 1 by 1, with a tolerance option of 0.25 both ways,
// alternate formats for both units unless `altFormats` is off, and flags
// `flags`; changed by `edit`.
OdSmartPtr<OdDgDimension> makeDimension(OdUInt32 flags, const std::function<void(EDimension&)>& edit = {},
                                        bool altFormats = true)
{
  OdSmartPtr<OdDgDimension> dim = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
  EDimension r = dim->dimensionRecord();
  EDimensionFixedPart& f = r.fixedPartForChange();
  f.textHeight = 1.0;
  f.textWidth = 1.0;
  f.accuracy = (kPrimaryAccuracy << 8) | kSecondaryAccuracy;
  f.dimFlags = 1u << 4 | 1u << 24 | flags;
  EXPECT_EQ(r.appendPoint(point(0, 0)), eOk);
  EXPECT_EQ(r.appendPoint(point(10, 0)), eOk);
  if (edit)
    edit(r);
  EXPECT_EQ(dim->setDimensionRecord(r), eOk);
  OdSmartPtr<OdDgDimOptionUnits> mm = OdDgDimOptionUnits::cast(OdDgDimOption::createObject(10).get());
  OdDgDimUnitDefinition unit;
  unit.numerator = 1000.0;
  unit.label = L"mm";
  mm->setMasterUnit(unit);
  mm->setSubUnit(unit);
  dim->setOption(mm.get());
  OdSmartPtr<OdDgDimOptionTolerance> t = OdDgDimOptionTolerance::cast(OdDgDimOption::createObject(1).get());
  t->setValue(0, 0.5);
  t->setValue(1, 0.5);
  t->setValue(2, 0.25);
  t->setValue(3, 0.25);
  dim->setOption(t.get());
  if (altFormats)
  {
    dim->setOption(OdDgDimOption::createObject(13).get());
    dim->setOption(OdDgDimOption::createObject(15).get());
  }
  return dim;
}

auto infoFlag(int bit)
{
  return [=](EDimension& r) { r.setInfoFlag(5, bit, true); };
}

class DimTextInfoSettings : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// What each layout shows of one keep-denominator switch.
struct Observed
{
  bool value = false, alt = false, tolerance = false, secondary = false, secondaryAlt = false,
       secondaryTolerance = false;
};

// The switches as the dimension answers them and as the layouts take them.
Observed asked(const OdDgDimension& d)
{
  Observed o;
  o.value = d.getKeepFractionDenominator();
  o.alt = d.getAltKeepFractionDenominator();
  o.tolerance = d.getToleranceKeepFractionDenominator();
  o.secondary = d.getSecondaryKeepFractionDenominator();
  o.secondaryAlt = d.getSecondaryAltKeepFractionDenominator();
  o.secondaryTolerance = d.getSecondaryToleranceKeepFractionDenominator();
  return o;
}

void expectObserved(const Observed& got, const Observed& want)
{
  EXPECT_EQ(got.value, want.value);
  EXPECT_EQ(got.alt, want.alt);
  EXPECT_EQ(got.tolerance, want.tolerance);
  EXPECT_EQ(got.secondary, want.secondary);
  EXPECT_EQ(got.secondaryAlt, want.secondaryAlt);
  EXPECT_EQ(got.secondaryTolerance, want.secondaryTolerance);
}
} // namespace

// Bits 9 to 14 of word A are one switch each; without a linkage every
// switch is off.
TEST_F(DimTextInfoSettings, EachBitOfWordAIsOneKeepDenominatorSwitch)
{
  expectObserved(asked(*makeDimension(0)), Observed());
  struct Case
  {
    int bit;
    bool Observed::*member;
  };
  const Case cases[] = {
    {9, &Observed::value},          {10, &Observed::alt},
    {11, &Observed::tolerance},     {12, &Observed::secondary},
    {13, &Observed::secondaryAlt},  {14, &Observed::secondaryTolerance},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.bit);
    Observed want;
    want.*c.member = true;
    // The dimension answers it...
    OdSmartPtr<OdDgDimension> dim = makeDimension(kDualFlag | kToleranceFlag, infoFlag(c.bit));
    expectObserved(asked(*dim), want);

    // ... and each layout takes it into the blocks of its kind.
    OdSmartPtr<OdDgDimension> one = makeDimension(kToleranceFlag, infoFlag(c.bit));
    OdDgDimSimpleOneUnitTextImpl simple;
    simple.setupTexts(*one, one->kindRecord());
    EXPECT_EQ(simple.valueBlock().keepFractionDenominator, want.value);
    EXPECT_EQ(simple.altFormat().keepFractionDenominator, want.alt);
    OdDgDimEqualToleranceOneUnitTextImpl equal;
    equal.setupTexts(*one, one->kindRecord());
    EXPECT_EQ(equal.toleranceBlock().keepFractionDenominator, want.tolerance);
    OdDgDimStackToleranceOneUnitTextImpl stacked;
    stacked.setupTexts(*one, one->kindRecord());
    EXPECT_EQ(stacked.upperBlock().keepFractionDenominator, want.tolerance);
    EXPECT_EQ(stacked.lowerBlock().keepFractionDenominator, want.tolerance);
    EXPECT_EQ(stacked.valueBlock().keepFractionDenominator, want.value);
    OdDgDimAngularEqualToleranceTextImpl angular;
    angular.setupTexts(*one, one->kindRecord());
    EXPECT_EQ(angular.toleranceBlock().keepFractionDenominator, want.tolerance);

    OdDgDimSimpleDoubleUnitTextImpl dual;
    dual.setupTexts(*dim, dim->kindRecord());
    EXPECT_EQ(dual.primaryBlock().keepFractionDenominator, want.value);
    EXPECT_EQ(dual.secondaryBlock().keepFractionDenominator, want.secondary);
    EXPECT_EQ(dual.primaryAltFormat().keepFractionDenominator, want.alt);
    EXPECT_EQ(dual.secondaryAltFormat().keepFractionDenominator, want.secondaryAlt);
    OdDgDimEqualToleranceDoubleUnitTextImpl dualEqual;
    dualEqual.setupTexts(*dim, dim->kindRecord());
    EXPECT_EQ(dualEqual.primaryToleranceBlock().keepFractionDenominator, want.tolerance);
    EXPECT_EQ(dualEqual.secondaryToleranceBlock().keepFractionDenominator, want.secondaryTolerance);
    OdDgDimStackToleranceDoubleUnitTextImpl dualStacked;
    compute(dualStacked, *dim, 10.0);
    EXPECT_EQ(dualStacked.primaryUpperBlock().keepFractionDenominator, want.tolerance);
    EXPECT_EQ(dualStacked.primaryLowerBlock().keepFractionDenominator, want.tolerance);
    EXPECT_EQ(dualStacked.secondaryUpperBlock().keepFractionDenominator, want.secondaryTolerance);
    EXPECT_EQ(dualStacked.secondaryLowerBlock().keepFractionDenominator, want.secondaryTolerance);
  }
}

// The linkage's two 16-bit values are the primary and the secondary
// tolerance accuracy: each replaces the code it is asked with, and the
// tolerance blocks of its unit take it; without them the code stays.
TEST_F(DimTextInfoSettings, TheTwoShortValuesAreTheToleranceAccuracies)
{
  struct Case
  {
    const char* name;
    bool primary, secondary;
  };
  const Case cases[] = {{"none", false, false}, {"primary", true, false}, {"secondary", false, true},
                        {"both", true, true}};
  constexpr OdUInt32 kOwnPrimary = 4, kOwnSecondary = 0x84;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension(kDualFlag | kToleranceFlag, [&](EDimension& r) {
      if (c.primary)
        r.setInfoShort(0, kOwnPrimary);
      if (c.secondary)
        r.setInfoShort(1, kOwnSecondary);
    });
    OdUInt32 code = 77;
    EXPECT_EQ(dim->getToleranceAccuracy(code), c.primary);
    EXPECT_EQ(code, c.primary ? kOwnPrimary : 77u);
    code = 77;
    EXPECT_EQ(dim->getSecondaryToleranceAccuracy(code), c.secondary);
    EXPECT_EQ(code, c.secondary ? kOwnSecondary : 77u);

    const OdUInt32 primary = c.primary ? kOwnPrimary : kPrimaryAccuracy;
    const OdUInt32 secondary = c.secondary ? kOwnSecondary : kSecondaryAccuracy;
    OdDgDimEqualToleranceOneUnitTextImpl equal;
    equal.setupTexts(*dim, dim->kindRecord());
    EXPECT_EQ(equal.toleranceBlock().accuracy, primary);
    EXPECT_EQ(equal.valueBlock().accuracy, kPrimaryAccuracy);
    OdDgDimStackToleranceOneUnitTextImpl stacked;
    stacked.setupTexts(*dim, dim->kindRecord());
    EXPECT_EQ(stacked.upperBlock().accuracy, primary);
    EXPECT_EQ(stacked.lowerBlock().accuracy, primary);
    OdDgDimEqualToleranceDoubleUnitTextImpl dualEqual;
    dualEqual.setupTexts(*dim, dim->kindRecord());
    EXPECT_EQ(dualEqual.primaryToleranceBlock().accuracy, primary);
    EXPECT_EQ(dualEqual.secondaryToleranceBlock().accuracy, secondary);
    EXPECT_EQ(dualEqual.secondaryBlock().accuracy, kSecondaryAccuracy);
    OdDgDimStackToleranceDoubleUnitTextImpl dualStacked;
    compute(dualStacked, *dim, 10.0);
    EXPECT_EQ(dualStacked.primaryUpperBlock().accuracy, primary);
    EXPECT_EQ(dualStacked.secondaryLowerBlock().accuracy, secondary);
    // The angle's tolerance takes the code as it stands, in place of the
    // angle's own.
    OdDgDimAngularEqualToleranceTextImpl angular;
    angular.setupTexts(*dim, dim->kindRecord());
    if (c.primary)
      EXPECT_EQ(angular.toleranceBlock().accuracy, kOwnPrimary);
    else
      EXPECT_EQ(angular.toleranceBlock().accuracy, odDgDimAngleAccuracyCode(kPrimaryAccuracy));
  }
}

// A tolerance accuracy of eighths and the tolerance switch show in the
// drawn text: a quarter as 1/4, or as 2/8 with the denominator kept.
TEST_F(DimTextInfoSettings, TheToleranceTextShowsItsOwnAccuracyAndDenominator)
{
  struct Case
  {
    const char* name;
    bool keep;
    const char* fraction;
  };
  for (const Case& c : {Case{"reduced", false, "1/4"}, Case{"kept", true, "2/8"}})
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension(kToleranceFlag, [&](EDimension& r) {
      r.setInfoShort(0, 4);
      if (c.keep)
        r.setInfoFlag(5, 11, true);
    });
    OdDgDimStackToleranceOneUnitTextImpl layout;
    compute(layout, *dim, 10.0);
    const std::string upper = T(layout.upperBlock());
    EXPECT_EQ(upper.substr(0, 1), "+");
    ASSERT_GE(upper.size(), 3u);
    EXPECT_EQ(upper.substr(upper.size() - 3), c.fraction);
    // The value keeps its own decimal accuracy.
    EXPECT_EQ(T(layout.valueBlock()).find('/'), std::string::npos);
  }
}

// With primary units other than the model's, both rows of the dual-unit
// tolerance layouts show the same tolerance and the same limits: here both
// units are millimetres with one accuracy, so the rows read alike.
TEST_F(DimTextInfoSettings, DualToleranceRowsShowOneLengthWhateverThePrimaryUnits)
{
  const auto sameAccuracy = [](EDimension& r) { r.fixedPartForChange().accuracy = (130 << 8) | 130; };
  const auto inMillimetres = [](OdDgDimension& dim) {
    OdSmartPtr<OdDgDimOptionUnits> mm = OdDgDimOptionUnits::cast(OdDgDimOption::createObject(9).get());
    OdDgDimUnitDefinition unit;
    unit.numerator = 1000.0;
    unit.label = L"mm";
    mm->setMasterUnit(unit);
    mm->setSubUnit(unit);
    dim.setOption(mm.get());
  };
  {
    OdSmartPtr<OdDgDimension> dim = makeDimension(kDualFlag | kToleranceFlag, sameAccuracy, false);
    inMillimetres(*dim);
    OdDgDimEqualToleranceDoubleUnitTextImpl layout;
    compute(layout, *dim, 0.01);
    ASSERT_EQ(T(layout.primaryBlock()), T(layout.secondaryBlock()));
    EXPECT_EQ(T(layout.secondaryToleranceBlock()), T(layout.primaryToleranceBlock()));
  }
  {
    OdSmartPtr<OdDgDimension> dim = makeDimension(kDualFlag | kToleranceFlag, sameAccuracy, false);
    inMillimetres(*dim);
    OdDgDimStackToleranceDoubleUnitTextImpl layout;
    compute(layout, *dim, 0.01);
    EXPECT_EQ(T(layout.secondaryUpperBlock()), T(layout.primaryUpperBlock()));
    EXPECT_EQ(T(layout.secondaryLowerBlock()), T(layout.primaryLowerBlock()));
  }
  {
    OdSmartPtr<OdDgDimension> dim = makeDimension(kDualFlag | kToleranceFlag | kLimitsFlag, sameAccuracy, false);
    inMillimetres(*dim);
    OdDgDimLimitToleranceDoubleUnitTextImpl layout;
    compute(layout, *dim, 0.01);
    EXPECT_EQ(T(layout.secondaryBlock()), T(layout.primaryBlock()));
    EXPECT_EQ(T(layout.secondaryLowerLimitBlock()), T(layout.primaryLowerLimitBlock()));
  }
}
