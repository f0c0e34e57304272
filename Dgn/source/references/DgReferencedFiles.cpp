/*
 * Finds, loads and shares the databases that reference attachments show, and derives models,
 * transforms, element paths and nesting checks from them. A request first takes what is known
 * without a search, then goes through the host's registry by stored name and by full file name.
 * The registry, held in a slot of the host, keeps databases by key together with the attachments
 * that use them, and drops a database when its last user is released. A load takes its locks in
 * this order: the host's attachment lock, the lock of the name, then the registry's mutex for
 * short steps.
 */
#include "database/DgDatabaseHooks.h"
#include "references/DgReferencedFiles.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <set>
#include <system_error>

#include "database/DgHostAppServices.h"
#include "levels/DgLevelClasses.h"
#include "tables/DgTables.h"
#include "models/DgViewClasses.h"
#include "models/DgModelOperations.h"
#include "models/DgReferenceMerge.h"
#include "references/DgReferenceRecord.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "elements/DgRecordOnlyElements.h"
#include "cells/DgSharedCellElements.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceClip.h"

namespace
{
// One count for the whole process, raised when a registry replaces or drops a database, releases a
// user or forgets a failure. A remembered resolution can be checked against it; recording a first
// user or a failure leaves it as it is.
std::atomic<OdUInt64> g_resolutionEpoch{0};

constexpr OdInt16 kTypeReferenceAttachment = 100;
constexpr OdInt16 kTypeNamedGroup = 110;
constexpr OdUInt32 kNamedGroupNameKey = 43;

void say(OdDgReferenceResolution* why, OdDgReferenceResolution what)
{
  if (why)
    *why = what;
}

// Names may be stored with either separator; after this the code can cut folders off by looking
// for '/' alone.
std::wstring slashed(const OdString& name)
{
  std::wstring s = name.toStdWString();
  std::replace(s.begin(), s.end(), L'\\', L'/');
  return s;
}

// A model of that name that is not erased; null otherwise.
OdDgElementId liveModel(OdDgDatabase* db, const OdString& name)
{
  // An empty name matches no model, so that callers go on to their next source instead of asking
  // the table for it.
  if (name.isEmpty())
    return OdDgElementId();
  const OdDgElementId id = odDgModelTableGetAt(db, name);
  return id.isNull() || id.isErased() ? OdDgElementId() : id;
}

bool samePath(const OdString& a, const OdString& b)
{
  if (a.isEmpty() || b.isEmpty())
    return false;
  if (a == b)
    return true;
  // Spellings that differ may still name one file, so the file system decides. If it cannot tell,
  // for instance because a file does not exist, the error code is set and the paths count as
  // different.
  std::error_code ec;
  const std::filesystem::path pa(a.toUtf8()), pb(b.toUtf8());
  return std::filesystem::equivalent(pa, pb, ec) && !ec;
}

OdString search(OdDgDatabase& host, const std::wstring& name)
{
  OdDgHostAppServices* services = host.appServices();
  if (!services || name.empty())
    return OdString();
  return services->findFile(OdString(name), &host, OdDgHostAppServices::kReferenceFile);
}

bool foreignDrawing(const OdString& path)
{
  std::wstring p = path.toStdWString();
  // There must be something before the extension: "a.dwg" has 5 characters and passes, a bare
  // ".dwg" has 4 and does not. The name alone decides; the file is not opened.
  if (p.size() <= 4)
    return false;
  std::wstring ext = p.substr(p.size() - 4);
  for (wchar_t& c : ext)
    c = static_cast<wchar_t>(std::towupper(c));
  return ext == L".DWG" || ext == L".DXF";
}

// The share mode a referenced drawing is read with.
constexpr int kReferenceShareMode = 32;

OdDgDatabasePtr readForeignDrawing(OdDgDatabase& host, const OdDgElement& attachment, const OdString& path)
{
  // The module is looked up on the attachment's class at run time. When none is registered the
  // result is null, which loadFile treats like a drawing that could not be read.
  const OdRxClass* pe = OdDgDwgReferenceAttachmentPE::desc();
  OdRxObjectPtr held = pe ? attachment.isA()->getX(pe) : OdRxObjectPtr();
  const OdDgDwgReferenceAttachmentPE* extension = dynamic_cast<const OdDgDwgReferenceAttachmentPE*>(held.get());
  if (!extension)
    return OdDgDatabasePtr();
  OdDgHostAppServices* services = host.appServices();
  // Both kinds of exception end as a null result, so a module that fails does not break the
  // opening of the host.
  try
  {
    return extension->loadReferencedDrawing(&host, path, kReferenceShareMode, services && services->multiThreadedLoad());
  }
  catch (const OdError&)
  {
  }
  catch (const std::exception&)
  {
  }
  return OdDgDatabasePtr();
}

// The host's lock of one attachment key for a scope, given back only
// when it was taken.
struct AttachmentLoadLock
{
  OdDgDatabase& db;
  const OdString key;
  const bool held;
  AttachmentLoadLock(OdDgDatabase& d, const OdString& k) : db(d), key(k), held(d.lockAttachment(k)) {}
  ~AttachmentLoadLock()
  {
    if (held)
      db.unlockAttachment(key);
  }
  AttachmentLoadLock(const AttachmentLoadLock&) = delete;
  AttachmentLoadLock& operator=(const AttachmentLoadLock&) = delete;
};

// Sets the switch back on every way out of the read.
struct NestedLoadOff
{
  OdDgDatabase& db;
  // While the switch is off, loadFile answers kLoadingSuspended for this database as host. Reading
  // one file therefore does not pull in the files that its own attachments name.
  explicit NestedLoadOff(OdDgDatabase& d) : db(d) { db.setNestedLoadAllowed(false); }
  ~NestedLoadOff() { db.setNestedLoadAllowed(true); }
};

OdDgDatabase* loaderOf(OdDgDatabase& database)
{
  // Asked before of(), which would create a registry just to answer the question. A database
  // without a registry has no recorded loader.
  if (database.referencedFileRegistry().isNull())
    return nullptr;
  return OdDgReferenceDatabaseRegistry::of(database).loadedBy();
}

// Reads the file found at `path` for the host; the registry records what
// cannot be read at all.
OdDgDatabasePtr loadFile(OdDgDatabase& host, const OdDgElement& attachment, const OdString& path,
                         const OdString& key, OdDgReferenceDatabaseRegistry& registry, OdDgReferenceResolution* why)
{
  if (foreignDrawing(path))
  {
    // Read by the module of such drawings when one is registered on the
    // attachment's class; without it (or when it fails) the name is not
    // tried again.
    OdDgDatabasePtr read = readForeignDrawing(host, attachment, path);
    if (!read.isNull())
    {
      // Held by the registry alone: the host's list passes its modes on.
      OdDgReferenceDatabaseRegistry::markReadByDrawingModule(*read);
      say(why, OdDgReferenceResolution::kLoaded);
      return read;
    }
    // Leaves a null entry under the key. Later lookups answer kUnusable, and since the key is not
    // in the failure list the reason given is kUnloadable; forgetFailuresOf does not touch such an
    // entry.
    registry.markUnloadable(key);
    say(why, OdDgReferenceResolution::kUnloadable);
    return OdDgDatabasePtr();
  }
  if (!host.isNestedLoadAllowed())
  {
    say(why, OdDgReferenceResolution::kLoadingSuspended);
    return OdDgDatabasePtr();
  }
  // A file that already shows the host, directly or through others, would
  // load again without end.
  std::size_t steps = 0;
  // If A loaded B and B loaded C, an attachment in C that finds A's file climbs from C to B and
  // then A, where the paths match. The host's own file is not compared here, as throughRegistry
  // handles it before the load. The step limit ends the climb should the chain itself be a ring.
  for (OdDgDatabase* up = loaderOf(host); up && ++steps < 100000; up = loaderOf(*up))
    if (samePath(up->getFilename(), path))
    {
      say(why, OdDgReferenceResolution::kCycle);
      return OdDgDatabasePtr();
    }
  OdDgHostAppServices* services = host.appServices();
  if (!services)
  {
    say(why, OdDgReferenceResolution::kLoadFailed);
    return OdDgDatabasePtr();
  }
  OdDgDatabasePtr loaded;
  try
  {
    loaded = services->createDatabase();
    // The read runs in the mode the services ask for, 1 or 0. The host's own mode is taken over
    // only after the read has succeeded.
    loaded->setMultithreadingMode(services->multiThreadedLoad() ? 1 : 0);
    // Declared inside the try block, so that unwinding destroys it before a handler releases the
    // database it refers to.
    NestedLoadOff off(*loaded);
    loaded->readFile(path, false);
  }
  catch (const OdError&)
  {
    loaded.release();
  }
  catch (const std::exception&)
  {
    loaded.release();
  }
  if (loaded.isNull())
  {
    say(why, OdDgReferenceResolution::kLoadFailed);
    return OdDgDatabasePtr();
  }
  // No parent here: a keeper sets one only while the database is measured.
  OdDgReferenceDatabaseRegistry::markLoadedBy(*loaded, &host);
  host.addReferencedDatabase(loaded.get());
  loaded->setMultithreadingMode(host.getMultithreadingMode());
  say(why, OdDgReferenceResolution::kLoaded);
  return loaded;
}

// One name through the registry: the database stored for it, or the file
// found for it read and stored. Null when the name gives nothing.
OdDgDatabasePtr throughRegistry(OdDgDatabase& host, const OdString& key, const OdDgElement& attachment,
                                OdDgReferenceResolution* why)
{
  const OdDgElementId user = attachment.elementId();
  OdDgReferenceDatabaseRegistry& registry = OdDgReferenceDatabaseRegistry::of(host);
  // Threads that open the host's elements side by side load one
  // attachment's file once: the first loads, the others wait for it.
  AttachmentLoadLock attachmentLock(host, key);
  // Held over lookup, search, read and store. A second thread that asks for the same key waits
  // here and then finds the stored database, instead of reading the file again. The mutex is
  // recursive, so one thread may come back to a name it already holds.
  OdDgReferenceDatabaseRegistry::NameLock lock(registry, key);
  OdDgDatabasePtr found;
  switch (registry.lookup(key, found))
  {
  case OdDgReferenceDatabaseRegistry::kFound:
    registry.addUser(key, user);
    say(why, OdDgReferenceResolution::kLoaded);
    return found;
  case OdDgReferenceDatabaseRegistry::kUnusable:
    // A file that failed to read stays failed for the attachment as well,
    // until the failure is forgotten.
    if (registry.hasFailed(key))
    {
      // This attachment joins the list of those that met the failure, so that its release also
      // lifts it.
      registry.markFailed(key, user);
      say(why, OdDgReferenceResolution::kLoadFailed);
    }
    else
      say(why, OdDgReferenceResolution::kUnloadable);
    return OdDgDatabasePtr();
  default:
    break;
  }
  const OdString path = search(host, key.toStdWString());
  if (path.isEmpty())
  {
    say(why, OdDgReferenceResolution::kNotFound);
    return OdDgDatabasePtr();
  }
  if (samePath(path, host.getFilename()))
  {
    // The host is not put into the map, only the user is recorded. The next lookup of this key
    // answers kAbsent and the search runs again.
    registry.addUser(key, user);
    say(why, OdDgReferenceResolution::kHostFile);
    return OdDgDatabasePtr(&host);
  }
  OdDgReferenceResolution loaded = OdDgReferenceResolution::kLoadFailed;
  // Goes through the attachment class's loader, which ends in loadFile with this host's registry.
  // Storing the result and noting the user or the failure stay here.
  found = OdDgReferenceAttachmentHeader::loadReferencedDatabase(attachment, path, key, &loaded);
  say(why, loaded);
  if (found.isNull())
  {
    // Only a file that does not read is remembered: a loop or a suspended
    // load depends on where it was asked from.
    if (loaded == OdDgReferenceResolution::kLoadFailed)
      registry.markFailed(key, user);
    return found;
  }
  registry.store(key, found.get());
  registry.addUser(key, user);
  return found;
}

OdDgElementId modelIn(OdDgDatabase* db, const OdDgReferenceAttachment& ref)
{
  // The host model name is tried first. It is looked up in whatever database is passed in, and a
  // name that matches no live model there falls through to the plain model name.
  const OdDgElementId host = liveModel(db, ref.getHostModelName());
  if (!host.isNull())
    return host;
  const OdString name = ref.getModelName();
  if (!name.isEmpty())
    return liveModel(db, name);
  // Only an attachment that stores no model name gets the default model; a stored name that
  // matches nothing gives null above, not some other model.
  return db->getDefaultModelId();
}

OdDgModelPtr openModel(const OdDgElementId& id)
{
  if (id.isNull())
    return OdDgModelPtr();
  OdDgElementPtr e = id.openObject();
  return OdDgModel::cast(e.get());
}
} // namespace

