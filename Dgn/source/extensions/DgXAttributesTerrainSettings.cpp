/*
 * Reads and writes one terrain display settings record, whose leading code selects one of four
 * settings classes. dataChanged parses m_data into a fresh settings object, and record() composes
 * the bytes for the current one. A change to that object does not touch m_data; instead
 * m_recordOfStored remembers what record() gave for the stored data, and writeRawData compares
 * against it to choose between the stored bytes and a new record. The branches of dataChanged and
 * record(), like readVertex and writeVertex, mirror each other and must change together.
 */
#include "extensions/DgXAttributesTerrainSettings.h"
#include "extensions/DgXAttributeBytes.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "OdByteReader.h"
#include "OdError.h"

RX_CONS_DEFINE_MEMBERS(OdDgTerrainGraphicsSettingsXAttribute, OdDgXAttribute, OdDgTerrainGraphicsSettingsXAttribute)

void OdDgTerrainContourFeatureSettings::setSmoothingFactor(OdUInt32 factor)
{
  // Throws before the member changes. record() uses the factor minus 1 as an index into the ten
  // entries of kFactorCodes, so the range must match that table.
  if (factor < 1 || factor > 10)
    throw OdError(eOutOfRange);
  m_factor = factor;
}

namespace
{
typedef std::vector<OdUInt8> Bytes;
typedef OdDgTerrainGraphicsSettingsXAttribute X;

void put8(Bytes& out, OdUInt8 v)
{
  out.push_back(v);
}
void putText(Bytes& out, const OdString& text)
{
  // Each character goes out as one 16-bit unit and a 0 unit closes the text, so an empty text
  // still takes two bytes. There is no length in front; readText finds the end by the 0 alone.
  for (int i = 0; i < text.getLength(); ++i)
    dgxattr::putU16(out, static_cast<OdUInt16>(static_cast<OdUInt32>(text.getAt(i)) & 0xFFFFu));
  dgxattr::putU16(out, 0);
}

OdString readText(OdByteReader& r)
{
  std::wstring text;
  for (OdUInt16 unit = r.readU16(); unit != 0; unit = r.readU16())
    text.push_back(static_cast<wchar_t>(unit));
  return OdString(text);
}

// Zero, subnormal, infinite and NaN doubles read as 0, as in every terrain
// kind; the stored bytes stay as read until the settings are written.
double readDouble(OdByteReader& r)
{
  return dgxattr::checkedDouble(r);
}

// The smoothing factor travels as 5 in the high byte and the top 24 bits of
// its double; the reader looks at bits 9 to 15.
const OdUInt32 kFactorCodes[10] = {0x053FF000, 0x05400000, 0x05400800, 0x05401000, 0x05401400,
                                   0x05401800, 0x05401C00, 0x05402000, 0x05402200, 0x05402400};

// Record codes of the vertex kinds 0 to 4.
const OdUInt16 kVertexCodes[5] = {1013, 1004, 1008, 1009, 1007};

// The class made here must fit the type, because the reading and writing code downcasts with
// static_cast on the strength of the type alone. An unlisted type gives null, which record() turns
// into no bytes.
OdDgTerrainGraphicsSettingsPtr newSettings(OdUInt32 type)
{
  switch (type)
  {
  case X::kTriangles:
    return std::make_shared<OdDgTerrainTrianglesSettings>();
  case X::kVertexFeature:
    return std::make_shared<OdDgTerrainVertexFeatureSettings>();
  case X::kContourFeature:
    return std::make_shared<OdDgTerrainContourFeatureSettings>();
  case X::kSourceFeature:
    return std::make_shared<OdDgTerrainSourceFeatureSettings>();
  default:
    return OdDgTerrainGraphicsSettingsPtr();
  }
}

void readVertex(OdByteReader& r, OdDgTerrainVertexFeatureSettings& v, OdUInt16 code)
{
  // Passes the word that writeVertex puts first. From here the code selects one of three layouts,
  // which hold mostly the same fields in a different order.
  r.skip(2);
  OdString symbol;
  // The short layout ends after the symbol kind; the option flag, the extra number and the second
  // and third texts keep the values of a new object.
  if (code == 1007)
  {
    symbol = readText(r);
    v.setScaleX(readDouble(r));
    v.setScaleY(readDouble(r));
    v.setScaleZ(readDouble(r));
    v.setSymbolKind(r.readI32());
  }
  else if (code == 1013 || code == 1004)
  {
    r.skip(1);
    v.setOptionFlag(r.readU8() == 1);
    v.setScaleX(readDouble(r));
    v.setScaleY(readDouble(r));
    v.setScaleZ(readDouble(r));
    symbol = readText(r);
    v.setSymbolKind(r.readI32());
    v.setSecondText(readText(r));
    v.setThirdText(readText(r));
    v.setExtraNumber(r.readI32());
    // 26 bytes are the three doubles and the closing 16-bit word that writeVertex appends: 3 * 8 +
    // 2.
    r.skip(26);
  }
  else
  {
    v.setOptionFlag(r.readU8() == 1);
    symbol = readText(r);
    v.setScaleX(readDouble(r));
    v.setScaleY(readDouble(r));
    v.setScaleZ(readDouble(r));
    v.setSymbolKind(r.readI32());
    if (code == 1008)
      v.setExtraValue(readDouble(r));
    v.setExtraNumber(r.readI32());
    v.setSecondText(readText(r));
    v.setThirdText(readText(r));
    r.skip(26);
  }
  // The symbol's meaning depends on a kind stored after it, so the text waits in a local until
  // here. For kind 1 its first unit is the number, so the text "A" gives 65; for kind 2 it is the
  // text itself; for other kinds it is dropped.
  if (v.getSymbolKind() == 1)
    v.setSymbolNumber(symbol.isEmpty() ? 0 : static_cast<OdInt32>(symbol.getAt(0)));
  else if (v.getSymbolKind() == 2)
    v.setSymbolText(symbol);
}

void writeVertex(Bytes& out, const OdDgTerrainVertexFeatureSettings& v)
{
  // record() comes here only with a kind from 0 to 4, since any other gives code 0 and no record.
  // The branches below therefore cover kind 4, kinds 0 and 1, and kinds 2 and 3.
  const OdInt32 kind = v.getVertexKind();
  // A number 0 would be a closing unit too soon: it goes as no text, which
  // reads back as 0.
  OdString symbol;
  if (v.getSymbolKind() == 2)
    symbol = v.getSymbolText();
  else if (v.getSymbolKind() == 1 && (v.getSymbolNumber() & 0xFFFF) != 0)
    symbol = OdString(static_cast<OdChar>(v.getSymbolNumber() & 0xFFFF), 1);
  dgxattr::putU16(out, 1);
  if (kind == 4)
  {
    putText(out, symbol);
    dgxattr::putDouble(out, v.getScaleX());
    dgxattr::putDouble(out, v.getScaleY());
    dgxattr::putDouble(out, v.getScaleZ());
    dgxattr::putU32(out, static_cast<OdUInt32>(v.getSymbolKind()));
    return;
  }
  // Kinds 0 and 1 share a layout with an extra byte before the option flag and the scales before
  // the symbol; readVertex knows them by the codes 1013 and 1004.
  if (kind <= 1)
  {
    put8(out, 1);
    put8(out, v.getOptionFlag() ? 1 : 0);
    dgxattr::putDouble(out, v.getScaleX());
    dgxattr::putDouble(out, v.getScaleY());
    dgxattr::putDouble(out, v.getScaleZ());
    putText(out, symbol);
    dgxattr::putU32(out, static_cast<OdUInt32>(v.getSymbolKind()));
    putText(out, v.getSecondText());
    putText(out, v.getThirdText());
    dgxattr::putU32(out, static_cast<OdUInt32>(v.getExtraNumber()));
  }
  else
  {
    put8(out, v.getOptionFlag() ? 1 : 0);
    putText(out, symbol);
    dgxattr::putDouble(out, v.getScaleX());
    dgxattr::putDouble(out, v.getScaleY());
    dgxattr::putDouble(out, v.getScaleZ());
    dgxattr::putU32(out, static_cast<OdUInt32>(v.getSymbolKind()));
    // Only kind 2, code 1008, has this double. Writing it for kind 3 would shift the extra number
    // and both texts on reading.
    if (kind == 2)
      dgxattr::putDouble(out, v.getExtraValue());
    dgxattr::putU32(out, static_cast<OdUInt32>(v.getExtraNumber()));
    putText(out, v.getSecondText());
    putText(out, v.getThirdText());
  }
  for (int i = 0; i < 3; ++i)
    dgxattr::putDouble(out, 0.0);
  dgxattr::putU16(out, 0);
}
} // namespace

