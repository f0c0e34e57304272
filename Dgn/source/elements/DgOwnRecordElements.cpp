/*
 * Implements B-spline poles elements, the matrix double data element, and material tables with
 * their records. Poles and matrix values stay in the element's record bytes: each getter decodes
 * those bytes again, and each change is encoded and written back before it counts. A poles change
 * that keeps the record layout goes through changePoles, while one that may alter the number of
 * poles goes through replacePoles and rebuildPoles. A material record instead works on decoded
 * members, and most of its methods call sync() before touching them. Its maps live in m_maps, with
 * m_patternMap and m_bumpMap as extra pointers to two of them that must be kept in step.
 */
#include "elements/DgBSplinePolesRecord.h"
#include "database/DgDatabase.h"
#include "elements/DgOwnFields.h"
#include "elements/DgRecordFields.h"
#include "elements/DgElement.h"
#include "elements/DgElementHooks.h"
#include "storage/DgFiler.h"
#include "elements/DgMatrixDoubleData.h"
#include "elements/DgModelMove.h"
#include "elements/DgTextRecord.h"
#include "OdError.h"
#include "OdFlatMemStream.h"
#include "OdMemoryStream.h"
#include "elements/DgOwnRecordElements.h"

using odDgOwnFields::changeFields;
using odDgOwnFields::freshFields;

#include <algorithm>
#include <cmath>
#include <type_traits>

// A new material table carries the header and display block of its kind;
// its own fields arrive with a record read from a file, and until then every
// setter reports the record's refusal.
OdDgMaterialTable::OdDgMaterialTable() { initNewRecord(96, 18, false); }
// A new poles element holds its fields from the start, no pole and an
// extra word of 0, so that it writes them even when nothing sets a pole.
// They are laid down once the dimension is settled: the head written with
// them carries the 3D bit that every later write of the fields checks.
// It has a display block as the stored ones do: its properties word is
// where a reader of the record learns whether the poles are 2D or 3D.
OdDgBSplinePoles2d::OdDgBSplinePoles2d()
{
  initNewRecord(21, 0, true);
  if (rebuildOwnFields(OdDgBSplinePolesRecord::fieldsAt(*this), OdDgBSplinePolesRecord(false).toBytes()) != eOk)
    throw OdError(eInvalidInput);
}
// A new 3D poles element writes three coordinates a pole from the start:
// the header's 3D bit says so to every reader.
OdDgBSplinePoles3d::OdDgBSplinePoles3d()
{
  initNewRecord(21, 1, true);
  takeDimension(true);
  if (rebuildOwnFields(OdDgBSplinePolesRecord::fieldsAt(*this), OdDgBSplinePolesRecord(true).toBytes()) != eOk)
    throw OdError(eInvalidInput);
}

// ---------------------------------------------------------------------------
// B-spline poles

const OdDgBSplinePolesRecord& OdDgBSplinePolesElement::polesRecord() const
{
  // The reference points at the held copy, which the next read decodes over, so a caller that
  // needs the values across another call must copy them. m_polesRead tells afterwards whether the
  // record held the fields.
  return freshFields(*this, m_poles, m_polesRead);
}

// Decodes the fields, runs `change` on a trial copy and writes that copy to the record. If the
// record holds no fields the answer is eInvalidInput; if `change` or the write fails, the held
// fields keep what they had before the change.
OdResult OdDgBSplinePolesElement::changePoles(const std::function<OdResult(OdDgBSplinePolesRecord&)>& change)
{
  return changeFields(*this, m_poles, m_polesRead, change);
}

std::vector<OdGePoint3d> OdDgBSplinePolesElement::getPoles() const { return polesRecord().poles(); }
OdUInt32 OdDgBSplinePolesElement::getNumPoles() const { return polesRecord().getNumPoles(); }
OdGePoint3d OdDgBSplinePolesElement::getPole(OdUInt32 index) const { return polesRecord().getPole(index); }
// Writes through the in-place path of changePoles, so the record may refuse the list. replacePoles
// lays the whole field block down anew and is the route for a different number of poles.
OdResult OdDgBSplinePolesElement::setPoles(const std::vector<OdGePoint3d>& poles)
{
  return changePoles([&poles](OdDgBSplinePolesRecord& r) { r.setPoles(poles); return eOk; });
}
OdUInt32 OdDgBSplinePolesElement::getValueAfterCount() const { return polesRecord().getValueAfterCount(); }
OdResult OdDgBSplinePolesElement::setValueAfterCount(OdUInt32 value)
{
  return changePoles([value](OdDgBSplinePolesRecord& r) { r.setValueAfterCount(value); return eOk; });
}

// Swaps the whole block of own fields for the encoded form of `fields`. On success the held copy
// no longer matches the bytes, so m_polesRead is lowered until the next polesRecord() decodes
// them.
OdResult OdDgBSplinePolesElement::rebuildPoles(const OdDgBSplinePolesRecord& fields)
{
  assertWriteEnabled();
  const OdResult res = rebuildOwnFields(OdDgBSplinePolesRecord::fieldsAt(*this), fields.toBytes());
  if (res == eOk)
    m_polesRead = false;
  return res;
}

OdResult OdDgBSplinePolesElement::replacePoles(const std::vector<OdGePoint3d>& poles)
{
  assertWriteEnabled();
  // Starts from an empty record of this element's dimension, so the number of poles comes from the
  // argument alone and nothing of the old list survives except the extra word.
  OdDgBSplinePolesRecord fields(is3d());
  {
    // Keep the stored extra word; a new element has none yet.
    OdDgBSplinePolesRecord stored(is3d());
    if (stored.read(*this))
      fields.setValueAfterCount(stored.getValueAfterCount());
  }
  fields.setPoles(poles);
  return rebuildPoles(fields);
}

