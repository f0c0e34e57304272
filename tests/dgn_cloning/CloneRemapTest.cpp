// Clones into another database name that database's levels, line styles,
// fonts and colours.
#include "../dgn_testkit/LevelDatabaseFixture.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "remapping/DgCloneRemap.h"
#include "elements/DgCmColor.h"
#include "geometry/DgColorTableElement.h"
#include "elements/DgElementCopy.h"
#include "storage/DgIdMapping.h"
#include "levels/DgLevelRecord.h"
#include "linkages/DgHatchPatternKinds.h"
#include "elements/DgTextRecord.h"
#include "dimensions/DgDimensionTextItem.h"
#include "linkages/DgLinkageKinds.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "levels/DgLevelClasses.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

using namespace levelfixture;

namespace
{
// Source and destination side by side: db, from the base fixture, holds what gets cloned, and
// target receives it. The tests give the two databases clashing numbers on purpose, so that a
// number copied over unchanged would name the wrong thing.
class CloneRemap : public DatabaseTest
{
protected:
  void SetUp() override
  {
    // The base set-up has to come first, because the next lines already use services, which this
    // class does not set itself.
    DatabaseTest::SetUp();
    target = services->createDatabase();
    target->initialize();
  }

  // Adds a level with a chosen entry number, which lets a test give one number to different names
  // in the two databases. The level is returned as opened again through its id, so callers work on
  // what the table holds. A null id fails the test but does not stop the helper.
  static OdDgLevelTableRecordPtr levelIn(OdDgDatabase* database, const char* name, OdUInt32 entryId)
  {
    OdDgLevelTablePtr table = database->getLevelTable(kDgOpenForWrite);
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString(name), entryId).get());
    const OdDgElementId id = table->add(level.get());
    EXPECT_FALSE(id.isNull());
    return OdDgLevelTableRecord::cast(id.openObject().get());
  }
  // The style goes into the database first and is entered in the table afterwards. No entry number
  // is chosen here, so a test that needs it reads it back with getEntryId().
  static OdDgLineStyleTableRecordPtr styleIn(OdDgDatabase* database, const char* name)
  {
    OdDgLineStyleTablePtr table = database->getLineStyleTable(kDgOpenForWrite);
    OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::createObject();
    style->setName(OdString(name));
    database->addElement(style.get(), 0);
    EXPECT_EQ(table->add(style.get()), eOk);
    return style;
  }
  // Counts by walking the table's children rather than asking for the name, since a lookup by name
  // gives one id and would hide a second level of the same name. Erased children are left out, and
  // each match adds 1 through the bool of the comparison.
  static OdUInt32 levelCount(OdDgDatabase* database, const char* name)
  {
    OdDgLevelTablePtr table = database->getLevelTable();
    OdUInt32 n = 0;
    for (const OdDgElementId& id : table->childIds())
      if (!id.isErased())
        if (OdDgLevelTableRecordPtr l = OdDgLevelTableRecord::cast(id.openObject().get()))
          n += l->getName() == OdString(name);
    return n;
  }
  // The caller keeps the map, so several clones made through one map share what an earlier one
  // brought over. The check is an EXPECT because an ASSERT of GoogleTest cannot be used in a
  // function that returns a value.
  OdDgElementPtr cloneOf(const OdDgElement& e, OdDgCloneIdMap& map)
  {
    OdDgElementPtr clone = odDgWblockClone(e, map);
    EXPECT_FALSE(clone.isNull());
    return clone;
  }

  // Made afresh for each test, since GoogleTest builds a new fixture object per test; it holds
  // nothing from an earlier clone.
  OdDgDatabasePtr target;
};
} // namespace

TEST_F(CloneRemap, ALevelOfTheSameNameIsTakenWhateverItsNumber)
{
  OdDgLevelTableRecordPtr walls = levelIn(db.get(), "Walls", 300);
  OdDgLevelTableRecordPtr there = levelIn(target.get(), "Walls", 500);
  // The destination's number 300 names another level.
  OdDgLevelTableRecordPtr other = levelIn(target.get(), "Doors", 300);
  // Confirms the clash the test depends on: 300 is Walls in the source and Doors in the target, so
  // a copied number would put the clone on Doors.
  ASSERT_EQ(other->getEntryId(), 300u);
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  line->setLevelEntryId(walls->getEntryId());

  // The map is given the destination alone; the source database is known from the element that is
  // cloned.
  OdDgCloneIdMap map(target.get());
  OdDgElementPtr clone = cloneOf(*line, map);
  // Walls is 300 in the source and 500 in the target, so the clone has to carry 500. The number
  // and the id it resolves to are checked separately.
  EXPECT_EQ(clone->getLevelEntryId(), there->getEntryId());
  EXPECT_EQ(clone->getLevelId(), there->elementId());
  // One level means the existing Walls was used and no second one was added beside it.
  EXPECT_EQ(levelCount(target.get(), "Walls"), 1u);
  EXPECT_EQ(line->getLevelEntryId(), 300u) << "the source keeps its level";
}

