#include "linkages/DgDependencyKinds.h"
#include "linkages/DgDependencyStore.h"

#include <atomic>

#include "OdByteReader.h"
#include "OdRxObjectImpl.h"

using namespace OdDgLinkageIo;

namespace
{
std::atomic<bool> g_swapLastBytes{false};
} // namespace

OdSmartPtr<OdDgDMRSLinkageImpl> OdDgDMRSLinkageImpl::createObject()
{
  if (!OdDgDMRSLinkage::desc())
    throw OdError(eNotInitializedYet);
  return OdRxObjectImpl<OdDgDMRSLinkageImpl>::createObject();
}

OdSmartPtr<OdDgDMRSLinkageImpl> OdDgDMRSLinkageImpl::cast(const OdRxObject* o)
{
  return OdSmartPtr<OdDgDMRSLinkageImpl>(dynamic_cast<OdDgDMRSLinkageImpl*>(const_cast<OdRxObject*>(o)));
}

void OdDgDMRSLinkageImpl::setSwapLastBytes(bool on)
{
  g_swapLastBytes = on;
}

bool OdDgDMRSLinkageImpl::getSwapLastBytes()
{
  return g_swapLastBytes;
}

OdDgAttributeLinkageHeader OdDgDMRSLinkageImpl::getHeader(bool) const
{
  // Always 8 bytes long: the size the header word could say is not used.
  return OdDgAttributeLinkageHeader(m_header.word(), m_value16);
}

void OdDgDMRSLinkageImpl::setValue24(OdUInt32 v)
{
  if (v > 0xFFFFFFu)
    throw OdError(eInvalidInput);
  m_value24 = v;
}

void OdDgDMRSLinkageImpl::getValueBytes(OdDgLinkageBytes& out) const
{
  out.clear();
  putU16(out, m_value16);
  writeTyped(out);
}

bool OdDgDMRSLinkageImpl::readFields(const OdUInt8* data, std::size_t size, std::size_t& used)
{
  // The 16-bit value sits in the header's second word.
  const OdUInt16 saved = m_value16;
  m_value16 = m_readingSecondWord;
  if (!OdDgTypedLinkage<OdDgDMRSLinkage>::readFields(data, size, used))
  {
    m_value16 = saved;
    return false;
  }
  return true;
}

void OdDgDMRSLinkageImpl::readTyped(OdByteReader& r)
{
  const OdUInt16 low = r.readU16();
  const OdUInt8 a = r.readU8();
  const OdUInt8 b = r.readU8();
  const bool swap = g_swapLastBytes;
  m_value24 = static_cast<OdUInt32>(swap ? b : a) << 16 | low;
  m_value8 = swap ? a : b;
}

void OdDgDMRSLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  putU16(out, static_cast<OdUInt16>(m_value24));
  const OdUInt8 high = static_cast<OdUInt8>(m_value24 >> 16);
  if (g_swapLastBytes)
  {
    out.push_back(m_value8);
    out.push_back(high);
  }
  else
  {
    out.push_back(high);
    out.push_back(m_value8);
  }
}

OdDgAttributeLinkagePtr createDMRSLinkage(OdUInt16, const OdUInt8* bytes, std::size_t size)
{
  return odDgReadTypedLinkage<OdDgDMRSLinkageImpl, OdDgDMRSLinkage>(bytes, size);
}

// ---------------------------------------------------------------------------

