#include "OdRxProperty.h"

#include "OdError.h"

RX_DEFINE_BUILTIN_MEMBERS(OdRxProperty, OdRxMember, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdRxValueIterator, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdRxCollectionProperty, OdRxMember, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdRxIndexedProperty, OdRxCollectionProperty, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdRxSubPropertyOfIndexedProperty, OdRxIndexedProperty, nullptr)

OdResult OdRxProperty::subSetValue(OdRxObject*, const OdRxValue&) const
{
  return eNotApplicable;
}

OdRxValueIteratorPtr OdRxCollectionProperty::subNewValueIterator(const OdRxObject*) const
{
  return OdRxValueIteratorPtr();
}

OdResult OdRxIndexedProperty::subSetValue(OdRxObject*, int, const OdRxValue&) const
{
  return eNotApplicable;
}

OdResult OdRxIndexedProperty::subInsertValue(OdRxObject*, int, const OdRxValue&) const
{
  return eNotApplicable;
}

OdResult OdRxIndexedProperty::subRemoveValue(OdRxObject*, int) const
{
  return eNotApplicable;
}

OdSmartPtr<OdRxSubPropertyOfIndexedProperty>
OdRxSubPropertyOfIndexedProperty::createObject(const OdRxIndexedProperty* collection, const OdRxProperty* elementMember)
{
  if (!collection || !elementMember)
    throw OdError(eInvalidInput);
  OdSmartPtr<OdRxSubPropertyOfIndexedProperty> sub =
    OdRxObjectImpl<OdRxSubPropertyOfIndexedProperty>::createObject();
  sub->init(elementMember->name(), &elementMember->type(), collection);
  sub->m_elementMember = elementMember;
  return sub;
}

const OdRxIndexedProperty* OdRxSubPropertyOfIndexedProperty::collection() const
{
  return static_cast<const OdRxIndexedProperty*>(owner());
}

OdResult OdRxSubPropertyOfIndexedProperty::subTryGetCount(const OdRxObject* object, int& count) const
{
  return collection()->tryGetCount(object, count);
}

OdResult OdRxSubPropertyOfIndexedProperty::subGetValue(const OdRxObject* object, int index, OdRxValue& value) const
{
  OdRxValue element;
  OdResult res = collection()->getValue(object, index, element);
  if (res != eOk)
    return res;
  OdRxBoxedValuePtr box = OdRxBoxedValue::newBoxedValue(element, const_cast<OdRxObject*>(object));
  return m_elementMember->getValue(box.get(), value);
}

OdResult OdRxSubPropertyOfIndexedProperty::subSetValue(OdRxObject* object, int index, const OdRxValue& value) const
{
  OdRxValue element;
  OdResult res = collection()->getValue(object, index, element);
  if (res != eOk)
    return res;
  OdRxBoxedValuePtr box = OdRxBoxedValue::newBoxedValue(element, object);
  res = m_elementMember->setValue(box.get(), value);
  if (res != eOk)
    return res;
  return collection()->setValue(object, index, *box->value());
}
