// Compaction of levels, text styles, dimension styles and multiline styles
// by what the elements name in their own fields: multiline caps and
// profile lines, terrain display options, dimension styles, reference
// attachments, dimensions and their text items, tags, tables and their
// cells. What one of them names stays; once it goes, so does the record.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "../dgn_load/DgnFixtures.h"
#include "terrain/DgTerrainElements.h"
#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdMemoryStream.h"
#include "compaction/DgCompaction.h"
#include "database/DgDatabase.h"
#include "dimensions/DgDimStyleRecord.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionTextItem.h"
#include "tags/DgTagElements.h"
#include "elements/DgTextRecord.h"
#include "extensions/DgXAttributesTerrainSettings.h"
#include "geometry/DgMultilineElements.h"
#include "levels/DgColorBookElement.h"
#include "levels/DgLevelClasses.h"
#include "linestyles/DgMultilineStyle.h"
#include "linestyles/DgTableRecordClasses.h"
#include "elements/DgOwnRecordElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "cells/DgSharedCellElements.h"
#include "text/DgTextTableClasses.h"
#include "references/DgReferenceAttachment.h"
#include "tables/DgTables.h"
#include "texttables/DgTableElement.h"
#include "texttables/DgTableElementGrid.h"
#include "text/DgTextElements.h"
#include "text/DgTextStyle.h"
#include "text/DgTextStyleTable.h"

namespace
{
// Own fields start after the 36-byte header and the 72-byte display block.
constexpr std::size_t kFields = 108;

// Fixture over a fresh database. The add helpers build one record or element each, put it where it
// belongs and return its id, which a test keeps to erase that user later on. report() then tells
// which records nothing names any more.
class UsageCompaction : public dbtest::FreshDatabase
{
protected:
  void SetUp() override
  {
    FreshDatabase::SetUp();
    model = db->modelAt(0);
  }
  // Taken from the database in SetUp(), so it is null before that and must not be used once the
  // database is gone.
  OdDgModel* model = nullptr;

