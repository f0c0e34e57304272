// The import context stack: neutral answers without an import, what a
// pushed context inherits from the enclosing one, and how changes in a
// nested context stay in it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "DgnImport.h"
#include "ImportTestKit.h"
#include "module/DgModule.h"

using namespace TD_DGN_IMPORT;

namespace
{
// Gives the tests made-up ids and empties the context stack after them. A context left behind
// would be inherited by the next test and would also keep the import lock, on which an import in
// another thread waits.
class ImportContext : public ::testing::Test
{
protected:
  void TearDown() override
  {
    // A failed assertion must not leave a context for the next test.
    while (importContextDepth() > 0)
      popImportContext();
  }
  // Turns small numbers into ids; dbId(n) has the handle n, so these ids sort as their numbers do.
  importtest::IdKit ids;
};

// Compares exactly, without a tolerance: the matrices tested are set to the identity, not
// computed.
bool isIdentity(const OdGeMatrix3d& m)
{
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (m(r, c) != (r == c ? 1.0 : 0.0))
        return false;
  return true;
}
} // namespace

TEST_F(ImportContext, WithoutAnImportEveryReaderAnswersItsNeutralValue)
{
  ASSERT_EQ(importContextDepth(), 0u);
  EXPECT_EQ(currentImportContext(), nullptr);
  EXPECT_EQ(currentImporter(), nullptr);
  EXPECT_TRUE(getImporterLinetypeId().isNull());
  EXPECT_TRUE(getConvertEmptyDataFieldsToSpaces());
  EXPECT_TRUE(getCropXRefExtraClipByExtents());
  EXPECT_FALSE(isExplodingCell());
  EXPECT_FALSE(getOverrideColor());
  EXPECT_EQ(getOverrideWeightValue(), 0u);
  EXPECT_TRUE(getXRefLevelTable().isNull());
  EXPECT_DOUBLE_EQ(getBlockScale(ids.dbId(5)), 1.0);
  const OdDgElementId level = ids.dgId(9);
  EXPECT_EQ(mapLevelId(level), level);
  OdGeMatrix3d m;
  // Spoiled on purpose: getCellTransform must write the identity over it. The line style scale and
  // the name counter below work the other way: their readers return false and leave the caller's
  // 3.5 and 4 as they were.
  m(0, 3) = 7.0;
  getCellTransform(m);
  EXPECT_TRUE(isIdentity(m));
  double scale = 3.5;
  EXPECT_FALSE(getLineStyleScale(scale));
  EXPECT_EQ(scale, 3.5);
  EXPECT_EQ(getFontNameCount(), 0u);
  EXPECT_TRUE(getFontName(0).isEmpty());
  EXPECT_TRUE(findSharedCellBlock(OdString("A")).isNull());
  OdUInt32 number = 4;
  EXPECT_FALSE(getNameCounter(OdString("Style"), number));
  EXPECT_EQ(number, 4u);
  EXPECT_EQ(getPendingDimAssociationCount(), 0u);
  SymbolHatchCacheEntry entry;
  EXPECT_FALSE(findSymbolHatch(ids.dgId(1), entry, 1.0, 1.0));
  EXPECT_TRUE(getCurrentView().isNull());
  // Popping with nothing pushed is harmless.
  popImportContext();
  EXPECT_EQ(importContextDepth(), 0u);
}

TEST_F(ImportContext, WithoutAnImportEverySetterDoesNothing)
{
  // The values set here differ from the defaults checked below, so anything kept by a setter would
  // show in the context pushed afterwards.
  setConvertEmptyDataFieldsToSpaces(false);
  setExplodingCell(true);
  setOverrideColorValue(12);
  setBlockScale(ids.dbId(1), 4.0);
  setNameCounter(OdString("Style"), 3);
  pushLineStyleScale(2.0);
  setSharedCellBlock(OdString("A"), ids.dbId(2));
  OdGeMatrix3d moved;
  moved(0, 3) = 5.0;
  setCellTransform(moved);
  EXPECT_TRUE(getConvertEmptyDataFieldsToSpaces());
  EXPECT_FALSE(isExplodingCell());
  // A context pushed afterwards starts from its defaults: nothing was kept.
  DgnImportContextScope scope(nullptr, false);
  const DgnImportContext* c = currentImportContext();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->convertEmptyDataFieldsToSpaces);
  EXPECT_FALSE(c->explodingCell);
  EXPECT_EQ(c->overrideColorValue, 0u);
  EXPECT_TRUE(c->blockScales.empty());
  EXPECT_TRUE(c->nameCounters.empty());
  EXPECT_TRUE(c->lineStyleScales.empty());
  EXPECT_TRUE(c->sharedCellBlocks.empty());
  EXPECT_TRUE(isIdentity(c->cellTransform));
}

