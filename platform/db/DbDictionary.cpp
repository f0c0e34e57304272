// Dictionaries, extended records, layouts, image definitions and proxy
// objects.

#include "OdDbDictionary.h"

#include "DbEntityHelpers.h"
#include "DbNameKey.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdGiRasterImageDesc.h"
#include "OdGiRasterImageFile.h"
#include "OdRxClass.h"

// Implements the non-graphical objects of a drawing database. A dictionary keeps its entries in
// order in m_entries and a map, m_byKey, from folded name to position; the two have to change
// together. Plot settings, layouts and image definitions decode on demand instead: getters read
// m_groups by group code within a named section and fall back to a default, while setters go
// through dxfGroupsForWrite(). Links to other objects are stored as handles, so following one
// needs a database and gives a null id without it. An image definition also holds its pixels in
// m_image, which setImage() updates together with the groups.
RX_DEFINE_BUILTIN_MEMBERS(OdDbDictionaryIterator, OdRxObject, nullptr)
DB_DEFINE_MEMBERS(OdDbDictionary, OdDbObject)
DB_DEFINE_MEMBERS(OdDbDictionaryWithDefault, OdDbDictionary)
DB_DEFINE_MEMBERS(OdDbXrecord, OdDbObject)
DB_DEFINE_MEMBERS(OdDbPlotSettings, OdDbObject)
DB_DEFINE_MEMBERS(OdDbLayout, OdDbPlotSettings)
DB_DEFINE_MEMBERS(OdDbRasterImageDef, OdDbObject)
DB_DEFINE_MEMBERS(OdDbPlaceHolder, OdDbObject)
DB_DEFINE_MEMBERS(OdDbProxyObject, OdDbObject)
DB_DEFINE_MEMBERS(OdDbSun, OdDbObject)

// ---------------------------------------------------------------------------
// Dictionary

OdDbDictionary::OdDbDictionary() = default;
OdString OdDbDictionary::dxfName() const { return L"DICTIONARY"; }

namespace
{
// The largest std::size_t, which no real position in m_entries can reach, so it can stand for "not
// found".
constexpr std::size_t kNoEntry = std::size_t(-1);
}

std::size_t OdDbDictionary::findEntry(const OdString& name) const
{
  auto it = m_byKey.find(dbNameKey(name));
  return it == m_byKey.end() ? kNoEntry : it->second;
}

// Rewrites the map positions of the entries from first to the end. It assigns through operator[],
// so the existing keys are corrected rather than duplicated, and entries before first are left
// alone.
void OdDbDictionary::reindexFrom(std::size_t first)
{
  for (std::size_t i = first; i < m_entries.size(); ++i)
    m_byKey[dbNameKey(m_entries[i].name)] = i;
}

// An unknown name gives a null id, not an exception; remove() is the one that throws for it.
OdDbObjectId OdDbDictionary::getAt(const OdString& name) const
{
  const std::size_t pos = findEntry(name);
  return pos == kNoEntry ? OdDbObjectId() : m_entries[pos].id;
}

OdDbObjectPtr OdDbDictionary::getAt(const OdString& name, OdDb::OpenMode openMode) const
{
  return getAt(name).openObject(openMode);
}

bool OdDbDictionary::has(const OdString& name) const { return findEntry(name) != kNoEntry; }

// The map is keyed by name only, so a search by id walks the entries and costs time in proportion
// to their number.
bool OdDbDictionary::has(const OdDbObjectId& id) const
{
  for (const Entry& e : m_entries)
    if (e.id == id)
      return true;
  return false;
}

// The same id may be filed under several names; the first in entry order wins. An empty result
// means the id is not here, since setAt() and setName() refuse empty names.
OdString OdDbDictionary::nameAt(const OdDbObjectId& id) const
{
  for (const Entry& e : m_entries)
    if (e.id == id)
      return e.name;
  return OdString();
}

OdUInt32 OdDbDictionary::numEntries() const { return OdUInt32(m_entries.size()); }

