// EC schema elements in undo records and other in-memory state blocks: a
// model changed but not yet written into the record comes back with the
// undo, the redo and a copy; a schema nobody read travels as its record
// and stays unread; a block cut short changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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
#include "ec/DgECClass.h"
#include "ecschemas/DgECSchemaElement.h"
#include "elements/DgElementCopy.h"
#include "elements/DgElementUndo.h"
#include "elements/DgECInstance.h"
#include "elements/DgItemTypes.h"
#include "storage/DgFiler.h"

namespace
{
using schematest::narrow;
using schematest::count;
using schematest::stringProperty;
using schematest::stateBlock;
using schematest::readStateBlock;
using schematest::formWord;
using schematest::recordSizeOf;

// Class A with property x, and what the model reads nowhere: an unknown
// root child, an unknown class child and an unknown property attribute.
const wchar_t kDocument[] =
  L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
  L"<ECSchema schemaName=\"Pumps\" version=\"01.00\" nameSpacePrefix=\"pu\" "
  L"xmlns=\"http://www.example.com/ECXML.2.0\">"
  L"<ECClass typeName=\"A\" isDomainClass=\"true\">"
  L"<ECProperty propertyName=\"x\" typeName=\"string\" keptAttribute=\"p\"/>"
  L"<KeptClassChild note=\"c\"/>"
  L"</ECClass>"
  L"<KeptRootChild note=\"r\"/>"
  L"</ECSchema>";

OdDgECClassPtr classNamed(const wchar_t* name)
{
  OdDgECClassPtr c = odDgCreateECClass(false);
  c->setName(name);
  c->addProperty(stringProperty(L"y"));
  return c;
}

// What a schema shows of its model, in one line.
std::string shape(const OdDgECSchema& s)
{
  std::string out = narrow(s.getDescription()) + ":";
  for (unsigned i = 0; i < s.getClassCount(); ++i)
  {
    OdDgECClassPtr c = s.getClassAt(i);
    out += " " + narrow(c->getName()) + "(";
    for (OdUInt32 k = 0; k < c->getPropertyCount(); ++k)
      out += (k ? "," : "") + narrow(c->getPropertyAt(k)->getName());
    out += ")";
  }
  return out;
}

} // namespace

class SchemaStateBlock : public schematest::StateBlockFixture
{
protected:

  // A schema of the database holding the document, its model read.
  OdDgElementId addSchema()
  {
    OdDgECSchemaPtr s = OdDgECSchema::createObject();
    db->addElement(s.get(), 0);
    db->addNonModelElement(s->elementId());
    EXPECT_EQ(s->setXmlText(kDocument), eOk);
    EXPECT_EQ(s->getClassCount(), 1u);
    return s->elementId();
  }
  // The fixture's own, of schemas.
  OdDgECSchemaPtr open(const OdDgElementId& id, OdDgOpenMode mode = kDgForRead)
  {
    return StateBlockFixture::open<OdDgECSchema>(id, mode);
  }
  template <class Edit>
  void inTransaction(const OdDgElementId& id, Edit edit)
  {
    StateBlockFixture::inTransaction<OdDgECSchema>(id, edit);
  }
};

// Edits of two transactions, none written into the record: each undo
// brings back the model the transaction before left in memory, each redo
// the one after; the undone state saves as itself, unread items included.
TEST_F(SchemaStateBlock, UndoAndRedoCarryTheModelNotYetWritten)
{
  const OdDgElementId id = addSchema();
  OdString text;
  undoAndRedo<OdDgECSchema>(
    id,
    {[](OdDgECSchema& s) { ASSERT_TRUE(s.addClass(classNamed(L"B"))); },
     [](OdDgECSchema& s) { s.findClass(L"A")->getProperty(L"x")->setName(L"x2"); },
     [](OdDgECSchema& s) { s.setDescription(L"third"); }},
    {": A(x)", ": A(x) B(y)", ": A(x2) B(y)", "third: A(x2) B(y)"}, [](const OdDgECSchema& s) { return shape(s); },
    text);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(count(text, L"typeName=\"B\""), 1);
  EXPECT_EQ(count(text, L"propertyName=\"x\""), 1);
  EXPECT_EQ(count(text, L"x2"), 0);
  for (const wchar_t* kept : {L"KeptRootChild", L"KeptClassChild", L"keptAttribute"})
    EXPECT_EQ(count(text, kept), 1) << narrow(kept);
}

