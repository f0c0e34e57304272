// Symbol tables, their iterator, and the layer, text style and line type
// records.

#include "OdDbSymbolTable.h"

#include "DbIdCursor.h"
#include "DbNameKey.h"
#include "DbEntityHelpers.h"
#include "OdDbDatabase.h"
#include "OdDbDgnLSModifiers.h"
#include "OdDbStub.h"
#include "OdError.h"
#include "OdRxClass.h"

// The base classes are registered with nullptr where a creating function could stand, so only the
// concrete tables and records can be made through their class.
RX_DEFINE_BUILTIN_MEMBERS(OdDbSymbolTableIterator, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdDbSymbolTable, OdDbObject, nullptr)
DB_DEFINE_MEMBERS(OdDbBlockTable, OdDbSymbolTable)
DB_DEFINE_MEMBERS(OdDbLayerTable, OdDbSymbolTable)
DB_DEFINE_MEMBERS(OdDbTextStyleTable, OdDbSymbolTable)
DB_DEFINE_MEMBERS(OdDbLinetypeTable, OdDbSymbolTable)
RX_DEFINE_BUILTIN_MEMBERS(OdDbSymbolTableRecord, OdDbObject, nullptr)
DB_DEFINE_MEMBERS(OdDbLayerTableRecord, OdDbSymbolTableRecord)
DB_DEFINE_MEMBERS(OdDbTextStyleTableRecord, OdDbSymbolTableRecord)
DB_DEFINE_MEMBERS(OdDbLinetypeTableRecord, OdDbSymbolTableRecord)
DB_DEFINE_MEMBERS(OdDbRegAppTable, OdDbSymbolTable)
DB_DEFINE_MEMBERS(OdDbViewTable, OdDbSymbolTable)
DB_DEFINE_MEMBERS(OdDbViewportTable, OdDbSymbolTable)
DB_DEFINE_MEMBERS(OdDbUCSTable, OdDbSymbolTable)
DB_DEFINE_MEMBERS(OdDbDimStyleTable, OdDbSymbolTable)
DB_DEFINE_MEMBERS(OdDbRegAppTableRecord, OdDbSymbolTableRecord)
RX_DEFINE_BUILTIN_MEMBERS(OdDbAbstractViewTableRecord, OdDbSymbolTableRecord, nullptr)
DB_DEFINE_MEMBERS(OdDbViewTableRecord, OdDbAbstractViewTableRecord)
DB_DEFINE_MEMBERS(OdDbViewportTableRecord, OdDbAbstractViewTableRecord)
DB_DEFINE_MEMBERS(OdDbUCSTableRecord, OdDbSymbolTableRecord)
DB_DEFINE_MEMBERS(OdDbDimStyleTableRecord, OdDbSymbolTableRecord)

namespace
{
// Symbol names match ignoring case.
std::wstring nameKey(const OdString& name) { return dbNameKey(name); }

// Takes the object straight from the stub without opening it, so no open mode is needed and an
// erased object is found as well. A null id gives nullptr.
OdDbObject* objectOf(const OdDbObjectId& id)
{
  return id.stub() ? id.stub()->object : nullptr;
}

// The class test is what makes the cast below it valid; an id of any other kind of object gives
// nullptr.
OdDbSymbolTableRecord* recordOf(const OdDbObjectId& id)
{
  OdDbObject* pObject = objectOf(id);
  return pObject && pObject->isKindOf(OdDbSymbolTableRecord::desc()) ? static_cast<OdDbSymbolTableRecord*>(pObject)
                                                                        : nullptr;
}

// The table that owns a record, when its owner is one.
OdDbSymbolTable* owningTable(const OdDbSymbolTableRecord* pRecord)
{
  OdDbObject* pOwner = objectOf(pRecord->ownerId());
  return pOwner && pOwner->isKindOf(OdDbSymbolTable::desc()) ? static_cast<OdDbSymbolTable*>(pOwner) : nullptr;
}
} // namespace

// ---------------------------------------------------------------------------
// The iterator walks the table's live list by position, so records added
// while it walks are met and nothing is read past the end.

class TableRecordIterator : public OdDbSymbolTableIterator
{
public:
  explicit TableRecordIterator(const OdDbSymbolTable* pTable) : m_pTable(pTable) {}

  void start(bool atBeginning, bool skipDeleted) override { m_cursor.start(records(), atBeginning, skipDeleted); }
  bool done() const override { return m_cursor.done(records()); }
  void step(bool forward, bool skipDeleted) override { m_cursor.step(records(), forward, skipDeleted); }
  OdDbObjectId getRecordId() const override { return m_cursor.current(records()); }

  // openErasedRecord matters when the walk was started without skipping deleted records, since the
  // current id may then be an erased one.
  OdDbSymbolTableRecordPtr getRecord(OdDb::OpenMode openMode, bool openErasedRecord) const override
  {
    return OdDbSymbolTableRecord::cast(getRecordId().openObject(openMode, openErasedRecord));
  }

  bool seek(const OdDbObjectId& recordId) override { return m_cursor.seek(records(), recordId); }

private:
  // The list is fetched anew for each call. An added record may make the vector move its storage,
  // so a kept vector iterator could dangle where a position in the cursor does not.
  const std::vector<OdDbObjectId>& records() const { return m_pTable->m_records; }

  // Holds a reference, so the table outlives the iterator that walks its list.
  OdSmartPtr<OdDbSymbolTable> m_pTable;
  DbIdCursor m_cursor;
};

// ---------------------------------------------------------------------------
// OdDbSymbolTable

OdDbSymbolTable::OdDbSymbolTable() = default;

// Both overloads order a stored key against a name, which lets the index be searched with a
// DbNameView without building a key string first. dbCompareNameKey takes the name first, so the
// sign is turned round here: the key is less when the name compares greater. The two must stay
// mirror images, or lookups in the index would miss entries.
bool OdDbSymbolTable::NameKeyLess::operator()(const std::wstring& key, const DbNameView& name) const
{
  return dbCompareNameKey(name, key) > 0;
}

bool OdDbSymbolTable::NameKeyLess::operator()(const DbNameView& name, const std::wstring& key) const
{
  return dbCompareNameKey(name, key) < 0;
}

OdDbObjectId OdDbSymbolTable::findByName(const OdString& name, bool getErasedRecord) const
{
  return findByName(DbNameView(name), getErasedRecord);
}

// Looks up the names that match ignoring case and then picks among the ids filed under that key. A
// live record wins wherever it stands in the list. An erased one is given only on request and only
// when no live one matches; of several erased ones the last filed is taken. This does no open
// check itself, so getAt makes it for outside callers.
OdDbObjectId OdDbSymbolTable::findByName(const DbNameView& name, bool getErasedRecord) const
{
  auto it = m_index.find(name);
  if (it == m_index.end())
    return OdDbObjectId();
  OdDbObjectId erasedOne;
  for (const OdDbObjectId& id : it->second)
  {
    const OdDbSymbolTableRecord* pRecord = recordOf(id);
    // The index remembers every name a record carried; only its current one counts.
    if (!pRecord || !dbSameName(name, pRecord->getName()))
      continue;
    if (!id.isErased())
      return id;
    erasedOne = id;
  }
  return getErasedRecord ? erasedOne : OdDbObjectId();
}

OdDbObjectId OdDbSymbolTable::getAt(const OdString& recordName, bool getErasedRecord) const
{
  assertReadEnabled();
  return findByName(recordName, getErasedRecord);
}

