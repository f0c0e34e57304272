// The database's standard contents beyond the four first tables, its header
// variables, layouts, version names and whole-database walks.

#include <algorithm>
#include <cstring>
#include <optional>

#include "DbEntityHelpers.h"
#include "OdDbAuditInfo.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbStub.h"
#include "OdDbSymbolTable.h"
#include "OdRxClass.h"

namespace
{
// Completes a database's standard contents, keeps its header variables, maps version names and
// manages layouts. completeStandardContents works in order of dependence: tables, records, current
// layer and line types, then dictionaries and layouts, each step using ids set by the one before.
// Header variables are lists of DXF groups in m_header, found by name through m_headerIndex; the
// typed getters and setters all pass through headerVariable and setHeaderVariable. The layout
// methods build on both, since $TILEMODE chooses between model space and the active paper space.
// Ids are turned into objects by small helpers that give null rather than throw.
struct VersionName
{
  OdDb::DwgVersion version;
  const char* name;
};
// The order of the rows matters where a name occurs twice: versionFromName searches from the end,
// so the newer version must stand later. vAC09 and vAC10 both give "AC1006", and that name reads
// back as vAC10.
const VersionName kVersions[] = {
    {OdDb::kDHL_AC1_2, "AC1.2"},   {OdDb::kDHL_AC1_40, "AC1.40"}, {OdDb::kDHL_AC1_50, "AC1.50"},
    {OdDb::kDHL_AC2_20, "AC2.20"}, {OdDb::kDHL_AC2_10, "AC2.10"}, {OdDb::kDHL_AC2_21, "AC2.21"},
    {OdDb::kDHL_AC2_22, "AC2.22"}, {OdDb::kDHL_1001, "AC1001"},   {OdDb::kDHL_1002, "AC1002"},
    {OdDb::vAC025, "AC1003"},      {OdDb::vAC026, "AC1004"},      {OdDb::vAC09, "AC1006"},
    {OdDb::vAC10, "AC1006"},       {OdDb::vAC12, "AC1009"},       {OdDb::vAC13, "AC1012"},
    {OdDb::vAC14, "AC1014"},       {OdDb::vAC15, "AC1015"},       {OdDb::vAC18, "AC1018"},
    {OdDb::vAC21, "AC1021"},       {OdDb::vAC24, "AC1024"},       {OdDb::vAC27, "AC1027"},
    {OdDb::vAC32, "AC1032"}};

// Null both for a null id and for a stub that was reserved but never got its object. An erased
// object is still returned.
OdDbObject* objectOf(const OdDbObjectId& id)
{
  return id.stub() ? id.stub()->object : nullptr;
}

// A checked cast that gives null for a missing object or another class. The pointer carries no
// reference of its own and is meant for brief use while the database holds the object. Erasure is
// not looked at, so callers that care test isErased() themselves.
template <class T> T* as(const OdDbObjectId& id)
{
  OdDbObject* p = objectOf(id);
  return p && p->isKindOf(T::desc()) ? static_cast<T*>(p) : nullptr;
}

// Counts the error as found and fixed at once, so call it just where the repair is really made.
// Without an audit it does nothing, which is why callers keep their own repair count.
void report(OdDbAuditInfo* pAudit, const char* what, const char* fix)
{
  if (!pAudit)
    return;
  pAudit->errorsFound(1);
  pAudit->errorsFixed(1);
  pAudit->printError(OdString(what), OdString(L"missing"), OdString(L"present"), OdString(fix));
}
// A header variable's first group; none for a variable not set or empty.
std::optional<OdDbDxfGroups::Group> firstGroupOf(const OdDbDxfGroups* g)
{
  if (!g || g->empty())
    return std::nullopt;
  return *g->begin();
}
} // namespace

// Gives a null id when there is no database, the variable is unset, or its first value is empty.
// Callers such as getTEXTSTYLE then choose their own default.
OdDbObjectId odDbRecordNamedByHeader(OdDbDatabase* pDb, const OdDbObjectId& tableId, const char* variable)
{
  // The stored bytes go to the lookup as they stand: it matches a plain
  // name without making a text of it and decodes any other.
  const auto first = pDb ? firstGroupOf(pDb->headerVariable(variable)) : std::nullopt;
  return first && !first->value.empty() ? odDbRecordByName(pDb, tableId, first->value) : OdDbObjectId();
}

