// The levels of the V8 test drawings through their public class: each level
// record loads as a level object whose getters answer what its record
// holds, and storing a level's own values back writes the bytes it was
// read from.
#include <gtest/gtest.h>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgCmColor.h"
#include "geometry/DgColorTableElement.h"
#include "levels/DgLevelMask.h"
#include "levels/DgLevelRecord.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "levels/DgLevelClasses.h"
#include "linestyles/DgTableRecordClasses.h"

TEST(LevelClassFiles, LevelsAnswerTheirRecordsAndWriteBackUnchanged)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int levels = 0;
  int tables = 0;
  int masks = 0;
  int gainedTexts = 0;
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
    // The database's level table is of its class, and so is every further
    // (reference) level table of the file.
    if (!db->getLevelTableId().isNull())
    {
      OdDgLevelTablePtr table = db->getLevelTable();
      ASSERT_FALSE(table.isNull());
      EXPECT_FALSE(table->isReferenceLevelTable());
    }
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull())
        return;
      if (e->getElementType() == 96 && e->getElementSubType() == 1)
      {
        ++tables;
        OdDgLevelTablePtr table = OdDgLevelTable::cast(e.get());
        ASSERT_FALSE(table.isNull());
        // Every live level is found by its name and its entry id.
        for (const OdDgElementId& child : table->childIds())
        {
          OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(child.openObject().get());
          if (level.isNull() || child.isErased() || level->getName().isEmpty())
            continue;
          EXPECT_FALSE(table->getAt(level->getName()).isNull());
          EXPECT_FALSE(table->getAt(level->getEntryId()).isNull());
        }
        return;
      }
      if (e->getElementType() == 99)
      {
        OdDgLevelMaskPtr mask = OdDgLevelMask::cast(e.get());
        ASSERT_FALSE(mask.isNull());
        ++masks;
        OdDgLevelMaskImpl stored;
        const OdDgByteArray own = odDgElementOwnData(*e);
        stored.readFields(own.data(), own.size());
        EXPECT_EQ(mask->getViewIndex(), stored.getViewIndex());
        EXPECT_EQ(mask->getLevelTableHandle(), stored.getLevelTableHandle());
        if (mask->fields().hasNameStates())
          return;
        for (OdUInt32 entryId = 1; entryId <= stored.getLevelCount() && entryId <= 80; ++entryId)
          EXPECT_EQ(mask->getLevelIsVisibleByEntryId(entryId), stored.getLevelBit(entryId, false));
        // A level the mask's table holds (with name states, only those
        // answer by entry id).
        const OdUInt32 entryId = CDGLevel::kDefaultEntryId;
        const bool shown = mask->getLevelIsVisibleByEntryId(entryId);
        const OdDgByteArray before = mask->recordBytes();
        OdDgLevelMaskIndexTablePtr index = db->getLevelMaskIndexTable();
        const bool namesIndexed = !index.isNull() && index->getMaxIndex() != 0;
        mask->setLevelIsVisible(entryId, shown);
        if (mask->getReferenceAttachId().isNull())
          EXPECT_EQ(mask->getLevelIsVisibleByEntryId(entryId), shown);
        // Without names to index, storing a level's own visibility back
        // changes no byte; with them the mask starts keeping name states.
        if (!namesIndexed && mask->getReferenceAttachId().isNull())
          EXPECT_EQ(mask->recordBytes(), before);
        else if (namesIndexed)
          EXPECT_TRUE(mask->fields().hasNameStates());
        return;
      }
      if (e->getElementType() != 95 || e->getElementSubType() != 1)
        return;
      OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(e.get());
      ASSERT_FALSE(level.isNull()) << e->isA()->name().c_str();
      ++levels;
      const CDGLevel stored = odDgReadLevel(*e);
      // Every level of a file is named, in the 16-bit form of its name linkage.
      EXPECT_FALSE(level->getName().isEmpty());
      EXPECT_EQ(level->getName(), e->getStringLinkageText(1));
      // The tables' name helper reads the same 16-bit text.
      EXPECT_EQ(odDgTableRecordName(e.get()), level->getName());
      EXPECT_EQ(level->getEntryId(), stored.getEntryId());
      EXPECT_EQ(level->getNumber(), stored.getNumber());
      EXPECT_EQ(level->getFlagWord(), stored.getFlags());
      EXPECT_EQ(level->getElementColorIndex(), stored.getElementColorIndex());
      EXPECT_EQ(level->getElementLineStyleEntryId(), stored.getElementLineStyleEntryId());
      EXPECT_EQ(level->getElementLineWeight(), stored.getElementLineWeight());
      EXPECT_EQ(level->getPriority(), stored.getPriority());
      EXPECT_EQ(level->getTransparency(), stored.getTransparency());
      EXPECT_EQ(level->getIsDisplayed(), stored.getIsDisplayed());
      EXPECT_EQ(level->getFlagBit14(), stored.getIsFrozen());

      // A level whose extended colour the file's list holds gains the
      // colour's true-colour text (key 68 element, 67 override) when it is
      // written and the file had none; from then on it writes back unchanged.
      auto gainsText = [&](OdUInt32 colour, OdUInt16 key) {
        OdDgCmColor entry;
        return colour >= 256 && OdDgColorTable::getExtendedColor(db.get(), colour, entry) &&
               e->getStringLinkageText(key).isEmpty();
      };
      const bool gainsElementText = gainsText(level->getElementColorIndex(), 68);
      const bool gainsOverrideText = gainsText(level->getOverrideColorIndex(), 67);
      auto rewrite = [&] {
        level->setFlagBit14(level->getFlagBit14());
        level->setElementLineWeight(level->getElementLineWeight());
        level->setNumber(level->getNumber());
      };
      OdDgByteArray before = level->recordBytes();
      if (gainsElementText || gainsOverrideText)
      {
        ++gainedTexts;
        rewrite();
        EXPECT_NE(level->recordBytes(), before);
        if (gainsElementText)
          EXPECT_FALSE(e->getStringLinkageText(68).isEmpty());
        if (gainsOverrideText)
          EXPECT_FALSE(e->getStringLinkageText(67).isEmpty());
        before = level->recordBytes();
      }
      rewrite();
      EXPECT_EQ(level->recordBytes(), before) << level->getEntryId();
    });
  }
  EXPECT_GT(levels, 0);
  EXPECT_GT(tables, 0);
  EXPECT_GT(masks, 0);
  EXPECT_EQ(gainedTexts, 1);   // "Platform Barrier" of CellsCountSample.dgn
}