// ---------------------------------------------------------------------------
// The registry

OdDgReferenceDatabaseRegistry::~OdDgReferenceDatabaseRegistry()
{
  // Databases that outlive their host (someone else holds them) must not
  // point at it.
  for (auto& entry : m_databases)
    forget(entry.second);
}

OdUInt64 OdDgReferenceDatabaseRegistry::resolutionEpoch()
{
  return g_resolutionEpoch.load(std::memory_order_acquire);
}

void OdDgReferenceDatabaseRegistry::raiseResolutionEpoch()
{
  // Pairs with the acquire load in resolutionEpoch: a thread that sees the new count also sees
  // what this thread wrote before raising it.
  g_resolutionEpoch.fetch_add(1, std::memory_order_acq_rel);
}

void OdDgReferenceDatabaseRegistry::forget(const OdDgDatabasePtr& database)
{
  // The host has no links to itself that need cutting, so it is passed over like a null entry.
  if (database.isNull() || database.get() == m_host)
    return;
  raiseResolutionEpoch();
  // Parent and loader are cleared only where they still name this host; links that another host
  // has set stay.
  if (database->getParentDatabase() == m_host)
    database->setParentDatabase(nullptr, true);
  if (!database->referencedFileRegistry().isNull())
  {
    OdDgReferenceDatabaseRegistry& below = of(*database);
    if (below.m_loadedBy == m_host)
      below.m_loadedBy = nullptr;
  }
  // A host that is being destroyed is not asked to change its list of referenced databases any
  // more.
  if (m_host && !m_host->isDestroying())
    m_host->removeReferencedDatabase(database.get());
}

