/*
 * Turns the stored form of a variables list into plain records and back, and builds the prototype
 * schemas that value blocks are laid out by. readStorage opens the element's X-attributes as
 * Description and ValueBlock records, and writeStorage converts them back and replaces the
 * element's entries in one step. Each record keeps the X-attribute it came from, so one that did
 * not change is written as it was stored. The schemas come from a library's item type plus the
 * fixed item tables below, and the same tables drive the filling of a block, so layout and values
 * stay in step. Texts are converted to typed values and back without regard to locale.
 */
#include "variables/DgParameterStorage.h"

#include <charconv>
#include <cmath>
#include <map>
#include <string>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "itemtypes/DgItemType.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "registry/DgModuleNames.h"
#include "tables/DgTables.h"
#include "texttables/DgTablePrototype.h"
#include "OdError.h"
#include "variables/DgVariableUnits.h"

namespace OdDgParameterStorage
{
namespace
{
// The two suffixes make the schema names of an item type, "Door" giving "Door_DgnActiveParameters"
// and "Door_DgnParameterSet". blockKindOfSchema cuts them off again to find the item type, so
// building and reading must share these constants.
const OdString kActiveSuffix(L"_DgnActiveParameters");
const OdString kParameterSetSuffix(L"_DgnParameterSet");

// The fixed schemas of the component prototype: id, name and the names
// and codes of the items after the unnamed head.
struct FixedItem
{
  const wchar_t* name;
  // The item's type code, handed unchanged to addNewItem.
  OdInt32 code;
};

// These rows lay out the schemas and also tell valueBlockXAttribute which values an active block
// must have. An added row therefore reaches both; if its value should come from a record field, it
// also needs a branch and a reader there.
const FixedItem kActiveItems[] = {{L"ParameterValuesContainer", 0},        {L"PresentationFilterOverrides", 9},
                                  {L"CellPresentationFilterOverrides", 9}, {L"DomainParamMetadata", 9},
                                  {L"ExpressionTable", 1}};
const FixedItem kCellItems[] = {{L"ParameterValuesContainer", 0}, {L"CellPresentationFilterOverrides", 9}};
const FixedItem kSetItems[] = {{L"ParameterSetSortOrder", 5},       {L"ParameterValuesContainer", 0},
                               {L"PresentationFilterOverrides", 9}, {L"ParameterSetName", 9},
                               {L"ParameterSetDescription", 9}};
// Also the fallback of valueBlockXAttribute: a block that is neither active nor a parameter set
// has just its value keys kept up to date.
const FixedItem kValuesItems[] = {{L"ParameterValuesContainer", 0}};
const FixedItem kContainerItems[] = {
  {L"Adhoc_Type", 5},        {L"Adhoc_IsReadOnly", 2}, {L"Adhoc_IsHidden", 2}, {L"Meta_DefinitionScope", 2},
  {L"Meta_Hidden", 2},       {L"Adhoc_Name", 9},       {L"Adhoc_Value", 9},    {L"Adhoc_Label", 9},
  {L"Adhoc_ExtendType", 9},  {L"Adhoc_Unit", 9}};

struct FixedSchema
{
  const wchar_t* name;
  const FixedItem* items;
  std::size_t count;
};

// The count is taken from the array's own size, so Items must be an array and not a pointer to
// one.
#define DG_FIXED(Name, Items) {Name, Items, sizeof(Items) / sizeof(Items[0])}
// The position in this table is the schema id: componentSchemas numbers the rows from 0 and
// componentSchemaName indexes with the id. Reordering the rows would give stored ids another
// meaning, and the schema id constants used by blockKindOfSchema have to agree with these
// positions.
const FixedSchema kComponentSchemas[] = {
  DG_FIXED(L"DgnActiveParameters", kActiveItems), DG_FIXED(L"DgnCellParameters", kCellItems),
  DG_FIXED(L"DgnParameterSet", kSetItems),        DG_FIXED(L"DgnParameterValues", kValuesItems),
  DG_FIXED(L"DgnParameterValuesContainer", kContainerItems)};
#undef DG_FIXED

// The fixed items hang under item 0, so the unnamed head must already be in the schema when this
// is called. The last argument is false here and true for the items made from an item type's own
// properties.
void addFixedItems(OdDgPrototypeSchema& schema, const FixedItem* items, std::size_t count)
{
  for (std::size_t i = 0; i < count; ++i)
    schema.addNewItem(OdString(items[i].name), items[i].code, 0, false);
}

// A text equal to the suffix passes too; blockKindOfSchema adds its own length test to keep such a
// name out.
bool endsWith(const OdString& text, const OdString& suffix)
{
  const int n = text.getLength(), m = suffix.getLength();
  return n >= m && text.right(m) == suffix;
}

// The text up to its first zero unit.
std::string narrowDigits(const OdString& text)
{
  std::string out;
  for (int i = 0; i < text.getLength(); ++i)
  {
    const OdChar c = text[i];
    if (c == 0)
      break;
    // Anything past ASCII cannot be part of a number: keep a mark that no
    // number reads, so the text fails whole.
    out.push_back(c < 0x80 ? static_cast<char>(c) : '\x7f');
  }
  return out;
}

// Raises the letters a to z by hand, so the outcome does not hang on the locale of the process.
OdString upper(const std::string& s)
{
  std::string u = s;
  for (char& c : u)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return OdString(u.c_str());
}

// Typed values of a block, by name and kind.
bool stringOf(const OdDgPrototypeBasedElementSchema& s, const OdString& name, OdString& out)
{
  // When the value is missing or of another kind, out is left as it was, so takeFields keeps the
  // record's default for that field.
  OdDgSchemaValue v;
  if (!s.getProperty(name, v) || v.getType() != OdDgSchemaValue::kString)
    return false;
  out = v.getString();
  return true;
}

// An expression row's stored form: the name's 16-bit units, a zero unit,
// then the expression's bytes.
ExpressionRow rowOf(const OdDgExpressionVariable& variable)
{
  ExpressionRow row;
  row.name = variable.getName();
  const OdBinaryData data = variable.getData();
  // Two bytes for each unit of the name plus two for the closing zero unit: for the name "ab" the
  // expression starts at byte 6. Data that ends there, or sooner, gives a row with an empty
  // expression.
  const std::size_t at = 2 * static_cast<std::size_t>(row.name.getLength()) + 2;
  if (at < data.size())
    for (std::size_t i = at; i < data.size(); ++i)
      row.expression.push_back(data[i]);
  return row;
}

OdDgExpressionVariablePtr variableOf(const ExpressionRow& row)
{
  OdBinaryData data;
  // Units go out low byte first whatever the machine's byte order: "A" becomes 0x41, 0x00. rowOf
  // counts on the same two bytes for each unit when it looks for the expression.
  for (int i = 0; i < row.name.getLength(); ++i)
  {
    const OdUInt16 unit = static_cast<OdUInt16>(row.name[i]);
    data.push_back(static_cast<OdUInt8>(unit & 0xFF));
    data.push_back(static_cast<OdUInt8>(unit >> 8));
  }
  data.push_back(0);
  data.push_back(0);
  for (OdUInt8 b : row.expression)
    data.push_back(b);
  // setData is given bytes in the layout rowOf reads. An OdError it throws is swallowed so that
  // one bad row does not stop the whole block from being written.
  OdDgExpressionVariablePtr variable = OdDgExpressionVariable::createObject();
  try
  {
    variable->setData(data);
  }
  catch (const OdError&)
  {
    // A row whose expression breaks off: the name alone.
  }
  return variable;
}

// The order of the rows counts: the same rows in another order are a difference, and the table is
// then written anew.
bool sameRows(const std::vector<ExpressionRow>& a, const std::vector<ExpressionRow>& b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].expression != b[i].expression)
      return false;
  return true;
}

