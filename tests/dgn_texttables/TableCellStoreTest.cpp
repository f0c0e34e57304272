// A cell's stored forms: its part of the table's flat stream, its
// "CellData" instance, its text block taken back from an edited text node,
// and its references through a clone into another database.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "cloning/DgCloneFilers.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "extensions/DgNamedControls.h"
#include "module/DgModule.h"
#include "storage/DgFiler.h"
#include "text/DgTextElements.h"
#include "texttables/DgTableCellContent.h"
#include "texttables/DgTableElement.h"
#include "texttables/DgTableElementGrid.h"
#include "texttables/DgTableSchemas.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "CellDocumentFixtures.h"
#include "SchemaFileFixtures.h"
#include "../dgn_cloning/NamedRecordsAcrossFixture.h"

namespace
{
typedef std::vector<OdUInt8> Bytes;

// Where the text length sits in a cell's stream: four edges, the fixed
// fields and sizes before it.
const std::size_t kTextLengthAt = 164;

// The text goes into the XML as it stands, without escaping, so callers pass text free of markup
// characters. An empty text would still give a block with one empty run, which is not the same as
// a cell without a block.
std::wstring document(const std::wstring& text)
{
  return L"<TextBlock majorVersion=\"1\" minorVersion=\"0\"><Paragraphs><Paragraph><Runs><Run><Content>" + text +
         L"</Content></Run></Runs></Paragraph></Paragraphs></TextBlock>";
}

// Writes the cell's fields through a copy filer into a memory stream and returns all of its bytes.
// Tests compare these bytes or pass them to readCell, textLength and streamText.
Bytes cellStream(const OdDgTableCellElementImpl& cell)
{
  OdMemoryStreamPtr stream = OdMemoryStream::create(256);
  OdDgFilerPtr filer = OdDgCopyFiler::createObject(stream.get(), nullptr);
  cell.writeFields(filer.get());
  Bytes out(static_cast<std::size_t>(stream->length()));
  // Writing leaves the position at the end; without the rewind getBytes would have nothing to
  // read.
  stream->seek(0, OdDb::kSeekFromStart);
  // An empty vector has no storage to read into, so the read is left out and an empty result is
  // returned.
  if (!out.empty())
    stream->getBytes(out.data(), static_cast<OdUInt32>(out.size()));
  return out;
}

// The counterpart of cellStream: puts the bytes in a new stream, rewinds it and lets the cell read
// its fields. The cell is not reset first, so whatever the stream does not carry keeps its earlier
// value. The first test relies on that.
void readCell(OdDgTableCellElementImpl& cell, const Bytes& bytes)
{
  OdMemoryStreamPtr stream = OdMemoryStream::create(256);
  stream->putBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
  stream->seek(0, OdDb::kSeekFromStart);
  OdDgFilerPtr filer = OdDgCopyFiler::createObject(stream.get(), nullptr);
  cell.readFields(filer.get());
}

// Puts the length together with the low byte first: bytes 06 01 00 00 give 6 + 256 = 262. The top
// byte is cast to unsigned before its shift, because a value of 0x80 or more shifted by 24 would
// not fit a signed int. The caller makes sure that the stream has at least 168 bytes.
OdUInt32 textLength(const Bytes& b)
{
  return b[kTextLengthAt] | (b[kTextLengthAt + 1] << 8) | (b[kTextLengthAt + 2] << 16) |
         (static_cast<OdUInt32>(b[kTextLengthAt + 3]) << 24);
}

// Returns everything after the four length bytes, from offset 168 to the end. The stored length is
// not used here, so comparing the result's size with textLength also shows that the text is the
// last thing in the stream.
std::string streamText(const Bytes& b)
{
  return std::string(b.begin() + kTextLengthAt + 4, b.end());
}

// The texts of a node, in order.
std::vector<std::string> textsOf(const OdSmartPtr<OdDgTextNode3d>& node)
{
  std::vector<std::string> out;
  // A null node gives an empty list, just as a node without texts does. Tests that must tell the
  // two apart check isNull themselves.
  if (!node.isNull())
    for (const OdSmartPtr<OdDgTextElement>& t : node->getTexts())
      out.push_back(t->getText().toUtf8());
  return out;
}

// Gives each test an initialized database and a table of two rows and two columns in it, so one
// cell can be the source and another the cell that is read into.
class CellStore : public ::testing::Test
{
protected:
  void SetUp() override
  {
    db->initialize();
    table = tableOf(db.get());
  }

