// Symbol tables, their iterator, and the layer, text style and line type
// records.

#include "OdDbSymbolTable.h"

#include "DbIdCursor.h"
#include "OdDbDatabase.h"
#include "OdDbStub.h"
#include "OdError.h"
#include "OdRxClass.h"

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

namespace
{
// Symbol names match ignoring case.
std::wstring nameKey(const OdString& name)
{
  std::wstring key = name.toStdWString();
  for (wchar_t& c : key)
    c = odToLower(c);
  return key;
}

OdDbObject* objectOf(const OdDbObjectId& id)
{
  return id.stub() ? id.stub()->object : nullptr;
}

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

  OdDbSymbolTableRecordPtr getRecord(OdDb::OpenMode openMode, bool openErasedRecord) const override
  {
    return OdDbSymbolTableRecord::cast(getRecordId().openObject(openMode, openErasedRecord));
  }

  bool seek(const OdDbObjectId& recordId) override { return m_cursor.seek(records(), recordId); }

private:
  const std::vector<OdDbObjectId>& records() const { return m_pTable->m_records; }

  OdSmartPtr<OdDbSymbolTable> m_pTable;
  DbIdCursor m_cursor;
};

// ---------------------------------------------------------------------------
// OdDbSymbolTable

OdDbSymbolTable::OdDbSymbolTable() = default;

OdDbObjectId OdDbSymbolTable::findByName(const OdString& name, bool getErasedRecord) const
{
  auto it = m_index.find(nameKey(name));
  if (it == m_index.end())
    return OdDbObjectId();
  OdDbObjectId erasedOne;
  for (const OdDbObjectId& id : it->second)
  {
    const OdDbSymbolTableRecord* pRecord = recordOf(id);
    // The index remembers every name a record carried; only its current one counts.
    if (!pRecord || pRecord->getName().iCompare(name) != 0)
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
  m_records.push_back(id);
  m_index[nameKey(name)].push_back(id);
  return id;
}

OdDbSymbolTableIteratorPtr OdDbSymbolTable::newIterator(bool atBeginning, bool skipDeleted) const
{
  assertReadEnabled();
  OdDbSymbolTableIteratorPtr pIter(new OdRxObjectImpl<TableRecordIterator>(this), kOdRxAttach);
  pIter->start(atBeginning, skipDeleted);
  return pIter;
}

void OdDbSymbolTable::subErase(bool erasing)
{
  if (erasing)
    throw OdError(eCannotBeErasedByCaller);
}

void OdDbSymbolTable::checkName(const OdString& name, const OdDbObjectId& recordId) const
{
  const OdDbObjectId holder = findByName(name, false);
  if (!holder.isNull() && holder != recordId)
    throw OdError(eDuplicateRecordName);
}

void OdDbSymbolTable::recordRenamed(const OdDbObjectId& recordId, const OdString& oldName, const OdString& newName)
{
  const std::wstring newKey = nameKey(newName);
  if (newKey == nameKey(oldName))
    return;
  std::vector<OdDbObjectId>& ids = m_index[newKey];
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

void OdDbLayerTable::generateUsageData()
{
  assertReadEnabled();
  OdDbDatabase* pDb = database();
  for (OdDbSymbolTableIteratorPtr pIter = newIterator(true, false); !pIter->done(); pIter->step(true, false))
    if (OdDbObject* pObject = objectOf(pIter->getRecordId()))
      static_cast<OdDbLayerTableRecord*>(pObject)->m_inUse = false;
  auto markUsed = [](const OdDbObjectId& layerId) {
    OdDbObject* pObject = objectOf(layerId);
    if (pObject && pObject->isKindOf(OdDbLayerTableRecord::desc()))
      static_cast<OdDbLayerTableRecord*>(pObject)->m_inUse = true;
  };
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
      OdDbObject* pEntity = objectOf(pEntities->objectId());
      if (pEntity && pEntity->isKindOf(OdDbEntity::desc()))
        markUsed(static_cast<OdDbEntity*>(pEntity)->layerId());
    }
  }
}

// ---------------------------------------------------------------------------
// Records

OdDbSymbolTableRecord::OdDbSymbolTableRecord() = default;

OdString OdDbSymbolTableRecord::getName() const
{
  return m_name;
}

void OdDbSymbolTableRecord::setName(const OdString& name)
{
  assertWriteEnabled();
  if (name.isEmpty())
    throw OdError(eEmptyRecordName);
  OdDbSymbolTable* pTable = owningTable(this);
  if (pTable && !isErased())
    pTable->checkName(name, objectId());
  const OdString oldName = m_name;
  m_name = name;
  if (pTable)
    pTable->recordRenamed(objectId(), oldName, name);
}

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

OdDbLinetypeTableRecord::OdDbLinetypeTableRecord() = default;

const OdDbLinetypeTableRecord::Dash& OdDbLinetypeTableRecord::dashAt(int index) const
{
  assertReadEnabled();
  if (index < 0 || static_cast<std::size_t>(index) >= m_dashes.size())
    throw OdError_InvalidIndex();
  return m_dashes[static_cast<std::size_t>(index)];
}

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

void OdDbLinetypeTableRecord::setPatternLength(double length)
{
  assertWriteEnabled();
  m_patternLength = length;
}
