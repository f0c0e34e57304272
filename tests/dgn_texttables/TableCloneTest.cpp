// A text table copied into another drawing: its private schema prototype
// comes along or is found there by name, its data names the destination's
// prototype index and text styles, and all of it survives a save of the
// destination.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "../dgn_cloning/NamedRecordsAcrossFixture.h"
#include "CellDocumentFixtures.h"
#include "CellTextOf.h"
#include "elements/DgElementCopy.h"
#include "extensions/DgNamedControls.h"
#include "geometry/DgColorTableElement.h"
#include "tables/DgTables.h"
#include "text/DgTextElements.h"
#include "texttables/DgElementSchemaXAttribute.h"
#include "texttables/DgTableElement.h"
#include "texttables/DgTableElementGrid.h"
#include "texttables/DgTablePrivateSchema.h"
#include "texttables/DgTablePrototype.h"

namespace
{
const OdString kPrivateSchema(L"TextTableElementPrivateSchema");
const OdUInt32 kElementSchemaHandler = 0xECDA0000;

// The prototype index every stored schema instance of `e` names; 0 when
// they disagree, none is stored, or one does not read.
OdUInt16 storedPrototypeIndex(const OdDgElement& e)
{
  OdUInt16 seen = 0;
  for (const OdDgXAttributeEntry& x : e.getXAttributes(kElementSchemaHandler))
  {
    OdUInt16 prototype = 0, schema = 0;
    if (!odDgReadElementSchemaReference(x.data, prototype, schema) || (seen != 0 && prototype != seen))
      return 0;
    seen = prototype;
  }
  return seen;
}

OdDgDatabasePtr reloaded(OdDgHostAppServices& services, OdDgDatabase& from, const char* tag)
{
  const std::string path = std::string("/tmp/vt_dgn_tableclone_") + tag + "_" + std::to_string(getpid()) + ".dgn";
  from.writeFile(OdString(path.c_str()));
  OdDgDatabasePtr back = services.createDatabase();
  back->readFile(OdString(path.c_str()));
  std::remove(path.c_str());
  return back;
}

// The table the mapping paired with `source`, opened in the destination.
OdDgTableElementPtr cloneOf(OdDgIdMapping& mapping, const OdDgElementId& source)
{
  OdDgIdPair pair(source);
  if (!mapping.lookup(pair) || pair.value.isNull())
    return OdDgTableElementPtr();
  return OdDgTableElement::cast(pair.value.openObject().get());
}

class TableClone : public NamedRecordsAcrossFixture
{
protected:
  // The destination's private schema prototype: `held` when there was one,
  // the one `mapped` names, under index `expected`.
  static void expectPrototypeThere(OdDgDatabase& into, const OdDgElementId& held, const OdDgElementId& mapped,
                                   OdUInt16 expected)
  {
    const OdDgElementId there = into.getPrototypeElementTable()->getAt(kPrivateSchema);
    ASSERT_FALSE(there.isNull());
    if (!held.isNull())
      EXPECT_EQ(there, held);
    EXPECT_EQ(mapped, there);
    EXPECT_EQ(odDgPrototypeIndex(*there.openObject()), expected);
    EXPECT_EQ(getTablePrivateSchemaIndex(&into), expected);
  }

  // `into` saved and read back into `back`: its 2 x 2 table of `handle`,
  // which follows the prototype of index `expected`; null when it is not
  // there or not whole.
  OdDgTableElementPtr readBack(OdDgDatabase& into, const char* tag, OdUInt64 handle, OdUInt16 expected,
                               OdDgDatabasePtr& back)
  {
    back = reloaded(*services, into, tag);
    EXPECT_EQ(getTablePrivateSchemaIndex(back.get()), expected);
    OdDgTableElementPtr read = OdDgTableElement::cast(OdDgElementId(back->getElementId(handle)).openObject().get());
    if (read.isNull() || read->getRowCount() != 2 || read->getColumnCount() != 2)
      return OdDgTableElementPtr();
    EXPECT_EQ(read->getPrototypeId(), expected);
    EXPECT_EQ(storedPrototypeIndex(*read), expected);
    return read;
  }