// Null for a version that has no row in the table, so check the result before using it as a
// string.
const char* OdDb::versionName(DwgVersion version)
{
  for (const VersionName& v : kVersions)
    if (v.version == version)
      return v.name;
  return nullptr;
}

// The match is exact and case-sensitive; a null or unlisted name gives kDHL_Unknown.
OdDb::DwgVersion OdDb::versionFromName(const char* name)
{
  if (!name)
    return kDHL_Unknown;
  // AC1006 names both R10 and the versions before it; the newer wins.
  for (auto it = std::rbegin(kVersions); it != std::rend(kVersions); ++it)
    if (std::strcmp(it->name, name) == 0)
      return it->version;
  return kDHL_Unknown;
}

// Adds what is absent and keeps what is there, so it serves new databases as well as loaded ones.
// The result counts tables and records created and a current layer replaced; line types set on
// layers, dictionaries and layouts are not in it. With everything in place it returns 0. pAudit
// may be null.
int OdDbDatabase::completeStandardContents(OdDbAuditInfo* pAudit)
{
  int repairs = 0;
  // The id is taken by reference because the new table's id goes straight into the member. A
  // non-null id is not enough to keep a table: its stub may have been reserved for a handle whose
  // object never came, and then a new table gets a fresh handle.
  auto table = [&](OdDbObjectId& id, auto create, const char* what) {
    if (!id.isNull() && objectOf(id))
      return;
    auto p = create();
    id = addOdDbObject(p);
    report(pAudit, what, "created");
    ++repairs;
  };
  table(m_blockTableId, [] { return OdDbBlockTable::createObject(); }, "BLOCK_RECORD table");
  table(m_layerTableId, [] { return OdDbLayerTable::createObject(); }, "LAYER table");
  table(m_textStyleTableId, [] { return OdDbTextStyleTable::createObject(); }, "STYLE table");
  table(m_linetypeTableId, [] { return OdDbLinetypeTable::createObject(); }, "LTYPE table");
  table(m_regAppTableId, [] { return OdDbRegAppTable::createObject(); }, "APPID table");
  table(m_viewTableId, [] { return OdDbViewTable::createObject(); }, "VIEW table");
  table(m_viewportTableId, [] { return OdDbViewportTable::createObject(); }, "VPORT table");
  table(m_ucsTableId, [] { return OdDbUCSTable::createObject(); }, "UCS table");
  table(m_dimStyleTableId, [] { return OdDbDimStyleTable::createObject(); }, "DIMSTYLE table");

  // Standard records, found by name or added.
  auto record = [&](const OdDbObjectId& tableId, const wchar_t* name, auto create, const char* what) {
    OdDbSymbolTablePtr pOpen = tableId.safeOpenObject(OdDb::kForWrite);
    OdDbObjectId id = pOpen->getAt(name);
    if (!id.isNull())
      return id;
    auto p = create();
    p->setName(name);
    id = pOpen->add(p);
    report(pAudit, what, "created");
    ++repairs;
    return id;
  };
  m_linetypeByBlockId = record(m_linetypeTableId, L"ByBlock", [] { return OdDbLinetypeTableRecord::createObject(); }, "line type ByBlock");
  m_linetypeByLayerId = record(m_linetypeTableId, L"ByLayer", [] { return OdDbLinetypeTableRecord::createObject(); }, "line type ByLayer");
  m_linetypeContinuousId = record(m_linetypeTableId, L"Continuous", [] { return OdDbLinetypeTableRecord::createObject(); }, "line type Continuous");
  m_layerZeroId = record(m_layerTableId, L"0", [] { return OdDbLayerTableRecord::createObject(); }, "layer 0");
  // The font file is set just on a record made here; a "Standard" style already in the table keeps
  // its own.
  m_textStyleStandardId = record(m_textStyleTableId, L"Standard", [] {
    OdDbTextStyleTableRecordPtr p = OdDbTextStyleTableRecord::createObject();
    p->setFileName(L"txt");
    return p;
  }, "text style Standard");
  m_modelSpaceId = record(m_blockTableId, L"*Model_Space", [] { return OdDbBlockTableRecord::createObject(); }, "block *Model_Space");
  m_paperSpaceId = record(m_blockTableId, L"*Paper_Space", [] { return OdDbBlockTableRecord::createObject(); }, "block *Paper_Space");
  m_regAppAcadId = record(m_regAppTableId, L"ACAD", [] { return OdDbRegAppTableRecord::createObject(); }, "application ACAD");
  m_dimStyleStandardId = record(m_dimStyleTableId, L"Standard", [] { return OdDbDimStyleTableRecord::createObject(); }, "dimension style Standard");
  // A null current layer was simply never set and becomes layer 0 without a report. One that is
  // set but erased, missing or not a layer is a real error, so it is reported and counted. Layer 0
  // must be resolved before this point.
  if (m_clayerId.isNull() || !as<OdDbLayerTableRecord>(m_clayerId) || m_clayerId.isErased())
  {
    if (!m_clayerId.isNull())
    {
      report(pAudit, "current layer", "layer 0");
      ++repairs;
    }
    m_clayerId = m_layerZeroId;
  }
  // Every layer names a line type; a missing one becomes Continuous.
  for (const OdDbObjectId& id : as<OdDbSymbolTable>(m_layerTableId)->recordIds())
    if (OdDbLayerTableRecord* pLayer = as<OdDbLayerTableRecord>(id))
      if (pLayer->m_linetypeId.isNull() || !as<OdDbLinetypeTableRecord>(pLayer->m_linetypeId))
        pLayer->m_linetypeId = m_linetypeContinuousId;

  // The root dictionary with its group and layout dictionaries, and a
  // layout for model space and the first paper space.
  if (m_namedObjectsDictId.isNull() || !as<OdDbDictionary>(m_namedObjectsDictId))
  {
    // Also reached when the id leads to an object that is not a dictionary; the member then moves
    // on to the new one.
    OdDbDictionaryPtr pNod = OdDbDictionary::createObject();
    m_namedObjectsDictId = addOdDbObject(pNod);
    // Drawings up to R12 have no named objects dictionary, so its absence there is normal and goes
    // unreported. The test relies on DwgVersion values rising with the release.
    if (pAudit && m_originalVersion > OdDb::vAC12)
      report(pAudit, "named objects dictionary", "created");
  }
  OdDbDictionary* pNod = as<OdDbDictionary>(m_namedObjectsDictId);
  // Returns the named child of the root dictionary, making a new one owned by the root when the
  // entry is absent or is not a dictionary. The root must exist by now, as pNod is used without a
  // check.
  auto subDictionary = [&](const wchar_t* name) {
    OdDbObjectId id = pNod->getAt(name);
    if (as<OdDbDictionary>(id))
      return id;
    OdDbDictionaryPtr p = OdDbDictionary::createObject();
    id = addOdDbObject(p, m_namedObjectsDictId);
    pNod->setAtId(name, id);
    return id;
  };
  subDictionary(L"ACAD_GROUP");
  const OdDbObjectId layoutsId = subDictionary(L"ACAD_LAYOUT");
  OdDbDictionary* pLayouts = as<OdDbDictionary>(layoutsId);
  // Sees to it that the block has a layout, trying the cheapest source first: the block's own
  // link, then a layout in the dictionary that points at the block, and a new layout last.
  auto ensureLayout = [&](const OdDbObjectId& blockId, const wchar_t* name, int tab) {
    OdDbBlockTableRecord* pBlock = as<OdDbBlockTableRecord>(blockId);
    if (!pBlock)
      return;
    if (as<OdDbLayout>(pBlock->m_layoutId))
      return;
    // A layout of the dictionary may name the block already.
    for (OdDbDictionaryIteratorPtr it = pLayouts->newIterator(); !it->done(); it->next())
      if (OdDbLayout* pLayout = as<OdDbLayout>(it->objectId()))
        if (pLayout->getBlockTableRecordId() == blockId)
        {
          // The layout knows its block but the block did not know its layout; restoring this link
          // spares a second layout for the same block.
          pBlock->m_layoutId = it->objectId();
          return;
        }
    OdDbLayoutPtr pLayout = OdDbLayout::createObject();
    const OdDbObjectId id = addOdDbObject(pLayout, layoutsId);
    // Code 1 occurs twice, once for each subclass, so the subclass name must go with each value to
    // keep the two apart. Group 71 is the tab order, 0 for Model and 1 for Layout1, and 330
    // carries the block's handle as the link back.
    OdDbDxfGroups& g = pLayout->dxfGroupsForWrite();
    g.set(1, std::string_view(""), "AcDbPlotSettings");
    g.set(1, odDbDxfUtf8(name), "AcDbLayout");
    g.setInt(70, 1, "AcDbLayout");
    g.setInt(71, tab, "AcDbLayout");
    g.setHandle(330, OdUInt64(blockId.handle()), "AcDbLayout");
    OdString layoutName = name;
    // The key may belong to a layout of some other block. The new entry then goes in as "Layout1_"
    // and leaves that one alone.
    if (pLayouts->has(layoutName))
      layoutName += L"_";
    pLayouts->setAtId(layoutName, id);
    pBlock->m_layoutId = id;
  };
  // Model space comes first, so in a new drawing Model is entered before Layout1.
  ensureLayout(m_modelSpaceId, L"Model", 0);
  ensureLayout(m_paperSpaceId, L"Layout1", 1);
  return repairs;
}

