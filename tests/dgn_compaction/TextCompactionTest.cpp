/*
 * Checks the compaction steps for empty and blank texts and the shared removal of unmarked
 * entries. Tests write text and text node records from bytes, place them in model 0 or under a
 * node, and run the steps through compressDatabase or directly. With a result record the finds are
 * listed with their reason bits; without one they are erased.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_load/DgnFixtures.h"
#include "compaction/DgCompaction.h"
#include "database/DgDatabase.h"
#include "tables/DgTables.h"

using namespace dgtest;

namespace
{
// A 2D text record (type 17, display block) holding `text` as code page
// 1252 bytes; `damaged` makes its stored length claim more than is there.
std::vector<OdUInt8> textRecord(const std::string& text, bool damaged = false)
{
  const std::size_t fields = 36 + 72;
  // For the text "x" this is 108 + 66 + 1 = 175, rounded up to 176, since the record size has to
  // be even.
  std::size_t size = fields + 66 + text.size();
  size += size % 2;
  auto r = record(17, 0x1000, static_cast<OdUInt32>(size), 0);
  // An empty text gives a record of 174 bytes, which cannot hold the 500 characters claimed when
  // damaged is set.
  putU16(r, fields + 6, static_cast<OdUInt16>(damaged ? 500 : text.size()));
  std::copy(text.begin(), text.end(), r.begin() + static_cast<std::ptrdiff_t>(fields + 66));
  return r;
}

class TextCompaction : public dbtest::FreshDatabase
{
protected:
  OdDgElementId add(const std::vector<OdUInt8>& bytes, OdDgElement* owner = nullptr)
  {
    OdDgElementPtr e = odDgCreateElementFromRecord(bytes);
    OdDgModel* model = db->modelAt(0);
    db->addElement(e.get(), 0, owner ? owner->elementId() : model->elementId());
    // A text with an owner is listed as a child of that node and not among the model's graphics.
    if (owner)
      owner->appendChildId(e->elementId());
    else
      model->graphicElementIds().push_back(e->elementId());
    return e->elementId();
  }
  // A text node announcing its components.
  OdDgElementId addNode(OdUInt32 components)
  {
    auto r = record(7, 0x3000, 120, 0);
    // Only announces the number, at byte 108; the caller adds the texts themselves.
    putU32(r, 108, components);
    return add(r);
  }
  OdDgCompressDatabaseResult report(OdUInt32 flags)
  {
    OdDgCompressDatabaseResult result;
    db->compressDatabase(flags, &result);
    return result;
  }
};
} // namespace

// Reasons of 0 mean that the text stays. A tab is enough to make a text more than blank, and a
// damaged text is not taken for an empty one.
TEST_F(TextCompaction, EmptyAndBlankTextsAreFoundByTheirOwnBits)
{
  struct Case
  {
    const char* what;
    std::string text;
    bool damaged;
    OdUInt16 reasons;
  } cases[] = {
    {"empty", "", false, kRemoveEmptyTexts},
    {"blanks", "   ", false, kRemoveSpaceOnlyTexts},
    {"tab", " \t ", false, 0},
    {"words", " a ", false, 0},
    {"damaged", "", true, 0},
  };
  std::vector<OdDgElementId> ids;
  for (const Case& c : cases)
    ids.push_back(add(textRecord(c.text, c.damaged)));
  OdDgCompressDatabaseResult result = report(kRemoveEmptyTexts | kRemoveSpaceOnlyTexts);
  for (std::size_t i = 0; i < ids.size(); ++i)
    EXPECT_EQ(result.getElementFlags(ids[i]), cases[i].reasons) << cases[i].what;
  // One bit finds only its own kind.
  EXPECT_FALSE(report(kRemoveEmptyTexts).hasElement(ids[1]));
  EXPECT_FALSE(report(kRemoveSpaceOnlyTexts).hasElement(ids[0]));
  EXPECT_FALSE(ids[0].isErased());

  OdUInt32 flags = kRemoveEmptyTexts | kRemoveSpaceOnlyTexts;
  db->compressDatabase(flags);
  for (std::size_t i = 0; i < ids.size(); ++i)
    EXPECT_EQ(ids[i].isErased(), cases[i].reasons != 0) << cases[i].what;
}

// Erasing takes the texts first and then the node they leave without content, which a report
// cannot show because nothing has gone yet.
TEST_F(TextCompaction, ANodeOfEmptyTextsGoesWithThemOnlyWhenErasing)
{
  const OdDgElementId node = addNode(2);
  OdDgElementPtr nodeElement = node.openObject();
  const OdDgElementId a = add(textRecord(""), nodeElement.get());
  const OdDgElementId b = add(textRecord(""), nodeElement.get());
  const OdDgElementId kept = addNode(1);
  OdDgElementPtr keptElement = kept.openObject();
  add(textRecord("x"), keptElement.get());

  OdDgCompressDatabaseResult result = report(kRemoveEmptyTexts);
  EXPECT_TRUE(result.hasElement(a));
  EXPECT_TRUE(result.hasElement(b));
  EXPECT_FALSE(result.hasElement(node));                  // it still has its texts
  OdUInt32 flags = kRemoveEmptyTexts;
  db->compressDatabase(flags);
  EXPECT_TRUE(a.isErased());
  EXPECT_TRUE(node.isErased());
  EXPECT_FALSE(kept.isErased());
}

// Each step is an operation of the database a host may run alone; the
// driver only chooses them by bit.
TEST_F(TextCompaction, StepsRunAloneAsTheDriverRunsThem)
{
  const OdDgElementId empty = add(textRecord(""));
  const OdDgElementId blanks = add(textRecord("  "));
  // Has no texts from the start, so a report lists it too, under the bit for empty texts.
  const OdDgElementId node = addNode(0);
  struct Case
  {
    const char* step;
    std::function<void(OdDgCompressDatabaseResult*)> run;
    std::vector<std::pair<OdDgElementId, OdUInt16>> reported;
  };
  // The first switch of removeEmptyTexts selects empty texts and the second blank ones. The last
  // three steps find nothing in this database and have to leave the record empty.
  const std::vector<Case> cases = {
    {"empty texts", [&](OdDgCompressDatabaseResult* r) { db->removeEmptyTexts(true, false, r); },
     {{empty, kRemoveEmptyTexts}, {node, kRemoveEmptyTexts}}},
    {"blank texts", [&](OdDgCompressDatabaseResult* r) { db->removeEmptyTexts(false, true, r); },
     {{blanks, kRemoveSpaceOnlyTexts}}},
    {"empty cells", [&](OdDgCompressDatabaseResult* r) { db->removeEmptyCells(r); }, {}},
    {"reference level tables", [&](OdDgCompressDatabaseResult* r) { db->removeReferenceLevelTables(r); }, {}},
    {"unresolved references", [&](OdDgCompressDatabaseResult* r) { db->removeUnresolvedReferences(r); }, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.step);
    OdDgCompressDatabaseResult result;
    c.run(&result);
    ASSERT_EQ(result.numElements(), c.reported.size());
    for (const auto& r : c.reported)
      EXPECT_EQ(result.getElementFlags(r.first), r.second);
  }
  // Without a record a step erases what it finds at once.
  db->removeEmptyTexts(true, true, nullptr);
  EXPECT_TRUE(empty.isErased());
  EXPECT_TRUE(blanks.isErased());
  EXPECT_TRUE(node.isErased());
}

// The removal the usage-map steps share: the unmarked entries, reported
// with the caller's bits or erased; marked, null and erased ones are passed
// over.
TEST_F(TextCompaction, UnusedEntriesAreReportedOrErased)
{
  const OdDgElementId used = add(textRecord("kept"));
  const OdDgElementId unused = add(textRecord("dropped"));
  const OdDgElementId gone = add(textRecord("gone"));
  // Erased before the marks are made, so the map holds an unmarked id whose element is already
  // gone.
  db->eraseElement(gone, true);
  const OdDgElementIdMap<bool> marks = {
    {used, true}, {unused, false}, {gone, false}, {OdDgElementId(), false}};
  OdDgCompressDatabaseResult result;
  // The bits are recorded as passed in: these entries are texts, yet they are reported under the
  // bit for element templates.
  reportUnusedElements(marks, &result, OdUInt32(kRemoveUnusedElementTemplates));
  ASSERT_EQ(result.numElements(), 1u);
  EXPECT_EQ(result.getElementFlags(unused), kRemoveUnusedElementTemplates);
  EXPECT_FALSE(unused.isErased());
  // With a null record the same marks lead to erasing, and the bits given no longer show anywhere.
  reportUnusedElements(marks, nullptr, OdUInt32(kRemoveUnusedItemTypeLibraries));
  EXPECT_TRUE(unused.isErased());
  EXPECT_FALSE(used.isErased());
}
