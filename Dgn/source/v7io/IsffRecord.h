// The bases of every ISFF record object: one object per element of a V7
// design file, built by the dispatcher with a copy of the element's first
// header word and filled by one parse operation of its kind.
//
// Element header (words 0 and 1 of every element): word 0 holds the level
// (bits 0-5), a bit kept as it is (6), the complex flag (7: a component of a
// complex element; in the design settings element the 3D flag), the type
// (8-14, 127 = end of design) and the deleted flag (15); word 1 counts the
// words after it up to the end of the element. Elements with a range store
// six offset int32 values in words 2-13; displayable elements add the
// graphic group (14), the attribute index (15), the properties (16) and the
// symbology (17), so their own data begins at word 18.
//
// The I_dg interfaces have no bases and only abstract operations: the
// conversion and the writer reach a record through them. A record's own
// interface is found with getTypedInterface or, typed, odIsffInterface<I>.
#pragma once

#include "OdArray.h"
#include "OdBinaryData.h"
#include "OdPlatformTypes.h"
#include "OdString.h"
#include "OdGePoint3d.h"

class CIsffInStream;
class CIsffOutStream;
class I_dgRecordsList;
class I_dgElemHeader;
class I_dgDispElemHeader;

// ---------------------------------------------------------------------------
// Attribute linkages: the base of every linkage object a displayable record
// owns. The kinds (fill, vertex, custom line style, pattern, association,
// text, database, unknown) derive from it beside the linkage reader.
class CBaseAttrib
{
public:
  CBaseAttrib() = default;
  CBaseAttrib(OdUInt8 flags, OdUInt8 length, OdUInt16 id, OdUInt8 user)
    : m_flags(flags), m_length(length), m_id(id), m_user(user)
  {
  }
  virtual bool isDatabaseLinkage() const { return false; }
  virtual ~CBaseAttrib() = default;
  // The linkage's length in words for writing, its first word included.
  virtual OdUInt32 getLength() const { return OdUInt32(m_length) + 1; }
  virtual bool isUnknown() const { return false; }

  OdUInt8 getFlags() const { return m_flags; }
  void setFlags(OdUInt8 flags) { m_flags = flags; }
  // The length byte as read: the linkage's words after its first word.
  OdUInt8 getLengthByte() const { return m_length; }
  void setLengthByte(OdUInt8 length) { m_length = length; }
  OdUInt16 getId() const { return m_id; }
  void setId(OdUInt16 id) { m_id = id; }
  // 1 for user data linkages, 0 for database linkages.
  OdUInt8 getUserFlag() const { return m_user; }
  void setUserFlag(OdUInt8 user) { m_user = user; }

private:
  OdUInt8 m_flags = 0;
  OdUInt8 m_length = 0;
  OdUInt16 m_id = 0;
  OdUInt8 m_user = 0;
};
typedef OdArray<CBaseAttrib*> CBaseAttribArray;

// ---------------------------------------------------------------------------
// Interfaces.

class I_dgRecHeader
{
public:
  // The record's components; null for records without any.
  virtual I_dgRecordsList* getRecordsList() = 0;
  // False only for records of unknown types (raw bytes).
  virtual bool isKnownType() const = 0;
  // The interface of the record's kind (I_dgShape, I_dgUnknownRecord, ...);
  // null for the bases.
  virtual void* getTypedInterface() = 0;
  virtual I_dgElemHeader* getElemHeader() = 0;
  virtual OdUInt16 getLevel() const = 0;
  virtual void setUndeleted(bool undeleted) = 0;
  virtual void setLevel(OdUInt16 level) = 0;
  virtual OdUInt16 getType() const = 0;
  virtual bool isDeleted() const = 0;
  virtual ~I_dgRecHeader() = default;
  virtual bool reservedTest() const = 0;
};

class I_dgElemHeader
{
public:
  virtual void getRange(OdGePoint3d& low, OdGePoint3d& high) const = 0;
  virtual void setRange(const OdGePoint3d& low, const OdGePoint3d& high) = 0;
  virtual I_dgDispElemHeader* getDispElemHeader() = 0;

protected:
  ~I_dgElemHeader() = default;
};

