// The extension bases of the DGN library and the kinds under them:
// attribute linkages, the X-attribute bases, hatch patterns, schemas,
// terrain options, item types and table components. Dimension options
// (DgDimOptions.h), geometry-cache actions (DgGeometryCacheActions.h) and
// the X-attribute kinds, beside the formats they keep, have headers of
// their own; DgExtensionKinds.h includes every one.
//
// Every class is one row of DgExtensionClasses.def. A row without members of
// its own is declared by the header of its parent (DgExtensionKindRows.h):
// a class that keeps what it was read from (a linkage its data bytes, an
// X-attribute its data) and answers its family's constant (primary id,
// handler id, option type, pattern type). The classes with members of
// their own are declared by hand, here those under the bases declared here.
#pragma once

#include <functional>
#include <vector>

#include "elements/DgAttributeLinkage.h"
#include "levels/DgColorBookEntry.h"
#include "elements/DgElementReactor.h"
#include "OdGeExtents3d.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeQuaternion.h"
#include "OdGeVector2d.h"
#include "OdGeVector3d.h"
#include "OdBinaryData.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"
#include "OdString.h"

#include "extensions/DgDwgHatchLine.h"
#include "extensions/DgExtensionBase.h"
#include "xml/DgProcessedXml.h"

class OdByteReader;
class OdDgDatabase;

// ---------------------------------------------------------------------------
// Linkages with members of their own.

// A string linkage (id 0x56D2): a 32-bit string id, the text's byte count,
// then the text: 16-bit units after 0xFF and a byte above 0xF0, or narrow
// text (after an FF Fx 01 00 mark or without one) in the host's default
// page: UTF-8 where the bytes are UTF-8, else the Windows Latin code page.
// The bytes read are written back as they were until the text is set.
class OdDgStringLinkage : public OdDgLinkageBody
{
  RX_DECLARE_MEMBERS(OdDgStringLinkage);

public:
  OdDgStringLinkage() { setClassValue(0x56D2); }
  // A new linkage of the string id with an empty text; null while the
  // class is not registered.
  static OdSmartPtr<OdDgStringLinkage> createObject(OdUInt16 stringId);
  OdUInt32 getStringId() const { return m_stringId; }
  void setStringId(OdUInt32 id) { m_stringId = id; }
  OdString getString() const { return m_text; }
  void setString(const OdString& text);
  // A text set here is stored in the 16-bit form the element's own string
  // texts use, zero filled to the size its header says; one read and not
  // set since gives its bytes back as read.
  void getData(OdDgLinkageBytes& data) const override;
  // Takes the header's primary id too, with flags 15 and 13.
  void setHeader(const OdDgAttributeLinkageHeader& header) override { takeHeaderWithId(header); }

protected:
  bool readFields(const OdUInt8* data, std::size_t size, std::size_t& used) override;
  void writeFields(OdDgLinkageBytes& out) const override;

private:
  OdUInt32 m_stringId = 0;
  OdString m_text;
  OdDgLinkageBytes m_textBytes;
  bool m_textSet = true;
};
typedef OdSmartPtr<OdDgStringLinkage> OdDgStringLinkagePtr;

// The OLE linkage (id 0xB01E): seven 32-bit words, the seventh the flag
// word, and in a linkage of 72 bytes or more ten words after them.
class OdDgOleLinkage : public OdDgLinkageBody
{
  RX_DECLARE_MEMBERS(OdDgOleLinkage);

public:
  OdDgOleLinkage();
  OdUInt32 getWord(int index) const;
  // Setting a word past those read lengthens the linkage to all seventeen.
  void setWord(int index, OdUInt32 value);
  OdUInt32 getFlagWord() const { return m_words[6]; }

  // The words and flag bits the OLE frame keeps (words 1 and 2, the other
  // flag bits and the reserved words are only carried); stored unchecked.
  OdInt32 getOleWord3() const { return static_cast<OdInt32>(m_words[2]); }
  void setOleWord3(OdInt32 v) { setWord(2, static_cast<OdUInt32>(v)); }
  OdInt32 getOleWord6() const { return static_cast<OdInt32>(m_words[5]); }
  void setOleWord6(OdInt32 v) { setWord(5, static_cast<OdUInt32>(v)); }
  OdInt32 getOleWord4() const { return static_cast<OdInt32>(m_words[3]); }
  void setOleWord4(OdInt32 v) { setWord(3, static_cast<OdUInt32>(v)); }
  OdInt32 getOleWord5() const { return static_cast<OdInt32>(m_words[4]); }
  void setOleWord5(OdInt32 v) { setWord(4, static_cast<OdUInt32>(v)); }
  bool getOleFlag7() const { return flag(7); }
  void setOleFlag7(bool on) { setFlag(7, on); }
  bool getOleFlag5() const { return flag(5); }
  void setOleFlag5(bool on) { setFlag(5, on); }
  bool getOleFlag6() const { return flag(6); }
  void setOleFlag6(bool on) { setFlag(6, on); }
  bool getOleFlag0() const { return flag(0); }
  void setOleFlag0(bool on) { setFlag(0, on); }
  bool getOleFlag2() const { return flag(2); }
  void setOleFlag2(bool on) { setFlag(2, on); }
  bool getOleFlag1() const { return flag(1); }
  void setOleFlag1(bool on) { setFlag(1, on); }

protected:
  bool readFields(const OdUInt8* data, std::size_t size, std::size_t& used) override;
  void writeFields(OdDgLinkageBytes& out) const override;

private:
  bool flag(int bit) const { return ((m_words[6] >> bit) & 1u) != 0; }
  void setFlag(int bit, bool on);
  OdUInt32 m_words[17] = {};
  // How many words go back: all seventeen for a new linkage, as many as
  // were read for one from a file, so that a short linkage stays as short
  // and its bytes as they were.
  std::size_t m_wordCount = 17;
};
typedef OdSmartPtr<OdDgOleLinkage> OdDgOleLinkagePtr;

// The path of element ids that leads to a reference attachment (id
// 0x56F1): two 32-bit values (0 and 1 in a new linkage), the id count,
// then the ids, 64 bits each, in path order. Its level-mask group takes
// the last id as the attachment it belongs to.
class OdDgReferenceAttachPathLinkage : public OdDgLinkageBody
{
  RX_DECLARE_MEMBERS(OdDgReferenceAttachPathLinkage);

public:
  OdDgReferenceAttachPathLinkage() { setClassValue(0x56F1); }

  // Reads one whole linkage (header included). The path read replaces the
  // one held, so that reading again never doubles it; bytes that end before
  // the count or inside the ids are refused (false) with nothing changed.
  virtual bool readData(const OdUInt8* bytes, std::size_t length);
  virtual OdUInt32 getCount() const;
  // 0 (the null id) for an index not below the count.
  virtual OdUInt64 getId(OdUInt32 index) const;
  // Indices not below the count change nothing.
  virtual void setId(OdUInt64 id, OdUInt32 index);
  virtual void removeId(OdUInt32 index);
  virtual void addId(OdUInt64 id);

  OdInt32 getFirstValue() const { return m_first; }
  void setFirstValue(OdInt32 v) { m_first = v; }
  OdInt32 getSecondValue() const { return m_second; }
  void setSecondValue(OdInt32 v) { m_second = v; }

protected:
  bool readFields(const OdUInt8* data, std::size_t size, std::size_t& used) override;
  void writeFields(OdDgLinkageBytes& out) const override;
  // The stored form after the header; the reading throws OdError
  // (eEndOfFile) for bytes too short and changes nothing then.
  void readPath(OdByteReader& r);
  void writePath(OdDgLinkageBytes& out) const;

private:
  OdInt32 m_first = 0;
  OdInt32 m_second = 1;
  std::vector<OdUInt64> m_path;
};
typedef OdSmartPtr<OdDgReferenceAttachPathLinkage> OdDgReferenceAttachPathLinkagePtr;

