// Changes of one schema element that reach the others of its database: a
// library's class renamed or removed and a library renamed reach the
// libraries and custom schema containers that refer to its schema (their
// documents name the new class, lose the removed one); an erased custom
// schema container takes its instances off the elements and the other
// schema elements' references to it along.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SchemaTestKit.h"
#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_testkit/UndoKeepingHost.h"
#include "OdAnsiString.h"
#include "database/DgDatabase.h"
#include "ec/DgECClass.h"
#include "ecschemas/DgECSchemaElement.h"
#include "elements/DgECInstance.h"
#include "elements/DgItemTypes.h"
#include "geometry/DgLinearElements.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "itemtypes/DgXMLCustomSchemaContainer.h"

namespace
{
using schematest::narrow;

bool contains(const OdString& text, const std::string& what) { return narrow(text).find(what) != std::string::npos; }

// Library A holds the struct Joint; the documents below refer to A with
// the prefix "a" (A names itself "A"), so that a rename must use the
// prefix of the referring document.
const wchar_t kLibraryA[] =
  L"<ECSchema schemaName=\"DgnCustomItemTypes_A\" version=\"01.00\" nameSpacePrefix=\"A\">"
  L"<ECClass typeName=\"Joint\" isStruct=\"true\"><ECProperty propertyName=\"Size\" typeName=\"double\"/></ECClass>"
  L"<ECClass typeName=\"Own\"><ECProperty propertyName=\"Name\" typeName=\"string\"/></ECClass>"
  L"</ECSchema>";

const wchar_t kLibraryB[] =
  L"<ECSchema schemaName=\"DgnCustomItemTypes_B\" version=\"01.00\" nameSpacePrefix=\"B\">"
  L"<ECSchemaReference name=\"DgnCustomItemTypes_A\" version=\"01.00\" prefix=\"a\"/>"
  L"<ECClass typeName=\"Pipe\"><ECProperty propertyName=\"End\" typeName=\"a:Joint\"/>"
  L"<ECProperty propertyName=\"Length\" typeName=\"double\"/></ECClass>"
  L"</ECSchema>";

const wchar_t kContainerC[] =
  L"<ECSchema schemaName=\"Plant\" version=\"01.00\" nameSpacePrefix=\"pl\">"
  L"<ECSchemaReference name=\"DgnCustomItemTypes_A\" version=\"01.00\" prefix=\"a\"/>"
  L"<ECClass typeName=\"Valve\"><ECProperty propertyName=\"Seat\" typeName=\"a:Joint\"/></ECClass>"
  L"</ECSchema>";

// Names A's struct the same way but does not refer to A: not A's user.
const wchar_t kLibraryD[] =
  L"<ECSchema schemaName=\"DgnCustomItemTypes_D\" version=\"01.00\" nameSpacePrefix=\"D\">"
  L"<ECClass typeName=\"Duct\"><ECProperty propertyName=\"End\" typeName=\"a:Joint\"/></ECClass>"
  L"</ECSchema>";

// The library refers to one schema only, as "name version prefix" tells.
void expectOnlyReference(OdDgItemTypeLibrary& l, const char* reference)
{
  const std::vector<OdDgECSchemaReference> refs = l.getSchemaReferences();
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(narrow(refs[0].getSchemaName()) + " " + narrow(refs[0].getVersion()) + " " + narrow(refs[0].getPrefix()),
            reference);
}
} // namespace

class SchemaElementWalks : public dbtest::FreshDatabase
{
protected:
  template <class Element>
  OdSmartPtr<Element> add(const wchar_t* document)
  {
    OdSmartPtr<Element> e = Element::createObject();
    db->addElement(e.get(), 0);
    db->addNonModelElement(e->elementId());
    EXPECT_EQ(e->setXmlText(document), eOk);
    EXPECT_GT(e->getItemTypeCount(), 0u);
    return e;
  }
  // The type names of an item type's properties, in order.
  template <class ItemType>
  static std::string types(const ItemType& t)
  {
    std::string out;
    for (unsigned i = 0; i < t.getPropertyCount(); ++i)
      out += (i ? "," : "") + narrow(t.getProperty(i)->getName()) + ":" + narrow(t.getProperty(i)->getTypeName());
    return out;
  }
  template <class Element>
  static OdString document(Element& e)
  {
    EXPECT_EQ(e.updateDocument(), eOk);
    return e.getXmlText();
  }
};