  // The record is linked from both sides: addElement() puts it in the database with the table as
  // its owner, and odDgAppendTableRecord() puts it among the table's records.
  OdDgElementId addToTable(const std::vector<OdUInt8>& bytes, OdDgBuiltinTable table)
  {
    OdDgElementPtr e = odDgCreateElementFromRecord(bytes);
    OdDgElementPtr t = db->getBuiltinTable(table, kDgOpenForWrite);
    db->addElement(e.get(), 0, t->elementId());
    odDgAppendTableRecord(t.get(), e.get());
    return e->elementId();
  }
  // Elements name a level by its entry number, not by its id, so the caller keeps both: entry 70
  // gives a level named "Level 70" and the returned id is what the reports are compared with.
  OdDgElementId addLevel(OdUInt32 entry)
  {
    OdDgElementPtr table = db->getLevelTable(kDgOpenForWrite);
    OdDgElementPtr level = odDgCreateLevelRecord(OdString(("Level " + std::to_string(entry)).c_str()), entry);
    db->addElement(level.get(), 0, table->elementId());
    odDgAppendTableRecord(table.get(), level.get());
    return level->elementId();
  }
  // The style writes its own fields and the helper wraps them in a table record, so the bytes go
  // through the same reading as any other record of that table.
  OdDgElementId addTextStyle(OdUInt32 entry)
  {
    CDGTextStyle style;
    style.setEntryId(entry);
    style.setName(OdString(("Style " + std::to_string(entry)).c_str()));
    std::vector<OdUInt8> fields;
    EXPECT_EQ(style.writeFields(fields, OdDgRecord::kHeaderSize), eOk);
    std::size_t size = OdDgRecord::kHeaderSize + fields.size();
    // The record length is kept even: 36 header bytes and 101 field bytes make 137, which becomes
    // 138, with one spare byte after the fields.
    size += size % 2;
    // The last argument goes into the header word that holds the level of a graphic element. For a
    // type 95 record it holds the subtype, 3 for a text style and 6 for a multiline style below.
    auto r = dgtest::record(95, 0, static_cast<OdUInt32>(size), 0, 3);
    std::copy(fields.begin(), fields.end(), r.begin() + OdDgRecord::kHeaderSize);
    return addToTable(r, kDgTextStyleTable);
  }
  // A dimension style with its whole block: its entry id, name, level and
  // text style.
  OdDgElementId addDimStyle(OdUInt32 entry, const std::string& name, OdUInt32 level, OdUInt32 textStyle)
  {
    // Starts from the bytes of a new record, so that only the fields a test cares about differ
    // from a plain dimension style. Counted from the end of the 36-byte header, the entry id is at
    // 0, the text style at 24 and the level at 44, which makes bytes 36, 60 and 80 of the record.
    OdDgByteArray bytes = OdDgDimStyleTableRecord::newRecordBytes();
    std::vector<OdUInt8> r(bytes.begin(), bytes.end());
    dgtest::putU32(r, OdDgRecord::kHeaderSize + 0, entry);
    dgtest::putU32(r, OdDgRecord::kHeaderSize + 24, textStyle);
    dgtest::putU32(r, OdDgRecord::kHeaderSize + 44, level);
    // The name is no part of the fixed block but a string linkage, so it is added after the block
    // has been filled in.
    dgtest::addStringLinkage(r, 1, name);
    const OdDgElementId id = addToTable(r, kDgDimStyleTable);
    // Read back through the record class, so that a changed field layout shows up here and not as
    // a puzzling result of the compaction.
    OdDgElementPtr back = id.openObject();
    EXPECT_EQ(odDgTableRecordEntryId(back.get()), entry);
    EXPECT_EQ(OdDgDimStyleTableRecord::cast(back.get())->getTextStyleEntryId(), textStyle);
    return id;
  }
  OdDgElementId addMultilineStyle(const std::string& name)
  {
    auto r = dgtest::record(95, 0, 60, 0, 6);
    dgtest::addStringLinkage(r, 1, name);
    return addToTable(r, kDgMultilineStyleTable);
  }
  // Without an owner the element goes into the model. With one, the caller's cell or other complex
  // element becomes its parent and the model's own list is left alone.
  OdDgElementId addGraphic(OdDgElement* e, OdDgElement* owner = nullptr)
  {
    if (!owner)
    {
      model->addElement(e);
      return e->elementId();
    }
    // Both directions are needed: the owner's id is given to the child, and the child's id goes
    // into the owner's list. Code that walks down from the owner depends on the second.
    db->addElement(e, 0, owner->elementId());
    owner->appendChildId(e->elementId());
    return e->elementId();
  }
  OdDgElementId addRecord(const std::vector<OdUInt8>& r, OdDgElement* owner = nullptr)
  {
    OdDgElementPtr e = odDgCreateElementFromRecord(r);
    return addGraphic(e.get(), owner);
  }
  // A cell of no components yet, to hold others.
  OdDgElementPtr addCell()
  {
    // The cell itself is on the default level 64, so it adds no use of any level under test.
    auto r = dgtest::record(2, 0x1000 | 0x2000, 120, 0, 64);
    return addRecord(r).openObject();
  }
  // A stored dimension (kind 1) with its whole fixed part, linked to a
  // dimension style by handle and set in a text style.
  OdDgElementId addDimension(OdUInt64 styleHandle, OdUInt32 textStyle, OdDgElement* owner = nullptr)
  {
    // 108 bytes up to the own fields and 200 bytes of them make a record of 308 bytes.
    const OdUInt32 fixed = kFields + 200;
    std::vector<OdUInt8> r = dgel::graphicRecord(33, fixed, fixed, 0);
    // Byte 16 is the header's level word. Level 64 keeps the dimension from naming a level of
    // interest.
    dgtest::putU32(r, 16, 64);
    // The dimension style is named by a 64-bit handle at byte 108 and the text style by a 32-bit
    // entry id at byte 116. A caller passes 0 for the one it does not test.
    dgtest::putU64(r, kFields + 0, styleHandle);
    dgtest::putU32(r, kFields + 8, textStyle);
    r[kFields + 28] = 11;
    r[kFields + 29] = 1;
    const OdDgElementId id = addRecord(r, owner);
    OdDgElementPtr e = id.openObject();
    // The styles can be read from the fixed part only when holdsFixedPart() is true. Checking it
    // here makes sure that a dimension meant to use a style really carries it.
    const OdDgDimension* dimension = dynamic_cast<const OdDgDimension*>(e.get());
    EXPECT_TRUE(dimension && dimension->holdsFixedPart());
    return id;
  }
  // With a result passed in, compressDatabase() only lists what it would take and erases nothing.
  // The tests rely on that when they ask again and again about the same records.
  OdDgCompressDatabaseResult report(OdUInt32 flags)
  {
    OdDgCompressDatabaseResult result;
    db->compressDatabase(flags, &result);
    return result;
  }
};

// A terrain display option of the contour kind, on a level and with its
// labels in a text style.
OdDgByteArray contourOption(OdUInt32 level, OdInt32 labelStyle)
{
  OdSmartPtr<OdDgTerrainGraphicsSettingsXAttribute> option = OdDgTerrainGraphicsSettingsXAttribute::createObject();
  // The type comes first, because getSettings() has to hand out contour settings for the unchecked
  // static_cast below to be valid.
  option->setSettingsType(OdDgTerrainGraphicsSettingsXAttribute::kContourFeature);
  OdDgTerrainGraphicsSettingsPtr s = option->getSettings();
  s->setLevelEntryId(level);
  static_cast<OdDgTerrainContourFeatureSettings&>(*s).setLabelTextStyleEntryId(labelStyle);
  // Brings the option's bytes up to date with the setters above; getData() is read only after it.
  option->writeData();
  return OdDgByteArray(option->getData().begin(), option->getData().end());
}

// A terrain display option of a vertex kind, its labels in a text style
// (kept as the option's extra number).
OdDgByteArray vertexOption(OdInt32 labelStyle)
{
  OdSmartPtr<OdDgTerrainGraphicsSettingsXAttribute> option = OdDgTerrainGraphicsSettingsXAttribute::createObject();
  // As with the contour option, the type has to be set before the settings are fetched and cast.
  option->setSettingsType(OdDgTerrainGraphicsSettingsXAttribute::kVertexFeature);
  OdDgTerrainGraphicsSettingsPtr s = option->getSettings();
  static_cast<OdDgTerrainVertexFeatureSettings&>(*s).setExtraNumber(labelStyle);
  option->writeData();
  return OdDgByteArray(option->getData().begin(), option->getData().end());
}

// Drops the reasons and keeps the ids. As a set it can be compared as a whole, without regard to
// the order in which the records were found.
OdDgElementIdSet reported(const OdDgCompressDatabaseResult& result)
{
  OdDgElementIdSet out;
  for (OdUInt32 i = 0; i < result.numElements(); ++i)
  {
    OdDgElementId id;
    OdUInt16 reasons = 0;
    result.getElementAt(static_cast<int>(i), id, reasons);
    out.insert(id);
  }
  return out;
}
} // namespace

