// The prototype elements a variables list's stored form is laid out by:
// made when missing (at the index the fixed element prefers), never twice,
// and reported as the list's references, made first when missing.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../dgn_testkit/DefaultModelFixture.h"
#include "VariablesTestSupport.h"
#include "cloning/DgCloneFilers.h"
#include "storage/DgIdMapping.h"
#include "tables/DgTables.h"
#include "texttables/DgTablePrototype.h"
#include "variables/DgParameterStorage.h"
#include "variables/DgVariablesList.h"
#include "OdAnsiString.h"
#include "OdError.h"

using namespace OdDgParameterStorage;

using dgntest::narrow;

namespace
{
// The names in here are repeated by the tests: the schema name is passed to addItemTypeLibrary,
// its part after "DgnCustomItemTypes_" ("Doors") names the library's prototype, and the class name
// "Door" is what setItemType binds to. Change them together.
const wchar_t kDoorLibrary[] =
  L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
  L"<ECSchema schemaName=\"DgnCustomItemTypes_Doors\" nameSpacePrefix=\"door\" version=\"01.00\">"
  L"<ECClass typeName=\"Door\" isDomainClass=\"true\">"
  L"<ECProperty propertyName=\"Width\" typeName=\"double\"/>"
  L"</ECClass>"
  L"</ECSchema>";

class ParameterSchemasEnsure : public dgntest::DefaultModelFixture
{
protected:
  ParameterSchemasEnsure() : dgntest::DefaultModelFixture("parameter_schemas_ensure") {}

  OdDgPrototypeElementTablePtr table() { return db->getPrototypeElementTable(kDgOpenForWrite); }

  // A prototype element of another name at `index`.
  void placeOther(OdUInt16 index)
  {
    // A failed ASSERT in this helper returns from the helper only; the test body carries on with
    // the failure recorded.
    OdDgPrototypeElementPtr p = OdDgPrototypeElement::createObject();
    p->setIndex(index);
    p->setName(OdString(L"Other") + OdString(std::to_string(index).c_str()));
    ASSERT_FALSE(table()->add(p.get()).isNull());
    // Checks that the element can be found at the index asked for, since the expected slots are
    // worked out from which indexes are taken.
    ASSERT_FALSE(table()->getAtIndex(index).isNull());
  }

  OdDgVariablesListPtr addList()
  {
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, so they don't compile
    // in a function that returns one.
    OdDgVariablesListPtr list = OdDgVariablesList::createObject();
    EXPECT_FALSE(model->addElement(list.get()).isNull());
    return list;
  }

  OdDgPrototypeElementPtr prototypeNamed(const OdString& name)
  {
    // A name the table doesn't hold gives a null pointer and not a failure, so tests can check for
    // absence as well as presence.
    const OdDgElementId id = table()->getAt(name);
    return id.isNull() ? OdDgPrototypeElementPtr() : OdDgPrototypeElement::cast(id.openObject().get());
  }

  std::size_t prototypeCount()
  {
    // Counts the occupied indexes 0 to 63; an element at 64 or above would go unseen. Tests
    // compare a count from before with one from after, so elements already in the database don't
    // matter.
    std::size_t n = 0;
    for (OdUInt32 i = 0; i < 64; ++i)
      n += !table()->getAtIndex(static_cast<OdUInt16>(i)).isNull();
    return n;
  }

  std::vector<OdDgElementId> referencesOf(const OdDgVariablesList& list)
  {
    // Mapping and filer are new on each call, so a second call starts from an empty queue and its
    // size can be compared with the first. No origin or destination database is set on this
    // mapping, unlike in the copy test at the end.
    OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
    OdDgWblockCloneFilerPtr filer = OdDgWblockCloneFilerImpl::createObject(mapping.get());
    list.collectReferences(filer.get());
    return filer->queue();
  }
};
} // namespace

