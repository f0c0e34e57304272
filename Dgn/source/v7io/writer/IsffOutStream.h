// The output stream of V7 design files: a cursor over the bytes being
// written that knows the element being written, the nesting of complex
// elements, the dimension of the file and the scale of its coordinates.
//
// Lengths are never computed in advance: an element's words to follow and
// attribute index are written as placeholders and filled in by seeking
// back when the element ends (the next element begins or the design ends),
// as are the counts complex records keep of their components. The bytes
// are kept in memory, so seeking back is cheap; a file is written from
// them at once by the library's file writer.
#pragma once

#include <vector>

#include "OdArray.h"
#include "OdBinaryData.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdPlatformTypes.h"
#include "OdString.h"
#include "v7io/IsffRecord.h"

class CIsffOutStream
{
public:
  // A stream that grows as it is written.
  CIsffOutStream() = default;
  // A stream of at most `capacity` bytes: writing past them fails with
  // OdError(eEndOfFile), as a fixed buffer would.
  explicit CIsffOutStream(OdUInt64 capacity);
  virtual ~CIsffOutStream() = default;
  CIsffOutStream(const CIsffOutStream&) = delete;
  CIsffOutStream& operator=(const CIsffOutStream&) = delete;

  virtual OdUInt64 tell() const { return m_pos; }
  virtual void seek(OdUInt64 position);
  virtual bool isLengthCounter() const { return false; }
  // What was written; empty for a length counter.
  const std::vector<OdUInt8>& bytes() const { return m_bytes; }

  bool is3d() const { return m_3d; }
  void set3d(bool on) { m_3d = on; }
  double scale() const { return m_scale; }
  void setScale(double scale) { m_scale = scale; }
  OdInt16 nesting() const { return m_depth; }
  void setNesting(OdInt16 depth) { m_depth = depth; }
  OdUInt32 elementCount() const { return m_elementCount; }
  const CRecHeader& currentHeader() const { return m_header; }

  // Value writers; each writes at the current position.
  CIsffOutStream& writeByte(OdUInt8 value);
  CIsffOutStream& writeWord(OdUInt16 value);
  // int32: the more significant word first.
  CIsffOutStream& writeInt32(OdInt32 value);
  CIsffOutStream& writeOffsetInt32(OdInt32 value);
  // Four bytes, least significant first.
  CIsffOutStream& writeNativeInt32(OdInt32 value);
  CIsffOutStream& writeDFloat(double value);
  // An IEEE 754 double, least significant byte first.
  CIsffOutStream& writeIeeeDouble(double value);
  // Coordinates times the scale, cut toward zero to int32.
  CIsffOutStream& writePoint2d(const OdGePoint2d& point);
  CIsffOutStream& writePoint2d(const OdGePoint3d& point);
  CIsffOutStream& writePoint3d(const OdGePoint3d& point);
  CIsffOutStream& writePoint(const OdGePoint3d& point);
  // Words 2-13: the six range values times the scale.
  CIsffOutStream& writeRange(const CElHeader* record);
  // 3D: the quaternion of the rotation, each value times 2147483647; 2D:
  // the angle in 1/360000 degree.
  CIsffOutStream& writeRotation(const OdGeMatrix3d& rotation);
  // The cell's integer matrix: rows 0-1 (2D) or 0-2 (3D), each value times
  // 214748.36475.
  CIsffOutStream& writeCellMatrix(const OdGeMatrix3d& matrix);
  // 3D: nine D-floats row by row; 2D: m00, m01, m10, m11 and five zero
  // D-floats.
  CIsffOutStream& writeTransformation(const OdGeMatrix3d& matrix);
  // The first `width` characters (one byte each), then zero bytes up to
  // `width`.
  CIsffOutStream& writeCharField(const OdString& text, OdUInt32 width);
  // Every character as one byte, then a zero byte.
  CIsffOutStream& writeText(const OdString& text);
  CIsffOutStream& writeByteArray(const OdUInt8* bytes, OdUInt64 count);
  CIsffOutStream& writeByteArray(const OdBinaryData& bytes);
  CIsffOutStream& writeWordArray(const OdArray<OdUInt16>& words);
  CIsffOutStream& writeInt32Array(const OdArray<OdInt32>& values);
  CIsffOutStream& writeAssocPoint(const IsffStoredAssocPoint& point);
  // A unit value: the value times the scale, cut toward zero, as a native
  // int32 (the form of dimension distances).
  CIsffOutStream& writeUnitValue(double value);