// An embedded B-rep linkage (id 0x522E): the kind, the body mode (2 a
// solid, 0 a surface) and a value, 12 data bytes. A stored value whose
// exponent bits are all clear or all set answers 0; its bytes are written
// back as read until it is set.
class OdDgBrepLinkage : public OdDgLinkageBody
{
  RX_DECLARE_MEMBERS(OdDgBrepLinkage);

public:
  static constexpr OdUInt16 kPrimaryId = 0x522E;
  OdDgBrepLinkage() { setClassValue(kPrimaryId); }
  // A new linkage with the values given (the values of a new one are 4, 0
  // and 0); null while the class is not registered.
  static OdSmartPtr<OdDgBrepLinkage> createObject(OdUInt16 kind, OdUInt16 bodyMode, double value);
  OdUInt16 getKind() const { return m_kind; }
  void setKind(OdUInt16 value)
  {
    takeValues();
    m_kind = value;
  }
  OdUInt16 getBodyMode() const { return m_bodyMode; }
  void setBodyMode(OdUInt16 value)
  {
    takeValues();
    m_bodyMode = value;
  }
  double getValue() const;
  void setValue(double value);
  // Body modes 0 and 1 give 0, mode 2 gives 1 (a solid); any other mode
  // 0x7FFFFFFF: no body the modeller can draw.
  OdUInt32 getBodyType() const { return m_bodyMode <= 1 ? 0u : (m_bodyMode == 2 ? 1u : 0x7FFFFFFFu); }
  // Takes the header's primary id too, with flags 15 and 13.
  void setHeader(const OdDgAttributeLinkageHeader& header) override { takeHeaderWithId(header); }

protected:
  bool readFields(const OdUInt8* data, std::size_t size, std::size_t& used) override;
  void writeFields(OdDgLinkageBytes& out) const override;

private:
  // A linkage read too short for its values holds the new values (4, 0
  // and 0) and writes its bytes back as read until a value is set; from
  // then on it writes all twelve bytes.
  void takeValues();

  OdUInt16 m_kind = 4;
  OdUInt16 m_bodyMode = 0;
  OdUInt64 m_valueBits = 0;
  bool m_readShort = false;
};
typedef OdSmartPtr<OdDgBrepLinkage> OdDgBrepLinkagePtr;

// The linkage of an id without a class of its own: the bytes unchanged.
class OdDgProxyLinkage : public OdDgLinkageBody
{
  RX_DECLARE_MEMBERS(OdDgProxyLinkage);

public:
  // A new proxy of the id: no data, and a header with the user-data flag
  // (for a non-zero id) and no other flag or size. Null while the class is
  // not registered.
  static OdSmartPtr<OdDgProxyLinkage> createObject(OdUInt16 primaryId);
  // The proxy keeps the id it stands for: a header that names another one
  // (user data set) gives it to the kept header, besides flags 15 and 13.
  void setHeader(const OdDgAttributeLinkageHeader& header) override;
  // The bytes after the header become `data`, kept as given.
  void setData(const OdDgLinkageBytes& data);
};
typedef OdSmartPtr<OdDgProxyLinkage> OdDgProxyLinkagePtr;

// A dependency linkage (id 0x56D0): application id, application value,
// flag word (bits 8-9 a value, 10-13 the root data type), a 16-bit item
// count, then the items. Items of the fixed-size kinds are reachable one by
// one (element ids 8 bytes, with a value 16, far element ids 16, far ids
// with a value 24); association points and id paths are kept as read.
class OdDgDependencyLinkage : public OdDgLinkageBody
{
  RX_DECLARE_MEMBERS(OdDgDependencyLinkage);

public:
  enum RootDataType
  {
    kElementId = 0,
    kElementIdV = 1,
    kAssocPoint = 2,
    kAssocPointI = 3,
    kFarElementId = 4,
    kFarElementIdV = 5,
    kPath = 6
  };
  OdDgDependencyLinkage();
  // The class's root type (the kind a new linkage writes into its flags).
  void setClassValue(OdUInt32 rootType);

  OdUInt16 getAppId() const { return m_appId; }
  void setAppId(OdUInt16 id) { m_appId = id; }
  OdUInt16 getAppValue() const { return m_appValue; }
  void setAppValue(OdUInt16 value) { m_appValue = value; }
  OdUInt16 getFlagWord() const { return m_flags; }
  bool getFlagBit1() const { return (m_flags & 0x0002) != 0; }
  bool getFlagBit2() const { return (m_flags & 0x0004) != 0; }
  bool getFlagBit14() const { return (m_flags & 0x4000) != 0; }
  bool getFlagBit15() const { return (m_flags & 0x8000) != 0; }
  OdUInt32 getBits8To9() const { return (m_flags >> 8) & 3u; }
  void setFlagBit1(bool on) { setBit(0x0002, on); }
  void setFlagBit2(bool on) { setBit(0x0004, on); }
  void setFlagBit14(bool on) { setBit(0x4000, on); }
  void setFlagBit15(bool on) { setBit(0x8000, on); }
  void setBits8To9(OdUInt32 value);
  // Bits 10-13 of the flag word; a typed kind answers its own fixed type.
  virtual OdUInt32 getDataType() const { return (m_flags >> 10) & 0xFu; }

  // The size of one item of the root type, 0 for the kinds kept as read.
  static std::size_t itemSize(OdUInt32 rootType);
  // The items there are now (a typed kind counts the items it holds, edits
  // included).
  virtual OdUInt32 getItemCount() const { return m_count; }
  // The bytes of item i. OdError(eInvalidIndex) at or past the count, eEndOfFile
  // past the bytes; eNotApplicable for the kinds whose items are kept as read
  // (a typed kind gives the stored form of every kind of item).
  OdDgLinkageBytes getItemAt(OdUInt32 index) const { return itemBytesAt(index); }
  // The 64-bit element handle that opens item i of the element-id kinds.
  virtual OdUInt64 getElementHandleAt(OdUInt32 index) const;
  // Appends an item of the class's fixed size (OdError(eInvalidInput) for
  // another size or a kind kept as read).
  void addItem(const OdDgLinkageBytes& item);

protected:
  bool readFields(const OdUInt8* data, std::size_t size, std::size_t& used) override;
  void writeFields(OdDgLinkageBytes& out) const override;
  virtual OdDgLinkageBytes itemBytesAt(OdUInt32 index) const;

private:
  void setBit(OdUInt16 bit, bool on) { m_flags = static_cast<OdUInt16>(on ? (m_flags | bit) : (m_flags & ~bit)); }
  OdUInt16 m_appId = 0;
  OdUInt16 m_appValue = 0;
  OdUInt16 m_flags = 0x0100;
  OdUInt32 m_count = 0;
  OdDgLinkageBytes m_items;
};
typedef OdSmartPtr<OdDgDependencyLinkage> OdDgDependencyLinkagePtr;

// A database linkage: one of ten primary ids, each naming a database kind.
class OdDgDBLinkage : public OdDgLinkageBody
{
  RX_DECLARE_MEMBERS(OdDgDBLinkage);

public:
  // The database kind of a primary id, -1 for an id that is none.
  static int kindOfId(OdUInt16 primaryId);
  int getDatabaseKind() const { return kindOfId(m_primaryId); }
};

