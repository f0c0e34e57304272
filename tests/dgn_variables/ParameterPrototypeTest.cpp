// The prototype element of a bound item type library: the codes of item
// type properties, the items an item type gives a schema, and the element's
// creation and refresh in the database's prototype table.

#include <gtest/gtest.h>

#include "VariablesTestSupport.h"
#include "../dgn_testkit/DefaultModelFixture.h"
#include "itemtypes/DgItemType.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "tables/DgTables.h"
#include "texttables/DgTablePrototype.h"
#include "variables/DgParameterStorage.h"
#include "OdAnsiString.h"
#include "OdError.h"

using namespace OdDgParameterStorage;

using dgntest::narrow;
using dgntest::itemTypeProperty;

namespace
{
// "name:code:parent:flag" per item.
std::string itemsOf(const OdDgPrototypeSchema& schema)
{
  // An unnamed item starts with its colon, so a schema's unnamed head prints as ":100:0:f". Items
  // are separated by one blank, with none before the first, which lets the expected texts be
  // joined and compared whole.
  std::string out;
  for (OdUInt32 i = 0; i < schema.getItemCount(); ++i)
  {
    const OdDgPrototypeSchemaItem item = schema.getItem(i);
    out += (i ? " " : "") + narrow(item.getName()) + ":" + std::to_string(item.getType()) + ":" +
           std::to_string(item.getParentIndex()) + ":" + (item.getFlag() ? "t" : "f");
  }
  return out;
}

// Holds a library "Doors" with a struct type, a type that is no struct, and a door whose
// properties take the different routes into a schema. Tests change the library freely, as SetUp
// builds it anew for each of them.
class ParameterPrototype : public dgntest::DefaultModelFixture
{
protected:
  ParameterPrototype() : dgntest::DefaultModelFixture("parameter_prototype") {}

  void SetUp() override
  {
    // The base class goes first, because the table below is taken from the db it provides.
    dgntest::DefaultModelFixture::SetUp();
    OdDgTagDefinitionSetTablePtr table = db->getTagDefinitionSetTable(kDgOpenForWrite);
    library = OdDgItemTypeLibrary::createObject();
    table->add(library.get());
    library->setName(OdString(L"Doors"));

    OdDgItemTypePtr frame = OdDgItemType::createObject();
    frame->setName(OdString(L"FrameSize"));
    // The struct category is what lets the door's Frame property unfold into Depth and Count.
    // Plain gets no category, so a property that names it stays a single item.
    frame->setCategory(OdDgItemType::kStruct);
    frame->addProperty(itemTypeProperty(L"Depth", OdDgItemTypeProperty::kDouble).get());
    frame->addProperty(itemTypeProperty(L"Count", OdDgItemTypeProperty::kInteger).get());
    library->addItemType(frame.get());

    OdDgItemTypePtr plain = OdDgItemType::createObject();
    plain->setName(OdString(L"Plain"));
    plain->addProperty(itemTypeProperty(L"Size", OdDgItemTypeProperty::kDouble).get());
    library->addItemType(plain.get());

    OdDgItemTypePtr door = OdDgItemType::createObject();
    door->setName(OdString(L"Door"));
    // Each property stands for one case: a scalar, an array, a struct, an array of structs, a type
    // name the library lacks, a type that is no struct, and a value type without a code of its
    // own. Changing their order or names changes the text doorItems expects.
    door->addProperty(itemTypeProperty(L"Width", OdDgItemTypeProperty::kDouble).get());
    door->addProperty(itemTypeProperty(L"Tags", OdDgItemTypeProperty::kString, true).get());
    door->addProperty(itemTypeProperty(L"Frame", OdDgItemTypeProperty::kCustom, false, L"FrameSize").get());
    door->addProperty(itemTypeProperty(L"Panels", OdDgItemTypeProperty::kCustom, true, L"FrameSize").get());
    door->addProperty(itemTypeProperty(L"Lost", OdDgItemTypeProperty::kCustom, false, L"Nowhere").get());
    door->addProperty(itemTypeProperty(L"Odd", OdDgItemTypeProperty::kCustom, false, L"Plain").get());
    door->addProperty(itemTypeProperty(L"Serial", OdDgItemTypeProperty::kLong).get());
    library->addItemType(door.get());
    // Later tests dereference the result of this lookup without a check, so a door that cannot be
    // found has to stop them here.
    ASSERT_FALSE(library->getItemType(OdString(L"Door")).isNull());
  }

