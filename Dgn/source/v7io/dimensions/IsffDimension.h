// The dimension record of V7 design files (element type 33): one element
// that holds a whole dimension: a fixed block of settings, the measured
// points with their associations and the slots of their texts, a list of
// option blocks (tolerance, terminators, prefix and suffix cells, units,
// terminator symbology, view rotation) and the text bytes the points refer
// to.
//
// Layout after the display header (byte offsets from the element's start):
//   36 D-float R36; 44 word W44; 46-48 three bytes (47: the dimension kind);
//   49 point count n; 50 option block count m; 52 word W52; 54 a two-byte
//   short label; 56 and 60 text values T1, T2 (unit values); 64 TB1, 65 TB2,
//   66 text bits TX, 67-69 three bytes; 70 flags word FW; 72 nine unit
//   values V0-V8; 108 and 112 offset int32 flags F1, F2; 116 int32 the
//   dimension's association id; 120 four native int32 rotation values
//   (each / 2147483647); 136 n points of 20 bytes; the option blocks; the
//   text bytes to the element's end.
// A unit value is a native int32 divided by the reader's divisor.
//
// Point (20 bytes): association point (12), offset (unit value), text
// start (word, 0xFFFF none), flags word (bits 0-1 association kind, 4 and
// 5 single flags, 6, 7 and 14 a three-bit code, 8-13 the six text slots).
//
// Option block: byte 0 its size in words (the two head bytes included),
// byte 1 its type. A size of 0 ends the list; the next block begins at the
// block's start plus twice its size whatever its body read.
#pragma once

#include <array>
#include <string>

#include "OdArray.h"
#include "OdGeMatrix3d.h"
#include "OdPlatformTypes.h"
#include "OdString.h"
#include "v7io/IsffRecord.h"

class CVertexAttrib;
struct IsffDeltaPoint;

class CIsffInStream;
class CIsffOutStream;

// A point of a dimension: its resolved association point (coordinates and
// association values; the same value as every association point).
typedef IsffAssocPoint IsffDimPoint;

// The six text slots of a point.
struct IsffDimPointTexts
{
  std::array<OdString, 6> texts;
};

// T1, T2, TB1, TB2 and the text flags (bits 0-13, below).
struct IsffDimTextInfo
{
  double t1 = 0.0;
  double t2 = 0.0;
  OdUInt8 tb1 = 0;
  OdUInt8 tb2 = 0;
  OdUInt32 textFlags = 0;
};

// A terminator of option block 2: its kind (1 symbol, 2 cell, ...) and up
// to seven characters (a cell's Radix-50 name, a symbol's four bytes).
struct IsffDimTerminator
{
  OdUInt32 kind = 0;
  std::array<char, 7> chars{{0, 0, 0, 0, 0, 0, 0}};
};

// The working units of option block 9.
struct IsffDimWorkingUnits
{
  OdInt32 subPerMaster = 0;
  OdInt32 uorPerSub = 0;
  OdString masterName;
  OdString subName;
};

// The members of every option block, in the order of the record's
// interface; `present` says which blocks the record holds.
struct IsffDimOptionData
{
  enum Present : OdUInt16
  {
    kTolerance = 0x0001,       // block 1
    kBlock3 = 0x0002,
    kBlock4 = 0x0004,
    kBlock5 = 0x0008,
    kBlock6 = 0x0010,
    kBlock7 = 0x0020,
    kPrefixSuffix = 0x0040,    // block 8
    kTerminatorSymbology = 0x0080, // block 11
    kTerminators = 0x0100,     // block 2
    kWorkingUnits = 0x0200,    // block 9
    kView = 0x0400             // block 12
  };
  std::array<OdUInt8, 4> c{{0, 0, 0, 0}}; // block 8
  OdUInt16 present = 0;
  OdUInt16 k11 = 0;                      // block 11
  OdUInt32 l11 = 0;
  std::array<double, 6> u{{0, 0, 0, 0, 0, 0}}; // block 1
  OdUInt8 x0 = 0, x1 = 0, x2 = 0;
  OdUInt8 a3 = 0, b3 = 0;                // block 3
  OdString n5;                           // block 5
  OdUInt8 a4 = 0, b4 = 0;                // block 4
  OdString n6;                           // block 6
  OdUInt8 a7 = 0, b7 = 0;                // block 7
  std::array<IsffDimTerminator, 4> terminators; // block 2
  // Block 12: G0, G1 / G2, G3 in the upper-left block of an identity, then
  // -G0 to -G3.
  OdGeMatrix3d viewTransform;
  std::array<double, 4> negatedView{{0, 0, 0, 0}};
  IsffDimWorkingUnits units;             // block 9
};

