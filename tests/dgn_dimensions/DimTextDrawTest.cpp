// The text layouts of dimensions: the choice of layout, the holder's use
// counts, the one-value layout's texts, scale and cache, the shared steps
// of the layouts (alternate format, rotation, decorations, traits), and the
// texts the real drawings' dimensions show.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DimStringDraw.h"
#include "DimensionDrawSetUp.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimTextDraw.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdGeEllipArc3d.h"

namespace
{
// Slack for computed lengths. It is wider than the 1e-10 limits that the layout cases probe, so
// those compare the chosen kind and not numbers.
constexpr double kTol = 1e-9;
constexpr double kHalfPiForTests = 1.5707963267948966;

using dimdraw::narrow;

// A drawing that records texts (with their strings), lines and arcs, at a
// model-to-world scale of its choosing.
class TextDraw : public OdGiWorldDraw
{
public:
  // Each override calls the base first, so a call lands both in the base's `drawn` list, which
  // `of` searches, and in the typed list here that keeps the full string or arc.
  struct Geometry : dgntest::RecordingGeometry
  {
    // Read anew on each call of getModelToWorldTransform, so a test may change it between two uses
    // of the same drawing.
    double scale = 1.0;
    std::vector<std::string> texts;
    std::vector<OdGeEllipArc3d> arcs;
    void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction, double height,
              double width, double oblique, const OdString& msg) override
    {
      RecordingGeometry::text(position, normal, direction, height, width, oblique, msg);
      texts.push_back(narrow(msg));
    }
    // The dimension text blocks draw their strings in a text style.
    void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
              const OdChar* chars, OdInt32 count, bool raw, const OdGiTextStyle* style) override
    {
      RecordingGeometry::text(position, normal, direction, chars, count, raw, style);
      texts.push_back(narrow(chars, count));
    }
    void ellipArc(const OdGeEllipArc3d& arc, const OdGePoint3d* overrides, OdGiArcType type) override
    {
      RecordingGeometry::ellipArc(arc, overrides, type);
      arcs.push_back(arc);
    }
    // A uniform scaling, which the layouts take as a factor on the value: at 2.0 a distance of 10
    // is shown as 20.00.
    OdGeMatrix3d getModelToWorldTransform() const override { return OdGeMatrix3d::scaling(scale); }
  };
  TextDraw()
  {
    // The geometry points back at this object, so a drawing is made where it is used and not
    // copied.
    geo.owner = this;
    // Colour index 9 and weight 1 differ from the colour 4 and weight 6 that the trait tests put
    // in the record, so a value left behind after drawing would be noticed.
    OdCmEntityColor c(OdCmEntityColor::kByDgnIndex);
    c.setColor((OdUInt32(OdCmEntityColor::kByDgnIndex) << 24) | 9u);
    traits.setTrueColor(c);
    traits.setLineWeight(1);
  }
  OdGiWorldGeometry& geometry() const override { return geo; }
  OdGiGeometry& rawGeometry() const override { return geo; }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  // The pointers lead into `geo.drawn` and not into the returned vector. A reference taken through
  // a temporary result therefore stays good while the drawing lives and draws nothing more.
  std::vector<const dgntest::DrawnPrimitive*> of(const char* kind) const
  {
    std::vector<const dgntest::DrawnPrimitive*> out;
    for (const auto& p : geo.drawn)
      if (p.kind == kind)
        out.push_back(&p);
    return out;
  }
  // Mutable because the const accessors above hand out references through which the drawing is
  // changed.
  mutable Geometry geo;
  mutable OdGiDummySubEntityTraits traits;
};

// A size-arrow dimension from (0, 0) to (10, 0) with text 1 by 1 at two
// decimals that keep their zeros, changed by `edit`.
OdSmartPtr<OdDgDimension> makeDimension(const std::function<void(EDimension&)>& edit = {})
{
  // Bit 4 of the flags keeps trailing zeros: with it 10 reads "10.00", without it "10". The flags
  // are assigned here, so `edit` functions that want to keep the zeros add their bits to what they
  // find.
  return dimdraw::twoPointTextDimension<OdDgDimSizeArrow>(
      true, [](EDimension& r) { r.fixedPartForChange().dimFlags = 1u << 4; }, edit);
}

class DimTextDraw : public ::testing::Test
{
protected:
  // A fixture member outlives the locals of a test body, so the dimensions a test creates are
  // released before the module goes. Tests outside this fixture that open drawings bring a scope
  // of their own.
  OdDgModuleScope module;
};

// --- Layout choice ---------------------------------------------------------

struct ToleranceSetup
{
  // When false no tolerance option is attached at all, which is a different case from an option
  // whose values are zero.
  bool present = false;
  // The brace lists below rely on this order: height, width, upper, lower. The option itself
  // numbers its values differently, see choiceFixture.
  double height = 0.0, width = 0.0, upper = 0.0, lower = 0.0;
  bool stackEqual = false;
};

struct ChoiceCase
{
  const char* name;
  // Passed to chooseLayout as arguments; they are not stored in the dimension.
  bool angular, labelLine, note;
  // Set in the record, apart from `angular`. An angular call without it gets the layouts of
  // lengths, as the "angle without angle measure" cases show.
  bool angleMeasure;
  bool toleranceFlag, limits, dualUnits, secondaryOption;
  ToleranceSetup tolerance;
  // The items go to segment index 0 whatever `segment` asks for, so a case can ask for a segment
  // that has none.
  int textItems; // items of segment index 0
  // The segment handed to chooseLayout. Both 0 and 1 find the items of index 0, while 2 does not.
  OdUInt32 segment;
  OdDgDimTextLayoutKind expected;
};

// Builds the dimension a case describes: flags and text items go into the record while it is made,
// options are attached to the finished dimension.
OdSmartPtr<OdDgDimension> choiceFixture(const ChoiceCase& c)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension([&](EDimension& r) {
    // Starts from the flags already set, so the bit that keeps trailing zeros survives.
    OdUInt32 flags = r.getDimFlags();
    if (c.toleranceFlag)
      flags |= 1u << 7;
    if (c.limits)
      flags |= 1u << 8;
    if (c.dualUnits)
      flags |= 1u << 6;
    r.setDimFlags(flags);
    // Bit 0 of the text format flags makes the value an angle.
    if (c.angleMeasure)
      r.fixedPartForChange().textFormatFlags |= 1u;
    for (int i = 0; i < c.textItems; ++i)
    {
      // The items stay blank: that one exists for the segment is enough to choose a multi-line
      // layout.
      OdSmartPtr<OdDgDimensionTextItemLinkageImpl> item = EDimension::createTextItemLinkage();
      r.addTextItem(0, item.get());
    }
  });
  if (c.tolerance.present)
  {
    OdSmartPtr<OdDgDimOptionTolerance> t = OdDgDimOptionTolerance::cast(OdDgDimOption::createObject(1).get());
    // Width comes before height and lower before upper here, the reverse of the order in
    // ToleranceSetup. Swapping a pair would go unnoticed in the symmetric cases but turn, for
    // instance, "height 1e-10" into a test of the width.
    t->setValue(0, c.tolerance.width);
    t->setValue(1, c.tolerance.height);
    t->setValue(2, c.tolerance.lower);
    t->setValue(3, c.tolerance.upper);
    // Bit 0 asks for stacking even when both tolerances are equal.
    t->setFlags(c.tolerance.stackEqual ? 1 : 0);
    dim->setOption(t.get());
  }
  // The option is attached as created. Its presence counts only together with the dual-units flag:
  // either one alone leaves a one-unit layout.
  if (c.secondaryOption)
    dim->setOption(OdDgDimOption::createObject(10).get());
  return dim;
}

