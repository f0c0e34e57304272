// The EC schema element as a model: its document read when first asked
// for, edits (here or through a class it handed out) opening it for write,
// a changed model regenerating its document before a save, an unchanged one
// saving its record as it was read.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SchemaTestKit.h"
#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdAnsiString.h"
#include "database/DgDatabase.h"
#include "ec/DgECClass.h"
#include "elements/DgECInstance.h"
#include "elements/DgItemTypes.h"
#include "geometry/DgLinearElements.h"
#include "ecschemas/DgECSchemaElement.h"
#include "ecschemas/DgSchemaStorage.h"
#include "ecschemas/DgECSchemaXmlReader.h"
#include "tables/DgTables.h"

namespace
{
using schematest::narrow;
using schematest::count;
using schematest::stringProperty;
using schematest::namedClass;

// A schema of the database its tag definition set table holds, of the
// name (given once the table holds it, as a rename).
OdDgECSchemaPtr tabledSchema(OdDgDatabase& db, const wchar_t* name)
{
  OdDgECSchemaPtr s = OdDgECSchema::createObject();
  db.addElement(s.get(), 0);
  db.getTagDefinitionSetTable(kDgOpenForWrite)->add(s.get());
  s->setName(name);
  return s;
}

// The element of the handle, which must be there holding one item type
// instance.
void openHolder(OdDgDatabase& db, OdUInt64 handle, OdDgElementPtr& e)
{
  e = db.getElementId(handle).openObject();
  ASSERT_FALSE(e.isNull());
  ASSERT_EQ(e->itemTypes().getItemTypeInstanceCount(), 1u);
}
} // namespace

class ECSchemaElementModel : public dbtest::FreshDatabase
{
protected:
  // The drawing written to the temporary file of the name and read back
  // into a new database; the file is removed again.
  OdDgDatabasePtr savedAndReadBack(OdDgDatabase& drawing, const char* name)
  {
    const std::string path = ::testing::TempDir() + "/" + name;
    drawing.writeFile(OdString(path.c_str()));
    OdDgDatabasePtr back = schematest::readDrawing(*services, path);
    std::remove(path.c_str());
    return back;
  }
};

// Unchanged, every real schema saves its record as read; renaming a class
// and adding a property regenerates a document with the same counts plus
// the edit, and a saved and reloaded drawing reads the edit back.
TEST_F(ECSchemaElementModel, RealSchemasEditedRegenerateUnchangedStayAsRead)
{
  const std::vector<std::string> files = schematest::schemaDrawings();
  if (files.empty())
    GTEST_SKIP() << "the drawings are absent";
  int seen = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr file = schematest::readDrawing(*services, path);
    for (const OdDgElementId& id : schematest::elementsOfKind<OdDgECSchema>(*file))
    {
      ++seen;
      OdDgECSchemaPtr s = OdDgECSchema::cast(id.openObject(kDgForWrite).get());
      const OdDgByteArray record = s->recordBytes();
      const OdString before = s->getXmlText();
      ASSERT_GT(s->getClassCount(), 0u);
      EXPECT_EQ(s->getName(), s->getStoredName());
      EXPECT_FALSE(s->isModelModified());
      s->prepareForSave();
      EXPECT_EQ(s->recordBytes(), record);
      EXPECT_FALSE(s->isDocumentModified());
    }
  }
  EXPECT_EQ(seen, 15);

  // One schema edited, saved and read again.
  std::string chosen;
  for (const std::string& f : files)
    if (f.find("/AddURLLink_Test.dgn") != std::string::npos)
      chosen = f;
  ASSERT_FALSE(chosen.empty());
  OdDgDatabasePtr file = services->createDatabase();
  file->readFile(OdString(chosen.c_str()));
  OdUInt64 handle = 0;
  unsigned classes = 0;
  int properties = 0, references = 0;
  OdString oldName;
  for (const OdDgElementId& id : schematest::elementsOfKind<OdDgECSchema>(*file))
  {
    OdDgECSchemaPtr s = OdDgECSchema::cast(id.openObject(kDgForWrite).get());
    if (s->getName() != OdString(L"EditorCustomAttributes"))
      continue;
    handle = id.getHandle();
    const OdString before = s->getXmlText();
    classes = s->getClassCount();
    properties = count(before, L"<ECProperty ");
    references = count(before, L"<ECSchemaReference ");
    OdDgECClassPtr c = s->getClassAt(0);
    oldName = c->getName();
    c->setName(L"RenamedByTest");
    ASSERT_TRUE(c->addProperty(stringProperty(L"AddedByTest")));
    EXPECT_TRUE(s->isModelModified());
    s->prepareForSave();
    const OdString after = s->getXmlText();
    EXPECT_EQ(count(after, L"<ECClass "), count(before, L"<ECClass "));
    EXPECT_EQ(count(after, L"<ECProperty "), properties + 1);
    EXPECT_EQ(count(after, L"<ECSchemaReference "), references);
    EXPECT_GE(after.find(L"typeName=\"RenamedByTest\""), 0);
    EXPECT_FALSE(s->isModelModified());
  }
  ASSERT_NE(handle, 0u);
  OdDgDatabasePtr back = savedAndReadBack(*file, "ec_schema_element_model.dgn");
  OdDgECSchemaPtr again = OdDgECSchema::cast(back->getElementId(handle).openObject().get());
  ASSERT_FALSE(again.isNull());
  EXPECT_EQ(again->getClassCount(), classes);
  EXPECT_TRUE(again->findClass(oldName).isNull());
  OdDgECClassPtr renamed = again->findClass(L"RenamedByTest");
  ASSERT_FALSE(renamed.isNull());
  bool added = false;
  for (OdUInt32 i = 0; i < renamed->getPropertyCount(); ++i)
    added = added || renamed->getPropertyAt(i)->getName() == OdString(L"AddedByTest");
  EXPECT_TRUE(added);
}

// Edits through a class taken from a schema open the schema for write: on a
// schema opened for read they fail and change nothing.
TEST_F(ECSchemaElementModel, EditsThroughAClassNeedTheSchemaOpenForWrite)
{
  OdDgECSchemaPtr s = schematest::looseSchema(*db, L"Pumps");
  s->setNamespacePrefix(L"pmp");
  OdDgECClassPtr made = schematest::namedClass(L"Pump");
  ASSERT_TRUE(s->addClass(made));
  EXPECT_FALSE(s->addClass(made)) << "a second class of one name";
  const OdDgElementId id = s->elementId();
  s.release();

  OdDgECSchemaPtr read = OdDgECSchema::cast(id.openObject().get());
  read->setOpenMode(kDgForRead);
  OdDgECClassPtr held = read->findClass(L"Pump");
  ASSERT_FALSE(held.isNull());
  EXPECT_EQ(narrow(held->getSchemaReference().getSchemaName()), "Pumps");
  EXPECT_EQ(dbtest::codeOf([&] { held->setDescription(L"no"); }), eNotOpenForWrite);
  EXPECT_EQ(dbtest::codeOf([&] { held->addProperty(stringProperty(L"Flow")); }), eNotOpenForWrite);
  EXPECT_EQ(dbtest::codeOf([&] { read->setDescription(L"no"); }), eNotOpenForWrite);
  EXPECT_EQ(held->getPropertyCount(), 0u);
  EXPECT_NE(narrow(read->getDescription()), "no");
  held.release();
  read.release();

  OdDgECSchemaPtr write = OdDgECSchema::cast(id.openObject(kDgForWrite).get());
  write->setOpenMode(kDgForWrite);
  OdDgECClassPtr c = write->findClass(L"Pump");
  ASSERT_FALSE(c.isNull());
  EXPECT_TRUE(c->addProperty(stringProperty(L"Flow")));
  EXPECT_TRUE(write->isModelModified());
  ASSERT_EQ(write->updateDocument(), eOk);
  const OdString text = write->getXmlText();
  EXPECT_GE(text.find(L"schemaName=\"Pumps\""), 0);
  EXPECT_GE(text.find(L"propertyName=\"Flow\""), 0);
  // Removed, the class leaves the schema.
  EXPECT_TRUE(write->removeClass(L"Pump"));
  EXPECT_TRUE(c->getSchemaReference().isEmpty());
  EXPECT_EQ(write->getClassCount(), 0u);
}