TEST_F(CloneRemap, AMissingLevelComesOverOnceWithAFreeNumber)
{
  OdDgLevelTableRecordPtr roof = levelIn(db.get(), "Roof", 300);
  // A colour set by hand serves as a marker: it shows later that the whole record was copied and
  // not just the name.
  roof->setElementColorIndex(12);
  // Occupies 300 in the target, so Roof cannot keep its number when it comes over.
  levelIn(target.get(), "Doors", 300);
  OdSmartPtr<OdDgLine3d> a = add<OdDgLine3d>();
  OdSmartPtr<OdDgLine3d> b = add<OdDgLine3d>();
  a->setLevelEntryId(300);
  b->setLevelEntryId(300);

  OdDgCloneIdMap map(target.get());
  // Both lines are cloned through the same map. The second must find the Roof brought by the
  // first, which the count of 1 below proves.
  OdDgElementPtr ca = cloneOf(*a, map);
  OdDgElementPtr cb = cloneOf(*b, map);
  ASSERT_EQ(levelCount(target.get(), "Roof"), 1u);
  OdDgLevelTablePtr table = target->getLevelTable();
  OdDgLevelTableRecordPtr brought = OdDgLevelTableRecord::cast(table->getAt(OdString("Roof")).openObject().get());
  ASSERT_FALSE(brought.isNull());
  EXPECT_NE(brought->getEntryId(), 300u) << "300 is Doors there";
  EXPECT_EQ(brought->getElementColorIndex(), 12u) << "the level comes over whole";
  EXPECT_EQ(ca->getLevelEntryId(), brought->getEntryId());
  EXPECT_EQ(cb->getLevelEntryId(), brought->getEntryId());
  // The original stays free to be cloned as an element of its own.
  EXPECT_TRUE(map.lookup(roof->elementId()).isNull());
}

TEST_F(CloneRemap, LineStylesByName)
{
  // Rail and Fence are each the first style a test adds to their database, so Rail's number is
  // expected to be Fence's in the target. A clone that kept the number would then draw with Fence.
  OdDgLineStyleTableRecordPtr rail = styleIn(db.get(), "Rail");
  styleIn(target.get(), "Fence");   // takes the first free number there
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  line->setLineStyleEntryId(static_cast<OdInt32>(rail->getEntryId()));
  OdSmartPtr<OdDgLine3d> coded = add<OdDgLine3d>();
  coded->setLineStyleEntryId(3);

  OdDgCloneIdMap map(target.get());
  OdDgElementPtr clone = cloneOf(*line, map);
  OdDgLineStyleTablePtr table = target->getLineStyleTable();
  // The style is looked up by name, as its number in the target is not known beforehand.
  OdDgLineStyleTableRecordPtr brought = OdDgLineStyleTableRecord::cast(table->getAt(OdString("Rail")).openObject().get());
  ASSERT_FALSE(brought.isNull());
  EXPECT_EQ(brought->database(), target.get());
  EXPECT_EQ(static_cast<OdUInt32>(clone->getLineStyleEntryId()), brought->getEntryId());
  // A standard line code is the same everywhere.
  EXPECT_EQ(cloneOf(*coded, map)->getLineStyleEntryId(), 3);
}

TEST_F(CloneRemap, ExtendedColoursGoByValue)
{
  OdDgCmColor first, second;
  first.setRGB(1, 2, 3);
  second.setRGB(200, 100, 50);
  // The first colour just takes up an index ahead of the second. Without it, the second colour
  // could get the same index in both databases and an unmapped index would pass unnoticed.
  OdDgColorTable::addExtendedColor(db.get(), first);
  const OdUInt32 index = OdDgColorTable::addExtendedColor(db.get(), second);
  ASSERT_GE(index, 512u);
  OdSmartPtr<OdDgShape3d> shape = add<OdDgShape3d>();
  shape->setColorIndex(index);
  shape->setFillColor(index, true);
  OdSmartPtr<OdDgLine3d> plain = add<OdDgLine3d>();
  plain->setColorIndex(7);

  OdDgCloneIdMap map(target.get());
  OdDgElementPtr clone = cloneOf(*shape, map);
  OdDgCmColor there;
  // The clone's index is resolved in the target and compared by its red, green and blue, because
  // the index itself may differ from the source's.
  ASSERT_TRUE(OdDgColorTable::getExtendedColor(target.get(), clone->getColorIndex(), there));
  EXPECT_EQ(there.red(), 200);
  EXPECT_EQ(there.green(), 100);
  EXPECT_EQ(there.blue(), 50);
  // Outline and fill started from one source index, so they must end on one target index as well.
  EXPECT_EQ(clone->getFillColor(), clone->getColorIndex());
  EXPECT_EQ(cloneOf(*plain, map)->getColorIndex(), 7u);
}