// Six users hold six levels, and a seventh level has no user. The first report must name the
// seventh alone; then the users are erased one at a time, and each must set its own level free.
TEST_F(UsageCompaction, LevelsNamedOnlyInTheFieldsOfTheirUsersStay)
{
  const OdUInt32 handler = OdDgTerrainGraphicsSettingsXAttribute::kHandlerId;
  // Each user names one level (70 to 75) in a field of its own; everything
  // else about it is on the default level 64. Level 79 nobody names.
  struct Case
  {
    const char* name;
    OdUInt32 level;
    std::function<OdDgElementId(OdUInt32)> add;
  } cases[] = {
      {"multiline end cap", 70,
       [&](OdUInt32 level) {
         OdSmartPtr<OdDgMultiline> m = OdDgMultiline::cast(OdDgMultiline::desc()->create().get());
         OdDgMultilineProfile profile;
         // The profile line and the element itself are put on level 64, which leaves the end cap
         // as the one place where level 70 is named.
         profile.symbology().setLevelEntryId(64);
         m->addProfile(profile);
         OdDgMultilineSymbology cap;
         cap.setLevelEntryId(level);
         EXPECT_EQ(m->setEndCapSymbology(cap), eOk);
         EXPECT_EQ(m->setLevelEntryId(64), eOk);
         return addGraphic(m.get());
       }},
      {"one multiline profile line", 71,
       [&](OdUInt32 level) {
         OdSmartPtr<OdDgMultiline> m = OdDgMultiline::cast(OdDgMultiline::desc()->create().get());
         // Two profile lines, the first on 64 and the second on 71, so a search that stops at the
         // first line would miss the level.
         for (OdUInt32 l : {64u, level})
         {
           OdDgMultilineProfile profile;
           profile.symbology().setLevelEntryId(l);
           m->addProfile(profile);
         }
         EXPECT_EQ(m->setLevelEntryId(64), eOk);
         return addGraphic(m.get());
       }},
      {"terrain display option", 72,
       [&](OdUInt32 level) {
         OdSmartPtr<OdDgTerrain> terrain = OdDgTerrain::createObject();
         EXPECT_EQ(terrain->setLevelEntryId(64), eOk);
         // The label style is 0 here, as only the option's level matters in this test.
         terrain->addXAttribute(handler, 3, contourOption(level, 0));
         return addGraphic(terrain.get());
       }},
      {"dimension style with a level", 73, [&](OdUInt32 level) { return addDimStyle(9, "Levelled", level, 0); }},
      {"reference attachment", 74,
       [&](OdUInt32 level) {
         // An attachment keeps its level in the header's level word (it has
         // no display block); it is no graphic element.
         OdSmartPtr<OdDgReferenceAttachmentHeader> made = OdDgReferenceAttachmentHeader::createObject();
         // The attachment is written out, patched and created again from its bytes, so the level
         // arrives the way it does from a record. The patch covers bytes 16 to 19, hence the check
         // for at least 20 bytes.
         OdDgByteArray bytes;
         made->writeRecord(bytes);
         EXPECT_GE(bytes.size(), 20u);
         std::vector<OdUInt8> r(bytes.begin(), bytes.end());
         dgtest::putU32(r, 16, level);
         OdDgElementPtr a = odDgCreateElementFromRecord(r);
         EXPECT_TRUE(a->isKindOf(OdDgReferenceAttachmentHeader::desc()));
         EXPECT_FALSE(a->header().isGraphic());
         // Being no graphic element, the attachment does not go through addGraphic(): the model is
         // its owner, and its id goes into the model's list of control elements.
         db->addElement(a.get(), 0, model->elementId());
         model->controlElementIds().push_back(a->elementId());
         EXPECT_EQ(a->getLevelEntryId(), level);
         return a->elementId();
       }},
      {"line inside a cell", 75,
       [&](OdUInt32 level) {
         // The cell is on 64 and only its child is on 75, so the level is seen only if elements
         // inside other elements are looked at too.
         OdDgElementPtr cell = addCell();
         return addRecord(dgtest::record(3, 0x1000, 120, 0, level), cell.get());
       }},
  };
  std::map<OdUInt32, OdDgElementId> levels;
  // 79 has no entry in the table of cases. It shows that the step finds unused levels at all.
  for (OdUInt32 entry : {70u, 71u, 72u, 73u, 74u, 75u, 79u})
    levels[entry] = addLevel(entry);
  std::map<OdUInt32, OdDgElementId> users;
  for (const Case& c : cases)
    users[c.level] = c.add(c.level);

  OdDgCompressDatabaseResult all = report(kRemoveUnusedLevels);
  // The whole set is compared, so neither one of the six named levels nor the default level 64 may
  // be in it. Dimension style 9 keeps level 73 although no dimension uses the style, since unused
  // dimension styles were not asked for.
  EXPECT_EQ(reported(all), OdDgElementIdSet{levels[79]});
  EXPECT_EQ(all.getElementFlags(levels[79]), kRemoveUnusedLevels);

  // Each level stays for its user alone: erased, the level goes too.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    db->eraseElement(users[c.level]);
    // Nothing is erased by a report, so the set grows from round to round: after the third user is
    // gone it holds 79, 70, 71 and 72. That is why membership is tested here and not equality.
    const OdDgElementIdSet now = reported(report(kRemoveUnusedLevels));
    EXPECT_TRUE(now.count(levels[c.level]));
  }
  // The default level stays with nobody on it; erasing takes the rest.
  OdUInt32 flags = kRemoveUnusedLevels;
  // Called without a result, compressDatabase() erases what it finds. By now all six users are
  // gone, so all seven added levels have to go.
  db->compressDatabase(flags);
  for (const auto& level : levels)
    EXPECT_TRUE(level.second.isErased()) << level.first;
  EXPECT_FALSE(db->getLevelTable()->getAt(64).isNull());
}