OdDbObjectId OdDbDatabase::getRegAppTableId() const { return m_regAppTableId; }
OdDbObjectId OdDbDatabase::getViewTableId() const { return m_viewTableId; }
OdDbObjectId OdDbDatabase::getViewportTableId() const { return m_viewportTableId; }
OdDbObjectId OdDbDatabase::getUCSTableId() const { return m_ucsTableId; }
OdDbObjectId OdDbDatabase::getDimStyleTableId() const { return m_dimStyleTableId; }
OdDbObjectId OdDbDatabase::getNamedObjectsDictionaryId() const { return m_namedObjectsDictId; }
OdDbObjectId OdDbDatabase::getRegAppAcadId() const { return m_regAppAcadId; }
OdDbObjectId OdDbDatabase::getDimStyleStandardId() const { return m_dimStyleStandardId; }

// Looks the entry up on each call instead of caching it, so a replaced dictionary is seen at once.
// Null when there is no root dictionary.
OdDbObjectId OdDbDatabase::getLayoutDictionaryId() const
{
  OdDbDictionary* pNod = as<OdDbDictionary>(m_namedObjectsDictId);
  return pNod ? pNod->getAt(L"ACAD_LAYOUT") : OdDbObjectId();
}

OdDbObjectId OdDbDatabase::getGroupDictionaryId() const
{
  OdDbDictionary* pNod = as<OdDbDictionary>(m_namedObjectsDictId);
  return pNod ? pNod->getAt(L"ACAD_GROUP") : OdDbObjectId();
}

