// The material table's palette side (the table class itself is with the
// other own-record elements): its rules for adding and finding materials,
// and the names a palette file holds.
#pragma once

#include <cstddef>
#include <vector>

#include "elements/DgOwnRecordElements.h"
#include "OdStreamBuf.h"

// Palette files are small text files: one larger than this is not read.
constexpr unsigned long long kOdDgMaxPaletteFile = 64ull << 20;

// Enters the material table's rules for add and getAt among the table
// kinds' rules (elements/DgElementHooks.h); called while the DGN module
// starts.
void odDgRegisterMaterialTableHooks();

// Appends the material names of the palette text from the stream's
// position on (each "material" word, one separating character and the
// text up to the next CR); a word with no CR after it ends the list.
void odDgListPaletteMaterialNames(OdStreamBuf& stream, std::vector<OdString>& names);