TEST_F(DimTextDraw, LayoutChoiceFollowsTheSettings)
{
  const ToleranceSetup none;
  // Upper and lower agree, so one value with a common sign can stand for both.
  const ToleranceSetup equal{true, 0.5, 0.5, 0.1, 0.1, false};
  const ToleranceSetup stacked{true, 0.5, 0.5, 0.1, 0.2, false};
  const ToleranceSetup stackEqual{true, 0.5, 0.5, 0.1, 0.1, true};
  // Upper is zero and lower is not, which still counts as a tolerance and, as the two differ, as a
  // stacked one.
  const ToleranceSetup lowerOnly{true, 0.5, 0.5, 0.0, 0.1, false};
  const ToleranceSetup zeros{true, 0.5, 0.5, 0.0, 0.0, false};
  // From here on the values sit at the limit: a size or tolerance of 1e-10 still counts as zero
  // and drops the tolerance layout, while 1.1e-10 is enough to keep it.
  const ToleranceSetup heightAtZero{true, 1e-10, 0.5, 0.1, 0.1, false};
  const ToleranceSetup heightBelowZero{true, -1e-10, 0.5, 0.1, 0.1, false};
  const ToleranceSetup widthAtZero{true, 0.5, 1e-10, 0.1, 0.1, false};
  const ToleranceSetup heightJustAbove{true, 1.1e-10, 0.5, 0.1, 0.1, false};
  const ToleranceSetup upperJustAbove{true, 0.5, 0.5, 1.1e-10, 1.1e-10, false};
  const ToleranceSetup upperAtZero{true, 0.5, 0.5, 1e-10, 1e-10, false};
  // The tolerances are about 1e-10 apart and still count as equal, so the text is not stacked.
  const ToleranceSetup differenceAtZero{true, 0.5, 0.5, 0.1 + 1e-10, 0.1, false};
  // The cases fix an order of precedence. A label line wins over everything, text items included;
  // then items give a multi-line layout, even for a note; then a note wins over tolerances and
  // dual units. Among the rest, limits win over equal or stacked tolerances, but an angle has no
  // limits layout and falls back to the simple one. With dual units the tolerance option counts
  // even when the tolerance flag is off, unlike with one unit.
  const ChoiceCase cases[] = {
    // name, angular, label, note, angle measure, tol flag, limits, dual, secondary, tolerance, items, segment
    {"plain", false, false, false, false, false, false, false, false, none, 0, 1, kDgDimSimpleOneUnitText},
    {"equal", false, false, false, false, true, false, false, false, equal, 0, 1, kDgDimEqualToleranceOneUnitText},
    {"stacked", false, false, false, false, true, false, false, false, stacked, 0, 1,
     kDgDimStackToleranceOneUnitText},
    {"stack equal", false, false, false, false, true, false, false, false, stackEqual, 0, 1,
     kDgDimStackToleranceOneUnitText},
    {"lower only", false, false, false, false, true, false, false, false, lowerOnly, 0, 1,
     kDgDimStackToleranceOneUnitText},
    {"zero tolerances", false, false, false, false, true, false, false, false, zeros, 0, 1,
     kDgDimSimpleOneUnitText},
    {"limits", false, false, false, false, true, true, false, false, equal, 0, 1, kDgDimLimitToleranceOneUnitText},
    {"tolerance flag off", false, false, false, false, false, false, false, false, equal, 0, 1,
     kDgDimSimpleOneUnitText},
    {"height 1e-10", false, false, false, false, true, false, false, false, heightAtZero, 0, 1,
     kDgDimSimpleOneUnitText},
    {"height -1e-10", false, false, false, false, true, false, false, false, heightBelowZero, 0, 1,
     kDgDimSimpleOneUnitText},
    {"width 1e-10", false, false, false, false, true, false, false, false, widthAtZero, 0, 1,
     kDgDimSimpleOneUnitText},
    {"height 1.1e-10", false, false, false, false, true, false, false, false, heightJustAbove, 0, 1,
     kDgDimEqualToleranceOneUnitText},
    {"upper 1.1e-10", false, false, false, false, true, false, false, false, upperJustAbove, 0, 1,
     kDgDimEqualToleranceOneUnitText},
    {"upper 1e-10", false, false, false, false, true, false, false, false, upperAtZero, 0, 1,
     kDgDimSimpleOneUnitText},
    {"difference 1e-10", false, false, false, false, true, false, false, false, differenceAtZero, 0, 1,
     kDgDimEqualToleranceOneUnitText},
    {"secondary option, no dual flag", false, false, false, false, false, false, false, true, none, 0, 1,
     kDgDimSimpleOneUnitText},
    {"dual flag, no option", false, false, false, false, false, false, true, false, none, 0, 1,
     kDgDimSimpleOneUnitText},
    {"dual", false, false, false, false, false, false, true, true, none, 0, 1, kDgDimSimpleDoubleUnitText},
    {"dual, tolerance flag off", false, false, false, false, false, false, true, true, equal, 0, 1,
     kDgDimEqualToleranceDoubleUnitText},
    {"dual stacked", false, false, false, false, true, false, true, true, stacked, 0, 1,
     kDgDimStackToleranceDoubleUnitText},
    {"dual limits", false, false, false, false, true, true, true, true, equal, 0, 1,
     kDgDimLimitToleranceDoubleUnitText},
    {"dual zero tolerances", false, false, false, false, true, false, true, true, zeros, 0, 1,
     kDgDimSimpleDoubleUnitText},
    {"dual height 1e-10", false, false, false, false, true, false, true, true, heightAtZero, 0, 1,
     kDgDimSimpleDoubleUnitText},
    {"multi-line, segment 1", false, false, false, false, true, false, true, true, equal, 1, 1,
     kDgDimMultilineLinearText},
    {"multi-line, segment 0", false, false, false, false, false, false, false, false, none, 1, 0,
     kDgDimMultilineLinearText},
    {"multi-line items of another segment", false, false, false, false, false, false, false, false, none, 1, 2,
     kDgDimSimpleOneUnitText},
    {"angle", true, false, false, true, false, false, false, false, none, 0, 1, kDgDimSimpleAngularText},
    {"angle equal", true, false, false, true, true, false, false, false, equal, 0, 1,
     kDgDimAngularEqualToleranceText},
    {"angle stacked", true, false, false, true, true, false, false, false, stacked, 0, 1,
     kDgDimAngularStackToleranceText},
    {"angle limits", true, false, false, true, true, true, false, false, equal, 0, 1, kDgDimSimpleAngularText},
    {"angle zero tolerances", true, false, false, true, true, false, false, false, zeros, 0, 1,
     kDgDimSimpleAngularText},
    {"angle tolerance flag off", true, false, false, true, false, false, false, false, stacked, 0, 1,
     kDgDimSimpleAngularText},
    {"angle multi-line", true, false, false, true, true, false, false, false, equal, 1, 1,
     kDgDimMultilineAngularText},
    {"angle without angle measure", true, false, false, false, true, false, false, false, equal, 0, 1,
     kDgDimEqualToleranceOneUnitText},
    {"angle without angle measure, dual", true, false, false, false, false, false, true, true, none, 0, 1,
     kDgDimSimpleDoubleUnitText},
    {"angle without angle measure, multi-line", true, false, false, false, false, false, false, false, none, 1, 1,
     kDgDimMultilineLinearText},
    {"note", false, false, true, false, true, false, true, true, equal, 0, 1, kDgDimNoteText},
    {"note with items", false, false, true, false, false, false, false, false, none, 1, 1,
     kDgDimMultilineLinearText},
    {"label line length", false, true, false, false, true, false, true, true, equal, 1, 0, kDgDimSimpleOneUnitText},
    {"label line angle", true, true, false, true, true, false, false, false, stacked, 1, 0,
     kDgDimLabelLineAngularText},
  };
  for (const ChoiceCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A new dimension for each case, so that options and items do not carry over.
    OdSmartPtr<OdDgDimension> dim = choiceFixture(c);
    // A static call that only names the kind; no layout is made and no text computed.
    EXPECT_EQ(OdDgDimTextDrawCreator::chooseLayout(*dim, dim->kindRecord(), c.segment, c.angular, c.labelLine,
                                                   c.note),
              c.expected);
  }
}

