// Schema and class look-ups in a database: schema elements by name, their
// references, the classes they hold (item types converted), and values
// initialised from any kind of property definition.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "database/DgDatabase.h"
#include "ecschemas/DgECSchemaElement.h"
#include "elements/DgECInstance.h"
#include "itemtypes/DgECLookup.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "itemtypes/DgXMLCustomSchemaContainer.h"
#include "OdAnsiString.h"
#include "tables/DgTables.h"

namespace
{
// Short name for the value type, used mainly for its kinds, such as V::kDouble.
typedef OdDgECPropertyInstance V;

// Widget has two plain properties and a struct property whose class, Fitting, comes later in the
// document. Frame names its struct class through the prefix sh, which the document ties to a
// schema Shapes that the fixture does not add to the database. The space in the schema name is
// stored as __x0020__.
const wchar_t kWidgetSchema[] =
  L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
  L"<ECSchema schemaName=\"My__x0020__Widgets\" nameSpacePrefix=\"mw\" version=\"02.05\">"
  L"<ECClass typeName=\"Widget\" isDomainClass=\"True\">"
  L"<ECProperty propertyName=\"Length\" typeName=\"double\"/>"
  L"<ECProperty propertyName=\"Count\" typeName=\"long\"/>"
  L"<ECStructProperty propertyName=\"Component\" typeName=\"Fitting\"/>"
  L"</ECClass>"
  L"<ECSchemaReference name=\"Shapes\" version=\"01.00\" prefix=\"sh\"/>"
  L"<ECClass typeName=\"Frame\"><ECStructProperty propertyName=\"Outline\" typeName=\"sh:Polygon\"/></ECClass>"
  L"<ECClass typeName=\"Fitting\" isStruct=\"True\"><ECProperty propertyName=\"Code\" typeName=\"string\"/></ECClass>"
  L"</ECSchema>";

// The name starts with the leading text of item type libraries. Sofa has one property for each
// trait tested below: a plain number, a read-only string and an array.
const wchar_t kFurnitureLibrary[] =
  L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
  L"<ECSchema schemaName=\"DgnCustomItemTypes_Furniture\" nameSpacePrefix=\"furn\" version=\"01.00\">"
  L"<ECClass typeName=\"Sofa\" isDomainClass=\"true\">"
  L"<ECProperty propertyName=\"Seats\" typeName=\"int\"/>"
  L"<ECProperty propertyName=\"Maker\" typeName=\"string\" readOnly=\"true\"/>"
  L"<ECArrayProperty propertyName=\"Widths\" typeName=\"double\"/>"
  L"</ECClass>"
  L"</ECSchema>";

// Gives each test a new database with one schema and one library, both in the tag definition set
// table, where the look-ups have to find them.
class ECLookup : public dbtest::FreshDatabase
{
protected:
  void SetUp() override
  {
    dbtest::FreshDatabase::SetUp();
    OdDgTagDefinitionSetTablePtr table = db->getTagDefinitionSetTable(kDgOpenForWrite);
    schema = OdDgECSchema::createObject();
    table->add(schema.get());
    // Name and version are stored beside the document and repeat what it says. The prefix is not
    // set here, so it can come only from the document.
    schema->setStoredName(L"My__x0020__Widgets");
    schema->setStoredVersion(L"02.05");
    // A fatal failure in SetUp keeps the test body from running on half-made elements.
    ASSERT_EQ(schema->setXmlText(kWidgetSchema), eOk);
    library = OdDgItemTypeLibrary::createObject();
    table->add(library.get());
    library->setStoredName(L"DgnCustomItemTypes_Furniture");
    library->setStoredVersion(L"01.00");
    ASSERT_EQ(library->setXmlText(kFurnitureLibrary), eOk);
  }
  OdDgECSchemaPtr schema;
  OdDgItemTypeLibraryPtr library;
};
} // namespace

// Names as typed and as stored, with and without the library's leading
// text; the retry happens once and only for a longer name; case counts.
TEST_F(ECLookup, SchemaElementsAreFoundByName)
{
  // A default id is null, which is what a failed look-up answers.
  const OdDgElementId none;
  const struct
  {
    const wchar_t* name;
    OdDgElementId expected;
  } cases[] = {
    {L"My Widgets", schema->elementId()},
    {L"My__x0020__Widgets", schema->elementId()},
    {L"DgnCustomItemTypes_My__x0020__Widgets", schema->elementId()},
    {L"Furniture", library->elementId()},
    {L"DgnCustomItemTypes_Furniture", library->elementId()},
    {L"furniture", none},
    {L"DgnCustomItemTypes_", none},
    {L"DgnCustomItemTypes_DgnCustomItemTypes_Furniture", none},
    {L"", none},
  };
  for (const auto& c : cases)
  {
    // Names the row in the failure message, since the check below is the same line for each row.
    SCOPED_TRACE(OdAnsiString(OdString(c.name)).c_str());
    EXPECT_EQ(odDgFindECSchemaId(c.name, db.get()), c.expected);
  }
  EXPECT_TRUE(odDgFindECSchemaId(L"Furniture", nullptr).isNull());
  // Version and prefix are left empty in this reference, and the name alone is enough to find the
  // library.
  EXPECT_EQ(odDgFindECSchema(OdDgECSchemaReference(L"Furniture", L"", L""), db.get()), library->elementId());
}

