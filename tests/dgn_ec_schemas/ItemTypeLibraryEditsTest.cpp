// Edits of item type libraries and what follows them: replacing an item
// type by index (refused for a name another has or none, the old class
// going as a deleted one does), a new library and container that are not
// raw, struct classes renamed under properties that came from a document
// or joined before their item type did, class removals that mark the
// library changed, and the X-attributes a saved library carries.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SchemaTestKit.h"
#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdAnsiString.h"
#include "database/DgDatabase.h"
#include "ecschemas/DgSchemaStorage.h"
#include "elements/DgECInstance.h"
#include "elements/DgElement.h"
#include "geometry/DgLinearElements.h"
#include "itemtypes/DgECLookup.h"
#include "itemtypes/DgItemType.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "itemtypes/DgXMLCustomSchemaContainer.h"

namespace
{
using schematest::narrow;
using schematest::itemType;

OdDgItemTypePropertyPtr typed(const wchar_t* name, const wchar_t* typeName)
{
  OdDgItemTypePropertyPtr p = OdDgItemTypeProperty::createObject();
  p->setName(name);
  p->setTypeName(typeName);
  return p;
}

// The names of the item types in their order, with their base classes
// and the type names of their properties: "Door<Base>(h:Hinge)".
std::string shape(const OdDgItemTypeLibrary& lib)
{
  std::string s;
  for (unsigned i = 0; i < lib.getItemTypeCount(); ++i)
  {
    const OdDgItemTypePtr t = lib.getItemType(i);
    s += (s.empty() ? "" : " ") + narrow(t->getName());
    for (unsigned b = 0; b < t->baseClassCount(); ++b)
      s += "<" + narrow(t->getBaseClass(b)) + ">";
    std::string props;
    for (unsigned p = 0; p < t->getPropertyCount(); ++p)
      props += (props.empty() ? "" : ",") + narrow(t->getProperty(p)->getName()) + ":" +
               narrow(t->getProperty(p)->getTypeName());
    if (!props.empty())
      s += "(" + props + ")";
  }
  return s;
}

// A line of the default model carrying an instance of the class.
OdDgElementId lineWith(OdDgDatabase* db, const OdDgECClassReference& cls)
{
  OdSmartPtr<OdDgLine3d> line = schematest::lineInDefaultModel(*db);
  OdDgECClassInstancePtr i =
    odDgCreateECClassInstance(cls.getSchemaName(), cls.getVersion(), cls.getClassName(), db);
  OdDgECPropertyInstance value{OdString(L"w")};
  value.setInt32(1);
  i->setProperty(value);
  line->itemTypes().addNewItemTypeInstance(i);
  return line->elementId();
}

unsigned instancesOn(const OdDgElementId& id) { return id.openObject()->itemTypes().getItemTypeInstanceCount(); }
} // namespace

class ItemTypeLibraryEdits : public dbtest::FreshDatabase
{
protected:
  // "Lib": Door, Sheet (based on Door, a property typed with the struct
  // Hinge), Hinge (a struct); in the database.
  OdDgItemTypeLibraryPtr made()
  {
    OdDgItemTypeLibraryPtr lib = OdDgItemTypeLibrary::createObject();
    db->addElement(lib.get(), 0);
    lib->setName(L"Lib");
    lib->addItemType(itemType(L"Door").get());
    const OdDgItemTypePtr sheet = itemType(L"Sheet");
    sheet->addBaseClass(L"Door");
    sheet->addProperty(typed(L"h", L"Hinge").get());
    sheet->addProperty(typed(L"d", L"Door").get());
    lib->addItemType(sheet.get());
    lib->addItemType(itemType(L"Hinge", OdDgItemType::kStruct).get());
    return lib;
  }
};