// --- Holder ------------------------------------------------------------------

// A layout that counts how many of its kind are alive.
class CountedLayout : public OdDgDimSimpleOneUnitTextImpl
{
public:
  // Shared by the tests that use this type. Each of them has to bring it back to zero, as the next
  // one compares against absolute numbers.
  static int alive;
  // Only this constructor counts up, so the number is right as long as layouts are shared through
  // holders and not copied themselves.
  CountedLayout() { ++alive; }
  ~CountedLayout() override { --alive; }
};
int CountedLayout::alive = 0;

TEST(DimTextDrawHolder, UseCountsShareAndFreeTheLayout)
{
  {
    // The holders live in an inner block so that the check after it sees them all gone.
    OdDgDimTextDrawHolder empty;
    EXPECT_TRUE(empty.isNull());
    EXPECT_EQ(empty.useCount(), 0u);
    // The holder takes over the raw pointer and is its first use; nobody else deletes the layout.
    OdDgDimTextDrawHolder a(new CountedLayout());
    EXPECT_EQ(CountedLayout::alive, 1);
    EXPECT_EQ(a.useCount(), 1u);
    {
      OdDgDimTextDrawHolder b(a);
      EXPECT_EQ(a.useCount(), 2u);
      EXPECT_EQ(b.get(), a.get());
      OdDgDimTextDrawHolder c;
      // Filling an empty holder adds a use: a, b and c now share one layout.
      c = b;
      EXPECT_EQ(a.useCount(), 3u);
      c = a; // the same layout: nothing changes
      EXPECT_EQ(a.useCount(), 3u);
      // Assigning an empty holder gives the use back and leaves c empty, so only a and b count.
      c = empty;
      EXPECT_TRUE(c.isNull());
      EXPECT_EQ(a.useCount(), 2u);
    }
    // Leaving the block destroyed b; c was already empty and took nothing off a second time.
    EXPECT_EQ(a.useCount(), 1u);
    EXPECT_EQ(CountedLayout::alive, 1);
    // Taking another layout releases the first.
    OdDgDimTextDrawHolder other(new CountedLayout());
    EXPECT_EQ(CountedLayout::alive, 2);
    // The holder a was the only user of the first layout, so the assignment frees that layout at
    // once and shares the second.
    a = other;
    EXPECT_EQ(CountedLayout::alive, 1);
    EXPECT_EQ(other.useCount(), 2u);
    // Releasing empties this holder only; the layout lives on through `other`.
    a.release();
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(other.useCount(), 1u);
  }
  // The end of the block destroyed `other`, the last user of the second layout.
  EXPECT_EQ(CountedLayout::alive, 0);
}

TEST_F(DimTextDraw, TheDimensionsCacheHoldsItsLayoutsUntilTheRecordChanges)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension();
  OdDgDimTextDrawHolder layout(new CountedLayout());
  // The cache key is the segment together with the drawing scale, here 1 and 1.0; asking with
  // either one changed finds nothing.
  dim->setTextLayout(layout, 1, 1.0);
  // One use is the local holder's and one the cache's.
  EXPECT_EQ(layout.useCount(), 2u);
  EXPECT_EQ(dim->getTextLayout(1, 1.0).get(), layout.get());
  EXPECT_TRUE(dim->getTextLayout(1, 2.0).isNull()) << "computed at another scale";
  EXPECT_TRUE(dim->getTextLayout(2, 1.0).isNull());
  // Gives up the test's own use, so from here on the cache alone keeps the layout alive.
  layout.release();
  EXPECT_EQ(CountedLayout::alive, 1) << "the cache keeps it";
  // The cache held the last use, so dropping its entries destroys the layout too.
  dim->recordChanged();
  EXPECT_EQ(CountedLayout::alive, 0);
  EXPECT_EQ(dim->cachedTextLayoutCount(), 0u);
}

// --- The one-value layout ----------------------------------------------------

// The text a fresh layout computes for segment 1 of `dim`.
std::string computedText(const OdDgDimension& dim, double value, double multiplier = 0.0, OdGiWorldDraw* wd = nullptr)
{
  OdDgDimTextDrawCreator creator;
  OdDgDimTextDrawHolder layout = creator.createTextDraw(dim, dim.kindRecord(), 1, false, false, false);
  layout->computeTexts(dim, &dim.kindRecord(), wd, 1, value, multiplier);
  // Works for the one-value layout only. A dimension whose settings lead to another kind fails
  // here.
  const auto* simple = dynamic_cast<const OdDgDimSimpleOneUnitTextImpl*>(layout.get());
  // An EXPECT, because an ASSERT cannot be used in a function that returns a value. It also tells
  // a wrong kind of layout from the "empty override" case, which expects an empty string as its
  // result.
  EXPECT_TRUE(simple);
  return simple ? narrow(simple->valueBlock().getSingleLineText()) : std::string();
}

