// What an element keeps beside its record: the line-style modifiers read
// from their linkage, the symbology it takes from another element, and
// the plain values callers leave with it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "OdError.h"

namespace
{
constexpr OdUInt16 kModification = 0x79F9;

class ElementKeptState : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

OdGiDgLinetypeModifiers constantWidth(double width, bool trueWidth)
{
  OdGiDgLinetypeModifiers m;
  m.setWidthFlag(true);
  m.setWidthMode(OdGiDgLinetypeModifiers::kLsWidthConstant);
  m.setStartWidth(width);
  m.setTrueWidthFlag(trueWidth);
  return m;
}

OdGiDgLinetypeModifiers dashed(double dash)
{
  OdGiDgLinetypeModifiers m;
  m.setDashScaleFlag(true);
  m.setDashScale(dash);
  return m;
}
} // namespace

// A linkage made by setLineStyleModification reads back through the kept
// modifiers, scale, target and lines; plain modifiers with a scale of 1
// make none.
TEST_F(ElementKeptState, LineStyleModificationsReadBackFromTheirLinkage)
{
  struct Case
  {
    const char* name;
    OdGiDgLinetypeModifiers modifiers;
    OdInt32 entryId;
    std::vector<OdUInt32> lines;
    double scale;
    bool linkage;       // a linkage is added
    double keptScale;   // the scale kept afterwards
    OdInt32 option;     // the target read back
    std::size_t lineCount;
  };
  const std::vector<Case> cases = {
      {"plain, scale 1", OdGiDgLinetypeModifiers(), 0, {}, 1.0, false, 1.0, 0, 0},
      {"plain, scale within 1e-10 of 1", OdGiDgLinetypeModifiers(), 0, {}, 1.0 + 1e-12, false, 1.0, 0, 0},
      {"plain, scale 2.5", OdGiDgLinetypeModifiers(), 0, {}, 2.5, true, 2.5, 0, 0},
      {"width, scale 1", constantWidth(0.75, true), 0, {}, 1.0, true, 1.0, 0, 0},
      {"dash scale, scale 0 keeps none", dashed(3.0), 0, {}, 0.0, true, 1.0, 0, 0},
      {"target wins over lines", dashed(2.0), 2, {0, 1}, 1.0, true, 1.0, 2, 0},
      {"lines without a target", dashed(2.0), 0, {0, 3}, 4.0, true, 4.0, 0, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
    line->setLineStyleModification(c.modifiers, c.entryId, c.lines, c.scale);
    EXPECT_EQ(line->linkages().count(kModification), c.linkage ? 1u : 0u);
    EXPECT_DOUBLE_EQ(line->getLineStyleScale(), c.keptScale);
    const OdGiDgLinetypeModifiers kept = line->getLineStyleModifiers();
    EXPECT_EQ(kept.getDashScaleFlag(), c.linkage && c.modifiers.getDashScaleFlag());
    if (c.linkage && c.modifiers.getDashScaleFlag())
      EXPECT_DOUBLE_EQ(kept.getDashScale(), c.modifiers.getDashScale());
    EXPECT_EQ(kept.getWidthMode(),
              c.linkage ? c.modifiers.getWidthMode() : OdGiDgLinetypeModifiers().getWidthMode());
    if (c.linkage && c.modifiers.getWidthFlag())
    {
      EXPECT_DOUBLE_EQ(kept.getStartWidth(), c.modifiers.getStartWidth());
      EXPECT_EQ(kept.getTrueWidthFlag(), c.modifiers.getTrueWidthFlag());
    }
    OdGiDgLinetypeModifiers read;
    double scale = 1.0;
    OdInt32 option = -1;
    std::vector<OdUInt32> data = {99};
    line->readLineStyleModification(read, scale, option, data);
    EXPECT_DOUBLE_EQ(scale, c.keptScale);
    EXPECT_EQ(option, c.option);
    EXPECT_EQ(data.size(), c.lineCount);
    EXPECT_FALSE(line->isLineStyleChanged());
  }
}

// The kept modifiers follow every change of the linkages, whoever makes
// it: the curve's setters, a raw removal, a replacement, a copy.
TEST_F(ElementKeptState, KeptModifiersFollowTheLinkages)
{
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  const std::vector<std::pair<const char*, std::function<void()>>> edits = {
      {"set through the curve", [&] { line->setLineStyleModifiers(constantWidth(0.5, false)); }},
      {"scale through the curve", [&] { line->setLineStyleScale(3.0); }},
      {"all removed", [&] { line->removeLinkages(kModification); }},
      {"added beside the element's own", [&] {
         line->setLineStyleModification(dashed(4.0), 0, {}, 2.0);
       }},
  };
  for (const auto& edit : edits)
  {
    SCOPED_TRACE(edit.first);
    edit.second();
    // What the linkage itself now holds, read the same way a reload does.
    OdGiDgLinetypeModifiers stored;
    double storedScale = 1.0;
    OdInt32 option = 0;
    std::vector<OdUInt32> data;
    line->readLineStyleModification(stored, storedScale, option, data);
    const OdGiDgLinetypeModifiers kept = line->getLineStyleModifiers();
    EXPECT_EQ(kept.getWidthMode(), stored.getWidthMode());
    EXPECT_DOUBLE_EQ(kept.getStartWidth(), stored.getStartWidth());
    EXPECT_EQ(kept.getDashScaleFlag(), stored.getDashScaleFlag());
    EXPECT_DOUBLE_EQ(kept.getDashScale(), stored.getDashScale());
    EXPECT_DOUBLE_EQ(line->getLineStyleScale(), storedScale);
  }
  // After the last edit: the dash scale and scale 2 of the first linkage.
  EXPECT_TRUE(line->getLineStyleModifiers().getDashScaleFlag());
  EXPECT_DOUBLE_EQ(line->getLineStyleScale(), 2.0);

  // A copy of the record keeps what was read with it.
  OdSmartPtr<OdDgLine3d> copy = OdDgLine3d::createObject();
  copy->copyRecordFrom(*line);
  EXPECT_TRUE(copy->getLineStyleModifiers().getDashScaleFlag());
  EXPECT_DOUBLE_EQ(copy->getLineStyleModifiers().getDashScale(), 4.0);
  EXPECT_DOUBLE_EQ(copy->getLineStyleScale(), 2.0);
}

// Colour, style, weight and level always follow; the scale and modifiers
// only for a line style of the source's own.
TEST_F(ElementKeptState, SymbologyFromAnotherElement)
{
  struct Case
  {
    OdInt32 style;
    bool carried;
  };
  const std::vector<Case> cases = {{0, false}, {7, false}, {8, true}, {0x12345, true}, {-1, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.style);
    OdSmartPtr<OdDgLine2d> from = OdDgLine2d::createObject();
    from->setColorIndex(5);
    from->setLineStyleEntryId(c.style);
    from->setLineWeight(4);
    from->setLevelEntryId(9);
    from->setLineStyleModification(constantWidth(1.25, true), 0, {}, 6.0);
    OdSmartPtr<OdDgLine2d> to = OdDgLine2d::createObject();
    to->setSymbologyFrom(*from);
    EXPECT_EQ(to->getColorIndex(), 5u);
    EXPECT_EQ(to->getLineStyleEntryId(), c.style);
    EXPECT_EQ(to->getLineWeight(), 4);
    EXPECT_EQ(to->getLevelEntryId(), 9u);
    EXPECT_DOUBLE_EQ(to->getLineStyleScale(), c.carried ? 6.0 : 1.0);
    EXPECT_EQ(to->getLineStyleModifiers().getWidthMode(),
              c.carried ? OdGiDgLinetypeModifiers::kLsWidthConstant : OdGiDgLinetypeModifiers().getWidthMode());
    if (c.carried)
      EXPECT_DOUBLE_EQ(to->getLineStyleModifiers().getStartWidth(), 1.25);
    EXPECT_EQ(to->linkages().count(kModification), c.carried ? 1u : 0u);
  }
}

// The properties a copy takes: the database binding, then colour, level,
// line style and weight; never the line-style scale or modifiers.
TEST_F(ElementKeptState, PropertiesFromAnotherElementTakeItsDatabaseFirst)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdSmartPtr<OdDgLine2d> from = OdDgLine2d::createObject();
  from->setDatabase(db.get());
  from->setColorIndex(5);
  from->setLineStyleEntryId(0x12345);
  from->setLineWeight(4);
  from->setLineStyleModification(constantWidth(1.25, true), 0, {}, 6.0);

  // The level is the source's (one its database has), not the one before.
  OdSmartPtr<OdDgLine2d> to = OdDgLine2d::createObject();
  to->setLevelEntryId(9);
  ASSERT_EQ(to->getLevelEntryId(), 9u);
  ASSERT_NE(from->getLevelEntryId(), 9u);
  ASSERT_EQ(to->database(), nullptr);
  to->setPropertiesFrom(*from, true);
  EXPECT_EQ(to->database(), db.get());
  EXPECT_EQ(to->getColorIndex(), 5u);
  EXPECT_EQ(to->getLineStyleEntryId(), 0x12345);
  EXPECT_EQ(to->getLineWeight(), 4);
  EXPECT_EQ(to->getLevelEntryId(), from->getLevelEntryId());
  EXPECT_DOUBLE_EQ(to->getLineStyleScale(), 1.0);
  EXPECT_EQ(to->linkages().count(kModification), 0u);

  // A source without a database leaves the binding as it was.
  OdSmartPtr<OdDgLine2d> loose = OdDgLine2d::createObject();
  loose->setColorIndex(2);
  to->setPropertiesFrom(*loose, false);
  EXPECT_EQ(to->database(), db.get());
  EXPECT_EQ(to->getColorIndex(), 2u);
}

