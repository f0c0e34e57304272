// Symbol tables: the database's ordered, named collections of records
// (block definitions, layers, text styles, line types), and the iterator
// over them. Records stay in their table when erased; lookups by name and
// iterators pass erased records over unless asked not to.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "OdDbBlockTableRecord.h"
#include "OdDbSymbolTableRecord.h"

class OdDbSymbolTableIterator : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbSymbolTableIterator)

public:
  virtual void start(bool atBeginning = true, bool skipDeleted = true) = 0;
  virtual bool done() const = 0;
  virtual void step(bool forward = true, bool skipDeleted = true) = 0;
  // Null when done.
  virtual OdDbObjectId getRecordId() const = 0;
  // The current record opened in the mode; null when done or not openable.
  virtual OdDbSymbolTableRecordPtr getRecord(OdDb::OpenMode openMode = OdDb::kForRead,
                                             bool openErasedRecord = false) const = 0;
  // Positions at the record; false (and done) when the table does not hold it.
  virtual bool seek(const OdDbObjectId& recordId) = 0;
};

typedef OdSmartPtr<OdDbSymbolTableIterator> OdDbSymbolTableIteratorPtr;

struct DbNameView;

class OdDbSymbolTable : public OdDbObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbSymbolTable)

public:
  // The record of that name (ignoring case), not erased; null when there is
  // none. With getErasedRecord an erased record of that name is answered
  // when no other one has it.
  OdDbObjectId getAt(const OdString& recordName, bool getErasedRecord = false) const;
  // The same record opened in the mode; null when there is none.
  OdDbSymbolTableRecordPtr getAt(const OdString& recordName, OdDb::OpenMode openMode,
                                 bool getErasedRecord = false) const;
  bool has(const OdString& recordName) const;
  bool has(const OdDbObjectId& recordId) const;

  // Adds a record at the end of the table and answers its id. Needs write
  // access and a table in a database. Throws OdError(eWrongObjectType) for a
  // record of another kind, OdError(eEmptyRecordName),
  // OdError(eDuplicateRecordName) when a record (not erased) has the name,
  // OdError(eAlreadyInDb) for a record in a table already and
  // OdError(eWrongDatabase) for a record of another database.
  OdDbObjectId add(OdDbSymbolTableRecord* pRecord);

  OdDbSymbolTableIteratorPtr newIterator(bool atBeginning = true, bool skipDeleted = true) const;
  // The records in table order, erased ones included.
  const std::vector<OdDbObjectId>& recordIds() const { return m_records; }
  OdString dxfName() const override;
  // The table's name in files ("LAYER", "BLOCK_RECORD").
  virtual const char* tableName() const = 0;

protected:
  OdDbSymbolTable();
  // The class of the records this table takes.
  virtual OdRxClass* recordClass() const = 0;
  // Tables belong to the database and are never erased.
  void subErase(bool erasing) override;

private:
  friend class OdDbSymbolTableRecord;
  friend class TableRecordIterator;
  friend class OdDbDxfReader;
  friend class DbTransactionLog;
  friend OdDbObjectId odDbRecordByName(OdDbDatabase* pDb, const OdDbObjectId& tableId, std::string_view name);
  // Readers: adds a record that may repeat a name (duplicates are kept as
  // the file holds them; lookups find the first).
  OdDbObjectId addRecordAsRead(OdDbSymbolTableRecord* pRecord, const OdDbHandle& handle);
  // A record of the table changes its name (or is about to be unerased with
  // it): refuses a name another record (not erased) holds, and keeps the
  // name index up to date.
  void checkName(const OdString& name, const OdDbObjectId& recordId) const;
  void recordRenamed(const OdDbObjectId& recordId, const OdString& oldName, const OdString& newName);
  OdDbObjectId findByName(const OdString& name, bool getErasedRecord) const;
  OdDbObjectId findByName(const DbNameView& name, bool getErasedRecord) const;

  // Folded keys order as text; a name looked up is folded as it is
  // compared, so that a lookup makes no key.
  struct NameKeyLess
  {
    using is_transparent = void;
    bool operator()(const std::wstring& a, const std::wstring& b) const { return a < b; }
    bool operator()(const std::wstring& key, const DbNameView& name) const;
    bool operator()(const DbNameView& name, const std::wstring& key) const;
  };
  using NameIndex = std::map<std::wstring, std::vector<OdDbObjectId>, NameKeyLess>;

  std::vector<OdDbObjectId> m_records;
  // Name folded to lower case -> the records that have carried it.
  NameIndex m_index;
};

