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
  p.symbology = symbology(1u << 16, rail, walls);
  ml->addProfile(p);
  ASSERT_EQ(ml->setOriginCapSymbology(symbology(1u << 16, rail, walls)), eOk);
  // Without its use-style flag a block's style number is not a reference.
  ASSERT_EQ(ml->setEndCapSymbology(symbology(0, rail, walls)), eOk);
  ASSERT_EQ(ml->setMultilineStyleId(style->elementId().getHandle()), eOk);

  std::vector<OdDgElementId> reported;
  ml->collectReferences([&](const OdDgElementId& id) { reported.push_back(id); });
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], style->elementId());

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
  EXPECT_EQ(d.profiles[0].symbology.lineStyle, railThere);
  EXPECT_EQ(d.profiles[0].symbology.levelEntryId, wallsThere);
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
  p.symbology = symbology(1u << 16, rail, walls);
  ml->addProfile(p);

  OdDgCloneIdMap map(target.get());
  OdDgElementPtr copy = odDgWblockClone(*ml, map);
  OdSmartPtr<OdDgMultiline> there = OdDgMultiline::cast(copy.get());
  ASSERT_FALSE(there.isNull());
  const OdDgMultilineData d = there->data();
  ASSERT_EQ(d.profiles.size(), 1u);
  EXPECT_EQ(d.profiles[0].symbology.lineStyle, railThere);
  EXPECT_EQ(d.profiles[0].symbology.levelEntryId, wallsThere);
  // The source keeps its own numbers.
  EXPECT_EQ(ml->data().profiles[0].symbology.lineStyle, rail);
}