  // The private schema prototype made in `into` under `index`; nothing is
  // made for index 0 (the null id).
  static OdDgElementId heldPrivateSchema(OdDgDatabase& into, OdUInt16 index)
  {
    if (index == 0)
      return OdDgElementId();
    createTablePrivateSchema(&into);
    const OdDgElementId held = into.getPrototypeElementTable()->getAt(kPrivateSchema);
    OdDgElementPtr writable = held.isNull() ? OdDgElementPtr() : held.openObject(kDgOpenForWrite);
    return !writable.isNull() && odDgSetPrototypeIndex(*writable, index) ? held : OdDgElementId();
  }

  std::wstring styled(const wchar_t* text) const
  {
    const std::wstring use = L"<UseStyle id=\"" + std::to_wstring(notes->getEntryId()) + L"\"/>";
    return L"<TextBlock majorVersion=\"1\">" + use + L"<Paragraphs>" + use + L"<Paragraph><Runs>" + use +
           L"<Run><Content>" + text + L"</Content></Run></Runs></Paragraph></Paragraphs></TextBlock>";
  }

  // The source's stored table (below) with the source's private schema
  // prototype it was stored under.
  OdDgDatabasePtr storedSource(OdDgElementId& tableId, OdDgElementId& prototype)
  {
    OdDgDatabasePtr back = storedSource(tableId);
    prototype = back->getPrototypeElementTable()->getAt(kPrivateSchema);
    return back;
  }

  // A 2 x 2 table in the source's model in the text style "Notes".
  OdDgTableElementPtr notesTableInSource()
  {
    OdDgTableElementPtr t = OdDgTableElement::createObject();
    for (OdUInt32 i = 0; i < 2; ++i)
    {
      t->insertRow(i);
      t->insertColumn(i);
    }
    source->models().front()->addElement(t.get());
    t->setTextStyleId(notes->getEntryId(), false);
    return t;
  }

  // A 2 x 2 table of the source in the text style "Notes" with one text,
  // written and read back so that its data stands in schema instances.
  OdDgDatabasePtr storedSource(OdDgElementId& tableId)
  {
    OdDgTableElementPtr t = notesTableInSource();
    OdDgTableCellElementImplPtr cell = t->getCell(1, 0);
    cell->setTextBlock(listOf(styled(L"Cloned")));
    const OdUInt64 handle = t->elementId().getHandle();
    t.release();
    OdDgDatabasePtr back = reloaded(*services, *source, "source");
    tableId = back->getElementId(handle);
    // The cell's own text style is no part of the stored data: set in
    // memory, it is an edit the copy takes along.
    OdDgTableElementPtr read = OdDgTableElement::cast(tableId.openObject(kDgOpenForWrite).get());
    if (!read.isNull() && read->getRowCount() == 2)
      read->getCell(1, 0)->setTextStyleId(notes->getEntryId());
    return back;
  }
};
} // namespace

