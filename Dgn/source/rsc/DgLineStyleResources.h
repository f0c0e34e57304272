// Line-style resources as RSC resource files store them: stroke patterns
// (line codes), symbol placements along a line code (line points), point
// symbols with their element bytes, and compounds of other definitions.
// Each resource reads itself from a checked reader given its data size;
// references to other definitions are a type index and an id.
#pragma once

#include <memory>
#include <vector>

#include "database/DgElementId.h"
#include "OdBinaryData.h"
#include "OdByteReader.h"
#include "OdGeExtents3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"

struct OdDgLineStyleSimpleDash;

enum OdDgLineStyleTypeIndex
{
  kLsTypeNone = 0,
  kLsTypePointSymbolV8 = 1,
  kLsTypePointSymbolV7 = 2,
  kLsTypeCompound = 3,
  kLsTypeLinePoint = 4,
  kLsTypeLineCode = 5
};

// 0x6C385053 "l8PS" ... ; small codes 3 and 4 are line code and line point;
// anything else -1.
int odDgLsTypeCodeToTypeIndex(OdUInt32 code);
OdUInt32 odDgLsTypeIndexToTypeCode(int typeIndex);

class OdDgLineStyleResource : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgLineStyleResource);

public:
  enum Kind
  {
    kPointSymbol = 1,
    kCompound = 2,
    kLineCode = 3,
    kLinePoint = 4
  };

  // Reads the data that starts at the reader's position and is `size`
  // bytes long; the reader ends at start + size. Throws OdError(eEndOfFile)
  // when the fields run past the end of the bytes.
  virtual void readData(OdByteReader& in, OdUInt32 size) = 0;
  virtual OdUInt16 getKind() const = 0;
  virtual OdUInt16 getDataSize() const = 0;
  virtual void applyScale(double factor) = 0;
  // Appends the data in stored order, getDataSize() bytes, so a resource
  // read and written again gives back the bytes it was read from.
  virtual void writeData(OdBinaryData& out) const = 0;

  // A new empty resource of kind 1 to 4, or for a type code; null otherwise.
  static OdSmartPtr<OdDgLineStyleResource> createByKind(int kind);
  static OdSmartPtr<OdDgLineStyleResource> createByTypeCode(OdUInt32 code);

  OdString getDescription() const;
  void setDescription(const OdString& text);
  // How many bytes the last readData took from its start, fields beyond
  // the declared size included.
  OdUInt64 readExtent() const { return m_readExtent; }

protected:
  OdUInt64 m_readExtent = 0;
  void readHead(OdByteReader& in);
  void writeHead(OdBinaryData& out) const;
  OdUInt8 m_description[128] = {};
  OdUInt64 m_headValue = 0;
  OdUInt32 m_headWord = 0;
};
typedef OdSmartPtr<OdDgLineStyleResource> OdDgLineStyleResourcePtr;

struct OdDgCompoundComponentInfo
{
  OdUInt32 typeCode = 0;
  OdInt32 id = 0;
  OdUInt32 carried[4] = {};
  double offset = 0.0;
  // Kept as raw bits: they are not always doubles, and reading them as
  // doubles would zero the ones that look like denormals.
  OdUInt64 carriedWords[3] = {};
  OdUInt64 handle = 0;

  int getType() const { return odDgLsTypeCodeToTypeIndex(typeCode); }
  void setType(int typeIndex) { typeCode = odDgLsTypeIndexToTypeCode(typeIndex); }
  OdInt32 getId() const { return id; }
  void setId(OdInt32 value) { id = value; }
  double getOffset() const { return offset; }
  void setOffset(double value) { offset = value; }
  // The element handle of the referenced definition (not stored with the
  // data: the definition record stores it).
  OdUInt64 getHandle() const { return handle; }
  void setHandle(OdUInt64 value) { handle = value; }
  // The 56 bytes of the component in stored order.
  void readData(OdByteReader& in);
  void writeData(OdBinaryData& out) const;
};

