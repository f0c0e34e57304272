// Item type libraries as models: names with and without the internal
// prefix, item types added, replaced and removed with their entry ids, the
// document read when first asked for (once, whatever the threads) and
// written again before a save when the model changed, and the undo of a
// new document.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "SchemaTestKit.h"
#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdAnsiString.h"
#include "database/DgDatabase.h"
#include "ecschemas/DgSchemaStorage.h"
#include "itemtypes/DgItemType.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "itemtypes/DgXMLCustomSchemaContainer.h"

namespace
{
using schematest::narrow;
using schematest::count;
using schematest::itemType;

} // namespace

class ItemTypeLibraryModel : public dbtest::FreshDatabase
{
};

TEST_F(ItemTypeLibraryModel, NamesKeepTheInternalPrefixOutOfSight)
{
  struct Case
  {
    const wchar_t* given;
    const wchar_t* name;       // reported
    const wchar_t* reference;  // the schema reference's name
    const wchar_t* prefix;     // the namespace prefix
    bool plain;                // the result: no encoding was needed
  };
  const Case cases[] = {
    {L"Furniture", L"Furniture", L"DgnCustomItemTypes_Furniture", L"Furniture", true},
    {L"Title Block", L"Title__x0020__Block", L"DgnCustomItemTypes_Title__x0020__Block", L"Title__x0020__Block", false},
    {L"Untitled-1", L"Untitled__x002D__1", L"DgnCustomItemTypes_Untitled__x002D__1", L"Untitled__x002D__1", false},
    {L"DgnCustomItemTypes_Extra", L"Extra", L"DgnCustomItemTypes_Extra", L"DgnCustomItemTypes_Extra", true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(narrow(c.given));
    OdDgItemTypeLibraryPtr lib = OdDgItemTypeLibrary::createObject();
    EXPECT_EQ(lib->setName(c.given), c.plain);
    EXPECT_EQ(lib->getName(), OdString(c.name));
    EXPECT_EQ(lib->getSchemaReference().getSchemaName(), OdString(c.reference));
    EXPECT_EQ(lib->getNamespacePrefix(), OdString(c.prefix));
    EXPECT_EQ(lib->getSchemaReference().getVersion(), OdString(L"01.00"));
    // The first name gives the label, decoded on the way out.
    EXPECT_EQ(lib->getDisplayLabel(), OdString(c.given));
    EXPECT_EQ(lib->getStoredName(), OdString(c.reference));
    EXPECT_TRUE(lib->isModelModified());
  }
  // A new library references the five standard schemas.
  OdDgItemTypeLibraryPtr lib = OdDgItemTypeLibrary::createObject();
  const std::vector<OdDgECSchemaReference> refs = lib->getSchemaReferences();
  ASSERT_EQ(refs.size(), 5u);
  EXPECT_EQ(refs[0].getSchemaName(), OdString(L"EditorCustomAttributes"));
  EXPECT_EQ(refs[1].getPrefix(), OdString(L"bsca"));
  EXPECT_EQ(refs[4].getSchemaName(), OdString(L"Units_Schema"));
}

TEST_F(ItemTypeLibraryModel, NewLibrariesAndContainersReferToTheStandardSchemasInTheirOwnPrefixes)
{
  struct Ref
  {
    const wchar_t* name;
    const wchar_t* version;
    const wchar_t* prefix;
  };
  // A library gives the editor attributes a prefix of its own, not the one
  // of the module's list of standard schemas.
  const Ref expected[] = {
    {L"EditorCustomAttributes", L"01.03", L"eca"}, {L"Bentley_Standard_CustomAttributes", L"01.13", L"bsca"},
    {L"DgnCustomAttributes", L"01.00", L"dgnAttr"}, {L"Unit_Attributes", L"01.00", L"unitAttr"},
    {L"Units_Schema", L"01.00", L"units"},
  };
  OdDgItemTypeLibraryPtr lib = OdDgItemTypeLibrary::createObject();
  const std::vector<OdDgECSchemaReference> refs = lib->getSchemaReferences();
  ASSERT_EQ(refs.size(), std::size(expected));
  for (std::size_t i = 0; i < refs.size(); ++i)
    EXPECT_EQ(refs[i], OdDgECSchemaReference(expected[i].name, expected[i].version, expected[i].prefix)) << i;
  // A container of custom schemas starts from the first two.
  OdDgXMLCustomSchemaContainerPtr c = OdDgXMLCustomSchemaContainer::createObject();
  const std::vector<OdDgECSchemaReference> own = c->getSchemaReferences();
  std::vector<OdDgECSchemaReference> standard;
  for (const OdDgECSchemaReference& r : own)
    if (r != c->getSchemaReference())
      standard.push_back(r);
  ASSERT_EQ(standard.size(), 2u);
  EXPECT_EQ(standard[0], refs[0]);
  EXPECT_EQ(standard[1], refs[1]);
}

TEST_F(ItemTypeLibraryModel, ItemTypesTakeIdsByCategoryAndLeaveDetached)
{
  OdDgItemTypeLibraryPtr lib = OdDgItemTypeLibrary::createObject();
  db->addElement(lib.get(), 0);
  lib->setName(L"Parts");
  const OdDgItemTypePtr a = itemType(L"Door");
  const OdDgItemTypePtr s = itemType(L"Hinge", OdDgItemType::kStruct);
  const OdDgItemTypePtr b = itemType(L"Window Frame");
  const OdDgItemTypePtr kept = itemType(L"Kept");
  kept->setEntryId(40);
  for (const OdDgItemTypePtr& t : {a, s, b, kept})
    lib->addItemType(t.get());
  ASSERT_EQ(lib->getItemTypeCount(), 4u);
  struct Expect
  {
    const OdDgItemTypePtr* type;
    OdUInt32 id;
  };
  for (const Expect& e : {Expect{&a, 1}, Expect{&s, 0x80001}, Expect{&b, 2}, Expect{&kept, 40}})
  {
    EXPECT_EQ((*e.type)->getEntryId(), e.id) << narrow((*e.type)->getName());
    EXPECT_EQ((*e.type)->getSchemaReference().getSchemaName(), OdString(L"DgnCustomItemTypes_Parts"));
    EXPECT_NE((*e.type)->getRuntimeId(), 0u);
  }
  // The counter went past the id kept.
  const OdDgItemTypePtr next = itemType(L"Next");
  lib->addItemType(next.get());
  EXPECT_EQ(next->getEntryId(), 41u);

  // Found plain or encoded, case counts.
  EXPECT_EQ(lib->getItemType(L"Window Frame").get(), b.get());
  EXPECT_EQ(lib->getItemType(L"Window__x0020__Frame").get(), b.get());
  EXPECT_TRUE(lib->getItemType(L"door").isNull());
  EXPECT_TRUE(lib->getItemType(99).isNull());

  // The same name replaces; the old one is detached.
  const OdDgItemTypePtr door2 = itemType(L"Door");
  lib->addItemType(door2.get());
  EXPECT_EQ(lib->getItemTypeCount(), 5u);
  EXPECT_EQ(lib->getItemType(0u).get(), door2.get());
  EXPECT_EQ(a->getOwner(), nullptr);
  EXPECT_TRUE(a->getSchemaReference().getSchemaName().isEmpty());

  // One held by another library is refused.
  OdDgItemTypeLibraryPtr other = OdDgItemTypeLibrary::createObject();
  db->addElement(other.get(), 0);
  EXPECT_THROW(other->addItemType(b.get()), OdError);
  EXPECT_EQ(other->getItemTypeCount(), 0u);

  lib->deleteItemType(L"Hinge");
  lib->deleteItemType(0u);
  lib->deleteItemType(L"no such");
  EXPECT_EQ(lib->getItemTypeCount(), 3u);
  EXPECT_EQ(s->getOwner(), nullptr);
  EXPECT_EQ(door2->getOwner(), nullptr);
  EXPECT_EQ(lib->getItemType(0u).get(), b.get());
}

TEST_F(ItemTypeLibraryModel, AChangedModelWritesItsDocumentAndReadsBack)
{
  OdDgItemTypeLibraryPtr lib = OdDgItemTypeLibrary::createObject();
  db->addElement(lib.get(), 0);
  lib->setName(L"Title Block");
  lib->setDescription(L"Sheet \"A\" <1>");
  lib->addItemType(itemType(L"Sheet").get());
  lib->addItemType(itemType(L"Stamp", OdDgItemType::kStruct).get());
  ASSERT_TRUE(lib->isModelModified());
  ASSERT_EQ(lib->updateDocument(), eOk);
  EXPECT_FALSE(lib->isModelModified());
  EXPECT_EQ(lib->getStorageState(), OdDgSchemaRecordState::kRead);
  const OdString text = lib->getXmlText();
  EXPECT_EQ(odDgXmlRootName(text), OdString(L"ECSchema"));
  EXPECT_EQ(count(text, L"<ECClass "), 2);
  EXPECT_EQ(count(text, L"<ECSchemaReference "), 5);
  // Writing the model did not replace it: the item types are the same.
  const OdDgItemTypePtr sheet = lib->getItemType(L"Sheet");
  ASSERT_FALSE(sheet.isNull());
  EXPECT_NE(sheet->getOwner(), nullptr);
  EXPECT_EQ(lib->getItemType(L"Sheet").get(), sheet.get());

  // Another library given the document has the same model.
  OdDgItemTypeLibraryPtr copy = OdDgItemTypeLibrary::createObject();
  db->addElement(copy.get(), 0);
  ASSERT_EQ(copy->setXmlText(text), eOk);
  EXPECT_EQ(copy->getName(), OdString(L"Title__x0020__Block"));
  EXPECT_EQ(copy->getDescription(), OdString(L"Sheet \"A\" <1>"));
  EXPECT_EQ(copy->getDisplayLabel(), OdString(L"Title Block"));
  ASSERT_EQ(copy->getItemTypeCount(), 2u);
  EXPECT_EQ(copy->getItemType(1u)->getCategory(), OdDgItemType::kStruct);
  EXPECT_EQ(copy->getItemType(1u)->getEntryId(), 0x80001u);
  EXPECT_EQ(copy->getSchemaReferences().size(), 5u);
  EXPECT_FALSE(copy->isModelModified());
  // A new document replaces the model.
  ASSERT_EQ(copy->setXmlText(L"<ECSchema schemaName=\"DgnCustomItemTypes_X\" version=\"02.00\"/>"), eOk);
  EXPECT_EQ(copy->getName(), OdString(L"X"));
  EXPECT_EQ(copy->getVersion(), OdString(L"02.00"));
  EXPECT_EQ(copy->getItemTypeCount(), 0u);
}

// Threads asking one library for its item types at once read its document
// once: they all see the same item type objects.
TEST_F(ItemTypeLibraryModel, ThreadsReadTheDocumentOnce)
{
  OdDgItemTypeLibraryPtr source = OdDgItemTypeLibrary::createObject();
  db->addElement(source.get(), 0);
  source->setName(L"Many");
  for (int i = 0; i < 300; ++i)
    source->addItemType(itemType(OdString((L"Type" + std::to_wstring(i)).c_str())).get());
  ASSERT_EQ(source->updateDocument(), eOk);
  for (int round = 0; round < 5; ++round)
  {
    OdDgItemTypeLibraryPtr lib = OdDgItemTypeLibrary::createObject();
    db->addElement(lib.get(), 0);
    ASSERT_EQ(lib->setXmlText(source->getXmlText()), eOk);
    std::vector<OdDgItemType*> seen(4, nullptr);
    std::vector<unsigned> counts(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&, t] {
        counts[t] = lib->getItemTypeCount();
        seen[t] = lib->getItemType(299u).get();
      });
    for (std::thread& t : threads)
      t.join();
    for (int t = 0; t < 4; ++t)
    {
      EXPECT_EQ(counts[t], 300u);
      EXPECT_EQ(seen[t], seen[0]);
    }
    ASSERT_NE(seen[0], nullptr);
  }
}

