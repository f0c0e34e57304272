// Item type libraries and XML custom schema containers in undo images and
// other state blocks: a model changed but not yet written into the record
// comes back with the undo, the redo and a copy; one nobody read travels
// as its record and stays unread; a block cut short changes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SchemaTestKit.h"
#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "../dgn_testkit/UndoKeepingHost.h"
#include "OdAnsiString.h"
#include "OdMemoryStream.h"
#include "database/DgDatabase.h"
#include "elements/DgElementCopy.h"
#include "elements/DgElementUndo.h"
#include "elements/DgItemTypes.h"
#include "itemtypes/DgItemType.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "itemtypes/DgXMLCustomSchemaContainer.h"
#include "storage/DgFiler.h"

namespace
{
using schematest::narrow;
using schematest::count;
using schematest::stateBlock;
using schematest::readStateBlock;
using schematest::recordSizeOf;
using schematest::formWord;

// Item type Pump with property Maker, a DisplayOptions and a custom
// attribute the model does not read, and an unknown root child.
const wchar_t kLibrary[] =
  L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
  L"<ECSchema schemaName=\"DgnCustomItemTypes_Kit\" version=\"01.00\" nameSpacePrefix=\"Kit\" "
  L"xmlns=\"http://www.example.com/ECXML.2.0\">"
  L"<ECSchemaReference name=\"EditorCustomAttributes\" version=\"01.03\" prefix=\"beca\"/>"
  L"<ECCustomAttributes>"
  L"<DisplayOptions xmlns=\"Bentley_Standard_CustomAttributes.01.13\"><Hidden>True</Hidden>"
  L"<HideInstances>False</HideInstances></DisplayOptions>"
  L"<KeptAttribute xmlns=\"Other.01.00\"/>"
  L"</ECCustomAttributes>"
  L"<ECClass typeName=\"Pump\" isDomainClass=\"true\">"
  L"<ECProperty propertyName=\"Maker\" typeName=\"string\"/>"
  L"</ECClass>"
  L"<KeptRootChild note=\"r\"/>"
  L"</ECSchema>";

const wchar_t kContainer[] =
  L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
  L"<ECSchema schemaName=\"Plant\" version=\"01.00\" nameSpacePrefix=\"pl\" "
  L"xmlns=\"http://www.example.com/ECXML.2.0\">"
  L"<ECCustomAttributes><KeptAttribute xmlns=\"Other.01.00\"/></ECCustomAttributes>"
  L"<ECClass typeName=\"Pump\" isDomainClass=\"true\">"
  L"<ECProperty propertyName=\"Maker\" typeName=\"string\"/>"
  L"</ECClass>"
  L"<KeptRootChild note=\"r\"/>"
  L"</ECSchema>";

// What a library or container shows of its model, in one line.
template <class Holder>
std::string shape(const Holder& h)
{
  std::string out = narrow(h.getDescription()) + ":";
  for (unsigned i = 0; i < h.getItemTypeCount(); ++i)
  {
    auto t = h.getItemType(i);
    out += " " + narrow(t->getName()) + "(";
    for (unsigned k = 0; k < t->getPropertyCount(); ++k)
      out += (k ? "," : "") + narrow(t->getProperty(k)->getName());
    out += ")";
  }
  return out;
}

} // namespace