// The save itself writes a changed model: a schema made and edited through
// the element alone reads back from the saved file with its class, its
// property and its names.
TEST_F(ECSchemaElementModel, TheSaveWritesAChangedModel)
{
  OdDgECSchemaPtr s = schematest::looseSchema(*db, L"Pump Data");
  s->setNamespacePrefix(L"pd");
  s->setVersion(L"02.01");
  s->setDescription(L"made by a test");
  OdDgECClassPtr made = schematest::namedClass(L"Pump");
  ASSERT_TRUE(made->addProperty(stringProperty(L"Maker")));
  ASSERT_TRUE(s->addClass(made));
  EXPECT_EQ(narrow(s->getName()), "Pump__x0020__Data");
  const OdUInt64 handle = s->elementId().getHandle();
  s.release();
  OdDgDatabasePtr back = savedAndReadBack(*db, "ec_schema_element_save.dgn");
  OdDgECSchemaPtr again = OdDgECSchema::cast(back->getElementId(handle).openObject().get());
  ASSERT_FALSE(again.isNull());
  EXPECT_EQ(narrow(again->getName()), "Pump__x0020__Data");
  EXPECT_EQ(narrow(again->getStoredName()), "Pump__x0020__Data");
  EXPECT_EQ(narrow(again->getNamespacePrefix()), "pd");
  EXPECT_EQ(narrow(again->getVersion()), "02.01");
  EXPECT_EQ(narrow(again->getDescription()), "made by a test");
  ASSERT_EQ(again->getClassCount(), 1u);
  OdDgECClassPtr c = again->findClass(L"Pump");
  ASSERT_FALSE(c.isNull());
  ASSERT_EQ(c->getPropertyCount(), 1u);
  EXPECT_EQ(narrow(c->getPropertyAt(0)->getName()), "Maker");
  EXPECT_EQ(narrow(c->getSchemaReference().getSchemaName()), "Pump__x0020__Data");
}

// A schema whose document did not read is kept as it came: its empty model
// takes no change and the save writes its record as it was, never a
// document made from nothing.
TEST_F(ECSchemaElementModel, AnUnreadSchemaIsNeverRegeneratedEmpty)
{
  OdDgECSchemaPtr s = OdDgECSchema::createObject();
  db->addElement(s.get(), 0);
  // A record of a file whose document has a foreign root: it does not read.
  OdDgSchemaRecordWriter::store(*s, 0, kOdDgSchemaRecordWord2,
                                odDgWriteSchemaDocument(L"<xfmModelData><Kept/></xfmModelData>", nullptr));
  ASSERT_TRUE(s->isXmlNotParsed());
  const OdDgByteArray record = s->recordBytes();
  EXPECT_EQ(s->getClassCount(), 0u);
  EXPECT_EQ(dbtest::codeOf([&] { s->setDescription(L"x"); }), eNotApplicable);
  EXPECT_EQ(dbtest::codeOf([&] { s->addClass(odDgCreateECClass(false)); }), eNotApplicable);
  EXPECT_FALSE(s->isModelModified());
  s->prepareForSave();
  EXPECT_EQ(s->recordBytes(), record);
}

// Renames of the schema, of a class it holds and of a property of that
// class reach the database's live instances of the class; the schema finds
// the class under its new name at once.
TEST_F(ECSchemaElementModel, RenamesReachTheLiveInstances)
{
  OdDgECSchemaPtr s = schematest::looseSchema(*db, L"S");
  OdDgECClassPtr made = schematest::namedClass(L"A");
  ASSERT_TRUE(made->addProperty(stringProperty(L"x")));
  ASSERT_TRUE(s->addClass(made));
  OdDgECClassInstance live(L"S", L"01.00", L"A");
  live.setPropertyValue(OdDgECPropertyInstance(L"x", true));
  schematest::registerLive(*db, live);

  s->setName(L"T");
  EXPECT_EQ(narrow(live.getSchemaName()), "T");
  OdDgECClassPtr c = s->findClass(L"A");
  ASSERT_FALSE(c.isNull());
  EXPECT_EQ(narrow(c->getSchemaReference().getSchemaName()), "T");
  c->setName(L"A2");
  EXPECT_EQ(narrow(live.getClassName()), "A2");
  EXPECT_EQ(s->findClass(L"A2").get(), c.get());
  EXPECT_TRUE(s->findClass(L"A").isNull());
  c->getPropertyAt(0)->setName(L"x2");
  EXPECT_EQ(narrow(live.getPropertyValue(L"x2").getName()), "x2");
  EXPECT_TRUE(live.getPropertyValue(L"x").getName().isEmpty());
  db->unregisterECInstance(&live);
}

// The same renames reach an instance an element holds in a file read back:
// the element is written again with its instance under the new names.
TEST_F(ECSchemaElementModel, RenamesReachTheInstancesElementsHoldInTheFile)
{
  OdDgECSchemaPtr s = tabledSchema(*db, L"S");
  OdDgECClassPtr made = schematest::namedClass(L"A");
  ASSERT_TRUE(made->addProperty(stringProperty(L"x")));
  ASSERT_TRUE(s->addClass(made));
  OdSmartPtr<OdDgLine3d> line = schematest::lineInDefaultModel(*db);
  OdDgECClassInstancePtr held = odDgCreateECClassInstance(L"S", L"01.00", L"A", db.get());
  OdDgECPropertyInstance x(L"x");
  x.setString(L"kept");
  held->setPropertyValue(x);
  line->itemTypes().addNewItemTypeInstance(held);
  const OdUInt64 schemaHandle = s->elementId().getHandle(), lineHandle = line->elementId().getHandle();
  held.reset();
  line.release();
  s.release();
  const std::string first = ::testing::TempDir() + "/schema_renames_first.dgn";
  db->writeFile(OdString(first.c_str()));

  struct Case
  {
    const char* what;
    std::function<void(OdDgECSchema&)> rename;
    const char* schema;
    const char* cls;
    const char* property;
  };
  const Case cases[] = {
    {"the schema", [](OdDgECSchema& e) { e.setName(L"T"); }, "T", "A", "x"},
    {"a class", [](OdDgECSchema& e) { e.findClass(L"A")->setName(L"A2"); }, "S", "A2", "x"},
    {"a property", [](OdDgECSchema& e) { e.findClass(L"A")->getPropertyAt(0)->setName(L"x2"); }, "S", "A", "x2"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgDatabasePtr file = services->createDatabase();
    file->readFile(OdString(first.c_str()));
    OdDgElementPtr holder;
    ASSERT_NO_FATAL_FAILURE(openHolder(*file, lineHandle, holder));
    ASSERT_FALSE(holder->isModified());
    const OdDgOpenMode mode = holder->openMode();
    OdDgECSchemaPtr schema = OdDgECSchema::cast(file->getElementId(schemaHandle).openObject().get());
    ASSERT_FALSE(schema.isNull());
    c.rename(*schema);
    // The instance changed with its element: the element took the change
    // (its write check ran) and is left open as it was.
    EXPECT_TRUE(holder->isModified());
    EXPECT_EQ(holder->openMode(), mode);
    schema.release();
    holder.release();
    OdDgDatabasePtr back = savedAndReadBack(*file, "schema_renames_second.dgn");
    OdDgElementPtr again;
    ASSERT_NO_FATAL_FAILURE(openHolder(*back, lineHandle, again));
    OdDgECClassInstancePtr i = again->itemTypes().getItemTypeInstanceAt(0);
    EXPECT_EQ(narrow(i->getSchemaName()), c.schema);
    EXPECT_EQ(narrow(i->getClassName()), c.cls);
    EXPECT_EQ(narrow(i->getPropertyValue(OdString(c.property)).getString()), "kept");
  }
  std::remove(first.c_str());
}

// A property of the schema that changes its type brings the value an
// element's instance holds under its name along: a text that reads as the
// new type keeps its meaning, one that does not becomes the type's zero, and
// the element takes the change (opened for write, modified, left open as it
// was) and keeps it through a save. The instance's other value, and an
// element holding another class's property of the same name, are left as
// they were.
TEST_F(ECSchemaElementModel, ATypeChangeConvertsTheValuesElementsHold)
{
  struct Case
  {
    const char* held;
    OdDgECPropertyType type;
    OdDgECPropertyInstance::ValueType valueType;
    std::function<double(const OdDgECPropertyInstance&)> read;
    double expected;
  };
  const auto asInt = [](const OdDgECPropertyInstance& v) { return double(v.getInt32()); };
  const auto asDouble = [](const OdDgECPropertyInstance& v) { return v.getDouble(); };
  const Case cases[] = {
    {"12", kECTypeInt, OdDgECPropertyInstance::kInt32, asInt, 12},
    {"-7", kECTypeInt, OdDgECPropertyInstance::kInt32, asInt, -7},
    {"abc", kECTypeInt, OdDgECPropertyInstance::kInt32, asInt, 0},
    {"2.5", kECTypeDouble, OdDgECPropertyInstance::kDouble, asDouble, 2.5},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.held);
    OdDgDatabasePtr file = services->createDatabase();
    file->initialize();
    OdDgECSchemaPtr s = tabledSchema(*file, L"S");
    OdDgECClassPtr made = schematest::namedClass(L"A");
    ASSERT_TRUE(made->addProperty(stringProperty(L"x")));
    ASSERT_TRUE(made->addProperty(stringProperty(L"y")));
    ASSERT_TRUE(s->addClass(made));
    OdDgECClassPtr other = schematest::namedClass(L"B");
    ASSERT_TRUE(other->addProperty(stringProperty(L"x")));
    ASSERT_TRUE(s->addClass(other));
    OdSmartPtr<OdDgLine3d> line = schematest::lineInDefaultModel(*file);
    OdSmartPtr<OdDgLine3d> bystander = schematest::lineInDefaultModel(*file, OdGePoint3d(0, 10, 0));
    OdDgECClassInstancePtr ofOther = odDgCreateECClassInstance(L"S", L"01.00", L"B", file.get());
    OdDgECPropertyInstance otherX(L"x");
    otherX.setString(L"12");
    ofOther->setPropertyValue(otherX);
    bystander->itemTypes().addNewItemTypeInstance(ofOther);
    const OdUInt64 bystanderHandle = bystander->elementId().getHandle();
    ofOther.reset();
    bystander.release();
    OdDgECClassInstancePtr held = odDgCreateECClassInstance(L"S", L"01.00", L"A", file.get());
    OdDgECPropertyInstance x(L"x"), y(L"y");
    x.setString(OdString(c.held));
    y.setString(L"12");
    held->setPropertyValue(x);
    held->setPropertyValue(y);
    line->itemTypes().addNewItemTypeInstance(held);
    const OdUInt64 schemaHandle = s->elementId().getHandle(), lineHandle = line->elementId().getHandle();
    held.reset();
    line.release();
    s.release();
    OdDgDatabasePtr read = savedAndReadBack(*file, "schema_type_first.dgn");
    file.release();
    OdDgElementPtr holder;
    ASSERT_NO_FATAL_FAILURE(openHolder(*read, lineHandle, holder));
    ASSERT_FALSE(holder->isModified());
    const OdDgOpenMode mode = holder->openMode();
    OdDgElementPtr untouched;
    ASSERT_NO_FATAL_FAILURE(openHolder(*read, bystanderHandle, untouched));
    OdDgECSchemaPtr schema = OdDgECSchema::cast(read->getElementId(schemaHandle).openObject().get());
    ASSERT_FALSE(schema.isNull());
    schema->findClass(L"A")->getProperty(L"x")->setType(c.type, OdDgECClassReference());
    EXPECT_TRUE(holder->isModified());
    EXPECT_EQ(holder->openMode(), mode);
    EXPECT_FALSE(untouched->isModified());
    {
      const OdDgECPropertyInstance v = untouched->itemTypes().getItemTypeInstanceAt(0)->getPropertyValue(L"x");
      EXPECT_EQ(v.getType(), OdDgECPropertyInstance::kString);
      EXPECT_EQ(narrow(v.getString()), "12");
    }
    untouched.release();
    {
      OdDgECClassInstancePtr now = holder->itemTypes().getItemTypeInstanceAt(0);
      const OdDgECPropertyInstance v = now->getPropertyValue(L"x");
      EXPECT_EQ(v.getType(), c.valueType);
      EXPECT_EQ(c.read(v), c.expected);
      EXPECT_EQ(narrow(now->getPropertyValue(L"y").getString()), "12");
    }
    schema.release();
    holder.release();
    OdDgDatabasePtr back = savedAndReadBack(*read, "schema_type_second.dgn");
    OdDgElementPtr again;
    ASSERT_NO_FATAL_FAILURE(openHolder(*back, lineHandle, again));
    const OdDgECPropertyInstance v = again->itemTypes().getItemTypeInstanceAt(0)->getPropertyValue(L"x");
    EXPECT_EQ(v.getType(), c.valueType);
    EXPECT_EQ(c.read(v), c.expected);
  }
}