  // Builds a two by two table. With a null database the table stays outside any database, which is
  // how a test gets a cell whose text node cannot be built.
  static OdDgTableElementPtr tableOf(OdDgDatabase* in)
  {
    OdDgTableElementPtr t = OdDgTableElement::createObject();
    t->insertRow(0);
    t->insertRow(1);
    t->insertColumn(0);
    t->insertColumn(1);
    if (in)
      t->setDatabase(in);
    return t;
  }

  // The order of these members matters. The services must exist before the database initializer
  // calls them, and destruction runs backwards, so the table goes before its database and the
  // module scope goes last.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgTableElementPtr table;
};
} // namespace

// Three cases run through one source cell and one target cell: no block, plain ASCII, and a text
// whose UTF-8 form is longer than its character count. The last has 9 characters but 13 bytes,
// because four of its letters take two bytes each.
TEST_F(CellStore, TheStreamCarriesTheTextAsUtf8AndReadsBack)
{
  const struct
  {
    std::wstring text; // the run's text; null: no text block
    bool hasBlock;
  } cases[] = {{L"", false}, {L"Plain", true}, {L"Gr\u00FC\u00DFe \u00E9t\u00E9", true}};
  for (const auto& c : cases)
  {
    const std::string utf8 = OdString(c.text.c_str()).toUtf8();
    SCOPED_TRACE(utf8);
    OdDgTableCellElementImplPtr cell = table->getCell(0, 1);
    cell->setTextBlock(c.hasBlock ? listOf(document(c.text)) : OdDgProcessedXmlItemList());
    const Bytes b = cellStream(*cell);
    // Guards the helpers below, which index up to byte 167 without a check of their own.
    ASSERT_GE(b.size(), kTextLengthAt + 4);
    const std::string text = streamText(b);
    // n counts bytes, not characters.
    EXPECT_EQ(text.size(), textLength(b));
    EXPECT_EQ(c.hasBlock, !text.empty());
    if (c.hasBlock)
    {
      // A final carriage return and line feed become a line feed.
      EXPECT_EQ('\n', text.back());
      EXPECT_EQ(std::string::npos, text.find("\r\n"));
      // The surrounding brackets make the match cover the whole content of the run, for example
      // ">Plain<", and not just a part of it.
      EXPECT_NE(std::string::npos, text.find(">" + utf8 + "<"));
    }

    OdDgTableCellElementImplPtr back = table->getCell(1, 0);
    // The target first gets a different block, so the test can tell a block that was replaced by
    // the stream from one that was kept.
    back->setTextBlock(listOf(document(L"before")));
    readCell(*back, b);
    // A text that was read makes the block current and leaves the node behind; getTextNode builds
    // it later. With no text in the stream nothing new has arrived, so the node is not marked.
    EXPECT_EQ(c.hasBlock, back->isTextNodeOutOfDate());
    EXPECT_FALSE(back->isTextBlockOutOfDate());
    // Without text the cell keeps the block it had.
    EXPECT_EQ(xmlOf(listOf(document(c.hasBlock ? c.text : L"before"))), xmlOf(back->getTextBlock()));
    if (c.hasBlock)
    {
      // This runs before getTextNode, while the node is still out of date, so the bytes must come
      // from the block that was read.
      EXPECT_EQ(b, cellStream(*back));
      EXPECT_EQ(std::vector<std::string>{utf8}, textsOf(back->getTextNode()));
    }
  }
}