TEST_F(ECLookup, SchemaElementsGiveTheirReferences)
{
  const OdDgECSchemaReference s = odDgGetECSchemaReference(schema->elementId());
  EXPECT_EQ(s.getSchemaName(), OdString(L"My__x0020__Widgets"));
  // The prefix checked after this shows that the document was read, because the fixture stores
  // only the name and the version.
  EXPECT_EQ(s.getVersion(), OdString(L"02.05"));
  EXPECT_EQ(s.getPrefix(), OdString(L"mw"));
  // The stored library name already has the leading text: no second copy.
  const OdDgECSchemaReference l = odDgGetECSchemaReferenceByName(L"Furniture", db.get());
  EXPECT_EQ(l.getSchemaName(), OdString(L"DgnCustomItemTypes_Furniture"));
  EXPECT_EQ(l.getVersion(), OdString(L"01.00"));
  EXPECT_EQ(l.getPrefix(), OdString(L"furn"));
  // A library stored by its bare name gains it.
  library->setStoredName(L"Furniture");
  // The name in the document has not changed, only the stored one, and the reference still comes
  // out with the leading text once.
  EXPECT_EQ(odDgGetECSchemaReference(library->elementId()).getSchemaName(),
            OdString(L"DgnCustomItemTypes_Furniture"));

  EXPECT_TRUE(odDgGetECSchemaReference(OdDgElementId()).isEmpty());
  // The table is an element too, but it bears no schema, so the answer is an empty reference like
  // the one for a null id.
  EXPECT_TRUE(odDgGetECSchemaReference(db->getTagDefinitionSetTable()->elementId()).isEmpty());
  EXPECT_TRUE(odDgGetECSchemaReferenceByName(L"Nothing", db.get()).isEmpty());
}

TEST_F(ECLookup, ClassesOfSchemasAndLibrariesAreFound)
{
  const OdDgECClassReference widget(L"Widget", OdDgECSchemaReference(L"My__x0020__Widgets", L"02.05", L"mw"));
  OdDgECClassPtr w = odDgFindECClass(widget, db.get());
  ASSERT_FALSE(w.isNull());
  EXPECT_EQ(w->getName(), OdString(L"Widget"));
  EXPECT_EQ(w->getSchemaReference().getSchemaName(), OdString(L"My__x0020__Widgets"));
  ASSERT_EQ(w->getPropertyCount(), 3u);
  EXPECT_EQ(w->getPropertyAt(0)->getTypeCode(), kECTypeDouble);
  // Checked before the next line uses the result, because a property that is not found comes back
  // as null.
  ASSERT_FALSE(widget.findProperty(L"Count", db.get()).isNull());
  EXPECT_EQ(widget.findProperty(L"Count", db.get())->getTypeCode(), kECTypeLong);
  // Code belongs to Fitting. The search does not go down into the class of the struct property
  // Component.
  EXPECT_TRUE(widget.findProperty(L"Code", db.get()).isNull());
  EXPECT_TRUE(OdDgECClass::cast(odDgFindECClassObject(widget, db.get()).get()).get() != nullptr);

  // Type names with a prefix name the schema the document refers to.
  OdDgECClassPtr frame = odDgFindECClass(OdDgECClassReference(L"Frame", widget.schemaReference()), db.get());
  ASSERT_FALSE(frame.isNull());
  ASSERT_EQ(frame->getPropertyCount(), 1u);
  OdDgECClassReference outline;
  EXPECT_EQ(frame->getPropertyAt(0)->getType(outline), kECTypeStruct);
  // "sh:Polygon" is split at the colon: the class name is Polygon, and sh is looked up among the
  // schema references of the document, which gives Shapes. This works although no element of that
  // schema was added.
  EXPECT_EQ(outline.getClassName(), OdString(L"Polygon"));
  EXPECT_EQ(outline.getSchemaName(), OdString(L"Shapes"));

  // The library's item type comes back as itself, and as an EC class.
  const OdDgECClassReference sofa(L"Sofa", OdDgECSchemaReference(L"DgnCustomItemTypes_Furniture", L"01.00", L"furn"));
  // This look-up returns the object as the library keeps it, an item type, so it has to be cast
  // before use. The look-up by odDgFindECClass further down gives the same definition converted to
  // an EC class.
  OdDgItemTypePtr type = OdDgItemType::cast(odDgFindECClassObject(sofa, db.get()).get());
  ASSERT_FALSE(type.isNull());
  EXPECT_EQ(type->getPropertyCount(), 3u);
  EXPECT_EQ(odDgGetECClassReference(type.get()).getClassName(), OdString(L"Sofa"));
  EXPECT_EQ(odDgGetECClassReference(type.get()).getSchemaName(), OdString(L"DgnCustomItemTypes_Furniture"));
  OdDgECClassPtr s = odDgFindECClass(sofa, db.get());
  ASSERT_FALSE(s.isNull());
  // Follows from isDomainClass="true" on Sofa in the library document.
  EXPECT_EQ(s->getClassType(), kECClassDomain);
  ASSERT_EQ(s->getPropertyCount(), 3u);
  EXPECT_EQ(s->getPropertyAt(0)->getTypeCode(), kECTypeInt);
  EXPECT_TRUE(s->getPropertyAt(1)->isReadOnly());
  EXPECT_TRUE(s->getPropertyAt(2)->isArray());
  // Both forms of the definition have to give equal references, or a reference taken from one
  // could not be used to find the other.
  EXPECT_EQ(odDgGetECClassReference(s.get()), odDgGetECClassReference(type.get()));

  // The references find the same through their own members.
  EXPECT_EQ(sofa.findSchema(db.get()), library->elementId());
  // A class reference also gives its schema part, which can be searched for on its own.
  EXPECT_EQ(widget.schemaReference().findSchema(db.get()), schema->elementId());
  ASSERT_FALSE(sofa.findClass(db.get()).isNull());
  EXPECT_EQ(sofa.findClass(db.get())->getPropertyCount(), 3u);
  // Without a database there is nowhere to look, and the members answer null just as the free
  // functions do.
  EXPECT_TRUE(sofa.findClass(nullptr).isNull());
  EXPECT_TRUE(sofa.findSchema(nullptr).isNull());

  // Missing definitions answer null without raising.
  const OdDgECClassReference missing[] = {
    OdDgECClassReference(L"Chair", sofa.schemaReference()),
    OdDgECClassReference(L"Sofa", OdDgECSchemaReference(L"Nowhere", L"01.00", L"")),
    OdDgECClassReference(),
  };
  // The rows are a known schema without the class, a schema that is not in the database, and an
  // empty reference. Each goes through the three ways to look up a class.
  for (const OdDgECClassReference& m : missing)
  {
    EXPECT_TRUE(odDgFindECClass(m, db.get()).isNull());
    EXPECT_TRUE(odDgFindECClassObject(m, db.get()).isNull());
    EXPECT_TRUE(m.findClass(db.get()).isNull());
  }
  EXPECT_TRUE(odDgFindECClass(sofa, nullptr).isNull());
  EXPECT_TRUE(odDgGetECClassReference(nullptr).isEmpty());
  // A schema element is an object of the database but no class, so it gives an empty reference, as
  // null does.
  EXPECT_TRUE(odDgGetECClassReference(schema.get()).isEmpty());
}

