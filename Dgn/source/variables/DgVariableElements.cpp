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

OdDgExpressionVariablePtr odDgCopyExpression(const OdDgExpressionVariable& source)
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

void OdDgLocalVariableImpl::setType(OdInt32 type)
{
  // The value is looked at, not the record's type: a value read with
  // another type is retyped even when the record already names this one.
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
    m_expression = odDgCopyExpression(*source.m_expression);
}

void OdDgItemTypeBasedVariableImpl::setType(OdInt32 type)
{
  if (type != m_value.getType())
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
    m_expression = odDgCopyExpression(*source.m_expression);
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
// the list decides and hands back its rewritten copy (names resolved
// against it, result type adapted) in place of the caller's.
bool expressionAccepted(const OdDgElement& variable, OdInt32 type, OdDgExpressionVariablePtr& expression)
{
  if (expression.isNull())
    return true;
  const OdDgVariablesListPtr list = OdDgVariableElementBase::owningList(variable);
  if (list.isNull())
    return false;
  return list->checkExpression(variable.elementId(), type, expression);
}

// Every live variation set of the list.
template <class Visit>
void forEachVariationSet(const OdDgVariablesList& list, Visit visit)
{
  for (OdDgElementIteratorPtr it = list.createVariationSetsIterator(true, true); !it->done(); it->step(true, true))
  {
    const OdDgElementPtr e = it->item().openObject();
    if (OdDgVariableValuesSet* set = dynamic_cast<OdDgVariableValuesSet*>(e.get()))
      visit(*set);
  }
}

// The variables computed from `variable` follow its value; a bound
// variable's value goes into the list's item type instance first.
void updateDependents(const OdDgElement& variable)
{
  const OdDgVariablesListPtr list = OdDgVariableElementBase::owningList(variable);
  if (list.isNull())
    return;
  if (const OdDgItemTypeBasedVariable* bound = dynamic_cast<const OdDgItemTypeBasedVariable*>(&variable))
    OdDgVariablesList::writeValueToItemTypeInstance(*bound, bound->getValue(), list->getItemTypeInstance(),
                                                    list->getUnitsInfo());
  list->propagateValueChange(variable.elementId());
}

// A variable that took a new expression takes its value from it, in the
// list and in every variation set, and its dependents follow.
template <class Record>
void afterNewExpression(const OdDgElement& variable, Record& record)
{
  const OdDgVariablesListPtr list = OdDgVariableElementBase::owningList(variable, true);
  if (list.isNull())
    return;
  if (record.hasExpression())
  {
    OdDgVariableValuesMap values;
    list->collectVariableValues(values);
    OdDgVariableValueVariant result;
    if (record.getExpression()->evaluate(values, result))
    {
      record.setValue(result);
      updateDependents(variable);
    }
  }
  const OdDgElementId self = variable.elementId();
  forEachVariationSet(*list, [&](OdDgVariableValuesSet& set) { set.recomputeVariableInSet(self); });
}
} // namespace

OdDgVariablesListPtr OdDgVariableElementBase::owningList(const OdDgElement& element, bool openErased)
{
  const OdDgElementId id = element.elementId();
  if (id.isNull())
    return OdDgVariablesListPtr();
  const OdDgElementId owner = element.storedOwnerId();
  if (owner.isNull())
    return OdDgVariablesListPtr();
  OdDgElementPtr e = owner.openObject(openErased);
  return OdDgVariablesListPtr(dynamic_cast<OdDgVariablesList*>(e.get()));
}

void OdDgVariableElementBase::takeHeldList(const OdDgElement& element)
{
  if (!m_heldList.isNull() || element.elementId().isNull() || element.storedOwnerId().isNull())
    return;
  OdDgElementPtr owner = element.storedOwnerId().openObject();
  if (owner.isNull())
    return;
  OdDgVariablesList* list = dynamic_cast<OdDgVariablesList*>(owner.get());
  if (!list)
    throw OdError_NotThatKindOfClass(owner->isA(), OdDgVariablesList::desc());
  m_heldList = list;
}