// Works on a local record read straight from the bytes and writes it back in place, since the
// number of poles does not change. 3D poles take the full matrix, 2D poles its x, y and
// translation parts.
OdResult OdDgBSplinePolesElement::transformRecord(const OdGeMatrix3d& xform)
{
  OdDgBSplinePolesRecord fields(is3d());
  if (!fields.read(*this))
    return eOk;   // a new element without fields has nothing to move
  std::vector<OdGePoint3d> poles = fields.poles();
  for (OdGePoint3d& p : poles)
  {
    if (is3d())
      p.transformBy(xform);
    else
    {
      // The plane part of the matrix: rows and columns x, y and the
      // translation; z neither reads nor writes.
      const double x = p.x, y = p.y;
      // x and y are copied beforehand because p.x is overwritten before p.y needs the old x. With
      // a translation of (10, 5) the pole (3, 4) gives w = 1 and becomes (13, 9). A w of 2 would
      // halve that to (6.5, 4.5), and a w of 0 skips the division.
      const double w = xform(3, 0) * x + xform(3, 1) * y + xform(3, 3);
      p.x = xform(0, 0) * x + xform(0, 1) * y + xform(0, 3);
      p.y = xform(1, 0) * x + xform(1, 1) * y + xform(1, 3);
      if (w != 0.0 && w != 1.0)
      {
        p.x /= w;
        p.y /= w;
      }
      p.z = 0.0;
    }
  }
  fields.setPoles(poles);
  const OdResult r = fields.write(*this);
  // The write went past the held copy, so the flag is lowered whether or not the write succeeded;
  // the next polesRecord() decodes the bytes again.
  m_polesRead = false;
  return r;
}

// Passes a unit scale on to the component elements of a B-spline. An owner outside any database
// has no children to open and counts as success. The loop ends at the first child that reports an
// error, and the children handled before it keep their new scale.
OdResult odDgScaleBSplineComponents(const OdDgElement& owner, double factor)
{
  OdDgDatabase* db = owner.database();
  if (!db)
    return eOk;
  // Iterates over a copy of the id list, so opening and changing the children cannot disturb the
  // sequence being walked.
  for (const OdDgElementId& id : std::vector<OdDgElementId>(owner.childIds()))
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = db->openForWrite(id);
    if (child.isNull())
      continue;
    OdDgBSplinePolesElement* poles = dynamic_cast<OdDgBSplinePolesElement*>(child.get());
    const OdResult r = poles ? poles->applyUnitScale(factor) : child->applyUnitScale(factor);
    if (r != eOk)
      return r;
  }
  return eOk;
}

// Scales the stored poles first and the element's properties afterwards. A refused write therefore
// returns before scaleProperties runs, and poles and properties do not end up in different units.
// Zero, infinite and NaN factors are refused before anything is touched.
OdResult OdDgBSplinePolesElement::applyUnitScale(double factor)
{
  if (factor == 0.0 || !std::isfinite(factor))
    return eInvalidInput;
  assertWriteEnabled();
  OdDgBSplinePolesRecord fields(is3d());
  // A new element without fields has no poles to scale.
  if (fields.read(*this))
  {
    fields.applyUnitScale(factor);
    const OdResult r = fields.write(*this);
    m_polesRead = false;
    if (r != eOk)
      return r;
  }
  scaleProperties(factor);
  return eOk;
}

void OdDgBSplinePolesElement::moveToModel(const OdDgElementId& modelId)
{
  // The helper is handed applyUnitScale as a callback, so a scale factor it applies reaches the
  // poles as well as the properties.
  odDgMoveToModelAdapting(*this, modelId, [this](double factor) { return applyUnitScale(factor); });
}

// Keeps the places that state the dimension in agreement: m_threeD, the subtype (0 for 2D, 1 for
// 3D), bit 11 of the display properties when there is a display block, and the flag words. Bit 11
// is the mask 0x0800. The header takes its flags from m_disp, so m_disp must be changed first.
void OdDgBSplinePolesElement::takeDimension(bool threeD)
{
  m_threeD = threeD;
  m_subtype = threeD ? 1u : 0u;
  if (m_disp.hasDisplayBlock())
    m_disp.setPropertyBit(11, threeD);
  m_disp.flags = static_cast<OdUInt16>(threeD ? (m_disp.flags | 0x0800u) : (m_disp.flags & ~0x0800u));
  m_header.flags = m_disp.flags;
}

// Builds an element of the other dimension that stands outside the database. If the source record
// holds no fields, the result keeps the copied head and its poles are not rebuilt.
OdDgElementPtr OdDgBSplinePolesElement::convertTo(bool threeD) const
{
  OdDgElementPtr made = OdDgElement::cast((threeD ? OdDgBSplinePoles3d::desc() : OdDgBSplinePoles2d::desc())->create().get());
  OdDgBSplinePolesElement* poles = dynamic_cast<OdDgBSplinePolesElement*>(made.get());
  if (!poles)
    throw OdError(eNotInitializedYet);
  // Same head and linkages; the dimension follows the new class.
  poles->copyRecordFrom(*this);
  // Must follow copyRecordFrom, which brings along the source's head with its old dimension. The
  // ids are cleared next so that the copy does not pass for the source or for a child of its
  // owner.
  poles->takeDimension(threeD);
  poles->setElementId(OdDgElementId());
  poles->storeOwnerId(OdDgElementId());
  // Outside any database, but belonging with the source's.
  poles->setDatabase(database());
  // rebuildPoles asserts write access, so the mode is set before the poles are laid down.
  // syncHeaderBytes comes before it too, so that the head bytes already state the new dimension
  // when the fields are encoded.
  poles->setOpenMode(kDgForWrite);
  poles->syncHeaderBytes();
  OdDgBSplinePolesRecord src(is3d());
  if (src.read(*this))
  {
    OdDgBSplinePolesRecord fields(threeD);
    fields.setValueAfterCount(src.getValueAfterCount());
    fields.setPoles(src.poles());
    if (poles->rebuildPoles(fields) != eOk)
      throw OdError(eInvalidInput);
  }
  return made;
}

