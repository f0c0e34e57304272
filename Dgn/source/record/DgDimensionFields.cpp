/*
 * Converts a dimension's fixed fields and its texts between stored bytes and memory. The fixed
 * fields' read and write walk one sequence, so a change of order or width in one must be matched
 * in the other and in kFixedSize. Doubles are cleaned by storedDouble on reading only; write puts
 * them as held. Texts carry no length: a marker at the start picks the form and a zero ends them.
 */
#include "record/DgDimensionFields.h"

#include <cstring>
#include <string>

#include "record/DgLinkageStore.h"
#include "record/DgRecordBytes.h"
#include "record/DgRecordView.h"
#include "record/DgSymbologyTriple.h"

namespace OdDgDimensionFields
{
double storedDouble(OdUInt64 bits)
{
  const unsigned exponent = unsigned((bits >> 52) & 0x7FF);
  // Tested on the integer bits: 0xFFF0000000000000, minus infinity, has exponent 0x7FF and its top
  // bit set, so it gives -0.0.
  if (exponent == 0 || exponent == 0x7FF)
    return (bits >> 63) ? -0.0 : 0.0;
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

namespace
{
OdString latin1(const std::string& s)
{
  std::wstring w;
  // Unsigned, so that byte 0xE9 becomes 233 and is not sign-extended.
  for (unsigned char c : s)
    w.push_back(static_cast<wchar_t>(c));
  return OdString(w);
}
} // namespace

OdString readText(OdByteReader& r)
{
  const std::size_t start = r.position();
  const std::string s = r.readCString();
  if (s.size() >= 2 && static_cast<unsigned char>(s[0]) == 0xFF && static_cast<unsigned char>(s[1]) == 0xFE)
  {
    // The zero byte of the marker ended the first read, so exactly three characters arrive and the
    // reader already stands on the 8-bit text.
    if (s.size() == 3 && s[2] == 0x01)
      return latin1(r.readCString());
    // Wide characters may hold zero bytes ('A' is 41 00), which end the first read too early;
    // start again just after the two marker bytes.
    r.seek(start + 2);
    std::wstring w;
    for (;;)
    {
      const OdUInt16 c = r.readU16();
      if (c == 0)
        break;
      w.push_back(static_cast<wchar_t>(c));
    }
    return OdString(w);
  }
  return latin1(s);
}

void putText(std::vector<OdUInt8>& out, const OdString& text)
{
  bool wide = false;
  for (int i = 0; i < text.getLength(); ++i)
    wide = wide || static_cast<OdUInt32>(text.getAt(i)) > 0xFFu || text.getAt(i) == 0;
  if (!wide)
  {
    for (int i = 0; i < text.getLength(); ++i)
      out.push_back(static_cast<OdUInt8>(text.getAt(i)));
    out.push_back(0);
    return;
  }
  out.push_back(0xFF);
  out.push_back(0xFE);
  for (int i = 0; i < text.getLength(); ++i)
  {
    const OdUInt32 c = static_cast<OdUInt32>(text.getAt(i)) & 0xFFFFu;
    // Tested after the cut to 16 bits: 0x10000 becomes 0 too, and readText would take it as the
    // end.
    if (c == 0)
      continue;
    OdDgRecordFields::putU16(out, static_cast<OdUInt16>(c));
  }
  out.push_back(0);
  out.push_back(0);
}

} // namespace OdDgDimensionFields

void OdDgDimensionFixedFields::read(OdByteReader& r)
{
  using OdDgDimensionFields::storedDouble;
  OdByteReader b = r.subReader(OdDgDimensionFields::kFixedSize);
  auto d = [&b] { return storedDouble(b.readU64()); };
  // Filled aside and assigned last, so a read that throws leaves this object as it was.
  OdDgDimensionFixedFields f{};
  f.dimStyleHandle = b.readU64();
  f.textStyleEntryId = b.readU32();
  f.preservedWord = b.readU32();
  f.scaleFactor = d();
  f.suppressed = b.readU32();
  // 8 + 4 + 4 + 8 + 4 bytes come before, which gives kVersionAt, 28.
  f.version = b.readU8();
  f.dimensionType = b.readU8();
  f.auxByte = b.readU8();
  f.pointCount = b.readU8();
  f.optionCount = b.readU8();
  f.preservedByte = b.readU8();
  f.auxShort = b.readI16();
  CDGSymbology symbology;
  readSymbology(symbology, b);
  f.lineStyle = static_cast<OdUInt32>(symbology.lineStyle);
  f.lineWeight = symbology.lineWeight;
  f.color = symbology.color;
  f.textWidth = d();
  f.textHeight = d();
  f.textFontEntryId = b.readU32();
  f.textColor = b.readU32();
  f.textWeight = b.readU32();
  f.textFlags = b.readU32();
  f.accuracy = b.readU16();
  f.textFormatFlags = b.readU32();
  f.preservedShort = b.readI16();
  for (double& g : f.geometryDistances)
    g = d();
  // Nine distances from offset 88 end at 160, kDimFlagsAt.
  f.dimFlags = b.readU32();
  f.templateFlags = b.readU32();
  for (double& q : f.storedRotation)
    q = d();
  *this = f;
}

void OdDgDimensionFixedFields::write(std::vector<OdUInt8>& out) const
{
  using namespace OdDgRecordFields;
  putU64(out, dimStyleHandle);
  putU32(out, textStyleEntryId);
  putU32(out, preservedWord);
  putDouble(out, scaleFactor);
  putU32(out, suppressed);
  // This order keeps the counts at kPointCountAt and kOptionCountAt.
  for (OdUInt8 v : {version, dimensionType, auxByte, pointCount, optionCount, preservedByte})
    out.push_back(v);
  putU16(out, static_cast<OdUInt16>(auxShort));
  CDGSymbology symbology;
  symbology.lineStyle = static_cast<OdInt32>(lineStyle);
  symbology.lineWeight = lineWeight;
  symbology.color = color;
  writeSymbology(symbology, out);
  putDouble(out, textWidth);
  putDouble(out, textHeight);
  putU32(out, textFontEntryId);
  putU32(out, textColor);
  putU32(out, textWeight);
  putU32(out, textFlags);
  putU16(out, accuracy);
  putU32(out, textFormatFlags);
  putU16(out, static_cast<OdUInt16>(preservedShort));
  for (double g : geometryDistances)
    putDouble(out, g);
  putU32(out, dimFlags);
  putU32(out, templateFlags);
  for (double q : storedRotation)
    putDouble(out, q);
}