// Undoing an edit of a model that was read but not changed puts back an
// unchanged model: the save writes the record as it was.
TEST_F(SchemaStateBlock, AnUndoneEditLeavesAnUnchangedModelUnchanged)
{
  const OdDgElementId id = addSchema();
  const OdDgByteArray record = open(id)->recordBytes();
  inTransaction(id, [](OdDgECSchema& s) { ASSERT_TRUE(s.addClass(classNamed(L"B"))); });
  db->undo();
  OdDgECSchemaPtr w = open(id, kDgForWrite);
  EXPECT_EQ(shape(*w), ": A(x)");
  EXPECT_FALSE(w->isModelModified());
  w->prepareForSave();
  EXPECT_EQ(w->recordBytes(), record);
}

// A property renamed and the rename undone: the live instances of the
// class follow both ways.
TEST_F(SchemaStateBlock, AnUndoneRenameReachesTheLiveInstances)
{
  const OdDgElementId id = addSchema();
  OdDgECClassInstance live(L"Pumps", L"01.00", L"A");
  live.setPropertyValue(OdDgECPropertyInstance(L"x", true));
  schematest::registerLive(*db, live);
  inTransaction(id, [](OdDgECSchema& s) { s.findClass(L"A")->getProperty(L"x")->setName(L"x2"); });
  EXPECT_EQ(narrow(live.getPropertyValue(L"x2").getName()), "x2");
  db->undo();
  EXPECT_EQ(shape(*open(id)), ": A(x)");
  EXPECT_EQ(narrow(live.getPropertyValue(L"x").getName()), "x");
  EXPECT_TRUE(live.getPropertyValue(L"x2").getName().isEmpty());
  db->redo();
  EXPECT_EQ(narrow(live.getPropertyValue(L"x2").getName()), "x2");
  db->unregisterECInstance(&live);
}