// Replacing by index: refused (nothing changes) for a name another item
// type has or an empty one; a new name drops the old class's uses and
// instances; the same name keeps them.
TEST_F(ItemTypeLibraryEdits, ReplacingByIndexRefusesClashesAndRemovesTheOldClass)
{
  struct Case
  {
    const char* what;
    unsigned index;
    const wchar_t* name;  // null: an item type without a name
    const char* shape;    // afterwards
    unsigned instances;   // of Door left on the line
  };
  const Case cases[] = {
    {"another's name", 0, L"Sheet", "Door Sheet<Door>(h:Hinge,d:Door) Hinge", 1},
    {"no name", 0, nullptr, "Door Sheet<Door>(h:Hinge,d:Door) Hinge", 1},
    {"past the count", 7, L"Gate", "Door Sheet<Door>(h:Hinge,d:Door) Hinge", 1},
    {"the same name", 0, L"Door", "Door Sheet<Door>(h:Hinge,d:Door) Hinge", 1},
    {"a new name", 0, L"Gate", "Gate Sheet(h:Hinge) Hinge", 0},
    {"a new name for the struct", 2, L"Pivot", "Door Sheet<Door>(d:Door) Pivot", 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgItemTypeLibraryPtr lib = made();
    ASSERT_EQ(lib->updateDocument(), eOk);
    const OdDgElementId line = lineWith(db.get(), OdDgECClassReference(L"Door", lib->getSchemaReference()));
    ASSERT_EQ(instancesOn(line), 1u);
    const OdDgItemTypePtr old = lib->getItemType(c.index);
    const OdDgItemTypePtr given = c.name ? itemType(c.name) : OdDgItemType::createObject();
    lib->setItemType(c.index, given.get());
    EXPECT_EQ(shape(*lib), c.shape);
    EXPECT_EQ(instancesOn(line), c.instances);
    const bool taken = lib->getItemType(c.index).get() == given.get();
    EXPECT_EQ(lib->isModelModified(), taken);
    EXPECT_EQ(given->getOwner() != nullptr, taken);
    if (taken)
    {
      EXPECT_EQ(old->getOwner(), nullptr);
      EXPECT_EQ(given->getSchemaReference().getSchemaName(), OdString(L"DgnCustomItemTypes_Lib"));
    }
  }
}

// A new library or 237 container holds no stored record: it is not raw,
// has no raw data to give and takes none.
TEST_F(ItemTypeLibraryEdits, ANewLibraryOrContainerIsNotRaw)
{
  const OdDgItemTypeLibraryPtr elements[] = {OdDgItemTypeLibrary::createObject(),
                                             OdDgXMLSchemaContainer::createObject()};
  for (const OdDgItemTypeLibraryPtr& e : elements)
  {
    SCOPED_TRACE(narrow(e->isA()->name()));
    for (const bool resident : {false, true})
    {
      if (resident)
        db->addElement(e.get(), 0);
      EXPECT_FALSE(e->isRawData());
      EXPECT_EQ(e->getRawDataSize(), 0u);
      std::vector<OdUInt8> untouched{9};
      e->getRawData(untouched);
      EXPECT_EQ(untouched, std::vector<OdUInt8>{9});
      const std::vector<OdUInt8> before = e->getRecordFields();
      EXPECT_EQ(e->setRawData({1, 2, 3}), eNotApplicable);
      EXPECT_EQ(e->getRecordFields(), before);
    }
  }
  // Asked for raw, a new library is, with its record.
  OdDgItemTypeLibraryPtr raw = OdDgItemTypeLibrary::createObject();
  raw->setRawDataFlag(true);
  EXPECT_TRUE(raw->isRawData());
  EXPECT_EQ(raw->getRawDataSize(), raw->getRecordFields().size());
}

// A struct class renamed reaches the properties typed with it, whether
// they came with the document or joined their item type before it joined
// the library: the document written next names the new struct.
TEST_F(ItemTypeLibraryEdits, StructRenamesReachPropertiesFromTheDocumentAndBeforeJoining)
{
  OdDgItemTypeLibraryPtr source = made();
  ASSERT_EQ(source->updateDocument(), eOk);
  const OdString text = source->getXmlText();
  for (const bool fromDocument : {true, false})
  {
    SCOPED_TRACE(fromDocument ? "read" : "joined");
    OdDgItemTypeLibraryPtr lib = fromDocument ? OdDgItemTypeLibrary::createObject() : made();
    if (fromDocument)
    {
      db->addElement(lib.get(), 0);
      ASSERT_EQ(lib->setXmlText(text), eOk);
    }
    const OdDgItemTypePtr sheet = lib->getItemType(L"Sheet");
    ASSERT_FALSE(sheet.isNull());
    // The properties name their class under the library's schema.
    EXPECT_EQ(sheet->getProperty(L"h")->getClassReference(),
              OdDgECClassReference(L"Sheet", lib->getSchemaReference()));
    lib->getItemType(L"Hinge")->setName(L"Pivot");
    EXPECT_EQ(shape(*lib), "Door Sheet<Door>(h:Pivot,d:Door) Pivot");
    ASSERT_EQ(lib->updateDocument(), eOk);
    const OdString written = lib->getXmlText();
    EXPECT_GE(written.find(L"typeName=\"Pivot\""), 0);
    EXPECT_LT(written.find(L"typeName=\"Hinge\""), 0);
  }
}

// The same for a custom schema container's properties read from its
// document.
TEST_F(ItemTypeLibraryEdits, StructRenamesReachAContainersReadProperties)
{
  OdDgXMLCustomSchemaContainerPtr c = OdDgXMLCustomSchemaContainer::createObject();
  db->addElement(c.get(), 0);
  ASSERT_EQ(c->setXmlText(L"<ECSchema schemaName=\"Kit\" version=\"01.00\" nameSpacePrefix=\"k\">"
                          L"<ECClass typeName=\"Valve\" isDomainClass=\"true\">"
                          L"<ECStructProperty propertyName=\"h\" typeName=\"Hinge\"/></ECClass>"
                          L"<ECClass typeName=\"Hinge\" isStruct=\"true\"/></ECSchema>"),
            eOk);
  const OdDgCustomItemTypePtr valve = c->getItemType(L"Valve");
  ASSERT_FALSE(valve.isNull());
  EXPECT_EQ(valve->getProperty(L"h")->getClassReference().getSchemaName(), OdString(L"Kit"));
  c->getItemType(L"Hinge")->setName(L"Pivot");
  EXPECT_EQ(valve->getProperty(L"h")->getTypeName(), OdString(L"Pivot"));
}

// A removal that takes something marks the library changed, so that it is
// written; one that takes nothing leaves it as it was.
TEST_F(ItemTypeLibraryEdits, RemovalsThatTakeSomethingMarkTheLibrary)
{
  struct Case
  {
    const wchar_t* cls;
    const char* shape;
    bool changed;
  };
  const Case cases[] = {
    {L"Nothing", "Door Sheet<Door>(h:Hinge,d:Door) Hinge", false},
    {L"Door", "Door Sheet(h:Hinge) Hinge", true},
    {L"Hinge", "Door Sheet<Door>(d:Door) Hinge", true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(narrow(c.cls));
    OdDgItemTypeLibraryPtr source = made();
    ASSERT_EQ(source->updateDocument(), eOk);
    OdDgItemTypeLibraryPtr lib = OdDgItemTypeLibrary::createObject();
    db->addElement(lib.get(), 0);
    ASSERT_EQ(lib->setXmlText(source->getXmlText()), eOk);
    ASSERT_FALSE(lib->isModelModified());
    lib->removeClassReferences(OdDgECClassReference(c.cls, lib->getSchemaReference()));
    EXPECT_EQ(shape(*lib), c.shape);
    EXPECT_EQ(lib->isModelModified(), c.changed);
    ASSERT_EQ(lib->updateDocument(), eOk);
    // What the document says now is what the model holds.
    OdDgItemTypeLibraryPtr again = OdDgItemTypeLibrary::createObject();
    db->addElement(again.get(), 0);
    ASSERT_EQ(again->setXmlText(lib->getXmlText()), eOk);
    EXPECT_EQ(shape(*again), c.shape);
  }
}

// Saved, a library carries the four X-attributes (extended type, name,
// version, provider) and its name X-attribute follows the document's
// schema name: one made here, one given only a document, one whose
// document was replaced by one of another name.
TEST_F(ItemTypeLibraryEdits, ASavedLibraryCarriesItsXAttributes)
{
  struct Case
  {
    const char* what;
    const wchar_t* name;      // setName, when not null
    const wchar_t* document;  // setXmlText's schema name, when not null
    const wchar_t* stored;    // the name X-attribute read back
  };
  const Case cases[] = {
    {"named", L"Made", nullptr, L"DgnCustomItemTypes_Made"},
    {"a document only", nullptr, L"DgnCustomItemTypes_Given", L"DgnCustomItemTypes_Given"},
    {"named, then another document", L"First", L"DgnCustomItemTypes_Second", L"DgnCustomItemTypes_Second"},
  };
  const std::string out = ::testing::TempDir() + "/item_type_library_xattributes.dgn";
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgDatabasePtr fresh = services->createDatabase();
    fresh->initialize();
    OdDgItemTypeLibraryPtr lib = OdDgItemTypeLibrary::createObject();
    fresh->addElement(lib.get(), 0);
    fresh->addNonModelElement(lib->elementId());
    if (c.name)
    {
      lib->setName(c.name);
      lib->addItemType(itemType(L"Pump").get());
      ASSERT_EQ(lib->updateDocument(), eOk);
    }
    if (c.document)
      ASSERT_EQ(lib->setXmlText(OdString(L"<ECSchema schemaName=\"") + c.document +
                                L"\" version=\"01.00\" nameSpacePrefix=\"p\"/>"),
                eOk);
    const OdUInt64 handle = lib->elementId().getHandle();
    lib.release();
    fresh->writeFile(OdString(out.c_str()));
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(out.c_str()));
    std::remove(out.c_str());
    OdDgElementPtr e = back->getElementId(handle).openObject();
    ASSERT_FALSE(e.isNull());
    OdDgItemTypeLibraryPtr again = OdDgItemTypeLibrary::cast(e.get());
    ASSERT_FALSE(again.isNull()) << narrow(e->isA()->name());
    EXPECT_EQ(again->getStoredName(), OdString(c.stored));
    EXPECT_EQ(again->getStoredVersion(), OdString(L"01.00"));
    EXPECT_TRUE(again->getWriteProviderFlag());
    EXPECT_TRUE(again->getWriteExtendedTypeFlag());
    EXPECT_EQ(again->getSchemaReference().getSchemaName(), OdString(c.stored));
  }
}

