// A variables list's content saved as its X-attributes: read back through
// the stored layout with the same names, values, expressions and set
// values; kept byte for byte when nothing changed; left as it was when a
// save cannot run.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "../dgn_testkit/DefaultModelFixture.h"
#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "VariablesTestSupport.h"
#include "tables/DgTables.h"
#include "texttables/DgTablePrototype.h"
#include "variables/DgParameterStorage.h"
#include "variables/DgVariableElements.h"
#include "variables/DgVariablesList.h"
#include "variables/DgVariationSets.h"
#include "OdAnsiString.h"
#include "OdError.h"

using namespace OdDgParameterStorage;

using dgntest::narrow;

namespace
{
// Makes an expression whose root is a single constant. It sets no name, yet the tests later find
// the expression under the name of the variable that holds it.
OdDgExpressionVariablePtr constantExpression(OdInt32 constant)
{
  OdDgExpressionVariablePtr e = OdDgExpressionVariable::createObject();
  OdDgExpressionItemPtr item = createExpressionItem(OdDgExpressionItem::kConstant);
  // The cast is unchecked and relies on kConstant creating an OdDgConstantValue.
  static_cast<OdDgConstantValue*>(item.get())->setValue(OdDgExpressionConstValueVariant(constant));
  e->setRootItem(item.get());
  return e;
}

// Every X-attribute of the list's handlers, as (handler, id, bytes).
typedef std::vector<std::tuple<OdUInt32, OdUInt32, std::vector<OdUInt8>>> XAttributeBytes;
// Copies the bytes out, so the result outlasts a later save that rewrites the attributes.
// Comparing two results compares order, ids and content at once, with the handlers in the order
// the caller lists them.
XAttributeBytes bytesOf(const OdDgElement& e, std::initializer_list<OdUInt32> handlers)
{
  XAttributeBytes out;
  for (OdUInt32 handler : handlers)
    for (const OdDgXAttributeEntry& x : e.getXAttributes(handler))
      out.emplace_back(handler, x.xAttributeId, std::vector<OdUInt8>(x.data.begin(), x.data.end()));
  return out;
}
// Leaves out the extended type, which a save restores even for an unchanged list and which would
// blur comparisons of the content.
XAttributeBytes storedBytesOf(const OdDgElement& e) { return bytesOf(e, {kDescriptionHandlerId, kValueBlockHandlerId}); }

class ParameterSave : public dgntest::DefaultModelFixture
{
protected:
  ParameterSave() : dgntest::DefaultModelFixture("parameter_save") {}

  void SetUp() override
  {
    dgntest::DefaultModelFixture::SetUp();
    list = OdDgVariablesList::createObject();
    // The list must belong to the model, because a list outside a database is refused by the save.
    // Joining also leaves it marked as unchanged.
    ASSERT_FALSE(model->addElement(list.get()).isNull());
  }

  // Adds a filled variable to the list and returns it, so that a test can alter it further before
  // saving. The label derives from the name, which lets the stored label be checked without a
  // table of its own.
  OdDgVariablePtr local(const char* name, const OdDgVariableValueVariant& value)
  {
    OdDgVariablePtr v = OdDgVariable::createObject();
    EXPECT_TRUE(v->setName(OdString(name)));
    // The type is taken from the value and set first, so the two agree by the time the value is
    // assigned.
    v->setType(value.getType());
    EXPECT_TRUE(v->setValue(value));
    v->setDisplayLabel(OdString(name) + L" label");
    list->addLocalVariable(v.get());
    return v;
  }

  // Adds the set by name and opens it through the returned id, so values given to it reach the
  // list's own set and not a copy.
  OdDgVariableValuesSetPtr addSet(const char* name)
  {
    const OdDgElementId id = list->addVariationSet(OdString(name));
    return OdDgVariableValuesSet::cast(id.openObject().get());
  }

  Storage saved()
  {
    // An expectation and not an assertion, since an assertion cannot be used in a function that
    // returns a value. After a failed save the reading below still runs on whatever is stored.
    EXPECT_EQ(eOk, list->saveStoredParameters());
    Storage s;
    // The checks work on what is read back from the X-attributes, not on the live variables, so
    // they cover both writing and reading.
    readStorage(*list, s);
    return s;
  }

