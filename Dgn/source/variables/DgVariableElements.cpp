// The variable records, and the variable elements that keep their list
// consistent around the records' plain operations.
#include "variables/DgVariableElements.h"
#include "variables/DgVariationSets.h"

#include "xml/DgECNames.h"
#include "OdError.h"

#define DG_CLASS_FAMILY_variables ~, 1
#include "registry/DgClassDefinition.h"
#undef DG_CLASS_FAMILY_variables

// ---------------------------------------------------------------------------
// Records

void odDgRetypeVariableValue(OdDgVariableValueVariant& value, OdInt32 type)
{
  if (type == value.getType())
    return;
  switch (type)
  {
  case OdDgVariableType::kInteger:
    value.setIntegerValue(value.getIntegerValue());
    break;
  case OdDgVariableType::kBoolean:
    value.setBooleanValue(value.getBooleanValue());
    break;
  case OdDgVariableType::kDistance:
  case OdDgVariableType::kAngle:
  case OdDgVariableType::kScalar:
  case OdDgVariableType::kArea:
    value.setRealValue(type, value.getRealValue());
    break;
  default:
    value.resetType();
    break;
  }
}

namespace
{
// An expression of its own, made from the stored form of `source`, so that
// a copy and its source never change each other's tree.
OdDgExpressionVariablePtr copyExpression(const OdDgExpressionVariable& source)
{
  OdRxClass* cls = OdDgExpressionVariable::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdDgExpressionVariablePtr copy = OdDgExpressionVariable::cast(cls->create().get());
  if (copy.isNull())
    throw OdError(eNotApplicable);
  copy->setData(source.getData());
  return copy;
}
} // namespace

void OdDgLocalVariableImpl::setType(OdInt32 type)
{
  if (type == m_type)
    return;
  if (type != m_value.getType())
  {
    odDgRetypeVariableValue(m_value, type);
    // An expression computes a value of the old type.
    m_expression.release();
  }
  m_type = type;
}

bool OdDgLocalVariableImpl::setValue(const OdDgVariableValueVariant& value)
{
  if (value.getType() != m_type)
    return false;
  m_value = value;
  return true;
}

void OdDgLocalVariableImpl::copyFrom(const OdDgLocalVariableImpl& source)
{
  if (&source == this)
    return;
  m_name = source.m_name;
  m_displayLabel = source.m_displayLabel;
  m_typeName = source.m_typeName;
  m_unitsName = source.m_unitsName;
  m_type = source.m_type;
  m_definitionScope = source.m_definitionScope;
  m_readOnly = source.m_readOnly;
  m_visible = source.m_visible;
  m_valueText = source.m_valueText;
  m_value = source.m_value;
  if (!source.m_expression.isNull())
    m_expression = copyExpression(*source.m_expression);
}

void OdDgItemTypeBasedVariableImpl::setType(OdInt32 type)
{
  if (type == m_type)
    return;
  odDgRetypeVariableValue(m_value, type);
  m_type = type;
}

bool OdDgItemTypeBasedVariableImpl::setValue(const OdDgVariableValueVariant& value)
{
  if (value.getType() != m_type)
    return false;
  m_value = value;
  return true;
}

void OdDgItemTypeBasedVariableImpl::copyFrom(const OdDgItemTypeBasedVariableImpl& source)
{
  if (&source == this)
    return;
  m_name = source.m_name;
  m_unitsCode = source.m_unitsCode;
  m_type = source.m_type;
  m_definitionScope = source.m_definitionScope;
  m_visible = source.m_visible;
  m_value = source.m_value;
  if (!source.m_expression.isNull())
    m_expression = copyExpression(*source.m_expression);
}

OdString getVariableNameById(const OdDgElementId& id)
{
  if (id.isNull())
    return OdString();
  OdDgElementPtr e = id.openObject(true);
  if (const OdDgVariable* v = dynamic_cast<const OdDgVariable*>(e.get()))
    return v->getName();
  if (const OdDgItemTypeBasedVariable* v = dynamic_cast<const OdDgItemTypeBasedVariable*>(e.get()))
    return v->getName();
  return OdString();
}

// ---------------------------------------------------------------------------
// The list around a variable

namespace
{
// Names and values of the variables of one list, for the expressions that
// refer to them.
class ListLookup : public OdDgExpressionVariableLookup
{
public:
  explicit ListLookup(const OdDgVariablesList& list) : m_list(list) {}