// Each step changes library A; B and C refer to A and follow, in their
// item types and in the documents they write; D names the same text
// without referring to A and stays as it is.
TEST_F(SchemaElementWalks, ClassAndSchemaChangesReachTheElementsReferringToThem)
{
  OdDgItemTypeLibraryPtr a = add<OdDgItemTypeLibrary>(kLibraryA);
  OdDgItemTypeLibraryPtr b = add<OdDgItemTypeLibrary>(kLibraryB);
  OdDgXMLCustomSchemaContainerPtr c = add<OdDgXMLCustomSchemaContainer>(kContainerC);
  OdDgItemTypeLibraryPtr d = add<OdDgItemTypeLibrary>(kLibraryD);
  ASSERT_EQ(types(*b->getItemType(L"Pipe")), "End:a:Joint,Length:double");

  struct Step
  {
    const char* what;
    void (*change)(OdDgItemTypeLibrary& a);
    const char* pipe;       // B's item type after the step
    const char* valve;      // C's item type after the step
    const char* reference;  // the name B and C refer to A by
    const char* prefix;     // their prefix for it
  };
  const Step steps[] = {
    {"class renamed", [](OdDgItemTypeLibrary& l) { l.getItemType(L"Joint")->setName(L"Link"); },
     "End:a:Link,Length:double", "Seat:a:Link", "DgnCustomItemTypes_A", "a"},
    {"library renamed", [](OdDgItemTypeLibrary& l) { l.setName(L"A2"); }, "End:A2:Link,Length:double",
     "Seat:A2:Link", "DgnCustomItemTypes_A2", "A2"},
    {"other class removed", [](OdDgItemTypeLibrary& l) { l.deleteItemType(L"Own"); },
     "End:A2:Link,Length:double", "Seat:A2:Link", "DgnCustomItemTypes_A2", "A2"},
    {"struct class removed", [](OdDgItemTypeLibrary& l) { l.deleteItemType(L"Link"); }, "Length:double", "",
     "DgnCustomItemTypes_A2", "A2"},
  };
  for (const Step& s : steps)
  {
    SCOPED_TRACE(s.what);
    s.change(*a);
    EXPECT_EQ(types(*b->getItemType(L"Pipe")), s.pipe);
    EXPECT_EQ(types(*c->getItemType(L"Valve")), s.valve);
    for (const std::vector<OdDgECSchemaReference>& refs : {b->getSchemaReferences(), c->getSchemaReferences()})
    {
      ASSERT_EQ(refs.size(), 1u);
      EXPECT_EQ(narrow(refs[0].getSchemaName()), s.reference);
      EXPECT_EQ(narrow(refs[0].getPrefix()), s.prefix);
    }
    // The documents written say the same.
    const OdString docB = document(*b);
    const OdString docC = document(*c);
    EXPECT_TRUE(contains(docB, std::string("name=\"") + s.reference + "\"")) << narrow(docB);
    EXPECT_TRUE(contains(docC, std::string("name=\"") + s.reference + "\"")) << narrow(docC);
    const std::string pipeEnd = std::string(s.pipe).substr(0, std::string(s.pipe).find(','));
    const bool hasEnd = pipeEnd.rfind("End:", 0) == 0;
    EXPECT_EQ(contains(docB, "typeName=\"" + (hasEnd ? pipeEnd.substr(4) : std::string("?")) + "\""), hasEnd)
      << narrow(docB);
    EXPECT_EQ(contains(docB, "propertyName=\"End\""), hasEnd) << narrow(docB);
    EXPECT_EQ(contains(docC, "propertyName=\"Seat\""), std::string(s.valve) != "") << narrow(docC);
    EXPECT_EQ(types(*d->getItemType(L"Duct")), "End:a:Joint");
    EXPECT_FALSE(d->isModelModified());
  }
}