// Files the object under the name and returns its id. A name already present has its entry pointed
// at the new object; the object it named before is not erased here.
OdDbObjectId OdDbDictionary::setAt(const OdString& name, OdDbObject* pObject)
{
  assertWriteEnabled();
  if (!pObject)
    throw OdError(eNullObjectPointer);
  if (name.isEmpty())
    throw OdError(eInvalidInput);
  OdDbObjectId id = pObject->objectId();
  // An object without an id is not yet in a database: it is added to this dictionary's one, with
  // this dictionary passed as the owner. An object that already has an id is only referenced, and
  // its owner is not touched here.
  if (id.isNull())
  {
    OdDbDatabase* pDb = database();
    if (!pDb)
      throw OdError(eNoDatabase);
    id = pDb->addOdDbObject(pObject, objectId());
  }
  setAtId(name, id, true);
  return id;
}

void OdDbDictionary::setAtId(const OdString& name, const OdDbObjectId& id, bool hardOwner)
{
  // One fold and one probe: the entry is either replaced in place (keeping
  // its stored name and position) or appended.
  auto inserted = m_byKey.emplace(dbNameKey(name), m_entries.size());
  // emplace() changes nothing when the key exists, so the position it returns is that of the old
  // entry. When it did insert, the position stored was m_entries.size() before the append, which
  // is just where push_back() below puts the entry.
  if (!inserted.second)
  {
    Entry& e = m_entries[inserted.first->second];
    e.id = id;
    e.hard = hardOwner;
    return;
  }
  m_entries.push_back(Entry{name, id, hardOwner});
}

// Takes the entry out and returns the id it held; the object itself is not erased.
OdDbObjectId OdDbDictionary::remove(const OdString& name)
{
  assertWriteEnabled();
  auto it = m_byKey.find(dbNameKey(name));
  if (it == m_byKey.end())
    throw OdError(eKeyNotFound);
  const std::size_t pos = it->second;
  const OdDbObjectId id = m_entries[pos].id;
  m_byKey.erase(it);
  m_entries.erase(m_entries.begin() + std::ptrdiff_t(pos));
  // Erasing moves the later entries down by one, so their stored positions are stale until this
  // runs. Removing position 1 of 4 turns positions 2 and 3 into 1 and 2, and the map is rewritten
  // from 1 on.
  reindexFrom(pos);
  return id;
}

// Renames in place: the entry keeps its position, id and hard flag, so no other entry has to be
// reindexed. Returns false, with nothing changed, when the new name is empty or taken or the old
// one is unknown.
bool OdDbDictionary::setName(const OdString& oldName, const OdString& newName)
{
  assertWriteEnabled();
  if (newName.isEmpty() || has(newName))
    return false;
  auto it = m_byKey.find(dbNameKey(oldName));
  if (it == m_byKey.end())
    return false;
  // The position is read before the erase, because erasing invalidates the map iterator.
  const std::size_t pos = it->second;
  m_byKey.erase(it);
  m_entries[pos].name = newName;
  m_byKey.emplace(dbNameKey(newName), pos);
  return true;
}

bool OdDbDictionary::isTreatElementsAsHard() const { return m_hard; }
void OdDbDictionary::setTreatElementsAsHard(bool hard)
{
  assertWriteEnabled();
  m_hard = hard;
}

// Walks its own copy of the entries. Past the end it gives an empty name and a null id instead of
// reading outside the vector.
class DictionaryIterator : public OdDbDictionaryIterator
{
public:
  explicit DictionaryIterator(std::vector<OdDbDictionary::Entry> entries) : m_entries(std::move(entries)) {}
  void addRef() override { ++m_refs; }
  void release() override
  {
    if (--m_refs == 0)
      delete this;
  }
  OdString name() const override { return done() ? OdString() : m_entries[m_pos].name; }
  OdDbObjectId objectId() const override { return done() ? OdDbObjectId() : m_entries[m_pos].id; }
  OdDbObjectPtr getObject(OdDb::OpenMode openMode) override { return objectId().openObject(openMode); }
  bool done() const override { return m_pos >= m_entries.size(); }
  // Returns whether there is an entry at the new position, so a false result means the walk is
  // over. Calling it again at the end does not move any further.
  bool next() override
  {
    if (!done())
      ++m_pos;
    return !done();
  }

private:
  std::vector<OdDbDictionary::Entry> m_entries;
  std::size_t m_pos = 0;
  // Starts at one for the creator; newIterator() hands that reference over with kOdRxAttach, which
  // takes it without adding another. Without the attach the count would never fall to zero.
  long m_refs = 1;
};