// A class, the schema or its version changed and the change undone: the
// live instances of the class follow both ways, whichever name they hold
// the class and schema by.
TEST_F(SchemaStateBlock, AnUndoneClassOrSchemaRenameReachesTheLiveInstances)
{
  struct Case
  {
    const char* what;
    std::function<void(OdDgECSchema&)> edit;
    const char* before;  // schema, version and class the instance names
    const char* after;
  };
  const Case cases[] = {
    {"class renamed", [](OdDgECSchema& s) { s.findClass(L"A")->setName(L"A2"); }, "Pumps 01.00 A", "Pumps 01.00 A2"},
    {"schema renamed", [](OdDgECSchema& s) { s.setName(L"Valves"); }, "Pumps 01.00 A", "Valves 01.00 A"},
    {"version changed", [](OdDgECSchema& s) { s.setVersion(L"03.00"); }, "Pumps 01.00 A", "Pumps 03.00 A"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const OdDgElementId id = addSchema();
    OdDgECClassInstance live(L"Pumps", L"01.00", L"A");
    schematest::registerLive(*db, live);
    auto named = [&] {
      return narrow(live.getSchemaName()) + " " + narrow(live.getSchemaVersion()) + " " + narrow(live.getClassName());
    };
    ASSERT_EQ(named(), c.before);
    inTransaction(id, c.edit);
    EXPECT_EQ(named(), c.after);
    db->undo();
    EXPECT_EQ(named(), c.before);
    db->redo();
    EXPECT_EQ(named(), c.after);
    db->undo();
    schematest::unregisterLive(*db, live);
    open(id, kDgForWrite)->erase();
  }
}

// A schema nobody read goes as its record and stays unread on both sides;
// once read it goes as its model, which a copy takes with its change mark.
TEST_F(SchemaStateBlock, TheFormFollowsWhetherTheModelWasRead)
{
  OdDgECSchemaPtr s = OdDgECSchema::createObject();
  db->addElement(s.get(), 0);
  ASSERT_EQ(s->setXmlText(kDocument), eOk);
  const std::vector<OdUInt8> unread = stateBlock(*s, db.get());
  EXPECT_EQ(formWord(unread), 1);
  // Writing it read nothing: it still goes as its record.
  EXPECT_EQ(formWord(stateBlock(*s, db.get())), 1);
  OdDgECSchemaPtr copy = OdDgECSchema::createObject();
  readStateBlock(*copy, unread, db.get());
  EXPECT_EQ(copy->recordBytes(), s->recordBytes());
  EXPECT_EQ(formWord(stateBlock(*copy, db.get())), 1);
  EXPECT_EQ(shape(*copy), ": A(x)");
  EXPECT_FALSE(copy->isModelModified());

  EXPECT_EQ(s->getClassCount(), 1u);
  const std::vector<OdUInt8> read = stateBlock(*s, db.get());
  EXPECT_EQ(formWord(read), 0) << "its model is read now";
  // Its model equalled its document: so does the one read back, marks
  // and all.
  OdDgECSchemaPtr same = OdDgECSchema::createObject();
  readStateBlock(*same, read, db.get());
  EXPECT_EQ(shape(*same), ": A(x)");
  EXPECT_FALSE(same->isModelModified());
  EXPECT_FALSE(same->findClass(L"A")->isOwnModified());
  ASSERT_TRUE(s->addClass(classNamed(L"B")));
  OdDgECSchemaPtr changed = OdDgECSchema::createObject();
  readStateBlock(*changed, stateBlock(*s, db.get()), db.get());
  EXPECT_EQ(shape(*changed), ": A(x) B(y)");
  EXPECT_TRUE(changed->isModelModified());
  // What came through a block is what its new holder has not written.
  EXPECT_TRUE(changed->findClass(L"A")->isOwnModified());
  EXPECT_TRUE(changed->findClass(L"A")->getPropertyAt(0)->isOwnModified());
  ASSERT_EQ(changed->updateDocument(), eOk);
  EXPECT_EQ(count(changed->getXmlText(), L"KeptRootChild"), 1);
  EXPECT_EQ(count(changed->getXmlText(), L"typeName=\"B\""), 1);
}

// Copies of a changed schema, whole or cloned, carry the change.
TEST_F(SchemaStateBlock, CopiesCarryAChangeNotYetWritten)
{
  const OdDgElementId id = addSchema();
  {
    OdDgECSchemaPtr w = open(id, kDgForWrite);
    ASSERT_TRUE(w->addClass(classNamed(L"B")));
    w->setDescription(L"edited");
  }
  OdDgECSchemaPtr copy = OdDgECSchema::createObject();
  copy->copyFrom(open(id).get());
  EXPECT_EQ(shape(*copy), "edited: A(x) B(y)");
  OdDgCloneIdMap map(db.get());
  OdDgElementPtr clone = open(id)->deepClone(map);
  ASSERT_FALSE(clone.isNull());
  EXPECT_EQ(shape(*OdDgECSchema::cast(clone.get())), "edited: A(x) B(y)");
}

// A block cut anywhere in the model's form is refused and leaves the
// element as it was.
TEST_F(SchemaStateBlock, ACutBlockChangesNothing)
{
  const OdDgElementId id = addSchema();
  OdDgECSchemaPtr w = open(id, kDgForWrite);
  ASSERT_TRUE(w->addClass(classNamed(L"B")));
  const std::vector<OdUInt8> block = stateBlock(*w, db.get());
  ASSERT_EQ(formWord(block), 0);
  OdDgECSchemaPtr other = OdDgECSchema::createObject();
  const std::size_t recordSize = recordSizeOf(block);
  schematest::expectCutsRefused(block, {recordSize + 11, recordSize + 40, block.size() / 2, block.size() - 12}, *other,
                                db.get(), [&] { return other->getClassCount(); });
}

// Any four bytes of the model's form made all ones are refused or read,
// never followed into a huge allocation or a crash; a refused block leaves
// the element as it was.
TEST_F(SchemaStateBlock, DamagedFormsAreRefusedOrRead)
{
  OdDgECSchemaPtr s = OdDgECSchema::createObject();
  db->addElement(s.get(), 0);
  ASSERT_EQ(s->setXmlText(kDocument), eOk);
  OdDgECClassPtr b = classNamed(L"B");
  auto hint = std::make_shared<OdDgECCustomClassInstance>(L"Other", L"01.00", L"Hint");
  hint->setPropertyValue(OdDgECPropertyInstance(L"Unit", OdString(L"METRE")));
  ASSERT_TRUE(b->addCustomAttribute(hint));
  ASSERT_TRUE(s->addClass(b));
  const std::vector<OdUInt8> block = stateBlock(*s, db.get());
  ASSERT_EQ(formWord(block), 0);
  const int refused = schematest::refusedDamagedForms(
    block, db.get(), [] { return OdDgElementPtr(OdDgECSchema::createObject()); },
    [](OdDgElement& target, std::size_t at) { EXPECT_EQ(OdDgECSchema::cast(&target)->getClassCount(), 0u) << at; });
  EXPECT_GT(refused, 0);
}

// Every schema of the drawings, read, goes through its in-memory form into
// a new element whose model writes the same document as the original's.
TEST_F(SchemaStateBlock, RealSchemasComeBackThroughTheirForm)
{
  const std::vector<std::string> files = schematest::schemaDrawings();
  if (files.empty())
    GTEST_SKIP() << "the drawings are absent";
  int seen = 0;
  std::size_t largest = 0;
  double slowest = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr file = schematest::readDrawing(*services, path);
    const std::vector<OdDgElementId> ids = schematest::elementsOfKind<OdDgECSchema>(*file);
    for (const OdDgElementId& id : ids)
    {
      ++seen;
      OdDgECSchemaPtr s = OdDgECSchema::cast(id.openObject(kDgForWrite).get());
      ASSERT_GT(s->getClassCount(), 0u);
      const auto start = std::chrono::steady_clock::now();
      const std::vector<OdUInt8> block = stateBlock(*s, file.get());
      OdDgECSchemaPtr copy = OdDgECSchema::createObject();
      file->addElement(copy.get(), 0);
      readStateBlock(*copy, block, file.get());
      slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      largest = std::max(largest, block.size());
      EXPECT_EQ(formWord(block), 0);
      // A block carries no chunks: a copy whose record does not read
      // without them writes its model before a save.
      EXPECT_EQ(copy->isModelModified(), copy->isXmlNotParsed());
      EXPECT_EQ(shape(*copy), shape(*s));
      // Both written again from their models give one document.
      for (OdDgECSchema* e : {s.get(), copy.get()})
      {
        e->setDescription(e->getDescription());
        ASSERT_EQ(e->updateDocument(), eOk);
      }
      EXPECT_EQ(narrow(copy->getXmlText()), narrow(s->getXmlText()));
    }
  }
  EXPECT_EQ(seen, 15);
  std::printf("largest state block %zu bytes, slowest write and read %.3f s\n", largest, slowest);
}

// An aborted transaction leaves the model as the transaction before left
// it in memory.
TEST_F(SchemaStateBlock, AnAbortedTransactionLeavesTheModelAsItWas)
{
  const OdDgElementId id = addSchema();
  inTransaction(id, [](OdDgECSchema& s) { ASSERT_TRUE(s.addClass(classNamed(L"B"))); });
  db->startTransaction();
  {
    OdDgECSchemaPtr w = open(id, kDgForWrite);
    w->findClass(L"A")->getProperty(L"x")->setName(L"x2");
    ASSERT_TRUE(w->removeClass(L"B"));
    EXPECT_EQ(shape(*w), ": A(x2)");
  }
  db->abortTransaction();
  EXPECT_EQ(shape(*open(id)), ": A(x) B(y)");
  EXPECT_TRUE(open(id)->isModelModified());
}