TEST_F(DimTextDraw, OneValueTexts)
{
  struct Case
  {
    const char* name;
    std::function<void(EDimension&)> edit;
    // Run on the finished dimension, after `edit` has changed the record.
    std::function<void(OdDgDimension&)> options;
    double value, multiplier;
    const char* expected;
  };
  // Captures the bare pointer, which is fine for the string literals used here as they live for
  // the whole program. The text goes to point 1, the one that segment 1 takes its override from.
  const auto setText = [](const char* text) {
    return [text](EDimension& r) { r.point(1).setText(CDGDimensionPoint::kPrimary, OdString(text)); };
  };
  // The shown number is value times multiplier times scale factor: 10 x 3 gives "30.00" and 10 x
  // 2.5 gives "25.00". A multiplier within 1e-10 of zero, on either side, reads as 1. In an
  // override "*" stands for the formatted value, so "dim * text" with 1.3748 gives "dim 1.37
  // text". The prefix code sits in bits 12 to 14 of the template flags and the suffix code starts
  // at bit 16: codes 2 and 1 turn 5 into "R 5.00%%c".
  const Case cases[] = {
    {"value", {}, {}, 10.0, 0.0, "10.00"},
    {"multiplier 1e-10 reads 1", {}, {}, 10.0, 1e-10, "10.00"},
    {"multiplier -1e-10 reads 1", {}, {}, 10.0, -1e-10, "10.00"},
    {"multiplier 3", {}, {}, 10.0, 3.0, "30.00"},
    {"scale factor", [](EDimension& r) { r.setScaleFactor(2.5); }, {}, 10.0, 0.0, "25.00"},
    {"no trailing zeros", [](EDimension& r) { r.setDimFlags(0); }, {}, 10.0, 0.0, "10"},
    {"whole units", [](EDimension& r) { r.fixedPartForChange().accuracy = 0; }, {}, 10.4, 0.0, "10"},
    {"override with the value", setText("dim * text"), {}, 1.3748, 0.0, "dim 1.37 text"},
    {"override alone", setText("abc"), {}, 10.0, 0.0, "abc"},
    {"empty override", setText(""), {}, 10.0, 0.0, ""},
    {"prefix and suffix symbols", [](EDimension& r) { r.setTemplateFlags(r.getTemplateFlags() | 2u << 12 | 1u << 16); },
     {}, 5.0, 0.0, "R 5.00%%c"},
    {"prefix code above 5 reads 0",
     [](EDimension& r) { r.setTemplateFlags((r.getTemplateFlags() & ~(7u << 12)) | 6u << 12); }, {}, 5.0, 0.0,
     "5.00"},
    {"prefix and suffix characters", {},
     [](OdDgDimension& d) {
       OdSmartPtr<OdDgDimOptionPrefixSuffix> o = OdDgDimOptionPrefixSuffix::cast(OdDgDimOption::createObject(8).get());
       // The first character goes in front of the value and the second behind it.
       o->setChar1('<');
       o->setChar2('>');
       d.setOption(o.get());
     },
     5.0, 0.0, "<5.00>"},
    {"units option", {},
     [](OdDgDimension& d) {
       OdSmartPtr<OdDgDimOptionUnits> o = OdDgDimOptionUnits::cast(OdDgDimOption::createObject(9).get());
       OdDgDimUnitDefinition mm;
       // The numerator multiplies the stored value: 0.25 x 1000 reads "250.00". The label is not
       // part of this text.
       mm.numerator = 1000.0;
       mm.label = L"mm";
       o->setMasterUnit(mm);
       o->setSubUnit(mm);
       d.setOption(o.get());
     },
     0.25, 0.0, "250.00"},
    {"metric units group thousands", [](EDimension& r) { r.fixedPartForChange().textFormatFlags |= 1u << 15; }, {},
     12345.0, 0.0, "12 345.00"},
    {"metric units group thousands with commas",
     [](EDimension& r) {
       // Bit 15 turns on grouping, which uses a blank by default; bit 27 of the dimension flags
       // changes the blank to a comma.
       r.fixedPartForChange().textFormatFlags |= 1u << 15;
       r.setDimFlags(r.getDimFlags() | 1u << 27);
     },
     {}, 12345.0, 0.0, "12,345.00"},
    {"English units do not group",
     [](EDimension& r) { r.fixedPartForChange().textFormatFlags |= 1u << 15; },
     [](OdDgDimension& d) {
       OdSmartPtr<OdDgDimOptionUnits> o = OdDgDimOptionUnits::cast(OdDgDimOption::createObject(9).get());
       OdDgDimUnitDefinition foot;
       // System 1 marks the unit as English, and that alone stops the grouping although bit 15 is
       // set as in the cases before.
       foot.system = 1;
       foot.numerator = 1.0;
       // One unit is 0.3048 of the stored one. The case passes 12345 x 0.3048, so dividing by it
       // gives back a whole 12345.00.
       foot.denominator = 0.3048;
       foot.label = L"'";
       o->setMasterUnit(foot);
       o->setSubUnit(foot);
       d.setOption(o.get());
     },
     12345.0 * 0.3048, 0.0, "12345.00"},
    {"alternate format past its threshold", {},
     [](OdDgDimension& d) {
       OdSmartPtr<OdDgDimOptionAltFormat> o = OdDgDimOptionAltFormat::cast(OdDgDimOption::createObject(13).get());
       // Code 129 means one decimal, so the result "5.0" shows that the alternate format was used
       // instead of the two decimals of the record.
       o->setAccuracy(129);
       // The value 5 is greater than 4, so the alternate format applies.
       o->setThreshold(4.0);
       o->setFlag14(true); // greater
       d.setOption(o.get());
     },
     5.0, 0.0, "5.0"},
    {"alternate format below its threshold", {},
     [](OdDgDimension& d) {
       OdSmartPtr<OdDgDimOptionAltFormat> o = OdDgDimOptionAltFormat::cast(OdDgDimOption::createObject(13).get());
       o->setAccuracy(129);
       // The value 5 is not greater than 6, so the two decimals of the record stay.
       o->setThreshold(6.0);
       o->setFlag14(true);
       d.setOption(o.get());
     },
     5.0, 0.0, "5.00"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension(c.edit);
    // Cases without options hold an empty function, and calling that would throw.
    if (c.options)
      c.options(*dim);
    EXPECT_EQ(computedText(*dim, c.value, c.multiplier), c.expected);
  }
}

TEST(DimTextDrawSteps, AlternateFormatComparisons)
{
  struct Case
  {
    // Code 0 asks for greater, 1 for less, 2 for greater or equal and 3 for less or equal; 4
    // applies at neither the limit nor far above it.
    OdUInt32 comparison;
    double value;
    bool applies;
  };
  // Threshold 2 at unit factor 1.5: T = 3.
  const Case cases[] = {{0, 3.5, true}, {0, 3.0, false}, {1, 2.5, true}, {1, 3.0, false}, {2, 3.0, true},
                        {2, 2.9, false}, {3, 3.0, true}, {3, 3.1, false}, {4, 3.0, false}, {4, 100.0, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.comparison << " " << c.value);
    // Every setting differs from what the block starts with, so each check below can tell whether
    // it was copied.
    OdDgDimAltFormatSettings a;
    a.enabled = true;
    a.comparison = c.comparison;
    a.threshold = 2.0;
    a.accuracy = 132;
    a.unitFormat = 2;
    a.keepFractionDenominator = true;
    a.showZeroMaster = true;
    // False here while the block starts with true: the settings replace the block's values and are
    // not merged into them.
    a.showZeroSub = false;
    OdDgDimTextBlock b;
    b.accuracy = 130;
    b.showZeroSub = true;
    // The threshold is multiplied by the unit factor before it is compared, 2 x 1.5 = 3; the value
    // itself is compared as given.
    OdDgDimTextDraw::applyAlternateFormat(b, 1.5, c.value, a);
    EXPECT_EQ(b.accuracy, c.applies ? 132u : 130u);
    EXPECT_EQ(b.unitFormat, c.applies ? 2u : 0u);
    EXPECT_EQ(b.keepFractionDenominator, c.applies);
    EXPECT_EQ(b.showZeroMaster, c.applies);
    EXPECT_EQ(b.showZeroSub, !c.applies);
    // The switch comes before the comparison: even a value that meets it, such as 3.5 with code 0,
    // leaves the block alone.
    a.enabled = false;
    OdDgDimTextBlock untouched;
    OdDgDimTextDraw::applyAlternateFormat(untouched, 1.5, c.value, a);
    EXPECT_EQ(untouched.accuracy, 0u);
  }
}

TEST(DimTextDrawSteps, AngleAccuracyAndUnitFormatCodes)
{
  // Only the low byte counts, so 0x103 reads as 3 and 0xFFFF06 as 6. From 1 to 6 the result is 128
  // plus a bit that moves up by one place each time: 3 gives 128 + 4 = 132. Zero stays 0, and
  // bytes above 6, such as 7 and 255, fall back to 136, the result for 4.
  const std::pair<OdUInt32, OdUInt32> accuracy[] = {{0, 0},     {1, 129},   {2, 130},   {3, 132},   {4, 136},
                                                    {5, 144},   {6, 160},   {7, 136},   {255, 136}, {0x100, 0},
                                                    {0x103, 132}, {0xFFFF06, 160}};
  for (const auto& a : accuracy)
    EXPECT_EQ(odDgDimAngleAccuracyCode(a.first), a.second) << a.first;
  struct Case
  {
    bool f5, f6, f7, a2;
    OdUInt32 code;
  };
  // With f5 set the code is a sum: 1 for f5, 2 for f6, 4 for f7 and 8 for a2, so f5, f6 and a2
  // give 1 + 2 + 8 = 11. If f5 stands alone the code is 0 and not 1. Without f5 only f6 counts:
  // f6, f7 and a2 together give 2, and f7 with a2 gives 0.
  const Case formats[] = {{false, false, false, false, 0}, {false, true, true, true, 2},
                          {false, false, true, true, 0},   {true, false, false, true, 9},
                          {true, true, false, true, 11},   {true, true, false, false, 3},
                          {true, true, true, false, 7},    {true, false, true, false, 5},
                          {true, false, false, false, 0}};
  for (const Case& c : formats)
    EXPECT_EQ(odDgDimUnitFormat(c.f5, c.f6, c.f7, c.a2), c.code) << c.f5 << c.f6 << c.f7 << c.a2;
}

// Computing a layout again, or at another drawing scale, never compounds
// the scale: the layout keeps the dimension's own scale and multiplies the
// drawing's in a local product.
TEST_F(DimTextDraw, ComputingAgainDoesNotCompoundTheScale)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension([](EDimension& r) { r.setScaleFactor(2.0); });
  // A premise of the numbers below: with no model behind the dimension, the texts are 10 times its
  // own scale of 2 times the drawing's scale.
  ASSERT_TRUE(dim->getRootModelId().isNull());
  OdDgDimTextDrawCreator creator;
  OdDgDimTextDrawHolder layout = creator.createTextDraw(*dim, dim->kindRecord(), 1, false, false, false);
  const auto* simple = dynamic_cast<const OdDgDimSimpleOneUnitTextImpl*>(layout.get());
  ASSERT_TRUE(simple);
  TextDraw wd;
  wd.geo.scale = 3.0;
  // The same scale twice, then another one, then the first again. If products were kept, the
  // second text would be 180.00 and not 60.00.
  const double scales[] = {3.0, 3.0, 5.0, 3.0};
  const char* texts[] = {"60.00", "60.00", "100.00", "60.00"};
  for (int i = 0; i < 4; ++i)
  {
    wd.geo.scale = scales[i];
    layout->computeTexts(*dim, &dim->kindRecord(), &wd, 1, 10.0, 0.0);
    EXPECT_EQ(narrow(simple->valueBlock().getSingleLineText()), texts[i]) << i;
    // The stored scale stays at the dimension's own factor, whatever the drawing's scale was.
    EXPECT_DOUBLE_EQ(simple->scale(), 2.0);
    // Characters are one unit wide, so the right edge equals the length of the string: 5 for
    // "60.00" and 6 for "100.00". A box kept from the computation before would push it further
    // out.
    EXPECT_NEAR(simple->getRightEdge(false), std::strlen(texts[i]), kTol) << "boxes start afresh";
  }
  // Without the record the drawing's scale is not asked.
  layout->computeTexts(*dim, nullptr, &wd, 1, 10.0, 0.0);
  EXPECT_EQ(narrow(simple->valueBlock().getSingleLineText()), "20.00");
}