// ---------------------------------------------------------------------------
// Header variables

const OdDbDxfGroups* OdDbDatabase::headerVariable(const char* name) const
{
  auto it = m_headerIndex.find(name);
  return it == m_headerIndex.end() ? nullptr : &m_header[it->second].second;
}

// Replaces the whole group list of a variable already known and leaves its position alone; a new
// name goes to the end.
void OdDbDatabase::setHeaderVariable(const char* name, const OdDbDxfGroups& groups)
{
  auto it = m_headerIndex.find(name);
  if (it != m_headerIndex.end())
  {
    m_header[it->second].second = groups;
    return;
  }
  // The index is taken before the append, when size() is still the position the entry is about to
  // get: with two variables stored, the third is indexed as 2. Removing or reordering entries of
  // m_header would break these positions.
  m_headerIndex.emplace(name, m_header.size());
  m_header.emplace_back(name, groups);
}

// The names come in the order in which the variables were first set.
std::vector<std::string> OdDbDatabase::headerVariableNames() const
{
  std::vector<std::string> names;
  for (const auto& entry : m_header)
    names.push_back(entry.first);
  return names;
}

double OdDbDatabase::headerDouble(const char* name, double def) const
{
  const auto first = firstGroupOf(headerVariable(name));
  double v;
  // The condition groups as (first && parsed) ? v : def, so v is read just after a successful
  // parse. A variable that is missing, empty or unreadable as a number gives the default.
  return first && OdDbDxfGroups::parseDouble(first->value, v) ? v : def;
}