// The flag is needed twice: once so that the lookup may give an erased record, and once so that
// opening its id may succeed.
OdDbSymbolTableRecordPtr OdDbSymbolTable::getAt(const OdString& recordName, OdDb::OpenMode openMode,
                                                bool getErasedRecord) const
{
  const OdDbObjectId id = getAt(recordName, getErasedRecord);
  return OdDbSymbolTableRecord::cast(id.openObject(openMode, getErasedRecord));
}

bool OdDbSymbolTable::has(const OdString& recordName) const
{
  return !getAt(recordName).isNull();
}

// An erased record answers false although its id stays in the list. The search is linear, unlike
// the one by name.
bool OdDbSymbolTable::has(const OdDbObjectId& recordId) const
{
  assertReadEnabled();
  if (recordId.isNull() || recordId.isErased())
    return false;
  for (const OdDbObjectId& id : m_records)
    if (id == recordId)
      return true;
  return false;
}

// Enters a named record in the table and gives its id. All checks come before the first change, so
// a throw leaves the list, the index and the record as they were. The record needs its name
// beforehand, because the index is filled from it here.
OdDbObjectId OdDbSymbolTable::add(OdDbSymbolTableRecord* pRecord)
{
  assertWriteEnabled();
  if (!pRecord)
    throw OdError(eNullObjectPointer);
  if (!pRecord->isKindOf(recordClass()))
    throw OdError(eWrongObjectType);
  OdDbDatabase* pDb = database();
  if (!pDb)
    throw OdError(eNoDatabase);
  // A record already in this database is accepted as long as it has no owner; it then only gets
  // this table as its owner. One from another database, or one that is owned, is refused.
  if (pRecord->database())
  {
    if (pRecord->database() != pDb)
      throw OdError(eWrongDatabase);
    if (!pRecord->ownerId().isNull())
      throw OdError(eAlreadyInDb);
  }
  const OdString name = pRecord->getName();
  if (name.isEmpty())
    throw OdError(eEmptyRecordName);
  // Only live records count, so the name of an erased one can be used again. The erased record
  // then meets this conflict when it is brought back, in its subErase.
  if (!findByName(name, false).isNull())
    throw OdError(eDuplicateRecordName);

  OdDbObjectId id;
  if (pRecord->database())
  {
    pRecord->setOwnerId(objectId());
    id = pRecord->objectId();
  }
  else
    id = pDb->addOdDbObject(pRecord, objectId());
  // The list gives the iteration order and the index serves lookups by name. Both must receive the
  // id, or the record would be met by one way and not by the other.
  m_records.push_back(id);
  m_index[nameKey(name)].push_back(id);
  return id;
}

OdDbSymbolTableIteratorPtr OdDbSymbolTable::newIterator(bool atBeginning, bool skipDeleted) const
{
  assertReadEnabled();
  // The pointer is attached, taking over the reference that the new iterator starts with.
  OdDbSymbolTableIteratorPtr pIter(new OdRxObjectImpl<TableRecordIterator>(this), kOdRxAttach);
  pIter->start(atBeginning, skipDeleted);
  return pIter;
}

// Erasing a table is refused for any caller; undoing an erase passes without further checks.
void OdDbSymbolTable::subErase(bool erasing)
{
  if (erasing)
    throw OdError(eCannotBeErasedByCaller);
}

// Throws when a live record other than recordId has the name. A record may therefore be given its
// own name in other letter case, such as "Wall" to "WALL".
void OdDbSymbolTable::checkName(const OdString& name, const OdDbObjectId& recordId) const
{
  const OdDbObjectId holder = findByName(name, false);
  if (!holder.isNull() && holder != recordId)
    throw OdError(eDuplicateRecordName);
}

// Files the record under its new key and leaves the old entry in place, which findByName skips by
// comparing the current name. A change of letter case alone gives the same key and adds nothing.
void OdDbSymbolTable::recordRenamed(const OdDbObjectId& recordId, const OdString& oldName, const OdString& newName)
{
  const std::wstring newKey = nameKey(newName);
  if (newKey == nameKey(oldName))
    return;
  std::vector<OdDbObjectId>& ids = m_index[newKey];
  // The id may be here from an earlier time: after A to B and back to A, the entry for A still
  // exists and must not be doubled.
  for (const OdDbObjectId& id : ids)
    if (id == recordId)
      return;
  ids.push_back(recordId);
}

OdDbBlockTable::OdDbBlockTable() = default;
OdRxClass* OdDbBlockTable::recordClass() const
{
  return OdDbBlockTableRecord::desc();
}

OdDbLayerTable::OdDbLayerTable() = default;
OdRxClass* OdDbLayerTable::recordClass() const
{
  return OdDbLayerTableRecord::desc();
}

OdDbTextStyleTable::OdDbTextStyleTable() = default;
OdRxClass* OdDbTextStyleTable::recordClass() const
{
  return OdDbTextStyleTableRecord::desc();
}

OdDbLinetypeTable::OdDbLinetypeTable() = default;
OdRxClass* OdDbLinetypeTable::recordClass() const
{
  return OdDbLinetypeTableRecord::desc();
}

// Works out afresh which layers are in use; isInUse gives the outcome of the last call and does
// not follow later edits. All marks are cleared first, then layer zero, the current layer and the
// layer of each entity met in the blocks are marked.
void OdDbLayerTable::generateUsageData()
{
  assertReadEnabled();
  OdDbDatabase* pDb = database();
  // Deleted records are not skipped, so an erased layer loses its old mark too.
  for (OdDbSymbolTableIteratorPtr pIter = newIterator(true, false); !pIter->done(); pIter->step(true, false))
    if (OdDbObject* pObject = objectOf(pIter->getRecordId()))
      static_cast<OdDbLayerTableRecord*>(pObject)->m_inUse = false;
  // The id may be null or name something that is not a layer, so the class is tested before the
  // cast.
  auto markUsed = [](const OdDbObjectId& layerId) {
    OdDbObject* pObject = objectOf(layerId);
    if (pObject && pObject->isKindOf(OdDbLayerTableRecord::desc()))
      static_cast<OdDbLayerTableRecord*>(pObject)->m_inUse = true;
  };
  // Without a database there are no blocks to look through; the marks stay cleared.
  if (!pDb)
    return;
  markUsed(pDb->getLayerZeroId());
  markUsed(pDb->getCLAYER());

  OdDbBlockTablePtr pBlocks = OdDbBlockTable::cast(pDb->getBlockTableId().openObject());
  if (pBlocks.isNull())
    return;
  for (OdDbSymbolTableIteratorPtr pIter = pBlocks->newIterator(); !pIter->done(); pIter->step())
  {
    OdDbBlockTableRecordPtr pBlock = OdDbBlockTableRecord::cast(pIter->getRecordId().openObject());
    if (pBlock.isNull())
      continue;
    for (OdDbObjectIteratorPtr pEntities = pBlock->newIterator(); !pEntities->done(); pEntities->step())
    {
      // Only the layer id is needed, so the entity is looked at directly instead of being opened.
      OdDbObject* pEntity = objectOf(pEntities->objectId());
      if (pEntity && pEntity->isKindOf(OdDbEntity::desc()))
        markUsed(static_cast<OdDbEntity*>(pEntity)->layerId());
    }
  }
}

// ---------------------------------------------------------------------------
// Records

OdDbSymbolTableRecord::OdDbSymbolTableRecord() = default;