// The drawing caches one layout per segment and drawing scale and draws it
// again without computing; another scale gets a layout of its own, and a
// record change drops them.
TEST_F(DimTextDraw, DrawingReusesTheLayoutOfItsScale)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension();
  TextDraw first;
  // The dimension measures 10, so this scale must show as 20.00.
  first.geo.scale = 2.0;
  dim->worldDraw(&first);
  ASSERT_EQ(first.geo.texts.size(), 1u);
  EXPECT_EQ(first.geo.texts[0], "20.00");
  ASSERT_EQ(dim->cachedTextLayoutCount(), 1u);
  // Holding the layout also keeps its address in use, so an equal pointer later on really means
  // the same layout and not a new one at the same place.
  const OdDgDimTextDrawHolder cached = dim->getTextLayout(1, 2.0);
  ASSERT_FALSE(cached.isNull());
  TextDraw again;
  again.geo.scale = 2.0;
  dim->worldDraw(&again);
  EXPECT_EQ(again.geo.texts, first.geo.texts);
  EXPECT_EQ(dim->getTextLayout(1, 2.0).get(), cached.get()) << "reused";
  TextDraw other;
  other.geo.scale = 4.0;
  dim->worldDraw(&other);
  ASSERT_EQ(other.geo.texts.size(), 1u);
  EXPECT_EQ(other.geo.texts[0], "40.00");
  EXPECT_NE(dim->getTextLayout(1, 4.0).get(), cached.get());
  // Empties the cache only; the layout held in `cached` lives until the end of the test.
  dim->recordChanged();
  EXPECT_EQ(dim->cachedTextLayoutCount(), 0u);
}

// --- Shared steps ------------------------------------------------------------

// A layout whose text rotation the test chooses.
class TurnedLayout : public OdDgDimSimpleOneUnitTextImpl
{
public:
  // The rotation is read when the text is placed or drawn, so turning needs no new computation of
  // the texts.
  void turnBy(double angle) { m_textRotation = angle; }
};

TEST_F(DimTextDraw, RotatedPlacementTurnsAboutTheBoxCentre)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension();
  TurnedLayout layout;
  // A layout made by hand gets setupTexts before computeTexts. Those from OdDgDimTextDrawCreator
  // go straight to computeTexts.
  layout.setupTexts(*dim, dim->kindRecord());
  layout.computeTexts(*dim, &dim->kindRecord(), nullptr, 1, 10.0, 0.0); // box (0, 0) to (5, 1)
  struct Case
  {
    double angle;
    // The box centre lies (2.5, 0.5) from the origin. Turned by a quarter that offset becomes
    // (-0.5, 2.5), so the origin has to be (3.5 + 0.5, 2.5 - 2.5) = (4, 0). Turned by a half it
    // becomes (-2.5, -0.5), which gives (6, 3).
    OdGePoint3d origin;
    OdGeVector3d direction;
  };
  // The box centre (3.5, 2.5) stays where it was.
  const Case cases[] = {{0.0, OdGePoint3d(1, 2, 0), OdGeVector3d::kXAxis},
                        {kHalfPiForTests, OdGePoint3d(4, 0, 0), OdGeVector3d::kYAxis},
                        {2 * kHalfPiForTests, OdGePoint3d(6, 3, 0), -OdGeVector3d::kXAxis}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.angle);
    layout.turnBy(c.angle);
    // Origin and direction are changed in place, so both start afresh for each angle.
    OdGePoint3d P(1, 2, 0);
    OdGeVector3d X = OdGeVector3d::kXAxis;
    layout.rotatePlacement(P, X, OdGeVector3d::kZAxis);
    EXPECT_TRUE(P.isEqualTo(c.origin)) << P.x << " " << P.y;
    EXPECT_TRUE(X.isEqualTo(c.direction));
  }
  // Drawn turned: the text runs up from (4, 0).
  layout.turnBy(kHalfPiForTests);
  TextDraw wd;
  // The direction is two units long and the text still starts at (4, 0): its length does not
  // stretch the offset to the box centre.
  layout.draw(*dim, &wd, OdGePoint3d(1, 2, 0), OdGeVector3d(2, 0, 0), OdGeVector3d::kZAxis);
  ASSERT_EQ(wd.of("text").size(), 1u);
  EXPECT_TRUE(wd.of("text")[0]->points[0].isEqualTo(OdGePoint3d(4, 0, 0)));
}

