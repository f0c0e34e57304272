#include "DgValueLinkages.h"

#include "OdRxObjectImpl.h"

using namespace OdDgLinkageIo;

namespace
{
template <class Impl, class Public>
OdSmartPtr<Impl> makeImpl()
{
  if (!Public::desc())
    throw OdError(eNotInitializedYet);
  return OdRxObjectImpl<Impl>::createObject();
}
} // namespace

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

void OdDgReferenceAttachPathLinkageImpl::setId(OdUInt64 id, OdUInt32 index)
{
  if (index < m_path.size())
    m_path[index] = id;
}

void OdDgReferenceAttachPathLinkageImpl::removeId(OdUInt32 index)
{
  if (index < m_path.size())
    m_path.erase(m_path.begin() + index);
}

void OdDgReferenceAttachPathLinkageImpl::readTyped(OdByteReader& r)
{
  const OdInt32 first = r.readI32();
  const OdInt32 second = r.readI32();
  const OdUInt32 n = r.readU32();
  // The ids must be there before the path is sized for them.
  r.requireCount(n, 8);
  std::vector<OdUInt64> path(n);
  for (OdUInt64& id : path)
    id = r.readU64();
  m_first = first;
  m_second = second;
  m_path.swap(path);
}

void OdDgReferenceAttachPathLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  putU32(out, static_cast<OdUInt32>(m_first));
  putU32(out, static_cast<OdUInt32>(m_second));
  putU32(out, static_cast<OdUInt32>(m_path.size()));
  for (OdUInt64 id : m_path)
    putU64(out, id);
}

OdDgAttributeLinkagePtr odDgCreateReferenceAttachPath(OdUInt16, const OdUInt8* bytes, std::size_t size)
{
  OdSmartPtr<OdDgReferenceAttachPathLinkageImpl> l = OdDgReferenceAttachPathLinkageImpl::createObject();
  return l->readRawData(bytes, size) ? OdDgAttributeLinkagePtr(l.get()) : OdDgAttributeLinkagePtr();
}
