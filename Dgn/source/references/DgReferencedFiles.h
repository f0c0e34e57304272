// The files reference attachments show: the stored name found through the
// host services' confined search, the file read into a database of its
// own, and a registry per host database that keeps each file read once per
// name for as long as an attachment uses it. An attachment that cannot be
// resolved answers null and says why; nothing here throws for a missing or
// broken file.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "OdGeMatrix3d.h"

// Why an attachment shows what it shows, or nothing.
enum class OdDgReferenceResolution : int
{
  kNotAttachment,    // no type-100 element, or one outside a database
  kHostFile,         // a model of the host file itself
  kLoaded,           // a referenced file, read into its own database
  kNotFound,         // no readable file of that name where files are searched
  kUnloadable,       // a DWG or DXF file: no reader for those here
  kLoadFailed,       // found, but it does not read as a DGN file
  kCycle,            // the file already shows this one further up the chain
  kLoadingSuspended  // the host is itself being read as a referenced file
};

// The databases of referenced files, by the name they were found under,
// and the attachments that use each name. Stored databases are held; the
// last user's release lets its database go.
class OdDgNestedReferenceLevelCache;

class OdDgReferenceDatabaseRegistry : public OdRxObject
{
public:
  enum Lookup
  {
    kAbsent = 0,    // never stored
    kUnusable = 1,  // an empty name, or one recorded as unloadable
    kFound = 2
  };
  ~OdDgReferenceDatabaseRegistry() override;

  // The registry of `host`, made on first use.
  static OdDgReferenceDatabaseRegistry& of(OdDgDatabase& host);

  Lookup lookup(const OdString& key, OdDgDatabasePtr& database) const;
  void store(const OdString& key, OdDgDatabase* database);
  void markUnloadable(const OdString& key);
  // A null id is not recorded; an id is listed once per name.
  void addUser(const OdString& key, const OdDgElementId& attachmentId);
  // False when the id does not use the name. The last user takes the
  // name's database with it.
  bool releaseUser(const OdString& key, const OdDgElementId& attachmentId);
  std::size_t numUsers(const OdString& key) const;
  // The name the attachment was registered under (empty when none): later
  // requests of that attachment take its database without a search, and
  // its release finds it whatever the lookup made of the stored name.
  OdString keyOf(const OdDgElementId& attachmentId) const;
  std::size_t numDatabases() const { return m_databases.size(); }
  // Guards the registry's maps.
  std::recursive_mutex& mutex() { return m_mutex; }
  // Records that `host`'s registry read `loaded`'s file.
  static void markLoadedBy(OdDgDatabase& loaded, OdDgDatabase* host);
  // Held from the lookup of one name to the end of its file's read: requests
  // for one file wait for a single read while other files read meanwhile.
  class NameLock
  {
  public:
    NameLock(OdDgReferenceDatabaseRegistry& registry, const OdString& key);
    ~NameLock();
    NameLock(const NameLock&) = delete;
    NameLock& operator=(const NameLock&) = delete;

  private:
    OdDgReferenceDatabaseRegistry& m_registry;
    std::wstring m_key;
    std::recursive_mutex* m_lock = nullptr;
  };
  // Names whose lock is in use (for checks).
  std::size_t numNameLocks() const;

  // A file found under the name that does not read as a DGN file: the
  // name looks up as unusable (its file is not read again) until an
  // attachment that met the failure is released, as a change of its file
  // name releases it.
  void markFailed(const OdString& key, const OdDgElementId& attachmentId);
  bool hasFailed(const OdString& key) const;
  // Forgets the failures the attachment met; true when there was one.
  bool forgetFailuresOf(const OdDgElementId& attachmentId);

  // Passes the mode to every stored DGN database, in name order.
  void setMultithreadingMode(int mode);

  // The level tables made for reading attachments' levels, outside the
  // host file (references/DgReferenceLevelTables.h): one per attachment,
  // dropped with its registration. A null table drops the one kept.
  OdDgElementPtr readingLevelTable(const OdDgElementId& attachmentId) const;
  void keepReadingLevelTable(const OdDgElementId& attachmentId, const OdDgElementPtr& table);

  // What the nesting paths drawn from this database decided about their
  // levels, kept between drawings (references/DgReferenceLevelTables.cpp,
  // where it is defined); made on first use.
  OdDgNestedReferenceLevelCache& levelCache();