class I_dgDimension
{
public:
  // Point indexes at or above the point count throw OdError(eInvalidIndex).
  virtual void getTextInfo(IsffDimTextInfo& info) const = 0;
  virtual void setTextInfo(const IsffDimTextInfo& info) = 0;
  // Merges the point's flags into bits 0-12 of `flags` (the others keep
  // what the caller passed): 0-1 association kind, 2-7 text slots, 8 word
  // bit 5, 9 word bit 4, 10-12 the code of bits 6, 7 and 14.
  virtual const IsffDimPoint* getPoint(OdUInt32 index, OdUInt32& flags) const = 0;
  virtual void setPoint(OdUInt32 index, const IsffDimPoint& point, OdUInt32 flags) = 0;
  virtual void getPointTexts(OdUInt32 index, IsffDimPointTexts& texts) const = 0;
  virtual void setPointTexts(OdUInt32 index, const IsffDimPointTexts& texts) = 0;
  virtual OdUInt8 getDimByte47() const = 0;
  virtual void setDimByte47(OdUInt8 value) = 0;
  virtual double getPointOffset(OdUInt32 index) const = 0;
  virtual const double* getValueBlock() const = 0;
  virtual void setValueBlock(const double* values) = 0;
  virtual OdUInt16 getDimWord52() const = 0;
  virtual OdUInt32 getPointCount() const = 0;
  virtual void setPointCount(OdUInt32 count) = 0;
  virtual const OdGeMatrix3d* getDimRotation() const = 0;
  virtual double getDimReal36() const = 0;
  virtual OdString getShortLabel() const = 0;
  virtual void setShortLabel(const OdString& label) = 0;
  virtual OdUInt8 getDimByte48() const = 0;
  virtual void setDimByte48(OdUInt8 value) = 0;
  virtual void setPointOffset(OdUInt32 index, double offset) = 0;
  virtual void setDimWord52(OdUInt16 value) = 0;
  virtual void setDimRotation(const double* values) = 0;
  virtual void setDimReal36(double value) = 0;
  virtual OdUInt64 getDimensionFlags() const = 0;
  virtual void setDimensionFlags(OdUInt64 flags) = 0;
  virtual OdUInt8 getDimByte69() const = 0;
  virtual void setDimByte69(OdUInt8 value) = 0;
  virtual OdUInt8 getDimByte68() const = 0;
  virtual void setDimByte68(OdUInt8 value) = 0;
  virtual void getOptionData(IsffDimOptionData& data) const = 0;
  virtual void setOptionData(const IsffDimOptionData& data) = 0;
  virtual bool is3dRecord() const = 0;

protected:
  ~I_dgDimension() = default;
};

class CIsffDimension : public CDispHeader, public I_dgDimension
{
public:
  // A new dimension as the record list makes it for writing.
  CIsffDimension();

  void* getTypedInterface() override { return static_cast<I_dgDimension*>(this); }
  // The association id is the record's own field (byte 116), not a linkage.
  bool getAssocId(OdUInt32& id) const override;
  void setAssocId(OdUInt32 id) override;

  void getTextInfo(IsffDimTextInfo& info) const override;
  void setTextInfo(const IsffDimTextInfo& info) override;
  const IsffDimPoint* getPoint(OdUInt32 index, OdUInt32& flags) const override;
  void setPoint(OdUInt32 index, const IsffDimPoint& point, OdUInt32 flags) override;
  void getPointTexts(OdUInt32 index, IsffDimPointTexts& texts) const override;
  void setPointTexts(OdUInt32 index, const IsffDimPointTexts& texts) override;
  OdUInt8 getDimByte47() const override { return m_byte47; }
  void setDimByte47(OdUInt8 value) override { m_byte47 = value; }
  double getPointOffset(OdUInt32 index) const override;
  const double* getValueBlock() const override { return m_values.data(); }
  void setValueBlock(const double* values) override;
  OdUInt16 getDimWord52() const override { return m_word52; }
  OdUInt32 getPointCount() const override { return static_cast<OdUInt32>(m_points.size()); }
  void setPointCount(OdUInt32 count) override;
  const OdGeMatrix3d* getDimRotation() const override { return &m_rotation; }
  double getDimReal36() const override { return m_real36; }
  OdString getShortLabel() const override { return m_shortLabel; }
  void setShortLabel(const OdString& label) override;
  OdUInt8 getDimByte48() const override { return m_byte48; }
  void setDimByte48(OdUInt8 value) override { m_byte48 = value; }
  void setPointOffset(OdUInt32 index, double offset) override;
  void setDimWord52(OdUInt16 value) override { m_word52 = value; }
  void setDimRotation(const double* values) override;
  void setDimReal36(double value) override { m_real36 = value; }
  OdUInt64 getDimensionFlags() const override;
  void setDimensionFlags(OdUInt64 flags) override;
  OdUInt8 getDimByte69() const override { return m_byte69; }
  void setDimByte69(OdUInt8 value) override { m_byte69 = value; }
  OdUInt8 getDimByte68() const override { return m_byte68; }
  void setDimByte68(OdUInt8 value) override { m_byte68 = value; }
  void getOptionData(IsffDimOptionData& data) const override;
  void setOptionData(const IsffDimOptionData& data) override;
  bool is3dRecord() const override { return m_3d; }

