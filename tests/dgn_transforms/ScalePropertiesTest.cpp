// Scaling an element's unit-dependent values after its geometry was scaled:
// hatch pattern lengths, thickness, units factor, and line-style widths
// where those are in model units.
#include "../dgn_testkit/LevelDatabaseFixture.h"

#include "linkages/DgHatchPatternKinds.h"
#include "elements/DgHatchPatterns.h"
#include "geometry/DgLinearElements.h"
#include "linestyles/DgTableRecordClasses.h"
#include "OdGiDgLinetypeModifiers.h"
#include "levels/DgLevelClasses.h"

using namespace levelfixture;

namespace
{
// Builds elements with known lengths, scales them through scaleProperties and compares with values
// read before. The fixture supplies the two inputs the width rules depend on: a line style of a
// chosen units type stored in the database, and modifiers with a known width mode and true-width
// flag. Tests refer to a style by its entry id, so addStyle has to run before an element can use
// it.
class ScaleProperties : public DatabaseTest
{
protected:
  OdDgLineStyleTableRecordPtr addStyle(const char* name, OdUInt32 unitsType)
  {
    OdDgLineStyleTablePtr table = db->getLineStyleTable(kDgOpenForWrite);
    OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::createObject();
    style->setName(OdString(name));
    style->setUnitsType(unitsType);
    // The record joins the database before the style table, and callers ask for its entry id only
    // after both steps.
    db->addElement(style.get(), 0);
    EXPECT_EQ(table->add(style.get()), eOk);
    return style;
  }
  static OdGiDgLinetypeModifiers widths(OdGiDgLinetypeModifiers::WidthMode mode, bool trueWidth)
  {
    OdGiDgLinetypeModifiers m;
    m.setWidthFlag(true);
    m.setWidthMode(mode);
    // Start and end differ, so a factor applied to the wrong one of the two shows up in the
    // comparison.
    m.setStartWidth(1.0);
    m.setEndWidth(3.0);
    m.setTrueWidthFlag(trueWidth);
    return m;
  }
};
} // namespace