OdInt64 OdDbDatabase::headerInt(const char* name, OdInt64 def) const
{
  const auto first = firstGroupOf(headerVariable(name));
  OdInt64 v;
  return first && OdDbDxfGroups::parseInt(first->value, v) ? v : def;
}

// Decodes the stored bytes into text; an unset variable gives an empty string, so a caller can't
// tell it from one that is set but empty.
OdString OdDbDatabase::headerText(const char* name) const
{
  const auto first = firstGroupOf(headerVariable(name));
  return first ? odDbDxfDecodeText(first->value) : OdString();
}

OdGePoint3d OdDbDatabase::headerPoint(const char* name, const OdGePoint3d& def) const
{
  const OdDbDxfGroups* g = headerVariable(name);
  if (!g || g->empty())
    return def;
  // The point is read from the code of the variable's first group, so it does not have to start at
  // 10.
  return g->getPoint((*g->begin()).code, def);
}

// Like the other typed setters, builds a fresh list and replaces the old one, so further groups
// the variable had are dropped.
void OdDbDatabase::setHeaderDouble(const char* name, int code, double value)
{
  OdDbDxfGroups g;
  g.append(code, value);
  setHeaderVariable(name, g);
}

void OdDbDatabase::setHeaderInt(const char* name, int code, OdInt64 value)
{
  OdDbDxfGroups g;
  g.append(code, value);
  setHeaderVariable(name, g);
}

void OdDbDatabase::setHeaderText(const char* name, int code, const OdString& value)
{
  OdDbDxfGroups g;
  g.append(code, odDbDxfUtf8(value));
  setHeaderVariable(name, g);
}

void OdDbDatabase::setHeaderPoint(const char* name, const OdGePoint3d& point, bool is2d)
{
  OdDbDxfGroups g;
  g.append(10, point.x);
  g.append(20, point.y);
  // A 2D variable is written without group 30, so its list holds x and y alone.
  if (!is2d)
    g.append(30, point.z);
  setHeaderVariable(name, g);
}

// Tries ever looser readings of the stored name and falls back to ANSI 1252, so callers always get
// a page to decode with.
OdCodePageId OdDbDatabase::getDWGCODEPAGE() const
{
  const OdString name = headerText("$DWGCODEPAGE");
  if (name.isEmpty())
    return CP_ANSI_1252;
  const std::string narrow = odDbDxfUtf8(name);
  bool found = false;
  // The spelling as stored is tried first: "ANSI_1252" is looked up as "CP_ANSI_1252".
  OdCodePageId id = odCodePageFromName(("CP_" + narrow).c_str(), &found);
  if (found)
    return id;
  // Files name pages "ANSI_1252", "DOS850", "UTF8", or bare numbers.
  std::string upper = narrow;
  for (char& c : upper)
    c = char(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "UTF8" || upper == "UTF-8")
    return CP_UTF_8;
  const std::size_t digits = upper.find_first_of("0123456789");
  if (digits != std::string::npos)
  {
    // Reads the number from the first digit on. For "dos850" the upper-case text has its first
    // digit at index 3, the number is 850, and the DOS prefix leads to a lookup of "CP_DOS850".
    const unsigned number = unsigned(std::atoi(upper.c_str() + digits));
    if (upper.compare(0, 3, "DOS") == 0)
    {
      id = odCodePageFromName(("CP_DOS" + std::to_string(number)).c_str(), &found);
      if (found)
        return id;
    }
    // Bare numbers and other prefixes arrive here, and so does a DOS number that the lookup above
    // did not know.
    id = odCodePageFromWindowsNumber(number);
    if (id != CP_UNDEFINED)
      return id;
  }
  return CP_ANSI_1252;
}