OdDgReferenceDatabaseRegistry& OdDgReferenceDatabaseRegistry::of(OdDgDatabase& host)
{
  // The registry is made on first use and owned by the host's slot, so its pointer back to the
  // host is a plain one. The cast at the end relies on nothing but this class being placed in the
  // slot.
  OdRxObjectPtr& slot = host.referencedFileRegistry();
  if (slot.isNull())
  {
    OdSmartPtr<OdDgReferenceDatabaseRegistry> made = OdRxObjectImpl<OdDgReferenceDatabaseRegistry>::createObject();
    made->m_host = &host;
    slot = made.get();
  }
  return *static_cast<OdDgReferenceDatabaseRegistry*>(slot.get());
}

void OdDgReferenceDatabaseRegistry::markReadByDrawingModule(OdDgDatabase& database)
{
  // The mark sits in the registry of the database that was read, not in the host's. It keeps the
  // database out of model resolution and out of the mode changes the host's registry passes on.
  of(database).m_readByModule = true;
}

void OdDgReferenceDatabaseRegistry::keepDrawing(OdDgDatabase& standIn, OdRxObject* drawing)
{
  of(standIn).m_drawing = drawing;
}

OdRxObjectPtr OdDgReferenceDatabaseRegistry::drawingOf(OdDgDatabase& standIn)
{
  if (standIn.referencedFileRegistry().isNull())
    return OdRxObjectPtr();
  return of(standIn).m_drawing;
}

bool OdDgReferenceDatabaseRegistry::isReadByDrawingModule(OdDgDatabase& database)
{
  return !database.referencedFileRegistry().isNull() && of(database).readByDrawingModule();
}

void OdDgReferenceDatabaseRegistry::markLoadedBy(OdDgDatabase& loaded, OdDgDatabase* host)
{
  of(loaded).m_loadedBy = host;
}

OdDgReferenceDatabaseRegistry::Lookup OdDgReferenceDatabaseRegistry::lookup(const OdString& key,
                                                                            OdDgDatabasePtr& database) const
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // An empty key counts as unusable rather than absent, so that no search is started for it.
  if (key.isEmpty())
    return kUnusable;
  const auto it = m_databases.find(key.toStdWString());
  // The failure list is consulted only when the map has no entry. A null entry in the map, left by
  // markUnloadable, is unusable too; `database` is written only for kFound.
  if (it == m_databases.end())
    return m_failed.count(key.toStdWString()) ? kUnusable : kAbsent;
  if (it->second.isNull())
    return kUnusable;
  database = it->second;
  return kFound;
}

void OdDgReferenceDatabaseRegistry::store(const OdString& key, OdDgDatabase* database)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  OdDgDatabasePtr& slot = m_databases[key.toStdWString()];
  // A new entry starts out null, so marking a fresh key as unloadable changes nothing here and
  // does not raise the epoch; the entry itself is what lookup then finds.
  if (slot.get() != database)
  {
    raiseResolutionEpoch();
    // Keeps the replaced database alive after its slot is overwritten, until forget() has cut its
    // links to the host.
    OdDgDatabasePtr old = slot;
    slot = database;
    forget(old);
  }
}

void OdDgReferenceDatabaseRegistry::markUnloadable(const OdString& key)
{
  store(key, nullptr);
}

void OdDgReferenceDatabaseRegistry::addUser(const OdString& key, const OdDgElementId& attachmentId)
{
  if (attachmentId.isNull())
    return;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  std::vector<OdDgElementId>& users = m_users[key.toStdWString()];
  // An attachment stands in the list once, however often it resolves, so that one release is
  // enough to withdraw it.
  if (std::find(users.begin(), users.end(), attachmentId) == users.end())
    users.push_back(attachmentId);
  // An attachment registered under another name before is withdrawn there.
  const auto known = m_keyOf.find(attachmentId);
  // An attachment that moves from one key to another may have been the last user of the first,
  // whose database is then dropped. releaseUser also erases the m_keyOf entry, so `known` is not
  // used after the call. It takes the same mutex again, which works because the mutex is
  // recursive.
  if (known != m_keyOf.end() && known->second != key.toStdWString())
    releaseUser(OdString(known->second), attachmentId);
  m_keyOf[attachmentId] = key.toStdWString();
}

