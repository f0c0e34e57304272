// Raster images of V7 design files: raster elements stored in the file (a
// raster header, type 87, whose raster data components, type 88, follow it
// as elements of their own) and raster references (type 90) that attach an
// image file. A raster reference comes as a header (component bit 7 of its
// header word clear) followed by its components, type 90 elements with the
// bit set.
#pragma once

#include "OdArray.h"
#include "OdBinaryData.h"
#include "OdGePoint3d.h"
#include "OdString.h"
#include "v7io/IsffRecord.h"
#include "v7io/IsffRecordsList.h"

class I_dgRasterHeader
{
public:
  virtual OdUInt8 getByteA() const = 0;
  virtual OdUInt16 getWordA() const = 0;
  virtual OdUInt16 getRasterFlags() const = 0;
  virtual void setRasterFlags(OdUInt16 flags) = 0;
  virtual OdUInt8 getByteB() const = 0;
  virtual OdUInt32 getVertexCount() const = 0;
  virtual OdGePoint3d getOrigin() const = 0;
  virtual OdUInt16 getWordB() const = 0;
  virtual double getLength() const = 0;
  virtual void setByteA(OdUInt8 value) = 0;
  virtual void setWordA(OdUInt16 value) = 0;
  virtual void setByteB(OdUInt8 value) = 0;
  // New vertices are (0, 0, 0).
  virtual void setVertexCount(OdUInt32 count) = 0;
  virtual void setOrigin(const OdGePoint3d& origin) = 0;
  virtual void setWordB(OdUInt16 value) = 0;
  virtual void setLength(double length) = 0;

protected:
  ~I_dgRasterHeader() = default;
};

class I_dgRasterData
{
public:
  virtual OdUInt8 getByteA() const = 0;
  virtual OdUInt16 getRasterFlags() const = 0;
  virtual void setRasterFlags(OdUInt16 flags) = 0;
  virtual OdUInt8 getByteB() const = 0;
  virtual OdUInt16 getDataCount() const = 0;
  virtual void setDataCount(OdUInt16 count) = 0;
  virtual OdUInt16 getWordA() const = 0;
  virtual OdUInt16 getWordB() const = 0;
  virtual void setByteA(OdUInt8 value) = 0;
  virtual void setByteB(OdUInt8 value) = 0;
  virtual void setWordA(OdUInt16 value) = 0;
  virtual void setWordB(OdUInt16 value) = 0;
  // The data bytes (always of even length); null when there are none.
  virtual const OdUInt8* getData() const = 0;
  // A copy of `size` bytes; an odd size gets one zero byte appended, as the
  // element stores whole words.
  virtual void setData(const OdUInt8* bytes, OdUInt32 size) = 0;

protected:
  ~I_dgRasterData() = default;
};