TEST_F(ItemTypeLibraryModel, UndoBringsBackTheOldDocument)
{
  OdDgItemTypeLibraryPtr lib = OdDgItemTypeLibrary::createObject();
  db->addElement(lib.get(), 0);
  const OdDgElementId id = lib->elementId();
  ASSERT_EQ(lib->setXmlText(L"<ECSchema schemaName=\"DgnCustomItemTypes_Old\" version=\"01.00\"/>"), eOk);
  lib->setStoredName(L"DgnCustomItemTypes_Old");
  lib.release();
  OdDgItemTypeLibraryPtr open = OdDgItemTypeLibrary::cast(id.openObject().get());
  const OdDgByteArray record = open->recordBytes(), xattr = open->xAttributeSet();
  EXPECT_EQ(open->getName(), OdString(L"Old"));
  open.release();

  db->startTransaction();
  {
    OdDgItemTypeLibraryPtr w = OdDgItemTypeLibrary::cast(id.openObject(kDgForWrite).get());
    // Large enough for chunks: they are made and go again with the undo.
    std::wstring big = L"<ECSchema schemaName=\"DgnCustomItemTypes_New\" version=\"01.00\">";
    while (big.size() < 200000)
      big += L"<ECClass typeName=\"C\" isDomainClass=\"True\"/>";
    big += L"</ECSchema>";
    ASSERT_EQ(w->setXmlText(OdString(big.c_str())), eOk);
    w->setStoredName(L"DgnCustomItemTypes_New");
    EXPECT_EQ(w->getName(), OdString(L"New"));
    EXPECT_FALSE(w->childIds().empty());
  }
  db->endTransaction();
  const std::vector<OdDgElementId> chunks = OdDgElementPtr(id.openObject())->childIds();
  db->undo();

  OdDgItemTypeLibraryPtr back = OdDgItemTypeLibrary::cast(id.openObject().get());
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->recordBytes(), record);
  EXPECT_EQ(back->xAttributeSet(), xattr);
  EXPECT_TRUE(back->childIds().empty());
  for (const OdDgElementId& c : chunks)
    EXPECT_TRUE(c.isErased()) << c.isNull() << " " << c.openObject().isNull();
  EXPECT_EQ(back->getName(), OdString(L"Old"));
  EXPECT_EQ(back->getStoredName(), OdString(L"DgnCustomItemTypes_Old"));
  EXPECT_EQ(back->getItemTypeCount(), 0u);
}

