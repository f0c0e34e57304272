// Line styles read from RSC resource files into the definition map.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "rsc/DgLineStyleRscMap.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "RscLineStyleFixtures.h"

using namespace rsctest;

namespace
{
OdDgLineStyleDefRscMapPtr readBytes(const std::vector<std::uint8_t>& bytes, const char* path = "mem.rsc")
{
  OdDgLineStyleDefRscMapPtr map = OdDgLineStyleDefRscMap::createObject();
  map->readRscBytes(bytes.data(), bytes.size(), OdString(path));
  return map;
}

// One style "Rail": a compound of a line point (with its line code and a
// symbol) and, beside it, the line code itself; one component refers to an
// id that the file lacks.
std::vector<std::uint8_t> railFile()
{
  return buildLineStyleFile({
    {kLsPS, {{70, pointSymbol(0.0, {1, 2, 3, 4, 5, 6})}}},
    {kLsLS, {{30, compound({{kLsLP, 40, 0.0}, {kLsLC, 50, 0.25}, {kLsLC, 99, 1.0}, {0, 0x80000003, 0.0}})}}},
    {kLsLC, {{50, lineCode({{1.0, true}, {0.5, false}}, 0.125)}}},
    {kLsLP, {{40, linePoint(kLsLC, 50, {{kLsPS, 70, 0, 0x5, 0.1, 0.2, 45.0}, {kLsPS, 71, 1, 0x1, 0, 0, 0}})}}},
    {kLsNM, {{1, nameTable({{kLsLS, 30, "Rail"}, {kLsLC, 50, "Dashes"}, {kLsLC, 51, "Nowhere"},
                            {0, 0x80000003, "Builtin3"}})}}},
  });
}

TEST(RscLineStyleTest, ReadsResourcesNamesAndResolvesReferences)
{
  const OdDgLineStyleDefRscMapPtr map = readBytes(railFile(), "/styles/rail.rsc");
  ASSERT_EQ(4u, map->getDefinitionCount());
  EXPECT_EQ(3u, map->getCount());   // the name whose id is unknown is skipped

  // Load order: point symbols, compounds, line codes, line points.
  const OdDgRscLineStyleDefPtr symbol = map->getDefinitionAt(0, 2);
  ASSERT_FALSE(symbol.isNull());
  ASSERT_EQ(1, symbol->getResourceKind());
  auto* ps = static_cast<OdDgPointSymbolResource*>(symbol->getResource());
  EXPECT_DOUBLE_EQ(1.0, ps->getScale());   // a stored 0 reads as 1
  EXPECT_EQ(6u, ps->getSymbolBytes().size());
  EXPECT_DOUBLE_EQ(-1.0, ps->getRangeLow().x);
  EXPECT_DOUBLE_EQ(0.5, ps->getRangeHigh().y);

  const OdDgRscLineStyleDefPtr rail = map->getDefinition(L"Rail");
  ASSERT_FALSE(rail.isNull());
  EXPECT_EQ(OdString(L"Rail"), rail->getName());
  ASSERT_EQ(2, rail->getResourceKind());
  auto* cmp = static_cast<OdDgCompoundLineStyleResource*>(rail->getResource());
  EXPECT_EQ(OdString(L"compound"), cmp->getDescription());
  ASSERT_EQ(4u, cmp->getComponentsCount());
  OdDgCompoundComponentInfo c;
  cmp->getComponent(0, c);
  EXPECT_EQ(kLsTypeLinePoint, c.getType());
  EXPECT_EQ(3, c.getId());
  cmp->getComponent(1, c);
  EXPECT_EQ(kLsTypeLineCode, c.getType());
  EXPECT_EQ(2, c.getId());
  EXPECT_DOUBLE_EQ(0.25, c.getOffset());
  cmp->getComponent(2, c);   // id 99 is not in the file
  EXPECT_EQ(0, c.getType());
  EXPECT_EQ(0, c.getId());
  cmp->getComponent(3, c);   // type 0 stays as it is: a built-in line code
  EXPECT_EQ(0, c.getType());
  EXPECT_EQ(OdInt32(0x80000003), c.getId());

  const OdDgRscLineStyleDefPtr dashes = map->getDefinition(L"dashes");   // case ignored
  ASSERT_FALSE(dashes.isNull());
  ASSERT_EQ(3, dashes->getResourceKind());
  auto* lc = static_cast<OdDgLineCodeResource*>(dashes->getResource());
  EXPECT_DOUBLE_EQ(0.125, lc->getPhase());
  ASSERT_EQ(2u, lc->getStrokeCount());
  OdDgLineCodeStrokeInfo stroke;
  lc->getStroke(0, stroke);
  EXPECT_DOUBLE_EQ(1.0, stroke.length);
  EXPECT_TRUE(stroke.isDash());
  EXPECT_EQ(3, stroke.capCode);
  lc->getStroke(1, stroke);
  EXPECT_DOUBLE_EQ(0.5, stroke.length);
  EXPECT_FALSE(stroke.isDash());

  const OdDgRscLineStyleDefPtr lpDef = map->getDefinitionAt(3, 4);
  ASSERT_EQ(4, lpDef->getResourceKind());
  auto* lp = static_cast<OdDgLinePointResource*>(lpDef->getResource());
  EXPECT_EQ(kLsTypeLineCode, lp->getLineCodeType());
  EXPECT_EQ(2, lp->getLineCodeId());
  OdDgLinePointSymbolInfo s;
  lp->getSymbol(0, s);
  EXPECT_EQ(kLsTypePointSymbolV7, s.getType());
  EXPECT_EQ(0, s.getId());
  EXPECT_DOUBLE_EQ(0.2, s.offsetY);
  EXPECT_DOUBLE_EQ(45.0, s.rotation);
  EXPECT_EQ(5, s.flags);
  lp->getSymbol(1, s);   // symbol 71 is unknown: id 0, type kept
  EXPECT_EQ(kLsTypePointSymbolV7, s.getType());
  EXPECT_EQ(0, s.getId());

  // Positions, numbers and files of the names.
  EXPECT_EQ(1, map->getIndex(L"Rail"));
  EXPECT_EQ(0, map->getIndex(L"rail"));   // exact only
  EXPECT_EQ(OdInt32(0x80000003), map->getIndex(L"Builtin3"));
  EXPECT_TRUE(map->getDefinition(L"Builtin3").isNull());
  EXPECT_EQ(map->getNumber(L"Rail") + 1, map->getNumber(L"Dashes"));
  EXPECT_GE(map->getNumber(L"Rail"), 9u);
  EXPECT_EQ(0x80000003u, map->getNumber(L"Builtin3"));
  EXPECT_EQ(0u, map->getNumber(L"Nowhere"));
  EXPECT_EQ(OdString(L"/styles/rail.rsc"), map->getRscFileName(L"Rail"));
  EXPECT_EQ(OdString(), map->getRscFileName(L"rail"));
  // Name order is byte order.
  EXPECT_EQ(OdString(L"Builtin3"), map->getNameAt(0));
  EXPECT_EQ(OdString(L"Rail"), map->getNameAt(2));
  EXPECT_EQ(OdString(), map->getNameAt(3));
  EXPECT_EQ(rail.get(), map->getDefinitionByOrder(2).get());
  EXPECT_THROW(map->getDefinitionByOrder(0), OdError);
  EXPECT_TRUE(map->getDefinitionByOrder(3).isNull());
  for (int type : {0, -1})
    EXPECT_TRUE(map->getDefinitionAt(1, type).isNull());
  EXPECT_TRUE(map->getDefinitionAt(4, 3).isNull());
}

TEST(RscLineStyleTest, OnlyTheTypesOfTheDirectoryLoad)
{
  const auto bytes = buildLineStyleFile({
    {kLsLC, {{5, lineCode({{2.0, true}})}, {6, lineCode({{3.0, true}})}}},
    {kLsNM, {{1, nameTable({{kLsLC, 5, "Five"}, {kLsLC, 6, "Six"}, {kLsLS, 5, "NoCompound"}})}}},
  });
  const OdDgLineStyleDefRscMapPtr map = readBytes(bytes);
  EXPECT_EQ(2u, map->getDefinitionCount());
  EXPECT_EQ(2u, map->getCount());
  EXPECT_EQ(map->getNumber(L"Five") + 1, map->getNumber(L"Six"));
}

TEST(RscLineStyleTest, UnknownFormatVersionsContributeNothing)
{
  for (std::uint32_t version : {0u, 2u, 21u, 0xFFFFFFFFu})
  {
    const auto bytes = buildLineStyleFile({{kLsLC, {{5, lineCode({{2.0, true}})}}}}, version);
    EXPECT_EQ(0u, readBytes(bytes)->getDefinitionCount()) << version;
  }
  for (std::uint32_t version : {1u, 10u, 20u})
  {
    const auto bytes = buildLineStyleFile({{kLsLC, {{5, lineCode({{2.0, true}})}}}}, version);
    EXPECT_EQ(1u, readBytes(bytes)->getDefinitionCount()) << version;
  }
}

TEST(RscLineStyleTest, NameTablesOfEachVersion)
{
  const RscType codes{kLsLC, {{1, lineCode({{1.0, true}})}, {2, lineCode({{1.0, true}})}, {3, lineCode({{1.0, true}})}}};
  // Version 7 stops at the first entry whose word count is not 7.
  {
    const auto map = readBytes(buildLineStyleFile(
      {codes, {kLsNM, {{1, nameTable({{kLsLC, 1, "A"}, {kLsLC, 2, "B"}, {kLsLC, 3, "C", 8}})}}}}));
    EXPECT_EQ(2u, map->getCount());
  }
  // Version 5 takes any word count.
  {
    const auto map = readBytes(buildLineStyleFile(
      {codes, {kLsNM, {{1, nameTable({{kLsLC, 1, "A", 3}, {kLsLC, 2, "B", 9}, {kLsLC, 3, "C", 2}}, 5)}}}}));
    EXPECT_EQ(3u, map->getCount());
  }
  // Names without padding read as well while the next entry has the same
  // word count.
  {
    const auto map = readBytes(buildLineStyleFile(
      {codes, {kLsNM, {{1, nameTable({{kLsLC, 1, "Abcde", 7, false}, {kLsLC, 2, "Bc", 7, false},
                                      {kLsLC, 3, "C", 7, true}})}}}}));
    ASSERT_EQ(3u, map->getCount());
    EXPECT_FALSE(map->getDefinition(L"Abcde").isNull());
    EXPECT_FALSE(map->getDefinition(L"Bc").isNull());
    EXPECT_FALSE(map->getDefinition(L"C").isNull());
  }
  // Other versions, a zero count, and word counts below two take no names.
  for (const auto& table : {nameTable({{kLsLC, 1, "A"}}, 4), nameTable({}, 7),
                            nameTable({{kLsLC, 1, "A", 1}, {kLsLC, 2, "B", 1}}, 5)})
    EXPECT_EQ(0u, readBytes(buildLineStyleFile({codes, {kLsNM, {{1, table}}}}))->getCount());
}

TEST(RscLineStyleTest, TheSharedMapKeepsTheLaterFileOfAName)
{
  odDgReleaseRscLineStyleMap();
  EXPECT_FALSE(odDgRscLineStyleMapExists());
  EXPECT_TRUE(odDgGetRscLineStyleDefinition(L"Rail").isNull());
  EXPECT_EQ(0u, odDgGetRscLineStyleCount());
  EXPECT_EQ(OdString(), odDgGetRscLineStyleName(0));
  EXPECT_EQ(0, odDgGetRscLineStyleIndex(L"Rail"));

  TempFile first("rsc_ls_first.rsc", railFile());
  const auto secondBytes = buildLineStyleFile({
    {kLsLC, {{8, lineCode({{7.0, true}})}}},
    {kLsNM, {{1, nameTable({{kLsLC, 8, "Rail"}})}}},
  });
  TempFile second("rsc_ls_second.rsc", secondBytes);
  OdDgLineStyleDefRscMap::loadFile(first.od());
  const OdUInt32 firstNumber = odDgGetRscLineStyleNumber(L"Rail");
  OdDgLineStyleDefRscMap::loadFile(second.od());
  EXPECT_TRUE(odDgRscLineStyleMapExists());
  EXPECT_GT(odDgGetRscLineStyleNumber(L"Rail"), firstNumber);
  EXPECT_EQ(second.od(), odDgGetRscLineStyleFileName(L"Rail"));
  const OdDgRscLineStyleDefPtr rail = odDgGetRscLineStyleDefinition(L"RAIL");
  ASSERT_FALSE(rail.isNull());
  EXPECT_EQ(3, rail->getResourceKind());
  EXPECT_EQ(4, odDgGetRscLineStyleIndex(L"Rail"));
  EXPECT_EQ(rail.get(), odDgGetRscLineStyleDefinitionAt(4, 5).get());

  // The counter outlives the map.
  odDgReleaseRscLineStyleMap();
  OdDgLineStyleDefRscMap::loadFile(second.od());
  EXPECT_GT(odDgGetRscLineStyleNumber(L"Rail"), firstNumber + 1);
  odDgReleaseRscLineStyleMap();
}

TEST(RscLineStyleTest, ResourceSizesGovernWhereTheNextFieldsStart)
{
  // A compound declared longer than its fields: the extra bytes are skipped;
  // declared shorter: the fields are read all the same.
  std::vector<std::uint8_t> longer = compound({{kLsLC, 1, 0.5}});
  longer.resize(longer.size() + 68, 0xEE);
  OdByteReader in(longer.data(), longer.size());
  OdSmartPtr<OdDgCompoundLineStyleResource> made = OdRxObjectImpl<OdDgCompoundLineStyleResource>::createObject();
  OdDgCompoundLineStyleResource& cmp = *made;
  cmp.readData(in, 300);
  EXPECT_EQ(300u, in.position());
  EXPECT_EQ(1u, cmp.getComponentsCount());
  OdByteReader again(longer.data(), longer.size());
  cmp.readData(again, 200);
  EXPECT_EQ(200u, again.position());
  EXPECT_EQ(1u, cmp.getComponentsCount());

  EXPECT_EQ(2, odDgLsTypeCodeToTypeIndex(0x6C735053));
  EXPECT_EQ(5, odDgLsTypeCodeToTypeIndex(3));
  EXPECT_EQ(-1, odDgLsTypeCodeToTypeIndex(kLsNM));
  EXPECT_EQ(0xFFFFFFFFu, odDgLsTypeIndexToTypeCode(6));
  cmp.applyScale(2.0);
  OdDgCompoundComponentInfo c;
  cmp.getComponent(0, c);
  EXPECT_DOUBLE_EQ(1.0, c.getOffset());
  c.setType(kLsTypeLinePoint);
  EXPECT_EQ(0x6C734C50u, c.typeCode);
}

TEST(RscLineStyleTest, BrokenFilesFailCleanlyAndKeepWhatCameBefore)
{
  const auto good = railFile();
  // Every truncation: no crash, and never more than the whole file gives.
  for (std::size_t n = 0; n < good.size(); n += 3)
  {
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + n);
    EXPECT_LE(readBytes(cut)->getDefinitionCount(), 4u);
  }
  // A name longer than the file: the resources and the names before it
  // stay; references are not resolved.
  std::vector<std::uint8_t> broken(good);
  const std::string last = "Builtin3";
  auto at = std::search(broken.begin(), broken.end(), last.begin(), last.end());
  ASSERT_NE(broken.end(), at);
  at[-1] = 0x7F;
  const auto map = readBytes(broken);
  EXPECT_EQ(4u, map->getDefinitionCount());
  EXPECT_EQ(2u, map->getCount());
  auto* cmp = static_cast<OdDgCompoundLineStyleResource*>(map->getDefinition(L"Rail")->getResource());
  OdDgCompoundComponentInfo c;
  cmp->getComponent(0, c);
  EXPECT_EQ(40, c.getId());
}

TEST(RscLineStyleTest, HostileCountsAreRefusedQuickly)
{
  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  // Directory and table counts far beyond the file.
  auto bytes = railFile();
  for (std::size_t at : {std::size_t(80)})
  {
    auto patched = bytes;
    for (int i = 0; i < 4; ++i)
      patched[at + i] = 0xFF;
    EXPECT_EQ(0u, readBytes(patched)->getDefinitionCount());
  }
  // Many directory entries that all point at one table claiming a huge
  // number of resources, and many resources that all share one large point
  // symbol: refused by the size of the file, not read over and over.
  std::vector<std::uint8_t> bigSymbol(60000, 0x5A);
  const std::int64_t symbolSize = std::int64_t(pointSymbol(1.0, bigSymbol).size());
  std::vector<RscResource> shared;
  for (std::uint32_t i = 0; i < 2000; ++i)
    shared.push_back({i, {}, 88, symbolSize});
  const auto file = buildLineStyleFile({{kLsPS, {{1, pointSymbol(1.0, bigSymbol)}}}, {kL8PS, shared}});
  const auto map = readBytes(file);
  EXPECT_LT(map->getDefinitionCount(), 20u);
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - started).count(), 5.0);
}
} // namespace
