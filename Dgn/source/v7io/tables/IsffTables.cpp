// The table records of V7 design files: views layout, colour table, level
// names, level symbology and custom line style names.
#include "v7io/tables/IsffTables.h"

#include <memory>

#include "OdError.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffRecordKinds.h"
#include "v7io/IsffRecordsList.h"

namespace
{
// A text as the file stores it: one character per byte.
OdString textOfBytes(const OdBinaryData& bytes)
{
  std::wstring w;
  w.reserve(bytes.size());
  for (OdUInt8 b : bytes)
    if (b != 0)
      w.push_back(static_cast<wchar_t>(b));
  return OdString(w.c_str());
}

template <class T> const T& entryAt(const OdArray<T>& a, OdUInt32 index)
{
  if (index >= a.size())
    throw OdError_InvalidIndex();
  return a[index];
}

template <class T> T& entryForWrite(OdArray<T>& a, OdUInt32 index)
{
  if (index >= a.size())
    throw OdError_InvalidIndex();
  // The arrays share their buffers on copy: this one becomes its own first.
  return a.at(index);
}
} // namespace

// ---------------------------------------------------------------------------

CIsffInStream& readViewsLayout(CIsffInStream& in, CIsffViewsLayout* record)
{
  if (!record)
    throw OdError(eInvalidInput);
  in.readDisplayHeader(&record->m_display);
  in.skip(40);
  for (OdUInt16& v : record->m_values)
    in.readWord(v);
  in.skip(24);
  for (IsffViewRect& rect : record->m_rects)
  {
    const OdUInt16 inUse = in.readWord();
    in.skip(10);
    if (inUse != 0)
    {
      in.readWord(rect.x0);
      in.readWord(rect.y0);
      in.readWord(rect.x1);
      in.readWord(rect.y1);
    }
    else
    {
      // A slot not in use keeps no rectangle, whatever its words hold.
      in.skip(8);
      rect = IsffViewRect();
    }
  }
  in.skip(336);
  return in;
}

// ---------------------------------------------------------------------------

CIsffColorMap::CIsffColorMap(OdUInt16 headerWord)
  : CDispHeader(headerWord)
  , m_nameLength(25)
  , m_name(L"user attached from dialog                                       ")
{
}

int CIsffColorMap::setColors(int start, int count, const OdUInt8* rgb)
{
  if (start < 0 || count < 0 || start + count > 256 || (!rgb && count > 0))
    return 0;
  for (int i = 0; i < count * 3; ++i)
    m_colors[start * 3 + i] = rgb[i];
  return 0;
}

CIsffInStream& readColorMap(CIsffInStream& in, CIsffColorMap* record)
{
  if (!record)
    throw OdError(eInvalidInput);
  in.readDisplayHeader(record);
  in.readWord(record->m_screen);
  const OdBinaryData colors = in.readBytes(768);
  record->setColors(0, 256, colors.data());
  in.readWord(record->m_nameLength);
  const OdUInt16 n = record->m_nameLength;
  OdString name = textOfBytes(in.readBytes(n));
  // Names fill a field of 64 characters: the stored length counts, also
  // for the zero bytes that were left out.
  if (n < 64)
    name += OdString(std::wstring(64 - n, L' ').c_str());
  record->m_name = name;
  return in;
}

// ---------------------------------------------------------------------------

OdString CIsffNamedLevel::getLevelComment(OdUInt32 index) const
{
  return entryAt(m_levels, index).comment;
}
OdUInt16 CIsffNamedLevel::getNameEntryP(OdUInt32 index) const
{
  return entryAt(m_names, index).p;
}
OdUInt16 CIsffNamedLevel::getLevelAttributes(OdUInt32 index) const
{
  return entryAt(m_levels, index).attributes;
}
OdUInt16 CIsffNamedLevel::getLevelNumber(OdUInt32 index) const
{
  return entryAt(m_levels, index).number;
}
OdString CIsffNamedLevel::getNameEntryName(OdUInt32 index) const
{
  return entryAt(m_names, index).name;
}
OdString CIsffNamedLevel::getLevelName(OdUInt32 index) const
{
  return entryAt(m_levels, index).name;
}
OdUInt16 CIsffNamedLevel::getNameEntryQ(OdUInt32 index) const
{
  return entryAt(m_names, index).q;
}
void CIsffNamedLevel::setLevelComment(OdUInt32 index, const OdString& comment)
{
  entryForWrite(m_levels, index).comment = comment;
}
void CIsffNamedLevel::setNameEntryP(OdUInt32 index, OdUInt16 value)
{
  entryForWrite(m_names, index).p = value;
}
void CIsffNamedLevel::setLevelAttributes(OdUInt32 index, OdUInt16 value)
{
  entryForWrite(m_levels, index).attributes = value;
}
void CIsffNamedLevel::setNameEntryCount(OdUInt32 count)
{
  m_names.resize(count);
}
void CIsffNamedLevel::setLevelNumber(OdUInt32 index, OdUInt16 value)
{
  entryForWrite(m_levels, index).number = value;
}
void CIsffNamedLevel::setLevelEntryCount(OdUInt32 count)
{
  m_levels.resize(count);
}
void CIsffNamedLevel::setNameEntryName(OdUInt32 index, const OdString& name)
{
  entryForWrite(m_names, index).name = name;
}
void CIsffNamedLevel::setLevelName(OdUInt32 index, const OdString& name)
{
  entryForWrite(m_levels, index).name = name;
}
void CIsffNamedLevel::setNameEntryQ(OdUInt32 index, OdUInt16 value)
{
  entryForWrite(m_names, index).q = value;
}