OdString OdDgReferenceDatabaseRegistry::keyOf(const OdDgElementId& attachmentId) const
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  const auto it = m_keyOf.find(attachmentId);
  return it == m_keyOf.end() ? OdString() : OdString(it->second);
}

bool OdDgReferenceDatabaseRegistry::releaseUser(const OdString& key, const OdDgElementId& attachmentId)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  const std::wstring k = key.toStdWString();
  const auto it = m_users.find(k);
  if (it == m_users.end())
    return false;
  auto at = std::find(it->second.begin(), it->second.end(), attachmentId);
  if (at == it->second.end())
    return false;
  it->second.erase(at);
  raiseResolutionEpoch();
  const auto known = m_keyOf.find(attachmentId);
  // Erased only while it names this key; an entry for another key belongs to a later registration.
  if (known != m_keyOf.end() && known->second == k)
    m_keyOf.erase(known);
  // With two users the first release leaves the database in place and the second drops it. Null
  // entries for unloadable names stay, so such a name is still not tried again.
  if (it->second.empty())
  {
    m_users.erase(it);
    const auto db = m_databases.find(k);
    if (db != m_databases.end() && !db->second.isNull())
    {
      // Holds the database past the erase, so that forget() works on a live object.
      OdDgDatabasePtr gone = db->second;
      m_databases.erase(db);
      forget(gone);
    }
  }
  return true;
}

void OdDgReferenceDatabaseRegistry::markFailed(const OdString& key, const OdDgElementId& attachmentId)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // The entry is made even for a null attachment id: it is the key's presence that lookup and
  // hasFailed test, while the ids only say whose release lifts the failure.
  std::vector<OdDgElementId>& met = m_failed[key.toStdWString()];
  if (!attachmentId.isNull() && std::find(met.begin(), met.end(), attachmentId) == met.end())
    met.push_back(attachmentId);
}

bool OdDgReferenceDatabaseRegistry::hasFailed(const OdString& key) const
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return m_failed.count(key.toStdWString()) != 0;
}

bool OdDgReferenceDatabaseRegistry::forgetFailuresOf(const OdDgElementId& attachmentId)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  bool any = false;
  for (auto it = m_failed.begin(); it != m_failed.end();)
  {
    const std::vector<OdDgElementId>& met = it->second;
    // One listed attachment is enough to drop the whole entry, so the file is tried again for the
    // others that met the failure as well.
    if (std::find(met.begin(), met.end(), attachmentId) != met.end())
    {
      it = m_failed.erase(it);
      any = true;
      raiseResolutionEpoch();
    }
    else
      ++it;
  }
  return any;
}

void OdDgReferenceDatabaseRegistry::setMultithreadingMode(int mode)
{
  // Smart pointers, so that a database released by another thread after the lock is given back
  // still lives for the call below.
  std::vector<OdDgDatabasePtr> stored;
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A drawing the drawing module read keeps the mode the module gave it.
    for (const auto& entry : m_databases)
      if (!entry.second.isNull() && entry.second.get() != m_host && !isReadByDrawingModule(*entry.second))
        stored.push_back(entry.second);
  }
  // Outside the lock: each database passes the mode on to its own files.
  for (const OdDgDatabasePtr& db : stored)
    db->setMultithreadingMode(mode);
}

OdDgReferenceDatabaseRegistry::NameLock::NameLock(OdDgReferenceDatabaseRegistry& registry, const OdString& key)
    : m_registry(registry), m_key(key.toStdWString())
{
  {
    std::lock_guard<std::recursive_mutex> guard(registry.m_mutex);
    NameLockEntry& entry = registry.m_nameLocks[m_key];
    if (!entry.mutex)
      entry.mutex.reset(new std::recursive_mutex());
    // Counted before the wait and under the registry's mutex, so the number covers waiting threads
    // too. Another holder that finishes meanwhile sees a count above zero and leaves the mutex in
    // place.
    ++entry.users;
    m_lock = entry.mutex.get();
  }
  // Outside the registry's own lock, so that other names go on meanwhile.
  m_lock->lock();
}

OdDgReferenceDatabaseRegistry::NameLock::~NameLock()
{
  // Unlocked before the count goes down: at zero the entry is erased together with its mutex,
  // which must not be locked at that point. Zero also means that no other thread waits for this
  // name.
  m_lock->unlock();
  std::lock_guard<std::recursive_mutex> guard(m_registry.m_mutex);
  const auto it = m_registry.m_nameLocks.find(m_key);
  if (it != m_registry.m_nameLocks.end() && --it->second.users == 0)
    m_registry.m_nameLocks.erase(it);
}

std::size_t OdDgReferenceDatabaseRegistry::numNameLocks() const
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return m_nameLocks.size();
}

OdDgElementPtr OdDgReferenceDatabaseRegistry::readingLevelTable(const OdDgElementId& attachmentId) const
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  const auto it = m_readingLevelTables.find(attachmentId);
  return it == m_readingLevelTables.end() ? OdDgElementPtr() : it->second;
}

void OdDgReferenceDatabaseRegistry::keepReadingLevelTable(const OdDgElementId& attachmentId,
                                                          const OdDgElementPtr& table)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // A null table takes the entry away; the release of an attachment uses this to have its levels
  // read anew.
  if (table.isNull())
    m_readingLevelTables.erase(attachmentId);
  else
    m_readingLevelTables[attachmentId] = table;
}

std::size_t OdDgReferenceDatabaseRegistry::numUsers(const OdString& key) const
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  const auto it = m_users.find(key.toStdWString());
  return it == m_users.end() ? 0 : it->second.size();
}

// ---------------------------------------------------------------------------
// Attachments