// Values callers keep with an element: the defaults, and what was set.
TEST_F(ElementKeptState, PlainStateKeepsWhatCallersLeave)
{
  OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
  EXPECT_EQ(line->getCustomInt(), 0);
  EXPECT_EQ(line->getCustomPointer(), nullptr);
  EXPECT_TRUE(line->getCustomFlag());
  EXPECT_EQ(line->getByteFlag2(), 0u);
  EXPECT_EQ(line->getSharedString(), nullptr);
  EXPECT_EQ(line->getSharedTemplate(), nullptr);

  int anything = 0;
  struct Step
  {
    const char* name;
    std::function<void(OdDgElement&)> set;
    std::function<bool(const OdDgElement&)> holds;
  };
  const std::vector<Step> steps = {
      {"custom int", [](OdDgElement& e) { e.setCustomInt(-42); },
       [](const OdDgElement& e) { return e.getCustomInt() == -42; }},
      {"custom pointer", [&](OdDgElement& e) { e.setCustomPointer(&anything); },
       [&](const OdDgElement& e) { return e.getCustomPointer() == &anything; }},
      {"custom flag", [](OdDgElement& e) { e.setCustomFlag(false); },
       [](const OdDgElement& e) { return !e.getCustomFlag(); }},
      {"byte flag", [](OdDgElement& e) { e.setByteFlag2(0xA5); },
       [](const OdDgElement& e) { return e.getByteFlag2() == 0xA5; }},
  };
  for (const Step& s : steps)
  {
    SCOPED_TRACE(s.name);
    s.set(*line);
    // Each value stays as set while the others change.
    for (const Step& other : steps)
    {
      if (&other == &s)
        break;
      EXPECT_TRUE(other.holds(*line)) << other.name;
    }
    EXPECT_TRUE(s.holds(*line));
  }

  // Shared values live as long as their last holder.
  auto text = std::make_shared<const OdString>(OdString("kept"));
  std::weak_ptr<const OdString> watch = text;
  OdSmartPtr<OdDgLine2d> second = OdDgLine2d::createObject();
  line->setSharedString(text);
  second->setSharedString(text);
  text.reset();
  ASSERT_NE(line->getSharedString(), nullptr);
  EXPECT_EQ(*line->getSharedString(), OdString("kept"));
  line->setSharedString(nullptr);
  EXPECT_FALSE(watch.expired());
  second->setSharedString(nullptr);
  EXPECT_TRUE(watch.expired());

  auto shared = std::make_shared<OdDgElement::SharedTemplate>();
  shared->first = OdString("a");
  shared->entries = {OdString("x"), OdString("y")};
  line->setSharedTemplate(shared);
  ASSERT_NE(line->getSharedTemplate(), nullptr);
  EXPECT_EQ(line->getSharedTemplate()->entries.size(), 2u);
}