TEST_F(ParameterSchemasEnsure, ComponentPrototypeTakesEightElseTheFirstFreeFromTwelve)
{
  // With 8 and 12 taken, 8 is refused, the search starts at 12, finds it taken too and ends at 13.
  // With only 9 taken, 8 is still free and is used. With 8 to 11 taken, 12 is the first candidate
  // and is free.
  struct Case
  {
    std::vector<OdUInt16> taken;
    OdUInt16 expected;
  } cases[] = {{{}, 8}, {{8, 12}, 13}, {{9}, 8}, {{8, 9, 10, 11}, 12}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.expected);
    // Each case needs a database without the prototype. Otherwise the one made by the case before
    // would be found by name and keep its old index. The framework's own SetUp and TearDown around
    // the body still pair up with these two calls.
    TearDown();
    SetUp();
    ASSERT_TRUE(prototypeNamed(componentPrototypeName()).isNull());
    for (OdUInt16 index : c.taken)
      placeOther(index);
    OdDgVariablesListPtr list = addList();
    list->ensureParameterSchemas();
    const OdDgPrototypeElementPtr p = prototypeNamed(componentPrototypeName());
    ASSERT_FALSE(p.isNull());
    EXPECT_EQ(c.expected, p->getIndex());
    EXPECT_EQ(1, p->getFirstSetting());
    EXPECT_EQ(1, p->getSecondSetting());
    EXPECT_EQ(p->getDefaultHeaderData(), p->getHeaderData());
    ASSERT_EQ(5u, p->getSchemaCount());
    const std::vector<OdDgPrototypeSchema> expected = componentSchemas();
    // Names and item counts are compared here; the items themselves are pinned by the layout tests
    // of componentSchemas().
    for (OdUInt16 id = 0; id < 5; ++id)
    {
      OdDgPrototypeSchema stored;
      ASSERT_TRUE(p->getSchema(id, stored));
      EXPECT_EQ(narrow(componentSchemaName(id)), narrow(stored.getName()));
      EXPECT_EQ(expected[id].getItemCount(), stored.getItemCount());
    }
    // Found by name from then on: never made twice.
    const std::size_t count = prototypeCount();
    list->ensureParameterSchemas();
    list->ensureParameterSchemas();
    EXPECT_EQ(count, prototypeCount());
  }
}

TEST_F(ParameterSchemasEnsure, BoundListGetsItsLibrarysPrototypeOnce)
{
  // The library has to exist first, because the list is bound by the library's element id.
  const OdDgElementId libraryId = dgntest::addItemTypeLibrary(db, L"DgnCustomItemTypes_Doors", kDoorLibrary);
  OdDgVariablesListPtr list = addList();
  list->setItemType(libraryId, OdString(L"Door"));
  list->ensureParameterSchemas();
  const OdDgPrototypeElementPtr component = prototypeNamed(componentPrototypeName());
  const OdDgPrototypeElementPtr bound = prototypeNamed(itemTypePrototypeName(OdString(L"Doors")));
  ASSERT_FALSE(component.isNull());
  ASSERT_FALSE(bound.isNull());
  EXPECT_EQ(8, component->getIndex());
  // The library's prototype takes 9, right behind the component prototype at 8; it does not start
  // from 12.
  EXPECT_EQ(9, bound->getIndex());
  // Schema ids start at 0, so 0 counts as found.
  EXPECT_GE(bound->getSchemaIdByName(activeParametersSchemaName(OdString(L"Door"))), 0);
  EXPECT_GE(bound->getSchemaIdByName(parameterSetSchemaName(OdString(L"Door"))), 0);
  const std::size_t count = prototypeCount();
  list->ensureParameterSchemas();
  EXPECT_EQ(count, prototypeCount());
  // The two prototypes and nothing else: without a destination database the library element itself
  // is not queued.
  EXPECT_EQ(2u, referencesOf(*list).size());
}

TEST_F(ParameterSchemasEnsure, NothingWithoutDatabaseOrLibrary)
{
  // Not in a database: nothing to make, nothing to report.
  OdDgVariablesListPtr loose = OdDgVariablesList::createObject();
  EXPECT_EQ(nullptr, loose->parameterDatabase());
  loose->ensureParameterSchemas();
  // Collecting references makes missing prototypes for a list in a database, so this also checks
  // that a loose list gets through that path without one.
  EXPECT_TRUE(referencesOf(*loose).empty());
  EXPECT_TRUE(prototypeNamed(componentPrototypeName()).isNull());

  // In a database, unbound: only the fixed element.
  OdDgVariablesListPtr list = addList();
  EXPECT_EQ(db.get(), list->parameterDatabase());
  list->ensureParameterSchemas();
  EXPECT_FALSE(prototypeNamed(componentPrototypeName()).isNull());
  // 9 is the index a bound list's library prototype takes in a database like this one.
  EXPECT_TRUE(table()->getAtIndex(9).isNull());
  EXPECT_EQ(1u, referencesOf(*list).size());
}

