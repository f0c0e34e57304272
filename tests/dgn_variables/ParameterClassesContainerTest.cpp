// The XML schema container that declares a bound library's parameter
// classes: made with the list's other stored-form objects, three classes
// per item type of the library (structures and other kinds left out),
// never changed once made, made again when erased, and carried through a
// saved drawing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VariablesTestSupport.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "tables/DgTables.h"
#include "texttables/DgTablePrototype.h"
#include "variables/DgParameterStorage.h"
#include "variables/DgVariablesList.h"

using dgntest::narrow;

namespace
{
// Binds a list to an item type library, lets the list make the container, and compares what is
// then found under this name in the tag definition set table with fixed tables of expected
// classes. A list makes a container only when it is bound to a library and sits in a database, so
// `bind` comes first where one is expected. After that, either `ensureParameterSchemas` or a save
// makes it. Table sizes taken before and after show whether a repeated call added anything.
const wchar_t kDoorsName[] = L"DgnComponent___DgnCustomItemTypes_Doors";

// Item types of kinds 0, 1 (a structure) and 0.
const wchar_t kMixedLibrary[] =
  L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
  L"<ECSchema schemaName=\"DgnCustomItemTypes_Doors\" nameSpacePrefix=\"door\" version=\"01.00\">"
  L"<ECClass typeName=\"Door\" isDomainClass=\"true\">"
  L"<ECProperty propertyName=\"Width\" typeName=\"double\"/>"
  L"</ECClass>"
  L"<ECClass typeName=\"Frame\" isDomainClass=\"false\" isStruct=\"true\">"
  L"<ECProperty propertyName=\"Depth\" typeName=\"double\"/>"
  L"</ECClass>"
  L"<ECClass typeName=\"Window\" isDomainClass=\"true\">"
  L"<ECProperty propertyName=\"Height\" typeName=\"double\"/>"
  L"</ECClass>"
  L"</ECSchema>";

// A structure and a custom attribute class: no item type of kind 0.
const wchar_t kNoItemTypeLibrary[] =
  L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
  L"<ECSchema schemaName=\"DgnCustomItemTypes_Doors\" nameSpacePrefix=\"door\" version=\"01.00\">"
  L"<ECClass typeName=\"Frame\" isDomainClass=\"false\" isStruct=\"true\">"
  L"<ECProperty propertyName=\"Depth\" typeName=\"double\"/>"
  L"</ECClass>"
  L"<ECClass typeName=\"Marker\" isDomainClass=\"false\" isCustomAttributeClass=\"true\"/>"
  L"</ECSchema>";

struct ExpectedClass
{
  const char* name;
  const char* label;
  // Compared by position: the item type itself first, then the parameter class. The prefixes are
  // those the container's schema references declare, `domain` for the library and `dgncomp` for
  // DgnComponentSchema.
  const char* bases[2];
};

// Follows the order of the mixed library: three rows for Door, three for Window, none for the
// structure Frame between them. The parameter set is labelled "Variations" whatever its item type
// is.
const ExpectedClass kDoorAndWindowClasses[] = {
  {"Door_DgnActiveParameters", "Door", {"domain:Door", "dgncomp:DgnActiveParameters"}},
  {"Door_DgnCellParameters", "Door", {"domain:Door", "dgncomp:DgnCellParameters"}},
  {"Door_DgnParameterSet", "Variations", {"domain:Door", "dgncomp:DgnParameterSet"}},
  {"Window_DgnActiveParameters", "Window", {"domain:Window", "dgncomp:DgnActiveParameters"}},
  {"Window_DgnCellParameters", "Window", {"domain:Window", "dgncomp:DgnCellParameters"}},
  {"Window_DgnParameterSet", "Variations", {"domain:Window", "dgncomp:DgnParameterSet"}},
};

// Name and version joined by a dot, matching the second schema reference of the container.
const char kStandard[] = "Bentley_Standard_CustomAttributes.01.13";

class ParameterClassesContainer : public dgntest::VariablesListFixture
{
protected:
  ParameterClassesContainer() : dgntest::VariablesListFixture("parameter_classes_container") {}