// A library given a document answers to the document's schema name at
// once: its name X-attribute holds it, and the tag set table finds the
// library by it (also where an earlier member has that name, as after a
// rename), no longer by a name it had before. A text that is no schema
// changes neither.
TEST_F(ItemTypeLibraryEdits, ADocumentNamesTheLibraryAtOnce)
{
  auto document = [](const wchar_t* schemaName) {
    return OdString(L"<ECSchema schemaName=\"") + schemaName + L"\" version=\"01.00\" nameSpacePrefix=\"p\"/>";
  };
  struct Case
  {
    const char* what;
    const wchar_t* earlier;   // an earlier member's name, when not null
    const wchar_t* name;      // setName first, when not null
    const wchar_t* schema;    // the document's schema name; null: no schema
    const wchar_t* stored;    // the name X-attribute then
    const wchar_t* found;     // the name the table finds the library by
  };
  const Case cases[] = {
    {"a new library", nullptr, nullptr, L"DgnCustomItemTypes_Given", L"DgnCustomItemTypes_Given", L"Given"},
    {"a name without the prefix", nullptr, nullptr, L"Plain", L"Plain", L"Plain"},
    {"named, then another document", nullptr, L"First", L"DgnCustomItemTypes_Second",
     L"DgnCustomItemTypes_Second", L"Second"},
    {"an earlier member has the name", L"Second", L"First", L"DgnCustomItemTypes_Second",
     L"DgnCustomItemTypes_Second", L"Second"},
    {"no schema", nullptr, L"First", nullptr, L"DgnCustomItemTypes_First", L"First"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgDatabasePtr fresh = services->createDatabase();
    fresh->initialize();
    OdDgTagDefinitionSetTablePtr table = fresh->getTagDefinitionSetTable(kDgOpenForWrite);
    if (c.earlier)
    {
      OdDgItemTypeLibraryPtr other = OdDgItemTypeLibrary::createObject();
      fresh->addElement(other.get(), 0);
      table->add(other.get());
      other->setName(c.earlier);
      ASSERT_EQ(table->getAt(c.earlier), other->elementId());
    }
    OdDgItemTypeLibraryPtr lib = OdDgItemTypeLibrary::createObject();
    fresh->addElement(lib.get(), 0);
    table->add(lib.get());
    if (c.name)
    {
      lib->setName(c.name);
      ASSERT_EQ(table->getAt(c.name), lib->elementId());
    }
    if (c.schema)
      ASSERT_EQ(lib->setXmlText(document(c.schema)), eOk);
    else
      EXPECT_EQ(lib->setXmlText(L"<Other/>"), eInvalidInput);
    EXPECT_EQ(lib->getStoredName(), OdString(c.stored));
    EXPECT_EQ(table->getAt(c.found), lib->elementId());
    if (c.name && OdString(c.name) != OdString(c.found))
      EXPECT_TRUE(table->getAt(c.name).isNull());
    // The document is what the library now holds.
    EXPECT_EQ(lib->getSchemaReference().getSchemaName(),
              OdString(c.schema && OdString(c.schema).left(19) != OdString(L"DgnCustomItemTypes_")
                         ? OdString(L"DgnCustomItemTypes_") + c.schema
                         : OdString(c.stored)));
  }
}

// The libraries of the drawings carry their four X-attributes already, the
// version of the "01.00" form: a save preparation leaves them as they came.
TEST_F(ItemTypeLibraryEdits, TheDrawingsLibrariesKeepTheirXAttributes)
{
  const std::vector<std::string> files = schematest::schemaDrawings();
  if (files.empty())
    GTEST_SKIP() << "the drawings are absent";
  int libs = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr file = schematest::readDrawing(*services, path);
    file->forEachStub([&](OdDgElementStub& stub) {
      OdDgItemTypeLibraryPtr lib = OdDgItemTypeLibrary::cast(OdDgElementId(&stub).openObject().get());
      if (lib.isNull() || lib->isKindOf(OdDgXMLSchemaContainer::desc()))
        return;
      ++libs;
      const OdDgByteArray xattributes = lib->xAttributeSet();
      EXPECT_EQ(lib->getStoredVersion(), OdString(L"01.00"));
      lib->prepareForSave();
      EXPECT_EQ(lib->xAttributeSet(), xattributes);
      // Edited, only the document changes.
      lib->setDescription(L"edited");
      lib->prepareForSave();
      EXPECT_EQ(lib->xAttributeSet(), xattributes);
    });
  }
  EXPECT_GT(libs, 0);
}

