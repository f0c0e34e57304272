// The public level class over its record: getters read the record, setters
// pass the write check and change only their field.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "elements/DgCmColor.h"
#include "database/DgDatabase.h"
#include "symbology/DgDrawUtilities.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgElementCopy.h"
#include "record/DgElementRecord.h"
#include "database/DgHostAppServices.h"
#include "storage/DgIdMapping.h"
#include "levels/DgLevelRecord.h"
#include "levels/DgLevelTable.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "extensions/DgXAttributesMaterialTable.h"
#include "OdError.h"
#include "OdGiBaseVectorizer.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgColorTableElement.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgMaterialAssignmentPE.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "models/DgViewClasses.h"

namespace
{
// A DGN index colour as the drawing context hands it on (method 199).
inline OdCmEntityColor dgnIndexColor(OdUInt32 index)
{
  OdCmEntityColor c;
  c.setColor((OdUInt32(OdCmEntityColor::kByDgnIndex) << 24) | index);
  return c;
}
OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

class LevelClass : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgLevelTablePtr table;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    table = db->getLevelTable(kDgOpenForWrite);
    ASSERT_FALSE(table.isNull());
  }

  // A level of the table, named and with a free entry id.
  OdDgLevelTableRecordPtr addLevel(const char* name)
  {
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString(name), 0).get());
    EXPECT_FALSE(level.isNull());
    const OdDgElementId id = table->add(level.get());
    EXPECT_FALSE(id.isNull());
    return OdDgLevelTableRecord::cast(id.openObject().get());
  }
};
} // namespace

TEST_F(LevelClass, TheTableAndItsLevelsAreTheirClasses)
{
  EXPECT_TRUE(table->isKindOf(OdDgLevelTable::desc()));
  const OdDgElementId id = table->getAt(OdString("Default"));
  ASSERT_FALSE(id.isNull());
  EXPECT_EQ(table->getAt(OdUInt32(64)), id);
  OdDgElementPtr e = id.openObject();
  ASSERT_TRUE(e->isKindOf(OdDgLevelTableRecord::desc()));
  ASSERT_TRUE(e->isKindOf(OdDgTableRecord::desc()));
  OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(e.get());
  EXPECT_EQ(level->getName(), OdString("Default"));
  EXPECT_EQ(level->getEntryId(), 64u);
  // The default level of a new database is shown and plotted, as any new
  // level is.
  EXPECT_TRUE(level->getIsDisplayed());
  EXPECT_TRUE(level->getIsPlotted());
  EXPECT_FALSE(level->getFlagBit14());
  EXPECT_FALSE(level->hasTimeStamp());
  EXPECT_EQ(level->getNumber(), 0u);
  // The class table makes levels of this class for type 95, kind 1.
  OdRxObjectPtr made = OdDgLevelTableRecord::desc()->create();
  OdDgLevelTableRecordPtr fresh = OdDgLevelTableRecord::cast(made.get());
  ASSERT_FALSE(fresh.isNull());
  EXPECT_EQ(fresh->getElementType(), 95);
  EXPECT_EQ(fresh->getElementSubType(), 1);
}