// A property whose values are structures of another class of the library.
bool isStructure(const OdDgItemTypeProperty& property)
{
  return property.getStructFlag() || property.getType() == OdDgItemTypeProperty::kCustom;
}

// The fields of a block's fixed items, as its values hold them.
void takeFields(const OdDgPrototypeBasedElementSchema& s, ValueBlock& b)
{
  // One value object serves all the lookups here, so its type is looked at only after getProperty
  // succeeded; otherwise it might still hold the value of the item before.
  OdDgSchemaValue v;
  if (s.getProperty(valuesContainerItem(), v))
  {
    // The keys come in two forms, an id list or an array of signed integers, and both end as
    // unsigned keys; a stored -1 becomes 4294967295. As both forms read alike,
    // valueBlockXAttribute leaves an integer array alone while its keys agree.
    if (v.getType() == OdDgSchemaValue::kInstanceIdList)
      b.valueKeys = v.getInstanceIdList().getIds();
    else if (v.getType() == OdDgSchemaValue::kInt32Array)
      for (OdInt32 k : v.getInt32Array())
        b.valueKeys.push_back(static_cast<OdUInt32>(k));
  }
  stringOf(s, domainMetadataItem(), b.domainMetadata);
  stringOf(s, setNameItem(), b.setName);
  stringOf(s, setDescriptionItem(), b.setDescription);
  if (s.getProperty(setSortOrderItem(), v) && v.getType() == OdDgSchemaValue::kInt32)
    b.sortOrder = v.getInt32();
  if (s.getProperty(expressionTableItem(), v) && v.getType() == OdDgSchemaValue::kVariableList)
  {
    const OdDgSchemaVariableList list = v.getVariableList();
    for (OdUInt32 i = 0; i < list.getCount(); ++i)
    {
      const OdDgExpressionVariablePtr variable = list.getAt(i);
      if (!variable.isNull())
        b.expressions.push_back(rowOf(*variable));
    }
  }
}
} // namespace

// ---------------------------------------------------------------------------

const OdString& componentPrototypeName() { return OdDgNames::kComponentSchema; }

// The static inside the function is built on the first call, which makes it usable whenever it is
// asked for; callers get a reference to that one string.
const OdString& itemTypePrototypePrefix()
{
  static const OdString prefix(L"DgnComponent___DgnCustomItemTypes_");
  return prefix;
}

// An id past the table gives an empty name: id 4 is "DgnParameterValuesContainer", id 5 is empty.
OdString componentSchemaName(OdUInt16 id)
{
  return id < sizeof(kComponentSchemas) / sizeof(kComponentSchemas[0]) ? OdString(kComponentSchemas[id].name)
                                                                        : OdString();
}

std::vector<OdDgPrototypeSchema> componentSchemas()
{
  std::vector<OdDgPrototypeSchema> schemas;
  OdUInt16 id = 0;
  for (const FixedSchema& f : kComponentSchemas)
  {
    OdDgPrototypeSchema schema(id++, OdString(f.name));
    // The unnamed head takes index 0 and must come first, since addFixedItems names 0 as the
    // parent of what it adds.
    schema.addNewItem(OdString(), OdDgPrototypeSchemaItem::kNullFlags32, 0, false);
    addFixedItems(schema, f.items, f.count);
    schemas.push_back(schema);
  }
  return schemas;
}

// This name is the key by which a library's prototype element is looked up: "Doors" gives
// "DgnComponent___DgnCustomItemTypes_Doors". A library that was renamed is therefore not matched
// with the element made under its former name.
OdString itemTypePrototypeName(const OdString& libraryName) { return itemTypePrototypePrefix() + libraryName; }

// The inverse of itemTypePrototypeName. An empty result stands for a name without the prefix as
// well as for one that is the prefix alone.
OdString libraryNameOfPrototype(const OdString& prototypeName)
{
  const OdString& prefix = itemTypePrototypePrefix();
  // The length is tested first, so that left is not asked for more text than the name has.
  if (prototypeName.getLength() < prefix.getLength() || prototypeName.left(prefix.getLength()) != prefix)
    return OdString();
  return prototypeName.mid(prefix.getLength());
}

OdString activeParametersSchemaName(const OdString& itemTypeName) { return itemTypeName + kActiveSuffix; }
OdString parameterSetSchemaName(const OdString& itemTypeName) { return itemTypeName + kParameterSetSuffix; }