// A struct-typed property of a library read from its document makes a
// value holding an instance of the library's struct, as one added here
// does: its class names the library's schema.
TEST_F(ItemTypeLibraryEdits, StructValuesOfPropertiesReadFromADocumentHoldTheStruct)
{
  OdDgItemTypeLibraryPtr source = made();
  source->getItemType(L"Hinge")->addProperty(typed(L"Code", L"string").get());
  ASSERT_EQ(source->updateDocument(), eOk);
  const OdString text = source->getXmlText();
  for (const bool fromDocument : {true, false})
  {
    SCOPED_TRACE(fromDocument ? "read" : "added");
    OdDgDatabasePtr fresh = services->createDatabase();
    fresh->initialize();
    OdDgItemTypeLibraryPtr lib = OdDgItemTypeLibrary::createObject();
    fresh->addElement(lib.get(), 0);
    fresh->getTagDefinitionSetTable(kDgOpenForWrite)->add(lib.get());
    // Named as a file's library is, by its name X-attribute: the table
    // finds it by that name.
    lib->setName(L"Lib");
    if (fromDocument)
      ASSERT_EQ(lib->setXmlText(text), eOk);
    else
    {
      const OdDgItemTypePtr sheet = itemType(L"Sheet");
      sheet->addProperty(typed(L"h", L"Hinge").get());
      lib->addItemType(sheet.get());
      const OdDgItemTypePtr hinge = itemType(L"Hinge", OdDgItemType::kStruct);
      hinge->addProperty(typed(L"Code", L"string").get());
      lib->addItemType(hinge.get());
    }
    OdDgECPropertyInstance v;
    odDgInitECValueFromDefinition(v, lib->getItemType(L"Sheet")->getProperty(L"h").get(), fresh.get());
    ASSERT_EQ(v.getType(), OdDgECPropertyInstance::kClassInstance);
    const OdDgECClassInstancePtr nested = v.getClassInstance();
    ASSERT_TRUE(nested != nullptr);
    EXPECT_EQ(nested->getClassName(), OdString(L"Hinge"));
    EXPECT_EQ(nested->getSchemaName(), OdString(L"DgnCustomItemTypes_Lib"));
    ASSERT_EQ(nested->getPropertyCount(), 1u);
    EXPECT_EQ(nested->getPropertyValueAt(0u).getName(), OdString(L"Code"));
  }
}