class OdDgCompoundLineStyleResource : public OdDgLineStyleResource
{
  RX_DECLARE_MEMBERS(OdDgCompoundLineStyleResource);

public:
  void readData(OdByteReader& in, OdUInt32 size) override;
  OdUInt16 getKind() const override { return kCompound; }
  OdUInt16 getDataSize() const override { return OdUInt16(176 + 56 * m_components.size()); }
  void applyScale(double factor) override;

  OdUInt32 getComponentsCount() const { return OdUInt32(m_components.size()); }
  bool getComponent(OdUInt32 i, OdDgCompoundComponentInfo& component) const;
  bool setComponent(OdUInt32 i, const OdDgCompoundComponentInfo& component);
  void addComponent(const OdDgCompoundComponentInfo& component) { m_components.push_back(component); }
  bool deleteComponent(OdUInt32 i);
  void writeData(OdBinaryData& out) const override;

private:
  OdUInt32 m_words[8] = {};
  std::vector<OdDgCompoundComponentInfo> m_components;
};

struct OdDgLineCodeStrokeInfo
{
  double length = 0.0;
  double startWidth = 0.0;
  double endWidth = 0.0;
  OdUInt32 carried[5] = {};
  OdUInt8 strokeFlags = 0;
  OdUInt8 widthFlags = 0;
  OdUInt8 capCode = 0;
  OdUInt8 carriedByte = 0;

  bool isDash() const { return (strokeFlags & 1) != 0; }
  void setDash(bool on) { setBit(strokeFlags, 0, on); }
  bool getStrokeBit(int bit) const { return bit >= 1 && bit <= 4 && (strokeFlags >> bit & 1) != 0; }
  void setStrokeBit(int bit, bool on) { if (bit >= 1 && bit <= 4) setBit(strokeFlags, bit, on); }
  bool getStrokeBit1() const { return getStrokeBit(1); }
  bool getStrokeBit2() const { return getStrokeBit(2); }
  bool getStrokeBit3() const { return getStrokeBit(3); }
  bool getStrokeBit4() const { return getStrokeBit(4); }
  void setStrokeBit1(bool on) { setStrokeBit(1, on); }
  void setStrokeBit2(bool on) { setStrokeBit(2, on); }
  void setStrokeBit3(bool on) { setStrokeBit(3, on); }
  void setStrokeBit4(bool on) { setStrokeBit(4, on); }
  int getWidthMode() const { return widthFlags & 3; }
  void setWidthMode(int mode) { if (mode >= 0 && mode <= 3) widthFlags = OdUInt8((widthFlags & ~3) | mode); }
  bool getWidensToEnd() const { return (widthFlags & 4) != 0; }
  void setWidensToEnd(bool on) { setBit(widthFlags, 2, on); }
  bool getNarrowsToEnd() const { return (widthFlags & 8) != 0; }
  void setNarrowsToEnd(bool on) { setBit(widthFlags, 3, on); }
  double getLength() const { return length; }
  double getStartWidth() const { return startWidth; }
  double getEndWidth() const { return endWidth; }
  // Lengths and widths are sizes: a negative value or a NaN changes nothing.
  void setLength(double v) { if (v >= 0.0) length = v; }
  void setStartWidth(double v) { if (v >= 0.0) startWidth = v; }
  void setEndWidth(double v) { if (v >= 0.0) endWidth = v; }
  OdUInt8 getCapCode() const { return capCode; }
  void setCapCode(OdUInt8 code) { capCode = code; }
  void scaleBy(double factor) { length *= factor; startWidth *= factor; endWidth *= factor; }
  // The 48 bytes of the stroke in stored order.
  void readData(OdByteReader& in);
  void writeData(OdBinaryData& out) const;

private:
  static void setBit(OdUInt8& flags, int bit, bool on)
  {
    flags = OdUInt8(on ? flags | (1u << bit) : flags & ~(1u << bit));
  }
};

class OdDgLineCodeResource : public OdDgLineStyleResource
{
  RX_DECLARE_MEMBERS(OdDgLineCodeResource);

public:
  void readData(OdByteReader& in, OdUInt32 size) override;
  OdUInt16 getKind() const override { return kLineCode; }
  OdUInt16 getDataSize() const override { return OdUInt16(208 + 48 * m_strokes.size()); }
  void applyScale(double factor) override;