// Here the node is newer than the block. The test follows the edit through the stream into another
// cell, then checks the conversion itself by parsing the block made from the node and comparing
// both models.
TEST_F(CellStore, AnEditedNodeIsStoredAsItsTextBlockAndTheSourceStaysAsItWas)
{
  OdDgTableCellElementImplPtr cell = table->getCell(0, 0);
  cell->setTextBlock(listOf(document(L"Before")));
  OdSmartPtr<OdDgTextNode3d> node = cell->getTextNode();
  ASSERT_EQ(std::vector<std::string>{"Before"}, textsOf(node));
  node->getTexts()[0]->setText(L"After");
  // Setting the node back on the cell makes it the newer form; the assertion below confirms that
  // the block now counts as out of date.
  cell->setTextNode(node);
  ASSERT_TRUE(cell->isTextBlockOutOfDate());

  // The stream writes the text made from the node; the cell written keeps
  // its flag and its block.
  const std::string stale = xmlOf(cell->getTextBlock());
  const Bytes b = cellStream(*cell);
  EXPECT_TRUE(cell->isTextBlockOutOfDate());
  EXPECT_EQ(stale, xmlOf(cell->getTextBlock()));
  EXPECT_NE(std::string::npos, streamText(b).find("After"));

  // Read into another cell and built again, it is the edited text.
  OdDgTableCellElementImplPtr back = table->getCell(1, 1);
  readCell(*back, b);
  EXPECT_EQ(std::vector<std::string>{"After"}, textsOf(back->getTextNode()));

  // The block made from the node parses to the same model as the node's.
  OdDgTableCellContentParser fromNode;
  fromNode.initFromTextNode(node.get(), 1.0, table->record().annotationScale);
  OdDgProcessedXmlItemList written;
  fromNode.writeTextBlock(written);
  OdDgProcessedXmlItemList copy = OdDgProcessedXmlItemList::constructCopy(written);
  OdDgTableCellContentParser reparsed;
  reparsed.parseTextBlock(copy);
  // The counts are asserted before the first paragraph and run are indexed, so a wrong model ends
  // the test instead of reading past the end.
  ASSERT_EQ(fromNode.paragraphs().size(), reparsed.paragraphs().size());
  ASSERT_EQ(1u, reparsed.paragraphs().size());
  ASSERT_EQ(1u, reparsed.paragraphs()[0].m_runs.size());
  EXPECT_EQ(OdString(L"After"), reparsed.paragraphs()[0].m_runs[0].runContent().m_text);
  EXPECT_TRUE(fromNode.paragraphs()[0].m_runs[0].isEquivalentTo(reparsed.paragraphs()[0].m_runs[0]));
}

// A cell whose node is taken away keeps its has-text mark but no text:
// the stream and the schema instance both store an empty document, and
// what reads either back builds no node.
TEST_F(CellStore, ACellWhoseNodeIsTakenAwayStoresNoText)
{
  OdDgTableCellElementImplPtr cell = table->getCell(0, 1);
  cell->setTextBlock(listOf(document(L"Dropped")));
  ASSERT_FALSE(cell->getTextNode().isNull());
  // Cleared here because the earlier calls may have set it; the later isModified check then speaks
  // for setTextNode alone.
  cell->setModified(false);
  // Remembered so that the check after setTextNode can show that the table's own flag is the same
  // afterwards.
  const bool propagating = table->record().getPropagateChanges();
  cell->setTextNode(OdSmartPtr<OdDgTextNode3d>());
  EXPECT_TRUE(cell->getTextNode().isNull());
  EXPECT_TRUE(cell->hasText());
  EXPECT_TRUE(cell->isTextBlockOutOfDate());
  EXPECT_TRUE(cell->isModified());
  EXPECT_EQ(propagating, table->record().getPropagateChanges());

  const Bytes b = cellStream(*cell);
  EXPECT_EQ(0u, textLength(b));
  OdDgCellTableElementSchemaPtr schema;
  EXPECT_TRUE(cell->saveToSchema(schema, {}, nullptr)) << "the cell still has text";
  ASSERT_FALSE(schema.isNull());
  EXPECT_EQ(0u, schema->getTextBlock().size());
  EXPECT_EQ(std::string::npos, xmlOf(schema->getTextBlock()).find("Dropped"));

  OdDgTableCellElementImplPtr back = table->getCell(1, 0);
  back->loadFromSchema(schema.get(), {});
  EXPECT_TRUE(back->getTextNode().isNull());
}