TEST_F(ImportContext, AccessorsActOnTheTopContext)
{
  DgnImporter importer;
  DgnImportContextScope outer(&importer, false);
  EXPECT_EQ(currentImporter(), &importer);
  setOverrideWeight(true);
  setOverrideWeightValue(4);
  setNameCounter(OdString("TransformedSolid"), 7);
  OdUInt32 number = 0;
  EXPECT_TRUE(getNameCounter(OdString("TransformedSolid"), number));
  EXPECT_EQ(number, 7u);
  setNameCounter(OdString("TransformedSolid"), 8);
  EXPECT_TRUE(getNameCounter(OdString("TransformedSolid"), number));
  EXPECT_EQ(number, 8u);
  const OdDbObjectId block = ids.dbId(20), other = ids.dbId(21);
  setBlockScale(block, 0.25);
  EXPECT_DOUBLE_EQ(getBlockScale(block), 0.25);
  EXPECT_DOUBLE_EQ(getBlockScale(other), 1.0);
  // The name is the key, and the second block set under it replaces the first.
  setSharedCellBlock(OdString("ARROW"), block);
  setSharedCellBlock(OdString("ARROW"), other);
  EXPECT_EQ(findSharedCellBlock(OdString("ARROW")), other);
  clearSharedCellBlocks();
  EXPECT_TRUE(findSharedCellBlock(OdString("ARROW")).isNull());

  // The scales form a stack inside the context: the last one pushed is the one read. The third pop
  // meets an empty stack and does nothing, after which the reader answers false.
  pushLineStyleScale(2.0);
  pushLineStyleScale(3.0);
  double scale = 0.0;
  EXPECT_TRUE(getLineStyleScale(scale));
  EXPECT_EQ(scale, 3.0);
  popLineStyleScale();
  EXPECT_TRUE(getLineStyleScale(scale));
  EXPECT_EQ(scale, 2.0);
  popLineStyleScale();
  popLineStyleScale();
  EXPECT_FALSE(getLineStyleScale(scale));

  currentImportContext()->fontNames.push_back(OdString("Arial"));
  EXPECT_EQ(getFontNameCount(), 1u);
  EXPECT_EQ(getFontName(0), OdString("Arial"));
  EXPECT_TRUE(getFontName(1).isEmpty());
  clearFontNames();
  EXPECT_EQ(getFontNameCount(), 0u);

  {
    // The inner context starts from defaults and hides the outer one, so the override and the
    // counter look unset. Leaving the block pops it, and the outer values come back.
    DgnImportContextScope inner(nullptr, false);
    EXPECT_EQ(currentImporter(), nullptr);
    EXPECT_FALSE(getOverrideWeight());
    EXPECT_FALSE(getNameCounter(OdString("TransformedSolid"), number));
  }
  EXPECT_TRUE(getOverrideWeight());
  EXPECT_EQ(getOverrideWeightValue(), 4u);
}

