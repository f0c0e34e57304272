#include "elements/DgAttributeLinkage.h"

#include "elements/DgElement.h"
#include "registry/DgExtensionRegistries.h"
#include "record/DgRecordBytes.h"
#include "OdError.h"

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

// The running module's creators pick the class and its proxy keeps what none
// of them reads; the proxy is the module's one class for every such id.
// Before a module start (or after its stop) there is neither.
OdDgAttributeLinkagePtr OdDgAttributeLinkage::createFromRawData(const OdUInt8* bytes, std::size_t size)
{
  return odDgCreateLinkage(bytes, size);
}

OdDgAttributeLinkagePtr OdDgAttributeLinkage::createFromRawData(OdUInt16 primaryId, const OdUInt8* bytes,
                                                                std::size_t size)
{
  return odDgCreateLinkage(primaryId, bytes, size);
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

std::vector<OdDgAttributeLinkagePtr> OdDgElement::getLinkageObjects() const
{
  std::vector<OdDgAttributeLinkagePtr> out;
  for (const auto& entry : m_linkages.store())
    if (OdDgAttributeLinkagePtr l =
            OdDgAttributeLinkage::createFromRawData(entry.first, entry.second.data(), entry.second.size()))
      out.push_back(l);
  return out;
}