  OdDgVariablesListPtr list;
};

// The result points into the storage passed in and is valid only as long as that stays alive and
// unchanged. An unknown key gives null.
const Description* byKey(const Storage& s, OdUInt32 key)
{
  for (const Description& d : s.descriptions)
    if (d.key == key)
      return &d;
  return nullptr;
}
} // namespace

TEST_F(ParameterSave, ListWithVariablesExpressionAndSetsReadsBack)
{
  OdDgVariablePtr width = local("Width", OdDgVariableValueVariant(OdDgVariableType::kDistance, 2.5));
  OdDgVariablePtr count = local("Count", OdDgVariableValueVariant(OdInt32(7)));
  OdDgVariablePtr open = local("Open", OdDgVariableValueVariant(true));
  OdDgVariablePtr fixed = local("Fixed", OdDgVariableValueVariant(OdInt32(3)));
  fixed->setReadOnly(true);
  fixed->setVisible(false);
  // The expression yields 4 while the variable holds 3. The two differ on purpose, so a save that
  // evaluated the expression would show in the stored text.
  fixed->record().setExpression(constantExpression(4).get());
  OdDgVariableValuesSetPtr high = addSet("High");
  OdDgVariableValuesSetPtr low = addSet("Low");
  high->setDescription(OdString(L"tall ones"));
  // This value needs all 17 digits to read back as the same double, whereas 2.5 must stay short.
  high->setValueById(width->elementId(), OdDgVariableValueVariant(OdDgVariableType::kDistance, 0.80000000000000004));
  // Each set gives a value to one variable. For the others the stored block repeats the current
  // value, as "2.5" for Width in "Low".
  low->setValueById(count->elementId(), OdDgVariableValueVariant(OdInt32(2)));

  const Storage s = saved();
  // Descriptions are not shared between blocks: four variables times three blocks, the current
  // parameters and two sets, make twelve.
  ASSERT_EQ(12u, s.descriptions.size());
  ASSERT_EQ(3u, s.blocks.size());
  struct Expected
  {
    const char* name;
    const char* type;
    OdInt32 kind;
    // The position in this array is the block's number, as in the two arrays of names and sets
    // below.
    const char* texts[3]; // current, "High", "Low"
  } expected[] = {
    {"Width", "Distance", 3, {"2.5", "0.80000000000000004", "2.5"}},
    {"Count", "BindableInteger", 1, {"7", "7", "2"}},
    {"Open", "BindableBoolean", 5, {"true", "true", "true"}},
    // The expression's value is what the variable holds; saving evaluates
    // nothing.
    {"Fixed", "BindableInteger", 1, {"3", "3", "3"}},
  };
  const char* names[] = {"", "High", "Low"};
  // The first entry is null because the current parameters belong to no set; the loop reads this
  // array only from block 1 on.
  const OdDgVariableValuesSetPtr sets[] = {OdDgVariableValuesSetPtr(), high, low};
  const OdDgPrototypeElementPtr component =
    OdDgPrototypeElement::cast(db->getPrototypeElementTable()->getAt(componentPrototypeName()).openObject().get());
  ASSERT_FALSE(component.isNull());
  // Declared outside the loop so that it runs on: the blocks hold the keys 1 to 4, 5 to 8 and 9 to
  // 12. The keys of the blocks themselves count separately, from 1 to 3.
  OdUInt32 nextKey = 1;
  for (std::size_t b = 0; b < 3; ++b)
  {
    SCOPED_TRACE(b);
    const ValueBlock& block = s.blocks[b];
    EXPECT_EQ(b + 1, block.key);
    EXPECT_EQ(component->getIndex(), block.prototypeId);
    EXPECT_EQ(b == 0 ? ValueBlock::kActive : ValueBlock::kParameterSet, block.kind);
    EXPECT_EQ(names[b], narrow(block.setName));
    if (b > 0)
      EXPECT_EQ(sets[b]->getSortOrder(), block.sortOrder);
    ASSERT_EQ(4u, block.valueKeys.size());
    // Collected by name, so the check does not depend on the order of the variables within a
    // block.
    std::map<std::string, const Description*> byName;
    for (OdUInt32 key : block.valueKeys)
    {
      // Keys count on from one block to the next.
      EXPECT_EQ(nextKey++, key);
      const Description* d = byKey(s, key);
      ASSERT_NE(nullptr, d);
      byName[narrow(d->name)] = d;
    }
    for (const Expected& e : expected)
    {
      SCOPED_TRACE(e.name);
      // Has to come before the lookup below, which would insert a null pointer for a missing name
      // and then be dereferenced.
      ASSERT_EQ(1u, byName.count(e.name));
      const Description* d = byName[e.name];
      EXPECT_EQ(std::string(e.name) + " label", narrow(d->label));
      EXPECT_EQ(e.texts[b], narrow(d->valueText));
      EXPECT_EQ(e.type, narrow(d->typeName));
      EXPECT_EQ(e.kind, d->valueKind);
      EXPECT_EQ(-508, d->kindCode);
      EXPECT_EQ(component->getIndex(), d->prototypeId);
      EXPECT_EQ(4, d->schemaId);
      EXPECT_EQ(1u, d->headerWord1);
      EXPECT_EQ(1u, d->headerWord2);
      // The flags and the mark for an expression belong to the variable and not to its value, so
      // they are expected on Fixed in the set blocks as well.
      const bool isFixed = std::string(e.name) == "Fixed";
      EXPECT_EQ(isFixed, d->readOnly);
      EXPECT_EQ(isFixed, d->hidden);
      EXPECT_EQ(isFixed, d->hasExpression);
      EXPECT_FALSE(d->definitionScope);
    }
  }
  EXPECT_EQ("tall ones", narrow(s.blocks[1].setDescription));
  // The expression table: one row, under its variable's name, evaluating
  // as the expression does.
  ASSERT_EQ(1u, s.blocks[0].expressions.size());
  EXPECT_EQ("Fixed", narrow(s.blocks[0].expressions[0].name));
  // No name was given to the expression when it was made, so this one comes from its variable.
  EXPECT_EQ("Fixed", narrow(fixed->getExpression()->getName()));
  // The stored row is turned into an expression and that into a row again. Comparing the rows
  // avoids walking two expression trees.
  const OdDgExpressionVariablePtr back = expressionOfRow(s.blocks[0].expressions[0]);
  EXPECT_EQ(rowOfExpression(*fixed->getExpression()).expression, rowOfExpression(*back).expression);
  // Null masks: no filter text in the current parameters, no presentation
  // text in the sets and a description only in the first.
  EXPECT_EQ(0xFFFFFFFFu, s.blocks[0].values->getNullFlags());
  // A set bit marks an item without a value. E6 ends in the bits 1110 0110, with bits 0, 3 and 4
  // clear; F6 ends in 1111 0110, with only 0 and 3 clear. The difference, bit 4, is the
  // description that "High" has and "Low" lacks.
  EXPECT_EQ(0xFFFFFFE6u, s.blocks[1].values->getNullFlags());
  EXPECT_EQ(0xFFFFFFF6u, s.blocks[2].values->getNullFlags());
  // The extended type, once.
  const std::vector<OdDgXAttributeEntry> type = list->getXAttributes(kExtendedTypeHandlerId);
  // An assertion, because the next line reads the first entry.
  ASSERT_EQ(1u, type.size());
  EXPECT_EQ(1u, type[0].xAttributeId);
  // Saving is no change of content.
  EXPECT_TRUE(list->getModifiedFlag());
}

