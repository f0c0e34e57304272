// OdDbObjectId: the run-time name of an object of a drawing database. An id
// points at the database's record of the object (its stub), which lives as
// long as the database: an id stays comparable and answers handle(),
// database() and isErased() even for erased objects, but it must not be
// used after its database is gone.
//
// Opening an id gives a counted pointer to the object in a mode
// (OdDb::OpenMode). The object counts as open while anyone outside the
// database holds a pointer to it; when the last such pointer goes, it is
// closed again.
#pragma once

#include "OdArray.h"
#include "OdDbHandle.h"
#include "OdSmartPtr.h"

class OdDbDatabase;
class OdDbObject;
class OdDbStub;
typedef OdSmartPtr<OdDbObject> OdDbObjectPtr;

namespace OdDb
{
enum OpenMode
{
  kNotOpen = -1,
  kForRead = 0,
  kForWrite = 1,
  kForNotify = 2
};
} // namespace OdDb

class OdDbObjectId
{
public:
  OdDbObjectId() = default;
  // For the database's own use: the id of a stub.
  explicit OdDbObjectId(OdDbStub* pStub) : m_pStub(pStub) {}

  static const OdDbObjectId kNull;

  bool isNull() const { return m_pStub == nullptr; }
  void setNull() { m_pStub = nullptr; }
  // Not null, the object is present and not erased.
  bool isValid() const;
  // The object was erased (false for the null id).
  bool isErased() const;

  // The object's handle; the null handle for the null id.
  OdDbHandle handle() const;
  // The database of the object; null for the null id.
  OdDbDatabase* database() const;

  // The object, or null when the id is null, its object is not present or it
  // is erased and openErasedOne is false. Never throws.
  OdDbObjectPtr openObject(OdDb::OpenMode openMode = OdDb::kForRead, bool openErasedOne = false) const;
  // The object, never null. Throws OdError(eNullObjectId) for the null id,
  // OdError(ePermanentlyErased) when the object is not present and
  // OdError(eWasErased) for an erased object unless openErasedOne is true.
  OdDbObjectPtr safeOpenObject(OdDb::OpenMode openMode = OdDb::kForRead, bool openErasedOne = false) const;

  OdDbStub* stub() const { return m_pStub; }

  bool operator==(const OdDbObjectId& other) const { return m_pStub == other.m_pStub; }
  bool operator!=(const OdDbObjectId& other) const { return m_pStub != other.m_pStub; }
  // By handle, then by stub, so that ids of one database sort in handle order.
  bool operator<(const OdDbObjectId& other) const;

private:
  OdDbStub* m_pStub = nullptr;
};

typedef OdArray<OdDbObjectId> OdDbObjectIdArray;