namespace
{
void readEntry(OdByteReader& r, OdUInt64& e)
{
  e = r.readU64();
}
void readEntry(OdByteReader& r, OdDgDepElementIdV& e)
{
  e.elementHandle = r.readU64();
  e.value = readSaneDouble(r);
}
void readEntry(OdByteReader& r, OdDgDepFarElementId& e)
{
  e.elementHandle = r.readU64();
  e.referenceAttachmentHandle = r.readU64();
}
void readEntry(OdByteReader& r, OdDgDepFarElementIdV& e)
{
  e.elementHandle = r.readU64();
  e.value = readSaneDouble(r);
  e.referenceAttachmentHandle = r.readU64();
}
void readEntry(OdByteReader& r, OdDgAssocPointRootPtr& e)
{
  e = readAssociation(r);
}
void readEntry(OdByteReader& r, OdDgDepAssocPointI& e)
{
  e.association = readAssociation(r);
  e.pointIndex = r.readU32();
  e.auxValue = r.readU32();
}
void readEntry(OdByteReader& r, OdDgDepPath& e)
{
  const OdUInt32 m = r.readU32();
  r.skip(4);
  e.value = readSaneDouble(r);
  r.requireCount(m, 8);
  e.idPath.resize(m);
  for (OdUInt64& h : e.idPath)
    h = r.readU64();
}

// The smallest stored size of one entry: what a count is checked against.
std::size_t minEntrySize(const OdUInt64&) { return 8; }
std::size_t minEntrySize(const OdDgDepElementIdV&) { return 16; }
std::size_t minEntrySize(const OdDgDepFarElementId&) { return 16; }
std::size_t minEntrySize(const OdDgDepFarElementIdV&) { return 24; }
std::size_t minEntrySize(const OdDgDepPath&) { return 16; }
std::size_t minEntrySize(const OdDgAssocPointRootPtr&) { return 40; }
std::size_t minEntrySize(const OdDgDepAssocPointI&) { return 48; }

void writeEntry(OdDgLinkageBytes& out, const OdUInt64& e)
{
  putU64(out, e);
}
void writeEntry(OdDgLinkageBytes& out, const OdDgDepElementIdV& e)
{
  putU64(out, e.elementHandle);
  putDouble(out, e.value);
}
void writeEntry(OdDgLinkageBytes& out, const OdDgDepFarElementId& e)
{
  putU64(out, e.elementHandle);
  putU64(out, e.referenceAttachmentHandle);
}
void writeEntry(OdDgLinkageBytes& out, const OdDgDepFarElementIdV& e)
{
  putU64(out, e.elementHandle);
  putDouble(out, e.value);
  putU64(out, e.referenceAttachmentHandle);
}
// An entry without an association cannot be stored: the record has no
// form for "none".
void writeEntry(OdDgLinkageBytes& out, const OdDgAssocPointRootPtr& e)
{
  if (e.isNull())
    throw OdError(eNullObjectPointer);
  writeAssociation(out, *e);
}
void writeEntry(OdDgLinkageBytes& out, const OdDgDepAssocPointI& e)
{
  writeEntry(out, e.association);
  putU32(out, e.pointIndex);
  putU32(out, e.auxValue);
}
void writeEntry(OdDgLinkageBytes& out, const OdDgDepPath& e)
{
  if (e.idPath.size() > 0xFFFFFFFFu)
    throw OdError(eInvalidInput);
  putU32(out, static_cast<OdUInt32>(e.idPath.size()));
  putU32(out, 0);
  putDouble(out, e.value);
  for (OdUInt64 h : e.idPath)
    putU64(out, h);
}

// The element an entry names, for the kinds whose entries name one.
OdUInt64 elementHandleOf(const OdUInt64& e) { return e; }
OdUInt64 elementHandleOf(const OdDgDepElementIdV& e) { return e.elementHandle; }
OdUInt64 elementHandleOf(const OdDgDepFarElementId& e) { return e.elementHandle; }
OdUInt64 elementHandleOf(const OdDgDepFarElementIdV& e) { return e.elementHandle; }
template <class Entry>
OdUInt64 elementHandleOf(const Entry&)
{
  throw OdError(eNotApplicable);
}
} // namespace

template <class Kind, class Entry, int RootType>
OdSmartPtr<OdDgDependencyKindImpl<Kind, Entry, RootType>> OdDgDependencyKindImpl<Kind, Entry, RootType>::createObject()
{
  if (!Kind::desc())
    throw OdError(eNotInitializedYet);
  return OdRxObjectImpl<OdDgDependencyKindImpl>::createObject();
}

template <class Kind, class Entry, int RootType>
Entry OdDgDependencyKindImpl<Kind, Entry, RootType>::getItemAt(OdUInt32 index) const
{
  if (index >= m_entries.size())
    throw OdError(eInvalidIndex);
  return m_entries[index];
}

template <class Kind, class Entry, int RootType>
OdUInt64 OdDgDependencyKindImpl<Kind, Entry, RootType>::getElementHandleAt(OdUInt32 index) const
{
  return elementHandleOf(getItemAt(index));
}

template <class Kind, class Entry, int RootType>
OdDgLinkageBytes OdDgDependencyKindImpl<Kind, Entry, RootType>::itemBytesAt(OdUInt32 index) const
{
  OdDgLinkageBytes out;
  writeEntry(out, getItemAt(index));
  return out;
}

template <class Kind, class Entry, int RootType>
void OdDgDependencyKindImpl<Kind, Entry, RootType>::setAt(OdUInt32 index, const Entry& e)
{
  if (index >= m_entries.size())
    throw OdError(eInvalidIndex);
  m_entries[index] = e;
}

template <class Kind, class Entry, int RootType>
void OdDgDependencyKindImpl<Kind, Entry, RootType>::removeAt(OdUInt32 index)
{
  if (index >= m_entries.size())
    throw OdError(eInvalidIndex);
  m_entries.erase(m_entries.begin() + index);
}

template <class Kind, class Entry, int RootType>
void OdDgDependencyKindImpl<Kind, Entry, RootType>::append(const Entry& e)
{
  if (m_entries.size() >= 0xFFFF)
    throw OdError(eInvalidInput);
  m_entries.push_back(e);
}