class LibraryStateBlock : public schematest::StateBlockFixture
{
protected:
  template <class Element>
  OdDgElementId add(const wchar_t* document)
  {
    OdSmartPtr<Element> e = Element::createObject();
    db->addElement(e.get(), 0);
    db->addNonModelElement(e->elementId());
    EXPECT_EQ(e->setXmlText(document), eOk);
    EXPECT_EQ(e->getItemTypeCount(), 1u);
    return e->elementId();
  }
  // Three edits in three transactions, none written into the record: an
  // item type Valve added, Pump's Maker renamed Brand, the description
  // set. Each undo brings back the model before, each redo the one after.
  // Answers the document the state after the first edit writes: Valve and
  // Maker in it once each.
  template <class Holder, class ItemType>
  OdString undoAndRedoThreeEdits(const OdDgElementId& id)
  {
    OdString text;
    StateBlockFixture::undoAndRedo<Holder>(
      id,
      {[](Holder& h) {
         OdSmartPtr<ItemType> t = ItemType::createObject();
         t->setName(L"Valve");
         h.addItemType(t.get());
       },
       [](Holder& h) { h.getItemType(L"Pump")->getProperty(L"Maker")->setName(L"Brand"); },
       [](Holder& h) { h.setDescription(L"third"); }},
      {": Pump(Maker)", ": Pump(Maker) Valve()", ": Pump(Brand) Valve()", "third: Pump(Brand) Valve()"},
      [](const Holder& h) { return shape(h); }, text);
    if (!HasFatalFailure())
    {
      EXPECT_EQ(count(text, L"typeName=\"Valve\""), 1);
      EXPECT_EQ(count(text, L"propertyName=\"Maker\""), 1);
    }
    return text;
  }
};

TEST_F(LibraryStateBlock, UndoAndRedoCarryTheLibraryNotYetWritten)
{
  const OdDgElementId id = add<OdDgItemTypeLibrary>(kLibrary);
  const OdString text = undoAndRedoThreeEdits<OdDgItemTypeLibrary, OdDgItemType>(id);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(count(text, L"Brand"), 0);
  for (const wchar_t* kept : {L"<KeptRootChild", L"<KeptAttribute", L"<DisplayOptions", L"<ECSchemaReference"})
    EXPECT_EQ(count(text, kept), 1) << narrow(kept);
  OdDgItemTypeLibraryPtr l = open<OdDgItemTypeLibrary>(id, kDgForWrite);
  EXPECT_TRUE(l->getHidden());
  EXPECT_FALSE(l->getHideInstances());
  // The entry id counter came back past the id the new item type took.
  EXPECT_EQ(l->getItemType(L"Valve")->getEntryId(), 1u);
  OdDgItemTypePtr gate = OdDgItemType::createObject();
  gate->setName(L"Gate");
  l->addItemType(gate.get());
  EXPECT_EQ(gate->getEntryId(), 2u);
}

TEST_F(LibraryStateBlock, UndoAndRedoCarryTheContainerNotYetWritten)
{
  const OdDgElementId id = add<OdDgXMLCustomSchemaContainer>(kContainer);
  const OdString text = undoAndRedoThreeEdits<OdDgXMLCustomSchemaContainer, OdDgCustomItemType>(id);
  ASSERT_FALSE(HasFatalFailure());
  for (const wchar_t* kept : {L"KeptRootChild", L"KeptAttribute"})
    EXPECT_EQ(count(text, kept), 1) << narrow(kept);
}

// An undone edit of a model read but unchanged leaves it unchanged: the
// save writes the record as it was.
TEST_F(LibraryStateBlock, AnUndoneEditLeavesTheRecordAsItWas)
{
  const OdDgElementId id = add<OdDgItemTypeLibrary>(kLibrary);
  const OdDgByteArray record = open<OdDgItemTypeLibrary>(id)->recordBytes();
  inTransaction<OdDgItemTypeLibrary>(id, [](OdDgItemTypeLibrary& l) { l.setDescription(L"x"); });
  db->undo();
  OdDgItemTypeLibraryPtr w = open<OdDgItemTypeLibrary>(id, kDgForWrite);
  EXPECT_EQ(shape(*w), ": Pump(Maker)");
  EXPECT_FALSE(w->isModelModified());
  w->prepareForSave();
  EXPECT_EQ(w->recordBytes(), record);
}

