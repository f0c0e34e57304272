// DGN linetype components: line codes, line points and compounds turned
// into runs of strokes with their symbols, scaled for the style's units,
// from definitions in memory, in an RSC file and stored in a drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../dgn_rsc/RscLineStyleFixtures.h"
#include "LineStyleDefinitionFixture.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "linestyles/DgLineStyleDefRecord.h"
#include "linestyles/DgLineStyleRecord.h"
#include "linestyles/DgLineStyleTable.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "elements/DgUnitDefinition.h"
#include "OdError.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
typedef OdGiDgLinetypeStroke Stroke;
typedef OdGiDgLinetypeComponent Component;

// Definitions in memory, found by (type index, id); the id is the identity.
struct Library
{
  std::vector<std::unique_ptr<OdDgLineStyleDefTableRecordImpl>> defs;
  std::map<std::pair<int, OdInt32>, OdDgLineStyleResource*> byRef;

  template <class R> R* add(int kind, int typeIndex, OdInt32 id)
  {
    defs.emplace_back(new OdDgLineStyleDefTableRecordImpl());
    defs.back()->setResourceKind(kind);
    R* r = static_cast<R*>(defs.back()->resource());
    byRef[{typeIndex, id}] = r;
    return r;
  }
  OdDgLineCodeResource* lineCode(OdInt32 id, const std::vector<std::pair<double, bool>>& strokes)
  {
    auto* code = add<OdDgLineCodeResource>(OdDgLineStyleResource::kLineCode, kLsTypeLineCode, id);
    for (const auto& s : strokes)
    {
      OdDgLineCodeStrokeInfo info;
      info.setLength(s.first);
      info.setDash(s.second);
      info.setStartWidth(s.first / 10.0);
      info.setEndWidth(s.first / 20.0);
      code->addStroke(info);
    }
    return code;
  }
  OdDgPointSymbolResource* symbol(OdInt32 id, double scale)
  {
    auto* s = add<OdDgPointSymbolResource>(OdDgLineStyleResource::kPointSymbol, kLsTypePointSymbolV8, id);
    s->setScale(scale);
    s->setSymbolHandle(0x500 + OdUInt64(id));
    return s;
  }
  OdDgLinePointResource* linePoint(OdInt32 id, OdInt32 lineCodeId)
  {
    auto* p = add<OdDgLinePointResource>(OdDgLineStyleResource::kLinePoint, kLsTypeLinePoint, id);
    p->setLineCodeType(kLsTypeLineCode);
    p->setLineCodeId(lineCodeId);
    return p;
  }
  OdDgCompoundLineStyleResource* compound(OdInt32 id)
  {
    return add<OdDgCompoundLineStyleResource>(OdDgLineStyleResource::kCompound, kLsTypeCompound, id);
  }

  OdDgLinetypeSources sources(double g = 1.0, double m = 1.0) const
  {
    OdDgLinetypeSources s;
    s.resolve = [this](int typeIndex, OdInt32 id, OdUInt64) {
      OdDgLinetypeReference ref;
      auto it = byRef.find({typeIndex, id});
      if (it != byRef.end())
      {
        ref.resource = it->second;
        ref.identity = OdUInt64(id);
      }
      return ref;
    };
    // A symbol "draws" a cell whose id is made up from its handle: only
    // whether one is there matters here.
    s.symbolCell = [](const OdDgPointSymbolResource& symbol, int, OdInt32, bool) {
      return symbol.getSymbolHandle() ? OdDgElementId(reinterpret_cast<OdDgElementStub*>(symbol.getSymbolHandle()))
                                          : OdDgElementId();
    };
    s.builtInDashes = odDgBuiltInLineCodeDashes;
    s.g = g;
    s.m = m;
    return s;
  }
};

OdDgLinePointSymbolInfo placement(OdInt32 symbolId, OdUInt16 stroke, int strokePlacement)
{
  OdDgLinePointSymbolInfo p;
  p.setType(kLsTypePointSymbolV8);
  p.setId(symbolId);
  p.setStrokeNumber(stroke);
  p.setStrokePlacement(strokePlacement);
  return p;
}

