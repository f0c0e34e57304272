// The values of item-type-based parameters between their two forms: an
// item type instance in memory, and on file a value block laid out by a
// prototype schema, whose structure array values are stored apart, each
// structure as the bytes of a proxy description on the list element.
#pragma once

#include <map>

#include "elements/DgECVariant.h"
#include "elements/DgItemTypes.h"
#include "texttables/DgElementSchema.h"
#include "texttables/DgPrototypeSchema.h"
#include "variables/DgParameterStorage.h"

class OdDgItemType;
class OdDgItemTypeLibrary;
class OdDgItemTypeProperty;

namespace OdDgParameterStorage
{
// The prototype index and the kind code a stored structure's description
// carries.
constexpr OdUInt16 kStructurePrototypeId = 4;
constexpr OdInt32 kStructureKindCode = -2;

// What one save shares among the blocks it writes: the list element the
// structures' descriptions go on, the list's bound library, the schemas
// built per structure class (all under the one id the owner sets) and the
// key of the next description.
struct SaveContext
{
  OdDgElement* listElement = nullptr;
  const OdDgItemTypeLibrary* library = nullptr;
  std::map<OdString, OdDgPrototypeSchema> structureSchemas;
  OdUInt16 structureSchemaId = 0;
  OdUInt32 nextKey = 1;
};

// Id 0, the item type's name, one item per property in order (name, code
// of its type, parent 0): the layout of one stored structure.
OdDgPrototypeSchema prototypeSchemaOfItemType(const OdDgItemType& itemType);
// The value an item of the code stands for when the instance has none.
OdDgSchemaValue defaultBlockValue(const OdString& name, OdInt32 code);

// Adds to `block` one value per item of `schema` (structure items and the
// unnamed head none), taken from `instance` by the item's name (a dotted
// name reaches a member of a structure value).
void blockItemsFromInstance(SaveContext& context, const OdDgPrototypeSchema& schema,
                            const OdDgECClassInstance& instance, OdDgPrototypeBasedElementSchema& block);
// Fills `value` (named already) for an item of `code`; false for a
// structure item, which holds no value. With a parent name the item's
// name past it and its dot is looked up in the parent's structure.
bool blockValueFromProperty(SaveContext& context, OdDgSchemaValue& value, const OdString& parentName, OdInt32 code,
                            const OdDgECClassInstance& instance);
// Writes one structure as a proxy description on the list element and
// appends its key; a structure whose class the library lacks or whose
// schema has no items writes nothing. False when nothing was written.
bool storeStructure(SaveContext& context, const OdDgECClassInstance& structure, OdArray<OdUInt32>& keys);

// The bytes of stored structures by key, from a list's descriptions.
std::map<OdUInt32, OdBinaryData> structureDataOf(const Storage& storage);
// The item type instance of a block: a value per property of the item
// type, in property order; null when the item type is missing.
OdDgECClassInstancePtr instanceFromBlock(OdDgDatabase* db, const OdDgItemTypeLibrary& library,
                                         const OdString& itemTypeName, const OdDgPrototypeBasedElementSchema& block,
                                         const std::map<OdUInt32, OdBinaryData>& structureData);
// Decodes one stored structure into `out` when the structure type is a
// structure class (else, or for bytes that do not read, false).
bool structureFromBytes(const OdDgItemType& structureType, const OdDgPrototypeSchema& schema,
                        const OdBinaryData& bytes, OdDgECClassInstance& out);
// One value by the kinds' correspondence, named by the property; kinds
// without one (structure keys, expression tables, markers) give the value
// the property's definition starts with.
OdDgECPropertyInstance propertyFromBlockValue(const OdDgSchemaValue& value, const OdDgItemTypeProperty& property);
// The value a property's definition starts with: its default, or the
// empty value of its type.
OdDgECPropertyInstance initialPropertyValue(const OdDgItemTypeProperty& property);
} // namespace OdDgParameterStorage

// Each value of an item type instance under the name its bound variable
// has: a property's own name, a struct property's members as
// "property.member".
template <class Take>
void odDgForEachBoundValue(const OdDgECClassInstance& instance, Take take)
{
  for (OdUInt32 i = 0; i < instance.getPropertyCount(); ++i)
  {
    const OdDgECPropertyInstance value = instance.getPropertyValueAt(i);
    if (value.getType() != OdDgECPropertyInstance::kClassInstance)
    {
      take(value.getName(), value);
      continue;
    }
    const OdDgECClassInstancePtr nested = value.getClassInstance();
    if (!nested)
      continue;
    for (OdUInt32 j = 0; j < nested->getPropertyCount(); ++j)
    {
      const OdDgECPropertyInstance member = nested->getPropertyValueAt(j);
      take(value.getName() + OdString(".") + member.getName(), member);
    }
  }
}