  OdDgElementId variableByName(const OdString& name) const override
  {
    for (const OdDgElementId& id : m_list.localVariableIds())
      if (nameOfVariable(id) == name && !id.isErased())
        return id;
    for (const OdDgElementId& id : m_list.itemTypeBasedVariableIds())
      if (nameOfVariable(id) == name && !id.isErased())
        return id;
    return OdDgElementId();
  }
  OdString nameOfVariable(const OdDgElementId& id) const override { return getVariableNameById(id); }
  bool itemTypeBasedValue(const OdDgElementId& id, OdDgVariableValueVariant& value) const override
  {
    OdDgElementPtr e = id.openObject();
    const OdDgItemTypeBasedVariable* v = dynamic_cast<const OdDgItemTypeBasedVariable*>(e.get());
    if (!v)
      return false;
    value = v->getValue();
    return true;
  }

private:
  const OdDgVariablesList& m_list;
};

// Every expression of the list's variables, erased variables passed over;
// the expressions are shared, so a change reaches the variable holding it.
template <class Visit>
void forEachExpression(const OdDgVariablesList& list, Visit visit)
{
  for (const OdDgElementId& id : list.localVariableIds())
  {
    OdDgElementPtr e = id.openObject();
    if (const OdDgVariable* v = dynamic_cast<const OdDgVariable*>(e.get()))
      if (v->hasExpression())
        visit(*v->getExpression());
  }
  for (const OdDgElementId& id : list.itemTypeBasedVariableIds())
  {
    OdDgElementPtr e = id.openObject();
    if (const OdDgItemTypeBasedVariable* v = dynamic_cast<const OdDgItemTypeBasedVariable*>(e.get()))
      if (v->hasExpression())
        visit(*v->getExpression());
  }
}

// Whether another variable of the list already has the (encoded) name.
bool nameTaken(const OdDgVariablesList& list, const OdString& name, const OdDgElementId& self)
{
  for (const OdDgElementId& id : list.localVariableIds())
  {
    if (id == self)
      continue;
    OdDgElementPtr e = id.openObject();
    if (const OdDgVariable* v = dynamic_cast<const OdDgVariable*>(e.get()))
      if (v->getName() == name)
        return true;
  }
  for (const OdDgElementId& id : list.itemTypeBasedVariableIds())
  {
    OdDgElementPtr e = id.openObject();
    if (const OdDgItemTypeBasedVariable* v = dynamic_cast<const OdDgItemTypeBasedVariable*>(e.get()))
      if (v->getName() == name)
        return true;
  }
  return false;
}

// The expression check before a variable takes a new expression: a null
// one always passes; outside a list any other is refused, and inside one
// the list's own check (names resolved against it, result type adapted)
// is not there yet, so nothing that could name a missing variable or make
// a cycle is taken.
bool expressionAccepted(const OdDgExpressionVariablePtr& expression) { return expression.isNull(); }
} // namespace

OdDgVariablesListPtr OdDgVariableElementBase::owningList(const OdDgElement& element, bool openErased)
{
  const OdDgElementId id = element.elementId();
  if (id.isNull())
    return OdDgVariablesListPtr();
  const OdDgElementId owner = element.ownerId();
  if (owner.isNull())
    return OdDgVariablesListPtr();
  OdDgElementPtr e = owner.openObject(openErased);
  return OdDgVariablesListPtr(dynamic_cast<OdDgVariablesList*>(e.get()));
}

void OdDgVariableElementBase::takeHeldList(const OdDgElement& element)
{
  if (!m_heldList.isNull() || element.elementId().isNull() || element.ownerId().isNull())
    return;
  OdDgElementPtr owner = element.ownerId().openObject();
  if (owner.isNull())
    return;
  OdDgVariablesList* list = dynamic_cast<OdDgVariablesList*>(owner.get());
  if (!list)
    throw OdError_NotThatKindOfClass(owner->isA(), OdDgVariablesList::desc());
  m_heldList = list;
}

void OdDgVariableElementBase::markList()
{
  if (m_heldList.isNull())
    return;
  m_heldList->assertWriteEnabled();
  m_heldList->setModifiedFlag(true);
}

// ---------------------------------------------------------------------------
// Local variables

OdDgVariable::OdDgVariable() { initNewRecord(107, 9, false); }

OdDgVariable::~OdDgVariable() = default;

bool OdDgVariable::setName(const OdString& name)
{
  const OdString encoded = odDgEncodeECName(name);
  const OdDgVariablesListPtr list = owningList(*this);
  if (!list.isNull() && nameTaken(*list, encoded, elementId()))
    return false;
  markList();
  const OdString old = m_record.getName();
  m_record.setName(encoded);
  // Variation sets keep a name cache of their own; they follow once they
  // exist.
  if (old != encoded && !list.isNull())
    list->renameLocalVariable(old, encoded, elementId());
  return true;
}