TEST_F(ScaleProperties, WidthsFollowOnlyWhenInModelUnits)
{
  const OdDgLineStyleTableRecordPtr model = addStyle("Model", 1);
  const OdDgLineStyleTableRecordPtr master = addStyle("Master", 0);
  struct Case
  {
    const char* what;
    OdGiDgLinetypeModifiers::WidthMode mode;
    bool trueWidth;
    OdInt32 style;
    // Factors apply to the widths read back from the element before scaling, not to the 1 and 3
    // that were set; 1.0 means the width must stay.
    double startFactor, endFactor;
  };
  const OdInt32 code = 3;
  // The scale is 2, so a width that follows has factor 2.0. Either the true-width flag or a style
  // of units type 1 is enough to make widths follow, and a constant width moves its start only.
  const Case cases[] = {
    {"true width, tapered", OdGiDgLinetypeModifiers::kLsWidthTapered, true, code, 2.0, 2.0},
    {"true width, constant: the end width stays", OdGiDgLinetypeModifiers::kLsWidthConstant, true, code, 2.0, 1.0},
    {"no true width, line code", OdGiDgLinetypeModifiers::kLsWidthTapered, false, code, 1.0, 1.0},
    {"style in units of type 1", OdGiDgLinetypeModifiers::kLsWidthTapered, false,
     static_cast<OdInt32>(model->getEntryId()), 2.0, 2.0},
    {"style in other units", OdGiDgLinetypeModifiers::kLsWidthTapered, false,
     static_cast<OdInt32>(master->getEntryId()), 1.0, 1.0},
    {"no width mode", OdGiDgLinetypeModifiers::kLsNoWidth, true, code, 1.0, 1.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgLineString3d> line = add<OdDgLineString3d>();
    line->addVertex(OdGePoint3d(0, 0, 0));
    line->addVertex(OdGePoint3d(1, 0, 0));
    ASSERT_EQ(line->setLineStyleEntryId(c.style), eOk);
    line->setLineStyleModifiers(widths(c.mode, c.trueWidth));
    // What the linkage keeps of the widths for the mode.
    const OdGiDgLinetypeModifiers before = line->getLineStyleModifiers();
    line->scaleProperties(2.0);
    const OdGiDgLinetypeModifiers m = line->getLineStyleModifiers();
    // Scaling changes lengths only: the mode and the true-width flag must come out as they went
    // in.
    EXPECT_EQ(m.getWidthMode(), c.mode);
    EXPECT_DOUBLE_EQ(m.getStartWidth(), before.getStartWidth() * c.startFactor);
    EXPECT_DOUBLE_EQ(m.getEndWidth(), before.getEndWidth() * c.endFactor);
    EXPECT_EQ(m.getTrueWidthFlag(), before.getTrueWidthFlag());
  }
}

TEST_F(ScaleProperties, ByLevelStylesAskTheLevelsStyle)
{
  const OdDgLineStyleTableRecordPtr model = addStyle("Model", 1);
  OdDgLevelTableRecordPtr level = addLevel("Walls");
  // The level's style has units type 1, so a true answer further down can only come through the
  // level, as the line itself never names that style.
  level->setElementLineStyleEntryId(model->getEntryId());
  OdSmartPtr<OdDgLineString3d> line = add<OdDgLineString3d>();
  ASSERT_EQ(line->setLevelEntryId(level->getEntryId()), eOk);
  // With this id the line defers to its level and reports the units type of the level's style.
  ASSERT_EQ(line->setLineStyleEntryId(0x7FFFFFFF), eOk);
  EXPECT_TRUE(line->lineStyleUsesUnitsType1());
  // The line is still on the same level, yet this neighbouring id must not consult it, so the
  // answer turns false.
  ASSERT_EQ(line->setLineStyleEntryId(0x7FFFFFFE), eOk);
  EXPECT_FALSE(line->lineStyleUsesUnitsType1());
  // A number no style has is not the table's stand-in "Solid".
  ASSERT_EQ(line->setLineStyleEntryId(5000), eOk);
  EXPECT_FALSE(line->lineStyleUsesUnitsType1());
  // A fresh line with neither level nor style set here must answer false as well.
  EXPECT_FALSE(make<OdDgLineString3d>()->lineStyleUsesUnitsType1());
}

TEST_F(ScaleProperties, PatternsThicknessAndUnitsFactorScale)
{
  OdSmartPtr<OdDgShape3d> shape = add<OdDgShape3d>();
  EXPECT_FALSE(shape->arePatternsChanged());
  shape->scaleProperties(3.0);
  EXPECT_TRUE(shape->arePatternsChanged()) << "marked changed even without a pattern";

  OdDgHatchPatternEntry entry;
  entry.type = OdDgHatchPatternEntry::kCross;
  OdSmartPtr<OdDgHatchPattern> pattern = createHatchPattern(OdDgHatchPattern::kCrossPattern);
  odDgPatternValues(pattern.get())->setSpacing(2.0);
  entry.pattern = pattern;
  shape->addHatchPattern(entry);
  shape->setThickness(4.0, false);
  shape->setUnitsFactor(0.5);
  // The first scaling raised the flag. It has to be down again here, or the check after the second
  // scaling would prove nothing.
  ASSERT_FALSE(shape->arePatternsChanged());
  // By 2, the spacing goes from 2 to 4, the thickness from 4 to 8 and the units factor from 0.5 to
  // 1.
  shape->scaleProperties(2.0);
  const OdDgHatchPatternValues* v =
      odDgPatternValues(OdDgHatchPattern::cast(shape->getHatchPatternAt(0)->pattern.get()).get());
  ASSERT_TRUE(v);
  EXPECT_DOUBLE_EQ(v->getSpacing(), 4.0);
  EXPECT_TRUE(shape->arePatternsChanged());
  EXPECT_DOUBLE_EQ(shape->getThickness(), 8.0);
  EXPECT_DOUBLE_EQ(shape->getUnitsFactor(), 1.0);
}