// A schema element whose reference names another prefix than the class
// carries, or a class of a schema nobody refers to, changes nobody.
TEST_F(SchemaElementWalks, OnlyTheReferringElementsAreOpenedAndChanged)
{
  OdDgItemTypeLibraryPtr a = add<OdDgItemTypeLibrary>(kLibraryA);
  OdDgItemTypeLibraryPtr d = add<OdDgItemTypeLibrary>(kLibraryD);
  OdDgItemTypeLibraryPtr b = add<OdDgItemTypeLibrary>(kLibraryB);
  ASSERT_EQ(d->updateDocument(), eOk);
  ASSERT_EQ(b->updateDocument(), eOk);
  const OdString before = b->getXmlText();
  // A class of D renamed: B does not refer to D.
  d->getItemType(L"Duct")->setName(L"Tube");
  EXPECT_FALSE(b->isModelModified());
  EXPECT_EQ(b->getXmlText(), before);
  // A class of A without users renamed: B's struct stays as it was named.
  a->getItemType(L"Own")->setName(L"Mine");
  EXPECT_EQ(types(*b->getItemType(L"Pipe")), "End:a:Joint,Length:double");
}

// Erasing a custom schema container takes the instances of its classes
// off the elements (those of other schemas stay) and the references to
// its schema out of the other containers and EC schemas; unerasing it
// changes nothing more.
TEST_F(SchemaElementWalks, AnErasedContainerTakesItsInstancesAndReferencesAlong)
{
  OdDgXMLCustomSchemaContainerPtr plant = add<OdDgXMLCustomSchemaContainer>(kContainerC);
  OdDgXMLCustomSchemaContainerPtr user = add<OdDgXMLCustomSchemaContainer>(
    L"<ECSchema schemaName=\"User\" version=\"01.00\" nameSpacePrefix=\"u\">"
    L"<ECSchemaReference name=\"Plant\" version=\"01.00\" prefix=\"pl\"/>"
    L"<ECSchemaReference name=\"Other\" version=\"01.00\" prefix=\"o\"/>"
    L"<ECClass typeName=\"Tap\"/></ECSchema>");
  OdDgECSchemaPtr schema = schematest::looseSchema(*db, L"Uses");
  schema->addReferencedSchema(OdDgECSchemaReference(L"Plant", L"01.00", L"pl"));
  ASSERT_EQ(schema->getReferencedSchemaCount(), 1u);

  OdSmartPtr<OdDgLine3d> line = schematest::lineInDefaultModel(*db);
  for (const wchar_t* s : {L"Plant", L"User"})
    line->itemTypes().addNewItemTypeInstance(odDgCreateECClassInstance(s, L"01.00", L"Valve", db.get()));
  ASSERT_EQ(line->itemTypes().getItemTypeInstanceCount(), 2u);

  ASSERT_EQ(plant->erase(), eOk);
  ASSERT_EQ(line->itemTypes().getItemTypeInstanceCount(), 1u);
  EXPECT_EQ(narrow(line->itemTypes().getItemTypeInstanceAt(0)->getSchemaName()), "User");
  EXPECT_TRUE(db->getECClassInstances(OdDgECClassKey{L"Plant", L"Valve"}).empty());
  const std::vector<OdDgECSchemaReference> left = user->getSchemaReferences();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(narrow(left[0].getSchemaName()), "Other");
  EXPECT_FALSE(contains(document(*user), "name=\"Plant\""));
  EXPECT_EQ(schema->getReferencedSchemaCount(), 0u);

  // Brought back, nothing more goes.
  line->itemTypes().addNewItemTypeInstance(odDgCreateECClassInstance(L"Plant", L"01.00", L"Valve", db.get()));
  ASSERT_EQ(plant->erase(false), eOk);
  EXPECT_EQ(line->itemTypes().getItemTypeInstanceCount(), 2u);
  EXPECT_EQ(user->getSchemaReferences().size(), 1u);
}