// Makes no read check, since findByName calls it on records that were not opened.
OdString OdDbSymbolTableRecord::getName() const
{
  return m_name;
}

// The name is checked before it is stored, so a duplicate throws with the old name still in place.
// The table is told afterwards, with both names, so that its index can find the record. A record
// outside a table is just renamed.
void OdDbSymbolTableRecord::setName(const OdString& name)
{
  assertWriteEnabled();
  if (name.isEmpty())
    throw OdError(eEmptyRecordName);
  OdDbSymbolTable* pTable = owningTable(this);
  // An erased record may take a name that is in use, because it does not count in the lookup of
  // live records. The check is made up for in subErase when the record comes back.
  if (pTable && !isErased())
    pTable->checkName(name, objectId());
  const OdString oldName = m_name;
  m_name = name;
  if (pTable)
    pTable->recordRenamed(objectId(), oldName, name);
}

// Refuses to erase an object the database calls permanent. Coming back from erasure is checked as
// well: if a live record has taken the name meanwhile, eDuplicateRecordName is thrown.
void OdDbSymbolTableRecord::subErase(bool erasing)
{
  OdDbDatabase* pDb = database();
  if (erasing)
  {
    if (pDb && pDb->isPermanentObject(objectId()))
      throw OdError(eCannotBeErasedByCaller);
    return;
  }
  if (OdDbSymbolTable* pTable = owningTable(this))
    pTable->checkName(m_name, objectId());
}

OdDbLayerTableRecord::OdDbLayerTableRecord()
{
  m_color.setColorIndex(OdCmEntityColor::kACIforeground);
}

bool OdDbLayerTableRecord::isOff() const
{
  assertReadEnabled();
  return m_off;
}

void OdDbLayerTableRecord::setIsOff(bool off)
{
  assertWriteEnabled();
  m_off = off;
}

bool OdDbLayerTableRecord::isFrozen() const
{
  assertReadEnabled();
  return m_frozen;
}

void OdDbLayerTableRecord::setIsFrozen(bool frozen)
{
  assertWriteEnabled();
  m_frozen = frozen;
}

bool OdDbLayerTableRecord::isPlottable() const
{
  assertReadEnabled();
  return m_plottable;
}

void OdDbLayerTableRecord::setIsPlottable(bool plottable)
{
  assertWriteEnabled();
  m_plottable = plottable;
}

OdCmEntityColor OdDbLayerTableRecord::color() const
{
  assertReadEnabled();
  return m_color;
}

void OdDbLayerTableRecord::setColor(const OdCmEntityColor& color)
{
  assertWriteEnabled();
  m_color = color;
}

bool OdDbLayerTableRecord::isInUse() const
{
  assertReadEnabled();
  return m_inUse;
}

OdDbTextStyleTableRecord::OdDbTextStyleTableRecord() = default;

OdString OdDbTextStyleTableRecord::fileName() const
{
  assertReadEnabled();
  return m_fileName;
}

void OdDbTextStyleTableRecord::setFileName(const OdString& fileName)
{
  assertWriteEnabled();
  m_fileName = fileName;
}

// A null source, or the style itself, ends the copy after the base class part.
void OdDbTextStyleTableRecord::copyFrom(const OdRxObject* pSource)
{
  OdDbSymbolTableRecord::copyFrom(pSource);
  const OdDbTextStyleTableRecord* pStyle = static_cast<const OdDbTextStyleTableRecord*>(pSource);
  if (!pStyle || pStyle == this)
    return;
  assertWriteEnabled();
  // The name goes through setName so that the owning table's duplicate check and index are kept.
  // It is set before the style's own fields, so if it throws none of those have been changed.
  setName(pStyle->getName());
  setFlags(pStyle->flags());
  m_fileName = pStyle->fileName();
  m_bigFontFileName = pStyle->bigFontFileName();
  m_textSize = pStyle->textSize();
  m_xScale = pStyle->xScale();
  m_oblique = pStyle->obliquingAngle();
  m_priorSize = pStyle->priorSize();
  m_generation = pStyle->textGenerationFlags();
}

OdDbLinetypeTableRecord::OdDbLinetypeTableRecord() = default;

// Starts from the flags of the base class and lets the line style extension, when there is one,
// change them and set the traits. With traits and a database it first tries a cached drawing,
// which is kept until the database's change stamp moves.
OdUInt32 OdDbLinetypeTableRecord::setAttributes(OdGiDrawableTraits* pTraits) const
{
  OdUInt32 flags = OdDbSymbolTableRecord::setAttributes(pTraits);
  // The extension leaves the flags as they are for a linetype without a
  // DGN line style.
  OdRxObjectPtr x = OdDbDgnLSPE::desc() ? isA()->getX(OdDbDgnLSPE::desc()) : OdRxObjectPtr();
  if (x.isNull())
    return flags;
  const OdDbDgnLSPE* pLineStyles = static_cast<const OdDbDgnLSPE*>(x.get());
  // Asked without traits (is it a DGN line style at all?) nothing is built;
  // a linetype outside a database has no stamp to keep a cache by.
  OdDbDatabase* pDb = database();
  if (pTraits && pDb)
  {
    const OdUInt64 stamp = pDb->changeStamp();
    // The cache holds for one extension and one stamp. Another extension, or any change that moves
    // the stamp, builds it again.
    if (m_pLSCacheMaker != pLineStyles || m_lsCacheStamp != stamp)
    {
      // The stamp of before the build: a change made while building leaves
      // the cache stale.
      OdRxObjectPtr made;
      // A failed build is kept as a null cache together with its stamp, so it is not tried again
      // on each call while the database is unchanged.
      if (!pLineStyles->createCache(this, made))
        made = nullptr;
      m_pLSCache = made;
      m_pLSCacheMaker = pLineStyles;
      m_lsCacheStamp = stamp;
    }
    // When the cache cannot be applied, control falls through to the uncached call below.
    if (!m_pLSCache.isNull() && pLineStyles->setAttributesFromCache(m_pLSCache.get(), flags, pTraits))
      return flags;
  }
  // Without a cache: no definition (the flags stay), or a pattern that
  // cannot be built (drawn continuous).
  pLineStyles->setAttributes(this, flags, pTraits);
  return flags;
}

// Range check for all the reading accessors of a dash: with three dashes the valid indexes are 0
// to 2, and anything else throws.
const OdDbLinetypeTableRecord::Dash& OdDbLinetypeTableRecord::dashAt(int index) const
{
  assertReadEnabled();
  if (index < 0 || static_cast<std::size_t>(index) >= m_dashes.size())
    throw OdError_InvalidIndex();
  return m_dashes[static_cast<std::size_t>(index)];
}

// Chosen for a non-const record, and demands that it be open for write. The setters below get
// their write check and their range check from here. A non-const caller that only reads is held to
// the write check too.
OdDbLinetypeTableRecord::Dash& OdDbLinetypeTableRecord::dashAt(int index)
{
  assertWriteEnabled();
  if (index < 0 || static_cast<std::size_t>(index) >= m_dashes.size())
    throw OdError_InvalidIndex();
  return m_dashes[static_cast<std::size_t>(index)];
}

int OdDbLinetypeTableRecord::numDashes() const
{
  assertReadEnabled();
  return static_cast<int>(m_dashes.size());
}