// Throws eWrongObjectType on an element that is not a 3D poles element, including one that is 2D
// already.
OdDgElementPtr OdDgBSplinePolesElement::convertTo2d() const
{
  if (!dynamic_cast<const OdDgBSplinePoles3d*>(this))
    throw OdError(eWrongObjectType);
  return convertTo(false);
}

OdDgElementPtr OdDgBSplinePolesElement::convertTo3d() const
{
  if (!dynamic_cast<const OdDgBSplinePoles2d*>(this))
    throw OdError(eWrongObjectType);
  return convertTo(true);
}

OdGePoint2d OdDgBSplinePoles2d::getPoleAt(OdUInt32 index) const
{
  const OdGePoint3d p = getPole(index);
  return OdGePoint2d(p.x, p.y);
}

// Changes one pole and leaves the count as it is, so the in-place path is enough. Valid indices
// run from 0 to getNumPoles() - 1; with no poles every index throws eInvalidIndex. The stored z is
// 0.
void OdDgBSplinePoles2d::setPoleAt(OdUInt32 index, const OdGePoint2d& pole)
{
  if (index >= getNumPoles())
    throw OdError(eInvalidIndex);
  const OdResult r = changePoles([&](OdDgBSplinePolesRecord& f) {
    f.setPole(index, OdGePoint3d(pole.x, pole.y, 0.0));
    return eOk;
  });
  if (r != eOk)
    throw OdError(r);
}

namespace
{
// The poles resized to `count` (new ones zero) and stored. A count whose
// poles no record holds is refused (OdError(eInvalidInput)) before
// anything is allocated for them.
void resizePoles(OdDgBSplinePolesElement& element, OdUInt32 count)
{
  // A copy, not a reference: the new count is set on it without touching the element's held
  // fields, which keep their state if the count is refused.
  OdDgBSplinePolesRecord fields = element.polesRecord();
  fields.setPoleCount(count);
  const OdResult r = element.replacePoles(fields.poles());
  if (r != eOk)
    throw OdError(r);
}
} // namespace

void OdDgBSplinePoles2d::setNumberOfPoles(OdUInt32 count) { resizePoles(*this, count); }

void OdDgBSplinePoles3d::setPoleAt(OdUInt32 index, const OdGePoint3d& pole)
{
  if (index >= getNumPoles())
    throw OdError(eInvalidIndex);
  const OdResult r = changePoles([&](OdDgBSplinePolesRecord& f) {
    f.setPole(index, pole);
    return eOk;
  });
  if (r != eOk)
    throw OdError(r);
}

void OdDgBSplinePoles3d::setNumberOfPoles(OdUInt32 count) { resizePoles(*this, count); }

// ---------------------------------------------------------------------------
// Matrix double data

OdDgMatrixDoubleData::OdDgMatrixDoubleData() { initNewRecord(103, 0, false); }

std::size_t OdDgMatrixDoubleData::fieldsBegin() const
{
  return m_header.headSize();
}

std::size_t OdDgMatrixDoubleData::fieldsEnd() const
{
  // The attribute offset counts 16-bit words after the first 4 bytes, so an offset of 28 puts the
  // end at 2 * 28 + 4 = 60. The sum is made in 64 bits so that a large offset cannot wrap, and it
  // is capped at the bytes the record really has.
  return static_cast<std::size_t>(std::min<OdUInt64>(m_record.size(), 2ull * m_disp.attributeOffset + 4ull));
}

// Decodes into a local table and assigns `out` at the very end, so a failed read leaves the
// caller's value as it was. An empty span and a table cut short, which makes the filer throw, both
// answer false.
bool OdDgMatrixDoubleData::getData(EMatrixDoubleData& out) const
{
  const std::size_t begin = fieldsBegin(), end = fieldsEnd();
  if (end <= begin)
    return false;
  OdStreamBufPtr s = OdFlatMemStream::create(m_record.data() + begin, end - begin);
  OdDgFileFilerPtr filer = OdDgFileFiler::createObject(s.get(), nullptr);
  EMatrixDoubleData read;
  try
  {
    read.readFields(*filer);
  }
  catch (const OdError&)
  {
    return false;
  }
  out = read;
  return true;
}

