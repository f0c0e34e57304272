// Simple dashes of line styles whose definitions are stored in the drawing:
// the definition named by the style's handle, its references found by
// handle, else by ordinal among the file's definitions of their kind, and
// lengths in units type 1 divided by the default model's units of
// resolution per storage unit.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "database/DgHostAppServices.h"
#include "linestyles/DgLineStyleDefRecord.h"
#include "linestyles/DgLineStyleRecord.h"
#include "rsc/DgLineStyleResources.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "storage/DgIdMapping.h"
#include "elements/DgUnitDefinition.h"
#include "LineStyleDefinitionFixture.h"
#include "OdError.h"
#include "OdMutex.h"
#include "OdGiLinetype.h"
#include "OdRxObjectImpl.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
class LineStyleFileDashes : public lstest::StyleTablesTest
{
protected:
  void SetUp() override
  {
    lstest::StyleTablesTest::SetUp();
    OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
    ASSERT_FALSE(model.isNull());
    OdDgStorageUnitDefinition storage = model->getStorageUnit();
    storage.uorPerStorage = 1000.0;
    model->setStorageUnit(storage);
  }

  // A definition record holding `impl`'s resource, appended to the table.
  OdDgElementId addDefinition(OdDgLineStyleDefTableRecordImpl& impl)
  {
    return lstest::addDefinition(*db, *definitions, impl);
  }

  // A line code of strokes (length, dash?).
  OdDgElementId addLineCode(const std::vector<std::pair<double, bool>>& strokes)
  {
    OdDgLineStyleDefTableRecordImpl impl;
    impl.setName(OdString("Code"));
    impl.setResourceKind(OdDgLineStyleResource::kLineCode);
    auto* code = static_cast<OdDgLineCodeResource*>(impl.resource());
    for (const auto& s : strokes)
    {
      OdDgLineCodeStrokeInfo stroke;
      stroke.setLength(s.first);
      stroke.setDash(s.second);
      code->addStroke(stroke);
    }
    return addDefinition(impl);
  }

  // A line point on a line code (by handle, or by ordinal when `handle` is
  // 0) with one symbol of stroke placement 2 on stroke 0.
  OdDgElementId addLinePoint(OdUInt64 handle, OdInt32 ordinal)
  {
    OdDgLineStyleDefTableRecordImpl impl;
    impl.setResourceKind(OdDgLineStyleResource::kLinePoint);
    auto* point = static_cast<OdDgLinePointResource*>(impl.resource());
    point->setLineCodeType(kLsTypeLineCode);
    point->setLineCodeId(ordinal);
    point->setLineCodeHandle(handle);
    OdDgLinePointSymbolInfo symbol;
    symbol.setType(kLsTypePointSymbolV8);
    symbol.setStrokeNumber(0);
    symbol.setStrokePlacement(2);
    point->addSymbol(symbol);
    return addDefinition(impl);
  }

  OdDgElementId addCompound(const std::vector<std::pair<int, std::pair<OdInt32, OdUInt64>>>& components)
  {
    OdDgLineStyleDefTableRecordImpl impl;
    impl.setResourceKind(OdDgLineStyleResource::kCompound);
    auto* compound = static_cast<OdDgCompoundLineStyleResource*>(impl.resource());
    for (const auto& c : components)
    {
      OdDgCompoundComponentInfo info;
      info.setType(c.first);
      info.setId(c.second.first);
      info.handle = c.second.second;
      compound->addComponent(info);
    }
    return addDefinition(impl);
  }

  OdDgLineStyleTableRecordPtr addStyle(const char* name, const OdDgElementId& definition, OdUInt32 unitsType)
  {
    OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::createObject();
    style->setName(OdString(name));
    db->addElement(style.get(), 0);
    EXPECT_EQ(styles->add(style.get()), eOk);
    style->setDefinitionId(definition);
    style->setFlagBit0(true);
    style->setUnitsType(unitsType);
    return style;
  }

  static std::vector<double> lengths(const OdDgLineStyleTableRecord& style)
  {
    std::vector<double> out;
    for (const OdDgLineStyleSimpleDash& d : style.simpleDashes())
      out.push_back(d.length);
    return out;
  }
};
} // namespace