// An EC schema whose own classes take something from the erased
// container's schema loses that too, not only the reference: a class of it
// as base class, a struct property typed by it, a custom attribute of it.
TEST_F(SchemaElementWalks, AnErasedContainerLeavesNoUseInTheSchemasReferringToIt)
{
  OdDgXMLCustomSchemaContainerPtr plant = add<OdDgXMLCustomSchemaContainer>(kContainerC);
  OdDgECSchemaPtr schema = schematest::looseSchema(*db, L"Uses");
  const OdDgECSchemaReference plantSchema(L"Plant", L"01.00", L"pl");
  schema->addReferencedSchema(plantSchema);
  OdDgECClassReference valve;
  valve.setFromSchema(L"Valve", plantSchema);
  OdDgECClassPtr pump = odDgCreateECClass(false);
  pump->setName(L"Pump");
  ASSERT_TRUE(pump->addBaseClass(valve));
  OdDgECPropertyPtr seat = odDgCreateECProperty(true, false);
  seat->setName(L"Seat");
  seat->setType(kECTypeStruct, valve);
  ASSERT_TRUE(pump->addProperty(seat));
  ASSERT_TRUE(pump->addProperty(schematest::stringProperty(L"Tag")));
  ASSERT_TRUE(schema->addClass(pump));
  ASSERT_TRUE(schema->addCustomAttribute(std::make_shared<OdDgECCustomClassInstance>(L"Plant", L"01.00", L"Valve")));

  ASSERT_EQ(plant->erase(), eOk);
  EXPECT_EQ(schema->getReferencedSchemaCount(), 0u);
  EXPECT_EQ(schema->getCustomAttributeCount(), 0u);
  const OdDgECClassPtr held = schema->findClass(L"Pump");
  ASSERT_FALSE(held.isNull());
  EXPECT_EQ(held->getBaseClassCount(), 0u);
  EXPECT_TRUE(held->getProperty(L"Seat").isNull());
  EXPECT_FALSE(held->getProperty(L"Tag").isNull());
  ASSERT_EQ(schema->updateDocument(), eOk);
  EXPECT_FALSE(contains(schema->getXmlText(), "Plant"));
}

// Erasing an item type library does the same for its schema: its
// instances leave the elements (those of other schemas stay), the custom
// schema containers and EC schemas referring to it drop the reference;
// the libraries referring to it keep theirs. A read-only schema container
// of the same record goes the same way; unerasing changes nothing more.
TEST_F(SchemaElementWalks, AnErasedLibraryTakesItsInstancesAndReferencesAlong)
{
  for (const bool readOnly : {false, true})
  {
    SCOPED_TRACE(readOnly ? "schema container" : "library");
    OdDgItemTypeLibraryPtr a = readOnly ? OdDgItemTypeLibraryPtr(add<OdDgXMLSchemaContainer>(kLibraryA))
                                        : add<OdDgItemTypeLibrary>(kLibraryA);
    // The read-only container reports the name without the prefix; its
    // document, its instances and the other schemas name the schema with it.
    ASSERT_EQ(narrow(a->getSchemaReference().getSchemaName()), readOnly ? "A" : "DgnCustomItemTypes_A");
    OdDgItemTypeLibraryPtr b = add<OdDgItemTypeLibrary>(kLibraryB);
    OdDgXMLCustomSchemaContainerPtr c = add<OdDgXMLCustomSchemaContainer>(kContainerC);
    ASSERT_EQ(c->getSchemaReferences().size(), 1u);
    OdDgECSchemaPtr schema = schematest::looseSchema(*db, L"Uses");
    schema->addReferencedSchema(OdDgECSchemaReference(L"DgnCustomItemTypes_A", L"01.00", L"a"));
    ASSERT_EQ(schema->getReferencedSchemaCount(), 1u);

    OdSmartPtr<OdDgLine3d> line = schematest::lineInDefaultModel(*db);
    line->itemTypes().addNewItemTypeInstance(
      odDgCreateECClassInstance(L"DgnCustomItemTypes_A", L"01.00", L"Own", db.get()));
    line->itemTypes().addNewItemTypeInstance(odDgCreateECClassInstance(L"Plant", L"01.00", L"Valve", db.get()));
    ASSERT_EQ(line->itemTypes().getItemTypeInstanceCount(), 2u);

    ASSERT_EQ(a->erase(), eOk);
    ASSERT_EQ(line->itemTypes().getItemTypeInstanceCount(), 1u);
    EXPECT_EQ(narrow(line->itemTypes().getItemTypeInstanceAt(0)->getSchemaName()), "Plant");
    EXPECT_TRUE(db->getECClassInstances(OdDgECClassKey{L"DgnCustomItemTypes_A", L"Own"}).empty());
    EXPECT_TRUE(c->getSchemaReferences().empty());
    EXPECT_FALSE(contains(document(*c), "DgnCustomItemTypes_A"));
    EXPECT_EQ(schema->getReferencedSchemaCount(), 0u);
    // A library keeps its reference and what it says of A's struct.
    EXPECT_TRUE(contains(document(*b), "name=\"DgnCustomItemTypes_A\""));
    EXPECT_EQ(types(*b->getItemType(L"Pipe")), "End:a:Joint,Length:double");

    // Brought back, nothing more goes.
    line->itemTypes().addNewItemTypeInstance(
      odDgCreateECClassInstance(L"DgnCustomItemTypes_A", L"01.00", L"Own", db.get()));
    ASSERT_EQ(a->erase(false), eOk);
    EXPECT_EQ(line->itemTypes().getItemTypeInstanceCount(), 2u);
    ASSERT_EQ(line->erase(), eOk);
    for (OdDgElement* e : {static_cast<OdDgElement*>(a.get()), static_cast<OdDgElement*>(b.get()),
                           static_cast<OdDgElement*>(c.get()), static_cast<OdDgElement*>(schema.get())})
      ASSERT_EQ(e->erase(), eOk);
  }
}

