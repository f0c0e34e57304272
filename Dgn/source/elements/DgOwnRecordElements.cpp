#include "elements/DgBSplinePolesRecord.h"
#include "elements/DgOwnFields.h"
#include "elements/DgRecordFields.h"
#include "elements/DgElement.h"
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

// A new element of these classes carries the header and display block of
// its kind; its own fields arrive with a record read from a file, and until
// then every setter reports the record's refusal.
OdDgMaterialTableRecord::OdDgMaterialTableRecord() { initNewRecord(95, 18, false); }
OdDgMaterialTable::OdDgMaterialTable() { initNewRecord(96, 18, false); }
OdDgBSplinePoles2d::OdDgBSplinePoles2d() { initNewRecord(21, 0, false); }
// A new 3D poles element writes three coordinates a pole from the start:
// the header's 3D bit says so to every reader.
OdDgBSplinePoles3d::OdDgBSplinePoles3d()
{
  initNewRecord(21, 1, false);
  takeDimension(true);
}

// ---------------------------------------------------------------------------
// B-spline poles

const OdDgBSplinePolesRecord& OdDgBSplinePolesElement::polesRecord() const
{
  return freshFields(*this, m_poles, m_polesRead);
}

OdResult OdDgBSplinePolesElement::changePoles(const std::function<OdResult(OdDgBSplinePolesRecord&)>& change)
{
  return changeFields(*this, m_poles, m_polesRead, change);
}

std::vector<OdGePoint3d> OdDgBSplinePolesElement::getPoles() const { return polesRecord().poles(); }
OdUInt32 OdDgBSplinePolesElement::getNumPoles() const { return polesRecord().getNumPoles(); }
OdGePoint3d OdDgBSplinePolesElement::getPole(OdUInt32 index) const { return polesRecord().getPole(index); }
OdResult OdDgBSplinePolesElement::setPoles(const std::vector<OdGePoint3d>& poles)
{
  return changePoles([&poles](OdDgBSplinePolesRecord& r) { r.setPoles(poles); return eOk; });
}
OdUInt32 OdDgBSplinePolesElement::getValueAfterCount() const { return polesRecord().getValueAfterCount(); }
OdResult OdDgBSplinePolesElement::setValueAfterCount(OdUInt32 value)
{
  return changePoles([value](OdDgBSplinePolesRecord& r) { r.setValueAfterCount(value); return eOk; });
}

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
  m_polesRead = false;
  return r;
}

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
  odDgMoveToModelAdapting(*this, modelId, [this](double factor) { return applyUnitScale(factor); });
}

void OdDgBSplinePolesElement::takeDimension(bool threeD)
{
  m_threeD = threeD;
  m_subtype = threeD ? 1u : 0u;
  if (m_disp.hasDisplayBlock())
    m_disp.setPropertyBit(11, threeD);
  m_disp.flags = static_cast<OdUInt16>(threeD ? (m_disp.flags | 0x0800u) : (m_disp.flags & ~0x0800u));
  m_header.flags = m_disp.flags;
}

OdDgElementPtr OdDgBSplinePolesElement::convertTo(bool threeD) const
{
  OdDgElementPtr made = OdDgElement::cast((threeD ? OdDgBSplinePoles3d::desc() : OdDgBSplinePoles2d::desc())->create().get());
  OdDgBSplinePolesElement* poles = dynamic_cast<OdDgBSplinePolesElement*>(made.get());
  if (!poles)
    throw OdError(eNotInitializedYet);
  // Same head and linkages; the dimension follows the new class.
  poles->copyRecordFrom(*this);
  poles->takeDimension(threeD);
  poles->setElementId(OdDgElementId());
  poles->setOwnerId(OdDgElementId());
  // Outside any database, but belonging with the source's.
  poles->setDatabase(database());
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
// Variables lists

OdDgVariablesList::OdDgVariablesList()
{
  initNewRecord(107, 8, false);
  m_units.base = 0;
  m_units.system = 0;
}

void OdDgVariablesList::setUnitsInfo(const OdDgUnitDefinition& units)
{
  assertWriteEnabled();
  m_units = units;
}

// ---------------------------------------------------------------------------
// Matrix double data

OdDgMatrixDoubleData::OdDgMatrixDoubleData() { initNewRecord(103, 0, false); }

std::size_t OdDgMatrixDoubleData::fieldsBegin() const
{
  return m_header.headSize();
}

std::size_t OdDgMatrixDoubleData::fieldsEnd() const
{
  return static_cast<std::size_t>(std::min<OdUInt64>(m_record.size(), 2ull * m_disp.attributeOffset + 4ull));
}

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
  const std::size_t begin = fieldsBegin(), end = fieldsEnd();
  // The bytes after the table up to the linkages (padding) stay as read.
  if (end <= begin || bytes.size() > end - begin || end - begin - bytes.size() > 1)
    return eInvalidInput;
  if (!patchRecord(begin, bytes.data(), bytes.size()))
    return eInvalidInput;
  setModified(true);
  return eOk;
}

bool OdDgMaterialTableRecord::computeMapper(const OdDgElement*, OdGiMapper& mapper, double scale,
                                            const OdGePoint3d& origin, const OdGePoint3d&, const OdGeVector3d& x,
                                            const OdGeVector3d& y, const OdGeVector3d& z) const
{
  const OdDgMaterialMap& map = m_pattern.isActive() ? m_pattern : m_bump;
  if (!map.isActive())
    return false;
  if (x.length() <= 1e-10 || y.length() <= 1e-10 || z.length() <= 1e-10 || !std::isfinite(scale))
    return false;
  // World points into the element's frame, then into texture repeats: one
  // repeat per map size (at the drawing's scale), turned and offset.
  OdGeMatrix3d frame;
  frame.setCoordSystem(origin, x.normal(), y.normal(), z.normal());
  OdGeMatrix3d toFrame = frame;
  toFrame.invert();
  const double s = std::fabs(scale) > 1e-10 ? std::fabs(scale) : 1.0;
  const double su = std::fabs(map.scaleU) > 1e-10 ? map.scaleU * s : s;
  const double sv = std::fabs(map.scaleV) > 1e-10 ? map.scaleV * s : s;
  OdGeMatrix3d repeats;
  repeats.entry[0][0] = 1.0 / su;
  repeats.entry[1][1] = 1.0 / sv;
  const OdGeMatrix3d turn = OdGeMatrix3d::rotation(map.angle, OdGeVector3d::kZAxis);
  const OdGeMatrix3d shift = OdGeMatrix3d::translation(OdGeVector3d(map.offsetU, map.offsetV, 0.0));
  mapper.setProjection(kOdDgMapperProjectionBase + map.mode);
  mapper.setUTiling(1);
  mapper.setVTiling(1);
  mapper.setAutoTransform(0);
  mapper.setTransform(shift * turn * repeats * toFrame);
  return true;
}