TEST_F(ParameterSave, EmptyListWritesOneEmptyBlock)
{
  // A list that joins its model loads what it stores (nothing here) and
  // counts as unchanged; changed, it writes its one block.
  EXPECT_FALSE(list->getModifiedFlag());
  // Without the flag the save would take the list for unchanged and write no block at all.
  list->setModifiedFlag(true);
  const Storage s = saved();
  EXPECT_TRUE(s.descriptions.empty());
  ASSERT_EQ(1u, s.blocks.size());
  EXPECT_EQ(1u, s.blocks[0].key);
  EXPECT_TRUE(s.blocks[0].valueKeys.empty());
  EXPECT_TRUE(s.blocks[0].expressions.empty());
  EXPECT_TRUE(s.blocks[0].domainMetadata.isEmpty());
  // All bits set: the block is there, but none of its items has a value.
  EXPECT_EQ(0xFFFFFFFFu, s.blocks[0].values->getNullFlags());
}

TEST_F(ParameterSave, SavingTwiceAndSavingUnchangedWriteTheSameBytes)
{
  local("A", OdDgVariableValueVariant(OdDgVariableType::kDistance, 1.2));
  local("B", OdDgVariableValueVariant(OdDgVariableType::kAngle, 0.5));
  addSet("S");
  ASSERT_EQ(eOk, list->saveStoredParameters());
  const XAttributeBytes first = storedBytesOf(*list);
  // Two variables in two blocks, the current parameters and the set, give four descriptions, and
  // the blocks themselves make six.
  ASSERT_EQ(6u, first.size());
  // The flag is still set after a save, so this one writes again. Equal bytes mean that the keys
  // start from 1 anew and do not carry on from the first save.
  ASSERT_EQ(eOk, list->saveStoredParameters());
  EXPECT_EQ(first, storedBytesOf(*list));
  // An unchanged list rewrites nothing; only a missing extended type comes
  // back.
  list->setModifiedFlag(false);
  list->removeXAttributes(kExtendedTypeHandlerId);
  // Taken away as a probe: a save that rewrote the content would bring the descriptions back, and
  // the comparison with the bytes kept below would fail.
  list->removeXAttributes(kDescriptionHandlerId);
  const XAttributeBytes kept = storedBytesOf(*list);
  ASSERT_EQ(eOk, list->saveStoredParameters());
  EXPECT_EQ(kept, storedBytesOf(*list));
  EXPECT_EQ(1u, list->getXAttributes(kExtendedTypeHandlerId).size());
  // Through the undo-suspending entry the same.
  list->setModifiedFlag(true);
  // The list counts as changed again, so the descriptions removed above return and the bytes match
  // those of the first save.
  ASSERT_EQ(eOk, list->updateStoredData());
  EXPECT_EQ(first, storedBytesOf(*list));
  // The suspension must be balanced by the time the call returns, or later changes to the list
  // would go unrecorded.
  EXPECT_EQ(0u, list->undoSuspensionDepth());
}