// The elements a change reaches are recorded with it: undoing the rename
// of A's class brings B's struct back to its old name, redoing it renames
// it again.
class SchemaElementWalksUndo : public SchemaElementWalks
{
protected:
  SchemaElementWalksUndo() { services = dgntest::undoKeepingHost(); }
};

TEST_F(SchemaElementWalksUndo, UndoAndRedoTakeTheReferringElementsAlong)
{
  const OdDgElementId a = add<OdDgItemTypeLibrary>(kLibraryA)->elementId();
  const OdDgElementId b = add<OdDgItemTypeLibrary>(kLibraryB)->elementId();
  auto pipe = [&] { return types(*OdDgItemTypeLibrary::cast(b.openObject().get())->getItemType(L"Pipe")); };
  struct Step
  {
    const char* what;
    void (*change)(OdDgItemTypeLibrary& a);
    const char* after;
  };
  const Step steps[] = {
    {"class renamed", [](OdDgItemTypeLibrary& l) { l.getItemType(L"Joint")->setName(L"Link"); },
     "End:a:Link,Length:double"},
    {"struct class removed", [](OdDgItemTypeLibrary& l) { l.deleteItemType(L"Joint"); }, "Length:double"},
  };
  for (const Step& s : steps)
  {
    SCOPED_TRACE(s.what);
    const std::string before = pipe();
    ASSERT_EQ(before, "End:a:Joint,Length:double");
    db->startTransaction();
    s.change(*OdDgItemTypeLibrary::cast(a.openObject(kDgForWrite).get()));
    db->endTransaction();
    EXPECT_EQ(pipe(), s.after);
    db->undo();
    EXPECT_EQ(pipe(), before);
    db->redo();
    EXPECT_EQ(pipe(), s.after);
    db->undo();
  }
}