  OdDgPrototypeElementPtr prototypeOf(const OdDgElementId& id) { return OdDgPrototypeElement::cast(id.openObject().get()); }

  // A prototype of that index in the table, to take the index.
  void occupy(OdUInt16 index, const wchar_t* name)
  {
    // The index is read back after the add, so a test that counts on a taken index fails here if
    // the table stored another. The assertion leaves this helper only; the calling test runs on.
    OdDgPrototypeElementPtr p = OdDgPrototypeElement::createObject();
    p->setIndex(index);
    p->setName(OdString(name));
    OdDgElementId id = db->getPrototypeElementTable(kDgOpenForWrite)->add(p.get());
    ASSERT_EQ(index, prototypeOf(id)->getIndex());
  }

  OdDgItemTypeLibraryPtr library;
};

// The door's items; the members name the frame's index, which a schema's
// unnamed head moves on by one.
std::string doorItems(int frameIndex)
{
  // Parents are zero-based positions. Width, Tags and Frame are items 0, 1 and 2, so the frame's
  // members name 2 in a schema without a head and 3 behind one.
  const std::string parent = std::to_string(frameIndex);
  // Only the plain struct property unfolds. The array of structs becomes a single item of code 0,
  // while the unknown type, the type that is no struct and the long value each become one item of
  // code 100.
  return "Width:4:0:t Tags:19:0:t Frame:100:0:t Frame.Depth:4:" + parent + ":t Frame.Count:5:" + parent +
         ":t Panels:0:0:t Lost:100:0:t Odd:100:0:t Serial:100:0:t";
}
} // namespace

TEST(ParameterPrototypeCodes, CodesOfPropertyTypes)
{
  struct Case
  {
    // For the types with a code of their own the array code is the scalar code plus ten, as 9 and
    // 19 for strings. The long type has none and gives 100 both ways.
    OdDgItemTypeProperty::ItemTypeValueType type;
    OdInt32 code, array;
  } cases[] = {
    {OdDgItemTypeProperty::kString, 9, 19},     {OdDgItemTypeProperty::kDouble, 4, 14},
    {OdDgItemTypeProperty::kInteger, 5, 15},    {OdDgItemTypeProperty::kBoolean, 2, 12},
    {OdDgItemTypeProperty::kDateTime, 3, 13},   {OdDgItemTypeProperty::kPoint3d, 8, 18},
    {OdDgItemTypeProperty::kLong, 100, 100},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(c.code, prototypeItemTypeOf(*itemTypeProperty(L"p", c.type))) << c.type;
    EXPECT_EQ(c.array, prototypeItemTypeOf(*itemTypeProperty(L"p", c.type, true))) << c.type;
  }
  // The function gets the property without its library, so it cannot look up "Fitting", and a
  // custom type gives 100 as array or not. The 0 of the door's Panels comes from building the
  // schema, where the library is at hand.
  EXPECT_EQ(100, prototypeItemTypeOf(*itemTypeProperty(L"s", OdDgItemTypeProperty::kCustom, false, L"Fitting")));
  EXPECT_EQ(100, prototypeItemTypeOf(*itemTypeProperty(L"s", OdDgItemTypeProperty::kCustom, true, L"Fitting")));
}

