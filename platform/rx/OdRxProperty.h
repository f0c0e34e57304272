// Properties: members whose values generic code reads from an object and
// writes back. A scalar property (OdRxProperty) holds one value; a
// collection property (OdRxIndexedProperty) holds a list read and changed
// by position. Operations answer result codes: properties are called by
// generic code that walks many objects and must not stop at one refusal.
#ifndef OD_RX_PROPERTY_H
#define OD_RX_PROPERTY_H

#include "OdResult.h"
#include "OdRxMember.h"
#include "OdRxValueType.h"

class OdRxProperty : public OdRxMember
{
  RX_DECLARE_BUILTIN_MEMBERS(OdRxProperty)

public:
  OdResult getValue(const OdRxObject* object, OdRxValue& value) const { return subGetValue(object, value); }
  OdResult setValue(OdRxObject* object, const OdRxValue& value) const { return subSetValue(object, value); }

protected:
  OdRxProperty() = default;
  virtual OdResult subGetValue(const OdRxObject* object, OdRxValue& value) const = 0;
  // Read-only unless a derived class writes: eNotApplicable.
  virtual OdResult subSetValue(OdRxObject* object, const OdRxValue& value) const;
};
typedef OdSmartPtr<OdRxProperty> OdRxPropertyPtr;

// Walks the values of a collection.
class OdRxValueIterator : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdRxValueIterator)

public:
  virtual bool done() = 0;
  virtual bool next() = 0;
  virtual OdRxValue current() const = 0;

protected:
  OdRxValueIterator() = default;
};
typedef OdSmartPtr<OdRxValueIterator> OdRxValueIteratorPtr;

class OdRxCollectionProperty : public OdRxMember
{
  RX_DECLARE_BUILTIN_MEMBERS(OdRxCollectionProperty)

public:
  // Null when the collection offers no iterator.
  OdRxValueIteratorPtr newValueIterator(const OdRxObject* object) const { return subNewValueIterator(object); }
  OdResult tryGetCount(const OdRxObject* object, int& count) const { return subTryGetCount(object, count); }

protected:
  OdRxCollectionProperty() = default;
  virtual OdRxValueIteratorPtr subNewValueIterator(const OdRxObject* object) const;
  virtual OdResult subTryGetCount(const OdRxObject* object, int& count) const = 0;
};

class OdRxIndexedProperty : public OdRxCollectionProperty
{
  RX_DECLARE_BUILTIN_MEMBERS(OdRxIndexedProperty)

public:
  OdResult getValue(const OdRxObject* object, int index, OdRxValue& value) const
  {
    return subGetValue(object, index, value);
  }
  OdResult setValue(OdRxObject* object, int index, const OdRxValue& value) const
  {
    return subSetValue(object, index, value);
  }
  OdResult insertValue(OdRxObject* object, int index, const OdRxValue& value) const
  {
    return subInsertValue(object, index, value);
  }
  OdResult removeValue(OdRxObject* object, int index) const { return subRemoveValue(object, index); }

protected:
  OdRxIndexedProperty() = default;
  virtual OdResult subGetValue(const OdRxObject* object, int index, OdRxValue& value) const = 0;
  // Unless overridden the collection cannot be changed: eNotApplicable.
  virtual OdResult subSetValue(OdRxObject* object, int index, const OdRxValue& value) const;
  virtual OdResult subInsertValue(OdRxObject* object, int index, const OdRxValue& value) const;
  virtual OdResult subRemoveValue(OdRxObject* object, int index) const;
};
typedef OdSmartPtr<OdRxIndexedProperty> OdRxIndexedPropertyPtr;

// One member of the elements of an indexed collection, read and written by
// position: "the Position of key 2". It reads the element through the
// collection, boxes it (with the object as the box's context) and applies
// the element type's member of the same name; a write puts the changed
// element back through the collection.
class OdRxSubPropertyOfIndexedProperty : public OdRxIndexedProperty
{
  RX_DECLARE_BUILTIN_MEMBERS(OdRxSubPropertyOfIndexedProperty)

public:
  // Named and typed after `elementMember`, owned by `collection`.
  static OdSmartPtr<OdRxSubPropertyOfIndexedProperty> createObject(const OdRxIndexedProperty* collection,
                                                                   const OdRxProperty* elementMember);
  const OdRxProperty* elementMember() const { return m_elementMember.get(); }

protected:
  OdRxSubPropertyOfIndexedProperty() = default;
  OdResult subTryGetCount(const OdRxObject* object, int& count) const override;
  OdResult subGetValue(const OdRxObject* object, int index, OdRxValue& value) const override;
  OdResult subSetValue(OdRxObject* object, int index, const OdRxValue& value) const override;

private:
  const OdRxIndexedProperty* collection() const;
  OdRxPropertyPtr m_elementMember;
};

#endif // OD_RX_PROPERTY_H