TEST_F(CloneRemap, WithinOneDatabaseNothingMoves)
{
  OdDgLevelTableRecordPtr walls = levelIn(db.get(), "Walls", 300);
  OdSmartPtr<OdDgIdMapping> mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(db.get());
  // Origin and destination are the same database, so even 300, which does name a level here, has
  // to come back as it went in.
  mapping->setDestinationDatabase(db.get());
  EXPECT_EQ(odDgRemapLevelEntryId(*mapping, 300), 300u);
  EXPECT_EQ(odDgRemapColorIndex(*mapping, 0x300), 0x300u);
  EXPECT_EQ(odDgRemapLineStyleEntryId(*mapping, 12), 12);
  // Without an origin either.
  OdSmartPtr<OdDgIdMapping> bare = OdDgIdMapping::createObject(11);
  EXPECT_EQ(odDgRemapLevelEntryId(*bare, 300), 300u);
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  // False reports that nothing on the element was changed. The bare mapping has no databases set,
  // so there is nothing to translate between.
  EXPECT_FALSE(odDgTranslateSymbologyReferences(*line, *bare));
}

TEST_F(CloneRemap, NumbersThatNameNothingStay)
{
  // The two databases differ here, so remapping does take place, but the source has nothing under
  // these numbers. They come back unchanged instead of turning into 0 or into a new entry.
  OdSmartPtr<OdDgIdMapping> mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(db.get());
  mapping->setDestinationDatabase(target.get());
  EXPECT_EQ(odDgRemapLevelEntryId(*mapping, 4242), 4242u);
  EXPECT_EQ(odDgRemapLineStyleEntryId(*mapping, 4242), 4242);
  EXPECT_EQ(odDgRemapFontEntryId(*mapping, 4242), 4242u);
  EXPECT_EQ(odDgRemapColorIndex(*mapping, 0xFFFFFFFFu), 0xFFFFFFFFu);
  EXPECT_EQ(odDgRemapColorIndex(*mapping, 0x7700), 0x7700u) << "no such extended colour";
  // The largest signed 32-bit value, to show that the conversion between signed style numbers and
  // unsigned entry numbers does not disturb it.
  EXPECT_EQ(odDgRemapLineStyleEntryId(*mapping, 0x7FFFFFFF), 0x7FFFFFFF);
}

namespace
{
// Builds the payload of a path: 12 leading bytes with the count in byte 8, then eight bytes per
// handle, lowest byte first. For {0x500} that gives 20 bytes, with d[8] = 1, d[12] = 0x00 and
// d[13] = 0x05. The count is a single byte, so at most 255 handles can be stated.
std::vector<OdUInt8> pathData(const std::vector<OdUInt64>& handles)
{
  std::vector<OdUInt8> d(12 + 8 * handles.size(), 0);
  d[8] = static_cast<OdUInt8>(handles.size());
  for (std::size_t i = 0; i < handles.size(); ++i)
    for (int k = 0; k < 8; ++k)
      d[12 + 8 * i + k] = static_cast<OdUInt8>(handles[i] >> (8 * k));
  return d;
}
// Reads handle i back from the element's first 0x56F1 linkage. A stored linkage has four header
// bytes ahead of the payload, so the handles start at 16 and not at 12. The result 0 can mean a
// cleared handle, a missing linkage or one too short for i.
OdUInt64 pathHandle(const OdDgElement& e, std::size_t i)
{
  const std::vector<const OdDgLinkageBytes*> found = e.linkages().linkages(0x56F1);
  if (found.empty() || found.front()->size() < 16 + 8 * (i + 1))
    return 0;
  OdUInt64 h = 0;
  // Goes from the highest byte down, shifting the sum up each time, which reverses the order
  // pathData wrote: 00 05 00 and so on becomes 0x500.
  for (int k = 7; k >= 0; --k)
    h = (h << 8) | (*found.front())[16 + 8 * i + k];
  return h;
}
} // namespace

TEST_F(CloneRemap, AttachPathsTakeTheirAttachmentsAlongAndNameTheClones)
{
  OdSmartPtr<OdDgLine3d> attachment = make<OdDgLine3d>();
  // The handle is fixed because the path below names its attachment by that very number.
  db->addElement(attachment.get(), 0x500);
  OdSmartPtr<OdDgLine3d> line = make<OdDgLine3d>();
  db->addElement(line.get(), 0x501);
  // 0x500 is the attachment; 0x9999 belongs to no element the test adds, so there is no clone it
  // could be mapped to.
  const std::vector<OdUInt8> data = pathData({0x500, 0x9999});
  ASSERT_EQ(line->addRawLinkage(0x56F1, data.data(), data.size()), eOk);
  // The attachment's handle is taken in the destination.
  OdSmartPtr<OdDgLine3d> squatter = make<OdDgLine3d>();
  target->addElement(squatter.get(), 0x500);

  OdDgCloneIdMap map(target.get());
  OdDgElementPtr clone = cloneOf(*line, map);
  // The test never clones the attachment itself. An entry for it in the map can only come from
  // following the line's path.
  const OdDgElementId attachmentClone = map.lookup(attachment->elementId());
  ASSERT_FALSE(attachmentClone.isNull()) << "the attachment was cloned along";
  EXPECT_NE(attachmentClone.getHandle(), 0x500u);
  // The new handle has to be written into the clone's own bytes. Keeping 0x500 would point at the
  // squatter.
  EXPECT_EQ(pathHandle(*clone, 0), attachmentClone.getHandle());
  EXPECT_EQ(pathHandle(*clone, 1), 0u) << "an unmapped handle would name a stranger here: cleared";
  EXPECT_EQ(pathHandle(*line, 0), 0x500u);
}