  // The library's stored name here equals the schema name in both XML texts, and `kDoorsName` is
  // built on it, so the three have to change together. The item type may also be a structure such
  // as Frame.
  OdDgElementId bind(const wchar_t* xml, const wchar_t* itemType)
  {
    const OdDgElementId libraryId = dgntest::addItemTypeLibrary(db, L"DgnCustomItemTypes_Doors", xml);
    list->setItemType(libraryId, OdString(itemType));
    EXPECT_EQ(libraryId, list->getItemTypeLibraryId());
    return libraryId;
  }

  static OdDgXMLSchemaContainerPtr containerIn(OdDgDatabase* d)
  {
    const OdDgElementId id = d->getTagDefinitionSetTable()->getAt(kDoorsName);
    // Gives null when the name is not in the table, when its container is erased, and when the
    // entry is of another class.
    return id.isNull() ? OdDgXMLSchemaContainerPtr() : OdDgXMLSchemaContainer::cast(id.openObject().get());
  }

  static std::size_t tagSetCount(OdDgDatabase* d) { return d->getTagDefinitionSetTable()->members().size(); }

  // What every container of the library holds besides its classes.
  static void expectContainerSettings(const OdDgXMLSchemaContainer& c)
  {
    EXPECT_EQ(narrow(c.getName()), narrow(kDoorsName));
    EXPECT_EQ(narrow(c.getStoredName()), narrow(kDoorsName));
    // "Doors" is the library's name without its `DgnCustomItemTypes_` prefix.
    EXPECT_EQ(narrow(c.getDescription()), "Doors (Parametric Modeling)");
    // Started at a number that neither result should have, so an output left unwritten fails the
    // checks.
    OdUInt32 first = 9, second = 9;
    c.getRecordSettings(first, second);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 0x56FF0001u);
    EXPECT_EQ(narrow(c.getProvider()), "ECXDProvider");
    EXPECT_EQ(narrow(c.getVersion()), "01.00");
    EXPECT_EQ(c.getLeadingData(), (std::vector<OdUInt8>{0, 0}));
    struct Reference
    {
      const char* name;
      const char* version;
      const char* prefix;
    } expected[] = {{"EditorCustomAttributes", "01.03", "beca"},
                    {"Bentley_Standard_CustomAttributes", "01.13", "bsca"},
                    {"DgnComponentSchema", "01.01", "dgncomp"},
                    {"DgnCustomItemTypes_Doors", "01.00", "domain"}};
    const std::vector<OdDgECSchemaReference> refs = c.getSchemaReferences();
    // Has to stop here on a wrong size, since the loop below indexes four references.
    ASSERT_EQ(refs.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
    {
      EXPECT_EQ(narrow(refs[i].getSchemaName()), expected[i].name);
      EXPECT_EQ(narrow(refs[i].getVersion()), expected[i].version);
      EXPECT_EQ(narrow(refs[i].getPrefix()), expected[i].prefix);
    }
  }

  // An ASSERT that fails in here ends only this helper, not the test that called it. The count
  // check comes first, so that no index goes past the classes there are.
  static void expectClasses(const OdDgXMLSchemaContainer& c, const ExpectedClass* expected, unsigned count)
  {
    ASSERT_EQ(c.getItemTypeCount(), count);
    for (unsigned i = 0; i < count; ++i)
    {
      SCOPED_TRACE(expected[i].name);
      const OdDgItemTypePtr t = c.getItemType(i);
      ASSERT_FALSE(t.isNull());
      EXPECT_EQ(narrow(t->getName()), expected[i].name);
      EXPECT_EQ(narrow(t->getDisplayLabel()), expected[i].label);
      EXPECT_EQ(t->getCategory(), OdDgItemType::kItemType);
      ASSERT_EQ(t->baseClassCount(), 2u);
      EXPECT_EQ(narrow(t->getBaseClass(0)), expected[i].bases[0]);
      EXPECT_EQ(narrow(t->getBaseClass(1)), expected[i].bases[1]);
      EXPECT_EQ(narrow(t->getDisplayOptionsNamespace()), kStandard);
      EXPECT_TRUE(t->getHidden());
      EXPECT_FALSE(t->getHideInstances());
      EXPECT_EQ(t->getEntryId(), 0u);
      EXPECT_TRUE(t->getCustomImageSpecification().namespaceText.isEmpty());
      EXPECT_TRUE(t->getCustomImageSpecification().monikerDefault.isEmpty());
      EXPECT_TRUE(t->getInstanceLabelNamespace().isEmpty());
      EXPECT_TRUE(t->getComponentNamespace().isEmpty());
      // The class declares nothing itself; a property such as Width belongs to the base class
      // `domain:Door`.
      EXPECT_EQ(t->getPropertyCount(), 0u);
    }
    // The container's own display settings are expected only where it has classes, so an empty one
    // is done at this point.
    if (count == 0)
      return;
    EXPECT_EQ(narrow(c.getDisplayOptionsNamespace()), kStandard);
    EXPECT_TRUE(c.getHidden());
    EXPECT_FALSE(c.getHideInstances());
  }
};
} // namespace