void OdDgTerrainGraphicsSettingsXAttribute::setSettingsType(OdUInt32 type)
{
  // Setting the current type again keeps the settings and their values; a different type replaces
  // them with a new object, and nothing carries over.
  if (type == m_type)
    return;
  m_type = type;
  m_settings = newSettings(type);
}

void OdDgTerrainGraphicsSettingsXAttribute::dataChanged()
{
  // Cleared first, so that data with an unknown code leave nothing of an earlier read. On that
  // early return both m_recordOfStored and the result of record() are empty, and writeRawData
  // hands back m_data.
  m_type = kNone;
  m_settings.reset();
  m_recordOfStored.clear();
  try
  {
    OdByteReader r(m_data.data(), m_data.size());
    const OdUInt16 code = r.readU16();
    r.skip(4);
    OdUInt32 type = kNone;
    OdInt32 vertexKind = -1;
    switch (code)
    {
    case 1001: type = kTriangles; break;
    case 1002: type = kContourFeature; break;
    case 1005: type = kSourceFeature; break;
    default:
      // The position in the table is the vertex kind: code 1009 gives kind 3. A code found nowhere
      // leaves the type at kNone.
      for (OdInt32 k = 0; k < 5; ++k)
        if (kVertexCodes[k] == code)
        {
          type = kVertexFeature;
          vertexKind = k;
        }
    }
    if (type == kNone)
      return;
    OdDgTerrainGraphicsSettingsPtr s = newSettings(type);
    s->setLevelEntryId(r.readU32());
    s->setColorIndex(r.readU32());
    s->setLineStyleEntryId(r.readI32());
    s->setLineWeight(r.readU32());
    s->setTransparency(readDouble(r));
    s->setIsDisplayed(r.readU32() == 1);
    if (type == kTriangles)
    {
      r.skip(2);
      // The 4-byte form widens without its sign, so every handle the writer
      // puts in it comes back unchanged.
      const OdUInt16 form = r.readU16();
      // Form 1 means a 4-byte handle, and any other form is read as 8 bytes.
      static_cast<OdDgTerrainTrianglesSettings&>(*s).setElementHandle(form == 1 ? r.readU32() : r.readU64());
      r.skip(2);
    }
    else if (type == kSourceFeature)
    {
      r.skip(2);
      static_cast<OdDgTerrainSourceFeatureSettings&>(*s).setSourceKind(r.readI16());
    }
    else if (type == kContourFeature)
    {
      OdDgTerrainContourFeatureSettings& c = static_cast<OdDgTerrainContourFeatureSettings&>(*s);
      r.skip(2);
      c.setIsMajor(r.readU8() != 0 ? 1 : 0);
      c.setInterval(readDouble(r));
      c.setSmoothingMode(r.readU8());
      r.skip(8);
      // Only these bits are compared: 0x05401400 leaves 0x1400, which matches entry 4 and gives
      // factor 5. The ten masked entries are all different, so at most one matches; with no match
      // the factor stays as the new object had it.
      const OdUInt32 factor = r.readU32() & 0xFE00u;
      for (OdUInt32 k = 0; k < 10; ++k)
        if ((kFactorCodes[k] & 0xFE00u) == factor)
          c.setSmoothingFactor(k + 1);
      r.skip(3);
      c.setShowLabels(r.readU8() != 0);
      r.skip(4);
      c.setLimitValue(readDouble(r));
      r.skip(1);
      // Stored as a fraction and held as a percentage: 0.25 on file is 25 here, and record()
      // divides by 100 again.
      c.setPercentValue(readDouble(r) * 100.0);
      c.setLabelTextStyleEntryId(r.readI32());
      c.setSecondFlag(r.readU8() != 0);
      c.setSecondaryValue(readDouble(r));
      c.setAltColorIndex(r.readU32());
      c.setAltLineStyleEntryId(r.readI32());
      c.setAltLineWeight(r.readU32());
      c.setLabelPrecision(r.readI32());
    }
    else
    {
      OdDgTerrainVertexFeatureSettings& v = static_cast<OdDgTerrainVertexFeatureSettings&>(*s);
      v.setVertexKind(vertexKind);
      readVertex(r, v, code);
    }
    // The members take the new object only after the last field is read, so a half-filled one is
    // never published.
    m_type = type;
    m_settings = s;
  }
  catch (const OdError&)
  {
    // An OdError during reading ends like an unknown code: no settings, but m_data stays as it
    // was.
    m_type = kNone;
    m_settings.reset();
  }
  // Composed from the settings just read rather than copied from m_data, because the two can
  // differ, for instance in skipped bytes or in doubles read as 0. Comparing with m_data itself
  // would make such data look changed.
  m_recordOfStored = record();
}