// The table holding a schema finds it by each new name, and not by the old
// one; renamed onto the name of an earlier member, the schema takes the name
// over, as a library or tag set does.
TEST_F(ECSchemaElementModel, TheTableFindsARenamedSchemaByItsNewName)
{
  OdDgTagDefinitionSetTablePtr table = db->getTagDefinitionSetTable();
  OdDgECSchemaPtr earlier = tabledSchema(*db, L"Earlier");
  OdDgECSchemaPtr s = tabledSchema(*db, L"First");
  ASSERT_EQ(table->getAt(L"First"), s->elementId());
  struct Case
  {
    const wchar_t* given;
    const wchar_t* stored;
    OdDgElementId formerHolder; // of the new name, before the rename
  };
  const Case cases[] = {
    {L"Second", L"Second", OdDgElementId()},
    {L"Third Schema", L"Third__x0020__Schema", OdDgElementId()},
    {L"Earlier", L"Earlier", earlier->elementId()},
  };
  OdString old = L"First";
  for (const Case& c : cases)
  {
    SCOPED_TRACE(narrow(c.given));
    EXPECT_EQ(table->getAt(c.stored), c.formerHolder);
    s->setName(c.given);
    EXPECT_EQ(narrow(s->getStoredName()), narrow(c.stored));
    EXPECT_EQ(table->getAt(c.stored), s->elementId());
    EXPECT_TRUE(table->getAt(old).isNull());
    old = c.stored;
  }
}

// References go in once each, are read back by position (the empty
// reference past the end), leave by position and are written to the
// document.
TEST_F(ECSchemaElementModel, ReferencesAddFindAndRemove)
{
  OdDgECSchemaPtr s = OdDgECSchema::createObject();
  db->addElement(s.get(), 0);
  s->setName(L"Refs");
  s->addReferencedSchema(OdDgECSchemaReference(L"Units_Schema", L"01.00", L"units"));
  s->addReferencedSchema(OdDgECSchemaReference(L"EditorCustomAttributes", L"01.03", L"beca"));
  s->addReferencedSchema(OdDgECSchemaReference(L"Units_Schema", L"01.00", L"units"));
  ASSERT_EQ(s->getReferencedSchemaCount(), 2u);
  EXPECT_EQ(narrow(s->getReferencedSchemaAt(1).getSchemaName()), "EditorCustomAttributes");
  EXPECT_TRUE(s->getReferencedSchemaAt(2).isEmpty());
  ASSERT_EQ(s->updateDocument(), eOk);
  EXPECT_EQ(count(s->getXmlText(), L"<ECSchemaReference "), 2);
  s->removeReferencedSchemaAt(0);
  ASSERT_EQ(s->getReferencedSchemaCount(), 1u);
  EXPECT_EQ(narrow(s->getReferencedSchemaAt(0).getPrefix()), "beca");
  ASSERT_EQ(s->updateDocument(), eOk);
  const OdString text = s->getXmlText();
  EXPECT_EQ(count(text, L"<ECSchemaReference "), 1);
  EXPECT_LT(text.find(L"Units_Schema"), 0);
}

namespace
{
OdDgECClassReference classOf(const wchar_t* cls, const wchar_t* schema, const wchar_t* prefix)
{
  OdDgECClassReference r;
  r.setFromSchema(cls, OdDgECSchemaReference(schema, L"01.00", prefix));
  return r;
}
} // namespace

// A class of a referred schema renamed: the schema's classes naming it
// follow, and the answer is the number of its classes; for a class of a
// schema it does not refer to nothing changes, and the answer is the same.
TEST_F(ECSchemaElementModel, ClassRenamesAnswerTheClassCount)
{
  OdDgECSchemaPtr s = OdDgECSchema::createObject();
  db->addElement(s.get(), 0);
  s->setName(L"Own");
  s->setNamespacePrefix(L"own");
  s->addReferencedSchema(OdDgECSchemaReference(L"Other", L"01.00", L"oth"));
  OdDgECClassPtr a = namedClass(L"A");
  ASSERT_TRUE(a->addBaseClass(classOf(L"Base", L"Other", L"oth")));
  ASSERT_TRUE(s->addClass(a));
  ASSERT_TRUE(s->addClass(namedClass(L"B")));
  ASSERT_TRUE(s->addClass(namedClass(L"C")));
  ASSERT_EQ(s->updateDocument(), eOk);
  EXPECT_EQ(s->renameClassReferences(classOf(L"Base", L"Elsewhere", L"el"), classOf(L"Root", L"Elsewhere", L"el")),
            3u);
  EXPECT_FALSE(s->isModelModified());
  EXPECT_EQ(s->renameClassReferences(classOf(L"Base", L"Other", L"oth"), classOf(L"Root", L"Other", L"oth")), 3u);
  EXPECT_TRUE(s->isModelModified());
  OdDgECClassPtr held = s->findClass(L"A");
  ASSERT_FALSE(held.isNull());
  ASSERT_EQ(held->getBaseClassCount(), 1u);
  EXPECT_EQ(narrow(held->getBaseClassAt(0).getClassName()), "Root");
}