// A property renamed and the rename undone: the instances of the item
// type follow both ways.
TEST_F(LibraryStateBlock, AnUndoneRenameReachesTheInstances)
{
  const OdDgElementId id = add<OdDgItemTypeLibrary>(kLibrary);
  OdDgECClassInstance live(L"DgnCustomItemTypes_Kit", L"01.00", L"Pump");
  live.setPropertyValue(OdDgECPropertyInstance(L"Maker", OdString(L"Acme")));
  schematest::registerLive(*db, live);
  inTransaction<OdDgItemTypeLibrary>(
    id, [](OdDgItemTypeLibrary& l) { l.getItemType(L"Pump")->getProperty(L"Maker")->setName(L"Brand"); });
  EXPECT_EQ(narrow(live.getPropertyValue(L"Brand").getString()), "Acme");
  db->undo();
  EXPECT_EQ(shape(*open<OdDgItemTypeLibrary>(id)), ": Pump(Maker)");
  EXPECT_EQ(narrow(live.getPropertyValue(L"Maker").getString()), "Acme");
  EXPECT_TRUE(live.getPropertyValue(L"Brand").getName().isEmpty());
  db->unregisterECInstance(&live);
}

// Unread, a library goes as its record and stays unread on both sides;
// read, it goes as its model with its change marks; cut anywhere in the
// model's form, the block is refused and the element left as it was.
TEST_F(LibraryStateBlock, TheFormFollowsWhetherTheModelWasReadAndACutBlockChangesNothing)
{
  OdDgItemTypeLibraryPtr l = OdDgItemTypeLibrary::createObject();
  db->addElement(l.get(), 0);
  ASSERT_EQ(l->setXmlText(kLibrary), eOk);
  const std::vector<OdUInt8> unread = stateBlock(*l, db.get());
  EXPECT_EQ(formWord(unread), 1);
  OdDgItemTypeLibraryPtr copy = OdDgItemTypeLibrary::createObject();
  readStateBlock(*copy, unread, db.get());
  EXPECT_EQ(copy->recordBytes(), l->recordBytes());
  EXPECT_EQ(formWord(stateBlock(*copy, db.get())), 1);
  EXPECT_EQ(shape(*copy), ": Pump(Maker)");
  EXPECT_FALSE(copy->isModelModified());

  EXPECT_EQ(l->getItemTypeCount(), 1u);
  EXPECT_EQ(formWord(stateBlock(*l, db.get())), 0) << "its model is read now";
  l->setDescription(L"edited");
  const std::vector<OdUInt8> block = stateBlock(*l, db.get());
  OdDgItemTypeLibraryPtr changed = OdDgItemTypeLibrary::createObject();
  readStateBlock(*changed, block, db.get());
  EXPECT_EQ(shape(*changed), "edited: Pump(Maker)");
  EXPECT_TRUE(changed->isModelModified());

  OdDgItemTypeLibraryPtr other = OdDgItemTypeLibrary::createObject();
  const std::size_t at = recordSizeOf(block) + 10;
  schematest::expectCutsRefused(block, {at + 1, at + 30, (at + block.size()) / 2, block.size() - 12}, *other,
                                db.get(), [&] { return other->getItemTypeCount(); });
}

// Copies of a changed library, whole or cloned, carry the change.
TEST_F(LibraryStateBlock, CopiesCarryAChangeNotYetWritten)
{
  const OdDgElementId id = add<OdDgItemTypeLibrary>(kLibrary);
  open<OdDgItemTypeLibrary>(id, kDgForWrite)->setDescription(L"edited");
  OdDgItemTypeLibraryPtr copy = OdDgItemTypeLibrary::createObject();
  copy->copyFrom(open<OdDgItemTypeLibrary>(id).get());
  EXPECT_EQ(shape(*copy), "edited: Pump(Maker)");
  OdDgCloneIdMap map(db.get());
  OdDgElementPtr clone = open<OdDgItemTypeLibrary>(id)->deepClone(map);
  ASSERT_FALSE(clone.isNull());
  EXPECT_EQ(shape(*OdDgItemTypeLibrary::cast(clone.get())), "edited: Pump(Maker)");
}