TEST_F(ParameterPrototype, ItemsOfAnItemType)
{
  // This schema starts without a head, so the frame lands at position 2.
  OdDgPrototypeSchema schema;
  addItemTypeItems(*library, *library->getItemType(OdString(L"Door")), schema);
  EXPECT_EQ(doorItems(2), itemsOf(schema));

  const OdDgPrototypeSchema active = activeParametersSchema(*library, *library->getItemType(OdString(L"Door")), 7);
  EXPECT_EQ(7, active.getId());
  EXPECT_EQ("Door_DgnActiveParameters", narrow(active.getName()));
  // The unnamed head takes position 0 and moves the frame to 3. The fixed items that follow the
  // door's own carry the flag "f", which sets them apart from the item type's properties.
  EXPECT_EQ(std::string(":100:0:f ") + doorItems(3) +
              " ParameterValuesContainer:0:0:f PresentationFilterOverrides:9:0:f CellPresentationFilterOverrides:9:0:f"
              " DomainParamMetadata:9:0:f ExpressionTable:1:0:f",
            itemsOf(active));
  // The set's schema shares the head and the door's items with the active one but ends in its own
  // list, with the sort order first and the name and description last.
  const OdDgPrototypeSchema set = parameterSetSchema(*library, *library->getItemType(OdString(L"Door")), 2);
  EXPECT_EQ("Door_DgnParameterSet", narrow(set.getName()));
  EXPECT_EQ(std::string(":100:0:f ") + doorItems(3) +
              " ParameterSetSortOrder:5:0:f ParameterValuesContainer:0:0:f PresentationFilterOverrides:9:0:f"
              " ParameterSetName:9:0:f ParameterSetDescription:9:0:f",
            itemsOf(set));
}

TEST_F(ParameterPrototype, CreatedElementTakesIndexNineAndBothSchemas)
{
  const OdDgElementId id = createParameterPrototypeElement(db, library->elementId(), OdString(L"Door"));
  OdDgPrototypeElementPtr p = prototypeOf(id);
  ASSERT_FALSE(p.isNull());
  // With no prototype occupying it beforehand, 9 is the index that gets picked.
  EXPECT_EQ(9, p->getIndex());
  // The name is built from the library's name, not the item type's, so item types of one library
  // can share the element. The item type's name appears in the schema names instead.
  EXPECT_EQ("DgnComponent___DgnCustomItemTypes_Doors", narrow(p->getName()));
  EXPECT_EQ(1, p->getFirstSetting());
  EXPECT_EQ(0, p->getSecondSetting());
  EXPECT_TRUE(p->getHeaderData().isEmpty());
  ASSERT_EQ(2u, p->getSchemaCount());
  EXPECT_EQ(0, p->getSchemaIdByName(OdString(L"Door_DgnActiveParameters")));
  EXPECT_EQ(1, p->getSchemaIdByName(OdString(L"Door_DgnParameterSet")));
  EXPECT_EQ(id, db->getPrototypeElementTable()->getAt(OdString(L"DgnComponent___DgnCustomItemTypes_Doors")));
}

TEST_F(ParameterPrototype, TakenIndexesPassOverTenAndEleven)
{
  // 9, 12 and 13 are taken while 10 and 11 stay free, so a search for the first gap would answer
  // 10.
  occupy(9, L"nine");
  occupy(12, L"twelve");
  occupy(13, L"thirteen");
  // Starting at 9, which is taken, the search passes over 10 and 11, finds 12 and 13 taken and
  // ends at 14. Asking reserves nothing: the creation that follows gets the same 14.
  EXPECT_EQ(14, parameterPrototypeIndex(db));
  const OdDgElementId id = createParameterPrototypeElement(db, library->elementId(), OdString(L"Door"));
  EXPECT_EQ(14, prototypeOf(id)->getIndex());
  OdDgPrototypeElementTablePtr table = db->getPrototypeElementTable();
  EXPECT_TRUE(table->getAtIndex(10).isNull());
  EXPECT_TRUE(table->getAtIndex(11).isNull());
}

