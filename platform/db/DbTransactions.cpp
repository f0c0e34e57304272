// Standard contents for a database made empty, and transactions.
//
// A transaction keeps, for every object opened for write through its id
// while it runs, the state the object had before; and it knows which
// objects joined the database since it started. Aborting puts the kept
// states back and takes the new objects out again, so that the drawing is
// as it was (handles once given stay used).

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbFiler.h"
#include "OdDbStub.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"

void OdDbDatabase::initialize(OdDb::MeasurementValue measurement)
{
  if (!m_blockTableId.isNull())
    throw OdError(eInvalidContext);
  // The seed is already past every handle asked for (stubFor moves it), so
  // the standard objects land after a reserved range.
  createDefaultContents();
  setMEASUREMENT(measurement);
}

class DbTransactionLog
{
public:
  explicit DbTransactionLog(OdDbDatabase* pDb)
      : m_stubsAtStart(pDb->m_stubStore.size()), m_header(pDb->m_header), m_headerIndex(pDb->m_headerIndex),
        m_clayer(pDb->m_clayerId), m_ucsOrigin(pDb->m_ucsOrigin)
  {
  }

  void noteWriteOpen(OdDbObject* pObject)
  {
    OdDbStub* pStub = pObject->m_pStub;
    if (!pStub || m_added.count(pStub) || m_kept.count(pStub))
      return;
    m_kept.emplace(pStub, keep(pObject));
  }

  void noteAdded(OdDbStub* pStub) { m_added.insert(pStub); }
  void reserveAdded(std::size_t count) { m_added.reserve(m_added.size() + count); }

  // An inner transaction that ends hands what it knows to the one around
  // it: states kept first by the inner one are the outer one's too.
  void mergeInto(DbTransactionLog& outer)
  {
    for (auto& kept : m_kept)
      if (!outer.m_added.count(kept.first))
        outer.m_kept.emplace(kept.first, std::move(kept.second));
    for (OdDbStub* p : m_added)
      outer.m_added.insert(p);
  }

  void abort(OdDbDatabase* pDb)
  {
    // New objects: those in stubs made since the start, and those put in
    // stubs that existed (reserved handles).
    std::vector<OdDbStub*> added(m_added.begin(), m_added.end());
    for (std::size_t i = m_stubsAtStart; i < pDb->m_stubStore.size(); ++i)
      if (!m_added.count(&pDb->m_stubStore[i]))
        added.push_back(&pDb->m_stubStore[i]);
    for (auto& kept : m_kept)
      restore(kept.first, kept.second);
    for (OdDbStub* pStub : added)
      takeOut(pDb, pStub);
    pDb->m_header = m_header;
    pDb->m_headerIndex = m_headerIndex;
    pDb->m_clayerId = m_clayer;
    pDb->m_ucsOrigin = m_ucsOrigin;
  }

private:
  struct Kept
  {
    OdDbObjectPtr object; // keeps the object alive until the end
    OdDbDxfGroups groups;
    OdDbObjectId owner, xdict;
    std::vector<OdDbObjectId> reactors;
    bool erased = false;
    // Entities.
    OdDbObjectId layer, linetype, plotStyle;
    OdCmEntityColor color;
    OdString colorName;
    double linetypeScale = 1.0;
    OdDb::LineWeight lineWeight = OdDb::kLnWtByLayer;
    OdCmTransparency transparency;
    OdDb::Visibility visibility = OdDb::kVisible;
    // The lists containers keep.
    std::vector<OdDbObjectId> ids, ids2;
    OdDbObjectId id1, id2;
    std::vector<OdDbDictionary::Entry> entries;
    OdDbSymbolTable::NameIndex index;
    // Records.
    OdString name;
    int flags = 0;
    bool off = false, frozen = false, plottable = true, locked = false;
    OdDbObjectId recordLinetype;
    OdDb::LineWeight recordWeight = OdDb::kLnWtByLwDefault;
    OdString fileName, bigFont;
    double size = 0, xScale = 1, oblique = 0, prior = 0.2;
    int generation = 0;
    // Classes with fields of their own, filed.
    std::shared_ptr<OdDbDwgBitFiler> ownFields;
  };

  // One walk over the fields a transaction keeps, both ways: keeping copies
  // the object's fields into the record, restoring copies them back.
  template <class T> static void carry(bool keeping, T& kept, T& live)
  {
    if (keeping)
      kept = live;
    else
      live = kept;
  }

