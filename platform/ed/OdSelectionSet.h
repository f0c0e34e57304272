// A selection of objects of one database, in the form any database's editor
// shares: objects named by their generic id (the stub their ids point at),
// each optionally refined by subentity paths, each tagged with the object
// that says how it was picked. A database kind supplies the implementation
// and typed forms next to these.
#pragma once

#include <vector>

#include "OdRxObject.h"
#include "OdSmartPtr.h"

class OdDbStub;
// The database an editor holds without knowing its kind.
typedef OdRxObject OdDbBaseDatabase;

// A face, edge or vertex of an object, reached through its owners: the ids
// run from the outermost owner down to the object itself.
struct OdDbBaseFullSubentPath
{
  std::vector<OdDbStub*> ids;
  OdInt32 type = 0;
  OdInt64 index = 0;

  bool operator==(const OdDbBaseFullSubentPath& o) const
  {
    return ids == o.ids && type == o.type && index == o.index;
  }
};

class OdSelectionSetIterator : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdSelectionSetIterator);

public:
  // How the current object was picked; only while not done.
  virtual OdRxObjectPtr method() const = 0;
  virtual bool done() const = 0;
  // False when nothing moved or nothing is current now.
  virtual bool next() = 0;
  virtual OdUInt32 subentCount() const = 0;
  // False for an index past the current object's paths.
  virtual bool getSubentity(OdUInt32 index, OdDbBaseFullSubentPath& path) const = 0;
  // The current object; only while not done.
  virtual OdDbStub* objectId() const = 0;
};
typedef OdSmartPtr<OdSelectionSetIterator> OdSelectionSetIteratorPtr;

class OdSelectionSet : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdSelectionSet);

public:
  virtual OdDbBaseDatabase* baseDatabase() const = 0;
  virtual OdSelectionSetIteratorPtr newIterator() const = 0;
  virtual OdUInt32 numEntities() const = 0;
  // How many members lie under `owner`.
  virtual OdUInt32 numEntities(OdDbStub* owner) const = 0;
  virtual void append(OdDbStub* id, OdRxObject* method = nullptr) = 0;
  virtual void append(const OdDbBaseFullSubentPath& path, OdRxObject* method = nullptr) = 0;
  virtual void append(const OdSelectionSet* other) = 0;
  virtual void remove(OdDbStub* id) = 0;
  virtual void remove(const OdDbBaseFullSubentPath& path) = 0;
  virtual void remove(const OdSelectionSet* other) = 0;
  virtual bool isMember(OdDbStub* id) const = 0;
  virtual bool isMember(const OdDbBaseFullSubentPath& path) const = 0;
  virtual OdRxObjectPtr method(OdDbStub* id) const = 0;
};
typedef OdSmartPtr<OdSelectionSet> OdSelectionSetPtr;