TEST_F(CloneRemap, APathLongerThanItsLinkageNamesNothing)
{
  OdSmartPtr<OdDgLine3d> line = make<OdDgLine3d>();
  db->addElement(line.get(), 0x501);
  std::vector<OdUInt8> data = pathData({0x501});
  // 255 handles would need 12 + 8 * 255 = 2052 bytes, while the payload has 20. Reading as far as
  // the count says would run past the end.
  data[8] = 0xFF;   // 255 handles claimed, one present
  ASSERT_EQ(line->addRawLinkage(0x56F1, data.data(), data.size()), eOk);
  std::size_t reported = 0;
  line->collectDependencyReferences([&](const OdDgElementId&) { ++reported; });
  // Not even the one handle that is present gets reported: a count that does not fit makes the
  // whole path void.
  EXPECT_EQ(reported, 0u);
  OdDgCloneIdMap map(target.get());
  OdDgElementPtr clone = cloneOf(*line, map);
  // The bytes after the header word (whose changed mark the copy drops).
  const OdDgLinkageBytes& a = *clone->linkages().linkages(0x56F1).front();
  const OdDgLinkageBytes& b = *line->linkages().linkages(0x56F1).front();
  EXPECT_EQ(OdDgLinkageBytes(a.begin() + 2, a.end()), OdDgLinkageBytes(b.begin() + 2, b.end()));
}

TEST_F(CloneRemap, TemplateIdsTakeTheirTemplateAlong)
{
  OdSmartPtr<OdDgLine3d> templ = make<OdDgLine3d>();
  db->addElement(templ.get(), 0x600);
  OdSmartPtr<OdDgLine3d> line = make<OdDgLine3d>();
  db->addElement(line.get(), 0x601);
  // The template's handle is in the last four bytes, lowest first: 00 06 00 00 is 0x600. The five
  // bytes before it are not part of the handle.
  const OdDgByteArray data = {0, 0, 1, 1, 0x15, 0x00, 0x06, 0, 0};
  line->addXAttribute(0x583B0004u, 0, data);
  OdSmartPtr<OdDgLine3d> squatter = make<OdDgLine3d>();
  target->addElement(squatter.get(), 0x600);

  OdDgCloneIdMap map(target.get());
  OdDgElementPtr clone = cloneOf(*line, map);
  // The template was not cloned by name either, so finding it in the map shows that the
  // X-attribute was followed.
  const OdDgElementId templClone = map.lookup(templ->elementId());
  ASSERT_FALSE(templClone.isNull());
  const std::vector<OdDgXAttributeEntry> xa = clone->getXAttributes(0x583B0004u);
  ASSERT_EQ(xa.size(), 1u);
  ASSERT_EQ(xa[0].data.size(), 9u);
  // The top byte is cast before the shift because a byte is promoted to a signed int, and shifting
  // a large value by 24 would reach the sign bit.
  const OdUInt32 id = xa[0].data[5] | (xa[0].data[6] << 8) | (xa[0].data[7] << 16) | (OdUInt32(xa[0].data[8]) << 24);
  EXPECT_EQ(id, templClone.getHandle());
  EXPECT_EQ(line->getXAttributes(0x583B0004u)[0].data, data) << "the source keeps its id";
}

