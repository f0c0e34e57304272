#include "tables/DgColorTable.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "record/DgColorTableFields.h"
#include "record/DgRecordView.h"
#include "OdByteReader.h"
#include "OdByteWriter.h"
#include "OdCmEntityColor.h"
#include "OdError.h"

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

static_assert(kColorsAt == kFlagAt + OdDgColorTableFields::kTriplesAt, "the colours follow the table word");
static_assert(kRecordSize == kFlagAt + OdDgColorTableFields::kFieldSize, "the fields close the record");

// The colours of a record or of a palette file, from `at`.
OdDgPalette paletteAt(const OdUInt8* bytes, std::size_t size, std::size_t at)
{
  OdByteReader r(bytes, size);
  r.seek(at);
  return OdDgColorTableFields::readTriples(r);
}

void putPalette(OdUInt8* bytes, std::size_t size, std::size_t at, const OdDgPalette& palette)
{
  OdByteWriter w(bytes, size);
  OdDgColorTableFields::putTriples(w, at, palette);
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
  return OdDgColorTableFields::standardColorNumbers();
}

bool odDgColorTablePalette(const OdDgElement* table, OdDgPalette& palette)
{
  if (!table || table->recordBytes().size() < kNameAt)
    return false;
  palette = paletteAt(table->recordBytes().data(), table->recordBytes().size(), kColorsAt);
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
  OdUInt8 triples[OdDgColorTableFields::kTriplesSize];
  putPalette(triples, sizeof(triples), 0, palette);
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
  putPalette(r.data(), r.size(), kColorsAt, palette);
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
  OdUInt8 bytes[OdDgColorTableFields::kTriplesSize + 1];
  const std::size_t got = std::fread(bytes, 1, sizeof(bytes), f);
  std::fclose(f);
  if (got != OdDgColorTableFields::kTriplesSize)
    return;
  std::lock_guard<std::mutex> lock(g_paletteMutex);
  g_palette = paletteAt(bytes, got, 0);
  g_replaced = true;
}