std::vector<double> strokeLengths(const Component& c)
{
  std::vector<double> out;
  for (const Stroke& s : c.strokes)
    out.push_back(s.length);
  return out;
}

// Compounds 100, 101, ...: each names the next twice, the last line code
// `leaf` twice.
void doublingCompounds(Library& lib, int levels, OdInt32 leaf)
{
  for (int i = 0; i < levels; ++i)
  {
    OdDgCompoundLineStyleResource* c = lib.compound(100 + i);
    OdDgCompoundComponentInfo info;
    info.setType(i + 1 < levels ? kLsTypeCompound : kLsTypeLineCode);
    info.setId(i + 1 < levels ? 101 + i : leaf);
    c->addComponent(info);
    c->addComponent(info);
  }
}
} // namespace

TEST(LineStyleComponents, DashListsGiveOneStrokePerLengthOrOneDot)
{
  Component c;
  c.flags = 0xE;                                   // bits 1 to 3 are cleared
  OdDgLineStyleTableRecordImpl::addDashListComponent({0.5, -0.25, 0.0}, c, 2.0);
  ASSERT_EQ(c.strokes.size(), 3u);
  EXPECT_EQ(c.strokes[0].flags, Stroke::kDash);
  EXPECT_EQ(c.strokes[1].flags, 0u);               // a gap
  EXPECT_EQ(c.strokes[2].flags, Stroke::kDash);    // zero counts as a dash
  EXPECT_EQ(strokeLengths(c), (std::vector<double>{0.5, 0.25, 0.0}));
  EXPECT_DOUBLE_EQ(c.length, 0.75);
  EXPECT_EQ(c.flags, Component::kOption0 | Component::kDashList);
  EXPECT_EQ(c.offset, 2.0);

  OdDgLineStyleTableRecordImpl::addDashListComponent({}, c, 0.0);
  ASSERT_EQ(c.strokes.size(), 1u);
  EXPECT_EQ(c.strokes[0].flags, Stroke::kDash);
  EXPECT_EQ(c.length, 0.0);
}

TEST(LineStyleComponents, LineCodesCarryTheirStrokeFieldsAndOptions)
{
  Library lib;
  OdDgLineCodeResource* code = lib.lineCode(1, {{2.0, true}, {1.0, false}});
  code->setPhase(0.5);
  code->setOptionValue(77);
  code->setOptionBit(0, true);
  code->setOptionBit(4, true);
  OdDgLineCodeStrokeInfo first;
  code->getStroke(0, first);
  first.setStrokeBit(2, true);
  first.setWidensToEnd(true);
  first.setWidthMode(2);
  first.setCapCode(5);
  code->setStroke(0, first);

  // Units type 0: lengths as stored, the offset too; units type 1: both
  // divided by g.
  struct Case { OdUInt32 units; double factor; };
  for (const Case& k : {Case{0, 1.0}, Case{1, 0.25}})
  {
    SCOPED_TRACE(k.units);
    OdDgLineStyleTableRecordImpl record;
    record.setUnitsType(k.units);
    Component c;
    ASSERT_TRUE(record.addLineCodeComponent(code, c, 8.0, 4.0));
    EXPECT_EQ(strokeLengths(c), (std::vector<double>{2.0 * k.factor, 1.0 * k.factor}));
    EXPECT_DOUBLE_EQ(c.length, 3.0 * k.factor);
    EXPECT_DOUBLE_EQ(c.offset, 8.0 * k.factor);
    EXPECT_EQ(c.strokes[0].flags, Stroke::kDash | Stroke::kStrokeBit2 | Stroke::kWidensToEnd);
    EXPECT_EQ(c.strokes[1].flags, 0u);
    EXPECT_EQ(c.strokes[0].widthMode, 2u);
    EXPECT_EQ(c.strokes[0].capCode, 5u);
    EXPECT_DOUBLE_EQ(c.strokes[0].startWidth, 0.2 * k.factor);
    EXPECT_DOUBLE_EQ(c.strokes[0].endWidth, 0.1 * k.factor);
    EXPECT_EQ(c.flags, Component::kOption0 | Component::kOption4);
    EXPECT_EQ(c.phase, 0.5);
    EXPECT_EQ(c.optionValue, 77u);
  }

  // Without strokes: one widening stroke of width mode 3, and option bit 4
  // does not reach the component.
  OdDgLineCodeResource* empty = lib.lineCode(2, {});
  empty->setOptionBit(4, true);
  empty->setOptionBit(5, true);
  OdDgLineStyleTableRecordImpl record;
  Component c;
  ASSERT_TRUE(record.addLineCodeComponent(empty, c, 0.0, 1.0));
  ASSERT_EQ(c.strokes.size(), 1u);
  EXPECT_EQ(c.strokes[0].flags, Stroke::kWidensToEnd);
  EXPECT_EQ(c.strokes[0].widthMode, 3u);
  EXPECT_EQ(c.strokes[0].length, 0.0);
  EXPECT_EQ(c.flags, Component::kOption5);
  EXPECT_FALSE(record.addLineCodeComponent(nullptr, c, 0.0, 1.0));
}