// Accepts 0 to kMaxDashes. Growing adds dashes with default values and leaves the present ones;
// shrinking drops those at the end. References taken from dashAt do not survive a change that
// moves the storage.
void OdDbLinetypeTableRecord::setNumDashes(int count)
{
  assertWriteEnabled();
  if (count < 0 || count > kMaxDashes)
    throw OdError(eInvalidInput);
  m_dashes.resize(static_cast<std::size_t>(count));
}

double OdDbLinetypeTableRecord::dashLengthAt(int index) const
{
  return dashAt(index).length;
}

void OdDbLinetypeTableRecord::setDashLengthAt(int index, double length)
{
  dashAt(index).length = length;
}

OdDbObjectId OdDbLinetypeTableRecord::shapeStyleAt(int index) const
{
  return dashAt(index).shapeStyle;
}

void OdDbLinetypeTableRecord::setShapeStyleAt(int index, const OdDbObjectId& styleId)
{
  dashAt(index).shapeStyle = styleId;
}

OdUInt16 OdDbLinetypeTableRecord::shapeNumberAt(int index) const
{
  return dashAt(index).shapeNumber;
}

void OdDbLinetypeTableRecord::setShapeNumberAt(int index, OdUInt16 shapeNumber)
{
  dashAt(index).shapeNumber = shapeNumber;
}

OdString OdDbLinetypeTableRecord::textAt(int index) const
{
  return dashAt(index).text;
}

void OdDbLinetypeTableRecord::setTextAt(int index, const OdString& text)
{
  dashAt(index).text = text;
}

// Any one of the three is enough, so a dash with only a shape number counts, as does one with only
// a style.
bool OdDbLinetypeTableRecord::hasShapeOrTextAt(int index) const
{
  const Dash& dash = dashAt(index);
  return !dash.shapeStyle.isNull() || dash.shapeNumber != 0 || !dash.text.isEmpty();
}

double OdDbLinetypeTableRecord::patternLength() const
{
  assertReadEnabled();
  return m_patternLength;
}

// The length is stored as given and not summed from the dashes. After setDashLengthAt or
// setNumDashes the caller has to set it to match.
void OdDbLinetypeTableRecord::setPatternLength(double length)
{
  assertWriteEnabled();
  m_patternLength = length;
}

// ---------------------------------------------------------------------------
// Names in files, records as read

OdString OdDbSymbolTable::dxfName() const
{
  return L"TABLE";
}

// A record has no name of its own for the file: it takes that of the table that owns it, and gives
// an empty string while it has no such owner.
OdString OdDbSymbolTableRecord::dxfName() const
{
  if (OdDbSymbolTable* pTable = owningTable(this))
    return OdString(pTable->tableName());
  return OdString();
}

// Entry for records coming from a file, with the handle they have there. Unlike add, it checks
// neither class nor duplicate names, so two records of one name are both kept and findByName gives
// the first live one. The name must be set before the call for the index to be right.
OdDbObjectId OdDbSymbolTable::addRecordAsRead(OdDbSymbolTableRecord* pRecord, const OdDbHandle& handle)
{
  OdDbDatabase* pDb = database();
  if (!pDb)
    throw OdError(eNoDatabase);
  // A record the reader has added already is only entered in the table.
  const OdDbObjectId id = pRecord->objectId().isNull() ? pDb->addOdDbObject(pRecord, objectId(), handle)
                                                        : pRecord->objectId();
  m_records.push_back(id);
  m_index[nameKey(pRecord->getName())].push_back(id);
  return id;
}

// Defines the constructor and recordClass of a table. The class returned there is what add
// compares a new record with, so each table accepts only its own kind.
#define DB_DEFINE_TABLE(ClassName, RecordClass)                                                        \
  ClassName::ClassName() = default;                                                                    \
  OdRxClass* ClassName::recordClass() const { return RecordClass::desc(); }
DB_DEFINE_TABLE(OdDbRegAppTable, OdDbRegAppTableRecord)
DB_DEFINE_TABLE(OdDbViewTable, OdDbViewTableRecord)
DB_DEFINE_TABLE(OdDbViewportTable, OdDbViewportTableRecord)
DB_DEFINE_TABLE(OdDbUCSTable, OdDbUCSTableRecord)
DB_DEFINE_TABLE(OdDbDimStyleTable, OdDbDimStyleTableRecord)
#undef DB_DEFINE_TABLE

// ---------------------------------------------------------------------------
// Layer, text style and line type properties added for drawing files

bool OdDbLayerTableRecord::isLocked() const { return m_locked; }
void OdDbLayerTableRecord::setIsLocked(bool locked)
{
  assertWriteEnabled();
  m_locked = locked;
}
OdDbObjectId OdDbLayerTableRecord::linetypeObjectId() const { return m_linetypeId; }
void OdDbLayerTableRecord::setLinetypeObjectId(const OdDbObjectId& id)
{
  assertWriteEnabled();
  m_linetypeId = id;
}
OdDb::LineWeight OdDbLayerTableRecord::lineWeight() const { return m_lineWeight; }
void OdDbLayerTableRecord::setLineWeight(OdDb::LineWeight weight)
{
  assertWriteEnabled();
  m_lineWeight = weight;
}
// Gives the default transparency when the extended data is absent, has no group 1071 or holds one
// that cannot be parsed.
OdCmTransparency OdDbLayerTableRecord::transparency() const
{
  // Layers keep their transparency in extended data "AcCmTransparency".
  OdCmTransparency t;
  const OdDbDxfGroups data = xData(L"AcCmTransparency");
  const std::size_t pos = data.find(1071);
  // The value is parsed as a signed number and then narrowed to its low 32 bits, so -1 is handed
  // on as 0xFFFFFFFF.
  OdInt64 v;
  if (pos != OdDbDxfGroups::npos && OdDbDxfGroups::parseInt(data.at(pos).value, v))
    t.serializeIn(OdUInt32(v));
  return t;
}
// The name is text from the record's own section and is decoded on each call; without group 430
// there is nothing to decode.
OdString OdDbLayerTableRecord::colorName() const
{
  return odDbDxfDecodeText(m_groups.getText(430, "AcDbLayerTableRecord"));
}

OdString OdDbTextStyleTableRecord::bigFontFileName() const { return m_bigFontFileName; }
void OdDbTextStyleTableRecord::setBigFontFileName(const OdString& f)
{
  assertWriteEnabled();
  m_bigFontFileName = f;
}
double OdDbTextStyleTableRecord::textSize() const { return m_textSize; }
void OdDbTextStyleTableRecord::setTextSize(double size)
{
  assertWriteEnabled();
  m_textSize = size;
}
double OdDbTextStyleTableRecord::xScale() const { return m_xScale; }
void OdDbTextStyleTableRecord::setXScale(double factor)
{
  assertWriteEnabled();
  m_xScale = factor;
}
double OdDbTextStyleTableRecord::obliquingAngle() const { return m_oblique; }
void OdDbTextStyleTableRecord::setObliquingAngle(double angle)
{
  assertWriteEnabled();
  m_oblique = angle;
}
double OdDbTextStyleTableRecord::priorSize() const { return m_priorSize; }
// The test is written as "not greater than zero" so that NaN is refused as well.
void OdDbTextStyleTableRecord::setPriorSize(double size)
{
  assertWriteEnabled();
  // The size the next text of the style is offered; a file cannot hold a
  // zero or negative one.
  if (!(size > 0.0))
    throw OdError(eInvalidInput);
  m_priorSize = size;
}
bool OdDbTextStyleTableRecord::isShapeFile() const { return (flags() & 1) != 0; }
void OdDbTextStyleTableRecord::setIsShapeFile(bool shapeFile)
{
  assertWriteEnabled();
  // Only bit 1 changes. Flags of 5, a vertical shape file, become 4 when the shape bit is cleared,
  // and the style stays vertical.
  setFlags(shapeFile ? (flags() | 1) : (flags() & ~1));
}
bool OdDbTextStyleTableRecord::isVertical() const { return (flags() & 4) != 0; }
int OdDbTextStyleTableRecord::textGenerationFlags() const { return m_generation; }
// Reads the same first group 1000 that setFont writes; without it the typeface is empty.
OdString OdDbTextStyleTableRecord::typeface() const
{
  const OdDbDxfGroups data = xData(L"ACAD");
  const std::size_t pos = data.find(1000);
  return pos == OdDbDxfGroups::npos ? OdString() : odDbDxfDecodeText(data.at(pos).value);
}

