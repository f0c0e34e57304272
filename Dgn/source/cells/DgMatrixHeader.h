// The field record of a matrix header (element type 101) and what the
// header does to its data children when it is scaled or transformed.
//
// After the element header and the component count: a 16-bit word, a block
// of 70 bytes kept as it stands, and five 32-bit values (92 bytes). The
// first three values are never 0; the third value 2 marks a header whose
// data children are geometry (point tables) that move with it, where other
// values (1, or 4 for face tables) mark tables of numbers that do not.
#pragma once

#include <cstring>
#include <vector>

#include "OdGeMatrix3d.h"
#include "OdPlatformTypes.h"
#include "OdResult.h"

class OdDgFiler;
class OdDgElement;
class OdDgMatrixHeader;

class EMatrixHeader
{
public:
  static constexpr std::size_t kFieldsSize = 92;

  // Reading takes what the bytes say: nothing is validated, so a file's
  // values come back as they were. OdError(eEndOfFile) from the filer when
  // the bytes end early.
  void readFields(OdDgFiler& filer);
  void writeFields(OdDgFiler& filer) const;

  OdUInt16 getMatrixWord() const { return m_word; }
  void setMatrixWord(OdUInt16 v) { m_word = v; }
  const OdUInt8* getMatrixBlock() const { return m_block; }
  void setMatrixBlock(const OdUInt8 block[70]) { std::memcpy(m_block, block, sizeof m_block); }

  OdUInt32 getValue1() const { return m_value[0]; }
  OdUInt32 getValue2() const { return m_value[1]; }
  OdUInt32 getValue3() const { return m_value[2]; }
  OdUInt32 getValue4() const { return m_value[3]; }
  OdUInt32 getValue5() const { return m_value[4]; }
  // OdError(eInvalidInput) for 0, the value unchanged.
  void setValue1(OdUInt32 v);
  void setValue2(OdUInt32 v);
  void setValue3(OdUInt32 v);
  void setValue4(OdUInt32 v) { m_value[3] = v; }
  void setValue5(OdUInt32 v) { m_value[4] = v; }

  // Whether the data children move and scale with the header.
  bool carriesChildren() const { return m_value[2] == 2; }

  // The fields of a header element's record; false (and `out` unchanged)
  // when the record holds no whole field section.
  static bool fromElement(const OdDgElement& header, EMatrixHeader& out);
  // The 92 bytes.
  std::vector<OdUInt8> toBytes() const;

private:
  OdUInt16 m_word = 0;
  OdUInt8 m_block[70] = {};
  OdUInt32 m_value[5] = {1, 1, 1, 0, 0};
};

// Unit scaling of a header: with a third value of 2 every live data child
// that opens scales its values first; then the header's own sizes kept
// beside its fields (patterns, thickness, units factor) follow, as every
// element's do, and that result is answered. Children that do not open
// are passed over.
OdResult odDgMatrixHeaderApplyUnitScale(OdDgMatrixHeader& header, double factor);