TEST_F(LineStyleFileDashes, LineCodeLengthsFollowTheUnitsType)
{
  const OdDgElementId code = addLineCode({{2000.0, true}, {1000.0, false}});
  struct Case { OdUInt32 units; std::vector<double> dashes; double pattern; };
  const Case cases[] = {
      {0, {2000.0, -1000.0}, 3000.0},       // units of resolution as stored
      {1, {2.0, -1.0}, 3.0},                // master units: divided by 1000 per storage unit
  };
  int n = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.units);
    OdDgLineStyleTableRecordPtr style = addStyle(n++ ? "Master" : "Uors", code, c.units);
    EXPECT_FALSE(style->drawingDataValid());
    ASSERT_TRUE(style->buildSimpleDashes());
    EXPECT_TRUE(style->drawingDataValid());
    EXPECT_EQ(lengths(*style), c.dashes);
    EXPECT_DOUBLE_EQ(style->simplePatternLength(), c.pattern);
  }
}

TEST_F(LineStyleFileDashes, ReferencesResolveByHandleThenByOrdinalOfTheirKind)
{
  addLineCode({{5.0, true}});                                           // line code 0
  const OdDgElementId second = addLineCode({{1000.0, true}, {500.0, false}});  // line code 1
  const OdUInt64 secondHandle = second.getHandle();
  ASSERT_NE(secondHandle, 0u);
  EXPECT_EQ(odDgFindLineStyleDefinition(db.get(), 1, kLsTypeLineCode)->elementId(), second);
  EXPECT_TRUE(odDgFindLineStyleDefinition(db.get(), 2, kLsTypeLineCode).isNull());
  EXPECT_TRUE(odDgFindLineStyleDefinition(db.get(), 0, kLsTypeLinePoint).isNull());
  EXPECT_TRUE(odDgFindLineStyleDefinition(db.get(), 0, kLsTypeNone).isNull());

  // Stroke placement 2 on stroke 0: the dash is halved, the second half
  // carries the symbol; the line point alone draws the symbol's stroke as
  // gaps (the symbol stands in for the dash).
  const OdDgElementId byHandle = addLinePoint(secondHandle, 0);
  const OdDgElementId byOrdinal = addLinePoint(0, 1);
  for (const OdDgElementId& def : {byHandle, byOrdinal})
  {
    OdDgLineStyleTableRecordPtr style = addStyle(def == byHandle ? "ByHandle" : "ByOrdinal", def, 1);
    ASSERT_TRUE(style->buildSimpleDashes());
    EXPECT_EQ(lengths(*style), (std::vector<double>{-0.5, -0.5, -0.5}));
    EXPECT_TRUE(style->simpleDashes()[1].carriesSymbol);
    EXPECT_FALSE(style->simpleDashes()[0].carriesSymbol);
  }

  // A compound draws its first line code with its first line point's
  // symbols; its line code is found by ordinal here.
  const OdDgElementId compound =
      addCompound({{kLsTypeLinePoint, {0, byHandle.getHandle()}}, {kLsTypeLineCode, {1, 0}}});
  OdDgLineStyleTableRecordPtr style = addStyle("Compound", compound, 1);
  ASSERT_TRUE(style->buildSimpleDashes());
  EXPECT_EQ(lengths(*style), (std::vector<double>{0.5, 0.5, -0.5}));
  EXPECT_TRUE(style->simpleDashes()[1].carriesSymbol);
}

TEST_F(LineStyleFileDashes, MissingDefinitionsBuildNothingAndSaySo)
{
  // A compound whose only line code is neither in the file nor in a map,
  // and a style whose handle names nothing.
  const OdDgElementId compound = addCompound({{kLsTypeLineCode, {7, 0}}});
  OdDgLineStyleTableRecordPtr broken = addStyle("Broken", compound, 0);
  EXPECT_FALSE(broken->buildSimpleDashes());
  EXPECT_TRUE(broken->drawingDataValid());
  EXPECT_TRUE(broken->simpleDashes().empty());

  OdDgLineStyleTableRecordPtr dangling = addStyle("Dangling", OdDgElementId(), 0);
  EXPECT_FALSE(dangling->buildSimpleDashes());
  EXPECT_TRUE(dangling->drawingDataValid());

  // An erased definition is not found by its ordinal any more.
  const OdDgElementId code = addLineCode({{1.0, true}});
  ASSERT_FALSE(odDgFindLineStyleDefinition(db.get(), 0, kLsTypeLineCode).isNull());
  code.openObject()->erase(true);
  EXPECT_TRUE(odDgFindLineStyleDefinition(db.get(), 0, kLsTypeLineCode).isNull());
}

