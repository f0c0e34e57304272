/*
 * Reads V7 texts and text nodes from the input stream into their records, and holds the setters
 * and text decoding they need. Each reader starts with the display header and then takes the
 * fields strictly in file order, since each read moves the stream on. A text's font number selects
 * the code page its bytes are decoded with, so the font has to be known before the characters. A
 * text node reads its own fields first and then has the following records of the file read as its
 * components. Text options are kept in the record's linkages, not in a member.
 */
#include "v7io/text/IsffText.h"

#include <cmath>
#include <string>

#include "OdCodePage.h"
#include "OdError.h"
#include "OdFontTable.h"
#include "text/DgTextFonts.h"
#include "v7io/IsffLibrary.h"
#include "v7io/IsffRecordKinds.h"
#include "v7io/linear/IsffLinear.h"

namespace
{
// Row by row: v[5] goes to row 1, column 2. Elements outside the upper 3x3 part are not touched.
void setRows(OdGeMatrix3d& m, const double (&v)[9])
{
  for (int i = 0; i < 9; ++i)
    m[i / 3][i % 3] = v[i];
}
} // namespace

// ---------------------------------------------------------------------------
// Text options

DG_TEXT_OPTIONS odIsffGetTextOptions(const CDispHeader& record) { return getTextOptions(record.getAttributes()); }

void odIsffSetTextOptions(CDispHeader& record, const DG_TEXT_OPTIONS& options)
{
  // Taken before the change, because afterwards an appended linkage looks the same as one that was
  // there already.
  const bool had = findTextOptions(record.getAttributes()) != nullptr;
  setTextOptions(record.attributes(), options);
  // finishDisplayPart writes linkages only when this property bit is set, so without it a newly
  // added linkage would not reach the file.
  if (!had && findTextOptions(record.getAttributes()))
    record.setProperties(static_cast<OdUInt16>(record.getProperties() | 0x0800));
}

// ---------------------------------------------------------------------------
// Decoding

int odIsffFontCodePage(OdUInt8 font)
{
  OdString name = odDgGetV7FontName(font);
  if (name.isEmpty())
    return CP_UNDEFINED;
  // The later of the two separators wins, so paths written in either style, or mixed, lose their
  // folders.
  const int cut = std::max(name.reverseFind(L'\\'), name.reverseFind(L'/'));
  if (cut >= 0)
    name = name.mid(cut + 1);
  // Any dot counts as an extension: "abc" becomes "abc.shx" while "abc.fon" stays as it is.
  if (name.find(L'.') < 0)
    name += L".shx";
  // The platform's font services know the big fonts and their code pages.
  return odBigFontCodePage(name);
}

OdString odIsffDecodeText(const OdUInt8* b, OdUInt32 n, int codePage)
{
  std::wstring s;
  // This four-byte marker has to be tested first: it begins with FF FE and would otherwise be
  // taken for 16-bit text.
  if (n > 3 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0x01 && b[3] == 0x00)
  {
    // Without a big-font page the platform's default conversion reads it.
    s = odMultiByteToWide(reinterpret_cast<const char*>(b + 4), n - 4, static_cast<OdCodePageId>(codePage));
    return OdString(s.c_str());
  }
  // Units are stored low byte first: FF FD 41 00 42 gives "A", and the lone 42 is dropped.
  if (n > 2 && b[0] == 0xFF && (b[1] == 0xFE || b[1] == 0xFD))
  {
    // An odd count leaves the last byte out.
    for (OdUInt32 i = 2; i + 1 < n; i += 2)
      s.push_back(static_cast<wchar_t>(b[i] | (b[i + 1] << 8)));
    // Going through c_str() ends the text at its first zero unit, as the loop below does for
    // single bytes.
    return OdString(s.c_str());
  }
  // Every byte is the character of its code, so 0x80 to 0xFF stay U+0080
  // to U+00FF.
  for (OdUInt32 i = 0; i < n && b[i] != 0; ++i)
    s.push_back(static_cast<wchar_t>(b[i]));
  return OdString(s.c_str());
}

// ---------------------------------------------------------------------------
// Texts

CIsffText::CIsffText() = default;

void CIsffText::setRotation(double m00, double m01, double m02, double m10, double m11, double m12, double m20,
                            double m21, double m22)
{
  setRows(m_rotation, {m00, m01, m02, m10, m11, m12, m20, m21, m22});
}

bool CIsffText::setNumEnterDataFields(int count)
{
  if (count < 0)
    return false;
  m_fields.resize(static_cast<unsigned>(count));
  return true;
}

bool CIsffText::setEnterDataField(int index, const IsffEnterDataField& field)
{
  // The list does not grow here, so setNumEnterDataFields must come first, as in readText.
  if (index < 0 || index >= getNumEnterDataFields())
    return false;
  m_fields[static_cast<unsigned>(index)] = field;
  return true;
}