OdString parameterClassesDescription(const OdString& libraryName)
{
  return libraryName + L" (Parametric Modeling)";
}

const OdString& parameterClassesProvider()
{
  static const OdString s(L"ECXDProvider");
  return s;
}

const OdString& parameterClassesVersion()
{
  static const OdString s(L"01.00");
  return s;
}

std::vector<OdDgECSchemaReference> parameterClassesSchemaReferences(const OdString& libraryName)
{
  // The last text of each reference is the alias the classes use. parameterClassesOf spells its
  // bases with "domain:" and "dgncomp:", so those two aliases have to change together with it.
  return {OdDgECSchemaReference(L"EditorCustomAttributes", L"01.03", L"beca"),
          OdDgECSchemaReference(L"Bentley_Standard_CustomAttributes", L"01.13", L"bsca"),
          OdDgECSchemaReference(componentPrototypeName(), L"01.01", L"dgncomp"),
          OdDgECSchemaReference(OdDgNames::kItemTypeSchemaPrefix + libraryName, L"01.00", L"domain")};
}

// For the item type "Door" the first class is "Door_DgnActiveParameters", labelled "Door", with
// the bases "domain:Door" and "dgncomp:DgnActiveParameters". The parameter set class is labelled
// "Variations" instead. The active and set names come out the same as activeParametersSchemaName
// and parameterSetSchemaName give.
std::vector<ParameterClass> parameterClassesOf(const OdString& itemTypeName)
{
  struct Row
  {
    const wchar_t* suffix;
    bool labelledByItemType;
  } rows[] = {{L"DgnActiveParameters", true}, {L"DgnCellParameters", true}, {L"DgnParameterSet", false}};
  std::vector<ParameterClass> classes;
  for (const Row& r : rows)
  {
    ParameterClass c;
    c.name = itemTypeName + L"_" + r.suffix;
    c.label = r.labelledByItemType ? itemTypeName : OdString(L"Variations");
    c.bases[0] = OdString(L"domain:") + itemTypeName;
    c.bases[1] = OdString(L"dgncomp:") + r.suffix;
    classes.push_back(c);
  }
  return classes;
}

// The item names returned here and below must match the literals in the fixed item tables:
// valueBlockXAttribute compares the two to choose which record field fills an item, and takeFields
// looks the stored values up by them.
const OdString& valuesContainerItem()
{
  static const OdString s(L"ParameterValuesContainer");
  return s;
}
const OdString& domainMetadataItem()
{
  static const OdString s(L"DomainParamMetadata");
  return s;
}
const OdString& expressionTableItem()
{
  static const OdString s(L"ExpressionTable");
  return s;
}
const OdString& setNameItem()
{
  static const OdString s(L"ParameterSetName");
  return s;
}
const OdString& setDescriptionItem()
{
  static const OdString s(L"ParameterSetDescription");
  return s;
}
const OdString& setSortOrderItem()
{
  static const OdString s(L"ParameterSetSortOrder");
  return s;
}

// ---------------------------------------------------------------------------

OdInt32 prototypeItemTypeOf(const OdDgItemTypeProperty& property)
{
  // Tested before the type, because the structure flag alone makes a property a structure,
  // whatever its type says.
  if (isStructure(property))
    return OdDgPrototypeSchemaItem::kNullFlags32;
  OdInt32 code;
  switch (property.getType())
  {
  case OdDgItemTypeProperty::kString:
    code = OdDgPrototypeSchemaItem::kString;
    break;
  case OdDgItemTypeProperty::kDouble:
    code = OdDgPrototypeSchemaItem::kDouble;
    break;
  case OdDgItemTypeProperty::kInteger:
    code = OdDgPrototypeSchemaItem::kInt32;
    break;
  case OdDgItemTypeProperty::kBoolean:
    code = OdDgPrototypeSchemaItem::kBool;
    break;
  case OdDgItemTypeProperty::kDateTime:
    code = OdDgPrototypeSchemaItem::kDateTime;
    break;
  case OdDgItemTypeProperty::kPoint3d:
    code = OdDgPrototypeSchemaItem::kPoint3d;
    break;
  // Returning here rather than breaking keeps the array step below from adding 10 to a code that
  // means no value.
  default:
    // 64-bit integers and structures have no value code, arrays of them
    // neither.
    return OdDgPrototypeSchemaItem::kNullFlags32;
  }
  // Relies on each array code lying exactly 10 above the code of its element: an element code of 5
  // gives 15 for the array.
  return property.getArrayFlag() ? code + 10 : code;
}

// Appends one item for each property, in the item type's order, and for a single structure also
// one for each of its members. It goes one level deep: a member that is a structure itself gets an
// item without a value code, and its own members are not listed.
void addItemTypeItems(const OdDgItemTypeLibrary& library, const OdDgItemType& itemType, OdDgPrototypeSchema& schema)
{
  for (unsigned i = 0; i < itemType.getPropertyCount(); ++i)
  {
    const OdSmartPtr<OdDgItemTypeProperty> property = itemType.getProperty(i);
    if (property.isNull())
      continue;
    const OdString name = property->getName();
    if (!isStructure(*property))
    {
      schema.addNewItem(name, prototypeItemTypeOf(*property), 0, true);
      continue;
    }
    if (property->getArrayFlag())
    {
      // Structure arrays keep their members outside the block.
      schema.addNewItem(name, OdDgPrototypeSchemaItem::kStructArray, 0, true);
      continue;
    }
    // The count before the append is the index the structure's item will get, so it must be read
    // first. With just the head present it is 1; the members are then added with parent 1 and
    // names such as "Size.Width".
    const OdInt32 parent = static_cast<OdInt32>(schema.getItemCount());
    schema.addNewItem(name, OdDgPrototypeSchemaItem::kNullFlags32, 0, true);
    // When the named type is missing or is no structure, the item already added stays, without
    // members, so the property still has its place in the layout.
    const OdDgItemTypePtr structure = library.getItemType(property->getTypeName());
    if (structure.isNull() || structure->getCategory() != OdDgItemType::kStruct)
      continue;
    for (unsigned m = 0; m < structure->getPropertyCount(); ++m)
    {
      const OdSmartPtr<OdDgItemTypeProperty> member = structure->getProperty(m);
      if (!member.isNull())
        schema.addNewItem(name + L"." + member->getName(), prototypeItemTypeOf(*member), parent, true);
    }
  }
}

