// The terrain info X-attribute: the header block of a stored terrain.
#include <cstring>

#include "extensions/DgExtensionClasses.h"
#include "extensions/DgXAttributeBytes.h"
#include "record/DgRecordBytes.h"
#include "OdByteReader.h"

using namespace dgxattr;

// Turns stored terrain X-attribute bytes into members and back: an info block of at least 312
// bytes, a matrix, a display style, a control element handle and a plain text. In each class
// dataChanged parses m_data into the members, while a setter stores its value and builds m_data
// afresh, so that both sides stay in step. The info block is driven by one table, kWords, which
// dataChanged and rewrite walk in the same order. Data shorter than a fixed layout leave the
// members as they were.
RX_CONS_DEFINE_MEMBERS(OdDgTerrainInfoXAttribute, OdDgXAttribute, OdDgTerrainInfoXAttribute)

namespace
{
typedef OdDgTerrainInfoXAttribute Info;

// One word of the block: the field it holds, or -1 for a word the reader
// skips and the writer fills with `constant`.
struct BlockWord
{
  // Three ranges share this number: 0 and up index m_words, -1 marks a constant, and -2 or less is
  // a repeat of field -2 - n. A repeat of field 3 is held as -5, and -2 - (-5) gives 3 again. The
  // offset of 2 keeps a repeat of field 0 apart from -1.
  int field;
  OdUInt32 constant;
};

constexpr int kNone = -1;
// Offsets 4 to 220, one entry per word (the magic at 0 is written apart).
const BlockWord kWords[] = {
    {kNone, 100},
    {Info::kEdgeCount, 0},
    {Info::kTriangleCount, 0},
    {Info::kFeatureCount, 0},
    {-2 - Info::kFeatureCount, 0}, // repeats of a field: skipped on reading
    {kNone, 1000},
    {kNone, 1000},
    {Info::kVertexCount, 0},
    {-2 - Info::kVertexCount, 0},
    {Info::kLargeVertexBound, 0},
    {Info::kSmallVertexBound, 0},
    {-2 - Info::kVertexCount, 0},
    {-2 - Info::kVertexCount, 0},
    {-2 - Info::kVertexCount, 0},
    {Info::kHalfEdgeCount, 0},
    {-2 - Info::kHalfEdgeCount, 0},
    {Info::kFeatureTopologyCount, 0},
    {-2 - Info::kFeatureTopologyCount, 0},
    {kNone, 10000},
    {kNone, 10000},
    {Info::kFeatureDescriptionPartCount, 0},
    {kNone, 2048},
    {Info::kVertexTopologyPartCount, 0},
    {kNone, 32768},
    {Info::kVertexPartCount, 0},
    {kNone, 32768},
    {Info::kEdgePartCount, 0},
    {kNone, 32768},
    {Info::kFeatureTopologyPartCount, 0},
    {kNone, 32768},
    {Info::kSpareCount, 0},
    {Info::kFirstBoundaryVertex, 0},
    {-2 - Info::kHalfEdgeCount, 0},
    {kNone, terrainNullLink},
    {kNone, terrainNullLink},
    {kNone, 3},
    {kNone, 65536},
    {kNone, terrainNullLink},
    {kNone, terrainNullPoint},
    {Info::kInfoInteger, 0},
    {Info::kTriangleAndFeatureCount, 0},
    {kNone, 0xB1F966B6u},
    {kNone, 0xFFFFFFFDu},
    {kNone, 0xB1F966B6u},
    {kNone, 0xFFFFFFFDu},
    {kNone, 0},
    {Info::kSpareA, 0},
    {Info::kSpareB, 0},
    {kNone, 0},
    {Info::kSettingA, 0},
    {Info::kSettingB, 0},
    {Info::kSettingC, 0},
    {Info::kSettingD, 0},
    {kNone, 0},
    {Info::kSettingE, 0},
};
// An entry too many or too few would shift all that follows the table, from the real at offset 4 +
// 55 * 4 = 224 onwards.
static_assert(sizeof(kWords) / sizeof(kWords[0]) == 55, "words at offsets 4 to 220");
// 4 bytes of magic, 220 of words, 8 for the real, 72 for three points and 8 for the two trailer
// words.
constexpr std::size_t kBlockSize = 312;

} // namespace

