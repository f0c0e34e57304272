// Attribute linkages of V7 elements: the tagged blocks of words after a
// displayable element's own data. The reader splits the area into linkage
// objects (fill, vertex deltas, custom line style, pattern, association,
// database links, and raw bytes for every other kind); the record owns
// them in file order. The writer turns a list back into the words of an
// area.
#pragma once

#include <vector>

#include "OdArray.h"
#include "OdBinaryData.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"
#include "OdPlatformTypes.h"
#include "OdString.h"
#include "v7io/IsffRecord.h"
#include "v7io/writer/IsffOutStream.h"

class CIsffInStream;

// The user linkage ids the reader and the conversion know by meaning.
enum IsffLinkageId : OdUInt16
{
  kIsffFillLinkage = 0x0041,
  kIsffVertexLinkage = 0x51A9,
  kIsffBrepDataLinkage = 0x522E,
  kIsffCustomStyleLinkage = 0x79F9,
  kIsffPatternLinkage = 0x7D28,
  kIsffAssociationLinkage = 0x7D2F,
  kIsffTextOptionsLinkage = 0x80D4,
  kIsffB01ELinkage = 0xB01E
};


class CFillAttrib : public CBaseAttrib
{
public:
  CFillAttrib() : CBaseAttrib(0x10, 7, kIsffFillLinkage, 1) {}
  OdUInt32 getLength() const override { return 5; }
  OdUInt8 getFillColor() const { return m_color; }
  void setFillColor(OdUInt8 color) { m_color = color; }

private:
  OdUInt8 m_color = 0;
};

class CAssocAttrib : public CBaseAttrib
{
public:
  CAssocAttrib() : CBaseAttrib(0x10, 3, kIsffAssociationLinkage, 1) {}
  OdUInt32 getLength() const override { return 4; }
  OdUInt32 getAssocId() const { return m_assocId; }
  void setAssocId(OdUInt32 id) { m_assocId = id; }

private:
  OdUInt32 m_assocId = 0;
};

// A database (DMRS) linkage: always four words. Its second word sits in
// the base's id field; the two further words are kept here.
class CDMRSAttrib : public CBaseAttrib
{
public:
  CDMRSAttrib() = default;
  CDMRSAttrib(OdUInt8 flags, OdUInt8 length, OdUInt16 secondWord) : CBaseAttrib(flags, length, secondWord, 0) {}
  bool isDatabaseLinkage() const override { return true; }
  OdUInt32 getLength() const override { return 4; }
  // The three data words: the entity number, the low word of the link and
  // a word with the link's bits 16-23 low and the linkage type high.
  OdUInt16 getWord1() const { return getId(); }
  OdUInt16 getWord2() const { return m_word2; }
  OdUInt16 getWord3() const { return m_word3; }
  void setWord2(OdUInt16 w) { m_word2 = w; }
  void setWord3(OdUInt16 w) { m_word3 = w; }

private:
  OdUInt16 m_word2 = 0;
  OdUInt16 m_word3 = 0;
};

// Every other user linkage: the 2L - 2 bytes after its id word.
class CUnknownAttrib : public CBaseAttrib
{
public:
  CUnknownAttrib() = default;
  CUnknownAttrib(OdUInt8 flags, OdUInt8 length, OdUInt16 id) : CBaseAttrib(flags, length, id, 1) {}
  bool isUnknown() const override { return true; }
  const OdBinaryData& getBytes() const { return m_bytes; }
  OdBinaryData& bytes() { return m_bytes; }

private:
  OdBinaryData m_bytes;
};

struct IsffDeltaPoint
{
  OdInt16 x = 0;
  OdInt16 y = 0;
  OdInt16 z = 0;
};

// Vertex deltas: small signed corrections of an element's vertices, in
// pairs (2D) or triplets (3D), which the element's parse applies.
class CVertexAttrib : public CBaseAttrib
{
public:
  CVertexAttrib() = default;
  CVertexAttrib(OdUInt8 flags, OdUInt8 length) : CBaseAttrib(flags, length, kIsffVertexLinkage, 1) {}

  // Forms the delta points for an element of n vertices: the grouping the
  // count fits decides, else the file's dimension. The caller uses them
  // only when `getNumPoints` equals n.
  void makePoints(int n);

