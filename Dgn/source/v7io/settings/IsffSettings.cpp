// The design file header and the application header of V7 design files.
#include "v7io/settings/IsffSettings.h"

#include <memory>

#include "OdError.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffRadix50.h"
#include "v7io/IsffRecordKinds.h"
#include "v7io/IsffRecordsList.h"

namespace
{
// The tail of a new header of 1538 bytes: zero but for these bytes, the
// values a new design file carries there.
constexpr OdUInt32 kNewTailBytes = 273;
constexpr std::pair<int, OdUInt8> kNewTail[] = {
  {8, 0x01},   {9, 0x01},   {10, 0x57},  {11, 0x6D},  {18, 0x01},  {22, 0x01},  {42, 0x0B},  {43, 0x7A},
  {44, 0x40},  {45, 0x51},  {46, 0x38},  {47, 0x58},  {48, 0x40},  {49, 0x0D},  {50, 0x9E},  {51, 0x1B},
  {52, 0x02},  {56, 0x0F},  {57, 0x0F},  {94, 0x80},  {95, 0x80},  {96, 0xC6},  {97, 0x7A},  {174, 0x05},
  {176, 0x66}, {178, 0x66}, {180, 0x66}, {182, 0x66}, {268, 0x06}};

constexpr std::array<double, 9> kIdentity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};

OdInt32 readI32(CIsffInStream& in)
{
  OdInt32 v = 0;
  in.readInt32(v);
  return v;
}

double readD(CIsffInStream& in)
{
  double v = 0.0;
  in.readDFloat(v);
  return v;
}

OdGePoint3d readCoordinates(CIsffInStream& in)
{
  const double x = in.readCoordinate();
  const double y = in.readCoordinate();
  const double z = in.readCoordinate();
  return OdGePoint3d(x, y, z);
}

// Eight stored bytes as one value, the first byte lowest.
OdUInt64 readRaw64(CIsffInStream& in)
{
  OdUInt64 v = 0;
  for (int i = 0; i < 8; ++i)
    v |= OdUInt64(in.readByte()) << (8 * i);
  return v;
}

// A Radix-50 name: an int32 whose more significant half comes first.
OdUInt32 readName(CIsffInStream& in)
{
  OdUInt32 v = 0;
  in.readUInt32(v);
  return v;
}
} // namespace

// ---------------------------------------------------------------------------

CIsffViewInfo::CIsffViewInfo()
  : m_rotation(kIdentity)
{
}

void CIsffViewInfo::setRotation(const double* rotation)
{
  for (int i = 0; i < 9; ++i)
    m_rotation[i] = rotation[i];
}

void CIsffViewInfo::read(CIsffInStream& in)
{
  in.readWord(m_flags);
  m_levelMask = readRaw64(in);
  m_origin = readCoordinates(in);
  m_delta = readCoordinates(in);
  if (in.is3d())
  {
    for (double& v : m_rotation)
      v = readD(in);
  }
  else
  {
    m_rotation[0] = readD(in);
    m_rotation[1] = readD(in);
    m_rotation[3] = readD(in);
    m_rotation[4] = readD(in);
    in.skip(40);
  }
  m_conversionFactor = readD(in);
  m_activeZ = readI32(in);
}

// ---------------------------------------------------------------------------

CIsffSettings::CIsffSettings(OdUInt16 headerWord)
  : CElHeader(headerWord)
{
  // The unit names start empty; a writer stores them in fields of two bytes.
  m_tail.resize(kNewTailBytes, 0);
  for (const auto& b : kNewTail)
    m_tail[b.first] = b.second;
}

void CIsffSettings::set3d(bool on)
{
  const OdUInt16 w = headerWord();
  setHeaderWord(static_cast<OdUInt16>(on ? (w | 0x80) : (w & ~0x80)));
}

void CIsffSettings::getWorkingUnits(IsffWorkingUnits& units) const
{
  units.masterUnitName = m_masterUnitName;
  units.subUnitName = m_subUnitName;
  units.subUnitsPerMaster = m_subUnitsPerMaster;
  units.uorsPerSubUnit = m_uorsPerSubUnit;
  units.unitsReal = m_unitsReal;
}

void CIsffSettings::setWorkingUnits(const IsffWorkingUnits& units)
{
  m_masterUnitName = units.masterUnitName;
  m_subUnitName = units.subUnitName;
  // The file keeps 32 bits of each count.
  m_subUnitsPerMaster = static_cast<OdInt32>(units.subUnitsPerMaster);
  m_uorsPerSubUnit = static_cast<OdInt32>(units.uorsPerSubUnit);
  m_unitsReal = units.unitsReal;
}

void CIsffSettings::setGlobalOrigin(double x, double y, double z)
{
  m_globalOrigin.set(x, y, z);
  m_data.globalOrigin = m_globalOrigin;
}