// Every text of a dimension takes the last rotation its segment linkages
// give; a linkage that gives none leaves the rotation.
TEST_F(DimTextDraw, TextRotationComesFromTheLastSegmentLinkageThatGivesOne)
{
  struct Case
  {
    const char* name;
    // Added to the dimension in this order, which is the order that decides which one is the last.
    std::vector<std::pair<bool, double>> linkages; // rotation given, rotation
    double expected;
  };
  const Case cases[] = {
    {"none", {}, 0.0},
    {"one", {{true, 0.5}}, 0.5},
    {"the last one", {{true, 0.5}, {true, 1.25}}, 1.25},
    {"a later one without a rotation", {{true, 0.5}, {false, 0.0}}, 0.5},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension();
    for (const auto& l : c.linkages)
    {
      // Sub-type 1, a word, a kept 32-bit word, the flag word (bit 0: a
      // rotation follows) and the rotation.
      std::vector<OdUInt8> data = {1, 0, 0, 0, 0, 0, 0, 0, l.first ? OdUInt8(1) : OdUInt8(0), 0, 0, 0};
      // Without a rotation the data ends after the flag word, at 12 bytes instead of 20.
      if (l.first)
      {
        // The number is copied as it lies in memory, which suits a little-endian machine, just as
        // the words before it are spelt low byte first.
        OdUInt8 bytes[8];
        std::memcpy(bytes, &l.second, 8);
        data.insert(data.end(), bytes, bytes + 8);
      }
      // An ASSERT, because a linkage that was refused would otherwise look like one that gives no
      // rotation.
      ASSERT_EQ(dim->addRawLinkage(0x56DE, data.data(), data.size()), eOk);
    }
    OdDgDimTextDrawCreator creator;
    // The rotation is known as soon as the layout is made; no text has to be computed for it.
    OdDgDimTextDrawHolder layout = creator.createTextDraw(*dim, dim->kindRecord(), 1, false, false, false);
    EXPECT_DOUBLE_EQ(layout->textRotation(), c.expected);
  }
}

// A label line's length shows its number alone and undecorated.
TEST_F(DimTextDraw, ALabelLineLengthHasNoAffixesOrDecorations)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension([](EDimension& r) {
    // Asks for the "R " prefix, the diameter suffix and the arc-length symbol, and the next line
    // for a box, so that a label line has something of each sort to leave out.
    r.setTemplateFlags(r.getTemplateFlags() | 2u << 12 | 1u << 16 | 1u << 19);
    r.setDimFlags(r.getDimFlags() | 1u << 1);
  });
  // The first pass is the counterpart: the same record, not used for a label line, shows all that
  // the second pass must lack.
  for (bool labelLine : {false, true})
  {
    SCOPED_TRACE(labelLine);
    OdDgDimTextDrawCreator creator;
    OdDgDimTextDrawHolder layout = creator.createTextDraw(*dim, dim->kindRecord(), 0, false, labelLine, false);
    layout->computeTexts(*dim, &dim->kindRecord(), nullptr, 1, 10.0, 0.0);
    EXPECT_EQ(layout->decorationsEnabled(), !labelLine);
    TextDraw wd;
    layout->draw(*dim, &wd, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis);
    ASSERT_EQ(wd.geo.texts.size(), 1u);
    // The diameter suffix is a blank in the string with its symbol drawn
    // over it: the slash is the second polyline beside the frame's.
    EXPECT_EQ(wd.geo.texts[0], labelLine ? "10.00" : "R 10.00 ");
    EXPECT_EQ(wd.of("polyline").size(), labelLine ? 0u : 2u);
    // The single arc is the arc-length symbol's.
    EXPECT_EQ(wd.geo.arcs.size(), labelLine ? 0u : 1u);
  }
}

TEST_F(DimTextDraw, DecorationsFrameTheText)
{
  struct Case
  {
    const char* name;
    OdUInt32 flags;    // box 1 << 1, capsule 1 << 2
    bool arcSymbol;    // template bit 19
    bool disabled;
    // Polylines and arcs expected: a box is one closed polyline, a capsule two straight sides and
    // two arcs for its ends.
    int lines, arcs;
  };
  const Case cases[] = {
    {"none", 0, false, false, 0, 0},
    {"box", 1u << 1, false, false, 1, 0},
    {"capsule", 1u << 2, false, false, 2, 2},
    {"box and capsule: the box", (1u << 1) | (1u << 2), false, false, 1, 0},
    {"arc-length symbol", 0, true, false, 0, 1},
    {"disabled", (1u << 1) | (1u << 2), true, true, 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> dim = makeDimension([&](EDimension& r) {
      r.setDimFlags(r.getDimFlags() | c.flags);
      if (c.arcSymbol)
        r.setTemplateFlags(r.getTemplateFlags() | 1u << 19);
    });
    OdDgDimSimpleOneUnitTextImpl layout;
    layout.setupTexts(*dim, dim->kindRecord());
    // Comes after setupTexts and before the drawing, and it switches off the frame and the
    // arc-length symbol alike.
    if (c.disabled)
      layout.disableDecorations();
    layout.computeTexts(*dim, &dim->kindRecord(), nullptr, 1, 10.0, 0.0); // box (0, 0) to (5, 1)
    TextDraw wd;
    layout.draw(*dim, &wd, OdGePoint3d(1, 1, 0), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis);
    // The text itself is drawn in every case, also with the decorations disabled.
    EXPECT_EQ(wd.geo.texts.size(), 1u);
    EXPECT_EQ(static_cast<int>(wd.of("polyline").size()), c.lines);
    EXPECT_EQ(static_cast<int>(wd.geo.arcs.size()), c.arcs);
    if (c.flags == (1u << 1) && !c.disabled)
    {
      // Half a text width (0.5) around the box (0, 0)-(5, 1), at (1, 1).
      const auto& box = wd.of("polyline")[0]->points;
      // Four corners and the first one again, which closes the frame.
      ASSERT_EQ(box.size(), 5u);
      // The origin (1, 1) less the margin of 0.5 is (0.5, 0.5); the opposite corner is (1 + 5 +
      // 0.5, 1 + 1 + 0.5) = (6.5, 2.5).
      EXPECT_TRUE(box[0].isEqualTo(OdGePoint3d(0.5, 0.5, 0)));
      EXPECT_TRUE(box[2].isEqualTo(OdGePoint3d(6.5, 2.5, 0)));
      EXPECT_TRUE(box[4].isEqualTo(box[0]));
    }
    if (c.arcSymbol && !c.disabled)
    {
      // Over the middle of the text, 0.2375 of the width above its top.
      EXPECT_TRUE(wd.geo.arcs[0].center().isEqualTo(OdGePoint3d(3.5, 2.2375, 0)));
      // Radii for a text 1 by 1. The symbol is flatter than half a circle.
      EXPECT_NEAR(wd.geo.arcs[0].majorRadius(), 0.75, kTol);
      EXPECT_NEAR(wd.geo.arcs[0].minorRadius(), 0.3, kTol);
    }
  }
}

// The capsule's ends bulge by the text width's share of the box top when
// the text is at least as high as wide, else they are half circles; a box
// whose top lies on the base line has no such share and draws finite
// half circles too.
TEST_F(DimTextDraw, CapsuleEnds)
{
  struct Case
  {
    double height, width;
  };
  const Case cases[] = {{2.0, 1.0}, {0.5, 1.0}, {1.0, 1.0}, {0.0, 0.0}, {0.0, -1.0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.height << " " << c.width);
    OdSmartPtr<OdDgDimension> d = makeDimension([&](EDimension& r) {
      r.setDimFlags(r.getDimFlags() | 1u << 2);
      // Written straight into the fixed part, so that zero and negative sizes reach the layout as
      // well.
      r.fixedPartForChange().textHeight = c.height;
      r.fixedPartForChange().textWidth = c.width;
    });
    OdDgDimSimpleOneUnitTextImpl layout;
    layout.setupTexts(*d, d->kindRecord());
    layout.computeTexts(*d, &d->kindRecord(), nullptr, 1, 10.0, 0.0);
    TextDraw wd;
    layout.draw(*d, &wd, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis);
    // The expected radii come from the box the layout reports, so they follow the text size of
    // each case.
    const OdGeExtents3d E = layout.getExtents();
    const double top = E.maxPoint().y;
    // Half the box height plus half a text width, the same margin as around a box. For a box from
    // 0 to 2 and a width of 1 it is (2 + 1) / 2 = 1.5.
    const double R = (top - E.minPoint().y + c.width) / 2;
    // For that box the bulge is 1 x 1.5 / 2 = 0.75. The check of the top keeps the division away
    // from zero; without the share the bulge equals R, and the end is a half circle.
    const double bulge = (c.height >= c.width && std::fabs(top) > 1e-10) ? c.width * R / top : R;
    // The two sides are drawn even when the ends are left out.
    ASSERT_EQ(wd.of("polyline").size(), 2u);
    for (const auto* l : wd.of("polyline"))
      for (const OdGePoint3d& q : l->points)
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
    // Arcs are expected only when both radii are above zero; a width of 0 or -1 on a flat box
    // leaves none.
    EXPECT_EQ(wd.geo.arcs.size(), R > 0.0 && bulge > 0.0 ? 2u : 0u);
    for (const OdGeEllipArc3d& a : wd.geo.arcs)
    {
      EXPECT_NEAR(a.majorRadius(), R, kTol);
      EXPECT_NEAR(a.minorRadius(), bulge, kTol);
    }
  }
}

// The text's colour and weight are set while it draws and given back
// afterwards; the fill type is never-filled meanwhile.
TEST_F(DimTextDraw, TraitsAreRestoredAfterTheText)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension([](EDimension& r) {
    EDimensionFixedPart& f = r.fixedPartForChange();
    // With both low bits set the record gives the text a colour and a weight of its own; the
    // values below differ from the 9 and 1 the drawing starts with.
    f.textFlags = 3;
    f.textColor = 4;
    f.textWeight = 6;
    // Adds a box, so the traits have to come back after the decorations too and not only after the
    // string.
    r.setDimFlags(r.getDimFlags() | 1u << 1);
  });
  OdDgDimSimpleOneUnitTextImpl layout;
  layout.setupTexts(*dim, dim->kindRecord());
  layout.computeTexts(*dim, &dim->kindRecord(), nullptr, 1, 10.0, 0.0);
  TextDraw wd;
  // Differs from the never-filled type used during the drawing, so a missing restore would show.
  wd.traits.setFillType(kOdGiFillAlways);
  const OdCmEntityColor before = wd.traits.trueColor();
  layout.draw(*dim, &wd, OdGePoint3d(), OdGeVector3d(), OdGeVector3d::kZAxis);
  EXPECT_EQ(wd.traits.trueColor().color(), before.color());
  EXPECT_EQ(wd.traits.lineWeight(), 1);
  EXPECT_EQ(wd.traits.fillType(), kOdGiFillAlways);
  // A zero direction draws along the x axis.
  ASSERT_EQ(wd.of("text").size(), 1u);
}

