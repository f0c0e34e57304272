// Dictionaries of objects under names, and the process-wide ones: the system
// registry (the root dictionary) that holds "ClassDictionary",
// "ServiceDictionary" and services put there by name ("ThreadPool",
// "OdDgEditor", ...).
//
// Every entry has an id: its position in the order of insertion, kept while
// the entry lives (ids of removed entries are not given out again).
// Property dictionaries (OdRxNamedValueDictionary) read and write the fields of
// an object through a shared map from property name to OdRxPropDesc.
#ifndef OD_RX_DICTIONARY_H
#define OD_RX_DICTIONARY_H

#include "OdPlatformTypes.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"

class OdRxDictionaryIterator : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdRxDictionaryIterator)

public:
  // Iteration runs over a snapshot taken when the iterator was made, in id
  // order; later changes to the dictionary do not disturb it.
  virtual bool done() const = 0;
  // Moves to the next entry; false at the end.
  virtual bool next() = 0;
  virtual OdRxObjectPtr object() const = 0;
  virtual OdString getKey() const = 0;
  virtual OdUInt32 id() const = 0;
};
typedef OdSmartPtr<OdRxDictionaryIterator> OdRxDictionaryIteratorPtr;

class OdRxDictionary : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdRxDictionary)

public:
  static constexpr OdUInt32 kNoId = 0xFFFFFFFFu;

  // The object under key, or null.
  virtual OdRxObjectPtr getAt(const OdString& key) const = 0;
  virtual OdRxObjectPtr getAt(OdUInt32 id) const = 0;
  // Puts pObject under key (a null object is stored as such) and answers the
  // object it replaced, or null for a new key. pRetId receives the entry's id.
  virtual OdRxObjectPtr putAt(const OdString& key, OdRxObject* pObject, OdUInt32* pRetId = nullptr) = 0;
  // Replaces the object of an existing entry; OdError_InvalidIndex for an
  // id that has no entry.
  virtual OdRxObjectPtr putAt(OdUInt32 id, OdRxObject* pObject) = 0;
  // Removes the entry and answers its object (null when there was none).
  virtual OdRxObjectPtr remove(const OdString& key) = 0;
  virtual OdRxObjectPtr remove(OdUInt32 id) = 0;
  virtual bool has(const OdString& key) const = 0;
  virtual bool has(OdUInt32 id) const = 0;
  // kNoId when the key is absent.
  virtual OdUInt32 idAt(const OdString& key) const = 0;
  // Empty when the id has no entry.
  virtual OdString keyAt(OdUInt32 id) const = 0;
  virtual OdUInt32 numEntries() const = 0;
  virtual OdRxDictionaryIteratorPtr newIterator() const = 0;
  virtual bool isCaseSensitive() const = 0;
};
typedef OdSmartPtr<OdRxDictionary> OdRxDictionaryPtr;

// A new, empty dictionary; safe to use from several threads. Keys are
// compared exactly, or without regard to case when caseSensitive is false.
OdRxDictionaryPtr odrxCreateRxDictionary(bool caseSensitive = true);

// The root dictionary. It exists from first use until program exit and holds
// "ClassDictionary" and "ServiceDictionary".
OdRxDictionaryPtr odrxSysRegistry();
// Every run-time class under its name.
OdRxDictionaryPtr odrxClassDictionary();
OdRxDictionaryPtr odrxServiceDictionary();

// A service put into the system registry or the service dictionary under
// name (the registry first), or null.
OdRxObjectPtr odrxGetService(const OdString& name);

// Descriptor of one named property of a property dictionary: reads and
// writes the property on the object the dictionary stands for.
class OdRxPropDesc : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdRxPropDesc)

public:
  virtual OdString name() const = 0;
  // The value, boxed (OdRxVariant, OdVariant.h) or the object itself; null
  // when there is none.
  virtual OdRxObjectPtr get(const OdRxObject* pThis) const = 0;
  // Throws OdError_InvalidVariantType or OdError_NotThatKindOfClass for a
  // value of the wrong kind, OdError(eNotImplementedYet) for a read-only
  // property.
  virtual void put(OdRxObject* pThis, OdRxObject* pValue) = 0;
};
typedef OdSmartPtr<OdRxPropDesc> OdRxPropDescPtr;

// Dictionary over a property map (name -> OdRxPropDesc) that a derived class
// supplies; getAt and putAt go through the descriptors with this object as
// the subject. Its entries are the properties: they cannot be removed or
// added, and a name outside the map is not a property.
class OdRxNamedValueDictionary : public OdRxDictionary
{
public:
  virtual OdRxDictionaryPtr propertyMap() const = 0;

  OdRxObjectPtr getAt(const OdString& key) const override;
  OdRxObjectPtr getAt(OdUInt32 id) const override;
  // Answers the value before the put. OdError(eKeyNotFound) for a name that
  // is not a property.
  OdRxObjectPtr putAt(const OdString& key, OdRxObject* pObject, OdUInt32* pRetId = nullptr) override;
  // OdError_InvalidIndex for an id that is not a property.
  OdRxObjectPtr putAt(OdUInt32 id, OdRxObject* pObject) override;
  // Properties cannot be removed: OdError(eNotApplicable).
  OdRxObjectPtr remove(const OdString& key) override;
  OdRxObjectPtr remove(OdUInt32 id) override;
  bool has(const OdString& key) const override;
  bool has(OdUInt32 id) const override;
  OdUInt32 idAt(const OdString& key) const override;
  OdString keyAt(OdUInt32 id) const override;
  OdUInt32 numEntries() const override;
  // Iterates over the properties with their current values.
  OdRxDictionaryIteratorPtr newIterator() const override;
  bool isCaseSensitive() const override;
};

#endif // OD_RX_DICTIONARY_H