OdDbDictionaryIteratorPtr OdDbDictionary::newIterator() const
{
  // A snapshot: entries added or removed while walking do not disturb it.
  return OdDbDictionaryIteratorPtr(new DictionaryIterator(m_entries), kOdRxAttach);
}

OdDbDictionaryWithDefault::OdDbDictionaryWithDefault() = default;
OdString OdDbDictionaryWithDefault::dxfName() const { return L"ACDBDICTIONARYWDFLT"; }
// Group 340 holds the handle of the default entry. It becomes an id only through the database; a
// missing handle or no database gives a null id.
OdDbObjectId OdDbDictionaryWithDefault::defaultId() const
{
  OdDbDatabase* pDb = database();
  const OdUInt64 h = m_groups.getHandle(340, "AcDbDictionaryWithDefault");
  return pDb && h ? pDb->getOdDbObjectId(OdDbHandle(h)) : OdDbObjectId();
}

// ---------------------------------------------------------------------------
// Extended record

OdDbXrecord::OdDbXrecord() = default;
OdString OdDbXrecord::dxfName() const { return L"XRECORD"; }

// Returns a copy of the record's data groups without the leading cloning flag. A record with no
// section of its own gives an empty chain.
OdDbDxfGroups OdDbXrecord::rbChain() const
{
  OdDbDxfGroups out;
  const OdDbDxfGroups::Section s = m_groups.section("AcDbXrecord");
  if (!s.found())
    return out;
  bool first = true;
  for (std::size_t pos = s.begin; pos < s.end;)
  {
    const OdDbDxfGroups::Group g = m_groups.at(pos);
    // Groups lie back to back, each a fixed header followed by its value, so this step lands on
    // the next header. It is taken before the flag test so that the continue below cannot loop on
    // the same group.
    pos += OdDbDxfGroups::kHeader + g.value.size();
    // The cloning flag (280) leads the data when present.
    if (first && g.code == 280)
    {
      first = false;
      continue;
    }
    // Once one group has been seen, a later 280 counts as data and is kept. A chain of 280, 1, 280
    // therefore comes out as 1, 280.
    first = false;
    out.append(g.code, g.value);
  }
  return out;
}

// Replaces the data and puts the section marker and cloning flag in front, so the caller's groups
// should not contain them. The flag the record had is carried over, or "1" is written when there
// was none.
void OdDbXrecord::setFromRbChain(const OdDbDxfGroups& groups)
{
  OdDbDxfGroups& body = dxfGroupsForWrite();
  const std::string cloning(body.getText(280, "AcDbXrecord"));
  OdDbDxfGroups rebuilt;
  rebuilt.append(100, std::string_view("AcDbXrecord"));
  rebuilt.append(280, cloning.empty() ? std::string_view("1") : std::string_view(cloning));
  rebuilt.appendAll(groups);
  body = std::move(rebuilt);
}

// ---------------------------------------------------------------------------
// Plot settings and layouts

namespace
{
// A layout carries both sections and they reuse group codes: group 1 is the settings name in the
// first and the layout name in the second. Each read and write therefore has to name its section.
const char* const kPlotSection = "AcDbPlotSettings";
const char* const kLayoutSection = "AcDbLayout";
} // namespace

