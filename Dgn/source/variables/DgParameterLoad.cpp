// The variables list rebuilt from what its element stores: the local
// variables of the schema descriptions, the current parameters' value block
// (which also names the bound item type) and one value block per variation
// set. Runs once per list record, when the list first joins its model.
#include "variables/DgVariablesList.h"

#include <charconv>
#include <cmath>
#include <map>
#include <string>

#include "database/DgDatabase.h"
#include "extensions/DgNamedControls.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "tables/DgTables.h"
#include "texttables/DgTablePrototype.h"
#include "variables/DgParameterStorage.h"
#include "variables/DgParameterValues.h"
#include "variables/DgVariableElements.h"
#include "variables/DgVariableUnits.h"
#include "variables/DgVariationSets.h"
#include "OdAnsiString.h"
#include "OdError.h"

using namespace OdDgParameterStorage;

namespace
{
OdString describe(const OdError& e)
{
  const OdString text = e.description();
  return text.isEmpty() ? OdString(L"error ") + OdString(std::to_string(int(e.code())).c_str()) : text;
}

// What one load keeps until its end.
struct LoadState
{
  std::map<OdUInt32, OdDgVariablePtr> variables;
  std::map<OdUInt32, OdBinaryData> structures;
  struct SetBlock
  {
    ValueBlock block;
    OdDgECClassInstancePtr instance;
  };
  std::vector<SetBlock> setBlocks;
};

OdDgVariablePtr newLocalVariable()
{
  OdRxClass* cls = OdDgVariable::desc();
  OdDgVariablePtr v = cls ? OdDgVariable::cast(cls->create().get()) : OdDgVariablePtr();
  if (v.isNull())
    throw OdError(OdResult(255));
  return v;
}

// The library of a bound prototype's name, looked up among the database's
// item type libraries: by the table's name index, else by the libraries'
// own names. Null for none.
OdDgElementId libraryByName(OdDgDatabase* db, const OdString& name)
{
  if (!db || name.isEmpty())
    return OdDgElementId();
  const OdDgTagDefinitionSetTablePtr table = db->getTagDefinitionSetTable();
  if (table.isNull())
    return OdDgElementId();
  for (const OdString& key : {name, OdString(kOdDgItemTypeSchemaPrefix) + name})
  {
    const OdDgElementId id = table->getAt(key);
    if (!id.isNull())
      return id;
  }
  return odDgFindItemTypeLibraryByName(db, name);
}
} // namespace

bool OdDgVariablesList::parseBooleanText(const OdString& text)
{
  return OdDgParameterStorage::storedValueOfText(text, OdDgVariableType::kBoolean).getBooleanValue();
}

// ---------------------------------------------------------------------------
// Joining the model

void OdDgVariablesList::setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId)
{
  OdDgElement::setLevelFromModel(attach, children, modelId);
  // A file's read finishes elements on worker threads; the load reads
  // other elements, so it waits for afterLoad on the reading thread.
  OdDgDatabase* db = database();
  if (db && db->isLoading())
    return;
  attachToModel();
}

void OdDgVariablesList::afterLoad() { attachToModel(); }

void OdDgVariablesList::attachToModel()
{
  OdDgDatabase* db = database();
  // What a file's read rebuilds was on the file already: neither the
  // element nor the undo stream counts it as a change.
  const bool reading = db && db->isLoading();
  const bool wasSuspended = db && db->isUndoRecordingSuspended();
  if (reading)
    db->setUndoRecordingSuspended(true);
  struct Restore
  {
    OdDgDatabase* db;
    bool reading, suspended;
    ~Restore()
    {
      if (reading)
        db->setUndoRecordingSuspended(suspended);
    }
  } restore{db, reading, wasSuspended};

  const OdDgElementId owner = storedOwnerId();
  if (!owner.isNull())
  {
    const OdDgElementPtr e = owner.openObject();
    if (const OdDgModel* model = dynamic_cast<const OdDgModel*>(e.get()))
      if (setUnitsInfo(model->getMasterUnit()) != eOk && db)
        db->warning(OdString("The variables of model \"") + model->getName() +
                    OdString("\" keep their units: the model's master unit has no denominator"));
  }
  if (m_parametersLoaded)
    return;
  m_parametersLoaded = true;
  // A list that has content of its own already (made in memory, or a copy
  // of a loaded one) keeps it: its stored entries, if any, are older, and
  // loading them beside it would double every variable.
  if (!m_localVariables.empty() || !m_itemTypeBasedVariables.empty() || !m_variationSets.empty() ||
      !m_itemTypeLibraryId.isNull() || !m_itemTypeName.isEmpty())
    return;
  try
  {
    loadStoredParameters();
  }
  catch (const OdError& e)
  {
    if (db)
      db->warning(OdString(L"The stored parameters of a variables list could not be read: ") + describe(e));
  }
  m_contentModified = false;
}

// ---------------------------------------------------------------------------
// The load