// The drawings' libraries read into item types; unchanged they save their
// record as it was, a changed description regenerates a document with the
// same classes and references.
TEST_F(ItemTypeLibraryModel, DrawingsLibrariesReadAndRegenerate)
{
  const std::vector<std::string> files = schematest::schemaDrawings();
  if (files.empty())
    GTEST_SKIP() << "the drawings are absent";
  std::map<std::string, unsigned> properties;
  int libs = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr file = schematest::readDrawing(*services, path);
    for (const OdDgElementId& id : schematest::elementsOfKind<OdDgItemTypeLibrary>(*file))
    {
      ++libs;
      OdDgItemTypeLibraryPtr lib = OdDgItemTypeLibrary::cast(id.openObject(kDgForWrite).get());
      const OdDgByteArray record = lib->recordBytes();
      const OdString before = lib->getXmlText();
      ASSERT_GT(lib->getItemTypeCount(), 0u);
      for (unsigned i = 0; i < lib->getItemTypeCount(); ++i)
        properties[narrow(lib->getName()) + "." + narrow(lib->getItemType(i)->getName())] =
          lib->getItemType(i)->getPropertyCount();
      EXPECT_EQ(lib->getSchemaReference().getSchemaName(), lib->getStoredName());
      // Unchanged: the save preparation writes nothing.
      EXPECT_FALSE(lib->isModelModified());
      lib->prepareForSave();
      EXPECT_EQ(lib->recordBytes(), record);

      lib->setDescription(L"edited");
      lib->prepareForSave();
      const OdString after = lib->getXmlText();
      EXPECT_NE(lib->recordBytes(), record);
      EXPECT_EQ(count(after, L"<ECClass "), count(before, L"<ECClass "));
      EXPECT_EQ(count(after, L"<ECSchemaReference "), count(before, L"<ECSchemaReference "));
      EXPECT_EQ(count(after, L"<ECProperty "), count(before, L"<ECProperty "));
      EXPECT_EQ(count(after, L"ItemtypeText"), count(before, L"ItemtypeText"));
      EXPECT_GE(after.find(L"description=\"edited\""), 0);
    }
  }
  EXPECT_EQ(libs, 15);
  EXPECT_EQ(properties["Title__x0020__Block.Title__x0020__Block"], 9u);
  EXPECT_EQ(properties["Untitled.mymons"], 16u);
  EXPECT_EQ(properties["Imported__x0020__Furniture.Sofa"], 1u);
}