// Outside a DGN drawing nothing resolves the text's symbology: whatever the
// attributes give, the colour, weight and line type stay as they are and
// only the fill type is set (and given back).
TEST_F(DimTextDraw, OutsideADgnDrawingTheTextKeepsTheTraitsInForce)
{
  // All four combinations of the two bits, each of which has to leave the drawing's colour and
  // weight alone.
  for (OdUInt16 textFlags : {OdUInt16(0), OdUInt16(1), OdUInt16(2), OdUInt16(3)})
  {
    SCOPED_TRACE(textFlags);
    OdSmartPtr<OdDgDimension> dim = makeDimension([&](EDimension& r) {
      EDimensionFixedPart& f = r.fixedPartForChange();
      f.textFlags = textFlags;
      f.textColor = 4;
      f.textWeight = 6;
    });
    OdDgDimSimpleOneUnitTextImpl layout;
    layout.setupTexts(*dim, dim->kindRecord());
    layout.computeTexts(*dim, &dim->kindRecord(), nullptr, 1, 10.0, 0.0);
    TextDraw wd;
    const OdUInt32 before = wd.traits.trueColor().color();
    const OdDbStub* lineType = wd.traits.lineType();
    // The state belongs to the caller and not to the layout. It notes which traits beginDraw
    // changed, and endDraw gives back just those.
    OdDgDimTextDrawState state;
    layout.beginDraw(*dim, &wd, state);
    EXPECT_EQ(wd.traits.trueColor().color(), before);
    EXPECT_EQ(wd.traits.lineWeight(), 1);
    EXPECT_EQ(wd.traits.lineType(), lineType);
    EXPECT_EQ(wd.traits.fillType(), kOdGiFillNever);
    // What was not changed must not be marked either, or endDraw would write traits that nobody
    // had touched.
    EXPECT_FALSE(state.restoreColor || state.restoreLineWeight || state.restoreLineType);
    EXPECT_TRUE(state.restoreFillType);
    layout.endDraw(&wd, state);
    // Giving the fill type back also clears its mark, so the state describes nothing pending any
    // more.
    EXPECT_FALSE(state.restoreFillType);
    EXPECT_EQ(wd.traits.trueColor().color(), before);
    EXPECT_EQ(wd.traits.lineWeight(), 1);
  }
}

// A drawing keeps its state with the call: one cached layout drawn by
// several threads at once gives each drawing its text and its traits back,
// and the holders the threads copy and release keep the count right.
TEST_F(DimTextDraw, OneLayoutDrawsOnSeveralThreadsAtOnce)
{
  OdSmartPtr<OdDgDimension> dim = makeDimension([](EDimension& r) {
    EDimensionFixedPart& f = r.fixedPartForChange();
    f.textFlags = 3;
    f.textColor = 4;
    f.textWeight = 6;
    r.setDimFlags(r.getDimFlags() | 1u << 2);
  });
  OdDgDimTextDrawCreator creator;
  const OdDgDimTextDrawHolder layout = creator.createTextDraw(*dim, dim->kindRecord(), 1, false, false, false);
  // Computed once before the threads start; from then on they only draw the finished layout.
  layout->computeTexts(*dim, &dim->kindRecord(), nullptr, 1, 10.0, 0.0);
  // One slot for each thread, sized before any of them starts, so the threads write to separate
  // elements and need no lock.
  std::vector<int> good(4, 0);
  std::vector<std::thread> threads;
  // The thread number is captured by value because the loop variable moves on while the threads
  // run; everything else is captured by reference and outlives them.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t]() {
      for (int i = 0; i < 200; ++i)
      {
        // Each drawing has traits of its own; only the dimension and the layout are shared.
        TextDraw wd;
        const OdUInt32 before = wd.traits.trueColor().color();
        // Raises and lowers the shared use count in every round, 800 times over all threads, so a
        // lost update would show in the final count.
        const OdDgDimTextDrawHolder copy(layout);
        copy->draw(*dim, &wd, OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis);
        // Adds 1 for a drawing that is right in every point. The two arcs are the ends of the
        // capsule.
        good[t] += wd.geo.texts == std::vector<std::string>{"10.00"} && wd.geo.arcs.size() == 2 &&
                   wd.traits.trueColor().color() == before && wd.traits.lineWeight() == 1;
      }
    });
  // The results are read only after every thread has ended.
  for (std::thread& t : threads)
    t.join();
  for (int n : good)
    EXPECT_EQ(n, 200);
  // All the copies are gone and only the test's own holder is left.
  EXPECT_EQ(layout.useCount(), 1u);
}