// Turning or re-aligning a cell's text changes its node; the document the
// cell stores is taken from that node, so a copy made through the stream
// or the schema instance builds the node the edited cell has.
TEST_F(CellStore, AlignmentAndOrientationReachTheStoredText)
{
  const struct
  {
    const char* what;
    std::function<void(OdDgTableCellElementImpl&)> edit;
  } cases[] = {
      {"alignment", [](OdDgTableCellElementImpl& c) { c.setAlignment(7); }},
      {"alignment beyond the positions", [](OdDgTableCellElementImpl& c) { c.setAlignment(12); }},
      {"vertical", [](OdDgTableCellElementImpl& c) { c.setOrientation(3); }},
      {"upright again",
       [](OdDgTableCellElementImpl& c) {
         c.setOrientation(3);
         c.setOrientation(0);
       }},
  };
  // Each case gets its own table, so an alignment or orientation set by one case cannot reach the
  // next.
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgTableElementPtr t = tableOf(db.get());
    OdDgTableCellElementImplPtr cell = t->getCell(0, 0);
    // The starting alignment differs from both 7 and 12, so the two alignment cases are real
    // changes.
    cell->setAlignment(5);
    cell->setTextBlock(listOf(document(L"Turned")));
    // Fetching the node first makes sure one exists, so the edit has to act on a built node and
    // not just on settings used for a later build.
    const OdSmartPtr<OdDgTextNode3d> before = cell->getTextNode();
    ASSERT_FALSE(before.isNull());
    c.edit(*cell);
    const OdSmartPtr<OdDgTextNode3d> edited = cell->getTextNode();
    ASSERT_FALSE(edited.isNull());

    OdDgTableCellElementImplPtr streamed = t->getCell(1, 1);
    readCell(*streamed, cellStream(*cell));
    OdDgCellTableElementSchemaPtr schema;
    ASSERT_TRUE(cell->saveToSchema(schema, {}, nullptr));
    OdDgTableCellElementImplPtr loaded = t->getCell(1, 0);
    loaded->loadFromSchema(schema.get(), {});
    // One copy came through the stream and one through the schema instance, and both face the same
    // checks. They are compared with the edited node rather than with constants, so the alignment
    // of 12 needs no expected justification written here.
    for (OdDgTableCellElementImpl* copy : {streamed.get(), loaded.get()})
    {
      const OdSmartPtr<OdDgTextNode3d> node = copy->getTextNode();
      ASSERT_FALSE(node.isNull());
      EXPECT_EQ(edited->getJustification(), node->getJustification());
      EXPECT_EQ(edited->getVerticalFlag(), node->getVerticalFlag());
      EXPECT_EQ(std::vector<std::string>{"Turned"}, textsOf(node));
    }
  }
}

TEST_F(CellStore, ACurrentTextBlockWithoutItsNodeIsStillStored)
{
  // Outside a database no node is built; the text must not be lost.
  OdDgTableElementPtr loose = tableOf(nullptr);
  OdDgTableCellElementImplPtr cell = loose->getCell(0, 0);
  cell->setTextBlock(listOf(document(L"Kept")));
  // The node is the form that is out of date here, so the writer has to fall back on the block.
  ASSERT_TRUE(cell->isTextNodeOutOfDate());
  EXPECT_NE(std::string::npos, streamText(cellStream(*cell)).find("Kept"));
}

TEST_F(CellStore, ACellSavesToItsSchemaAndLoadsBackEqual)
{
  OdDgTableCellElementImplPtr cell = table->getCell(1, 0);
  cell->setAlignment(2);
  cell->setOrientation(1);
  cell->setFillColor(5);
  cell->setMarginLeft(1.9402778);
  cell->setMarginTop(0.5);
  cell->setTextBlock(listOf(document(L"Level 1")));
  OdDgCellTableElementSchemaPtr schema;
  // The map turns the fill colour into a key for saving, and the load below uses the reverse map:
  // colour 5 is stored as key 1 and comes back as colour 5.
  ASSERT_TRUE(cell->saveToSchema(schema, {{5u, 1}}, nullptr));
  ASSERT_FALSE(schema.isNull());
  EXPECT_EQ(1, schema->getRowIndex());
  EXPECT_EQ(0, schema->getColIndex());
  EXPECT_EQ(1, schema->getFillKey());
  EXPECT_EQ(2, schema->getAlign());
  EXPECT_EQ(1, schema->getOrient());
  EXPECT_FALSE(schema->getMarginTopUsesDefault());
  EXPECT_FALSE(schema->getMarginLeftUsesDefault());
  EXPECT_TRUE(schema->getMarginBottomUsesDefault());
  EXPECT_TRUE(schema->getMarginRightUsesDefault());
  EXPECT_TRUE(schema->getHasTextBlock());

  // Through its stored bytes into a cell of another table.
  OdDgCellTableElementSchemaPtr stored = OdDgCellTableElementSchema::createObject();
  // Only the bytes are handed over, so the loading cell depends on what the instance really stores
  // and not on the object that was saved.
  stored->setData(schema->getData());
  OdDgTableElementPtr other = tableOf(db.get());
  OdDgTableCellElementImplPtr back = other->getCell(1, 0);
  back->loadFromSchema(stored.get(), {{1, 5u}});
  EXPECT_EQ(2u, back->getAlignment());
  EXPECT_EQ(1u, back->getOrientation());
  EXPECT_TRUE(back->hasFill());
  EXPECT_EQ(5u, back->getFillColor());
  EXPECT_DOUBLE_EQ(0.5, back->getMarginTop());
  EXPECT_DOUBLE_EQ(1.9402778, back->getMarginLeft());
  // The bottom margin was stored as absent, so the loaded cell takes the default of its own table.
  EXPECT_DOUBLE_EQ(other->record().defaultMarginBottom, back->getMarginBottom());
  EXPECT_EQ(3u, back->getMarginMode());
  EXPECT_TRUE(back->hasText());
  // Loading is not an edit, so the cell must not come out marked as modified.
  EXPECT_FALSE(back->isModified());
  EXPECT_EQ(xmlOf(cell->getTextBlock()), xmlOf(back->getTextBlock()));
  EXPECT_EQ(std::vector<std::string>{"Level 1"}, textsOf(back->getTextNode()));
}

