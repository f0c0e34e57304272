// The clip of a block reference, kept as the groups of its file record:
// the boundary points, the plane, the front and back clips and the two
// matrices (rows of four).

#include "OdDbSpatialFilter.h"

#include <cmath>

#include "DbEntityHelpers.h"
#include "OdDbDictionary.h"
#include "OdDbEntity.h"
#include "OdError.h"
#include "OdRxClass.h"

namespace
{
const char* const kFilter = "AcDbFilter";
// Written as the second group 100 and also used as the section name by the readers, so both sides
// must keep the same text.
const char* const kSpatial = "AcDbSpatialFilter";
constexpr unsigned kMaxPoints = 65535;

// Besides finite values this demands a last row of exactly 0 0 0 1. appendMatrix stores only the
// first three rows, so any other last row would be lost in the record.
bool finiteMatrix(const OdGeMatrix3d& m)
{
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(m(r, c)))
        return false;
  return m(3, 0) == 0.0 && m(3, 1) == 0.0 && m(3, 2) == 0.0 && m(3, 3) == 1.0;
}

// Writes twelve groups 40, row by row; getDefinition relies on this order when it rebuilds the
// matrix.
void appendMatrix(OdDbDxfGroups& g, const OdGeMatrix3d& m)
{
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      g.append(40, m(r, c));
}
} // namespace

DB_DEFINE_MEMBERS(OdDbSpatialFilter, OdDbObject)
OdDbSpatialFilter::OdDbSpatialFilter() = default;
OdString OdDbSpatialFilter::dxfName() const { return L"SPATIAL_FILTER"; }

// Every check comes before dxfGroupsForWrite, so a rejected boundary leaves the present record as
// it was. Accepted input replaces the whole body, while extended data is carried over.
void OdDbSpatialFilter::setDefinition(const OdGiClipBoundary& b, bool enabled)
{
  const unsigned n = b.m_Points.size();
  if (n < 2 || n > kMaxPoints)
    throw OdError(eInvalidInput);
  for (unsigned i = 0; i < n; ++i)
    if (!std::isfinite(b.m_Points[i].x) || !std::isfinite(b.m_Points[i].y))
      throw OdError(eInvalidInput);
  // A clip distance is tested only when its flag is on, because otherwise it is not written at
  // all.
  if (!finiteMatrix(b.m_xToClipSpace) || !finiteMatrix(b.m_xInverseBlockRefXForm) ||
      !std::isfinite(b.m_ptPoint.x) || !std::isfinite(b.m_ptPoint.y) || !std::isfinite(b.m_ptPoint.z) ||
      !std::isfinite(b.m_vNormal.x) || !std::isfinite(b.m_vNormal.y) || !std::isfinite(b.m_vNormal.z) ||
      (b.m_bClippingFront && !std::isfinite(b.m_dFrontClipZ)) || (b.m_bClippingBack && !std::isfinite(b.m_dBackClipZ)))
    throw OdError(eInvalidInput);
  // A boundary whose clip space cannot be left again would hide everything.
  OdGeMatrix3d inverse;
  if (!b.m_xToClipSpace.inverse(inverse, 1e-12) || !b.m_xInverseBlockRefXForm.inverse(inverse, 1e-12))
    throw OdError(eInvalidInput);
  OdDbDxfGroups& g = dxfGroupsForWrite();
  // Extended data stays; the record is written anew.
  OdDbDxfGroups out;
  out.append(100, std::string_view(kFilter));
  out.append(100, std::string_view(kSpatial));
  // The count must stand directly before the points: getDefinition reads exactly this many 10/20
  // pairs from the group after it.
  out.append(70, OdInt64(n));
  for (unsigned i = 0; i < n; ++i)
  {
    out.append(10, b.m_Points[i].x);
    out.append(20, b.m_Points[i].y);
  }
  // A zero normal (boundaries that leave it unset) means the z axis.
  const OdGeVector3d normal = b.m_vNormal.isZeroLength() ? OdGeVector3d::kZAxis : b.m_vNormal.normal();
  out.appendPoint(210, OdGePoint3d(normal.x, normal.y, normal.z));
  out.appendPoint(11, b.m_ptPoint);
  out.append(71, enabled ? 1 : 0);
  // The front distance has the same code, 40, as the matrix elements, so the flag before it is
  // what tells them apart. With the front clip on there are 25 groups 40 and the first is the
  // distance; with it off there are 24.
  out.append(72, b.m_bClippingFront ? 1 : 0);
  if (b.m_bClippingFront)
    out.append(40, b.m_dFrontClipZ);
  out.append(73, b.m_bClippingBack ? 1 : 0);
  if (b.m_bClippingBack)
    out.append(41, b.m_dBackClipZ);
  // The inverse block matrix goes first and the clip space matrix second, the order in which
  // getDefinition splits the values.
  appendMatrix(out, b.m_xInverseBlockRefXForm);
  appendMatrix(out, b.m_xToClipSpace);
  // The old groups are still needed here for their extended data, so they are replaced only after
  // this loop.
  for (std::size_t pos = g.xdataOffset(); pos < g.byteSize(); pos = g.next(pos))
    out.appendCopy(g, pos);
  g = std::move(out);
}