TEST_F(LevelClass, EachSetterChangesItsFieldOnly)
{
  struct Case
  {
    const char* what;
    std::function<void(OdDgLevelTableRecord&)> set;
    std::function<bool(const CDGLevel& before, const CDGLevel& after)> check;
  };
  const Case cases[] = {
      {"number", [](OdDgLevelTableRecord& l) { l.setNumber(77); }, [](const CDGLevel&, const CDGLevel& l) { return l.getNumber() == 77; }},
      {"element colour", [](OdDgLevelTableRecord& l) { l.setElementColorIndex(5); },
       [](const CDGLevel&, const CDGLevel& l) { return l.getElementColorIndex() == 5; }},
      {"element style", [](OdDgLevelTableRecord& l) { l.setElementLineStyleEntryId(3); },
       [](const CDGLevel&, const CDGLevel& l) { return l.getElementLineStyleEntryId() == 3; }},
      {"element weight", [](OdDgLevelTableRecord& l) { l.setElementLineWeight(9); },
       [](const CDGLevel&, const CDGLevel& l) { return l.getElementLineWeight() == 9; }},
      {"override colour", [](OdDgLevelTableRecord& l) { l.setOverrideColorIndex(200); },
       [](const CDGLevel&, const CDGLevel& l) { return l.getOverrideColorIndex() == 200; }},
      {"override style", [](OdDgLevelTableRecord& l) { l.setOverrideLineStyleEntryId(6); },
       [](const CDGLevel&, const CDGLevel& l) { return l.getOverrideLineStyleEntryId() == 6; }},
      {"override weight", [](OdDgLevelTableRecord& l) { l.setOverrideLineWeight(4); },
       [](const CDGLevel&, const CDGLevel& l) { return l.getOverrideLineWeight() == 4; }},
      {"use override colour", [](OdDgLevelTableRecord& l) { l.setUseOverrideColor(true); },
       [](const CDGLevel& b, const CDGLevel& l) { return l.getFlags() == (b.getFlags() | 0x0001); }},
      {"frozen", [](OdDgLevelTableRecord& l) { l.setFlagBit14(true); },
       [](const CDGLevel& b, const CDGLevel& l) { return l.getFlags() == (b.getFlags() | 0x4000); }},
      {"hidden", [](OdDgLevelTableRecord& l) { l.setIsDisplayed(false); },
       [](const CDGLevel& b, const CDGLevel& l) { return l.getFlags() == (b.getFlags() & ~0x0020); }},
      {"not plotted", [](OdDgLevelTableRecord& l) { l.setIsPlotted(false); },
       [](const CDGLevel& b, const CDGLevel& l) { return l.getFlags() == (b.getFlags() & ~0x0040); }},
      {"priority", [](OdDgLevelTableRecord& l) { l.setPriority(12); },
       [](const CDGLevel&, const CDGLevel& l) { return l.getRawPriority() == 12000; }},
      {"element material", [](OdDgLevelTableRecord& l) { l.setElementMaterialName(OdString("Brick")); },
       [](const CDGLevel&, const CDGLevel& l) { return l.getElementMaterialName() == OdString("Brick"); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgLevelTableRecordPtr level = addLevel(c.what);
    // Start every case from the same flag word.
    level->setFlagBit14(false);
    level->setIsDisplayed(true);
    level->setIsPlotted(true);
    level->setUseOverrideColor(false);
    const CDGLevel before = odDgReadLevel(*level);
    const OdUInt32 entryId = level->getEntryId();
    c.set(*level);
    const CDGLevel after = odDgReadLevel(*level);
    EXPECT_TRUE(c.check(before, after));
    EXPECT_EQ(after.getEntryId(), entryId);
    EXPECT_EQ(level->getName(), OdString(c.what));
    EXPECT_TRUE(level->isModified());
    // What the setter did not touch is as it was.
    if (std::string(c.what) != "number")
    {
      EXPECT_EQ(after.getNumber(), before.getNumber());
    }
    if (std::string(c.what) != "element colour")
    {
      EXPECT_EQ(after.getElementColorIndex(), before.getElementColorIndex());
    }
  }
}

TEST_F(LevelClass, ChangingFieldsAtOnceStoresWhatTheSettersStoreOneByOne)
{
  // Two levels of the same start, one given its switches and symbology
  // setter by setter, the other in one change (as a V7 level is made): the
  // records end byte for byte the same, and the change passes the write
  // check.
  struct Case
  {
    const char* name;
    OdUInt32 color, style, weight;
    bool useColor, useStyle, useWeight, frozen;
  };
  const Case cases[] = {{"plain", 0, 0, 0, false, false, false, false},
                        {"symbology", 200, 7, 31, true, true, true, true},
                        {"mixed", 3, 2, 9, false, true, false, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgLevelTableRecordPtr oneByOne = addLevel((std::string(c.name) + " one").c_str());
    OdDgLevelTableRecordPtr atOnce = addLevel((std::string(c.name) + " all").c_str());
    oneByOne->setIsDisplayed(false);
    oneByOne->setUseOverrideColor(c.useColor);
    oneByOne->setUseOverrideLineStyle(c.useStyle);
    oneByOne->setUseOverrideLineWeight(c.useWeight);
    oneByOne->setElementColorIndex(c.color);
    oneByOne->setElementLineStyleEntryId(c.style);
    oneByOne->setElementLineWeight(c.weight);
    oneByOne->setIsPlotted(true);
    oneByOne->setFlagBit14(c.frozen);
    oneByOne->setFlagBit10(true);
    atOnce->changeFields([&](CDGLevel& l) {
      l.setIsDisplayed(0);
      l.setUseOverrideColor(c.useColor ? 1 : 0);
      l.setUseOverrideLineStyle(c.useStyle ? 1 : 0);
      l.setUseOverrideLineWeight(c.useWeight ? 1 : 0);
      l.setElementColorIndex(c.color);
      l.setElementLineStyleEntryId(c.style);
      l.setElementLineWeight(c.weight);
      l.setFlag(CDGLevel::kPlotted, true);
      l.setFlag(0x4000, c.frozen);
      l.setFlag(0x0400, true);
    });
    // The entry ids and level numbers differ; every other own field is the
    // same.
    CDGLevel a = odDgReadLevel(*oneByOne), b = odDgReadLevel(*atOnce);
    b.setEntryId(a.getEntryId());
    b.setNumber(a.getNumber());
    OdDgByteArray bytesA, bytesB;
    a.writeFields(bytesA, db.get(), false);
    b.writeFields(bytesB, db.get(), false);
    EXPECT_EQ(bytesA, bytesB);
    EXPECT_EQ(atOnce->getElementColorIndex(), c.color);
    EXPECT_EQ(atOnce->getFlagBit14(), c.frozen);
    EXPECT_FALSE(atOnce->getIsDisplayed());
    EXPECT_TRUE(atOnce->isModified());
  }
  OdDgLevelTableRecordPtr level = addLevel("read only");
  level->setOpenMode(kDgForRead);
  EXPECT_EQ(codeOf([&] { level->changeFields([](CDGLevel& l) { l.setElementColorIndex(1); }); }), eNotOpenForWrite);
}

TEST_F(LevelClass, SettingTheStoredValueLeavesTheRecordAsItWas)
{
  OdDgLevelTableRecordPtr level = addLevel("Same");
  level->setElementLineWeight(2);
  const OdDgByteArray before = level->recordBytes();
  level->setElementLineWeight(2);
  level->setPriority(level->getPriority());
  level->setNumber(level->getNumber());
  level->setTransparency(level->getTransparency());
  EXPECT_EQ(level->recordBytes(), before);
}

TEST_F(LevelClass, ALevelOpenForReadRefusesEveryChange)
{
  OdDgLevelTableRecordPtr level = addLevel("ReadOnly");
  const OdDgByteArray before = level->recordBytes();
  level->setOpenMode(kDgForRead);
  EXPECT_EQ(codeOf([&] { level->setName(OdString("Other")); }), eNotOpenForWrite);
  EXPECT_EQ(codeOf([&] { level->setPriority(3); }), eNotOpenForWrite);
  EXPECT_EQ(codeOf([&] { level->setDescription(OdString("d")); }), eNotOpenForWrite);
  EXPECT_EQ(codeOf([&] { level->addMaterialAssignment({1, OdString("m")}); }), eNotOpenForWrite);
  EXPECT_EQ(level->recordBytes(), before);
  EXPECT_EQ(level->getName(), OdString("ReadOnly"));
  EXPECT_EQ(level->getMaterialAssignmentCount(), 0u);
}

TEST_F(LevelClass, PriorityTransparencyAndAccessFollowTheirRules)
{
  OdDgLevelTableRecordPtr level = addLevel("Rules");
  level->setPriority(1000);
  EXPECT_EQ(odDgReadLevel(*level).getRawPriority(), 500000);
  EXPECT_EQ(level->getPriority(), 500);
  level->setPriority(-1000);
  EXPECT_EQ(level->getPriority(), -500);

  level->setTransparency(0x020000FF);
  EXPECT_FALSE(level->hasTransparency());
  EXPECT_EQ(odDgReadLevel(*level).getRawTransparency(), 0.0);
  level->setTransparency(0x02000000);
  EXPECT_TRUE(level->hasTransparency());
  EXPECT_EQ(odDgReadLevel(*level).getRawTransparency(), 1.0);
  EXPECT_EQ(level->getTransparency(), 0x02000000u);
  level->setTransparency(0x01000080);                 // another method stores 0
  EXPECT_FALSE(level->hasTransparency());
  EXPECT_EQ(level->getTransparency(), 0x020000FFu);

  level->setFlagBit14(true);
  level->setElementAccess(5);
  EXPECT_EQ(level->getElementAccess(), 0u);
  level->setElementAccess(3);
  EXPECT_EQ(level->getElementAccess(), 3u);
  EXPECT_TRUE(level->getFlagBit14());
}

TEST_F(LevelClass, ColourObjectsReadTheLow16BitsSigned)
{
  OdDgLevelTableRecordPtr level = addLevel("Colours");
  level->setElementColor(OdDgCmColor(OdDgCmColor::kByLevel));
  EXPECT_EQ(level->getElementColorIndex(), 256u);
  EXPECT_EQ(level->getElementColor().colorIndex(), 256);
  level->setElementColorIndex(0xFFFF);
  EXPECT_TRUE(level->getElementColor().isByLevel());
  level->setElementColorIndex(0x8000);
  EXPECT_EQ(codeOf([&] { level->getElementColor(); }), eInvalidInput);
}

TEST_F(LevelClass, TimeStampsCountSecondsFrom1970)
{
  OdDgLevelTableRecordPtr level = addLevel("Time");
  level->setTimeStamp(false, OdTimeStamp(1, 2, 1970, 0, 0, 1));
  EXPECT_EQ(odDgReadLevel(*level).getRawTimeStamp(), 86401u);
  EXPECT_TRUE(level->hasTimeStamp());
  const OdTimeStamp back = level->getTimeStamp();
  EXPECT_EQ(back.packedValue(), OdTimeStamp(1, 2, 1970, 0, 0, 1).packedValue());
  level->setTimeStamp(false, OdTimeStamp(12, 31, 1969, 12, 0, 0));
  EXPECT_EQ(odDgReadLevel(*level).getRawTimeStamp(), 0xFFFFFFFFu);
  EXPECT_FALSE(level->hasTimeStamp());
  EXPECT_EQ(level->getTimeStamp().packedValue(), OdTimeStamp(2, 7, 2106, 6, 28, 15).packedValue());
  level->setTimeStamp(true, OdTimeStamp(1, 2, 1970));
  EXPECT_EQ(odDgReadLevel(*level).getRawTimeStamp(), 0u);
}

TEST_F(LevelClass, MaterialAssignmentsAreKeyedAndReachAClone)
{
  OdDgLevelTableRecordPtr level = addLevel("Materials");
  level->addMaterialAssignment({3, OdString("Steel")});
  level->setMaterialAssignment(0, {7, OdString("Glass")});
  ASSERT_EQ(level->getMaterialAssignmentCount(), 2u);
  EXPECT_EQ(level->getMaterialAssignment(0).first, 3);
  EXPECT_EQ(level->getMaterialAssignment(1).second, OdString("Glass"));
  level->setMaterialAssignment(5, {9, OdString("None")});     // out of range: nothing
  EXPECT_EQ(level->getMaterialAssignmentCount(), 2u);
  EXPECT_EQ(level->getMaterialAssignment(9).first, 0);

  OdDgCloneIdMap map(db.get());
  OdDgElementPtr clone = level->deepClone(map);
  OdDgLevelTableRecordPtr copy = OdDgLevelTableRecord::cast(clone.get());
  ASSERT_FALSE(copy.isNull());
  ASSERT_EQ(copy->getMaterialAssignmentCount(), 2u);
  EXPECT_EQ(copy->getMaterialAssignment(1).first, 7);
  // Run-time state never reaches the record.
  EXPECT_EQ(copy->getName(), OdString("Materials"));

  // A move answers the level itself, which keeps its assignments as they
  // are, through either map.
  OdDgCloneIdMap move(db.get(), OdDgCloneIdMap::kMove);
  EXPECT_EQ(level->deepClone(move).get(), level.get());
  OdDgIdMappingPtr moving = OdDgIdMapping::createObject(6);
  moving->setDestinationDatabase(db.get());
  EXPECT_EQ(level->wblockClone(*moving).get(), level.get());
  EXPECT_EQ(level->getMaterialAssignmentCount(), 2u);
}

TEST_F(LevelClass, AClonedLevelTellsItsMaterialAssignmentsToTheOtherDatabase)
{
  OdDgLevelTableRecordPtr level = addLevel("Walls");
  level->addMaterialAssignment({3, OdString("Brick")});
  level->addMaterialAssignment({5, OdString("Glass")});
  OdDgDatabasePtr other = services->createDatabase();
  other->initialize();
  OdDgLevelTablePtr otherLevels = other->getLevelTable(kDgOpenForWrite);
  ASSERT_FALSE(otherLevels.isNull());
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  other->wblockCloneObjects(db.get(), {level->elementId()}, otherLevels->elementId(), mapping.get());
  OdDgIdPair pair(level->elementId());
  ASSERT_TRUE(mapping->lookup(pair));
  ASSERT_FALSE(pair.value.isNull());
  OdDgLevelTableRecordPtr copy = OdDgLevelTableRecord::cast(pair.value.openObject().get());
  ASSERT_FALSE(copy.isNull());
  ASSERT_EQ(copy->getMaterialAssignmentCount(), 2u);
  EXPECT_EQ(copy->getMaterialAssignment(1).second, OdString("Glass"));

  // The other database's material assignments heard of both.
  std::vector<std::pair<OdString, OdUInt32>> told;
  OdSmartPtr<OdDgMaterialTable> materials = other->getMaterialTable();
  ASSERT_FALSE(materials.isNull());
  for (OdUInt32 i = 0; i < OdDgMaterialAssignmentElementPE::getMaterialAssignmentCount(materials.get()); ++i)
  {
    const OdDgMaterialAssignment a = OdDgMaterialAssignmentElementPE::getMaterialAssignment(materials.get(), i);
    for (OdUInt32 j = 0; j < a.getLevelDataCount(); ++j)
      for (OdUInt32 c = 0; c < 256; ++c)
        if (a.getLevelMaterialAssignment(j).getColorFlag(c))
          told.emplace_back(a.getMaterialName(), c);
  }
  std::sort(told.begin(), told.end());
  EXPECT_EQ(told, (std::vector<std::pair<OdString, OdUInt32>>{{OdString("Brick"), 3}, {OdString("Glass"), 5}}));
}

TEST_F(LevelClass, TheDefaultLevelCannotBeErased)
{
  OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(table->getAt(OdUInt32(64)).openObject().get());
  ASSERT_FALSE(level.isNull());
  EXPECT_EQ(level->erase(true), eCannotBeErasedByCaller);
  EXPECT_FALSE(table->getAt(OdUInt32(64)).isErased());
  OdDgLevelTableRecordPtr other = addLevel("Goes");
  const OdUInt32 entryId = other->getEntryId();
  EXPECT_EQ(other->erase(true), eOk);
  // An erased level is found by neither its name nor its entry id, unless
  // erased ones are asked for.
  EXPECT_TRUE(table->getAt(OdString("Goes")).isNull());
  EXPECT_TRUE(table->getAt(entryId).isNull());
  EXPECT_EQ(table->getAt(OdString("Goes"), true), other->elementId());
}

TEST_F(LevelClass, LayerFlagsOnlyReadTheLevel)
{
  OdDgLevelTableRecordPtr standard = OdDgLevelTableRecord::cast(table->getAt(OdUInt32(64)).openObject().get());
  EXPECT_NE(standard->layerFlags(0) & 0x20000u, 0u);
  OdDgLevelTableRecordPtr level = addLevel("Layer");
  level->setFlagBit14(true);
  level->setIsDisplayed(false);
  level->setIsPlotted(false);
  const OdDgByteArray before = level->recordBytes();
  const OdUInt32 flags = level->layerFlags(0x100000);
  EXPECT_EQ(flags & 0x1C0000u, 0xC0000u);
  EXPECT_EQ(flags & 0x20000u, 0u);
  EXPECT_EQ(level->recordBytes(), before);
  EXPECT_TRUE(level->getFlagBit14());
}

// The colour, line style and weight a level gives what it draws as a
// layer, for the cases of each; reading them changes nothing.
TEST_F(LevelClass, LayerTraitsOfColourAndLineStyle)
{
  OdSmartPtr<OdDgLineStyleTable> styles = db->getLineStyleTable();
  ASSERT_FALSE(styles.isNull());
  struct Case
  {
    OdUInt32 color, style, weight;
    bool hasColor;
    OdUInt8 method;
    OdUInt16 index;
    int standardSlot;  // -1: the null line style
  };
  const Case cases[] = {
    {0xFFFFFFFFu, 0, 0, false, 0, 0, -1},
    {3, 0, 2, true, OdDgCmColor::kByDgnIndex, 3, -1},
    {255, 2, 0, true, OdDgCmColor::kByDgnIndex, 255, 2},
    {256, 5, 3, true, OdDgCmColor::kByDgnIndex, 0, 5},
    {0x12345, 7, 1, true, OdDgCmColor::kByDgnIndex, 0, 7},
    {1, 0x7FFFFFFFu, 0, true, OdDgCmColor::kByDgnIndex, 1, 8},
    {1, 4000, 0, true, OdDgCmColor::kByDgnIndex, 1, 0},  // unknown: solid
  };
  OdDgLevelTableRecordPtr level = addLevel("Traits");
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.color);
    level->setElementColorIndex(c.color);
    level->setElementLineStyleEntryId(c.style);
    level->setElementLineWeight(c.weight);
    const OdDgByteArray before = level->recordBytes();
    const OdDgLevelTableRecord::LayerTraits t = level->layerTraits();
    EXPECT_EQ(c.hasColor, t.hasColor);
    if (c.hasColor)
    {
      EXPECT_EQ(c.method, t.color.colorMethod());
      EXPECT_EQ(c.index, t.color.colorIndex());
    }
    EXPECT_EQ(c.weight, t.lineWeight);
    EXPECT_EQ(c.standardSlot < 0 ? OdDgElementId() : styles->standardStyleId(c.standardSlot), t.lineStyleId);
    EXPECT_EQ(before, level->recordBytes());
  }
  // Outside a database no line style is found.
  OdDgLevelTableRecordPtr loose = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString("Loose"), 5).get());
  ASSERT_FALSE(loose.isNull());
  loose->setElementLineStyleEntryId(3);
  EXPECT_TRUE(loose->layerTraits().lineStyleId.isNull());
}