  static void transfer(bool keeping, Kept& k, OdDbObject* p)
  {
    if (keeping)
      k.groups = p->bodyGroups();
    else
      p->m_groups = k.groups;
    carry(keeping, k.owner, p->m_ownerId);
    carry(keeping, k.xdict, p->m_xdictId);
    carry(keeping, k.reactors, p->m_reactors);
    carry(keeping, k.erased, p->m_pStub->erased);
    if (auto* e = dynamic_cast<OdDbEntity*>(p))
    {
      carry(keeping, k.layer, e->m_layerId);
      carry(keeping, k.linetype, e->m_linetypeId);
      carry(keeping, k.plotStyle, e->m_plotStyleId);
      carry(keeping, k.color, e->m_color);
      carry(keeping, k.colorName, e->m_colorName);
      carry(keeping, k.linetypeScale, e->m_linetypeScale);
      carry(keeping, k.lineWeight, e->m_lineWeight);
      carry(keeping, k.transparency, e->m_transparency);
      carry(keeping, k.visibility, e->m_visibility);
    }
    if (auto* b = dynamic_cast<OdDbBlockTableRecord*>(p))
    {
      carry(keeping, k.ids, b->m_entities);
      carry(keeping, k.ids2, b->m_references);
    }
    else if (auto* d = dynamic_cast<OdDbDictionary*>(p))
    {
      carry(keeping, k.entries, d->m_entries);
      if (!keeping)
      {
        d->m_byKey.clear();
        d->reindexFrom(0);
      }
    }
    else if (auto* t = dynamic_cast<OdDbSymbolTable*>(p))
    {
      carry(keeping, k.ids, t->m_records);
      carry(keeping, k.index, t->m_index);
    }
    else if (auto* pl = dynamic_cast<OdDbPolylineBase*>(p))
    {
      carry(keeping, k.ids, pl->m_vertices);
      carry(keeping, k.id1, pl->m_seqEnd);
    }
    else if (auto* r = dynamic_cast<OdDbBlockReference*>(p))
    {
      carry(keeping, k.ids, r->m_attributes);
      carry(keeping, k.id1, r->m_blockId);
      carry(keeping, k.id2, r->m_seqEnd);
    }
    if (auto* rec = dynamic_cast<OdDbSymbolTableRecord*>(p))
    {
      carry(keeping, k.name, rec->m_name);
      carry(keeping, k.flags, rec->m_flags);
      if (auto* l = dynamic_cast<OdDbLayerTableRecord*>(p))
      {
        carry(keeping, k.off, l->m_off);
        carry(keeping, k.frozen, l->m_frozen);
        carry(keeping, k.plottable, l->m_plottable);
        carry(keeping, k.locked, l->m_locked);
        carry(keeping, k.color, l->m_color);
        carry(keeping, k.recordLinetype, l->m_linetypeId);
        carry(keeping, k.recordWeight, l->m_lineWeight);
      }
      else if (auto* st = dynamic_cast<OdDbTextStyleTableRecord*>(p))
      {
        carry(keeping, k.fileName, st->m_fileName);
        carry(keeping, k.bigFont, st->m_bigFontFileName);
        carry(keeping, k.size, st->m_textSize);
        carry(keeping, k.xScale, st->m_xScale);
        carry(keeping, k.oblique, st->m_oblique);
        carry(keeping, k.prior, st->m_priorSize);
        carry(keeping, k.generation, st->m_generation);
      }
    }
  }

  static Kept keep(OdDbObject* p)
  {
    Kept k;
    k.object = OdDbObjectPtr(p);
    transfer(true, k, p);
    if (p->saveOwnFields(nullptr))
    {
      k.ownFields = std::make_shared<OdDbDwgBitFiler>(p->database());
      p->saveOwnFields(k.ownFields.get());
    }
    return k;
  }

  static void restore(OdDbStub* pStub, Kept& k)
  {
    OdDbObject* p = k.object.get();
    if (pStub->object != p)
      return;
    transfer(false, k, p);
    if (k.ownFields)
    {
      k.ownFields->startReading();
      p->loadOwnFields(k.ownFields.get());
    }
    p->bodyReplaced();
  }

