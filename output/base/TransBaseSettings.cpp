// Settings the conversion driver copies into the device, unit names, the DGN
// pen widths and the palettes that replace the colour table.
#include <array>

#include "CommonRoutines.h"
#include "TRANS_BASE2.h"

namespace {

// Each name lookup keeps its last answer for a code outside its table.
std::string lastUnitFormatName;
std::string lastInsertionUnitsName;
// Entries 0 and 7 are exchanged once per run for a light background.
bool lightBackgroundSwapDone = false;

// Position 0 is null and must not reach a std::string, hence the lower bound of 1 in
// UnitFormatName.
const char* const kUnitFormatNames[] = {nullptr, "Scientific", "Decimal", "Engineering", "Architectural",
                                        "Fractional"};

// The position is the insertion units code, so the order is fixed. The lookup takes its upper
// bound from the array's size, and a name appended at the end needs no other change.
const char* const kInsertionUnitsNames[] = {
  "Undefined",  "Inches",     "Feet",           "Miles",          "Millimeters",    "Centimeters",
  "Meters",     "Kilometers", "Microinches",    "Mils",           "Yards",          "Angstroms",
  "Nanometers", "Microns",    "Decimeters",     "Dekameters",     "Hectometers",    "Gigameters",
  "Astronomical", "LightYears", "Parsecs",      "US Survey Feet", "US Survey Inch", "US Survey Yard",
  "US Survey Mile"};

// Lineweight codes of a DGN pen table and the position of their width in the
// 16-position table the driver hands over (positions 12 and 13 unused).
const int kPenWidthCodes[14] = {0, 13, 30, 40, 53, 70, 80, 100, 106, 120, 140, 158, 200, 211};
// Runs in step with kPenWidthCodes: code 30 takes its width from position 2, while codes 200 and
// 211 take theirs from positions 14 and 15.
const int kPenWidthPositions[14] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15};

// Builds 10 leading colours, 216 of the cube, 20 greys and 10 closing colours, 256 in all. The
// order matters, since a colour's place in the list is its index in the table.
std::vector<std::array<int, 3>> Palette256()
{
  std::vector<std::array<int, 3>> p = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},
                                       {0, 0, 128},   {128, 0, 128}, {0, 128, 128},   {192, 192, 192},
                                       {192, 220, 192}, {166, 202, 240}};
  // Blue runs fastest and red slowest, so a colour stands at 10 + 36 * red step + 6 * green step +
  // blue step: {51, 0, 0} is entry 46 and {255, 255, 255} is entry 225.
  const int cube[6] = {0, 51, 102, 153, 204, 255};
  for (int r : cube)
    for (int g : cube)
      for (int b : cube)
        p.push_back({r, g, b});
  const int greys[20] = {0, 13, 26, 40, 53, 67, 80, 93, 107, 120, 134, 147, 161, 174, 187, 201, 214, 228, 241, 255};
  for (int g : greys)
    p.push_back({g, g, g});
  const int tail[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                           {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
  for (const auto& t : tail)
    p.push_back({t[0], t[1], t[2]});
  return p;
}

} // namespace

std::string TRANS_BASE2::MeasurementName() const
{
  return measurement == 0 ? "English" : "Metric";
}

// Although const, it updates a variable shared by all devices: an unknown code returns the name
// last found by whichever device asked, or an empty text when none was found yet.
std::string TRANS_BASE2::UnitFormatName() const
{
  if (unitFormat >= 1 && unitFormat <= 5)
    lastUnitFormatName = kUnitFormatNames[unitFormat];
  return lastUnitFormatName;
}

// Code 4 gives "Millimeters"; a code outside 0 to 24 repeats the last name found, as
// UnitFormatName does.
std::string TRANS_BASE2::InsertionUnitsName() const
{
  const int count = static_cast<int>(sizeof kInsertionUnitsNames / sizeof kInsertionUnitsNames[0]);
  if (insertionUnits >= 0 && insertionUnits < count)
    lastInsertionUnitsName = kInsertionUnitsNames[insertionUnits];
  return lastInsertionUnitsName;
}

// The array bound in the parameter is not enforced, and position 15 is read, so the caller must
// pass 16 values. Entries of penWidths for other codes keep their value.
void TRANS_BASE2::LoadPenWidths(const double widths[16])
{
  for (int i = 0; i < 14; ++i)
    penWidths[kPenWidthCodes[i]] = widths[kPenWidthPositions[i]];
}

// The folder is overwritten even when the answer is false, and is then empty.
bool TRANS_BASE2::GetFontFolder(OdString& folder) const
{
  folder = fontFolder;
  return !fontFolder.isEmpty();
}