// A record taken over from one whose model was never read from a block
// leaves the holder without a model: the item types it held lose it, and
// the document taken over is read on first use.
template <class Holder, class ItemType>
void copyOfAnUnreadRecord(const wchar_t* document)
{
  OdSmartPtr<Holder> source = Holder::createObject();
  ASSERT_EQ(source->setXmlText(document), eOk);
  OdSmartPtr<Holder> target = Holder::createObject();
  OdSmartPtr<ItemType> held = ItemType::createObject();
  held->setName(L"Valve");
  target->addItemType(held.get());
  ASSERT_NE(held->getOwner(), nullptr);
  target->copyFrom(source.get());
  EXPECT_EQ(held->getOwner(), nullptr);
  EXPECT_EQ(shape(*target), shape(*source));
  EXPECT_EQ(shape(*target), ": Pump(Maker)");
}

TEST_F(LibraryStateBlock, CopiesOfAnUnreadRecordDropTheHeldModel)
{
  copyOfAnUnreadRecord<OdDgItemTypeLibrary, OdDgItemType>(kLibrary);
  copyOfAnUnreadRecord<OdDgXMLCustomSchemaContainer, OdDgCustomItemType>(kContainer);
}

// Any four bytes of a model's form made all ones (a count, a length or a
// flag gone wild) are refused or read, never followed into a huge
// allocation or a crash; a refused block leaves the element as it was.
TEST_F(LibraryStateBlock, DamagedFormsAreRefusedOrRead)
{
  OdDgItemTypeLibraryPtr l = OdDgItemTypeLibrary::createObject();
  db->addElement(l.get(), 0);
  ASSERT_EQ(l->setXmlText(kLibrary), eOk);
  l->setDescription(L"edited");
  OdDgXMLCustomSchemaContainerPtr c = OdDgXMLCustomSchemaContainer::createObject();
  db->addElement(c.get(), 0);
  ASSERT_EQ(c->setXmlText(kContainer), eOk);
  c->setDescription(L"edited");
  for (OdDgElement* source : {static_cast<OdDgElement*>(l.get()), static_cast<OdDgElement*>(c.get())})
  {
    const std::vector<OdUInt8> block = stateBlock(*source, db.get());
    ASSERT_EQ(formWord(block), 0);
    const int refused = schematest::refusedDamagedForms(
      block, db.get(), [&] { return OdDgElementPtr(OdDgElement::cast(source->isA()->create().get())); });
    EXPECT_GT(refused, 0);
  }
}

// Every library of the drawings, read, goes through its in-memory form
// into a new element whose model writes the same document as the
// original's.
TEST_F(LibraryStateBlock, RealLibrariesComeBackThroughTheirForm)
{
  const std::vector<std::string> files = schematest::schemaDrawings();
  if (files.empty())
    GTEST_SKIP() << "the drawings are absent";
  int seen = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr file = schematest::readDrawing(*services, path);
    const std::vector<OdDgElementId> ids = schematest::elementsOfKind<OdDgItemTypeLibrary>(*file);
    for (const OdDgElementId& id : ids)
    {
      ++seen;
      OdDgItemTypeLibraryPtr l = OdDgItemTypeLibrary::cast(id.openObject(kDgForWrite).get());
      ASSERT_GT(l->getItemTypeCount(), 0u);
      const std::vector<OdUInt8> block = stateBlock(*l, file.get());
      EXPECT_EQ(formWord(block), 0);
      OdDgItemTypeLibraryPtr copy = OdDgItemTypeLibrary::createObject();
      file->addElement(copy.get(), 0);
      readStateBlock(*copy, block, file.get());
      EXPECT_EQ(copy->isModelModified(), copy->isXmlNotParsed());
      EXPECT_EQ(shape(*copy), shape(*l));
      EXPECT_EQ(copy->getHidden(), l->getHidden());
      for (OdDgItemTypeLibrary* e : {l.get(), copy.get()})
      {
        e->setDescription(e->getDescription());
        ASSERT_EQ(e->updateDocument(), eOk);
      }
      EXPECT_EQ(narrow(copy->getXmlText()), narrow(l->getXmlText()));
    }
  }
  EXPECT_EQ(seen, 15);
}