namespace
{
// What the attachment shows without a search or a read: the host for one
// of its own models, the database an earlier resolution read. Null, with
// `why` untouched, when neither holds.
OdDgDatabasePtr knownReferencedDatabase(const OdDgElement& attachment, OdDgReferenceResolution* why)
{
  // Both callers have checked that the attachment has a database, so the host is not tested here.
  OdDgDatabase* host = attachment.database();
  const OdDgReferenceAttachment ref(attachment);
  // A live model of the host that goes by this name decides the matter before any file name is
  // looked at.
  if (!liveModel(host, ref.getHostModelName()).isNull())
  {
    say(why, OdDgReferenceResolution::kHostFile);
    return OdDgDatabasePtr(host);
  }

  // An attachment that resolved before takes its database again.
  if (!host->referencedFileRegistry().isNull())
  {
    OdDgReferenceDatabaseRegistry& registry = OdDgReferenceDatabaseRegistry::of(*host);
    const OdString key = registry.keyOf(attachment.elementId());
    OdDgDatabasePtr known;
    // The key is found by attachment id, not by file name. An attachment that resolved to the
    // host's own file has a key but no stored database, so it passes through here and is resolved
    // again.
    if (!key.isEmpty() && registry.lookup(key, known) == OdDgReferenceDatabaseRegistry::kFound)
    {
      say(why, OdDgReferenceResolution::kLoaded);
      return known;
    }
  }
  if (ref.getFileName().isEmpty())
  {
    say(why, OdDgReferenceResolution::kHostFile);
    return OdDgDatabasePtr(host);
  }
  return OdDgDatabasePtr();
}
} // namespace

OdDgDatabasePtr odDgReferenceKnownDatabase(const OdDgElement& attachment)
{
  if (!attachment.database() || attachment.getElementType() != kTypeReferenceAttachment)
    return OdDgDatabasePtr();
  // Nothing is searched or read, so null can also mean that the attachment has not been resolved
  // yet.
  return knownReferencedDatabase(attachment, nullptr);
}

OdDgDatabasePtr odDgReferenceGetReferencedDatabase(const OdDgElement& attachment, OdDgReferenceResolution* why)
{
  // Set first, so that the early return below already has its reason; each later way out
  // overwrites it.
  say(why, OdDgReferenceResolution::kNotAttachment);
  OdDgDatabase* host = attachment.database();
  if (!host || attachment.getElementType() != kTypeReferenceAttachment)
    return OdDgDatabasePtr();
  const OdDgReferenceAttachment ref(attachment);
  if (OdDgDatabasePtr known = knownReferencedDatabase(attachment, why))
    return known;

  // The host file shows the host when the search finds the host's own file
  // (below): a name that merely looks like the host's may find another
  // file of that name first.
  // The stored name; one of another machine (a drive, its folders) is
  // tried inside the host's folder, then as a bare name.
  std::wstring name = slashed(ref.getFileName());
  // With the host at d:/jobs/main.dgn, a stored C:\refs\b.dgn that is not found is tried as
  // d:/jobs//refs/b.dgn and, failing that, becomes b.dgn. A name without a colon stays as it is.
  if (!name.empty() && search(*host, name).isEmpty())
  {
    const std::size_t colon = name.rfind(L':');
    if (colon != std::wstring::npos)
    {
      const std::wstring hostPath = slashed(host->getFilename());
      const std::size_t cut = hostPath.rfind(L'/');
      name = (cut == std::wstring::npos ? std::wstring() : hostPath.substr(0, cut + 1)) + name.substr(colon + 1);
      if (search(*host, name).isEmpty())
      {
        const std::size_t slash = name.rfind(L'/');
        if (slash != std::wstring::npos)
          name = name.substr(slash + 1);
      }
    }
  }
  // The cuts above can leave nothing: a stored C:/refs/ that is not found ends in a slash, so its
  // bare name is empty.
  if (name.empty())
  {
    say(why, OdDgReferenceResolution::kHostFile);
    return OdDgDatabasePtr(host);
  }
  OdDgReferenceResolution first = OdDgReferenceResolution::kNotFound;
  OdDgDatabasePtr found = throughRegistry(*host, OdString(name), attachment, &first);
  if (!found.isNull())
  {
    say(why, first);
    return found;
  }
  // The full file name is searched the same confined way: a path it holds
  // never opens a file outside the searched folders.
  const OdString full = ref.getFullFileName();
  // Not searched when it is empty or equals the first name. If the first name failed to load and
  // this one is not found, kLoadFailed is reported; if the first was not found and this one closes
  // a loop, kCycle is.
  OdDgReferenceResolution second = OdDgReferenceResolution::kNotFound;
  if (!full.isEmpty() && full != OdString(name))
    found = throughRegistry(*host, full, attachment, &second);
  // The first name's reason stands unless the second got further.
  say(why, found.isNull() && second == OdDgReferenceResolution::kNotFound ? first : second);
  return found;
}

OdDgModelPtr odDgReferenceGetReferencedModel(const OdDgElement& attachment, OdDgReferenceResolution* why)
{
  // The reason speaks of the database alone. It can be kLoaded while the model is null, for a
  // drawing read by the module or when the named model is missing.
  OdDgDatabasePtr db = odDgReferenceGetReferencedDatabase(attachment, why);
  // A drawing the drawing module read shows through that module only.
  if (db.isNull() || OdDgReferenceDatabaseRegistry::isReadByDrawingModule(*db))
    return OdDgModelPtr();
  return openModel(modelIn(db.get(), OdDgReferenceAttachment(attachment)));
}

void odDgReferenceReleaseReferencedDatabase(const OdDgElement& attachment)
{
  OdDgDatabase* host = attachment.database();
  if (!host || host->isDestroying() || attachment.getElementType() != kTypeReferenceAttachment)
    return;
  // Without a registry nothing was resolved, so there is nothing to release and no need to create
  // one.
  if (host->referencedFileRegistry().isNull())
    return;
  OdDgReferenceDatabaseRegistry& registry = OdDgReferenceDatabaseRegistry::of(*host);
  const OdString key = registry.keyOf(attachment.elementId());
  if (!key.isEmpty())
    registry.releaseUser(key, attachment.elementId());
  // A release (a new file name among them) tries the file again, and
  // reads its levels anew.
  registry.forgetFailuresOf(attachment.elementId());
  registry.keepReadingLevelTable(attachment.elementId(), OdDgElementPtr());
}