TEST_F(ParameterPrototype, RefreshWithoutChangeLeavesTheElementAlone)
{
  const OdDgElementId id = createParameterPrototypeElement(db, library->elementId(), OdString(L"Door"));
  OdDgPrototypeElementPtr p = prototypeOf(id);
  const std::string before = itemsOf(p->getSchemaAt(0)) + "|" + itemsOf(p->getSchemaAt(1));
  // Creating the element may have left the flag set. Cleared here, it can be set again only by the
  // refresh, which makes the check below meaningful.
  p->setModified(false);
  EXPECT_EQ(id, updateParameterPrototypeSchemas(db, library->elementId(), OdString(L"Door"), id));
  EXPECT_FALSE(p->isModified());
  EXPECT_EQ(before, itemsOf(p->getSchemaAt(0)) + "|" + itemsOf(p->getSchemaAt(1)));
}

TEST_F(ParameterPrototype, RefreshReplacesChangedSchemasUnderTheirIds)
{
  const OdDgElementId id = createParameterPrototypeElement(db, library->elementId(), OdString(L"Door"));
  // The door changes after its schemas were stored, so both of them are out of date when the
  // refresh runs.
  library->getItemType(OdString(L"Door"))->addProperty(itemTypeProperty(L"Glazed", OdDgItemTypeProperty::kBoolean).get());
  updateParameterPrototypeSchemas(db, library->elementId(), OdString(L"Door"), id);
  OdDgPrototypeElementPtr p = prototypeOf(id);
  ASSERT_EQ(2u, p->getSchemaCount());
  // The schemas are fetched by id, not by position. Each must hold the new boolean as code 2 at
  // the top level, and the count of two shows that the old schemas were replaced and not joined by
  // new ones.
  for (OdUInt16 schemaId : {0, 1})
  {
    OdDgPrototypeSchema s;
    ASSERT_TRUE(p->getSchema(schemaId, s));
    EXPECT_NE(std::string::npos, itemsOf(s).find("Glazed:2:0:t")) << schemaId;
  }
  EXPECT_EQ(0, p->getSchemaIdByName(OdString(L"Door_DgnActiveParameters")));
  EXPECT_EQ(1, p->getSchemaIdByName(OdString(L"Door_DgnParameterSet")));
}

TEST_F(ParameterPrototype, RefreshAddsTheMissingSchemaAndKeepsOthers)
{
  // Only the active schema, under id 3.
  OdDgPrototypeElementPtr made = OdDgPrototypeElement::createObject();
  made->setIndex(9);
  made->setName(itemTypePrototypeName(library->getName()));
  // The writer returns the id it wrote under, here the one asked for. Choosing 3 leaves a gap
  // below it for the next schema to fill.
  EXPECT_EQ(3, writeActiveParametersSchema(library->elementId(), OdString(L"Door"), *made, 3));
  const OdDgElementId id = db->getPrototypeElementTable(kDgOpenForWrite)->add(made.get());
  updateParameterPrototypeSchemas(db, library->elementId(), OdString(L"Door"), id);
  OdDgPrototypeElementPtr p = prototypeOf(id);
  EXPECT_EQ(3, p->getSchemaIdByName(OdString(L"Door_DgnActiveParameters")));
  // The missing schema takes the lowest free id, 0, and not the one after 3.
  EXPECT_EQ(0, p->getSchemaIdByName(OdString(L"Door_DgnParameterSet")));

  // Bound to another item type of the library: its schemas join, the
  // door's stay.
  updateParameterPrototypeSchemas(db, library->elementId(), OdString(L"Plain"), id);
  EXPECT_EQ(4u, p->getSchemaCount());
  // With 0 and 3 in use, the two new schemas fill 1 and 2. The door's ids must not move, since
  // stored blocks refer to a schema by its id.
  EXPECT_EQ(1, p->getSchemaIdByName(OdString(L"Plain_DgnActiveParameters")));
  EXPECT_EQ(2, p->getSchemaIdByName(OdString(L"Plain_DgnParameterSet")));
  EXPECT_EQ(3, p->getSchemaIdByName(OdString(L"Door_DgnActiveParameters")));
  EXPECT_EQ(0, p->getSchemaIdByName(OdString(L"Door_DgnParameterSet")));
}