TEST_F(TableClone, TheCopyNamesTheDestinationsPrototypeAndTextStyles)
{
  OdDgElementId tableId, sourcePrototype;
  OdDgDatabasePtr from = storedSource(tableId, sourcePrototype);
  ASSERT_FALSE(tableId.isNull());
  ASSERT_FALSE(sourcePrototype.isNull());
  ASSERT_EQ(storedPrototypeIndex(*tableId.openObject()), 1u);

  // Into a drawing without the prototype, and into one that holds it under
  // another index.
  const struct
  {
    const char* name;
    OdUInt16 heldIndex;   // 0: the destination has none
    OdUInt16 expected;
  } cases[] = {{"without", 0, 1}, {"holding", 3, 3}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgDatabasePtr into = services->createDatabase();
    into->initialize();
    textStyle(into.get(), "Filler");
    const OdDgTextStyleTableRecordPtr notesInto = textStyle(into.get(), "Notes");
    ASSERT_NE(notesInto->getEntryId(), notes->getEntryId());
    const OdDgElementId held = heldPrivateSchema(*into, c.heldIndex);
    ASSERT_EQ(held.isNull(), c.heldIndex == 0);
    OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
    into->wblockCloneObjects(from.get(), {tableId}, into->modelAt(0)->elementId(), mapping.get());

    // The prototype stands in the destination's table under its index.
    OdDgIdPair prototypePair(sourcePrototype);
    ASSERT_TRUE(mapping->lookup(prototypePair));
    expectPrototypeThere(*into, held, prototypePair.value, c.expected);

    OdDgTableElementPtr copy = cloneOf(*mapping, tableId);
    ASSERT_FALSE(copy.isNull());
    EXPECT_EQ(storedPrototypeIndex(*copy), c.expected);
    EXPECT_EQ(copy->getPrototypeId(), c.expected);
    ASSERT_EQ(copy->getRowCount(), 2u);
    ASSERT_EQ(copy->getColumnCount(), 2u);
    EXPECT_EQ(copy->getTextStyleId(), notesInto->getEntryId());
    EXPECT_EQ(copy->getCell(1, 0)->getTextStyleId(), notesInto->getEntryId());
    EXPECT_EQ(std::wstring(cellText(*copy->getCell(1, 0)).c_str()), L"Cloned");
    const std::string block = xmlOf(copy->getCell(1, 0)->getTextBlock());
    EXPECT_NE(std::string::npos, block.find("id=\"" + std::to_string(notesInto->getEntryId()) + "\""));
    const OdUInt64 handle = copy->elementId().getHandle();
    copy.release();

    // Saved and read back, the copy still follows that prototype.
    OdDgDatabasePtr back;
    OdDgTableElementPtr read = readBack(*into, c.name, handle, c.expected, back);
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(odDgPrototypeIndex(*back->getPrototypeElementTable()->getAt(kPrivateSchema).openObject()), c.expected);
    EXPECT_EQ(read->getTextStyleId(), notesInto->getEntryId());
    EXPECT_EQ(std::wstring(cellText(*read->getCell(1, 0)).c_str()), L"Cloned");
    const std::string readBlock = xmlOf(read->getCell(1, 0)->getTextBlock());
    EXPECT_NE(std::string::npos, readBlock.find("id=\"" + std::to_string(notesInto->getEntryId()) + "\""));
  }
}

// The table of the test drawing copied into a new drawing, saved and read
// back: its grid and texts stand as in the drawing it came from.
TEST(TableCloneFile, TheRealTableCopiedIntoANewDrawingKeepsItsGridAndTexts)
{
  const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/mspython/ReadTableDetails_Test.dgn";
  if (access(path.c_str(), R_OK) != 0)
    GTEST_SKIP() << "no table test drawing";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr from = services->createDatabase();
  from->readFile(OdString(path.c_str()));
  const OdDgElementId tableId = from->getElementId(0x45F);
  OdDgTableElementPtr original = OdDgTableElement::cast(tableId.openObject().get());
  ASSERT_FALSE(original.isNull());
  ASSERT_EQ(original->getRowCount(), 11u);
  std::vector<std::wstring> texts;
  for (OdUInt32 r = 0; r < 11; ++r)
    for (OdUInt32 c = 0; c < 2; ++c)
      texts.push_back(cellText(*original->getCell(r, c)).c_str());
  ASSERT_EQ(texts.front(), L"Level Name");
  original.release();

  OdDgDatabasePtr into = services->createDatabase();
  into->initialize();
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  into->wblockCloneObjects(from.get(), {tableId}, into->modelAt(0)->elementId(), mapping.get());
  OdDgTableElementPtr copy = cloneOf(*mapping, tableId);
  ASSERT_FALSE(copy.isNull());
  const OdUInt16 index = getTablePrivateSchemaIndex(into.get());
  ASSERT_NE(index, 0u);
  EXPECT_EQ(storedPrototypeIndex(*copy), index);
  const OdUInt64 handle = copy->elementId().getHandle();
  copy.release();

  OdDgDatabasePtr back = reloaded(*services, *into, "real");
  EXPECT_EQ(getTablePrivateSchemaIndex(back.get()), index);
  OdDgTableElementPtr read = OdDgTableElement::cast(OdDgElementId(back->getElementId(handle)).openObject().get());
  ASSERT_FALSE(read.isNull());
  ASSERT_EQ(read->getRowCount(), 11u);
  ASSERT_EQ(read->getColumnCount(), 2u);
  EXPECT_EQ(read->getPrototypeId(), index);
  for (OdUInt32 r = 0; r < 11; ++r)
    for (OdUInt32 c = 0; c < 2; ++c)
      EXPECT_EQ(std::wstring(cellText(*read->getCell(r, c)).c_str()), texts[r * 2 + c]) << r << "," << c;
}