// The component operations act on the last component when the record has
// components (a header read from a file always has them), else on the
// record's own fields.
class I_dgRasterReference
{
public:
  virtual OdUInt8 getComponentKind() const = 0;
  // A record without components is left unchanged.
  virtual void setComponentKind(OdUInt8 kind) = 0;
  virtual OdGePoint3d getOrigin() const = 0;
  virtual void setOrigin(const OdGePoint3d& origin) = 0;
  virtual OdString getFileName() const = 0;
  virtual void setFileName(const OdString& name) = 0;
  virtual OdString getLongText() const = 0;
  virtual void setLongText(const OdString& text) = 0;
  virtual OdString getShortText() const = 0;
  virtual void setShortText(const OdString& text) = 0;
  virtual double getSizeX() const = 0;
  virtual void setSizeX(double size) = 0;
  virtual double getSizeY() const = 0;
  virtual void setSizeY(double size) = 0;
  virtual double getValueA() const = 0;
  virtual double getValueB() const = 0;
  virtual void setValueA(double value) = 0;
  virtual void setValueB(double value) = 0;
  virtual OdUInt8 getByteC() const = 0;
  virtual void setByteC(OdUInt8 value) = 0;
  virtual OdUInt8 getColorIndex() const = 0;
  // Also sets colour value A (of the last component) to the index with bit
  // 31 set.
  virtual void setColorIndex(OdUInt8 index) = 0;
  virtual OdUInt16 getRasterFlags() const = 0;
  virtual void setRasterFlags(OdUInt16 flags) = 0;
  virtual OdUInt32 getComponentColorB() const = 0;
  virtual OdUInt32 getComponentColorA() const = 0;
  virtual void setComponentColorB(OdUInt32 value) = 0;
  virtual void setComponentColorA(OdUInt32 value) = 0;
  // Colour value B as an 8-bit index with bit 31 set.
  virtual void setComponentColorBIndex(OdUInt8 index) = 0;
  virtual OdUInt8 getComponentFlagA() const = 0;
  virtual void setComponentFlagA(OdUInt8 flag) = 0;
  virtual OdUInt32 getComponentValueC() const = 0;
  virtual void setComponentValueC(OdUInt32 value) = 0;
  virtual OdUInt8 getComponentFlagB() const = 0;
  virtual void setComponentFlagB(OdUInt8 flag) = 0;

protected:
  ~I_dgRasterReference() = default;
};

// Raster header (type 87); its raster data components are its list.
class CIsffRasterHeader : public CDispHeader, public CIsffRecordsList, public I_dgRasterHeader
{
public:
  explicit CIsffRasterHeader(OdUInt16 headerWord = 0x5701)
    : CDispHeader(headerWord)
  {
  }
  I_dgRecordsList* getRecordsList() override { return this; }
  void* getTypedInterface() override { return static_cast<I_dgRasterHeader*>(this); }

  OdUInt32 getVertexCount() const override { return m_vertices.size(); }
  OdUInt16 getWordA() const override { return m_wordA; }
  OdUInt16 getWordB() const override { return m_wordB; }
  OdUInt8 getByteA() const override { return m_byteA; }
  OdUInt8 getByteB() const override { return m_byteB; }
  OdGePoint3d getOrigin() const override { return m_origin; }
  double getLength() const override { return m_length; }
  OdUInt16 getRasterFlags() const override { return m_flags; }
  void setRasterFlags(OdUInt16 flags) override { m_flags = flags; }
  void setVertexCount(OdUInt32 count) override { m_vertices.resize(count, OdGePoint3d()); }
  void setWordA(OdUInt16 value) override { m_wordA = value; }
  void setWordB(OdUInt16 value) override { m_wordB = value; }
  void setByteA(OdUInt8 value) override { m_byteA = value; }
  void setByteB(OdUInt8 value) override { m_byteB = value; }
  void setOrigin(const OdGePoint3d& origin) override { m_origin = origin; }
  void setLength(double length) override { m_length = length; }

  // Kept for writing back; the interface does not reach them.
  OdInt32 offsetValue() const { return m_offsetValue; }
  void setOffsetValue(OdInt32 value) { m_offsetValue = value; }
  double firstValue() const { return m_firstValue; }
  void setFirstValue(double value) { m_firstValue = value; }
  const OdArray<OdGePoint3d>& vertices() const { return m_vertices; }
  OdArray<OdGePoint3d>& vertices() { return m_vertices; }

private:
  OdUInt16 m_flags = 0;
  OdUInt8 m_byteB = 0;
  OdUInt8 m_byteA = 0;
  OdUInt16 m_wordA = 0;
  OdUInt16 m_wordB = 0;
  OdInt32 m_offsetValue = 0;
  double m_firstValue = 0.0;
  double m_length = 0.0;
  OdGePoint3d m_origin;
  OdArray<OdGePoint3d> m_vertices;
};

// Raster data (type 88): one run of pixel bytes.
class CIsffRasterData : public CDispHeader, public I_dgRasterData
{
public:
  explicit CIsffRasterData(OdUInt16 headerWord = 0x5801)
    : CDispHeader(headerWord)
  {
  }
  void* getTypedInterface() override { return static_cast<I_dgRasterData*>(this); }