// Saved and read again, a library changed through its model comes back with
// the change; the save wrote the new document.
TEST_F(ItemTypeLibraryModel, SaveWritesTheChangedModel)
{
  OdDgItemTypeLibraryPtr lib = OdDgItemTypeLibrary::createObject();
  db->addElement(lib.get(), 0);
  db->addNonModelElement(lib->elementId());
  lib->setName(L"Saved");
  lib->addItemType(itemType(L"Pump").get());
  const OdUInt64 handle = lib->elementId().getHandle();
  lib.release();
  const std::string out = ::testing::TempDir() + "/item_type_library_model.dgn";
  db->writeFile(OdString(out.c_str()));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(out.c_str()));
  OdDgItemTypeLibraryPtr again = OdDgItemTypeLibrary::cast(back->getElementId(handle).openObject().get());
  ASSERT_FALSE(again.isNull()) << (back->getElementId(handle).openObject().isNull() ? "none" : narrow(back->getElementId(handle).openObject()->isA()->name()));
  EXPECT_EQ(again->getName(), OdString(L"Saved"));
  ASSERT_EQ(again->getItemTypeCount(), 1u);
  EXPECT_EQ(again->getItemType(0u)->getName(), OdString(L"Pump"));
  std::remove(out.c_str());
}

namespace
{
// A library whose own fields a test writes as a file would hold them.
class FieldsLibrary : public OdDgItemTypeLibrary
{
public:
  OdResult putFields(const std::vector<OdUInt8>& fields) { return rebuildOwnFields(displayHeader().size() + (isComplex() ? 4 : 0), fields); }
};
} // namespace