// A table never stored has no prototype in its drawing yet: the copy makes
// it there and brings it along, and the table's cells, held in memory only,
// come with the copy.
TEST_F(TableClone, ATableNeverStoredMakesItsPrototypeAndKeepsItsCells)
{
  OdDgTableElementPtr t = OdDgTableElement::createObject();
  for (OdUInt32 i = 0; i < 3; ++i)
    t->insertRow(i);
  t->insertColumn(0);
  source->models().front()->addElement(t.get());
  t->getCell(2, 0)->setTextBlock(listOf(styled(L"Fresh")));
  const OdDgElementId tableId = t->elementId();
  t.release();
  ASSERT_TRUE(source->getPrototypeElementTable()->getAt(kPrivateSchema).isNull());

  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  target->wblockCloneObjects(source.get(), {tableId}, target->modelAt(0)->elementId(), mapping.get());
  EXPECT_FALSE(source->getPrototypeElementTable()->getAt(kPrivateSchema).isNull());
  const OdUInt16 index = getTablePrivateSchemaIndex(target.get());
  EXPECT_EQ(index, 1u);
  OdDgTableElementPtr copy = cloneOf(*mapping, tableId);
  ASSERT_FALSE(copy.isNull());
  ASSERT_EQ(copy->getRowCount(), 3u);
  ASSERT_EQ(copy->getColumnCount(), 1u);
  EXPECT_EQ(std::wstring(cellText(*copy->getCell(2, 0)).c_str()), L"Fresh");
  const std::string block = xmlOf(copy->getCell(2, 0)->getTextBlock());
  EXPECT_NE(std::string::npos, block.find("id=\"" + std::to_string(notesThere->getEntryId()) + "\""));
  const OdUInt64 handle = copy->elementId().getHandle();
  copy.release();

  OdDgDatabasePtr back = reloaded(*services, *target, "fresh");
  OdDgTableElementPtr read = OdDgTableElement::cast(OdDgElementId(back->getElementId(handle)).openObject().get());
  ASSERT_FALSE(read.isNull());
  ASSERT_EQ(read->getRowCount(), 3u);
  EXPECT_EQ(read->getPrototypeId(), index);
  EXPECT_EQ(storedPrototypeIndex(*read), index);
  EXPECT_EQ(std::wstring(cellText(*read->getCell(2, 0)).c_str()), L"Fresh");
}

