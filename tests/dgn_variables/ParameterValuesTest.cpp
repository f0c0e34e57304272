// Item type instances and value blocks: the layout of a stored structure,
// the defaults of items without a value, an instance written into a block
// with its structure arrays stored apart as descriptions, and the block
// read back into an instance.

#include <gtest/gtest.h>

#include "VariablesTestSupport.h"
#include "../dgn_testkit/DefaultModelFixture.h"
#include "itemtypes/DgItemType.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "tables/DgTables.h"
#include "variables/DgParameterValues.h"
#include "variables/DgVariablesList.h"
#include "OdAnsiString.h"

using namespace OdDgParameterStorage;

using dgntest::narrow;
using dgntest::itemTypeProperty;

namespace
{
// Takes item type instances through a value block and back, using a small library of item types
// built for each test. Plain values and the members of a single embedded structure go into the
// block itself. Each stored element of a structure array becomes a description on the variables
// list under a fresh key, and the block keeps only the keys. Reading therefore needs both halves:
// readStorage collects the descriptions, structureDataOf turns them into bytes by key, and
// instanceFromBlock joins them with the block. SaveContext carries the list, the library, the
// schema cache and the next free key through the writing.
class ParameterValues : public dgntest::DefaultModelFixture
{
protected:
  ParameterValues() : dgntest::DefaultModelFixture("parameter_values") {}

  void SetUp() override
  {
    // The base fixture has to be set up first, because the database and the model used below come
    // from it.
    dgntest::DefaultModelFixture::SetUp();
    library = OdDgItemTypeLibrary::createObject();
    db->getTagDefinitionSetTable(kDgOpenForWrite)->add(library.get());
    library->setName(OdString(L"Doors"));

    // Door refers to this type by its name alone, so the string here and the ones in the Frame,
    // Panels and Spares properties must agree.
    OdDgItemTypePtr frame = OdDgItemType::createObject();
    frame->setName(OdString(L"FrameSize"));
    frame->setCategory(OdDgItemType::kStruct);
    frame->addProperty(itemTypeProperty(L"Depth", OdDgItemTypeProperty::kDouble).get());
    frame->addProperty(itemTypeProperty(L"Count", OdDgItemTypeProperty::kInteger).get());
    library->addItemType(frame.get());

    // A structure type without properties, so that the Voids array has elements with nothing to
    // store.
    OdDgItemTypePtr empty = OdDgItemType::createObject();
    empty->setName(OdString(L"Nothing"));
    empty->setCategory(OdDgItemType::kStruct);
    library->addItemType(empty.get());

    OdDgItemTypePtr door = OdDgItemType::createObject();
    door->setName(OdString(L"Door"));
    OdDgItemTypePropertyPtr width = itemTypeProperty(L"Width", OdDgItemTypeProperty::kDouble);
    OdDgItemTypePropertyValue wide;
    // Width is the one property given a default of its own. Its 0.9 differs from the 0.0 that
    // defaultBlockValue gives for a double, so a test can tell which of the two was used.
    wide.setDoubleValue(0.9);
    width->setDefaultValue(wide);
    door->addProperty(width.get());
    door->addProperty(itemTypeProperty(L"Maker", OdDgItemTypeProperty::kString).get());
    // The true makes the property an array: in the layout test Maker has item code 9 and Tags has
    // 19.
    door->addProperty(itemTypeProperty(L"Tags", OdDgItemTypeProperty::kString, true).get());
    door->addProperty(itemTypeProperty(L"Frame", OdDgItemTypeProperty::kCustom, false, L"FrameSize").get());
    door->addProperty(itemTypeProperty(L"Panels", OdDgItemTypeProperty::kCustom, true, L"FrameSize").get());
    door->addProperty(itemTypeProperty(L"Spares", OdDgItemTypeProperty::kCustom, true, L"FrameSize").get());
    door->addProperty(itemTypeProperty(L"Voids", OdDgItemTypeProperty::kCustom, true, L"Nothing").get());
    library->addItemType(door.get());

    list = OdDgVariablesList::createObject();
    // The list joins the model before the context refers to it, since descriptions are stored on
    // this element. A fatal failure here also keeps the test body from running.
    ASSERT_FALSE(model->addElement(list.get()).isNull());
    context.listElement = list.get();
    context.library = library.get();
    // The tests expect these starting numbers literally, as schema id 5 and keys from 10 upwards,
    // so a change here has to be carried into them.
    context.structureSchemaId = 5;
    context.nextKey = 10;
  }

