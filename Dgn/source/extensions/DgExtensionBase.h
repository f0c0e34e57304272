// The C++ bases of the extension classes: the base of every extension
// object that is no linkage and the base of every linkage class, and the
// trait that picks one of them for a table row by its registered parent.
#pragma once

#include "elements/DgAttributeLinkage.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

// The C++ base of an extension object that is no linkage. It keeps the
// family's constant of the class it was made for.
class OdDgExtensionObject : public OdRxObject
{
public:
  OdUInt32 classValue() const { return m_classValue; }
  void setClassValue(OdUInt32 value) { m_classValue = value; }

protected:
  OdUInt32 m_classValue = 0;
};

// The C++ base of every linkage class: the header and the bytes after it.
// A class that understands its data reads it into members and writes it
// back from them; the bytes it did not read (the padding of the linkage
// area, a newer writer's additions) follow unchanged, so a linkage read and
// written again is the same linkage.
class OdDgLinkageBody : public OdDgAttributeLinkage
{
public:
  OdUInt16 getPrimaryId() const override { return m_primaryId; }
  void getData(OdDgLinkageBytes& data) const override;
  OdDgAttributeLinkageHeader getHeader(bool withSize) const override;
  // Takes flags 13 and 15; the primary id stays the class's own (a proxy,
  // which has none, takes the header's too). The size is always computed
  // from the data.
  void setHeader(const OdDgAttributeLinkageHeader& header) override;
  // Takes flags 15 and 13 of `header`, nothing else.
  void copyHeaderFlags(const OdDgAttributeLinkageHeader& header);
  // Takes the primary id of `header` as well as flags 15 and 13: from then
  // on the header reports that id, while getPrimaryId keeps the class's.
  void takeHeaderWithId(const OdDgAttributeLinkageHeader& header);

  // Reads one whole linkage (4-byte header included). False, with the
  // object unchanged, when the bytes do not hold what the class expects.
  bool setFromRawData(const OdUInt8* bytes, std::size_t size);

  void setClassValue(OdUInt32 primaryId);

protected:
  // The bytes after the header: parse what the class knows and say how many
  // bytes that was; false when the data are malformed. The base reads none.
  virtual bool readFields(const OdUInt8* data, std::size_t size, std::size_t& used);
  // Writes the fields the class knows; the kept rest follows them.
  virtual void writeFields(OdDgLinkageBytes& out) const;

  OdUInt16 m_primaryId = 0;
  // The second header word of the linkage readFields is reading: a few
  // kinds keep a value of their own there.
  OdUInt16 m_readingSecondWord = 0;
  OdDgAttributeLinkageHeader m_header;
  OdDgLinkageBytes m_rest;
  // Whether the object was read from bytes (and so has its own end).
  bool m_read = false;
  // Whether the header's primary id was set by takeHeaderWithId.
  bool m_headerIdTaken = false;
};

// Which C++ base a table row derives from, by its registered parent.
template <class Parent>
struct OdDgExtCppBase
{
  typedef Parent type;
};
template <>
struct OdDgExtCppBase<OdRxObject>
{
  typedef OdDgExtensionObject type;
};
template <>
struct OdDgExtCppBase<OdDgAttributeLinkage>
{
  typedef OdDgLinkageBody type;
};