// A record that does not read is kept as it came: its fields are the raw
// data, and neither a model change nor a save replaces them.
TEST_F(ItemTypeLibraryModel, RecordsThatDoNotReadStayAsTheyCame)
{
  OdDgItemTypeLibraryPtr fresh = OdDgItemTypeLibrary::createObject();
  EXPECT_FALSE(fresh->getStoredRecord().payloadSize != 0);
  std::vector<OdUInt8> untouched{7};
  struct Case
  {
    const char* what;
    std::vector<OdUInt8> fields;
  };
  auto words = [](OdUInt32 magic, OdUInt32 payload, OdUInt32 stored) {
    std::vector<OdUInt8> out;
    for (OdUInt32 v : {0u, magic, kOdDgSchemaRecordWord2, 0u, payload, stored})
      for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<OdUInt8>(v >> (8 * i)));
    return out;
  };
  std::vector<OdUInt8> notXml = words(kOdDgSchemaRecordMagic, 6, 6);
  notXml.insert(notXml.end(), {'a', 'b', 'c', 'd', 'e', 'f'});
  const Case cases[] = {
    {"wrong magic", words(0x74536574, 0, 0)},
    {"size 0xFFFFFFFF in 24 bytes", words(kOdDgSchemaRecordMagic, 0xFFFFFFFFu, 0xFFFFFFFFu)},
    {"missing chunk", words(kOdDgSchemaRecordMagic, 200000, 0)},
    {"no document", notXml},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<FieldsLibrary> lib = OdRxObjectImpl<FieldsLibrary>::createObject();
    db->addElement(lib.get(), 0);
    ASSERT_EQ(lib->putFields(c.fields), eOk);
    const OdDgByteArray record = lib->recordBytes();
    EXPECT_TRUE(lib->isRawData());
    EXPECT_EQ(lib->getRawDataSize(), c.fields.size());
    std::vector<OdUInt8> raw;
    lib->getRawData(raw);
    EXPECT_EQ(raw, c.fields);
    EXPECT_EQ(lib->getItemTypeCount(), 0u);
    lib->setDescription(L"changed");
    EXPECT_EQ(lib->updateDocument(), eNotApplicable);
    lib->prepareForSave();
    EXPECT_EQ(lib->recordBytes(), record);
  }
  // A record that reads has no raw data.
  ASSERT_EQ(fresh->setXmlText(L"<ECSchema schemaName=\"DgnCustomItemTypes_A\"/>"), eOk);
  EXPECT_FALSE(fresh->isRawData());
  EXPECT_EQ(fresh->getRawDataSize(), 0u);
  fresh->getRawData(untouched);
  EXPECT_EQ(untouched, std::vector<OdUInt8>{7});
}

