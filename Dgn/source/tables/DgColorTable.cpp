#include "tables/DgColorTable.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "record/DgRecordView.h"
#include "OdByteReader.h"
#include "OdCmEntityColor.h"
#include "OdError.h"
#include "geometry/DgColorTableElement.h"

namespace
{
// The colours of a colour table as files written with default settings hold
// it, entry 0 first.
const OdUInt32 kBuiltinPalette[256] = {
#include "tables/DgDefaultPalette.inc"
};

std::mutex g_paletteMutex;
OdDgPalette g_palette(kBuiltinPalette, kBuiltinPalette + 256);
bool g_replaced = false;

using namespace OdDgColorTableRecord;

void putRgb(OdUInt8* p, OdUInt32 c)
{
  p[0] = static_cast<OdUInt8>(c);
  p[1] = static_cast<OdUInt8>(c >> 8);
  p[2] = static_cast<OdUInt8>(c >> 16);
}

// Background first, then entries 0 to 254: the order of the record and of
// palette files alike.
OdDgPalette paletteFromTriples(const OdUInt8* p)
{
  OdDgPalette palette(256);
  OdByteReader r(p, 256 * 3);
  auto rgb = [&r] { return OdUInt32(r.readU16()) | (OdUInt32(r.readU8()) << 16); };
  palette[255] = rgb();
  for (int i = 0; i < 255; ++i)
    palette[i] = rgb();
  return palette;
}

void triplesFromPalette(const OdDgPalette& palette, OdUInt8* p)
{
  putRgb(p, palette[255]);
  for (int i = 0; i < 255; ++i)
    putRgb(p + 3 * (i + 1), palette[i]);
}
} // namespace

OdDgPalette odDgDefaultPalette()
{
  std::lock_guard<std::mutex> lock(g_paletteMutex);
  return g_palette;
}

OdDgPalette odDgDrawingPalette()
{
  // Its own table: entry 0 and the greys near the end are not those of the
  // colour numbers of other formats.
  return OdDgColorTable::secondDefaultPalette();
}

bool odDgColorTablePalette(const OdDgElement* table, OdDgPalette& palette)
{
  if (!table || table->recordBytes().size() < kNameAt)
    return false;
  palette = paletteFromTriples(table->recordBytes().data() + kColorsAt);
  return true;
}

void odDgSetColorTablePalette(OdDgElement* table, const OdDgPalette& palette)
{
  if (!table)
    throw OdError(eNullObjectPointer);
  if (palette.size() < 256)
    throw OdError(eInvalidInput, OdString("A palette has 256 colours"));
  if (table->recordBytes().size() < kNameAt)
    throw OdError(eNotThatKindOfClass, OdString("The colour table record is too short for its colours"));
  OdUInt8 triples[256 * 3];
  triplesFromPalette(palette, triples);
  if (!table->patchRecord(kColorsAt, triples, sizeof(triples)))
    throw OdError(eNotOpenForWrite);
}

OdDgByteArray odDgNewColorTableRecordBytes(const OdDgPalette& palette)
{
  if (palette.size() < 256)
    throw OdError(eInvalidInput, OdString("A palette has 256 colours"));
  OdDgByteArray r(kRecordSize, 0);
  OdDgRecordEditor head(r);
  head.setType(5);
  // Flags as files hold them on their colour table: a non-graphic element
  // that is not complex.
  head.setFlags(0x0440);
  head.setSizes(kRecordSize);
  head.setLevelOrSubtype(1);
  triplesFromPalette(palette, r.data() + kColorsAt);
  return r;
}

OdDgPalette odDgCurrentPalette(const OdDgDatabase* database)
{
  if (database)
  {
    // The table the database holds (read with the file's tables), not a
    // search that would load what a partial read left unloaded.
    OdDgElementPtr table = const_cast<OdDgDatabase*>(database)->getColorTableElement();
    OdDgPalette palette;
    if (odDgColorTablePalette(table.get(), palette))
      return palette;
    const OdInt32 kind = database->getFileKind();
    if (kind == 3 || kind == 4)
      return odDgDrawingPalette();
  }
  return odDgDefaultPalette();
}

void odDgLoadColorPalette(const OdDgHostAppServices* services)
{
  if (!services)
    return;
  const OdString name = services->getColorTableFile();
  if (name.isEmpty())
  {
    std::lock_guard<std::mutex> lock(g_paletteMutex);
    if (g_replaced)
      g_palette.assign(kBuiltinPalette, kBuiltinPalette + 256);
    g_replaced = false;
    return;
  }
  const OdString path = services->findFile(name, nullptr, OdDgHostAppServices::kDefault);
  if (path.isEmpty())
    return;
  std::FILE* f = std::fopen(path.toUtf8().c_str(), "rb");
  if (!f)
    return;
  // One byte more than a palette file holds tells a longer file apart.
  OdUInt8 bytes[256 * 3 + 1];
  const std::size_t got = std::fread(bytes, 1, sizeof(bytes), f);
  std::fclose(f);
  if (got != 256 * 3)
    return;
  std::lock_guard<std::mutex> lock(g_paletteMutex);
  g_palette = paletteFromTriples(bytes);
  g_replaced = true;
}