// Encodes the table into a memory stream, copies the bytes out and patches them over the stored
// ones. The record is never resized, so the new table must fill the place of the old one.
OdResult OdDgMatrixDoubleData::setData(const EMatrixDoubleData& data)
{
  assertWriteEnabled();
  if (data.values().size() > EMatrixDoubleData::kMaxValues)
    return eInvalidInput;
  OdMemoryStreamPtr s = OdMemoryStream::create();
  OdDgFileFilerPtr filer = OdDgFileFiler::createObject(s.get(), nullptr);
  data.writeFields(*filer);
  std::vector<OdUInt8> bytes(static_cast<std::size_t>(s->tell()));
  s->seek(0, OdDb::kSeekFromStart);
  if (!bytes.empty())
    s->getBytes(bytes.data(), bytes.size());
  // At most one byte may remain after the table, as padding. In a span of 26 bytes a table of 25
  // or 26 bytes is accepted, while 24 leaves two bytes over and 27 does not fit; both give
  // eInvalidInput.
  const std::size_t begin = fieldsBegin(), end = fieldsEnd();
  // The bytes after the table up to the linkages (padding) stay as read.
  if (end <= begin || bytes.size() > end - begin || end - begin - bytes.size() > 1)
    return eInvalidInput;
  if (!patchRecord(begin, bytes.data(), bytes.size()))
    return eInvalidInput;
  setModified(true);
  return eOk;
}

OdResult OdDgMatrixDoubleData::applyUnitScale(double factor)
{
  if (factor == 0.0 || !std::isfinite(factor))
    return eInvalidInput;
  assertWriteEnabled();
  EMatrixDoubleData data;
  // A record without a whole table has no values to scale.
  if (getData(data) && !data.values().empty())
  {
    data.scale(factor);
    const OdResult r = setData(data);
    if (r != eOk)
      return r;
  }
  scaleProperties(factor);
  return eOk;
}

// Decodes the table before the base class writes, so a table with more than kMaxValues values
// throws before the base class has put anything into `record`. A table that cannot be decoded is
// no obstacle and is written as it stands.
void OdDgMatrixDoubleData::writeRecord(OdDgByteArray& record) const
{
  EMatrixDoubleData d;
  if (getData(d) && d.values().size() > EMatrixDoubleData::kMaxValues)
    throw OdError(eInvalidInput);
  OdDgElement::writeRecord(record);
}

void OdDgMatrixDoubleData::moveToModel(const OdDgElementId& modelId)
{
  // An id that is no model leaves the element where it was.
  if (!modelId.isNull() && !modelId.isErased())
  {
    OdDgElementPtr opened = modelId.openObject();
    if (!opened.isNull() && !dynamic_cast<const OdDgModel*>(opened.get()))
      throw OdError(eNotThatKindOfClass);
  }
  odDgMoveRecordToModel(*this, modelId);
}

OdResult OdDgMatrixDoubleData::transformRecord(const OdGeMatrix3d& xform)
{
  // A record without a readable table answers eNotApplicable, whereas one with fewer than three
  // values counts as success and stays unchanged.
  EMatrixDoubleData data;
  if (!getData(data))
    return eNotApplicable;
  if (data.values().size() < 3)
    return eOk;
  data.transformBy(xform);
  return setData(data);
}

// ---------------------------------------------------------------------------
// Materials

OdDgMaterialTableRecord::OdDgMaterialTableRecord()
{
  initNewRecord(95, 18, false);
  // A new material is stored as the files store theirs: the header with
  // bit 0x4000 of its flags, then the record's own 24 bytes (zeros). It
  // stays a new record.
  m_header.flags = static_cast<OdUInt16>(m_header.flags | 0x4000u);
  m_disp.flags = m_header.flags;
  OdDgByteArray record;
  writeRecord(record);
  if (record.size() != OdDgRecord::kHeaderSize)
    return;
  record.resize(record.size() + kRawDataSize, 0);
  // Both length fields count 16-bit words after the first 4 bytes, so a record of 60 bytes stores
  // (60 - 4) / 2 = 28. They get the same value because no linkages follow the fields yet. The loop
  // stores them low byte first.
  const OdUInt32 words = static_cast<OdUInt32>((record.size() - 4) / 2);
  for (std::size_t at : {OdDgRecord::kWordsToFollowAt, OdDgRecord::kAttributeOffsetAt})
    for (int i = 0; i < 4; ++i)
      record[at + i] = static_cast<OdUInt8>(words >> (8 * i));
  // Reading the bytes back goes through the same path as a stored record and may change the record
  // flags. They are saved here, then all cleared and set again from the saved value, which keeps
  // the element marked as new.
  const OdUInt16 flags = recordFlags();
  OdDgRecordKey key;
  key.read(record.data(), record.size(), 18);
  readRecordKeepingRange(key, record.data(), static_cast<OdUInt32>(record.size()));
  setRecordFlags(0xFFFF, false);
  setRecordFlags(flags, true);
}

// The base class must copy first: takeDefinition records this element's own X-attribute set as the
// synced one, and that set has to be the copied one by then. A source of another class contributes
// its record alone.
void OdDgMaterialTableRecord::copyRecordFrom(const OdDgElement& other)
{
  OdDgTableRecord::copyRecordFrom(other);
  if (const OdDgMaterialTableRecord* material = dynamic_cast<const OdDgMaterialTableRecord*>(&other))
    takeDefinition(*material);
}