  void writeData(OdBinaryData& out) const override;

  double getPhase() const { return m_phase; }
  void setPhase(double phase) { if (phase >= 0.0) m_phase = phase; }
  OdUInt32 getOptions() const { return m_options; }
  // Bits 0, 3, 4 and 5 of the options word; other bits are kept as read.
  bool getOptionBit(int bit) const;
  void setOptionBit(int bit, bool on);
  bool getOptionBit0() const { return getOptionBit(0); }
  bool getOptionBit3() const { return getOptionBit(3); }
  bool getOptionBit4() const { return getOptionBit(4); }
  bool getOptionBit5() const { return getOptionBit(5); }
  void setOptionBit0(bool on) { setOptionBit(0, on); }
  void setOptionBit3(bool on) { setOptionBit(3, on); }
  void setOptionBit4(bool on) { setOptionBit(4, on); }
  void setOptionBit5(bool on) { setOptionBit(5, on); }
  OdUInt32 getOptionValue() const { return m_optionValue; }
  void setOptionValue(OdUInt32 value) { m_optionValue = value; }
  OdUInt32 getStrokeCount() const { return OdUInt32(m_strokes.size()); }
  OdUInt32 getStrokesCount() const { return getStrokeCount(); }
  bool getStroke(OdUInt32 i, OdDgLineCodeStrokeInfo& stroke) const;
  void addStroke(const OdDgLineCodeStrokeInfo& stroke) { m_strokes.push_back(stroke); }
  bool setStroke(OdUInt32 i, const OdDgLineCodeStrokeInfo& stroke);
  bool deleteStroke(OdUInt32 i);

private:
  OdUInt32 m_word = 0;
  double m_phase = 0.0;
  OdUInt64 m_carried[5] = {};     // raw bits: kept, not interpreted
  OdUInt32 m_options = 0;
  OdUInt32 m_optionValue = 0;
  OdUInt32 m_carriedWord = 0;
  std::vector<OdDgLineCodeStrokeInfo> m_strokes;
};

struct OdDgLinePointSymbolInfo
{
  OdUInt32 typeCode = 0;
  OdInt32 id = 0;
  OdUInt16 strokeNumber = 0;
  OdUInt16 flags = 0;
  OdUInt32 carried = 0;
  double offsetX = 0.0;
  double offsetY = 0.0;
  OdUInt64 carriedA[3] = {};      // raw bits: kept, not interpreted
  double rotation = 0.0;
  OdUInt64 carriedB[3] = {};
  OdUInt64 handle = 0;