namespace
{
// Fills a new local variable from a cell parameter description.
OdDgVariablePtr variableOfDescription(const Description& d, const UnitDefinition& units)
{
  OdDgVariablePtr v = newLocalVariable();
  OdDgLocalVariableImpl& record = v->record();
  record.setName(d.name);
  record.setDisplayLabel(d.label);
  const OdInt32 type = OdDgVariableUnits::variableTypeFromName(d.typeName);
  record.setType(type);
  record.setUnitsName(d.unitsName);
  record.setReadOnly(d.readOnly);
  record.setVisible(!d.hidden);
  record.setDefinitionScope(d.definitionScope ? 1 : 0);
  if (type == OdDgVariableType::kNone)
  {
    // A type this system does not know: both texts are kept as stored.
    record.setTypeName(d.typeName);
    record.setValueText(d.valueText);
    return v;
  }
  const OdDgVariableValueVariant value = storedValueOfText(d.valueText, type);
  record.setValue(OdDgVariableUnits::convertStoredValueToModelUnits(value, units));
  return v;
}
} // namespace

void OdDgVariablesList::loadStoredParameters()
{
  OdDgDatabase* db = database();
  auto warn = [&](const OdString& what) {
    if (db)
      db->warning(what);
  };
  LoadState state;

  // The descriptions: local variables and stored structures, by key; a
  // later entry of a key replaces an earlier one.
  for (const OdSmartPtr<OdDgXAttribute>& x : getXAttributeObjects(kDescriptionHandlerId))
  {
    auto* xattr = dynamic_cast<OdDgSchemaDescriptionXAttribute*>(x.get());
    if (!xattr)
      continue;
    try
    {
      const Description d = readDescription(OdDgSchemaDescriptionXAttributePtr(xattr));
      if (!d.readable)
      {
        // Kept as stored on the element; the list goes without it.
        warn(OdString(L"A stored variable description could not be read (key ") +
             OdString(std::to_string(d.key).c_str()) + L")");
        continue;
      }
      if (d.isStructure)
      {
        state.structures[d.key] = d.structureBytes;
        continue;
      }
      if (d.name.isEmpty())
      {
        warn(OdString(L"A stored variable without a name is skipped (key ") +
             OdString(std::to_string(d.key).c_str()) + L")");
        continue;
      }
      state.variables[d.key] = variableOfDescription(d, m_units);
    }
    catch (const OdError& e)
    {
      warn(OdString(L"A stored variable description could not be read: ") + describe(e));
    }
  }

  // The value blocks: the current parameters apply at once, the sets wait
  // until every variable is in the list.
  for (const OdSmartPtr<OdDgXAttribute>& x : getXAttributeObjects(kValueBlockHandlerId))
  {
    auto* xattr = dynamic_cast<OdDgElementSchemaXAttribute*>(x.get());
    if (!xattr)
    {
      warn(OdString(L"A value block of the variables list is of the class ") +
           (x.isNull() ? OdString(L"(none)") : x->isA()->name()) + L" and is skipped");
      continue;
    }
    try
    {
      ValueBlock block = readValueBlock(OdDgElementSchemaXAttributePtr(xattr), db);
      if (!block.readable)
      {
        warn(OdString(L"A value block of the variables list could not be read and is skipped"));
        continue;
      }
      if (block.values.isNull())
        continue;
      const OdDgElementId prototypeId = odDgPrototypeTableGetAtIndex(db, block.prototypeId);
      const OdDgElementPtr pe = prototypeId.isNull() ? OdDgElementPtr() : prototypeId.openObject();
      if (pe.isNull())
        continue;
      const OdDgPrototypeElement* prototype = dynamic_cast<const OdDgPrototypeElement*>(pe.get());
      if (!prototype)
      {
        warn(OdString(L"The prototype of a value block is of the class ") + pe->isA()->name() +
             L" and the block is skipped");
        continue;
      }
      const OdString prototypeName = prototype->getName();
      OdDgElementId libraryId;
      if (prototypeName != componentPrototypeName())
      {
        const int at = prototypeName.find(itemTypePrototypePrefix());
        if (at < 0)
          continue;
        const OdString libraryName = prototypeName.mid(at + itemTypePrototypePrefix().getLength());
        libraryId = libraryByName(db, libraryName);
      }
      OdDgPrototypeSchema layout;
      if (!prototype->getSchema(block.schemaId, layout))
        continue;
      OdString itemTypeName;
      const ValueBlock::Kind kind = blockKindOfSchema(layout.getName(), &itemTypeName);
      if (kind == ValueBlock::kOther)
        continue;
      OdSmartPtr<OdDgItemTypeLibrary> library;
      if (!libraryId.isNull() && !itemTypeName.isEmpty())
      {
        const OdDgElementPtr le = libraryId.openObject();
        library = dynamic_cast<OdDgItemTypeLibrary*>(le.get());
        if (!le.isNull() && library.isNull())
        {
          // Bound to it, every later step would fail on it: no binding.
          warn(OdString(L"The item type library of a value block is of the class ") + le->isA()->name());
          libraryId = OdDgElementId();
        }
        if (!library.isNull() && library->getItemType(itemTypeName).isNull())
          library.release();
      }
      if (kind == ValueBlock::kActive)
      {
        m_itemTypeLibraryId = libraryId;
        m_itemTypeName = itemTypeName;
      }
      OdDgECClassInstancePtr instance;
      if (!library.isNull())
        instance = instanceFromBlock(db, *library, itemTypeName, *block.values, state.structures);
      if (kind == ValueBlock::kParameterSet)
      {
        state.setBlocks.push_back({block, instance});
        continue;
      }
      m_itemTypeInstance = instance;
      // The container names the block's variables by key, in order.
      for (OdUInt32 key : block.valueKeys)
      {
        const auto it = state.variables.find(key);
        if (it == state.variables.end() || it->second->elementId().stub())
          continue;
        try
        {
          addLocalVariable(it->second.get());
        }
        catch (const OdError& e)
        {
          warn(OdString(L"The stored variable ") + it->second->getName() + L" is skipped: " + describe(e));
        }
      }
      createItemTypeBasedVariables();
      if (!block.domainMetadata.isEmpty())
        applyDomainParameterMetadata(block.domainMetadata);
      std::vector<OdDgExpressionVariablePtr> rows;
      for (const ExpressionRow& row : block.expressions)
      {
        try
        {
          rows.push_back(expressionOfRow(row));
        }
        catch (const OdError& e)
        {
          warn(OdString(L"The stored expression of ") + row.name + L" is skipped: " + describe(e));
        }
      }
      applyExpressionTable(rows);
      pushInstanceValues();
    }
    catch (const OdError& e)
    {
      warn(OdString(L"A value block of the variables list could not be read: ") + describe(e));
    }
  }

  // The variation sets, in the order stored.
  for (const LoadState::SetBlock& entry : state.setBlocks)
  {
    const ValueBlock& block = entry.block;
    if (block.setName.isEmpty())
      continue;
    try
    {
      addVariationSet(block.setName);
      const OdDgElementId setId = getVariationSet(block.setName);
      if (setId.isNull())
        continue;
      const OdDgElementPtr se = setId.openObject();
      OdDgVariableValuesSet* set = dynamic_cast<OdDgVariableValuesSet*>(se.get());
      if (!set)
        throw OdError_NotThatKindOfClass(se.isNull() ? nullptr : se->isA(), OdDgVariableValuesSet::desc());
      OdDgVariationSetImpl& record = set->record();
      record.setDescription(block.setDescription);
      for (OdUInt32 key : block.valueKeys)
      {
        const auto it = state.variables.find(key);
        if (it != state.variables.end())
          record.setValueByName(it->second->getName(), it->second->getValue(), false, m_units);
      }
      record.setSortOrder(block.sortOrder);
      if (!m_itemTypeLibraryId.isNull())
      {
        if (entry.instance)
          record.setItemTypeInstance(entry.instance, m_units);
        else
          record.releaseItemTypeInstance();
      }
    }
    catch (const OdError& e)
    {
      warn(OdString(L"The variation set ") + block.setName + L" is skipped: " + describe(e));
    }
  }
}

