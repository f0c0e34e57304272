/*
 * Converts between a text's stored bytes and its string, with the mark at the front of the bytes
 * choosing the decoder. Encoding first tries a one-byte form, which is taken only when it reads
 * back as the same string, and otherwise falls back to 16-bit units. Both encode entry points
 * build their bytes in a local buffer and end in the same size check, so a refused text leaves the
 * caller's buffer alone. The functions share no state, and the big-font pair translates single
 * codes through a code page.
 */
#include "elements/DgTextStoredText.h"

#include <algorithm>
#include <string>

#include "record/DgRecordBytes.h"
#include "OdByteReader.h"

namespace
{
// The limit counts the mark too: 2 mark bytes and 32766 units make 65534 and fit, one more unit
// makes 65536 and is refused.
const std::size_t kMaxStoredBytes = 0xFFFF;

OdString fromUnits(const OdUInt8* b, std::size_t size)
{
  // Units from byte 2 on; an odd last byte belongs to no unit.
  std::wstring text;
  // The size test comes first because size is unsigned, and subtracting 2 from 0 or 1 would wrap
  // to a huge count.
  const std::size_t units = size >= 2 ? (size - 2) / 2 : 0;
  text.reserve(units);
  const OdByteReader r(b, size);
  for (std::size_t i = 0; i < units; ++i)
  {
    OdUInt32 u = r.u16At(2 + 2 * i);
    // Requiring a following unit keeps the read of the low half inside the bytes. A high surrogate
    // without its low half is kept as it is.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units)
    {
      const OdUInt32 low = r.u16At(4 + 2 * i);
      if (low >= 0xDC00 && low <= 0xDFFF)
      {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of i skips the
        // low half just used.
        u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    text.push_back(static_cast<wchar_t>(u));
  }
  return OdString(std::move(text));
}

void putUnits(const OdString& text, std::vector<OdUInt8>& out)
{
  auto put = [&](OdUInt32 u) { OdDgRecordFields::putU16(out, static_cast<OdUInt16>(u)); };
  for (int i = 0; i < text.getLength(); ++i)
  {
    const OdUInt32 c = static_cast<OdUInt32>(text.c_str()[i]);
    if (c > 0xFFFF && c <= 0x10FFFF)
    {
      // The inverse of the joining in fromUnits: 0x1F600 leaves v = 0xF600, whose top bits 0x3D
      // give D83D and whose low ten bits 0x200 give DE00.
      const OdUInt32 v = c - 0x10000;
      put(0xD800 + (v >> 10));
      put(0xDC00 + (v & 0x3FF));
    }
    else
      put(c > 0x10FFFF ? 0xFFFD : c);
  }
}

// Counts the bytes before the first zero, or all of them when there is none, so stored text needs
// no terminator.
std::size_t upToZero(const OdUInt8* b, std::size_t size)
{
  std::size_t n = 0;
  while (n < size && b[n] != 0)
    ++n;
  return n;
}
} // namespace

OdDgStoredTextForm odDgStoredTextForm(const OdUInt8* b, std::size_t size)
{
  if (!b || size < 2 || b[0] != 0xFF || (b[1] != 0xFE && b[1] != 0xFD))
    return OdDgStoredTextForm::kPlain8Bit;
  if (b[1] == 0xFD)
    return OdDgStoredTextForm::kMappedWide;
  // FF FE begins both remaining forms, so the longer mark must be tested before settling for wide.
  // Two or three bytes starting FF FE are wide and hold no whole unit.
  if (size >= 4 && b[2] == 0x01 && b[3] == 0x00)
    return OdDgStoredTextForm::kMarked8Bit;
  return OdDgStoredTextForm::kWide;
}

OdString odDgDecodeStoredText(const OdUInt8* b, std::size_t size, OdUInt32 fontNumber, OdCodePageId codePage,
                              const OdDgBigFontMapping* bigFont)
{
  if (!b || !size)
    return OdString();
  switch (odDgStoredTextForm(b, size))
  {
  case OdDgStoredTextForm::kPlain8Bit:
  {
    const std::size_t n = upToZero(b, size);
    if (fontNumber > 255)
      return OdString(odMultiByteToWide(reinterpret_cast<const char*>(b), n, codePage));
    // Resource fonts index their glyphs by the byte itself.
    return OdString(std::wstring(b, b + n));
  }
  case OdDgStoredTextForm::kMarked8Bit:
  {
    // The form test has already ensured at least 4 bytes, so size - 4 cannot wrap. The font number
    // plays no part in this form.
    const std::size_t n = upToZero(b + 4, size - 4);
    return OdString(odMultiByteToWide(reinterpret_cast<const char*>(b + 4), n, codePage));
  }
  case OdDgStoredTextForm::kMappedWide:
    if (bigFont && bigFont->applies())
      return odDgDecodeBigFontCodes(b, size, bigFont->fontHas, bigFont->codePage);
    // Without an applicable mapping the units are read as characters, just as in the wide form.
    break;
  case OdDgStoredTextForm::kWide:
    break;
  }
  return fromUnits(b, size);
}

namespace
{
// The plain form when every character has one byte in the page and comes
// back unchanged from it (a page writes '?' for what it lacks).
bool tryPlain(const OdString& text, OdUInt32 font, OdCodePageId cp, std::vector<OdUInt8>& bytes)
{
  const std::size_t length = static_cast<std::size_t>(text.getLength());
  const std::string narrow = odWideToMultiByte(text.c_str(), length, cp);
  const OdUInt8* b = reinterpret_cast<const OdUInt8*>(narrow.data());
  // Each test guards the way back: a differing length means some character did not take one byte,
  // a zero byte would end the text early, and bytes that begin like a mark, such as FF FE, would
  // be read as another form.
  if (narrow.size() != length || narrow.find('\0') != std::string::npos ||
      odDgStoredTextForm(b, narrow.size()) != OdDgStoredTextForm::kPlain8Bit)
    return false;
  // Resource fonts read each byte as its character: the bytes come back
  // unchanged when they are the characters, with no text decoded to say so.
  if (font <= 255 ? !std::equal(b, b + length, text.c_str(), [](OdUInt8 c, OdChar w) { return OdChar(c) == w; })
                  : odDgDecodeStoredText(b, narrow.size(), font, cp) != text)
    return false;
  // Set only on success, so after a refusal the caller can go on to another form with its buffer
  // unchanged.
  bytes.assign(narrow.begin(), narrow.end());
  return true;
}

// The marked form while every character is below 256 and reads back the
// same through the page.
bool tryMarked(const OdString& text, OdUInt32 font, OdCodePageId cp, std::vector<OdUInt8>& bytes)
{
  std::vector<OdUInt8> b{0xFF, 0xFE, 0x01, 0x00};
  for (int i = 0; i < text.getLength(); ++i)
  {
    const OdUInt32 c = static_cast<OdUInt32>(text.c_str()[i]);
    // Zero is refused because decoding stops at the first zero byte and would lose the rest.
    if (c == 0 || c > 0xFF)
      return false;
    b.push_back(static_cast<OdUInt8>(c));
  }
  // The bytes are character codes but are decoded through the page, so a page that gives a byte
  // above 0x7F another meaning fails here and the caller picks another form.
  if (odDgDecodeStoredText(b.data(), b.size(), font, cp) != text)
    return false;
  bytes.swap(b);
  return true;
}

void wide(const OdString& text, OdUInt8 mark, std::vector<OdUInt8>& bytes)
{
  bytes = {0xFF, mark};
  putUnits(text, bytes);
}

// The mapped wide form: big-font codes where a mapping applies, else the
// characters' own units.
void mappedWide(const OdString& text, const OdDgBigFontMapping* bigFont, std::vector<OdUInt8>& bytes)
{
  if (!bigFont || !bigFont->applies())
    return wide(text, 0xFD, bytes);
  bytes = {0xFF, 0xFD};
  for (OdUInt16 code : odDgEncodeBigFontCodes(text, bigFont->fontHas, bigFont->codePage))
    OdDgRecordFields::putU16(bytes, code);
}

OdResult finish(std::vector<OdUInt8>& bytes, std::vector<OdUInt8>& out)
{
  if (bytes.size() > kMaxStoredBytes)
    return eInvalidInput;
  // Swapped in only after the size check, which is what leaves out unchanged on refusal.
  out.swap(bytes);
  return eOk;
}
} // namespace

OdResult odDgEncodeStoredText(const OdString& text, OdUInt32 fontNumber, OdCodePageId codePage,
                              std::vector<OdUInt8>& out, const OdDgBigFontMapping* bigFont)
{
  std::vector<OdUInt8> bytes;
  if (fontNumber <= 1023)
  {
    // The empty text passes tryPlain and is stored as no bytes at all.
    if (!tryPlain(text, fontNumber, codePage, bytes))
      mappedWide(text, bigFont, bytes);
  }
  else if (!tryMarked(text, fontNumber, codePage, bytes))
    wide(text, 0xFE, bytes);
  return finish(bytes, out);
}

OdResult odDgEncodeStoredText(const OdString& text, OdUInt32 fontNumber, OdCodePageId codePage,
                              OdDgStoredTextForm readForm, std::vector<OdUInt8>& out,
                              const OdDgBigFontMapping* bigFont)
{
  std::vector<OdUInt8> bytes;
  bool kept = false;
  switch (readForm)
  {
  case OdDgStoredTextForm::kPlain8Bit:
    kept = tryPlain(text, fontNumber, codePage, bytes);
    break;
  case OdDgStoredTextForm::kMarked8Bit:
    kept = tryMarked(text, fontNumber, codePage, bytes);
    break;
  case OdDgStoredTextForm::kMappedWide:
    mappedWide(text, bigFont, bytes);
    kept = true;
    break;
  case OdDgStoredTextForm::kWide:
    wide(text, 0xFE, bytes);
    kept = true;
    break;
  }
  // The read form no longer holds the text, so the choice starts afresh from the font number. A
  // plain text in font 1024 can thus become marked or wide.
  if (!kept)
    return odDgEncodeStoredText(text, fontNumber, codePage, out, bigFont);
  return finish(bytes, out);
}

namespace
{
// One code of a double-byte page as a character; 0 when the page has none.
OdUInt32 fromPage(OdUInt32 code, OdCodePageId cp)
{
  if (code < 0x80)
    return code;
  // Codes above 0xFF go to the page as two bytes, high first: 0x82A0 becomes 82 A0, which code
  // page 932 reads as U+3042. Codes from 0x80 to 0xFF go as one byte.
  char bytes[2];
  std::size_t n = 0;
  if (code > 0xFF)
    bytes[n++] = static_cast<char>(code >> 8);
  bytes[n++] = static_cast<char>(code & 0xFF);
  const std::wstring w = odMultiByteToWide(bytes, n, cp);
  // A question mark here can only be a substitute, since the real one is below 0x80 and has
  // already been returned.
  if (w.size() != 1 || w[0] == 0xFFFD || w[0] == L'?')
    return 0;
  return static_cast<OdUInt32>(w[0]);
}

// One character as a code of the page; 0 when the page has none.
OdUInt32 toPage(OdUInt32 c, OdCodePageId cp)
{
  if (c < 0x80)
    return c;
  const OdChar ch = static_cast<OdChar>(c);
  const std::string b = odWideToMultiByte(&ch, 1, cp);
  // The casts to unsigned bytes matter where char is signed: without them A0 would extend its sign
  // over the high byte. 82 A0 gives 0x82A0.
  if (b.size() == 2)
    return (OdUInt32(OdUInt8(b[0])) << 8) | OdUInt8(b[1]);
  if (b.size() == 1 && b[0] != '?')
    return OdUInt8(b[0]);
  return 0;
}
} // namespace

OdString odDgDecodeBigFontCodes(const OdUInt8* b, std::size_t size, const std::function<bool(OdUInt32)>& fontHas,
                                OdCodePageId cp)
{
  std::wstring text;
  const std::size_t units = b && size >= 2 ? (size - 2) / 2 : 0;
  const OdByteReader r(b, size);
  for (std::size_t i = 0; i < units; ++i)
  {
    const OdUInt32 code = r.u16At(2 + 2 * i);
    OdUInt32 c = code;
    // The font is asked first, so a code it draws is never translated, even if the page knows it
    // too.
    if (!(fontHas && fontHas(code)))
      if (const OdUInt32 u = fromPage(code, cp))
        c = u;
    text.push_back(static_cast<wchar_t>(c));
  }
  return OdString(text.c_str());
}

std::vector<OdUInt16> odDgEncodeBigFontCodes(const OdString& text, const std::function<bool(OdUInt32)>& fontHas,
                                             OdCodePageId cp)
{
  std::vector<OdUInt16> codes;
  for (int i = 0; i < text.getLength(); ++i)
  {
    const OdUInt32 c = static_cast<OdUInt32>(text.c_str()[i]);
    OdUInt32 code = c;
    if (!(fontHas && fontHas(c)))
      if (const OdUInt32 k = toPage(c, cp))
        code = k;
    codes.push_back(static_cast<OdUInt16>(code));
  }
  return codes;
}