TEST_F(LineStyleFileDashes, BuiltDashesAreKeptUntilTheCacheIsCleared)
{
  const OdDgElementId code = addLineCode({{3000.0, true}, {1000.0, false}});
  OdDgLineStyleTableRecordPtr style = addStyle("Kept", code, 1);
  ASSERT_TRUE(style->buildSimpleDashes());
  // A changed definition is seen only once the style's cache is cleared.
  OdDgLineStyleDefTableRecordPtr def = OdDgLineStyleDefTableRecord::cast(code.openObject().get());
  def->setResourceKind(OdDgLineStyleResource::kPointSymbol);
  EXPECT_TRUE(style->buildSimpleDashes());
  EXPECT_EQ(lengths(*style), (std::vector<double>{3.0, -1.0}));
  style->invalidateCache();
  EXPECT_FALSE(style->buildSimpleDashes());
  EXPECT_TRUE(style->simpleDashes().empty());
}

// Every line style an element of the sample drawings names is answered by
// the file's table, and every style defined in the file by a line code, a
// line point or a compound reaches its definition and builds its dashes.
TEST(LineStyleFileDashesFiles, EveryNamedStyleResolvesAndFileDefinitionsDraw)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int named = 0, unresolved = 0, fileDefined = 0, built = 0, patterned = 0;
  struct Context : OdGiContextForDgDatabase
  {
  };
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      continue;                                    // files the loader refuses are its own tests' concern
    }
    OdDgLineStyleTablePtr table = db->getLineStyleTable();
    ASSERT_FALSE(table.isNull());
    OdSmartPtr<Context> ctx(new OdRxObjectImpl<Context>(), kOdRxAttach);
    ctx->setDatabase(db.get());
    std::set<OdUInt32> styles;
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (!e.isNull() && e->header().isGraphic() && e->header().hasDisplayBlock())
        styles.insert(OdUInt32(e->getLineStyleEntryId()));
    });
    for (OdUInt32 entryId : styles)
    {
      ++named;
      const OdDgElementId id = table->getAt(entryId);
      OdDgLineStyleTableRecordPtr style =
          id.isNull() ? OdDgLineStyleTableRecordPtr() : OdDgLineStyleTableRecord::cast(id.openObject().get());
      if (style.isNull())
      {
        // Only numbers that are negative as signed values may miss.
        EXPECT_LT(OdInt32(entryId), 0) << entryId;
        ++unresolved;
        continue;
      }
      if (!style->getFlagBit0() || entryId <= 7)
        continue;
      ++fileDefined;
      const OdDgElementId defId = style->getDefinitionId();
      ASSERT_FALSE(defId.isNull()) << entryId;
      OdDgLineStyleDefTableRecordPtr def = OdDgLineStyleDefTableRecord::cast(defId.openObject().get());
      ASSERT_FALSE(def.isNull()) << entryId;
      const bool draws = style->buildSimpleDashes();
      EXPECT_TRUE(style->drawingDataValid());
      if (draws)
      {
        ++built;
        // What draws dashes gives the DGN line-style drawing components too.
        OdGiDgLinetypeTraits traits;
        EXPECT_TRUE(style->fillDgLinetypeTraits(traits)) << entryId;
        EXPECT_FALSE(traits.components().empty()) << entryId;
        double pattern = 0.0;
        for (const OdDgLineStyleSimpleDash& d : style->simpleDashes())
          pattern += d.length < 0 ? -d.length : d.length;
        EXPECT_GT(pattern, 0.0) << entryId;
        // The line-style node lays those components; the drawing context
        // hands the kit no plain line type of them.
        EXPECT_EQ(ctx->lineType(reinterpret_cast<OdDbStub*>(id.stub())), nullptr) << entryId;
        bool gap = false;
        for (const OdGiDgLinetypeComponent& c : traits.components())
          for (const OdGiDgLinetypeStroke& s : c.strokes)
            gap = gap || ((s.flags & OdGiDgLinetypeStroke::kDash) == 0 && s.length > 0.0);
        if (gap)
          ++patterned;
      }
      else
        std::printf("%s: style %u (definition kind %d) builds no dashes\n", path.c_str(), entryId,
                    def->getResourceKind());
    }
  }
  std::printf("styles named %d (unresolved %d), defined in the file %d, drawn with dashes %d, with gaps %d\n",
              named, unresolved, fileDefined, built, patterned);
  EXPECT_GT(named, 0);
  if (fileDefined > 0)
  {
    EXPECT_GT(built, 0);
    EXPECT_GT(patterned, 0);
  }
}