TEST(LineStyleComponents, LinePointSymbolsLandOnTheirStrokesOrTheEndStrokes)
{
  Library lib;
  lib.lineCode(1, {{2.0, true}, {1.0, false}})->setOptionBit(3, true);
  lib.symbol(9, 3.0);
  OdDgLinePointResource* point = lib.linePoint(4, 1);
  OdDgLinePointSymbolInfo onStroke = placement(9, 1, 2);
  onStroke.setOffset(4.0, 6.0);
  onStroke.setRotation(0.5);
  onStroke.setFlagBit(8, true);
  point->addSymbol(onStroke);
  OdDgLinePointSymbolInfo atEnd = placement(9, 7, 0);     // bit 4: the second end stroke, whatever its number
  atEnd.setFlagBit(4, true);
  point->addSymbol(atEnd);
  point->addSymbol(placement(9, 5, 1));                    // past the strokes: skipped
  point->addSymbol(placement(77, 0, 1));                   // unknown symbol: skipped

  OdDgLineStyleTableRecordImpl record;
  record.setUnitsType(0);
  Component c;
  // g = 2, m = 1: line-point strokes, offsets and symbol scales are halved.
  ASSERT_TRUE(record.addLinePointComponent(*point, lib.sources(2.0, 1.0), c, 10.0));
  ASSERT_EQ(c.strokes.size(), 5u);                          // two strokes and three end strokes
  EXPECT_EQ(strokeLengths(c), (std::vector<double>{1.0, 0.5, 0.0, 0.0, 0.0}));
  EXPECT_EQ(c.strokes[0].flags, Stroke::kPointDash);
  EXPECT_EQ(c.strokes[1].flags, 0u);
  EXPECT_DOUBLE_EQ(c.length, 1.5);
  EXPECT_DOUBLE_EQ(c.offset, 5.0);
  EXPECT_EQ(c.flags, Component::kOption3);         // from the line code's options

  const Stroke& s = c.strokes[1];
  EXPECT_TRUE(s.hasSymbol());
  EXPECT_EQ(s.symbolPlacement, 2u);
  EXPECT_EQ(s.symbolFlags, 0x20u);                          // placement bit 8
  EXPECT_DOUBLE_EQ(s.symbolOffsetX, 2.0);
  EXPECT_DOUBLE_EQ(s.symbolOffsetY, 3.0);
  EXPECT_DOUBLE_EQ(s.symbolRotation, 0.5);
  EXPECT_DOUBLE_EQ(s.symbolScale, 1.5);
  EXPECT_FALSE(c.strokes[0].hasSymbol());
  EXPECT_TRUE(c.strokes[3].hasSymbol());
  EXPECT_EQ(c.strokes[3].symbolFlags, 0x4u);                // placement bit 4
  EXPECT_FALSE(c.strokes[2].hasSymbol());
  EXPECT_FALSE(c.strokes[4].hasSymbol());

  // Units type 1: scales multiply by g instead.
  record.setUnitsType(1);
  ASSERT_TRUE(record.addLinePointComponent(*point, lib.sources(2.0, 1.0), c, 10.0));
  EXPECT_DOUBLE_EQ(c.strokes[1].symbolScale, 6.0);
  EXPECT_DOUBLE_EQ(c.strokes[1].length, 0.5);
}