OdDgTerrainInfoXAttribute::OdDgTerrainInfoXAttribute()
{
  setClassValue(0x58EC012C);
  // Cleared first, so that words without a default below are stored as 0.
  std::memset(m_words, 0, sizeof m_words);
  m_words[kInfoInteger] = 2;
  m_words[kSettingA] = 1;
  m_words[kSettingB] = 0x3EFADB00u;
  m_words[kSettingC] = 1;
  m_words[kSettingD] = 0x3EFADB00u;
  m_words[kSettingE] = 0x3DF00000u;
  m_words[kLargeVertexBound] = 1000;
  m_words[kSmallVertexBound] = 100;
  // A new one has its block from the start, so that it writes one.
  rewrite();
}

void OdDgTerrainInfoXAttribute::setWord(Word word, OdUInt32 value)
{
  // One field can fill several words: kVertexCount stands in the table once as itself and four
  // times as a repeat, so the rewrite stores a new count in five places.
  m_words[word] = value;
  rewrite();
}

void OdDgTerrainInfoXAttribute::setInfoReal(double value)
{
  m_infoReal = value;
  rewrite();
}

void OdDgTerrainInfoXAttribute::setRange(const OdGeExtents3d& extents)
{
  m_extents = extents;
  rewrite();
}

void OdDgTerrainInfoXAttribute::dataChanged()
{
  // One check covers the whole block, so the fixed reads below cannot run out of bytes.
  if (m_data.size() < kBlockSize)
    return;
  OdByteReader r(m_data.data(), m_data.size());
  r.skip(4); // the magic, not checked
  OdUInt32 words[kWordCount];
  // Starting from the held words gives a defined value to a field that neither the table nor the
  // trailer reads would fill.
  std::memcpy(words, m_words, sizeof words);
  for (const BlockWord& w : kWords)
  {
    // Read for skipped entries too, because the read is what moves on to the next word. Where a
    // repeat differs from its field, the field's own word wins.
    const OdUInt32 value = r.readU32();
    if (w.field >= 0)
      words[w.field] = value;
  }
  const double controlValue = checkedDouble(r);
  // The corners may come in either order: (5,0,0) and (1,2,3) give the box from (1,0,0) to
  // (5,2,3).
  OdGePoint3d corners[2];
  for (OdGePoint3d& c : corners)
  {
    c.x = checkedDouble(r);
    c.y = checkedDouble(r);
    c.z = checkedDouble(r);
  }
  // Passes over the third point, which rewrite fills with the maximum corner a second time.
  r.skip(24);
  words[kTrailerA] = r.readU32();
  words[kTrailerB] = r.readU32();
  std::memcpy(m_words, words, sizeof words);
  m_infoReal = controlValue;
  // The first corner makes the box a point, the second widens it.
  m_extents.set(corners[0], corners[0]);
  m_extents.addPoint(corners[1]);
  // Bytes behind the block are kept so that rewrite can put them back: of 320 stored bytes the
  // last 8 land here.
  m_trailing.assign(r.current(), r.current() + r.remaining());
}

// Builds the block from the members alone. The magic and the constants come from the code, so
// stored ones that differ are replaced as soon as a setter runs.
void OdDgTerrainInfoXAttribute::rewrite()
{
  std::vector<OdUInt8> out;
  out.reserve(kBlockSize + m_trailing.size());
  for (char c : {'M', 'T', 'D', 'E'})
    out.push_back(static_cast<OdUInt8>(c));
  for (const BlockWord& w : kWords)
  {
    if (w.field >= 0)
      putU32(out, m_words[w.field]);
    else if (w.field < kNone)
      putU32(out, m_words[-2 - w.field]);
    else
      putU32(out, w.constant);
  }
  putDouble(out, m_infoReal);
  putPoint(out, m_extents.minPoint());
  putPoint(out, m_extents.maxPoint());
  putPoint(out, m_extents.maxPoint());
  putU32(out, m_words[kTrailerA]);
  putU32(out, m_words[kTrailerB]);
  out.insert(out.end(), m_trailing.begin(), m_trailing.end());
  m_data.swap(out);
}

// ---------------------------------------------------------------------------
// The small terrain kinds. Each has its bytes from the start, so that a new
// one writes its layout; bytes behind the layout stay until a setter runs.

RX_CONS_DEFINE_MEMBERS(OdDgTerrainTransformationXAttribute, OdDgXAttribute, OdDgTerrainTransformationXAttribute)
RX_CONS_DEFINE_MEMBERS(OdDgTerrainDisplayStyleXAttribute, OdDgXAttribute, OdDgTerrainDisplayStyleXAttribute)
RX_CONS_DEFINE_MEMBERS(OdDgTerrainControlReferenceXAttribute, OdDgXAttribute,
                       OdDgTerrainControlReferenceXAttribute)
