// OdDbDatabase: one drawing in memory. It gives every object a handle and
// a stub (OdDbObjectId), holds the symbol tables with their standard
// records and the header variables, and keeps every object it was given
// until it is destroyed itself; objects still held elsewhere then leave it
// (their ids turn null).
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "OdCodePage.h"
#include "OdDbObject.h"
#include "OdGePoint3d.h"
#include "OdStreamBuf.h"

class OdDbIdMapping;
class OdDbHostAppServices;

namespace OdDb
{
// File versions, in the order they appeared.
enum DwgVersion
{
  kDHL_MC0_0 = 0,
  kDHL_AC1_2 = 1,
  kDHL_AC1_40 = 2,
  kDHL_AC1_50 = 3,
  kDHL_AC2_20 = 4,
  kDHL_AC2_10 = 5,
  kDHL_AC2_21 = 6,
  kDHL_AC2_22 = 7,
  kDHL_1001 = 8,
  kDHL_1002 = 9,
  vAC025 = 10,
  vAC026 = 11,
  vAC09 = 12,
  vAC10 = 13,
  vAC12 = 16,
  vAC13 = 19,
  vAC14 = 21,
  vAC15 = 23,
  vAC18 = 25,
  vAC21 = 27,
  vAC24 = 29,
  vAC27 = 31,
  vAC32 = 33,
  kDHL_CURRENT = vAC32,
  kDHL_Unknown = 32766
};
enum SaveType
{
  kDwg = 0,
  kDxf = 1,
  kDxb = 2
};
enum MeasurementValue
{
  kEnglish = 0,
  kMetric = 1
};
// What a clone operation is doing; kDcWblockObjects copies chosen objects
// into another drawing.
enum DeepCloneType
{
  kDcCopy = 0,
  kDcWblockObjects = 7
};
enum DuplicateRecordCloning
{
  kDrcNotApplicable = 0,
  kDrcIgnore = 1,
  kDrcReplace = 2,
  kDrcXrefMangleName = 3,
  kDrcMangleName = 4,
  kDrcUnmangleName = 5
};
// "AC1032" for vAC32; null for versions without a DXF name.
const char* versionName(DwgVersion version);
// The version of a $ACADVER text; kDHL_Unknown when it names none.
DwgVersion versionFromName(const char* name);
} // namespace OdDb

class OdDbDatabase;
typedef OdSmartPtr<OdDbDatabase> OdDbDatabasePtr;

class OdDbDatabase : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbDatabase)