// The order is the unnamed head, the item type's properties, then the fixed items of an active
// block. The head has to be first, since parents are given by index and count from it.
OdDgPrototypeSchema activeParametersSchema(const OdDgItemTypeLibrary& library, const OdDgItemType& itemType,
                                           OdUInt16 id)
{
  OdDgPrototypeSchema schema(id, activeParametersSchemaName(itemType.getName()));
  schema.addNewItem(OdString(), OdDgPrototypeSchemaItem::kNullFlags32, 0, false);
  addItemTypeItems(library, itemType, schema);
  addFixedItems(schema, kActiveItems, sizeof(kActiveItems) / sizeof(kActiveItems[0]));
  return schema;
}

OdDgPrototypeSchema parameterSetSchema(const OdDgItemTypeLibrary& library, const OdDgItemType& itemType, OdUInt16 id)
{
  OdDgPrototypeSchema schema(id, parameterSetSchemaName(itemType.getName()));
  schema.addNewItem(OdString(), OdDgPrototypeSchemaItem::kNullFlags32, 0, false);
  addItemTypeItems(library, itemType, schema);
  addFixedItems(schema, kSetItems, sizeof(kSetItems) / sizeof(kSetItems[0]));
  return schema;
}

// Compares the items by position, by name and type. The same items in another order are a
// different layout, so the built schema must first be brought into the order the element stores,
// as writeSchema does.
bool isSameAsStoredSchema(const OdDgPrototypeSchema& schema, const OdDgTablePrototypeData& prototype, OdUInt16 id)
{
  OdDgPrototypeSchema stored;
  prototype.getSchema(id, stored);
  if (stored.getItemCount() != schema.getItemCount())
    return false;
  for (OdUInt32 i = 0; i < schema.getItemCount(); ++i)
  {
    const OdDgPrototypeSchemaItem a = schema.getItem(i), b = stored.getItem(i);
    if (a.getName() != b.getName() || a.getType() != b.getType())
      return false;
  }
  return true;
}

// Fills the first gap: with ids 0, 1 and 3 in use the result is 2.
OdUInt16 firstFreeSchemaId(const OdDgTablePrototypeData& prototype)
{
  OdUInt32 id = 0;
  while (id < 0xFFFF && prototype.hasSchema(static_cast<OdUInt16>(id)))
    ++id;
  return static_cast<OdUInt16>(id);
}

// ---------------------------------------------------------------------------

namespace
{
const OdUInt16 kPreferredPrototypeIndex = 9;
// The component prototype falls back to the same range when its own index is taken, so both
// searches step over indices that are already occupied.
const OdUInt16 kFirstOtherPrototypeIndex = 12;


// An id from 0 to 0xFFFF names the schema to rewrite; any other value, -1 by custom, asks for a
// new one under the first free id. Returns the id used, or -1 with the prototype untouched when
// the library or the item type cannot be found.
OdInt32 writeSchema(const OdDgElementId& libraryId, const OdString& itemTypeName, OdDgPrototypeElement& prototype,
                    OdInt32 id, bool active)
{
  const OdDgItemTypeLibraryPtr library = odDgOpenItemTypeLibrary(libraryId, false);
  if (library.isNull())
    return -1;
  const OdDgItemTypePtr itemType = library->getItemType(itemTypeName);
  if (itemType.isNull())
    return -1;
  const OdDgTablePrototypeData data = prototype.getPrototypeData();
  // Worked out before the cast to 16 bits, which would turn -1 into the valid id 65535.
  const bool fresh = id < 0 || id > 0xFFFF;
  const OdUInt16 use = fresh ? firstFreeSchemaId(data) : static_cast<OdUInt16>(id);
  OdDgPrototypeSchema schema = active ? activeParametersSchema(*library, *itemType, use)
                                      : parameterSetSchema(*library, *itemType, use);
  // The element keeps its schemas with the fixed-size items first; the
  // comparison sees the built one in that order too.
  odDgNormalizePrototypeSchema(schema);
  // An unchanged schema is not set again, so a repeated update leaves the element as it is. A new
  // one has nothing to be compared with and is set in any case.
  if (fresh || !isSameAsStoredSchema(schema, data, use))
    prototype.setSchema(schema);
  return use;
}
} // namespace

// Without a database or table the preferred index is returned. With 9, 12 and 13 taken the result
// is 14; 10 and 11 are never offered.
OdUInt16 parameterPrototypeIndex(OdDgDatabase* db)
{
  const OdDgPrototypeElementTablePtr table = db ? db->getPrototypeElementTable() : OdDgPrototypeElementTablePtr();
  if (table.isNull() || table->getAtIndex(kPreferredPrototypeIndex).isNull())
    return kPreferredPrototypeIndex;
  OdUInt32 index = kFirstOtherPrototypeIndex;
  while (index < 0xFFFF && !table->getAtIndex(static_cast<OdUInt16>(index)).isNull())
    ++index;
  return static_cast<OdUInt16>(index);
}

// Returns a null id when the library cannot be opened or there is no database, and throws when the
// table or the class is not available. The element joins the table last, after its schemas were
// written, so an exception before that adds nothing.
OdDgElementId createParameterPrototypeElement(OdDgDatabase* db, const OdDgElementId& libraryId,
                                              const OdString& itemTypeName)
{
  const OdDgItemTypeLibraryPtr library = odDgOpenItemTypeLibrary(libraryId, false);
  if (library.isNull() || !db)
    return OdDgElementId();
  const OdDgPrototypeElementTablePtr table = db->getPrototypeElementTable(kDgOpenForWrite);
  OdRxClass* cls = OdDgPrototypeElement::desc();
  if (!cls || table.isNull())
    throw OdError(OdResult(255));
  const OdDgPrototypeElementPtr prototype = OdDgPrototypeElement::cast(cls->create().get());
  if (prototype.isNull())
    throw OdError(OdResult(255));
  prototype->setIndex(parameterPrototypeIndex(db));
  prototype->setName(itemTypePrototypeName(library->getName()));
  prototype->setHeaderData(OdBinaryData());
  prototype->setFirstSetting(1);
  prototype->setSecondSetting(0);
  // The -1 asks for a new id each time. The second call looks for a free id after the first schema
  // was set, so the two do not collide.
  writeActiveParametersSchema(libraryId, itemTypeName, *prototype, -1);
  writeParameterSetSchema(libraryId, itemTypeName, *prototype, -1);
  return table->add(prototype.get());
}