  // Fields without an accessor of the interface, for the writer.
  OdUInt16 word44() const { return m_word44; }
  OdUInt8 byte46() const { return m_byte46; }
  OdUInt8 byte67() const { return m_byte67; }
  OdUInt16 flagsWord() const { return m_fw; }
  OdUInt32 flags1() const { return m_f1; }
  OdUInt32 flags2() const { return m_f2; }
  OdUInt8 textBits() const { return m_tx; }
  OdUInt16 pointFlagsWord(OdUInt32 index) const;
  OdUInt16 pointTextStart(OdUInt32 index) const;
  const OdBinaryData& textBytes() const { return m_textBytes; }

  // Reads the element after its header words (the dispatcher's parse).
  friend CIsffInStream& readDimension(CIsffInStream& in, CIsffDimension* record);
  // Writes it back in the same layout (the record writer's row).
  friend void writeDimension(CIsffOutStream& out, CRecHeader* record);

  // The option blocks copied as they are whichever way (tolerance, blocks 3,
  // 4 and 7, prefix and suffix, terminator symbology): `copy` gets each
  // member of a present block with its field of the data.
  template <class Self, class Data, class Copy> static void eachPlainBlock(Self& self, Data& d, Copy copy)
  {
    const OdUInt16 p = d.present;
    if (p & IsffDimOptionData::kTolerance)
    {
      copy(self.m_u, d.u);
      copy(self.m_x0, d.x0);
      copy(self.m_x1, d.x1);
      copy(self.m_x2, d.x2);
    }
    if (p & IsffDimOptionData::kBlock3)
    {
      copy(self.m_a3, d.a3);
      copy(self.m_b3, d.b3);
    }
    if (p & IsffDimOptionData::kBlock4)
    {
      copy(self.m_a4, d.a4);
      copy(self.m_b4, d.b4);
    }
    if (p & IsffDimOptionData::kBlock7)
    {
      copy(self.m_a7, d.a7);
      copy(self.m_b7, d.b7);
    }
    if (p & IsffDimOptionData::kPrefixSuffix)
      copy(self.m_c, d.c);
    if (p & IsffDimOptionData::kTerminatorSymbology)
    {
      copy(self.m_k11, d.k11);
      copy(self.m_l11, d.l11);
    }
  }

private:
  struct PointData
  {
    IsffDimPoint point;
    double offset = 0.0;
    OdUInt16 textStart = 0xFFFF;
    OdUInt16 flagsWord = 0x0080;
    IsffDimPointTexts texts;
  };
  const PointData& pointAt(OdUInt32 index) const;
  PointData& pointAt(OdUInt32 index);

  double m_real36 = 1.0;
  OdUInt16 m_word44 = 0;
  OdUInt8 m_byte46 = 4;
  OdUInt8 m_byte47 = 0;
  OdUInt8 m_byte48 = 1;
  OdUInt16 m_word52 = 0;
  OdString m_shortLabel;
  double m_t1 = 0.0;
  double m_t2 = 0.0;
  OdUInt8 m_tb1 = 0;
  OdUInt8 m_tb2 = 0;
  OdUInt8 m_tx = 0;
  OdUInt8 m_byte67 = 0;
  OdUInt8 m_byte68 = 0x82;
  OdUInt8 m_byte69 = 0x82;
  OdUInt16 m_fw = 225;
  std::array<double, 9> m_values{{0.0, 0.0, 0.5, 0.5, 0.0, 0.0, 0.0, 0.0, 0.0}};
  OdUInt32 m_f1 = 0xA0200000u;
  OdUInt32 m_f2 = 0x02490000u;
  OdInt32 m_assocId = 0;
  OdGeMatrix3d m_rotation;
  bool m_3d = false;
  OdArray<PointData> m_points;
  OdBinaryData m_textBytes;

  // Option blocks: what is present and every block's members (the Radix-50
  // names both as stored and as text).
  OdUInt16 m_present = 0;
  std::array<double, 6> m_u{{0, 0, 0, 0, 0, 0}};
  OdUInt8 m_x0 = 0, m_x1 = 0, m_x2 = 0;
  std::array<IsffDimTerminator, 4> m_terminators;
  OdUInt8 m_a3 = 0, m_b3 = 0, m_a4 = 0, m_b4 = 0, m_a7 = 0, m_b7 = 0;
  OdUInt32 m_n5 = 0, m_n6 = 0;
  OdString m_n5Text, m_n6Text;
  std::array<OdUInt8, 4> m_c{{0, 0, 0, 0}};
  IsffDimWorkingUnits m_units;
  OdUInt16 m_k11 = 0;
  OdUInt32 m_l11 = 0;
  std::array<double, 4> m_view{{0, 0, 0, 0}};
};

CIsffInStream& readDimension(CIsffInStream& in, CIsffDimension* record);

// The deltas of a dimension's `n` points from its vertex linkage, one for
// each point formed. A 2D file's dimension may keep triplets that were
// taken as pairs: two thirds of the pairs formed then match the points, and
// the x and y values in order are grouped again by three (a missing value
// is 0). Reader and writer take the same deltas, so a point read and
// written keeps its integers.
OdArray<IsffDeltaPoint> isffDimensionDeltas(CVertexAttrib& vertices, OdUInt32 n, bool threeD);