public:
  // A new drawing with the standard contents: the block, layer, text style
  // and line type tables; the blocks "*Model_Space" and "*Paper_Space"; the
  // layer "0" (current layer); the text style "Standard"; the line types
  // "ByBlock", "ByLayer" and "Continuous".
  static OdDbDatabasePtr createObject();
  ~OdDbDatabase() override;

  OdDbObjectId getBlockTableId() const;
  OdDbObjectId getLayerTableId() const;
  OdDbObjectId getTextStyleTableId() const;
  OdDbObjectId getLinetypeTableId() const;
  OdDbObjectId getRegAppTableId() const;
  OdDbObjectId getViewTableId() const;
  OdDbObjectId getViewportTableId() const;
  OdDbObjectId getUCSTableId() const;
  OdDbObjectId getDimStyleTableId() const;
  // The root dictionary of the drawing's objects, and the dictionaries it
  // names ("ACAD_LAYOUT", "ACAD_GROUP"...); null ids when missing.
  OdDbObjectId getNamedObjectsDictionaryId() const;
  OdDbObjectId getLayoutDictionaryId() const;
  OdDbObjectId getGroupDictionaryId() const;
  // The multiline ("ACAD_MLINESTYLE") and multileader ("ACAD_MLEADERSTYLE")
  // style dictionaries, made when missing and asked to (needs a database
  // with a root dictionary; null otherwise).
  OdDbObjectId getMLStyleDictionaryId(bool createIfNotFound = true);
  OdDbObjectId getMLeaderStyleDictionaryId(bool createIfNotFound = true);
  // The material ("ACAD_MATERIAL") and visual style ("ACAD_VISUALSTYLE")
  // dictionaries, made in the same way.
  OdDbObjectId getMaterialDictionaryId(bool createIfNotFound = true);
  OdDbObjectId getVisualStyleDictionaryId(bool createIfNotFound = true);
  OdDbObjectId getRegAppAcadId() const;
  OdDbObjectId getDimStyleStandardId() const;

  OdDbObjectId getModelSpaceId() const;
  OdDbObjectId getPaperSpaceId() const;
  OdDbObjectId getLayerZeroId() const;
  OdDbObjectId getTextStyleStandardId() const;
  OdDbObjectId getLinetypeByBlockId() const;
  OdDbObjectId getLinetypeByLayerId() const;
  OdDbObjectId getLinetypeContinuousId() const;

  // Header variables.
  // $CLAYER, the current layer. Must be a layer of this database
  // (OdError(eWrongDatabase), OdError(eWrongObjectType)).
  OdDbObjectId getCLAYER() const;
  void setCLAYER(const OdDbObjectId& layerId);
  // $UCSORG, the origin of the current user coordinate system.
  OdGePoint3d getUCSORG() const;
  void setUCSORG(const OdGePoint3d& origin);
  // $HANDSEED: the handle the next new object gets.
  OdDbHandle handseed() const;

  // Header variables by name ("$LUNITS"), as the groups of a DXF header
  // entry: every variable a file holds is kept in file order and written
  // back. The typed accessors below read and set the same store; a missing
  // variable gives its default.
  const OdDbDxfGroups* headerVariable(const char* name) const;
  void setHeaderVariable(const char* name, const OdDbDxfGroups& groups);
  std::vector<std::string> headerVariableNames() const;
  double headerDouble(const char* name, double def) const;
  OdInt64 headerInt(const char* name, OdInt64 def) const;
  OdString headerText(const char* name) const;
  OdGePoint3d headerPoint(const char* name, const OdGePoint3d& def = OdGePoint3d()) const;
  void setHeaderDouble(const char* name, int code, double value);
  void setHeaderInt(const char* name, int code, OdInt64 value);
  void setHeaderText(const char* name, int code, const OdString& value);
  void setHeaderPoint(const char* name, const OdGePoint3d& point, bool is2d = false);

  // The code page of the drawing's narrow texts ($DWGCODEPAGE).
  OdCodePageId getDWGCODEPAGE() const;
  void setDWGCODEPAGE(OdCodePageId codePage);
  OdDb::MeasurementValue getMEASUREMENT() const;
  void setMEASUREMENT(OdDb::MeasurementValue value);
  OdInt16 getLUNITS() const;
  void setLUNITS(OdInt16 units);
  OdInt16 getLUPREC() const;
  void setLUPREC(OdInt16 precision);
  OdInt16 getINSUNITS() const;
  void setINSUNITS(OdInt16 units);
  bool getTILEMODE() const;
  void setTILEMODE(bool modelSpace);
  bool getLWDISPLAY() const;
  void setLWDISPLAY(bool display);
  OdGePoint3d getEXTMIN() const;
  void setEXTMIN(const OdGePoint3d& point);
  OdGePoint3d getEXTMAX() const;
  void setEXTMAX(const OdGePoint3d& point);
  OdGePoint3d getPEXTMIN() const;
  OdGePoint3d getPEXTMAX() const;
  double getLTSCALE() const;
  double getTEXTSIZE() const;
  OdInt16 getPDMODE() const;
  double getPDSIZE() const;
  double getDIMSCALE() const;
  double getDIMASZ() const;
  double getDIMTXT() const;
  OdDbObjectId getTEXTSTYLE() const;
  OdDbObjectId getDIMSTYLE() const;
  // The current dimension style, kept by name as files keep it: a
  // dimension style record of this drawing (eNullObjectId, eWrongDatabase,
  // eWrongObjectType, eWasErased otherwise).
  void setDIMSTYLE(const OdDbObjectId& styleId);
  OdInt16 getMaintenanceReleaseVer() const;

  // The version of the file the drawing was read from (the newest when it
  // was created here).
  OdDb::DwgVersion originalFileVersion() const;
  void setOriginalFileVersion(OdDb::DwgVersion version);
  OdString getFilename() const;

  // Layouts: the layout dictionary's entries, the current one (by
  // $TILEMODE and the paper space block), and lookup by name.
  OdDbObjectId findLayoutNamed(const OdString& name) const;
  OdDbObjectId currentLayoutId() const;
  OdDbObjectId getActiveLayoutBTRId() const;
  // Creates a layout with its own paper space block; OdError(eDuplicateKey)
  // for a name in use. Answers the layout id, and the block id through the
  // pointer when given.
  OdDbObjectId createLayout(const OdString& name, OdDbObjectId* pBlockId = nullptr);
  void setCurrentLayout(const OdString& name);

  // The CLASSES section's records and the preview image (BMP or PNG
  // bytes), kept as read.
  const std::vector<OdDbDxfGroups>& dxfClasses() const { return m_classes; }
  std::vector<OdDbDxfGroups>& dxfClassesForWrite() { return m_classes; }
  const std::vector<OdUInt8>& thumbnailBitmap() const { return m_thumbnail; }
  void setThumbnailBitmap(const std::vector<OdUInt8>& bytes) { m_thumbnail = bytes; }

  // Writes the drawing. DXF only here (kDxf ASCII, kDxb binary), versions
  // R12 (vAC12, vAC09) to 2018 (vAC32); other versions and DWG throw
  // OdError(eNotImplementedYet) unless a DWG writer is registered.
  // precision is the significant digits of ASCII numbers (16 keeps every
  // value exact to the last shortest digit).
  void writeFile(OdStreamBuf* pStream, OdDb::SaveType type, OdDb::DwgVersion version, bool saveThumbnail = false,
                 int dxfPrecision = 16);
  void writeFile(const OdString& path, OdDb::SaveType type, OdDb::DwgVersion version, bool saveThumbnail = false,
                 int dxfPrecision = 16);
  // What the last save did not keep as the drawing holds it (kinds left
  // out or kept in another form, a version written as another), one line
  // each; empty when it kept everything.
  const std::vector<std::string>& saveNotes() const { return m_saveNotes; }
  void setSaveNotes(std::vector<std::string> notes) { m_saveNotes = std::move(notes); }

  // Copies the objects (entities with what they need: block definitions,
  // layers, line types, styles) into the owner of another (or this)
  // database. idMap receives source -> copy for every object copied. An
  // owner that is a table (linetypes, layers, text styles) takes records of
  // the source's table of that kind: each by name, a record of that name
  // there already kept and mapped to; a new record brings what its
  // extension dictionary holds, with the objects those reach by reference
  // (into the target's dictionary of the same place, under their name or,
  // when the target has that name already, the next free one).
  void wblockCloneObjects(const OdDbObjectIdArray& objectIds, const OdDbObjectId& ownerId, OdDbIdMapping& idMap,
                          OdDb::DuplicateRecordCloning drc = OdDb::kDrcIgnore, bool deferXlation = false);

  // The host services that read or made the drawing; may be null.
  OdDbHostAppServices* appServices() const { return m_pServices; }
  void setAppServices(OdDbHostAppServices* pServices) { m_pServices = pServices; }

  // Every object of the database, in handle order, not erased unless asked.
  std::vector<OdDbObjectId> allObjectIds(bool includeErased = false) const;
  std::size_t numObjects() const { return m_stubs.size(); }
  // Room for count more objects at once, in the handle map and in the open
  // transaction's list of what joined: a caller about to add many objects
  // spares the regrowth of both on the way.
  void reserveObjects(std::size_t count);
  // Moves on whenever an object of the database may change (asserted or
  // opened for write, added, a transaction undone): what is derived from
  // the objects and kept is stale once it moved.
  OdUInt64 changeStamp() const { return m_changeStamp; }
  void noteChange() { ++m_changeStamp; }

  // Adds an object to the database under ownerId and answers its id. A null
  // handle takes the seed; a given one must not belong to another object
  // (OdError(eDuplicateHandle)). An object in a database already throws
  // OdError(eAlreadyInDb), a null one OdError(eNullObjectPointer).
  OdDbObjectId addOdDbObject(OdDbObject* pObject, const OdDbObjectId& ownerId = OdDbObjectId::kNull,
                             const OdDbHandle& handle = OdDbHandle());

  // The id of a handle; null when no object has it, unless createIfNotFound
  // asks for an empty stub (which a reader fills later). The null handle
  // always gives the null id.
  OdDbObjectId getOdDbObjectId(const OdDbHandle& handle, bool createIfNotFound = false);

  // Whether the database relies on this record or table (the standard
  // records, the tables and the current layer): such objects cannot be
  // erased.
  bool isPermanentObject(const OdDbObjectId& id) const;

  // A database without any contents, for readers to fill.
  static OdDbDatabasePtr createEmpty();
  // Gives a database made without contents (createEmpty, or the host
  // services' createDatabase(false)) its standard contents and the header
  // defaults of the measurement. The new objects take handles from the
  // seed, which first moves past every handle already asked for
  // (getOdDbObjectId with createIfNotFound), so that a range of handles
  // reserved before stays free. A database that has contents already
  // throws OdError(eInvalidContext).
  void initialize(OdDb::MeasurementValue measurement = OdDb::kEnglish);

  // Transactions: abortTransaction undoes what happened to the drawing
  // since the matching startTransaction: objects added since are taken
  // out of their owners (block definitions, dictionaries, tables,
  // polylines) and erased; objects opened for write through their ids
  // since get back their body, owner, extension dictionary, reactors,
  // erased state, common entity properties and the lists they keep; the
  // header variables come back too. endTransaction keeps the changes
  // (within an enclosing transaction, which may still abort them).
  // Transactions nest; ending or aborting with none active throws
  // OdError(eNoActiveTransactions).
  void startTransaction();
  void endTransaction();
  void abortTransaction();
  int numActiveTransactions() const;

  // Whether a walk through the drawing's blocks ran out of the budget of
  // the block walk (DbBlockWalk.h): the drawing expands to more entities
  // than may be drawn, what was drawn or measured of it is incomplete, and
  // every later walk through its blocks stops at once.
  bool blockExpansionCut() const { return m_blockExpansionCut; }

