// Compaction of text, dimension and multiline styles: unused styles are
// found, used ones and their parents stay, and dimensions and multilines
// keep the styles they name.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_load/DgnFixtures.h"
#include "compaction/DgCompaction.h"
#include "database/DgDatabase.h"
#include "tables/DgTables.h"
#include "elements/DgTextRecord.h"
#include "text/DgTextStyle.h"
#include "text/DgTextStyleTable.h"
#include "geometry/DgMultilineElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

using namespace dgtest;

namespace
{
// Builds style records from bytes, so that a test decides on entry id, parent and name itself, and
// places texts and other graphics that may name them.
class StyleCompaction : public dbtest::FreshDatabase
{
protected:
  // The way into a style table for the helpers below. The record is owned by the table and also
  // appended to it, so the order of calls is the table order, on which the parent pass depends.
  OdDgElementId addRecord(const std::vector<OdUInt8>& bytes, OdDgBuiltinTable table)
  {
    OdDgElementPtr e = odDgCreateElementFromRecord(bytes);
    OdDgElementPtr t = db->getBuiltinTable(table, kDgOpenForWrite);
    db->addElement(e.get(), 0, t->elementId());
    odDgAppendTableRecord(t.get(), e.get());
    return e->elementId();
  }
  // The parent is given by entry id, not by element id; the tests pass 0 for a style without a
  // parent.
  OdDgElementId addTextStyle(OdUInt32 entry, OdUInt32 parent)
  {
    CDGTextStyle style;
    style.setEntryId(entry);
    style.setName(OdString(("Style " + std::to_string(entry)).c_str()));
    OdDgTextStyleData data = style.data();
    data.parentEntryId = parent;
    style.setData(data);
    std::vector<OdUInt8> fields;
    EXPECT_EQ(style.writeFields(fields, OdDgRecord::kHeaderSize), eOk);
    std::size_t size = OdDgRecord::kHeaderSize + fields.size();
    // Rounds the record size up to an even number of bytes.
    size += size % 2;
    auto r = record(95, 0, static_cast<OdUInt32>(size), 0, 3);
    std::copy(fields.begin(), fields.end(), r.begin() + OdDgRecord::kHeaderSize);
    const OdDgElementId id = addRecord(r, kDgTextStyleTable);
    // Reads the style back from the database, so that a record built wrongly fails here and not
    // later as a puzzling compaction result.
    CDGTextStyle back;
    EXPECT_TRUE(odDgReadTextStyleRecord(*id.openObject(), back));
    EXPECT_EQ(back.getEntryId(), entry);
    return id;
  }
  // Subtype 5 goes to the dimension style table and any other to the multiline style table; the
  // tests use 6 for that. An empty name adds no string linkage at all, which is how a test gets an
  // unnamed style.
  OdDgElementId addStyle(OdUInt32 subtype, OdUInt32 entry, const std::string& name)
  {
    auto r = record(95, 0, 60, 0, subtype);
    putU32(r, 36, entry);
    if (!name.empty())
      addStringLinkage(r, 1, name);
    return addRecord(r, subtype == 5 ? kDgDimStyleTable : kDgMultilineStyleTable);
  }
  OdDgElementId addGraphic(const std::vector<OdUInt8>& bytes)
  {
    OdDgElementPtr e = odDgCreateElementFromRecord(bytes);
    OdDgModel* model = db->modelAt(0);
    db->addElement(e.get(), 0, model->elementId());
    model->graphicElementIds().push_back(e->elementId());
    return e->elementId();
  }
  // A 2D text naming a text style.
  OdDgElementId addText(OdInt32 style)
  {
    // The text fields start at byte 108. The length 3 is written at byte 114, and the characters
    // have room from byte 174 on. Four bytes are kept for them, which makes the record 178 bytes
    // long, an even size.
    const std::size_t fields = 36 + 72;
    auto r = record(17, 0x1000, static_cast<OdUInt32>(fields + 66 + 4), 0);
    putU16(r, fields + 6, 3);
    const OdDgElementId id = addGraphic(r);
    OdDgElementPtr e = id.openObject();
    OdDgTextRecord text(false);
    EXPECT_TRUE(text.read(*e));
    OdDgTextPropertyBlock block = text.textPropertyBlock();
    // With -1 the flag is off, so the text names no style, but the id is still stored as -1. The
    // check at the end therefore holds for both cases.
    block.textStyleFlag = style != -1;
    block.textStyleEntryId = style;
    EXPECT_EQ(text.setTextPropertyBlock(block), eOk);
    // The block was changed in the text object; this writes it to the element, where the fresh
    // read below and compaction find it.
    EXPECT_EQ(text.writeLinkages(*e), eOk);
    OdDgTextRecord back(false);
    EXPECT_TRUE(back.read(*id.openObject()));
    EXPECT_EQ(back.textPropertyBlock().textStyleEntryId, style);
    return id;
  }
  OdDgCompressDatabaseResult report(OdUInt32 flags)
  {
    OdDgCompressDatabaseResult result;
    db->compressDatabase(flags, &result);
    return result;
  }
};
} // namespace