// Throws for a page that has no name, before the variable is touched.
void OdDbDatabase::setDWGCODEPAGE(OdCodePageId codePage)
{
  const char* name = odCodePageName(codePage);
  if (!name)
    throw OdError(eInvalidInput);
  // Files carry the name without the "CP_" prefix ("ANSI_1252").
  std::string text = name;
  if (text.compare(0, 3, "CP_") == 0)
    text = text.substr(3);
  // UTF-8 gets a fixed spelling whatever its table name is, and getDWGCODEPAGE tests for just this
  // text.
  if (codePage == CP_UTF_8)
    text = "UTF8";
  OdDbDxfGroups g;
  g.append(3, text);
  setHeaderVariable("$DWGCODEPAGE", g);
}

OdDb::MeasurementValue OdDbDatabase::getMEASUREMENT() const
{
  // Any value other than 0 counts as metric; an unset variable means English units.
  return headerInt("$MEASUREMENT", 0) ? OdDb::kMetric : OdDb::kEnglish;
}
void OdDbDatabase::setMEASUREMENT(OdDb::MeasurementValue v) { setHeaderInt("$MEASUREMENT", 70, v); }
OdInt16 OdDbDatabase::getLUNITS() const { return OdInt16(headerInt("$LUNITS", 2)); }
void OdDbDatabase::setLUNITS(OdInt16 v) { setHeaderInt("$LUNITS", 70, v); }
OdInt16 OdDbDatabase::getLUPREC() const { return OdInt16(headerInt("$LUPREC", 4)); }
void OdDbDatabase::setLUPREC(OdInt16 v) { setHeaderInt("$LUPREC", 70, v); }
OdInt16 OdDbDatabase::getINSUNITS() const { return OdInt16(headerInt("$INSUNITS", 0)); }
void OdDbDatabase::setINSUNITS(OdInt16 v) { setHeaderInt("$INSUNITS", 70, v); }
bool OdDbDatabase::getTILEMODE() const { return headerInt("$TILEMODE", 1) != 0; }
void OdDbDatabase::setTILEMODE(bool v) { setHeaderInt("$TILEMODE", 70, v ? 1 : 0); }
bool OdDbDatabase::getLWDISPLAY() const { return headerInt("$LWDISPLAY", 0) != 0; }
void OdDbDatabase::setLWDISPLAY(bool v) { setHeaderInt("$LWDISPLAY", 290, v ? 1 : 0); }
// The default minimum lies above the default maximum in getEXTMAX, the usual mark of empty
// extents: the first point added to such a box becomes both corners. Test for min > max before
// using the pair as a real box.
OdGePoint3d OdDbDatabase::getEXTMIN() const { return headerPoint("$EXTMIN", OdGePoint3d(1e20, 1e20, 1e20)); }
void OdDbDatabase::setEXTMIN(const OdGePoint3d& p) { setHeaderPoint("$EXTMIN", p); }
OdGePoint3d OdDbDatabase::getEXTMAX() const { return headerPoint("$EXTMAX", OdGePoint3d(-1e20, -1e20, -1e20)); }
void OdDbDatabase::setEXTMAX(const OdGePoint3d& p) { setHeaderPoint("$EXTMAX", p); }
OdGePoint3d OdDbDatabase::getPEXTMIN() const { return headerPoint("$PEXTMIN", OdGePoint3d(1e20, 1e20, 1e20)); }
OdGePoint3d OdDbDatabase::getPEXTMAX() const { return headerPoint("$PEXTMAX", OdGePoint3d(-1e20, -1e20, -1e20)); }
double OdDbDatabase::getLTSCALE() const { return headerDouble("$LTSCALE", 1.0); }
double OdDbDatabase::getTEXTSIZE() const { return headerDouble("$TEXTSIZE", 0.2); }
OdInt16 OdDbDatabase::getPDMODE() const { return OdInt16(headerInt("$PDMODE", 0)); }
double OdDbDatabase::getPDSIZE() const { return headerDouble("$PDSIZE", 0.0); }
double OdDbDatabase::getDIMSCALE() const { return headerDouble("$DIMSCALE", 1.0); }
double OdDbDatabase::getDIMASZ() const { return headerDouble("$DIMASZ", 0.18); }
double OdDbDatabase::getDIMTXT() const { return headerDouble("$DIMTXT", 0.18); }
OdInt16 OdDbDatabase::getMaintenanceReleaseVer() const { return OdInt16(headerInt("$ACADMAINTVER", 0)); }

