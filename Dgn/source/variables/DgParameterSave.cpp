// A variables list's content written as its X-attributes: one schema
// description per local variable of the current parameters and of every
// variation set, and one value block for the current parameters and per
// set, laid out by the prototype elements the list refers to.

#include "variables/DgVariablesList.h"

#include <functional>

#include "database/DgDatabase.h"
#include "extensions/DgExtensionClasses.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "tables/DgTables.h"
#include "texttables/DgTablePrototype.h"
#include "variables/DgParameterStorage.h"
#include "variables/DgParameterValues.h"
#include "variables/DgVariableElements.h"
#include "variables/DgVariableUnits.h"
#include "variables/DgVariationSets.h"
#include "OdError.h"

using namespace OdDgParameterStorage;

namespace
{
// These two names are used both to add the strings to a block and to recognise them in the null
// mask callbacks. A name the callbacks do not recognise counts as present, so both uses must keep
// the same spelling.
const OdString kPresentationItem(L"PresentationFilterOverrides");
const OdString kCellPresentationItem(L"CellPresentationFilterOverrides");
const OdUInt16 kValuesContainerSchemaId = kParameterValuesContainerSchema;
const OdInt32 kLocalVariableKindCode = -508;

// Where the blocks of one list are laid out.
struct StorageLayout
{
  // Every field stays 0 when the lookup finds nothing for it. The save then asks the table for
  // index 0 and gives up if no prototype element comes back.
  OdUInt16 prototypeIndex = 0;  // the element laying out the value blocks
  OdUInt16 componentIndex = 0;  // "DgnComponentSchema", for the descriptions
  OdUInt16 activeSchemaId = 0;
  OdUInt16 setSchemaId = 0;
};

// Null for a null id, for an element that does not open and for an element of another class, so
// callers need only one null check.
OdDgPrototypeElementPtr prototypeOf(const OdDgElementId& id)
{
  const OdDgElementPtr e = id.isNull() ? OdDgElementPtr() : id.openObject();
  return OdDgPrototypeElement::cast(e.get());
}

// Picks the element and the two schemas that lay out the value blocks. An unbound list uses the
// component prototype for everything. A bound list uses the prototype named after its item type
// library, with schema names made from the item type name. Each early return hands back what was
// found so far, with zeros for the rest.
StorageLayout findParameterStorage(OdDgDatabase* db, const OdDgElementId& libraryId, const OdString& itemTypeName)
{
  StorageLayout out;
  if (!db)
    return out;
  const OdDgPrototypeElementTablePtr table = db->getPrototypeElementTable();
  if (table.isNull())
    return out;
  const bool bound = !libraryId.isNull();
  if (const OdDgPrototypeElementPtr component = prototypeOf(table->getAt(componentPrototypeName())))
  {
    // Set for a bound list too: the descriptions of local variables refer to the component
    // prototype whichever element lays out the value blocks.
    out.componentIndex = component->getIndex();
    if (!bound)
    {
      out.prototypeIndex = out.componentIndex;
      const OdInt32 active = component->getSchemaIdByName(componentSchemaName(kActiveParametersSchema));
      const OdInt32 set = component->getSchemaIdByName(componentSchemaName(kParameterSetSchema));
      // A negative id means the schema was not found. It is mapped to 0 first, because casting -1
      // straight to 16 bits would give 65535, which looks like a real id.
      out.activeSchemaId = active < 0 ? 0 : static_cast<OdUInt16>(active);
      out.setSchemaId = set < 0 ? 0 : static_cast<OdUInt16>(set);
    }
  }
  if (!bound)
    return out;
  const OdDgItemTypeLibraryPtr library = odDgOpenItemTypeLibrary(libraryId);
  if (library.isNull())
    return out;
  const OdDgPrototypeElementPtr prototype = prototypeOf(table->getAt(itemTypePrototypeName(library->getName())));
  if (prototype.isNull())
    return out;
  out.prototypeIndex = prototype->getIndex();
  const OdString activeName = activeParametersSchemaName(itemTypeName);
  const OdString setName = parameterSetSchemaName(itemTypeName);
  // The first schema of each name wins; the flags keep a later one of the same name from replacing
  // its id.
  bool activeFound = false, setFound = false;
  for (OdUInt32 i = 0; i < prototype->getSchemaCount(); ++i)
  {
    const OdDgPrototypeSchema schema = prototype->getSchemaAt(i);
    if (!activeFound && schema.getName() == activeName)
    {
      out.activeSchemaId = schema.getId();
      activeFound = true;
    }
    else if (!setFound && schema.getName() == setName)
    {
      out.setSchemaId = schema.getId();
      setFound = true;
    }
  }
  return out;
}

// The prototype element's data block with its two settings at offsets 4
// and 8. A block too short to hold them is first filled out with zeros,
// so that they never land past its end.
OdBinaryData blockDataOf(const OdDgPrototypeElement& prototype)
{
  OdBinaryData data = prototype.getHeaderData();
  if (data.isEmpty())
    data = prototype.getDefaultHeaderData();
  while (data.size() < 12)
    data.push_back(0);
  // Writes a word lowest byte first, whatever the machine's byte order: 0x01020304 at offset 4
  // becomes 04 03 02 01 in bytes 4 to 7. The second word ends at byte 11, hence the minimum size
  // of 12.
  auto put = [&data](std::size_t at, OdUInt32 word) {
    for (int i = 0; i < 4; ++i)
      data[at + i] = static_cast<OdUInt8>(word >> (8 * i));
  };
  put(4, static_cast<OdUInt32>(prototype.getFirstSetting()));
  put(8, static_cast<OdUInt32>(prototype.getSecondSetting()));
  return data;
}

// A 1 bit per item without a stored primitive value: the walk over the
// schema's items gives each primitive item and each array its bit in turn
// (the unnamed head and items of other codes take none); `present` tells
// which string items hold a value. Bits beyond the last item stay 1, and a
// 33rd bit-taking item changes nothing.
OdUInt32 nullMaskOf(const OdDgPrototypeElement* prototype, OdUInt16 schemaId,
                    const std::function<bool(const OdString&)>& stringPresent)
{
  // A schema that cannot be read gives a mask of all ones, which marks every item as null.
  OdDgPrototypeSchema schema;
  if (!prototype || !prototype->getSchema(schemaId, schema))
    return 0xFFFFFFFFu;
  // Bits are collected for the items that hold a value and inverted at the end. A present string,
  // an absent string and an item of type 2 set bits 1 and 4, so set is 5 and the result
  // 0xFFFFFFFA. After 32 shifts bit is 0, and further items add nothing.
  OdUInt32 bit = 1, set = 0;
  for (OdUInt32 i = 0; i < schema.getItemCount(); ++i)
  {
    const OdDgPrototypeSchemaItem item = schema.getItem(i);
    switch (item.getType())
    {
    case 2:
    case 3:
    case 4:
    case 5:
    case 8:
      set |= bit;
      bit <<= 1;
      break;
    case 9:
      if (stringPresent(item.getName()))
        set |= bit;
      bit <<= 1;
      break;
    // These items use up a bit without setting it, so after the inversion they read as null even
    // when the block holds something for them.
    case 0:
    case 1:
    case 12:
    case 13:
    case 14:
    case 15:
    case 18:
    case 19:
      bit <<= 1;
      break;
    // No shift here: using up a bit for such an item would move the bit of every item after it.
    default:
      break;
    }
  }
  return ~set;
}

// Only the three strings named here can be reported absent; any other string item of the schema
// counts as holding a value.
OdUInt32 activeParametersNullMask(const OdDgPrototypeElement* prototype, OdUInt16 schemaId, bool presentation,
                                  bool cellPresentation, bool metadata)
{
  return nullMaskOf(prototype, schemaId, [&](const OdString& name) {
    if (name == kPresentationItem)
      return presentation;
    if (name == kCellPresentationItem)
      return cellPresentation;
    if (name == domainMetadataItem())
      return metadata;
    return true;
  });
}

// The counterpart for a variation set, where only the presentation string and the description can
// be absent. The set's name always counts as present.
OdUInt32 parameterSetNullMask(const OdDgPrototypeElement* prototype, OdUInt16 schemaId, bool presentation,
                              bool description)
{
  return nullMaskOf(prototype, schemaId, [&](const OdString& name) {
    if (name == kPresentationItem)
      return presentation;
    if (name == setDescriptionItem())
      return description;
    return true;
  });
}

// The values of a bound item type's properties ahead of the fixed items,
// in the order of the block's schema.
void leadingItemsFromInstance(SaveContext& context, const OdDgPrototypeElement* prototype, OdUInt16 schemaId,
                              const OdDgECClassInstancePtr& instance, OdDgPrototypeBasedElementSchema& block,
                              OdInt32 sortOrder)
{
  OdDgPrototypeSchema schema;
  if (!prototype || !prototype->getSchema(schemaId, schema))
    return;
  // Without an instance every item takes its default.
  OdDgECClassInstance none{OdString(), OdString(), OdString()};
  // The empty instance is declared outside the loop because this reference may point to it for the
  // whole walk.
  const OdDgECClassInstance& from = instance ? *instance : none;
  for (OdUInt32 i = 0; i < schema.getItemCount(); ++i)
  {
    const OdDgPrototypeSchemaItem item = schema.getItem(i);
    // The container is the first of the fixed items. The caller adds it and what follows itself,
    // so going on would add those items twice.
    if (item.getName() == valuesContainerItem())
      break;
    // The sort order can stand among the leading items and comes from the caller, not from the
    // instance. The caller later checks whether it was added here before adding it itself.
    if (item.getName() == setSortOrderItem())
    {
      block.addProperty(OdDgSchemaValue(item.getName(), sortOrder));
      continue;
    }
    const OdInt32 parent = item.getParentIndex();
    // Index 0 is the schema's unnamed head, so an item directly below it counts as having no
    // parent. An index past the last item is treated the same way.
    const OdString parentName = parent > 0 && static_cast<OdUInt32>(parent) < schema.getItemCount()
                                  ? schema.getItem(static_cast<OdUInt32>(parent)).getName()
                                  : OdString();
    OdDgSchemaValue value(item.getName());
    // An item for which the conversion returns false gets no property in the block.
    if (blockValueFromProperty(context, value, parentName, item.getType(), from))
      block.addProperty(value);
  }
}

// The description of a local variable holding `value` (internal units).
Description makeCellParamItem(const OdDgVariable& variable, const OdDgVariableValueVariant& value,
                              const UnitDefinition& units, OdUInt16 componentIndex, OdUInt32 key)
{
  // The value comes in separately because a variation set holds its own value for the same
  // variable. Everything else is read from the variable, so the descriptions of one variable
  // differ only in key and value.
  Description d;
  d.key = key;
  d.prototypeId = componentIndex;
  d.schemaId = kValuesContainerSchemaId;
  d.headerWord1 = 1;
  d.headerWord2 = 1;
  d.kindCode = kLocalVariableKindCode;
  d.name = variable.getName();
  d.label = variable.getDisplayLabel();
  d.definitionScope = variable.getDefinitionScope() == 1;
  d.hasExpression = variable.hasExpression();
  d.readOnly = variable.isReadOnly();
  d.hidden = !variable.isVisible();
  d.unitsName = variable.getUnitsName();
  const OdInt32 type = variable.getType();
  // A variable of unknown type goes out with the type name and text it was loaded with, and the
  // value argument is ignored. This mirrors variableOfDescription, so such a variable passes
  // through a load and a save unchanged.
  if (type == OdDgVariableType::kNone)
  {
    d.typeName = variable.getTypeName();
    d.valueText = variable.getValueText();
  }
  else
  {
    d.typeName = OdDgVariableUnits::variableTypeName(type);
    // Values are converted to stored units here and back to model units on load. A type outside
    // this range leaves the text empty.
    if (type > OdDgVariableType::kNone && type <= OdDgVariableType::kArea)
      d.valueText = storedValueText(OdDgVariableUnits::convertValueToStoredUnits(value, units));
  }
  d.valueKind = valueKindOfType(type);
  return d;
}

// Children that do not open are skipped. The smart pointer keeps each element open while the
// visitor runs.
template <class Visit> void forEachChild(const OdDgElementIteratorPtr& it, Visit visit)
{
  for (; !it->done(); it->step())
  {
    const OdDgElementPtr e = it->item().openObject();
    if (!e.isNull())
      visit(*e);
  }
}

// Structure values leave their descriptions on the context's element:
// taken from there, in order, after each block.
void takeStructureDescriptions(OdDgElement& scratch, Storage& out)
{
  for (const OdDgXAttributePtr& x : scratch.getXAttributeObjects(kDescriptionHandlerId))
  {
    const OdDgSchemaDescriptionXAttributePtr d = OdDgSchemaDescriptionXAttribute::cast(x.get());
    if (!d.isNull())
      out.descriptions.push_back(readDescription(d));
  }
  // Without this removal the next block would collect the same descriptions again: if the current
  // parameters left two and a set leaves one, the second call would return three.
  scratch.removeXAttributes(kDescriptionHandlerId);
}

// A child of the wrong class raises an error instead of being skipped. That ends the save before
// writeStorage, so the list never gets a partial set of blocks.
template <class T> OdSmartPtr<T> asKind(OdDgElement& e)
{
  OdSmartPtr<T> p = T::cast(&e);
  if (p.isNull())
    throw OdError_NotThatKindOfClass(e.isA(), T::desc());
  return p;
}
} // namespace