TEST_F(ParameterSave, ShortDataBlockIsFilledOutBeforeTheSettings)
{
  // Creates the component element ahead of the save, so that its header data and settings can be
  // altered before a block is laid out by them.
  list->ensureParameterSchemas();
  const OdDgPrototypeElementPtr component = OdDgPrototypeElement::cast(
    db->getPrototypeElementTable()->getAt(componentPrototypeName()).openObject().get());
  ASSERT_FALSE(component.isNull());
  // Three bytes, one short of a 32-bit word, so the block has to fill up before the settings can
  // follow.
  OdBinaryData shortData;
  for (OdUInt8 b : {0xA1, 0xA2, 0xA3})
    shortData.push_back(b);
  component->setHeaderData(shortData);
  // Four different bytes make the byte order visible: stored little-endian they read 4, 3, 2, 1.
  component->setFirstSetting(0x01020304);
  component->setSecondSetting(7);
  // The changes above were made to the component, not to the list, so the list has to be marked by
  // hand for the save to write.
  list->setModifiedFlag(true);
  const Storage s = saved();
  ASSERT_EQ(1u, s.blocks.size());
  ASSERT_FALSE(s.blocks[0].stored.isNull());
  // The block's header: the three bytes, a zero, then the two settings as
  // 32-bit little-endian words, right behind the block's two 16-bit ids.
  const OdBinaryData record = s.blocks[0].stored->getRecord();
  const OdUInt8 expected[] = {0xA1, 0xA2, 0xA3, 0, 4, 3, 2, 1, 7, 0, 0, 0};
  // The loop reads behind the four bytes of ids, so the record needs at least 4 + 12 = 16 bytes.
  // The assertion keeps it from reading past the end.
  ASSERT_GE(record.size(), 4 + sizeof(expected));
  for (std::size_t i = 0; i < sizeof(expected); ++i)
    EXPECT_EQ(expected[i], record[4 + i]) << i;
}