OdString OdDbLinetypeTableRecord::comments() const { return m_comments; }
void OdDbLinetypeTableRecord::setComments(const OdString& comments)
{
  assertWriteEnabled();
  m_comments = comments;
}
OdGeVector2d OdDbLinetypeTableRecord::shapeOffsetAt(int index) const
{
  const Dash& d = dashAt(index);
  return OdGeVector2d(d.offsetX, d.offsetY);
}
void OdDbLinetypeTableRecord::setShapeOffsetAt(int index, const OdGeVector2d& offset)
{
  assertWriteEnabled();
  dashAt(index).offsetX = offset.x;
  dashAt(index).offsetY = offset.y;
}
double OdDbLinetypeTableRecord::shapeScaleAt(int index) const { return dashAt(index).scale; }
void OdDbLinetypeTableRecord::setShapeScaleAt(int index, double scale)
{
  assertWriteEnabled();
  dashAt(index).scale = scale;
}
double OdDbLinetypeTableRecord::shapeRotationAt(int index) const { return dashAt(index).rotation; }
void OdDbLinetypeTableRecord::setShapeRotationAt(int index, double angle)
{
  assertWriteEnabled();
  dashAt(index).rotation = angle;
}
bool OdDbLinetypeTableRecord::shapeIsUcsOrientedAt(int index) const { return dashAt(index).ucsOriented; }
void OdDbLinetypeTableRecord::setShapeIsUcsOrientedAt(int index, bool ucsOriented)
{
  assertWriteEnabled();
  dashAt(index).ucsOriented = ucsOriented;
}

// ---------------------------------------------------------------------------
// The other tables' records: accessors over their groups

OdDbRegAppTableRecord::OdDbRegAppTableRecord() = default;
OdDbAbstractViewTableRecord::OdDbAbstractViewTableRecord() = default;
OdDbViewTableRecord::OdDbViewTableRecord() = default;
OdDbViewportTableRecord::OdDbViewportTableRecord() = default;
OdDbUCSTableRecord::OdDbUCSTableRecord() = default;
OdDbDimStyleTableRecord::OdDbDimStyleTableRecord() = default;

// A viewport record has its centre in group 12, because 10 and 11 hold its corners there; a view
// record uses 10.
OdGePoint2d OdDbAbstractViewTableRecord::centerPoint() const
{
  const OdGePoint3d p = m_groups.getPoint(isKindOf(OdDbViewportTableRecord::desc()) ? 12 : 10);
  return OdGePoint2d(p.x, p.y);
}
double OdDbAbstractViewTableRecord::height() const
{
  // Both tables keep the view height in group 40; a viewport record
  // without one may carry it in 45, as viewport entities do.
  if (isKindOf(OdDbViewportTableRecord::desc()) && !m_groups.has(40))
    return m_groups.getDouble(45, 1.0);
  return m_groups.getDouble(40, 1.0);
}
double OdDbAbstractViewTableRecord::width() const
{
  if (isKindOf(OdDbViewportTableRecord::desc()))
    return height() * m_groups.getDouble(41, 1.0);
  return m_groups.getDouble(41, 1.0);
}
OdGePoint3d OdDbAbstractViewTableRecord::target() const { return m_groups.getPoint(isKindOf(OdDbViewportTableRecord::desc()) ? 17 : 12); }
// Both a missing direction and a zero vector come out as the z axis, so callers get a usable
// direction. The length is otherwise left as stored, not made one.
OdGeVector3d OdDbAbstractViewTableRecord::viewDirection() const
{
  const OdGePoint3d p = m_groups.getPoint(isKindOf(OdDbViewportTableRecord::desc()) ? 16 : 11, OdGePoint3d(0, 0, 1));
  OdGeVector3d d(p.x, p.y, p.z);
  return d.isZeroLength() ? OdGeVector3d::kZAxis : d;
}
// The angle is scaled by kDegree on the way out and divided by it in setViewTwist, so the two must
// change together.
double OdDbAbstractViewTableRecord::viewTwist() const { return m_groups.getDouble(isKindOf(OdDbViewportTableRecord::desc()) ? 51 : 50, 0.0) * kDegree; }
bool OdDbAbstractViewTableRecord::perspectiveEnabled() const { return (m_groups.getInt(71, 0) & 1) != 0; }
double OdDbAbstractViewTableRecord::lensLength() const { return m_groups.getDouble(42, 50.0); }

namespace
{
// A view record and a viewport record keep the same view under different
// group codes.
struct ViewCodes
{
  // One group code for each part of the view that the two kinds of record store differently.
  int center, target, direction, twist;
};
// The setters take their codes from here, while the getters above spell out the same pairs. A code
// changed in one place must be changed in the other, or a value set would not be read back.
ViewCodes viewCodes(const OdDbAbstractViewTableRecord* record)
{
  return record->isKindOf(OdDbViewportTableRecord::desc()) ? ViewCodes{12, 17, 16, 51} : ViewCodes{10, 12, 11, 50};
}
// Bits of group 71. The last one has the opposite sense of its accessor: set means the front clip
// is not at the eye. A mode of 19, which is 1 + 2 + 16, is perspective with the front clip on at
// its own distance.
constexpr OdInt64 kPerspectiveMode = 1, kFrontClipMode = 2, kBackClipMode = 4, kFrontClipNotAtEyeMode = 16;
} // namespace