void OdDgMaterialTableRecord::takeDefinition(const OdDgMaterialTableRecord& other)
{
  if (&other == this)
    return;
  // The source is synced before its members are read. Copying from itself is turned away above,
  // since clearing m_maps further down would empty the list still to be copied.
  other.sync();
  std::lock_guard<std::recursive_mutex> lock(m_syncMutex);
  m_flags = other.m_flags;
  m_color = other.m_color;
  m_specularColor = other.m_specularColor;
  m_ambient = other.m_ambient;
  m_diffuse = other.m_diffuse;
  m_specular = other.m_specular;
  m_glow = other.m_glow;
  m_reflect = other.m_reflect;
  m_finish = other.m_finish;
  m_transmit = other.m_transmit;
  m_refract = other.m_refract;
  m_translucency = other.m_translucency;
  m_thickness = other.m_thickness;
  m_version = other.m_version;
  m_hasVersion = other.m_hasVersion;
  m_entryId = other.m_entryId;
  m_xmlItems = other.m_xmlItems;
  m_xmlText = other.m_xmlText;
  // The X-attributes came along with the record: the definition follows
  // them as the source's did.
  m_baseline = other.m_baseline;
  m_loadedData = other.m_loadedData;
  m_syncedSet = xAttributeSet();
  // Maps of their own, so that a change to the copy's map leaves the
  // source alone.
  m_maps = OdArray<OdDgMaterialPatternPtr>();
  m_patternMap.release();
  m_bumpMap.release();
  // Each listed map is cloned once, and m_patternMap and m_bumpMap are pointed at the clone of the
  // map they named in the source. Separate clones would let setPatternMapOn change a map that the
  // list does not hold.
  for (const OdDgMaterialPatternPtr& map : other.m_maps)
  {
    if (map.isNull())
      continue;
    OdDgMaterialPatternPtr copy = OdDgMaterialPattern::createObject(map.get());
    if (map == other.m_patternMap)
      m_patternMap = copy;
    if (map == other.m_bumpMap)
      m_bumpMap = copy;
    m_maps.push_back(copy);
  }
}

// The checks run when the owner is loaded and not erased; otherwise the name goes straight to the
// base class. Finding this very record under the name is no clash, so setting the current name
// again is allowed.
void OdDgMaterialTableRecord::subSetName(const OdString& name)
{
  const OdDgElementId owner = storedOwnerId();
  if (!owner.isNull() && owner.isLoaded() && !owner.isErased())
    if (OdDgElementPtr opened = owner.openObject())
    {
      // A material held by anything but a table has no name index to keep
      // in step: renaming it would leave the owner finding it under its old
      // name.
      OdDgTable* table = dynamic_cast<OdDgTable*>(opened.get());
      if (!table)
        throw OdError_NotThatKindOfClass(opened->isA(), OdDgTable::desc());
      // Two materials of one name would leave the table finding one of
      // them only. Only the table's own records: a palette's namesake is
      // no clash.
      const OdDgElementId other = table->baseGetAt(name);
      if (!other.isNull() && other != elementId())
        throw OdError(eDuplicateRecordName);
    }
  OdDgTableRecord::subSetName(name);
}

void OdDgMaterialTableRecord::setDescription(const OdString& text)
{
  // Like the material's values, the description is written as given: no
  // write check.
  setStringLinkageText(3, text);
}

// The result has exactly kRawDataSize (24) bytes: own data of 20 bytes is followed by 4 zeros, and
// of 30 bytes the first 24 are returned.
OdDgByteArray OdDgMaterialTableRecord::getRawData() const
{
  OdDgByteArray own = ownData();
  OdDgByteArray raw(kRawDataSize, 0);
  std::copy_n(own.begin(), std::min(own.size(), raw.size()), raw.begin());
  return raw;
}

void OdDgMaterialTableRecord::setMaterialVersion(OdUInt32 version)
{
  assertWriteEnabled();
  sync();
  if (version == m_version)
    return;
  m_version = version;
  m_hasVersion = true;
}

namespace
{
// 0 to 1 into 8 bits, truncated; values outside are held at the ends.
OdUInt8 component(double value)
{
  // Written as a negated comparison so that NaN ends here too and never reaches the cast.
  // Truncation makes 0.5 * 255 = 127.5 into 127.
  if (!(value > 0.0))
    return 0;
  return value >= 1.0 ? 255 : static_cast<OdUInt8>(value * 255.0);
}

OdCmEntityColor colorOf(const OdGePoint3d& rgb)
{
  return OdCmEntityColor(component(rgb.x), component(rgb.y), component(rgb.z));
}

OdGePoint3d rgbOf(const OdCmEntityColor& colour)
{
  return OdGePoint3d(colour.red() / 255.0, colour.green() / 255.0, colour.blue() / 255.0);
}

constexpr double kLogFinishBase = 0.036331929247390204; // ln 1.037
} // namespace

// Ambient and diffuse share m_color and kColorOn and differ in their factor, so setDiffuse changes
// the ambient colour as well. With the flag off the colour is inherited, but the factor still
// counts.
void OdDgMaterialTableRecord::getAmbient(OdGiMaterialColor& colour) const
{
  sync();
  colour = isFlagSet(kColorOn) ? OdGiMaterialColor(OdGiMaterialColor::kOverride, m_ambient, colorOf(m_color))
                               : OdGiMaterialColor(OdGiMaterialColor::kInherit, m_ambient, OdCmEntityColor());
}

void OdDgMaterialTableRecord::getDiffuse(OdGiMaterialColor& colour) const
{
  sync();
  colour = isFlagSet(kColorOn) ? OdGiMaterialColor(OdGiMaterialColor::kOverride, m_diffuse, colorOf(m_color))
                               : OdGiMaterialColor(OdGiMaterialColor::kInherit, m_diffuse, OdCmEntityColor());
}

void OdDgMaterialTableRecord::setDiffuse(const OdGiMaterialColor& colour)
{
  sync();
  const bool on = colour.method() != OdGiMaterialColor::kInherit;
  setFlag(kColorOn, on);
  if (on)
    m_color = rgbOf(colour.color());
  m_diffuse = colour.factor();
  // A metallic material takes its specular colour from the base colour, so both the colour and its
  // switch follow here. When `on` is false, m_color still holds the earlier colour.
  if (isFlagSet(kMetallic))
  {
    setFlag(kSpecularColorOn, on);
    m_specularColor = m_color;
  }
}