// A level whose elements draw a line code with a weight hands the layer the
// record those elements draw with: the database's own dots and strokes for
// codes 1, 4 and 6, the table's record of the number otherwise.
TEST_F(LevelClass, LayerTraitsOfWeightedLineCodesAreTheDrawnRecords)
{
  OdSmartPtr<OdDgLineStyleTable> styles = db->getLineStyleTable();
  ASSERT_FALSE(styles.isNull());
  struct Case
  {
    OdUInt32 style, weight;
    OdDgElementPtr own;  // null: the table's record of the number
  };
  const Case cases[] = {
      {1, 2, db->getLineStyleRecord1()}, {4, 31, db->getLineStyleRecord4()}, {6, 1, db->getLineStyleRecord6()},
      {1, 0, OdDgElementPtr()},          {6, 0, OdDgElementPtr()},           {2, 3, OdDgElementPtr()},
      {7, 3, OdDgElementPtr()},
  };
  OdDgLevelTableRecordPtr level = addLevel("Weighted");
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " weight " << c.weight);
    level->setElementLineStyleEntryId(c.style);
    level->setElementLineWeight(c.weight);
    const OdDgElementId got = level->layerTraits().lineStyleId;
    ASSERT_FALSE(got.isNull());
    OdDgLineStyleTableRecordPtr record = OdDgLineStyleTableRecord::cast(got.openObject().get());
    ASSERT_FALSE(record.isNull());
    EXPECT_EQ(record->getEntryId(), c.style);
    if (c.own.isNull())
      EXPECT_EQ(got, styles->getAt(c.style));
    else
    {
      EXPECT_EQ(record.get(), c.own.get());
      EXPECT_NE(got, styles->getAt(c.style));
    }
  }
}