// A dimension linkage (id 0x56DE): the data open with the 16-bit subtype
// (0 overall, 1 segment, 2 point, 3 segment flags, 4 reference value, 5 text
// item, 6 info) and a 16-bit word; the overall, segment, point, segment
// flags and info kinds follow it with a 32-bit flag word.
class OdDgDimensionLinkage : public OdDgLinkageBody
{
  RX_DECLARE_MEMBERS(OdDgDimensionLinkage);

public:
  enum DimensionSubType
  {
    kOverall = 0,
    kSegment = 1,
    kPoint = 2,
    kSegmentFlags = 3,
    kRefValue = 4,
    kTextItem = 5,
    kInfo = 6
  };
  OdDgDimensionLinkage() { OdDgLinkageBody::setClassValue(0x56DE); }
  void setClassValue(OdUInt32 subtype) { m_subtype = subtype; }
  OdUInt32 getDimensionSubType() const { return m_subtype; }
  DimensionSubType getType() const { return static_cast<DimensionSubType>(m_subtype); }
  // Whether the kind carries a flag word.
  bool hasFlags() const { return m_subtype != kRefValue && m_subtype != kTextItem; }
  OdUInt32 getFlags() const { return m_flags; }
  void setFlags(OdUInt32 flags) { m_flags = flags; }
  // The subtype a linkage's data name; -1 when they are too short.
  static int subTypeOf(const OdUInt8* data, std::size_t size);

protected:
  bool readFields(const OdUInt8* data, std::size_t size, std::size_t& used) override;
  void writeFields(OdDgLinkageBytes& out) const override;

private:
  OdUInt32 m_subtype = 0;
  OdUInt16 m_word = 0;
  OdUInt32 m_flags = 0;
};
typedef OdSmartPtr<OdDgDimensionLinkage> OdDgDimensionLinkagePtr;

// A byte array linkage (id 0x5751): a first word, a second word kept as
// read, a 32-bit byte count and the bytes. Its header may be given another
// primary id, under which the element then stores it; the class still
// answers 0x5751.
class OdDgByteArrayLinkage : public OdDgLinkageBody
{
  RX_DECLARE_MEMBERS(OdDgByteArrayLinkage);

public:
  static constexpr OdUInt16 kPrimaryId = 0x5751;
  OdDgByteArrayLinkage() { setClassValue(kPrimaryId); }
  OdUInt16 getPrimaryId() const override { return kPrimaryId; }
  OdDgAttributeLinkageHeader getHeader(bool withSize) const override;
  // Takes the primary id as well as flags 13 and 15.
  void setHeader(const OdDgAttributeLinkageHeader& header) override;
  OdUInt16 getFirstWord() const { return m_first; }
  void setFirstWord(OdUInt16 word) { m_first = word; }
  OdUInt16 getSecondWord() const { return m_second; }
  const OdDgLinkageBytes& getBytes() const { return m_bytes; }
  // The padding behind the old bytes goes with them.
  void setBytes(const OdDgLinkageBytes& bytes)
  {
    m_bytes = bytes;
    m_rest.clear();
  }

protected:
  bool readFields(const OdUInt8* data, std::size_t size, std::size_t& used) override;
  void writeFields(OdDgLinkageBytes& out) const override;

private:
  OdUInt16 m_first = 0;
  OdUInt16 m_second = 0;
  OdDgLinkageBytes m_bytes;
};

// A double array linkage (id 0x56D5): the array kind, a 32-bit count, the
// values and a zero word. Values are kept as their stored bits, so that
// one read and written again is the same linkage; a value whose exponent
// bits are all clear or all set answers 0.
class OdDgDoubleArrayLinkage : public OdDgLinkageBody
{
  RX_DECLARE_MEMBERS(OdDgDoubleArrayLinkage);

public:
  OdDgDoubleArrayLinkage() { setClassValue(0x56D5); }
  OdInt32 getArrayKind() const { return m_kind; }
  void setArrayKind(OdInt32 kind) { m_kind = kind; }
  OdUInt32 getCount() const { return static_cast<OdUInt32>(m_values.size()); }
  // 0.0 at or past the count.
  double getValue(OdUInt32 index) const;
  // An index at or past the count changes nothing.
  void setValue(OdUInt32 index, double value);
  void addValue(double value);
  void removeValue(OdUInt32 index);

protected:
  bool readFields(const OdUInt8* data, std::size_t size, std::size_t& used) override;
  void writeFields(OdDgLinkageBytes& out) const override;

private:
  OdInt32 m_kind = 0;
  std::vector<OdUInt64> m_values;
};

// A filter member linkage (id 0x56DD): a 32-bit value, a signed 16-bit
// value, a kept word, the two string lengths and their sum, then the two
// 8-bit strings. Strings read are written back as their bytes until set.
class OdDgFilterMemberLinkage : public OdDgLinkageBody
{
  RX_DECLARE_MEMBERS(OdDgFilterMemberLinkage);

public:
  OdDgFilterMemberLinkage() { setClassValue(0x56DD); }
  OdInt32 getFirstValue() const { return m_first; }
  void setFirstValue(OdInt32 value) { m_first = value; }
  // Only the low 16 bits reach the file.
  OdInt32 getSecondValue() const { return m_second; }
  void setSecondValue(OdInt32 value) { m_second = value; }
  OdString getFirstString() const { return m_strings[0]; }
  void setFirstString(const OdString& text) { setString(0, text); }
  OdString getSecondString() const { return m_strings[1]; }
  void setSecondString(const OdString& text) { setString(1, text); }

protected:
  bool readFields(const OdUInt8* data, std::size_t size, std::size_t& used) override;
  void writeFields(OdDgLinkageBytes& out) const override;

private:
  void setString(int which, const OdString& text);
  OdInt32 m_first = 0;
  OdInt32 m_second = 0;
  OdUInt16 m_kept = 0;
  OdUInt32 m_storedTotal = 0;
  OdString m_strings[2];
  OdDgLinkageBytes m_stored[2];
};

// The white-space codes of a text (id 0x56D3, mask type 6): 0 tab, 1
// paragraph break, 2 line break, two bits each, after the mask type, the
// bit count and the count of 16-bit words.
class OdDgTextWhiteSpaceLinkage : public OdDgLinkageBody
{
  RX_DECLARE_MEMBERS(OdDgTextWhiteSpaceLinkage);

public:
  OdDgTextWhiteSpaceLinkage() { setClassValue(0x56D3); }
  const std::vector<OdUInt32>& getCodes() const { return m_codes; }
  void setCodes(const std::vector<OdUInt32>& codes);

protected:
  bool readFields(const OdUInt8* data, std::size_t size, std::size_t& used) override;
  void writeFields(OdDgLinkageBytes& out) const override;

private:
  std::vector<OdUInt32> m_codes;
  // As read: mask type, bit count, word count and the packed words, so
  // that one read and written again is the same linkage.
  OdDgLinkageBytes m_stored;
  bool m_changed = true;
};

// ---------------------------------------------------------------------------
// X-attributes: an X-attribute id and the data as stored. The handler id is
// the class's constant; the proxy keeps the one it was read with.
class OdDgXAttribute : public OdDgExtensionObject
{
  RX_DECLARE_MEMBERS(OdDgXAttribute);

public:
  // The object of the class registered for `handlerId` (a proxy keeping the
  // handler id when none is), given its X-attribute id and then its raw
  // bytes through readRawData. OdError(eNotInitializedYet) while the DGN
  // module is not started; errors of readData reach the caller.
  static OdSmartPtr<OdDgXAttribute> createFromRawData(OdUInt32 handlerId, OdUInt32 xAttrId,
                                                      const OdBinaryData& data, OdDgDatabase* db = nullptr);
  // The empty object createFromRawData starts from.
  static OdSmartPtr<OdDgXAttribute> createForHandler(OdUInt32 handlerId);

  virtual OdUInt32 getHandlerId() const { return m_classValue; }
  virtual OdUInt32 getXAttributeId() const { return m_xAttrId; }
  virtual void setXAttributeId(OdUInt32 id) { m_xAttrId = id; }
  // Loads the object from its raw bytes. `db` is the database of the
  // element the bytes come from; only kinds that make database objects of
  // their data use it.
  virtual void readRawData(const OdBinaryData& data, OdDgDatabase* db);
  // The raw bytes of the object as an element stores them.
  virtual void writeRawData(OdBinaryData& data) const;
  const std::vector<OdUInt8>& getData() const { return m_data; }
  void setData(const std::vector<OdUInt8>& data)
  {
    m_data = data;
    dataChanged();
  }

protected:
  // Classes with members of their own take them from the new data here;
  // data too short for a member leaves it as it was.
  virtual void dataChanged() {}
  // Hands bytes out as writeRawData does.
  static void copyOut(const std::vector<OdUInt8>& bytes, OdBinaryData& data);
  OdUInt32 m_xAttrId = 0;
  std::vector<OdUInt8> m_data;
};
typedef OdSmartPtr<OdDgXAttribute> OdDgXAttributePtr;

class OdDgProxyXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgProxyXAttribute);

public:
  void setHandlerId(OdUInt32 id) { m_classValue = id; }
};

// The annotation cell X-attribute (0x5702/0): the annotation scale, a
// double that opens its data (1.0 for a new one, which stores it too).
class OdDgAnnotationCellXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgAnnotationCellXAttribute);

public:
  OdDgAnnotationCellXAttribute();
  double getAnnotationScale() const { return m_scale; }
  void setAnnotationScale(double scale);

protected:
  void dataChanged() override;

private:
  double m_scale = 1.0;
};

// The display style number X-attribute (0x586A/0): a 32-bit number.
class OdDgDisplayStyleNumberXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgDisplayStyleNumberXAttribute);

public:
  // A new one stores its number too: readers of the style take 4 bytes.
  OdDgDisplayStyleNumberXAttribute()
  {
    setClassValue(0x586A0000);
    m_data.assign(4, 0);
  }
  OdUInt32 getDisplayStyleNumber() const { return m_number; }
  void setDisplayStyleNumber(OdUInt32 number);

protected:
  void dataChanged() override;

private:
  OdUInt32 m_number = 0;
};

// The base of the X-attributes that hold an XML text: a format word (3
// compressed, 2 plain), the byte count of the plain payload, then the
// payload: the text as 16-bit units with a closing zero unit. Data that do
// not hold such a text leave it empty and stay as they were.
class OdDgXmlXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgXmlXAttribute);

public:
  OdString getXmlString() const { return m_xml; }
  // Stores the text and rewrites the data in the compressed form.
  virtual bool setXmlString(const OdString& xml);

protected:
  void dataChanged() override;

private:
  OdString m_xml;
};

// The base of the XML X-attributes whose text is also kept as a processed-XML
// item tree, parsed (white space condensed) whenever the data change.
class OdDgProcessedXmlXAttribute : public OdDgXmlXAttribute
{
  RX_DECLARE_MEMBERS(OdDgProcessedXmlXAttribute);

public:
  // In place; edits reach the stored data only through setItemList.
  OdDgProcessedXmlItemList& itemList() { return m_items; }
  const OdDgProcessedXmlItemList& itemList() const { return m_items; }
  // Stores a copy of the list and prints it as the XML text of the data.
  // Until the object is written (or new data are read) the list is what
  // it writes: a text stored meanwhile does not take its place.
  void setItemList(const OdDgProcessedXmlItemList& list);
  // Stores the text without parsing it again; passed over (true) while a
  // list set by setItemList waits to be written.
  bool setXmlString(const OdString& xml) override;
  void writeRawData(OdBinaryData& data) const override;

protected:
  void dataChanged() override;
  // setItemList without the wait: for kinds whose own fields are what they
  // print, so that a text given later still replaces it.
  bool printItemList(const OdDgProcessedXmlItemList& list);

private:
  OdDgProcessedXmlItemList m_items;
  // Set by setItemList, cleared when the object is written or read.
  mutable bool m_listChanged = false;
};

// The base of the X-attributes that hold compressed bytes: a format word (3
// compressed, 2 plain), the plain byte count, then the bytes. Inflation
// stops at a cap, so a small record cannot claim unbounded memory; data that
// do not inflate leave the plain bytes empty and stay as they were.
class OdDgZippedXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgZippedXAttribute);

public:
  // The plain bytes. These hide the X-attribute's getData and setData,
  // which hold the stored (compressed) form: that is reached through
  // writeData, or through OdDgXAttribute where a caller must set it.
  const std::vector<OdUInt8>& getData() const { return m_plain; }
  // Stores the bytes and rewrites the data in the compressed form (the
  // header alone for no bytes).
  void setData(const std::vector<OdUInt8>& plain);

protected:
  void dataChanged() override;

private:
  std::vector<OdUInt8> m_plain;
};

// The text of an XML X-attribute's stored bytes (plain or compressed form);
// empty when they hold none.
OdString odDgReadXmlXAttributeText(const std::vector<OdUInt8>& data);
// The compressed form of `xml`; false (and `data` unchanged) when the text is
// past the payload cap or does not compress.
bool odDgWriteXmlXAttributeText(const OdString& xml, std::vector<OdUInt8>& data);


// The colour book X-attribute (0x5704/0): the entries of a colour book
// element as an XML document ("ColorBook" of "Entry" elements with "Name"
// and "Color" "(r,g,b)") in the XML X-attribute form. Index operations past
// the end do nothing (reads give an empty entry); every edit rewrites the
// data, and a book without entries has no data at all.
class OdDgColorBookXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgColorBookXAttribute);

public:
  OdDgColorBookXAttribute() { setClassValue(0x57040000); }
  OdUInt32 getEntryCount() const { return static_cast<OdUInt32>(m_entries.size()); }
  OdDgColorBookEntry getEntry(OdUInt32 index) const;
  void setEntry(OdUInt32 index, const OdDgColorBookEntry& entry);
  void addEntry(const OdDgColorBookEntry& entry);
  void deleteEntry(OdUInt32 index);

protected:
  void dataChanged() override;

private:
  void rewrite();
  std::vector<OdDgColorBookEntry> m_entries;
};

class OdDgCmColor;

// The true colour X-attribute (0x5709/0): the database's extended colours as
// an XML document ("ExtendedColors" of "Entry" elements with "Color" and,
// for named colours, "Book" and "Name").
class OdDgTrueColorXAttribute : public OdDgXmlXAttribute
{
  RX_DECLARE_MEMBERS(OdDgTrueColorXAttribute);

public:
  OdDgTrueColorXAttribute() { setClassValue(0x57090000); }
  // Only a text that holds at least one colour is taken.
  bool setXmlString(const OdString& xml) override;
  // True when the stored text holds at least one colour.
  bool getColors(std::vector<OdDgCmColor>& colors) const;
  void setColors(const std::vector<OdDgCmColor>& colors);
};

// The colour document readers and writers: an empty input writes an empty
// text; a reader empties its output first and says whether it read any
// entry. Entries without a readable "(r,g,b)" colour are skipped.
OdString writeColorBookXml(const std::vector<OdDgColorBookEntry>& entries);
bool readColorBookXml(const OdString& xml, std::vector<OdDgColorBookEntry>& entries);
OdString writeExtendedColorsXml(const std::vector<OdDgCmColor>& colors);
bool readExtendedColorsXml(const OdString& xml, std::vector<OdDgCmColor>& colors);

// Stored topology marks a missing vertex or point index and a missing link
// with these values where memory holds -1.
constexpr OdUInt32 terrainNullPoint = 2138888888u;
constexpr OdUInt32 terrainNullLink = 2139999999u;

// The terrain info X-attribute (0x58EC/300): the counters, extents and
// header words of a stored terrain in a 312-byte block (words, a control
// value, the extents), followed by bytes kept as they are. Data shorter than
// the block leave the fields as they were; data read stay as stored until a
// setter rewrites them from the fields.
class OdDgTerrainInfoXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgTerrainInfoXAttribute);

public:
  enum Word
  {
    kVertexCount, kEdgeCount, kTriangleCount, kFeatureCount, kHalfEdgeCount, kFeatureTopologyCount, kFeatureDescriptionPartCount, kVertexTopologyPartCount, kVertexPartCount, kEdgePartCount, kFeatureTopologyPartCount, kSpareCount, kFirstBoundaryVertex, kInfoInteger, kTriangleAndFeatureCount, kSpareA, kSpareB, kTrailerA, kTrailerB, kSettingA, kSettingB, kSettingC, kSettingD, kSettingE, kLargeVertexBound, kSmallVertexBound,
    kWordCount
  };
  OdDgTerrainInfoXAttribute();
  OdUInt32 getVertexCount() const { return m_words[kVertexCount]; }
  void setVertexCount(OdUInt32 value) { setWord(kVertexCount, static_cast<OdUInt32>(value)); }
  OdUInt32 getEdgeCount() const { return m_words[kEdgeCount]; }
  void setEdgeCount(OdUInt32 value) { setWord(kEdgeCount, static_cast<OdUInt32>(value)); }
  OdUInt32 getTriangleCount() const { return m_words[kTriangleCount]; }
  void setTriangleCount(OdUInt32 value) { setWord(kTriangleCount, static_cast<OdUInt32>(value)); }
  OdUInt32 getFeatureCount() const { return m_words[kFeatureCount]; }
  void setFeatureCount(OdUInt32 value) { setWord(kFeatureCount, static_cast<OdUInt32>(value)); }
  OdUInt32 getHalfEdgeCount() const { return m_words[kHalfEdgeCount]; }
  void setHalfEdgeCount(OdUInt32 value) { setWord(kHalfEdgeCount, static_cast<OdUInt32>(value)); }
  OdUInt32 getFeatureTopologyCount() const { return m_words[kFeatureTopologyCount]; }
  void setFeatureTopologyCount(OdUInt32 value) { setWord(kFeatureTopologyCount, static_cast<OdUInt32>(value)); }
  OdUInt32 getFeatureDescriptionPartCount() const { return m_words[kFeatureDescriptionPartCount]; }
  void setFeatureDescriptionPartCount(OdUInt32 value) { setWord(kFeatureDescriptionPartCount, static_cast<OdUInt32>(value)); }
  OdUInt32 getVertexTopologyPartCount() const { return m_words[kVertexTopologyPartCount]; }
  void setVertexTopologyPartCount(OdUInt32 value) { setWord(kVertexTopologyPartCount, static_cast<OdUInt32>(value)); }
  OdUInt32 getVertexPartCount() const { return m_words[kVertexPartCount]; }
  void setVertexPartCount(OdUInt32 value) { setWord(kVertexPartCount, static_cast<OdUInt32>(value)); }
  OdUInt32 getEdgePartCount() const { return m_words[kEdgePartCount]; }
  void setEdgePartCount(OdUInt32 value) { setWord(kEdgePartCount, static_cast<OdUInt32>(value)); }
  OdUInt32 getFeatureTopologyPartCount() const { return m_words[kFeatureTopologyPartCount]; }
  void setFeatureTopologyPartCount(OdUInt32 value) { setWord(kFeatureTopologyPartCount, static_cast<OdUInt32>(value)); }
  OdUInt32 getSpareCount() const { return m_words[kSpareCount]; }
  void setSpareCount(OdUInt32 value) { setWord(kSpareCount, static_cast<OdUInt32>(value)); }
  OdInt32 getFirstBoundaryVertex() const { return static_cast<OdInt32>(m_words[kFirstBoundaryVertex]); }
  void setFirstBoundaryVertex(OdInt32 value) { setWord(kFirstBoundaryVertex, static_cast<OdUInt32>(value)); }
  OdInt32 getInfoInteger() const { return static_cast<OdInt32>(m_words[kInfoInteger]); }
  void setInfoInteger(OdInt32 value) { setWord(kInfoInteger, static_cast<OdUInt32>(value)); }
  OdUInt32 getTriangleAndFeatureCount() const { return m_words[kTriangleAndFeatureCount]; }
  void setTriangleAndFeatureCount(OdUInt32 value) { setWord(kTriangleAndFeatureCount, static_cast<OdUInt32>(value)); }
  OdUInt32 getSpareA() const { return m_words[kSpareA]; }
  void setSpareA(OdUInt32 value) { setWord(kSpareA, static_cast<OdUInt32>(value)); }
  OdUInt32 getSpareB() const { return m_words[kSpareB]; }
  void setSpareB(OdUInt32 value) { setWord(kSpareB, static_cast<OdUInt32>(value)); }
  OdUInt32 getTrailerA() const { return m_words[kTrailerA]; }
  void setTrailerA(OdUInt32 value) { setWord(kTrailerA, static_cast<OdUInt32>(value)); }
  OdUInt32 getTrailerB() const { return m_words[kTrailerB]; }
  void setTrailerB(OdUInt32 value) { setWord(kTrailerB, static_cast<OdUInt32>(value)); }
  OdUInt32 getSettingA() const { return m_words[kSettingA]; }
  void setSettingA(OdUInt32 value) { setWord(kSettingA, static_cast<OdUInt32>(value)); }
  OdUInt32 getSettingB() const { return m_words[kSettingB]; }
  void setSettingB(OdUInt32 value) { setWord(kSettingB, static_cast<OdUInt32>(value)); }
  OdUInt32 getSettingC() const { return m_words[kSettingC]; }
  void setSettingC(OdUInt32 value) { setWord(kSettingC, static_cast<OdUInt32>(value)); }
  OdUInt32 getSettingD() const { return m_words[kSettingD]; }
  void setSettingD(OdUInt32 value) { setWord(kSettingD, static_cast<OdUInt32>(value)); }
  OdUInt32 getSettingE() const { return m_words[kSettingE]; }
  void setSettingE(OdUInt32 value) { setWord(kSettingE, static_cast<OdUInt32>(value)); }
  OdUInt32 getLargeVertexBound() const { return m_words[kLargeVertexBound]; }
  void setLargeVertexBound(OdUInt32 value) { setWord(kLargeVertexBound, static_cast<OdUInt32>(value)); }
  OdUInt32 getSmallVertexBound() const { return m_words[kSmallVertexBound]; }
  void setSmallVertexBound(OdUInt32 value) { setWord(kSmallVertexBound, static_cast<OdUInt32>(value)); }
  double getInfoReal() const { return m_infoReal; }
  void setInfoReal(double value);
  OdGeExtents3d getRange() const { return m_extents; }
  void setRange(const OdGeExtents3d& extents);

protected:
  void dataChanged() override;

private:
  void setWord(Word word, OdUInt32 value);
  void rewrite();
  OdUInt32 m_words[kWordCount];
  double m_infoReal = 1000.0;
  OdGeExtents3d m_extents;
  std::vector<OdUInt8> m_trailing;
};

// The terrain transformation X-attribute (0x58EC/334): a 16-bit 1 and rows
// 0-2 of the matrix as twelve doubles (row 3 reads as 0, 0, 0, 1).
class OdDgTerrainTransformationXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgTerrainTransformationXAttribute);

public:
  OdDgTerrainTransformationXAttribute();
  OdGeMatrix3d getTransformation() const { return m_matrix; }
  void setTransformation(const OdGeMatrix3d& matrix);

protected:
  void dataChanged() override;

private:
  OdGeMatrix3d m_matrix;
};

// The terrain display style X-attribute (0x58EC/1): one 32-bit number.
class OdDgTerrainDisplayStyleXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgTerrainDisplayStyleXAttribute);

public:
  OdDgTerrainDisplayStyleXAttribute();
  OdInt32 getDisplayStyle() const { return m_style; }
  void setDisplayStyle(OdInt32 style);

protected:
  void dataChanged() override;

private:
  OdInt32 m_style = 0;
};

// The terrain control reference X-attribute (0x58EC/100): a 16-bit 1, a
// byte 21 and the handle of the terrain control element.
class OdDgTerrainControlReferenceXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgTerrainControlReferenceXAttribute);

public:
  OdDgTerrainControlReferenceXAttribute();
  OdUInt32 getControlElementHandle() const { return m_handle; }
  void setControlElementHandle(OdUInt32 handle);

protected:
  void dataChanged() override;

private:
  OdUInt32 m_handle = 0;
};

// The terrain string X-attribute (0x587A/0): the characters as 16-bit units
// with neither count nor terminator; zero units read as nothing.
class OdDgTerrainStringXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgTerrainStringXAttribute);

public:
  OdDgTerrainStringXAttribute() { setClassValue(0x587A0000); }
  OdString getText() const { return m_text; }
  void setText(const OdString& text);

protected:
  void dataChanged() override;

private:
  OdString m_text;
};

