#include "cells/DgCellRecord.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "extensions/DgExtensionClasses.h"
#include "registry/DgExtensionRegistries.h"
#include "elements/DgRecordFields.h"
#include "OdByteReader.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgAnnotationCells.h"
#include "detailing/DgDetailingSymbol.h"

using namespace OdDgRecordFields;

namespace
{
constexpr OdUInt16 kStringLinkage = 0x56D2;
constexpr OdUInt32 kNameStringId = 1;
} // namespace

bool OdDgCellRecord::read(const OdDgElement& element)
{
  if (element.getElementType() != 2)
    return false;
  const bool threeD = element.is3d();
  const std::size_t need = threeD ? k3dSize : k2dSize;
  const std::size_t end = fieldsEnd(element);
  if (end < kFieldsAt || end - kFieldsAt < need)
    return false;
  OdByteReader r(element.recordBytes().data() + kFieldsAt, need);
  OdDgCellRecord f(threeD);
  f.m_count = r.readU32();
  f.m_word1 = r.readU16();
  f.m_word2 = r.readU16();
  f.m_low = readPoint(r, threeD);
  f.m_high = readPoint(r, threeD);
  const unsigned n = threeD ? 3 : 2;
  for (unsigned row = 0; row < n; ++row)
    for (unsigned col = 0; col < n; ++col)
      f.m_transform(row, col) = r.readDouble();
  f.m_origin = readPoint(r, threeD);
  *this = f;
  return true;
}

void OdDgCellRecord::putFields(std::vector<OdUInt8>& out, bool threeD) const
{
  putU32(out, m_count);
  putU16(out, m_word1);
  putU16(out, m_word2);
  putPoint(out, m_low, threeD);
  putPoint(out, m_high, threeD);
  // A 2D record widened keeps z untouched: its third row and column are
  // those of the identity, whatever the 4 by 4 matrix held there.
  const unsigned n = threeD ? 3 : 2;
  for (unsigned row = 0; row < n; ++row)
    for (unsigned col = 0; col < n; ++col)
    {
      double v = m_transform(row, col);
      if (!m_threeD && (row == 2 || col == 2))
        v = row == col ? 1.0 : 0.0;
      putDouble(out, v);
    }
  putPoint(out, m_origin, threeD);
}

std::vector<OdUInt8> OdDgCellRecord::toBytes() const
{
  std::vector<OdUInt8> out;
  putFields(out, m_threeD);
  return out;
}

std::vector<OdUInt8> OdDgCellRecord::toBytesAs(bool threeD) const
{
  std::vector<OdUInt8> out;
  putFields(out, threeD);
  return out;
}

std::vector<OdUInt8> OdDgCellRecord::defaultBytes(bool threeD, bool annotation)
{
  OdDgCellRecord r(threeD);
  r.setAnnotationMark(annotation);
  // An empty range: nothing has been measured yet.
  r.m_low = OdGePoint3d(1e20, 1e20, threeD ? 1e20 : 0.0);
  r.m_high = OdGePoint3d(-1e20, -1e20, threeD ? -1e20 : 0.0);
  return r.toBytes();
}