TEST(LineStyleComponents, LinePointsWithoutLineCodeOrPlacementsBuildLittleOrNothing)
{
  Library lib;
  lib.symbol(9, 1.0);
  // A line code that is missing: the symbols sit on one placeholder stroke.
  OdDgLinePointResource* orphan = lib.linePoint(4, 99);
  orphan->addSymbol(placement(9, 0, 3));
  OdDgLineStyleTableRecordImpl record;
  Component c;
  c.flags = 0x6;
  ASSERT_TRUE(record.addLinePointComponent(*orphan, lib.sources(), c, 0.0));
  ASSERT_EQ(c.strokes.size(), 4u);
  EXPECT_EQ(c.strokes[0].flags, Stroke::kPointDash);
  EXPECT_TRUE(c.strokes[0].hasSymbol());
  EXPECT_EQ(c.flags, Component::kOption0 | Component::kOption5);
  EXPECT_EQ(c.length, 0.0);

  // Stroke placement 0 and flag bits 2 to 4 clear: nothing is placed.
  lib.lineCode(1, {{1.0, true}});
  OdDgLinePointResource* idle = lib.linePoint(5, 1);
  idle->addSymbol(placement(9, 0, 0));
  Component untouched;
  EXPECT_FALSE(record.addLinePointComponent(*idle, lib.sources(), untouched, 0.0));
  EXPECT_TRUE(untouched.strokes.empty());
}

TEST(LineStyleComponents, CompoundsOffsetTheirPartsCutCyclesAndTakeBuiltInCodes)
{
  Library lib;
  lib.lineCode(1, {{1.0, true}, {1.0, false}});
  lib.symbol(9, 1.0);
  OdDgLinePointResource* point = lib.linePoint(4, 1);
  point->addSymbol(placement(9, 0, 1));
  OdDgCompoundLineStyleResource* inner = lib.compound(20);
  OdDgCompoundComponentInfo info;
  info.setType(kLsTypeLineCode); info.setId(1); info.setOffset(1.0);
  inner->addComponent(info);
  OdDgCompoundLineStyleResource* outer = lib.compound(21);
  const struct { int type; OdInt32 id; double offset; } parts[] = {
      {kLsTypeCompound, 20, 2.0},                  // its line code at 2 + 1
      {kLsTypeCompound, 21, 0.0},                  // itself: cut
      {kLsTypeLinePoint, 4, 0.5},
      {kLsTypeNone, OdInt32(0x80000002), 4.0},     // built-in code 2
      {kLsTypeNone, 12, 0.0},                      // no such code: one dot
      {kLsTypePointSymbolV8, 9, 0.0},              // symbols alone add nothing
      {kLsTypeLineCode, 55, 0.0},                  // missing: skipped
  };
  for (const auto& p : parts)
  {
    info.setType(p.type); info.setId(p.id); info.setOffset(p.offset);
    outer->addComponent(info);
  }
  OdDgLineStyleTableRecordImpl record;
  record.setEntryId(40);
  OdGiDgLinetypeTraits traits;
  ASSERT_TRUE(record.buildComponents(outer, 21, lib.sources(2.0, 1.0), traits));
  const std::vector<Component>& cs = traits.components();
  ASSERT_EQ(cs.size(), 4u);
  EXPECT_DOUBLE_EQ(cs[0].offset, 3.0);             // units type 0: offsets as stored
  EXPECT_EQ(strokeLengths(cs[0]), (std::vector<double>{1.0, 1.0}));
  EXPECT_DOUBLE_EQ(cs[1].offset, 0.25);            // line point: k / g = 1 / 2
  EXPECT_EQ(cs[2].flags & Component::kDashList, Component::kDashList);
  EXPECT_DOUBLE_EQ(cs[2].offset, 2.0);             // dash lists: (o + c) / g
  const std::vector<OdDgLineStyleSimpleDash>& code2 = *odDgBuiltInLineCodeDashes(2);
  ASSERT_EQ(cs[2].strokes.size(), code2.size());
  for (std::size_t i = 0; i < code2.size(); ++i)
    EXPECT_EQ(cs[2].strokes[i].length, std::fabs(code2[i].length));
  EXPECT_EQ(cs[3].strokes.size(), 1u);
  EXPECT_EQ(cs[3].length, 0.0);
  // The longest component sets the pattern length.
  double longest = 0.0;
  for (const Component& c : cs)
    longest = std::max(longest, c.length);
  EXPECT_DOUBLE_EQ(traits.patternLength(), longest);
  EXPECT_DOUBLE_EQ(record.patternLength(), longest);

  // The kept components are handed out again unchanged.
  OdGiDgLinetypeTraits again;
  EXPECT_TRUE(record.applyCachedComponents(again));
  EXPECT_EQ(again.components().size(), 4u);
  EXPECT_DOUBLE_EQ(again.patternLength(), longest);
}