// The return value of saveToSchema says whether the cell is worth storing. The instance is filled
// in either case, which is why it is checked even for the cell with nothing but defaults.
TEST_F(CellStore, OnlyACellThatDiffersFromTheDefaultsIsStored)
{
  const struct
  {
    const char* what;
    std::function<void(OdDgTableCellElementImpl&)> change;
    bool stored;
    std::vector<bool> marginsAbsent; // top, bottom, left, right
  } cases[] = {
      {"defaults", [](OdDgTableCellElementImpl&) {}, false, {true, true, true, true}},
      {"one margin",
       [](OdDgTableCellElementImpl& c) { c.setMarginRight(c.getMarginRight() + 0.01); },
       true,
       {true, true, true, false}},
      {"a fill", [](OdDgTableCellElementImpl& c) { c.setFillColor(3); }, true, {true, true, true, true}},
      {"an alignment", [](OdDgTableCellElementImpl& c) { c.setAlignment(8); }, true, {true, true, true, true}},
      {"a text", [](OdDgTableCellElementImpl& c) { c.setTextBlock(listOf(document(L"t"))); }, true,
       {true, true, true, true}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgTableElementPtr t = tableOf(db.get());
    OdDgTableCellElementImplPtr cell = t->getCell(0, 0);
    c.change(*cell);
    OdDgCellTableElementSchemaPtr schema;
    EXPECT_EQ(c.stored, cell->saveToSchema(schema, {{3u, 7}}, nullptr));
    ASSERT_FALSE(schema.isNull());
    // Same order as marginsAbsent in the cases: top, bottom, left, right.
    const std::vector<bool> absent = {schema->getMarginTopUsesDefault(), schema->getMarginBottomUsesDefault(),
                                      schema->getMarginLeftUsesDefault(), schema->getMarginRightUsesDefault()};
    EXPECT_EQ(c.marginsAbsent, absent);
    EXPECT_EQ(cell->hasFill(), schema->getHasFill());
    // A zero alignment and orientation are absent (null-flags bits 3, 4).
    EXPECT_EQ(cell->getAlignment() == 0, ((schema->getNullFlags() >> 3) & 1u) != 0);
    // No case sets an orientation, so bit 4 is expected in all of them, while the alignment of 8
    // clears bit 3.
    EXPECT_NE(0u, (schema->getNullFlags() >> 4) & 1u);
  }
}

TEST_F(CellStore, AFailedSaveLeavesTheCallersInstance)
{
  OdDgTableCellElementImplPtr cell = table->getCell(0, 0);
  cell->setFillColor(9);
  OdDgCellTableElementSchemaPtr held = OdDgCellTableElementSchema::createObject();
  // Row 77 does not exist in the two by two table, so a save that wrote the cell's position before
  // failing would show.
  held->setRowIndex(77);
  // Only the address is compared later: the failed save must neither swap the caller's instance
  // nor change its contents.
  OdDgCellTableElementSchema* before = held.get();
  // The saver's map knows no key for the colour.
  EXPECT_THROW(cell->saveToSchema(held, {{1u, 1}}, nullptr), OdError);
  EXPECT_EQ(before, held.get());
  EXPECT_EQ(77, held->getRowIndex());
}

// The margin mode depends on which margins are present, not only on their values. A top margin
// equal to the table's default but stored explicitly gives mode 3, while four absent margins give
// mode 2.
TEST_F(CellStore, LoadingSetsTheMarginModeAndDropsUnknownFills)
{
  const double t = table->record().defaultMarginTop;
  const struct
  {
    std::vector<double> margins; // top, bottom, left, right; < 0: absent
    OdInt32 fillKey;             // < 0: absent
    OdUInt32 mode;
    bool fill;
  } cases[] = {
      {{-1, -1, -1, -1}, 1, 2, true},
      {{-1, -1, 0.3, -1}, 2, 1, false},
      {{0, 0, 0, 0}, -1, 0, false},
      {{t, -1, -1, -1}, -1, 3, false},
  };
  for (const auto& c : cases)
  {
    OdDgCellTableElementSchemaPtr s = OdDgCellTableElementSchema::createObject();
    // The first argument marks the margin as absent, so the -1 beside it is only a placeholder. A
    // stored 0 is a real margin and counts as present.
    s->setMarginTop(c.margins[0] < 0, c.margins[0]);
    s->setMarginBottom(c.margins[1] < 0, c.margins[1]);
    s->setMarginLeft(c.margins[2] < 0, c.margins[2]);
    s->setMarginRight(c.margins[3] < 0, c.margins[3]);
    if (c.fillKey >= 0)
      s->setFillKey(c.fillKey);
    else
      s->setHasFill(false);
    s->setHasTextBlock(false);
    OdDgTableElementPtr tb = tableOf(db.get());
    OdDgTableCellElementImplPtr cell = tb->getCell(0, 0);
    // The map knows key 1 only. Key 2 therefore leaves the cell without a fill and raises no
    // error, unlike saving, where a colour without a key throws.
    cell->loadFromSchema(s.get(), {{1, 42u}});
    EXPECT_EQ(c.mode, cell->getMarginMode());
    EXPECT_EQ(c.fill, cell->hasFill());
    if (c.fill)
      EXPECT_EQ(42u, cell->getFillColor());
    EXPECT_FALSE(cell->hasText());
  }
  // Without an instance nothing changes.
  OdDgTableCellElementImplPtr cell = table->getCell(0, 0);
  // A value set beforehand, so that a load that reset the cell would be noticed.
  cell->setAlignment(4);
  cell->loadFromSchema(nullptr, {});
  EXPECT_EQ(4u, cell->getAlignment());
}

// The cells of the table drawing: each record loads into a cell and saves
// back to the same values.
using schematest::TableSchemaFiles;

// Reads the stored records of the drawing into a table of 11 rows and 2 columns, checks fill,
// margins and text, then saves each cell and loads it once more. A difference after the second
// load points to a value lost in saving.
TEST_F(TableSchemaFiles, CellRecordsLoadIntoCellsAndSaveBack)
{
  OdDgPrototypeSchemaRef cellData;
  ASSERT_TRUE(odDgPrototypeSchemaByName(*prototype, L"CellData", cellData));
  const OdDgTablePrototypeData layouts =
      schematest::prototypeWith(odDgPrototypeIndex(*prototype), {schematest::standardCellData(cellData.id)});
  OdDgTableElementPtr t = OdDgTableElement::createObject();
  for (int i = 0; i < 11; ++i)
    t->insertRow(0);
  t->insertColumn(0);
  t->insertColumn(0);
  t->setDatabase(db.get());
  OdDgTableElementImpl& record = t->record();
  // Margins equal to the defaults are saved as absent. With defaults of zero the margins of about
  // 1.94 differ from them and stay present when the cell is saved again.
  record.defaultMarginTop = record.defaultMarginBottom = record.defaultMarginLeft = record.defaultMarginRight = 0.0;

  // Keyed by row and column, so two records for the same cell would collapse into one entry and
  // the count of 22 at the end would fail.
  std::map<std::pair<int, int>, std::string> texts;
  int aligned2 = 0, aligned8 = 0;
  for (const OdBinaryData& stored : tableRecords(static_cast<OdUInt16>(cellData.id)))
  {
    OdDgCellTableElementSchemaPtr s = OdDgCellTableElementSchema::createObject();
    ASSERT_TRUE(s->readData(schematest::prototypeElementOf(layouts), stored));
    OdDgTableCellElementImplPtr cell = t->getCell(static_cast<OdUInt32>(s->getRowIndex()),
                                                  static_cast<OdUInt32>(s->getColIndex()));
    // The position comes from the record, so this stops the test if a record names a cell outside
    // the table.
    ASSERT_FALSE(cell.isNull());
    cell->initialize(cell->getRowIndex(), cell->getColumnIndex(), &record, true, 0.0, 0.0);
    cell->loadFromSchema(s.get(), {{1, 256u}});
    EXPECT_TRUE(cell->hasFill());
    EXPECT_EQ(256u, cell->getFillColor());
    if (cell->getAlignment() == 2)
    {
      ++aligned2;
      EXPECT_NEAR(1.9402778, cell->getMarginLeft(), 1e-6);
    }
    else if (cell->getAlignment() == 8)
    {
      ++aligned8;
      EXPECT_NEAR(1.9402778, cell->getMarginRight(), 1e-6);
    }
    const std::vector<std::string> nodeTexts = textsOf(cell->getTextNode());
    ASSERT_EQ(1u, nodeTexts.size());
    texts[{s->getRowIndex(), s->getColIndex()}] = nodeTexts[0];

    // Saved again: the same values and text.
    OdDgCellTableElementSchemaPtr again;
    EXPECT_TRUE(cell->saveToSchema(again, {{256u, 1}}, schematest::prototypeElementOf(layouts)));
    EXPECT_EQ(s->getRowIndex(), again->getRowIndex());
    EXPECT_EQ(s->getColIndex(), again->getColIndex());
    EXPECT_EQ(s->getFillKey(), again->getFillKey());
    EXPECT_EQ(s->getAlign(), again->getAlign());
    EXPECT_EQ(s->getMarginLeftUsesDefault(), again->getMarginLeftUsesDefault());
    EXPECT_EQ(s->getMarginRightUsesDefault(), again->getMarginRightUsesDefault());
    OdDgTableCellElementImplPtr reloaded = t->getCell(cell->getRowIndex(), cell->getColumnIndex());
    reloaded->loadFromSchema(again.get(), {{1, 256u}});
    EXPECT_EQ(std::vector<std::string>{nodeTexts[0]}, textsOf(reloaded->getTextNode()));
  }
  EXPECT_EQ(22u, texts.size());
  // 12 and 10 add up to the 22 cells, so no record had a third alignment and slipped past the
  // margin checks in the loop.
  EXPECT_EQ(12, aligned2);
  EXPECT_EQ(10, aligned8);
  EXPECT_EQ("Level Name", (texts[{0, 0}]));
  EXPECT_EQ("Element Count", (texts[{0, 1}]));
  // Row 0 holds the headings, so the level number is also the row index: row 3 must read "Level 3"
  // and "30".
  for (int level = 1; level <= 10; ++level)
  {
    EXPECT_EQ("Level " + std::to_string(level), (texts[{level, 0}]));
    EXPECT_EQ(std::to_string(10 * level), (texts[{level, 1}]));
  }
}

namespace
{
// A cell of a table in the cloning tests' source database, and the
// mapping that pairs the source's records with the target's.
class CellClone : public NamedRecordsAcrossFixture
{
protected:
  void SetUp() override
  {
    // The base class must run first, because the databases and the named records used below come
    // from it.
    NamedRecordsAcrossFixture::SetUp();
    table = OdDgTableElement::createObject();
    table->insertRow(0);
    table->insertColumn(0);
    table->setDatabase(source.get());
    cell = table->getCell(0, 0);
    mapping = OdDgIdMapping::createObject(11);
    mapping->setOriginDatabase(source.get());
    mapping->setDestinationDatabase(target.get());
    // These two pairs are what translateReferences has to work with: the text style and the line
    // style of the source, each with its partner in the target.
    mapping->assign(OdDgIdPair(notes->elementId(), notesThere->elementId(), true));
    mapping->assign(OdDgIdPair(rail->elementId(), railThere->elementId(), true));
  }

  // The same style id stands at three levels, on the block, on the paragraphs and on the runs, so
  // a translation that handled only one level would leave an old id behind.
  std::wstring styled(const wchar_t* text) const
  {
    const std::wstring use = L"<UseStyle id=\"" + std::to_wstring(notes->getEntryId()) + L"\"/>";
    return L"<TextBlock majorVersion=\"1\">" + use + L"<Paragraphs>" + use + L"<Paragraph><Runs>" + use +
           L"<Run><Content>" + text + L"</Content></Run></Runs></Paragraph></Paragraphs></TextBlock>";
  }

  OdDgTableElementPtr table;
  OdDgTableCellElementImplPtr cell;
  OdDgIdMappingPtr mapping;
};
} // namespace

TEST_F(CellClone, OwnLineStylesAreCollectedAndMappedWithTheTextStyles)
{
  OdDgTableCellSymbology own = cell->getRightEdgeSymbology();
  own.setLineStyleEntryId(static_cast<OdInt32>(rail->getEntryId()));
  cell->setRightEdgeSymbologyInternal(own);
  // A copy of an edge that follows its defaults, compared again after the translation: only an
  // edge with its own line style may change.
  const OdDgTableCellSymbology untouched = cell->getTopEdgeSymbology();
  ASSERT_TRUE(untouched.isLineStyleByDefault());
  ASSERT_TRUE(untouched.isColorByDefault());
  cell->setTextStyleId(notes->getEntryId());
  cell->setTextBlock(listOf(styled(L"Cloned")));

  // Collecting reports into a mapping of its own, so the fixture's mapping still holds only its
  // two pairs when the references are translated.
  OdDgIdMappingPtr reported = OdDgIdMapping::createObject(11);
  OdDgWblockCloneFilerPtr filer = OdDgWblockCloneFilerImpl::createObject(reported.get());
  cell->collectReferences(filer.get());
  // Kept in a local so that the begin and end passed to the search belong to the same container.
  const std::vector<OdDgElementId> queue = filer->queue();
  EXPECT_NE(queue.end(), std::find(queue.begin(), queue.end(), rail->elementId()));
  // Collecting built the node.
  EXPECT_FALSE(cell->isTextNodeOutOfDate());

  cell->translateReferences(*mapping);
  EXPECT_EQ(static_cast<OdInt32>(railThere->getEntryId()), cell->getRightEdgeSymbology().getLineStyleEntryId());
  EXPECT_TRUE(untouched == cell->getTopEdgeSymbology());
  EXPECT_EQ(notesThere->getEntryId(), cell->getTextStyleId());
  const std::string block = xmlOf(cell->getTextBlock());
  EXPECT_NE(std::string::npos, block.find("id=\"" + std::to_string(notesThere->getEntryId()) + "\""));
  // Together with the line above this needs the two styles to have different entry ids; with equal
  // ids one of the checks would have to fail.
  EXPECT_EQ(std::string::npos, block.find("id=\"" + std::to_string(notes->getEntryId()) + "\""));
  // The node was built again from the mapped block.
  EXPECT_EQ(std::vector<std::string>{"Cloned"}, textsOf(cell->getTextNode()));
  EXPECT_TRUE(cell->isModified());
}

TEST_F(CellClone, NothingIsCollectedOutsideADatabaseAndAMappedBlockWithoutNodeIsKept)
{
  OdDgTableElementPtr loose = OdDgTableElement::createObject();
  loose->insertRow(0);
  loose->insertColumn(0);
  OdDgTableCellElementImplPtr c = loose->getCell(0, 0);
  OdDgTableCellSymbology own = c->getLeftEdgeSymbology();
  own.setLineStyleEntryId(static_cast<OdInt32>(rail->getEntryId()));
  c->setLeftEdgeSymbologyInternal(own);
  c->setTextBlock(listOf(styled(L"Loose")));
  OdDgIdMappingPtr reported = OdDgIdMapping::createObject(11);
  OdDgWblockCloneFilerPtr filer = OdDgWblockCloneFilerImpl::createObject(reported.get());
  c->collectReferences(filer.get());
  // The cell has its own line style and a styled text, so there was something to collect. The
  // empty queue, with the node still not built, shows that collecting stopped because the table
  // has no database.
  EXPECT_TRUE(filer->queue().empty());
  EXPECT_TRUE(c->isTextNodeOutOfDate());

  // Mapped outside a database the block is the cell's text still.
  c->translateReferences(*mapping);
  EXPECT_NE(std::string::npos, streamText(cellStream(*c)).find("Loose"));
}