TEST_F(LevelClass, LineStyleNamesFollowTheStyleEntryIds)
{
  OdSmartPtr<OdDgLineStyleTable> styles = db->getLineStyleTable(kDgOpenForWrite);
  ASSERT_FALSE(styles.isNull());
  OdDgLineStyleTableRecordPtr rail = OdDgLineStyleTableRecord::createObject();
  rail->setName(OdString("Rail"));
  db->addElement(rail.get(), 0);
  ASSERT_EQ(styles->add(rail.get()), eOk);
  const OdUInt32 railId = rail->getEntryId();
  ASSERT_GT(railId, 8u);

  struct Case
  {
    const char* what;
    bool override;
    OdUInt32 style;
    const char* expected;   // the key's text afterwards
  } const cases[] = {
      {"element style of the table", false, railId, "Rail"},
      {"override style of the table", true, railId, "Rail"},
      {"a standard line code", false, 5, "kept"},
      {"entry id 8", true, 8, "kept"},
      {"by level", false, 0x7FFFFFFFu, "kept"},
      {"by cell", true, 0x7FFFFFFEu, "kept"},
      {"a number the table does not hold", false, 4000, "kept"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgLevelTableRecordPtr level = addLevel(c.what);
    const OdUInt32 key = c.override ? OdDgLevelKeys::kOverrideLineStyleName : OdDgLevelKeys::kElementLineStyleName;
    const OdUInt32 other = c.override ? OdDgLevelKeys::kElementLineStyleName : OdDgLevelKeys::kOverrideLineStyleName;
    level->setStringLinkageText(key, OdString("kept"));
    if (c.override)
      level->setOverrideLineStyleEntryId(c.style);
    else
      level->setElementLineStyleEntryId(c.style);
    EXPECT_EQ(level->getStringLinkageText(key), OdString(c.expected));
    EXPECT_EQ(level->findStringLinkage(other), nullptr);
    EXPECT_EQ(c.override ? level->getOverrideLineStyleEntryId() : level->getElementLineStyleEntryId(), c.style);
  }

  // A key that already names the style is not rewritten, and a change of
  // another field leaves the keys as stored; a renamed style reaches its key
  // when the level takes the style again.
  OdDgLevelTableRecordPtr level = addLevel("Renamed");
  level->setElementLineStyleEntryId(railId);
  const OdDgByteArray before = level->recordBytes();
  level->setElementLineStyleEntryId(railId);
  EXPECT_EQ(before, level->recordBytes());
  rail->setName(OdString("Track"));
  level->setElementLineWeight(3);
  EXPECT_EQ(level->getStringLinkageText(OdDgLevelKeys::kElementLineStyleName), OdString("Rail"));
  level->setElementLineStyleEntryId(1);
  level->setElementLineStyleEntryId(railId);
  EXPECT_EQ(level->getStringLinkageText(OdDgLevelKeys::kElementLineStyleName), OdString("Track"));

  // The record's own linkage writing does the same; outside a database the
  // keys stay as they are.
  CDGLevel fields = level->fields();
  fields.setOverrideLineStyleEntryId(railId);
  fields.writeLinkages(*level);
  EXPECT_EQ(level->getStringLinkageText(OdDgLevelKeys::kOverrideLineStyleName), OdString("Track"));
  OdDgLevelTableRecordPtr loose = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString("Loose"), 5).get());
  ASSERT_FALSE(loose.isNull());
  loose->setElementLineStyleEntryId(railId);
  EXPECT_EQ(loose->findStringLinkage(OdDgLevelKeys::kElementLineStyleName), nullptr);
}