bool CIsffText::getEnterDataField(int index, IsffEnterDataField& field) const
{
  if (index < 0 || index >= getNumEnterDataFields())
    return false;
  field = m_fields[static_cast<unsigned>(index)];
  return true;
}

CIsffInStream& readText(CIsffInStream& in, CIsffText* record)
{
  if (!record)
    throw OdError(eInvalidInput);
  in.readDisplayHeader(record);
  const OdUInt16 fontWord = in.readWord();
  // One word carries both values: 0x0203 is font 3 with justification 2.
  record->m_font = static_cast<OdUInt8>(fontWord & 0xFF);
  record->m_justification = static_cast<OdUInt8>(fontWord >> 8);
  OdInt32 length = 0, height = 0;
  in.readInt32(length).readInt32(height);
  record->m_lengthMultiplier = length / in.divisor();
  record->m_heightMultiplier = height / in.divisor();
  readRotation(in, record->m_rotation);
  record->m_origin = in.readPoint();
  const OdUInt8 n = in.readByte();
  const OdUInt8 m = in.readByte();
  const OdBinaryData text = in.readBytes(n);
  // Possible only now that m_font is set; the code page matters just for text with the multibyte
  // marker.
  const int codePage = odIsffFontCodePage(record->m_font);
  record->m_text = odIsffDecodeText(text.data(), n, codePage);
  in.requireCount(m, 3);
  // Kept apart from m_fields, so it still tells the count read after setNumEnterDataFields has
  // changed the list.
  record->m_storedFieldCount = m;
  record->setNumEnterDataFields(m);
  for (int i = 0; i < m; ++i)
  {
    IsffEnterDataField f;
    for (OdUInt8& byte : f.bytes)
      byte = in.readByte();
    record->setEnterDataField(i, f);
  }
  // Entries have three bytes, so 3m is odd exactly when m is and n + m gives the parity: n = 5 and
  // m = 2 make 11 bytes and need the pad.
  if ((n + m) % 2)
    in.skip(1);
  return in;
}

// ---------------------------------------------------------------------------
// Text nodes

CIsffTextNode::CIsffTextNode() = default;

void CIsffTextNode::setRotation(double m00, double m01, double m02, double m10, double m11, double m12, double m20,
                                double m21, double m22)
{
  setRows(m_rotation, {m00, m01, m02, m10, m11, m12, m20, m21, m22});
}

OdUInt8 CIsffTextNode::getMaxUsed() const
{
  OdUInt8 longest = 0;
  for (CRecHeader* component : static_cast<const CIsffRecordsList&>(*this))
  {
    // Null entries and components of other types do not count towards the maximum.
    if (!component || component->getType() != 17)
      continue;
    if (const I_dgText* t = dynamic_cast<const I_dgText*>(component))
    {
      // The length wraps at 256: a text of 300 characters counts as 44.
      const OdUInt8 length = static_cast<OdUInt8>(t->getText().getLength() & 0xFF);
      if (length > longest)
        longest = length;
    }
  }
  return longest;
}

CIsffInStream& readTextNode(CIsffInStream& in, CIsffTextNode* record)
{
  if (!record)
    throw OdError(eInvalidInput);
  in.readDisplayHeader(record);
  in.readWord();
  record->m_storedCount = in.readWord();
  record->m_nodeNumber = in.readInt16();
  // The high byte is dropped because getMaxUsed works that value out from the components.
  record->m_maxLength = static_cast<OdUInt8>(in.readWord() & 0xFF);
  const OdUInt16 fontWord = in.readWord();
  record->m_font = static_cast<OdUInt8>(fontWord & 0xFF);
  record->m_justification = static_cast<OdUInt8>(fontWord >> 8);
  // Unlike in readText, the multipliers are not divided by the coordinate divisor; the node keeps
  // the stored integers and the writer puts them back unscaled.
  in.readInt32(record->m_lineSpacing).readInt32(record->m_lengthMultiplier).readInt32(record->m_heightMultiplier);
  readRotation(in, record->m_rotation);
  record->m_origin = in.readPoint();
  // The components are the next elements of the file, as many as the node
  // counts.
  struct Nesting
  {
    CIsffInStream& in;
    // The destructor undoes the nesting even when reading a component throws, so the stream's
    // nesting stays balanced.
    explicit Nesting(CIsffInStream& s) : in(s) { in.enterNested(); }
    ~Nesting() { in.leaveNested(); }
  } nesting(in);
  // m_storedCount must be read by now, as it says how many records belong to the node.
  I_dgLibraryImpl::readRecords(in, -1, record, record->m_storedCount, nullptr, false);
  return in;
}

ISFF_DEFINE_RECORD_KIND(Text, CIsffText, readText)
ISFF_DEFINE_RECORD_KIND(TextNode, CIsffTextNode, readTextNode)
