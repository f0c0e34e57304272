// Multilines cloned into another database: the style they follow is taken
// along, and the levels, line styles and colours their caps, joints and
// profile lines name become the destination's numbers for the same records.
#include "../dgn_testkit/LevelDatabaseFixture.h"

#include "remapping/DgCloneRemap.h"
#include "elements/DgElementCopy.h"
#include "storage/DgIdMapping.h"
#include "tables/DgTables.h"
#include "levels/DgLevelClasses.h"
#include "geometry/DgMultilineElements.h"
#include "linestyles/DgMultilineStyle.h"
#include "linestyles/DgTableRecordClasses.h"

using namespace levelfixture;

namespace
{
class MultilineClone : public DatabaseTest
{
protected:
  void SetUp() override
  {
    DatabaseTest::SetUp();
    target = services->createDatabase();
    target->initialize();
  }
  static OdUInt32 levelIn(OdDgDatabase* database, const char* name, OdUInt32 entryId)
  {
    OdDgLevelTablePtr table = database->getLevelTable(kDgOpenForWrite);
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString(name), entryId).get());
    EXPECT_FALSE(table->add(level.get()).isNull());
    return level->getEntryId();
  }
  static OdUInt32 styleIn(OdDgDatabase* database, const char* name)
  {
    OdDgLineStyleTablePtr table = database->getLineStyleTable(kDgOpenForWrite);
    OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::createObject();
    style->setName(OdString(name));
    database->addElement(style.get(), 0);
    EXPECT_EQ(table->add(style.get()), eOk);
    return style->getEntryId();
  }
  OdDgDatabasePtr target;
};

OdDgMultilineSymbology symbology(OdUInt32 flags, OdUInt32 style, OdUInt32 level)
{
  OdDgMultilineSymbology s;
  s.flags = flags;
  s.lineStyle = style;
  s.levelEntryId = level;
  return s;
}
} // namespace

TEST_F(MultilineClone, TheStyleIsTakenAlongAndNumbersNameTheDestinationsRecords)
{
  const OdUInt32 walls = levelIn(db.get(), "Walls", 300);
  const OdUInt32 wallsThere = levelIn(target.get(), "Walls", 500);
  levelIn(target.get(), "Doors", 300);
  const OdUInt32 rail = styleIn(db.get(), "Rail");
  styleIn(target.get(), "Fence");
  const OdUInt32 railThere = styleIn(target.get(), "Rail");
  ASSERT_NE(rail, railThere);

  OdSmartPtr<OdDgMultilineStyleTableRecord> style = OdDgMultilineStyleTableRecord::createObject();
  db->addElement(style.get(), 0);
  OdSmartPtr<OdDgMultilineStyleTableRecord> styleThere = OdDgMultilineStyleTableRecord::createObject();
  target->addElement(styleThere.get(), 0);

  OdSmartPtr<OdDgMultiline> ml = add<OdDgMultiline>();
  OdDgMultilinePoint a, b;
  b.point = OdGePoint3d(10, 0, 0);
  ml->addPoint(a);
  ml->addPoint(b);
  OdDgMultilineProfile p;
  p.symbology() = symbology(1u << 16, rail, walls);
  ml->addProfile(p);
  ASSERT_EQ(ml->setOriginCapSymbology(symbology(1u << 16, rail, walls)), eOk);
  // Without its use-style flag a block's style number is not a reference.
  ASSERT_EQ(ml->setEndCapSymbology(symbology(0, rail, walls)), eOk);
  ASSERT_EQ(ml->setMultilineStyleId(style->elementId().getHandle()), eOk);

  // The style, then per block its own line style (only where the block
  // uses it) and its level.
  const OdDgElementId wallsId = db->getLevelTable()->getAt(walls, false);
  const OdDgElementId railId = db->getLineStyleTable()->getAt(rail, false);
  ASSERT_FALSE(wallsId.isNull());
  ASSERT_FALSE(railId.isNull());
  std::vector<OdDgElementId> reported;
  ml->collectReferences([&](const OdDgElementId& id) { reported.push_back(id); });
  const std::vector<OdDgElementId> expected{style->elementId(), railId, wallsId, wallsId, railId, wallsId};
  EXPECT_EQ(reported, expected);

  // Nothing happens without an origin database.
  OdSmartPtr<OdDgIdMapping> none = OdDgIdMapping::createObject();
  EXPECT_FALSE(ml->translateReferences(*none));

  OdSmartPtr<OdDgIdMapping> mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(db.get());
  mapping->setDestinationDatabase(target.get());
  mapping->assign(OdDgIdPair(style->elementId(), styleThere->elementId(), true));
  EXPECT_TRUE(ml->translateReferences(*mapping));
  const OdDgMultilineData d = ml->data();
  EXPECT_EQ(d.styleHandle, styleThere->elementId().getHandle());
  EXPECT_EQ(d.originCap.lineStyle, railThere);
  EXPECT_EQ(d.originCap.levelEntryId, wallsThere);
  EXPECT_EQ(d.endCap.lineStyle, rail);
  EXPECT_EQ(d.endCap.levelEntryId, wallsThere);
  ASSERT_EQ(d.profiles.size(), 1u);
  EXPECT_EQ(d.profiles[0].symbology().lineStyle, railThere);
  EXPECT_EQ(d.profiles[0].symbology().levelEntryId, wallsThere);
  ASSERT_EQ(d.points.size(), 2u);
  EXPECT_EQ(d.points[1].point, OdGePoint3d(10, 0, 0));
}