void CIsffSettings::getSettingsData(IsffSettingsData& data) const
{
  data = m_data;
  data.vectorA = m_vectorA;
  data.vectorB = m_vectorB;
  data.globalOrigin = m_globalOrigin;
}

void CIsffSettings::setSettingsData(const IsffSettingsData& data)
{
  m_data = data;
  m_vectorA = data.vectorA;
  m_vectorB = data.vectorB;
  m_globalOrigin = data.globalOrigin;
  // T0 is the raw block's first byte: the block follows it.
  m_data.rawBlock = (data.rawBlock & ~OdUInt64(0xFF)) | OdUInt64(OdUInt8(data.t0));
}

void CIsffSettings::getHeaderValue(IsffHeaderValue& value) const
{
  value.value = m_headerValue;
  value.flags = m_headerFlags;
}

void CIsffSettings::setHeaderValue(const IsffHeaderValue& value)
{
  m_headerValue = value.value;
  m_headerFlags = value.flags;
}

void CIsffSettings::setDefaults(OdUInt16 headerWord)
{
  // The element's level bits and bit 7 stay; its type becomes 9.
  setHeaderWord(static_cast<OdUInt16>((headerWord & 0x80FF) | (9u << 8)));
  IsffWorkingUnits units;
  units.subUnitsPerMaster = 1;
  units.uorsPerSubUnit = 1;
  setWorkingUnits(units);
  setGlobalOrigin(0.0, 0.0, 0.0);
  IsffSettingsData data;
  data.reals = {{0, 0, 1, 1, 1, 1}};
  data.integers = {{1, 1, 1}};
  data.bytesB = {{100, 0, 0, 0}};
  data.word1 = 2;
  data.vectorA.set(-1, -1, -1);
  data.vectorB.set(1, 1, 1);
  setSettingsData(data);
  setHeaderValue(IsffHeaderValue());
}

CIsffInStream& readSettings(CIsffInStream& in, CIsffSettings* record)
{
  if (!record)
    throw OdError(eInvalidInput);
  // Every later element of the file reads its points by this flag.
  in.set3d(record->is3d());

  // The unit counts first: they lie past the views.
  const OdUInt64 start = in.position();
  in.seek(start + 1108);
  record->m_subUnitsPerMaster = readI32(in);
  record->m_uorsPerSubUnit = readI32(in);
  in.seek(start);

  in.readRange(record);
  in.readWord(record->m_data.word0);
  record->m_unitsReal = readD(in);
  record->m_headerValue = readI32(in);
  in.readWord(record->m_headerFlags);
  record->m_byte1 = in.readByte();
  record->m_byte2 = in.readByte();

  for (CIsffViewInfo& view : record->m_views)
    view.read(in);

  record->m_l0 = readI32(in);
  record->m_subUnitsPerMaster = readI32(in);
  record->m_uorsPerSubUnit = readI32(in);
  in.readCharField(record->m_masterUnitName, 2);
  in.readCharField(record->m_subUnitName, 2);
  IsffSettingsData& d = record->m_data;
  for (double& r : d.reals)
    r = readD(in);
  for (OdInt32& n : d.integers)
    n = readI32(in);
  for (OdUInt8& b : d.bytesB)
    b = in.readByte();
  in.readWord(d.word1);
  for (OdUInt8& c : d.bytesC)
    c = in.readByte();
  d.real6 = readD(in);
  d.rawBlock = readRaw64(in);
  in.readWord(d.word2);
  in.readWord(d.word3);
  in.readWord(d.word4);
  record->m_vectorA = readCoordinates(in);
  record->m_vectorB = readCoordinates(in);
  const double ox = readD(in);
  const double oy = readD(in);
  const double oz = readD(in);
  record->m_globalOrigin.set(ox, oy, oz);

  // Master unit names compare in lower case without blanks; the sub unit
  // name is shown as the file has it.
  record->m_masterUnitName.trim();
  record->m_masterUnitName.makeLower();

  // A header without even its last byte is no design file header.
  const OdUInt64 end = in.elementEnd();
  if (in.position() >= end)
    throw OdError(eUnknownFileType);
  record->m_tail = in.readBytes(end - in.position() - 1);
  d.t1 = static_cast<OdInt8>(in.readByte());

  d.t0 = static_cast<OdInt32>(d.rawBlock & 0xFF);
  d.vectorA = record->m_vectorA;
  d.vectorB = record->m_vectorB;
  d.globalOrigin = record->m_globalOrigin;
  return in;
}

// ---------------------------------------------------------------------------

CIsffAppHeader::CIsffAppHeader(OdUInt16 headerWord)
  : CDispHeader(headerWord)
{
  m_data.name1 = decodeRadix50(0);
  m_data.name2 = m_data.name1;
  m_data.name3 = m_data.name1;
  m_data.name4 = m_data.name1;
}