void OdDbAbstractViewTableRecord::setCenterPoint(const OdGePoint2d& center)
{
  dxfGroupsForWrite().setPoint(viewCodes(this).center, OdGePoint3d(center.x, center.y, 0.0));
}
// On a viewport record the stored width is a ratio, so a new height also changes what width()
// gives. Once group 40 is written, height() no longer falls back on group 45.
void OdDbAbstractViewTableRecord::setHeight(double height) { dxfGroupsForWrite().setDouble(40, height); }
void OdDbAbstractViewTableRecord::setWidth(double width)
{
  // A viewport record keeps its width as the ratio to its height.
  if (isKindOf(OdDbViewportTableRecord::desc()))
  {
    // The height must be right before the width is set: 300 over a height of 200 is stored as 1.5.
    // A zero height cannot be divided by, and the ratio is then stored as 1.
    const double h = height();
    dxfGroupsForWrite().setDouble(41, h != 0.0 ? width / h : 1.0);
  }
  else
    dxfGroupsForWrite().setDouble(41, width);
}
void OdDbAbstractViewTableRecord::setTarget(const OdGePoint3d& target)
{
  dxfGroupsForWrite().setPoint(viewCodes(this).target, target);
}
// The vector is stored without scaling it to unit length; a zero one reads back as the z axis.
void OdDbAbstractViewTableRecord::setViewDirection(const OdGeVector3d& direction)
{
  dxfGroupsForWrite().setPoint(viewCodes(this).direction, OdGePoint3d(direction.x, direction.y, direction.z));
}
void OdDbAbstractViewTableRecord::setViewTwist(double twist)
{
  dxfGroupsForWrite().setDouble(viewCodes(this).twist, twist / kDegree);
}
// Changes one bit of group 71 and keeps the others: mode 3 with bit 2 switched off becomes 1. A
// missing group counts as 0.
void OdDbAbstractViewTableRecord::setViewModeBit(OdInt64 bit, bool on)
{
  const OdInt64 mode = m_groups.getInt(71, 0);
  dxfGroupsForWrite().setInt(71, on ? (mode | bit) : (mode & ~bit));
}
void OdDbAbstractViewTableRecord::setPerspectiveEnabled(bool enabled) { setViewModeBit(kPerspectiveMode, enabled); }
void OdDbAbstractViewTableRecord::setLensLength(double lensLength) { dxfGroupsForWrite().setDouble(42, lensLength); }
bool OdDbAbstractViewTableRecord::frontClipEnabled() const { return (m_groups.getInt(71, 0) & kFrontClipMode) != 0; }
void OdDbAbstractViewTableRecord::setFrontClipEnabled(bool enabled) { setViewModeBit(kFrontClipMode, enabled); }
bool OdDbAbstractViewTableRecord::backClipEnabled() const { return (m_groups.getInt(71, 0) & kBackClipMode) != 0; }
void OdDbAbstractViewTableRecord::setBackClipEnabled(bool enabled) { setViewModeBit(kBackClipMode, enabled); }
// With no group 71 the bit is clear, so the front clip counts as being at the eye.
bool OdDbAbstractViewTableRecord::frontClipAtEye() const
{
  return (m_groups.getInt(71, 0) & kFrontClipNotAtEyeMode) == 0;
}
void OdDbAbstractViewTableRecord::setFrontClipAtEye(bool atEye) { setViewModeBit(kFrontClipNotAtEyeMode, !atEye); }
double OdDbAbstractViewTableRecord::frontClipDistance() const { return m_groups.getDouble(43, 0.0); }
void OdDbAbstractViewTableRecord::setFrontClipDistance(double distance) { dxfGroupsForWrite().setDouble(43, distance); }
double OdDbAbstractViewTableRecord::backClipDistance() const { return m_groups.getDouble(44, 0.0); }
void OdDbAbstractViewTableRecord::setBackClipDistance(double distance) { dxfGroupsForWrite().setDouble(44, distance); }
int OdDbAbstractViewTableRecord::renderMode() const { return int(m_groups.getInt(281, 0)); }
// The mode is checked before the groups are touched; values outside 0 to 6 throw.
void OdDbAbstractViewTableRecord::setRenderMode(int mode)
{
  if (mode < 0 || mode > 6)
    throw OdError(eInvalidInput);
  dxfGroupsForWrite().setInt(281, mode);
}
// The groups hold a handle, which is turned into an id on each call. No handle, or a record
// outside a database, gives a null id.
OdDbObjectId OdDbAbstractViewTableRecord::visualStyle() const
{
  const OdUInt64 handle = m_groups.getHandle(348);
  OdDbDatabase* db = database();
  return handle && db ? db->getOdDbObjectId(OdDbHandle(handle)) : OdDbObjectId();
}
// A null id removes the group, so the getter finds no handle and gives a null id back.
void OdDbAbstractViewTableRecord::setVisualStyle(const OdDbObjectId& visualStyleId)
{
  if (visualStyleId.isNull())
    dxfGroupsForWrite().remove(348);
  else
    dxfGroupsForWrite().setHandle(348, OdUInt64(visualStyleId.handle()));
}

bool OdDbViewTableRecord::isPaperspaceView() const { return (flags() & 1) != 0; }
// Switches bit 1 of the record's flags and leaves the rest.
void OdDbViewTableRecord::setIsPaperspaceView(bool paper)
{
  assertWriteEnabled();
  setFlags(paper ? (flags() | 1) : (flags() & ~1));
}
OdDbObjectId OdDbViewTableRecord::getLayout() const { return m_layoutId; }
void OdDbViewTableRecord::setLayout(const OdDbObjectId& layoutId)
{
  assertWriteEnabled();
  m_layoutId = layoutId;
}

void OdDbViewportTableRecord::setLowerLeftCorner(const OdGePoint2d& corner)
{
  dxfGroupsForWrite().setPoint(10, OdGePoint3d(corner.x, corner.y, 0.0));
}
void OdDbViewportTableRecord::setUpperRightCorner(const OdGePoint2d& corner)
{
  dxfGroupsForWrite().setPoint(11, OdGePoint3d(corner.x, corner.y, 0.0));
}

// Gives the first match for the active viewport's name, or adds a record when there is none. A
// null database or a missing table gives a null id.
OdDbObjectId OdDbViewportTableRecord::findOrCreateActive(OdDbDatabase* database)
{
  if (!database)
    return OdDbObjectId();
  OdDbSymbolTablePtr table = OdDbSymbolTable::cast(database->getViewportTableId().openObject().get());
  if (table.isNull())
    return OdDbObjectId();
  const OdString name(L"*Active");
  const OdDbObjectId found = table->getAt(name);
  if (!found.isNull())
    return found;
  // The table is opened for write only now, when a record has to be added; a successful lookup
  // needs no more than read access.
  table = OdDbSymbolTable::cast(database->getViewportTableId().openObject(OdDb::kForWrite).get());
  OdDbViewportTableRecordPtr record = OdDbViewportTableRecord::createObject();
  // The name has to come before add, which refuses a record without one.
  record->setName(name);
  return table->add(record.get());
}

OdGePoint2d OdDbViewportTableRecord::lowerLeftCorner() const
{
  const OdGePoint3d p = m_groups.getPoint(10);
  return OdGePoint2d(p.x, p.y);
}
// Without group 11 the corner is (1, 1).
OdGePoint2d OdDbViewportTableRecord::upperRightCorner() const
{
  const OdGePoint3d p = m_groups.getPoint(11, OdGePoint3d(1, 1, 0));
  return OdGePoint2d(p.x, p.y);
}

OdGePoint3d OdDbUCSTableRecord::origin() const { return m_groups.getPoint(10); }
// Missing axis groups give the x and y axes (1, 0, 0) and (0, 1, 0). Stored vectors are returned
// as they are, without being made unit length or perpendicular.
OdGeVector3d OdDbUCSTableRecord::xAxis() const
{
  const OdGePoint3d p = m_groups.getPoint(11, OdGePoint3d(1, 0, 0));
  return OdGeVector3d(p.x, p.y, p.z);
}
OdGeVector3d OdDbUCSTableRecord::yAxis() const
{
  const OdGePoint3d p = m_groups.getPoint(12, OdGePoint3d(0, 1, 0));
  return OdGeVector3d(p.x, p.y, p.z);
}

// These three read any group by its code, for callers that have a code and not a named accessor.
double OdDbDimStyleTableRecord::getDouble(int code, double def) const { return m_groups.getDouble(code, def); }
int OdDbDimStyleTableRecord::getInt(int code, int def) const { return int(m_groups.getInt(code, def)); }
OdString OdDbDimStyleTableRecord::getText(int code) const { return odDbDxfDecodeText(m_groups.getText(code)); }