// One prototype element serves a whole library and holds two schemas for each item type bound so
// far: with "Door" at ids 0 and 1, binding "Window" adds 2 and 3. If the given element cannot be
// opened a new one is made, so the returned id may differ from the one passed in.
OdDgElementId updateParameterPrototypeSchemas(OdDgDatabase* db, const OdDgElementId& libraryId,
                                              const OdString& itemTypeName, const OdDgElementId& prototypeId)
{
  const OdDgElementPtr e = prototypeId.openObject();
  if (e.isNull())
    return createParameterPrototypeElement(db, libraryId, itemTypeName);
  const OdDgPrototypeElementPtr prototype = OdDgPrototypeElement::cast(e.get());
  if (prototype.isNull())
    throw OdError_NotThatKindOfClass(e->isA(), OdDgPrototypeElement::desc());
  const OdString activeName = activeParametersSchemaName(itemTypeName);
  const OdString setName = parameterSetSchemaName(itemTypeName);
  OdInt32 activeId = -1, setId = -1;
  // Stops once both schemas were found; where a name occurs twice, the first one counts.
  for (OdUInt32 i = 0; i < prototype->getSchemaCount() && (activeId < 0 || setId < 0); ++i)
  {
    const OdDgPrototypeSchema schema = prototype->getSchemaAt(i);
    if (activeId < 0 && schema.getName() == activeName)
      activeId = schema.getId();
    else if (setId < 0 && schema.getName() == setName)
      setId = schema.getId();
  }
  // Rewritten in place first, so that a schema added after takes an id
  // neither of them holds.
  if (activeId >= 0)
    writeActiveParametersSchema(libraryId, itemTypeName, *prototype, activeId);
  if (setId >= 0)
    writeParameterSetSchema(libraryId, itemTypeName, *prototype, setId);
  if (activeId < 0)
    writeActiveParametersSchema(libraryId, itemTypeName, *prototype, -1);
  if (setId < 0)
    writeParameterSetSchema(libraryId, itemTypeName, *prototype, -1);
  return prototypeId;
}

OdInt32 writeActiveParametersSchema(const OdDgElementId& libraryId, const OdString& itemTypeName,
                                    OdDgPrototypeElement& prototype, OdInt32 id)
{
  return writeSchema(libraryId, itemTypeName, prototype, id, true);
}

OdInt32 writeParameterSetSchema(const OdDgElementId& libraryId, const OdString& itemTypeName,
                                OdDgPrototypeElement& prototype, OdInt32 id)
{
  return writeSchema(libraryId, itemTypeName, prototype, id, false);
}

// ---------------------------------------------------------------------------

OdString storedValueText(const OdDgVariableValueVariant& value)
{
  // Ample for both uses: a double with 17 digits, sign, point and exponent takes about 24
  // characters and a 32-bit integer at most 11. One place is held back from to_chars, which writes
  // no closing zero.
  char buffer[64];
  switch (value.getType())
  {
  case OdDgVariableType::kDistance:
  case OdDgVariableType::kAngle:
  case OdDgVariableType::kScalar:
  case OdDgVariableType::kArea:
  {
    // Seventeen significant digits bring every double back as it was, and
    // are the form stored texts have.
    const auto r = std::to_chars(buffer, buffer + sizeof(buffer) - 1, value.getRealValue(),
                                 std::chars_format::general, 17);
    *r.ptr = 0;
    return OdString(buffer);
  }
  case OdDgVariableType::kInteger:
  {
    const auto r = std::to_chars(buffer, buffer + sizeof(buffer) - 1, value.getIntegerValue());
    *r.ptr = 0;
    return OdString(buffer);
  }
  case OdDgVariableType::kBoolean:
    return OdString(value.getBooleanValue() ? L"true" : L"false");
  default:
    return OdString();
  }
}

// Reads as much of a number as the text starts with, and reports through whole, which may be null,
// whether the text was nothing but that number. "12" gives 12 and true; " 12" and "12mm" give 12
// and false. A text with no number gives 0 and false. A type without a case gives a default value
// and false.
OdDgVariableValueVariant storedValueOfText(const OdString& text, OdInt32 type, bool* whole)
{
  bool read = false;
  const std::string digits = narrowDigits(text);
  const char* const end = digits.c_str() + digits.size();
  // Blanks and a plus sign before the number are passed over: the number
  // is still read, but the text is not wholly one.
  const char* first = digits.c_str();
  while (*first == ' ' || *first == '\t')
    ++first;
  // from_chars takes a minus sign but no plus, so the plus is skipped by hand. The test for a
  // following minus keeps "+-5" from being read as -5: the plus stays, nothing is read and the
  // value is 0.
  if (*first == '+' && first[1] != '-')
    ++first;
  const bool fromStart = first == digits.c_str();
  OdDgVariableValueVariant out;
  switch (type)
  {
  case OdDgVariableType::kDistance:
  case OdDgVariableType::kAngle:
  case OdDgVariableType::kScalar:
  case OdDgVariableType::kArea:
  {
    double v = 0.0;
    const auto r = std::from_chars(first, end, v, std::chars_format::general);
    // from_chars also accepts "inf" and "nan", which isfinite turns away; "1e999" fails as out of
    // range. All three give 0.
    const bool number = r.ec == std::errc() && std::isfinite(v);
    read = number && fromStart && r.ptr == end;
    out = OdDgVariableValueVariant(type, number ? v : 0.0);
    break;
  }
  case OdDgVariableType::kInteger:
  {
    OdInt32 v = 0;
    // Reading stops at the first character that is no digit, so "3.7" gives 3 and is not whole.
    // "3000000000" does not fit 32 bits and gives 0.
    const auto r = std::from_chars(first, end, v, 10);
    const bool number = r.ec == std::errc();
    read = number && fromStart && r.ptr == end;
    out = OdDgVariableValueVariant(number ? v : 0);
    break;
  }
  case OdDgVariableType::kBoolean:
    // Any text counts as wholly read. Just "true", in any mix of cases, is true; blanks were not
    // cut from the text compared, so " true" is false.
    read = true;
    out = OdDgVariableValueVariant(upper(digits) == OdString(L"TRUE"));
    break;
  default:
    break;
  }
  if (whole)
    *whole = read;
  return out;
}