  OdArray<OdInt16>& values() { return m_values; }
  const OdArray<OdInt16>& values() const { return m_values; }
  const OdArray<IsffDeltaPoint>& points() const { return m_points; }
  OdUInt8 getTripletFlag() const { return m_triplets; }
  void setTripletFlag(OdUInt8 on) { m_triplets = on; }
  OdUInt16 getNumPoints() const { return m_numPoints; }
  OdUInt16 getKeptWord() const { return m_kept; }
  void setKeptWord(OdUInt16 w) { m_kept = w; }

private:
  OdArray<OdInt16> m_values;
  OdArray<IsffDeltaPoint> m_points;
  OdUInt8 m_triplets = 0;
  OdUInt16 m_numPoints = 0;
  OdUInt16 m_kept = 0;
};

// One step of a vertex delta is 1/32767 of a unit.
constexpr double kIsffVertexDeltaUnit = 32767.0;

// The move a delta stands for, in units. A relative point's delta counts
// from `base`, the first point's, which is taken off.
struct IsffVertexShift
{
  double x, y, z;
};
IsffVertexShift isffVertexShift(const IsffDeltaPoint& d, const IsffDeltaPoint* base = nullptr);

// The reader adds a point's delta to the integers it read; the writer takes
// it back off, since the linkage keeps it and the integers must not.
template <class Point> void addVertexDelta(Point& p, const IsffDeltaPoint& d, const IsffDeltaPoint* base = nullptr)
{
  const IsffVertexShift s = isffVertexShift(d, base);
  p.x += s.x;
  p.y += s.y;
  p.z += s.z;
}
template <class Point> void takeVertexDelta(Point& p, const IsffDeltaPoint& d, const IsffDeltaPoint* base = nullptr)
{
  const IsffVertexShift s = isffVertexShift(d, base);
  p.x -= s.x;
  p.y -= s.y;
  p.z -= s.z;
}

// The list's first vertex linkage with its delta points formed for `count`
// vertices; null when there is none or it forms another number of points
// (its deltas then belong to no vertex in particular).
CVertexAttrib* fittingVertexDeltas(const CBaseAttribArray& list, int count);

// The same pair over the `count` points at `points`, one delta each, when
// the list's vertex linkage fits them; otherwise nothing changes (false).
template <class Point> bool addVertexDeltas(const CBaseAttribArray& list, Point* points, int count)
{
  const CVertexAttrib* deltas = points ? fittingVertexDeltas(list, count) : nullptr;
  if (!deltas)
    return false;
  for (int i = 0; i < count; ++i)
    addVertexDelta(points[i], deltas->points()[static_cast<unsigned>(i)]);
  return true;
}
template <class Point> bool takeVertexDeltas(const CBaseAttribArray& list, Point* points, int count)
{
  const CVertexAttrib* deltas = points ? fittingVertexDeltas(list, count) : nullptr;
  if (!deltas)
    return false;
  for (int i = 0; i < count; ++i)
    takeVertexDelta(points[i], deltas->points()[static_cast<unsigned>(i)]);
  return true;
}

class I_dgCustStyleAttrib
{
public:
  virtual OdUInt32 getStyleNumber() const = 0;
  virtual void setStyleNumber(OdUInt32 number) = 0;
  virtual OdUInt32 getStyleFlags() const = 0;
  virtual void setStyleFlags(OdUInt32 flags) = 0;
  virtual const double& getStartWidth() const = 0;
  virtual void setStartWidth(double v) = 0;
  virtual const double& getEndWidth() const = 0;
  virtual void setEndWidth(double v) = 0;
  virtual const double& getScale() const = 0;
  virtual void setScale(double v) = 0;
  virtual const double& getShiftDistance() const = 0;
  virtual void setShiftDistance(double v) = 0;

protected:
  ~I_dgCustStyleAttrib() = default;
};