// The element's X-attribute references are reported in the order of its
// X-attributes; X-attributes too short to hold a handle, a handle of 0 and
// a handle the database does not know report nothing.
TEST_F(CloneRemap, XAttributeReferencesReportTemplatesInTheirOrder)
{
  OdSmartPtr<OdDgLine3d> own = make<OdDgLine3d>();
  db->addElement(own.get(), 0x600);
  OdSmartPtr<OdDgLine3d> parent = make<OdDgLine3d>();
  db->addElement(parent.get(), 0x602);
  OdSmartPtr<OdDgLine3d> line = make<OdDgLine3d>();
  db->addElement(line.get(), 0x601);
  // A template header: four words, a name of two 16-bit units, a byte,
  // then the parent's handle.
  const OdDgByteArray header = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0,
                                'A', 0, 'B', 0, 0, 0x02, 0x06, 0, 0};
  // The full header is 29 bytes with the parent's handle at offset 25, where 02 06 00 00 gives
  // 0x602. The last case drops one byte and leaves three of the handle's four; the seven-byte case
  // leaves two.
  const struct
  {
    OdUInt32 handler;
    OdDgByteArray data;
  } xattributes[] = {
      {0x583B0001u, header},
      {0x583B0004u, {0, 0, 1, 1, 0x15, 0x00, 0x06, 0, 0}},
      {0x583B0004u, {0, 0, 1, 1, 0x15, 0x00, 0x06}},             // too short
      {0x583B0004u, {0, 0, 1, 1, 0x15, 0, 0, 0, 0}},             // no template
      {0x583B0004u, {0, 0, 1, 1, 0x15, 0x77, 0x77, 0, 0}},       // unknown handle
      {0x583B0001u, OdDgByteArray(header.begin(), header.end() - 1)}, // too short
  };
  OdUInt32 x = 1;
  // Every X-attribute gets an id of its own, so the entries that share a handler stay apart.
  for (const auto& a : xattributes)
    line->addXAttribute(a.handler, x++, a.data);
  std::vector<OdDgElementId> reported;
  line->collectXAttributeReferences([&](const OdDgElementId& id) { reported.push_back(id); });
  // The parent comes first although its handle 0x602 is the higher one: the order follows the
  // X-attributes and not the handles. The four unusable entries add nothing, not even a null id.
  EXPECT_EQ(reported, (std::vector<OdDgElementId>{parent->elementId(), own->elementId()}));

  // A clone into another database takes both along and names their clones.
  OdDgCloneIdMap map(target.get());
  OdDgElementPtr clone = cloneOf(*line, map);
  ASSERT_FALSE(clone.isNull());
  EXPECT_FALSE(map.lookup(own->elementId()).isNull());
  EXPECT_FALSE(map.lookup(parent->elementId()).isNull());
}

TEST_F(CloneRemap, HatchPatternsTakeTheDestinationsStyleAndColour)
{
  OdDgLineStyleTableRecordPtr rail = styleIn(db.get(), "Rail");
  styleIn(target.get(), "Fence");
  OdDgCmColor c;
  c.setRGB(9, 8, 7);
  // A default colour goes in first so that the tested colour does not get the first extended
  // index, which the target is likely to hand out itself.
  OdDgColorTable::addExtendedColor(db.get(), OdDgCmColor());
  const OdUInt32 color = OdDgColorTable::addExtendedColor(db.get(), c);
  OdSmartPtr<OdDgShape3d> shape = add<OdDgShape3d>();
  OdDgHatchPatternEntry entry;
  entry.type = OdDgHatchPatternEntry::kLinear;
  OdSmartPtr<OdDgHatchPattern> pattern = createHatchPattern(OdDgHatchPattern::kLinearPattern);
  // The pattern keeps its style and colour as signed numbers, hence the casts here and the casts
  // back when they are compared.
  odDgPatternValues(pattern.get())->setLineStyle(static_cast<OdInt32>(rail->getEntryId()));
  odDgPatternValues(pattern.get())->setColor(static_cast<OdInt32>(color));
  entry.pattern = pattern;
  shape->addHatchPattern(entry);

  // The entry holds its pattern through a smart pointer. The clone therefore needs a pattern of
  // its own before numbers are replaced, or the source would change with it; the last two checks
  // watch for that.
  OdDgCloneIdMap map(target.get());
  OdDgElementPtr clone = cloneOf(*shape, map);
  ASSERT_EQ(clone->getHatchPatternCount(), 1u);
  const OdDgHatchPatternValues* v =
      odDgPatternValues(OdDgHatchPattern::cast(clone->getHatchPatternAt(0)->pattern.get()).get());
  ASSERT_TRUE(v);
  OdDgLineStyleTablePtr table = target->getLineStyleTable();
  OdDgLineStyleTableRecordPtr brought = OdDgLineStyleTableRecord::cast(table->getAt(OdString("Rail")).openObject().get());
  ASSERT_FALSE(brought.isNull());
  EXPECT_EQ(static_cast<OdUInt32>(v->getLineStyle()), brought->getEntryId());
  OdDgCmColor there;
  // The colour is resolved in the target and compared by value, since its index there is not known
  // in advance.
  ASSERT_TRUE(OdDgColorTable::getExtendedColor(target.get(), static_cast<OdUInt32>(v->getColor()), there));
  EXPECT_EQ(there.red(), 9);
  // The source's pattern is untouched.
  const OdDgHatchPatternValues* s =
      odDgPatternValues(OdDgHatchPattern::cast(shape->getHatchPatternAt(0)->pattern.get()).get());
  EXPECT_EQ(static_cast<OdUInt32>(s->getLineStyle()), rail->getEntryId());
  EXPECT_EQ(static_cast<OdUInt32>(s->getColor()), color);
}