// Styles 2 and 4 are named by texts, and 3 is kept as the parent of 4. That leaves style 1 as the
// one find.
TEST_F(StyleCompaction, UnusedTextStylesAreFoundAndParentsOfUsedOnesStay)
{
  const OdDgElementId unused = addTextStyle(1, 0);
  const OdDgElementId direct = addTextStyle(2, 0);
  const OdDgElementId parent = addTextStyle(3, 0);
  const OdDgElementId child = addTextStyle(4, 3);
  addText(2);
  addText(4);
  addText(-1);  // no style
  OdDgCompressDatabaseResult result = report(kRemoveUnusedTextStyles);
  EXPECT_EQ(result.numElements(), 1u);
  EXPECT_EQ(result.getElementFlags(unused), kRemoveUnusedTextStyles);
  for (const OdDgElementId& kept : {direct, parent, child})
    EXPECT_FALSE(result.hasElement(kept));
  // Other bits leave the styles alone.
  EXPECT_FALSE(report(kRemoveUnusedLevels).hasElement(unused));
  // Without a record the style is erased at once.
  OdUInt32 flags = kRemoveUnusedTextStyles;
  db->compressDatabase(flags);
  EXPECT_TRUE(unused.isErased());
  EXPECT_FALSE(direct.isErased());
  EXPECT_FALSE(parent.isErased());
}

// First nothing names the styles, then a dimension and a multiline are present that follow none of
// them. The report has to be the same in both states.
TEST_F(StyleCompaction, DimensionsAndMultilinesKeepOnlyTheStylesTheyName)
{
  const OdDgElementId text = addTextStyle(1, 0);
  EXPECT_TRUE(report(kRemoveUnusedTextStyles).hasElement(text));
  // A dimension style whose block names no text style keeps none.
  const OdDgElementId dim = addStyle(5, 7, "Dim");
  EXPECT_TRUE(report(kRemoveUnusedTextStyles).hasElement(text));
  // Its entry id is 0 and it is still found below, whereas a dimension style with entry id 0 is
  // passed over.
  const OdDgElementId ml = addStyle(6, 0, "Lines");
  // Nothing names the dimension and multiline styles yet: both are found.
  OdDgCompressDatabaseResult before = report(kRemoveUnusedDimensionStyles | kRemoveUnusedMultilineStyles);
  EXPECT_EQ(before.getElementFlags(dim), kRemoveUnusedDimensionStyles);
  EXPECT_EQ(before.getElementFlags(ml), kRemoveUnusedMultilineStyles);

  // A dimension without its fixed fields links to no style, a multiline
  // whose style handle is 0 follows none: the styles still go.
  auto dimensionRecord = record(33, 0x1000, 200, 0);
  dimensionRecord[137] = 1;  // the tool: linear size
  const OdDgElementId dimension = addGraphic(dimensionRecord);
  // Without this check the reports below could pass merely because the record was not taken for a
  // dimension.
  ASSERT_TRUE(dimension.openObject()->isKindOf(OdDgDimension::desc()));
  EXPECT_TRUE(report(kRemoveUnusedDimensionStyles).hasElement(dim));
  EXPECT_TRUE(report(kRemoveUnusedMultilineStyles).hasElement(ml));
  const OdDgElementId multiline = addGraphic(record(36, 0x1000, 200, 0));
  ASSERT_TRUE(multiline.openObject()->isKindOf(OdDgMultiline::desc()));
  OdUInt32 flags = kRemoveUnusedTextStyles | kRemoveUnusedDimensionStyles | kRemoveUnusedMultilineStyles;
  OdDgCompressDatabaseResult after;
  db->compressDatabase(flags, &after);
  EXPECT_EQ(after.getElementFlags(text), kRemoveUnusedTextStyles);
  EXPECT_EQ(after.getElementFlags(dim), kRemoveUnusedDimensionStyles);
  EXPECT_EQ(after.getElementFlags(ml), kRemoveUnusedMultilineStyles);
  db->compressDatabase(flags);
  for (const OdDgElementId& id : {text, dim, ml})
    EXPECT_TRUE(id.isErased());
}

// Nothing uses these three dimension styles. They differ in name and entry id, and the one that
// has both a name and an entry id other than 0 is reported.
TEST_F(StyleCompaction, UnnamedOrKeylessStylesAreNeverTaken)
{
  const OdDgElementId unnamed = addStyle(5, 3, "");
  const OdDgElementId keyless = addStyle(5, 0, "Zero");
  const OdDgElementId named = addStyle(5, 4, "Four");
  OdDgCompressDatabaseResult result = report(kRemoveUnusedDimensionStyles);
  EXPECT_FALSE(result.hasElement(unnamed));
  EXPECT_FALSE(result.hasElement(keyless));
  EXPECT_TRUE(result.hasElement(named));
}