void odDbAttachPlotSettingsPE();
OdDbPlotSettings::OdDbPlotSettings() { odDbAttachPlotSettingsPE(); }
OdString OdDbPlotSettings::dxfName() const { return L"PLOTSETTINGS"; }
OdString OdDbPlotSettings::getPlotSettingsName() const { return odDbDxfDecodeText(m_groups.getText(1, kPlotSection)); }
OdString OdDbPlotSettings::getPlotCfgName() const { return odDbDxfDecodeText(m_groups.getText(2, kPlotSection)); }
OdString OdDbPlotSettings::getCanonicalMediaName() const { return odDbDxfDecodeText(m_groups.getText(4, kPlotSection)); }
void OdDbPlotSettings::getPlotPaperSize(double& width, double& height) const
{
  width = m_groups.getDouble(44, 0.0, kPlotSection);
  height = m_groups.getDouble(45, 0.0, kPlotSection);
}
void OdDbPlotSettings::getPlotPaperMargins(double& left, double& bottom, double& right, double& top) const
{
  left = m_groups.getDouble(40, 0.0, kPlotSection);
  bottom = m_groups.getDouble(41, 0.0, kPlotSection);
  right = m_groups.getDouble(42, 0.0, kPlotSection);
  top = m_groups.getDouble(43, 0.0, kPlotSection);
}
OdDbPlotSettings::PlotPaperUnits OdDbPlotSettings::plotPaperUnits() const
{
  // Values outside the enumeration (damaged files) read as the default.
  const OdInt64 v = m_groups.getInt(72, 0, kPlotSection);
  return PlotPaperUnits(v >= 0 && v <= 2 ? v : 0);
}
// Keeps the two low bits, so the result is within 0 to 3 whatever the file holds: 5 reads as 1,
// and -1 as 3.
OdDbPlotSettings::PlotRotation OdDbPlotSettings::plotRotation() const
{
  return PlotRotation(m_groups.getInt(73, 0, kPlotSection) & 3);
}
// A missing value and one outside 0 to 5 both read as 5.
OdDbPlotSettings::PlotType OdDbPlotSettings::plotType() const
{
  const OdInt64 v = m_groups.getInt(74, 5, kPlotSection);
  return PlotType(v >= 0 && v <= 5 ? v : 5);
}
OdString OdDbPlotSettings::getCurrentStyleSheet() const { return odDbDxfDecodeText(m_groups.getText(7, kPlotSection)); }
void OdDbPlotSettings::setCurrentStyleSheet(const OdString& s) { dxfGroupsForWrite().set(7, odDbDxfUtf8(s), kPlotSection); }
OdGePoint2d OdDbPlotSettings::getPlotOrigin() const
{
  return OdGePoint2d(m_groups.getDouble(46, 0.0, kPlotSection), m_groups.getDouble(47, 0.0, kPlotSection));
}
void OdDbPlotSettings::getCustomPrintScale(double& numerator, double& denominator) const
{
  numerator = m_groups.getDouble(142, 1.0, kPlotSection);
  denominator = m_groups.getDouble(143, 1.0, kPlotSection);
}
// Group 70 is a set of flags and this tests the bit worth 16: a value of 20 (16 + 4) gives true,
// 15 gives false.
bool OdDbPlotSettings::useStandardScale() const { return (m_groups.getInt(70, 0, kPlotSection) & 16) != 0; }
int OdDbPlotSettings::stdScaleType() const { return int(m_groups.getInt(75, 0, kPlotSection)); }