// A changed document is read again, not answered from what was parsed.
TEST_F(ECLookup, EditedDocumentsAreReadAgain)
{
  const OdDgECClassReference widget(L"Widget", OdDgECSchemaReference(L"My__x0020__Widgets", L"02.05", L"mw"));
  // This first look-up matters: it makes the schema parse its document, so a stale answer would
  // show after the edit.
  ASSERT_FALSE(odDgFindECClass(widget, db.get()).isNull());
  OdString edited(kWidgetSchema);
  // Changes the class name only at its definition, as no other part of the document refers to
  // Widget.
  edited.replace(L"typeName=\"Widget\"", L"typeName=\"Gadget\"");
  ASSERT_EQ(schema->setXmlText(edited), eOk);
  EXPECT_TRUE(odDgFindECClass(widget, db.get()).isNull());
  EXPECT_FALSE(odDgFindECClass(OdDgECClassReference(L"Gadget", widget.schemaReference()), db.get()).isNull());
}

// What the element holds is what a look-up answers: an edit made through
// the element is seen at once, while its record still holds the document as read.
TEST_F(ECLookup, EditsThroughTheElementAreSeenBeforeASave)
{
  const OdDgECSchemaReference widgets(L"My__x0020__Widgets", L"02.05", L"mw");
  const OdDgECClassReference widget(L"Widget", widgets);
  // Taken before any edit, to compare with the record at the end.
  const OdString document = schema->getXmlText();
  OdDgECClassPtr held = schema->findClass(L"Widget");
  ASSERT_FALSE(held.isNull());
  // The same object, not an equal one. Since the look-up hands out the class that the element
  // itself holds, a change made through either is seen through both.
  EXPECT_EQ(odDgFindECClass(widget, db.get()).get(), held.get());

  // The two switches stand for struct and array, so this makes a plain single property.
  OdDgECPropertyPtr weight = odDgCreateECProperty(false, false);
  weight->setName(L"Weight");
  weight->setType(kECTypeInt, OdDgECClassReference());
  ASSERT_TRUE(held->addProperty(weight));
  OdDgECClassPtr gadget = odDgCreateECClass(false);
  gadget->setName(L"Gadget");
  ASSERT_TRUE(schema->addClass(gadget));
  ASSERT_TRUE(schema->removeClass(L"Frame"));

  // Widget had three properties and gained Weight, Gadget is new and empty, Frame was removed, and
  // Fitting was not touched and keeps its one.
  const struct
  {
    const wchar_t* className;
    int properties; // -1: no such class
  } cases[] = {{L"Widget", 4}, {L"Gadget", 0}, {L"Frame", -1}, {L"Fitting", 1}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(OdAnsiString(OdString(c.className)).c_str());
    OdDgECClassPtr found = odDgFindECClass(OdDgECClassReference(c.className, widgets), db.get());
    // Has to be fatal: if a class is missing that should be there, the checks after it have
    // nothing to work on.
    ASSERT_EQ(found.isNull(), c.properties < 0);
    if (found.isNull())
      continue;
    EXPECT_EQ(found->getPropertyCount(), static_cast<unsigned>(c.properties));
    // Gadget was created without a schema, so this also shows that addClass made it part of this
    // one.
    EXPECT_EQ(found->getSchemaReference().getSchemaName(), widgets.getSchemaName());
  }
  OdDgECPropertyPtr found = odDgFindECProperty(widget, L"Weight", db.get());
  ASSERT_FALSE(found.isNull());
  EXPECT_EQ(found->getTypeCode(), kECTypeInt);
  EXPECT_TRUE(schema->isModelModified());
  // The record still holds the document as it was read; the schema itself
  // answers the one its edits make.
  EXPECT_EQ(schema->OdDgSchemaBearing::getXmlText(), document);
  // find gives a negative number when the text does not occur, so zero or more means that the new
  // class has been written into the document.
  EXPECT_GE(schema->getXmlText().find(L"typeName=\"Gadget\""), 0);

  // The library's item types the same way.
  const OdDgECClassReference sofa(L"Sofa", OdDgECSchemaReference(L"DgnCustomItemTypes_Furniture", L"01.00", L"furn"));
  OdDgItemTypePtr type = library->getItemType(L"Sofa");
  ASSERT_FALSE(type.isNull());
  OdDgItemTypePropertyPtr colour = OdDgItemTypeProperty::createObject();
  colour->setName(L"Colour");
  colour->setType(OdDgItemTypeProperty::kString);
  // Sofa has three properties in the document, so the new one becomes the fourth and is found at
  // index 3 below.
  type->addProperty(colour);
  OdDgECClassPtr asClass = odDgFindECClass(sofa, db.get());
  ASSERT_FALSE(asClass.isNull());
  ASSERT_EQ(asClass->getPropertyCount(), 4u);
  EXPECT_EQ(asClass->getPropertyAt(3)->getName(), OdString(L"Colour"));
  EXPECT_EQ(asClass->getPropertyAt(3)->getTypeCode(), kECTypeString);
}