// --- The real drawings ----------------------------------------------------------

// The texts each file's dimensions draw, and how many of their points
// override the text with "*" alone, by file name.
std::map<std::string, std::multiset<std::string>> corpusTexts(const std::set<std::string>& names,
                                                              std::map<std::string, int>& starOverrides)
{
  // Only files that are found get an entry, and the texts are kept as multisets because the tests
  // count repeats.
  std::map<std::string, std::multiset<std::string>> out;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    // The part after the last slash. Without a slash rfind gives npos, which plus one is 0, and
    // the whole path is taken.
    const std::string name = path.substr(path.rfind('/') + 1);
    if (!names.count(name))
      return;
    // Local to the callback, so the elements are released before the walk goes on to the next
    // drawing. While held they keep their cached layouts.
    std::vector<OdDgElementPtr> dims;
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      const OdDgDimension* dim = e.isNull() ? nullptr : dynamic_cast<const OdDgDimension*>(e.get());
      // Skips other elements and dimensions without a fixed part.
      if (!dim || !dim->holdsFixedPart())
        return;
      dims.push_back(e);
      for (OdUInt32 i = 0; i < dim->getPointsCount(); ++i)
      {
        const OdDgDimPoint p = dim->getPoint(i);
        // Adds 1 for each point whose text is given and is exactly "*"; a longer text that
        // contains a star does not count.
        starOverrides[name] += p.getPrimaryTextFlag() && p.getPrimaryText() == OdString(L"*");
      }
    });
    // The value texts as the layouts hold them, before the string drawer
    // puts symbols over blanks and stacks the fractions.
    for (const OdDgElementPtr& e : dims)
    {
      // The drawing's scale stays at 1.0, the same scale that the layouts are looked up with
      // below.
      TextDraw wd;
      e->worldDraw(&wd);
      const OdDgDimension* dim = static_cast<const OdDgDimension*>(e.get());
      // Runs up to and including the number of points. Keys without a layout give an empty holder,
      // which the cast below turns into null and skips.
      for (OdUInt32 key = 0; key <= dim->getPointsCount(); ++key)
      {
        const OdDgDimTextDrawHolder layout = dim->getTextLayout(key, 1.0);
        if (const auto* one = dynamic_cast<const OdDgDimSimpleOneUnitTextImpl*>(layout.get()))
          out[name].insert(narrow(one->valueBlock().getSingleLineText()));
      }
    }
  });
  return out;
}

TEST(DimTextDrawFiles, RealDimensionsShowTheirValuesInMasterUnits)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  // These tests have no fixture, so the scope is made here, before any drawing is opened.
  OdDgModuleScope module;
  std::map<std::string, int> stars;
  const std::map<std::string, std::multiset<std::string>> texts =
    corpusTexts({"2dMetricGeneral.dgn", "dim_cust_text.dgn", "AnnotationAttachment_Section_Plan_Elevantion.dgn",
                 "problem_dims.dgn"},
                stars);
  for (const auto& kv : texts)
  {
    std::printf("%s:", kv.first.c_str());
    for (const std::string& t : kv.second)
      std::printf(" [%s]", t.c_str());
    std::printf("\n");
  }
  // A file that is absent gives an empty set, so the counts below fail with a message instead of
  // reading past the end of the map.
  const auto of = [&](const char* name) {
    const auto it = texts.find(name);
    return it == texts.end() ? std::multiset<std::string>() : it->second;
  };
  // Millimetres at accuracy 0; the radius and diameter kinds put their
  // symbols in front: the diameter, across the circle and from the side.
  // The two label lines show their length of 100 too.
  const std::multiset<std::string> metric = of("2dMetricGeneral.dgn");
  const std::pair<const char*, std::size_t> expected[] = {{"100", 12}, {"200", 6}, {"300", 4},     {"R 100", 4},
                                                          {"R 141", 4}, {"%%c200", 8}, {"%%c283", 8}};
  // Checks the listed texts only; the drawing may show others besides them.
  for (const auto& e : expected)
    EXPECT_EQ(metric.count(e.first), e.second) << e.first;
  EXPECT_EQ(metric.count("100000"), 0u) << "storage units";
  // Compares the whole set, so this must be the only one-value text in that drawing.
  EXPECT_EQ(of("dim_cust_text.dgn"), std::multiset<std::string>{"dim 1.3748 text"});
  const std::multiset<std::string> annotation = of("AnnotationAttachment_Section_Plan_Elevantion.dgn");
  EXPECT_EQ(annotation.count("14000mm"), 1u);
  // Overrides of "*" alone show the value alone.
  const std::multiset<std::string> problem = of("problem_dims.dgn");
  EXPECT_EQ(stars["problem_dims.dgn"], 72);
  // Two more texts than star overrides, so not every text here comes from a "*".
  EXPECT_EQ(problem.size(), 74u);
  for (const std::string& t : problem)
  {
    // A star left in the text would mean that it was not replaced by the value.
    EXPECT_EQ(t.find('*'), std::string::npos) << t;
    EXPECT_FALSE(t.empty());
  }
}

// Drawing problem_dims.dgn again reuses the layouts its first drawing
// cached: no layout is made or computed again.
TEST(DimTextDrawFiles, SecondDrawingReusesTheCachedLayouts)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  // Whether the drawing exists is known only after the walk, so the test can be skipped only at
  // its end.
  bool found = false;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    if (path.substr(path.rfind('/') + 1) != "problem_dims.dgn")
      return;
    found = true;
    // The same elements are held through both drawings, as the cache belongs to the dimension
    // object.
    std::vector<OdDgElementPtr> dims;
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      const OdDgDimension* dim = e.isNull() ? nullptr : dynamic_cast<const OdDgDimension*>(e.get());
      if (dim && dim->holdsFixedPart())
        dims.push_back(e);
    });
    // Draws every dimension at scale 1.0 and returns the seconds it took. The times are only
    // printed, so a slow machine cannot fail the test.
    const auto drawAll = [&]() {
      const auto t0 = std::chrono::steady_clock::now();
      for (const OdDgElementPtr& e : dims)
      {
        TextDraw wd;
        e->worldDraw(&wd);
      }
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    // Collects bare pointers in a fixed order, by element and then by segment. The caches keep the
    // layouts alive, and two lists can be compared entry by entry.
    const auto layouts = [&]() {
      std::vector<const OdDgDimTextDraw*> out;
      for (const OdDgElementPtr& e : dims)
      {
        const OdDgDimension* dim = static_cast<const OdDgDimension*>(e.get());
        for (OdUInt32 s = 0; s < dim->getPointsCount(); ++s)
          if (const OdDgDimTextDraw* l = dim->getTextLayout(s, 1.0).get())
            out.push_back(l);
      }
      return out;
    };
    const double first = drawAll();
    // Taken between the two drawings, so the comparison below shows whether the second one
    // replaced any layout.
    const std::vector<const OdDgDimTextDraw*> cached = layouts();
    const double second = drawAll();
    std::printf("problem_dims.dgn: %zu dimensions, %zu cached layouts; first drawing %.4f s, second %.4f s\n",
                dims.size(), cached.size(), first, second);
    // One for each of the 74 linear dimensions and one note layout for each
    // of the 240 notes.
    EXPECT_EQ(cached.size(), 314u);
    EXPECT_EQ(layouts(), cached) << "the second drawing made no layout";
  });
  if (!found)
    GTEST_SKIP() << "problem_dims.dgn is not in the test data";
}

} // namespace