// Adding or replacing a class: a class of a new name is added, one of a
// held name takes the held one's place in its position; either way the
// schema holds it as its own (its reference, a fresh id) and is marked. A
// null class changes nothing.
TEST_F(ECSchemaElementModel, AddOrReplaceClassAddsNewNamesAndReplacesHeldOnes)
{
  OdDgECSchemaPtr s = schematest::looseSchema(*db, L"Own");
  ASSERT_TRUE(s->addClass(namedClass(L"A")));
  ASSERT_TRUE(s->addClass(namedClass(L"B")));
  ASSERT_EQ(s->updateDocument(), eOk);
  ASSERT_FALSE(s->isModelModified());

  EXPECT_FALSE(s->addOrReplaceClass(OdDgECClassPtr()));
  EXPECT_FALSE(s->isModelModified());

  OdDgECClassPtr replacement = namedClass(L"A");
  replacement->addProperty(schematest::stringProperty(L"Tag"));
  ASSERT_TRUE(s->addOrReplaceClass(replacement));
  EXPECT_TRUE(s->isModelModified());
  ASSERT_EQ(s->getClassCount(), 2u);
  EXPECT_EQ(narrow(s->getClassAt(0)->getName()), "A");
  EXPECT_FALSE(s->getClassAt(0)->getProperty(L"Tag").isNull());
  EXPECT_EQ(narrow(s->getClassAt(0)->getSchemaReference().getSchemaName()), "Own");

  ASSERT_TRUE(s->addOrReplaceClass(namedClass(L"C")));
  ASSERT_EQ(s->getClassCount(), 3u);
  const OdDgECClassPtr added = s->findClass(L"C");
  ASSERT_FALSE(added.isNull());
  EXPECT_EQ(narrow(added->getSchemaReference().getSchemaName()), "Own");
  EXPECT_NE(added->getId(), 0u);
}

// Binding the schema's items to its element's database: every class and
// custom attribute takes it, and nothing is marked changed.
TEST_F(ECSchemaElementModel, SetDatabaseBindsTheClassesAndCustomAttributes)
{
  OdDgECSchemaPtr s = schematest::looseSchema(*db, L"Own");
  ASSERT_TRUE(s->addClass(namedClass(L"A")));
  ASSERT_TRUE(s->addCustomAttribute(std::make_shared<OdDgECCustomClassInstance>(L"Other", L"01.00", L"Note")));
  ASSERT_EQ(s->updateDocument(), eOk);
  s->findClass(L"A")->setDatabase(nullptr);
  s->getCustomAttributeAt(0)->setDatabase(nullptr);
  s->setDatabase();
  EXPECT_EQ(s->findClass(L"A")->getDatabase(), db.get());
  EXPECT_EQ(s->getCustomAttributeAt(0)->getDatabase(), db.get());
  EXPECT_FALSE(s->isModelModified());
}

// A schema this one refers to gone: the reference leaves, and so does what
// the schema takes from it (its custom attributes of that schema; in each
// class base classes, struct properties typed by it, custom attributes);
// what names other schemas stays. The answer is the class count; for the
// schema itself or one nothing names, nothing changes or is marked.
TEST_F(ECSchemaElementModel, AGoneSchemaTakesWhatNamesItAlong)
{
  OdDgECSchemaPtr s = schematest::looseSchema(*db, L"Own");
  s->addReferencedSchema(OdDgECSchemaReference(L"Plant", L"01.00", L"pl"));
  s->addReferencedSchema(OdDgECSchemaReference(L"Other", L"01.00", L"oth"));
  ASSERT_TRUE(s->addCustomAttribute(std::make_shared<OdDgECCustomClassInstance>(L"Plant", L"01.00", L"Mark")));
  ASSERT_TRUE(s->addCustomAttribute(std::make_shared<OdDgECCustomClassInstance>(L"Other", L"01.00", L"Note")));
  OdDgECClassPtr a = namedClass(L"A");
  ASSERT_TRUE(a->addBaseClass(classOf(L"Valve", L"Plant", L"pl")));
  ASSERT_TRUE(a->addBaseClass(classOf(L"Base", L"Other", L"oth")));
  OdDgECPropertyPtr seat = odDgCreateECProperty(true, false);
  seat->setName(L"Seat");
  seat->setType(kECTypeStruct, classOf(L"Joint", L"Plant", L"pl"));
  ASSERT_TRUE(a->addProperty(seat));
  ASSERT_TRUE(a->addProperty(schematest::stringProperty(L"Tag")));
  ASSERT_TRUE(a->addCustomAttribute(std::make_shared<OdDgECCustomClassInstance>(L"Plant", L"01.00", L"Mark")));
  ASSERT_TRUE(s->addClass(a));
  ASSERT_TRUE(s->addClass(namedClass(L"B")));
  ASSERT_EQ(s->updateDocument(), eOk);
  ASSERT_FALSE(s->isModelModified());

  // Not named: nothing changes, nothing is marked.
  for (const wchar_t* name : {L"Own", L"Elsewhere", L""})
  {
    SCOPED_TRACE(narrow(name));
    EXPECT_EQ(s->removeSchemaReferences(OdDgECSchemaReference(name, L"01.00", L"x")), 2u);
    EXPECT_FALSE(s->isModelModified());
    EXPECT_EQ(s->getReferencedSchemaCount(), 2u);
  }

  EXPECT_EQ(s->removeReferencesToSchema(OdDgECSchemaReference(L"Plant", L"01.00", L"pl")), 2u);
  EXPECT_TRUE(s->isModelModified());
  ASSERT_EQ(s->getReferencedSchemaCount(), 1u);
  EXPECT_EQ(narrow(s->getReferencedSchemaAt(0).getSchemaName()), "Other");
  ASSERT_EQ(s->getCustomAttributeCount(), 1u);
  EXPECT_EQ(narrow(s->getCustomAttributeAt(0)->getSchemaName()), "Other");
  const OdDgECClassPtr held = s->findClass(L"A");
  ASSERT_FALSE(held.isNull());
  ASSERT_EQ(held->getBaseClassCount(), 1u);
  EXPECT_EQ(narrow(held->getBaseClassAt(0).getSchemaName()), "Other");
  EXPECT_TRUE(held->getProperty(L"Seat").isNull());
  EXPECT_FALSE(held->getProperty(L"Tag").isNull());
  EXPECT_EQ(held->getCustomAttributeCount(), 0u);
  // The document no longer names the gone schema.
  ASSERT_EQ(s->updateDocument(), eOk);
  EXPECT_LT(s->getXmlText().find(L"Plant"), 0);
}

// A reference the schema's content still names is neither replaced by
// another schema nor removed; the schema never refers to itself; a bulk add
// takes each schema once.
TEST_F(ECSchemaElementModel, ReferencesTheContentNeedsStay)
{
  OdDgECSchemaPtr s = OdDgECSchema::createObject();
  db->addElement(s.get(), 0);
  s->setName(L"Own");
  s->setNamespacePrefix(L"own");
  s->addReferencedSchema(OdDgECSchemaReference(L"Units_Schema", L"01.00", L"units"));
  s->addReferencedSchema(OdDgECSchemaReference(L"Other", L"01.00", L"oth"));
  s->addReferencedSchema(OdDgECSchemaReference(L"Spare", L"01.00", L"sp"));
  ASSERT_TRUE(
      s->addCustomAttribute(std::make_shared<OdDgECCustomClassInstance>(L"Units_Schema", L"01.00", L"Quantity")));
  OdDgECClassPtr a = namedClass(L"A");
  ASSERT_TRUE(a->addBaseClass(classOf(L"Base", L"Other", L"oth")));
  ASSERT_TRUE(s->addClass(a));

  struct Case
  {
    unsigned index;
    const wchar_t* schema;
    const wchar_t* version;
    bool replaced;
  };
  const Case cases[] = {
    {0, L"Fresh", L"01.00", false},        // a custom attribute names Units_Schema
    {1, L"Fresh", L"01.00", false},        // a base class names Other
    {0, L"Units_Schema", L"02.00", true},  // the same schema under a new version
    {2, L"Own", L"01.00", false},          // the schema itself
    {2, L"Fresh", L"01.00", true},         // nothing names Spare
    {9, L"Later", L"01.00", false},        // past the count
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(narrow(c.schema) + " at " + std::to_string(c.index));
    const OdDgECSchemaReference before = s->getReferencedSchemaAt(c.index);
    const OdDgECSchemaReference wanted(c.schema, c.version, L"x");
    EXPECT_EQ(s->setReferencedSchemaAt(c.index, wanted), c.replaced);
    const OdDgECSchemaReference now = s->getReferencedSchemaAt(c.index);
    EXPECT_EQ(narrow(now.getSchemaName()), narrow((c.replaced ? wanted : before).getSchemaName()));
    EXPECT_EQ(narrow(now.getVersion()), narrow((c.replaced ? wanted : before).getVersion()));
  }
  EXPECT_EQ(s->getReferencedSchemaCount(), 3u);
  // Refused removals leave the schema unmarked, as refused replacements do.
  ASSERT_EQ(s->updateDocument(), eOk);
  ASSERT_FALSE(s->isModelModified());
  EXPECT_FALSE(s->removeReferencedSchemaAt(0)) << "still named by a custom attribute";
  EXPECT_FALSE(s->removeReferencedSchemaAt(1)) << "still named by a base class";
  EXPECT_FALSE(s->removeReferencedSchemaAt(9)) << "past the count";
  EXPECT_FALSE(s->isModelModified());
  EXPECT_FALSE(s->setReferencedSchemaAt(0, OdDgECSchemaReference(L"Fresh", L"01.00", L"x")));
  EXPECT_FALSE(s->isModelModified());
  EXPECT_TRUE(s->removeReferencedSchemaAt(2));
  EXPECT_TRUE(s->isModelModified());
  EXPECT_FALSE(s->removeReferencedSchemaAt(2));
  EXPECT_EQ(s->getReferencedSchemaCount(), 2u);

  OdDgECSchemaReferenceArray more;
  more.append(OdDgECSchemaReference(L"Own", L"01.00", L"own"), true);
  more.append(OdDgECSchemaReference(L"Other", L"01.00", L"oth"), true);
  more.append(OdDgECSchemaReference(L"First", L"01.00", L"f"), true);
  more.append(OdDgECSchemaReference(L"Second", L"01.00", L"s"), true);
  s->addReferencedSchemas(more);
  ASSERT_EQ(s->getReferencedSchemaCount(), 4u);
  EXPECT_EQ(narrow(s->getReferencedSchemaAt(2).getSchemaName()), "First");
  EXPECT_EQ(narrow(s->getReferencedSchemaAt(3).getSchemaName()), "Second");
  ASSERT_EQ(s->updateDocument(), eOk);
  EXPECT_EQ(count(s->getXmlText(), L"<ECSchemaReference "), 4);
  EXPECT_LT(s->getXmlText().find(L"Spare"), 0);
}