TEST_F(ParameterSchemasEnsure, LibraryIdOfAnotherClassIsRefused)
{
  OdDgVariablesListPtr list = addList();
  // The binding refuses it before anything changes: the list stays
  // unbound and makes no prototype of a library.
  EXPECT_THROW(list->setItemType(model->elementId(), OdString(L"Door")), OdError_NotThatKindOfClass);
  EXPECT_TRUE(list->getItemTypeLibraryId().isNull());
  const std::size_t before = prototypeCount();
  list->ensureParameterSchemas();
  // The component prototype may be added, hence at most one more; a second would mean the refused
  // binding had left something behind.
  EXPECT_LE(prototypeCount(), before + 1);
  EXPECT_EQ(referencesOf(*list).size(), 1u);
}

TEST_F(ParameterSchemasEnsure, CollectingReferencesMakesWhatTheStoredFormNeeds)
{
  OdDgVariablesListPtr list = addList();
  // Never saved: the prototype it will be laid out by is made, once, and
  // reported.
  ASSERT_TRUE(prototypeNamed(componentPrototypeName()).isNull());
  const std::size_t before = prototypeCount();
  // ensureParameterSchemas is deliberately not called before this: collecting alone has to make
  // the prototype.
  std::vector<OdDgElementId> refs = referencesOf(*list);
  ASSERT_EQ(1u, refs.size());
  EXPECT_EQ(table()->getAt(componentPrototypeName()), refs[0]);
  EXPECT_EQ(before + 1, prototypeCount());
  // Held: exactly the one element, and nothing more made.
  const std::size_t held = prototypeCount();
  refs = referencesOf(*list);
  ASSERT_EQ(1u, refs.size());
  EXPECT_EQ(table()->getAt(componentPrototypeName()), refs[0]);
  EXPECT_EQ(held, prototypeCount());

  // Bound to a library: its prototype is made as well, reported second.
  const OdDgElementId libraryId = dgntest::addItemTypeLibrary(db, L"DgnCustomItemTypes_Doors", kDoorLibrary);
  list->setItemType(libraryId, OdString(L"Door"));
  refs = referencesOf(*list);
  ASSERT_EQ(2u, refs.size());
  // The order is part of the check: component prototype first, library prototype second.
  EXPECT_EQ(table()->getAt(componentPrototypeName()), refs[0]);
  EXPECT_EQ(table()->getAt(itemTypePrototypeName(OdString(L"Doors"))), refs[1]);
}

// A copy into another database: besides the prototypes, the list's own
// references as any element reports them, here the library it is bound
// to, which the other database lacks.
TEST_F(ParameterSchemasEnsure, ACopyIntoAnotherDatabaseAlsoTakesTheElementsOwnReferences)
{
  const OdDgElementId libraryId = dgntest::addItemTypeLibrary(db, L"DgnCustomItemTypes_Doors", kDoorLibrary);
  OdDgVariablesListPtr list = addList();
  list->setItemType(libraryId, OdString(L"Door"));
  list->ensureParameterSchemas();
  OdDgDatabasePtr other = services->createDatabase();
  other->initialize();
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  // The two databases are what sets this mapping apart from the one in referencesOf, and with them
  // the library the list is bound to is queued as well.
  mapping->setOriginDatabase(db.get());
  mapping->setDestinationDatabase(other.get());
  OdDgWblockCloneFilerPtr filer = OdDgWblockCloneFilerImpl::createObject(mapping.get());
  list->collectReferences(filer.get());
  const std::vector<OdDgElementId> refs = filer->queue();
  // Looked up one by one, because neither the order nor the total number of references is fixed
  // for a copy between databases.
  EXPECT_NE(std::find(refs.begin(), refs.end(), libraryId), refs.end());
  EXPECT_NE(std::find(refs.begin(), refs.end(), table()->getAt(componentPrototypeName())), refs.end());
  EXPECT_NE(std::find(refs.begin(), refs.end(), table()->getAt(itemTypePrototypeName(OdString(L"Doors")))),
            refs.end());
}