void odDgReferenceSetFileName(OdDgElement& attachment, const OdString& name)
{
  // A resolved attachment is found again by its id, so without this release it would go on showing
  // the database of the old name.
  odDgReferenceReleaseReferencedDatabase(attachment);
  attachment.setStringLinkageText(kDgRefFileName, name);
}

double odDgReferenceGetEffectiveScale(const OdDgElement& attachment)
{
  // The active model stands in only when the attachment has no root model. A missing host or
  // referenced model throws eNotApplicable, and a root element that is no model throws
  // eNotThatKindOfClass.
  OdDgElementId hostId = attachment.getRootModelId();
  if (hostId.isNull() && attachment.database())
    hostId = attachment.database()->getActiveModelId();
  OdDgElementPtr hostElement = hostId.isNull() ? OdDgElementPtr() : hostId.openObject();
  if (hostElement.isNull())
    throw OdError(eNotApplicable);
  OdDgModelPtr hostModel = OdDgModel::cast(hostElement.get());
  if (hostModel.isNull())
    throw OdError(eNotThatKindOfClass);
  OdDgModelPtr referenced = odDgReferenceGetReferencedModel(attachment);
  if (referenced.isNull())
    throw OdError(eNotApplicable);
  return odDgReferenceEffectiveScale(*hostModel, *referenced, OdDgReferenceAttachment(attachment));
}

OdGeMatrix3d odDgReferenceToMasterTransform(const OdDgElement& attachment)
{
  OdDgModelPtr referenced = odDgReferenceGetReferencedModel(attachment);
  // With nothing to place, the result is the identity, and the scale is not asked for.
  if (referenced.isNull())
    return OdGeMatrix3d();
  double scale = 1.0;
  try
  {
    scale = odDgReferenceGetEffectiveScale(attachment);
  }
  catch (const OdError&)
  {
    // Without a host model the placement keeps the attachment's own scale.
    const double own = OdDgReferenceAttachment(attachment).getScale();
    // A scale too near zero would collapse the placement, so it is replaced: 0 becomes 1.0, while
    // -2 is kept with its sign.
    scale = std::fabs(own) > 1e-10 ? own : 1.0;
  }
  return odDgReferencePlacement(*referenced, OdDgReferenceAttachment(attachment), scale);
}

bool odDgResolveElementPath(const OdDgElementIdPath& path, OdDgElementPtr& element, OdGeMatrix3d& m)
{
  OdDgDatabase* db = path.database();
  const OdUInt32 count = path.getCount();
  // The path is read from its last entry to its first. With an attachment at 2, a shared cell at 1
  // and a graphics element at 0, m becomes m * attachment * cell and the element is entry 0.
  // Whatever m held on entry stays as the left factor; on failure it may already include part of
  // the path.
  for (OdUInt32 n = count; n-- > 0;)
  {
    const OdDgElementId id = db ? db->getElementId(path.getAt(n)) : OdDgElementId();
    if (id.isNull())
      return false;
    OdDgElementPtr e = id.openObject();
    if (e.isNull())
      return false;
    if (const OdDgSharedCellReference* cell = dynamic_cast<const OdDgSharedCellReference*>(e.get()))
    {
      m = m * cell->getPlacement();
      continue;
    }
    if (OdDgReferenceAttachmentHeader::cast(e.get()).get())
    {
      OdDgModelPtr referenced = odDgReferenceGetReferencedModel(*e);
      if (referenced.isNull() || !referenced->database())
        return false;
      // The remaining handles belong to the referenced file, so they are looked up there from now
      // on.
      db = referenced->database();
      // Elements of a V7 file have no handles a path could name.
      if (db->getFileVersion() <= 7)
        return false;
      m = m * odDgReferenceToMasterTransform(*e);
      continue;
    }
    // A plain graphics element is accepted only as the end of the path. Further up it could not
    // lead to anything, and the path fails.
    if (n == 0 && dynamic_cast<const OdDgGraphicsElement*>(e.get()))
    {
      element = e;
      return true;
    }
    return false;
  }
  // Reached when the path is empty or ends in a shared cell or an attachment. The transform is
  // complete then, but `element` has not been set.
  return true;
}

OdDgElementId odDgReferenceBlockId(const OdDgElement& attachment)
{
  OdDgModelPtr referenced = odDgReferenceGetReferencedModel(attachment);
  if (referenced.isNull())
    return OdDgElementId();
  const OdDgReferenceAttachment ref(attachment);
  const OdString group = ref.getNamedGroupName();
  // A named group counts only when no host model name is stored. The first live group with that
  // name wins, and if there is none the whole model is the block.
  if (ref.getHostModelName().isEmpty() && !group.isEmpty())
    for (const OdDgElementId& id : std::vector<OdDgElementId>(referenced->controlElementIds()))
    {
      if (id.isNull() || id.isErased())
        continue;
      OdDgElementPtr e = id.openObject();
      if (!e.isNull() && e->getElementType() == kTypeNamedGroup && e->getStringLinkageText(kNamedGroupNameKey) == group)
        return id;
    }
  return referenced->elementId();
}

void odDgForEachReferenceAttachment(const OdDgModel& model, const std::function<void(OdDgElement& attachment)>& visit)
{
  // The ids are copied, so a visitor that adds or removes control elements does not disturb the
  // loop.
  for (const OdDgElementId& id : std::vector<OdDgElementId>(model.controlElementIds()))
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    if (!e.isNull() && e->isKindOf(OdDgReferenceAttachmentHeader::desc()))
      visit(*e);
  }
}

void odDgReferencesTakeMultithreadingMode(OdDgDatabase& database, int mode)
{
  if ((mode != 0 && mode != 2) || database.isLoading() || database.isDestroying())
    return;
  if (!database.referencedFileRegistry().isNull())
    OdDgReferenceDatabaseRegistry::of(database).setMultithreadingMode(mode);
  // Mode 0 reaches only the databases already stored. Mode 2 goes on to resolve the attachments of
  // the live models, which reads files not loaded so far, and gives them the mode as well.
  if (mode != 2)
    return;
  const std::vector<OdDgModelPtr> models = database.models();
  for (const OdDgModelPtr& model : models)
  {
    if (model.isNull() || model->isErased())
      continue;
    odDgForEachReferenceAttachment(*model, [&](OdDgElement& e) {
      OdDgDatabasePtr referenced = odDgReferenceGetReferencedDatabase(e);
      // An attachment that shows the host's own file gives the host back; it is left out because
      // this call is already about it.
      if (!referenced.isNull() && referenced.get() != &database)
        referenced->setMultithreadingMode(mode);
    });
  }
}