  // Sets no property values; whatever a test leaves unset is seen by the writer as an item without
  // a value.
  OdDgECClassInstancePtr instanceOf(const wchar_t* className)
  {
    return std::make_shared<OdDgECClassInstance>(library->getSchemaReference().getSchemaName(),
                                                 library->getSchemaReference().getVersion(), OdString(className));
  }

  // Depth and Count usually get the same number, as in frameOf(2.0, 2), so either member shows
  // which element was read back.
  OdDgECClassInstancePtr frameOf(double depth, OdInt32 count)
  {
    OdDgECClassInstancePtr f = instanceOf(L"FrameSize");
    f->setPropertyValue(OdDgECPropertyInstance(OdString(L"Depth"), depth));
    f->setPropertyValue(OdDgECPropertyInstance(OdString(L"Count"), count));
    return f;
  }

  OdDgItemTypePtr door() const { return library->getItemType(OdString(L"Door")); }

  OdDgItemTypeLibraryPtr library;
  OdDgVariablesListPtr list;
  SaveContext context;
};
} // namespace

TEST_F(ParameterValues, LayoutOfAStoredStructure)
{
  const OdDgPrototypeSchema schema = prototypeSchemaOfItemType(*door());
  // The layout comes without an id of its own; the schemas stored for structure arrays get theirs
  // from the context.
  EXPECT_EQ(0, schema.getId());
  EXPECT_EQ("Door", narrow(schema.getName()));
  const char* names[] = {"Width", "Maker", "Tags", "Frame", "Panels", "Spares", "Voids"};
  // An array's code is that of its single value plus 10, so string 9 becomes 19. Structures have
  // code 100 whether single or array, which means the code alone does not tell Frame from Panels.
  const OdInt32 codes[] = {4, 9, 19, 100, 100, 100, 100};
  ASSERT_EQ(7u, schema.getItemCount());
  for (OdUInt32 i = 0; i < 7; ++i)
  {
    EXPECT_EQ(names[i], narrow(schema.getItem(i).getName()));
    EXPECT_EQ(codes[i], schema.getItem(i).getType()) << names[i];
    // Every item hangs directly under the head, and the members of Frame are not listed: seven
    // properties give seven items.
    EXPECT_EQ(0, schema.getItem(i).getParentIndex());
  }
}

// Needs no database, hence a plain TEST without the fixture. Codes 0 and 1 both give an empty list
// of keys, and 100 gives an empty value because a structure item holds nothing itself.
TEST(ParameterValueDefaults, DefaultsByItemCode)
{
  struct Case
  {
    OdInt32 code;
    OdDgSchemaValue::Type kind;
  } cases[] = {
    {0, OdDgSchemaValue::kInstanceIdList}, {1, OdDgSchemaValue::kInstanceIdList}, {2, OdDgSchemaValue::kBool},
    {3, OdDgSchemaValue::kDateTime},       {4, OdDgSchemaValue::kDouble},         {5, OdDgSchemaValue::kInt32},
    {8, OdDgSchemaValue::kPoint3d},        {9, OdDgSchemaValue::kString},         {12, OdDgSchemaValue::kBoolArray},
    {13, OdDgSchemaValue::kDateTimeArray}, {14, OdDgSchemaValue::kDoubleArray},   {15, OdDgSchemaValue::kInt32Array},
    {18, OdDgSchemaValue::kPoint3dArray},  {19, OdDgSchemaValue::kStringArray},   {100, OdDgSchemaValue::kEmpty},
  };
  for (const Case& c : cases)
  {
    const OdDgSchemaValue v = defaultBlockValue(OdString(L"x"), c.code);
    EXPECT_EQ(c.kind, v.getType()) << c.code;
    EXPECT_EQ("x", narrow(v.getName()));
  }
  EXPECT_EQ(0.0, defaultBlockValue(OdString(L"d"), 4).getDouble());
  EXPECT_TRUE(defaultBlockValue(OdString(L"s"), 9).getString().isEmpty());
  EXPECT_TRUE(defaultBlockValue(OdString(L"k"), 0).getInstanceIdList().getIds().isEmpty());
}

