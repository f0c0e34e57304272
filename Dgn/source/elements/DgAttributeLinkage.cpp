#include "elements/DgAttributeLinkage.h"

#include "elements/DgElement.h"
#include "registry/DgExtensionRegistries.h"
#include "record/DgRecordBytes.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgAttributeLinkage, OdRxObject)

void OdDgAttributeLinkageHeader::setPrimaryId(OdUInt16 id)
{
  m_id = id;
  setUserDataFlag(id != 0);
}

OdDgAttributeLinkageHeader OdDgAttributeLinkageHeader::constructWithIdAndSize(OdUInt16 id, OdUInt32 size)
{
  OdDgAttributeLinkageHeader h;
  h.setIdAndSize(id, size);
  return h;
}

void OdDgAttributeLinkageHeader::setSizeInBytes(OdUInt32 size)
{
  // Without user data the size is implied (8 bytes): no count, no exponent.
  if (!getUserDataFlag())
  {
    m_word = static_cast<OdUInt16>(m_word & 0xA000);
    return;
  }
  // The size linkages are stored with: below 256 bytes rounded up to a
  // multiple of 8, so that a header sized for its data always leaves room
  // for the zero fill a store gives it. The smallest linkage is 8 bytes.
  m_word = OdDgLinkageHeader::storedWord(size ? size : 1, m_word);
}

OdDgAttributeLinkagePtr OdDgAttributeLinkage::createFromRawData(const OdUInt8* bytes, std::size_t size)
{
  if (!bytes || size < 4)
    return OdDgAttributeLinkagePtr();
  // While the module runs, the linkage creators pick the class.
  if (OdDgLinkageCreatorRegistry::getInstance())
    return odDgCreateLinkage(bytes, size);
  const OdByteReader r(bytes, size);
  const OdUInt16 word = r.u16At(0);
  // Without user data the linkage has no primary id: its second word is
  // data, kept in the header so that it goes back where it came from.
  const OdUInt16 second = r.u16At(2);
  const OdUInt16 id = (word & OdDgLinkageHeader::kUserData) ? second : 0;
  OdDgProxyLinkageImplPtr proxy = OdDgProxyLinkageImpl::createObject(id);
  proxy->setKeptHeader(OdDgAttributeLinkageHeader(word, second));
  proxy->setData(OdDgLinkageBytes(bytes + 4, bytes + size));
  return OdDgAttributeLinkagePtr(proxy.get());
}

OdDgAttributeLinkagePtr OdDgAttributeLinkage::createFromRawData(OdUInt16 primaryId, const OdUInt8* bytes,
                                                                std::size_t size)
{
  if (OdDgLinkageCreatorRegistry::getInstance())
    return odDgCreateLinkage(primaryId, bytes, size);
  OdDgProxyLinkageImplPtr proxy = OdDgProxyLinkageImpl::createObject(primaryId);
  // No whole header: no data, and the default header.
  if (bytes && size >= 4)
  {
    const OdByteReader r(bytes, size);
    proxy->setKeptHeader(OdDgAttributeLinkageHeader(r.u16At(0), r.u16At(2)));
    proxy->setData(OdDgLinkageBytes(bytes + 4, bytes + size));
  }
  return OdDgAttributeLinkagePtr(proxy.get());
}

OdDgLinkageBytes OdDgAttributeLinkage::toRawData() const
{
  const OdDgAttributeLinkageHeader header = getHeader(false);
  OdDgLinkageBytes out;
  getData(out);
  const OdUInt16 w = header.word(), id = header.storedId();
  OdDgLinkageBytes head;
  OdDgRecordFields::putU16(head, w);
  OdDgRecordFields::putU16(head, id);
  out.insert(out.begin(), head.begin(), head.end());
  return out;
}

OdDgLinkageBytes OdDgAttributeLinkage::storedForm() const
{
  OdDgLinkageBytes data;
  getData(data);
  const OdDgAttributeLinkageHeader h = getHeader(false);
  const OdUInt16 id = getPrimaryId();
  OdDgLinkageBytes whole;
  if (id == 0 && !(h.word() & OdDgLinkageHeader::kUserData))
  {
    // No user data: always 8 bytes, the header word then six bytes.
    if (data.size() != 4)
      throw OdError(eInvalidInput);
    OdDgRecordFields::putU16(whole, h.word());
    OdDgRecordFields::putU16(whole, h.storedId());
    whole.insert(whole.end(), data.begin(), data.end());
    return whole;
  }
  const std::size_t length = data.size() + 4;
  if (length > 0xFFFFFFu)
    throw OdError(eInvalidInput);
  OdUInt16 word = h.word();
  if ((word & OdDgLinkageHeader::kUserData) == 0 || OdDgLinkageHeader::encodedSize(word) != length)
    word = OdDgLinkageHeader::storedWord(static_cast<OdUInt32>(length), word);
  OdDgRecordFields::putU16(whole, word);
  OdDgRecordFields::putU16(whole, id);
  whole.insert(whole.end(), data.begin(), data.end());
  whole.resize(OdDgLinkageHeader::encodedSize(word), 0);
  return whole;
}

OdDgProxyLinkageImplPtr OdDgProxyLinkageImpl::createObject(OdUInt16 primaryId)
{
  OdDgProxyLinkageImplPtr p = OdRxObjectImpl<OdDgProxyLinkageImpl>::createObject();
  p->m_id = primaryId;
  // Id 0 is the header-only form: no user-data flag.
  if (primaryId == 0)
    p->m_header = OdDgAttributeLinkageHeader(0, 0);
  return p;
}

void OdDgProxyLinkageImpl::getData(OdDgLinkageBytes& data) const
{
  data = *m_data;
}

OdDgAttributeLinkageHeader OdDgProxyLinkageImpl::getHeader(bool withSize) const
{
  OdDgAttributeLinkageHeader h = m_header;
  // A linkage without user data keeps its second word as it was.
  if (m_id != 0)
    h.setPrimaryId(m_id);
  // The size counts the header too, as the record's own linkage sizes do:
  // a header written in front of the data then describes it exactly.
  if (withSize)
    h.setSizeInBytes(static_cast<OdUInt32>(m_data->size() + 4));
  return h;
}

void OdDgProxyLinkageImpl::setHeader(const OdDgAttributeLinkageHeader& header)
{
  // The proxy stands for the id it was made for: a header that names
  // another id (user data set) gives it to the kept header only. A header
  // that names none leaves the kept second word, which is data for a
  // linkage without user data.
  if (header.getPrimaryId() != 0)
    m_header.setPrimaryId(header.getPrimaryId());
  m_header.setFlag15(header.getFlag15());
  m_header.setFlag13(header.getFlag13());
}

void OdDgProxyLinkageImpl::setData(const OdDgLinkageBytes& data)
{
  m_data = std::make_shared<const OdDgLinkageBytes>(data);
}

std::vector<OdDgAttributeLinkagePtr> OdDgElement::getLinkageObjects() const
{
  std::vector<OdDgAttributeLinkagePtr> out;
  for (const auto& entry : m_linkages.store())
    if (OdDgAttributeLinkagePtr l =
            OdDgAttributeLinkage::createFromRawData(entry.first, entry.second.data(), entry.second.size()))
      out.push_back(l);
  return out;
}