OdDbLayout::OdDbLayout() = default;
OdString OdDbLayout::dxfName() const { return L"LAYOUT"; }
OdString OdDbLayout::getLayoutName() const { return odDbDxfDecodeText(m_groups.getText(1, kLayoutSection)); }
void OdDbLayout::setLayoutName(const OdString& name) { dxfGroupsForWrite().set(1, odDbDxfUtf8(name), kLayoutSection); }
int OdDbLayout::getTabOrder() const { return int(m_groups.getInt(71, 0, kLayoutSection)); }
void OdDbLayout::setTabOrder(int order) { dxfGroupsForWrite().setInt(71, order, kLayoutSection); }
OdDbObjectId OdDbLayout::getBlockTableRecordId() const
{
  OdDbDatabase* pDb = database();
  const OdUInt64 h = m_groups.getHandle(330, kLayoutSection);
  return pDb && h ? pDb->getOdDbObjectId(OdDbHandle(h)) : OdDbObjectId();
}
// Not stored as a flag: a layout is the model one when its block is the database's model space
// block. Changing the block through setBlockTableRecordId() can therefore change this answer.
bool OdDbLayout::modelType() const
{
  OdDbDatabase* pDb = database();
  return pDb && getBlockTableRecordId() == pDb->getModelSpaceId();
}
void OdDbLayout::setBlockTableRecordId(const OdDbObjectId& id)
{
  dxfGroupsForWrite().setHandle(330, OdUInt64(id.handle()), kLayoutSection);
}
OdDbObjectId OdDbLayout::activeViewportId() const
{
  OdDbDatabase* pDb = database();
  const OdUInt64 h = m_groups.getHandle(331, kLayoutSection);
  return pDb && h ? pDb->getOdDbObjectId(OdDbHandle(h)) : OdDbObjectId();
}
OdGePoint2d OdDbLayout::getLimitsMin() const
{
  const OdGePoint3d p = m_groups.getPoint(10, OdGePoint3d(), kLayoutSection);
  return OdGePoint2d(p.x, p.y);
}
OdGePoint2d OdDbLayout::getLimitsMax() const
{
  // Without stored limits the maximum is (12, 9), while getLimitsMin() falls back to the origin.
  const OdGePoint3d p = m_groups.getPoint(11, OdGePoint3d(12, 9, 0), kLayoutSection);
  return OdGePoint2d(p.x, p.y);
}
OdGePoint3d OdDbLayout::getExtMin() const { return m_groups.getPoint(14, OdGePoint3d(), kLayoutSection); }
OdGePoint3d OdDbLayout::getExtMax() const { return m_groups.getPoint(15, OdGePoint3d(), kLayoutSection); }

// Collects the live viewports of the layout's block in the order of the block's entities. A block
// id that leads to no block table record gives an empty array.
OdDbObjectIdArray OdDbLayout::getViewportArray() const
{
  OdDbObjectIdArray ids;
  OdDbObject* pBlock = dbObjectOf(getBlockTableRecordId());
  if (!pBlock || !pBlock->isKindOf(OdDbBlockTableRecord::desc()))
    return ids;
  for (const OdDbObjectId& id : static_cast<OdDbBlockTableRecord*>(pBlock)->entityIds())
  {
    // Ids that lead to no object, erased entities and other kinds of entity are skipped; the cast
    // in the loop below relies on this filter.
    OdDbObject* p = dbObjectOf(id);
    if (p && !id.isErased() && p->isKindOf(OdDbViewport::desc()))
      ids.append(id);
  }
  // The overall viewport (number 1, or the lowest handle) first.
  for (unsigned i = 0; i < ids.length(); ++i)
    if (static_cast<OdDbViewport*>(dbObjectOf(ids[i]))->number() == 1 && i != 0)
    {
      const OdDbObjectId first = ids[i];
      // Shifts the earlier ids up by one instead of swapping, so the others keep their order: A,
      // B, C with C as number 1 becomes C, A, B.
      for (unsigned k = i; k > 0; --k)
        ids[k] = ids[k - 1];
      ids[0] = first;
      break;
    }
  return ids;
}

// ---------------------------------------------------------------------------
// Image definitions, placeholders, proxies

OdDbRasterImageDef::OdDbRasterImageDef() = default;
OdString OdDbRasterImageDef::dxfName() const { return L"IMAGEDEF"; }
OdString OdDbRasterImageDef::sourceFileName() const
{
  return odDbDxfDecodeText(m_groups.getText(1, "AcDbRasterImageDef"));
}
void OdDbRasterImageDef::setSourceFileName(const OdString& path)
{
  dxfGroupsForWrite().set(1, odDbDxfUtf8(path), "AcDbRasterImageDef");
}
OdGePoint2d OdDbRasterImageDef::size() const
{
  const OdGePoint3d p = m_groups.getPoint(10, OdGePoint3d(), "AcDbRasterImageDef");
  return OdGePoint2d(p.x, p.y);
}
OdGePoint2d OdDbRasterImageDef::resolutionMMPerPixel() const
{
  const OdGePoint3d p = m_groups.getPoint(11, OdGePoint3d(1, 1, 0), "AcDbRasterImageDef");
  return OdGePoint2d(p.x, p.y);
}
bool OdDbRasterImageDef::isLoaded() const { return m_groups.getInt(280, 1, "AcDbRasterImageDef") != 0; }
int OdDbRasterImageDef::resolutionUnits() const { return int(m_groups.getInt(281, 0, "AcDbRasterImageDef")); }