OdDgExpressionVariablePtr expressionOfRow(const ExpressionRow& row)
{
  return variableOf(row);
}

ExpressionRow rowOfExpression(const OdDgExpressionVariable& expression)
{
  return rowOf(expression);
}

// The kinds are coarser than the types: distances, angles, scalars and areas all become
// kOtherValue, so the type cannot be won back from the kind alone.
OdInt32 valueKindOfType(OdInt32 type)
{
  switch (type)
  {
  case OdDgVariableType::kNone:
    return kNoValue;
  case OdDgVariableType::kInteger:
    return kIntegerValue;
  case OdDgVariableType::kBoolean:
    return kBooleanValue;
  default:
    return kOtherValue;
  }
}

// ---------------------------------------------------------------------------

ValueBlock::Kind blockKindOfSchema(const OdString& schemaName, OdString* itemTypeName)
{
  struct Form
  {
    OdUInt16 id;
    const OdString* suffix;
    ValueBlock::Kind kind;
  } forms[] = {{kActiveParametersSchema, &kActiveSuffix, ValueBlock::kActive},
               {kParameterSetSchema, &kParameterSetSuffix, ValueBlock::kParameterSet}};
  for (const Form& f : forms)
  {
    if (schemaName == componentSchemaName(f.id))
    {
      if (itemTypeName)
        *itemTypeName = OdString();
      return f.kind;
    }
    // The name must be longer than the suffix: the bare suffix would mean an item type without a
    // name.
    if (endsWith(schemaName, *f.suffix) && schemaName.getLength() > f.suffix->getLength())
    {
      if (itemTypeName)
        *itemTypeName = schemaName.left(schemaName.getLength() - f.suffix->getLength());
      return f.kind;
    }
  }
  return ValueBlock::kOther;
}

// The header fields are filled even for a description that cannot be read, while the rest keep
// their defaults. The stored X-attribute goes along, so that descriptionXAttribute can compare
// against it or hand it back.
Description readDescription(const OdDgSchemaDescriptionXAttributePtr& xattr)
{
  Description d;
  d.key = xattr->getXAttributeId();
  d.prototypeId = xattr->getPrototypeId();
  d.schemaId = xattr->getSchemaId();
  d.headerWord1 = xattr->getHeaderWord1();
  d.headerWord2 = xattr->getHeaderWord2();
  d.kindCode = static_cast<OdInt32>(xattr->getNullFlags());
  d.stored = xattr;
  const OdDgSchemaDescriptionItemPtr item = xattr->getItem();
  d.readable = xattr->isReadable() && !item.isNull();
  if (!d.readable)
    return d;
  if (const auto* p = dynamic_cast<const OdDgCellParamSchemaDescriptionItem*>(item.get()))
  {
    d.readOnly = p->getIsReadOnly();
    // The stored item says visible and the record says hidden, so the flag is turned round here
    // and back again in descriptionXAttribute.
    d.hidden = !p->getIsVisible();
    d.definitionScope = p->getDefinitionScope();
    // The item's meta-hidden flag is what carries the record's hasExpression;
    // descriptionXAttribute writes it back to the same place.
    d.hasExpression = p->getMetaHidden();
    d.name = p->getName();
    d.valueText = p->getValue();
    d.label = p->getLabel();
    d.typeName = p->getExtendType();
    d.unitsName = p->getUnit();
    d.valueKind = p->getAdhocType();
  }
  else if (const auto* s = dynamic_cast<const OdDgProxySchemaDescriptionItem*>(item.get()))
  {
    // The content of a structure is not taken apart: its bytes are kept whole and written back as
    // they are.
    d.isStructure = true;
    d.structureWord = s->getPrototypeId();
    d.structureBytes = s->getData();
  }
  else
    d.readable = false; // a table's description: not the list's, kept as it is
  return d;
}

ValueBlock readValueBlock(const OdDgElementSchemaXAttributePtr& xattr, OdDgDatabase* db)
{
  ValueBlock b;
  b.key = xattr->getXAttributeId();
  b.prototypeId = xattr->getPrototypeId();
  b.schemaId = xattr->getSchemaId();
  b.stored = xattr;
  OdDgTablePrototypeData prototype;
  OdDgPrototypeSchema layout;
  // The block itself holds just ids; its name and kind come from the layout those ids point to.
  // When that layout cannot be found, kind and names keep their defaults, yet the values are still
  // read below.
  if (odDgTablePrototypeDataAt(db, b.prototypeId, prototype) && prototype.getSchema(b.schemaId, layout))
  {
    b.schemaName = layout.getName();
    b.kind = blockKindOfSchema(b.schemaName, &b.itemTypeName);
  }
  // A schema of another class casts to null. The block then counts as unreadable, and
  // valueBlockXAttribute returns the stored X-attribute unchanged.
  b.values = OdDgPrototypeBasedElementSchema::cast(xattr->getSchema(db).get());
  b.readable = !b.values.isNull();
  if (!b.readable)
    return b;
  takeFields(*b.values, b);
  return b;
}