// The header holds a style name, which is looked up on each call; when no record answers to it,
// the Standard style is used. The const_cast is there because the lookup takes a non-const
// database.
OdDbObjectId OdDbDatabase::getTEXTSTYLE() const
{
  const OdDbObjectId id = odDbRecordNamedByHeader(const_cast<OdDbDatabase*>(this), m_textStyleTableId, "$TEXTSTYLE");
  return id.isNull() ? m_textStyleStandardId : id;
}

OdDbObjectId OdDbDatabase::getDIMSTYLE() const
{
  const OdDbObjectId id = odDbRecordNamedByHeader(const_cast<OdDbDatabase*>(this), m_dimStyleTableId, "$DIMSTYLE");
  return id.isNull() ? m_dimStyleStandardId : id;
}

// Makes the same checks in the same order as setCLAYER, the null test first because the stub is
// dereferenced after it. The variable stores the record's name rather than its id, and getDIMSTYLE
// resolves that name again.
void OdDbDatabase::setDIMSTYLE(const OdDbObjectId& styleId)
{
  if (styleId.isNull())
    throw OdError(eNullObjectId);
  if (styleId.database() != this)
    throw OdError(eWrongDatabase);
  OdDbObject* pObject = styleId.stub()->object;
  if (!pObject || !pObject->isKindOf(OdDbDimStyleTableRecord::desc()))
    throw OdError(eWrongObjectType);
  if (styleId.isErased())
    throw OdError(eWasErased);
  setHeaderText("$DIMSTYLE", 2, static_cast<OdDbSymbolTableRecord*>(pObject)->getName());
}

OdDb::DwgVersion OdDbDatabase::originalFileVersion() const { return m_originalVersion; }
// Set this before completeStandardContents runs with an audit, which uses it to decide whether an
// absent root dictionary is an error.
void OdDbDatabase::setOriginalFileVersion(OdDb::DwgVersion version) { m_originalVersion = version; }
OdString OdDbDatabase::getFilename() const { return m_fileName; }

// ---------------------------------------------------------------------------
// Layouts

OdDbObjectId OdDbDatabase::findLayoutNamed(const OdString& name) const
{
  OdDbDictionary* pLayouts = as<OdDbDictionary>(getLayoutDictionaryId());
  if (!pLayouts)
    return OdDbObjectId();
  for (OdDbDictionaryIteratorPtr it = pLayouts->newIterator(); !it->done(); it->next())
    if (OdDbLayout* pLayout = as<OdDbLayout>(it->objectId()))
      if (pLayout->getLayoutName().iCompare(name) == 0 || it->name().iCompare(name) == 0)
        return it->objectId();
  return OdDbObjectId();
}

// TILEMODE on means model space. Otherwise it is the block in m_paperSpaceId, which
// setCurrentLayout moves as layouts change.
OdDbObjectId OdDbDatabase::getActiveLayoutBTRId() const
{
  return getTILEMODE() ? m_modelSpaceId : m_paperSpaceId;
}

OdDbObjectId OdDbDatabase::currentLayoutId() const
{
  OdDbBlockTableRecord* pBlock = as<OdDbBlockTableRecord>(getActiveLayoutBTRId());
  return pBlock ? pBlock->getLayoutId() : OdDbObjectId();
}