// A custom line style: the style number and the modifiers its flags
// announce. Style flag bits: 0 scale, 3 start width, 4 end width, 5 or 6
// shift, 7, 16-20 the integer forms, 30, 31.
class CCustStyleAttrib : public CBaseAttrib, public I_dgCustStyleAttrib
{
public:
  CCustStyleAttrib() : CBaseAttrib(0x10, 3, kIsffCustomStyleLinkage, 1) {}
  CCustStyleAttrib(OdUInt8 flags, OdUInt8 length) : CBaseAttrib(flags, length, kIsffCustomStyleLinkage, 1) {}
  OdUInt32 getLength() const override;

  OdUInt32 getStyleNumber() const override { return m_number; }
  void setStyleNumber(OdUInt32 number) override { m_number = number; }
  OdUInt32 getStyleFlags() const override { return m_styleFlags; }
  void setStyleFlags(OdUInt32 flags) override { m_styleFlags = flags; }
  const double& getStartWidth() const override { return m_real[1]; }
  void setStartWidth(double v) override { m_real[1] = v; }
  const double& getEndWidth() const override { return m_real[2]; }
  void setEndWidth(double v) override { m_real[2] = v; }
  const double& getScale() const override { return m_real[0]; }
  void setScale(double v) override { m_real[0] = v; }
  const double& getShiftDistance() const override { return m_real[3]; }
  void setShiftDistance(double v) override { m_real[3] = v; }

  // The values of the rows of the flag table, in file order: four read as
  // D-floats (scale, start width, end width, shift), four as integers.
  double getRealValue(int row) const { return m_real[row & 3]; }
  double getIntegerValue(int row) const { return m_integer[row & 3]; }
  void setIntegerValue(int row, double v) { m_integer[row & 3] = v; }
  // Sets every value to its absent default.
  void resetValues();

private:
  OdUInt32 m_number = 0;
  OdUInt32 m_styleFlags = 0;
  double m_real[4] = {1.0, 0.0, 0.0, 0.0};
  double m_integer[4] = {1.0, 0.0, 0.0, 0.0};
};

// How the file's flags word of a custom line style maps onto the style
// flags: the rows in file order of their values (the first four D-floats,
// then four integers), followed by the bits that carry no value. A row of
// two bits (shift) takes either.
struct IsffStyleFlagRow
{
  OdUInt32 styleBits;
  OdUInt32 fileBits;
  int valueKind; // 0 none, 1 D-float, 2 integer
};
const std::vector<IsffStyleFlagRow>& isffStyleFlagRows();
OdUInt32 isffStyleFlagsFromFile(OdUInt32 fileFlags);
OdUInt32 isffFileFlagsFromStyle(OdUInt32 styleFlags);

class I_dgPatternAttrib
{
public:
  virtual double getAngle1() const = 0;
  virtual double getAngle2() const = 0;
  virtual OdString getCellName() const = 0;
  virtual OdUInt16 getModifiers() const = 0;
  virtual OdUInt16 getPatternSymbology() const = 0;
  virtual OdGePoint3d getOffset() const = 0;
  virtual const OdGeMatrix3d& getRotation() const = 0;
  virtual double getScale() const = 0;
  virtual double getSpacing1() const = 0;
  virtual double getSpacing2() const = 0;
  virtual double getTolerance() const = 0;
  virtual OdUInt8 getByteOption() const = 0;
  virtual void setAngle1(double v) = 0;
  virtual void setAngle2(double v) = 0;
  virtual void setCellName(const OdString& name) = 0;
  virtual void setModifiers(OdUInt16 m) = 0;
  virtual void setPatternSymbology(OdUInt16 s) = 0;
  virtual void setOffset(const OdGePoint3d& p) = 0;
  virtual void setRotation(double r00, double r01, double r02, double r10, double r11, double r12, double r20,
                           double r21, double r22) = 0;
  virtual void setScale(double v) = 0;
  virtual void setSpacing1(double v) = 0;
  virtual void setSpacing2(double v) = 0;
  virtual void setTolerance(double v) = 0;
  virtual void setByteOption(OdUInt8 v) = 0;
  virtual OdUInt16 getMultilineIndices() const = 0;

protected:
  ~I_dgPatternAttrib() = default;
};