// Reads back the layout that setDefinition writes. The result is gathered in a local boundary and
// assigned at the end, so b is untouched whenever false is returned.
bool OdDbSpatialFilter::getDefinition(OdGiClipBoundary& b) const
{
  const OdDbDxfGroups& g = m_groups;
  OdDbDxfGroups::Section s = g.section(kSpatial);
  if (!s.found())
    return false;
  std::size_t pos = g.find(70, s.begin, s.end);
  OdInt64 n = 0;
  if (pos == OdDbDxfGroups::npos || !OdDbDxfGroups::parseInt(g.at(pos).value, n) || n < 2 || n > kMaxPoints)
    return false;
  OdGiClipBoundary out;
  pos = g.next(pos);
  for (OdInt64 i = 0; i < n; ++i)
  {
    double x = 0, y = 0;
    // The pairs must follow each other without a gap; another code, or the end of the section,
    // before n points are read rejects the record.
    if (pos >= s.end || g.codeAt(pos) != 10 || !OdDbDxfGroups::parseDouble(g.at(pos).value, x))
      return false;
    pos = g.next(pos);
    if (pos >= s.end || g.codeAt(pos) != 20 || !OdDbDxfGroups::parseDouble(g.at(pos).value, y))
      return false;
    pos = g.next(pos);
    if (!std::isfinite(x) || !std::isfinite(y))
      return false;
    out.m_Points.append(OdGePoint2d(x, y));
  }
  const OdGePoint3d np = g.getPoint(210, OdGePoint3d(0, 0, 1), kSpatial);
  out.m_vNormal = OdGeVector3d(np.x, np.y, np.z);
  out.m_ptPoint = g.getPoint(11, OdGePoint3d(), kSpatial);
  // The clips and the matrices follow the flags; the front and back
  // distances (40, 41) come only with their flags.
  std::size_t at = g.find(72, pos, s.end);
  if (at == OdDbDxfGroups::npos)
    return false;
  OdInt64 flag = 0;
  OdDbDxfGroups::parseInt(g.at(at).value, flag);
  out.m_bClippingFront = flag != 0;
  at = g.next(at);
  // Only a set flag makes the next group 40 a distance; otherwise it is already the first matrix
  // element.
  if (out.m_bClippingFront && at < s.end && g.codeAt(at) == 40)
  {
    OdDbDxfGroups::parseDouble(g.at(at).value, out.m_dFrontClipZ);
    at = g.next(at);
  }
  if (at < s.end && g.codeAt(at) == 73)
  {
    OdDbDxfGroups::parseInt(g.at(at).value, flag);
    out.m_bClippingBack = flag != 0;
    at = g.next(at);
    if (out.m_bClippingBack && at < s.end && g.codeAt(at) == 41)
    {
      OdDbDxfGroups::parseDouble(g.at(at).value, out.m_dBackClipZ);
      at = g.next(at);
    }
  }
  // Two matrices of three rows by four. Element v[18], for example, is 12 + 1 * 4 + 2, so row 1,
  // column 2 of the clip space matrix. Fewer than 24 values reject the record.
  double v[24];
  int k = 0;
  for (; k < 24 && at < s.end && g.codeAt(at) == 40; ++k, at = g.next(at))
    if (!OdDbDxfGroups::parseDouble(g.at(at).value, v[k]) || !std::isfinite(v[k]))
      return false;
  if (k != 24)
    return false;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
    {
      out.m_xInverseBlockRefXForm(r, c) = v[r * 4 + c];
      out.m_xToClipSpace(r, c) = v[12 + r * 4 + c];
    }
  b = out;
  return true;
}