TEST_F(ImportContext, APushInheritsTheSharedStateButNotTheLevelMasks)
{
  DgnImporter outerImporter, innerImporter;
  outerImporter.setDgnContinuousLinetypeId(ids.dbId(77));
  DgnImportContextScope outer(&outerImporter, false);
  DgnImportContext* e = currentImportContext();
  // From here to the sheet model flag the values are those a new context may take over. The first
  // pass below inherits all but the level mask and the sheet model flag; the nested pass takes
  // these two as well.
  e->colorIndexMap[3] = DgnColorMapEntry{1, 0x0000FF, false};
  e->multilineStyles[ids.dbId(40)] = MultilineStyleSignature();
  const OdDgElementId attachment = ids.dgId(50), table = ids.dgId(51);
  setCurrentXRefAttachment(attachment);
  setImportDgTextsAsDbMTexts(true);
  setLevelIdMapActive(true);
  pushLevelIdMap(DgnLevelIdMap());
  setXRefLevelTable(table);
  setCropXRefExtraClipByExtents(false);
  OdDgnImportViewFlags hidden;
  hidden.setShowText(false);
  hidden.pushCurrent();
  pushLevelMask(nullptr, nullptr, true);
  setNoSheetModelsImported(true);
  // Members that are the enclosing run's own.
  setConvertEmptyDataFieldsToSpaces(false);
  setImportInvisibleElements(true);
  setConvertColorIndicesToTrueColors(true);
  setShowNewXRefLevels(true);
  pushLineStyleScale(2.0);
  setNameCounter(OdString("N"), 1);
  setBlockScale(ids.dbId(60), 2.0);
  pushOwnerPath(ids.dbId(61));
  addConsumedElement(ids.dgId(62));
  setOverrideLevel(true);
  setSharedCellBlock(OdString("S"), ids.dbId(63));
  OdGeMatrix3d moved;
  moved(1, 3) = 4.0;
  setCellTransform(moved);
  resetImportModes();

  struct Case
  {
    bool nested;
    size_t levelMasks;
    bool noSheetModels;
  };
  for (const Case& k : {Case{false, 0, false}, Case{true, 1, true}})
  {
    SCOPED_TRACE(k.nested ? "nested" : "not nested");
    DgnImportContextScope inner(&innerImporter, k.nested);
    const DgnImportContext* n = currentImportContext();
    ASSERT_NE(n, e);
    EXPECT_EQ(innerImporter.getDgnContinuousLinetypeId(), outerImporter.getDgnContinuousLinetypeId());
    EXPECT_EQ(n->colorIndexMap.size(), 1u);
    EXPECT_EQ(n->multilineStyles.size(), 1u);
    EXPECT_EQ(getCurrentXRefAttachment(), attachment);
    EXPECT_TRUE(getImportDgTextsAsDbMTexts());
    EXPECT_TRUE(isLevelIdMapActive());
    EXPECT_EQ(n->levelIdMaps.size(), 1u);
    EXPECT_EQ(getXRefLevelTable(), table);
    EXPECT_FALSE(getCropXRefExtraClipByExtents());
    EXPECT_FALSE(OdDgnImportViewFlags::getCurrent().getShowText());
    EXPECT_EQ(n->levelMasks.size(), k.levelMasks);
    EXPECT_EQ(getNoSheetModelsImported(), k.noSheetModels);
    // Everything else starts at its default.
    EXPECT_TRUE(getConvertEmptyDataFieldsToSpaces());
    EXPECT_FALSE(getImportInvisibleElements());
    EXPECT_FALSE(getConvertColorIndicesToTrueColors());
    EXPECT_FALSE(getShowNewXRefLevels());
    EXPECT_TRUE(n->lineStyleScales.empty());
    EXPECT_TRUE(n->nameCounters.empty());
    EXPECT_TRUE(n->blockScales.empty());
    EXPECT_TRUE(n->ownerPath.empty());
    EXPECT_TRUE(n->consumedElements.empty());
    EXPECT_FALSE(getOverrideLevel());
    EXPECT_TRUE(n->sharedCellBlocks.empty());
    EXPECT_TRUE(isIdentity(n->cellTransform));
    EXPECT_FALSE(n->importModesRead);
    EXPECT_TRUE(n->savedColorMaps.empty());
  }
  // The enclosing context keeps its address while others are pushed and popped, so the pointer
  // taken at the start still holds.
  EXPECT_EQ(currentImportContext(), e);
}

