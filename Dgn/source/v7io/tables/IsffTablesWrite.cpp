// The table records written back in the layouts their readers read.
#include "v7io/tables/IsffTables.h"

#include <algorithm>

#include "OdError.h"
#include "v7io/writer/IsffOutStream.h"

namespace
{
void zeros(CIsffOutStream& out, OdUInt32 bytes)
{
  for (OdUInt32 i = 0; i < bytes; ++i)
    out.writeByte(0);
}

// The records that keep their display header beside them: the element
// begins with the record's header word, the display header follows from
// the object they hold.
void beginWithDisplay(CIsffOutStream& out, CRecHeader* record, const CDispHeader& display)
{
  out.beginElement(record);
  out.writeDisplayHeader(&display);
}

// Level names go in records of at most eight entries.
constexpr OdUInt32 kEntriesPerRecord = 8;
} // namespace

void writeViewsLayout(CIsffOutStream& out, CRecHeader* record)
{
  CIsffViewsLayout* layout = odIsffWritten<CIsffViewsLayout>(record);
  beginWithDisplay(out, layout, layout->displayHeader());
  out.writeWord(1024);
  zeros(out, 30);
  out.writeWord(1);
  zeros(out, 6);
  const OdUInt16* values = layout->getLayoutValues();
  for (int i = 0; i < 4; ++i)
    out.writeWord(values[i]);
  zeros(out, 24);
  for (int i = 0; i < 8; ++i)
  {
    const IsffViewRect& r = *layout->getViewRect(i);
    // In use when the rectangle has an area, reckoned in unsigned words as
    // the file holds them.
    const OdUInt16 w = static_cast<OdUInt16>(r.x1 - r.x0);
    const OdUInt16 h = static_cast<OdUInt16>(r.y1 - r.y0);
    out.writeWord(OdUInt32(w) * OdUInt32(h) > 0 ? 1 : 0);
    zeros(out, 10);
    out.writeWord(r.x0).writeWord(r.y0).writeWord(r.x1).writeWord(r.y1);
  }
  zeros(out, 336);
  out.finishDisplayPart(const_cast<CDispHeader*>(&layout->displayHeader()));
}

void writeColorMap(CIsffOutStream& out, CRecHeader* record)
{
  CIsffColorMap* map = odIsffWritten<CIsffColorMap>(record);
  out.beginElement(map);
  out.writeDisplayHeader(map);
  out.writeWord(map->getScreenWord());
  out.writeByteArray(map->getColorsForRead(), 768);
  out.writeWord(map->getNameLength());
  out.writeText(map->getName());
  // No linkages: the attribute index points at the element's end.
}

void writeLevelNames(CIsffOutStream& out, CRecHeader* record)
{
  CIsffNamedLevel* names = odIsffWritten<CIsffNamedLevel>(record);
  const CDispHeader& display = names->displayHeader();
  const OdUInt32 levels = names->getLevelEntryCount();
  for (OdUInt32 first = 0; first < levels; first += kEntriesPerRecord)
  {
    const OdUInt32 n = std::min(kEntriesPerRecord, levels - first);
    beginWithDisplay(out, names, display);
    out.writeWord(0).writeWord(0).writeWord(static_cast<OdUInt16>(n));
    for (OdUInt32 i = first; i < first + n; ++i)
    {
      out.writeWord(names->getLevelNumber(i));
      out.writeCharField(names->getLevelName(i), CIsffNamedLevel::kNameBytes);
      out.writeCharField(names->getLevelComment(i), CIsffNamedLevel::kCommentBytes);
      out.writeWord(names->getLevelAttributes(i));
    }
    out.finishDisplayPart(const_cast<CDispHeader*>(&display));
  }
  const OdUInt32 entries = names->getNameEntryCount();
  for (OdUInt32 first = 0; first < entries; first += kEntriesPerRecord)
  {
    const OdUInt32 n = std::min(kEntriesPerRecord, entries - first);
    beginWithDisplay(out, names, display);
    out.writeWord(0).writeWord(1).writeWord(static_cast<OdUInt16>(n));
    for (OdUInt32 i = first; i < first + n; ++i)
    {
      out.writeCharField(names->getNameEntryName(i), CIsffNamedLevel::kNameBytes);
      out.writeWord(names->getNameEntryP(i)).writeWord(names->getNameEntryQ(i));
    }
    out.finishDisplayPart(const_cast<CDispHeader*>(&display));
  }
}

void writeLevelSymbology(CIsffOutStream& out, CRecHeader* record)
{
  CIsffLevelSymbology* symbology = odIsffWritten<CIsffLevelSymbology>(record);
  out.beginElement(symbology);
  zeros(out, 20);
  out.writeOffsetInt32(static_cast<OdInt32>(symbology->getFlags()));
  for (int level = 1; level <= 64; ++level)
    out.writeWord(symbology->getSymbology(level));
}

void writeLineStyleNames(CIsffOutStream& out, CRecHeader* record)
{
  CIsffCustLineStyleDef* styles = odIsffWritten<CIsffCustLineStyleDef>(record);
  const CDispHeader& display = styles->displayHeader();
  beginWithDisplay(out, styles, display);
  const OdUInt64 countAt = out.tell();
  // The element began 36 bytes before its count (header and display
  // header).
  const OdUInt64 start = countAt - 36;
  out.writeInt32(0);
  const OdUInt64 entriesAt = out.tell();
  for (OdUInt32 i = 0; i < styles->getEntryCount(); ++i)
  {
    const IsffLineStyleEntry entry = *styles->getEntry(i);
    out.writeInt32(entry.number);
    out.writeText(entry.name);
  }
  const OdUInt64 entriesEnd = out.tell();
  // An entry without a name ends the list; the padding to 1520 bytes gives
  // it, and a list that fills the record gets it written.
  out.writeInt32(0).writeByte(0);
  while (out.tell() - start < 1520)
    out.writeByte(0);
  out.patchInt32(countAt, static_cast<OdInt32>(entriesEnd - entriesAt));
  out.finishDisplayPart(const_cast<CDispHeader*>(&display));
}
