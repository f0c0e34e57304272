/*
 * Reads and writes the payloads of linkages that carry values, as plain sequences of words and
 * doubles, and has two factory functions that build a linkage from raw bytes. A readTyped must
 * take its fields in the order its writeTyped puts them. Those with several fields, apart from the
 * OLE one, read into locals and assign at the end, so that a read that throws leaves the object
 * unchanged. The OLE words are set one by one as they come.
 */
#include "linkages/DgValueLinkages.h"

#include "OdRxObjectImpl.h"

using namespace OdDgLinkageIo;

OdSmartPtr<OdDgThicknessLinkageImpl> OdDgThicknessLinkageImpl::createObject()
{
  return makeImpl<OdDgThicknessLinkageImpl, OdDgThicknessLinkage>();
}

OdSmartPtr<OdDgThicknessLinkageImpl> OdDgThicknessLinkageImpl::cast(const OdRxObject* o)
{
  return OdSmartPtr<OdDgThicknessLinkageImpl>(dynamic_cast<OdDgThicknessLinkageImpl*>(const_cast<OdRxObject*>(o)));
}

void OdDgThicknessLinkageImpl::readTyped(OdByteReader& r)
{
  // The leading word is not kept: whatever it held, writeTyped puts 0 there.
  r.skip(4);
  m_thickness = readSaneDouble(r);
}

void OdDgThicknessLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  putU32(out, 0);
  putDouble(out, m_thickness);
}

OdSmartPtr<OdDgInfiniteLineLinkageImpl> OdDgInfiniteLineLinkageImpl::createObject()
{
  return makeImpl<OdDgInfiniteLineLinkageImpl, OdDgInfiniteLineLinkage>();
}

OdSmartPtr<OdDgInfiniteLineLinkageImpl> OdDgInfiniteLineLinkageImpl::cast(const OdRxObject* o)
{
  return OdSmartPtr<OdDgInfiniteLineLinkageImpl>(
      dynamic_cast<OdDgInfiniteLineLinkageImpl*>(const_cast<OdRxObject*>(o)));
}

void OdDgInfiniteLineLinkageImpl::readTyped(OdByteReader& r)
{
  m_mode = r.readI32();
}

void OdDgInfiniteLineLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  // The cast keeps the bits: a mode of -1 goes out as 0xFFFFFFFF and is read back as -1.
  putU32(out, static_cast<OdUInt32>(m_mode));
}

OdSmartPtr<OdDgReferenceAttachPathLinkageImpl> OdDgReferenceAttachPathLinkageImpl::createObject()
{
  return makeImpl<OdDgReferenceAttachPathLinkageImpl, OdDgReferenceAttachPathLinkage>();
}

OdSmartPtr<OdDgReferenceAttachPathLinkageImpl> OdDgReferenceAttachPathLinkageImpl::cast(const OdRxObject* o)
{
  return OdSmartPtr<OdDgReferenceAttachPathLinkageImpl>(
      dynamic_cast<OdDgReferenceAttachPathLinkageImpl*>(const_cast<OdRxObject*>(o)));
}

OdDgAttributeLinkagePtr odDgCreateReferenceAttachPath(OdUInt16, const OdUInt8* bytes, std::size_t size)
{
  // Whatever keeps the path from being made or read (its class not
  // registered, bytes cut short) leaves the linkage to the factory's proxy,
  // which keeps every byte: a damaged path must not fail the element.
  try
  {
    OdSmartPtr<OdDgReferenceAttachPathLinkageImpl> l = OdDgReferenceAttachPathLinkageImpl::createObject();
    // A refusal by readData gives null just as an OdError does; exceptions of other types pass
    // through.
    return l->readData(bytes, size) ? OdDgAttributeLinkagePtr(l.get()) : OdDgAttributeLinkagePtr();
  }
  catch (const OdError&)
  {
    return OdDgAttributeLinkagePtr();
  }
}

OdSmartPtr<OdDgTextAnnotationLinkageImpl> OdDgTextAnnotationLinkageImpl::createObject()
{
  return makeImpl<OdDgTextAnnotationLinkageImpl, OdDgTextAnnotationLinkage>();
}

OdSmartPtr<OdDgTextAnnotationLinkageImpl> OdDgTextAnnotationLinkageImpl::cast(const OdRxObject* o)
{
  return OdSmartPtr<OdDgTextAnnotationLinkageImpl>(
      dynamic_cast<OdDgTextAnnotationLinkageImpl*>(const_cast<OdRxObject*>(o)));
}