  // Raised whenever any registry takes a database, lets one go or
  // withdraws or forgets an attachment: what was derived from a
  // resolution is stale once it moved.
  static OdUInt64 resolutionEpoch();

  // The database whose registry read this one's file (null for a master
  // database, and once that registry lets it go). Unlike the parent, which
  // a keeper sets only while the database is measured, this link lasts
  // from the read on: a file that a database further up the chain was read
  // from is not read again below it.
  OdDgDatabase* loadedBy() const { return m_loadedBy; }
  // A drawing (DWG or DXF) that the drawing module read: it shows no DGN
  // model, and its levels come from the module.
  bool readByDrawingModule() const { return m_readByModule; }
  static bool isReadByDrawingModule(OdDgDatabase& database);
  static void markReadByDrawingModule(OdDgDatabase& database);
  // The drawing database such a module read, kept by the database that
  // stands for it in the host's registry so that it lives exactly as long;
  // the library never looks inside (null when none was kept).
  static void keepDrawing(OdDgDatabase& standIn, OdRxObject* drawing);
  static OdRxObjectPtr drawingOf(OdDgDatabase& standIn);

private:
  void forget(const OdDgDatabasePtr& database);
  static void raiseResolutionEpoch();

  OdDgDatabase* m_host = nullptr;
  OdDgDatabase* m_loadedBy = nullptr;
  bool m_readByModule = false;
  OdRxObjectPtr m_drawing;
  std::map<std::wstring, OdDgDatabasePtr> m_databases;
  std::map<std::wstring, std::vector<OdDgElementId>> m_users;
  OdDgElementIdMap<std::wstring> m_keyOf;
  std::map<std::wstring, std::vector<OdDgElementId>> m_failed;
  OdDgElementIdMap<OdDgElementPtr> m_readingLevelTables;
  struct NameLockEntry
  {
    std::unique_ptr<std::recursive_mutex> mutex;
    std::size_t users = 0;
  };
  std::map<std::wstring, NameLockEntry> m_nameLocks;
  std::shared_ptr<OdDgNestedReferenceLevelCache> m_levelCache;
  mutable std::recursive_mutex m_mutex;
};

// While it lives, the referenced database shows `parent` as its parent,
// so that drawing code finds the master database up the chain. Nothing
// changes when the database already has a parent, or when `parent` is the
// database or lies below it (that would close a loop).
class OdDgReferenceDatabaseKeeper
{
public:
  OdDgReferenceDatabaseKeeper(OdDgDatabase* referenced, OdDgDatabase* parent);
  virtual ~OdDgReferenceDatabaseKeeper();
  OdDgReferenceDatabaseKeeper(const OdDgReferenceDatabaseKeeper&) = delete;
  OdDgReferenceDatabaseKeeper& operator=(const OdDgReferenceDatabaseKeeper&) = delete;

  // Whether this keeper set the parent (and its end puts the old one back).
  bool isParentSet() const { return m_parentSet; }

private:
  bool m_parentSet = false;
  OdDgDatabase* m_database = nullptr;
  OdDgDatabase* m_oldParent = nullptr;
};

// An attachment as a step of a nesting path: the file name (no folders)
// of the database that holds it and its own handle.
struct OdDgAttachmentFileKey
{
  OdString fileName;
  OdUInt64 handle = 0;
};
typedef std::vector<OdDgAttachmentFileKey> OdDgAttachmentPath;
// False, `key` untouched, for an attachment outside a database.
bool odDgAttachmentFileKey(const OdDgElement& attachment, OdDgAttachmentFileKey& key);

// Whether the displayed attachments of `model` (not those showing the
// model they lie in), and theirs in turn, can be followed `depth` levels
// deep: false for an attachment whose referenced model would go deeper, for
// one marked not to be followed when nested (second flag word bit 19), for
// a (file name, handle) step already on `path` (a loop), and for a path
// that a reference override switches off, and for a walk that would look
// at more than 10,000 attachments. `path` is extended while walking
// and comes back as it was given. Throws OdError(eNotThatKindOfClass) for
// a control element that is no element.
bool odDgWalkNestedAttachments(OdUInt32 depth, OdDgAttachmentPath& path,
                               const std::vector<std::vector<OdUInt64>>& switchedOff, const OdDgModel& model);

