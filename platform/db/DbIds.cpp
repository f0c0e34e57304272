// Handles and object ids: naming objects and opening them.

#include "OdDbObjectId.h"

#include <cstdio>

#include "OdDbDatabase.h"
#include "OdDbObject.h"
#include "OdDbStub.h"
#include "OdError.h"

OdString OdDbHandle::ascii() const
{
  char text[24];
  std::snprintf(text, sizeof(text), "%llX", static_cast<unsigned long long>(m_value));
  return OdString(text);
}

const OdDbObjectId OdDbObjectId::kNull;

bool OdDbObjectId::isValid() const
{
  return m_pStub && m_pStub->object && !m_pStub->erased;
}

bool OdDbObjectId::isErased() const
{
  return m_pStub && m_pStub->erased;
}

OdDbHandle OdDbObjectId::handle() const
{
  return m_pStub ? m_pStub->handle : OdDbHandle();
}

OdDbDatabase* OdDbObjectId::database() const
{
  return m_pStub ? m_pStub->database : nullptr;
}

bool OdDbObjectId::operator<(const OdDbObjectId& other) const
{
  const OdUInt64 a = handle();
  const OdUInt64 b = other.handle();
  if (a != b)
    return a < b;
  return m_pStub < other.m_pStub;
}

OdDbObjectPtr OdDbObjectId::openObject(OdDb::OpenMode openMode, bool openErasedOne) const
{
  if (!m_pStub || !m_pStub->object || (m_pStub->erased && !openErasedOne))
    return OdDbObjectPtr();
  // The pointer first: the object counts as open from the moment someone
  // outside the database holds it.
  OdDbObjectPtr pObject(m_pStub->object);
  // A transaction keeps what the object was before it changes.
  if (openMode == OdDb::kForWrite && m_pStub->database)
    m_pStub->database->noteWriteOpen(pObject.get());
  pObject->openedAs(openMode == OdDb::kNotOpen ? OdDb::kForRead : openMode);
  return pObject;
}

OdDbObjectPtr OdDbObjectId::safeOpenObject(OdDb::OpenMode openMode, bool openErasedOne) const
{
  if (!m_pStub)
    throw OdError(eNullObjectId);
  if (!m_pStub->object)
    throw OdError(ePermanentlyErased);
  if (m_pStub->erased && !openErasedOne)
    throw OdError(eWasErased);
  return openObject(openMode, openErasedOne);
}
