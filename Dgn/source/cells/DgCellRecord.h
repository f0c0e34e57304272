// The own fields of a cell header (element type 2: cells, annotation cells,
// associative regions, lights, detailing symbols, OLE frames), read from and
// written into the element's record. After the element header, the display
// block and the 32-bit component count come two 16-bit words, the range
// corners in the cell's own coordinates, the transformation (2D: 2 by 2,
// 3D: 3 by 3, row by row) and the origin: 88 bytes in 2D, 152 in 3D.
//
// The cell's name is its string linkage (0x56D2) of string id 1.
//
// Values the cell keeps in linkages and X-attributes rather than in its
// fields are decoded here too: the embedded B-rep linkage (0x522E) and the
// annotation scale X-attribute (handler 0x57020000).
#pragma once

#include "elements/DgElement.h"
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
  // Bit 0 of the second word marks the cell as an annotation cell; drawings
  // carry it on annotation cells whether or not they keep an annotation
  // scale.
  bool hasAnnotationMark() const { return (m_word2 & 1u) != 0; }
  void setAnnotationMark(bool on) { m_word2 = static_cast<OdUInt16>(on ? (m_word2 | 1u) : (m_word2 & ~1u)); }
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
  // The fields as the other dimension stores them: a 2D record widened to
  // 3D writes its 2 by 2 block into a 3 by 3 one with 0, 0, 1 in the third
  // row and column; a 3D record narrowed to 2D keeps the upper left 2 by 2
  // block and drops the z of its points.
  std::vector<OdUInt8> toBytesAs(bool threeD) const;
  // The fields of a new cell: class map 1, empty range, identity, origin 0;
  // with the annotation mark for a new annotation cell.
  static std::vector<OdUInt8> defaultBytes(bool threeD, bool annotation = false);

  // The 16-bit mask of the element classes the cell and its members use.
  OdUInt16 getClassMap() const { return m_word1; }
  void setClassMap(OdUInt16 map) { m_word1 = map; }

  // The matrix with which a change of the stored transformation moves the
  // members about `origin`: the placement `from` is taken back and `to`
  // applied. Degenerate axes are repaired first (2D: a missing axis is the
  // other turned by a right angle, or the unit axes; 3D: missing axes from
  // the cross products of the usable ones), scales and rotations are kept,
  // shear is dropped. An axis that cannot be repaired counts with scale 1,
  // so the change can always be taken back.
  static OdGeMatrix3d memberChange(const OdGeMatrix3d& from, const OdGeMatrix3d& to, const OdGePoint3d& origin,
                                   bool threeD);
  // The placement of the members that `m` stands for, about `origin`
  // (repaired as above).
  static OdGeMatrix3d placement(const OdGeMatrix3d& m, const OdGePoint3d& origin, bool threeD);

  // Moves the record with the element: origin by `xform`, transformation
  // by its linear part (2D: the x-y part), translation entries cleared.
  void transformBy(const OdGeMatrix3d& xform);

  // The name: the text of the string linkage of string id 1, empty when
  // the cell has none.
  static OdString getName(const OdDgElement& element);
  // Replaces that linkage (other string linkages stay) on an element open
  // for write.
  static OdResult setName(OdDgElement& element, const OdString& name);

private:
  void putFields(std::vector<OdUInt8>& out, bool threeD) const;

  bool m_threeD = false;
  OdUInt32 m_count = 0;
  OdUInt16 m_word1 = 1;
  OdUInt16 m_word2 = 0;
  OdGePoint3d m_low;
  OdGePoint3d m_high;
  OdGeMatrix3d m_transform;
  OdGePoint3d m_origin;
};

// The embedded B-rep linkage (0x522E) of a cell: after its 4-byte header a
// kind word, a mode word and the scale at data offset 4.
struct OdDgCellEmbeddedBRep
{
  OdUInt16 kind = 4;
  OdUInt16 mode = 0;
  double scale = 0.0;

  // What the cell carries: 1 an OLE linkage (0xB01E) and no B-rep
  // linkage, 2 a usable B-rep linkage (`out` filled), 0 none of these.
  // A B-rep linkage shorter than its header and 12 bytes is not usable;
  // a scale that is zero-exponent, infinite or not a number reads 0.0.
  static OdUInt32 read(const OdDgElement& element, OdDgCellEmbeddedBRep& out);
};

// The annotation scale X-attribute (handler 0x57020000) of a cell.
namespace OdDgCellAnnotation
{
constexpr OdUInt32 kHandlerId = 0x57020000;
// False (scale untouched) when the cell carries none, or its first one is
// no annotation X-attribute.
bool getScale(const OdDgElement& element, double& scale);
// Every such X-attribute goes; with `has` one with the scale follows. The
// caller checks write access. eInvalidInput (nothing changed) for a scale
// that is not a finite positive value.
OdResult setScale(OdDgElement& element, bool has, double scale);
} // namespace OdDgCellAnnotation
