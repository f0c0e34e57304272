// The own fields of a cell header (element type 2: cells, annotation cells,
// associative regions, lights, detailing symbols, OLE frames), read from and
// written into the element's record. After the element header, the display
// block and the 32-bit component count come two 16-bit words, the range
// corners in the cell's own coordinates, the transformation (2D: 2 by 2,
// 3D: 3 by 3, row by row) and the origin: 88 bytes in 2D, 152 in 3D.
//
// The cell's name is its string linkage (0x56D2) of string id 1.
#pragma once

#include "DgElement.h"
#include "OdGeMatrix2d.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"
#include "OdResult.h"

class OdDgCellRecord
{
public:
  static constexpr std::size_t kFieldsAt = OdDgRecord::kHeaderSize + OdDgRecord::kDisplayBlockSize;
  static constexpr std::size_t k2dSize = 88;
  static constexpr std::size_t k3dSize = 152;

  explicit OdDgCellRecord(bool threeD = false) : m_threeD(threeD) {}

  // False (and nothing changed) for another element type or a record whose
  // own fields are cut short.
  bool read(const OdDgElement& element);
  // Writes the fields into the record of an element open for write;
  // eInvalidInput (record unchanged) for another type or dimension or a
  // record without room for the fields.
  OdResult write(OdDgElement& element) const;

  bool is3d() const { return m_threeD; }
  // Plain cells answer true; annotation cells and the other cell kinds
  // false.
  static bool isPlainCell(const OdDgElement& element);
  OdUInt16 getFirstWord() const { return m_word1; }
  OdUInt16 getSecondWord() const { return m_word2; }
  OdGePoint3d getOrigin() const { return m_origin; }
  void setOrigin(const OdGePoint3d& origin);
  const OdGePoint3d& getRangeLow() const { return m_low; }
  const OdGePoint3d& getRangeHigh() const { return m_high; }
  OdResult setRangeLow(const OdGePoint3d& p);
  OdResult setRangeHigh(const OdGePoint3d& p);
  // 3D: the 3 by 3 part in a 4 by 4 matrix; 2D: the 2 by 2 part in a 3 by 3.
  OdGeMatrix3d getTransformation() const { return m_transform; }
  OdGeMatrix2d getTransformation2d() const;
  void setTransformation(const OdGeMatrix3d& m) { m_transform = m; }
  // Multiplies origin and range corners; the transformation stays.
  void applyUnitScale(double factor);

  std::vector<OdUInt8> toBytes() const;

  // The name: the text of the string linkage of string id 1, empty when
  // the cell has none.
  static OdString getName(const OdDgElement& element);
  // Replaces that linkage (other string linkages stay) on an element open
  // for write.
  static OdResult setName(OdDgElement& element, const OdString& name);

private:
  bool m_threeD = false;
  OdUInt32 m_count = 0;
  OdUInt16 m_word1 = 1;
  OdUInt16 m_word2 = 0;
  OdGePoint3d m_low;
  OdGePoint3d m_high;
  OdGeMatrix3d m_transform;
  OdGePoint3d m_origin;
};