// Twelve users name twelve text styles, 11 to 18 and 20 to 23, each in a different place. Style 19
// is named by nobody and must be reported from the start.
TEST_F(UsageCompaction, TextStylesNamedByDimensionsTagsTablesAndTerrainsStay)
{
  const OdUInt32 handler = OdDgTerrainGraphicsSettingsXAttribute::kHandlerId;
  struct Case
  {
    const char* name;
    OdUInt32 style;
    std::function<OdDgElementId(OdUInt32)> add;
  } cases[] = {
      {"dimension", 11, [&](OdUInt32 style) { return addDimension(0, style); }},
      {"dimension text item", 12,
       [&](OdUInt32 style) {
         // The dimension's own text style is 0, so style 12 is named by its text item and nowhere
         // else.
         OdDgElementPtr e = addDimension(0, 0).openObject();
         OdDgDimension* dimension = dynamic_cast<OdDgDimension*>(e.get());
         OdSmartPtr<OdDgDimensionTextItemLinkageImpl> item = EDimension::createTextItemLinkage();
         item->setBlockField(16, 1);
         // Field 47 of the item's block takes the text style's entry id.
         item->setBlockField(47, style);
         dimension->kindRecordForChange().addTextItem(0, item.get());
         // Until this call the item is held in the dimension's kind record. Afterwards it has to
         // be among the linkage objects, which the loop below makes sure of, since otherwise the
         // test would not cover a stored item.
         dimension->prepareForSave();
         bool stored = false;
         for (const auto& l : dimension->getLinkageObjects())
           stored = stored || !OdDgDimensionTextItemLinkageImpl::cast(l.get()).isNull();
         EXPECT_TRUE(stored);
         return e->elementId();
       }},
      {"tag", 13,
       [&](OdUInt32 style) {
         // Only the text style is filled in. The fields are written behind the 108 bytes of header
         // and display block, padded to an even length, and read back to show that the style came
         // through.
         OdDgTagElement::Fields fields;
         fields.textStyleEntryId = style;
         const std::vector<OdUInt8> bytes = odDgTagFieldBytes(fields);
         std::size_t size = kFields + bytes.size();
         size += size % 2;
         std::vector<OdUInt8> r = dgel::graphicRecord(37, static_cast<OdUInt32>(size), static_cast<OdUInt32>(size), 0);
         std::copy(bytes.begin(), bytes.end(), r.begin() + kFields);
         const OdDgElementId id = addRecord(r);
         OdDgTagElement::Fields back;
         EXPECT_TRUE(OdDgTagElement::cast(id.openObject().get())->readFields(back));
         EXPECT_EQ(back.textStyleEntryId, style);
         return id;
       }},
      {"table", 14,
       [&](OdUInt32 style) {
         OdDgTableElementPtr table = OdDgTableElement::createObject();
         // A table needs a row and a column here. One without rows counts as unread and keeps
         // every text style, and then style 19 would not be reported and no case in this test
         // could pass.
         table->insertRow(0);
         table->insertColumn(0);
         table->record().textStyleId = static_cast<OdInt32>(style);
         // The header rows get no style of their own, so that style 14 is named by the table's
         // general field alone.
         table->record().headerRowTextStyle = -1;
         return addGraphic(table.get());
       }},
      {"table header rows", 15,
       [&](OdUInt32 style) {
         OdDgTableElementPtr table = OdDgTableElement::createObject();
         table->insertRow(0);
         table->insertColumn(0);
         table->record().headerRowTextStyle = static_cast<OdInt32>(style);
         return addGraphic(table.get());
       }},
      {"table cell text", 16,
       [&](OdUInt32 style) {
         OdDgTableElementPtr table = OdDgTableElement::createObject();
         // Two rows and two columns, with the text put in the last cell, (1, 1): looking at the
         // first cell alone would not find style 16.
         for (int i = 0; i < 2; ++i)
         {
           table->insertRow(0);
           table->insertColumn(0);
         }
         OdSmartPtr<OdDgTextNode3d> node = OdDgTextNode3d::createObject();
         OdSmartPtr<OdDgText3d> text = OdDgText3d::createObject();
         EXPECT_EQ(text->setText(OdString("cell")), eOk);
         EXPECT_EQ(text->changeTextProperties([&](OdDgTextPropertyBlock& b) {
           // The entry id counts only while the flag is set; the walk over real drawings further
           // down reads it under the same condition.
           b.textStyleFlag = 1;
           b.textStyleEntryId = static_cast<OdInt32>(style);
         }),
                   eOk);
         // A cell holds a text node, not a text, so the style is two steps below the cell: in the
         // text inside its node.
         node->add(text.get());
         table->getCell(1, 1)->setTextNode(node);
         return addGraphic(table.get());
       }},
      {"terrain contour labels", 17,
       [&](OdUInt32 style) {
         OdSmartPtr<OdDgTerrain> terrain = OdDgTerrain::createObject();
         // The level is the default one and only the label style matters. The contour option is
         // under index 2 here and under 3 in the test of levels, so both places are covered.
         terrain->addXAttribute(handler, 2, contourOption(64, static_cast<OdInt32>(style)));
         return addGraphic(terrain.get());
       }},
      {"dimension style", 18, [&](OdUInt32 style) { return addDimStyle(5, "Texted", 0, style); }},
  };
  // The vertex options with labels: triangle vertices, source vertices,
  // low and high points, kept under the indices 4, 5, 7 and 8.
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // Paired by position with styles 20 to 23: index 4 holds style 20, 5 holds 21, 7 holds 22 and 8
  // holds 23.
  const OdUInt32 vertexIndex[] = {4, 5, 7, 8};
  // The lambdas run after this loop has ended, so i is captured by value. The handler and the
  // index array live until the end of the test and can be captured by reference.
  for (OdUInt32 i = 0; i < 4; ++i)
    all.push_back({"terrain vertex labels", 20 + i, [&, i](OdUInt32 style) {
                     OdSmartPtr<OdDgTerrain> terrain = OdDgTerrain::createObject();
                     terrain->addXAttribute(handler, vertexIndex[i], vertexOption(static_cast<OdInt32>(style)));
                     return addGraphic(terrain.get());
                   }});
  std::map<OdUInt32, OdDgElementId> styles;
  for (OdUInt32 entry : {11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u, 19u, 20u, 21u, 22u, 23u})
    styles[entry] = addTextStyle(entry);
  std::map<OdUInt32, OdDgElementId> users;
  for (const Case& c : all)
    users[c.style] = c.add(c.style);

  const OdDgElementIdSet unused = reported(report(kRemoveUnusedTextStyles));
  // Only the added styles are checked, one by one, so text styles that a fresh database may bring
  // along do not disturb the result.
  EXPECT_TRUE(unused.count(styles[19]));
  for (const Case& c : all)
    EXPECT_FALSE(unused.count(styles[c.style])) << c.name;

  for (const Case& c : all)
  {
    SCOPED_TRACE(c.name);
    db->eraseElement(users[c.style]);
    // As in the test of levels, styles set free earlier stay in the report, so the style just
    // released is looked for among them.
    EXPECT_TRUE(reported(report(kRemoveUnusedTextStyles)).count(styles[c.style]));
  }
}