TEST_F(CloneRemap, HatchPatternScale)
{
  // No databases are set on this mapping, so any change reported below comes from the scale alone.
  OdSmartPtr<OdDgIdMapping> mapping = OdDgIdMapping::createObject(11);
  OdDgHatchPatternEntry entry;
  entry.type = OdDgHatchPatternEntry::kCross;
  OdSmartPtr<OdDgHatchPattern> pattern = createHatchPattern(OdDgHatchPattern::kCrossPattern);
  odDgPatternValues(pattern.get())->setSpacing(2.0);
  entry.pattern = pattern;
  // A scale that differs from 1 by 5e-11 counts as 1, so the pattern is not rewritten for a
  // rounding error.
  EXPECT_FALSE(odDgRemapHatchPattern(entry, *mapping, 1.00000000005));
  EXPECT_TRUE(odDgRemapHatchPattern(entry, *mapping, 2.0));
  // Spacing 2.0 times scale 2.0 gives 4.0. The value is read through entry.pattern, because the
  // call puts a new pattern there while the local pointer still holds the old one with 2.0.
  EXPECT_DOUBLE_EQ(odDgPatternValues(OdDgHatchPattern::cast(entry.pattern.get()).get())->getSpacing(), 4.0);
  EXPECT_DOUBLE_EQ(odDgPatternValues(pattern.get())->getSpacing(), 2.0) << "the original pattern stays";
  // Other kinds are left alone.
  OdDgHatchPatternEntry dwg;
  dwg.type = OdDgHatchPatternEntry::kDWG;
  dwg.pattern = createHatchPattern(OdDgHatchPattern::kDWGPattern);
  // The same scale of 2.0 changed the cross pattern above, so the false here is due to the kind of
  // pattern.
  EXPECT_FALSE(odDgRemapHatchPattern(dwg, *mapping, 2.0));
}

// Graphic elements of real files cloned into a new database stand on the
// destination's level of the same name and draw with the same colours.
TEST_F(CloneRemap, ElementsOfRealFilesKeepTheirLevelNamesAndColours)
{
  int files = 0;
  std::size_t levelsChecked = 0;
  for (const char* name : {"/mspython/2dMetricGeneral.dgn", "/mspython/problem_dims.dgn", "/mspython/tags.dgn"})
  {
    const std::string path = std::string(VT_TESTDATA) + "/dgn/v8" + name;
    // Opens the file just to see whether it exists. An absent file is passed over, and the test
    // still runs on those that are there.
    if (FILE* f = std::fopen(path.c_str(), "rb"))
      std::fclose(f);
    else
      continue;
    ++files;
    SCOPED_TRACE(path);
    OdDgDatabasePtr source = services->createDatabase();
    source->readFile(OdString(path.c_str()));
    OdDgDatabasePtr destination = services->createDatabase();
    destination->initialize();
    // One map and one destination per file, so that levels shared by many elements come over once
    // and the check for repeated names below has a meaning.
    OdDgCloneIdMap map(destination.get());
    std::size_t checked = 0;
    for (const OdDgModelPtr& model : source->models())
      for (const OdDgElementId& id : model->graphicElementIds())
      {
        OdDgElementPtr e = id.openObject();
        // Passes over ids that do not open, elements without a display block, and elements already
        // in the map because an earlier clone took them along.
        if (e.isNull() || !e->displayHeader().hasDisplayBlock() || !map.lookup(id).isNull())
          continue;
        OdDgElementPtr clone = odDgWblockClone(*e, map);
        ASSERT_FALSE(clone.isNull());
        const OdDgElementId sourceLevel = e->getLevelId();
        OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(sourceLevel.openObject().get());
        // An element whose level cannot be opened in the source has no name to compare, so it is
        // cloned but not checked for its level.
        if (!level.isNull())
        {
          OdDgLevelTableRecordPtr there = OdDgLevelTableRecord::cast(clone->getLevelId().openObject().get());
          ASSERT_FALSE(there.isNull()) << std::hex << id.getHandle();
          EXPECT_EQ(there->getName(), level->getName());
          EXPECT_EQ(there->database(), destination.get());
          ++levelsChecked;
        }
        const OdUInt32 color = e->getColorIndex();
        // Indexes below 256 are not compared, nor are the two highest values or indexes the source
        // cannot resolve. For the others the index may change, so the colours are compared by the
        // RGB each database gives.
        if (color >= 256 && color < 0xFFFFFFFEu && OdDgColorTable::isCorrectIndex(source.get(), color))
          EXPECT_EQ(OdDgColorTable::lookupRGB(destination.get(), clone->getColorIndex()),
                    OdDgColorTable::lookupRGB(source.get(), color));
        ++checked;
      }
    // Without this, a file whose elements were all passed over would count as a success.
    EXPECT_GT(checked, 0u);
    // Each level name came over at most once.
    OdDgLevelTablePtr table = destination->getLevelTable();
    std::vector<OdString> names;
    for (const OdDgElementId& id : table->childIds())
      if (OdDgLevelTableRecordPtr l = OdDgLevelTableRecord::cast(id.openObject().get()))
        names.push_back(l->getName());
    // Sorting puts equal names next to each other, so that adjacent_find can detect a repeat;
    // reaching the end means there is none.
    std::sort(names.begin(), names.end(), [](const OdString& a, const OdString& b) { return a < b; });
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  }
  // Decided after the loop, so the test is skipped when no file was found and runs in full with
  // even one.
  if (!files)
    GTEST_SKIP() << "the V8 test files are absent";
  // Counted over the files together: at least one element must have had a level whose name was
  // really compared.
  EXPECT_GT(levelsChecked, 0u);
}