TEST(ECLookupConversions, ItemTypePropertyTypesMapToECTypes)
{
  const OdDgECSchemaReference lib(L"DgnCustomItemTypes_Lib", L"01.00", L"lib");
  for (OdUInt32 code = 0; code <= 9; ++code)
  {
    SCOPED_TRACE(code);
    // Filled beforehand so that the test can tell whether a plain type clears the reference or
    // merely leaves it alone.
    OdDgECClassReference structClass(L"stale", lib);
    const OdDgECPropertyType type = odDgMapItemTypePropertyType(code, L"Address", lib, structClass);
    // Codes 1 to 7 keep their number as the EC type. The others tried here, 0, 8 and 9, become
    // structs, with the class taken from the given type name and library.
    if (code >= 1 && code <= 7)
    {
      EXPECT_EQ(type, static_cast<OdDgECPropertyType>(code));
      EXPECT_TRUE(structClass.isEmpty());
    }
    else
    {
      EXPECT_EQ(type, kECTypeStruct);
      EXPECT_EQ(structClass, OdDgECClassReference(L"Address", lib));
    }
  }
}

TEST(ECLookupConversions, ItemTypesBecomeECClasses)
{
  OdDgModuleScope module;
  // Null converts to null, so a caller can pass on the result of a failed look-up.
  EXPECT_TRUE(odDgItemTypeToECClass(nullptr).isNull());
  EXPECT_TRUE(odDgItemTypePropertyToECProperty(nullptr, OdDgECSchemaReference()).isNull());
  const struct
  {
    OdDgItemType::Category category;
    OdDgECClassType expected;
  } kinds[] = {{OdDgItemType::kItemType, kECClassDomain},
               {OdDgItemType::kStruct, kECClassStruct},
               {OdDgItemType::kCustomAttribute, kECClassCustomAttribute}};
  for (const auto& k : kinds)
  {
    OdDgItemTypePtr type = OdDgItemType::createObject();
    // The space in this name and in the property name below tests the encoding: an item type has
    // names as typed, an EC class has them as stored.
    type->setName(L"Title Block");
    type->setDescription(L"sheet corner");
    // This item type belongs to no library, so the schema reference has to be set by hand.
    type->setSchemaReference(OdDgECSchemaReference(L"DgnCustomItemTypes_Lib", L"01.00", L"lib"));
    type->setCategory(k.category);
    OdDgItemTypePropertyPtr plain = OdDgItemTypeProperty::createObject();
    plain->setName(L"Sheet No");
    plain->setType(OdDgItemTypeProperty::kInteger);
    plain->setReadOnlyFlag(true);
    type->addProperty(plain);
    OdDgItemTypePropertyPtr custom = OdDgItemTypeProperty::createObject();
    custom->setName(L"Where");
    // For a custom type the name says which struct class is meant. It carries no schema, so the
    // conversion uses the schema of the item type.
    custom->setTypeName(L"Address");
    custom->setType(OdDgItemTypeProperty::kCustom);
    type->addProperty(custom);

    OdDgECClassPtr cls = odDgItemTypeToECClass(type.get());
    ASSERT_FALSE(cls.isNull());
    EXPECT_FALSE(cls->isRelationshipClass());
    EXPECT_EQ(cls->getClassType(), k.expected);
    EXPECT_EQ(cls->getName(), OdString(L"Title__x0020__Block"));
    EXPECT_EQ(cls->getDescription(), OdString(L"sheet corner"));
    EXPECT_EQ(cls->getSchemaReference(), OdDgECSchemaReference(L"DgnCustomItemTypes_Lib", L"01.00", L"lib"));
    ASSERT_EQ(cls->getPropertyCount(), 2u);
    // "Sheet No" becomes "Sheet__x0020__No", by the same rule as the class name.
    EXPECT_EQ(cls->getPropertyAt(0)->getName(), OdString(L"Sheet__x0020__No"));
    EXPECT_EQ(cls->getPropertyAt(0)->getTypeCode(), kECTypeInt);
    EXPECT_TRUE(cls->getPropertyAt(0)->isReadOnly());
    OdDgECClassReference structClass;
    EXPECT_EQ(cls->getPropertyAt(1)->getType(structClass), kECTypeStruct);
    EXPECT_EQ(structClass.getClassName(), OdString(L"Address"));
    // Address is not defined anywhere in this test. The reference is made from the names alone,
    // without a look-up.
    EXPECT_EQ(structClass.getSchemaName(), OdString(L"DgnCustomItemTypes_Lib"));
  }
}

TEST(ECLookupConversions, CustomItemTypesBecomeECClassesOfTheirSwitches)
{
  OdDgModuleScope module;
  EXPECT_TRUE(odDgCustomItemTypeToECClass(nullptr).isNull());
  EXPECT_TRUE(odDgCustomItemTypePropertyToECProperty(nullptr, OdDgECSchemaReference()).isNull());
  const struct
  {
    bool customAttribute, domain, isStruct;
    // An int and not the enum type, because domain and struct can be set together and then give
    // both bits, and no switch at all gives 0.
    int expected;
  } kinds[] = {{true, true, true, kECClassCustomAttribute},
               {false, true, true, kECClassDomain | kECClassStruct},
               {false, true, false, kECClassDomain},
               {false, false, true, kECClassStruct},
               {false, false, false, 0}};
  const OdDgECSchemaReference pumps(L"Pumps", L"01.02", L"pp");
  for (const auto& k : kinds)
  {
    OdDgCustomItemTypePtr type = OdDgCustomItemType::createObject();
    type->setName(L"Pump Unit");
    type->setSchemaReference(pumps);
    // This switch outweighs the other two: the first row sets all three and expects a custom
    // attribute class alone.
    type->setCustomAttributeClassFlag(k.customAttribute);
    type->setDomainClassFlag(k.domain);
    type->setStructFlag(k.isStruct);
    OdDgCustomItemTypePropertyPtr flow = OdDgCustomItemTypeProperty::createObject();
    flow->setName(L"Flow rate");
    flow->setType(OdDgItemTypeProperty::kDouble);
    flow->setArrayFlag(true);
    type->addProperty(flow);
    OdDgCustomItemTypePropertyPtr seal = OdDgCustomItemTypeProperty::createObject();
    seal->setName(L"Seal");
    seal->setTypeName(L"Gasket");
    seal->setType(OdDgItemTypeProperty::kCustom);
    // For a custom item type property the struct switch is set beside the custom type and its type
    // name.
    seal->setIsStruct(true);
    type->addProperty(seal);

    OdDgECClassPtr cls = odDgCustomItemTypeToECClass(type.get());
    ASSERT_FALSE(cls.isNull());
    EXPECT_EQ(static_cast<int>(cls->getClassType()), k.expected);
    EXPECT_EQ(cls->getName(), OdString(L"Pump__x0020__Unit"));
    EXPECT_EQ(cls->getSchemaReference(), pumps);
    ASSERT_EQ(cls->getPropertyCount(), 2u);
    EXPECT_TRUE(cls->getPropertyAt(0)->isArray());
    EXPECT_EQ(cls->getPropertyAt(0)->getTypeCode(), kECTypeDouble);
    EXPECT_TRUE(cls->getPropertyAt(1)->isStruct());
    OdDgECClassReference structClass;
    EXPECT_EQ(cls->getPropertyAt(1)->getType(structClass), kECTypeStruct);
    // The type name Gasket has no schema of its own and gets the schema of the item type, version
    // and prefix included.
    EXPECT_EQ(structClass, OdDgECClassReference(L"Gasket", pumps));
  }

  // A custom item type property gives a single value empty contents.
  OdDgCustomItemTypePropertyPtr head = OdDgCustomItemTypeProperty::createObject();
  head->setName(L"Head");
  head->setType(OdDgItemTypeProperty::kDouble);
  // The value already has the right type and holds 9.5, so a result of 0.0 under the new name
  // shows that it was really reset.
  V v(L"old");
  v.setDouble(9.5);
  // A double needs no class from the database, so null will do here.
  odDgInitECValueFromDefinition(v, head.get(), nullptr);
  EXPECT_EQ(v.getName(), OdString(L"Head"));
  EXPECT_EQ(v.getType(), V::kDouble);
  EXPECT_EQ(v.getDouble(), 0.0);
}

