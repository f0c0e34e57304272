// The record reader of V7 design files: the whole input in memory, walked
// element by element from the words-to-follow count of each header, every
// value read through one bounds-checked cursor.
//
// Each parse is bounded by its element: a read that would pass the end of
// the element being parsed (its next position) throws OdError(eEndOfFile),
// and the dispatcher then drops that element with a warning and goes on
// with the next one, whose position the header gave already. Counts read
// from an element are checked against what is left of it (requireCount)
// before anything is allocated for them.
//
// Value encodings: words least significant byte first; int32 as two words,
// the more significant first; offset int32 the same with bit 31 inverted
// (ranges); native int32 four bytes least significant first; reals as
// 8-byte VAX D-floats; coordinates as integers in units of resolution,
// divided by the reader's coordinate divisor.
#pragma once

#include <string>

#include "OdBinaryData.h"
#include "OdByteReader.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdStreamBuf.h"
#include "OdString.h"
#include "v7io/IsffRecord.h"

class CIsffInStream
{
public:
  // Complex elements nest their components; deeper nesting than this is
  // refused as an element error rather than followed.
  static constexpr int kMaxNesting = 32;

  // Reads the whole file into memory. OdError(eFileNotFound) when it cannot
  // be opened.
  explicit CIsffInStream(const OdString& fileName);
  // A copy of `length` bytes at `data`.
  CIsffInStream(const void* data, OdUInt64 length);
  // The whole stream from its start (the stream's position is not kept).
  explicit CIsffInStream(OdStreamBuf* stream);
  CIsffInStream(const CIsffInStream&) = delete;
  CIsffInStream& operator=(const CIsffInStream&) = delete;

  // Reader state.
  bool is3d() const { return m_3d; }
  void set3d(bool on) { m_3d = on; }
  double divisor() const { return m_divisor; }
  void setDivisor(double divisor);
  const CRecHeader& header() const { return m_header; }
  OdUInt64 bodyPosition() const { return m_bodyPos; }
  OdUInt64 nextPosition() const { return m_nextPos; }
  void setNextPosition(OdUInt64 position) { m_nextPos = position; }
  OdInt32 recordCount() const { return m_recordCount; }
  void setRecordCount(OdInt32 count) { m_recordCount = count; }

  // Position within the input.
  OdUInt64 position() const { return m_cursor.position(); }
  OdUInt64 length() const { return m_cursor.size(); }
  bool isEof() const { return m_cursor.atEnd(); }
  // Moves to an absolute position; past the end moves to the end.
  void seek(OdUInt64 position);
  // The end of the element being parsed, and what is left of it.
  OdUInt64 elementEnd() const;
  OdUInt64 remainingInElement() const;
  // OdError(eEndOfFile) unless `count` items of `size` bytes fit in what is
  // left of the element.
  void requireCount(OdUInt64 count, OdUInt64 size) const;

  // Nesting of complex elements: enterNested throws OdError(eInvalidInput)
  // beyond kMaxNesting.
  void enterNested();
  void leaveNested();
  int nesting() const { return m_nesting; }

  // Elements dropped by a parse error, with one warning each.
  void noteDropped(const OdString& warning);
  OdUInt32 droppedElements() const { return m_dropped; }
  const OdArray<OdString>& warnings() const { return m_warnings; }

  // Positions the reader on the next element and reads its header words
  // into the current header; the end of the design stays the end.
  const CRecHeader& readHeader();

  // The word at an absolute position of the input (the cursor stays);
  // OdError(eEndOfFile) outside it.
  OdUInt16 wordAt(OdUInt64 position) const;

  // Plain values.
  OdUInt8 readByte();
  OdUInt16 readWord();
  OdInt16 readInt16() { return static_cast<OdInt16>(readWord()); }
  CIsffInStream& readWord(OdUInt16& value);
  CIsffInStream& readInt32(OdInt32& value);
  CIsffInStream& readUInt32(OdUInt32& value);
  CIsffInStream& readOffsetInt32(OdInt32& value);
  CIsffInStream& readNativeInt32(OdInt32& value);
  CIsffInStream& readDFloat(double& value);
  // One int32 divided by the coordinate divisor; points of two or three of
  // them, and of the file's dimension.
  double readCoordinate();
  OdGePoint2d readPoint2d();
  OdGePoint3d readPoint3d();
  OdGePoint3d readPoint();

  // Words 2-13 into the record's range (integer values, no divisor).
  CIsffInStream& readRange(CElHeader* record);
  // Words 2-17 and the attribute linkages; leaves the reader at word 18.
  CIsffInStream& readDisplayHeader(CDispHeader* record);
  // A field of n bytes: its text is every byte before the first zero.
  CIsffInStream& readCharField(OdString& text, OdUInt32 n);
  CIsffInStream& readCharField(std::string& text, OdUInt32 n);
  // As many bytes as `bytes` holds.
  CIsffInStream& readBytes(OdBinaryData& bytes);
  // n bytes, checked against the element before anything is allocated.
  OdBinaryData readBytes(OdUInt64 n);
  CIsffInStream& skip(OdUInt64 n);
  CIsffInStream& readAssocPoint(IsffStoredAssocPoint& point);

  // Decodes a stored association point; `associative` says whether the
  // element's association points are associations at all.
  static void resolveAssocPoint(const IsffStoredAssocPoint& stored, IsffAssocPoint& resolved, bool associative,
                                double divisor);
  // A 3x3 rotation from a unit quaternion (a, b, c, d), values within 1e-9
  // of 0, 1 or -1 snapped to them.
  static void quaternionToMatrix(OdGeMatrix3d& matrix, double a, double b, double c, double d);
  // The D-float of eight bytes in file order; exponent 0 is exactly 0.0.
  static double decodeDFloat(const OdUInt8* bytes);

private:
  void load(const OdUInt8* data, OdUInt64 length);
  // eEndOfFile unless n bytes are left in the element being parsed.
  void need(OdUInt64 n) const;

  bool m_3d = false;
  double m_divisor = 1.0;
  CRecHeader m_header{1};
  OdUInt64 m_bodyPos = 0;
  OdUInt64 m_nextPos = 0;
  OdInt32 m_recordCount = 0;
  int m_nesting = 0;
  // False while no element has been entered: reads are then bounded by the
  // input only.
  bool m_inElement = false;
  OdUInt32 m_dropped = 0;
  OdArray<OdString> m_warnings;
  OdBinaryData m_bytes;
  OdByteReader m_cursor;
};