// A nested context works on copies of what it inherits. The test pops, pushes and edits those
// copies in the inner context, then looks at the outer one through the pointer taken before.
TEST_F(ImportContext, ChangesInANestedContextNeverReachTheEnclosingOne)
{
  DgnImportContextScope outer(nullptr, false);
  DgnImportContext* e = currentImportContext();
  DgnLevelVisibilityMap shown;
  shown[1] = true;
  e->levelMasks.push_back(shown);
  OdDgnImportViewFlags flags;
  flags.pushCurrent();
  DgnLevelIdMap map;
  map[ids.dgId(1)] = ids.dgId(2);
  pushLevelIdMap(map);
  e->colorIndexMap[0] = DgnColorMapEntry{7, 0xFFFFFF, false};
  {
    DgnImportContextScope inner(nullptr, true);
    DgnImportContext* n = currentImportContext();
    popLevelMask();
    EXPECT_FALSE(hasLevelMask());
    OdDgnImportViewFlags noText;
    noText.setShowText(false);
    noText.pushCurrent();
    noText.pushCurrent();
    popLevelIdMap();
    // An empty map replaces the inherited one, which leaves the count at 1 in both contexts; the
    // check after the scope therefore also looks at the map's size.
    pushLevelIdMap(DgnLevelIdMap());
    n->colorIndexMap[0].aci = 1;
    // One set of flags is inherited and two are pushed; the outer stack still has its one
    // afterwards.
    EXPECT_EQ(n->viewFlagsStack.size(), 3u);
  }
  EXPECT_EQ(e->levelMasks.size(), 1u);
  EXPECT_TRUE(isLevelVisible(1, false));
  EXPECT_EQ(e->viewFlagsStack.size(), 1u);
  EXPECT_TRUE(OdDgnImportViewFlags::getCurrent().getShowText());
  ASSERT_EQ(e->levelIdMaps.size(), 1u);
  EXPECT_EQ(e->levelIdMaps[0].size(), 1u);
  EXPECT_EQ(e->colorIndexMap[0].aci, 7);
}

TEST_F(ImportContext, LevelIdsAreSubstitutedThroughTheTopMapOnly)
{
  DgnImportContextScope scope(nullptr, false);
  const OdDgElementId a = ids.dgId(1), b = ids.dgId(2), c = ids.dgId(3);
  setLevelIdMapActive(true);
  EXPECT_EQ(mapLevelId(a), a);  // active, but no map
  // Maps do not chain. With the lower map a becomes b; once the upper map is on top, a stays a
  // although the lower one knows it, and b becomes c.
  DgnLevelIdMap lower, upper;
  lower[a] = b;
  upper[b] = c;
  pushLevelIdMap(lower);
  EXPECT_EQ(mapLevelId(a), b);
  pushLevelIdMap(upper);
  EXPECT_EQ(mapLevelId(a), a);  // the lower map is not consulted
  EXPECT_EQ(mapLevelId(b), c);
  // Switching off leaves the maps in place and stops their use. The third pop below finds no map
  // and does nothing.
  setLevelIdMapActive(false);
  EXPECT_EQ(mapLevelId(b), b);
  setLevelIdMapActive(true);
  popLevelIdMap();
  popLevelIdMap();
  popLevelIdMap();
  EXPECT_EQ(mapLevelId(a), a);
}

TEST_F(ImportContext, SymbolHatchesMatchWithinAMillionthAndAreHandedOverEitherWay)
{
  DgnImportContextScope scope(nullptr, false);
  const OdDgElementId cell = ids.dgId(30);
  SymbolHatchCacheEntry stored;
  stored.pattern.push_back(OdHatchPatternLine());
  stored.value = 2.5;
  stored.word = 9;
  // Stored as zero, so the scales in the table are the differences themselves and no rounding
  // blurs the limit of 1e-6, which still matches. Either scale beyond it, in either direction, is
  // a mismatch.
  stored.scale1 = 0.0;
  stored.scale2 = 0.0;
  setSymbolHatch(cell, stored);
  struct Case
  {
    double scale1, scale2;
    bool match;
  };
  for (const Case& k : {Case{0.0, 0.0, true}, Case{1e-6, -1e-6, true}, Case{2e-6, 0.0, false}, Case{0.0, -3e-6, false}})
  {
    // The entry is filled for a cell that is stored, even when the scales do not match, so a
    // caller has to go by the return value. An unknown cell leaves the entry untouched.
    SymbolHatchCacheEntry found;
    EXPECT_EQ(findSymbolHatch(cell, found, k.scale1, k.scale2), k.match) << k.scale1 << " " << k.scale2;
    EXPECT_EQ(found.pattern.size(), 1u);
    EXPECT_EQ(found.value, 2.5);
    EXPECT_EQ(found.word, 9u);
  }
  SymbolHatchCacheEntry untouched;
  EXPECT_FALSE(findSymbolHatch(ids.dgId(31), untouched, 0.0, 0.0));
  EXPECT_TRUE(untouched.pattern.empty());
  clearSymbolHatches();
  EXPECT_FALSE(findSymbolHatch(cell, untouched, 0.0, 0.0));
}