// A library set raw keeps its stored bytes: a changed model is written
// neither by hand nor before a save until the flag is cleared, and only a
// raw record takes new fields. A container of a fixed schema ignores both.
TEST_F(ItemTypeLibraryModel, ARawFlagKeepsTheStoredBytes)
{
  OdDgItemTypeLibraryPtr lib = OdDgItemTypeLibrary::createObject();
  db->addElement(lib.get(), 0);
  lib->setName(L"Kept");
  lib->addItemType(itemType(L"Sheet").get());
  ASSERT_EQ(lib->updateDocument(), eOk);
  const OdString text = lib->getXmlText();
  const std::vector<OdUInt8> fields = lib->getRecordFields();
  // Not raw: no raw data, and new fields are refused.
  EXPECT_EQ(lib->getRawDataSize(), 0u);
  EXPECT_EQ(lib->setRawData({1, 2, 3}), eNotApplicable);
  EXPECT_EQ(lib->getRecordFields(), fields);

  lib->setRawDataFlag(true);
  EXPECT_TRUE(lib->isRawData());
  EXPECT_EQ(lib->getRawDataSize(), fields.size());
  std::vector<OdUInt8> raw;
  lib->getRawData(raw);
  EXPECT_EQ(raw, fields);
  lib->addItemType(itemType(L"Stamp").get());
  EXPECT_TRUE(lib->isModelModified());
  EXPECT_EQ(lib->updateDocument(), eNotApplicable);
  lib->prepareForSave();
  EXPECT_EQ(lib->getRecordFields(), fields);
  EXPECT_EQ(lib->getXmlText(), text);

  // Cleared, the changed model is written again.
  lib->setRawDataFlag(false);
  EXPECT_FALSE(lib->isRawData());
  ASSERT_EQ(lib->updateDocument(), eOk);
  EXPECT_EQ(count(lib->getXmlText(), L"<ECClass "), 2);

  // Raw fields replace the record: these do not read, so the library
  // stays raw once the flag is cleared, and gives back what it was given.
  std::vector<OdUInt8> junk(24, 0);
  junk[4] = 0x74;
  lib->setRawDataFlag(true);
  ASSERT_EQ(lib->setRawData(junk), eOk);
  lib->setRawDataFlag(false);
  EXPECT_TRUE(lib->isRawData());
  raw.clear();
  lib->getRawData(raw);
  EXPECT_EQ(raw, junk);
  EXPECT_EQ(lib->getItemTypeCount(), 0u);

  OdDgXMLSchemaContainerPtr container = OdDgXMLSchemaContainer::createObject();
  db->addElement(container.get(), 0);
  ASSERT_EQ(container->setXmlText(text), eOk);
  ASSERT_FALSE(container->isRawData());
  container->setRawDataFlag(true);
  EXPECT_FALSE(container->isRawData());
  EXPECT_EQ(container->setRawData(junk), eNotApplicable);
}

// A library passes class removals and renames on only for its own schema
// and those it refers to: a class of the same name elsewhere changes none
// of its item types.
TEST_F(ItemTypeLibraryModel, ClassChangesReachOnlySchemasInUse)
{
  OdDgItemTypeLibraryPtr lib = OdDgItemTypeLibrary::createObject();
  db->addElement(lib.get(), 0);
  lib->setName(L"Lib");
  lib->addItemType(itemType(L"Sheet").get());
  const OdDgItemTypePtr sheet = lib->getItemType(L"Sheet");
  ASSERT_FALSE(sheet.isNull());
  const OdDgECSchemaReference own = lib->getSchemaReference();
  const OdDgECSchemaReference referred = lib->getSchemaReferences().at(1);
  struct Case
  {
    OdDgECSchemaReference schema;
    bool reaches;
  };
  const Case cases[] = {{OdDgECSchemaReference(L"Third", L"01.00", L"t"), false}, {referred, false}, {own, true}};
  for (const Case& k : cases)
  {
    SCOPED_TRACE(narrow(k.schema.getSchemaName()));
    sheet->addBaseClass(L"Gone");
    lib->removeClassReferences(OdDgECClassReference(L"Gone", k.schema));
    EXPECT_EQ(sheet->baseClassCount(), k.reaches ? 0u : 1u);
    if (!k.reaches)
      lib->removeClassReferences(OdDgECClassReference(L"Gone", own));
    ASSERT_EQ(sheet->baseClassCount(), 0u);
  }
}