TEST_F(ParameterSave, FailedOrRefusedSaveKeepsTheOldXAttributes)
{
  local("A", OdDgVariableValueVariant(OdDgVariableType::kDistance, 1.0));
  ASSERT_EQ(eOk, list->saveStoredParameters());
  const XAttributeBytes before = storedBytesOf(*list);
  // One description and one block, as there is a single variable and no set.
  ASSERT_EQ(2u, before.size());
  // A library id naming an element of another class is refused by the
  // binding before anything changes: the stored form writes as before.
  EXPECT_THROW(list->setItemType(model->elementId(), OdString(L"Door")), OdError_NotThatKindOfClass);
  // The refused call must leave the list unbound, since a half-made binding would change the
  // schema the next save writes by.
  EXPECT_TRUE(list->getItemTypeLibraryId().isNull());
  // Marks the list so that the save really writes. Equal bytes then show that its content is
  // intact, not merely that nothing was done.
  list->setModifiedFlag(true);
  ASSERT_EQ(eOk, list->saveStoredParameters());
  EXPECT_EQ(before, storedBytesOf(*list));
  // Outside a database there is no layout to write by: refused.
  OdDgVariablesListPtr loose = OdDgVariablesList::createObject();
  EXPECT_EQ(eNoDatabase, loose->saveStoredParameters());
  // The refusal comes before any writing, so no partial attributes are left behind.
  EXPECT_TRUE(storedBytesOf(*loose).empty());
}

namespace
{
// Tests that read a drawing from the test data folder. The database starts out null and is filled
// by the test itself, after it has found its file.
class ParameterSaveFiles : public DgnV8FilesFixture
{
protected:
  static std::string pathOf(const char* file) { return std::string(VT_TESTDATA) + "/dgn/v8/mspython/" + file; }
  // Opening the file for reading is the test for its presence, so a file that exists but cannot be
  // read counts as missing and the test is skipped.
  static bool have(const char* file)
  {
    FILE* f = fopen(pathOf(file).c_str(), "rb");
    if (!f)
      return false;
    fclose(f);
    return true;
  }
  OdDgDatabasePtr db;
};
} // namespace

TEST_F(ParameterSaveFiles, UnchangedListKeepsItsXAttributesByteForByte)
{
  if (!have("CellsCountSample.dgn"))
    GTEST_SKIP() << "no CellsCountSample.dgn";
  db = services->createDatabase();
  db->readFile(OdString(pathOf("CellsCountSample.dgn").c_str()));
  // The walk over the database only gathers ids; the lists are opened and saved after it has
  // ended, so no save happens in the middle of the walk.
  std::vector<OdDgElementId> ids;
  db->forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    if (!OdDgVariablesList::cast(e.get()).isNull())
      ids.push_back(OdDgElementId(&stub));
  });
  // The count guards the loop below, which would pass without checking anything if no list were
  // found.
  ASSERT_EQ(2u, ids.size());
  for (const OdDgElementId& id : ids)
  {
    OdDgVariablesListPtr list = OdDgVariablesList::cast(id.openObject().get());
    ASSERT_FALSE(list.isNull());
    // Here the extended type is compared too. The file already stores it, so the save has nothing
    // to restore and must not alter it.
    const XAttributeBytes before = bytesOf(*list, {kDescriptionHandlerId, kValueBlockHandlerId, kExtendedTypeHandlerId});
    ASSERT_FALSE(before.empty());
    // Sets the condition under test: a list that is not marked as changed keeps the bytes it was
    // read with, whatever program wrote them.
    list->setModifiedFlag(false);
    ASSERT_EQ(eOk, list->saveStoredParameters());
    EXPECT_EQ(before, bytesOf(*list, {kDescriptionHandlerId, kValueBlockHandlerId, kExtendedTypeHandlerId}));
  }
}

namespace
{
// The schema of a library with one item type, whose two properties have the names and types of the
// values the test puts into its instance.
const wchar_t kDoorLibrary[] =
  L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
  L"<ECSchema schemaName=\"DgnCustomItemTypes_Doors\" nameSpacePrefix=\"door\" version=\"01.00\">"
  L"<ECClass typeName=\"Door\" isDomainClass=\"true\">"
  L"<ECProperty propertyName=\"Leaves\" typeName=\"int\"/>"
  L"<ECProperty propertyName=\"Width\" typeName=\"double\"/>"
  L"</ECClass>"
  L"</ECSchema>";

OdString textOf(const ValueBlock& block, const wchar_t* item)
{
  OdDgSchemaValue v;
  if (block.values.isNull() || !block.values->getProperty(OdString(item), v) ||
      v.getType() != OdDgSchemaValue::kString)
    return OdString(L"<none>");
  return v.getString();
}

// Looking an item up by name yields one value even if the name occurs twice, so duplicates have to
// be counted. A block without values gives 0.
std::size_t countOf(const ValueBlock& block, const OdString& name)
{
  std::size_t n = 0;
  for (OdUInt32 i = 0; block.values && i < block.values->getPropertyCount(); ++i)
    n += block.values->getPropertyAt(i).getName() == name;
  return n;
}
} // namespace