TEST_F(ECLookup, CustomSchemaContainersGiveTheirCustomItemTypesAsClasses)
{
  OdDgTagDefinitionSetTablePtr table = db->getTagDefinitionSetTable(kDgOpenForWrite);
  OdDgXMLCustomSchemaContainerPtr container = OdDgXMLCustomSchemaContainer::createObject();
  table->add(container.get());
  container->setName(L"Pumps");
  container->setVersion(L"01.02");
  OdDgCustomItemTypePtr pump = OdDgCustomItemType::createObject();
  pump->setName(L"Pump");
  // Joining the container is what gives the item type its schema. The reference below is therefore
  // read from the container's item and not put together by hand.
  container->addItemType(pump.get());
  const OdDgECClassReference reference(L"Pump", container->getItemType(0u)->getSchemaReference());
  EXPECT_EQ(odDgGetECClassReference(container->getItemType(0u).get()), reference);
  OdDgECClassPtr cls = odDgFindECClass(reference, db.get());
  ASSERT_FALSE(cls.isNull());
  EXPECT_EQ(cls->getName(), OdString(L"Pump"));
  EXPECT_EQ(cls->getSchemaReference().getSchemaName(), OdString(L"Pumps"));
  // Here a class reference stands in for the schema reference, so Valve is looked for in the same
  // schema as Pump and is not found.
  EXPECT_TRUE(odDgFindECClass(OdDgECClassReference(L"Valve", reference), db.get()).isNull());
}

TEST_F(ECLookup, ValuesInitialiseFromEveryKindOfDefinition)
{
  // An EC property resets a value of its own type to the empty contents.
  OdDgECPropertyPtr count = odDgCreateECProperty(false, false);
  count->setName(L"Count");
  count->setType(kECTypeLong, OdDgECClassReference());
  // Of the same type as the definition, so only the name and the contents should change: 42 has to
  // become 0.
  V held(L"old");
  held.setInt64(42);
  held.initFromDefinition(count.get(), db.get());
  EXPECT_EQ(held.getName(), OdString(L"Count"));
  EXPECT_EQ(held.getType(), V::kInt64);
  EXPECT_EQ(held.getInt64(), 0);

  // Each row pairs a type and the array switch with the kind of value expected. The array switch
  // leads to the array kind of the same type, and a struct array holds class instances.
  const struct
  {
    OdDgECPropertyType type;
    bool array;
    V::ValueType expected;
  } ec[] = {{kECTypeString, false, V::kString},       {kECTypeDouble, true, V::kDoubleArray},
            {kECTypeInt, false, V::kInt32},           {kECTypeBoolean, true, V::kBoolArray},
            {kECTypeDateTime, false, V::kDateTime},   {kECTypePoint3d, false, V::kPoint3d},
            {kECTypeBinary, true, V::kBinaryArray},   {kECTypeStruct, true, V::kClassInstanceArray}};
  for (const auto& c : ec)
  {
    SCOPED_TRACE(c.type);
    OdDgECPropertyPtr p = odDgCreateECProperty(c.type == kECTypeStruct, c.array);
    p->setName(L"p");
    // A struct needs a class to refer to, and Fitting from the fixture's schema is one the
    // database can find. The other types take an empty reference.
    p->setType(c.type, c.type == kECTypeStruct
                         ? OdDgECClassReference(L"Fitting", odDgGetECSchemaReference(schema->elementId()))
                         : OdDgECClassReference());
    V v;
    // A string to begin with, so the definition has to change the kind of the value and not just
    // its contents.
    v.setString(L"leftover");
    v.initFromDefinition(p.get(), db.get());
    EXPECT_EQ(v.getType(), c.expected);
  }

  // Item type properties: a single value takes the default, or the empty
  // contents without one; an array is emptied.
  OdDgItemTypePropertyPtr length = OdDgItemTypeProperty::createObject();
  length->setName(L"Length");
  length->setType(OdDgItemTypeProperty::kDouble);
  V v;
  v.initFromDefinition(length.get(), db.get());
  EXPECT_EQ(v.getType(), V::kDouble);
  EXPECT_EQ(v.getDouble(), 0.0);
  // Up to here the property has no default, and the value came out as 0.0. With this default the
  // same call has to give 2.5.
  OdDgItemTypePropertyValue d;
  d.setDoubleValue(2.5);
  length->setDefaultValue(d);
  v.initFromDefinition(length.get(), db.get());
  EXPECT_EQ(v.getName(), OdString(L"Length"));
  EXPECT_EQ(v.getType(), V::kDouble);
  EXPECT_EQ(v.getDouble(), 2.5);
  // The default of 2.5 is still set, but as an array the property no longer gives it as a single
  // value.
  length->setArrayFlag(true);
  v.initFromDefinition(length.get(), db.get());
  EXPECT_EQ(v.getType(), V::kDoubleArray);

  // A null definition or another object changes nothing.
  V untouched(L"keep");
  untouched.setInt32(7);
  untouched.initFromDefinition(nullptr, db.get());
  // A schema is an object but no property definition, so the value stays as it was, name included.
  untouched.initFromDefinition(schema.get(), db.get());
  EXPECT_EQ(untouched.getName(), OdString(L"keep"));
  EXPECT_EQ(untouched.getInt32(), 7);
}