  OdUInt16 getDataCount() const override { return m_dataCount; }
  void setDataCount(OdUInt16 count) override { m_dataCount = count; }
  OdUInt16 getWordA() const override { return m_wordA; }
  void setWordA(OdUInt16 value) override { m_wordA = value; }
  OdUInt16 getWordB() const override { return m_wordB; }
  void setWordB(OdUInt16 value) override { m_wordB = value; }
  OdUInt8 getByteA() const override { return m_byteA; }
  void setByteA(OdUInt8 value) override { m_byteA = value; }
  OdUInt8 getByteB() const override { return m_byteB; }
  void setByteB(OdUInt8 value) override { m_byteB = value; }
  OdUInt16 getRasterFlags() const override { return m_flags; }
  void setRasterFlags(OdUInt16 flags) override { m_flags = flags; }
  const OdUInt8* getData() const override { return m_data.isEmpty() ? nullptr : m_data.getPtr(); }
  void setData(const OdUInt8* bytes, OdUInt32 size) override;
  OdUInt32 dataSize() const { return m_data.size(); }

private:
  OdUInt16 m_flags = 0;
  OdUInt8 m_byteB = 0;
  OdUInt8 m_byteA = 0;
  OdUInt16 m_wordA = 0;
  OdUInt16 m_wordB = 0;
  OdUInt16 m_dataCount = 0;
  OdBinaryData m_data;
};

// Raster reference (type 90), header or component by bit 7 of the header
// word. A header keeps its components in a list of its own that the record
// does not hand out.
class CIsffRasterReference : public CDispHeader, public I_dgRasterReference
{
public:
  // A header (bit 7 clear) starts with one default component and an
  // attribute area of 144 zero bytes, as a new attachment is written.
  explicit CIsffRasterReference(OdUInt16 headerWord = 0x5A01);
  void* getTypedInterface() override { return static_cast<I_dgRasterReference*>(this); }
  void writeAttributes(CIsffOutStream& out) override;

  bool isComponent() const { return isComplexFlag(); }
  CIsffRecordsList& components() { return m_components; }
  const CIsffRecordsList& components() const { return m_components; }

  OdUInt8 getComponentKind() const override { return last().m_kind; }
  void setComponentKind(OdUInt8 kind) override;
  OdString getFileName() const override { return m_fileName; }
  void setFileName(const OdString& name) override { m_fileName = name; }
  OdString getShortText() const override { return m_shortText; }
  void setShortText(const OdString& text) override { m_shortText = text; }
  OdString getLongText() const override { return m_longText; }
  void setLongText(const OdString& text) override { m_longText = text; }
  OdGePoint3d getOrigin() const override { return m_origin; }
  void setOrigin(const OdGePoint3d& origin) override { m_origin = origin; }
  OdUInt8 getByteC() const override { return m_byteC; }
  void setByteC(OdUInt8 value) override { m_byteC = value; }
  OdUInt8 getColorIndex() const override { return m_colorIndex; }
  void setColorIndex(OdUInt8 index) override;
  OdUInt32 getComponentColorB() const override { return last().m_colorB; }
  void setComponentColorBIndex(OdUInt8 index) override { last().m_colorB = 0x80000000u | index; }
  double getValueA() const override { return m_valueA; }
  double getValueB() const override { return m_valueB; }
  void setValueA(double value) override { m_valueA = value; }
  void setValueB(double value) override { m_valueB = value; }
  double getSizeX() const override { return m_sizeX; }
  void setSizeX(double size) override { m_sizeX = size; }
  double getSizeY() const override { return m_sizeY; }
  void setSizeY(double size) override { m_sizeY = size; }
  OdUInt16 getRasterFlags() const override { return m_referenceFlags; }
  void setRasterFlags(OdUInt16 flags) override { m_referenceFlags = flags; }
  void setComponentColorB(OdUInt32 value) override { last().m_colorB = value; }
  OdUInt32 getComponentColorA() const override { return last().m_colorA; }
  void setComponentColorA(OdUInt32 value) override { last().m_colorA = value; }
  OdUInt8 getComponentFlagA() const override { return last().m_flagA; }
  void setComponentFlagA(OdUInt8 flag) override { last().m_flagA = flag; }
  OdUInt32 getComponentValueC() const override { return last().m_valueC; }
  void setComponentValueC(OdUInt32 value) override { last().m_valueC = value; }
  OdUInt8 getComponentFlagB() const override { return last().m_flagB; }
  void setComponentFlagB(OdUInt8 flag) override { last().m_flagB = flag; }