TEST(LineStyleComponents, NestingThatNeverRepeatsIsStillBounded)
{
  // Each compound names the next twice: without a bound the components
  // would double at every level.
  Library lib;
  lib.lineCode(1, {{1.0, true}});
  doublingCompounds(lib, 24, 1);
  OdDgLineStyleTableRecordImpl record;
  OdGiDgLinetypeTraits traits;
  ASSERT_TRUE(record.buildComponents(lib.byRef[{kLsTypeCompound, 100}], 100, lib.sources(), traits));
  EXPECT_LE(traits.components().size(), OdDgLineStyleTableRecordImpl::kMaxComponents);
  EXPECT_GT(traits.components().size(), 0u);
}

TEST(LineStyleComponents, NestingPastTheBudgetEndsWithOneWarningPerBuild)
{
  // Each compound names the next twice and the last a line code that is
  // not there: nothing is added, so only the budget of visits ends the
  // 2^24 of them.
  Library lib;
  doublingCompounds(lib, 24, 55);
  lib.lineCode(1, {{1.0, true}});
  OdDgCompoundLineStyleResource* small = lib.compound(200);
  OdDgCompoundComponentInfo one;
  one.setType(kLsTypeLineCode);
  one.setId(1);
  small->addComponent(one);

  std::vector<std::string> warnings;
  OdDgLinetypeSources sources = lib.sources();
  sources.warning = [&warnings](const OdString& message) { warnings.push_back(message.toUtf8()); };
  OdDgLineStyleTableRecordImpl record;
  for (int build = 1; build <= 2; ++build)
  {
    OdGiDgLinetypeTraits traits;
    EXPECT_FALSE(record.buildComponents(lib.byRef[{kLsTypeCompound, 100}], 100, sources, traits));
    ASSERT_EQ(warnings.size(), std::size_t(build));
    EXPECT_NE(warnings.back().find("budget"), std::string::npos);
  }
  // A build within the budget says nothing.
  OdGiDgLinetypeTraits traits;
  EXPECT_TRUE(record.buildComponents(small, 200, sources, traits));
  EXPECT_EQ(traits.components().size(), 1u);
  EXPECT_EQ(warnings.size(), 2u);
}

TEST(LineStyleComponents, WhenAPatternLengthCannotBeGiven)
{
  Stroke dash;
  dash.flags = Stroke::kDash;
  Stroke symbolDash = dash;
  symbolDash.symbol = OdDgElementId(reinterpret_cast<OdDgElementStub*>(0x10));
  symbolDash.symbolPlacement = 1;
  Stroke gap;
  Component one, two, symbolOnly, atOrigin;
  one.strokes = {dash};
  two.strokes = {dash, gap};
  symbolOnly.strokes = {symbolDash};
  Stroke originSymbol = symbolDash;
  originSymbol.symbolFlags = 0x1;
  atOrigin.strokes = {gap, originSymbol};
  struct Case { std::vector<Component> components; bool without; };
  const Case cases[] = {
      {{}, true},
      {{Component()}, true},
      {{one}, true},
      {{two}, false},
      {{symbolOnly}, false},
      {{one, two}, false},
      {{two, atOrigin}, true},
  };
  int n = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(n++);
    EXPECT_EQ(OdDgLineStyleTableRecordImpl::componentsWithoutLength(c.components), c.without);
  }
}

