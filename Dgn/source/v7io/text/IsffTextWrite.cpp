// Texts and text nodes written back in the layouts their readers read.
#include "v7io/text/IsffText.h"

#include <cmath>
#include <vector>

#include "OdError.h"
#include "v7io/writer/IsffOutStream.h"

namespace
{
// The stored bytes of a text: one byte a character while every character
// has a code below 256 (the 8-bit form, which must not look like the
// marker of the wider forms); otherwise the 16-bit form, the marker FF FD
// and two bytes a character, so that no character is cut to its low byte.
// The reader takes FF FE as the 16-bit marker too, but FF FE 01 00 marks
// multibyte text, which a first character U+0001 would spell.
std::vector<OdUInt8> textBytes(const OdString& text)
{
  const int n = text.getLength();
  bool narrow = !(n > 0 && text.getAt(0) == 0xFF);
  for (int i = 0; i < n && narrow; ++i)
    narrow = text.getAt(i) > 0 && text.getAt(i) < 256;
  std::vector<OdUInt8> bytes;
  if (narrow)
  {
    for (int i = 0; i < n; ++i)
      bytes.push_back(static_cast<OdUInt8>(text.getAt(i)));
    return bytes;
  }
  bytes.push_back(0xFF);
  bytes.push_back(0xFD);
  for (int i = 0; i < n; ++i)
  {
    const OdUInt16 c = static_cast<OdUInt16>(text.getAt(i));
    bytes.push_back(static_cast<OdUInt8>(c & 0xFF));
    bytes.push_back(static_cast<OdUInt8>(c >> 8));
  }
  return bytes;
}
} // namespace

void writeTextElement(CIsffOutStream& out, CRecHeader* record)
{
  CIsffText* text = dynamic_cast<CIsffText*>(record);
  if (!text)
    throw OdError(eInvalidInput);
  const std::vector<OdUInt8> bytes = textBytes(text->getText());
  // The count is a byte: a longer text would be read back cut short.
  if (bytes.size() > 255)
    throw OdError(eInvalidInput, OdString(L"a V7 text holds at most 255 characters"));
  const int fields = text->getNumEnterDataFields();
  if (fields > 255)
    throw OdError(eInvalidInput, OdString(L"a V7 text holds at most 255 enter-data fields"));
  out.beginElement(text);
  out.writeDisplayHeader(text);
  out.writeWord(static_cast<OdUInt16>(text->getFont() | (text->getJustification() << 8)));
  const double s = out.scale();
  out.writeInt32(static_cast<OdInt32>(std::nearbyint(text->getLengthMultiplier() * s)));
  out.writeInt32(static_cast<OdInt32>(std::nearbyint(text->getHeightMultiplier() * s)));
  out.writeRotation(text->getRotation());
  out.writePoint(text->getOrigin());
  out.writeByte(static_cast<OdUInt8>(bytes.size())).writeByte(static_cast<OdUInt8>(fields));
  out.writeByteArray(bytes.data(), bytes.size());
  for (int i = 0; i < fields; ++i)
  {
    IsffEnterDataField field;
    text->getEnterDataField(i, field);
    for (OdUInt8 b : field.bytes)
      out.writeByte(b);
  }
  if ((bytes.size() + fields) % 2)
    out.writeByte(0);
  out.finishDisplayPart(text);
}

void writeTextNode(CIsffOutStream& out, CRecHeader* record)
{
  CIsffTextNode* node = dynamic_cast<CIsffTextNode*>(record);
  if (!node)
    throw OdError(eInvalidInput);
  if (node->getCount() > 0xFFFF)
    throw OdError(eInvalidInput, OdString(L"a V7 text node holds more components than its count can say"));
  out.beginElement(node);
  out.writeDisplayHeader(node);
  const OdUInt64 placeholder = out.tell();
  out.writeWord(0);
  out.writeWord(static_cast<OdUInt16>(node->getCount()));
  out.writeWord(static_cast<OdUInt16>(node->getNodeNumber()));
  out.writeWord(static_cast<OdUInt16>(node->getMaxLength() | (node->getMaxUsed() << 8)));
  out.writeWord(static_cast<OdUInt16>(node->getFont() | (node->getJustification() << 8)));
  out.writeInt32(node->getLineSpacing()).writeInt32(node->getLengthMultiplier()).writeInt32(node->getHeightMultiplier());
  out.writeRotation(node->getRotation());
  out.writePoint(node->getOrigin());
  out.finishDisplayPart(node);
  writeComponents(out, node);
  out.finishElement();
  const OdUInt64 words = (out.tell() - placeholder - 2) / 2;
  if (words > 0xFFFF)
    throw OdError(eInvalidInput, OdString(L"a V7 text node holds more than its word count can say"));
  out.patchWord(placeholder, static_cast<OdUInt16>(words));
}