  // The record's own fields, whatever its components; the reader and the
  // writer need them.
  OdUInt32 componentLength() const { return m_componentLength; }
  void setComponentLength(OdUInt32 length) { m_componentLength = length; }
  OdUInt8 ownKind() const { return m_kind; }
  void setOwnKind(OdUInt8 kind) { m_kind = kind; }
  OdUInt8 secondByte() const { return m_secondByte; }
  void setSecondByte(OdUInt8 value) { m_secondByte = value; }
  void setOwnColorIndex(OdUInt8 index) { m_colorIndex = index; }
  OdInt32 value32() const { return m_value32; }
  void setValue32(OdInt32 value) { m_value32 = value; }
  OdUInt32 ownColorA() const { return m_colorA; }
  void setOwnColorA(OdUInt32 value) { m_colorA = value; }
  OdUInt32 ownColorB() const { return m_colorB; }
  void setOwnColorB(OdUInt32 value) { m_colorB = value; }
  OdUInt8 ownFlagA() const { return m_flagA; }
  void setOwnFlagA(OdUInt8 flag) { m_flagA = flag; }
  OdUInt32 ownValueC() const { return m_valueC; }
  void setOwnValueC(OdUInt32 value) { m_valueC = value; }
  OdUInt8 ownFlagB() const { return m_flagB; }
  void setOwnFlagB(OdUInt8 flag) { m_flagB = flag; }
  // Written in place of the attribute linkages.
  OdBinaryData& attributeBytes() { return m_attributeBytes; }
  const OdBinaryData& attributeBytes() const { return m_attributeBytes; }

private:
  // The record the component operations act on.
  CIsffRasterReference& last();
  const CIsffRasterReference& last() const;

  OdUInt32 m_componentLength = 0;
  OdUInt8 m_kind = 0;
  OdUInt8 m_secondByte = 1;
  OdString m_fileName;
  OdUInt8 m_byteC = 0;
  OdUInt8 m_colorIndex = 0;
  OdInt32 m_value32 = 0;
  OdGePoint3d m_origin;
  double m_sizeX = 0.0;
  double m_sizeY = 0.0;
  OdString m_shortText;
  OdString m_longText;
  OdUInt16 m_referenceFlags = 0xFF1B;
  OdUInt32 m_colorA = 0x80000000u;
  OdUInt32 m_colorB = 0x80000000u;
  OdUInt8 m_flagA = 0;
  OdUInt32 m_valueC = 0x80000000u;
  OdUInt8 m_flagB = 0;
  OdBinaryData m_attributeBytes;
  CIsffRecordsList m_components;
  double m_valueA = 1.0;
  double m_valueB = 1.0;
};

CIsffInStream& readRasterHeader(CIsffInStream& in, CIsffRasterHeader* record);
CIsffInStream& readRasterData(CIsffInStream& in, CIsffRasterData* record);
CIsffInStream& readRasterReference(CIsffInStream& in, CIsffRasterReference* record);

// The writers: each record in the layout its reader reads.
void writeRasterHeader(CIsffOutStream& out, CRecHeader* record);
void writeRasterData(CIsffOutStream& out, CRecHeader* record);
void writeRasterReference(CIsffOutStream& out, CRecHeader* record);