// The auxiliary coordinate system X-attribute of a view (0x5717/1): type,
// flag, origin, scale, the 3x3 rotation, an element id and an optional
// 40-byte extra block. Data read stay as stored until a setter rewrites
// them from the fields.
class OdDgAcsXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgAcsXAttribute);

public:
  OdDgAcsXAttribute();
  OdGePoint3d getAcsOrigin() const { return m_origin; }
  void setAcsOrigin(const OdGePoint3d& origin);
  OdGeMatrix3d getAcsRotation() const { return m_rotation; }
  void setAcsRotation(const OdGeMatrix3d& rotation);
  bool getAcsFlag() const { return m_flag; }
  void setAcsFlag(bool flag);
  OdInt32 getAcsType() const { return m_type; }
  void setAcsType(const OdInt32& type);
  OdUInt64 getAcsElementId() const { return m_elementId; }
  void setAcsElementId(OdUInt64 id);
  bool getHasAcsExtra() const { return m_hasExtra; }
  void setHasAcsExtra(bool has);
  std::vector<OdUInt8> getAcsExtra() const { return m_extra; }
  void setAcsExtra(const std::vector<OdUInt8>& extra);
  double getAcsScale() const { return m_scale; }
  void setAcsScale(double scale);

protected:
  void dataChanged() override;

private:
  void rewrite();
  OdGePoint3d m_origin;
  OdGeMatrix3d m_rotation;
  double m_scale = 1.0;
  bool m_flag = false;
  OdInt32 m_type = 1;
  OdUInt64 m_elementId = 0;
  bool m_hasExtra = false;
  std::vector<OdUInt8> m_extra;
};

// The material projection X-attribute (0x56DF/2): mode, flag and the offset,
// scale and angles of the projection, behind a version and a size word that
// says which parts are there.
class OdDgMatProjectionXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgMatProjectionXAttribute);

public:
  OdDgMatProjectionXAttribute();
  OdInt32 getProjectionMode() const { return m_mode; }
  void setProjectionMode(OdInt32 mode);
  bool getProjectionFlag() const { return m_flag; }
  void setProjectionFlag(bool flag);
  OdGeVector3d getProjectionOffset() const { return m_offset; }
  void setProjectionOffset(const OdGeVector3d& v);
  OdGeVector3d getProjectionScale() const { return m_scale; }
  void setProjectionScale(const OdGeVector3d& v);
  OdGeVector3d getProjectionAngles() const { return m_angles; }
  void setProjectionAngles(const OdGeVector3d& v);

protected:
  void dataChanged() override;

private:
  void rewrite();
  OdInt32 m_mode = 0;
  bool m_flag = false;
  OdGeVector3d m_offset;
  OdGeVector3d m_scale = OdGeVector3d(1, 1, 1);
  OdGeVector3d m_angles;
};

// The element template header X-attribute (0x583B/1): two words, two values,
// the template name as counted 16-bit units, a byte and a third value.
class OdDgTemplateHeaderXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgTemplateHeaderXAttribute);

public:
  OdDgTemplateHeaderXAttribute();
  OdUInt32 getTemplateValue1() const { return m_value1; }
  void setTemplateValue1(OdUInt32 v);
  OdUInt32 getTemplateValue2() const { return m_value2; }
  void setTemplateValue2(OdUInt32 v);
  OdString getTemplateName() const { return m_name; }
  void setTemplateName(const OdString& name);
  OdUInt32 getTemplateValue3() const { return m_value3; }
  void setTemplateValue3(OdUInt32 v);

protected:
  void dataChanged() override;

private:
  void rewrite();
  OdUInt32 m_word1 = 1;
  OdUInt32 m_word2 = 0x01010100u;
  OdUInt32 m_value1 = 1;
  OdUInt32 m_value2 = 1;
  OdString m_name;
  OdUInt8 m_byte = 0x15;
  OdUInt32 m_value3 = 0;
};

// The element template reference X-attribute (0x583B/4): a 5-byte header
// and the template id.
class OdDgTemplateIdXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgTemplateIdXAttribute);

public:
  OdDgTemplateIdXAttribute();
  OdUInt32 getTemplateId() const { return m_id; }
  void setTemplateId(OdUInt32 id);

protected:
  void dataChanged() override;

private:
  void rewrite();
  OdUInt8 m_header[5] = {0, 0, 1, 1, 0x15};
  OdUInt32 m_id = 0;
};

// The extended element type X-attribute (0x56EC/0): a type code (major << 16
// | minor) and a value.
class OdDgExtendedElementTypeXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgExtendedElementTypeXAttribute);

public:
  OdDgExtendedElementTypeXAttribute();
  OdUInt32 getExtendedTypeId() const { return m_typeId; }
  void setExtendedTypeId(const OdUInt32& id);
  OdInt32 getExtendedTypeValue() const { return m_value; }
  void setExtendedTypeValue(OdInt32 value);

protected:
  void dataChanged() override;

private:
  void rewrite();
  OdUInt32 m_typeId = 0;
  OdInt32 m_value = 0;
};

// The display style azimuth and altitude X-attribute (0x58EA/0x1003): a
// zipped payload of two doubles, the light's azimuth and altitude in degrees.
class OdDgDisplayStyleAzimuthAltitudeXAttribute : public OdDgZippedXAttribute
{
  RX_DECLARE_MEMBERS(OdDgDisplayStyleAzimuthAltitudeXAttribute);

public:
  OdDgDisplayStyleAzimuthAltitudeXAttribute();
  double getAzimuth() const { return m_azimuth; }
  void setAzimuth(double azimuth);
  double getAltitude() const { return m_altitude; }
  void setAltitude(double altitude);

protected:
  void dataChanged() override;

private:
  void rewrite();
  double m_azimuth = 315.0;
  double m_altitude = 45.0;
};

// One step of a display style legend: a value, its colour and whether it
// shows.
struct OdDgDisplayStyleLegendEntry
{
  double value = 0.0;
  OdUInt32 color = 0;
  bool visible = true;
};