void OdDgTextAnnotationLinkageImpl::readTyped(OdByteReader& r)
{
  const OdInt32 leading = r.readI32();
  const double scale = readSaneDouble(r);
  const double trailing = readSaneDouble(r);
  m_leading = leading;
  m_scale = scale;
  m_trailing = trailing;
}

void OdDgTextAnnotationLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  putU32(out, static_cast<OdUInt32>(m_leading));
  putDouble(out, m_scale);
  putDouble(out, m_trailing);
}

OdDgAttributeLinkagePtr odDgCreateTextAnnotation(OdUInt16, const OdUInt8* bytes, std::size_t size)
{
  OdSmartPtr<OdDgTextAnnotationLinkageImpl> l = OdDgTextAnnotationLinkageImpl::createObject();
  // Null when the bytes are refused. Unlike the attach path above, an OdError thrown here is not
  // turned into null but reaches the caller.
  return l->setFromRawData(bytes, size) ? OdDgAttributeLinkagePtr(l.get()) : OdDgAttributeLinkagePtr();
}

OdSmartPtr<OdDgSharedCellFlagsLinkageImpl> OdDgSharedCellFlagsLinkageImpl::createObject()
{
  return makeImpl<OdDgSharedCellFlagsLinkageImpl, OdDgSharedCellFlagsLinkage>();
}

OdSmartPtr<OdDgSharedCellFlagsLinkageImpl> OdDgSharedCellFlagsLinkageImpl::cast(const OdRxObject* o)
{
  return OdSmartPtr<OdDgSharedCellFlagsLinkageImpl>(
      dynamic_cast<OdDgSharedCellFlagsLinkageImpl*>(const_cast<OdRxObject*>(o)));
}

void OdDgSharedCellFlagsLinkageImpl::setData(const OdUInt8* bytes, std::size_t count)
{
  // A null pointer gives a reader over zero bytes whatever count says, so the first read finds
  // nothing to take.
  OdByteReader r(bytes, bytes ? count : 0);
  m_header.setHeaderWord(r.readU32());
  // Read before anything else changes, so that a short linkage leaves the
  // flag word as it was.
  r.readU32();
  // The whole buffer is parsed again from its first byte. A refusal becomes an exception, since
  // the method has no return value to report it.
  if (!setFromRawData(bytes, count))
    throw OdError(eEndOfFile);
}

void OdDgSharedCellFlagsLinkageImpl::readTyped(OdByteReader& r)
{
  m_word = r.readU32();
}

void OdDgSharedCellFlagsLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  putU32(out, m_word);
}

OdSmartPtr<OdDgTextIndentationLinkageImpl> OdDgTextIndentationLinkageImpl::createObject()
{
  return makeImpl<OdDgTextIndentationLinkageImpl, OdDgTextIndentationLinkage>();
}

OdSmartPtr<OdDgTextIndentationLinkageImpl> OdDgTextIndentationLinkageImpl::cast(const OdRxObject* o)
{
  return OdSmartPtr<OdDgTextIndentationLinkageImpl>(
      dynamic_cast<OdDgTextIndentationLinkageImpl*>(const_cast<OdRxObject*>(o)));
}

void OdDgTextIndentationLinkageImpl::setTab(OdUInt32 index, double value)
{
  if (index < m_tabs.size())
    m_tabs[index] = value;
}

void OdDgTextIndentationLinkageImpl::removeTab(OdUInt32 index)
{
  // Later stops move down one place: removing index 1 from 10, 20, 30 leaves 30 at index 1. An
  // index past the end changes nothing.
  if (index < m_tabs.size())
    m_tabs.erase(m_tabs.begin() + index);
}

void OdDgTextIndentationLinkageImpl::readTyped(OdByteReader& r)
{
  const OdInt32 leading = r.readI32();
  const double first = readSaneDouble(r);
  const double second = readSaneDouble(r);
  const OdUInt32 n = r.readU32();
  const OdInt32 trailing = r.readI32();
  // The stops must be there before the list is sized for them.
  r.requireCount(n, 8);
  std::vector<double> tabs(n);
  for (double& t : tabs)
    t = readSaneDouble(r);
  // An empty list may be followed by one double in place of the stops; if it is absent, the
  // current m_noTab stays. With it, no stops and one stop give the same payload length: 28 + 8 =
  // 36 bytes.
  double noTab = m_noTab;
  if (n == 0 && !r.atEnd())
    noTab = readSaneDouble(r);
  m_leading = leading;
  m_first = first;
  m_second = second;
  m_trailing = trailing;
  m_tabs.swap(tabs);
  m_noTab = noTab;
}

void OdDgTextIndentationLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  putU32(out, static_cast<OdUInt32>(m_leading));
  putDouble(out, m_first);
  putDouble(out, m_second);
  putU32(out, static_cast<OdUInt32>(m_tabs.size()));
  putU32(out, static_cast<OdUInt32>(m_trailing));
  // Goes out only with an empty list, as readTyped looks for it only when the count is 0. A
  // payload read without this double is therefore written 8 bytes longer.
  if (m_tabs.empty())
    putDouble(out, m_noTab);
  for (double t : m_tabs)
    putDouble(out, t);
}

OdSmartPtr<OdDgBoundaryClipLinkageImpl> OdDgBoundaryClipLinkageImpl::createObject()
{
  return makeImpl<OdDgBoundaryClipLinkageImpl, OdDgBoundaryClipLinkage>();
}

OdSmartPtr<OdDgBoundaryClipLinkageImpl> OdDgBoundaryClipLinkageImpl::cast(const OdRxObject* o)
{
  return OdSmartPtr<OdDgBoundaryClipLinkageImpl>(
      dynamic_cast<OdDgBoundaryClipLinkageImpl*>(const_cast<OdRxObject*>(o)));
}

void OdDgBoundaryClipLinkageImpl::setPointAt(OdUInt32 index, const OdGePoint2d& p)
{
  if (index < m_points.size())
    m_points[index] = p;
}

void OdDgBoundaryClipLinkageImpl::removePointAt(OdUInt32 index)
{
  // Vertices after the index move down one place; an index past the end changes nothing.
  if (index < m_points.size())
    m_points.erase(m_points.begin() + index);
}

void OdDgBoundaryClipLinkageImpl::readTyped(OdByteReader& r)
{
  OdGeMatrix2d m;
  for (auto& row : m.entry)
    for (double& v : row)
      v = readSaneDouble(r);
  OdGePoint3d offset;
  offset.x = readSaneDouble(r);
  offset.y = readSaneDouble(r);
  offset.z = readSaneDouble(r);
  const double d1 = readSaneDouble(r);
  const double d2 = readSaneDouble(r);
  const OdUInt32 word = r.readU32();
  const OdUInt32 n = r.readU32();
  // The vertices must be there before the list is sized for them.
  r.requireCount(n, 16);
  // Each vertex takes two doubles, so a count of 4 needs 64 bytes still unread.
  std::vector<OdGePoint2d> points(n);
  for (OdGePoint2d& p : points)
  {
    p.x = readSaneDouble(r);
    p.y = readSaneDouble(r);
  }
  // Nothing is read from here on, so matrix, offset, depths and vertices change together or not at
  // all.
  m_transform = m;
  m_offset = offset;
  m_depth1 = d1;
  m_depth2 = d2;
  m_word = word;
  m_points.swap(points);
}

void OdDgBoundaryClipLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  for (const auto& row : m_transform.entry)
    for (double v : row)
      putDouble(out, v);
  putDouble(out, m_offset.x);
  putDouble(out, m_offset.y);
  putDouble(out, m_offset.z);
  putDouble(out, m_depth1);
  putDouble(out, m_depth2);
  putU32(out, m_word);
  // readTyped sizes its list by this count, so it has to go out before the vertices.
  putU32(out, static_cast<OdUInt32>(m_points.size()));
  for (const OdGePoint2d& p : m_points)
  {
    putDouble(out, p.x);
    putDouble(out, p.y);
  }
}

OdSmartPtr<OdDgOleLinkageImpl> OdDgOleLinkageImpl::createObject()
{
  return makeImpl<OdDgOleLinkageImpl, OdDgOleLinkage>();
}

OdSmartPtr<OdDgOleLinkageImpl> OdDgOleLinkageImpl::cast(const OdRxObject* o)
{
  return OdSmartPtr<OdDgOleLinkageImpl>(dynamic_cast<OdDgOleLinkageImpl*>(const_cast<OdRxObject*>(o)));
}

void OdDgOleLinkageImpl::readTyped(OdByteReader& r)
{
  // A short payload fills as many whole words as it has and the rest keep their values: 10 bytes
  // give words 0 and 1.
  for (int i = 0; i < 7; ++i)
    if (r.remaining() >= 4)
      setWord(i, r.readU32());
  // The last ten words are taken together or not at all. After the first 28 bytes, a 60-byte
  // payload has 32 left, so words 7 to 16 stay as they were; 68 bytes fill all 17.
  if (r.remaining() >= 40)
    for (int i = 7; i < 17; ++i)
      setWord(i, r.readU32());
}

void OdDgOleLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  // All 17 words go out, 68 bytes, even when fewer were read.
  for (int i = 0; i < 17; ++i)
    putU32(out, getWord(i));
}