namespace
{
constexpr double kDegenerate = 1e-10;

// The placement of a 2D transformation: its two axes as directions (a
// missing axis repaired from the other one turned by a quarter turn, both
// missing giving the world axes) scaled by the first axis' length, about
// the origin. The second axis keeps its own direction, so a mirrored cell
// moves its members mirrored.
OdGeMatrix3d placement2d(const OdGeMatrix3d& m, const OdGePoint3d& origin)
{
  OdGeVector3d x(m(0, 0), m(1, 0), 0.0), y(m(0, 1), m(1, 1), 0.0);
  const bool xOk = x.length() > kDegenerate && std::isfinite(x.length());
  const bool yOk = y.length() > kDegenerate && std::isfinite(y.length());
  if (xOk && !yOk)
    y = OdGeVector3d(-x.y, x.x, 0.0);     // x turned by +pi/2
  else if (!xOk && yOk)
    x = OdGeVector3d(y.y, -y.x, 0.0);     // y turned by -pi/2
  else if (!xOk)
  {
    x = OdGeVector3d(1.0, 0.0, 0.0);
    y = OdGeVector3d(0.0, 1.0, 0.0);
  }
  const double scale = x.length();
  x /= x.length();
  y /= y.length();
  OdGeMatrix3d r;
  r(0, 0) = x.x * scale;
  r(1, 0) = x.y * scale;
  r(0, 1) = y.x * scale;
  r(1, 1) = y.y * scale;
  const OdGeVector3d o = origin.asVector();
  return OdGeMatrix3d::translation(OdGeVector3d(o.x, o.y, 0.0)) * r *
         OdGeMatrix3d::translation(OdGeVector3d(-o.x, -o.y, 0.0));
}

// The placement of a 3D transformation: an orthonormal frame from its z
// axis and x axis (missing axes repaired from cross products of the usable
// ones), scaled by the axes' lengths.
OdGeMatrix3d placement3d(const OdGeMatrix3d& m, const OdGePoint3d& origin)
{
  OdGeVector3d x(m(0, 0), m(1, 0), m(2, 0)), y(m(0, 1), m(1, 1), m(2, 1)), z(m(0, 2), m(1, 2), m(2, 2));
  double l[3] = {x.length(), y.length(), z.length()};
  bool ok[3];
  OdGeVector3d* axes[3] = {&x, &y, &z};
  for (int i = 0; i < 3; ++i)
  {
    ok[i] = l[i] > kDegenerate && std::isfinite(l[i]);
    if (ok[i])
      *axes[i] /= l[i];
    else
      l[i] = 1.0;
  }
  if (ok[2])
  {
    if (!ok[0] && ok[1])
      x = z.crossProduct(y);
    else if (!ok[0])
    {
      x = OdGeVector3d(1.0, 0.0, 0.0);
      if (z.crossProduct(x).length() <= kDegenerate)
        x = OdGeVector3d(0.0, 1.0, 0.0);
    }
  }
  else
  {
    if (!ok[0])
      x = OdGeVector3d(1.0, 0.0, 0.0);
    if (!ok[1])
      y = OdGeVector3d(0.0, 1.0, 0.0);
    z = x.crossProduct(y);
  }
  // The frame follows z and the part of x square to it; y completes it.
  OdGeVector3d zn = z.length() > kDegenerate ? z / z.length() : OdGeVector3d(0.0, 0.0, 1.0);
  OdGeVector3d xn = x - zn * x.dotProduct(zn);
  if (xn.length() <= kDegenerate)
  {
    xn = OdGeVector3d(1.0, 0.0, 0.0) - zn * zn.x;
    if (xn.length() <= kDegenerate)
      xn = OdGeVector3d(0.0, 1.0, 0.0) - zn * zn.y;
  }
  xn /= xn.length();
  const OdGeVector3d yn = zn.crossProduct(xn);
  OdGeMatrix3d r;
  for (int row = 0; row < 3; ++row)
  {
    r(row, 0) = (&xn.x)[row] * l[0];
    r(row, 1) = (&yn.x)[row] * l[1];
    r(row, 2) = (&zn.x)[row] * l[2];
  }
  const OdGeVector3d o = origin.asVector();
  return OdGeMatrix3d::translation(o) * r * OdGeMatrix3d::translation(-o);
}
} // namespace

OdGeMatrix3d OdDgCellRecord::placement(const OdGeMatrix3d& m, const OdGePoint3d& origin, bool threeD)
{
  return threeD ? placement3d(m, origin) : placement2d(m, origin);
}

OdGeMatrix3d OdDgCellRecord::memberChange(const OdGeMatrix3d& from, const OdGeMatrix3d& to, const OdGePoint3d& origin,
                                          bool threeD)
{
  const OdGeMatrix3d a = placement(from, origin, threeD);
  OdGeMatrix3d back;
  if (!a.inverse(back, 0.0))
    back = OdGeMatrix3d();
  return placement(to, origin, threeD) * back;
}

void OdDgCellRecord::transformBy(const OdGeMatrix3d& xform)
{
  OdGeMatrix3d t = xform;
  if (!m_threeD)
  {
    // The x-y part only: z neither moves the origin nor enters the matrix.
    t = OdGeMatrix3d();
    for (int row : {0, 1})
      for (int col : {0, 1, 3})
        t(row, col) = xform(row, col);
  }
  m_origin = t * m_origin;
  if (!m_threeD)
    m_origin.z = 0.0;
  OdGeMatrix3d m = t * m_transform;
  for (int row = 0; row < 3; ++row)
    m(row, 3) = 0.0;
  m_transform = m;
}

OdResult OdDgCellRecord::write(OdDgElement& element) const
{
  if (element.getElementType() != 2 || element.is3d() != m_threeD)
    return eInvalidInput;
  const std::vector<OdUInt8> bytes = toBytes();
  const std::size_t end = fieldsEnd(element);
  if (end < kFieldsAt || end - kFieldsAt < bytes.size())
    return eInvalidInput;
  element.assertWriteEnabled();
  // The component count belongs to the element's children: the stored one
  // stays.
  if (!element.patchRecord(kFieldsAt + 4, bytes.data() + 4, bytes.size() - 4))
    return eInvalidInput;
  element.setModified(true);
  return eOk;
}

bool OdDgCellRecord::isPlainCell(const OdDgElement& element)
{
  // Every kind built on the cell header's record (lights, associative
  // regions, OLE frames) is a plain cell; annotation cells and detailing
  // symbols, which add rules of their own, are not.
  const auto kindOf = [&element](OdRxClass* cls) { return cls && element.isKindOf(cls); };
  if (!kindOf(OdDgCellHeader2d::desc()) && !kindOf(OdDgCellHeader3d::desc()))
    return false;
  return !kindOf(OdDgAnnotationCellHeader2d::desc()) && !kindOf(OdDgAnnotationCellHeader3d::desc()) &&
         !kindOf(OdDgDetailingSymbolCellHeader2d::desc()) && !kindOf(OdDgDetailingSymbolCellHeader3d::desc());
}

