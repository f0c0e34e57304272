// The colour table element (type 5, level 1) and the colour services through
// which a DGN colour index becomes a colour. Indexes 0 to 255 name entries of
// the palette in force (the file's colour table, else a built-in palette);
// indexes of 256 and more name the database's extended colours, position
// (index >> 8) - 1.
//
// Palette values hold red in bits 0-7, green in 8-15 and blue in 16-23;
// entity colours handed out hold the method 0xC2 in bits 24-31 and red in
// bits 16-23.
//
// The record's fields stay in its bytes: after the element header a 16-bit
// word (kept), the background colour (entry 255) and entries 0 to 254 as
// red, green, blue, a 16-bit name length and 64 name bytes (836 bytes).
#pragma once

#include <string>
#include <vector>

#include "OdCmEntityColor.h"
#include "elements/DgElement.h"

class OdDgCmColor;
class OdDgDatabase;
class OdDgHostAppServices;

class OdDgColorTable : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgColorTable);

public:
  static constexpr std::size_t kFieldSize = 836;
  static constexpr std::size_t kNameBytes = 64;
  static constexpr std::size_t kFileSize = 768;

  // A new table: every entry 0, no name, table word 0.
  OdDgColorTable();

  // The 256 entries (all 0 when the record does not hold a whole table).
  std::vector<OdUInt32> getPalette() const;
  // Write check, then eInvalidInput (OdError) for fewer than 256 values;
  // the first 256 replace the palette.
  void setPalette(const std::vector<OdUInt32>& palette);
  OdUInt32 getColorAt(OdUInt32 index) const;
  // The name stored with the table (at most 64 bytes).
  std::string getName() const;
  // Cut to 64 bytes. Write check first.
  void setName(const std::string& name);
  OdUInt16 getTableWord() const;

  // Write check, then: the file is found through the database's host
  // services and read when it is exactly 768 bytes (background first);
  // false, palette unchanged, otherwise and for a table outside a database.
  bool loadFromFile(const OdString& fileName);
  // Writes the 768-byte palette file; an empty name does nothing. OdError
  // when the file cannot be created or written.
  void saveToFile(const OdString& fileName) const;

  // ---- static colour services
  static std::vector<OdUInt32> defaultPalette();
  static const std::vector<OdUInt32>& secondDefaultPalette();
  static bool isPaletteIndex(OdUInt32 index) { return index < 256; }
  static std::vector<OdUInt32> currentPalette(const OdDgDatabase* database);
  static OdCmEntityColor lookupTrueColor(const OdDgDatabase* database, OdUInt32 index);
  static OdUInt32 lookupRGB(const OdDgDatabase* database, OdUInt32 index);
  // The lowest palette index holding `rgb`, else the extended colour of that
  // value (added when new). Without a database a value outside the palette
  // gets 0.
  static OdUInt32 getColorIndexByRGB(OdDgDatabase* database, OdUInt32 rgb);
  static bool findColorIndexByRGB(const OdDgDatabase* database, OdUInt32 rgb, OdUInt32& index);
  static bool isCorrectIndex(const OdDgDatabase* database, OdUInt32 index);
  // The entry 1 to 255 of `palette` nearest to `rgb` (red in the low byte),
  // distances weighted 30/59/11 by red, green and blue; the first nearest
  // wins and index 0 (the background) is never chosen. 0 for a palette of
  // fewer than 256 entries.
  static OdUInt32 findNearestIndex(const std::vector<OdUInt32>& palette, OdUInt32 rgb);
  static bool correctPaletteForWhiteBackground(std::vector<OdUInt32>& palette);
  static OdUInt32 getExtendedColorCount(const OdDgDatabase* database);
  static OdUInt32 getExtendedColorIndex(const OdDgDatabase* database, OdUInt32 position);
  static bool getExtendedColor(const OdDgDatabase* database, OdUInt32 index, OdDgCmColor& color);
  static bool setExtendedColor(OdDgDatabase* database, OdUInt32 index, const OdDgCmColor& color);
  static OdUInt32 addExtendedColor(OdDgDatabase* database, const OdDgCmColor& color);
  // Called when host services create a database: loads the host's colour
  // table file into the first built-in palette, or brings the built-in
  // values back when the host names none.
  static void initDefaultPalette(const OdDgHostAppServices* services);

private:
  std::size_t fieldsAt() const;
  bool holdsTable() const;
  void writeFields(const std::vector<OdUInt8>& fields);
  std::vector<OdUInt8> fieldBytes() const;
};

// The 836 bytes of a colour table's fields for `palette` (256 entries),
// name and table word, as stored.
std::vector<OdUInt8> odDgColorTableFieldBytes(const std::vector<OdUInt32>& palette, const std::string& name,
                                             OdUInt16 tableWord);

// Gives the database (database/DgDatabaseHooks.h) the colour table's
// class; called while the DGN module starts.
void odDgRegisterColorTableDatabaseHooks();