double OdDgMaterialTableRecord::getGloss() const
{
  return 1.0 - std::min(getFinishFactor(), 2.0) * 0.5;
}

// Without kSpecularColorOn the colour is inherited. With it, a metallic material answers the base
// colour if kColorOn is set and inherits otherwise, and a non-metallic one answers its custom
// colour or else white. The specular factor is given in every case.
void OdDgMaterialTableRecord::getSpecular(OdGiMaterialColor& colour, double& gloss) const
{
  sync();
  OdGiMaterialColor::Method method = OdGiMaterialColor::kInherit;
  OdCmEntityColor value;
  if (isFlagSet(kSpecularColorOn))
  {
    if (isFlagSet(kMetallic))
    {
      if (isFlagSet(kColorOn))
      {
        method = OdGiMaterialColor::kOverride;
        value = colorOf(m_color);
      }
    }
    else
    {
      method = OdGiMaterialColor::kOverride;
      value = isFlagSet(kCustomSpecular) ? colorOf(m_specularColor) : OdCmEntityColor(255, 255, 255);
    }
  }
  colour = OdGiMaterialColor(method, m_specular, value);
  gloss = 1.0 - std::min(getFinishFactor(), 2.0) * 0.5;
}

// Clears kMetallic each time, so a caller that wants a metallic material must set that flag
// afterwards or not come through here.
void OdDgMaterialTableRecord::setSpecularColorFrom(const OdGiMaterialColor& colour)
{
  sync();
  const bool on = colour.method() != OdGiMaterialColor::kInherit;
  setFlag(kSpecularColorOn, on);
  setFlag(kMetallic, false);
  if (on)
    m_specularColor = rgbOf(colour.color());
  m_specular = colour.factor();
}

// Sets colour type, finish mode and gloss in one go. The plastic and metallic types use just the
// factor of `colour`: the first stores white, the second the base colour. An unknown colour type
// or finish mode leaves its flags alone, but the gloss is still stored.
void OdDgMaterialTableRecord::setSpecular(const OdGiMaterialColor& colour, int colourType, int finishMode, double gloss)
{
  sync();
  switch (colourType)
  {
  case kPlastic:
    setFlag(kMetallic, false);
    setFlag(kCustomSpecular, false);
    setSpecularColorFrom(
        OdGiMaterialColor(OdGiMaterialColor::kOverride, colour.factor(), OdCmEntityColor(255, 255, 255)));
    break;
  case kMetallicColor:
    setFlag(kCustomSpecular, false);
    m_specular = colour.factor();
    setFlag(kSpecularColorOn, isFlagSet(kColorOn));
    if (isFlagSet(kColorOn))
      m_specularColor = m_color;
    setFlag(kMetallic, true);
    break;
  case kUseElement:
    setFlag(kSpecularColorOn | kMetallic | kCustomSpecular, false);
    setSpecularColorFrom(colour);
    break;
  case kCustom:
    setFlag(kMetallic, false);
    setFlag(kCustomSpecular | kSpecularColorOn, true);
    setSpecularColorFrom(colour);
    break;
  default:
    break;
  }
  switch (finishMode)
  {
  case kFinishLockedToSpecular:
    setFlag(kFinishOn | kLockFinishToSpecular, true);
    break;
  case kNoFinish:
    setFlag(kFinishOn | kLockFinishToSpecular, false);
    break;
  case kOwnFinish:
    setFlag(kLockFinishToSpecular, false);
    setFlag(kFinishOn, true);
    break;
  default:
    break;
  }
  // Inverse of getGloss: a gloss of 0.5 becomes a factor of 1.0. The value is stored in any finish
  // mode, but getFinishFactor reads it back only with the finish on and not locked to the specular
  // factor.
  setFinishFactor((1.0 - gloss) * 2.0);
}

// kCustomSpecular is tested before kMetallic, so it wins if both are set; plastic is what remains
// when the specular colour is on and neither of them is.
OdDgMaterialTableRecord::SpecularColorType OdDgMaterialTableRecord::getSpecularColorType() const
{
  sync();
  if (!isFlagSet(kSpecularColorOn))
    return kUseElement;
  if (isFlagSet(kCustomSpecular))
    return kCustom;
  return isFlagSet(kMetallic) ? kMetallicColor : kPlastic;
}

// With the finish off, or a stored finish that has no usable logarithm, the factor is 0.01, which
// getGloss turns into 0.995. A locked finish answers the specular factor. Otherwise the
// logarithmic scale is undone: a stored 1.0 gives (0 + 25) / 100 = 0.25 and so a gloss of 0.875.
double OdDgMaterialTableRecord::getFinishFactor() const
{
  sync();
  if (!isFlagSet(kFinishOn))
    return 0.01;
  if (isFlagSet(kLockFinishToSpecular))
    return m_specular;
  if (!(m_finish > 0.0) || !std::isfinite(m_finish))
    return 0.01;
  return (std::log(m_finish) / kLogFinishBase + 25.0) / 100.0;
}

void OdDgMaterialTableRecord::setFinishFactor(double factor)
{
  sync();
  // The exact reverse of the formula in getFinishFactor, so base and offset must be changed in
  // both places and in kLogFinishBase together. A factor of 1.0 stores 1.037 to the power 75,
  // about 15.25.
  m_finish = std::pow(1.037, 100.0 * factor - 25.0);
}

void OdDgMaterialTableRecord::getReflection(OdGiMaterialMap& map) const
{
  sync();
  map.setBlendFactor(isFlagSet(kLockReflectToSpecular) ? m_specular : m_reflect);
  map.setSource(OdGiMaterialMap::kScene);
}