// The handle paths the reference overrides among the attachment's children
// switch off (display overridden and off), each led by the attachment's own
// handle. Throws OdError(eNotThatKindOfClass) for a child that is no
// element.
void odDgCollectSwitchedOffPaths(const OdDgElement& attachment, std::vector<std::vector<OdUInt64>>& paths);

// Whether the attachment's referenced model may be shown with everything
// nested in it: the walk above, started at the attachment's own step, with
// the paths its overrides switch off and its nest depth. False for an
// attachment that is not displayed, shows the model it lies in, or has no
// referenced model.
bool odDgReferenceNestingAllows(const OdDgElement& attachment);

// The database the attachment shows when that takes no search and no
// read: the host's own (a host model named by key 36, an empty file name)
// or the file an earlier resolution of the attachment read. Null
// otherwise, and for an element that is no attachment in a database.
OdDgDatabasePtr odDgReferenceKnownDatabase(const OdDgElement& attachment);

// The database of the file the attachment shows: the host's own for a
// host model named by key 36 or an empty file name; else the file found
// for its stored name (a drive and folders of another machine tried
// inside the host's folder, then the bare name), then for its full file
// name, both through the host services' confined search. Null, with the
// reason in `why`, when there is none.
OdDgDatabasePtr odDgReferenceGetReferencedDatabase(const OdDgElement& attachment,
                                                   OdDgReferenceResolution* why = nullptr);

// The model shown: the host model named by key 36 where that database has
// it, else the model named by key 21 (null when there is none of that
// name), else the default model.
OdDgModelPtr odDgReferenceGetReferencedModel(const OdDgElement& attachment, OdDgReferenceResolution* why = nullptr);

// Withdraws the attachment from the name it was registered under; its
// next request searches again. Nothing for an attachment of a host model
// or outside a database.
void odDgReferenceReleaseReferencedDatabase(const OdDgElement& attachment);

// The stored file name changed: the old registration goes first.
void odDgReferenceSetFileName(OdDgElement& attachment, const OdString& name);

// How many host working units one working unit of the referenced model
// becomes, times the attachment's scale. Throws OdError(eNotApplicable)
// without a host model or a referenced model.
double odDgReferenceGetEffectiveScale(const OdDgElement& attachment);

// From the referenced model's coordinates into the host model's; the
// identity without a referenced model.
OdGeMatrix3d odDgReferenceToMasterTransform(const OdDgElement& attachment);

// The element an element id path leads to: its last handle names an
// element of the path's own database, each earlier one an element of the
// file reached through the one after it, the first the target. Shared
// cells on the way add their placement to `m`, attachments their
// transformation into the host (and lead into their referenced file);
// `element` takes the target, a graphic element. False for a handle its
// file does not know, an attachment whose model is not found or that
// leads into a V7 file, or a target that is no graphic element; true with
// `element` untouched for an empty path.
class OdDgElementIdPath;
bool odDgResolveElementPath(const OdDgElementIdPath& path, OdDgElementPtr& element, OdGeMatrix3d& m);

// What the attachment shows: the referenced model's id, or that of the
// named group of key 46 in it (key 36 empty); null without a model.
OdDgElementId odDgReferenceBlockId(const OdDgElement& attachment);

// Calls `visit` with every live attachment among the control elements of
// `model`, in their order; the list is copied first, so `visit` may add or
// erase elements.
void odDgForEachReferenceAttachment(const OdDgModel& model, const std::function<void(OdDgElement& attachment)>& visit);

// Modes 0 and 2 reach the databases of the files the database's
// attachments show (each loaded when it is not yet). Nothing while the
// database reads its own file or goes away.
void odDgReferencesTakeMultithreadingMode(OdDgDatabase& database, int mode);
// Gives the database (database/DgDatabaseHooks.h) the call above and the
// collection of its reference links (references/DgReferenceLinkCollection.cpp);
// called while the DGN module starts.
void odDgRegisterReferenceDatabaseHooks();
void odDgRegisterReferenceLinkDatabaseHooks();

// The compaction step for attachments whose file cannot be resolved: each
// such attachment of a model's control elements, then the level table the
// file keeps for it, then every level mask of a view that points at one of
// them, is handed to `take` (which reports or erases it).
void odDgTakeUnresolvedReferences(OdDgDatabase& database, const std::function<void(const OdDgElementId&)>& take);