namespace
{
class CloneRemapText : public CloneRemap
{
protected:
  // A 2D text of the database, read from a record that holds its string.
  OdSmartPtr<OdDgText2d> storedText()
  {
    OdDgTextRecord fields(false);
    fields.setCharacterWidth(1.0);
    fields.setCharacterHeight(1.0);
    EXPECT_EQ(fields.setText(OdString(L"Ab")), eOk);
    const std::vector<OdUInt8> own = fields.toBytes();
    // The length is rounded up to an even number of bytes: own.size() & 1 adds one byte when the
    // fields have an odd length, so 75 would become 76.
    const OdUInt32 size = static_cast<OdUInt32>(OdDgTextRecord::kFieldsAt + own.size() + (own.size() & 1));
    std::vector<OdUInt8> r = dgel::graphicRecord(17, size, size, 0);
    // The field bytes go behind the part that graphicRecord filled in. A padding byte, if there is
    // one, keeps the value it got there.
    std::copy(own.begin(), own.end(), r.begin() + OdDgTextRecord::kFieldsAt);
    OdDgRecordKey key;
    // The key is read from the record's own start and then handed to readRecord with the same
    // bytes, so the text is built by the normal reading path.
    key.read(r.data(), r.size(), 0);
    OdSmartPtr<OdDgText2d> text = OdDgText2d::createObject();
    text->readRecord(key, r.data(), size);
    db->addElement(text.get(), 0);
    return text;
  }
};
} // namespace

TEST_F(CloneRemapText, TextsTakeTheDestinationsNumbersForWhatTheirPropertiesName)
{
  OdDgLineStyleTableRecordPtr rail = styleIn(db.get(), "Rail");
  styleIn(target.get(), "Fence");   // the destination's numbers differ
  OdDgCmColor first, second;
  first.setRGB(1, 2, 3);
  second.setRGB(200, 100, 50);
  OdDgColorTable::addExtendedColor(db.get(), first);
  const OdUInt32 color = OdDgColorTable::addExtendedColor(db.get(), second);
  const OdUInt32 railEntry = rail->getEntryId();

  OdSmartPtr<OdDgText2d> text = storedText();
  // The new numbers are set through the text's own block, and the flags have to go with them so
  // that the background values count as given.
  ASSERT_EQ(text->changeTextProperties([&](OdDgTextPropertyBlock& b) {
    b.overrideFlags0 |= (1u << 20) | (1u << 21);  // the first group's line style and colour apply
    b.overridesFlag = 1;  // the flags word is stored with its flag
    b.backgroundFlag = 1;
    b.backgroundBorderLineStyle = railEntry;
    b.backgroundBorderColor = color;
  }), eOk);
  // These three checks make sure the block was really stored before cloning. Bits 20 and 21 are
  // 0x100000 and 0x200000, together 0x300000.
  ASSERT_EQ(text->getTextProperties().backgroundBorderLineStyle, railEntry);
  ASSERT_EQ(text->getTextProperties().backgroundBorderColor, color);
  ASSERT_EQ(text->getTextProperties().overrideFlags0 & 0x300000u, 0x300000u);
  // A text whose block names nothing is not rewritten.
  OdSmartPtr<OdDgText2d> plain = storedText();

  OdDgCloneIdMap map(target.get());
  OdDgElementPtr clone = cloneOf(*text, map);
  const OdDgTextPropertyBlock there = dynamic_cast<OdDgTextElement*>(clone.get())->getTextProperties();
  OdDgLineStyleTableRecordPtr brought =
      OdDgLineStyleTableRecord::cast(target->getLineStyleTable()->getAt(OdString("Rail")).openObject().get());
  ASSERT_FALSE(brought.isNull());
  // If both databases used the same number for Rail, an unmapped value would pass the next check
  // as well.
  EXPECT_NE(brought->getEntryId(), railEntry);
  EXPECT_EQ(there.backgroundBorderLineStyle, brought->getEntryId());
  OdDgCmColor mapped;
  ASSERT_TRUE(OdDgColorTable::getExtendedColor(target.get(), there.backgroundBorderColor, mapped));
  EXPECT_EQ(mapped.red(), 200);
  EXPECT_EQ(mapped.blue(), 50);
  // The original keeps its own numbers.
  EXPECT_EQ(text->getTextProperties().backgroundBorderLineStyle, railEntry);

  OdDgElementPtr plainClone = cloneOf(*plain, map);
  // The whole block is compared, so a change to any value that takes part in the comparison would
  // show up, not just one to style or colour.
  EXPECT_TRUE(dynamic_cast<OdDgTextElement*>(plainClone.get())->getTextProperties() == plain->getTextProperties());
}