// The element's own copy (no database clone pass around it) into another
// drawing: the table's data held in memory comes along, and so does its
// private schema prototype, found there by name or copied in at a free
// index; the copied instances name the destination's index, the source's
// stay as they were, and a save of the destination reads back whole.
TEST_F(TableClone, AnElementCopyCarriesItsPrototypeAndItsCells)
{
  OdDgElementId tableId, sourcePrototype;
  OdDgDatabasePtr from = storedSource(tableId, sourcePrototype);
  ASSERT_FALSE(tableId.isNull());
  ASSERT_FALSE(sourcePrototype.isNull());
  const struct
  {
    const char* name;
    OdUInt16 heldIndex;   // 0: the destination has none
    OdUInt16 taken;       // a prototype of another name holding this index first, or 0
    OdUInt16 expected;
    const char* tag;      // of the file written
  } cases[] = {{"without", 0, 0, 1, "elemwithout"}, {"index taken", 0, 1, 2, "elemtaken"},
               {"holding", 3, 0, 3, "elemholding"}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgDatabasePtr into = services->createDatabase();
    into->initialize();
    if (c.taken)
    {
      OdDgPrototypeElementPtr other = OdDgPrototypeElement::createObject();
      other->setIndex(c.taken);
      other->setName(L"Other");
      into->getPrototypeElementTable(kDgOpenForWrite)->add(other.get());
    }
    const OdDgElementId held = heldPrivateSchema(*into, c.heldIndex);
    ASSERT_EQ(held.isNull(), c.heldIndex == 0);
    OdDgTableElementPtr original = OdDgTableElement::cast(tableId.openObject().get());
    ASSERT_FALSE(original.isNull());
    const OdDgByteArray sourceSet = original->xAttributeSet();

    OdDgCloneIdMap map(into.get());
    OdDgTableElementPtr copy = OdDgTableElement::cast(odDgWblockClone(*original, map).get());
    ASSERT_FALSE(copy.isNull());
    ASSERT_EQ(copy->getRowCount(), 2u);
    ASSERT_EQ(copy->getColumnCount(), 2u);
    EXPECT_EQ(std::wstring(cellText(*copy->getCell(1, 0)).c_str()), L"Cloned");

    expectPrototypeThere(*into, held, map.lookup(sourcePrototype), c.expected);
    EXPECT_EQ(storedPrototypeIndex(*copy), c.expected);
    // The source is left as it was.
    EXPECT_EQ(storedPrototypeIndex(*original), 1u);
    EXPECT_EQ(sourceSet, original->xAttributeSet());
    original.release();

    into->modelAt(0)->addElement(copy.get());
    const OdUInt64 handle = copy->elementId().getHandle();
    copy.release();
    OdDgDatabasePtr back;
    OdDgTableElementPtr read = readBack(*into, c.tag, handle, c.expected, back);
    ASSERT_FALSE(read.isNull()) << "read back whole";
    EXPECT_EQ(std::wstring(cellText(*read->getCell(1, 0)).c_str()), L"Cloned");
  }
}

namespace
{
// Two palettes holding the same colours under other indices, and a table
// whose cells name them in every state a cell's text can be in: a copy
// shows the source's colours only when every cell maps its own.
class TableCellsClone : public TableClone
{
protected:
  void SetUp() override
  {
    TableClone::SetUp();
    here.assign(256, 0x000000);
    there.assign(256, 0x000000);
    here[1] = 0x0000FF;
    here[2] = 0xF00000;
    there[5] = here[1];
    there[9] = here[2];
    source->getColorTable(kDgOpenForWrite)->setPalette(here);
    target->getColorTable(kDgOpenForWrite)->setPalette(there);
  }

  struct CellCase
  {
    const char* what;
    OdUInt32 row, column;
    OdUInt32 sourceFill;
    int ownSide; // top, bottom, left, right
    const wchar_t* text;
    bool editedNode; // the text set on the node after its document
  };
  static constexpr CellCase kCases[] = {{"never given text", 0, 0, 1, 0, L"", false},
                                        {"a current document", 1, 0, 2, 2, L"Current", false},
                                        {"an edited node", 1, 1, 1, 3, L"Edited", true}};

  // A 2 x 2 table of the source in the text style "Notes" with a cell of
  // each case; each has a fill and one edge of its own in palette colours.
  OdDgTableElementPtr tableOfCases()
  {
    OdDgTableElementPtr t = notesTableInSource();
    OdDgTableCellSymbology own;
    own.setColorIndex(2);
    own.setLineStyleEntryId(static_cast<OdInt32>(rail->getEntryId()));
    for (const CellCase& c : kCases)
    {
      OdDgTableCellElementImplPtr cell = t->getCell(c.row, c.column);
      if (*c.text)
        cell->setTextBlock(listOf(styled(c.editedNode ? L"Before" : c.text)));
      if (c.editedNode)
      {
        OdSmartPtr<OdDgTextNode3d> node = cell->getTextNode();
        EXPECT_FALSE(node.isNull());
        if (node.isNull())
          continue;
        node->getTexts()[0]->setText(c.text);
        cell->setTextNode(node);
      }
      cell->setFillColor(c.sourceFill);
      switch (c.ownSide)
      {
      case 0: cell->setTopEdgeSymbology(own); break;
      case 1: cell->setBottomEdgeSymbology(own); break;
      case 2: cell->setLeftEdgeSymbology(own); break;
      default: cell->setRightEdgeSymbology(own); break;
      }
    }
    return t;
  }