// An instance conformed to a class (an EC class or an item type) takes the
// class's reference; a value named after a property is set up afresh from
// it, a property without a value gets one only when asked, in the
// definition's order; values of no property stay. Other objects change
// nothing.
TEST_F(ECLookup, InstancesConformToAClassOrItemType)
{
  const OdDgECClassPtr widget = schema->findClass(L"Widget");
  ASSERT_FALSE(widget.isNull());
  const OdDgItemTypePtr sofa = library->getItemType(L"Sofa");
  ASSERT_FALSE(sofa.isNull());
  const struct
  {
    const char* what;
    const OdRxObject* definition;
    const wchar_t* held;   // the name of the value the instance holds
    const wchar_t* schemaName;
    const wchar_t* className;
    // Values that are already there keep their places, and missing ones follow in the order of the
    // definition. For Widget the instance holds Count and Stray, so Length and Component come
    // after them.
    std::vector<std::pair<std::string, V::ValueType>> added; // values after conforming with the add switch
  } cases[] = {
    {"EC class", widget.get(), L"Count", L"My__x0020__Widgets", L"Widget",
     {{"Count", V::kInt64}, {"Stray", V::kString}, {"Length", V::kDouble}, {"Component", V::kClassInstance}}},
    {"item type", sofa.get(), L"Maker", L"DgnCustomItemTypes_Furniture", L"Sofa",
     {{"Maker", V::kString}, {"Stray", V::kString}, {"Seats", V::kInt32}, {"Widths", V::kDoubleArray}}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Run with the switch off and on, each time with a new instance, because conforming changes
    // it.
    for (const bool add : {false, true})
    {
      // Begins with a reference that matches neither definition, so the checks show that the name
      // and the schema were both taken over.
      OdDgECCustomClassInstance instance(L"Before", L"09.09", L"Old");
      V held(c.held);
      // A string where Count should be a 64-bit number. Maker is a string by definition as well,
      // and even then the old text must not survive.
      held.setString(L"kept?");
      instance.setPropertyValue(held);
      V stray(L"Stray");
      stray.setString(L"stays");
      instance.setPropertyValue(stray);
      instance.conformToClass(c.definition, db.get(), add);
      EXPECT_EQ(instance.getSchemaName(), OdString(c.schemaName));
      EXPECT_EQ(instance.getClassName(), OdString(c.className));
      std::vector<std::pair<std::string, V::ValueType>> now;
      for (OdUInt32 i = 0; i < instance.getPropertyCount(); ++i)
        now.emplace_back(std::string(OdAnsiString(instance.getPropertyValueAt(i).getName()).c_str()),
                         instance.getPropertyValueAt(i).getType());
      std::vector<std::pair<std::string, V::ValueType>> expected = c.added;
      // Without the switch only the two values put in above remain: the one named after a property
      // and the stray one.
      if (!add)
        expected.resize(2);
      EXPECT_EQ(now, expected);
      EXPECT_EQ(instance.getPropertyValue(L"Stray").getString(), OdString(L"stays"));
      // Being named after a property means being set up afresh, whereas Stray matches no property
      // and keeps its text.
      EXPECT_NE(instance.getPropertyValue(c.held).getString(), OdString(L"kept?"));
    }
  }
  // The struct value of a property holds an instance of its class, itself
  // conformed with every value.
  OdDgECCustomClassInstance full(L"S", L"01.00", L"C");
  // With the switch on, Component is added as a struct value, and the instance inside it is what
  // the next checks look at.
  full.conformToClass(widget.get(), db.get(), true);
  const OdDgECClassInstancePtr fitting = full.getPropertyValue(L"Component").getClassInstance();
  ASSERT_TRUE(fitting);
  EXPECT_EQ(fitting->getClassName(), OdString(L"Fitting"));
  // Code was never set here. It exists because the nested instance was given values for its
  // properties too.
  EXPECT_EQ(fitting->getPropertyValue(L"Code").getType(), V::kString);

  OdDgECCustomClassInstance untouched(L"S", L"01.00", L"C");
  // A schema is not a class and null is no definition, so neither may change the reference or add
  // a value, even with the switch on.
  untouched.conformToClass(schema.get(), db.get(), true);
  untouched.conformToClass(nullptr, db.get(), true);
  EXPECT_EQ(untouched.getClassName(), OdString(L"C"));
  EXPECT_EQ(untouched.getPropertyCount(), 0u);
}

// A struct value holds an instance of its class, conformed to it, when the
// database has the class, and none when it has not.
TEST_F(ECLookup, StructValuesHoldAnInstanceOfAClassTheDatabaseHas)
{
  const OdDgECSchemaReference widgets = odDgGetECSchemaReference(schema->elementId());
  OdDgECPropertyPtr component = odDgCreateECProperty(true, false);
  component->setName(L"Component");
  component->setType(kECTypeStruct, OdDgECClassReference(L"Fitting", widgets));
  V v;
  // The database is needed here, because the value has to find Fitting in it to build the nested
  // instance.
  odDgInitECValueFromDefinition(v, component.get(), db.get());
  ASSERT_EQ(v.getType(), V::kClassInstance);
  OdDgECClassInstancePtr nested = v.getClassInstance();
  ASSERT_TRUE(nested != nullptr);
  EXPECT_EQ(nested->getClassName(), OdString(L"Fitting"));
  ASSERT_EQ(nested->getPropertyCount(), 1u);
  EXPECT_EQ(nested->getPropertyValueAt(0u).getName(), OdString(L"Code"));
  EXPECT_EQ(nested->getPropertyValueAt(0u).getType(), V::kString);

  // v still holds the Fitting instance from above. The same value is used again, so a null
  // instance afterwards shows that the old one was dropped, while the kind of the value stays a
  // class instance.
  component->setType(kECTypeStruct, OdDgECClassReference(L"Absent", widgets));
  odDgInitECValueFromDefinition(v, component.get(), db.get());
  EXPECT_EQ(v.getType(), V::kClassInstance);
  EXPECT_TRUE(v.getClassInstance() == nullptr);
}

// A struct-typed item type property holds an instance of its struct item
// type whether it was read from the library's document or added to an item
// type before that joined its library: the struct class is of the library.
TEST_F(ECLookup, ItemTypeStructPropertiesHoldAnInstanceOfTheirLibrarysStruct)
{
  // Walls names its struct class without a prefix, which means a class of the same library.
  const wchar_t kRooms[] =
    L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
    L"<ECSchema schemaName=\"DgnCustomItemTypes_Rooms\" nameSpacePrefix=\"rm\" version=\"01.00\">"
    L"<ECClass typeName=\"Finish\" isStruct=\"true\"><ECProperty propertyName=\"Paint\" typeName=\"string\"/></ECClass>"
    L"<ECClass typeName=\"Room\" isDomainClass=\"true\">"
    L"<ECStructProperty propertyName=\"Walls\" typeName=\"Finish\"/>"
    L"</ECClass>"
    L"</ECSchema>";
  OdDgTagDefinitionSetTablePtr table = db->getTagDefinitionSetTable(kDgOpenForWrite);
  OdDgItemTypeLibraryPtr rooms = OdDgItemTypeLibrary::createObject();
  table->add(rooms.get());
  rooms->setStoredName(L"DgnCustomItemTypes_Rooms");
  rooms->setStoredVersion(L"01.00");
  ASSERT_EQ(rooms->setXmlText(kRooms), eOk);

  OdDgItemTypePtr hall = OdDgItemType::createObject();
  hall->setName(L"Hall");
  OdDgItemTypePropertyPtr floor = OdDgItemTypeProperty::createObject();
  floor->setName(L"Floor");
  floor->setType(OdDgItemTypeProperty::kCustom);
  floor->setTypeName(L"Finish");
  // At this point hall belongs to no library, so the property cannot know where Finish is defined.
  // Only the call to addItemType below settles that.
  hall->addProperty(floor.get());
  rooms->addItemType(hall.get());

  OdDgItemTypePtr room = rooms->getItemType(OdString(L"Room"));
  ASSERT_FALSE(room.isNull());
  // Both properties are asked for through the library, one from an item type read from the
  // document and one from the item type that joined later. They have to give the same result.
  const struct
  {
    const char* what;
    OdDgItemTypePropertyPtr property;
  } cases[] = {{"read", room->getProperty(OdString(L"Walls"))},
               {"added before joining", rooms->getItemType(OdString(L"Hall"))->getProperty(OdString(L"Floor"))}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.property.isNull());
    V v;
    odDgInitECValueFromDefinition(v, c.property.get(), db.get());
    ASSERT_EQ(v.getType(), V::kClassInstance);
    OdDgECClassInstancePtr nested = v.getClassInstance();
    ASSERT_TRUE(nested != nullptr);
    EXPECT_EQ(nested->getClassName(), OdString(L"Finish"));
    // The schema name is the part that could go wrong for Floor, as it was not known when the
    // property was made.
    EXPECT_EQ(nested->getSchemaName(), OdString(L"DgnCustomItemTypes_Rooms"));
    ASSERT_EQ(nested->getPropertyCount(), 1u);
    EXPECT_EQ(nested->getPropertyValueAt(0u).getName(), OdString(L"Paint"));
    EXPECT_EQ(nested->getPropertyValueAt(0u).getType(), V::kString);
  }

  // The same for a custom item type property added before its item type
  // joined its container.
  OdDgXMLCustomSchemaContainerPtr container = OdDgXMLCustomSchemaContainer::createObject();
  table->add(container.get());
  container->setName(L"Plant");
  container->setVersion(L"01.00");
  OdDgCustomItemTypePtr seal = OdDgCustomItemType::createObject();
  seal->setName(L"Seal");
  // Marks Seal as a struct, as it is to be the class of a struct value below.
  seal->setStructFlag(true);
  OdDgCustomItemTypePropertyPtr grade = OdDgCustomItemTypeProperty::createObject();
  grade->setName(L"Grade");
  grade->setType(OdDgItemTypeProperty::kInteger);
  seal->addProperty(grade.get());
  // Seal joins first and gets index 0, so Pump is at index 1 when it is fetched below.
  container->addItemType(seal.get());
  OdDgCustomItemTypePtr pump = OdDgCustomItemType::createObject();
  pump->setName(L"Pump");
  OdDgCustomItemTypePropertyPtr inlet = OdDgCustomItemTypeProperty::createObject();
  inlet->setName(L"Inlet");
  inlet->setType(OdDgItemTypeProperty::kCustom);
  inlet->setTypeName(L"Seal");
  pump->addProperty(inlet.get());
  container->addItemType(pump.get());
  V v;
  odDgInitECValueFromDefinition(v, container->getItemType(1u)->getProperty(OdString(L"Inlet")).get(), db.get());
  ASSERT_EQ(v.getType(), V::kClassInstance);
  OdDgECClassInstancePtr nested = v.getClassInstance();
  ASSERT_TRUE(nested != nullptr);
  EXPECT_EQ(nested->getClassName(), OdString(L"Seal"));
  EXPECT_EQ(nested->getSchemaName(), OdString(L"Plant"));
  ASSERT_EQ(nested->getPropertyCount(), 1u);
  // Grade was declared as an integer item type property, which gives a 32-bit value.
  EXPECT_EQ(nested->getPropertyValueAt(0u).getType(), V::kInt32);
}