protected:
  OdDbDatabase();

private:
  friend class OdDbDxfReader;
  friend class OdDbDxfWriter;
  friend class OdDbHostAppServices;
  friend class DbCloner;
  friend class DbBlockWalk;
  OdDbStub* stubFor(const OdDbHandle& handle, bool create);
  void createDefaultContents();
  // Fills in whatever standard contents a read file lacked, reporting
  // each repair to pAudit (may be null). Answers the number of repairs.
  int completeStandardContents(class OdDbAuditInfo* pAudit);

  std::unordered_map<OdUInt64, OdDbStub*> m_stubs;
  std::deque<OdDbStub> m_stubStore;
  OdUInt64 m_handseed = 1;

  OdDbObjectId m_blockTableId;
  OdDbObjectId m_layerTableId;
  OdDbObjectId m_textStyleTableId;
  OdDbObjectId m_linetypeTableId;
  OdDbObjectId m_modelSpaceId;
  OdDbObjectId m_paperSpaceId;
  OdDbObjectId m_layerZeroId;
  OdDbObjectId m_textStyleStandardId;
  OdDbObjectId m_linetypeByBlockId;
  OdDbObjectId m_linetypeByLayerId;
  OdDbObjectId m_linetypeContinuousId;
  OdDbObjectId m_clayerId;
  OdGePoint3d m_ucsOrigin;
  OdDbObjectId m_regAppTableId;
  OdDbObjectId m_viewTableId;
  OdDbObjectId m_viewportTableId;
  OdDbObjectId m_ucsTableId;
  OdDbObjectId m_dimStyleTableId;
  OdDbObjectId m_namedObjectsDictId;
  OdDbObjectId m_regAppAcadId;
  OdDbObjectId m_dimStyleStandardId;

  std::vector<std::pair<std::string, OdDbDxfGroups>> m_header;
  std::unordered_map<std::string, std::size_t> m_headerIndex;
  std::vector<OdDbDxfGroups> m_classes;
  // Sections this system does not interpret (their name, then their groups).
  std::vector<std::pair<std::string, OdDbDxfGroups>> m_extraSections;
  std::vector<OdUInt8> m_thumbnail;
  std::vector<std::string> m_saveNotes;
  OdDb::DwgVersion m_originalVersion = OdDb::vAC32;
  OdString m_fileName;
  OdDbHostAppServices* m_pServices = nullptr;
  bool m_blockExpansionCut = false;
  OdUInt64 m_changeStamp = 0;
  friend class DbTransactionLog;
  friend class OdDbObjectId;
  friend class OdDbObject;
  // The open transactions, innermost last (DbTransactions.cpp).
  std::vector<std::shared_ptr<class DbTransactionLog>> m_transactions;
  // Before an object changes inside a transaction: keeps its state once.
  void noteWriteOpen(OdDbObject* pObject);
  // An object joined the database (in a stub that may have existed).
  void noteAdded(OdDbStub* pStub);
};

// Source -> copy pairs of a clone operation.
class OdDbIdMapping
{
public:
  struct IdPair
  {
    OdDbObjectId key;
    OdDbObjectId value;
  };
  OdDbIdMapping() = default;
  // How the copy is made, kept for whoever looks at the mapping.
  explicit OdDbIdMapping(OdDb::DeepCloneType context) : m_context(context) {}
  OdDb::DeepCloneType deepCloneContext() const { return m_context; }
  void assign(const IdPair& pair) { m_map[pair.key] = pair.value; }
  bool compute(IdPair& pair) const
  {
    auto it = m_map.find(pair.key);
    if (it == m_map.end())
      return false;
    pair.value = it->second;
    return true;
  }
  std::size_t size() const { return m_map.size(); }
  OdDbDatabase* destDb() const { return m_pDest; }
  void setDestDb(OdDbDatabase* pDb) { m_pDest = pDb; }

private:
  std::map<OdDbObjectId, OdDbObjectId> m_map;
  OdDbDatabase* m_pDest = nullptr;
  OdDb::DeepCloneType m_context = OdDb::kDcCopy;
};