TEST_F(ParameterValues, InstanceWithoutValuesWritesDefaults)
{
  const OdDgPrototypeSchema schema = activeParametersSchema(*library, *door(), 0);
  // Starts as an empty block made from no bytes, so every property found later was put there by
  // blockItemsFromInstance.
  OdDgPrototypeBasedElementSchemaPtr block =
    OdDgPrototypeBasedElementSchema::cast(OdDgElementSchema::createByType(14, OdBinaryData()).get());
  blockItemsFromInstance(context, schema, *instanceOf(L"Door"), *block);
  OdDgSchemaValue v;
  ASSERT_TRUE(block->getProperty(OdString(L"Width"), v));
  EXPECT_EQ(OdDgSchemaValue::kDouble, v.getType());
  // The writer falls back to the default of the item code, 0.0, and not to the 0.9 in the
  // definition of Width.
  EXPECT_EQ(0.0, v.getDouble());
  ASSERT_TRUE(block->getProperty(OdString(L"Maker"), v));
  EXPECT_EQ(OdDgSchemaValue::kString, v.getType());
  EXPECT_TRUE(v.getString().isEmpty());
  // A single structure is flattened into the block under dotted names, one for each member.
  ASSERT_TRUE(block->getProperty(OdString(L"Frame.Depth"), v));
  EXPECT_EQ(OdDgSchemaValue::kDouble, v.getType());
  // An array without a value still leaves an empty-handed entry of the key list kind, so the item
  // is present in the block.
  ASSERT_TRUE(block->getProperty(OdString(L"Panels"), v));
  EXPECT_EQ(OdDgSchemaValue::kInstanceIdList, v.getType());
  // Structure items and the head give no value.
  EXPECT_FALSE(block->hasProperty(OdString(L"Frame")));
  // The empty name stands for the head item.
  EXPECT_FALSE(block->hasProperty(OdString()));
  EXPECT_FALSE(list->hasXAttribute(kDescriptionHandlerId));
  // Nothing was stored apart, so no key was used up.
  EXPECT_EQ(10u, context.nextKey);
}