void OdDgMaterialTableRecord::setReflection(double value, bool lock)
{
  sync();
  m_reflect = value;
  if (isFlagSet(kLockReflectToSpecular))
    m_specular = value;
  setFlag(kLockReflectToSpecular, lock);
}

OdDgMaterialPatternPtr OdDgMaterialTableRecord::getPatternMap() const
{
  sync();
  // setPatternMapObject keeps whatever map it is given in m_patternMap, so the type is checked
  // here and a map of another type is answered as null.
  return m_patternMap.isNull() || m_patternMap->getType() == OdDgMaterialPattern::kPatternMap ? m_patternMap
                                                                                            : OdDgMaterialPatternPtr();
}

OdDgMaterialPatternPtr OdDgMaterialTableRecord::getBumpMap() const
{
  sync();
  return m_bumpMap.isNull() || m_bumpMap->getType() == OdDgMaterialPattern::kBumpMap ? m_bumpMap
                                                                                   : OdDgMaterialPatternPtr();
}

bool OdDgMaterialTableRecord::isPatternMapOn() const
{
  sync();
  const OdDgMaterialPatternPtr map = getPatternMap();
  return !map.isNull() && map->isPatternOn();
}

bool OdDgMaterialTableRecord::isBumpMapOn() const
{
  sync();
  const OdDgMaterialPatternPtr map = getBumpMap();
  return !map.isNull() && map->isPatternOn();
}

void OdDgMaterialTableRecord::setPatternMapOn(bool on)
{
  sync();
  if (OdDgMaterialPatternPtr map = getPatternMap())
    map->setPatternOn(on);
}

void OdDgMaterialTableRecord::setBumpMapOn(bool on)
{
  sync();
  if (OdDgMaterialPatternPtr map = getBumpMap())
    map->setPatternOn(on);
}

bool OdDgMaterialTableRecord::hasActiveMap() const { return isPatternMapOn() || isBumpMapOn(); }

OdDgMaterialPatternPtr OdDgMaterialTableRecord::getMap(OdUInt32 index) const
{
  sync();
  return index < m_maps.size() ? m_maps[index] : OdDgMaterialPatternPtr();
}

OdDgMaterialPatternPtr OdDgMaterialTableRecord::getMapByType(OdInt32 type) const
{
  sync();
  for (const OdDgMaterialPatternPtr& map : m_maps)
    if (::getType(map.get()) == type)
      return map;
  return OdDgMaterialPatternPtr();
}

// The list takes one map of a type: a null map, or one whose type is already present, is ignored
// without an error. To replace a map use setPatternMapObject or setBumpMapObject.
void OdDgMaterialTableRecord::addMap(const OdDgMaterialPatternPtr& map)
{
  assertWriteEnabled();
  sync();
  if (map.isNull() || !getMapByType(map->getType()).isNull())
    return;
  m_maps.push_back(map);
  if (map->getType() == OdDgMaterialPattern::kPatternMap)
    m_patternMap = map;
  else if (map->getType() == OdDgMaterialPattern::kBumpMap)
    m_bumpMap = map;
}

// The index is not checked, so callers must pass one below m_maps.size(). The type is read before
// the entry goes, and the matching extra pointer is released with it; otherwise getPatternMap or
// getBumpMap would go on answering a map that has left the list.
void OdDgMaterialTableRecord::removeMapAt(OdUInt32 index)
{
  const OdInt32 type = ::getType(m_maps[index].get());
  if (type == OdDgMaterialPattern::kPatternMap)
    m_patternMap.release();
  else if (type == OdDgMaterialPattern::kBumpMap)
    m_bumpMap.release();
  m_maps.removeAt(index);
}

void OdDgMaterialTableRecord::deleteMap(OdUInt32 index)
{
  assertWriteEnabled();
  sync();
  if (index < m_maps.size())
    removeMapAt(index);
}

void OdDgMaterialTableRecord::deleteMapByType(OdInt32 type)
{
  assertWriteEnabled();
  sync();
  for (OdUInt32 i = 0; i < m_maps.size(); ++i)
    if (::getType(m_maps[i].get()) == type)
    {
      removeMapAt(i);
      return;
    }
}

// Takes the listed pattern map out before putting the new one in, which keeps one map of the type
// in the list. A null map just removes the old one, and a map of another type is not added to the
// list.
void OdDgMaterialTableRecord::setPatternMapObject(const OdDgMaterialPatternPtr& map)
{
  sync();
  for (OdUInt32 i = 0; i < m_maps.size(); ++i)
    if (::getType(m_maps[i].get()) == OdDgMaterialPattern::kPatternMap)
    {
      removeMapAt(i);
      break;
    }
  m_patternMap = map;
  if (!map.isNull() && map->getType() == OdDgMaterialPattern::kPatternMap)
    m_maps.push_back(map);
}

void OdDgMaterialTableRecord::setBumpMapObject(const OdDgMaterialPatternPtr& map)
{
  sync();
  for (OdUInt32 i = 0; i < m_maps.size(); ++i)
    if (::getType(m_maps[i].get()) == OdDgMaterialPattern::kBumpMap)
    {
      removeMapAt(i);
      break;
    }
  m_bumpMap = map;
  if (!map.isNull() && map->getType() == OdDgMaterialPattern::kBumpMap)
    m_maps.push_back(map);
}

