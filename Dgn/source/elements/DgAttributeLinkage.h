// Attribute linkages as objects. Records keep their linkages as raw bytes
// (DgLinkageStore.h); a linkage handed out as an object is made for its
// 16-bit primary id. Ids without a class of their own get a proxy that
// keeps the bytes as they were, so such a linkage survives reading,
// copying and rewriting unchanged.
#pragma once

#include <memory>
#include <vector>

#include "DgLinkageStore.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"

// The header of a linkage: its header word (size and flags) and, with the
// user-data flag, its primary id.
class OdDgAttributeLinkageHeader
{
public:
  OdDgAttributeLinkageHeader() = default;
  explicit OdDgAttributeLinkageHeader(OdUInt16 word, OdUInt16 primaryId = 0) : m_word(word), m_id(primaryId) {}

  OdUInt16 word() const { return m_word; }
  OdUInt16 getPrimaryId() const { return m_id; }
  // A non-zero id also sets the user-data flag (bit 12).
  void setPrimaryId(OdUInt16 id);
  bool getFlag13() const { return (m_word & 0x2000) != 0; }
  void setFlag13(bool on) { setBit(0x2000, on); }
  bool getFlag15() const { return (m_word & 0x8000) != 0; }
  void setFlag15(bool on) { setBit(0x8000, on); }
  // The size the header encodes, in bytes (0: the rest of the area).
  OdUInt32 getSizeInBytes() const { return OdDgLinkageHeader::encodedSize(m_word); }
  // Re-encodes count and exponent for `size` bytes (rounded up to what the
  // encoding can say); the flags stay.
  void setSizeInBytes(OdUInt32 size);

private:
  void setBit(OdUInt16 bit, bool on) { m_word = static_cast<OdUInt16>(on ? (m_word | bit) : (m_word & ~bit)); }
  OdUInt16 m_word = 0;
  OdUInt16 m_id = 0;
};

class OdDgAttributeLinkage : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgAttributeLinkage);

public:
  virtual OdUInt16 getPrimaryId() const = 0;
  // The bytes that follow the 4-byte header.
  virtual void getData(OdDgLinkageBytes& data) const = 0;
  // The header with the primary id set; with `withSize` its size is set
  // from the data and the 4 header bytes (OdError(eInvalidInput) beyond
  // what a header can encode).
  virtual OdDgAttributeLinkageHeader getHeader(bool withSize) const = 0;
  virtual void setHeader(const OdDgAttributeLinkageHeader& header) = 0;

  // The object for one whole raw linkage (header included); a proxy for
  // every id, since no linkage id has a class of its own yet. Null for
  // fewer than the 4 header bytes.
  static OdSmartPtr<OdDgAttributeLinkage> createFromRawData(const OdUInt8* bytes, std::size_t size);
  // The whole linkage again: header word, primary id, data.
  OdDgLinkageBytes toRawData() const;
};
typedef OdSmartPtr<OdDgAttributeLinkage> OdDgAttributeLinkagePtr;

// The linkage of an id without a class of its own: the bytes unchanged.
// The primary id it was made for never changes; a header of another id
// changes only the kept header.
class OdDgProxyLinkageImpl : public OdDgAttributeLinkage
{
public:
  static OdSmartPtr<OdDgProxyLinkageImpl> createObject(OdUInt16 primaryId);

  OdUInt16 getPrimaryId() const override { return m_id; }
  void getData(OdDgLinkageBytes& data) const override;
  OdDgAttributeLinkageHeader getHeader(bool withSize) const override;
  void setHeader(const OdDgAttributeLinkageHeader& header) override;
  // Shares the bytes: the proxy and the array hand out the same data, no
  // bytes are copied until one of them is changed.
  void setData(const OdDgLinkageBytes& data);
  void setKeptHeader(const OdDgAttributeLinkageHeader& header) { m_header = header; }

private:
  OdUInt16 m_id = 0;
  std::shared_ptr<const OdDgLinkageBytes> m_data = std::make_shared<const OdDgLinkageBytes>();
  OdDgAttributeLinkageHeader m_header;
};
typedef OdSmartPtr<OdDgProxyLinkageImpl> OdDgProxyLinkageImplPtr;