// Makes a paper space block and a layout and links them both ways: group 330 of the layout holds
// the block's handle, and m_layoutId of the block holds the layout. An empty name, or one that
// findLayoutNamed already knows, throws before anything is added. The new layout does not become
// current.
OdDbObjectId OdDbDatabase::createLayout(const OdString& name, OdDbObjectId* pBlockId)
{
  if (name.isEmpty())
    throw OdError(eInvalidInput);
  if (!findLayoutNamed(name).isNull())
    throw OdError(eDuplicateKey);
  OdDbSymbolTablePtr pBlocks = m_blockTableId.safeOpenObject(OdDb::kForWrite);
  // Paper space blocks after the first are "*Paper_Space0", "*Paper_Space1"...
  OdString blockName;
  // Takes the first free number, so gaps are filled: with "*Paper_Space0" and "*Paper_Space2"
  // present, the new block is "*Paper_Space1".
  for (int i = 0;; ++i)
  {
    wchar_t buf[48];
    std::swprintf(buf, 48, L"*Paper_Space%d", i);
    if (!pBlocks->has(OdString(buf)))
    {
      blockName = buf;
      break;
    }
  }
  OdDbBlockTableRecordPtr pBlock = OdDbBlockTableRecord::createObject();
  pBlock->setName(blockName);
  const OdDbObjectId blockId = pBlocks->add(pBlock);
  int tabs = 0;
  OdDbDictionaryPtr pLayouts = getLayoutDictionaryId().safeOpenObject(OdDb::kForWrite);
  // Counted before the new entry goes in, so it is the next tab number: with Model at 0 and
  // Layout1 at 1, the count of 2 becomes the new layout's tab.
  tabs = int(pLayouts->numEntries());
  OdDbLayoutPtr pLayout = OdDbLayout::createObject();
  const OdDbObjectId id = addOdDbObject(pLayout, pLayouts->objectId());
  OdDbDxfGroups& g = pLayout->dxfGroupsForWrite();
  g.set(1, std::string_view(""), "AcDbPlotSettings");
  g.set(1, odDbDxfUtf8(name), "AcDbLayout");
  g.setInt(70, 1, "AcDbLayout");
  g.setInt(71, tabs, "AcDbLayout");
  g.setHandle(330, OdUInt64(blockId.handle()), "AcDbLayout");
  pLayouts->setAtId(name, id);
  pBlock->m_layoutId = id;
  if (pBlockId)
    *pBlockId = blockId;
  return id;
}

// An unknown name throws before any change. For model space switching TILEMODE is enough; for a
// paper layout its block may also have to take over the active paper space name.
void OdDbDatabase::setCurrentLayout(const OdString& name)
{
  const OdDbObjectId id = findLayoutNamed(name);
  OdDbLayout* pLayout = as<OdDbLayout>(id);
  if (!pLayout)
    throw OdError(eKeyNotFound);
  const OdDbObjectId blockId = pLayout->getBlockTableRecordId();
  if (blockId == m_modelSpaceId)
  {
    setTILEMODE(true);
    return;
  }
  setTILEMODE(false);
  // When the chosen block is the active paper space already, there is nothing to swap.
  if (blockId == m_paperSpaceId || !as<OdDbBlockTableRecord>(blockId))
    return;
  // The active paper space is the one named "*Paper_Space": swap names
  // with the block of the chosen layout.
  OdDbBlockTableRecordPtr pOld = m_paperSpaceId.safeOpenObject(OdDb::kForWrite);
  OdDbBlockTableRecordPtr pNew = blockId.safeOpenObject(OdDb::kForWrite);
  const OdString newName = pNew->getName();
  // The swap goes through a temporary name so that no two blocks share a name at any step.
  // Choosing the block "*Paper_Space0" renames it to "*Paper_Space_swap", gives "*Paper_Space0" to
  // the old active block, and then gives "*Paper_Space" to the chosen one.
  pNew->setName(L"*Paper_Space_swap");
  pOld->setName(newName);
  pNew->setName(L"*Paper_Space");
  // Just the names moved, while each block keeps its id, so the member has to follow the name to
  // the other block.
  m_paperSpaceId = blockId;
}

// ---------------------------------------------------------------------------
// Walks

std::vector<OdDbObjectId> OdDbDatabase::allObjectIds(bool includeErased) const
{
  std::vector<OdDbObjectId> ids;
  // The number of stubs is an upper bound, as empty and erased ones are skipped below.
  ids.reserve(m_stubs.size());
  for (const OdDbStub& stub : m_stubStore)
    if (stub.object && (includeErased || !stub.erased))
      ids.push_back(OdDbObjectId(const_cast<OdDbStub*>(&stub)));
  std::sort(ids.begin(), ids.end());
  return ids;
}