// An EC schema element's changes take the same ways: its class renamed,
// its name and version changed, the element erased.
TEST_F(SchemaElementWalks, AnECSchemasChangesReachTheLibrariesReferringToIt)
{
  OdDgECSchemaPtr s = schematest::looseSchema(*db, L"Fittings");
  s->setNamespacePrefix(L"f");
  OdDgECClassPtr joint = schematest::namedClass(L"Joint");
  ASSERT_TRUE(s->addClass(joint));
  OdDgItemTypeLibraryPtr b = add<OdDgItemTypeLibrary>(
    L"<ECSchema schemaName=\"DgnCustomItemTypes_B\" version=\"01.00\" nameSpacePrefix=\"B\">"
    L"<ECSchemaReference name=\"Fittings\" version=\"01.00\" prefix=\"fit\"/>"
    L"<ECClass typeName=\"Pipe\"><ECProperty propertyName=\"End\" typeName=\"fit:Joint\"/></ECClass>"
    L"</ECSchema>");
  OdDgXMLCustomSchemaContainerPtr c = add<OdDgXMLCustomSchemaContainer>(
    L"<ECSchema schemaName=\"Plant\" version=\"01.00\" nameSpacePrefix=\"pl\">"
    L"<ECSchemaReference name=\"Fittings\" version=\"01.00\" prefix=\"fit\"/>"
    L"<ECClass typeName=\"Valve\"/></ECSchema>");

  struct Step
  {
    const char* what;
    void (*change)(OdDgECSchema& s);
    const char* pipe;
    const char* reference;  // B's reference: name, version, prefix
    std::size_t containerReferences;
  };
  const Step steps[] = {
    {"class renamed", [](OdDgECSchema& e) { e.findClass(L"Joint")->setName(L"Link"); }, "End:fit:Link",
     "Fittings 01.00 fit", 1},
    {"schema renamed", [](OdDgECSchema& e) { e.setName(L"Fits"); }, "End:f:Link", "Fits 01.00 f", 1},
    {"version changed", [](OdDgECSchema& e) { e.setVersion(L"02.00"); }, "End:f:Link", "Fits 02.00 f", 1},
    {"schema erased", [](OdDgECSchema& e) { ASSERT_EQ(e.erase(), eOk); }, "End:f:Link", "Fits 02.00 f", 0},
  };
  for (const Step& k : steps)
  {
    SCOPED_TRACE(k.what);
    k.change(*s);
    EXPECT_EQ(types(*b->getItemType(L"Pipe")), k.pipe);
    ASSERT_NO_FATAL_FAILURE(expectOnlyReference(*b, k.reference));
    EXPECT_EQ(c->getSchemaReferences().size(), k.containerReferences);
  }
  EXPECT_TRUE(contains(document(*b), "typeName=\"f:Link\""));
}

// An EC schema referring to library A: its class derives from A's Joint
// and has a struct property of it. A rename of Joint and a rename of A
// reach both; removing Joint takes the base class and the struct property
// (which has no type left) away.
TEST_F(SchemaElementWalks, AnECSchemaReferringToALibraryFollowsIt)
{
  OdDgItemTypeLibraryPtr a = add<OdDgItemTypeLibrary>(kLibraryA);
  OdDgECSchemaPtr s = schematest::looseSchema(*db, L"Users");
  s->addReferencedSchema(a->getSchemaReference());
  OdDgECClassPtr user = schematest::namedClass(L"User");
  ASSERT_TRUE(user->addBaseClass(OdDgECClassReference(L"Joint", a->getSchemaReference())));
  OdDgECPropertyPtr end = odDgCreateECProperty(true, false);
  end->setName(L"End");
  end->setType(kECTypeStruct, OdDgECClassReference(L"Joint", a->getSchemaReference()));
  ASSERT_TRUE(user->addProperty(end));
  ASSERT_TRUE(s->addClass(user));
  // What the schema's class names of A: "schema.class" of its base class
  // and of its property's struct, and the schema's reference.
  auto named = [&] {
    const OdDgECClassPtr c = s->findClass(L"User");
    std::string out;
    for (OdUInt32 i = 0; i < c->getBaseClassCount(); ++i)
      out += narrow(c->getBaseClassAt(i).getSchemaName()) + "." + narrow(c->getBaseClassAt(i).getClassName()) + " ";
    OdDgECClassReference structClass;
    if (c->getPropertyCount() == 0)
      return out + "(no property) | " + narrow(s->getReferencedSchemaAt(0).getSchemaName());
    c->getPropertyAt(0)->getType(structClass);
    return out + narrow(structClass.getSchemaName()) + "." + narrow(structClass.getClassName()) + " | " +
           narrow(s->getReferencedSchemaAt(0).getSchemaName());
  };
  ASSERT_EQ(named(), "DgnCustomItemTypes_A.Joint DgnCustomItemTypes_A.Joint | DgnCustomItemTypes_A");
  struct Step
  {
    const char* what;
    void (*change)(OdDgItemTypeLibrary& a);
    const char* after;
  };
  const Step steps[] = {
    {"class renamed", [](OdDgItemTypeLibrary& l) { l.getItemType(L"Joint")->setName(L"Link"); },
     "DgnCustomItemTypes_A.Link DgnCustomItemTypes_A.Link | DgnCustomItemTypes_A"},
    {"library renamed", [](OdDgItemTypeLibrary& l) { l.setName(L"A2"); },
     "DgnCustomItemTypes_A2.Link DgnCustomItemTypes_A2.Link | DgnCustomItemTypes_A2"},
    {"class removed", [](OdDgItemTypeLibrary& l) { l.deleteItemType(L"Link"); },
     "(no property) | DgnCustomItemTypes_A2"},
  };
  for (const Step& k : steps)
  {
    SCOPED_TRACE(k.what);
    k.change(*a);
    EXPECT_EQ(named(), k.after);
    EXPECT_TRUE(s->isModelModified());
  }
}