  // A new object leaves the lists of its owner (whether or not the owner
  // was opened through its id) and is erased.
  static void takeOut(OdDbDatabase* pDb, OdDbStub* pStub)
  {
    OdDbObject* p = pStub->object;
    if (!p)
      return;
    const OdDbObjectId id(pStub);
    auto drop = [&](std::vector<OdDbObjectId>& v) { v.erase(std::remove(v.begin(), v.end(), id), v.end()); };
    OdDbObject* pOwner = p->m_ownerId.stub() ? p->m_ownerId.stub()->object : nullptr;
    if (auto* b = dynamic_cast<OdDbBlockTableRecord*>(pOwner))
      drop(b->m_entities);
    else if (auto* d = dynamic_cast<OdDbDictionary*>(pOwner))
    {
      const std::size_t before = d->m_entries.size();
      d->m_entries.erase(std::remove_if(d->m_entries.begin(), d->m_entries.end(),
                                        [&](const OdDbDictionary::Entry& e) { return e.id == id; }),
                         d->m_entries.end());
      if (d->m_entries.size() != before)
      {
        d->m_byKey.clear();
        d->reindexFrom(0);
      }
    }
    else if (auto* t = dynamic_cast<OdDbSymbolTable*>(pOwner))
    {
      drop(t->m_records);
      for (auto it = t->m_index.begin(); it != t->m_index.end();)
      {
        drop(it->second);
        it = it->second.empty() ? t->m_index.erase(it) : std::next(it);
      }
    }
    else if (auto* pl = dynamic_cast<OdDbPolylineBase*>(pOwner))
    {
      drop(pl->m_vertices);
      if (pl->m_seqEnd == id)
        pl->m_seqEnd = OdDbObjectId();
    }
    else if (auto* r = dynamic_cast<OdDbBlockReference*>(pOwner))
    {
      drop(r->m_attributes);
      if (r->m_seqEnd == id)
        r->m_seqEnd = OdDbObjectId();
    }
    // A new block reference no longer counts among its block's references.
    if (auto* r = dynamic_cast<OdDbBlockReference*>(p))
      if (auto* b = dynamic_cast<OdDbBlockTableRecord*>(r->m_blockId.stub() ? r->m_blockId.stub()->object : nullptr))
        drop(b->m_references);
    if (pDb->m_clayerId == id)
      pDb->m_clayerId = pDb->m_layerZeroId;
    pStub->erased = true;
  }

  std::size_t m_stubsAtStart;
  std::vector<std::pair<std::string, OdDbDxfGroups>> m_header;
  std::unordered_map<std::string, std::size_t> m_headerIndex;
  OdDbObjectId m_clayer;
  OdGePoint3d m_ucsOrigin;
  std::unordered_map<OdDbStub*, Kept> m_kept;
  std::unordered_set<OdDbStub*> m_added;
};

void OdDbDatabase::startTransaction()
{
  // Deep nesting is a fault of the caller; a bound keeps it from eating
  // memory with copies of the header.
  if (m_transactions.size() >= 256)
    throw OdError(eTransactionIsActive);
  m_transactions.push_back(std::make_shared<DbTransactionLog>(this));
}

void OdDbDatabase::endTransaction()
{
  if (m_transactions.empty())
    throw OdError(eNoActiveTransactions);
  std::shared_ptr<DbTransactionLog> inner = m_transactions.back();
  m_transactions.pop_back();
  if (!m_transactions.empty())
    inner->mergeInto(*m_transactions.back());
}

void OdDbDatabase::abortTransaction()
{
  if (m_transactions.empty())
    throw OdError(eNoActiveTransactions);
  std::shared_ptr<DbTransactionLog> inner = m_transactions.back();
  m_transactions.pop_back();
  inner->abort(this);
  noteChange();
}

int OdDbDatabase::numActiveTransactions() const { return int(m_transactions.size()); }

void OdDbDatabase::noteWriteOpen(OdDbObject* pObject)
{
  noteChange();
  if (!m_transactions.empty() && pObject)
    m_transactions.back()->noteWriteOpen(pObject);
}

void OdDbDatabase::reserveObjects(std::size_t count)
{
  m_stubs.reserve(m_stubs.size() + count);
  if (!m_transactions.empty())
    m_transactions.back()->reserveAdded(count);
}

void OdDbDatabase::noteAdded(OdDbStub* pStub)
{
  noteChange();
  if (!m_transactions.empty())
    m_transactions.back()->noteAdded(pStub);
}