// A record without group 71 counts as enabled.
bool OdDbSpatialFilter::isEnabled() const { return m_groups.getInt(71, 1, kSpatial) != 0; }

// Works only on a filter that has its section, which setDefinition writes; before that it throws
// eNotApplicable.
void OdDbSpatialFilter::setEnabled(bool enabled)
{
  assertWriteEnabled();
  if (!m_groups.section(kSpatial).found())
    throw OdError(eNotApplicable);
  dxfGroupsForWrite().setInt(71, enabled ? 1 : 0, kSpatial);
}

void OdDbSpatialFilter::setInverted(bool inverted)
{
  assertWriteEnabled();
  m_inverted = inverted;
}

// Goes from the extension dictionary through ACAD_FILTER to SPATIAL and creates nothing on the
// way. A missing step, or an entry of another class, gives a null id.
OdDbObjectId OdDbSpatialFilter::filterOf(const OdDbBlockReference* pReference)
{
  if (!pReference)
    return OdDbObjectId();
  OdDbDictionaryPtr pExt = OdDbDictionary::cast(pReference->extensionDictionary().openObject().get());
  if (pExt.isNull())
    return OdDbObjectId();
  OdDbDictionaryPtr pFilters = OdDbDictionary::cast(pExt->getAt(L"ACAD_FILTER").openObject().get());
  if (pFilters.isNull())
    return OdDbObjectId();
  const OdDbObjectId id = pFilters->getAt(L"SPATIAL");
  OdDbObjectPtr p = id.openObject();
  return !p.isNull() && p->isKindOf(OdDbSpatialFilter::desc()) ? id : OdDbObjectId();
}

// Follows the same path as filterOf but opens for write and fills in what is missing. The
// reference must be open for write and belong to a database. An existing filter is returned with
// its definition unchanged.
OdDbSpatialFilterPtr OdDbSpatialFilter::createFilterOf(OdDbBlockReference* pReference)
{
  if (!pReference)
    throw OdError(eNullObjectPointer);
  pReference->assertWriteEnabled();
  if (!pReference->database())
    throw OdError(eNoDatabase);
  OdDbDictionaryPtr pExt =
      OdDbDictionary::cast(pReference->createExtensionDictionary().openObject(OdDb::kForWrite).get());
  if (pExt.isNull())
    throw OdError(eWrongObjectType);
  OdDbDictionaryPtr pFilters = OdDbDictionary::cast(pExt->getAt(L"ACAD_FILTER").openObject(OdDb::kForWrite).get());
  if (pFilters.isNull())
  {
    OdDbDictionaryPtr pNew = OdDbDictionary::createObject();
    pExt->setAt(L"ACAD_FILTER", pNew);
    pFilters = pNew;
  }
  OdDbSpatialFilterPtr pFilter =
      OdDbSpatialFilter::cast(pFilters->getAt(L"SPATIAL").openObject(OdDb::kForWrite).get());
  if (pFilter.isNull())
  {
    pFilter = OdDbSpatialFilter::createObject();
    pFilters->setAt(L"SPATIAL", pFilter);
  }
  return pFilter;
}