  // The stored form of a resolved association point: the inverse of the
  // reader's resolveAssocPoint.
  static IsffStoredAssocPoint encodeAssocPoint(const IsffAssocPoint& point, bool associative, double scale);
  // The quaternion (p, q, r, s) that the reader turns back into `m`.
  static void matrixToQuaternion(const OdGeMatrix3d& m, double& p, double& q, double& r, double& s);
  // The eight bytes of a D-float in file order; |v| <= 1e-7 and what is not a
  // number give 0.0, magnitudes beyond the format (infinities too) its largest.
  static void encodeDFloat(double value, OdUInt8 bytes[8]);

  // Element framing.
  void beginElement(const CRecHeader* record);
  void writeDisplayHeader(const CDispHeader* record);
  // Pads to a word, fills in the attribute index and writes the record's
  // linkages when its properties say it has some.
  void finishDisplayPart(CDispHeader* record);
  // Fills in the words to follow of the element being written (and its
  // attribute index when the record's writer left it pending).
  // OdError(eInvalidInput) for an element of 65536 or more words after its
  // header, which its 16-bit count cannot hold.
  void finishElement();
  // Ends the design: 0xFFFF, then zero words up to a multiple of 512 bytes.
  void writeTermination();

  // Writes `value` at `position` and comes back (the counts filled in
  // after the components).
  void patchWord(OdUInt64 position, OdUInt16 value);
  void patchInt32(OdUInt64 position, OdInt32 value);

protected:
  virtual void put(const OdUInt8* data, OdUInt64 count);
  OdUInt64 m_pos = 0;
  OdUInt64 m_end = 0;

private:
  OdInt32 scaled(double value) const;

  bool m_3d = false;
  OdInt16 m_depth = 0;
  double m_scale = 1.0;
  CRecHeader m_header{1};
  OdUInt64 m_bodyPos = 0;
  bool m_attributePending = false;
  OdUInt32 m_elementCount = 0;
  OdUInt64 m_attributePos = 0;
  bool m_limited = false;
  OdUInt64 m_capacity = 0;
  std::vector<OdUInt8> m_bytes;
};

// Counts the bytes a write would give, without keeping them.
class CIsffOutStreamLengthCounter : public CIsffOutStream
{
public:
  OdUInt64 tell() const override { return m_pos; }
  bool isLengthCounter() const override { return true; }
  // The bytes the record or list occupies when written.
  OdUInt32 counted() const { return static_cast<OdUInt32>(m_end); }

protected:
  void put(const OdUInt8* data, OdUInt64 count) override;
};

// The record a writer was handed, as its kind's class; OdError(eInvalidInput)
// for a record of another kind.
template <class Record>
Record* odIsffWritten(CRecHeader* record)
{
  Record* typed = dynamic_cast<Record*>(record);
  if (!typed)
    throw OdError(eInvalidInput);
  return typed;
}

// One record with the writer of its kind. OdError(eInvalidInput) for a null
// record and for kinds that cannot be written; eNotImplementedYet for DGN
// store components.
void writeRecord(CIsffOutStream& out, CRecHeader* record);
// The records of a list in order; deleted records are not written.
void writeRecordsList(CIsffOutStream& out, I_dgRecordsList* list);
// The components of a complex record, one nesting level down.
void writeComponents(CIsffOutStream& out, I_dgRecordsList* list);