TEST_F(StyleCompaction, RealFilesKeepEveryTextStyleTheirTextsName)
{
  const std::vector<std::string> files = dbtest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no V8 test data";
  int checked = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr file = services->createDatabase();
    try
    {
      file->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      // A file that cannot be read is passed over, since reading is not what this test is about.
      continue;
    }
    OdDgCompressDatabaseResult result;
    OdUInt32 flags = kRemoveUnusedTextStyles;
    file->compressDatabase(flags, &result);
    // Every style a text or text node names is kept.
    file->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull() || e->getElementType() != 17)
        return;
      // The reader has to be told whether the element is 2D or 3D before it reads the record.
      OdDgTextRecord text(e->is3d());
      // Texts that cannot be read, whose style flag is off or whose entry id is 0 or less name no
      // style, so there is nothing to compare.
      if (!text.read(*e) || !text.textPropertyBlock().textStyleFlag || text.textPropertyBlock().textStyleEntryId <= 0)
        return;
      const OdUInt32 named = static_cast<OdUInt32>(text.textPropertyBlock().textStyleEntryId);
      for (OdUInt32 i = 0; i < result.numElements(); ++i)
      {
        OdDgElementId id;
        OdUInt16 reasons = 0;
        // A failed ASSERT in here leaves this callback, not the test, so it ends the check of this
        // one text.
        ASSERT_TRUE(result.getElementAt(static_cast<int>(i), id, reasons));
        CDGTextStyle style;
        // Only the text style bit was asked for, so each reported element has to read as a text
        // style.
        ASSERT_TRUE(odDgReadTextStyleRecord(*id.openObject(), style));
        EXPECT_NE(style.getEntryId(), named);
        // Counts pairs of a text and a reported style, so one style counts again for another text.
        ++checked;
      }
    });
  }
  SUCCEED() << checked << " reported styles checked against the texts";
}

TEST_F(StyleCompaction, ParentsPassTheirMarkOnOnceInTableOrder)
{
  // C (used by a text) has parent P, P has parent G. The parent pass runs
  // once in table order: with C before P both P and G stay; with P before
  // C, P stays but G goes.
  struct Case
  {
    const char* order;
    bool grandparentStays;
  } cases[] = {{"CPG", true}, {"PCG", false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.order);
    // Replaces the fixture's database, so that the styles of the first order are not in the table
    // during the second.
    db = services->createDatabase();
    db->initialize();
    std::map<char, OdDgElementId> ids;
    // Own entry id, then the parent's: C is 21 under 22, P is 22 under 23, and G is 23 with no
    // parent.
    const std::map<char, std::pair<OdUInt32, OdUInt32>> styles{{'C', {21, 22}}, {'P', {22, 23}}, {'G', {23, 0}}};
    // The letters are added in the order given. In CPG, C marks P, and P is marked when its turn
    // comes and marks G. In PCG, P comes first while still unmarked and passes nothing on; C marks
    // it afterwards, too late for G.
    for (const char* k = c.order; *k; ++k)
      ids[*k] = addTextStyle(styles.at(*k).first, styles.at(*k).second);
    addText(21);
    const OdDgCompressDatabaseResult result = report(kRemoveUnusedTextStyles);
    EXPECT_FALSE(result.hasElement(ids['C']));
    EXPECT_FALSE(result.hasElement(ids['P']));
    EXPECT_EQ(result.hasElement(ids['G']), !c.grandparentStays);
  }
}

// A style table holding a record of another class is a damaged database:
// the style steps refuse it rather than judge its records.
TEST_F(StyleCompaction, AForeignRecordInAStyleTableIsRefused)
{
  const struct
  {
    OdDgBuiltinTable table;
    OdUInt32 bit;
  } cases[] = {
    {kDgTextStyleTable, kRemoveUnusedTextStyles},
    {kDgDimStyleTable, kRemoveUnusedDimensionStyles},
    {kDgMultilineStyleTable, kRemoveUnusedMultilineStyles},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.bit);
    // Adding the bit gives the level another number in each case.
    OdDgElementPtr level = odDgCreateLevelRecord(OdString("Stray"), 70 + c.bit);
    OdDgElementPtr t = db->getBuiltinTable(c.table, kDgOpenForWrite);
    db->addElement(level.get(), 0, t->elementId());
    odDgAppendTableRecord(t.get(), level.get());
    OdUInt32 flags = c.bit;
    OdDgCompressDatabaseResult result;
    EXPECT_EQ(dbtest::codeOf([&] { db->compressDatabase(flags, &result); }), eNotThatKindOfClass);
    // The refusal comes before anything is reported.
    EXPECT_EQ(result.numElements(), 0u);
    // Has to go before the second call, which expects the step to succeed on the same table.
    db->eraseElement(level->elementId(), true);
    // Without it the step runs again.
    EXPECT_EQ(dbtest::codeOf([&] { db->compressDatabase(flags, &result); }), eOk);
  }
}
