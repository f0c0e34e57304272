#include "dwg/DwgStoredTables.h"

#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "OdDbDxfGroups.h"
#include "OdDbEntities.h"
#include "OdDbEntity.h"

namespace
{

// What the table was when read: anything the DXF form of the entity (and so
// the writer) could see change.
struct Snapshot
{
  OdDbDxfGroups body;
  OdUInt64 owner = 0, xdictionary = 0, layer = 0, linetype = 0, plotStyle = 0;
  OdUInt32 color = 0, transparency = 0;
  std::string colorName;
  double linetypeScale = 1.0;
  int lineWeight = 0, visibility = 0;
  std::size_t reactors = 0;

  bool operator==(const Snapshot& o) const
  {
    return owner == o.owner && xdictionary == o.xdictionary && layer == o.layer && linetype == o.linetype &&
           plotStyle == o.plotStyle && color == o.color && transparency == o.transparency &&
           colorName == o.colorName && linetypeScale == o.linetypeScale && lineWeight == o.lineWeight &&
           visibility == o.visibility && reactors == o.reactors && body == o.body;
  }
};

void snapshotOf(const OdDbTable* pTable, Snapshot& s)
{
  s.body = pTable->dxfGroups();
  s.owner = pTable->ownerId().handle();
  s.xdictionary = pTable->extensionDictionary().handle();
  s.layer = pTable->layerId().handle();
  s.linetype = pTable->linetypeId().handle();
  s.plotStyle = pTable->plotStyleNameId().handle();
  s.color = pTable->entityColor().color();
  s.colorName = pTable->colorName().toUtf8();
  s.transparency = pTable->transparency().serializeOut();
  s.linetypeScale = pTable->linetypeScale();
  s.lineWeight = static_cast<int>(pTable->lineWeight());
  s.visibility = static_cast<int>(pTable->visibility());
  s.reactors = pTable->getPersistentReactors().size();
}

OdDbTablePtr openTable(OdDbDatabase* pDb, OdUInt64 handle)
{
  const OdDbObjectId id = pDb->getOdDbObjectId(OdDbHandle(handle));
  return id.isNull() ? OdDbTablePtr() : OdDbTable::cast(id.openObject().get());
}

struct Stored
{
  std::string bytes;
  OdUInt64 handleBits = 0;
  // The table object itself: a database leaves its objects when it goes,
  // so a table whose database is no longer pDb tells that the drawing it
  // was read into is gone, whatever is made at the same address later.
  OdDbTablePtr pTable;
  Snapshot snapshot;
};

struct Kept
{
  const OdDbDatabase* pDb = nullptr;
  DwgVersion version = DwgVersion::kUnknown;
  std::map<OdUInt64, Stored> tables;

  bool alive() const
  {
    return !tables.empty() && tables.begin()->second.pTable->database() == pDb;
  }
};

// The databases most recently read with such tables, newest last.
// Never freed: tables still held at exit must not outlive the classes
// they belong to.
constexpr std::size_t kDatabasesKept = 8;
std::mutex g_mutex;
std::deque<Kept>& g_kept = *new std::deque<Kept>();

// Drops the bytes of drawings that are gone, and of pDb when given.
void prune(const OdDbDatabase* pDb)
{
  for (auto it = g_kept.begin(); it != g_kept.end();)
    it = it->pDb == pDb || !it->alive() ? g_kept.erase(it) : it + 1;
}

} // namespace

void dwgKeepStoredTables(OdDbDatabase* pDb, const DwgDrawing& drawing)
{
  if (!pDb)
    return;
  Kept kept;
  kept.pDb = pDb;
  kept.version = drawing.version();
  if (drawing.version() >= DwgVersion::kR2010)
    for (const auto& [handle, o] : drawing.objects())
    {
      if (o.dxfName != "ACAD_TABLE" || !o.decoded || o.data.empty())
        continue;
      Stored s;
      s.pTable = openTable(pDb, handle);
      if (s.pTable.isNull())
        continue;
      snapshotOf(s.pTable.get(), s.snapshot);
      s.bytes = o.data;
      s.handleBits = o.handleBits;
      kept.tables.emplace(handle, std::move(s));
    }
  std::lock_guard<std::mutex> lock(g_mutex);
  prune(pDb);
  if (kept.tables.empty())
    return;
  g_kept.push_back(std::move(kept));
  while (g_kept.size() > kDatabasesKept)
    g_kept.pop_front();
}

bool dwgStoredTable(OdDbDatabase* pDb, OdUInt64 handle, DwgVersion version, std::string& bytes,
                    OdUInt64& handleBits)
{
  if (!pDb)
    return false;
  const OdDbTablePtr pNow = openTable(pDb, handle);
  if (pNow.isNull())
    return false;
  Snapshot now;
  snapshotOf(pNow.get(), now);
  std::lock_guard<std::mutex> lock(g_mutex);
  prune(nullptr);
  for (const Kept& k : g_kept)
  {
    if (k.pDb != pDb || k.version != version)
      continue;
    const auto it = k.tables.find(handle);
    // The same object as read (not one put in its place) and as it was.
    if (it == k.tables.end() || it->second.pTable.get() != pNow.get() || !(now == it->second.snapshot))
      return false;
    bytes = it->second.bytes;
    handleBits = it->second.handleBits;
    return true;
  }
  return false;
}