TEST_F(ParameterSave, BoundListWritesFilterTextsAndTheInstancesValues)
{
  const OdDgElementId library = dgntest::addItemTypeLibrary(db, L"DgnCustomItemTypes_Doors", kDoorLibrary);
  // The list is bound before it gets an instance, and the instance's values are then given by the
  // names of the door's properties.
  list->setItemType(library, OdString(L"Door"));
  OdDgECClassInstancePtr instance = odDgCreateGenericECClassInstance();
  instance->setPropertyValue(OdDgECPropertyInstance(OdString("Leaves"), OdInt32(2)));
  instance->setPropertyValue(OdDgECPropertyInstance(OdString("Width"), 0.9));
  ASSERT_TRUE(list->setItemTypeInstance(instance));
  // Shown, with an expression; scoped and hidden without one; scoped and
  // shown; neither scoped nor shown.
  struct Bound
  {
    // The four rows cover every pairing of scope and visibility, so the texts expected below show
    // how each pairing is coded.
    const char* name;
    OdInt32 scope;
    bool visible;
    bool expression;
  } bound[] = {{"W", 0, true, true}, {"V", 1, false, false}, {"S", 1, true, false}, {"H", 0, false, false}};
  for (const Bound& b : bound)
  {
    OdDgItemTypeBasedVariablePtr v = OdDgItemTypeBasedVariable::createObject();
    v->record().setName(OdString(b.name));
    v->record().setType(OdDgVariableType::kScalar);
    v->record().setDefinitionScope(b.scope);
    v->record().setVisible(b.visible);
    if (b.expression)
      v->record().setExpression(constantExpression(1).get());
    // The order of adding, W, V, S, H, is the order in which the names appear in the filter texts.
    list->addItemTypeBasedVariable(v.get());
  }
  local("L", OdDgVariableValueVariant(OdInt32(5)));
  addSet("Set");

  const Storage s = saved();
  ASSERT_EQ(2u, s.blocks.size());
  // The element is looked up under "Doors" alone, although the schema's name carries a prefix in
  // front of it.
  const OdDgPrototypeElementPtr prototype = OdDgPrototypeElement::cast(
    db->getPrototypeElementTable()->getAt(itemTypePrototypeName(OdString(L"Doors"))).openObject().get());
  ASSERT_FALSE(prototype.isNull());
  const ValueBlock& active = s.blocks[0];
  EXPECT_EQ(prototype->getIndex(), active.prototypeId);
  EXPECT_EQ(prototype->getSchemaIdByName(activeParametersSchemaName(OdString(L"Door"))), active.schemaId);
  EXPECT_EQ(ValueBlock::kActive, active.kind);
  // Names just the variable that is shown and not scoped. V, S and H are absent here and appear
  // with a 2 in the text for cells.
  EXPECT_EQ("1:W:", narrow(textOf(active, L"PresentationFilterOverrides")));
  EXPECT_EQ("1:W:2:V:2:S:2:H:", narrow(textOf(active, L"CellPresentationFilterOverrides")));
  // The numbers fit 1 for a scope plus 2 for being hidden: V has both and gets 3, S is scoped only
  // and gets 1, H is hidden only and gets 2. W would come to 0 and is left out.
  EXPECT_EQ("3:V:1:S:2:H:", narrow(active.domainMetadata));
  // The instance's values lead the block.
  OdDgSchemaValue v;
  // The type matters as well as the value: Width comes back as a double and Leaves as a 32-bit
  // integer.
  ASSERT_TRUE(active.values->getProperty(OdString(L"Width"), v));
  EXPECT_EQ(0.9, v.getDouble());
  ASSERT_TRUE(active.values->getProperty(OdString(L"Leaves"), v));
  EXPECT_EQ(2, v.getInt32());
  // The one expression row, the bound variable's.
  ASSERT_EQ(1u, active.expressions.size());
  EXPECT_EQ("W", narrow(active.expressions[0].name));
  // The local variable is the only description of each block.
  ASSERT_EQ(1u, active.valueKeys.size());
  const ValueBlock& set = s.blocks[1];
  EXPECT_EQ(prototype->getSchemaIdByName(parameterSetSchemaName(OdString(L"Door"))), set.schemaId);
  EXPECT_EQ("1:W:", narrow(textOf(set, L"PresentationFilterOverrides")));
  EXPECT_EQ("Set", narrow(set.setName));
  // The block is filled from the instance and from the set, and the sort order must not end up in
  // it twice.
  EXPECT_EQ(1u, countOf(set, setSortOrderItem()));
  ASSERT_EQ(1u, set.valueKeys.size());
  // Keys run on across blocks here too: "L" has key 1 in the current parameters and key 2 in the
  // set.
  EXPECT_EQ(2u, set.valueKeys[0]);
  // The descriptions are still laid out by the fixed element.
  const OdDgPrototypeElementPtr component = OdDgPrototypeElement::cast(
    db->getPrototypeElementTable()->getAt(componentPrototypeName()).openObject().get());
  ASSERT_FALSE(component.isNull());
  ASSERT_EQ(2u, s.descriptions.size());
  for (const Description& d : s.descriptions)
    EXPECT_EQ(component->getIndex(), d.prototypeId);
}

