// The 256 colours a DGN index colour stands for: the colour table element
// of a file (type 5, subtype word 1), the default DGN palette a database
// without one uses, and the palette file a host may put in its place.
#pragma once

#include <vector>

#include "elements/DgElement.h"

class OdDgDatabase;
class OdDgHostAppServices;

// Colours as red in the low byte, then green, then blue (ODRGB).
typedef std::vector<OdUInt32> OdDgPalette;

namespace OdDgColorTableRecord
{
// After the element header: a 16-bit word, then the colours as RGB
// triples, the background (entry 255) first and entries 0 to 254 after
// it, then a counted name of the palette file the colours came from.
constexpr std::size_t kFlagAt = 36;
constexpr std::size_t kColorsAt = 38;
constexpr std::size_t kNameAt = kColorsAt + 256 * 3;
constexpr std::size_t kNameBytes = 64;
constexpr std::size_t kRecordSize = kNameAt + 2 + kNameBytes;
} // namespace OdDgColorTableRecord

// The process-wide default DGN palette (the built-in one unless a palette
// file replaced it).
OdDgPalette odDgDefaultPalette();
// The drawing palette of file kinds 3 and 4: the standard colour numbers.
OdDgPalette odDgDrawingPalette();

// The colours of a colour table element; false (and `palette` untouched)
// for a null element or a record too short to hold all 256 of them.
bool odDgColorTablePalette(const OdDgElement* table, OdDgPalette& palette);
// Replaces the colours of a colour table element (the element must be open
// for write); eInvalidInput for fewer than 256 colours, eNotThatKindOfClass
// for a record too short to hold them. Colours past 256 are ignored.
void odDgSetColorTablePalette(OdDgElement* table, const OdDgPalette& palette);
// The record of a new colour table holding `palette` (256 colours at least).
OdDgByteArray odDgNewColorTableRecordBytes(const OdDgPalette& palette);

// What a database's index colours stand for: its colour table's colours
// when it has one, else the drawing palette for file kinds 3 and 4, else the
// default DGN palette (also for a null database).
OdDgPalette odDgCurrentPalette(const OdDgDatabase* database);

// Loads the host's palette file (OdDgHostAppServices::getColorTableFile)
// into the default DGN palette: a file of exactly 768 bytes gives the
// background (entry 255) first and entries 0 to 254 after it; any other size
// changes nothing. An empty name brings the built-in palette back. Null
// services do nothing.
void odDgLoadColorPalette(const OdDgHostAppServices* services);