void CIsffAppHeader::getData(IsffAppHeaderData& data) const
{
  data = m_data;
  data.name1 = decodeRadix50(m_names[0]);
  data.name2 = decodeRadix50(m_names[1]);
  data.name3 = decodeRadix50(m_names[2]);
  data.name4 = decodeRadix50(m_names[3]);
}

void CIsffAppHeader::setData(const IsffAppHeaderData& data)
{
  m_data = data;
  // The file keeps 32 bits of these.
  m_data.m4 = static_cast<OdInt32>(data.m4);
  m_data.m7 = static_cast<OdInt32>(data.m7);
  // A name too long for six places keeps the stored one.
  encodeRadix50(data.name1, m_names[0]);
  encodeRadix50(data.name2, m_names[1]);
  encodeRadix50(data.name3, m_names[2]);
  encodeRadix50(data.name4, m_names[3]);
  m_data.name1 = decodeRadix50(m_names[0]);
  m_data.name2 = decodeRadix50(m_names[1]);
  m_data.name3 = decodeRadix50(m_names[2]);
  m_data.name4 = decodeRadix50(m_names[3]);
}

CIsffInStream& readAppHeader(CIsffInStream& in, CIsffAppHeader* record)
{
  if (!record)
    throw OdError(eInvalidInput);
  in.readDisplayHeader(record);
  IsffAppHeaderData& d = record->m_data;
  d.m0 = readD(in);
  d.m1 = readD(in);
  for (int i = 0; i < 8; ++i)
  {
    IsffAppHeaderEntry& e = d.entries[i];
    OdInt32 e0 = 0;
    in.readOffsetInt32(e0);
    e.e0 = e0;
    in.readWord(e.e1);
    in.readWord(e.e2);
    record->m_unusedEntryReals[i] = readD(in);
    for (double& v : e.e3to7)
      v = readD(in);
    in.skip(64);
  }
  OdInt32 m2 = 0;
  in.readOffsetInt32(m2);
  d.m2 = m2;
  record->m_names[0] = readName(in);
  d.m3 = readD(in);
  record->m_names[1] = readName(in);
  d.m4 = readI32(in);
  d.m5 = readD(in);
  d.m6 = readD(in);
  d.m7 = readI32(in);
  record->m_names[2] = readName(in);
  d.m8 = readD(in);
  record->m_names[3] = readName(in);
  in.readWord(d.m9);
  in.readWord(d.m10);
  in.readWord(d.m11);
  in.readWord(d.m12);
  in.readCharField(d.m13, 50);
  in.readWord(d.m14);
  in.readWord(d.m15);
  record->m_tail = in.readBytes(in.remainingInElement());
  d.name1 = decodeRadix50(record->m_names[0]);
  d.name2 = decodeRadix50(record->m_names[1]);
  d.name3 = decodeRadix50(record->m_names[2]);
  d.name4 = decodeRadix50(record->m_names[3]);
  return in;
}

// ---------------------------------------------------------------------------

unsigned odDgV7MasterUnitKind(const IsffWorkingUnits& units)
{
  static const struct
  {
    const wchar_t* label;
    unsigned kind;
  } kLabels[] = {{L"cm", 5}, {L"ft", 12}, {L"km", 2}, {L"m", 3},   {L"mi", 10}, {L"mm", 6},
                 {L"ui", 16}, {L"um", 7}, {L"yd", 11}, {L"dm", 4}, {L"in", 13}, {L"sf", 15}};
  OdString label = units.masterUnitName;
  label.makeLower();
  for (const auto& row : kLabels)
    if (label == OdString(row.label))
      return row.kind;
  // Files that label their master unit otherwise (a foot mark, a word) and
  // count twelve sub units in it measure in feet and inches.
  return units.subUnitsPerMaster == 12 ? 12u : 0u;
}

// ---------------------------------------------------------------------------
// The dispatcher's rows (v7io/IsffRecordKinds.def).

CRecHeader* odIsffNewSettings()
{
  // A header made from nothing (a file that opens without one, a file to
  // be written) counts in usable units rather than zeros.
  CIsffSettings* record = new CIsffSettings();
  record->setDefaults(record->headerWord());
  return record;
}

CRecHeader* odIsffReadSettings(IsffReadStep& step)
{
  std::unique_ptr<CIsffSettings> record(new CIsffSettings(step.headerWord));
  // A file that opens with a type 5 element on level 8 has no design file
  // header: it gets the defaults in its place, and the element is not read.
  if (((step.headerWord >> 8) & 0x7F) == 5)
  {
    step.in.set3d((step.headerWord & 0x80) != 0);
    record->setDefaults(step.headerWord);
    return record.release();
  }
  readSettings(step.in, record.get());
  return record.release();
}

ISFF_DEFINE_RECORD_KIND(AppHeader, CIsffAppHeader, readAppHeader)