void OdDgVariableElementBase::markList(const OdDgElement& self)
{
  const OdDgVariablesListPtr list = m_heldList.isNull() ? owningList(self) : m_heldList;
  if (list.isNull())
    return;
  list->assertWriteEnabled();
  list->setModifiedFlag(true);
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
  markList(*this);
  const OdString old = m_record.getName();
  m_record.setName(encoded);
  if (old != encoded && !list.isNull())
  {
    list->renameLocalVariable(old, encoded, elementId());
    const OdDgElementId self = elementId();
    forEachVariationSet(*list, [&](OdDgVariableValuesSet& set) { set.record().renameVariable(old, encoded, self); });
  }
  return true;
}

void OdDgVariable::setDisplayLabel(const OdString& label)
{
  markList(*this);
  m_record.setDisplayLabel(label);
}

void OdDgVariable::setUnitsName(const OdString& name)
{
  markList(*this);
  m_record.setUnitsName(name);
}

void OdDgVariable::replaceReferencesByValue() const
{
  const OdDgVariablesListPtr list = owningList(*this);
  if (list.isNull())
    return;
  const OdDgVariablesListLookup lookup(*list);
  const OdDgElementId self = elementId();
  const OdDgVariableValueVariant value = m_record.getValue();
  forEachExpression(*list, [&](OdDgExpressionVariable& expression) {
    expression.replaceVariableByValue(lookup, self, value);
  });
}

void OdDgVariable::setType(OdInt32 type)
{
  // Also for the type it has: the other expressions then hold its value
  // instead of a reference, and the sets are given that value.
  markList(*this);
  replaceReferencesByValue();
  m_record.setType(type);
  // The sets hold the retyped value too; their instances are not written.
  const OdDgVariablesListPtr list = owningList(*this);
  if (list.isNull())
    return;
  const OdString name = m_record.getName();
  const OdDgVariableValueVariant value = m_record.getValue();
  forEachVariationSet(*list, [&](OdDgVariableValuesSet& set) {
    set.record().setValueByName(name, value, false, set.unitsInfo());
  });
}

void OdDgVariable::setDefinitionScope(OdInt32 scope)
{
  markList(*this);
  m_record.setDefinitionScope(scope);
}

void OdDgVariable::setReadOnly(bool readOnly)
{
  markList(*this);
  m_record.setReadOnly(readOnly);
}

void OdDgVariable::setVisible(bool visible)
{
  markList(*this);
  m_record.setVisible(visible);
}

bool OdDgVariable::setExpression(OdDgExpressionVariablePtr& expression)
{
  if (!expressionAccepted(*this, getType(), expression))
    return false;
  markList(*this);
  m_record.setExpression(expression.get());
  afterNewExpression(*this, m_record);
  return true;
}

bool OdDgVariable::setValue(const OdDgVariableValueVariant& value)
{
  if (m_record.hasExpression())
    return false;
  markList(*this);
  const bool stored = m_record.setValue(value);
  // A refused value leaves the old one, from which the dependents are
  // computed all the same.
  updateDependents(*this);
  return stored;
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
  markList(*this);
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
  markList(*this);
  m_record.setDefinitionScope(scope);
}

void OdDgItemTypeBasedVariable::setVisible(bool visible)
{
  markList(*this);
  m_record.setVisible(visible);
}

bool OdDgItemTypeBasedVariable::setExpression(OdDgExpressionVariablePtr& expression)
{
  if (!expressionAccepted(*this, getType(), expression))
    return false;
  markList(*this);
  m_record.setExpression(expression.get());
  afterNewExpression(*this, m_record);
  return true;
}

bool OdDgItemTypeBasedVariable::setValue(const OdDgVariableValueVariant& value)
{
  if (m_record.hasExpression())
    return false;
  markList(*this);
  const bool stored = m_record.setValue(value);
  // A refused value leaves the old one, from which the dependents are
  // computed all the same.
  updateDependents(*this);
  return stored;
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

OdResult OdDgItemTypeBasedVariable::subErase(bool erasing)
{
  markList(*this);
  return OdDgElement::subErase(erasing);
}