class I_dgDispElemHeader
{
public:
  // The association id of the record's association linkage (0x7D2F) into
  // `id`; false, `id` unchanged, when it has none.
  virtual bool getAssocId(OdUInt32& id) const = 0;
  // The fill colour of the fill linkage (0x0041); 0xFFFFFFFF without one.
  virtual OdUInt32 getFillColor() const = 0;
  virtual OdUInt16 getSymbology() const = 0;
  virtual void setProperties(OdUInt16 properties) = 0;
  virtual OdUInt16 getProperties() const = 0;
  virtual void setAssocId(OdUInt32 id) = 0;
  virtual void setFillColor(OdUInt8 color) = 0;
  virtual void setSymbology(OdUInt16 symbology) = 0;
  virtual OdUInt16 getGraphicGroup() const = 0;
  virtual void setGraphicGroup(OdUInt16 group) = 0;
  virtual const CBaseAttribArray& getAttributes() const = 0;

protected:
  ~I_dgDispElemHeader() = default;
};

// ---------------------------------------------------------------------------
// Record bases.

// Any record: the header word (word 0 of the element as read).
class CRecHeader : public I_dgRecHeader
{
public:
  explicit CRecHeader(OdUInt16 headerWord = 0)
    : m_header(headerWord)
  {
  }
  CRecHeader(const CRecHeader&) = delete;
  CRecHeader& operator=(const CRecHeader&) = delete;

  I_dgRecordsList* getRecordsList() override { return nullptr; }
  bool isKnownType() const override { return true; }
  void* getTypedInterface() override { return nullptr; }
  I_dgElemHeader* getElemHeader() override { return nullptr; }
  OdUInt16 getLevel() const override { return OdUInt16(m_header & 0x3F); }
  void setUndeleted(bool undeleted) override;
  void setLevel(OdUInt16 level) override;
  OdUInt16 getType() const override { return OdUInt16((m_header >> 8) & 0x7F); }
  bool isDeleted() const override { return (m_header & 0x8000) != 0; }
  ~CRecHeader() override = default;
  bool reservedTest() const override { return false; }

  // The whole header word; the dispatcher sets it from the element.
  OdUInt16 headerWord() const { return m_header; }
  void setHeaderWord(OdUInt16 word) { m_header = word; }
  bool isComplexFlag() const { return (m_header & 0x80) != 0; }

private:
  OdUInt16 m_header;
};

// Records with a range (words 2-13), kept in units of resolution.
class CElHeader : public CRecHeader, public I_dgElemHeader
{
public:
  explicit CElHeader(OdUInt16 headerWord = 0)
    : CRecHeader(headerWord)
  {
  }
  I_dgElemHeader* getElemHeader() override { return this; }
  I_dgDispElemHeader* getDispElemHeader() override { return nullptr; }
  void getRange(OdGePoint3d& low, OdGePoint3d& high) const override
  {
    low = m_low;
    high = m_high;
  }
  void setRange(const OdGePoint3d& low, const OdGePoint3d& high) override
  {
    m_low = low;
    m_high = high;
  }

private:
  OdGePoint3d m_low;
  OdGePoint3d m_high;
};

// Displayable elements: graphic group, properties, symbology and the
// attribute linkages the record owns.
class CDispHeader : public CElHeader, public I_dgDispElemHeader
{
public:
  explicit CDispHeader(OdUInt16 headerWord = 1)
    : CElHeader(headerWord)
  {
  }
  ~CDispHeader() override;

  I_dgDispElemHeader* getDispElemHeader() override { return this; }
  bool getAssocId(OdUInt32& id) const override;
  OdUInt16 getSymbology() const override { return m_symbology; }
  void setSymbology(OdUInt16 symbology) override { m_symbology = symbology; }
  OdUInt16 getGraphicGroup() const override { return m_graphicGroup; }
  void setGraphicGroup(OdUInt16 group) override { m_graphicGroup = group; }
  OdUInt32 getFillColor() const override;
  void setProperties(OdUInt16 properties) override { m_properties = properties; }
  OdUInt16 getProperties() const override { return m_properties; }
  // Both set properties bit 11 (the record carries linkages) first.
  void setAssocId(OdUInt32 id) override;
  void setFillColor(OdUInt8 color) override;
  // Reads the linkage area of `length` bytes that begins at the reader's
  // position: its bytes into the raw linkage bytes, its linkages into the
  // linkage list.
  virtual void readAttributes(CIsffInStream& in, OdUInt32 length);
  // Writes the record's linkage list where its element's attribute area
  // begins (the writer calls it when properties bit 11 is set).
  virtual void writeAttributes(CIsffOutStream& out);
  const CBaseAttribArray& getAttributes() const override { return m_attribs; }