  // Each cell of `copy` in the destination's colours, line style and text
  // style, with its text.
  void expectMapped(const OdDgTableElement& copy)
  {
    ASSERT_EQ(copy.getRowCount(), 2u);
    ASSERT_EQ(copy.getColumnCount(), 2u);
    const std::vector<OdUInt32> palette = OdDgColorTable::currentPalette(target.get());
    ASSERT_EQ(palette.size(), 256u);
    for (const CellCase& c : kCases)
    {
      SCOPED_TRACE(c.what);
      const OdDgTableCellElementImplPtr cell = copy.getCell(c.row, c.column);
      ASSERT_TRUE(cell->hasFill());
      ASSERT_LT(cell->getFillColor(), 256u);
      EXPECT_NE(c.sourceFill, cell->getFillColor());
      EXPECT_EQ(here[c.sourceFill], palette[cell->getFillColor()]);
      const OdDgTableCellSymbology edges[4] = {cell->getTopEdgeSymbology(), cell->getBottomEdgeSymbology(),
                                               cell->getLeftEdgeSymbology(), cell->getRightEdgeSymbology()};
      for (int side = 0; side < 4; ++side)
      {
        SCOPED_TRACE(side);
        if (side != c.ownSide)
        {
          EXPECT_TRUE(edges[side].isColorByDefault());
          EXPECT_TRUE(edges[side].isLineStyleByDefault());
          continue;
        }
        ASSERT_LT(edges[side].getColorIndex(), 256u);
        EXPECT_EQ(here[2], palette[edges[side].getColorIndex()]);
        EXPECT_EQ(static_cast<OdInt32>(railThere->getEntryId()), edges[side].getLineStyleEntryId());
      }
      EXPECT_EQ(std::wstring(c.text), std::wstring(cellText(*cell).c_str()));
      if (*c.text)
      {
        // The document the cell holds is the mapped one, and it holds the
        // text the cell shows.
        const std::string block = xmlOf(cell->getTextBlock());
        EXPECT_NE(std::string::npos, block.find(">" + OdString(c.text).toUtf8() + "<"));
        EXPECT_NE(std::string::npos, block.find("id=\"" + std::to_string(notesThere->getEntryId()) + "\""));
        EXPECT_EQ(std::string::npos, block.find("id=\"" + std::to_string(notes->getEntryId()) + "\""));
      }
    }
  }

  std::vector<OdUInt32> here, there;
};
constexpr TableCellsClone::CellCase TableCellsClone::kCases[];
} // namespace

// The table's own mapping reaches every cell: one never given text and one
// whose node was edited since its document was made have out-of-date
// documents, and their edges and fills are mapped all the same; the edited
// text survives the mapping of its text style.
TEST_F(TableCellsClone, EveryCellMapsItsEdgesFillAndText)
{
  OdDgTableElementPtr t = tableOfCases();
  ASSERT_TRUE(t->getCell(0, 0)->isTextBlockOutOfDate());
  ASSERT_TRUE(t->getCell(1, 1)->isTextBlockOutOfDate());
  ASSERT_FALSE(t->getCell(1, 0)->isTextBlockOutOfDate());
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(source.get());
  mapping->setDestinationDatabase(target.get());
  mapping->assign(OdDgIdPair(notes->elementId(), notesThere->elementId(), true));
  mapping->assign(OdDgIdPair(rail->elementId(), railThere->elementId(), true));
  OdDgDatabase::buildCloneColorMap(mapping.get());
  t->translateReferences(*mapping);
  expectMapped(*t);
}

// The same table copied into the other drawing.
TEST_F(TableCellsClone, ACopyIntoAnotherDrawingShowsTheSameColours)
{
  OdDgTableElementPtr t = tableOfCases();
  const OdDgElementId tableId = t->elementId();
  t.release();
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  target->wblockCloneObjects(source.get(), {tableId}, target->modelAt(0)->elementId(), mapping.get());
  OdDgTableElementPtr copy = cloneOf(*mapping, tableId);
  ASSERT_FALSE(copy.isNull());
  expectMapped(*copy);
}