RX_CONS_DEFINE_MEMBERS(OdDgTerrainStringXAttribute, OdDgXAttribute, OdDgTerrainStringXAttribute)

OdDgTerrainTransformationXAttribute::OdDgTerrainTransformationXAttribute()
{
  setClassValue(0x58EC014E);
  setTransformation(OdGeMatrix3d());
}

void OdDgTerrainTransformationXAttribute::setTransformation(const OdGeMatrix3d& matrix)
{
  // Kept as given; only rows 0-2 are stored, so row 3 reads back as
  // 0, 0, 0, 1.
  m_matrix = matrix;
  // Two lead bytes and twelve doubles, row by row, make 2 + 12 * 8 = 98 bytes, the least that
  // dataChanged accepts.
  std::vector<OdUInt8> out = {1, 0};
  for (unsigned r = 0; r < 3; ++r)
    for (unsigned c = 0; c < 4; ++c)
      putDouble(out, m_matrix[r][c]);
  m_data.swap(out);
}

void OdDgTerrainTransformationXAttribute::dataChanged()
{
  if (m_data.size() < 98)
    return;
  OdByteReader r(m_data.data(), m_data.size());
  r.skip(2);
  OdGeMatrix3d m;
  for (unsigned row = 0; row < 3; ++row)
    for (unsigned c = 0; c < 4; ++c)
      m[row][c] = checkedDouble(r);
  m_matrix = m;
}

OdDgTerrainDisplayStyleXAttribute::OdDgTerrainDisplayStyleXAttribute()
{
  setClassValue(0x58EC0001);
  setDisplayStyle(0);
}

void OdDgTerrainDisplayStyleXAttribute::setDisplayStyle(OdInt32 style)
{
  m_style = style;
  std::vector<OdUInt8> out;
  // The sign survives the unsigned word: -1 is stored as FF FF FF FF, and dataChanged casts it
  // back to -1.
  putU32(out, static_cast<OdUInt32>(style));
  m_data.swap(out);
}

void OdDgTerrainDisplayStyleXAttribute::dataChanged()
{
  if (m_data.size() < 4)
    return;
  OdByteReader r(m_data.data(), m_data.size());
  m_style = static_cast<OdInt32>(r.readU32());
}

OdDgTerrainControlReferenceXAttribute::OdDgTerrainControlReferenceXAttribute()
{
  setClassValue(0x58EC0064);
  setControlElementHandle(0);
}

void OdDgTerrainControlReferenceXAttribute::setControlElementHandle(OdUInt32 handle)
{
  m_handle = handle;
  // The three lead bytes put the handle at offset 3 and make 7 bytes in all; dataChanged skips
  // them unchecked.
  std::vector<OdUInt8> out = {1, 0, 21};
  putU32(out, handle);
  m_data.swap(out);
}

void OdDgTerrainControlReferenceXAttribute::dataChanged()
{
  if (m_data.size() < 7)
    return;
  OdByteReader r(m_data.data(), m_data.size());
  r.skip(3);
  m_handle = r.readU32();
}

void OdDgTerrainStringXAttribute::setText(const OdString& text)
{
  m_text = text;
  std::vector<OdUInt8> out;
  out.reserve(2 * static_cast<std::size_t>(text.getLength()));
  for (int i = 0; i < text.getLength(); ++i)
  {
    // Keeps the low 16 bits of each character, whatever the width of wchar_t. No length and no
    // closing zero are stored, so the reader goes by the byte count.
    const OdUInt32 unit = static_cast<OdUInt32>(text.c_str()[i]) & 0xFFFFu;
    OdDgRecordFields::putU16(out, static_cast<OdUInt16>(unit));
  }
  m_data.swap(out);
}

void OdDgTerrainStringXAttribute::dataChanged()
{
  std::wstring text;
  OdByteReader units(m_data.data(), m_data.size());
  // An odd last byte is ignored.
  while (units.canRead(2))
  {
    const OdUInt16 unit = units.readU16();
    // A zero unit is dropped and does not end the text: 41 00 00 00 42 00 reads as "AB".
    if (unit)
      text.push_back(static_cast<wchar_t>(unit));
  }
  m_text = OdString(text);
}