// The descriptions and blocks come in the order in which the element lists them, and writeStorage
// keeps that order. Whatever out held before is dropped first.
void readStorage(const OdDgElement& listElement, Storage& out)
{
  out = Storage();
  OdDgDatabase* db = listElement.database();
  for (const OdSmartPtr<OdDgXAttribute>& x : listElement.getXAttributeObjects(kDescriptionHandlerId))
    if (auto* d = dynamic_cast<OdDgSchemaDescriptionXAttribute*>(x.get()))
      out.descriptions.push_back(readDescription(OdDgSchemaDescriptionXAttributePtr(d)));
  for (const OdSmartPtr<OdDgXAttribute>& x : listElement.getXAttributeObjects(kValueBlockHandlerId))
    if (auto* b = dynamic_cast<OdDgElementSchemaXAttribute*>(x.get()))
      out.blocks.push_back(readValueBlock(OdDgElementSchemaXAttributePtr(b), db));
}

// ---------------------------------------------------------------------------

namespace
{
// The header of a list's description as the files carry it: ids 0, the
// prototype-based record mark 0xECDA and version 9, words 1 and 0, the
// tail, a null-flags word; no item.
OdBinaryData listDescriptionHeader()
{
  static const OdUInt8 bytes[] = {0, 0, 0, 0, 0xDA, 0xEC, 9, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0, 5, 0, 0, 0, 0, 0};
  OdBinaryData data;
  for (OdUInt8 b : bytes)
    data.push_back(b);
  return data;
}

OdBinaryData storedBytesOf(const OdDgSchemaDescriptionXAttribute& x)
{
  OdBinaryData data;
  x.writeRawData(data);
  return data;
}

// Decides whether a description is written anew, so it must cover each field that
// descriptionXAttribute writes. A field added there but not here would lose its changes, as the
// stored X-attribute would be returned in place of the changed one.
bool sameDescription(const Description& a, const Description& b)
{
  return a.key == b.key && a.prototypeId == b.prototypeId && a.schemaId == b.schemaId &&
         a.headerWord1 == b.headerWord1 && a.headerWord2 == b.headerWord2 && a.kindCode == b.kindCode &&
         a.isStructure == b.isStructure && a.readOnly == b.readOnly && a.hidden == b.hidden &&
         a.definitionScope == b.definitionScope && a.hasExpression == b.hasExpression && a.name == b.name &&
         a.valueText == b.valueText && a.label == b.label && a.typeName == b.typeName &&
         a.unitsName == b.unitsName && a.valueKind == b.valueKind && a.structureWord == b.structureWord &&
         a.structureBytes == b.structureBytes;
}

// Sets the value just when it is missing or differs, since setting it makes the block write itself
// afresh. A missing item is set even for an empty text, so that it is present afterwards.
void putString(OdDgPrototypeBasedElementSchema& s, const OdString& name, const OdString& value)
{
  OdDgSchemaValue v;
  if (s.getProperty(name, v) && v.getType() == OdDgSchemaValue::kString && v.getString() == value)
    return;
  s.setProperty(OdDgSchemaValue(name, value));
}
} // namespace

// A record equal to what its stored X-attribute reads as returns that same object; otherwise a new
// one is built and the stored one is left as it was.
OdDgSchemaDescriptionXAttributePtr descriptionXAttribute(const Description& record)
{
  if (!record.stored.isNull())
  {
    // A damaged description cannot change: its fields were never read.
    if (!record.readable || sameDescription(record, readDescription(record.stored)))
      return record.stored;
  }
  // The header starts as the stored one (or as the list's descriptions
  // carry it), so the bytes the record has no field for stay.
  OdDgSchemaDescriptionXAttributePtr x = OdDgSchemaDescriptionXAttribute::createObject();
  // Has to come before the setters: it fills the whole object from bytes, and the record's fields
  // are then laid over it.
  x->readRawData(record.stored.isNull() ? listDescriptionHeader() : storedBytesOf(*record.stored), nullptr);
  x->setXAttributeId(record.key);
  x->setPrototypeId(record.prototypeId);
  x->setSchemaId(record.schemaId);
  x->setHeaderWord1(record.headerWord1);
  x->setHeaderWord2(record.headerWord2);
  x->setNullFlags(static_cast<OdUInt32>(record.kindCode));
  if (record.isStructure)
  {
    OdDgProxySchemaDescriptionItemPtr item = OdDgProxySchemaDescriptionItem::createObject();
    item->setPrototypeId(record.structureWord);
    item->setData(record.structureBytes);
    x->setItem(item.get());
    return x;
  }
  OdDgCellParamSchemaDescriptionItemPtr item = OdDgCellParamSchemaDescriptionItem::createObject();
  item->setIsReadOnly(record.readOnly);
  item->setIsVisible(!record.hidden);
  item->setDefinitionScope(record.definitionScope);
  item->setMetaHidden(record.hasExpression);
  item->setName(record.name);
  item->setValue(record.valueText);
  item->setLabel(record.label);
  item->setExtendType(record.typeName);
  item->setUnit(record.unitsName);
  item->setAdhocType(record.valueKind);
  x->setItem(item.get());
  return x;
}