  // The list the record owns: the linkage reader appends to it.
  CBaseAttribArray& attributes() { return m_attribs; }
  // The linkage area's bytes as read.
  const OdBinaryData& rawLinkageBytes() const { return m_rawLinkages; }
  OdBinaryData& rawLinkageBytes() { return m_rawLinkages; }

private:
  CBaseAttribArray m_attribs;
  OdBinaryData m_rawLinkages;
  OdUInt16 m_graphicGroup = 0;
  OdUInt16 m_properties = 0;
  OdUInt16 m_symbology = 0;
};

// ---------------------------------------------------------------------------
// Association points.

// The stored form: 12 bytes (bytes 0-3 a native int32, the rest as read;
// byte 11 is the association kind).
struct IsffStoredAssocPoint
{
  OdInt32 first = 0;
  OdUInt8 bytes[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  OdUInt8 kind() const { return bytes[7]; }
};

// The resolved form; each kind has places of its own.
struct IsffAssocPoint
{
  enum Kind
  {
    kNone = 0,
    kLinear = 1,
    kIntersection = 2,
    kArc = 3,
    kMultiline = 4,
    kBSpline = 5,
    kProjection = 6,
    kOrigin = 7,
    kIntersection2 = 8
  };
  double x = 0.0, y = 0.0, z = 0.0;
  OdUInt32 kind = kNone;
  OdUInt32 associationId = 0;
  // linear
  OdUInt16 linearVertex = 0;
  OdUInt16 linearNumerator = 0;
  OdUInt16 linearDenominator = 0;
  // intersection (both forms)
  OdUInt32 secondAssociationId = 0;
  OdUInt8 intersectionIndex = 0;
  OdUInt8 firstVertex = 0;
  OdUInt8 secondVertex = 0;
  // arc
  OdUInt32 arcKeyPoint = 0;
  double arcAngle = 0.0;       // radians
  // multiline: bits 0-6 vertex, 7 joint, 8-11 line index, 12 the flag of
  // byte 9's bit 4
  OdUInt16 multilinePacked = 0;
  double multilineOffset = 0.0;
  // B-spline
  double bsplineParameter = 0.0;
  // projection
  OdUInt8 projectionVertex = 0;
  double projectionFraction = 0.0;
};

// ---------------------------------------------------------------------------
// Records of unknown types and the end of a design.

class I_dgUnknownRecord
{
public:
  // The element's bytes after word 1; `length` gets their count.
  // OdError(eInvalidIndex) for a record without bytes.
  virtual const OdUInt8* getData(OdUInt32& length) const = 0;

protected:
  ~I_dgUnknownRecord() = default;
};

class CIsffUnknown : public CRecHeader, public I_dgUnknownRecord
{
public:
  explicit CIsffUnknown(OdUInt16 headerWord = 0)
    : CRecHeader(headerWord)
  {
  }
  bool isKnownType() const override { return false; }
  void* getTypedInterface() override { return static_cast<I_dgUnknownRecord*>(this); }
  const OdUInt8* getData(OdUInt32& length) const override;
  OdBinaryData& bytes() { return m_bytes; }
  const OdBinaryData& bytes() const { return m_bytes; }

private:
  OdBinaryData m_bytes;
};

// Ends a design when written (header word 0xFFFF); never read.
class CIsffTermination : public CRecHeader
{
public:
  CIsffTermination()
    : CRecHeader(0xFFFF)
  {
  }
};

// Puts one empty database linkage at the head of a display record's list
// unless the record has a database linkage already; other records stay as
// they are.
void odIsffEnsureDatabaseLinkage(CRecHeader* record);

// Reads an unknown record's bytes: every byte from the body position to
// the element's end.
CIsffInStream& readUnknown(CIsffInStream& in, CIsffUnknown* record);

// A record's interface of kind I, or null when the record is of another
// kind.
template <class I>
I* odIsffInterface(I_dgRecHeader* record)
{
  return dynamic_cast<I*>(record);
}