// A library's new document names its display label and description even
// when they are empty; a custom schema container's names them only when
// it has them.
TEST_F(ItemTypeLibraryEdits, ALibrarysNewDocumentNamesEmptyLabelAndDescription)
{
  OdDgItemTypeLibraryPtr lib = made();
  lib->setDisplayLabel(L"");
  ASSERT_EQ(lib->updateDocument(), eOk);
  const std::string text = narrow(lib->getXmlText());
  EXPECT_NE(text.find(" displayLabel=\"\""), std::string::npos) << text;
  EXPECT_NE(text.find(" description=\"\""), std::string::npos) << text;
  EXPECT_LT(text.find(" displayLabel="), text.find(" description="));
  EXPECT_LT(text.find(" description="), text.find(" version="));
  // Read back, the empty texts stay empty.
  OdDgItemTypeLibraryPtr again = OdDgItemTypeLibrary::createObject();
  db->addElement(again.get(), 0);
  ASSERT_EQ(again->setXmlText(lib->getXmlText()), eOk);
  EXPECT_TRUE(again->getDescription().isEmpty());
  EXPECT_EQ(narrow(again->getName()), "Lib");

  OdDgXMLCustomSchemaContainerPtr c = OdDgXMLCustomSchemaContainer::createObject();
  db->addElement(c.get(), 0);
  c->setName(L"Kit");
  c->setNamespacePrefix(L"k");
  ASSERT_EQ(c->updateDocument(), eOk);
  const std::string container = narrow(c->getXmlText());
  EXPECT_NE(container.find("schemaName=\"Kit\""), std::string::npos) << container;
  EXPECT_EQ(container.find(" displayLabel="), std::string::npos) << container;
  EXPECT_EQ(container.find(" description="), std::string::npos) << container;
}