// Each macro from here on turns one entry of the included list into a getter and a setter over the
// groups. The getter falls back on the entry's default when the group is absent, so a variable
// never set needs no group.
#define DIMVAR_REAL(name, Name, code, def)                                                                          \
  double OdDbDimStyleTableRecord::name() const { return m_groups.getDouble(code, def); }                            \
  void OdDbDimStyleTableRecord::set##Name(double value)                                                              \
  {                                                                                                                  \
    assertWriteEnabled();                                                                                            \
    m_groups.setDouble(code, value);                                                                                 \
  }
#define DIMVAR_INT(name, Name, code, def)                                                                           \
  int OdDbDimStyleTableRecord::name() const { return int(m_groups.getInt(code, def)); }                             \
  void OdDbDimStyleTableRecord::set##Name(int value)                                                                 \
  {                                                                                                                  \
    assertWriteEnabled();                                                                                            \
    m_groups.setInt(code, value);                                                                                    \
  }
// The flag is held as 1 or 0, and any value other than zero reads as true.
#define DIMVAR_FLAG(name, Name, code, def)                                                                          \
  bool OdDbDimStyleTableRecord::name() const { return m_groups.getInt(code, def ? 1 : 0) != 0; }                    \
  void OdDbDimStyleTableRecord::set##Name(bool value)                                                                \
  {                                                                                                                  \
    assertWriteEnabled();                                                                                            \
    m_groups.setInt(code, value ? 1 : 0);                                                                            \
  }
// Text is encoded for the file when set and decoded when read, so the groups hold the file's form.
#define DIMVAR_TEXT(name, Name, code)                                                                               \
  OdString OdDbDimStyleTableRecord::name() const { return odDbDxfDecodeText(m_groups.getText(code)); }              \
  void OdDbDimStyleTableRecord::set##Name(const OdString& value)                                                     \
  {                                                                                                                  \
    assertWriteEnabled();                                                                                            \
    m_groups.set(code, odDbDxfUtf8(value));                                                                          \
  }
// The groups hold a colour number, not the colour object; a missing group is read as number 0 and
// converted from that.
#define DIMVAR_COLOR(name, Name, code)                                                                              \
  OdCmEntityColor OdDbDimStyleTableRecord::name() const { return dimColorOfNumber(int(m_groups.getInt(code, 0))); } \
  void OdDbDimStyleTableRecord::set##Name(const OdCmEntityColor& value)                                              \
  {                                                                                                                  \
    assertWriteEnabled();                                                                                            \
    m_groups.setInt(code, dimColorNumber(value));                                                                    \
  }
// A reference is kept as a handle and resolved through the database on each read, so a style
// outside a database gives a null id even when the handle is there. Setting null removes the
// group.
#define DIMVAR_REF(name, Name, code)                                                                                \
  OdDbObjectId OdDbDimStyleTableRecord::name() const                                                                 \
  {                                                                                                                  \
    OdDbDatabase* pDb = database();                                                                                  \
    const OdUInt64 h = m_groups.getHandle(code);                                                                     \
    return pDb && h ? pDb->getOdDbObjectId(OdDbHandle(h)) : OdDbObjectId();                                          \
  }                                                                                                                  \
  void OdDbDimStyleTableRecord::set##Name(const OdDbObjectId& value)                                                 \
  {                                                                                                                  \
    assertWriteEnabled();                                                                                            \
    if (value.isNull())                                                                                              \
      m_groups.remove(code);                                                                                         \
    else                                                                                                             \
      m_groups.setHandle(code, OdUInt64(value.handle()));                                                            \
  }
#include "OdDbDimVars.def"

// This value and the three after it are kept in members instead of groups, which is why
// copyDimVarsFrom has to copy them separately.
void OdDbDimStyleTableRecord::setDimmzf(double value)
{
  assertWriteEnabled();
  m_mzf = value;
}
void OdDbDimStyleTableRecord::setDimmzs(const OdString& value)
{
  assertWriteEnabled();
  m_mzs = value;
}
void OdDbDimStyleTableRecord::setDimaltmzf(double value)
{
  assertWriteEnabled();
  m_altMzf = value;
}
void OdDbDimStyleTableRecord::setDimaltmzs(const OdString& value)
{
  assertWriteEnabled();
  m_altMzs = value;
}

namespace
{
// The codes of the dimension variables, in the order the copy puts them.
constexpr int kDimVarCodes[] = {
#define DIMVAR_REAL(name, Name, code, def) code,
#define DIMVAR_INT(name, Name, code, def) code,
#define DIMVAR_FLAG(name, Name, code, def) code,
#define DIMVAR_TEXT(name, Name, code) code,
#define DIMVAR_COLOR(name, Name, code) code,
#define DIMVAR_REF(name, Name, code) code,
#include "OdDbDimVars.def"
};
// Every code in the list must be below this limit, since the codes index an array of this size.
// Extended data codes start at it and therefore never count as variables.
constexpr int kDimVarCodeLimit = 1000;

// For each code below the limit, its place in kDimVarCodes plus one (0 for
// a code that is no variable's).
struct DimVarSlots
{
  // If the third entry of kDimVarCodes were code 42, slot[42] would be 3. The added one keeps the
  // first entry distinct from 0, which means no variable.
  std::array<OdUInt8, kDimVarCodeLimit> slot{};
  DimVarSlots()
  {
    static_assert(sizeof(kDimVarCodes) / sizeof(int) < 255, "a slot is one byte");
    for (std::size_t i = 0; i < sizeof(kDimVarCodes) / sizeof(int); ++i)
      slot[std::size_t(kDimVarCodes[i])] = OdUInt8(i + 1);
  }
  // The range test comes first, so a negative code or one of the extended data gives 0 and does
  // not index outside the array.
  int of(int code) const { return code >= 0 && code < kDimVarCodeLimit ? slot[std::size_t(code)] : 0; }
};
// The table is built at the first call and shared from then on; the language makes this first
// build happen once even with several threads.
const DimVarSlots& dimVarSlots()
{
  static const DimVarSlots slots;
  return slots;
}
} // namespace

void OdDbDimStyleTableRecord::copyDimVarsFrom(const OdDbDimStyleTableRecord& other)
{
  assertWriteEnabled();
  if (&other == this)
    return;
  // Each variable is taken as the other style keeps it (the text of the
  // value stays exact), and one the other style leaves out goes here as
  // well. The groups are made again in one pass: what is no variable's
  // stays in its order, the variables follow in the order of their table
  // at the end of the body, and extended data stays after them.
  const DimVarSlots& slots = dimVarSlots();
  constexpr std::size_t kCount = sizeof(kDimVarCodes) / sizeof(int);
  // For each variable the offset of its group in the other style, or npos where that style leaves
  // it out. The offsets stay valid because the source is not changed before they are used.
  std::array<std::size_t, kCount> theirs;
  theirs.fill(OdDbDxfGroups::npos);
  const OdDbDxfGroups& source = other.m_groups;
  // The walk ends at the first 1001, where extended data begins.
  for (auto it = source.begin(), e = source.end(); it != e && it.code() != 1001; ++it)
  {
    const int slot = slots.of(it.code());
    // Where a code occurs twice, the first occurrence counts.
    if (slot && theirs[std::size_t(slot - 1)] == OdDbDxfGroups::npos)
      theirs[std::size_t(slot - 1)] = it.offset();
  }
  OdDbDxfGroups groups;
  // The two sizes together are enough room, since each group copied comes from one of the two
  // sources.
  groups.reserve(m_groups.storedSize() + source.storedSize());
  const std::size_t xdata = m_groups.xdataOffset();
  auto it = m_groups.begin();
  const auto e = m_groups.end();
  // This loop and the last one share the same iterator. It stops at the extended data, the
  // variables are put in between, and the last loop goes on from there.
  for (; it != e && it.offset() < xdata; ++it)
    if (!slots.of(it.code()))
      groups.appendCopy(m_groups, it.offset());
  for (std::size_t i = 0; i < kCount; ++i)
    if (theirs[i] != OdDbDxfGroups::npos)
      groups.appendText(kDimVarCodes[i], source.at(theirs[i]).value);
  for (; it != e; ++it)
    groups.appendCopy(m_groups, it.offset());
  // The groups are replaced only after the last copy, because both copying loops read from the old
  // ones.
  m_groups = std::move(groups);
  m_mzf = other.m_mzf;
  m_mzs = other.m_mzs;
  m_altMzf = other.m_altMzf;
  m_altMzs = other.m_altMzs;
}