// Door and Window give three classes each and Frame, a structure, gives none, hence 6. A library
// with no item type of kind 0 still gets its container, with 0 classes.
TEST_F(ParameterClassesContainer, ThreeClassesPerItemTypeOfTheLibraryInItsOrder)
{
  struct Case
  {
    const char* what;
    const wchar_t* xml;
    const wchar_t* boundTo;
    unsigned classes;
  } cases[] = {{"kinds 0, 1, 0", kMixedLibrary, L"Door", 6}, {"no kind 0", kNoItemTypeLibrary, L"Frame", 0}};
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.what);
    // Each case needs a fresh database. A container is not changed once made, so the second case
    // would otherwise find the six classes of the first.
    TearDown();
    SetUp();
    bind(k.xml, k.boundTo);
    // Binding alone makes nothing; the container appears only with the call that follows.
    ASSERT_TRUE(containerIn(db).isNull());
    list->ensureParameterSchemas();
    const OdDgXMLSchemaContainerPtr c = containerIn(db);
    ASSERT_FALSE(c.isNull());
    expectContainerSettings(*c);
    expectClasses(*c, kDoorAndWindowClasses, k.classes);
    // The prototype elements were made as before.
    const OdDgPrototypeElementTablePtr prototypes = db->getPrototypeElementTable();
    EXPECT_FALSE(prototypes->getAt(OdDgParameterStorage::componentPrototypeName()).isNull());
    EXPECT_FALSE(prototypes->getAt(OdDgParameterStorage::itemTypePrototypeName(OdString(L"Doors"))).isNull());
  }
}

TEST_F(ParameterClassesContainer, ALiveContainerIsNeverChangedAnErasedOneIsMadeAnew)
{
  const OdDgElementId libraryId = bind(kMixedLibrary, L"Door");
  list->ensureParameterSchemas();
  const OdDgXMLSchemaContainerPtr made = containerIn(db);
  ASSERT_FALSE(made.isNull());
  const OdDgElementId madeId = made->elementId();
  // Counted with the container already in the table, so one more set later would mean a duplicate.
  const std::size_t sets = tagSetCount(db);

  // The library loses its window and gains a gate: the container stays.
  {
    OdDgItemTypeLibraryPtr library = OdDgItemTypeLibrary::cast(libraryId.openObject(kDgForWrite).get());
    ASSERT_FALSE(library.isNull());
    library->deleteItemType(OdString(L"Window"));
    OdDgItemTypePtr gate = OdDgItemType::createObject();
    // Only the name is set. A new item type counts as an ordinary one without more settings, which
    // is why the gate has classes of its own further down.
    gate->setName(L"Gate");
    library->addItemType(gate.get());
    // Door, Frame and Gate: one was removed and one added, so a comparison of counts alone would
    // not notice the change.
    ASSERT_EQ(library->getItemTypeCount(), 3u);
  }
  list->ensureParameterSchemas();
  list->ensureParameterSchemas();
  EXPECT_EQ(sets, tagSetCount(db));
  ASSERT_EQ(containerIn(db)->elementId(), madeId);
  expectClasses(*containerIn(db), kDoorAndWindowClasses, 6);

  // Erased, it is made anew from the library as it is now.
  ASSERT_EQ(made->erase(), eOk);
  EXPECT_TRUE(containerIn(db).isNull());
  list->ensureParameterSchemas();
  const OdDgXMLSchemaContainerPtr again = containerIn(db);
  ASSERT_FALSE(again.isNull());
  // Erasing is final for a container: the next call makes an element with a new id and does not
  // revive the old one.
  EXPECT_NE(again->elementId(), madeId);
  EXPECT_FALSE(again->elementId().isErased());
  expectContainerSettings(*again);
  // Door's rows are the same as before. Gate follows because it was added at the library's end,
  // and Frame is again left out.
  const ExpectedClass doorAndGate[] = {
    kDoorAndWindowClasses[0],
    kDoorAndWindowClasses[1],
    kDoorAndWindowClasses[2],
    {"Gate_DgnActiveParameters", "Gate", {"domain:Gate", "dgncomp:DgnActiveParameters"}},
    {"Gate_DgnCellParameters", "Gate", {"domain:Gate", "dgncomp:DgnCellParameters"}},
    {"Gate_DgnParameterSet", "Variations", {"domain:Gate", "dgncomp:DgnParameterSet"}},
  };
  expectClasses(*again, doorAndGate, 6);
}