// Both kinds of style are named by handle, not by entry number. One of each kind has a user inside
// another element and one has none.
TEST_F(UsageCompaction, DimensionAndMultilineStylesNamedInsideCellsStay)
{
  const OdDgElementId usedDim = addDimStyle(3, "Used", 0, 0);
  const OdDgElementId unusedDim = addDimStyle(4, "Unused", 0, 0);
  const OdDgElementId usedLines = addMultilineStyle("Used lines");
  const OdDgElementId unusedLines = addMultilineStyle("Unused lines");
  // A dimension inside a cell names the first dimension style; a
  // multiline in a shared cell definition the first multiline style.
  OdDgElementPtr cell = addCell();
  const OdDgElementId dimension = addDimension(usedDim.getHandle(), 0, cell.get());
  OdDgElementPtr definition = OdDgElement::cast(OdDgSharedCellDefinition::desc()->create().get());
  // The definition has no owner and stands in no model; it is reached through the definition
  // table. Its multiline is therefore missed by a search that goes through models only.
  db->addElement(definition.get(), 0, OdDgElementId());
  db->getSharedCellDefinitionTable()->add(definition->elementId());
  OdSmartPtr<OdDgMultiline> lines = OdDgMultiline::cast(OdDgMultiline::desc()->create().get());
  // Linked from both sides, as addGraphic() does it for a given owner.
  db->addElement(lines.get(), 0, definition->elementId());
  definition->appendChildId(lines->elementId());
  ASSERT_EQ(lines->setMultilineStyleId(usedLines.getHandle()), eOk);
  // If the handle did not stick, the style would be reported for a reason that has nothing to do
  // with the compaction, so the test stops here.
  ASSERT_EQ(lines->getMultilineStyleId(), usedLines.getHandle());

  OdDgCompressDatabaseResult result = report(kRemoveUnusedDimensionStyles | kRemoveUnusedMultilineStyles);
  const OdDgElementIdSet found = reported(result);
  EXPECT_TRUE(found.count(unusedDim));
  EXPECT_TRUE(found.count(unusedLines));
  EXPECT_FALSE(found.count(usedDim));
  EXPECT_FALSE(found.count(usedLines));
  // Two steps ran in one call, yet each record carries only the flag of the step that found it.
  EXPECT_EQ(result.getElementFlags(unusedDim), kRemoveUnusedDimensionStyles);
  EXPECT_EQ(result.getElementFlags(unusedLines), kRemoveUnusedMultilineStyles);

  // Once their users go, they go as well.
  db->eraseElement(dimension);
  db->eraseElement(lines->elementId());
  OdUInt32 flags = kRemoveUnusedDimensionStyles | kRemoveUnusedMultilineStyles;
  // This call erases. The two styles that were unused from the start are still there up to now,
  // because the earlier call only reported them.
  db->compressDatabase(flags);
  for (const OdDgElementId& id : {usedDim, unusedDim, usedLines, unusedLines})
    EXPECT_TRUE(id.isErased());
}