// Takes the image and writes the groups that describe it. A null image only clears the loaded
// flag; the size, resolution and source name stay as they were.
void OdDbRasterImageDef::setImage(const std::shared_ptr<OdGiRasterImage>& image)
{
  m_image = image;
  OdDbDxfGroups& g = dxfGroupsForWrite();
  if (!image)
  {
    g.setInt(280, 0, "AcDbRasterImageDef");
    return;
  }
  g.setInt(90, 0, "AcDbRasterImageDef");
  g.setPoint(10, OdGePoint3d(double(image->pixelWidth()), double(image->pixelHeight()), 0.0), "AcDbRasterImageDef");
  // One pixel is one drawing unit unless the image says how many pixels
  // make a unit.
  OdGePoint3d pixel(1.0, 1.0, 0.0);
  int units = 0;
  if (const OdGiRasterImageDesc* desc = dynamic_cast<const OdGiRasterImageDesc*>(image.get()))
  {
    units = int(desc->defaultResolutionUnits());
    // Group 11 holds the size of one pixel, the inverse of pixels per unit: 4 pixels per unit give
    // 0.25. Both densities must be positive, which also avoids a division by zero; otherwise the
    // pixel stays 1 by 1.
    if (desc->xPixelsPerUnit() > 0.0 && desc->yPixelsPerUnit() > 0.0)
      pixel.set(1.0 / desc->xPixelsPerUnit(), 1.0 / desc->yPixelsPerUnit(), 0.0);
  }
  g.setPoint(11, pixel, "AcDbRasterImageDef");
  g.setInt(280, image->hasPixels() ? 1 : 0, "AcDbRasterImageDef");
  g.setInt(281, units, "AcDbRasterImageDef");
}

// Finds the source file through the host, opens it and hands it to setImage(). Each failure
// returns before that call, so a failed load leaves the previous image and groups in place.
OdResult OdDbRasterImageDef::load()
{
  OdDbDatabase* db = database();
  if (!db || !db->appServices())
    return eNoDatabase;
  const OdString source = sourceFileName();
  if (source.isEmpty())
    return eFileNotFound;
  // Only the file name is looked for: the folders of the name are those of
  // the machine that made the drawing, and a drawing must not steer a read
  // outside the folders the host searches.
  OdString name = source;
  // Backslashes become slashes first so that one search finds the last separator in either style:
  // "scans\2\a.png" gives "a.png". A name that ends in a separator leaves nothing and is refused
  // below.
  name.replace(L'\\', L'/');
  const int slash = name.reverseFind(L'/');
  if (slash >= 0)
    name = name.mid(slash + 1);
  if (name.isEmpty() || name == OdString(".") || name == OdString(".."))
    return eFileNotFound;
  const OdString path = db->appServices()->findFile(name, db);
  if (path.isEmpty())
    return eFileNotFound;
  // The image gets both the name stored in the drawing and the path found on this machine. Group 1
  // is not rewritten, so the drawing keeps its own name for the file.
  auto file = std::make_shared<OdGiRasterImageFile>(source, path, 0, 0);
  if (!file->hasPixels() || file->pixelWidth() == 0 || file->pixelHeight() == 0)
    return eInvalidInput;
  setImage(file);
  return eOk;
}

OdDbSun::OdDbSun() = default;
OdString OdDbSun::dxfName() const { return L"SUN"; }

OdDbPlaceHolder::OdDbPlaceHolder() = default;
OdString OdDbPlaceHolder::dxfName() const { return L"ACDBPLACEHOLDER"; }

OdDbProxyObject::OdDbProxyObject() = default;
// The generic proxy name is used until setOriginalDxfName() has given another, so
// originalDxfName() never returns an empty string.
OdString OdDbProxyObject::dxfName() const { return m_dxfName.isEmpty() ? OdString(L"ACAD_PROXY_OBJECT") : m_dxfName; }
OdString OdDbProxyObject::originalDxfName() const { return dxfName(); }
void OdDbProxyObject::setOriginalDxfName(const OdString& name) { m_dxfName = name; }