namespace
{
// Extended data needs its application in the table of the object's
// database.
void registerApp(const OdDbObject* pObject, const OdString& name)
{
  // Throws eNoDatabase for an object outside a database, so callers cannot store application data
  // with values on one.
  OdDbDatabase* pDb = pObject->database();
  if (!pDb)
    throw OdError(eNoDatabase);
  OdDbSymbolTablePtr pTable = pDb->getRegAppTableId().safeOpenObject(OdDb::kForWrite);
  // A registered application is left as it is, which makes repeated calls harmless; add would
  // otherwise throw for the duplicate name.
  if (!pTable->getAt(name).isNull())
    return;
  OdDbRegAppTableRecordPtr pApp = OdDbRegAppTableRecord::createObject();
  pApp->setName(name);
  pTable->add(pApp);
}

// Starts a block of extended data with the application's name in group 1001, which has to come
// before its values. The setters pass this head alone to setXData when there is no value to store.
OdDbDxfGroups appData(const char* name)
{
  OdDbDxfGroups g;
  g.append(1001, std::string_view(name));
  return g;
}
} // namespace

void OdDbLayerTableRecord::setTransparency(const OdCmTransparency& transparency)
{
  assertWriteEnabled();
  // Only a transparency given by alpha is stored as a value; for any other kind just the
  // application's head is passed on.
  if (!transparency.isByAlpha())
  {
    setXData(appData("AcCmTransparency"));
    return;
  }
  // The application is registered before the data that names it is set. This throws for a layer
  // outside a database, in which case the extended data has not been touched.
  registerApp(this, L"AcCmTransparency");
  OdDbDxfGroups g = appData("AcCmTransparency");
  g.append(1071, OdInt64(transparency.serializeOut()));
  setXData(g);
}

// With the texts "" and "Doors" the result is "Doors". If there are fewer than two texts the
// description is empty.
OdString OdDbLayerTableRecord::description() const
{
  // The description is the second text of the application's data (the
  // first is kept empty).
  const OdDbDxfGroups data = xData(L"AcAecLayerStandard");
  std::size_t pos = data.find(1000);
  if (pos == OdDbDxfGroups::npos)
    return OdString();
  // The search starts after the first text, since starting at it would find the same group again.
  pos = data.find(1000, data.next(pos));
  return pos == OdDbDxfGroups::npos ? OdString() : odDbDxfDecodeText(data.at(pos).value);
}

void OdDbLayerTableRecord::setDescription(const OdString& description)
{
  assertWriteEnabled();
  if (description.isEmpty())
  {
    setXData(appData("AcAecLayerStandard"));
    return;
  }
  registerApp(this, L"AcAecLayerStandard");
  OdDbDxfGroups g = appData("AcAecLayerStandard");
  // The empty first text has to be written, because description() reads the second one.
  g.append(1000, std::string_view());
  g.append(1000, odDbDxfUtf8(description));
  setXData(g);
}

// Vertical is flag 4 of the record's standard flags.
void OdDbTextStyleTableRecord::setIsVertical(bool vertical)
{
  assertWriteEnabled();
  setFlags(vertical ? (flags() | 4) : (flags() & ~4));
}

// Bits 2 and 4 of the generation flags are separate from the record's standard flags, where 4
// means vertical.
bool OdDbTextStyleTableRecord::isBackwards() const { return (m_generation & 2) != 0; }
void OdDbTextStyleTableRecord::setIsBackwards(bool backwards)
{
  assertWriteEnabled();
  m_generation = backwards ? (m_generation | 2) : (m_generation & ~2);
}

bool OdDbTextStyleTableRecord::isUpsideDown() const { return (m_generation & 4) != 0; }
void OdDbTextStyleTableRecord::setIsUpsideDown(bool upsideDown)
{
  assertWriteEnabled();
  m_generation = upsideDown ? (m_generation | 4) : (m_generation & ~4);
}

// The packed word of the font (group 1071): pitch and family in the low
// byte, the character set in the second, italic 0x1000000, bold 0x2000000.
void OdDbTextStyleTableRecord::setFont(const OdString& typeface, bool bold, bool italic, int charset,
                                       int pitchAndFamily)
{
  assertWriteEnabled();
  // Without a typeface nothing else is stored either, so the bold, italic, character set and pitch
  // arguments are ignored and not even checked.
  if (typeface.isEmpty())
  {
    setXData(appData("ACAD"));
    return;
  }
  // Each number must fit its byte of the packed word, or it would spill into the next field. The
  // check comes before the application is registered, so bad input changes nothing.
  if (charset < 0 || charset > 255 || pitchAndFamily < 0 || pitchAndFamily > 255)
    throw OdError(eInvalidInput);
  registerApp(this, L"ACAD");
  OdDbDxfGroups g = appData("ACAD");
  g.append(1000, odDbDxfUtf8(typeface));
  // A pitch and family of 34 (0x22), character set 204 (0xCC) and italic without bold give
  // 0x100CC22.
  const OdInt64 packed = OdInt64(pitchAndFamily) | (OdInt64(charset) << 8) | (italic ? 0x1000000 : 0) |
                         (bold ? 0x2000000 : 0);
  g.append(1071, packed);
  setXData(g);
}

// Takes apart what setFont packs. All five outputs are set in every case: without data the
// typeface is empty, the flags are false and the numbers are 0.
void OdDbTextStyleTableRecord::font(OdString& typeface, bool& bold, bool& italic, int& charset,
                                    int& pitchAndFamily) const
{
  const OdDbDxfGroups data = xData(L"ACAD");
  const std::size_t name = data.find(1000);
  typeface = name == OdDbDxfGroups::npos ? OdString() : odDbDxfDecodeText(data.at(name).value);
  const std::size_t word = data.find(1071);
  OdInt64 v = 0;
  // A missing or unreadable word counts as 0, whatever a failed parse may have left in v.
  if (word == OdDbDxfGroups::npos || !OdDbDxfGroups::parseInt(data.at(word).value, v))
    v = 0;
  // For 0x100CC22 the low byte gives 34, the second gives 204, italic is true and bold is false.
  pitchAndFamily = int(v & 0xFF);
  charset = int((v >> 8) & 0xFF);
  italic = (v & 0x1000000) != 0;
  bold = (v & 0x2000000) != 0;
}