// The same through the element clone between databases: the clone of the
// multiline names the destination's records without being asked to.
TEST_F(MultilineClone, AWblockCloneTranslatesTheProfileRecords)
{
  const OdUInt32 walls = levelIn(db.get(), "Walls", 300);
  const OdUInt32 wallsThere = levelIn(target.get(), "Walls", 500);
  const OdUInt32 rail = styleIn(db.get(), "Rail");
  styleIn(target.get(), "Fence");
  const OdUInt32 railThere = styleIn(target.get(), "Rail");
  ASSERT_NE(rail, railThere);

  OdSmartPtr<OdDgMultiline> ml = add<OdDgMultiline>();
  OdDgMultilinePoint a, b;
  b.point = OdGePoint3d(10, 0, 0);
  ml->addPoint(a);
  ml->addPoint(b);
  OdDgMultilineProfile p;
  p.symbology() = symbology(1u << 16, rail, walls);
  ml->addProfile(p);

  OdDgCloneIdMap map(target.get());
  OdDgElementPtr copy = odDgWblockClone(*ml, map);
  OdSmartPtr<OdDgMultiline> there = OdDgMultiline::cast(copy.get());
  ASSERT_FALSE(there.isNull());
  const OdDgMultilineData d = there->data();
  ASSERT_EQ(d.profiles.size(), 1u);
  EXPECT_EQ(d.profiles[0].symbology().lineStyle, railThere);
  EXPECT_EQ(d.profiles[0].symbology().levelEntryId, wallsThere);
  // The source keeps its own numbers.
  EXPECT_EQ(ml->data().profiles[0].symbology().lineStyle, rail);
}

// The caps and joints name levels and line styles of their own. Cloned into
// another database, a cap's level that the destination lacks comes over,
// one it has under its name is taken, and so is a line style of the same
// name; a block that does not use its own style keeps its style number.
TEST_F(MultilineClone, TheCapsLevelsAndLineStylesComeAlongWithAClone)
{
  const OdUInt32 caps = levelIn(db.get(), "Caps", 310);
  const OdUInt32 joints = levelIn(db.get(), "Joints", 320);
  const OdUInt32 jointsThere = levelIn(target.get(), "Joints", 600);
  levelIn(target.get(), "Doors", 310);
  const OdUInt32 rail = styleIn(db.get(), "Rail");
  const OdUInt32 dash = styleIn(db.get(), "Dash");
  styleIn(target.get(), "Fence");
  styleIn(target.get(), "Hedge");
  const OdUInt32 dashThere = styleIn(target.get(), "Dash");
  ASSERT_NE(dash, dashThere);

  OdSmartPtr<OdDgMultiline> ml = add<OdDgMultiline>();
  OdDgMultilinePoint a, b;
  b.point = OdGePoint3d(10, 0, 0);
  ml->addPoint(a);
  ml->addPoint(b);
  ASSERT_EQ(ml->setOriginCapSymbology(symbology(1u << 16, dash, caps)), eOk);
  ASSERT_EQ(ml->setEndCapSymbology(symbology(1u << 16, rail, caps)), eOk);
  ASSERT_EQ(ml->setMiddleCapSymbology(symbology(0, dash, joints)), eOk);

  // What collect reports: the caps' styles and levels, the joints' level.
  const OdDgElementId capsId = db->getLevelTable()->getAt(caps, false);
  const OdDgElementId jointsId = db->getLevelTable()->getAt(joints, false);
  const OdDgElementId railId = db->getLineStyleTable()->getAt(rail, false);
  const OdDgElementId dashId = db->getLineStyleTable()->getAt(dash, false);
  std::vector<OdDgElementId> reported;
  ml->collectReferences([&](const OdDgElementId& id) { reported.push_back(id); });
  const std::vector<OdDgElementId> expected{dashId, capsId, railId, capsId, jointsId};
  EXPECT_EQ(reported, expected);

  OdDgCloneIdMap map(target.get());
  OdSmartPtr<OdDgMultiline> there = OdDgMultiline::cast(odDgWblockClone(*ml, map).get());
  ASSERT_FALSE(there.isNull());
  const OdDgMultilineData d = there->data();

  // "Caps" was copied: its number there is the destination's "Caps".
  const OdDgElementId capsThereId = target->getLevelTable()->getAt(OdString("Caps"), false);
  ASSERT_FALSE(capsThereId.isNull());
  OdDgLevelTableRecordPtr capsThere = OdDgLevelTableRecord::cast(capsThereId.openObject().get());
  ASSERT_FALSE(capsThere.isNull());
  EXPECT_NE(capsThere->getEntryId(), 310u);  // "Doors" keeps its number
  EXPECT_EQ(d.originCap.levelEntryId, capsThere->getEntryId());
  EXPECT_EQ(d.endCap.levelEntryId, capsThere->getEntryId());
  EXPECT_EQ(d.middleCap.levelEntryId, jointsThere);

  EXPECT_EQ(d.originCap.lineStyle, dashThere);
  const OdDgElementId railThereId = target->getLineStyleTable()->getAt(OdString("Rail"), false);
  OdDgLineStyleTableRecordPtr railThere = OdDgLineStyleTableRecord::cast(railThereId.openObject().get());
  ASSERT_FALSE(railThere.isNull());
  EXPECT_EQ(d.endCap.lineStyle, railThere->getEntryId());
  EXPECT_EQ(d.middleCap.lineStyle, dash);

  // No level record stands outside the destination's table.
  OdDgLevelTablePtr levelsThere = target->getLevelTable();
  std::size_t namedCaps = 0;
  for (const OdDgElementId& id : levelsThere->childIds())
    if (OdDgLevelTableRecordPtr l = OdDgLevelTableRecord::cast(id.openObject().get()))
      if (l->getName() == OdString("Caps"))
        ++namedCaps;
  EXPECT_EQ(namedCaps, 1u);
  // The source keeps its own numbers.
  EXPECT_EQ(ml->data().originCap.levelEntryId, caps);
}
