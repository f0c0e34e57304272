// The colour index map filled from a palette, the background entry, saving
// and restoring around references; level masks built from a view's mask and
// their signature.
#include <gtest/gtest.h>

#include <vector>

#include "DgnImport.h"
#include "OdCmEntityColor.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgColorTableElement.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLevelRecord.h"
#include "levels/DgLevelTable.h"
#include "module/DgModule.h"

using namespace TD_DGN_IMPORT;

namespace
{
// Red in the low byte, as DGN palettes keep colours.
constexpr OdUInt32 rgb(OdUInt32 r, OdUInt32 g, OdUInt32 b) { return r | (g << 8) | (b << 16); }

// Each test opens its own import context with DgnImportContextScope. The fixture adds what
// surrounds it: the module member exists before the test body starts and is destroyed only after
// TearDown has run, so contexts are popped while the module is still alive.
class ColorsAndLevels : public ::testing::Test
{
protected:
  void TearDown() override
  {
    // The context stack is reached through free functions rather than the fixture, so a context
    // left on it would carry over to the next test. The loop empties it whatever the depth.
    while (importContextDepth() > 0)
      popImportContext();
  }
  DgnColorMapEntry entry(OdUInt32 index)
  {
    DgnColorMapEntry e;
    // EXPECT, not ASSERT, because a function returning a value cannot use the ASSERT macros. After
    // a failed lookup the test continues with whatever the entry then holds.
    EXPECT_TRUE(lookupColorIndex(index, e)) << index;
    return e;
  }
  OdDgModuleScope module;
};
} // namespace

TEST_F(ColorsAndLevels, PaletteEntriesBecomeTheNearestColourNumbers)
{
  DgnImportContextScope run(nullptr, false);
  struct Case
  {
    const char* name;
    OdUInt32 index, colour;
    OdUInt8 aci;
    bool inexact;
  };
  // Black at index 0 is reported as 7 and exact, while the same black at index 5 goes through
  // lookUpACI and is marked inexact. Almost red (254, 0, 0) gets number 1 but is inexact, and its
  // rgb must remain 254, not the 255 of number 1.
  const Case cases[] = {
    {"index 0 white", 0, rgb(255, 255, 255), 7, false},
    {"index 0 black", 0, rgb(0, 0, 0), 7, false},
    {"index 0 red", 0, rgb(255, 0, 0), 1, false},
    {"another index white", 5, rgb(255, 255, 255), 7, false},
    {"another index black", 5, rgb(0, 0, 0), OdCmEntityColor::lookUpACI(0, 0, 0), true},
    {"almost red", 9, rgb(254, 0, 0), 1, true},
    {"blue", 9, rgb(0, 0, 255), 5, false},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.name);
    // Green fills the other 255 entries, so an entry written at the wrong index shows up as
    // something other than 3.
    std::vector<OdUInt32> palette(256, rgb(0, 255, 0));
    palette[k.index] = k.colour;
    setColorIndexMapFromPalette(palette.data());
    EXPECT_EQ(currentImportContext()->colorIndexMap.size(), 256u);
    const DgnColorMapEntry e = entry(k.index);
    EXPECT_EQ(e.aci, k.aci);
    EXPECT_EQ(e.rgb, k.colour);
    EXPECT_EQ(e.inexact, k.inexact);
    EXPECT_EQ(entry(k.index == 0 ? 1 : 0).aci, 3);  // green everywhere else
  }
  // Black is no exact colour number: the special case is index 0's alone.
  EXPECT_NE(OdCmEntityColor::lookUpACI(0, 0, 0), 7);
  DgnColorMapEntry absent;
  // A palette fills indices 0 to 255, so 256 is the first one that is missing.
  EXPECT_FALSE(lookupColorIndex(256, absent));
  // No palette: the map stays as the last case left it.
  setColorIndexMapFromPalette(nullptr);
  EXPECT_EQ(entry(9).aci, 5);
}

TEST_F(ColorsAndLevels, TheBackgroundReplacesEntry255OnlyWhenTheMapHasOne)
{
  DgnImportContextScope run(nullptr, false);
  setBackgroundColor(rgb(255, 255, 255));
  // With no entry 255 to replace, the background colour must not create one.
  EXPECT_TRUE(currentImportContext()->colorIndexMap.empty());
  std::vector<OdUInt32> palette(256, rgb(255, 0, 0));
  setColorIndexMapFromPalette(palette.data());
  setBackgroundColor(rgb(0, 0, 0));
  const DgnColorMapEntry e = entry(255);
  // The exception for black belongs to index 0, so a black background at 255 is an ordinary
  // inexact colour. Entry 254 must keep the palette's red.
  EXPECT_EQ(e.aci, OdCmEntityColor::lookUpACI(0, 0, 0));
  EXPECT_TRUE(e.inexact);
  EXPECT_EQ(e.rgb, rgb(0, 0, 0));
  EXPECT_EQ(entry(254).aci, 1);
}

