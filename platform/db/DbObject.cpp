// The database object root: reference counting with closing, ownership,
// open modes and erasing.

#include "OdDbObject.h"
#include "DbDxfText.h"

#include "OdDbStub.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdAnsiString.h"
#include <cctype>
#include "OdError.h"
#include "OdRxClass.h"

// Keeps the state that database objects share: the reference count, the open mode, the owner, the
// erased flag and the DXF groups with extended data. An object without a stub is outside a
// database and counts as open for write; with a stub, its recorded open mode decides. Changes pass
// through assertWriteEnabled, which throws or tells the database that something changed. Releasing
// down to the database's own reference closes the object, so it has to be opened again before
// further edits.
RX_DEFINE_BUILTIN_MEMBERS(OdDbObject, OdGiDrawable, nullptr)

OdDbObject::OdDbObject() = default;

OdDbObject::~OdDbObject() = default;

void OdDbObject::addRef()
{
  m_nRefs.fetch_add(1);
}

void OdDbObject::release()
{
  // fetch_sub returns the count before the subtraction, so one more is taken off to get what
  // remains: an old count of 2 leaves 1. Using that value avoids a second read that another thread
  // could have altered.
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

// Passing false brings an erased object back. The flag is on the stub, and subErase runs before it
// changes, so an override that throws leaves the state as it was.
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
  // Every change passes here first: a cache of the database learns it.
  if (m_pStub && m_pStub->database)
    m_pStub->database->noteChange();
}

void OdDbObject::upgradeOpen()
{
  assertReadEnabled();
  // The database is told while the object still has its old mode; only afterwards does it become
  // writable.
  if (m_pStub && m_pStub->database)
    m_pStub->database->noteWriteOpen(this);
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
  // A second opening can raise the mode to write but doesn't lower it: an object open for write
  // and opened again for read stays writable.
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

// ---------------------------------------------------------------------------
// DXF body, extension dictionary, reactors and extended data

OdString OdDbObject::dxfName() const
{
  return OdString();
}

OdDbDxfGroups& OdDbObject::dxfGroupsForWrite()
{
  assertWriteEnabled();
  // A deferred body is written out first, so the caller edits complete groups. The version then
  // goes up even if the caller changes nothing.
  if (m_bodyDeferred)
    writeDeferredBodyNow();
  ++m_bodyVersion;
  return m_groups;
}

// Leaves a deferred body alone, unlike dxfGroupsForWrite, so code filling the groups can use it
// without triggering that write.
OdDbDxfGroups& OdDbObject::ownGroupsForWrite()
{
  assertWriteEnabled();
  ++m_bodyVersion;
  return m_groups;
}

OdDbObjectId OdDbObject::extensionDictionary() const
{
  return m_xdictId;
}

void OdDbObject::setExtensionDictionary(const OdDbObjectId& dictionaryId)
{
  assertWriteEnabled();
  m_xdictId = dictionaryId;
}

OdDbObjectId OdDbObject::createExtensionDictionary()
{
  assertWriteEnabled();
  // An existing dictionary is reused unless it was erased, in which case a new one takes its
  // place, owned by this object.
  if (!m_xdictId.isNull() && !m_xdictId.isErased())
    return m_xdictId;
  OdDbDatabase* pDb = database();
  if (!pDb)
    throw OdError(eNoDatabase);
  OdDbDictionaryPtr pDict = OdDbDictionary::createObject();
  m_xdictId = pDb->addOdDbObject(pDict, objectId());
  return m_xdictId;
}

OdDbObjectIdArray OdDbObject::getPersistentReactors() const
{
  OdDbObjectIdArray ids;
  for (const OdDbObjectId& id : m_reactors)
    ids.append(id);
  return ids;
}

void OdDbObject::addPersistentReactor(const OdDbObjectId& reactorId)
{
  assertWriteEnabled();
  // An id already in the list is not added again.
  for (const OdDbObjectId& id : m_reactors)
    if (id == reactorId)
      return;
  m_reactors.push_back(reactorId);
}

void OdDbObject::removePersistentReactor(const OdDbObjectId& reactorId)
{
  assertWriteEnabled();
  for (auto it = m_reactors.begin(); it != m_reactors.end(); ++it)
    if (*it == reactorId)
    {
      // Erasing invalidates the iterator, so the loop must end here.
      m_reactors.erase(it);
      return;
    }
}

namespace
{
bool sameApp(std::string_view a, const std::string& b) { return odDbDxfEqualsNoCase(a, b); }
} // namespace

// Each 1001 group switches copying on or off until the next one. With "A", 1000, "B", 1070 stored,
// asking for "b" returns the "B" name group and its 1070. An empty name returns the data of every
// application.
OdDbDxfGroups OdDbObject::xData(const OdString& regAppName) const
{
  OdDbDxfGroups out;
  const std::string wanted = OdAnsiString(regAppName, CP_UTF_8).str();
  bool inApp = false;
  // Binary chunks (1004) are copied as they are kept, never as text. No
  // application starts before the first 1001, whose place the groups keep:
  // an entity of many vertices is not walked to learn it has no data of one.
  for (auto it = OdDbDxfGroups::Iterator(&m_groups, m_groups.xdataOffset()); it != m_groups.end(); ++it)
  {
    const int code = it.code();
    if (code == 1001)
      inApp = wanted.empty() || sameApp((*it).value, wanted);
    else if (code < 1000)
      inApp = false;
    if (inApp)
      out.appendCopy(m_groups, it.offset());
  }
  return out;
}

void OdDbObject::setXData(const OdDbDxfGroups& groups)
{
  assertWriteEnabled();
  if (groups.empty())
    return;
  const OdDbDxfGroups::Group first = *groups.begin();
  if (first.code != 1001)
    throw OdError(eInvalidInput);
  const std::string app(first.value);
  // Rebuild the extended data: other applications stay in their order, this
  // one's groups replace its old ones (or follow at the end).
  OdDbDxfGroups rebuilt;
  bool inApp = false;
  bool written = false;
  for (auto it = m_groups.begin(); it != m_groups.end(); ++it)
  {
    const int code = it.code();
    if (code == 1001)
      inApp = sameApp((*it).value, app);
    else if (code < 1000)
      inApp = false;
    if (inApp)
    {
      // The first old group marks the place where the new ones go; the remaining old ones are
      // skipped. A lone 1001 group adds nothing, which is how an application's data is removed.
      if (!written && groups.count() > 1)
        rebuilt.appendAll(groups);
      written = true;
      continue;
    }
    rebuilt.appendCopy(m_groups, it.offset());
  }
  if (!written && groups.count() > 1)
    rebuilt.appendAll(groups);
  // The groups are replaced only when the rebuilt list is complete, since the loop above still
  // reads the old ones.
  m_groups = std::move(rebuilt);
}