// In the drawings: what the steps report nothing names, what is named
// stays, and a drawing without what was reported reads back.
TEST(UsageCompactionFiles, ReportedRecordsAreNamedByNothingAndTheDrawingReadsBack)
{
  const std::vector<std::string> files = dbtest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data";
  // Declared before the services and the databases, so it is destroyed after them.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  const OdUInt32 steps = kRemoveUnusedLevels | kRemoveUnusedTextStyles | kRemoveUnusedDimensionStyles |
                         kRemoveUnusedMultilineStyles;
  std::size_t removed = 0, withMarkedKinds = 0;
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
      // A drawing that cannot be loaded is passed over; this test is about what compaction does
      // with those that can.
      continue;
    }
    OdUInt32 flags = steps;
    OdDgCompressDatabaseResult result;
    // Only a report, so the walk below still sees the drawing as it was when the steps looked at
    // it.
    db->compressDatabase(flags, &result);
    // What the elements name, gathered here independently of the steps.
    std::set<OdUInt32> levelsNamed, textStylesNamed;
    // Not every kind of user is gathered; tags, tables and terrains are left out, for instance.
    // The comparison therefore goes one way: what is gathered must not be reported, but a record
    // kept without a gathered user is no error.
    std::set<OdUInt64> dimStylesNamed, multilineStylesNamed;
    bool marked = false;
    db->forEachStub([&](OdDgElementStub& stub) {
      const OdDgElementId id(&stub);
      if (id.isErased())
        return;
      OdDgElementPtr e = id.openObject();
      if (e.isNull())
        return;
      // The same header word holds a level for graphic elements and a subtype for the others, so
      // it may be read as a level only after this question.
      if (e->header().isGraphic())
        levelsNamed.insert(e->header().levelOrSubtype);
      if (const OdDgMultiline* m = dynamic_cast<const OdDgMultiline*>(e.get()))
      {
        marked = true;
        const OdDgMultilineData data = m->data();
        for (const OdDgMultilineSymbology* s : {&data.originCap, &data.middleCap, &data.endCap})
          levelsNamed.insert(s->levelEntryId);
        for (const OdDgMultilineProfile& p : data.profiles)
          levelsNamed.insert(p.symbology().levelEntryId);
        multilineStylesNamed.insert(m->getMultilineStyleId());
      }
      else if (const OdDgDimension* d = dynamic_cast<const OdDgDimension*>(e.get()))
      {
        marked = true;
        // Without the fixed part there are no style fields to read, and the dimension adds nothing
        // to the sets.
        if (d->holdsFixedPart())
        {
          textStylesNamed.insert(d->kindRecord().fixedPart().textStyleEntryId);
          dimStylesNamed.insert(d->kindRecord().fixedPart().dimStyleHandle);
        }
      }
      else if (e->isKindOf(OdDgReferenceAttachmentHeader::desc()))
      {
        marked = true;
        levelsNamed.insert(e->getLevelEntryId());
      }
      else if (e->getElementType() == 17)
      {
        // The record is laid out differently in 2D and 3D, so the reader is told which one it
        // gets. The style is counted only if the text could be read and its flag is set.
        OdDgTextRecord text(e->is3d());
        if (text.read(*e) && text.textPropertyBlock().textStyleFlag)
          textStylesNamed.insert(static_cast<OdUInt32>(text.textPropertyBlock().textStyleEntryId));
      }
    });
    withMarkedKinds += marked ? 1 : 0;
    std::set<OdUInt32> levelsGone, textStylesGone;
    for (const OdDgElementId& id : reported(result))
    {
      OdDgElementPtr e = id.openObject();
      // Levels and text styles are compared by entry id, multiline and dimension styles by handle,
      // matching the way the elements name them.
      const OdUInt16 reasons = result.getElementFlags(id);
      // No reason may appear that was not asked for.
      EXPECT_EQ(reasons & ~steps, 0);
      if (reasons & kRemoveUnusedLevels)
      {
        EXPECT_FALSE(levelsNamed.count(odDgTableRecordEntryId(e.get()))) << odDgTableRecordName(e.get());
        EXPECT_NE(odDgTableRecordEntryId(e.get()), 64u);
        levelsGone.insert(odDgTableRecordEntryId(e.get()));
      }
      if (reasons & kRemoveUnusedTextStyles)
      {
        EXPECT_FALSE(textStylesNamed.count(odDgTableRecordEntryId(e.get())));
        textStylesGone.insert(odDgTableRecordEntryId(e.get()));
      }
      if (reasons & kRemoveUnusedMultilineStyles)
        EXPECT_FALSE(multilineStylesNamed.count(id.getHandle()));
      if (reasons & kRemoveUnusedDimensionStyles)
        EXPECT_FALSE(dimStylesNamed.count(id.getHandle()));
    }
    if (result.numElements() == 0)
      continue;
    removed += result.numElements();
    // Takes out exactly the reported records. It has to come after the checks above, which still
    // open them to read their entry ids and names.
    result.eraseElements();
    OdMemoryStreamPtr stream = OdMemoryStream::create();
    db->writeFile(stream.get());
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(stream.get());
    // The levels taken out are gone from the file, those named are there.
    std::set<OdUInt32> levelsBack;
    for (const OdDgElementId& id : back->getLevelTable()->childIds())
      if (!id.isErased())
        levelsBack.insert(odDgTableRecordEntryId(id.openObject().get()));
    for (OdUInt32 gone : levelsGone)
      EXPECT_FALSE(levelsBack.count(gone)) << gone;
    // An element can name a level that has no record in the level table. Such a level cannot come
    // back from the file, so only those present in the source database are expected.
    for (OdUInt32 named : levelsNamed)
      if (!db->getLevelTable()->getAt(named).isNull())
        EXPECT_TRUE(levelsBack.count(named)) << named;
    std::set<OdUInt32> stylesBack;
    for (const OdDgElementId& id : back->getTextStyleTable()->childIds())
      if (!id.isErased())
        stylesBack.insert(odDgTableRecordEntryId(id.openObject().get()));
    for (OdUInt32 gone : textStylesGone)
      EXPECT_FALSE(stylesBack.count(gone)) << gone;
  }
  // Drawings hold multilines, dimensions and attachments, and something
  // unused is found in them.
  EXPECT_GT(withMarkedKinds, 0u);
  EXPECT_GT(removed, 0u);
}

// As long as a table's body is unread, nobody can tell which text styles its cells name, so the
// step must report none at all.
TEST_F(UsageCompaction, ATableWhoseBodyIsNotReadKeepsEveryTextStyle)
{
  const OdDgElementId style = addTextStyle(31);
  // Shows first that the style is unused, so that the table alone can be the reason when it is
  // kept below.
  EXPECT_TRUE(reported(report(kRemoveUnusedTextStyles)).count(style));
  // A table as a file gives it: its body kept unread, no rows known.
  OdDgTableElementPtr table = OdDgTableElement::createObject();
  const OdDgElementId id = addGraphic(table.get());
  // The whole report has to be empty, not just free of style 31.
  EXPECT_TRUE(reported(report(kRemoveUnusedTextStyles)).empty());
  // Once it is gone, the style is found again.
  db->eraseElement(id);
  EXPECT_TRUE(reported(report(kRemoveUnusedTextStyles)).count(style));
}