void OdDgVariablesList::applyDomainParameterMetadata(const OdString& text)
{
  OdString rest = text;
  while (!rest.isEmpty() && rest.find(L':') >= 0)
  {
    const OdChar flag = rest[0];
    rest = rest.getLength() > 2 ? rest.mid(2) : OdString();
    const int colon = rest.find(L':');
    // An entry without its closing colon names nothing.
    if (colon < 0)
      break;
    const OdString name = rest.left(colon);
    rest = colon + 1 < rest.getLength() ? rest.mid(colon + 1) : OdString();
    const OdDgElementId id = getItemTypeBasedVariable(name);
    const OdDgElementPtr e = id.isNull() ? OdDgElementPtr() : id.openObject();
    OdDgItemTypeBasedVariable* v = dynamic_cast<OdDgItemTypeBasedVariable*>(e.get());
    if (!v)
      continue;
    if (flag == L'1' || flag == L'3')
      v->record().setDefinitionScope(1);
    if (flag == L'2' || flag == L'3')
      v->record().setVisible(false);
  }
}

void OdDgVariablesList::applyExpressionTable(const std::vector<OdDgExpressionVariablePtr>& rows)
{
  for (const OdDgExpressionVariablePtr& row : rows)
  {
    if (row.isNull())
      continue;
    const OdString name = row->getName();
    const OdDgExpressionVariablePtr bound = resolveVariableNames(*row);
    const OdDgElementId localId = getLocalVariable(name);
    if (!localId.isNull())
    {
      const OdDgElementPtr e = localId.openObject();
      if (OdDgVariable* v = dynamic_cast<OdDgVariable*>(e.get()))
        v->record().setExpression(bound.get());
      continue;
    }
    const OdDgElementId boundId = getItemTypeBasedVariable(name);
    const OdDgElementPtr e = boundId.isNull() ? OdDgElementPtr() : boundId.openObject();
    if (OdDgItemTypeBasedVariable* v = dynamic_cast<OdDgItemTypeBasedVariable*>(e.get()))
      v->record().setExpression(bound.get());
  }
}