TEST_F(ImportContext, PendingDimensionAssociationsAreListedInKeyOrder)
{
  DgnImportContextScope scope(nullptr, false);
  // Added in the opposite order, 90 before 10, to show that the listing goes by id. The third call
  // uses the key 10 again and replaces its record, so the count stays 2.
  const OdDbObjectId later = ids.dbId(90), earlier = ids.dbId(10);
  PendingDimAssociation a, b;
  a.diameter = true;
  addPendingDimAssociation(later, a);
  addPendingDimAssociation(earlier, b);
  b.diameter = true;
  addPendingDimAssociation(earlier, b);  // overwrites
  ASSERT_EQ(getPendingDimAssociationCount(), 2u);
  OdDbObjectId key;
  PendingDimAssociation record;
  getPendingDimAssociation(0, key, record);
  EXPECT_EQ(key, earlier);
  EXPECT_TRUE(record.diameter);
  getPendingDimAssociation(1, key, record);
  EXPECT_EQ(key, later);
  // Index 2 is one past the end: both outputs keep what the caller had in them.
  OdDbObjectId untouchedKey = ids.dbId(5);
  PendingDimAssociation untouched;
  getPendingDimAssociation(2, untouchedKey, untouched);
  EXPECT_EQ(untouchedKey.handle(), OdDbHandle(5));
  EXPECT_FALSE(untouched.diameter);
  clearPendingDimAssociations();
  EXPECT_EQ(getPendingDimAssociationCount(), 0u);
}

TEST_F(ImportContext, TheCurrentViewIsHeldWhileSetAndSharedWithANestedContext)
{
  OdDgModuleScope module;
  OdDgViewPtr view = OdDgView::createObject();
  // Later counts are compared with this one: the context adds one reference while the view is set
  // and releases it when popped. Clearing the view in the nested context drops that context's hold
  // and leaves the outer one's.
  const long before = view->numRefs();
  {
    DgnImportContextScope outer(nullptr, false);
    setCurrentView(view.get());
    EXPECT_EQ(view->numRefs(), before + 1);
    EXPECT_EQ(getCurrentView().get(), view.get());
    {
      DgnImportContextScope inner(nullptr, true);
      EXPECT_EQ(getCurrentView().get(), view.get());
      setCurrentView(nullptr);
      EXPECT_TRUE(getCurrentView().isNull());
    }
    EXPECT_EQ(getCurrentView().get(), view.get());
  }
  EXPECT_EQ(view->numRefs(), before);
}

TEST_F(ImportContext, MultilineStylesAreOneWhenTheirDefinitionsAre)
{
  MultilineStyleSignature a, b;
  for (MultilineStyleSignature* s : {&a, &b})
  {
    s->offsets.push_back(0.5);
    s->lineColorIndexes.push_back(3);
    s->lineStyleIds.push_back(0);
  }
  EXPECT_EQ(a, b);
  // One member is changed at a time and put back before the next, so an inequality can come from
  // that member alone.
  b.lineColorIndexes[0] = 4;
  EXPECT_NE(a, b);
  b.lineColorIndexes[0] = 3;
  b.endLineCap = true;
  EXPECT_NE(a, b);
}

TEST_F(ImportContext, AnImportOnAnotherThreadWaitsAndSeesNoContextMeanwhile)
{
  pushImportContext(nullptr, false);
  setExplodingCell(true);
  // Both start at the value that the final checks reject, so those checks pass only if the thread
  // has run.
  std::atomic<bool> sawContext{true}, pushed{false};
  std::thread other([&] {
    // Read before the push, while the main thread may still have its context with the exploding
    // flag set: a context is seen by the thread that pushed it alone. The push then waits for the
    // import lock.
    sawContext = currentImportContext() != nullptr || isExplodingCell();
    pushImportContext(nullptr, false);
    pushed = true;
    popImportContext();
  });
  // Gives the thread time to reach its push. A slow thread cannot fail the check that follows,
  // since pushed is false until the push has succeeded.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(pushed.load());
  // This thread's context is untouched by the waiting one.
  EXPECT_TRUE(isExplodingCell());
  // Must come before the join: the other thread cannot finish while this one holds the import
  // lock, and the two would wait for each other.
  popImportContext();
  other.join();
  EXPECT_FALSE(sawContext.load());
  EXPECT_TRUE(pushed.load());
  EXPECT_EQ(currentImportContext(), nullptr);
}