namespace
{
// "Rail" a compound of a line code and a line point, "Dashed2" built-in
// code 2 by its raw id, "Ghost" a name without definition.
OdDgLineStyleDefRscMapPtr railMap()
{
  namespace rt = rsctest;
  const std::vector<std::uint8_t> bytes = rt::buildLineStyleFile({
      {rt::kLsPS, {{70, rt::pointSymbol(2.0, {1, 2, 3})}}},
      {rt::kLsLS, {{30, rt::compound({{rt::kLsLC, 50, 0.5}, {rt::kLsLP, 40, 0.0}})}}},
      {rt::kLsLC, {{50, rt::lineCode({{1.0, true}, {0.5, false}})}}},
      {rt::kLsLP, {{40, rt::linePoint(rt::kLsLC, 50, {{rt::kLsPS, 70, 0, 0x2, 0.0, 0.0, 0.0}})}}},
      {rt::kLsNM,
       {{1, rt::nameTable({{rt::kLsLS, 30, "Rail"}, {0, 0x80000002, "Dashed2"}, {rt::kLsLC, 99, "Ghost"}})}}},
  });
  OdDgLineStyleDefRscMapPtr map = OdDgLineStyleDefRscMap::createObject();
  map->readRscBytes(bytes.data(), bytes.size(), OdString(L"rail.rsc"));
  return map;
}
} // namespace

TEST(LineStyleComponents, RscStylesDrawTheirDefinitionOrTheBuiltInCodeTheyName)
{
  const OdDgLineStyleDefRscMapPtr map = railMap();
  OdDgLineStyleTableImpl table;
  table.setRscMap(map.get());

  // "Rail" sits at RSC position 0, reached by order only.
  OdDgLineStyleTableRecordImpl* rail = nullptr;
  for (OdUInt32 n = 0; n < table.getRscLineStyleCount() && !rail; ++n)
    if (table.getRscLineStyleAt(n)->getName() == OdString(L"Rail"))
      rail = table.getRscLineStyleAt(n);
  ASSERT_NE(rail, nullptr);
  OdGiDgLinetypeTraits traits;
  ASSERT_TRUE(table.fillDgLinetypeTraits(*rail, traits));
  ASSERT_EQ(traits.components().size(), 2u);
  EXPECT_EQ(traits.components()[0].offset, 0.5);
  EXPECT_EQ(strokeLengths(traits.components()[0]), (std::vector<double>{1.0, 0.5}));
  EXPECT_EQ(traits.components()[0].flags, Component::kOption0 | Component::kOption3);   // options 0x9
  const Component& point = traits.components()[1];
  ASSERT_EQ(point.strokes.size(), 5u);
  EXPECT_EQ(point.strokes[0].symbolPlacement, 2u);
  EXPECT_DOUBLE_EQ(point.strokes[0].symbolScale, 2.0);
  EXPECT_FALSE(point.strokes[0].hasSymbol());      // no database holds a cell for it
  EXPECT_DOUBLE_EQ(traits.patternLength(), 1.5);
  EXPECT_TRUE(rail->componentsValid());

  // Kept: a second fill hands the same components out.
  OdGiDgLinetypeTraits again;
  ASSERT_TRUE(table.fillDgLinetypeTraits(*rail, again));
  EXPECT_EQ(again.components().size(), 2u);

  // A name that stands for built-in line code 2 draws its dashes.
  OdDgLineStyleTableRecordImpl* dashed = table.getRscLineStyle(OdString(L"Dashed2"));
  ASSERT_NE(dashed, nullptr);
  OdGiDgLinetypeTraits codeTraits;
  ASSERT_TRUE(table.fillDgLinetypeTraits(*dashed, codeTraits));
  ASSERT_EQ(codeTraits.components().size(), 1u);
  const OdDgLineStyleTableRecordImpl* code2 = odDgBuiltInLineCode(2);
  ASSERT_EQ(codeTraits.components()[0].strokes.size(), code2->simpleDashes().size());
  EXPECT_EQ(codeTraits.patternLength(), code2->simplePatternLength());
  OdGiDgLinetypeTraits codeAgain;
  ASSERT_TRUE(table.fillDgLinetypeTraits(*dashed, codeAgain));
  EXPECT_EQ(codeAgain.components().size(), 1u);
  EXPECT_EQ(codeAgain.components()[0].strokes.size(), code2->simpleDashes().size());

  // A definition that cannot be found gives nothing, and keeps saying so.
  // ("Ghost" names a line code the file does not hold: the map keeps no
  // style of that name.)
  EXPECT_EQ(table.getRscLineStyle(OdString(L"Ghost")), nullptr);
  OdDgLineStyleTableRecordImpl ghost;
  ghost.setName(OdString(L"Ghost"));
  ghost.setEntryId(0xFF09);
  OdGiDgLinetypeTraits none;
  EXPECT_FALSE(table.fillDgLinetypeTraits(ghost, none));
  EXPECT_TRUE(ghost.noComponents());
  EXPECT_FALSE(table.fillDgLinetypeTraits(ghost, none));
  EXPECT_TRUE(none.components().empty());

  // The standard records draw their own dashes as one dash-list component.
  OdGiDgLinetypeTraits standard;
  ASSERT_TRUE(table.fillDgLinetypeTraits(*table.standardRecord(3), standard));
  ASSERT_EQ(standard.components().size(), 1u);
  EXPECT_EQ(standard.components()[0].flags, Component::kOption0 | Component::kDashList);
  EXPECT_EQ(standard.patternLength(), table.standardRecord(3)->simplePatternLength());
}