TEST_F(LineStyleFileDashes, CompoundWithoutLineCodeTakesItsLinePointsOwnCode)
{
  addLineCode({{5.0, true}});                                                 // line code 0
  const OdDgElementId code = addLineCode({{1000.0, true}, {500.0, false}});   // line code 1
  const OdDgElementId point = addLinePoint(code.getHandle(), 0);
  struct Case
  {
    const char* name;
    std::vector<std::pair<int, std::pair<OdInt32, OdUInt64>>> components;
    std::vector<double> dashes;
  };
  const Case cases[] = {
      // The line point alone: its own line code, the symbol's stroke left as
      // gaps, then split where the symbol sits.
      {"PointOnly", {{kLsTypeLinePoint, {0, point.getHandle()}}}, {-0.5, -0.5, -0.5}},
      // A point symbol component adds no dashes; the first line code wins
      // over a later one.
      {"FirstCode",
       {{kLsTypePointSymbolV8, {0, 0}}, {kLsTypeLineCode, {0, 0}}, {kLsTypeLineCode, {1, 0}}},
       {0.005}},
      // A line code that cannot be found leaves the line point to draw on
      // its own line code.
      {"MissingCode", {{kLsTypeLineCode, {9, 0}}, {kLsTypeLinePoint, {0, point.getHandle()}}}, {-0.5, -0.5, -0.5}},
      // Neither found: no dashes.
      {"NothingFound", {{kLsTypeLineCode, {9, 0}}, {kLsTypeLinePoint, {4, 0}}}, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgLineStyleTableRecordPtr style = addStyle(c.name, addCompound(c.components), 1);
    EXPECT_EQ(style->buildSimpleDashes(), !c.dashes.empty());
    EXPECT_EQ(lengths(*style), c.dashes);
  }
}

TEST_F(LineStyleFileDashes, ThreadsDrawingOneStyleShareOneBuild)
{
  // Loading on several threads: the record's lock lets one thread build
  // its drawing data; every thread then sees the same dashes and
  // components, and every lock taken is given back.
  db->setMultithreadingMode(2);
  const OdDgElementId code = addLineCode({{2000.0, true}, {1000.0, false}, {500.0, true}});
  OdDgLineStyleTableRecordPtr style = addStyle("Shared", code, 1);
  constexpr int kThreads = 4;
  std::vector<std::vector<double>> dashes(kThreads);
  std::vector<std::size_t> strokes(kThreads);
  std::vector<double> patterns(kThreads);
  odThreadsCounterIncrease();
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        odThreadsCounterIncrease();
        const std::size_t i = static_cast<std::size_t>(t);
        OdGiDgLinetypeTraits traits;
        if (style->fillDgLinetypeTraits(traits) && !traits.components().empty())
        {
          strokes[i] = traits.components()[0].strokes.size();
          patterns[i] = traits.patternLength();
        }
        if (style->buildSimpleDashes())
          dashes[i] = lengths(*style);
        odThreadsCounterDecrease();
      });
    for (std::thread& t : threads)
      t.join();
  }
  odThreadsCounterDecrease();
  for (int t = 0; t < kThreads; ++t)
  {
    const std::size_t i = static_cast<std::size_t>(t);
    EXPECT_EQ(dashes[i], (std::vector<double>{2.0, -1.0, 0.5}));
    EXPECT_EQ(strokes[i], 3u);
    EXPECT_DOUBLE_EQ(patterns[i], patterns[0]);
  }
  EXPECT_GT(patterns[0], 0.0);
  EXPECT_EQ(db->mutexPool().keysInBucketOf(style->elementId().stub()), 0u);
}