// A pattern (hatch, cross hatch or symbol): values announced by the bits
// of the modifiers word M and the second modifiers word N.
class CPatternAttrib : public CBaseAttrib, public I_dgPatternAttrib
{
public:
  enum Modifier : OdUInt16
  {
    kSpacing1 = 0x0001,
    kAngle1 = 0x0002,
    kSpacing2 = 0x0004,
    kAngle2 = 0x0008,
    kScale = 0x0010,
    kCell = 0x0020,
    kTolerance = 0x0040,
    kStyle = 0x0080,
    kWeight = 0x0100,
    kColor = 0x0200,
    kSnap = 0x0400,
    kRotation = 0x0800,
    kOffset = 0x1000,
    kHoleStyle = 0x2000,
    kMultilineIndices = 0x8000,
    kSymbology = kStyle | kWeight | kColor
  };
  enum SecondModifier : OdUInt16
  {
    kThirdDouble = 0x0002,
    kThirdShort = 0x0004
  };

  CPatternAttrib() : CBaseAttrib(0x10, 4, kIsffPatternLinkage, 1) {}
  CPatternAttrib(OdUInt8 flags, OdUInt8 length, OdUInt16 id) : CBaseAttrib(flags, length, id, 1) {}
  OdUInt32 getLength() const override;

  double getAngle1() const override { return m_angle1; }
  double getAngle2() const override { return m_angle2; }
  OdString getCellName() const override { return m_cellName; }
  OdUInt16 getModifiers() const override { return m_modifiers; }
  OdUInt16 getPatternSymbology() const override { return m_symbology; }
  OdGePoint3d getOffset() const override { return m_offset; }
  const OdGeMatrix3d& getRotation() const override { return m_rotation; }
  double getScale() const override { return m_scale; }
  double getSpacing1() const override { return m_spacing1; }
  double getSpacing2() const override { return m_spacing2; }
  double getTolerance() const override { return m_tolerance; }
  OdUInt8 getByteOption() const override { return m_byteOption; }
  void setAngle1(double v) override { m_angle1 = v; }
  void setAngle2(double v) override { m_angle2 = v; }
  void setCellName(const OdString& name) override;
  void setModifiers(OdUInt16 m) override { m_modifiers = m; }
  void setPatternSymbology(OdUInt16 s) override { m_symbology = s; }
  void setOffset(const OdGePoint3d& p) override { m_offset = p; }
  void setRotation(double r00, double r01, double r02, double r10, double r11, double r12, double r20, double r21,
                   double r22) override;
  void setScale(double v) override { m_scale = v; }
  void setSpacing1(double v) override { m_spacing1 = v; }
  void setSpacing2(double v) override { m_spacing2 = v; }
  void setTolerance(double v) override { m_tolerance = v; }
  void setByteOption(OdUInt8 v) override { m_byteOption = v; }
  // The id word with its bytes exchanged: a multiline's pattern keeps its
  // two line indices there.
  OdUInt16 getMultilineIndices() const override
  {
    return static_cast<OdUInt16>((getId() >> 8) | ((getId() & 0xFF) << 8));
  }

  OdUInt16 getSecondModifiers() const { return m_modifiers2; }
  void setSecondModifiers(OdUInt16 n) { m_modifiers2 = n; }
  OdUInt32 getCellNameValue() const { return m_cellValue; }
  void setCellNameValue(OdUInt32 value);
  OdUInt16 getHoleStyle() const { return m_holeStyle; }
  void setHoleStyle(OdUInt16 v) { m_holeStyle = v; }
  double getThirdDouble() const { return m_thirdDouble; }
  void setThirdDouble(double v) { m_thirdDouble = v; }
  OdUInt16 getThirdShort() const { return m_thirdShort; }
  void setThirdShort(OdUInt16 v) { m_thirdShort = v; }
  OdGeMatrix3d& rotation() { return m_rotation; }

private:
  OdUInt16 m_modifiers = 0;
  OdUInt16 m_modifiers2 = 0;
  double m_spacing1 = 0.0;
  double m_angle1 = 0.0;
  double m_spacing2 = 0.0;
  double m_angle2 = 0.0;
  double m_scale = 0.0;
  OdUInt32 m_cellValue = 0;
  OdString m_cellName;
  double m_tolerance = 0.0;
  OdUInt16 m_symbology = 0;
  OdGeMatrix3d m_rotation;
  OdGePoint3d m_offset;
  OdUInt16 m_holeStyle = 0;
  double m_thirdDouble = 0.0;
  OdUInt16 m_thirdShort = 0;
  OdUInt8 m_byteOption = 0;
};