typedef OdSmartPtr<OdDbSymbolTable> OdDbSymbolTablePtr;

class OdDbBlockTable : public OdDbSymbolTable
{
  DB_DECLARE_MEMBERS(OdDbBlockTable)

protected:
  OdDbBlockTable();
  OdRxClass* recordClass() const override;

public:
  const char* tableName() const override { return "BLOCK_RECORD"; }
};
typedef OdSmartPtr<OdDbBlockTable> OdDbBlockTablePtr;

class OdDbLayerTable : public OdDbSymbolTable
{
  DB_DECLARE_MEMBERS(OdDbLayerTable)

public:
  // Works out which layers are in use (OdDbLayerTableRecord::isInUse):
  // layer "0", the current layer, and every layer on which an
  // entity (not erased) of a block definition (not erased) lies.
  void generateUsageData();

protected:
  OdDbLayerTable();
  OdRxClass* recordClass() const override;

public:
  const char* tableName() const override { return "LAYER"; }
};
typedef OdSmartPtr<OdDbLayerTable> OdDbLayerTablePtr;

class OdDbTextStyleTable : public OdDbSymbolTable
{
  DB_DECLARE_MEMBERS(OdDbTextStyleTable)

protected:
  OdDbTextStyleTable();
  OdRxClass* recordClass() const override;

public:
  const char* tableName() const override { return "STYLE"; }
};
typedef OdSmartPtr<OdDbTextStyleTable> OdDbTextStyleTablePtr;

class OdDbLinetypeTable : public OdDbSymbolTable
{
  DB_DECLARE_MEMBERS(OdDbLinetypeTable)

protected:
  OdDbLinetypeTable();
  OdRxClass* recordClass() const override;

public:
  const char* tableName() const override { return "LTYPE"; }
};
typedef OdSmartPtr<OdDbLinetypeTable> OdDbLinetypeTablePtr;

class OdDbRegAppTable : public OdDbSymbolTable
{
  DB_DECLARE_MEMBERS(OdDbRegAppTable)
public:
  const char* tableName() const override { return "APPID"; }

protected:
  OdDbRegAppTable();
  OdRxClass* recordClass() const override;
};
typedef OdSmartPtr<OdDbRegAppTable> OdDbRegAppTablePtr;

class OdDbViewTable : public OdDbSymbolTable
{
  DB_DECLARE_MEMBERS(OdDbViewTable)
public:
  const char* tableName() const override { return "VIEW"; }

protected:
  OdDbViewTable();
  OdRxClass* recordClass() const override;
};
typedef OdSmartPtr<OdDbViewTable> OdDbViewTablePtr;

class OdDbViewportTable : public OdDbSymbolTable
{
  DB_DECLARE_MEMBERS(OdDbViewportTable)
public:
  const char* tableName() const override { return "VPORT"; }

protected:
  OdDbViewportTable();
  OdRxClass* recordClass() const override;
};
typedef OdSmartPtr<OdDbViewportTable> OdDbViewportTablePtr;

class OdDbUCSTable : public OdDbSymbolTable
{
  DB_DECLARE_MEMBERS(OdDbUCSTable)
public:
  const char* tableName() const override { return "UCS"; }

protected:
  OdDbUCSTable();
  OdRxClass* recordClass() const override;
};
typedef OdSmartPtr<OdDbUCSTable> OdDbUCSTablePtr;

class OdDbDimStyleTable : public OdDbSymbolTable
{
  DB_DECLARE_MEMBERS(OdDbDimStyleTable)
public:
  const char* tableName() const override { return "DIMSTYLE"; }

protected:
  OdDbDimStyleTable();
  OdRxClass* recordClass() const override;
};
typedef OdSmartPtr<OdDbDimStyleTable> OdDbDimStyleTablePtr;
