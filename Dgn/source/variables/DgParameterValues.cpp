/*
 * Carries parameter values from an item type instance into a block and its separately stored
 * structures, and back again. On saving, blockItemsFromInstance walks a schema and has
 * blockValueFromProperty fill a value for each item; structure arrays pass through storeStructure,
 * which calls blockItemsFromInstance again for the structure's own items. SaveContext ties these
 * calls together: it hands out the keys and holds the schemas already built. On loading,
 * structureDataOf has to run first, because instanceFromBlock resolves the keys in a block through
 * the map it returns. Values are matched to properties by name, and a missing one falls back to
 * the default in the property's definition.
 */
#include "variables/DgParameterValues.h"

#include "elements/DgECInstanceForms.h"
#include "elements/DgElement.h"
#include "itemtypes/DgItemType.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "itemtypes/DgItemTypeLibraryModel.h"
#include "OdByteReader.h"
#include "OdError.h"

namespace OdDgParameterStorage
{
namespace
{
// Throws instead of returning null, which is why callers dereference the block without a test. The
// empty data gives createByType no content to read.
OdDgPrototypeBasedElementSchemaPtr newBlock()
{
  OdDgPrototypeBasedElementSchemaPtr block =
    OdDgPrototypeBasedElementSchema::cast(OdDgElementSchema::createByType(14, OdBinaryData()).get());
  if (block.isNull())
    throw OdError(OdResult(255));
  return block;
}

// Either sign is enough: the struct flag or the custom type. Loading and the initial values both
// branch on this test, so they agree on what counts as a structure.
bool isStructureProperty(const OdDgItemTypeProperty& property)
{
  return property.getStructFlag() || property.getType() == OdDgItemTypeProperty::kCustom;
}

// The instance's value of a name; a dotted name is a member of the
// structure value of the part before the dot.
OdDgECPropertyInstance valueOf(const OdDgECClassInstance& instance, const OdString& name)
{
  // The split is at the first dot, and the rest is resolved by recursion: "A.B.C" looks up "A",
  // then "B.C" in that structure, then "C" in the structure of "B".
  const int dot = name.find(L'.');
  if (dot < 0)
    return instance.getPropertyValue(name);
  const OdDgECPropertyInstance parent = instance.getPropertyValue(name.left(dot));
  const OdDgECClassInstancePtr structure = parent.getClassInstance();
  // A parent that is not a structure gives a value without content, which blockValueFromProperty
  // turns into the item's default.
  if (parent.getType() != OdDgECPropertyInstance::kClassInstance || !structure)
    return OdDgECPropertyInstance();
  return valueOf(*structure, name.mid(dot + 1));
}

// A structure instance of a class of the library's schema.
OdDgECClassInstancePtr newInstance(OdDgDatabase* db, const OdDgItemTypeLibrary& library, const OdString& className)
{
  // The result can be null, and callers test for that before they set properties on it.
  OdDgECClassReference reference;
  reference.setFromSchema(className, library.getSchemaReference());
  return odDgCreateECClassInstance(reference, db, false);
}
} // namespace

// storeStructure writes bytes with a schema from here and instanceFromBlock reads them with
// another one built here, so the same item type must give the same items in the same order on both
// sides. Null properties are skipped, so an item's index can be lower than its property's.
OdDgPrototypeSchema prototypeSchemaOfItemType(const OdDgItemType& itemType)
{
  OdDgPrototypeSchema schema(0, itemType.getName());
  for (unsigned i = 0; i < itemType.getPropertyCount(); ++i)
  {
    const OdSmartPtr<OdDgItemTypeProperty> property = itemType.getProperty(i);
    if (!property.isNull())
      schema.addNewItem(property->getName(), prototypeItemTypeOf(*property), 0, false);
  }
  return schema;
}

OdDgSchemaValue defaultBlockValue(const OdString& name, OdInt32 code)
{
  switch (code)
  {
  // Both list codes start as an empty list of keys, the same kind of value that stored structure
  // arrays get.
  case OdDgPrototypeSchemaItem::kStructArray:
  case OdDgPrototypeSchemaItem::kVariableList:
    return OdDgSchemaValue(name, OdDgSchemaInstanceIdList());
  case OdDgPrototypeSchemaItem::kBool:
    return OdDgSchemaValue(name, false);
  case OdDgPrototypeSchemaItem::kDateTime:
    return OdDgSchemaValue(name, OdTimeStamp());
  case OdDgPrototypeSchemaItem::kDouble:
    return OdDgSchemaValue(name, 0.0);
  case OdDgPrototypeSchemaItem::kInt32:
    return OdDgSchemaValue(name, OdInt32(0));
  case OdDgPrototypeSchemaItem::kPoint3d:
    return OdDgSchemaValue(name, OdGePoint3d());
  case OdDgPrototypeSchemaItem::kString:
    return OdDgSchemaValue(name, OdString());
  case OdDgPrototypeSchemaItem::kBoolArray:
    return OdDgSchemaValue(name, OdArray<OdUInt8>());
  case OdDgPrototypeSchemaItem::kDateTimeArray:
    return OdDgSchemaValue(name, OdArray<OdTimeStamp>());
  case OdDgPrototypeSchemaItem::kDoubleArray:
    return OdDgSchemaValue(name, OdArray<double>());
  case OdDgPrototypeSchemaItem::kInt32Array:
    return OdDgSchemaValue(name, OdArray<OdInt32>());
  case OdDgPrototypeSchemaItem::kPoint3dArray:
    return OdDgSchemaValue(name, OdArray<OdGePoint3d>());
  case OdDgPrototypeSchemaItem::kStringArray:
    return OdDgSchemaValue(name, OdArray<OdString>());
  // Codes without a case of their own get a value that carries just the name.
  default:
    return OdDgSchemaValue(name);
  }
}

void blockItemsFromInstance(SaveContext& context, const OdDgPrototypeSchema& schema,
                            const OdDgECClassInstance& instance, OdDgPrototypeBasedElementSchema& block)
{
  for (OdUInt32 i = 0; i < schema.getItemCount(); ++i)
  {
    const OdDgPrototypeSchemaItem item = schema.getItem(i);
    OdDgSchemaValue value(item.getName());
    // No parent name is passed, so a dotted item name such as "Size.Width" is resolved from the
    // instance itself by valueOf.
    if (blockValueFromProperty(context, value, OdString(), item.getType(), instance))
      block.addProperty(value);
  }
}

// The kind of value stored follows what the instance holds, not `code`. The code serves two
// purposes: it rules out structure items, and it picks the default when the instance has nothing
// usable. The result is therefore true even when only a default was filled in.
bool blockValueFromProperty(SaveContext& context, OdDgSchemaValue& value, const OdString& parentName, OdInt32 code,
                            const OdDgECClassInstance& instance)
{
  if (code == OdDgPrototypeSchemaItem::kNullFlags32)
    return false;
  const OdString name = value.getName();
  OdDgECPropertyInstance v;
  if (parentName.isEmpty())
    v = valueOf(instance, name);
  else
  {
    // With parent "Size", the name "Size.Width" loses the five characters of "Size." and "Width"
    // is looked up; a name without that prefix is looked up unchanged. If the parent holds no
    // structure, `v` stays without a value and the default applies.
    const OdString prefix = parentName + L".";
    const OdString member = name.left(prefix.getLength()) == prefix ? name.mid(prefix.getLength()) : name;
    const OdDgECPropertyInstance parent = instance.getPropertyValue(parentName);
    if (parent.getType() == OdDgECPropertyInstance::kClassInstance && parent.getClassInstance())
      v = valueOf(*parent.getClassInstance(), member);
  }
  switch (v.getType())
  {
  case OdDgECPropertyInstance::kString: value.setString(v.getString()); break;
  case OdDgECPropertyInstance::kDouble: value.setDouble(v.getDouble()); break;
  case OdDgECPropertyInstance::kInt32: value.setInt32(v.getInt32()); break;
  case OdDgECPropertyInstance::kBool: value.setBool(v.getBool()); break;
  case OdDgECPropertyInstance::kPoint3d: value.setPoint3d(v.getPoint()); break;
  case OdDgECPropertyInstance::kDateTime: value.setDateTime(v.getTimeStamp()); break;
  case OdDgECPropertyInstance::kStringArray: value.setStringArray(v.getStringArray()); break;
  case OdDgECPropertyInstance::kDoubleArray: value.setDoubleArray(v.getDoubleArray()); break;
  case OdDgECPropertyInstance::kInt32Array: value.setInt32Array(v.getInt32Array()); break;
  case OdDgECPropertyInstance::kBoolArray: value.setBoolArray(v.getBoolArray()); break;
  case OdDgECPropertyInstance::kPoint3dArray: value.setPoint3dArray(v.getPointArray()); break;
  case OdDgECPropertyInstance::kDateTimeArray: value.setDateTimeArray(v.getTimeStampArray()); break;
  // A single structure leaves an empty value under its own name; instanceFromBlock reads the
  // members from separate dotted names.
  case OdDgECPropertyInstance::kClassInstance: value.setEmpty(); break;
  case OdDgECPropertyInstance::kClassInstanceArray:
  {
    // Null structures and those storeStructure declines add no key, so the list can be shorter
    // than the array, though the order is kept. With nextKey at 1 and no nested arrays, three
    // structures of which the second is null give the keys 1 and 2.
    OdArray<OdUInt32> keys;
    for (const OdDgECClassInstancePtr& s : v.getClassInstanceArray())
      if (s)
        storeStructure(context, *s, keys);
    OdDgSchemaInstanceIdList ids;
    ids.setIds(keys);
    value.setInstanceIdList(ids);
    break;
  }
  default:
  {
    // No value, or one of a type blocks do not hold: the item's default.
    const OdDgSchemaValue fallback = defaultBlockValue(name, code);
    value = fallback;
    break;
  }
  }
  return true;
}

bool storeStructure(SaveContext& context, const OdDgECClassInstance& structure, OdArray<OdUInt32>& keys)
{
  const OdString className = structure.getClassName();
  auto it = context.structureSchemas.find(className);
  // The schema is built at the first structure of a class and reused for the rest of the save. A
  // class the library lacks is not remembered, so it is looked up again next time.
  if (it == context.structureSchemas.end())
  {
    const OdDgItemTypePtr type = context.library ? context.library->getItemType(className) : OdDgItemTypePtr();
    if (type.isNull())
      return false;
    OdDgPrototypeSchema schema = prototypeSchemaOfItemType(*type);
    schema.setId(context.structureSchemaId);
    it = context.structureSchemas.emplace(className, schema).first;
  }
  // This reference has to survive the recursion below, which may add schemas of other classes. A
  // std::map keeps references to its elements valid on insertion; a container that moves its
  // elements would not.
  const OdDgPrototypeSchema& schema = it->second;
  // Leaving here comes before any key is used, so `keys` and nextKey are unchanged on false.
  if (schema.getItemCount() == 0 || !context.listElement)
    return false;
  OdDgPrototypeBasedElementSchemaPtr block = newBlock();
  // This must come before nextKey is read, since nested structure arrays store their structures
  // during the call and use up keys. Starting at 1, a structure with an array of two plain
  // structures gives them 1 and 2 and takes 3 itself.
  blockItemsFromInstance(context, schema, structure, *block);
  const OdDgPrototypeBasedElementSchemaImpl* impl =
    dynamic_cast<const OdDgPrototypeBasedElementSchemaImpl*>(block.get());
  if (!impl)
    throw OdError(OdResult(255));

  OdDgSchemaDescriptionXAttributePtr x = OdDgSchemaDescriptionXAttribute::createObject();
  x->setXAttributeId(context.nextKey);
  x->setPrototypeId(kStructurePrototypeId);
  x->setSchemaId(schema.getId());
  // The null flags field carries the kind code here; as an unsigned 32-bit number, -2 becomes
  // 4294967294.
  x->setNullFlags(static_cast<OdUInt32>(kStructureKindCode));
  OdDgProxySchemaDescriptionItemPtr item = OdDgProxySchemaDescriptionItem::createObject();
  item->setPrototypeId(kStructurePrototypeId);
  item->setData(impl->getValuesData());
  x->setItem(item.get());
  context.listElement->addXAttribute(*x);
  // The key goes into the list before the increment, so it equals the id given to the attribute
  // above.
  keys.push_back(context.nextKey);
  ++context.nextKey;
  return true;
}

// ---------------------------------------------------------------------------

std::map<OdUInt32, OdBinaryData> structureDataOf(const Storage& storage)
{
  std::map<OdUInt32, OdBinaryData> data;
  // Descriptions that were unreadable or are not structures are passed over, and their keys will
  // not be found on loading. If a key occurs twice, the later description wins.
  for (const Description& d : storage.descriptions)
    if (d.readable && d.isStructure)
      data[d.key] = d.structureBytes;
  return data;
}

OdDgECPropertyInstance initialPropertyValue(const OdDgItemTypeProperty& property)
{
  OdDgECPropertyInstance v(property.getName());
  if (isStructureProperty(property))
  {
    // Only the kind is set, single or array; no structure is created.
    v.setClassInstanceKind(property.getArrayFlag());
    return v;
  }
  // The definition's default is used for single values alone; an array property starts empty
  // whatever default it has.
  const OdDgItemTypePropertyValue d = property.getDefaultValue();
  const bool array = property.getArrayFlag();
  switch (property.getType())
  {
  case OdDgItemTypeProperty::kString:
    array ? v.setStringArray(OdArray<OdString>()) : v.setString(d.getStringValue());
    break;
  case OdDgItemTypeProperty::kDouble:
    array ? v.setDoubleArray(OdArray<double>()) : v.setDouble(d.getDoubleValue());
    break;
  case OdDgItemTypeProperty::kInteger:
    array ? v.setInt32Array(OdArray<OdInt32>()) : v.setInt32(d.getIntegerValue());
    break;
  case OdDgItemTypeProperty::kLong:
    array ? v.setInt64Array(OdArray<OdInt64>()) : v.setInt64(d.getInt64Value());
    break;
  case OdDgItemTypeProperty::kBoolean:
    array ? v.setBoolArray(OdArray<OdUInt8>()) : v.setBool(d.getBooleanValue());
    break;
  case OdDgItemTypeProperty::kDateTime:
    if (array)
      v.setDateTimeArray(OdArray<OdTimeStamp>());
    else
      v.setTimeStamp(d.getDateTimeValue());
    break;
  case OdDgItemTypeProperty::kPoint3d:
    array ? v.setPointArray(OdArray<OdGePoint3d>()) : v.setPoint(d.getPoint3dValue());
    break;
  default:
    break;
  }
  return v;
}

// The stored value's kind decides which setter runs. The property supplies the name and, for kinds
// without a case, the initial value, which is also how callers get the default for a value the
// block lacks.
OdDgECPropertyInstance propertyFromBlockValue(const OdDgSchemaValue& value, const OdDgItemTypeProperty& property)
{
  OdDgECPropertyInstance v(property.getName());
  switch (value.getType())
  {
  case OdDgSchemaValue::kString: v.setString(value.getString()); break;
  case OdDgSchemaValue::kDouble: v.setDouble(value.getDouble()); break;
  case OdDgSchemaValue::kInt32: v.setInt32(value.getInt32()); break;
  case OdDgSchemaValue::kBool: v.setBool(value.getBool()); break;
  case OdDgSchemaValue::kPoint3d: v.setPoint(value.getPoint3d()); break;
  case OdDgSchemaValue::kDateTime: v.setTimeStamp(value.getDateTime()); break;
  case OdDgSchemaValue::kStringArray: v.setStringArray(value.getStringArray()); break;
  case OdDgSchemaValue::kDoubleArray: v.setDoubleArray(value.getDoubleArray()); break;
  case OdDgSchemaValue::kInt32Array: v.setInt32Array(value.getInt32Array()); break;
  case OdDgSchemaValue::kBoolArray: v.setBoolArray(value.getBoolArray()); break;
  case OdDgSchemaValue::kPoint3dArray: v.setPointArray(value.getPoint3dArray()); break;
  case OdDgSchemaValue::kDateTimeArray: v.setDateTimeArray(value.getDateTimeArray()); break;
  default: return initialPropertyValue(property);
  }
  return v;
}

bool structureFromBytes(const OdDgItemType& structureType, const OdDgPrototypeSchema& schema,
                        const OdBinaryData& bytes, OdDgECClassInstance& out)
{
  if (structureType.getCategory() != OdDgItemType::kStruct)
    return false;
  OdDgPrototypeBasedElementSchemaPtr block = newBlock();
  OdDgPrototypeBasedElementSchemaImpl* impl = dynamic_cast<OdDgPrototypeBasedElementSchemaImpl*>(block.get());
  if (!impl)
    throw OdError(OdResult(255));
  // Decoding goes into the temporary block, and `out` is touched only after it has succeeded, so a
  // false result leaves `out` as it was. Exceptions other than OdError pass through.
  try
  {
    OdByteReader r(bytes);
    impl->readValues(schema, r, true);
  }
  catch (const OdError&)
  {
    // Bytes cut short or damaged: the structure is left out, not half read.
    return false;
  }
  for (unsigned i = 0; i < structureType.getPropertyCount(); ++i)
  {
    const OdSmartPtr<OdDgItemTypeProperty> property = structureType.getProperty(i);
    if (property.isNull())
      continue;
    OdDgSchemaValue value;
    // A property without a decoded value still gets an entry in `out`, through the fallback of
    // propertyFromBlockValue.
    if (!block->getProperty(property->getName(), value))
      value = OdDgSchemaValue(property->getName());
    out.setPropertyValue(propertyFromBlockValue(value, *property));
  }
  return true;
}

OdDgECClassInstancePtr instanceFromBlock(OdDgDatabase* db, const OdDgItemTypeLibrary& library,
                                         const OdString& itemTypeName, const OdDgPrototypeBasedElementSchema& block,
                                         const std::map<OdUInt32, OdBinaryData>& structureData)
{
  const OdDgItemTypePtr itemType = library.getItemType(itemTypeName);
  if (itemType.isNull())
    return OdDgECClassInstancePtr();
  OdDgECClassInstancePtr instance = newInstance(db, library, itemType->getName());
  if (!instance)
    return instance;
  for (unsigned i = 0; i < itemType->getPropertyCount(); ++i)
  {
    const OdSmartPtr<OdDgItemTypeProperty> property = itemType->getProperty(i);
    if (property.isNull())
      continue;
    const OdString name = property->getName();
    OdDgSchemaValue value;
    if (!isStructureProperty(*property))
    {
      if (!block.getProperty(name, value))
        value = OdDgSchemaValue(name);
      instance->setPropertyValue(propertyFromBlockValue(value, *property));
      continue;
    }
    // This may be null. A single structure is then still created from the type name but gets no
    // members, and an array stays empty.
    const OdDgItemTypePtr structureType = library.getItemType(property->getTypeName());
    OdDgECPropertyInstance result(name);
    if (!property->getArrayFlag())
    {
      OdDgECClassInstancePtr structure = newInstance(db, library, property->getTypeName());
      // Without an instance of the structure class the property is left out of the result
      // altogether.
      if (!structure)
        continue;
      if (!structureType.isNull() && structureType->getCategory() == OdDgItemType::kStruct)
        for (unsigned m = 0; m < structureType->getPropertyCount(); ++m)
        {
          const OdSmartPtr<OdDgItemTypeProperty> member = structureType->getProperty(m);
          if (member.isNull())
            continue;
          OdDgSchemaValue memberValue;
          // The block holds the member under its full name, but the structure gets it under the
          // short one: "Size.Width" is read and set as "Width" in the structure of "Size".
          if (!block.getProperty(name + L"." + member->getName(), memberValue))
            memberValue = OdDgSchemaValue(member->getName());
          structure->setPropertyValue(propertyFromBlockValue(memberValue, *member));
        }
      result.setClassInstance(structure);
      instance->setPropertyValue(result);
      continue;
    }
    std::vector<OdDgECClassInstancePtr> structures;
    // The kind is checked before the key list is read, because a value of another kind can stand
    // under the same name.
    if (block.getProperty(name, value) && value.getType() == OdDgSchemaValue::kInstanceIdList &&
        !structureType.isNull())
    {
      const OdDgPrototypeSchema schema = prototypeSchemaOfItemType(*structureType);
      for (OdUInt32 key : value.getInstanceIdList().getIds())
      {
        // A key without bytes, or with bytes that do not decode, drops just that structure. Keys
        // 1, 2 and 3 with damaged bytes for 2 give an array of the structures 1 and 3.
        auto it = structureData.find(key);
        if (it == structureData.end())
          continue;
        OdDgECClassInstancePtr structure = newInstance(db, library, structureType->getName());
        if (structure && structureFromBytes(*structureType, schema, it->second, *structure))
          structures.push_back(structure);
      }
    }
    // Marking the value as an array first means that a property with no structures still ends up
    // as an empty array and not as a value without a kind.
    result.setClassInstanceKind(true);
    if (!structures.empty())
      result.setClassInstanceArray(structures);
    instance->setPropertyValue(result);
  }
  return instance;
}
} // namespace OdDgParameterStorage