  int getType() const { return odDgLsTypeCodeToTypeIndex(typeCode); }
  void setType(int typeIndex) { typeCode = odDgLsTypeIndexToTypeCode(typeIndex); }
  OdInt32 getId() const { return id; }
  void setId(OdInt32 value) { id = value; }
  OdUInt64 getHandle() const { return handle; }
  void setHandle(OdUInt64 value) { handle = value; }
  OdUInt16 getStrokeNumber() const { return strokeNumber; }
  void setStrokeNumber(OdUInt16 value) { strokeNumber = value; }
  int getStrokePlacement() const { return flags & 3; }
  void setStrokePlacement(int value) { if (value >= 0 && value <= 3) flags = OdUInt16((flags & ~3u) | unsigned(value)); }
  // Flag bits 2-6, 8-11, 14 and 15 have accessors; the others are kept.
  bool getFlagBit(int bit) const { return isFlagBit(bit) && (flags >> bit & 1u) != 0; }
  void setFlagBit(int bit, bool on)
  {
    if (isFlagBit(bit))
      flags = OdUInt16(on ? flags | (1u << bit) : flags & ~(1u << bit));
  }
  bool getFlagBit2() const { return getFlagBit(2); }
  bool getFlagBit3() const { return getFlagBit(3); }
  bool getFlagBit4() const { return getFlagBit(4); }
  bool getFlagBit5() const { return getFlagBit(5); }
  bool getFlagBit6() const { return getFlagBit(6); }
  bool getFlagBit8() const { return getFlagBit(8); }
  bool getFlagBit9() const { return getFlagBit(9); }
  bool getFlagBit10() const { return getFlagBit(10); }
  bool getFlagBit11() const { return getFlagBit(11); }
  bool getFlagBit14() const { return getFlagBit(14); }
  bool getFlagBit15() const { return getFlagBit(15); }
  void setFlagBit2(bool on) { setFlagBit(2, on); }
  void setFlagBit3(bool on) { setFlagBit(3, on); }
  void setFlagBit4(bool on) { setFlagBit(4, on); }
  void setFlagBit5(bool on) { setFlagBit(5, on); }
  void setFlagBit6(bool on) { setFlagBit(6, on); }
  void setFlagBit8(bool on) { setFlagBit(8, on); }
  void setFlagBit9(bool on) { setFlagBit(9, on); }
  void setFlagBit10(bool on) { setFlagBit(10, on); }
  void setFlagBit11(bool on) { setFlagBit(11, on); }
  void setFlagBit14(bool on) { setFlagBit(14, on); }
  void setFlagBit15(bool on) { setFlagBit(15, on); }
  double getOffsetX() const { return offsetX; }
  double getOffsetY() const { return offsetY; }
  OdGePoint2d getOffset() const { return OdGePoint2d(offsetX, offsetY); }
  void setOffset(const OdGePoint2d& offset) { setOffset(offset.x, offset.y); }
  void setOffset(double x, double y) { offsetX = x; offsetY = y; }
  // Stored in degrees, handed out in radians.
  double getRotation() const { return 3.141592653589793 * rotation / 180.0; }
  void setRotation(double radians) { rotation = radians * 180.0 / 3.141592653589793; }
  void scaleBy(double factor) { offsetX *= factor; offsetY *= factor; }
  // The 88 bytes of the placement in stored order.
  void readData(OdByteReader& in);
  void writeData(OdBinaryData& out) const;

private:
  static bool isFlagBit(int bit)
  {
    return (bit >= 2 && bit <= 6) || (bit >= 8 && bit <= 11) || bit == 14 || bit == 15;
  }
};

class OdDgLinePointResource : public OdDgLineStyleResource
{
  RX_DECLARE_MEMBERS(OdDgLinePointResource);

public:
  void readData(OdByteReader& in, OdUInt32 size) override;
  OdUInt16 getKind() const override { return kLinePoint; }
  OdUInt16 getDataSize() const override { return OdUInt16(168 + 88 * m_symbols.size()); }
  void applyScale(double factor) override;

  int getLineCodeType() const { return odDgLsTypeCodeToTypeIndex(m_lineCodeType); }
  void setLineCodeType(int typeIndex) { m_lineCodeType = odDgLsTypeIndexToTypeCode(typeIndex); }
  OdInt32 getLineCodeId() const { return m_lineCodeId; }
  void setLineCodeId(OdInt32 id) { m_lineCodeId = id; }
  OdUInt32 getSymbolsCount() const { return OdUInt32(m_symbols.size()); }
  bool getSymbol(OdUInt32 i, OdDgLinePointSymbolInfo& symbol) const;
  bool setSymbol(OdUInt32 i, const OdDgLinePointSymbolInfo& symbol);
  void addSymbol(const OdDgLinePointSymbolInfo& symbol) { m_symbols.push_back(symbol); }
  bool deleteSymbol(OdUInt32 i);
  OdUInt64 getLineCodeHandle() const { return m_lineCodeHandle; }
  void setLineCodeHandle(OdUInt64 handle) { m_lineCodeHandle = handle; }
  void writeData(OdBinaryData& out) const override;

private:
  OdUInt32 m_word = 0;
  OdUInt64 m_carried = 0;         // raw bits: kept, not interpreted
  OdUInt32 m_lineCodeType = 0;
  OdInt32 m_lineCodeId = 0;
  OdUInt32 m_carriedWord = 0;
  OdUInt64 m_lineCodeHandle = 0;
  std::vector<OdDgLinePointSymbolInfo> m_symbols;
};

