// The EC schema element as a model: its document read when first asked
// for, edits (here or through a class it handed out) opening it for write,
// a changed model regenerating its document before a save, an unchanged one
// saving its record as it was read.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdAnsiString.h"
#include "database/DgDatabase.h"
#include "ec/DgECClass.h"
#include "ecschemas/DgECSchemaElement.h"

namespace
{
std::string narrow(const OdString& s) { return std::string(OdAnsiString(s).c_str()); }

int count(const OdString& text, const wchar_t* what)
{
  int n = 0;
  for (int at = text.find(what); at >= 0; at = text.find(what, at + 1))
    ++n;
  return n;
}

std::vector<std::string> schemaFiles()
{
  std::vector<std::string> files;
  for (const std::string& f : dgel::v8Files())
    if (f.find("/mspython/") != std::string::npos)
      files.push_back(f);
  return files;
}

std::vector<OdDgElementId> schemas(OdDgDatabase& db)
{
  std::vector<OdDgElementId> found;
  db.forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    if (OdDgECSchema::cast(e.get()).get())
      found.push_back(e->elementId());
  });
  return found;
}

OdDgECPropertyPtr stringProperty(const wchar_t* name)
{
  OdDgECPropertyPtr p = odDgCreateECProperty(false, false);
  p->setName(name);
  p->setType(kECTypeString, OdDgECClassReference());
  return p;
}
} // namespace

class ECSchemaElementModel : public dbtest::FreshDatabase
{
};

// Unchanged, every real schema saves its record as read; renaming a class
// and adding a property regenerates a document with the same counts plus
// the edit, and a saved and reloaded drawing reads the edit back.
TEST_F(ECSchemaElementModel, RealSchemasEditedRegenerateUnchangedStayAsRead)
{
  const std::vector<std::string> files = schemaFiles();
  if (files.empty())
    GTEST_SKIP() << "the drawings are absent";
  int seen = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr file = services->createDatabase();
    file->readFile(OdString(path.c_str()));
    for (const OdDgElementId& id : schemas(*file))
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
  for (const OdDgElementId& id : schemas(*file))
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
  const std::string out = ::testing::TempDir() + "/ec_schema_element_model.dgn";
  file->writeFile(OdString(out.c_str()));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(out.c_str()));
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
  std::remove(out.c_str());
}

// Edits through a class taken from a schema open the schema for write: on a
// schema opened for read they fail and change nothing.
TEST_F(ECSchemaElementModel, EditsThroughAClassNeedTheSchemaOpenForWrite)
{
  OdDgECSchemaPtr s = OdDgECSchema::createObject();
  db->addElement(s.get(), 0);
  db->addNonModelElement(s->elementId());
  s->setName(L"Pumps");
  s->setNamespacePrefix(L"pmp");
  OdDgECClassPtr made = odDgCreateECClass(false);
  made->setName(L"Pump");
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
  OdDgECSchemaPtr s = OdDgECSchema::createObject();
  db->addElement(s.get(), 0);
  db->addNonModelElement(s->elementId());
  s->setName(L"Pump Data");
  s->setNamespacePrefix(L"pd");
  s->setVersion(L"02.01");
  s->setDescription(L"made by a test");
  OdDgECClassPtr made = odDgCreateECClass(false);
  made->setName(L"Pump");
  ASSERT_TRUE(made->addProperty(stringProperty(L"Maker")));
  ASSERT_TRUE(s->addClass(made));
  EXPECT_EQ(narrow(s->getName()), "Pump__x0020__Data");
  const OdUInt64 handle = s->elementId().getHandle();
  s.release();
  const std::string out = ::testing::TempDir() + "/ec_schema_element_save.dgn";
  db->writeFile(OdString(out.c_str()));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(out.c_str()));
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
  std::remove(out.c_str());
}
