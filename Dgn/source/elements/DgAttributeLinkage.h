// Attribute linkages as objects. Records keep their linkages as raw bytes
// (DgLinkageStore.h); a linkage handed out as an object is made for its
// 16-bit primary id. Ids without a class of their own get a proxy that
// keeps the bytes as they were, so such a linkage survives reading,
// copying and rewriting unchanged.
#pragma once

#include <memory>
#include <vector>

#include "record/DgLinkageStore.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"

// The header of a linkage: its header word (size and flags) and, with the
// user-data flag, its primary id. Without the flag the second word belongs
// to the linkage's data and is kept here as it was read, so that it goes
// back where it came from; the store files such a linkage under id 0.
class OdDgAttributeLinkageHeader
{
public:
  // A user-data header of id 0 (the word 0x1000, which decodes to 2 bytes).
  OdDgAttributeLinkageHeader() = default;
  explicit OdDgAttributeLinkageHeader(OdUInt16 word, OdUInt16 primaryId = 0) : m_word(word), m_id(primaryId) {}
  // Its operations are virtual, so that a derived header answers them itself.
  virtual ~OdDgAttributeLinkageHeader() = default;
  // A user-data header of the id and the encoded size (see setSizeInBytes).
  static OdDgAttributeLinkageHeader constructWithIdAndSize(OdUInt16 id, OdUInt32 size);

  OdUInt16 word() const { return m_word; }
  // The id as stored (bytes 2-3), whatever the flag says.
  OdUInt16 storedId() const { return m_id; }
  virtual void setIdAndSize(OdUInt16 id, OdUInt32 size)
  {
    setPrimaryId(id);
    setSizeInBytes(size);
  }
  // 0 without the user-data flag.
  virtual OdUInt16 getPrimaryId() const { return getUserDataFlag() ? m_id : 0; }
  // A non-zero id also sets the user-data flag (bit 12); 0 clears it, and
  // the size then reads as the 8 bytes of the header-only form.
  virtual void setPrimaryId(OdUInt16 id);
  // The size the header encodes, in bytes (0: the rest of the area).
  virtual OdUInt32 getSizeInBytes() const { return OdDgLinkageHeader::encodedSize(m_word); }
  // Re-encodes count and exponent for `size` bytes: below 256 rounded up to
  // a multiple of 8, from 256 the exponent form with the smallest exponent;
  // flags 13 and 15 stay. Without user data count and exponent are 0.
  // OdError(eInvalidInput) beyond 255 << 16 bytes.
  virtual void setSizeInBytes(OdUInt32 size);
  virtual bool getUserDataFlag() const { return (m_word & OdDgLinkageHeader::kUserData) != 0; }
  void setUserDataFlag(bool on) { setBit(OdDgLinkageHeader::kUserData, on); }
  virtual bool getSizeExponentFlag() const { return (m_word & OdDgLinkageHeader::kExponentSize) != 0; }
  void setSizeExponentFlag(bool on) { setBit(OdDgLinkageHeader::kExponentSize, on); }
  virtual bool getFlag13() const { return (m_word & 0x2000) != 0; }
  virtual void setFlag13(bool on) { setBit(0x2000, on); }
  virtual bool getFlag15() const { return (m_word & 0x8000) != 0; }
  virtual void setFlag15(bool on) { setBit(0x8000, on); }
  OdUInt8 getMantissa() const { return static_cast<OdUInt8>(m_word & 0xFF); }
  void setMantissa(OdUInt32 mantissa) { m_word = static_cast<OdUInt16>((m_word & 0xFF00) | (mantissa & 0xFF)); }
  OdUInt8 getExponent() const { return static_cast<OdUInt8>((m_word >> 8) & 0xF); }
  void setExponent(OdUInt32 exponent)
  {
    m_word = static_cast<OdUInt16>((m_word & ~0x0F00) | ((exponent & 0xF) << 8));
  }
  // The 4 header bytes as one little-endian value: the header word in the
  // low half, the id in the high half. Set as read, unchecked.
  virtual OdUInt32 getHeaderWord() const { return static_cast<OdUInt32>(m_word) | (static_cast<OdUInt32>(m_id) << 16); }
  virtual void setHeaderWord(OdUInt32 value)
  {
    m_word = static_cast<OdUInt16>(value);
    m_id = static_cast<OdUInt16>(value >> 16);
  }

private:
  void setBit(OdUInt16 bit, bool on) { m_word = static_cast<OdUInt16>(on ? (m_word | bit) : (m_word & ~bit)); }
  OdUInt16 m_word = OdDgLinkageHeader::kUserData;
  OdUInt16 m_id = 0;
};

class OdDgAttributeLinkage : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgAttributeLinkage);

public:
  // The bytes in front of every linkage's data.
  static constexpr std::size_t headerSize() { return 4; }
  virtual OdUInt16 getPrimaryId() const = 0;
  // The bytes that follow the 4-byte header.
  virtual void getData(OdDgLinkageBytes& data) const = 0;
  // The header with the primary id set; with `withSize` its size is set
  // from the data and the 4 header bytes (OdError(eInvalidInput) beyond
  // what a header can encode).
  virtual OdDgAttributeLinkageHeader getHeader(bool withSize) const = 0;
  virtual void setHeader(const OdDgAttributeLinkageHeader& header) = 0;

  // The object for one whole raw linkage (header included): the class its
  // id's creator makes, else (and for a creator that refuses the bytes) the
  // module's proxy (OdDgProxyLinkage). Null for fewer than the 4 header
  // bytes, and while no module runs.
  static OdSmartPtr<OdDgAttributeLinkage> createFromRawData(const OdUInt8* bytes, std::size_t size);
  // The object for the linkage a store keeps under `primaryId`: that id,
  // not the one the bytes repeat, picks the class. Never null while the
  // module runs: fewer than the 4 header bytes give a proxy of the id
  // without data.
  static OdSmartPtr<OdDgAttributeLinkage> createFromRawData(OdUInt16 primaryId, const OdUInt8* bytes,
                                                            std::size_t size);
  // The whole linkage again: header word, primary id, data.
  OdDgLinkageBytes toRawData() const;
  // The whole linkage as a record stores it: a header that still says the
  // size of the data and the 4 header bytes stays, any other is sized for
  // them (OdDgLinkageHeader::storedWord), and the data are zero-filled up
  // to that size. A linkage without user data and without primary id takes
  // exactly 8 bytes. OdError(eInvalidInput) for data no header can hold.
  OdDgLinkageBytes storedForm() const;
};
typedef OdSmartPtr<OdDgAttributeLinkage> OdDgAttributeLinkagePtr;