template <class Kind, class Entry, int RootType>
void OdDgDependencyKindImpl<Kind, Entry, RootType>::getData(OdDgLinkageBytes& data) const
{
  OdDgTypedLinkage<Kind>::getData(data);
  m_lastStoredSize = static_cast<OdUInt32>(data.size() + OdDgAttributeLinkage::headerSize());
}

template <class Kind, class Entry, int RootType>
OdDgAttributeLinkageHeader OdDgDependencyKindImpl<Kind, Entry, RootType>::getHeader(bool withSize) const
{
  OdDgAttributeLinkageHeader h = OdDgTypedLinkage<Kind>::getHeader(withSize);
  if (!withSize && m_lastStoredSize != 0)
    h.setSizeInBytes(m_lastStoredSize);
  return h;
}

template <class Kind, class Entry, int RootType>
bool OdDgDependencyKindImpl<Kind, Entry, RootType>::readFields(const OdUInt8* data, std::size_t size,
                                                               std::size_t& used)
{
  // The registered class keeps the application values and the flag word;
  // it reads them first (its own check of the entries is only a start).
  std::size_t baseUsed = 0;
  if (!OdDgDependencyLinkage::readFields(data, size, baseUsed))
    return false;
  return OdDgTypedLinkage<Kind>::readFields(data, size, used);
}

template <class Kind, class Entry, int RootType>
void OdDgDependencyKindImpl<Kind, Entry, RootType>::readTyped(OdByteReader& r)
{
  r.skip(4);
  const OdUInt16 flags = r.readU16();
  if (((flags >> 10) & 0xFu) != static_cast<OdUInt32>(RootType))
    throw OdError(eInvalidInput);
  const OdUInt16 n = r.readU16();
  r.requireCount(n, minEntrySize(Entry()));
  std::vector<Entry> entries(n);
  for (Entry& e : entries)
    readEntry(r, e);
  m_entries.swap(entries);
}

template <class Kind, class Entry, int RootType>
void OdDgDependencyKindImpl<Kind, Entry, RootType>::writeTyped(OdDgLinkageBytes& out) const
{
  putU16(out, this->getAppId());
  putU16(out, this->getAppValue());
  putU16(out, this->getFlagWord());
  putU16(out, static_cast<OdUInt16>(m_entries.size()));
  for (const Entry& e : m_entries)
    writeEntry(out, e);
  // Zero fill up to the size the header will say (the 4 header bytes
  // counted).
  const OdUInt32 length = static_cast<OdUInt32>(out.size() + 4);
  const OdUInt32 stored = OdDgLinkageHeader::encodedSize(sizeWord(length, 0));
  out.resize(stored - 4, 0);
}

template class OdDgDependencyKindImpl<OdDgDepLinkageElementId, OdUInt64, 0>;
template class OdDgDependencyKindImpl<OdDgDepLinkageElementIdV, OdDgDepElementIdV, 1>;
template class OdDgDependencyKindImpl<OdDgDepLinkageAssocPoint, OdDgAssocPointRootPtr, 2>;
template class OdDgDependencyKindImpl<OdDgDepLinkageAssocPointI, OdDgDepAssocPointI, 3>;
template class OdDgDependencyKindImpl<OdDgDepLinkageFarElementId, OdDgDepFarElementId, 4>;
template class OdDgDependencyKindImpl<OdDgDepLinkageFarElementIdV, OdDgDepFarElementIdV, 5>;
template class OdDgDependencyKindImpl<OdDgDepLinkagePath, OdDgDepPath, 6>;

OdDgAttributeLinkagePtr odDgCreateDependencyLinkage(OdUInt16, const OdUInt8* bytes, std::size_t size)
{
  // Bytes too short for the flag word (-1) or a root type above 6 stay a
  // proxy.
  switch (OdDgDependencyLinkageData::peekRootType(bytes, size))
  {
  case 0:
    return odDgReadTypedLinkage<OdDgDepLinkageElementIdImpl, OdDgDepLinkageElementId>(bytes, size);
  case 1:
    return odDgReadTypedLinkage<OdDgDepLinkageElementIdVImpl, OdDgDepLinkageElementIdV>(bytes, size);
  case 2:
    return odDgReadTypedLinkage<OdDgDepLinkageAssocPointImpl, OdDgDepLinkageAssocPoint>(bytes, size);
  case 3:
    return odDgReadTypedLinkage<OdDgDepLinkageAssocPointIImpl, OdDgDepLinkageAssocPointI>(bytes, size);
  case 4:
    return odDgReadTypedLinkage<OdDgDepLinkageFarElementIdImpl, OdDgDepLinkageFarElementId>(bytes, size);
  case 5:
    return odDgReadTypedLinkage<OdDgDepLinkageFarElementIdVImpl, OdDgDepLinkageFarElementIdV>(bytes, size);
  case 6:
    return odDgReadTypedLinkage<OdDgDepLinkagePathImpl, OdDgDepLinkagePath>(bytes, size);
  default:
    return OdDgAttributeLinkagePtr();
  }
}