TEST_F(ParameterValues, StructureArraysStoredApartAndReadBack)
{
  // Tags is left unset on purpose; the count of properties after reading shows that it comes back
  // all the same.
  OdDgECClassInstancePtr d = instanceOf(L"Door");
  d->setPropertyValue(OdDgECPropertyInstance(OdString(L"Width"), 2.5));
  d->setPropertyValue(OdDgECPropertyInstance(OdString(L"Maker"), OdString(L"Oak & Co")));
  d->setPropertyValue(OdDgECPropertyInstance(OdString(L"Frame"), frameOf(0.1, 3)));
  OdDgECPropertyInstance panels(OdString(L"Panels"));
  // Keys are handed out in the order of writing: the three panels take 10, 11 and 12, and the one
  // spare takes 13.
  ASSERT_TRUE(panels.setClassInstanceArray({frameOf(1.0, 1), frameOf(2.0, 2), frameOf(3.0, 3)}));
  d->setPropertyValue(panels);
  OdDgECPropertyInstance spares(OdString(L"Spares"));
  ASSERT_TRUE(spares.setClassInstanceArray({frameOf(9.0, 9)}));
  d->setPropertyValue(spares);
  OdDgECPropertyInstance voids(OdString(L"Voids"));
  ASSERT_TRUE(voids.setClassInstanceArray({instanceOf(L"Nothing")}));
  d->setPropertyValue(voids);

  const OdDgPrototypeSchema schema = activeParametersSchema(*library, *door(), 0);
  OdDgPrototypeBasedElementSchemaPtr block =
    OdDgPrototypeBasedElementSchema::cast(OdDgElementSchema::createByType(14, OdBinaryData()).get());
  // Writes to two places at once: values and keys into the block, and the array elements as
  // descriptions onto the list in the context.
  blockItemsFromInstance(context, schema, *d, *block);

  OdDgSchemaValue v;
  ASSERT_TRUE(block->getProperty(OdString(L"Panels"), v));
  ASSERT_EQ(OdDgSchemaValue::kInstanceIdList, v.getType());
  const OdArray<OdUInt32> panelKeys = v.getInstanceIdList().getIds();
  ASSERT_EQ(3u, panelKeys.size());
  for (OdUInt32 i = 0; i < 3; ++i)
    EXPECT_EQ(10 + i, panelKeys[i]);
  ASSERT_TRUE(block->getProperty(OdString(L"Spares"), v));
  ASSERT_EQ(1u, v.getInstanceIdList().getIds().size());
  EXPECT_EQ(13u, v.getInstanceIdList().getIds()[0]);
  // A structure class without properties stores nothing and takes no key.
  ASSERT_TRUE(block->getProperty(OdString(L"Voids"), v));
  EXPECT_TRUE(v.getInstanceIdList().getIds().isEmpty());
  // Three panels and one spare were stored, so the next key is 10 + 4 = 14.
  EXPECT_EQ(14u, context.nextKey);
  // Both arrays share the class's schema, under the cache's id.
  ASSERT_EQ(2u, context.structureSchemas.size());
  // The arrays use two structure classes, FrameSize and Nothing, and the cache is looked up by
  // class name. The id is the one SetUp put into the context.
  EXPECT_EQ(5, context.structureSchemas.at(OdString(L"FrameSize")).getId());
  ASSERT_TRUE(block->getProperty(OdString(L"Frame.Count"), v));
  EXPECT_EQ(3, v.getInt32());

  Storage stored;
  // Reads from the list element rather than from the context, so the checks below see what was
  // really stored.
  readStorage(*list, stored);
  ASSERT_EQ(4u, stored.descriptions.size());
  for (OdUInt32 i = 0; i < 4; ++i)
  {
    const Description& s = stored.descriptions[i];
    // The descriptions come back in key order, which lets the index stand for the key.
    EXPECT_EQ(10 + i, s.key);
    EXPECT_TRUE(s.isStructure);
    EXPECT_EQ(kStructurePrototypeId, s.prototypeId);
    EXPECT_EQ(5, s.schemaId);
    EXPECT_EQ(kStructureKindCode, s.kindCode);
    EXPECT_EQ(4u, s.structureWord);
  }

  const OdDgECClassInstancePtr back =
    instanceFromBlock(db, *library, OdString(L"Door"), *block, structureDataOf(stored));
  ASSERT_TRUE(back);
  EXPECT_EQ("Door", narrow(back->getClassName()));
  // One more than the six properties that were set: Tags is filled in from the item type.
  EXPECT_EQ(7u, back->getPropertyCount());
  EXPECT_EQ(2.5, back->getPropertyValue(OdString(L"Width")).getDouble());
  EXPECT_EQ("Oak & Co", narrow(back->getPropertyValue(OdString(L"Maker")).getString()));
  const OdDgECClassInstancePtr frame = back->getPropertyValue(OdString(L"Frame")).getClassInstance();
  ASSERT_TRUE(frame);
  // Compared exactly although 0.1 has no exact binary form, because the value must come back
  // without any rounding.
  EXPECT_EQ(0.1, frame->getPropertyValue(OdString(L"Depth")).getDouble());
  EXPECT_EQ(3, frame->getPropertyValue(OdString(L"Count")).getInt32());
  const OdDgECPropertyInstance p = back->getPropertyValue(OdString(L"Panels"));
  ASSERT_EQ(OdDgECPropertyInstance::kClassInstanceArray, p.getType());
  ASSERT_EQ(3u, p.getClassInstanceCount());
  for (OdUInt32 i = 0; i < 3; ++i)
  {
    // The element at index i must be the one written at that place: index 2 has depth 3.0 and
    // count 3.
    EXPECT_EQ(1.0 + i, p.getClassInstanceAt(i)->getPropertyValue(OdString(L"Depth")).getDouble()) << i;
    EXPECT_EQ(static_cast<OdInt32>(1 + i), p.getClassInstanceAt(i)->getPropertyValue(OdString(L"Count")).getInt32());
  }
  EXPECT_EQ(1u, back->getPropertyValue(OdString(L"Spares")).getClassInstanceCount());
  // One element was written, but it had no bytes and no key, so the array comes back empty.
  EXPECT_EQ(0u, back->getPropertyValue(OdString(L"Voids")).getClassInstanceCount());

  // A key without stored bytes is passed over.
  std::map<OdUInt32, OdBinaryData> partial = structureDataOf(stored);
  // Key 11 is the second panel, which leaves 10 and 12.
  partial.erase(11);
  const OdDgECClassInstancePtr fewer = instanceFromBlock(db, *library, OdString(L"Door"), *block, partial);
  EXPECT_EQ(2u, fewer->getPropertyValue(OdString(L"Panels")).getClassInstanceCount());
  // Cut bytes leave the structure out rather than half read.
  partial = structureDataOf(stored);
  // Starts from the full data again, so key 11 is back and only the third panel, key 12, is cut
  // short.
  partial[12].resize(3);
  const OdDgECClassInstancePtr cut = instanceFromBlock(db, *library, OdString(L"Door"), *block, partial);
  EXPECT_EQ(2u, cut->getPropertyValue(OdString(L"Panels")).getClassInstanceCount());
  // No item type of the name: no instance.
  EXPECT_FALSE(instanceFromBlock(db, *library, OdString(L"Window"), *block, partial));
}