// The schema's DisplayOptions are fields of the library, read from and
// written into the fragment in its place: the schema's other custom
// attributes stay where they were.
TEST_F(ItemTypeLibraryModel, DisplayOptionsAreFieldsOfTheKeptFragment)
{
  OdDgItemTypeLibraryPtr lib = OdDgItemTypeLibrary::createObject();
  db->addElement(lib.get(), 0);
  ASSERT_EQ(lib->setXmlText(L"<ECSchema schemaName=\"DgnCustomItemTypes_Shop\" version=\"01.00\">"
                            L"<ECCustomAttributes><Kept xmlns=\"Other.01.00\"><A>1</A></Kept>"
                            L"<DisplayOptions xmlns=\"Display.01.00\"><Hidden>TRUE</Hidden></DisplayOptions>"
                            L"</ECCustomAttributes><ECClass typeName=\"Shelf\" isDomainClass=\"True\"/></ECSchema>"),
            eOk);
  EXPECT_EQ(lib->getDisplayOptionsNamespace(), OdString(L"Display.01.00"));
  EXPECT_TRUE(lib->getHidden());
  EXPECT_TRUE(lib->getHideInstances()); // absent: instances hidden

  struct Step
  {
    const wchar_t* ns;
    bool hidden;
    bool hideInstances;
    int displayOptions; // in the document written
  };
  const Step steps[] = {{L"Display.01.00", false, false, 1}, {L"Display.02.00", true, false, 1}, {L"", false, true, 0}};
  for (const Step& s : steps)
  {
    SCOPED_TRACE(narrow(s.ns));
    lib->setDisplayOptions(s.ns, s.hidden, s.hideInstances);
    ASSERT_EQ(lib->updateDocument(), eOk);
    const OdString text = lib->getXmlText();
    EXPECT_EQ(count(text, L"<DisplayOptions"), s.displayOptions);
    EXPECT_EQ(count(text, L"<Kept "), 1);
    EXPECT_EQ(count(text, L"<ECClass "), 1);
    if (s.displayOptions)
      EXPECT_LT(text.find(L"<Kept "), text.find(L"<DisplayOptions")); // in its place
    // What another library reads from the document.
    OdDgItemTypeLibraryPtr copy = OdDgItemTypeLibrary::createObject();
    db->addElement(copy.get(), 0);
    ASSERT_EQ(copy->setXmlText(text), eOk);
    EXPECT_EQ(copy->getDisplayOptionsNamespace(), OdString(s.ns));
    if (s.displayOptions)
    {
      EXPECT_EQ(copy->getHidden(), s.hidden);
      EXPECT_EQ(copy->getHideInstances(), s.hideInstances);
    }
    EXPECT_EQ(lib->getHidden(), s.hidden);
    EXPECT_EQ(lib->getHideInstances(), s.hideInstances);
  }

  // A library without custom attributes gets them before its classes.
  OdDgItemTypeLibraryPtr fresh = OdDgItemTypeLibrary::createObject();
  db->addElement(fresh.get(), 0);
  fresh->setName(L"Fresh");
  fresh->addItemType(itemType(L"Desk").get());
  fresh->setDisplayOptions(L"Display.01.00", true, true);
  ASSERT_EQ(fresh->updateDocument(), eOk);
  const OdString text = fresh->getXmlText();
  EXPECT_EQ(count(text, L"<DisplayOptions"), 1);
  // The schema's block (the classes have their own) after the references.
  EXPECT_LT(text.find(L"<ECSchemaReference "), text.find(L"<ECCustomAttributes>"));
  EXPECT_LT(text.find(L"<ECCustomAttributes>"), text.find(L"<ECClass "));
  EXPECT_LT(text.find(L"<DisplayOptions"), text.find(L"<ECClass "));
}