TEST_F(LevelClass, ANewLevelOfItsClassTakesFieldsAndKeepsItsName)
{
  OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::createObject();
  level->setName(OdString("Made"));
  level->setNumber(12);
  level->setDescription(OdString("by hand"));
  EXPECT_EQ(level->getName(), OdString("Made"));
  EXPECT_EQ(odDgTableRecordName(level.get()), OdString("Made"));   // before the record is written
  EXPECT_EQ(level->getNumber(), 12u);
  EXPECT_EQ(level->getDescription(), OdString("by hand"));
  EXPECT_EQ(level->ownData().size(), CDGLevel::kFixedSize + 8);
}

TEST_F(LevelClass, MaterialsByIdTakeTheRecordsName)
{
  OdSmartPtr<OdDgMaterialTableRecord> material = OdDgMaterialTableRecord::createObject();
  material->setStringLinkageText(1, OdString("Oak"));
  db->addElement(material.get(), 0);
  OdDgLevelTableRecordPtr level = addLevel("Wood");
  level->setElementMaterialPalette(OdString("Old"));
  level->setElementMaterialId(material->elementId());
  EXPECT_EQ(level->getElementMaterialId(), material->elementId());
  EXPECT_EQ(level->getElementMaterialName(), OdString("Oak"));
  EXPECT_EQ(level->getElementMaterialPalette(), OdString());
  EXPECT_TRUE(level->getOverrideMaterialId().isNull());
  // Another kind of element clears the pair.
  level->setElementMaterialId(table->getAt(OdUInt32(64)));
  EXPECT_TRUE(level->getElementMaterialId().isNull());
  EXPECT_EQ(level->getElementMaterialName(), OdString());
  level->setOverrideMaterialId(material->elementId());
  EXPECT_EQ(level->getOverrideMaterialName(), OdString("Oak"));
  level->setOverrideMaterialId(OdDgElementId());
  EXPECT_EQ(level->getOverrideMaterialName(), OdString());
}