void OdDgCellRecord::setOrigin(const OdGePoint3d& origin)
{
  m_origin = origin;
  if (!m_threeD)
    m_origin.z = 0.0;
}

OdResult OdDgCellRecord::setRangeLow(const OdGePoint3d& p)
{
  m_low = p;
  if (!m_threeD)
    m_low.z = 0.0;
  return eOk;
}

OdResult OdDgCellRecord::setRangeHigh(const OdGePoint3d& p)
{
  m_high = p;
  if (!m_threeD)
    m_high.z = 0.0;
  return eOk;
}

OdGeMatrix2d OdDgCellRecord::getTransformation2d() const
{
  OdGeMatrix2d m;
  for (unsigned row = 0; row < 2; ++row)
    for (unsigned col = 0; col < 2; ++col)
      m(row, col) = m_transform(row, col);
  return m;
}

void OdDgCellRecord::applyUnitScale(double factor)
{
  for (OdGePoint3d* p : {&m_origin, &m_low, &m_high})
  {
    p->x *= factor;
    p->y *= factor;
    p->z *= factor;
  }
}

OdString OdDgCellRecord::getName(const OdDgElement& element)
{
  for (const OdDgLinkageBytes* raw : element.linkages().linkages(kStringLinkage))
  {
    OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw->data(), raw->size());
    OdDgStringLinkagePtr s = OdDgStringLinkage::cast(l.get());
    if (s && s->getStringId() == kNameStringId)
      return s->getString();
  }
  return OdString();
}

OdResult OdDgCellRecord::setName(OdDgElement& element, const OdString& name)
{
  element.assertWriteEnabled();
  // Built aside first: the other string linkages go back as they were, the
  // name's goes last.
  std::vector<OdDgLinkageBytes> others;
  for (const OdDgLinkageBytes* raw : element.linkages().linkages(kStringLinkage))
  {
    OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw->data(), raw->size());
    OdDgStringLinkagePtr s = OdDgStringLinkage::cast(l.get());
    if (!s || s->getStringId() != kNameStringId)
      others.push_back(OdDgLinkageBytes(raw->begin() + 4, raw->end()));
  }
  OdSmartPtr<OdDgStringLinkage> named = OdRxObjectImpl<OdDgStringLinkage>::createObject();
  named->setStringId(kNameStringId);
  named->setString(name);
  OdDgLinkageBytes data;
  named->getData(data);
  if (data.size() > 0xFFFFu * 2u)
    return eInvalidInput;
  element.removeLinkages(kStringLinkage);
  for (const OdDgLinkageBytes& d : others)
    element.addRawLinkage(kStringLinkage, d.data(), d.size());
  return element.addRawLinkage(kStringLinkage, data.data(), data.size());
}

OdUInt32 OdDgCellEmbeddedBRep::read(const OdDgElement& element, OdDgCellEmbeddedBRep& out)
{
  const std::vector<const OdDgLinkageBytes*> brep = element.linkages().linkages(0x522E);
  if (brep.empty())
    return element.hasLinkage(0xB01E) ? 1u : 0u;
  const OdDgLinkageBytes& raw = *brep.front();
  if (raw.size() < 4 + 12)
    return 0;
  OdByteReader r(raw.data() + 4, raw.size() - 4);
  OdDgCellEmbeddedBRep b;
  b.kind = r.readU16();
  b.mode = r.readU16();
  const OdUInt64 bits = r.readU64();
  const unsigned exponent = static_cast<unsigned>((bits >> 52) & 0x7FF);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  b.scale = exponent == 0 || exponent == 0x7FF ? 0.0 : v;
  out = b;
  return 2;
}

bool OdDgCellAnnotation::getScale(const OdDgElement& element, double& scale)
{
  const std::vector<OdDgXAttributeEntry> found = element.getXAttributes(kHandlerId);
  if (found.empty() || found.front().data.size() < 8)
    return false;
  OdByteReader r(found.front().data.data(), 8);
  const OdUInt64 bits = r.readU64();
  double v;
  std::memcpy(&v, &bits, sizeof v);
  if (!std::isfinite(v))
    return false;
  scale = v;
  return true;
}

OdResult OdDgCellAnnotation::setScale(OdDgElement& element, bool has, double scale)
{
  if (has && !(std::isfinite(scale) && scale > 0.0))
    return eInvalidInput;
  element.removeXAttributes(kHandlerId);
  if (!has)
    return eOk;
  std::vector<OdUInt8> data;
  putDouble(data, scale);
  element.addXAttribute(kHandlerId, 0, data);
  return eOk;
}