void odDgTakeUnresolvedReferences(OdDgDatabase& database, const std::function<void(const OdDgElementId&)>& take)
{
  OdDgElementIdSet dropped;
  const std::vector<OdDgModelPtr> models = database.models();
  for (const OdDgModelPtr& model : models)
  {
    if (model.isNull() || model->isErased())
      continue;
    odDgForEachReferenceAttachment(*model, [&](OdDgElement& e) {
      // This resolves in full, so an attachment whose file was simply not read yet gets it loaded
      // here and is not taken.
      if (!odDgReferenceGetReferencedDatabase(e).isNull())
        return;
      const OdDgElementId id = e.elementId();
      dropped.insert(id);
      // The level table goes after its attachment, looked up first while
      // the attachment is still there to name it.
      OdDgElementPtr levels = database.getReferenceLevelTable(id);
      take(id);
      if (!levels.isNull() && !levels->elementId().isNull())
        take(levels->elementId());
    });
  }
  // The second pass is for level masks inside views. They name an attachment by id and would be
  // left pointing at one that was taken, so they are taken too.
  if (dropped.empty())
    return;
  OdDgViewGroupTablePtr groups = database.getViewGroupTable();
  if (groups.isNull())
    return;
  for (const OdDgElementId& groupId : std::vector<OdDgElementId>(groups->members()))
  {
    if (groupId.isNull() || groupId.isErased())
      continue;
    OdDgElementPtr group = groupId.openObject();
    if (group.isNull())
      continue;
    for (const OdDgElementId& viewId : std::vector<OdDgElementId>(group->childIds()))
    {
      if (viewId.isNull() || viewId.isErased())
        continue;
      OdDgElementPtr view = viewId.openObject();
      if (view.isNull() || !view->isKindOf(OdDgView::desc()))
        continue;
      for (const OdDgElementId& maskId : std::vector<OdDgElementId>(view->childIds()))
      {
        if (maskId.isNull() || maskId.isErased())
          continue;
        OdDgElementPtr child = maskId.openObject();
        OdDgLevelMask* mask = OdDgLevelMask::cast(child.get()).get();
        if (mask && dropped.count(mask->getReferenceAttachId()))
          take(maskId);
      }
    }
  }
}

void odDgRegisterReferenceDatabaseHooks()
{
  // Until this has run, a change of a database's mode does not reach its referenced files through
  // this hook.
  odDgDatabaseHooks().takeMultithreadingMode = &odDgReferencesTakeMultithreadingMode;
  odDgRegisterReferenceLinkDatabaseHooks();
}

// ---------------------------------------------------------------------------
// The parent a referenced database shows while it is measured

OdDgReferenceDatabaseKeeper::OdDgReferenceDatabaseKeeper(OdDgDatabase* referenced, OdDgDatabase* parent)
    : m_database(referenced), m_oldParent(referenced ? referenced->getParentDatabase() : nullptr)
{
  // The database refuses a parent when it has one, or when the chain above
  // `parent` reaches it.
  m_parentSet = referenced && referenced->setParentDatabase(parent, false);
}

OdDgReferenceDatabaseKeeper::~OdDgReferenceDatabaseKeeper()
{
  // Only a parent that the constructor managed to set is taken back. After a refusal the database
  // keeps the parent it had.
  if (m_parentSet)
    m_database->setParentDatabase(m_oldParent, true);
}

// ---------------------------------------------------------------------------
// Nesting paths

bool odDgAttachmentFileKey(const OdDgElement& attachment, OdDgAttachmentFileKey& key)
{
  OdDgDatabase* db = attachment.elementId().database();
  if (!db)
    return false;
  const std::wstring path = slashed(db->getFilename());
  const std::size_t slash = path.rfind(L'/');
  // The folder is left out of the key: an attachment with handle 42 in C:\jobs\a.dgn gets the key
  // a.dgn, 42.
  key.fileName = OdString(slash == std::wstring::npos ? path : path.substr(slash + 1));
  key.handle = attachment.elementId().getHandle();
  return true;
}

namespace
{
bool sameHandles(const OdDgAttachmentPath& path, const std::vector<OdUInt64>& handles)
{
  // Handles and length must both agree. A path below a switched-off one need not match, because
  // the walk already ends at the shorter path.
  if (path.size() != handles.size())
    return false;
  for (std::size_t i = 0; i < path.size(); ++i)
    if (path[i].handle != handles[i])
      return false;
  return true;
}

// The element of the id; an object of the id that is no element is an
// error of the file's structure, not something to pass over.
OdDgElementPtr elementOf(const OdDgElementId& id)
{
  OdDgElementPtr e = id.openObject();
  if (e.isNull() && id.stub() && !id.stub()->object.isNull() && !OdDgElement::cast(id.stub()->object.get()).get())
    throw OdError_NotThatKindOfClass(id.stub()->object->isA(), OdDgElement::desc());
  return e;
}

// Attachments one walk looks at, at the most: chains of attachments that
// show their own file reach far (nest depths of 1000 are stored), and
// every level may hold several, so the paths through them can be many.
constexpr std::size_t kNestedWalkBudget = 10000;

// True only when the displayed attachments below can be followed to their ends. A repeated step, a
// depth that runs out, a switched-off path or a spent budget makes the whole walk false, not just
// its branch. Hidden or circular attachments and those without a model are passed over.
bool walkNested(OdUInt32 depth, OdDgAttachmentPath& path, const std::vector<std::vector<OdUInt64>>& switchedOff,
                const OdDgModel& model, std::size_t& budget)
{
  for (const OdDgElementId& id : std::vector<OdDgElementId>(model.controlElementIds()))
  {
    if (id.isNull() || id.isErased())
      continue;
    // A walk that would look at more than the budget is not made.
    if (budget == 0)
      return false;
    // Counted for every live control element, attachment or not. The budget is passed by
    // reference, so all levels of one walk draw on the same 10000.
    --budget;
    OdDgElementPtr e = elementOf(id);
    if (e.isNull() || !e->isKindOf(OdDgReferenceAttachmentHeader::desc()))
      continue;
    const OdDgReferenceAttachment ref(*e);
    if (!ref.getDisplayFlag() || odDgReferenceIsCircular(*e))
      continue;
    OdDgAttachmentFileKey key;
    if (!odDgAttachmentFileKey(*e, key))
      continue;
    for (const OdDgAttachmentFileKey& step : path)
      if (step.handle == key.handle && step.fileName == key.fileName)
        return false;
    OdDgModelPtr nested = odDgReferenceGetReferencedModel(*e);
    if (nested.isNull())
      continue;
    // With depth 1 an attachment may be entered, but a further one with a model inside it makes
    // the walk fail. Since depth 0 returns here, the subtraction below cannot wrap around.
    if (depth == 0 || ref.getFlag2Bit(19))
      return false;
    path.push_back(key);
    bool followed = true;
    for (const std::vector<OdUInt64>& off : switchedOff)
      if (sameHandles(path, off))
        followed = false;
    if (followed)
      followed = walkNested(depth - 1, path, switchedOff, *nested, budget);
    // Taken off before the result is looked at, so the path returns to its earlier length on
    // failure as well.
    path.pop_back();
    if (!followed)
      return false;
  }
  return true;
}
} // namespace