void TRANS_BASE2::SetDoTooltips()
{
  tooltips = true;
  logMessage("TRANS_BASE2::SetDoTooltips");
}

// Only mode 1000 replaces the colour table and turns substitution on; other modes are just stored,
// so the constructor can pass 0 without losing its start colours.
void TRANS_BASE2::SetPaletteMode(int mode)
{
  paletteMode = mode;
  if (mode != 1000)
    return;
  const std::vector<std::array<int, 3>> palette = Palette256();
  int table[256][3];
  const int count = static_cast<int>(palette.size());
  for (int i = 0; i < count && i < 256; ++i)
    for (int k = 0; k < 3; ++k)
      table[i][k] = palette[static_cast<size_t>(i)][static_cast<size_t>(k)];
  // Rows of the table beyond the palette's size are never filled, so the count passed must not
  // exceed it.
  LoadPalette(table, count < 256 ? count : 256);
}

// Takes the first pure white as the colour to be replaced and the first pure black as its
// replacement, whatever the background. With the built-in palette these are entries 225 and 0. A
// colour that is absent leaves its index at -1, and that value then also reaches SetColor.
void TRANS_BASE2::LoadPalette(const int (*rgb)[3], int count)
{
  paletteSubstitution = true;
  colorTable.clear();
  substitutedColor = -1;
  substituteColor = -1;
  for (int i = 0; i < count; ++i) {
    const int r = rgb[i][0], g = rgb[i][1], b = rgb[i][2];
    colorTable.emplace_back(r, g, b);
    if (r == 255 && g == 255 && b == 255) {
      if (substitutedColor == -1)
        substitutedColor = i;
    } else if (r == 0 && g == 0 && b == 0) {
      if (substituteColor == -1)
        substituteColor = i;
    }
  }
  InvalidateColorIndex();
  colorCount = static_cast<int>(colorTable.size());
  selectedColor = substituteColor;
  currentColor = substituteColor;
  SetColor(substituteColor);
}

void TRANS_BASE2::LoadPackedPalette(const std::vector<std::uint32_t>& packed)
{
  paletteSubstitution = true;
  colorTable.clear();
  substitutedColor = -1;
  substituteColor = -1;
  // On a white background white drawing colour becomes black, on a black one
  // black becomes white.
  const bool whiteBackground = backgroundColor == 255;
  for (size_t i = 0; i < packed.size(); ++i) {
    // Red sits in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue.
    int r = static_cast<int>(packed[i] & 0xFF);
    int g = static_cast<int>((packed[i] >> 8) & 0xFF);
    int b = static_cast<int>((packed[i] >> 16) & 0xFF);
    // Done before the tests for black and white, so entry 9 takes part in the substitution as
    // black, whatever colour was packed.
    if (i == 9 && (penTable == 3 || penTable == 4))
      r = g = b = 0;
    colorTable.emplace_back(r, g, b);
    const bool black = r == 0 && g == 0 && b == 0;
    const bool white = r == 255 && g == 255 && b == 255;
    const int index = static_cast<int>(i);
    // The first match counts. With a background other than 0 or 255 neither index is found, and
    // both stay at -1.
    if (substituteColor == -1 && (whiteBackground ? black : (backgroundColor == 0 && white)))
      substituteColor = index;
    if (substitutedColor == -1 && (whiteBackground ? white : (backgroundColor == 0 && black)))
      substitutedColor = index;
  }
  InvalidateColorIndex();
  colorCount = static_cast<int>(colorTable.size());
  selectedColor = substituteColor;
  currentColor = substituteColor;
  SetColor(substituteColor);
}

// The exchange is not undone by a later call with dark set. The flag belongs to the file rather
// than the device, so once it is set, later tables keep their order.
void TRANS_BASE2::SetDarkBackground(bool dark)
{
  darkBackground = dark;
  if (!dark && colorTable.size() >= 9 && !lightBackgroundSwapDone) {
    std::swap(colorTable[0], colorTable[7]);
    InvalidateColorIndex();
    lightBackgroundSwapDone = true;
  }
}

// Names are compared exactly, so "Walls" and "WALLS" are two entries; the order of first arrival
// is kept.
void TRANS_BASE2::AddOffLayer(const std::string& name)
{
  for (const std::string& entry : offLayers) {
    if (entry == name)
      return;
  }
  offLayers.push_back(name);
}

void TRANS_BASE2::AddFrozenLayer(const std::string& name)
{
  for (const std::string& entry : frozenLayers) {
    if (entry == name)
      return;
  }
  frozenLayers.push_back(name);
}