// Builds all descriptions and blocks in memory and hands them to writeStorage in one step at the
// end. An error on the way leaves the stored descriptions and blocks as they were.
OdResult OdDgVariablesList::saveStoredParameters()
{
  // This and the type mark below come ahead of the check for changes, so they also run for a list
  // whose content has not changed.
  ensureParameterSchemas();
  if (!hasXAttribute(kExtendedTypeHandlerId))
  {
    OdRxClass* cls = OdDgExtendedElementTypeXAttribute::desc();
    const OdSmartPtr<OdDgExtendedElementTypeXAttribute> type =
      cls ? OdDgExtendedElementTypeXAttribute::cast(cls->create().get())
          : OdSmartPtr<OdDgExtendedElementTypeXAttribute>();
    if (type.isNull())
      throw OdError(eNotInitializedYet);
    type->setXAttributeId(1);
    type->setExtendedTypeId(kListExtendedType);
    type->setExtendedTypeValue(0);
    addXAttribute(*type);
  }
  // attachToModel clears this flag once the stored parameters are loaded, so a list that was only
  // read keeps its stored form and is not rewritten.
  if (!m_contentModified)
    return eOk;

  OdDgDatabase* db = parameterDatabase();
  if (!db)
    return eNoDatabase;
  const StorageLayout layout = findParameterStorage(db, m_itemTypeLibraryId, m_itemTypeName);
  const OdDgPrototypeElementTablePtr table = db->getPrototypeElementTable();
  const OdDgPrototypeElementPtr prototype =
    table.isNull() ? OdDgPrototypeElementPtr() : prototypeOf(table->getAtIndex(layout.prototypeIndex));
  // Without the element the blocks are laid out by nothing can be written
  // that a reader could make sense of: the stored form stays as it is.
  if (prototype.isNull())
    return eNotApplicable;
  const OdBinaryData blockData = blockDataOf(*prototype);
  const bool bound = !m_itemTypeLibraryId.isNull();
  const OdDgItemTypeLibraryPtr library = bound ? odDgOpenItemTypeLibrary(m_itemTypeLibraryId) : OdDgItemTypeLibraryPtr();

  Storage storage;
  // Structure values of the bound properties are written as descriptions
  // by the value conversions onto an element of their own, and taken into
  // the storage from there: nothing reaches the list before all is built.
  OdDgVariablesListPtr scratch = OdDgVariablesList::createObject();
  // One context serves the current parameters and all sets, so nextKey keeps counting across
  // blocks. The loader keeps descriptions in a map by key, where a repeated key would replace an
  // earlier variable.
  SaveContext context;
  context.listElement = scratch.get();
  context.library = library.get();
  auto newBlock = [](OdUInt16 prototypeIndex, OdUInt16 schemaId, const OdBinaryData& data) {
    OdDgPrototypeBasedElementSchemaPtr block =
      OdDgPrototypeBasedElementSchema::cast(OdDgElementSchema::createByType(14, OdBinaryData()).get());
    if (block.isNull())
      throw OdError(eNotInitializedYet);
    block->setPrototypeId(prototypeIndex);
    block->setSchemaId(schemaId);
    block->setHeaderData(data);
    return block;
  };

  // The current parameters.
  ValueBlock active;
  // The current parameters take key 1; the sets count up from there.
  active.key = 1;
  active.prototypeId = layout.prototypeIndex;
  active.schemaId = layout.activeSchemaId;
  active.kind = ValueBlock::kActive;
  active.values = newBlock(layout.prototypeIndex, layout.activeSchemaId, blockData);
  if (bound)
    leadingItemsFromInstance(context, prototype.get(), layout.activeSchemaId, m_itemTypeInstance, *active.values, 0);
  takeStructureDescriptions(*scratch, storage);

  forEachChild(createLocalVariablesIterator(), [&](OdDgElement& e) {
    const OdSmartPtr<OdDgVariable> v = asKind<OdDgVariable>(e);
    // The description and the block's key list must carry the same key, so it moves on only after
    // both have used it. With nextKey at 5, two variables get descriptions 5 and 6, the list holds
    // 5 and 6, and the next free key is 7.
    storage.descriptions.push_back(makeCellParamItem(*v, v->getValue(), m_units, layout.componentIndex,
                                                     context.nextKey));
    active.valueKeys.push_back(context.nextKey++);
  });
  // Each string is a run of flag:name: entries. A hidden variable Width with scope 1 and an
  // expression adds 1:Width: to both presentation strings and 3:Width: to the metadata. Visible
  // and without an expression, it adds 2:Width: to the cell string only and 1:Width: to the
  // metadata. applyDomainParameterMetadata reads the metadata back: 1 and 3 set the scope, 2 and 3
  // hide the variable.
  OdString presentation, cellPresentation, metadata;
  forEachChild(createItemTypeBasedVariablesIterator(), [&](OdDgElement& e) {
    const OdSmartPtr<OdDgItemTypeBasedVariable> v = asKind<OdDgItemTypeBasedVariable>(e);
    const OdString entryName = v->getName() + L":";
    const bool scoped = v->getDefinitionScope() == 1;
    if (v->hasExpression())
    {
      presentation += OdString(L"1:") + entryName;
      cellPresentation += OdString(L"1:") + entryName;
    }
    else if (scoped || !v->isVisible())
      cellPresentation += OdString(L"2:") + entryName;
    if (scoped)
      metadata += OdString(v->isVisible() ? L"1:" : L"3:") + entryName;
    else if (!v->isVisible())
      metadata += OdString(L"2:") + entryName;
  });
  // Expression rows: the local variables' first, then the bound ones',
  // each under the name of the variable it belongs to.
  OdDgSchemaVariableList rows;
  auto addRow = [&](const OdString& name, const OdDgExpressionVariablePtr& expression) {
    if (expression.isNull())
      return;
    // The name is set before the row and the copy are made, because applyExpressionTable finds the
    // variable by it on load.
    expression->setName(name);
    const ExpressionRow row = rowOfExpression(*expression);
    active.expressions.push_back(row);
    // The row keeps a copy: the variable's own expression may change
    // after the save.
    OdDgExpressionVariablePtr copy = OdDgExpressionVariable::createObject();
    copy->setData(expression->getData());
    rows.append(copy);
  };
  forEachChild(createLocalVariablesIterator(), [&](OdDgElement& e) {
    const OdSmartPtr<OdDgVariable> v = asKind<OdDgVariable>(e);
    if (v->hasExpression())
      addRow(v->getName(), v->getExpression());
  });
  forEachChild(createItemTypeBasedVariablesIterator(), [&](OdDgElement& e) {
    const OdSmartPtr<OdDgItemTypeBasedVariable> v = asKind<OdDgItemTypeBasedVariable>(e);
    if (v->hasExpression())
      addRow(v->getName(), v->getExpression());
  });
  // The keys keep the order in which the local variables were visited, and the loader adds the
  // variables back in that order.
  OdDgSchemaInstanceIdList keys;
  keys.setIds(active.valueKeys);
  active.values->addProperty(OdDgSchemaValue(valuesContainerItem(), keys));
  // The strings are added even when empty; the null mask below is what marks an empty one as
  // absent. It therefore has to be computed after the strings are complete.
  active.values->addProperty(OdDgSchemaValue(kPresentationItem, presentation));
  active.values->addProperty(OdDgSchemaValue(kCellPresentationItem, cellPresentation));
  active.values->addProperty(OdDgSchemaValue(domainMetadataItem(), metadata));
  active.values->addProperty(OdDgSchemaValue(expressionTableItem(), rows));
  active.domainMetadata = metadata;
  active.values->setNullFlags(activeParametersNullMask(prototype.get(), layout.activeSchemaId,
                                                       !presentation.isEmpty(), !cellPresentation.isEmpty(),
                                                       !metadata.isEmpty()));
  storage.blocks.push_back(active);

  // The variation sets, from key 2 on.
  OdUInt32 setKey = 1;
  // Each set becomes a block of its own with its own descriptions of the local variables, as the
  // loader takes a set's values from the descriptions its keys name.
  forEachChild(createVariationSetsIterator(), [&](OdDgElement& e) {
    const OdSmartPtr<OdDgVariableValuesSet> set = asKind<OdDgVariableValuesSet>(e);
    ValueBlock block;
    // Incremented before use, so the first set gets key 2.
    block.key = ++setKey;
    block.prototypeId = layout.prototypeIndex;
    block.schemaId = layout.setSchemaId;
    block.kind = ValueBlock::kParameterSet;
    block.values = newBlock(layout.prototypeIndex, layout.setSchemaId, blockData);
    block.sortOrder = set->getSortOrder();
    if (bound)
      leadingItemsFromInstance(context, prototype.get(), layout.setSchemaId, set->getItemTypeInstance(),
                               *block.values, block.sortOrder);
    takeStructureDescriptions(*scratch, storage);
    block.setName = set->getName();
    block.setDescription = set->getDescription();
    for (unsigned i = 0; i < set->getVariableCount(); ++i)
    {
      const OdDgElementId id = set->getVariableIdAt(i);
      const OdDgElementPtr child = id.isNull() ? OdDgElementPtr() : id.openObject();
      const OdSmartPtr<OdDgVariable> v = OdDgVariable::cast(child.get());
      // Bound variables' values travel in the leading items.
      if (v.isNull())
        continue;
      // The value is the one this set holds, not the variable's current one, and it goes under a
      // fresh key. Three local variables held by two sets thus give nine descriptions, counting
      // the three of the current parameters.
      storage.descriptions.push_back(makeCellParamItem(*v, set->getValueById(id), m_units, layout.componentIndex,
                                                       context.nextKey));
      block.valueKeys.push_back(context.nextKey++);
    }
    // The marks follow the variables' own expressions, so every set of the list gets the same
    // string.
    OdString setPresentation;
    forEachChild(createItemTypeBasedVariablesIterator(), [&](OdDgElement& c) {
      const OdSmartPtr<OdDgItemTypeBasedVariable> v = asKind<OdDgItemTypeBasedVariable>(c);
      if (v->hasExpression())
        setPresentation += OdString(L"1:") + v->getName() + L":";
    });
    // The sort order is already there if the schema has it among the leading items of a bound
    // list; this adds it only when it is missing.
    if (!block.values->hasProperty(setSortOrderItem()))
      block.values->addProperty(OdDgSchemaValue(setSortOrderItem(), block.sortOrder));
    OdDgSchemaInstanceIdList setKeys;
    setKeys.setIds(block.valueKeys);
    block.values->addProperty(OdDgSchemaValue(valuesContainerItem(), setKeys));
    block.values->addProperty(OdDgSchemaValue(kPresentationItem, setPresentation));
    block.values->addProperty(OdDgSchemaValue(setNameItem(), block.setName));
    block.values->addProperty(OdDgSchemaValue(setDescriptionItem(), block.setDescription));
    block.values->setNullFlags(parameterSetNullMask(prototype.get(), layout.setSchemaId, !setPresentation.isEmpty(),
                                                    !block.setDescription.isEmpty()));
    storage.blocks.push_back(block);
  });

  // Everything is complete by now, so no error while building the blocks can come between two
  // writes to the list.
  writeStorage(*this, storage);
  return eOk;
}

// Saves with undo recording suspended on this element. The destructor restores it, so recording
// also resumes when the save throws.
OdResult OdDgVariablesList::updateStoredData()
{
  struct Suspended
  {
    explicit Suspended(OdDgElement& e) : element(e) { element.suspendUndoRecording(); }
    ~Suspended() { element.restoreUndoRecording(); }
    OdDgElement& element;
  } suspended(*this);
  return saveStoredParameters();
}

// Catches the errors of the save and turns them into a warning, so one list that cannot be written
// does not stop its caller. A list without a database is passed over silently.
void OdDgVariablesList::prepareForSave()
{
  OdString why;
  try
  {
    const OdResult r = updateStoredData();
    if (r == eOk || r == eNoDatabase)
      return;
    why = OdError(r).description();
  }
  catch (const OdError& e)
  {
    why = e.description();
  }
  // Reached both for a result other than the two accepted above and for a caught error. Without a
  // database there is nowhere to report, and the reason is dropped.
  if (OdDgDatabase* db = parameterDatabase())
    db->warning(OdString("The variables of a model keep their stored form: ") + why);
}
