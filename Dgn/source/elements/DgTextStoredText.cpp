#include "DgTextStoredText.h"

#include <string>

namespace
{
const std::size_t kMaxStoredBytes = 0xFFFF;

OdString fromUnits(const OdUInt8* b, std::size_t size)
{
  // Units from byte 2 on; an odd last byte belongs to no unit.
  std::wstring text;
  const std::size_t units = size >= 2 ? (size - 2) / 2 : 0;
  for (std::size_t i = 0; i < units; ++i)
  {
    OdUInt32 u = b[2 + 2 * i] | (OdUInt32(b[3 + 2 * i]) << 8);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units)
    {
      const OdUInt32 low = b[4 + 2 * i] | (OdUInt32(b[5 + 2 * i]) << 8);
      if (low >= 0xDC00 && low <= 0xDFFF)
      {
        u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    text.push_back(static_cast<wchar_t>(u));
  }
  return OdString(text.c_str());
}

void putUnits(const OdString& text, std::vector<OdUInt8>& out)
{
  auto put = [&](OdUInt32 u) {
    out.push_back(static_cast<OdUInt8>(u & 0xFF));
    out.push_back(static_cast<OdUInt8>(u >> 8));
  };
  for (int i = 0; i < text.getLength(); ++i)
  {
    const OdUInt32 c = static_cast<OdUInt32>(text.c_str()[i]);
    if (c > 0xFFFF && c <= 0x10FFFF)
    {
      const OdUInt32 v = c - 0x10000;
      put(0xD800 + (v >> 10));
      put(0xDC00 + (v & 0x3FF));
    }
    else
      put(c > 0x10FFFF ? 0xFFFD : c);
  }
}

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
  if (size >= 4 && b[2] == 0x01 && b[3] == 0x00)
    return OdDgStoredTextForm::kMarked8Bit;
  return OdDgStoredTextForm::kWide;
}

OdString odDgDecodeStoredText(const OdUInt8* b, std::size_t size, OdUInt32 fontNumber, OdCodePageId codePage)
{
  if (!b || !size)
    return OdString();
  switch (odDgStoredTextForm(b, size))
  {
  case OdDgStoredTextForm::kPlain8Bit:
  {
    const std::size_t n = upToZero(b, size);
    if (fontNumber > 255)
      return OdString(odMultiByteToWide(reinterpret_cast<const char*>(b), n, codePage).c_str());
    // Resource fonts index their glyphs by the byte itself.
    std::wstring text;
    for (std::size_t i = 0; i < n; ++i)
      text.push_back(static_cast<wchar_t>(b[i]));
    return OdString(text.c_str());
  }
  case OdDgStoredTextForm::kMarked8Bit:
  {
    const std::size_t n = upToZero(b + 4, size - 4);
    return OdString(odMultiByteToWide(reinterpret_cast<const char*>(b + 4), n, codePage).c_str());
  }
  case OdDgStoredTextForm::kMappedWide:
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
  if (narrow.size() != length || narrow.find('\0') != std::string::npos ||
      odDgStoredTextForm(b, narrow.size()) != OdDgStoredTextForm::kPlain8Bit ||
      odDgDecodeStoredText(b, narrow.size(), font, cp) != text)
    return false;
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
    if (c == 0 || c > 0xFF)
      return false;
    b.push_back(static_cast<OdUInt8>(c));
  }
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

OdResult finish(std::vector<OdUInt8>& bytes, std::vector<OdUInt8>& out)
{
  if (bytes.size() > kMaxStoredBytes)
    return eInvalidInput;
  out.swap(bytes);
  return eOk;
}
} // namespace

OdResult odDgEncodeStoredText(const OdString& text, OdUInt32 fontNumber, OdCodePageId codePage,
                              std::vector<OdUInt8>& out)
{
  std::vector<OdUInt8> bytes;
  if (fontNumber <= 1023)
  {
    if (!tryPlain(text, fontNumber, codePage, bytes))
      wide(text, 0xFD, bytes);
  }
  else if (!tryMarked(text, fontNumber, codePage, bytes))
    wide(text, 0xFE, bytes);
  return finish(bytes, out);
}

OdResult odDgEncodeStoredText(const OdString& text, OdUInt32 fontNumber, OdCodePageId codePage,
                              OdDgStoredTextForm readForm, std::vector<OdUInt8>& out)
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
    wide(text, 0xFD, bytes);
    kept = true;
    break;
  case OdDgStoredTextForm::kWide:
    wide(text, 0xFE, bytes);
    kept = true;
    break;
  }
  if (!kept)
    return odDgEncodeStoredText(text, fontNumber, codePage, out);
  return finish(bytes, out);
}