TEST_F(ParameterValues, ValuesWithoutCounterpartTakeThePropertysDefinition)
{
  OdDgItemTypePropertyPtr width = door()->getProperty(OdString(L"Width"));
  // Only the first row holds a double that can be used directly. The list kinds and the empty
  // value have no counterpart for Width, so the default 0.9 takes their place while the type stays
  // kDouble.
  struct Case
  {
    OdDgSchemaValue value;
    OdDgECPropertyInstance::ValueType type;
    double real;
  } cases[] = {
    {OdDgSchemaValue(OdString(L"Width"), 1.5), OdDgECPropertyInstance::kDouble, 1.5},
    {OdDgSchemaValue(OdString(L"Width"), OdDgSchemaVariableList()), OdDgECPropertyInstance::kDouble, 0.9},
    {OdDgSchemaValue(OdString(L"Width"), OdDgSchemaInstanceIdList()), OdDgECPropertyInstance::kDouble, 0.9},
    {OdDgSchemaValue(OdString(L"Width")), OdDgECPropertyInstance::kDouble, 0.9},
  };
  for (const Case& c : cases)
  {
    const OdDgECPropertyInstance v = propertyFromBlockValue(c.value, *width);
    EXPECT_EQ(c.type, v.getType()) << c.value.getType();
    EXPECT_EQ(c.real, v.getDouble()) << c.value.getType();
    EXPECT_EQ("Width", narrow(v.getName()));
  }
  // A block without the property's value.
  OdDgPrototypeBasedElementSchemaPtr block =
    OdDgPrototypeBasedElementSchema::cast(OdDgElementSchema::createByType(14, OdBinaryData()).get());
  // Maker is present with a kind that does not fit a string, while Width and Tags are missing
  // altogether; both situations must end in the property's definition.
  block->addProperty(OdDgSchemaValue(OdString(L"Maker"), OdDgSchemaVariableList()));
  // The empty map means that no structure bytes are at hand.
  const OdDgECClassInstancePtr back = instanceFromBlock(db, *library, OdString(L"Door"), *block, {});
  ASSERT_TRUE(back);
  EXPECT_EQ(0.9, back->getPropertyValue(OdString(L"Width")).getDouble());
  EXPECT_EQ(OdDgECPropertyInstance::kString, back->getPropertyValue(OdString(L"Maker")).getType());
  // Even without a value the property gets the type its definition asks for, here an array of
  // strings.
  EXPECT_EQ(OdDgECPropertyInstance::kStringArray, back->getPropertyValue(OdString(L"Tags")).getType());
}

