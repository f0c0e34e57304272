/*
 * Converts between the packed Radix-50 words of cell records and readable text, and copies
 * matrices into cell records without their translation. Names fit one 32-bit value of six
 * characters; a cell library description spans nine 16-bit words, handled as five such values of
 * which the last is only half stored.
 */
#include "v7io/cells/IsffCells.h"

#include "v7io/IsffRadix50.h"

namespace
{
constexpr int kDescriptionWords = 9;
constexpr int kDescriptionChars = 27;
constexpr int kDescriptionPieces = 5;

// Copies the 3x3 part: a record's matrix has no translation.
void copyLinear(OdGeMatrix3d& to, const OdGeMatrix3d& from)
{
  to = OdGeMatrix3d();
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      to(row, col) = from(row, col);
}
} // namespace

OdString IsffRadix50Name::decoded() const { return decodeRadix50(value); }

int IsffRadix50Name::encode(const OdString& name)
{
  const OdUInt32 refused = encodeRadix50(name, value);
  if (refused)
    return static_cast<int>(refused);
  // Decoding the new value back makes the text match what is stored, not what the caller typed.
  text = decodeRadix50(value);
  return 0;
}

CIsffCellHeader::CIsffCellHeader(OdUInt16 headerWord)
  : CElHeader(headerWord)
{
  m_levelWords.resize(4, 0);
  // The description methods index these nine words unchecked, so the size must stay.
  m_descriptionWords.resize(kDescriptionWords, 0);
}

OdString CIsffCellHeader::getDescription()
{
  OdString text;
  for (int piece = 0; piece < kDescriptionPieces; ++piece)
  {
    // Both halves unsigned: a low half of 0x8000 or more must not spill
    // into the high half's characters.
    const OdUInt32 high = m_descriptionWords[2 * piece];
    // The fifth piece would need word index 9, one past the end, so its low half is 0.
    const OdUInt32 low = piece + 1 < kDescriptionPieces ? OdUInt32(m_descriptionWords[2 * piece + 1]) : 0u;
    text += decodeRadix50((high << 16) | low);
  }
  int end = text.getLength();
  while (end > 0 && text[end - 1] == L' ')
    --end;
  return text.left(end);
}

void CIsffCellHeader::setDescription(const OdString& description)
{
  OdString text = description.left(kDescriptionChars);
  // Padding to 30 gives every piece exactly six characters, so encodeRadix50 cannot refuse one for
  // its length.
  while (text.getLength() < kDescriptionPieces * 6)
    text += L' ';
  for (int piece = 0; piece < kDescriptionPieces; ++piece)
  {
    OdUInt32 value = 0;
    encodeRadix50(text.mid(piece * 6, 6), value);
    m_descriptionWords[2 * piece] = static_cast<OdUInt16>(value >> 16);
    // Characters 28 to 30 are always blanks, so dropping the fifth low half loses no text.
    if (piece + 1 < kDescriptionPieces)
      m_descriptionWords[2 * piece + 1] = static_cast<OdUInt16>(value & 0xFFFF);
  }
}

void CIsffCellInst::setTransformation(const OdGeMatrix3d& m) { copyLinear(m_transformation, m); }
void CIsffSharedCellDef::setTransformation(const OdGeMatrix3d& m) { copyLinear(m_transformation, m); }
void CIsffSharedCellInst::setTransformation(const OdGeMatrix3d& m) { copyLinear(m_transformation, m); }