// Instances bound to the database read their stored values with their
// class's definition: typed values, not texts; without the class, texts.
TEST_F(ECLookup, InstancesReadTheirValuesWithTheirClass)
{
  // Both values are stored as text, so nothing in the data itself says that one is a double and
  // the other a long.
  OdDgProcessedXmlItemList items;
  items.appendComplexItem(L"Length", L"2.5");
  items.appendComplexItem(L"Count", L"7");
  // Widget defines both names, so they become typed values. Unknown is not in the schema, and
  // without a definition both stay strings.
  const struct
  {
    const wchar_t* className;
    V::ValueType length, count;
  } cases[] = {{L"Widget", V::kDouble, V::kInt64}, {L"Unknown", V::kString, V::kString}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(OdAnsiString(OdString(c.className)).c_str());
    OdDgECClassInstancePtr instance =
      odDgCreateECClassInstance(L"My__x0020__Widgets", L"mw", L"02.05", c.className, db.get(), true);
    ASSERT_TRUE(instance != nullptr);
    // The items have to be set before loadProperties, which turns them into values.
    instance->setXmlData(items);
    instance->loadProperties();
    EXPECT_EQ(instance->getPropertyValue(L"Length").getType(), c.length);
    EXPECT_EQ(instance->getPropertyValue(L"Count").getType(), c.count);
    // The values are compared only where they are typed: "2.5" becomes the double 2.5 and "7" the
    // 64-bit number 7.
    if (c.length == V::kDouble)
    {
      EXPECT_EQ(instance->getPropertyValue(L"Length").getDouble(), 2.5);
      EXPECT_EQ(instance->getPropertyValue(L"Count").getInt64(), 7);
    }
  }
}