// The display style legend X-attribute (0x58EA/0x1001): a zipped payload of
// header words and two doubles, then tagged records (a 32-bit tag: kind in
// the high half, record length in the low half) for the two entry lists,
// the legend colour, a short value and a third double. Flag accessors
// change only their bits; the other bits of the words stay as read. The
// payload is rebuilt from the fields only once one changes, so one read and
// not changed goes back with the same payload.
class OdDgDisplayStyleLegendXAttribute : public OdDgZippedXAttribute
{
  RX_DECLARE_MEMBERS(OdDgDisplayStyleLegendXAttribute);

public:
  OdDgDisplayStyleLegendXAttribute();
  // The mode: stored code c = 2 - mode (0 for anything else).
  OdUInt32 getLegendMode() const;
  void setLegendMode(OdUInt32 mode);
  OdInt16 getLegendScheme() const { return m_scheme; }
  // Schemes 0-4 also fill the first entry list with their colours; values
  // of 5 and more store -1.
  void setLegendScheme(OdInt16 scheme);
  bool getFlagC15() const { return (m_flagsC >> 15) & 1; }
  void setFlagC15(bool flag) { setBits(m_flagsC, 1u << 15, flag ? 1u << 15 : 0); }
  bool getFlagC16() const { return (m_flagsC >> 16) & 1; }
  void setFlagC16(bool flag) { setBits(m_flagsC, 1u << 16, flag ? 1u << 16 : 0); }
  // Two states of the same code: 1 when the code is 1, else 0; the setter
  // stores code 1 for 1 and code 0 for anything else.
  OdInt32 getLegendModeFlag() const { return (m_modeWord & 3) == 1 ? 1 : 0; }
  void setLegendModeFlag(const OdInt32& flag) { setBits(m_modeWord, 3, flag == 1 ? 1 : 0); }
  OdUInt32 getChoiceC17() const;
  void setChoiceC17(const OdUInt32& choice);
  bool getFlagC19() const { return (m_flagsC >> 19) & 1; }
  // Only 1 sets the flag.
  void setFlagC19(const OdInt32& flag) { setBits(m_flagsC, 1u << 19, flag == 1 ? 1u << 19 : 0); }
  bool getFlagC0Clear() const { return (m_flagsC & 1) == 0; }
  void setFlagC0Clear(bool clear) { setBits(m_flagsC, 1u, clear ? 0u : 1u); }
  // The value as set (as read: 0 to 7); only its low three bits are stored.
  OdUInt32 getFieldC2() const { return m_fieldC2; }
  void setFieldC2(const OdUInt32& value)
  {
    m_fieldC2 = value;
    setBits(m_flagsC, 7u << 2, (value & 7) << 2);
  }
  bool getFlagD9() const { return (m_flagsD >> 9) & 1; }
  void setFlagD9(bool flag) { setBits(m_flagsD, 1u << 9, flag ? 1u << 9 : 0); }
  bool getFlagD8() const { return (m_flagsD >> 8) & 1; }
  void setFlagD8(bool flag) { setBits(m_flagsD, 1u << 8, flag ? 1u << 8 : 0); }
  double getDouble1() const { return m_double1; }
  void setDouble1(double v);
  double getDouble2() const { return m_double2; }
  void setDouble2(double v);
  double getDouble3() const { return m_double3; }
  void setDouble3(double v);
  OdUInt32 getLegendColor() const { return m_color; }
  void setLegendColor(const OdUInt32& color);
  OdUInt16 getShortValue() const { return m_short; }
  void setShortValue(OdUInt16 value);
  // The two entry lists (0 and 1): past the end a get gives value 0, colour
  // 0, visible, and set and remove do nothing.
  OdUInt32 getEntryCount(int list) const { return static_cast<OdUInt32>(m_entries[list & 1].size()); }
  OdDgDisplayStyleLegendEntry getEntry(int list, OdUInt32 index) const;
  void setEntry(int list, OdUInt32 index, const OdDgDisplayStyleLegendEntry& entry);
  void addEntry(int list, const OdDgDisplayStyleLegendEntry& entry);
  void removeEntry(int list, OdUInt32 index);

  // Whether the values changed since the stored bytes were last read or
  // written (a new legend counts as changed). Setting it rebuilds the
  // payload from the values, so that the next write stores them rather
  // than the bytes read.
  bool getDataChanged() const { return m_changed; }
  void setDataChanged(bool changed);
  void writeRawData(OdBinaryData& data) const override;

protected:
  void dataChanged() override;

private:
  void setBits(OdUInt32& word, OdUInt32 mask, OdUInt32 bits);
  void rewrite();
  OdUInt32 m_word0 = 0;
  OdUInt32 m_modeWord = 0;
  OdInt16 m_scheme = 0;
  OdUInt16 m_word3 = 0;
  OdUInt32 m_flagsC = 0;
  OdUInt32 m_fieldC2 = 0;
  OdUInt32 m_flagsD = 0;
  OdUInt32 m_word6 = 0;
  double m_double1 = 0.0;
  double m_double2 = 0.0;
  std::vector<OdDgDisplayStyleLegendEntry> m_entries[2];
  OdUInt32 m_color = 0x3F3F3F;
  OdUInt16 m_short = 0;
  double m_double3 = 0.0;
  mutable bool m_changed = true;
};

// The base of the X-attributes that hold one text: a version word, the
// byte count of the text, then the text as 16-bit units with a closing
// zero unit. The version says how the text is read: 1 (the value of a new
// one, and the one written) takes it as 16-bit units; data of another
// version keep their text empty and are written back as they were.
class OdDgStringXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgStringXAttribute);

public:
  OdUInt32 getFormat() const { return m_format; }
  OdString getString() const { return m_text; }
  // Rewrites the data in the version 1 form.
  void setString(const OdString& text);

protected:
  void dataChanged() override;

private:
  OdUInt32 m_format = 1;
  OdString m_text;
};

// ---------------------------------------------------------------------------
// Hatch patterns; the pattern type is the class's constant. Optional values
// are guarded by bits of one flag word: a value setter sets its bit, a
// use-setter sets or clears the bit alone and keeps the value, and a getter
// whose bit is clear throws OdError(eNotApplicable).
//
// Flag bits: 0 first spacing, 1 first angle, 2 second spacing, 3 second
// angle, 4 symbol scale, 5 symbol cell, 6 length value, 7-9 line values, 10 a
// plain flag, 11 rotation, 12 offset, 13 DWG style value, 14 DWG hatch lines,
// 15 the two indices, 19 a symbol flag.

class OdDgHatchPattern : public OdDgExtensionObject
{
  RX_DECLARE_MEMBERS(OdDgHatchPattern);

public:
  enum PatternType
  {
    kLinearPattern = 0,
    kCrossPattern = 1,
    kSymbolPattern = 2,
    kDWGPattern = 3,
    kProxyPattern = 4
  };
  PatternType getType() const { return static_cast<PatternType>(m_classValue); }
  OdUInt32 getFlags() const { return m_flags; }

  double getLengthValue() const;
  void setLengthValue(double value);
  bool hasLengthValue() const { return bit(6); }
  void setHasLengthValue(bool on) { setBit(6, on); }
  // Four values: a 2x2 matrix (m00, m01, m10, m11) on a 2D element, a unit
  // quaternion (w, x, y, z) on a 3D one.
  void getRotation(double rotation[4]) const;
  void setRotation(const double rotation[4]);
  bool hasRotation() const { return bit(11); }
  void setHasRotation(bool on) { setBit(11, on); }
  // The indices answer whatever their bit holds.
  OdInt32 getMultilineLowIndex() const { return m_index1; }
  void setMultilineLowIndex(OdInt32 index);
  OdInt32 getMultilineHighIndex() const { return m_index2; }
  void setMultilineHighIndex(OdInt32 index);
  bool hasMultilineIndices() const { return bit(15); }
  void setHasMultilineIndices(bool on) { setBit(15, on); }
  OdGePoint3d getOffset() const;
  void setOffset(const OdGePoint3d& offset);
  bool hasOffset() const { return bit(12); }
  void setHasOffset(bool on) { setBit(12, on); }
  OdUInt16 getDwgStyleValue() const;
  void setDwgStyleValue(OdUInt16 value);
  bool hasDwgStyleValue() const { return bit(13); }
  void setHasDwgStyleValue(bool on) { setBit(13, on); }
  bool getFlag10() const { return bit(10); }
  void setFlag10(bool on) { setBit(10, on); }

  // The line values of the linear, cross and symbol patterns.
  double getSpacing(int which) const;
  void setSpacing(int which, double spacing);
  double getAngle(int which) const;
  void setAngle(int which, double angle);
  double getSymbolScale() const;
  void setSymbolScale(double scale);
  const std::vector<DWGHatchLine>& getDwgHatchLines() const { return m_lines; }
  void setDwgHatchLines(const std::vector<DWGHatchLine>& lines);

  // Multiplies every length (spacings, symbol scale, length value, offset, the
  // DWG lines' base points, offsets and dashes) whether or not its bit is
  // set; angles, rotation, indices and the word value stay.
  void scale(double factor);
  // A new pattern of the same run-time class holding every value and bit
  // kept here (values behind a cleared bit too, for a later presence
  // setter); a kind's implementation adds what it keeps itself.
  virtual OdSmartPtr<OdDgHatchPattern> clone() const;

private:
  bool bit(int n) const { return ((m_flags >> n) & 1u) != 0; }
  void setBit(int n, bool on) { m_flags = on ? (m_flags | (1u << n)) : (m_flags & ~(1u << n)); }
  void require(int n) const;
  OdUInt32 m_flags = 0;
  double m_spacing[2] = {};
  double m_angle[2] = {};
  double m_symbolScale = 1.0;
  double m_lengthValue = 0.0;
  double m_rotation[4] = {1.0, 0.0, 0.0, 0.0};
  OdGePoint3d m_offset;
  OdUInt16 m_dwgStyleValue = 0;
  OdInt32 m_index1 = 0;
  OdInt32 m_index2 = 0;
  std::vector<DWGHatchLine> m_lines;
};