void OdDgTerrainGraphicsSettingsXAttribute::writeData()
{
  // Both members must be set together, or the next writeRawData would compare against a record
  // that no longer belongs to m_data. Without settings the record is empty, and m_data becomes
  // empty too.
  m_data = record();
  m_recordOfStored = m_data;
}

void OdDgTerrainGraphicsSettingsXAttribute::writeRawData(OdBinaryData& data) const
{
  const Bytes now = record();
  // An equal record means the settings are as they were read, so the stored bytes go out,
  // including what the reader skipped. Both operands are const lvalues of one type, so the
  // reference binds without a copy.
  const Bytes& out = now == m_recordOfStored ? m_data : now;
  data.resize(static_cast<unsigned>(out.size()));
  if (!out.empty())
    std::copy(out.begin(), out.end(), data.asArrayPtr());
}

std::vector<OdUInt8> OdDgTerrainGraphicsSettingsXAttribute::record() const
{
  Bytes out;
  const OdDgTerrainGraphicsSettings* s = m_settings.get();
  OdUInt16 code = 0;
  if (s)
  {
    switch (m_type)
    {
    case kTriangles: code = 1001; break;
    case kContourFeature: code = 1002; break;
    case kSourceFeature: code = 1005; break;
    case kVertexFeature:
    {
      const OdInt32 kind = static_cast<const OdDgTerrainVertexFeatureSettings*>(s)->getVertexKind();
      // A vertex kind outside 0 to 4 has no code; it leaves 0, and the whole record stays empty.
      code = kind >= 0 && kind <= 4 ? kVertexCodes[kind] : 0;
      break;
    }
    default: break;
    }
  }
  if (code)
  {
    dgxattr::putU16(out, code);
    dgxattr::putU16(out, 30);
    dgxattr::putU16(out, 2);
    dgxattr::putU32(out, s->getLevelEntryId());
    dgxattr::putU32(out, s->getColorIndex());
    dgxattr::putU32(out, static_cast<OdUInt32>(s->getLineStyleEntryId()));
    dgxattr::putU32(out, s->getLineWeight());
    dgxattr::putDouble(out, s->getTransparency());
    dgxattr::putU32(out, s->getIsDisplayed() ? 1 : 0);
    if (m_type == kTriangles)
    {
      const OdUInt64 handle = static_cast<const OdDgTerrainTrianglesSettings*>(s)->getElementHandle();
      // The narrow form holds handles up to 0xFFFFFFFF; 0x100000000 is the first that needs 8
      // bytes. The reader skips the first word written below and goes by the second, which must
      // match the width that follows.
      const bool wide = handle > 0xFFFFFFFFu;
      dgxattr::putU16(out, wide ? 10 : 6);
      dgxattr::putU16(out, wide ? 2 : 1);
      if (wide)
        dgxattr::putU64(out, handle);
      else
        dgxattr::putU32(out, static_cast<OdUInt32>(handle));
      dgxattr::putU16(out, 1);
    }
    else if (m_type == kSourceFeature)
    {
      dgxattr::putU16(out, 0xFFFF);
      dgxattr::putU16(out, static_cast<OdUInt16>(static_cast<const OdDgTerrainSourceFeatureSettings*>(s)->getSourceKind()));
    }
    else if (m_type == kContourFeature)
    {
      const OdDgTerrainContourFeatureSettings& c = static_cast<const OdDgTerrainContourFeatureSettings&>(*s);
      dgxattr::putU16(out, 4);
      put8(out, c.getIsMajor() == 1 ? 1 : 0);
      dgxattr::putDouble(out, c.getInterval());
      put8(out, static_cast<OdUInt8>(c.getSmoothingMode()));
      dgxattr::putDouble(out, 0.0);
      // Relies on setSmoothingFactor refusing values outside 1 to 10: factor 1 takes entry 0 and
      // factor 10 entry 9.
      dgxattr::putU32(out, kFactorCodes[c.getSmoothingFactor() - 1]);
      // These three bytes, like the other constants in this branch, fill places the reader skips;
      // their widths must equal its skips, or each later field would be read from the wrong
      // offset.
      dgxattr::putU16(out, 0);
      put8(out, 0);
      put8(out, c.getShowLabels() ? 1 : 0);
      dgxattr::putU32(out, 0);
      dgxattr::putDouble(out, c.getLimitValue());
      put8(out, 0);
      dgxattr::putDouble(out, c.getPercentValue() / 100.0);
      dgxattr::putU32(out, static_cast<OdUInt32>(c.getLabelTextStyleEntryId()));
      put8(out, c.getSecondFlag() ? 1 : 0);
      dgxattr::putDouble(out, c.getSecondaryValue());
      dgxattr::putU32(out, c.getAltColorIndex());
      dgxattr::putU32(out, static_cast<OdUInt32>(c.getAltLineStyleEntryId()));
      dgxattr::putU32(out, c.getAltLineWeight());
      dgxattr::putU32(out, static_cast<OdUInt32>(c.getLabelPrecision()));
    }
    else
      writeVertex(out, static_cast<const OdDgTerrainVertexFeatureSettings&>(*s));
  }
  return out;
}