// A custom schema container's changes reach a library referring to it:
// its renamed schema and version, its item type renamed and deleted.
TEST_F(SchemaElementWalks, ACustomContainersChangesReachTheLibrariesReferringToIt)
{
  OdDgXMLCustomSchemaContainerPtr c = add<OdDgXMLCustomSchemaContainer>(
    L"<ECSchema schemaName=\"Plant\" version=\"01.00\" nameSpacePrefix=\"pl\">"
    L"<ECClass typeName=\"Seat\"/><ECClass typeName=\"Valve\"/></ECSchema>");
  OdDgItemTypeLibraryPtr b = add<OdDgItemTypeLibrary>(
    L"<ECSchema schemaName=\"DgnCustomItemTypes_B\" version=\"01.00\" nameSpacePrefix=\"B\">"
    L"<ECSchemaReference name=\"Plant\" version=\"01.00\" prefix=\"pl\"/>"
    L"<ECClass typeName=\"Pipe\"><ECProperty propertyName=\"End\" typeName=\"pl:Seat\"/></ECClass>"
    L"</ECSchema>");
  struct Step
  {
    const char* what;
    void (*change)(OdDgXMLCustomSchemaContainer& c);
    const char* pipe;
    const char* reference;  // B's reference: name, version, prefix
  };
  const Step steps[] = {
    {"schema renamed", [](OdDgXMLCustomSchemaContainer& e) { e.setName(L"Works"); }, "End:pl:Seat",
     "Works 01.00 pl"},
    {"version changed", [](OdDgXMLCustomSchemaContainer& e) { e.setVersion(L"01.01"); }, "End:pl:Seat",
     "Works 01.01 pl"},
    {"prefix changed", [](OdDgXMLCustomSchemaContainer& e) { e.setNamespacePrefix(L"w"); }, "End:pl:Seat",
     "Works 01.01 pl"},
    {"class renamed", [](OdDgXMLCustomSchemaContainer& e) { e.getItemType(L"Seat")->setName(L"Chair"); },
     "End:pl:Chair", "Works 01.01 pl"},
    {"other class deleted", [](OdDgXMLCustomSchemaContainer& e) { e.deleteItemType(L"Valve"); }, "End:pl:Chair",
     "Works 01.01 pl"},
    {"class deleted", [](OdDgXMLCustomSchemaContainer& e) { e.deleteItemType(L"Chair"); }, "", "Works 01.01 pl"},
  };
  for (const Step& k : steps)
  {
    SCOPED_TRACE(k.what);
    k.change(*c);
    EXPECT_EQ(types(*b->getItemType(L"Pipe")), k.pipe);
    ASSERT_NO_FATAL_FAILURE(expectOnlyReference(*b, k.reference));
  }
}
