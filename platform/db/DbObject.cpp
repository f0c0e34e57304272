// The database object root: reference counting with closing, ownership,
// open modes and erasing.

#include "OdDbObject.h"

#include "OdDbStub.h"
#include "OdError.h"
#include "OdRxClass.h"

RX_DEFINE_BUILTIN_MEMBERS(OdDbObject, OdRxObject, nullptr)

OdDbObject::OdDbObject() = default;

OdDbObject::~OdDbObject() = default;

void OdDbObject::addRef()
{
  m_nRefs.fetch_add(1);
}

void OdDbObject::release()
{
  const long remaining = m_nRefs.fetch_sub(1) - 1;
  if (remaining == 0)
  {
    delete this;
    return;
  }
  // The database's own reference is the last one: nobody has the object
  // open any more.
  if (remaining == 1 && m_pStub)
    m_openMode = OdDb::kNotOpen;
}

long OdDbObject::numRefs() const
{
  return m_nRefs.load();
}

OdDbObjectId OdDbObject::objectId() const
{
  return OdDbObjectId(m_pStub);
}

OdDbDatabase* OdDbObject::database() const
{
  return m_pStub ? m_pStub->database : nullptr;
}

OdDbObjectId OdDbObject::ownerId() const
{
  return m_ownerId;
}

void OdDbObject::setOwnerId(const OdDbObjectId& ownerId)
{
  assertWriteEnabled();
  m_ownerId = ownerId;
}

bool OdDbObject::isErased() const
{
  return m_pStub && m_pStub->erased;
}

void OdDbObject::erase(bool eraseIt)
{
  if (!m_pStub)
    throw OdError(eNotInDatabase);
  assertWriteEnabled();
  if (m_pStub->erased == eraseIt)
    return;
  subErase(eraseIt);
  m_pStub->erased = eraseIt;
}

OdDb::OpenMode OdDbObject::openMode() const
{
  return m_pStub ? m_openMode : OdDb::kForWrite;
}

bool OdDbObject::isReadEnabled() const
{
  return openMode() != OdDb::kNotOpen;
}

bool OdDbObject::isWriteEnabled() const
{
  return openMode() == OdDb::kForWrite;
}

bool OdDbObject::isNotifyEnabled() const
{
  return openMode() == OdDb::kForNotify;
}

void OdDbObject::assertReadEnabled() const
{
  if (!isReadEnabled())
    throw OdError(eNotOpenForRead);
}

void OdDbObject::assertWriteEnabled() const
{
  if (!isWriteEnabled())
    throw OdError(eNotOpenForWrite);
}

void OdDbObject::upgradeOpen()
{
  assertReadEnabled();
  if (m_pStub)
    m_openMode = OdDb::kForWrite;
}

void OdDbObject::downgradeOpen()
{
  assertReadEnabled();
  if (m_pStub)
    m_openMode = OdDb::kForRead;
}

void OdDbObject::openedAs(OdDb::OpenMode mode)
{
  if (m_openMode == OdDb::kNotOpen || mode == OdDb::kForWrite)
    m_openMode = mode;
}

void OdDbObject::subAddToDatabase(OdDbDatabase*)
{
}

void OdDbObject::addedToDatabase()
{
}

void OdDbObject::subErase(bool)
{
}