TEST_F(ParameterSave, StoredTextsAreInStoredUnitsAndKeptTextsStay)
{
  // A thousand internal units to the metre.
  UnitDefinition units = list->getUnitsInfo();
  // Changes a copy; the list sees the new units only through the call to setUnitsInfo.
  units.numerator = 1000.0;
  units.denominator = 1.0;
  ASSERT_EQ(eOk, list->setUnitsInfo(units));
  // A length is divided by the scale once, 2500 / 1000 = 2.5, and an area twice, 2.5e6 / 1000 /
  // 1000 = 2.5. The angle stays as it is, and the scalar holds the same 2500 as the length to show
  // that it is not converted.
  local("D", OdDgVariableValueVariant(OdDgVariableType::kDistance, 2500.0));
  local("Ar", OdDgVariableValueVariant(OdDgVariableType::kArea, 2.5e6));
  local("An", OdDgVariableValueVariant(OdDgVariableType::kAngle, 0.5));
  local("Sc", OdDgVariableValueVariant(OdDgVariableType::kScalar, 2500.0));
  OdDgVariablePtr kept = OdDgVariable::createObject();
  ASSERT_TRUE(kept->setName(OdString(L"K")));
  // Without a known type there is nothing to convert or format, so the type name and text set
  // below have to be stored as they stand. The text is no number, which would expose an attempt to
  // parse it.
  kept->record().setType(OdDgVariableType::kNone);
  kept->record().setTypeName(OdString(L"Length3"));
  kept->record().setValueText(OdString(L"as found"));
  // The scope is a number on the variable but a yes or no in the stored description, where 1 reads
  // back as true.
  kept->record().setDefinitionScope(1);
  list->addLocalVariable(kept.get());

  const Storage s = saved();
  struct Expected
  {
    const char* name;
    const char* text;
    const char* type;
    OdInt32 kind;
    bool scoped;
  } expected[] = {{"D", "2.5", "Distance", 3, false},
                  {"Ar", "2.5", "Area", 3, false},
                  {"An", "0.5", "Angle", 3, false},
                  {"Sc", "2500", "BindableScalar", 3, false},
                  {"K", "as found", "Length3", 0, true}};
  // No sets were added, so there is one block and one description for each of the five variables.
  ASSERT_EQ(5u, s.descriptions.size());
  for (std::size_t i = 0; i < 5; ++i)
  {
    SCOPED_TRACE(expected[i].name);
    // Read by position, so the expected rows must keep the order in which the variables were
    // added. The keys follow it from 1 to 5.
    const Description& d = s.descriptions[i];
    EXPECT_EQ(i + 1, d.key);
    EXPECT_EQ(expected[i].name, narrow(d.name));
    EXPECT_EQ(expected[i].text, narrow(d.valueText));
    EXPECT_EQ(expected[i].type, narrow(d.typeName));
    EXPECT_EQ(expected[i].kind, d.valueKind);
    EXPECT_EQ(expected[i].scoped, d.definitionScope);
  }
}