bool odDgWalkNestedAttachments(OdUInt32 depth, OdDgAttachmentPath& path,
                               const std::vector<std::vector<OdUInt64>>& switchedOff, const OdDgModel& model)
{
  std::size_t budget = kNestedWalkBudget;
  return walkNested(depth, path, switchedOff, model, budget);
}

void odDgCollectSwitchedOffPaths(const OdDgElement& attachment, std::vector<std::vector<OdUInt64>>& paths)
{
  for (const OdDgElementId& id : std::vector<OdDgElementId>(attachment.childIds()))
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = elementOf(id);
    OdDgReferenceOverride* over = e.isNull() ? nullptr : dynamic_cast<OdDgReferenceOverride*>(e.get());
    // Only overrides that do override the display and turn it off matter here; one that keeps the
    // display on adds no path.
    if (!over || !over->isDisplayOverridden() || over->getDisplay())
      continue;
    std::vector<OdUInt64> handles;
    over->getPath(handles);
    const OdDgElementId owner = over->storedOwnerId();
    // The stored path starts below its owner, while the walk's path starts with the attachment
    // itself. With owner 16 and stored handles 32 and 48 the list becomes 16, 32, 48, which
    // sameHandles can compare step by step.
    handles.insert(handles.begin(), owner.isNull() ? attachment.elementId().getHandle() : owner.getHandle());
    paths.push_back(handles);
  }
}

bool odDgReferenceNestingAllows(const OdDgElement& attachment)
{
  if (!attachment.isKindOf(OdDgReferenceAttachmentHeader::desc()))
    return false;
  const OdDgReferenceAttachment ref(attachment);
  if (!ref.getDisplayFlag() || odDgReferenceIsCircular(attachment))
    return false;
  OdDgModelPtr referenced = odDgReferenceGetReferencedModel(attachment);
  // The attachment is the first step of its own path, so meeting it again further down ends the
  // walk.
  OdDgAttachmentPath path(1);
  if (referenced.isNull() || !odDgAttachmentFileKey(attachment, path.front()))
    return false;
  std::vector<std::vector<OdUInt64>> switchedOff;
  odDgCollectSwitchedOffPaths(attachment, switchedOff);
  return odDgWalkNestedAttachments(ref.getNestDepth(), path, switchedOff, *referenced);
}

// ---------------------------------------------------------------------------
// The attachment's own operations

OdDgDatabasePtr OdDgReferenceAttachmentHeader::getReferencedDatabase() const
{
  return findReferencedDatabase(*this);
}

OdDgModelPtr OdDgReferenceAttachmentHeader::getReferencedModel() const
{
  return findReferencedModel(*this);
}

OdDgDatabasePtr OdDgReferenceAttachmentHeader::findReferencedDatabase(const OdDgElement& attachment)
{
  return odDgReferenceGetReferencedDatabase(attachment);
}

OdDgModelPtr OdDgReferenceAttachmentHeader::findReferencedModel(const OdDgElement& attachment)
{
  return odDgReferenceGetReferencedModel(attachment);
}

OdDgDatabasePtr OdDgReferenceAttachmentHeader::loadReferencedDatabase(const OdDgElement& attachment,
                                                                      const OdString& path, const OdString& key,
                                                                      OdDgReferenceResolution* why)
{
  say(why, OdDgReferenceResolution::kNotAttachment);
  OdDgDatabase* host = attachment.database();
  if (!host || path.isEmpty())
    return OdDgDatabasePtr();
  // The result is not stored and no user is recorded here; throughRegistry does both while it
  // holds the lock of the name. A drawing that cannot be read is marked unloadable inside the
  // call, though.
  return loadFile(*host, attachment, path, key, OdDgReferenceDatabaseRegistry::of(*host), why);
}

void OdDgReferenceAttachmentHeader::releaseReferencedDatabase(const OdDgElement& attachment)
{
  odDgReferenceReleaseReferencedDatabase(attachment);
}

OdDgDatabasePtr OdDgDwgReferenceAttachmentPE::loadReferencedDrawing(OdDgDatabase*, const OdString&, int, bool) const
{
  // Null tells loadFile that the drawing was not read, so a module has to override this to show
  // anything.
  return OdDgDatabasePtr();
}

// Does nothing by default: without an override the level table stays as it was passed in.
void OdDgDwgReferenceAttachmentPE::importLayersAsLevels(OdDgDatabase*, OdDgLevelTable*) const
{
}

// The extents stay unchanged unless a module overrides this.
void OdDgDwgReferenceAttachmentPE::extendByDrawingExtents(OdDgDatabase*, OdGeExtents3d&) const
{
}