TEST_F(ParameterClassesContainer, NoneForAListWithoutDatabaseOrLibrary)
{
  const OdDgElementId libraryId = dgntest::addItemTypeLibrary(db, L"DgnCustomItemTypes_Doors", kMixedLibrary);
  // Taken after the library was added, so the library itself does not count as a change.
  const std::size_t sets = tagSetCount(db);
  // Bound, but in no database: nothing is made anywhere.
  OdDgVariablesListPtr loose = OdDgVariablesList::createObject();
  loose->setItemType(libraryId, OdString(L"Door"));
  ASSERT_EQ(libraryId, loose->getItemTypeLibraryId());
  // The library's id leads to a database, but the list does not use it to find one: what counts is
  // where the list itself is.
  loose->ensureParameterSchemas();
  EXPECT_EQ(sets, tagSetCount(db));
  EXPECT_TRUE(containerIn(db).isNull());
  // In a database but unbound: no container either.
  list->ensureParameterSchemas();
  EXPECT_EQ(sets, tagSetCount(db));
  EXPECT_TRUE(containerIn(db).isNull());
}

TEST_F(ParameterClassesContainer, ASavedDrawingCarriesTheContainer)
{
  bind(kMixedLibrary, L"Door");
  // Not made ahead: the save makes it with the list's stored form.
  ASSERT_TRUE(containerIn(db).isNull());
  OdDgDatabasePtr back = saveAndRead("saved");
  const OdDgElementId id = back->getTagDefinitionSetTable()->getAt(kDoorsName);
  ASSERT_FALSE(id.isNull());
  // Compares the exact class name, since a cast would accept a derived class as well.
  ASSERT_EQ(narrow(id.openObject()->isA()->name()), "OdDgXMLSchemaContainer");
  const OdDgXMLSchemaContainerPtr c = containerIn(back.get());
  ASSERT_FALSE(c.isNull());
  expectContainerSettings(*c);
  expectClasses(*c, kDoorAndWindowClasses, 6);

  // Found again after the load: the next save makes no second one.
  const std::size_t sets = tagSetCount(back.get());
  OdDgVariablesListPtr loaded;
  OdSmartPtr<OdDgModel> m = back->getDefaultModelId().openObject();
  ASSERT_TRUE(m.get());
  // The list is found by its class among the model's control elements; the first that casts is
  // kept and the others are passed by.
  for (const OdDgElementId& control : m->controlElementIds())
    if (loaded.isNull())
      loaded = OdDgVariablesList::cast(control.openObject().get());
  ASSERT_FALSE(loaded.isNull());
  // Without its library the loaded list would make no container at all, and the unchanged count
  // below would prove nothing.
  ASSERT_FALSE(loaded->getItemTypeLibraryId().isNull());
  loaded->ensureParameterSchemas();
  EXPECT_EQ(sets, tagSetCount(back.get()));
  EXPECT_EQ(back->getTagDefinitionSetTable()->getAt(kDoorsName), id);
}