TEST_F(ParameterPrototype, MissingOrWrongElementsAreRefused)
{
  // No library, or no such item type: nothing is made or written.
  EXPECT_TRUE(createParameterPrototypeElement(db, OdDgElementId(), OdString(L"Door")).isNull());
  OdDgPrototypeElementPtr p = OdDgPrototypeElement::createObject();
  // Here the library exists but has no "Window"; in the next call the library id itself is null.
  // Both answer -1 and leave the element without schemas.
  EXPECT_EQ(-1, writeActiveParametersSchema(library->elementId(), OdString(L"Window"), *p, -1));
  EXPECT_EQ(-1, writeParameterSetSchema(OdDgElementId(), OdString(L"Door"), *p, -1));
  EXPECT_EQ(0u, p->getSchemaCount());
  // An element of another class in either place.
  EXPECT_THROW(createParameterPrototypeElement(db, model->elementId(), OdString(L"Door")),
               OdError_NotThatKindOfClass);
  // The model's id now stands in the prototype's place, where the call before had it in the
  // library's.
  EXPECT_THROW(updateParameterPrototypeSchemas(db, library->elementId(), OdString(L"Door"), model->elementId()),
               OdError_NotThatKindOfClass);
  // A prototype id that does not open makes the element.
  const OdDgElementId made = updateParameterPrototypeSchemas(db, library->elementId(), OdString(L"Door"), OdDgElementId());
  // The id returned is that of the new element, not the null one passed in, so a caller has to
  // keep the result.
  ASSERT_FALSE(prototypeOf(made).isNull());
  EXPECT_EQ(2u, prototypeOf(made)->getSchemaCount());
}

TEST_F(ParameterPrototype, ComparisonWithStoredSchemas)
{
  OdDgTablePrototypeData data;
  OdDgPrototypeSchema stored(2, OdString(L"x"));
  stored.addNewItem(OdString(L"a"), 4);
  stored.addNewItem(OdString(L"b"), 9);
  data.setSchema(stored);
  struct Case
  {
    std::vector<std::pair<const wchar_t*, OdInt32>> items;
    // Serves both as the id of the built schema and as the id looked up in the stored data, which
    // holds id 2 alone.
    OdUInt16 id;
    bool same;
  } cases[] = {
    {{{L"a", 4}, {L"b", 9}}, 2, true},
    {{{L"a", 4}, {L"b", 5}}, 2, false},
    {{{L"a", 4}, {L"c", 9}}, 2, false},
    {{{L"a", 4}}, 2, false},
    {{{L"a", 4}, {L"b", 9}}, 3, false},
    {{}, 3, true},
  };
  for (const Case& c : cases)
  {
    // The stored schema is called "x", and the first case must still match, so the schema's name
    // takes no part in the comparison. An id that is not stored counts as a schema without items,
    // which is why the empty case with id 3 is the same.
    OdDgPrototypeSchema built(c.id, OdString(L"other name"));
    for (const auto& item : c.items)
      built.addNewItem(OdString(item.first), item.second, 1, true);
    EXPECT_EQ(c.same, isSameAsStoredSchema(built, data, c.id)) << c.items.size() << " " << c.id;
  }
  // Only id 2 is stored, so the lowest free one is 0; once 0 is stored as well, it is 1.
  EXPECT_EQ(0, firstFreeSchemaId(data));
  OdDgPrototypeSchema zero(0, OdString(L"z"));
  data.setSchema(zero);
  EXPECT_EQ(1, firstFreeSchemaId(data));
}