// The five pattern kinds. Their run-time classes make the kind's
// implementation (its pattern defaults set), so that createObject and a
// creation through the class descriptor both give a pattern with its
// values; OdError(eNotInitializedYet) while the class is not registered.
//
// Each kind answers the values of its own kind, guarded like the common ones
// (OdError(eNotApplicable) for a value whose bit is clear), and writes its
// stored form: the option flags, then every value whose bit is set.
#define DG_HATCH_LINE_OPS                                                                          \
  virtual double getSpacing() const = 0;                                                           \
  virtual void setSpacing(double spacing) = 0;                                                     \
  virtual double getAngle() const = 0;                                                             \
  virtual void setAngle(double angle) = 0;                                                         \
  using OdDgHatchPattern::getSpacing;                                                              \
  using OdDgHatchPattern::setSpacing;                                                              \
  using OdDgHatchPattern::getAngle;                                                                \
  using OdDgHatchPattern::setAngle;
#define DG_HATCH_SECOND_LINE_OPS                                                                   \
  virtual double getSpacing2() const = 0;                                                          \
  virtual void setSpacing2(double spacing) = 0;                                                    \
  virtual double getAngle2() const = 0;                                                            \
  virtual void setAngle2(double angle) = 0;
#define DG_HATCH_SYMBOL_SCALE_OPS                                                                  \
  virtual double getSymbolScale() const = 0;                                                       \
  virtual void setSymbolScale(double scale) = 0;
#define DG_HATCH_GUARDED_OPS(Value, Type)                                                          \
  virtual Type get##Value() const = 0;                                                             \
  virtual void set##Value(Type value) = 0;                                                         \
  virtual bool has##Value() const = 0;                                                             \
  virtual void setHas##Value(bool on) = 0;
#define DG_HATCH_SYMBOLOGY_OPS                                                                     \
  DG_HATCH_GUARDED_OPS(LineStyle, OdInt32)                                                         \
  DG_HATCH_GUARDED_OPS(LineWeight, OdInt32)                                                        \
  DG_HATCH_GUARDED_OPS(Color, OdInt32)
#define DG_HATCH_FLAG19_OPS                                                                        \
  virtual bool getFlag19() const = 0;                                                              \
  virtual void setFlag19(bool on) = 0;
#define DG_HATCH_PATTERN_KIND(Name, Value, Ops)                                                    \
  class Name : public OdDgHatchPattern                                                             \
  {                                                                                                \
    RX_DECLARE_MEMBERS(Name);                                                                      \
                                                                                                   \
  public:                                                                                          \
    Name() { setClassValue(Value); }                                                               \
    Ops                                                                                            \
    virtual void writeLinkageData(OdDgLinkageBytes& out) const = 0;                                \
  };
#define DG_HATCH_SYMBOL_CELL_OPS                                                                   \
  virtual OdUInt64 getSymbolCellHandle() const = 0;                                                \
  virtual void setSymbolCellHandle(OdUInt64 handle) = 0;
// A proxy pattern carries a line weight without its presence pair, and two
// values of its own.
#define DG_HATCH_PROXY_OPS                                                                         \
  virtual OdInt32 getLineWeight() const = 0;                                                       \
  virtual void setLineWeight(OdInt32 weight) = 0;                                                  \
  virtual double getProxyDouble() const = 0;                                                       \
  virtual void setProxyDouble(double value) = 0;                                                   \
  virtual OdUInt16 getProxyShort() const = 0;                                                      \
  virtual void setProxyShort(OdUInt16 value) = 0;
// Setting the lines sets bit 14; the text is not stored in the linkage.
#define DG_HATCH_DWG_OPS                                                                           \
  virtual const std::vector<DWGHatchLine>& getHatchLines() const = 0;                              \
  virtual void setHatchLines(const std::vector<DWGHatchLine>& lines) = 0;                          \
  virtual OdString getText() const = 0;                                                            \
  virtual void setText(const OdString& text) = 0;
DG_HATCH_PATTERN_KIND(OdDgLinearHatchPattern, 0, DG_HATCH_LINE_OPS DG_HATCH_SYMBOLOGY_OPS)
DG_HATCH_PATTERN_KIND(OdDgCrossHatchPattern, 1, DG_HATCH_LINE_OPS DG_HATCH_SECOND_LINE_OPS DG_HATCH_SYMBOLOGY_OPS)
DG_HATCH_PATTERN_KIND(OdDgSymbolHatchPattern, 2,
                      DG_HATCH_LINE_OPS DG_HATCH_SECOND_LINE_OPS DG_HATCH_SYMBOL_SCALE_OPS DG_HATCH_FLAG19_OPS
                          DG_HATCH_SYMBOLOGY_OPS DG_HATCH_SYMBOL_CELL_OPS)
DG_HATCH_PATTERN_KIND(OdDgProxyHatchPattern, 4,
                      DG_HATCH_LINE_OPS DG_HATCH_SECOND_LINE_OPS DG_HATCH_SYMBOL_SCALE_OPS DG_HATCH_FLAG19_OPS
                          DG_HATCH_PROXY_OPS)
DG_HATCH_PATTERN_KIND(OdDgDWGHatchPattern, 3, DG_HATCH_DWG_OPS)
#undef DG_HATCH_PATTERN_KIND
#undef DG_HATCH_DWG_OPS
#undef DG_HATCH_PROXY_OPS
#undef DG_HATCH_SYMBOL_CELL_OPS
#undef DG_HATCH_FLAG19_OPS
#undef DG_HATCH_SYMBOLOGY_OPS
#undef DG_HATCH_GUARDED_OPS
#undef DG_HATCH_SYMBOL_SCALE_OPS
#undef DG_HATCH_SECOND_LINE_OPS
#undef DG_HATCH_LINE_OPS

// ---------------------------------------------------------------------------
// Every other row.
#define DG_EXT_KINDS_UNDER_OdRxObject ~, 1
#define DG_EXT_KINDS_UNDER_OdDgAttributeLinkage ~, 1
#define DG_EXT_KINDS_UNDER_OdDgDependencyLinkage ~, 1
#define DG_EXT_KINDS_UNDER_OdDgDimensionLinkage ~, 1
#define DG_EXT_KINDS_UNDER_OdDgXAttribute ~, 1
#define DG_EXT_KINDS_UNDER_OdDgXmlXAttribute ~, 1
#define DG_EXT_KINDS_UNDER_OdDgProcessedXmlXAttribute ~, 1
#define DG_EXT_KINDS_UNDER_OdDgStringXAttribute ~, 1
#define DG_EXT_KINDS_UNDER_OdDgHatchPattern ~, 1
#define DG_EXT_KINDS_UNDER_OdDgSchemaDescriptionItem ~, 1
#include "extensions/DgExtensionKindRows.h"
#undef DG_EXT_KINDS_UNDER_OdDgSchemaDescriptionItem
#undef DG_EXT_KINDS_UNDER_OdDgHatchPattern
#undef DG_EXT_KINDS_UNDER_OdDgStringXAttribute
#undef DG_EXT_KINDS_UNDER_OdDgProcessedXmlXAttribute
#undef DG_EXT_KINDS_UNDER_OdDgXmlXAttribute
#undef DG_EXT_KINDS_UNDER_OdDgXAttribute
#undef DG_EXT_KINDS_UNDER_OdDgDimensionLinkage
#undef DG_EXT_KINDS_UNDER_OdDgDependencyLinkage
#undef DG_EXT_KINDS_UNDER_OdDgAttributeLinkage
#undef DG_EXT_KINDS_UNDER_OdRxObject

// Registers every class of the table, parents first, and records the
// unregistrations in `undo` (run newest first). Throws what a registration
// throws; what was registered before stays recorded in `undo`.
void odDgRegisterExtensionClasses(std::vector<std::function<void()>>& undo);

// How many classes the table holds.
int odDgExtensionClassCount();