TEST_F(CloneRemap, DimensionLinkagesTakeTheDestinationsLineStyles)
{
  OdDgLineStyleTableRecordPtr rail = styleIn(db.get(), "Rail");
  styleIn(target.get(), "Fence");
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  struct Case
  {
    const char* what;
    bool present;
    OdInt32 style;
  };
  // The order matters: the linkages are appended in this order and later found again by their
  // index, 0 to 2, with the text item at 3.
  const Case cases[] = {
    {"a style of the table", true, static_cast<OdInt32>(rail->getEntryId())},
    {"a line code", true, 3},
    {"a style the point does not use", false, static_cast<OdInt32>(rail->getEntryId())},
  };
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgDimensionPointLinkageImpl> point = OdDgDimensionPointLinkageImpl::createObject();
    point->setValue3(c.style);
    // The third case stores Rail's number but marks it as not present, so the number has no
    // meaning and must not be mapped.
    point->setHasValue3(c.present);
    ASSERT_EQ(odDgAppendLinkage(*line, *point), eOk);
  }
  // A text item with nothing to map keeps its values.
  ASSERT_EQ(odDgAppendLinkage(*line, *OdDgDimensionTextItemLinkageImpl::createObject()), eOk);
  // Taken as a copy of the bytes, so the later comparison does not depend on the linkage still
  // being in place.
  const OdDgLinkageBytes unused = *line->linkages().linkages(0x56DE)[2];

  OdDgCloneIdMap map(target.get());
  OdDgElementPtr clone = cloneOf(*line, map);
  OdDgLineStyleTableRecordPtr brought =
      OdDgLineStyleTableRecord::cast(target->getLineStyleTable()->getAt(OdString("Rail")).openObject().get());
  ASSERT_FALSE(brought.isNull());
  ASSERT_NE(brought->getEntryId(), rail->getEntryId()) << "the test needs a number that differs";
  const std::vector<const OdDgLinkageBytes*> after = clone->linkages().linkages(0x56DE);
  // Three points and one text item: rewriting must not drop or add a linkage, and the indexes
  // below rely on the order being kept.
  ASSERT_EQ(after.size(), 4u);
  // Two values for the two points whose style is in use. The third point is compared by its raw
  // bytes instead, and the fourth linkage is the text item.
  const OdInt32 expected[] = {static_cast<OdInt32>(brought->getEntryId()), 3};
  for (std::size_t i = 0; i < 2; ++i)
  {
    SCOPED_TRACE(cases[i].what);
    // The clone's bytes are decoded again into a linkage object, so the check covers what was
    // stored and not just an object in memory.
    OdDgAttributeLinkagePtr l = OdDgAttributeLinkage::createFromRawData(after[i]->data(), after[i]->size());
    OdSmartPtr<OdDgDimensionPointLinkageImpl> point = OdDgDimensionPointLinkageImpl::cast(l.get());
    ASSERT_FALSE(point.isNull());
    EXPECT_EQ(point->getValue3(), expected[i]);
    EXPECT_TRUE(point->hasValue3());
  }
  // The clone's header flags are the clone's own; the data stays.
  EXPECT_EQ(OdDgLinkageBytes(after[2]->begin() + 4, after[2]->end()), OdDgLinkageBytes(unused.begin() + 4, unused.end()))
      << cases[2].what;
  OdDgAttributeLinkagePtr text = OdDgAttributeLinkage::createFromRawData(after[3]->data(), after[3]->size());
  // The cast is checked for null first, because the next line uses its result directly.
  ASSERT_FALSE(OdDgDimensionTextItemLinkageImpl::cast(text.get()).isNull());
  EXPECT_TRUE(OdDgDimensionTextItemLinkageImpl::cast(text.get())->textProperties() ==
              OdDgDimensionTextItemLinkageImpl::createObject()->textProperties());
  // The source keeps its numbers.
  OdDgAttributeLinkagePtr own =
      OdDgAttributeLinkage::createFromRawData(line->linkages().linkages(0x56DE)[0]->data(),
                                              line->linkages().linkages(0x56DE)[0]->size());
  EXPECT_EQ(OdDgDimensionPointLinkageImpl::cast(own.get())->getValue3(), static_cast<OdInt32>(rail->getEntryId()));
}