namespace
{
class LineStyleComponentsFile : public lstest::DefinitionTableTest
{
protected:
  void SetUp() override
  {
    lstest::DefinitionTableTest::SetUp();
    // g = (storage 2 / master 1) x 1 unit of resolution per storage unit = 2; m = 1.
    OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
    ASSERT_FALSE(model.isNull());
    OdDgStorageUnitDefinition storage = model->getStorageUnit();
    storage.numerator = 2.0;
    storage.denominator = 1.0;
    storage.uorPerStorage = 1.0;
    model->setStorageUnit(storage);
    UnitDefinition master = model->getMasterUnit();
    master.numerator = 1.0;
    master.denominator = 1.0;
    model->setMasterUnit(master);
  }

  OdDgElementId addDefinition(OdDgLineStyleDefTableRecordImpl& impl)
  {
    return lstest::addDefinition(*db, *definitions, impl);
  }
};
} // namespace

TEST_F(LineStyleComponentsFile, StoredDefinitionsScaleByTheDefaultModelsUnits)
{
  OdDgLineStyleDefTableRecordImpl codeDef;
  codeDef.setResourceKind(OdDgLineStyleResource::kLineCode);
  OdDgLineCodeStrokeInfo stroke;
  stroke.setLength(4.0);
  stroke.setDash(true);
  static_cast<OdDgLineCodeResource*>(codeDef.resource())->addStroke(stroke);
  const OdDgElementId code = addDefinition(codeDef);

  OdDgLineStyleDefTableRecordImpl symbolDef;
  symbolDef.setResourceKind(OdDgLineStyleResource::kPointSymbol);
  static_cast<OdDgPointSymbolResource*>(symbolDef.resource())->setScale(3.0);
  const OdDgElementId symbol = addDefinition(symbolDef);

  OdDgLineStyleDefTableRecordImpl pointDef;
  pointDef.setResourceKind(OdDgLineStyleResource::kLinePoint);
  auto* point = static_cast<OdDgLinePointResource*>(pointDef.resource());
  point->setLineCodeType(kLsTypeLineCode);
  point->setLineCodeHandle(code.getHandle());
  OdDgLinePointSymbolInfo p = placement(0, 0, 1);
  p.setHandle(symbol.getHandle());
  p.setOffset(2.0, 0.0);
  point->addSymbol(p);
  const OdDgElementId linePoint = addDefinition(pointDef);

  OdDgLineStyleTablePtr styles = db->getLineStyleTable(kDgOpenForWrite);
  const struct { const char* name; OdDgElementId def; double strokeLength; } cases[] = {
      {"AsCode", code, 4.0},                       // line code, units type 0: as stored
      {"AsPoint", linePoint, 2.0},                 // line point: k / g = 1 / 2
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::createObject();
    style->setName(OdString(c.name));
    db->addElement(style.get(), 0);
    ASSERT_EQ(styles->add(style.get()), eOk);
    style->setDefinitionId(c.def);
    style->setFlagBit0(true);
    style->setUnitsType(0);
    OdGiDgLinetypeTraits traits;
    EXPECT_EQ(style->attributeFlags(0, traits), OdDgLineStyleAttr::kLinetype | OdDgLineStyleAttr::kDrawingFlag);
    ASSERT_FALSE(traits.components().empty());
    EXPECT_DOUBLE_EQ(traits.components()[0].strokes[0].length, c.strokeLength);
    if (c.def == linePoint)
    {
      const Stroke& s = traits.components()[0].strokes[0];
      EXPECT_DOUBLE_EQ(s.symbolOffsetX, 1.0);
      EXPECT_DOUBLE_EQ(s.symbolScale, 1.5);
    }
    // The simple dashes and the components are kept side by side.
    EXPECT_TRUE(style->buildSimpleDashes());
    OdGiDgLinetypeTraits again;
    EXPECT_TRUE(style->fillDgLinetypeTraits(again));
    EXPECT_EQ(again.components().size(), traits.components().size());
  }

  // A style whose definition is gone reports continuous; by level stays by level.
  OdDgLineStyleTableRecordPtr broken = OdDgLineStyleTableRecord::createObject();
  broken->setName(OdString("Broken"));
  db->addElement(broken.get(), 0);
  ASSERT_EQ(styles->add(broken.get()), eOk);
  broken->setFlagBit0(true);
  OdGiDgLinetypeTraits none;
  EXPECT_EQ(broken->attributeFlags(0, none) & (OdDgLineStyleAttr::kLinetype | OdDgLineStyleAttr::kSolid),
            OdDgLineStyleAttr::kLinetype | OdDgLineStyleAttr::kSolid);
  OdDgLineStyleTableRecordPtr byLevel =
      OdDgLineStyleTableRecord::cast(styles->getAt(OdDgLineStyleEntryId::kByLevel).openObject().get());
  ASSERT_FALSE(byLevel.isNull());
  EXPECT_EQ(byLevel->attributeFlags(0, none), OdDgLineStyleAttr::kByLevel);

  // Elements and levels draw with the style of their number; line code 4
  // is the database's own record of it, and in a database that has none
  // yet the standard "Dash Dot".
  const OdDgElementId dashDot = styles->getDisplayLineStyle(4);
  ASSERT_FALSE(dashDot.isNull());
  ASSERT_FALSE(db->getLineStyleRecord4().isNull());
  EXPECT_EQ(dashDot.openObject().get(), db->getLineStyleRecord4().get());
  EXPECT_EQ(styles->getDisplayLineStyle(broken->getEntryId()), broken->elementId());
  OdDgDatabasePtr bare = services->createDatabase();
  ASSERT_TRUE(bare->getLineStyleRecord4().isNull());
  OdSmartPtr<OdDgLineStyleTable> bareStyles = bare->getLineStyleTable();
  ASSERT_FALSE(bareStyles.isNull());
  const OdDgElementId standardDashDot = bareStyles->getDisplayLineStyle(4);
  ASSERT_FALSE(standardDashDot.isNull());
  EXPECT_EQ(OdDgLineStyleTableRecord::cast(standardDashDot.openObject().get())->getName(), OdString("Dash Dot"));

  // The built-in codes of the database draw their standard dashes.
  OdDgLineStyleTableRecordPtr code5 = OdDgLineStyleTableRecord::cast(styles->getAt(5).openObject().get());
  ASSERT_FALSE(code5.isNull());
  OdGiDgLinetypeTraits builtIn;
  ASSERT_TRUE(code5->fillDgLinetypeTraits(builtIn));
  ASSERT_EQ(builtIn.components().size(), 1u);
  EXPECT_EQ(builtIn.components()[0].strokes.size(), odDgBuiltInLineCodeDashes(5)->size());
}