CIsffInStream& readNamedLevels(CIsffInStream& in, CIsffNamedLevel* record)
{
  if (!record)
    throw OdError(eInvalidInput);
  // The object keeps the display header of the first record; the linkages
  // of later records are read past, not added to it.
  CDispHeader later(in.header().headerWord());
  in.readDisplayHeader(record->m_headerRead ? &later : &record->m_display);
  record->m_headerRead = true;
  in.skip(2);
  const OdUInt16 form = in.readWord();
  const OdUInt16 count = in.readWord();
  // The entries are read whole before any joins the object, so that a
  // record that breaks off changes nothing.
  if (form & 1)
  {
    in.requireCount(count, 38);
    OdArray<IsffLevelNameEntry> names;
    for (OdUInt16 i = 0; i < count; ++i)
    {
      IsffLevelNameEntry e;
      in.readCharField(e.name, CIsffNamedLevel::kNameBytes);
      in.readWord(e.p);
      in.readWord(e.q);
      names.push_back(e);
    }
    for (const IsffLevelNameEntry& e : names)
      record->m_names.push_back(e);
  }
  else
  {
    in.requireCount(count, 104);
    OdArray<IsffLevelEntry> levels;
    for (OdUInt16 i = 0; i < count; ++i)
    {
      IsffLevelEntry e;
      in.readWord(e.number);
      in.readCharField(e.name, CIsffNamedLevel::kNameBytes);
      in.readCharField(e.comment, CIsffNamedLevel::kCommentBytes);
      in.readWord(e.attributes);
      // Within one record the first entry of a level counts.
      bool again = false;
      for (const IsffLevelEntry& k : levels)
        again = again || k.number == e.number;
      if (!again)
        levels.push_back(e);
    }
    // An earlier record's entry of a level takes the later names.
    for (const IsffLevelEntry& e : levels)
    {
      bool replaced = false;
      for (OdUInt32 j = 0; j < record->m_levels.size() && !replaced; ++j)
        if (record->m_levels[j].number == e.number)
        {
          record->m_levels.at(j) = e;
          replaced = true;
        }
      if (!replaced)
        record->m_levels.push_back(e);
    }
  }
  in.seek(in.elementEnd());
  return in;
}

// ---------------------------------------------------------------------------

OdUInt16 CIsffLevelSymbology::getSymbology(int level) const
{
  if (level < 1 || level > 64)
    throw OdError_InvalidIndex();
  return m_symbology[level - 1];
}

void CIsffLevelSymbology::setSymbology(int level, OdUInt16 symbology)
{
  if (level < 1 || level > 64)
    throw OdError_InvalidIndex();
  m_symbology[level - 1] = symbology;
}

void CIsffLevelSymbology::setBit(int bit, bool on)
{
  const OdUInt32 mask = 1u << bit;
  m_flags = on ? (m_flags | mask) : (m_flags & ~mask);
}

CIsffInStream& readLevelSymbology(CIsffInStream& in, CIsffLevelSymbology* record)
{
  if (!record)
    throw OdError(eInvalidInput);
  in.skip(20);
  OdInt32 flags = 0;
  in.readOffsetInt32(flags);
  record->m_flags = static_cast<OdUInt32>(flags);
  for (OdUInt16& w : record->m_symbology)
    in.readWord(w);
  return in;
}

// ---------------------------------------------------------------------------

void CIsffCustLineStyleDef::setEntryCount(OdUInt32 count)
{
  m_entries.resize(count);
}

const IsffLineStyleEntry* CIsffCustLineStyleDef::getEntry(OdUInt32 index)
{
  m_result = entryAt(m_entries, index);
  return &m_result;
}

void CIsffCustLineStyleDef::setEntry(OdUInt32 index, const IsffLineStyleEntry& entry)
{
  entryForWrite(m_entries, index) = entry;
}

CIsffInStream& readLineStyleNames(CIsffInStream& in, CIsffCustLineStyleDef* record)
{
  if (!record)
    throw OdError(eInvalidInput);
  in.readDisplayHeader(&record->m_display);
  in.skip(4);
  // Entries until one without a name; the record's zero padding gives it.
  for (;;)
  {
    IsffLineStyleEntry e;
    in.readInt32(e.number);
    std::wstring name;
    for (OdUInt8 b = in.readByte(); b != 0; b = in.readByte())
      name.push_back(static_cast<wchar_t>(b));
    if (name.empty())
      break;
    e.name = OdString(name.c_str());
    record->m_entries.push_back(e);
  }
  return in;
}

// ---------------------------------------------------------------------------
// The dispatcher's rows (v7io/IsffRecordKinds.def).

ISFF_DEFINE_RECORD_KIND(ViewsLayout, CIsffViewsLayout, readViewsLayout)
ISFF_DEFINE_RECORD_KIND(LineStyleNames, CIsffCustLineStyleDef, readLineStyleNames)

// The dispatcher keeps the list's colour table (of screen 0 only) and its
// first level symbology record.
ISFF_DEFINE_RECORD_KIND(ColorMap, CIsffColorMap, readColorMap)
ISFF_DEFINE_RECORD_KIND(LevelSymbology, CIsffLevelSymbology, readLevelSymbology)

CRecHeader* odIsffNewNamedLevels()
{
  return new CIsffNamedLevel();
}

CRecHeader* odIsffReadNamedLevels(IsffReadStep& step)
{
  // Every level name record of a file feeds the one object of the first.
  if (CIsffNamedLevel* named = dynamic_cast<CIsffNamedLevel*>(step.list.findRecord(66, 6, false)))
  {
    readNamedLevels(step.in, named);
    return nullptr;
  }
  std::unique_ptr<CIsffNamedLevel> record(new CIsffNamedLevel(step.headerWord));
  readNamedLevels(step.in, record.get());
  return record.release();
}