// A reset brings back a new library's content but keeps its names; the
// read-only container does not reset.
TEST_F(ItemTypeLibraryModel, ResetBringsBackTheDefaults)
{
  OdDgItemTypeLibraryPtr lib = OdDgItemTypeLibrary::createObject();
  db->addElement(lib.get(), 0);
  lib->setName(L"Title Block");
  lib->setDescription(L"Sheets");
  const OdDgItemTypePtr sheet = itemType(L"Sheet");
  lib->addItemType(sheet.get());
  lib->addItemType(itemType(L"Stamp", OdDgItemType::kStruct).get());
  lib->setSchemaReferences({OdDgECSchemaReference(L"Other", L"02.00", L"o")});
  lib->setDisplayOptions(L"Display.01.00", false, true);
  ASSERT_EQ(lib->updateDocument(), eOk);
  ASSERT_EQ(lib->setXmlText(lib->getXmlText() + OdString()), eOk);
  ASSERT_EQ(lib->getItemTypeCount(), 2u);

  const OdDgItemTypePtr held = lib->getItemType(L"Sheet");
  lib->resetToDefaults();
  EXPECT_TRUE(lib->isModelModified());
  EXPECT_EQ(lib->getItemTypeCount(), 0u);
  EXPECT_EQ(held->getOwner(), nullptr);
  EXPECT_EQ(lib->getName(), OdString(L"Title__x0020__Block"));
  EXPECT_EQ(lib->getDisplayLabel(), OdString(L"Title Block"));
  EXPECT_EQ(lib->getDescription(), OdString(L"Sheets"));
  EXPECT_EQ(lib->getVersion(), OdString(L"01.00"));
  ASSERT_EQ(lib->getSchemaReferences().size(), 5u);
  EXPECT_EQ(lib->getSchemaReferences()[1].getSchemaName(), OdString(L"Bentley_Standard_CustomAttributes"));
  EXPECT_EQ(lib->getDisplayOptionsNamespace(), OdString());
  EXPECT_TRUE(lib->getHidden());
  EXPECT_FALSE(lib->getHideInstances());
  // The counters start again.
  const OdDgItemTypePtr first = itemType(L"Again");
  const OdDgItemTypePtr firstStruct = itemType(L"AgainStruct", OdDgItemType::kStruct);
  lib->addItemType(first.get());
  lib->addItemType(firstStruct.get());
  EXPECT_EQ(first->getEntryId(), 1u);
  EXPECT_EQ(firstStruct->getEntryId(), 0x80001u);
  ASSERT_EQ(lib->updateDocument(), eOk);
  const OdString text = lib->getXmlText();
  EXPECT_EQ(count(text, L"<ECClass "), 2);
  EXPECT_EQ(count(text, L"<ECSchemaReference "), 5);
  EXPECT_EQ(count(text, L"<DisplayOptions"), 0);

  OdDgXMLSchemaContainerPtr container = OdDgXMLSchemaContainer::createObject();
  db->addElement(container.get(), 0);
  ASSERT_EQ(container->setXmlText(text), eOk);
  container->resetToDefaults();
  container->setDisplayOptions(L"Display.01.00", true, true);
  EXPECT_EQ(container->getItemTypeCount(), 2u);
  EXPECT_EQ(container->getDisplayOptionsNamespace(), OdString());
}

// The tag definition set table finds a renamed library by its new reported
// name at once, encoded or not, and no longer by the old one.
TEST_F(ItemTypeLibraryModel, TheTableFollowsARename)
{
  OdDgItemTypeLibraryPtr lib = OdDgItemTypeLibrary::createObject();
  db->addElement(lib.get(), 0);
  db->getTagDefinitionSetTable(kDgOpenForWrite)->add(lib.get());
  lib->setName(L"First");
  OdDgTagDefinitionSetTablePtr table = db->getTagDefinitionSetTable();
  ASSERT_EQ(table->getAt(L"First"), lib->elementId());
  struct Case
  {
    const wchar_t* given;
    const wchar_t* stored;
  };
  const Case cases[] = {{L"Second", L"Second"}, {L"Third Sheet", L"Third__x0020__Sheet"}};
  OdString old = L"First";
  for (const Case& c : cases)
  {
    SCOPED_TRACE(narrow(c.given));
    lib->setName(c.given);
    EXPECT_EQ(table->getAt(c.stored), lib->elementId());
    EXPECT_TRUE(table->getAt(old).isNull());
    old = c.stored;
  }
  // Renamed onto the name of an earlier member, the library takes the name
  // over: the table was told, it did not merely read the names again
  // (which gives a name to its first member).
  OdDgItemTypeLibraryPtr later = OdDgItemTypeLibrary::createObject();
  db->addElement(later.get(), 0);
  db->getTagDefinitionSetTable(kDgOpenForWrite)->add(later.get());
  later->setName(L"Later");
  ASSERT_EQ(table->getAt(L"Later"), later->elementId());
  later->setName(L"Third Sheet");
  EXPECT_EQ(table->getAt(L"Third__x0020__Sheet"), later->elementId());
  EXPECT_TRUE(table->getAt(L"Later").isNull());
}