TEST_F(LevelClass, MaterialHandlesAreKeptInTheInternalMaterialLinkages)
{
  OdSmartPtr<OdDgMaterialTableRecord> oak = OdDgMaterialTableRecord::createObject();
  oak->setStringLinkageText(1, OdString("Oak"));
  db->addElement(oak.get(), 0);
  OdSmartPtr<OdDgMaterialTableRecord> slate = OdDgMaterialTableRecord::createObject();
  slate->setStringLinkageText(1, OdString("Slate"));
  db->addElement(slate.get(), 0);
  OdDgLevelTableRecordPtr level = addLevel("Floors");
  level->setElementMaterialId(oak->elementId());
  level->setOverrideMaterialId(slate->elementId());
  struct Case
  {
    int kind;
    OdUInt64 handle;
  } const cases[] = {{0, oak->elementId().getHandle()}, {1, slate->elementId().getHandle()}, {2, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(level->getInternalMaterial(c.kind), c.handle) << c.kind;

  // The record alone carries them: its fields and a copy of its bytes.
  const CDGLevel fields = level->fields();
  EXPECT_EQ(fields.getElementMaterialHandle(), oak->elementId().getHandle());
  EXPECT_EQ(fields.getOverrideMaterialHandle(), slate->elementId().getHandle());
  const CDGLevel read = odDgReadLevel(*level);
  EXPECT_EQ(read.getOverrideMaterialHandle(), slate->elementId().getHandle());

  // A change of another field keeps them; clearing one drops its linkage
  // only.
  level->setElementLineWeight(4);
  EXPECT_EQ(level->getElementMaterialId(), oak->elementId());
  EXPECT_EQ(level->getOverrideMaterialId(), slate->elementId());
  level->setElementMaterialId(OdDgElementId());
  EXPECT_EQ(level->getInternalMaterial(0), 0u);
  EXPECT_TRUE(level->getElementMaterialId().isNull());
  EXPECT_EQ(level->getOverrideMaterialId(), slate->elementId());

  // The record's linkage writing stores what it holds.
  CDGLevel changed = level->fields();
  changed.setElementMaterialHandle(oak->elementId().getHandle());
  changed.setOverrideMaterialHandle(0);
  changed.writeLinkages(*level);
  EXPECT_EQ(level->getElementMaterialId(), oak->elementId());
  EXPECT_TRUE(level->getOverrideMaterialId().isNull());
}

namespace
{
OdDgCmColor rgbColor(OdUInt8 r, OdUInt8 g, OdUInt8 b)
{
  OdDgCmColor c;
  c.setRGB(r, g, b);
  return c;
}
} // namespace

// Extended colours (256 and up) are stored as a fallback palette index with
// the whole value beside it; a level of the database's own table takes the
// true colour from the extended colour table when it is written.
TEST_F(LevelClass, ExtendedColoursTakeTheirTrueColourAndNearestFallbackWhenWritten)
{
  // Entries 0, 1 and 2 of the extended colour table: values 0x100, 0x200
  // and 0x300.
  ASSERT_EQ(OdDgColorTable::addExtendedColor(db.get(), rgbColor(1, 2, 3)), 0x100u);
  ASSERT_EQ(OdDgColorTable::addExtendedColor(db.get(), rgbColor(10, 20, 30)), 0x200u);
  ASSERT_EQ(OdDgColorTable::addExtendedColor(db.get(), rgbColor(7, 120, 255)), 0x300u);
  const std::vector<OdUInt32> palette = OdDgColorTable::currentPalette(db.get());
  const OdUInt32 nearest = OdDgColorTable::findNearestIndex(palette, 7 | 120 << 8 | 255 << 16);
  ASSERT_GE(nearest, 1u);
  ASSERT_LE(nearest, 255u);

  struct Case
  {
    const char* name;
    OdUInt32 color, extended;         // in memory before the write
    OdUInt32 storedColor, storedExt;  // in the record
    OdUInt32 inMemory;                // afterwards
    bool trueColor;                   // the true-colour switch
  };
  const Case cases[] = {
      {"palette", 5, 0, 5, 0, 5, false},
      {"carried", 0x305, 0x305, 5, 0x305, 0x305, true},
      {"not carried", 0x300, 0, nearest, 0x300 + nearest, 0x300 + nearest, true},
      // No entry 9: the fallback byte the extended form carries is stored.
      {"no entry, carried", 0xA05, 0xA05, 5, 0xA05, 0xA05, false},
      {"no entry", 0xA05, 0, 0xA05, 0, 0xA05, false},
  };
  auto u32At = [](const OdDgByteArray& b, std::size_t i) {
    return OdUInt32(b[i]) | OdUInt32(b[i + 1]) << 8 | OdUInt32(b[i + 2]) << 16 | OdUInt32(b[i + 3]) << 24;
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    CDGLevel level;
    level.setElementColorIndex(c.color);
    level.setElementColorExtended(c.extended);
    OdDgByteArray out;
    level.writeFields(out, db.get(), false);
    EXPECT_EQ(u32At(out, 40), c.storedColor);
    EXPECT_EQ(u32At(out, 44), c.storedExt);
    EXPECT_EQ(level.getElementColorIndex(), c.inMemory);
    EXPECT_EQ(level.getElementColorIsTrueColor(), c.trueColor);
    if (c.trueColor)
      EXPECT_EQ(CDGLevel::formatTrueColor(level.getElementTrueColor(), true), OdString("  7 120 255"));
  }

  // A reference table's colours name the reference's own table: a true
  // colour the level already has stays, and no fallback is looked for.
  CDGLevel reference;
  reference.setElementTrueColor(rgbColor(9, 9, 9), false);
  reference.setElementColorIndex(0x300);
  OdDgByteArray out;
  reference.writeFields(out, db.get(), true);
  EXPECT_EQ(u32At(out, 40), 0x300u);
  EXPECT_EQ(u32At(out, 44), 0u);
  EXPECT_TRUE(reference.getElementColorIsTrueColor());
  EXPECT_EQ(reference.getElementTrueColor().red(), 9);

  // The public setters write through the level's database: the override
  // colour goes the same way, and the element colour's true colour text
  // is stored.
  OdDgLevelTableRecordPtr level = addLevel("Extended");
  level->setElementColorIndex(0x300);
  level->setOverrideColorIndex(0x200);
  EXPECT_EQ(level->getElementColorIndex(), 0x300 + nearest);
  EXPECT_EQ(level->getStringLinkageText(OdDgLevelKeys::kElementTrueColor), OdString("  7 120 255"));
  const CDGLevel stored = odDgReadLevel(*level);
  EXPECT_EQ(stored.getOverrideColorExtended() & 0xFFFFFF00u, 0x200u);
  EXPECT_EQ(level->getStringLinkageText(OdDgLevelKeys::kOverrideTrueColor), OdString("10 20 30"));
}

TEST(LevelColorTable, FindNearestIndexSkipsTheBackgroundAndKeepsTheFirstNearest)
{
  std::vector<OdUInt32> palette(256, 0x00FFFFFFu);
  palette[0] = 0x000000FFu;    // the background is never chosen, even when exact
  palette[3] = 0x00000080u;
  palette[4] = 0x00000080u;    // a tie: the lower index wins
  palette[9] = 0x00102030u;
  struct Case
  {
    OdUInt32 rgb, index;
  } const cases[] = {{0x000000FFu, 3}, {0x00000081u, 3}, {0x00102030u, 9}, {0x00FFFFFFu, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(OdDgColorTable::findNearestIndex(palette, c.rgb), c.index) << std::hex << c.rgb;
  EXPECT_EQ(OdDgColorTable::findNearestIndex(std::vector<OdUInt32>(10, 0), 0), 0u);
}

namespace
{
class DgnContext : public OdGiContextForDgDatabase
{
};

// A drawing of one level: through a DGN context or a plain one, with the
// given drawing data (display switches) on the traits.
struct LevelDrawing
{
  OdGiBaseVectorizer draw;
  OdSmartPtr<DgnContext> dgn{new OdRxObjectImpl<DgnContext>(), kOdRxAttach};
  OdGiContext plain;
  OdSmartPtr<OdGiAuxDataForDgDatabase> aux{new OdRxObjectImpl<OdGiAuxDataForDgDatabase>(), kOdRxAttach};

  LevelDrawing(OdDgDatabase* db, bool dgnContext, OdUInt32 flags, OdUInt32 flags2, const OdDgElementId& view)
  {
    dgn->setDatabase(db);
    dgn->setView(view);
    draw.setDrawContext(dgnContext ? static_cast<OdGiContext*>(dgn.get()) : &plain);
    aux->setFlags(flags);
    aux->setFlags2(flags2);
    draw.setAuxData(aux.get());
  }
  OdGiSubEntityTraits& traits() { return draw.subEntityTraits(); }
};

OdDgElementId firstViewOf(OdDgDatabase* db)
{
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  if (model.isNull())
    return OdDgElementId();
  OdDgViewGroupPtr group = OdDgViewGroup::cast(model->getViewGroup(true).openObject().get());
  return group.isNull() || group->getViewIds().empty() ? OdDgElementId() : group->getViewIds()[0];
}
} // namespace

// Whether a level needs per-viewport traits: level symbology on, any
// override switch, or a line weight in a DGN drawing.
TEST_F(LevelClass, WorldDrawAsksForViewportTraitsWhenTheLevelCanDifferPerView)
{
  struct Case
  {
    const char* name;
    bool dgnContext;
    OdUInt32 flags;     // drawing data's first word (bit 10: level symbology)
    bool useOverride;   // override line style switch
    OdUInt32 weight;
    bool shared;        // worldDraw's answer
  } const cases[] = {
      {"plain, weight", false, 0, false, 2, true},
      {"plain, override", false, 0, true, 0, false},
      {"dgn, nothing", true, 0, false, 0, true},
      {"dgn, weight", true, 0, false, 3, false},
      {"dgn, level symbology", true, 0x400, false, 0, false},
      {"plain ignores symbology", false, 0x400, false, 0, true},
  };
  OdDgLevelTableRecordPtr level = addLevel("World");
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    level->setUseOverrideLineStyle(c.useOverride);
    level->setElementLineWeight(c.weight);
    LevelDrawing d(db.get(), c.dgnContext, c.flags, 0, OdDgElementId());
    EXPECT_EQ(level->worldDraw(&d.draw), c.shared);
  }
}

// The traits one viewport draws a level's elements with: its overrides
// where level symbology is on and their switches are set, line styles
// above 7 as style 0 while custom styles are off in the open view.
TEST_F(LevelClass, ViewportDrawGivesTheOverridesUnderLevelSymbology)
{
  const OdDgElementId view = firstViewOf(db.get());
  ASSERT_FALSE(view.isNull());
  OdDgLevelTableRecordPtr level = addLevel("Viewport");
  level->setElementColorIndex(3);
  level->setOverrideColorIndex(5);
  level->setElementLineWeight(2);
  level->setOverrideLineWeight(6);
  level->setElementLineStyleEntryId(2);
  level->setOverrideLineStyleEntryId(9);
  level->setUseOverrideColor(true);
  level->setUseOverrideLineWeight(true);
  level->setUseOverrideLineStyle(true);
  OdSmartPtr<OdDgLineStyleTable> styles = db->getLineStyleTable();
  ASSERT_FALSE(styles.isNull());
  auto stub = [&](OdUInt32 style) { return reinterpret_cast<OdDbStub*>(styles->getAt(style).stub()); };

  struct Case
  {
    const char* name;
    OdUInt32 flags, flags2;
    bool withView;
    OdUInt32 color;
    int weight;
    OdUInt32 style;   // 0: no line type
  } const cases[] = {
      {"own symbology", 0, 0, true, 3, 2, 2},
      {"level symbology", 0x400, 0, true, 5, 6, 9},
      {"custom styles off", 0x400, 0x100, true, 5, 6, 0},
      // Without an open view the custom-style switch is not read.
      {"no view", 0x400, 0x100, false, 5, 6, 9},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    LevelDrawing d(db.get(), true, c.flags, c.flags2, c.withView ? view : OdDgElementId());
    level->viewportDraw(&d.draw);
    EXPECT_EQ(d.traits().trueColor(), dgnIndexColor(c.color));
    EXPECT_EQ(d.traits().lineWeight(), c.weight);
    EXPECT_EQ(d.traits().lineType(), c.style ? stub(c.style) : nullptr);
  }

  // Without a DGN context only the line style is set.
  LevelDrawing plain(db.get(), false, 0x400, 0, view);
  plain.traits().setLineWeight(17);
  level->viewportDraw(&plain.draw);
  EXPECT_EQ(plain.traits().lineWeight(), 17);
  EXPECT_EQ(plain.traits().lineType(), stub(2));

  // The view's own switches count when no drawing data is there.
  OdDgViewPtr v = OdDgView::cast(db->openForWrite(view).get());
  v->setViewFlag10(true);
  v->setViewFlagB8(true);
  EXPECT_TRUE(OdGiAuxDataForDgDatabase::getDisplayFlag10(nullptr, v.get()));
  EXPECT_TRUE(OdGiAuxDataForDgDatabase::getDisplayFlagB8(nullptr, v.get()));
  EXPECT_FALSE(OdGiAuxDataForDgDatabase::getDisplayFlag10(nullptr, nullptr));
  EXPECT_FALSE(OdGiAuxDataForDgDatabase::getDisplayFlagB8(nullptr, nullptr));
  LevelDrawing fromView(db.get(), true, 0, 0, view);
  fromView.draw.setAuxData(nullptr);
  level->viewportDraw(&fromView.draw);
  EXPECT_EQ(fromView.traits().lineWeight(), 6);
  EXPECT_EQ(fromView.traits().lineType(), nullptr);
}

// The level as a layer: its flags, with frozen and off taken away only for
// a level the host shows anyway, and its traits.
TEST_F(LevelClass, LayerAttributesGiveTheLayerFlagsAndTraits)
{
  ASSERT_EQ(OdDgColorTable::addExtendedColor(db.get(), rgbColor(11, 22, 33)), 0x100u);
  OdDgLevelTableRecordPtr level = addLevel("Attributes");
  level->setFlagBit14(true);
  level->setIsDisplayed(false);
  level->setElementColorIndex(0x100);
  level->setElementLineWeight(4);
  OdGiDummySubEntityTraits traits;
  EXPECT_EQ(level->setLayerAttributes(&traits) & 0xC0000u, 0xC0000u);
  EXPECT_EQ(traits.trueColor(), OdCmEntityColor(11, 22, 33));
  EXPECT_EQ(traits.lineWeight(), 4);
  EXPECT_EQ(traits.lineType(), nullptr);

  struct Case
  {
    bool option, runTime2;
    OdUInt32 hidden;   // frozen and off bits answered
  } const cases[] = {{false, false, 0xC0000u}, {true, false, 0xC0000u}, {false, true, 0xC0000u}, {true, true, 0}};
  for (const Case& c : cases)
  {
    services->setLevelDisplayOption(c.option);
    level->setRunTimeSwitch2(c.runTime2);
    EXPECT_EQ(level->setLayerAttributes(nullptr) & 0xC0000u, c.hidden) << c.option << c.runTime2;
  }
  services->setLevelDisplayOption(false);
  EXPECT_TRUE(level->getFlagBit14());   // the stored switches stay
}

// A level's material assignments reach its database's material
// assignments: they keep, per material, the colour indexes of each level.
TEST_F(LevelClass, MaterialAssignmentsAreToldToTheMaterialTable)
{
  OdDgLevelTableRecordPtr level = addLevel("Walls");
  auto flagsOf = [&](const char* material) {
    std::vector<OdUInt32> flags;
    OdSmartPtr<OdDgMaterialTable> table = db->getMaterialTable();
    if (table.isNull())
      return flags;
    for (OdUInt32 i = 0; i < OdDgMaterialAssignmentElementPE::getMaterialAssignmentCount(table.get()); ++i)
    {
      const OdDgMaterialAssignment a = OdDgMaterialAssignmentElementPE::getMaterialAssignment(table.get(), i);
      if (a.getMaterialName() != OdString(material))
        continue;
      for (OdUInt32 j = 0; j < a.getLevelDataCount(); ++j)
      {
        const OdDgLevelMaterialAssignmentData d = a.getLevelMaterialAssignment(j);
        EXPECT_EQ(d.getLevelName(), OdString("Walls"));
        for (OdUInt32 c = 0; c < 256; ++c)
          if (d.getColorFlag(c))
            flags.push_back(c);
      }
    }
    return flags;
  };
  using Flags = std::vector<OdUInt32>;
  level->addMaterialAssignment({3, OdString("Brick")});
  level->addMaterialAssignment({5, OdString("Brick")});
  level->addMaterialAssignment({7, OdString("Glass")});
  EXPECT_EQ(flagsOf("Brick"), (Flags{3, 5}));
  EXPECT_EQ(flagsOf("Glass"), (Flags{7}));
  // A key that names no colour index is the level's own.
  level->addMaterialAssignment({300, OdString("Stone")});
  EXPECT_EQ(level->getMaterialAssignmentCount(), 4u);
  EXPECT_TRUE(flagsOf("Stone").empty());

  level->removeMaterialAssignment(0);                    // key 3
  EXPECT_EQ(flagsOf("Brick"), (Flags{5}));
  level->removeMaterialAssignment(level->getMaterialAssignmentCount());   // out of range: nothing
  EXPECT_EQ(level->getMaterialAssignmentCount(), 3u);
  level->removeMaterialAssignment(0);                    // key 5, the last of Brick
  EXPECT_TRUE(flagsOf("Brick").empty());
  EXPECT_EQ(flagsOf("Glass"), (Flags{7}));
  // Setting by index is an addition under the key it names.
  level->setMaterialAssignment(0, {9, OdString("Glass")});
  EXPECT_EQ(flagsOf("Glass"), (Flags{7, 9}));

  // A level outside a database keeps its assignments to itself.
  OdDgLevelTableRecordPtr loose = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString("Loose"), 5).get());
  loose->addMaterialAssignment({1, OdString("Brick")});
  loose->removeMaterialAssignment(0);
  EXPECT_EQ(loose->getMaterialAssignmentCount(), 0u);
}