class OdDgPointSymbolResource : public OdDgLineStyleResource
{
  RX_DECLARE_MEMBERS(OdDgPointSymbolResource);

public:
  void readData(OdByteReader& in, OdUInt32 size) override;
  OdUInt16 getKind() const override { return kPointSymbol; }
  OdUInt16 getDataSize() const override { return 336; }
  // The scale and the origin follow the factor; the range does not.
  void applyScale(double factor) override;
  void writeData(OdBinaryData& out) const override;

  // An inverted box (maximum below minimum in any axis) is ignored.
  void setRange(const OdGePoint3d& minimum, const OdGePoint3d& maximum);
  void setOrigin(const OdGePoint3d& origin) { m_origin = origin; }
  // Scales are above 0 when set; a stored one may be negative.
  void setScale(double scale) { if (scale > 0.0) m_scale = scale; }
  bool getFlagBit0() const { return (m_flags & 1u) != 0; }
  void setFlagBit0(bool on) { m_flags = on ? m_flags | 1u : m_flags & ~1u; }
  OdUInt64 getSymbolHandle() const { return m_cellHandle; }
  void setSymbolHandle(OdUInt64 handle) { m_cellHandle = handle; }
  // The box the two stored corners span: per axis their minimum and
  // maximum.
  OdGeExtents3d getRange() const;
  OdGePoint3d getRangeLow() const { return m_range1; }
  OdGePoint3d getRangeHigh() const { return m_range2; }
  OdGePoint3d getOrigin() const { return m_origin; }
  double getScale() const { return m_scale; }
  OdUInt32 getFlags() const { return m_flags; }
  // The symbol's element bytes as stored (V8 form for l8PS, V7 for lsPS).
  const OdBinaryData& getSymbolBytes() const { return m_bytes; }
  void getSymbolData(OdBinaryData& bytes) const { bytes = m_bytes; }
  void setSymbolData(const OdBinaryData& bytes) { m_bytes = bytes; }
  // The cell that carries the symbol's geometry in `db`: the cell its
  // handle names, else the one built before for that symbol id and form,
  // else one built now from the element bytes (linestyles/
  // DgLineStyleSymbolCells.cpp). V7 bytes need the V7 element reader,
  // which is not here: they give the null id, as do no bytes. Symbols of
  // the RSC map (`fromRsc`) are kept apart from the file's of the same id.
  OdDgElementId getSymbolCellId(OdDgDatabase* db, OdUInt32 symbolId, bool v7, bool fromRsc = false) const;

  // The symbol's shape record (linestyles/DgLineStyleShapeFont.h): null
  // until the symbol joins a shape font, then kept for good. A record is
  // never replaced, so a second one given is refused (false). Copies of
  // the resource share the record.
  const std::shared_ptr<OdDgLineStyleSimpleDash>& getShapeRecord() const { return m_shape; }
  bool setShapeRecord(const std::shared_ptr<OdDgLineStyleSimpleDash>& record);

private:
  std::shared_ptr<OdDgLineStyleSimpleDash> m_shape;
  OdUInt32 m_word = 0;
  OdGePoint3d m_range1, m_range2, m_origin;
  double m_scale = 1.0;
  OdUInt64 m_carried[12] = {};    // raw bits: kept, not interpreted
  OdUInt32 m_flags = 0;
  OdUInt64 m_cellHandle = 0;
  OdBinaryData m_bytes;
};

// A resource of a kind nobody reads: its bytes, kept as they are.
class OdDgLineStyleUnknownResource : public OdDgLineStyleResource
{
  RX_DECLARE_MEMBERS(OdDgLineStyleUnknownResource);

public:
  void readData(OdByteReader& in, OdUInt32 size) override;
  OdUInt16 getKind() const override { return m_kind; }
  OdUInt16 getDataSize() const override { return OdUInt16(m_bytes.size()); }
  void applyScale(double) override {}
  void setKind(OdUInt16 kind) { m_kind = kind; }
  void writeData(OdBinaryData& out) const override;
  static OdSmartPtr<OdDgLineStyleUnknownResource> createWithKind(OdUInt16 kind);

private:
  OdUInt16 m_kind = 0xFFFF;
  OdBinaryData m_bytes;
};