namespace
{
std::string narrowed(const OdString& s)
{
  // The std::string copies the characters before the temporary OdAnsiString is destroyed at the
  // end of the statement.
  return std::string(OdAnsiString(s).c_str());
}
} // namespace

// Every schema element of the drawings is found by the name of its
// reference, and the item-type instances of their elements resolve to
// their classes.
TEST_F(ECLookup, TheDrawingsInstancesResolveToTheirClasses)
{
  std::vector<std::string> files;
  for (const std::string& f : dgel::v8Files())
    if (f.find("/mspython/") != std::string::npos)
      files.push_back(f);
  // Skipped when there are no drawings, because the fixed totals at the end would otherwise fail.
  if (files.empty())
    GTEST_SKIP() << "the drawings are absent";
  int schemas = 0, found = 0;
  std::map<std::string, int> resolved;
  std::map<std::string, int> perFile;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    // The part after the last slash, used as the key when counting per drawing.
    const std::string file = path.substr(path.rfind('/') + 1);
    OdDgDatabasePtr drawing = services->createDatabase();
    drawing->readFile(OdString(path.c_str()));
    drawing->forEachStub([&](OdDgElementStub& stub) {
      const OdDgElementId id(&stub);
      OdDgElementPtr e = id.openObject();
      // A stub whose object cannot be opened is passed over.
      if (e.isNull())
        return;
      if (dynamic_cast<OdDgSchemaBearing*>(e.get()))
      {
        ++schemas;
        const OdDgECSchemaReference r = odDgGetECSchemaReference(id);
        EXPECT_FALSE(r.getVersion().isEmpty());
        // A round trip: the name taken from the element's reference has to lead back to the same
        // element. Misses are not reported one by one but show up as a found count below 30.
        if (!r.isEmpty() && odDgFindECSchemaIdAsStored(r.getSchemaName(), drawing.get()) == id)
          ++found;
        return;
      }
      OdDgItemTypeCache& cache = e->itemTypes();
      for (OdUInt32 i = 0; i < cache.getItemTypeInstanceCount(); ++i)
      {
        OdDgECClassInstancePtr instance = cache.getItemTypeInstanceAt(i);
        if (!instance)
          continue;
        OdDgECClassReference cls;
        // Built from all four parts of the instance's own reference, so the look-up depends on
        // what the instance took from its library.
        cls.set(instance->getClassName(), instance->getSchemaName(), instance->getSchemaVersion(),
                instance->getSchemaPrefix());
        OdDgECClassPtr c = odDgFindECClass(cls, drawing.get());
        // An instance without a class is not counted, and the exact totals below then come out too
        // low.
        if (c.isNull())
          continue;
        // Made from the names the found class gives, not from those of the instance, so a wrong
        // class would land under another key.
        const std::string key = narrowed(c->getName()) + " of " + narrowed(c->getSchemaReference().getSchemaName());
        ++resolved[key];
        ++perFile[file];
      }
    });
  }
  EXPECT_EQ(schemas, 30);
  EXPECT_EQ(found, 30);
  // A missing key gives 0 through operator[] and so fails the check. The entry this adds holds 0
  // and does not change the sum below.
  EXPECT_EQ(resolved["IfcWall of IFC2x3"], 154);
  EXPECT_EQ(perFile["GlassColor.dgn"], 154);
  EXPECT_EQ(resolved["Title__x0020__Block of DgnCustomItemTypes_Title__x0020__Block"], 2);
  EXPECT_EQ(resolved["Sofa of DgnCustomItemTypes_Imported__x0020__Furniture"], 1);
  EXPECT_EQ(resolved["SelectionItemType of DgnCustomItemTypes_SelectionExample"], 2);
  EXPECT_EQ(perFile["DisplaySetExample.dgn"], 1);
  EXPECT_EQ(perFile["SelectExample.dgn"], 1);
  int total = 0;
  for (const auto& r : resolved)
    total += r.second;
  // 154 + 2 + 1 + 2 = 159, so no class other than the four above was resolved.
  EXPECT_EQ(total, 159);
}