// A structure whose first member has no fixed-size value (a 64-bit
// integer) stores no null flags before its values: its later members read
// back where they were written.
TEST_F(ParameterValues, AStructureWhoseFirstMemberHasNoFixedValueReadsBack)
{
  OdDgItemTypePtr serial = OdDgItemType::createObject();
  serial->setName(OdString(L"Serial"));
  serial->setCategory(OdDgItemType::kStruct);
  // Number has to stay the first member, since the case under test depends on it.
  serial->addProperty(itemTypeProperty(L"Number", OdDgItemTypeProperty::kLong).get());
  serial->addProperty(itemTypeProperty(L"Depth", OdDgItemTypeProperty::kDouble).get());
  serial->addProperty(itemTypeProperty(L"Count", OdDgItemTypeProperty::kInteger).get());
  library->addItemType(serial.get());
  // Gate holds Serial as an array because only array elements are stored as separate bytes; a
  // single structure would go into the block by dotted names.
  OdDgItemTypePtr gate = OdDgItemType::createObject();
  gate->setName(OdString(L"Gate"));
  gate->addProperty(itemTypeProperty(L"Serials", OdDgItemTypeProperty::kCustom, true, L"Serial").get());
  library->addItemType(gate.get());

  OdDgECClassInstancePtr g = instanceOf(L"Gate");
  OdDgECClassInstancePtr s = instanceOf(L"Serial");
  // Number gets no value. Depth and Count differ from the defaults of their kinds, so values read
  // from the wrong place would show.
  s->setPropertyValue(OdDgECPropertyInstance(OdString(L"Depth"), 0.25));
  s->setPropertyValue(OdDgECPropertyInstance(OdString(L"Count"), OdInt32(7)));
  OdDgECPropertyInstance serials(OdString(L"Serials"));
  ASSERT_TRUE(serials.setClassInstanceArray({s}));
  g->setPropertyValue(serials);

  const OdDgItemTypePtr gateType = library->getItemType(OdString(L"Gate"));
  const OdDgPrototypeSchema schema = activeParametersSchema(*library, *gateType, 0);
  OdDgPrototypeBasedElementSchemaPtr block =
    OdDgPrototypeBasedElementSchema::cast(OdDgElementSchema::createByType(14, OdBinaryData()).get());
  blockItemsFromInstance(context, schema, *g, *block);
  Storage stored;
  readStorage(*list, stored);
  const OdDgECClassInstancePtr back =
    instanceFromBlock(db, *library, OdString(L"Gate"), *block, structureDataOf(stored));
  ASSERT_TRUE(back);
  const OdDgECPropertyInstance p = back->getPropertyValue(OdString(L"Serials"));
  // Fatal, because the element at index 0 is used right after.
  ASSERT_EQ(1u, p.getClassInstanceCount());
  EXPECT_EQ(0.25, p.getClassInstanceAt(0)->getPropertyValue(OdString(L"Depth")).getDouble());
  EXPECT_EQ(7, p.getClassInstanceAt(0)->getPropertyValue(OdString(L"Count")).getInt32());
}