void OdDgVariable::setDisplayLabel(const OdString& label)
{
  markList();
  m_record.setDisplayLabel(label);
}

void OdDgVariable::setUnitsName(const OdString& name)
{
  markList();
  m_record.setUnitsName(name);
}

void OdDgVariable::replaceReferencesByValue() const
{
  const OdDgVariablesListPtr list = owningList(*this);
  if (list.isNull())
    return;
  const ListLookup lookup(*list);
  const OdDgElementId self = elementId();
  const OdDgVariableValueVariant value = m_record.getValue();
  forEachExpression(*list, [&](OdDgExpressionVariable& expression) {
    expression.replaceVariableByValue(lookup, self, value);
  });
}

void OdDgVariable::setType(OdInt32 type)
{
  if (type == m_record.getType())
    return;
  markList();
  replaceReferencesByValue();
  m_record.setType(type);
}

void OdDgVariable::setDefinitionScope(OdInt32 scope)
{
  markList();
  m_record.setDefinitionScope(scope);
}

void OdDgVariable::setReadOnly(bool readOnly)
{
  markList();
  m_record.setReadOnly(readOnly);
}

void OdDgVariable::setVisible(bool visible)
{
  markList();
  m_record.setVisible(visible);
}

bool OdDgVariable::setExpression(OdDgExpressionVariablePtr& expression)
{
  if (!expressionAccepted(expression))
    return false;
  markList();
  m_record.setExpression(expression.get());
  return true;
}

bool OdDgVariable::setValue(const OdDgVariableValueVariant& value)
{
  if (m_record.hasExpression())
    return false;
  markList();
  return m_record.setValue(value);
}

OdSmartPtr<OdDgVariable> OdDgVariable::clone() const
{
  OdRxClass* cls = desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdDgVariablePtr copy = OdDgVariable::cast(cls->create().get());
  if (copy.isNull())
    throw OdError_NotThatKindOfClass(cls, desc());
  copy->m_record.copyFrom(m_record);
  return copy;
}

void OdDgVariable::copyFrom(const OdRxObject* source)
{
  OdDgElement::copyFrom(source);
  // The element's copy has checked the class.
  const OdDgVariable* from = static_cast<const OdDgVariable*>(static_cast<const OdDgElement*>(source));
  m_record.copyFrom(from->m_record);
}

OdResult OdDgVariable::subOpen(OdDgOpenMode mode)
{
  if (mode == kDgForWrite)
    takeHeldList(*this);
  return OdDgElement::subOpen(mode);
}

OdResult OdDgVariable::subClose()
{
  dropHeldList();
  return OdDgElement::subClose();
}

OdResult OdDgVariable::subErase(bool erasing)
{
  // The variables computed from this one keep the value it had.
  if (erasing)
    replaceReferencesByValue();
  return OdDgElement::subErase(erasing);
}

// ---------------------------------------------------------------------------
// Item-type-based variables

OdDgItemTypeBasedVariable::OdDgItemTypeBasedVariable() { initNewRecord(107, 10, false); }

OdDgItemTypeBasedVariable::~OdDgItemTypeBasedVariable() = default;

void OdDgItemTypeBasedVariable::setDefinitionScope(OdInt32 scope)
{
  markList();
  m_record.setDefinitionScope(scope);
}

void OdDgItemTypeBasedVariable::setVisible(bool visible)
{
  markList();
  m_record.setVisible(visible);
}

bool OdDgItemTypeBasedVariable::setExpression(OdDgExpressionVariablePtr& expression)
{
  if (!expressionAccepted(expression))
    return false;
  markList();
  m_record.setExpression(expression.get());
  return true;
}

bool OdDgItemTypeBasedVariable::setValue(const OdDgVariableValueVariant& value)
{
  if (m_record.hasExpression())
    return false;
  markList();
  return m_record.setValue(value);
}

OdSmartPtr<OdDgItemTypeBasedVariable> OdDgItemTypeBasedVariable::clone() const
{
  OdRxClass* cls = desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdDgItemTypeBasedVariablePtr copy = OdDgItemTypeBasedVariable::cast(cls->create().get());
  if (copy.isNull())
    throw OdError_NotThatKindOfClass(cls, desc());
  copy->m_record.copyFrom(m_record);
  return copy;
}