// Every way in refuses a reference to the schema itself and leaves the
// schema unmarked; the document written never lists the schema, even one
// read with such a reference or a schema renamed to a name it refers to.
TEST_F(ECSchemaElementModel, NoWayInTakesTheSchemaItself)
{
  const OdDgECSchemaReference self(L"Own", L"02.00", L"x");
  struct Case
  {
    const char* what;
    std::function<void(OdDgECSchema&)> add;
    bool marked;  // a bulk add marks the schema whatever it takes
  };
  const Case cases[] = {
    {"add", [&](OdDgECSchema& s) { s.addReferencedSchema(self); }, false},
    {"add flagged", [&](OdDgECSchema& s) { s.addReferencedSchema(self, true); }, false},
    {"add if absent", [&](OdDgECSchema& s) { s.addReferencedSchemaIfAbsent(self); }, false},
    {"add several",
     [&](OdDgECSchema& s) {
       OdDgECSchemaReferenceArray list;
       list.append(self, false);
       s.addReferencedSchemas(list);
     },
     true},
    {"replace", [&](OdDgECSchema& s) { EXPECT_FALSE(s.setReferencedSchemaAt(0, self)); }, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgECSchemaPtr s = OdDgECSchema::createObject();
    db->addElement(s.get(), 0);
    s->setName(L"Own");
    s->addReferencedSchema(OdDgECSchemaReference(L"Units_Schema", L"01.00", L"units"));
    ASSERT_EQ(s->updateDocument(), eOk);
    ASSERT_FALSE(s->isModelModified());
    c.add(*s);
    EXPECT_EQ(s->getReferencedSchemaCount(), 1u);
    EXPECT_EQ(narrow(s->getReferencedSchemaAt(0).getSchemaName()), "Units_Schema");
    EXPECT_EQ(s->isModelModified(), c.marked);
  }

  // A schema absent before goes in once, with its flag set.
  OdDgECSchemaPtr s = OdDgECSchema::createObject();
  db->addElement(s.get(), 0);
  s->setName(L"Own");
  for (int i = 0; i < 2; ++i)
    s->addReferencedSchemaIfAbsent(OdDgECSchemaReference(L"Units_Schema", L"01.00", L"units"));
  EXPECT_EQ(s->getReferencedSchemaCount(), 1u);

  // A document listing the schema itself, and a rename onto a referenced
  // schema's name: neither writes a reference to the schema.
  s->addReferencedSchema(OdDgECSchemaReference(L"Later", L"01.00", L"lt"));
  s->setName(L"Later");
  ASSERT_EQ(s->updateDocument(), eOk);
  OdString text = s->getXmlText();
  EXPECT_EQ(count(text, L"<ECSchemaReference "), 1) << narrow(text);
  EXPECT_LT(text.find(L"name=\"Later\""), 0);
  const int at = text.find(L"<ECSchemaReference ");
  ASSERT_GE(at, 0);
  text = text.left(at) + L"<ECSchemaReference name=\"Later\" version=\"01.00\" prefix=\"lt\"/>" + text.mid(at);
  ASSERT_EQ(s->setXmlText(text), eOk);
  s->setDescription(L"edited");
  ASSERT_EQ(s->updateDocument(), eOk);
  EXPECT_EQ(count(s->getXmlText(), L"<ECSchemaReference "), 1) << narrow(s->getXmlText());
}

// Custom attributes are replaced by class or by position and removed by
// position; a generic one answers to the schema holding it, under the
// schema's current name and prefix.
TEST_F(ECSchemaElementModel, CustomAttributesByClassAndPosition)
{
  OdDgECSchemaPtr s = OdDgECSchema::createObject();
  db->addElement(s.get(), 0);
  s->setName(L"Own");
  s->setNamespacePrefix(L"own");
  ASSERT_TRUE(
      s->addCustomAttribute(std::make_shared<OdDgECCustomClassInstance>(L"Units_Schema", L"01.00", L"Quantity")));
  auto replacement = std::make_shared<OdDgECCustomClassInstance>(L"Units_Schema", L"01.00", L"Quantity");
  replacement->setPropertyValue(OdDgECPropertyInstance(L"Unit", OdString(L"METRE")));
  EXPECT_TRUE(s->addOrReplaceCustomAttribute(replacement));
  EXPECT_TRUE(s->addOrReplaceCustomAttribute(std::make_shared<OdDgECCustomClassInstance>(L"Other", L"01.00", L"Hint")));
  ASSERT_EQ(s->getCustomAttributeCount(), 2u);
  const OdDgECClassReference quantity = classOf(L"Quantity", L"Units_Schema", L"units");
  EXPECT_EQ(narrow(s->findCustomAttribute(quantity)->getPropertyValue(L"Unit").getName()), "Unit");

  auto generic = [&](unsigned index) {
    return dynamic_cast<OdDgECCustomClassInstance*>(s->getCustomAttributeAt(index).get());
  };
  struct Rename
  {
    void (OdDgECSchema::*set)(const OdString&);
    const wchar_t* to;
  };
  const Rename renames[] = {{&OdDgECSchema::setName, L"Renamed"},
                            {&OdDgECSchema::setNamespacePrefix, L"rn"},
                            {&OdDgECSchema::setVersion, L"03.02"}};
  for (const Rename& r : renames)
  {
    SCOPED_TRACE(narrow(r.to));
    ((*s).*(r.set))(r.to);
    for (unsigned i = 0; i < 2; ++i)
    {
      ASSERT_NE(generic(i), nullptr);
      const OdDgECSchemaReference held = generic(i)->getContainerSchemaReference();
      const OdDgECSchemaReference own = s->getSchemaReference();
      EXPECT_EQ(narrow(held.getSchemaName()), narrow(own.getSchemaName()));
      EXPECT_EQ(narrow(held.getPrefix()), narrow(own.getPrefix()));
      EXPECT_EQ(narrow(held.getVersion()), narrow(own.getVersion()));
    }
  }
  EXPECT_EQ(narrow(generic(0)->getContainerSchemaReference().getSchemaName()), "Renamed");

  auto third = std::make_shared<OdDgECCustomClassInstance>(L"Third", L"01.00", L"Mark");
  EXPECT_FALSE(s->setCustomAttributeAt(5, third)) << "past the count";
  EXPECT_FALSE(s->setCustomAttributeAt(0, std::make_shared<OdDgECCustomClassInstance>(L"Other", L"01.00", L"Hint")))
      << "a class held at another position";
  EXPECT_TRUE(s->setCustomAttributeAt(0, third));
  EXPECT_TRUE(s->findCustomAttribute(quantity) == nullptr);
  ASSERT_NE(generic(0), nullptr);
  EXPECT_EQ(narrow(generic(0)->getClassName()), "Mark");
  EXPECT_EQ(narrow(generic(0)->getContainerSchemaReference().getSchemaName()), "Renamed");
  EXPECT_TRUE(s->removeCustomAttributeAt(1));
  EXPECT_FALSE(s->removeCustomAttributeAt(1));
  EXPECT_EQ(s->getCustomAttributeCount(), 1u);
}

// A class the database holds instances of is not replaced unless forced;
// a class that takes another's place leaves nothing naming the old one.
TEST_F(ECSchemaElementModel, ClassesWithInstancesAreReplacedOnlyWhenForced)
{
  OdDgECSchemaPtr free = OdDgECSchema::createObject();
  free->setName(L"S");
  ASSERT_TRUE(free->addClass(namedClass(L"A")));
  EXPECT_TRUE(free->canRemoveClass(L"A")) << "outside a database";

  OdDgECSchemaPtr s = schematest::looseSchema(*db, L"S");
  ASSERT_TRUE(s->addClass(namedClass(L"A")));
  OdDgECClassPtr b = namedClass(L"B");
  ASSERT_TRUE(b->addBaseClass(classOf(L"A", L"S", L"")));
  ASSERT_TRUE(s->addClass(b));
  ASSERT_TRUE(s->addClass(namedClass(L"Spare")));
  OdDgECClassInstance live(L"S", L"01.00", L"A");
  schematest::registerLive(*db, live);

  struct Probe
  {
    const wchar_t* name;
    bool removable;
  };
  for (const Probe& p : {Probe{L"A", false}, Probe{L"B", true}, Probe{L"Absent", true}})
    EXPECT_EQ(s->canRemoveClass(p.name), p.removable) << narrow(p.name);
  struct At
  {
    unsigned index;
    bool removable;
  };
  for (const At& p : {At{0, false}, At{1, true}, At{9, true}})
    EXPECT_EQ(s->canRemoveClassAt(p.index), p.removable) << p.index;

  EXPECT_FALSE(s->setClassAt(0, namedClass(L"C")));
  EXPECT_EQ(narrow(s->getClassAt(0)->getName()), "A");
  EXPECT_FALSE(s->setClassAt(2, namedClass(L"B"))) << "a name held at another position";
  EXPECT_FALSE(s->setClassAt(7, namedClass(L"D"))) << "past the count";
  ASSERT_TRUE(s->setClassAt(0, namedClass(L"C"), true));
  ASSERT_EQ(s->getClassCount(), 3u);
  EXPECT_TRUE(s->findClass(L"A").isNull());
  OdDgECClassPtr c = s->findClass(L"C");
  ASSERT_FALSE(c.isNull());
  EXPECT_EQ(narrow(c->getSchemaReference().getSchemaName()), "S");
  EXPECT_EQ(b->getBaseClassCount(), 0u) << "the base class left with its class";
  EXPECT_TRUE(s->setClassAt(2, namedClass(L"Spare2")));
  db->unregisterECInstance(&live);
  EXPECT_TRUE(s->canRemoveClassAt(0));

  // Removed by name or by position, a class leaves no base class naming it.
  for (const bool byName : {true, false})
  {
    SCOPED_TRACE(byName ? "by name" : "by position");
    OdDgECClassPtr derived = namedClass(L"Derived");
    ASSERT_TRUE(derived->addBaseClass(classOf(L"Spare2", L"S", L"")));
    ASSERT_TRUE(s->addClass(derived));
    if (s->findClass(L"Spare2").isNull())
      ASSERT_TRUE(s->addClass(namedClass(L"Spare2")));
    OdDgECClassPtr held = s->findClass(L"Derived");
    ASSERT_EQ(held->getBaseClassCount(), 1u);
    unsigned at = 0;
    while (at < s->getClassCount() && s->getClassAt(at)->getName() != OdString(L"Spare2"))
      ++at;
    ASSERT_LT(at, s->getClassCount());
    EXPECT_TRUE(byName ? s->removeClass(L"Spare2") : s->removeClassAt(at));
    EXPECT_TRUE(s->findClass(L"Spare2").isNull());
    EXPECT_EQ(held->getBaseClassCount(), 0u);
    EXPECT_TRUE(s->removeClass(L"Derived"));
    EXPECT_FALSE(s->removeClass(L"Derived"));
  }
}

// The document a schema answers is the one its model writes as it stands:
// after an edit (of the schema or of a class it handed out) and while it
// has no document yet; unchanged, it is the stored one, and the record
// keeps that until the save writes the new one.
TEST_F(ECSchemaElementModel, TheDocumentAnsweredFollowsTheEdits)
{
  struct Case
  {
    const char* what;
    std::function<void(OdDgECSchema&)> edit;
    const wchar_t* found;  // in the document answered (null: it is the stored one)
  };
  const Case cases[] = {
    {"unchanged", [](OdDgECSchema&) {}, nullptr},
    {"description", [](OdDgECSchema& s) { s.setDescription(L"Described here"); }, L"Described here"},
    {"class added", [](OdDgECSchema& s) { ASSERT_TRUE(s.addClass(namedClass(L"Added"))); }, L"typeName=\"Added\""},
    {"class renamed", [](OdDgECSchema& s) { s.findClass(L"A")->setName(L"A2"); }, L"typeName=\"A2\""},
    {"version", [](OdDgECSchema& s) { s.setVersion(L"04.02"); }, L"version=\"04.02\""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgECSchemaPtr s = OdDgECSchema::createObject();
    db->addElement(s.get(), 0);
    s->setName(L"S");
    ASSERT_TRUE(s->addClass(namedClass(L"A")));
    // Before any document was written the model's is answered.
    EXPECT_GE(s->getXmlText().find(L"typeName=\"A\""), 0);
    EXPECT_FALSE(s->getXmlData().empty());
    ASSERT_EQ(s->updateDocument(), eOk);
    const OdString stored = s->getXmlText();
    const std::vector<OdUInt8> storedData = s->getXmlData();
    const OdDgByteArray record = s->recordBytes();
    c.edit(*s);
    const OdString answered = s->getXmlText();
    if (!c.found)
    {
      EXPECT_EQ(answered, stored);
      EXPECT_EQ(s->getXmlData(), storedData);
      continue;
    }
    EXPECT_GE(answered.find(c.found), 0) << narrow(answered);
    EXPECT_LT(stored.find(c.found), 0);
    EXPECT_NE(s->getXmlData(), storedData);
    EXPECT_EQ(s->recordBytes(), record) << "the record changes with the save only";
    // The packed form holds the same document the save writes.
    OdString unpacked;
    EXPECT_EQ(odDgReadSchemaDocument(s->getXmlData(), unpacked), OdDgSchemaRecordState::kRead);
    EXPECT_EQ(unpacked, answered);
    s->prepareForSave();
    EXPECT_EQ(s->getXmlText(), answered);
    EXPECT_FALSE(s->isModelModified());
  }
}

// The schema's own renames reach the instances of its classes: a new name
// or version is theirs too (they are written with it); a new prefix is no
// change of theirs.
TEST_F(ECSchemaElementModel, SchemaRenamesReachTheInstancesOfItsClasses)
{
  struct Case
  {
    const char* what;
    void (OdDgECSchema::*set)(const OdString&);
    const wchar_t* to;
    const char* schema;
    const char* version;
    bool changed;
  };
  const Case cases[] = {
    {"name", &OdDgECSchema::setName, L"Renamed", "Renamed", "01.00", true},
    {"version", &OdDgECSchema::setVersion, L"02.05", "S", "02.05", true},
    {"same version", &OdDgECSchema::setVersion, L"01.00", "S", "01.00", false},
    {"prefix", &OdDgECSchema::setNamespacePrefix, L"q", "S", "01.00", false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgECSchemaPtr s = schematest::looseSchema(*db, L"S");
    s->setVersion(L"01.00");
    ASSERT_TRUE(s->addClass(namedClass(L"A")));
    OdDgECClassInstance live(L"S", L"01.00", L"A");
    schematest::registerLive(*db, live);
    live.setChanged(false);
    ((*s).*(c.set))(c.to);
    EXPECT_EQ(narrow(live.getSchemaName()), c.schema);
    EXPECT_EQ(narrow(live.getSchemaVersion()), c.version);
    EXPECT_EQ(live.isChanged(), c.changed);
    EXPECT_EQ(db->getECClassInstances(OdDgECClassKey{OdString(c.schema), L"A"}).size(), 1u);
    schematest::unregisterLive(*db, live);
    s->erase();
  }
}

// A class leaving the schema takes along what names it: the struct
// properties typed by it (and the instances' values of them), and the
// custom attributes of it that other properties hold; the rest stays.
TEST_F(ECSchemaElementModel, ARemovedClassTakesItsStructPropertiesAndAttributes)
{
  for (const bool byPosition : {false, true})
  {
    SCOPED_TRACE(byPosition ? "by position" : "by name");
    OdDgECSchemaPtr s = schematest::looseSchema(*db, L"S");
    s->setNamespacePrefix(L"p");
    ASSERT_TRUE(s->addClass(namedClass(L"Gone")));
    OdDgECClassPtr b = namedClass(L"B");
    OdDgECPropertyPtr member = odDgCreateECProperty(true, false);
    member->setName(L"Member");
    member->setType(kECTypeStruct, classOf(L"Gone", L"S", L"p"));
    ASSERT_TRUE(b->addProperty(member));
    OdDgECPropertyPtr other = odDgCreateECProperty(true, false);
    other->setName(L"Other");
    other->setType(kECTypeStruct, classOf(L"Kept", L"S", L"p"));
    ASSERT_TRUE(b->addProperty(other));
    OdDgECPropertyPtr marked = stringProperty(L"Marked");
    ASSERT_TRUE(marked->addCustomAttribute(std::make_shared<OdDgECCustomClassInstance>(L"S", L"01.00", L"Gone")));
    ASSERT_TRUE(marked->addCustomAttribute(std::make_shared<OdDgECCustomClassInstance>(L"S", L"01.00", L"Kept")));
    ASSERT_TRUE(b->addProperty(marked));
    ASSERT_TRUE(s->addClass(b));
    ASSERT_TRUE(s->addClass(namedClass(L"Kept")));
    OdDgECClassInstance live(L"S", L"01.00", L"B");
    for (const wchar_t* name : {L"Member", L"Other", L"Marked"})
      live.setPropertyValue(OdDgECPropertyInstance(name, true));
    schematest::registerLive(*db, live);
    ASSERT_EQ(s->updateDocument(), eOk);

    ASSERT_TRUE(byPosition ? s->removeClassAt(0, true) : s->removeClass(L"Gone", true));
    const OdDgECClassPtr held = s->findClass(L"B");
    ASSERT_FALSE(held.isNull());
    EXPECT_TRUE(held->getProperty(L"Member").isNull());
    ASSERT_EQ(held->getPropertyCount(), 2u);
    EXPECT_EQ(narrow(held->getPropertyAt(0)->getName()), "Other");
    const OdDgECPropertyPtr stays = held->getProperty(L"Marked");
    ASSERT_FALSE(stays.isNull());
    ASSERT_EQ(stays->getCustomAttributeCount(), 1u);
    EXPECT_EQ(narrow(stays->getCustomAttributeAt(0)->getClassName()), "Kept");
    EXPECT_TRUE(live.getPropertyValue(L"Member").getName().isEmpty());
    EXPECT_EQ(narrow(live.getPropertyValue(L"Other").getName()), "Other");
    EXPECT_EQ(narrow(live.getPropertyValue(L"Marked").getName()), "Marked");
    ASSERT_EQ(s->updateDocument(), eOk);
    EXPECT_LT(s->getXmlText().find(L"Gone"), 0) << narrow(s->getXmlText());
    schematest::unregisterLive(*db, live);
    s->erase();
  }
}

// A property name leaving a class, by removal or by another property put
// in its place, leaves the instances of the class too; a refused edit or
// a replacement under the same name leaves their values alone.
TEST_F(ECSchemaElementModel, PropertyNamesLeavingAClassLeaveItsInstances)
{
  struct Case
  {
    const char* what;
    std::function<bool(OdDgECClass&)> edit;
    bool done;
    const char* left;  // the names the instance still holds
  };
  const Case cases[] = {
    {"removed by name", [](OdDgECClass& c) { return c.removeProperty(L"First"); }, true, "Second"},
    {"removed by position", [](OdDgECClass& c) { return c.removePropertyAt(1); }, true, "First"},
    {"replaced by another name", [](OdDgECClass& c) { return c.setPropertyAt(0, stringProperty(L"Third")); }, true,
     "Second"},
    {"replaced under its name", [](OdDgECClass& c) { return c.setPropertyAt(0, stringProperty(L"First")); }, true,
     "First Second"},
    {"absent name", [](OdDgECClass& c) { return c.removeProperty(L"Absent"); }, false, "First Second"},
    {"past the count", [](OdDgECClass& c) { return c.removePropertyAt(5); }, false, "First Second"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgECSchemaPtr s = schematest::looseSchema(*db, L"S");
    OdDgECClassPtr a = namedClass(L"A");
    ASSERT_TRUE(a->addProperty(stringProperty(L"First")));
    ASSERT_TRUE(a->addProperty(stringProperty(L"Second")));
    ASSERT_TRUE(s->addClass(a));
    OdDgECClassInstance live(L"S", L"01.00", L"A");
    live.setPropertyValue(OdDgECPropertyInstance(L"First", OdString(L"1")));
    live.setPropertyValue(OdDgECPropertyInstance(L"Second", OdString(L"2")));
    schematest::registerLive(*db, live);
    EXPECT_EQ(c.edit(*s->findClass(L"A")), c.done);
    std::string names;
    for (OdUInt32 i = 0; i < live.getPropertyCount(); ++i)
      names += (names.empty() ? "" : " ") + narrow(live.getPropertyValueAt(i).getName());
    EXPECT_EQ(names, c.left);
    schematest::unregisterLive(*db, live);
    s->erase();
  }
}

// A property replaced under its name by one of another type brings the
// instances' values of it to the new type; of the same type it leaves them.
TEST_F(ECSchemaElementModel, AReplacementOfAnotherTypeConvertsTheValues)
{
  auto typed = [](const wchar_t* name, OdDgECPropertyType type) {
    OdDgECPropertyPtr p = odDgCreateECProperty(false, false);
    p->setName(name);
    p->setType(type, OdDgECClassReference());
    return p;
  };
  struct Case
  {
    const char* what;
    std::function<bool(OdDgECClass&)> edit;
    OdDgECPropertyInstance::ValueType held;
  };
  const Case cases[] = {
    {"at its position", [&](OdDgECClass& c) { return c.setPropertyAt(0, typed(L"n", kECTypeInt)); },
     OdDgECPropertyInstance::kInt32},
    {"by its name", [&](OdDgECClass& c) { return c.setProperty(typed(L"n", kECTypeDouble)); },
     OdDgECPropertyInstance::kDouble},
    {"same type", [&](OdDgECClass& c) { return c.setProperty(typed(L"n", kECTypeString)); },
     OdDgECPropertyInstance::kString},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgECSchemaPtr s = schematest::looseSchema(*db, L"S");
    OdDgECClassPtr a = namedClass(L"A");
    ASSERT_TRUE(a->addProperty(typed(L"n", kECTypeString)));
    ASSERT_TRUE(s->addClass(a));
    OdDgECClassInstance live(L"S", L"01.00", L"A");
    live.setPropertyValue(OdDgECPropertyInstance(L"n", OdString(L"12")));
    schematest::registerLive(*db, live);
    ASSERT_TRUE(c.edit(*s->findClass(L"A")));
    const OdDgECPropertyInstance v = live.getPropertyValue(L"n");
    EXPECT_EQ(v.getType(), c.held);
    if (c.held == OdDgECPropertyInstance::kInt32)
      EXPECT_EQ(v.getInt32(), 12);
    if (c.held == OdDgECPropertyInstance::kDouble)
      EXPECT_EQ(v.getDouble(), 12.0);
    schematest::unregisterLive(*db, live);
    s->erase();
  }
}

// Renaming a class renames what other classes of the schema say of it
// (base classes, struct types); a new prefix reaches every reference to
// the schema inside it.
TEST_F(ECSchemaElementModel, RenamesReachTheSchemasOwnItems)
{
  OdDgECSchemaPtr s = OdDgECSchema::createObject();
  db->addElement(s.get(), 0);
  s->setName(L"S");
  s->setNamespacePrefix(L"p");
  ASSERT_TRUE(s->addClass(namedClass(L"A")));
  OdDgECClassPtr b = namedClass(L"B");
  ASSERT_TRUE(b->addBaseClass(classOf(L"A", L"S", L"p")));
  OdDgECPropertyPtr member = odDgCreateECProperty(true, false);
  member->setName(L"Member");
  member->setType(kECTypeStruct, classOf(L"A", L"S", L"p"));
  ASSERT_TRUE(b->addProperty(member));
  ASSERT_TRUE(s->addClass(b));
  OdDgECClassPtr held = s->findClass(L"B");
  ASSERT_FALSE(held.isNull());

  s->findClass(L"A")->setName(L"A2");
  s->setNamespacePrefix(L"q");
  s->setVersion(L"01.07");
  OdDgECClassReference structClass;
  held->getPropertyAt(0)->getType(structClass);
  for (const OdDgECClassReference& r : {held->getBaseClassAt(0), structClass})
  {
    EXPECT_EQ(narrow(r.getClassName()), "A2");
    EXPECT_EQ(narrow(r.getSchemaName()), "S");
    EXPECT_EQ(narrow(r.getPrefix()), "q");
    EXPECT_EQ(narrow(r.getVersion()), "01.07");
  }
  EXPECT_EQ(narrow(s->findClass(L"A2")->getSchemaReference().getPrefix()), "q");
  ASSERT_EQ(s->updateDocument(), eOk);
  EXPECT_LT(s->getXmlText().find(L"p:A"), 0);
}

// Erasing a schema takes the instances of its classes off the elements
// holding them; instances of other schemas stay.
TEST_F(ECSchemaElementModel, AnErasedSchemaTakesItsInstancesAlong)
{
  OdDgECSchemaPtr s = schematest::looseSchema(*db, L"Doors");
  ASSERT_TRUE(s->addClass(namedClass(L"Door")));
  OdSmartPtr<OdDgLine3d> line = schematest::lineInDefaultModel(*db);
  for (const wchar_t* schema : {L"Doors", L"Walls"})
    line->itemTypes().addNewItemTypeInstance(odDgCreateECClassInstance(schema, L"01.00", L"Door", db.get()));
  ASSERT_EQ(line->itemTypes().getItemTypeInstanceCount(), 2u);
  ASSERT_EQ(db->getECClassInstances(OdDgECClassKey{L"Doors", L"Door"}).size(), 1u);

  ASSERT_EQ(s->erase(), eOk);
  ASSERT_EQ(line->itemTypes().getItemTypeInstanceCount(), 1u);
  EXPECT_EQ(narrow(line->itemTypes().getItemTypeInstanceAt(0)->getSchemaName()), "Walls");
  EXPECT_TRUE(db->getECClassInstances(OdDgECClassKey{L"Doors", L"Door"}).empty());
}

namespace
{
// The classes of the item-type instances an element holds, in order.
std::vector<std::string> heldClasses(OdDgLine3d& line)
{
  std::vector<std::string> names;
  for (OdUInt32 i = 0; i < line.itemTypes().getItemTypeInstanceCount(); ++i)
    names.push_back(narrow(line.itemTypes().getItemTypeInstanceAt(i)->getClassName()));
  return names;
}
} // namespace

// A class leaves its schema only when no element holds an instance of it,
// unless forced; forced, the elements lose those instances. A class that
// takes another's place by force takes its instances too, renamed.
TEST_F(ECSchemaElementModel, RemovedAndReplacedClassesReachTheDatabasesInstances)
{
  OdDgECSchemaPtr s = schematest::looseSchema(*db, L"Doors");
  for (const wchar_t* name : {L"Door", L"Window", L"Gate", L"Spare"})
    ASSERT_TRUE(s->addClass(namedClass(name)));
  OdSmartPtr<OdDgLine3d> line = schematest::lineInDefaultModel(*db);
  for (const wchar_t* name : {L"Door", L"Window", L"Gate"})
    line->itemTypes().addNewItemTypeInstance(odDgCreateECClassInstance(L"Doors", L"01.00", name, db.get()));
  // An instance of another schema's class of the same name stays throughout.
  line->itemTypes().addNewItemTypeInstance(odDgCreateECClassInstance(L"Walls", L"01.00", L"Door", db.get()));
  ASSERT_EQ(heldClasses(*line), (std::vector<std::string>{"Door", "Window", "Gate", "Door"}));
  const auto filed = [&](const wchar_t* cls) { return db->getECClassInstances(OdDgECClassKey{L"Doors", cls}).size(); };

  struct Step
  {
    const char* what;
    std::function<bool()> change;
    bool done;
    std::vector<std::string> held;
  };
  const std::vector<Step> steps = {
    {"absent", [&] { return s->removeClass(L"Nothing", true); }, false, {"Door", "Window", "Gate", "Door"}},
    {"past the count", [&] { return s->removeClassAt(9, true); }, false, {"Door", "Window", "Gate", "Door"}},
    {"replaced by a name held elsewhere", [&] { return s->setClassAt(0, namedClass(L"Window"), true); }, false,
     {"Door", "Window", "Gate", "Door"}},
    {"replaced by a class without a name", [&] { return s->setClassAt(0, odDgCreateECClass(false), true); }, false,
     {"Door", "Window", "Gate", "Door"}},
    {"by name, unforced", [&] { return s->removeClass(L"Door"); }, false, {"Door", "Window", "Gate", "Door"}},
    {"by position, unforced", [&] { return s->removeClassAt(1); }, false, {"Door", "Window", "Gate", "Door"}},
    {"without instances", [&] { return s->removeClass(L"Spare"); }, true, {"Door", "Window", "Gate", "Door"}},
    {"by name, forced", [&] { return s->removeClass(L"Door", true); }, true, {"Window", "Gate", "Door"}},
    {"replaced by another name", [&] { return s->setClassAt(1, namedClass(L"Portal"), true); }, true,
     {"Window", "Portal", "Door"}},
    {"by position, forced", [&] { return s->removeClassAt(0, true); }, true, {"Portal", "Door"}},
  };
  // What removes or replaces nothing leaves the written document unmarked.
  ASSERT_EQ(s->updateDocument(), eOk);
  ASSERT_FALSE(s->isModelModified());
  for (const Step& step : steps)
  {
    SCOPED_TRACE(step.what);
    const bool wasModified = s->isModelModified();
    EXPECT_EQ(step.change(), step.done);
    EXPECT_EQ(heldClasses(*line), step.held);
    EXPECT_EQ(s->isModelModified(), wasModified || step.done);
  }
  EXPECT_EQ(s->getClassCount(), 1u);
  EXPECT_EQ(narrow(s->getClassAt(0)->getName()), "Portal");
  EXPECT_EQ(filed(L"Door") + filed(L"Window") + filed(L"Gate"), 0u);
  EXPECT_EQ(filed(L"Portal"), 1u);
  EXPECT_EQ(narrow(line->itemTypes().getItemTypeInstanceAt(1)->getSchemaName()), "Walls");

  // Outside a database nothing holds instances: removal needs no force.
  OdDgECSchemaPtr free = OdDgECSchema::createObject();
  free->setName(L"Doors");
  ASSERT_TRUE(free->addClass(namedClass(L"Window")));
  EXPECT_TRUE(free->removeClassAt(0));
}

// A class or relationship class taken in by a schema carries the schema's
// reference and answers to it; nothing else is touched.
TEST(ECSchemaAttach, ClassesTakeTheSchemasReferenceAndOwner)
{
  OdDgECSchemaXmlModel schema;
  schema.schemaName = L"Doors";
  schema.version = L"02.01";
  schema.namespacePrefix = L"dr";
  for (const bool relationship : {false, true})
  {
    SCOPED_TRACE(relationship ? "relationship class" : "class");
    OdDgECClassPtr cls = odDgCreateECClass(relationship);
    cls->setName(L"Door");
    odDgAttachECClassToSchema(cls.get(), &schema);
    const OdDgECSchemaReference r = cls->getSchemaReference();
    EXPECT_EQ(narrow(r.getSchemaName()), "Doors");
    EXPECT_EQ(narrow(r.getVersion()), "02.01");
    EXPECT_EQ(narrow(r.getPrefix()), "dr");
    EXPECT_EQ(cls->getOwnerSchema(), &schema);

    // Without a schema the class stays as it was.
    OdDgECClassPtr alone = odDgCreateECClass(relationship);
    odDgAttachECClassToSchema(alone.get(), nullptr);
    EXPECT_TRUE(alone->getSchemaReference().isEmpty());
    EXPECT_EQ(alone->getOwnerSchema(), nullptr);
  }
  odDgAttachECClassToSchema(nullptr, &schema);
  // A property is no class: it gets no owner class from the schema.
  OdDgECPropertyPtr property = stringProperty(L"Width");
  odDgAttachECClassToSchema(property.get(), &schema);
  EXPECT_EQ(property->getOwnerClass(), nullptr);
  EXPECT_TRUE(schema.classes.items().empty());
}

// Names and prefixes given to a schema are stored encoded, as the document
// writes them; a name already encoded stays as it is.
TEST_F(ECSchemaElementModel, NamesAndPrefixesAreStoredEncoded)
{
  struct Case
  {
    const wchar_t* name;
    const char* stored;
    const wchar_t* prefix;
    const char* storedPrefix;
  };
  const Case cases[] = {
    {L"Pumps", "Pumps", L"pmp", "pmp"},
    {L"My Pumps", "My__x0020__Pumps", L"my p", "my__x0020__p"},
    {L"My__x0020__Pumps", "My__x0020__Pumps", L"p-1", "p__x002D__1"},
    {L"1st", "__x0031__st", L"", ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(narrow(c.name));
    OdDgECSchemaPtr s = OdDgECSchema::createObject();
    db->addElement(s.get(), 0);
    db->addNonModelElement(s->elementId());
    OdDgECClassPtr made = schematest::namedClass(L"Pump");
    ASSERT_TRUE(s->addClass(made));
    s->setName(c.name);
    s->setNamespacePrefix(c.prefix);
    EXPECT_EQ(narrow(s->getName()), c.stored);
    EXPECT_EQ(narrow(s->getStoredName()), c.stored);
    EXPECT_EQ(narrow(s->getNamespacePrefix()), c.storedPrefix);
    EXPECT_EQ(narrow(s->getSchemaReference().getSchemaName()), c.stored);
    EXPECT_EQ(narrow(made->getSchemaReference().getSchemaName()), c.stored);
    ASSERT_EQ(s->updateDocument(), eOk);
    const std::string text = narrow(s->getXmlText());
    EXPECT_NE(text.find("schemaName=\"" + std::string(c.stored) + "\""), std::string::npos);
    s->erase();
  }
}