TEST_F(LineStyleFileDashes, OnlyADefinitionOfTheFileIsAReferenceAndFollowsAMapping)
{
  const OdDgElementId code = addLineCode({{1.0, true}});
  const OdDgElementId other = addLineCode({{2.0, true}});
  OdDgLineStyleTableRecordPtr style = addStyle("Referring", code, 0);
  const auto collected = [](const OdDgLineStyleTableRecord& s) {
    std::vector<OdDgElementId> ids;
    s.collectReferences([&ids](const OdDgElementId& id) { ids.push_back(id); });
    return ids;
  };
  EXPECT_EQ(collected(*style), (std::vector<OdDgElementId>{code}));

  // A mapping that names another record for the definition: the handle
  // follows it; a mapping without the definition keeps it.
  OdDgIdMappingPtr unrelated = OdDgIdMapping::createObject(11);
  unrelated->setOriginDatabase(db.get());
  unrelated->setDestinationDatabase(db.get());
  EXPECT_FALSE(style->translateReferences(*unrelated));
  EXPECT_EQ(style->getDefinitionId(), code);
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(db.get());
  mapping->setDestinationDatabase(db.get());
  mapping->assign(OdDgIdPair(code, other, true));
  EXPECT_TRUE(style->translateReferences(*mapping));
  EXPECT_EQ(style->getDefinitionId(), other);

  // Found by its name in the RSC files (flags bit 0 clear): the stored
  // handle is no reference, and no mapping changes it.
  style->setFlagBit0(false);
  EXPECT_TRUE(collected(*style).empty());
  OdDgIdMappingPtr back = OdDgIdMapping::createObject(11);
  back->setOriginDatabase(db.get());
  back->setDestinationDatabase(db.get());
  back->assign(OdDgIdPair(other, code, true));
  EXPECT_FALSE(style->translateReferences(*back));
  EXPECT_EQ(style->fields().getDefinitionHandle(), other.getHandle());
}

TEST_F(LineStyleFileDashes, DefinitionsReportAndMapTheHandlesTheirResourcesHold)
{
  const OdDgElementId code = addLineCode({{1.0, true}});
  const OdDgElementId other = addLineCode({{2.0, true}});
  const OdDgElementId point = addLinePoint(code.getHandle(), 0);
  const OdDgElementId compound =
      addCompound({{kLsTypeLineCode, {0, other.getHandle()}}, {kLsTypeLinePoint, {0, point.getHandle()}},
                   {kLsTypeLineCode, {0, 0}}});
  const auto collected = [](const OdDgElementId& id) {
    std::vector<OdDgElementId> ids;
    OdDgLineStyleDefTableRecord::cast(id.openObject().get())->collectReferences([&ids](const OdDgElementId& e) {
      ids.push_back(e);
    });
    return ids;
  };
  // Handles 0 (the line point's symbol, the compound's third component)
  // name nothing; a line code refers to nothing.
  EXPECT_EQ(collected(point), (std::vector<OdDgElementId>{code}));
  EXPECT_EQ(collected(compound), (std::vector<OdDgElementId>{other, point}));
  EXPECT_TRUE(collected(code).empty());

  // The mapping names `other` for `code`: the line point's base line code
  // follows; the compound's handles have no mapping and stay.
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(db.get());
  mapping->setDestinationDatabase(db.get());
  mapping->assign(OdDgIdPair(code, other, true));
  OdDgLineStyleDefTableRecordPtr linePoint = OdDgLineStyleDefTableRecord::cast(point.openObject().get());
  EXPECT_TRUE(linePoint->translateReferences(*mapping));
  const OdDgLineStyleResourcePtr resource = linePoint->getResource();
  ASSERT_FALSE(resource.isNull());
  EXPECT_EQ(static_cast<const OdDgLinePointResource*>(resource.get())->getLineCodeHandle(), other.getHandle());
  EXPECT_EQ(collected(point), (std::vector<OdDgElementId>{other}));
  OdDgLineStyleDefTableRecordPtr compoundRecord = OdDgLineStyleDefTableRecord::cast(compound.openObject().get());
  EXPECT_FALSE(compoundRecord->translateReferences(*mapping));
  EXPECT_EQ(collected(compound), (std::vector<OdDgElementId>{other, point}));
}