OdInt32 OdDgMaterialTableRecord::drawingModeOf(OdInt32 mapping)
{
  switch (mapping)
  {
  case OdDgMaterialMapping::kElevationDrape: return OdDgMaterialMap::kElevationDrape;
  case OdDgMaterialMapping::kPlanar: return OdDgMaterialMap::kPlanar;
  case OdDgMaterialMapping::kDirectionalDrape: return OdDgMaterialMap::kDirectionalDrape;
  case OdDgMaterialMapping::kCubic: return OdDgMaterialMap::kCubic;
  case OdDgMaterialMapping::kSpherical: return OdDgMaterialMap::kSpherical;
  case OdDgMaterialMapping::kCylindrical: return OdDgMaterialMap::kCylindrical;
  default: return OdDgMaterialMap::kParametric;
  }
}

// Searches drawingModeOf backwards, so the two cannot drift apart. The scan starts at kParametric:
// a mapping without a case of its own is drawn as parametric and comes back as kParametric, not as
// itself.
OdInt32 OdDgMaterialTableRecord::mappingOfDrawingMode(OdInt32 mode)
{
  for (OdInt32 mapping = OdDgMaterialMapping::kParametric; mapping <= OdDgMaterialMapping::kCylindrical; ++mapping)
    if (drawingModeOf(mapping) == mode)
      return mapping;
  return OdDgMaterialMapping::kParametric;
}

OdDgMaterialMap OdDgMaterialTableRecord::placementOf(const OdDgMaterialPatternPtr& map)
{
  OdDgMaterialMap placement;
  if (map.isNull())
    return placement;
  placement.exists = true;
  placement.enabled = map->isPatternOn();
  placement.mode = drawingModeOf(map->getMapping());
  placement.scaleU = map->getScale().x;
  placement.scaleV = map->getScale().y;
  placement.offsetU = map->getOffset().x;
  placement.offsetV = map->getOffset().y;
  placement.angle = map->getAngle();
  return placement;
}

// Writes a placement back to the pattern map, or to the bump map for any other `type`. A placement
// that does not exist removes the listed map of that type; one that exists creates the map if
// there is none.
void OdDgMaterialTableRecord::setPlacement(OdInt32 type, const OdDgMaterialMap& placement)
{
  const bool pattern = type == OdDgMaterialPattern::kPatternMap;
  if (!placement.exists)
  {
    for (OdUInt32 i = 0; i < m_maps.size(); ++i)
      if (::getType(m_maps[i].get()) == type)
      {
        removeMapAt(i);
        break;
      }
    return;
  }
  OdDgMaterialPatternPtr map = pattern ? getPatternMap() : getBumpMap();
  if (map.isNull())
  {
    map = OdDgMaterialPattern::createObject(type);
    if (pattern)
      setPatternMapObject(map);
    else
      setBumpMapObject(map);
  }
  // The material holds this same map object, so the setters reach it even though it is already
  // attached. The z scale has no counterpart in the placement and is kept from the map.
  map->setPatternOn(placement.enabled);
  map->setMapping(mappingOfDrawingMode(placement.mode));
  const OdGePoint3d scale = map->getScale();
  map->setScale(OdGePoint3d(placement.scaleU, placement.scaleV, scale.z));
  map->setOffset(OdGePoint2d(placement.offsetU, placement.offsetV));
  map->setAngle(placement.angle);
}

// The neutral map for channels without an image: file source, full blend and an identity
// transform. subSetAttributes also uses it as the starting value for the maps that are filled in
// later.
OdGiMaterialMap odDgPlainMaterialMap()
{
  OdGiMaterialMap map;
  map.setSource(OdGiMaterialMap::kFile);
  map.setBlendFactor(1.0);
  OdGiMapper mapper;
  mapper.setProjection(1);
  mapper.setUTiling(1);
  mapper.setVTiling(1);
  mapper.setAutoTransform(1);
  mapper.setTransform(OdGeMatrix3d());
  map.setMapper(mapper);
  return map;
}

// The base class always runs and its flags are returned unchanged. Traits that are not material
// traits get nothing more; for the others each channel of the material is set.
OdUInt32 OdDgMaterialTableRecord::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  const OdUInt32 flags = OdDgTableRecord::subSetAttributes(traits);
  OdGiMaterialTraits* material = dynamic_cast<OdGiMaterialTraits*>(traits);
  if (!material)
    return flags;
  sync();
  const OdGiMaterialMap plain = odDgPlainMaterialMap();
  OdGiMaterialColor ambient, diffuse, specular;
  double gloss = 0.0;
  getAmbient(ambient);
  // The maps are placed by their mapper data, which the materials kind
  // builds (it finds the images and reads the maps' documents).
  OdGiMaterialMap diffuseMap = plain, bumpMap = plain;
  // When the hook is installed it supplies the diffuse colour together with both maps, so
  // getDiffuse is not called. Without it the colour comes from the members and both maps stay
  // plain.
  if (const auto channels = odDgElementHooks().materialDrawingChannels)
    channels(*this, diffuse, diffuseMap, bumpMap);
  else
    getDiffuse(diffuse);
  getSpecular(specular, gloss);
  OdGiMaterialMap reflection = plain;
  getReflection(reflection);
  material->setChannelFlags(OdGiMaterialTraits::kAllChannels);
  material->setAmbient(ambient);
  material->setDiffuse(diffuse, diffuseMap);
  material->setSpecular(specular, plain, gloss);
  material->setOpacity(getOpacity(), plain);
  material->setReflection(reflection);
  material->setRefraction(m_refract, plain);
  material->setTranslucence(m_translucency);
  material->setLuminance(m_glow);
  material->setBump(bumpMap);
  return flags;
}