// Brings the block's values in line with the record, then returns the stored X-attribute if the
// bytes did not change, or a new one.
OdDgElementSchemaXAttributePtr valueBlockXAttribute(const ValueBlock& record)
{
  if (!record.readable && !record.stored.isNull())
    return record.stored;
  // This copies the pointer and not the values: although the record is const, the changes below
  // are made in the object it shares. A record without values starts from an empty block.
  OdDgPrototypeBasedElementSchemaPtr values = record.values;
  if (values.isNull())
    values = OdDgPrototypeBasedElementSchema::cast(OdDgElementSchema::createByType(14, OdBinaryData()).get());
  // Any change makes the block write itself afresh; one left as read
  // keeps its stored record.
  if (values->getPrototypeId() != record.prototypeId)
    values->setPrototypeId(record.prototypeId);
  if (values->getSchemaId() != record.schemaId)
    values->setSchemaId(record.schemaId);
  // The fixed items of the block's kind, in the order of its layout: a
  // value the block lacks is appended, one that differs from the record's
  // field is replaced in its place, one that agrees is left alone.
  ValueBlock held;
  // What the values hold now, read the same way as the record's fields were. It is the base for
  // the comparisons below, so changing a record field is enough to have it written.
  takeFields(*values, held);
  const FixedItem* items = kValuesItems;
  std::size_t count = sizeof(kValuesItems) / sizeof(kValuesItems[0]);
  if (record.kind == ValueBlock::kActive)
  {
    items = kActiveItems;
    count = sizeof(kActiveItems) / sizeof(kActiveItems[0]);
  }
  else if (record.kind == ValueBlock::kParameterSet)
  {
    items = kSetItems;
    count = sizeof(kSetItems) / sizeof(kSetItems[0]);
  }
  // The items without a field in the record, such as the filter overrides, fall to the last
  // branch: a missing one is added as an empty text and an existing one keeps its value.
  for (std::size_t i = 0; i < count; ++i)
  {
    const OdString name(items[i].name);
    const bool present = values->hasProperty(name);
    if (name == valuesContainerItem())
    {
      // An item that is missing is added even when the record has no keys, as the layout expects
      // it. Keys {3, 4} against stored {3} replace the whole list.
      if (!present || record.valueKeys != held.valueKeys)
      {
        OdDgSchemaInstanceIdList ids;
        ids.setIds(record.valueKeys);
        values->setProperty(OdDgSchemaValue(name, ids));
      }
    }
    else if (name == expressionTableItem())
    {
      if (!present || !sameRows(record.expressions, held.expressions))
      {
        OdDgSchemaVariableList list;
        for (const ExpressionRow& row : record.expressions)
          list.append(variableOf(row));
        values->setProperty(OdDgSchemaValue(name, list));
      }
    }
    else if (name == setSortOrderItem())
    {
      if (!present || record.sortOrder != held.sortOrder)
        values->setProperty(OdDgSchemaValue(name, record.sortOrder));
    }
    else if (name == domainMetadataItem())
      putString(*values, name, record.domainMetadata);
    else if (name == setNameItem())
      putString(*values, name, record.setName);
    else if (name == setDescriptionItem())
      putString(*values, name, record.setDescription);
    else if (!present)
      values->addProperty(OdDgSchemaValue(name, OdString()));
  }
  // A block that comes out as it was stored is the stored X-attribute.
  const OdBinaryData data = values->getData();
  // The key is compared as well as the bytes, since a record moved to another key needs an
  // X-attribute of its own even if its content is the same.
  if (!record.stored.isNull() && record.stored->getXAttributeId() == record.key && data == record.stored->getRecord())
    return record.stored;
  OdDgElementSchemaXAttributePtr x = OdDgElementSchemaXAttribute::createObject();
  x->setXAttributeId(record.key);
  x->setPrototypeId(record.prototypeId);
  x->setSchemaId(record.schemaId);
  x->setSchema(values.get());
  return x;
}

void writeStorage(OdDgElement& listElement, const Storage& storage)
{
  // Entries keep the flags of the entry of the same handler and id.
  std::map<std::pair<OdUInt32, OdUInt32>, OdDgXAttributeEntry> held;
  // Keyed by handler and id together, as a description and a value block may share an id. If an
  // element had two entries under one key, emplace would keep the first.
  for (OdUInt32 handler : {kDescriptionHandlerId, kValueBlockHandlerId})
    for (const OdDgXAttributeEntry& x : listElement.getXAttributes(handler))
      held.emplace(std::make_pair(handler, x.xAttributeId), x);
  std::vector<OdDgXAttributeEntry> added;
  auto add = [&](const OdDgXAttribute& x) {
    OdDgXAttributeEntry entry;
    auto it = held.find(std::make_pair(x.getHandlerId(), x.getXAttributeId()));
    // The old entry is copied whole and then its ids and data are overwritten, so whatever else it
    // carries passes to the new entry. A record with a new key starts from a default entry.
    if (it != held.end())
      entry = it->second;
    entry.handlerId = x.getHandlerId();
    entry.xAttributeId = x.getXAttributeId();
    OdBinaryData bytes;
    x.writeRawData(bytes);
    entry.data.assign(bytes.begin(), bytes.end());
    added.push_back(entry);
  };
  for (const Description& d : storage.descriptions)
    add(*descriptionXAttribute(d));
  for (const ValueBlock& b : storage.blocks)
    add(*valueBlockXAttribute(b));
  // Comes after all conversions, so an exception thrown by one of them leaves the element's
  // entries as they were. The set passed is complete: what is to stay has to be in storage.
  listElement.replaceXAttributes({kDescriptionHandlerId, kValueBlockHandlerId}, added);
}
} // namespace OdDgParameterStorage

// A null id, or an element that does not open, gives a null pointer, which the callers treat as no
// library bound. An element of another class is an error and throws.
OdDgItemTypeLibraryPtr odDgOpenItemTypeLibrary(const OdDgElementId& libraryId, bool openErased)
{
  if (libraryId.isNull())
    return OdDgItemTypeLibraryPtr();
  const OdDgElementPtr e = libraryId.openObject(openErased);
  if (e.isNull())
    return OdDgItemTypeLibraryPtr();
  OdDgItemTypeLibraryPtr library = OdDgItemTypeLibrary::cast(e.get());
  if (library.isNull())
    throw OdError_NotThatKindOfClass(e->isA(), OdDgItemTypeLibrary::desc());
  return library;
}

// Goes through the table one element at a time and opens each, so the cost grows with the table.
// The first library of that name wins; an empty name or a missing database or table gives a null
// id.
OdDgElementId odDgFindItemTypeLibraryByName(OdDgDatabase* db, const OdString& name)
{
  if (!db || name.isEmpty())
    return OdDgElementId();
  const OdDgTagDefinitionSetTablePtr table = db->getTagDefinitionSetTable();
  if (table.isNull())
    return OdDgElementId();
  for (OdDgElementIteratorPtr it = table->createIterator(); !it->done(); it->step())
  {
    const OdDgElementPtr e = it->item().openObject();
    // The table holds other kinds of elements too, the schema containers of parameter classes
    // among them, so the class is tested before the name. An element that did not open is a null
    // pointer here, which the cast passes on as null.
    if (const OdDgItemTypeLibrary* library = dynamic_cast<const OdDgItemTypeLibrary*>(e.get()))
      if (library->getName() == name)
        return it->item();
  }
  return OdDgElementId();
}