void OdDgItemTypeBasedVariable::copyFrom(const OdRxObject* source)
{
  OdDgElement::copyFrom(source);
  // The element's copy has checked the class.
  const OdDgItemTypeBasedVariable* from = static_cast<const OdDgItemTypeBasedVariable*>(static_cast<const OdDgElement*>(source));
  m_record.copyFrom(from->m_record);
}

OdResult OdDgItemTypeBasedVariable::subOpen(OdDgOpenMode mode)
{
  if (mode == kDgForWrite)
    takeHeldList(*this);
  return OdDgElement::subOpen(mode);
}

OdResult OdDgItemTypeBasedVariable::subClose()
{
  dropHeldList();
  return OdDgElement::subClose();
}

// ---------------------------------------------------------------------------
// Adding to a list

namespace
{
template <class Variable>
OdDgElementId addVariable(OdDgVariablesList& list, Variable* variable, const std::vector<OdDgElementId>& ids,
                          bool itemTypeBased)
{
  if (!variable)
    throw OdError(eNullPtr);
  const OdString name = variable->getName();
  if (name.isEmpty())
    throw OdError(eEmptyRecordName);
  for (const OdDgElementId& id : ids)
  {
    const OdDgElementPtr e = id.openObject();
    if (e.isNull())
      continue;
    const Variable* existing = dynamic_cast<const Variable*>(e.get());
    if (!existing)
      throw OdError_NotThatKindOfClass(e->isA(), Variable::desc());
    if (existing->getName() == name)
      throw OdError(eDuplicateRecordName);
  }
  return list.adoptVariable(variable, name, itemTypeBased);
}
} // namespace

OdDgElementId odDgAddLocalVariable(OdDgVariablesList& list, OdDgVariable* variable)
{
  return addVariable(list, variable, list.localVariableIds(), false);
}

OdDgElementId odDgAddItemTypeBasedVariable(OdDgVariablesList& list, OdDgItemTypeBasedVariable* variable)
{
  return addVariable(list, variable, list.itemTypeBasedVariableIds(), true);
}

// ---------------------------------------------------------------------------
// Finding by name

namespace
{
// The name of `e` when it is a variable of the kind looked for; false for an
// item-type-based id that opens as another element. A local variable id of
// another class is a broken list.
bool kindName(const OdDgElement& e, bool itemTypeBased, OdString& name)
{
  if (itemTypeBased)
  {
    const OdDgItemTypeBasedVariable* v = dynamic_cast<const OdDgItemTypeBasedVariable*>(&e);
    if (!v)
      return false;
    name = v->getName();
    return true;
  }
  const OdDgVariable* v = dynamic_cast<const OdDgVariable*>(&e);
  if (!v)
    throw OdError_NotThatKindOfClass(e.isA(), OdDgVariable::desc());
  name = v->getName();
  return true;
}

OdDgElementId findByName(OdDgVariablesList& list, const OdString& name, bool skipErased, bool itemTypeBased)
{
  if (name.isEmpty())
    return OdDgElementId();
  const OdDgVariablesList::NameMap& names =
    itemTypeBased ? list.itemTypeBasedVariableNames() : list.localVariableNames();
  const auto cached = names.find(name);
  if (cached != names.end())
  {
    const OdDgElementId id = cached->second;
    const OdDgElementPtr e = id.openObject(!skipErased);
    OdString found;
    if (!e.isNull() && kindName(*e, itemTypeBased, found) && found == name)
      return id;
    list.forgetVariableName(itemTypeBased, name);
  }
  for (const OdDgElementId& id : itemTypeBased ? list.itemTypeBasedVariableIds() : list.localVariableIds())
  {
    const OdDgElementPtr e = id.openObject(!skipErased);
    OdString found;
    if (!e.isNull() && kindName(*e, itemTypeBased, found) && found == name)
    {
      list.cacheVariableName(itemTypeBased, name, id);
      return id;
    }
  }
  return OdDgElementId();
}
} // namespace

OdDgElementId odDgGetLocalVariable(OdDgVariablesList& list, const OdString& name, bool skipErased)
{
  return findByName(list, name, skipErased, false);
}

OdDgElementId odDgGetItemTypeBasedVariable(OdDgVariablesList& list, const OdString& name, bool skipErased)
{
  return findByName(list, name, skipErased, true);
}

OdDgElementId odDgGetVariable(OdDgVariablesList& list, const OdString& name, bool skipErased)
{
  const OdDgElementId local = odDgGetLocalVariable(list, name, skipErased);
  return local.isNull() ? odDgGetItemTypeBasedVariable(list, name, skipErased) : local;
}
