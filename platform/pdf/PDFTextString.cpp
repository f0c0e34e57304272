/*
 * Converts text between UTF-8, lists of code points and the bytes of PDF text strings.
 * PDFTextString encodes from one decoded string: it first tries a single byte per character
 * through the tables below, and at the first character without such a byte it starts over and
 * writes everything as UTF-16BE. Decoding chooses its branch by the first two bytes of the text
 * alone, as nothing else records which encoding is in use.
 */
#include "PDFTextString.h"

#include "PdfSyntax.h"

namespace
{
const unsigned long replacementCharacter = 0xFFFD;

// PDFDocEncoding differs from Latin-1 only in these ranges (ISO 32000-1, Annex D).
const unsigned short docEncoding18To1F[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
// Indexed by byte minus 0x80: the zero at index 31 marks byte 0x9F as undefined, and index 32
// makes 0xA0 the euro sign.
const unsigned short docEncoding80ToA0[33] = {
  0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
  0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
  0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0x0000, 0x20AC};

// Code point of a PDFDocEncoding byte; 0 for the undefined codes.
unsigned long docEncodingToUnicode(unsigned char b)
{
  if (b >= 0x18 && b <= 0x1F)
    return docEncoding18To1F[b - 0x18];
  if (b >= 0x80 && b <= 0xA0)
    return docEncoding80ToA0[b - 0x80];
  if (b == 0xAD)
    return 0;
  return b;
}

// PDFDocEncoding byte of a code point; -1 when it has none.
int unicodeToDocEncoding(unsigned long c)
{
  // Code points 0x18-0x1F, 0x80-0xA0 and 0xAD must not pass unchanged, because those bytes read
  // back as something else; U+00A0, for one, ends at -1.
  if (c < 0x18 || (c >= 0x20 && c < 0x80) || (c >= 0xA1 && c <= 0xFF && c != 0xAD))
    return static_cast<int>(c);
  for (int i = 0; i < 8; ++i)
    if (docEncoding18To1F[i] == c)
      return 0x18 + i;
  for (int i = 0; i < 33; ++i)
    if (docEncoding80ToA0[i] == c && c != 0)
      return 0x80 + i;
  return -1;
}

void appendUtf16BE(std::string& out, unsigned long c)
{
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    c = replacementCharacter;
  if (c >= 0x10000)
  {
    // U+1F600 leaves 0xF600 here: its upper bits 0x3D give 0xD83D, its lower ten bits 0x200 give
    // 0xDE00.
    c -= 0x10000;
    unsigned long high = 0xD800 + (c >> 10), low = 0xDC00 + (c & 0x3FF);
    out += static_cast<char>(high >> 8);
    out += static_cast<char>(high & 0xFF);
    out += static_cast<char>(low >> 8);
    out += static_cast<char>(low & 0xFF);
  }
  else
  {
    out += static_cast<char>(c >> 8);
    out += static_cast<char>(c & 0xFF);
  }
}
} // namespace

UnicodeString& UnicodeString::FromUTF8(const std::string& utf8)
{
  codes.clear();
  for (unsigned long c : pdfsyntax::decodeUtf8(utf8))
    codes.push_back(c);
  return *this;
}

std::string UnicodeString::ToUTF8() const
{
  std::string out;
  for (unsigned long c : codes)
    pdfsyntax::appendUtf8(out, c);
  return out;
}

PDFTextString& PDFTextString::FromUTF8(const std::string& utf8)
{
  std::u32string codes = pdfsyntax::decodeUtf8(utf8);
  std::string single;
  bool fits = true;
  for (char32_t c : codes)
  {
    int b = unicodeToDocEncoding(c);
    if (b < 0)
    {
      fits = false;
      break;
    }
    single += static_cast<char>(b);
  }
  if (fits)
  {
    text = single;
    return *this;
  }
  text = "\xFE\xFF";
  for (char32_t c : codes)
    appendUtf16BE(text, c);
  return *this;
}

std::string PDFTextString::ToUTF8String() const
{
  std::string out;
  if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFE && static_cast<unsigned char>(text[1]) == 0xFF)
  {
    // An odd byte at the end is dropped.
    for (size_t i = 2; i + 1 < text.size(); i += 2)
    {
      unsigned long unit = (static_cast<unsigned char>(text[i]) << 8) | static_cast<unsigned char>(text[i + 1]);
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < text.size())
      {
        unsigned long low = (static_cast<unsigned char>(text[i + 2]) << 8) | static_cast<unsigned char>(text[i + 3]);
        if (low >= 0xDC00 && low <= 0xDFFF)
        {
          pdfsyntax::appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
          // With the loop's own step this passes all four bytes of the pair.
          i += 2;
          continue;
        }
      }
      // A surrogate without its partner uses up only its own two bytes, so the unit after it is
      // still decoded.
      pdfsyntax::appendUtf8(out, (unit >= 0xD800 && unit <= 0xDFFF) ? replacementCharacter : unit);
    }
    return out;
  }
  for (unsigned char b : text)
  {
    unsigned long c = docEncodingToUnicode(b);
    // Byte 0 is a real U+0000, whereas 0 for 0x9F or 0xAD means undefined.
    pdfsyntax::appendUtf8(out, c == 0 && b != 0 ? replacementCharacter : c);
  }
  return out;
}

std::string PDFTextString::ToLiteral() const
{
  return pdfsyntax::literalString(text);
}