TEST_F(ColorsAndLevels, ASavedMapComesBackAndARestoreWithoutOneChangesNothing)
{
  DgnImportContextScope run(nullptr, false);
  std::vector<OdUInt32> red(256, rgb(255, 0, 0)), blue(256, rgb(0, 0, 255));
  setColorIndexMapFromPalette(red.data());
  // Nothing has been saved yet, so this restore must leave the red map in place. It has to run
  // before the save below to test that.
  restoreColorIndexMap();
  EXPECT_EQ(entry(4).aci, 1);
  saveColorIndexMap();
  setColorIndexMapFromPalette(blue.data());
  EXPECT_EQ(entry(4).aci, 5);
  restoreColorIndexMap();
  EXPECT_EQ(entry(4).aci, 1);
  // Restoring also takes the saved map off the stack, so saves and restores pair up.
  EXPECT_TRUE(currentImportContext()->savedColorMaps.empty());
}

TEST_F(ColorsAndLevels, ADatabaseGivesThePaletteInForce)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  DgnImportContextScope run(nullptr, false);
  setColorIndexMapFromDatabase(db.get());
  const std::vector<OdUInt32> palette = OdDgColorTable::currentPalette(db.get());
  // ASSERT, because the loop below indexes the palette up to 254.
  ASSERT_EQ(palette.size(), 256u);
  ASSERT_EQ(currentImportContext()->colorIndexMap.size(), 256u);
  for (OdUInt32 i : {1u, 3u, 100u, 254u})
    EXPECT_EQ(entry(i).rgb, palette[i]) << i;
}

TEST_F(ColorsAndLevels, ALevelMaskShowsTheLevelsOfItsTable)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgLevelTablePtr table = db->getLevelTable(kDgOpenForWrite);
  auto addLevel = [&](const char* name) {
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString(name), 0).get());
    // The entry id is read from the record opened through the id that add returned, since
    // visibility is looked up by that number.
    return OdDgLevelTableRecord::cast(table->add(level.get(), true).openObject().get())->getEntryId();
  };
  const OdUInt32 shown = addLevel("Shown"), hidden = addLevel("Hidden");
  OdDgLevelMaskPtr mask = OdDgLevelMask::createObject();
  // Only one level is set, so the visible state of the other comes from the mask's own default.
  mask->setLevelIsVisible(hidden, false);

  DgnImportContextScope run(nullptr, false);
  EXPECT_FALSE(hasLevelMask());
  // Without any mask the caller's default is the answer, even for the level switched off above.
  EXPECT_TRUE(isLevelVisible(hidden, true));
  {
    DgnLevelMaskScope masked(mask.get(), table.get(), true);
    EXPECT_TRUE(hasLevelMask());
    // In this check and the next the default is the opposite of the expected answer, so a lookup
    // that fell through to the default would fail.
    EXPECT_TRUE(isLevelVisible(shown, false));
    EXPECT_FALSE(isLevelVisible(hidden, true));
    EXPECT_FALSE(isLevelVisible(9999, false));  // no such level: the default
    EXPECT_TRUE(isLevelVisible(9999, true));
    // The signature holds one character for each level of the table.
    EXPECT_EQ(getLevelMaskSignature().getLength(), int(table->getLevelCount()));
  }
  EXPECT_FALSE(hasLevelMask());
  // Without a mask the map is empty and every level takes the default.
  pushLevelMask(nullptr, table.get(), true);
  EXPECT_TRUE(hasLevelMask());
  // The pushed map counts as a mask but has no entries, so the level visible above now takes the
  // default false and the signature is empty.
  EXPECT_FALSE(isLevelVisible(shown, false));
  EXPECT_TRUE(getLevelMaskSignature().isEmpty());
  popLevelMask();
  // The first pop removed the only mask. This extra one must be harmless on an empty stack.
  popLevelMask();
  EXPECT_FALSE(hasLevelMask());
}

TEST_F(ColorsAndLevels, TheSignatureListsTheLastMapByAscendingEntryId)
{
  // Asked before this test opens a context, the signature is empty rather than an error.
  EXPECT_TRUE(getLevelMaskSignature().isEmpty());
  DgnImportContextScope run(nullptr, false);
  DgnLevelVisibilityMap lower, last;
  lower[2] = false;
  last[3] = true;
  last[1] = false;
  last[7] = true;
  // The maps are pushed directly, without a table or mask, so that the entry ids are known.
  currentImportContext()->levelMasks.push_back(lower);
  currentImportContext()->levelMasks.push_back(last);
  // Ids 1, 3, 7 hold false, true, true, giving 0, 1, 1 although they were inserted as 3, 1, 7. Id
  // 2 of the lower map would have added a fourth character.
  EXPECT_EQ(getLevelMaskSignature(), OdString("011"));
  EXPECT_TRUE(isLevelVisible(2, true));  // only the last map counts
}