// ---------------------------------------------------------------------------
// The linkage list of a record (the record owns the objects).

// The first linkage whose id is `id`; null when there is none.
CBaseAttrib* findLinkage(const CBaseAttribArray& list, OdUInt16 id);
// Appends; the list takes ownership.
void addLinkage(CBaseAttribArray& list, CBaseAttrib* linkage);
// Appends a database linkage whose fields are all 0.
CDMRSAttrib* addEmptyDatabaseLinkage(CBaseAttribArray& list);
// Sets the id of the first association linkage, appending one when there
// is none (or the one found is of another class).
void setAssociationLinkage(CBaseAttribArray& list, OdUInt32 id);
// Sets the colour of the first fill linkage, appending one when none.
void setFillLinkage(CBaseAttribArray& list, OdUInt8 color);
// Deletes every object of the list and empties it.
void freeLinkages(CBaseAttribArray& list);

// ---------------------------------------------------------------------------
// Reading. `readLinkages` splits the area from the stream's position up to
// `areaEnd` (a stream position); a linkage that would run past the end ends
// the split, and so does a length byte of 0 (an area padded with zero
// words). Each linkage's content is read within its own announced length.
void readLinkages(CIsffInStream& in, CBaseAttribArray& list, OdUInt64 areaEnd);

// ---------------------------------------------------------------------------
// Writing: the words of a linkage area, as a record writer puts them after
// an element. The values are encoded by the element writer's own stream, so
// a linkage's word, int32 or D-float is the same bytes as an element's.
class IsffLinkageWriter
{
public:
  explicit IsffLinkageWriter(bool threeD, double scale = 1.0)
  {
    m_out.set3d(threeD);
    m_out.setScale(scale);
  }
  bool is3d() const { return m_out.is3d(); }
  double scale() const { return m_out.scale(); }
  void writeByte(OdUInt8 v) { m_out.writeByte(v); }
  // Puts a byte written before (a count or length known only later).
  // OdError(eInvalidIndex) past what was written.
  void setByteAt(std::size_t at, OdUInt8 v);
  void writeWord(OdUInt16 v) { m_out.writeWord(v); }
  void writeInt32(OdInt32 v) { m_out.writeInt32(v); }
  void writeOffsetInt32(OdInt32 v) { m_out.writeOffsetInt32(v); }
  void writeNativeInt32(OdInt32 v) { m_out.writeNativeInt32(v); }
  void writeDFloat(double v) { m_out.writeDFloat(v); }
  void writeBytes(const OdBinaryData& bytes) { m_out.writeByteArray(bytes); }
  // Zero words up to `words` words counted from the byte position `start`.
  void padTo(std::size_t start, std::size_t words);
  std::size_t size() const { return m_out.bytes().size(); }
  const std::vector<OdUInt8>& bytes() const { return m_out.bytes(); }

private:
  CIsffOutStream m_out;
};

// A double to the nearest 32-bit integer, halves up, saturated: a value out
// of range must not wrap into one of the other sign; not a number is 0.
OdInt32 isffNearestInt32(double v);

void writeLinkageHeader(IsffLinkageWriter& out, const CBaseAttrib& linkage);
void writeFillLinkage(IsffLinkageWriter& out, const CFillAttrib& linkage);
void writeAssociationLinkage(IsffLinkageWriter& out, const CAssocAttrib& linkage);
void writeUnknownLinkage(IsffLinkageWriter& out, const CUnknownAttrib& linkage);
void writeVertexLinkage(IsffLinkageWriter& out, const CVertexAttrib& linkage);
void writeCustomStyleLinkage(IsffLinkageWriter& out, const CCustStyleAttrib& linkage);
// The pattern's values after its header and id word (a multiline's pattern
// sub-linkages carry the same content).
void writePatternLinkage(IsffLinkageWriter& out, const CPatternAttrib& linkage);
// Every linkage of the list in order, each user linkage padded with zero
// words to its rounded length.
void writeLinkages(IsffLinkageWriter& out, const CBaseAttribArray& list);
