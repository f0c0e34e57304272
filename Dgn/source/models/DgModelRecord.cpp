/*
 * Converts a model header between its binary record, a filer's form and the live values callers
 * use. Reading takes the fixed part apart into raw fields, splits the bytes after it into
 * linkages, and afterRead then derives units, labels, texts and sheet values from both. Writing
 * runs the other way: beforeWrite folds the live values back into the raw fields and linkages
 * before fixedPart lays them out. The raw fields therefore lag behind the live units and sheet
 * until beforeWrite has run, and readFixed and fixedPart must handle the same fields in the same
 * order.
 */
#include "models/DgModelRecord.h"
#include <algorithm>

#include <chrono>
#include <cmath>
#include <cstring>

#include "linkages/DgMeasureUnit.h"
#include "record/DgRecordBytes.h"
#include "database/DgDatabase.h"
#include "storage/DgFiler.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "OdByteWriter.h"

namespace
{
constexpr OdUInt16 kStringLinkageId = 0x56D2;
constexpr std::size_t kTextAt = 12;
constexpr std::size_t kHeaderAt = 4096;
// The linkage area is counted in 16-bit words from the type word at 4100.
constexpr std::size_t kWordBase = 4100;
// In words from kWordBase: 4100 + 2 * 248 = 4596 is the byte where the linkage area begins.
// writeToStream puts the area at kFixedSize, so the two must stay equal.
constexpr OdUInt32 kAttributeOffset = 248;

// Appends values little-endian, through the record floor's writers; the
// fixed part is written field by field so that its layout is the one the
// reader takes apart.
class LeWriter
{
public:
  explicit LeWriter(OdDgModelBytes& out) : m_out(out) {}
  void u8(OdUInt8 v) { m_out.push_back(v); }
  void u16(OdUInt16 v) { OdDgRecordFields::putU16(m_out, v); }
  void u32(OdUInt32 v) { OdDgRecordFields::putU32(m_out, v); }
  void u64(OdUInt64 v) { OdDgRecordFields::putU64(m_out, v); }
  void i64(OdInt64 v) { OdDgRecordFields::putU64(m_out, static_cast<OdUInt64>(v)); }
  void dbl(double v) { OdDgRecordFields::putDouble(m_out, v); }
  void bytes(const OdUInt8* p, std::size_t n) { m_out.insert(m_out.end(), p, p + n); }

private:
  OdDgModelBytes& m_out;
};

// A unit value far outside any real unit would overflow the products of
// the conversion factors (up to six terms): such values are refused.
bool usable(double v) { return std::isfinite(v) && v >= 1e-30 && v <= 1e30; }

// Gives 0 for a linkage too short to hold a key; callers check for 8 bytes first so that this 0
// can't pass for a stored key.
OdUInt32 keyOf(const OdDgLinkageBytes& b)
{
  if (b.size() < 8)
    return 0;
  return OdByteReader(b.data(), b.size()).u32At(4);
}

// Bits 0 to 2 hold the base and bits 3 to 5 the system: 0x11 gives base 1, system 2. The label
// isn't in the word, so it is emptied here and afterRead fills it from the linkages.
void unpackUnit(OdUInt32 word, double num, double den, UnitDefinition& def)
{
  def.base = word & 7u;
  def.system = (word >> 3) & 7u;
  def.numerator = num;
  def.denominator = den;
  def.label = OdString();
}

// Replaces just the low six bits, so whatever else the word held survives a read and a write:
// 0x100 with base 1 and system 2 becomes 0x111.
OdUInt32 packUnit(OdUInt32 word, const UnitDefinition& def)
{
  return (word & ~0x3Fu) | (def.base & 7u) | ((def.system & 7u) << 3);
}

double nowMillis()
{
  using namespace std::chrono;
  return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

void checkUnit(const UnitDefinition& def)
{
  if (!usable(def.numerator) || !usable(def.denominator))
    throw OdError(eInvalidInput);
}
} // namespace

void OdDgModelLinkages::fromRawArea(const OdUInt8* data, std::size_t size)
{
  m_items.clear();
  if (!data)
    return;
  const OdByteReader area(data, size);
  std::size_t at = 0;
  while (size - at >= 4)
  {
    const OdUInt16 word = area.u16At(at);
    std::size_t length = OdDgLinkageHeader::encodedSize(word);
    if (length == 0)
      length = size - at;
    // A linkage shorter than its header or longer than the rest ends the split; those before it
    // are kept. The test also keeps `at` from passing `size`, so the unsigned `size - at` can't
    // wrap.
    if (length < 4 || length > size - at)
      break;
    const OdUInt16 id = (word & OdDgLinkageHeader::kUserData) ? area.u16At(at + 2) : 0;
    m_items.push_back(Item{id, OdDgLinkageBytes(data + at, data + at + length)});
    at += length;
  }
}

void OdDgModelLinkages::toRawArea(OdDgLinkageBytes& out) const
{
  out.clear();
  for (const Item& i : m_items)
    out.insert(out.end(), i.bytes.begin(), i.bytes.end());
}

// Places the linkage behind the last one with the same id, or at the end when there is none:
// adding id 7 to 7, 9, 7, 4 gives 7, 9, 7, 7, 4.
void OdDgModelLinkages::add(OdUInt16 id, const OdDgLinkageBytes& bytes)
{
  auto pos = m_items.end();
  for (auto it = m_items.begin(); it != m_items.end(); ++it)
    if (it->id == id)
      pos = it + 1;
  // A linkage whose header gives no size runs to the end of the area, so
  // one placed after it would be read back as part of it: it stays last.
  if (pos == m_items.end() && !m_items.empty())
  {
    const OdDgLinkageBytes& last = m_items.back().bytes;
    if (last.size() >= 2 && OdDgLinkageHeader::encodedSize(OdByteReader(last.data(), last.size()).u16At(0)) == 0)
      pos = m_items.end() - 1;
  }
  m_items.insert(pos, Item{id, bytes});
}

std::size_t OdDgModelLinkages::count(OdUInt16 id) const
{
  std::size_t n = 0;
  for (const Item& i : m_items)
    n += i.id == id ? 1 : 0;
  return n;
}

// Three stored forms are told apart by the first bytes: plain 8-bit text, 8-bit text behind FF, a
// byte above F0 and 01 00, and 16-bit units behind the two marker bytes. A linkage too short for
// the fixed fields gives an empty string.
OdString odDgStringLinkageText(const OdDgLinkageBytes& b)
{
  if (b.size() < kTextAt)
    return OdString();
  const OdByteReader linkage(b.data(), b.size());
  const OdUInt32 count = linkage.u32At(8);
  // The count may not reach past the linkage.
  const std::size_t n = count < b.size() - kTextAt ? count : b.size() - kTextAt;
  const OdUInt8* t = b.data() + kTextAt;
  if (n == 0)
    return OdString();
  // 0xFF and a byte above 0xF0 mark a wide form; anything else is 8-bit
  // text of the host's code page.
  if (n < 2 || t[0] != 0xFF || t[1] <= 0xF0)
    return OdString(reinterpret_cast<const char*>(t), static_cast<int>(n), CP_UNDEFINED);
  // Must be tested before the 16-bit form, which would take 01 00 for its first character. The
  // text runs from byte 4 to a zero byte or the end of the count.
  if (n >= 5 && t[2] == 0x01 && t[3] == 0x00)
  {
    std::size_t len = 0;
    while (4 + len < n && t[4 + len] != 0)
      ++len;
    return OdString(reinterpret_cast<const char*>(t + 4), static_cast<int>(len), CP_UNDEFINED);
  }
  std::vector<OdChar> chars;
  for (std::size_t at = 2; at + 1 < n; at += 2)
  {
    const OdChar c = static_cast<OdChar>(linkage.u16At(kTextAt + at));
    if (c == 0)
      break;  // the end mark the 16-bit form carries
    chars.push_back(c);
  }
  return OdString(chars.data(), static_cast<int>(chars.size()));
}

CDGModel::CDGModel()
{
  // Standard units: metres as master and storage unit, millimetres as sub.
  initStandardUnitDefinition(m_master, 20);
  initStandardUnitDefinition(m_sub, 40);
  initStandardUnitDefinition(m_storage, 20);
}

// The first linkage with the key decides, and it is also the one setStringLinkage replaces or
// erases.
OdString CDGModel::stringLinkage(OdUInt32 key) const
{
  for (const auto& i : m_linkages.items())
    if (i.id == kStringLinkageId && i.bytes.size() >= 8 && keyOf(i.bytes) == key)
      return odDgStringLinkageText(i.bytes);
  return OdString();
}

// Stores a text as the linkage with this key; an empty text removes the linkage instead. A new
// linkage is fully built before the list is touched, so a text too long to encode throws and
// leaves the old one.
void CDGModel::setStringLinkage(OdUInt32 key, const OdString& text)
{
  auto& items = m_linkages.items();
  auto found = items.end();
  for (auto it = items.begin(); it != items.end(); ++it)
    if (it->id == kStringLinkageId && it->bytes.size() >= 8 && keyOf(it->bytes) == key)
    {
      found = it;
      break;
    }
  const bool present = found != items.end();
  if (text.isEmpty())
  {
    if (present)
      items.erase(found);
    return;
  }
  // An unchanged text keeps its stored bytes (and their form).
  if (present && stringLinkage(key) == text)
    return;
  const std::size_t chars = static_cast<std::size_t>(text.getLength());
  const OdUInt32 n = static_cast<OdUInt32>(2 * chars + 2);  // marker and units
  const OdUInt32 wanted = n + static_cast<OdUInt32>(kTextAt);
  // Short linkages are padded to a multiple of 8 bytes: six characters need n = 14, wanted = 26
  // and get 32. The count stored at byte 8 stays 14, so the padding isn't read as text.
  const OdUInt32 rounded = wanted < 256 ? (wanted + 7) & ~7u : wanted;
  const OdUInt16 word = OdDgLinkageHeader::forSize(rounded, true);
  const OdUInt32 size = OdDgLinkageHeader::encodedSize(word);
  if (size < wanted)
    throw OdError(eInvalidInput);
  OdDgLinkageBytes b(size, 0);
  OdByteWriter w(b.data(), b.size());
  w.u16At(0, word);
  w.u16At(2, static_cast<OdUInt16>(kStringLinkageId));
  w.u32At(4, key);
  w.u32At(8, n);
  // The text opens with the wide-string marker FF FD.
  w.u16At(12, 0xFDFF);
  for (std::size_t i = 0; i < chars; ++i)
    w.u16At(14 + 2 * i, static_cast<OdUInt16>(text.getAt(static_cast<int>(i))));
  if (present)
    found->bytes = b;
  else
    m_linkages.add(kStringLinkageId, b);
}

void CDGModel::setName(const OdString& name)
{
  setStringLinkage(kNameKey, name);
}

void CDGModel::setDescription(const OdString& text)
{
  setStringLinkage(kDescriptionKey, text);
}

void CDGModel::setFlag(int bit, bool on)
{
  if (on)
    m_info.flags |= 1u << bit;
  else
    m_info.flags &= ~(1u << bit);
}

// Flag bit 10 overrides the stored type, since type 3 is stored as type 0 with that bit set.
int CDGModel::getType() const
{
  if (m_info.flags & (1u << 10))
    return 3;
  return m_info.type;
}

// Keeps the stored type and flag bit 10 in step: 3 becomes type 0 with bit 10 set and bit 0
// cleared, while another value is stored as a 16-bit number and clears bit 10.
void CDGModel::setType(int type)
{
  if (type == 3)
  {
    m_info.type = 0;
    setFlag(10, true);
    setFlag(0, false);
    return;
  }
  m_info.type = static_cast<OdUInt16>(type);
  setFlag(10, false);
}

// Codes outside the accepted ones fall back to 0: base 2 with system 3 is stored as 0 and 0.
// Numerator and denominator stay as given.
void CDGModel::setMasterUnit(const UnitDefinition& def)
{
  checkUnit(def);
  m_master = def;
  m_master.base = def.base == 1 ? 1 : 0;
  m_master.system = (def.system == 1 || def.system == 2) ? def.system : 0;
}

void CDGModel::setSubUnit(const UnitDefinition& def)
{
  checkUnit(def);
  m_sub = def;
  m_sub.base = def.base == 1 ? 1 : 0;
  m_sub.system = (def.system == 1 || def.system == 2) ? def.system : 0;
}

void CDGModel::setStorageUnit(const UnitDefinition& def, double uorPerStorage)
{
  checkUnit(def);
  if (!usable(uorPerStorage))
    throw OdError(eInvalidInput);
  m_storage = def;
  m_storage.base = def.base == 1 ? 1 : 0;
  m_storage.system = (def.system == 1 || def.system == 2) ? def.system : 0;
  m_uorPerStorage = uorPerStorage;
}

// Returns what a value of kind `from` is multiplied by to get kind `to`; equal or unknown kinds
// give 1. Numerator over denominator is units per metre. With metres as storage unit, 10000 uors
// in each and a 1000/1 master unit, going from 3 to 0 gives 1/1000 * 10000 = 10.
double CDGModel::getUnitConversionFactor(int from, int to) const
{
  if (from < 0 || from > 4 || to < 0 || to > 4 || from == to)
    return 1.0;
  const double U = m_uorPerStorage, N = m_storage.numerator, Nd = m_storage.denominator;
  const double M = m_master.numerator, Md = m_master.denominator;
  const double S = m_sub.numerator, Sd = m_sub.denominator;
  // Every kind goes through metres: to metres, then from metres.
  double toMeters = 1.0;
  switch (from)
  {
  case 0: toMeters = 1.0 / U * Nd / N; break;
  case 1: toMeters = Nd / N; break;
  case 2: toMeters = 1.0; break;
  case 3: toMeters = Md / M; break;
  case 4: toMeters = Sd / S; break;
  }
  switch (to)
  {
  case 0: return toMeters * U * N / Nd;
  case 1: return toMeters * N / Nd;
  case 2: return toMeters;
  case 3: return toMeters * M / Md;
  default: return toMeters * S / Sd;
  }
}

// Takes the fields in the exact order fixedPart writes them, since nothing but the order gives
// their positions. They go into locals first, so a failed read leaves the record unchanged.
void CDGModel::readFixed(OdByteReader& in)
{
  if (in.size() < kFixedSize)
    throw OdError(eEndOfFile);
  OdDgModelInfo info;
  const OdUInt32 entryCount = in.readU32();
  std::array<OdUInt8, kSettingsSize> settings;
  in.readBytes(settings.data(), settings.size());
  info.headerWord1 = in.readU32();
  info.typeWord = in.readU16();
  info.headerWord3 = in.readU16();
  info.wordsToFollow = in.readU32();
  info.attributeOffset = in.readU32();
  info.headerWord6 = in.readU32();
  info.elementId = in.readU64();
  info.lastModified = in.readDouble();
  info.infoWord1 = in.readU16();
  info.type = in.readU16();
  info.acsType = in.readU16();
  for (auto& w : info.infoWords)
    w = in.readU16();
  info.infoLong1 = in.readU32();
  info.infoLong2 = in.readU32();
  info.flags2 = in.readU32();
  info.infoLong3 = in.readU32();
  info.storageUnitWord = in.readU32();
  info.flags = in.readU32();
  info.masterUnitWord = in.readU32();
  info.subUnitWord = in.readU32();
  info.masterNumerator = in.readDouble();
  info.masterDenominator = in.readDouble();
  info.subNumerator = in.readDouble();
  info.subDenominator = in.readDouble();
  for (auto& v : info.globalOrigin)
    v = in.readDouble();
  info.timeStamp = in.readDouble();
  for (auto& v : info.range)
    v = in.readI64();
  info.infoWord2 = in.readU16();
  info.infoWord3 = in.readU16();
  info.defaultLineStyle = in.readU32();
  info.defaultWeight = in.readU32();
  info.defaultColor = in.readU32();
  info.tableValue = in.readU16();
  info.infoWord4 = in.readU16();
  info.infoLong4 = in.readU32();
  info.infoLong5 = in.readU32();
  info.infoLong6 = in.readU32();
  info.uorPerStorage = in.readDouble();
  info.storageNumerator = in.readDouble();
  info.storageDenominator = in.readDouble();
  info.infoDouble1 = in.readDouble();
  info.acsElementHandle = in.readU64();
  for (auto& v : info.acsOrigin)
    v = in.readDouble();
  for (auto& v : info.acsMatrix)
    v = in.readDouble();
  info.infoDouble2 = in.readDouble();
  info.infoUorDistance = in.readDouble();
  info.infoDouble3 = in.readDouble();
  for (auto& v : info.infoPoint2d)
    v = in.readDouble();
  for (auto& v : info.basePoint)
    v = in.readDouble();
  info.infoDouble4 = in.readDouble();
  info.lineStyleScale = in.readDouble();
  info.infoDouble5 = in.readDouble();
  const OdUInt32 c0 = in.readU8(), c1 = in.readU8(), c2 = in.readU8();
  // Lowest byte first: bytes 1, 2, 3 give 0x030201.
  info.backgroundColor = c0 + 256u * c1 + 65536u * c2;
  for (auto& b : info.infoBytes)
    b = in.readU8();
  for (auto& v : info.infoDoubles)
    v = in.readDouble();

  // Everything fixed is read: only now does the record change.
  m_storedEntryCount = entryCount;
  m_settings = settings;
  m_info = info;
  m_loadedLineStyleScale = info.lineStyleScale;
}

// Null data returns 5 and changes nothing; data shorter than the fixed part throws from readFixed,
// again before a change. A linkage area out of bounds isn't an error: the model is then read
// without linkages.
int CDGModel::readFromStream(const OdDgModelBytes* data)
{
  if (!data)
    return 5;
  OdByteReader in(data->data(), data->size());
  // Taken before the linkages are cleared, because these texts live in them; afterRead puts them
  // back if the new header has none.
  const OdString oldName = getName();
  const OdString oldDescription = getDescription();
  readFixed(in);
  const OdDgModelInfo& info = m_info;

  // The linkage area lies where the header says; one that starts before
  // the end of the fixed part or runs past the data is not read.
  m_linkages.clear();
  m_linkageAreaIgnored = false;
  const OdUInt64 start = kWordBase + 2ull * info.attributeOffset;
  // Signed, so that a header with fewer words than its offset gives a negative count rather than a
  // huge one. With 260 words to follow and offset 248 the area is 12 words, 24 bytes from byte
  // 4596.
  const OdInt64 words = static_cast<OdInt64>(info.wordsToFollow) - static_cast<OdInt64>(info.attributeOffset);
  if (info.attributeOffset < kAttributeOffset || words < 0 || start + 2ull * static_cast<OdUInt64>(words) > data->size())
    m_linkageAreaIgnored = true;
  else
  {
    in.seek(static_cast<std::size_t>(start));
    const OdByteReader area = in.subReader(static_cast<std::size_t>(2 * words));
    m_linkages.fromRawArea(area.data(), area.size());
  }
  afterRead(oldName, oldDescription);
  return 0;
}

void CDGModel::afterRead(const OdString& oldName, const OdString& oldDescription)
{
  m_ownHandle = m_info.elementId;
  unpackUnit(m_info.masterUnitWord, m_info.masterNumerator, m_info.masterDenominator, m_master);
  unpackUnit(m_info.subUnitWord, m_info.subNumerator, m_info.subDenominator, m_sub);
  unpackUnit(m_info.storageUnitWord, m_info.storageNumerator, m_info.storageDenominator, m_storage);
  m_uorPerStorage = m_info.uorPerStorage;
  // Units that cannot convert would make every distance of the model
  // infinite or undefined: the standard units stand in for them.
  m_unitsRepaired = false;
  const CDGModel defaults;
  if (!usable(m_master.numerator) || !usable(m_master.denominator))
  {
    m_master = defaults.m_master;
    m_unitsRepaired = true;
  }
  if (!usable(m_sub.numerator) || !usable(m_sub.denominator))
  {
    m_sub = defaults.m_sub;
    m_unitsRepaired = true;
  }
  // The uor count is per storage unit, so one bad value replaces both; keeping either alone would
  // change the scale.
  if (!usable(m_storage.numerator) || !usable(m_storage.denominator) || !usable(m_uorPerStorage))
  {
    m_storage = defaults.m_storage;
    m_uorPerStorage = defaults.m_uorPerStorage;
    m_unitsRepaired = true;
  }
  // A name or description given by the model table survives a header
  // that carries none.
  if (getName().isEmpty() && !oldName.isEmpty())
    setStringLinkage(kNameKey, oldName);
  if (getDescription().isEmpty() && !oldDescription.isEmpty())
    setStringLinkage(kDescriptionKey, oldDescription);
  // Read after the repair, which replaces a whole unit, label included.
  m_master.label = stringLinkage(kMasterLabelKey);
  m_sub.label = stringLinkage(kSubLabelKey);
  m_storage.label = OdString();
  m_storedText = stringLinkage(kStoredTextKey);
  sheetFromLinkages();
  m_sheet.setSizeName(stringLinkage(kSheetSizeNameKey));
  // Last, because the setters above may mark the sheet as changed, and a freshly read sheet has no
  // edits.
  m_sheet.clearChangeFlags();
}

// Counterpart of afterRead: brings the raw fields and linkages up to the live values and returns
// the flattened linkages in `area`. It changes the record, the two times included, so callers that
// aren't saving restore those themselves.
void CDGModel::beforeWrite(double now, OdDgLinkageBytes& area)
{
  m_info.typeWord = 66;
  m_info.attributeOffset = kAttributeOffset;
  m_info.headerWord6 = 32;
  m_info.elementId = m_ownHandle;
  m_info.storageUnitWord = packUnit(m_info.storageUnitWord, m_storage);
  m_info.masterUnitWord = packUnit(m_info.masterUnitWord, m_master);
  m_info.subUnitWord = packUnit(m_info.subUnitWord, m_sub);
  m_info.masterNumerator = m_master.numerator;
  m_info.masterDenominator = m_master.denominator;
  m_info.subNumerator = m_sub.numerator;
  m_info.subDenominator = m_sub.denominator;
  m_info.storageNumerator = m_storage.numerator;
  m_info.storageDenominator = m_storage.denominator;
  m_info.uorPerStorage = m_uorPerStorage;
  // A negative `now` asks for the clock; 0 is an ordinary value that copies pass and then undo.
  const double t = now < 0.0 ? nowMillis() : now;
  m_info.lastModified = t;
  m_info.timeStamp = t;
  sheetToLinkages();
  if (m_info.type == 1)
    setStringLinkage(kSheetSizeNameKey, m_sheet.getSizeName());
  setStringLinkage(kMasterLabelKey, m_master.label);
  setStringLinkage(kSubLabelKey, m_sub.label);
  setStringLinkage(kStoredTextKey, m_storedText);
  area.clear();
  m_linkages.toRawArea(area);
  // Must follow the last linkage change. The 500 bytes and the 2 words taken off make the fixed
  // 248 words: 24 linkage bytes give 524 / 2 - 2 = 260.
  m_info.wordsToFollow = static_cast<OdUInt32>((area.size() + 500) / 2 - 2);
}

int CDGModel::writeToStream(const Writer* write, OdUInt32 storedEntryCount, double now)
{
  if (!write || !*write)
    return 5;
  m_storedEntryCount = storedEntryCount == 0 ? 1 : storedEntryCount;
  OdDgLinkageBytes area;
  beforeWrite(now, area);
  const OdDgModelBytes fixed = fixedPart();
  (*write)(0, fixed.data(), fixed.size());
  if (!area.empty())
    (*write)(kFixedSize, area.data(), area.size());
  return 0;
}

// A field added or moved here needs the same change in readFixed, or the fields after it are read
// from wrong places.
OdDgModelBytes CDGModel::fixedPart() const
{
  const OdDgModelInfo& i = m_info;
  OdDgModelBytes fixed;
  fixed.reserve(kFixedSize);
  LeWriter w(fixed);
  w.u32(m_storedEntryCount);
  w.bytes(m_settings.data(), m_settings.size());
  w.u32(i.headerWord1);
  w.u16(i.typeWord);
  w.u16(i.headerWord3);
  w.u32(i.wordsToFollow);
  w.u32(i.attributeOffset);
  w.u32(i.headerWord6);
  w.u64(i.elementId);
  w.dbl(i.lastModified);
  w.u16(i.infoWord1);
  w.u16(i.type);
  w.u16(i.acsType);
  for (auto v : i.infoWords)
    w.u16(v);
  w.u32(i.infoLong1);
  w.u32(i.infoLong2);
  w.u32(i.flags2);
  w.u32(i.infoLong3);
  w.u32(i.storageUnitWord);
  w.u32(i.flags);
  w.u32(i.masterUnitWord);
  w.u32(i.subUnitWord);
  w.dbl(i.masterNumerator);
  w.dbl(i.masterDenominator);
  w.dbl(i.subNumerator);
  w.dbl(i.subDenominator);
  for (auto v : i.globalOrigin)
    w.dbl(v);
  w.dbl(i.timeStamp);
  for (auto v : i.range)
    w.i64(v);
  w.u16(i.infoWord2);
  w.u16(i.infoWord3);
  w.u32(i.defaultLineStyle);
  w.u32(i.defaultWeight);
  w.u32(i.defaultColor);
  w.u16(i.tableValue);
  w.u16(i.infoWord4);
  w.u32(i.infoLong4);
  w.u32(i.infoLong5);
  w.u32(i.infoLong6);
  w.dbl(i.uorPerStorage);
  w.dbl(i.storageNumerator);
  w.dbl(i.storageDenominator);
  w.dbl(i.infoDouble1);
  w.u64(i.acsElementHandle);
  for (auto v : i.acsOrigin)
    w.dbl(v);
  for (auto v : i.acsMatrix)
    w.dbl(v);
  w.dbl(i.infoDouble2);
  w.dbl(i.infoUorDistance);
  w.dbl(i.infoDouble3);
  for (auto v : i.infoPoint2d)
    w.dbl(v);
  for (auto v : i.basePoint)
    w.dbl(v);
  w.dbl(i.infoDouble4);
  w.dbl(i.lineStyleScale);
  w.dbl(i.infoDouble5);
  // Three bytes of colour: the low word, then the high byte.
  w.u16(static_cast<OdUInt16>(i.backgroundColor));
  w.u8(static_cast<OdUInt8>(i.backgroundColor >> 16));
  for (auto v : i.infoBytes)
    w.u8(v);
  for (auto v : i.infoDoubles)
    w.dbl(v);
  if (fixed.size() != kFixedSize)
    throw OdError(eInvalidInput);  // the layout above is the format; never differs
  return fixed;
}

OdDgModelBytes CDGModel::toStream(OdUInt32 storedEntryCount, double now)
{
  OdDgModelBytes out;
  const Writer w = [&out](std::size_t pos, const OdUInt8* p, std::size_t n) {
    if (out.size() < pos + n)
      out.resize(pos + n);
    std::memcpy(out.data() + pos, p, n);
  };
  writeToStream(&w, storedEntryCount, now);
  return out;
}

// Writes the record without counting as a save: the clock isn't read, and both times keep their
// values. The other raw fields are still refreshed from the live values, which is why it can't be
// const.
OdDgModelBytes CDGModel::toStreamAsIs()
{
  const double lastModified = m_info.lastModified;
  const double timeStamp = m_info.timeStamp;
  OdDgModelBytes out = toStream(m_storedEntryCount, 0.0);
  m_info.lastModified = lastModified;
  m_info.timeStamp = timeStamp;
  const auto putDouble = [&out](std::size_t at, double v) { OdByteWriter(out.data(), out.size()).doubleAt(at, v); };
  // The bytes already carry 0 for both times, so they are patched: 4096 + 28 = 4124 for the last
  // change and 4236 for the time stamp. Both positions depend on fixedPart's layout.
  putDouble(kHeaderAt + 28, lastModified);
  putDouble(4236, timeStamp);
  return out;
}

namespace
{
// Bytes the filer still holds, for a count read from it.
OdUInt64 remaining(const OdDgFiler& filer)
{
  return filer.length() - std::min(filer.length(), filer.tell());
}

// Reads a count and that many 8-byte handles. Each handle is consumed even when it yields no id,
// so the filer ends up just behind the list.
std::vector<OdDgElementId> readIdList(OdDgFiler& filer, const OdDgDatabase* db)
{
  const OdInt32 count = filer.readInt32();
  // Checked before the reserve, so a damaged count can't ask for memory the data could never fill.
  if (count < 0 || static_cast<OdUInt64>(count) * 8u > remaining(filer))
    throw OdError(eEndOfFile);
  std::vector<OdDgElementId> ids;
  ids.reserve(static_cast<std::size_t>(count));
  for (OdInt32 i = 0; i < count; ++i)
  {
    const OdUInt64 handle = static_cast<OdUInt64>(filer.readInt64());
    // A handle the database no longer holds names nothing to list.
    const OdDgElementId id = db ? db->getElementId(handle) : OdDgElementId();
    if (!id.isNull())
      ids.push_back(id);
  }
  return ids;
}

void writeIdList(OdDgFiler& filer, const std::vector<OdDgElementId>& ids)
{
  filer.writeInt32(static_cast<OdInt32>(ids.size()));
  for (const OdDgElementId& id : ids)
    filer.writeInt64(static_cast<OdInt64>(id.getHandle()));
}
} // namespace

// Reads the fixed part and, from an undo filer, the element lists if the 1 in front says they
// follow. m_elementListsRead is true only when both were read and looked up in a database.
int CDGModel::readFields(OdDgFiler& filer)
{
  if (remaining(filer) < kFixedSize)
    throw OdError(eEndOfFile);
  OdDgModelBytes fixed(kFixedSize);
  filer.readBytes(fixed.data(), static_cast<OdUInt32>(fixed.size()));
  OdByteReader in(fixed.data(), fixed.size());
  readFixed(in);
  m_elementListsRead = false;
  // The element lists are part of the undo form only.
  if (filer.filerType() != OdDgFiler::kUndoFiler)
    return 0;
  if (filer.readInt32() != 1)
    return 0;
  // Both lists are read even without a database to look them up in, so
  // that what follows them is read from its place.
  OdDgDatabase* db = filer.database();
  std::vector<OdDgElementId> graphic = readIdList(filer, db);
  std::vector<OdDgElementId> control = readIdList(filer, db);
  if (!db)
    return 0;
  m_graphicElements = std::move(graphic);
  m_controlElements = std::move(control);
  m_elementListsRead = true;
  return 0;
}

int CDGModel::writeFields(OdDgFiler& filer) const
{
  const OdDgModelBytes fixed = fixedPart();
  filer.writeBytes(fixed.data(), static_cast<OdUInt32>(fixed.size()));
  if (filer.filerType() != OdDgFiler::kUndoFiler)
    return 0;
  filer.writeInt32(m_undoWithElementLists ? 1 : 0);
  if (m_undoWithElementLists)
  {
    writeIdList(filer, m_graphicElements);
    writeIdList(filer, m_controlElements);
  }
  return 0;
}

// Expects what writeToFiler produced: fixed part, undo lists, the unit kind in one byte, then the
// linkage area, whose length comes from the header just read.
int CDGModel::readFromFiler(OdDgFiler& filer)
{
  // Read whole into a copy first: a form cut short leaves this record as
  // it was.
  CDGModel read(*this);
  const OdString oldName = read.getName();
  const OdString oldDescription = read.getDescription();
  read.readFields(filer);
  const int kind = filer.readInt8();
  // Only a kind the model can work in is taken.
  if (kind < OdDgModelUnits::kUors || kind > OdDgModelUnits::kSub)
    throw OdError(eInvalidInput);
  const OdInt64 words =
      static_cast<OdInt64>(read.m_info.wordsToFollow) - static_cast<OdInt64>(read.m_info.attributeOffset);
  // A negative count or one beyond the remaining bytes is refused here, unlike in readFromStream,
  // which goes on without linkages.
  if (words < 0 || 2u * static_cast<OdUInt64>(words) > remaining(filer))
    throw OdError(eEndOfFile);
  OdDgLinkageBytes area(static_cast<std::size_t>(2 * words));
  if (!area.empty())
    filer.readBytes(area.data(), static_cast<OdUInt32>(area.size()));
  read.m_workingUnitKind = kind;
  read.m_linkages.fromRawArea(area.data(), area.size());
  read.m_linkageAreaIgnored = false;
  // Without its linkage the annotation scale is the plain one.
  read.m_sheet.setAnnotationScale(1.0);
  // Runs on the copy too, since it can still throw; the assignment after it takes the finished
  // record over.
  read.afterRead(oldName, oldDescription);
  *this = std::move(read);
  return 0;
}

int CDGModel::writeToFiler(OdDgFiler& filer)
{
  // A copy or an undo image is no save: the header times stay as they are.
  const double lastModified = m_info.lastModified;
  const double timeStamp = m_info.timeStamp;
  OdDgLinkageBytes area;
  beforeWrite(0.0, area);
  // Put back before writeFields, so the written bytes carry the old times and need no patching.
  m_info.lastModified = lastModified;
  m_info.timeStamp = timeStamp;
  writeFields(filer);
  filer.writeInt8(static_cast<OdInt8>(m_workingUnitKind));
  if (!area.empty())
    filer.writeBytes(area.data(), static_cast<OdUInt32>(area.size()));
  return 0;
}
