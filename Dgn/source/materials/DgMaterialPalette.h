// Material palette text: materials kept outside a DGN file, one entry after
// another, in the nested form of version 1 ("MS_PL--1", read and written)
// or the flat form of version 0 ("MS_PL--0", read only). Lines end with
// CR LF; text is UTF-8 (a line that is no valid UTF-8 is taken as
// Latin-1, as older palettes are).
#pragma once

#include "elements/DgOwnRecordElements.h"
#include "OdStreamBuf.h"
#include "OdString.h"

namespace OdDgMaterialPalette
{
// The first line of each version.
const char* const kVersion1Line = "MS_PL--1";
const char* const kVersion0Line = "MS_PL--0";
// A line longer than this is cut there (the rest up to its CR is skipped).
constexpr std::size_t kMaxLineBytes = 65536;

// One line up to its CR; the byte after the CR (the line feed) is taken
// with it. False, `line` empty, at the end of the stream, also for a last
// line without CR.
bool readPaletteLine(OdStreamBuf& stream, OdString& line);
// The text and CR LF.
void writePaletteLine(OdStreamBuf& stream, const OdString& line);

// A line as the readers see it: leading blanks (32 only) removed into
// `cleaned`; the keyword before the first blank and the value after it.
// False for a line to skip: empty, or without a blank unless it is exactly
// "end".
bool splitPaletteLine(const OdString& line, OdString& cleaned, OdString& keyword, OdString& value);

// The keyword tables: the code of a keyword, compared without letter case
// (0 when not in the table), and the keyword of a code (empty outside).
// Material codes 22 to 35 are the version 0 words, known only `extended`.
enum MaterialKeyword
{
  kMaterial = 1, kColor, kSpecularColor, kLockEfficiency, kLockSpecularAndReflect, kLockFinishToSpecular,
  kAmbient, kDiffuse, kSpecular, kReflect, kActualReflect, kHighlight, kFinish, kTransmit, kRefract,
  kTranslucency, kThickness, kShadows, kRadiosity, kPattern, kBumpMap, kPatternSize, kPatternAngle,
  kPatternOffset, kPatternScale, kPatternFlip, kPatternWeight, kPatternScaleMode, kBumpMapScale,
  kBumpMapInvert, kBgTrans, kFresnel, kPixiePattern, kPixieColor, kPatternMapping, kEnd
};
enum MapKeyword
{
  kMapBgTrans = 1, kMapWeight, kMapState, kMapAngle, kMapOffset, kMapScale, kMapProjOffset, kMapProjAngles,
  kMapProjScale, kMapUFlip, kMapFlip, kMapLockProjectionScale, kMapCylindricalCapped, kMapTileDecalU,
  kMapTileDecalV, kMapTileMirrorU, kMapTileMirrorV, kMapLockSize, kMapScaleMode, kMapMapping, kMapBumpScale,
  kMapBumpInvert, kMapUnits, kMapPattern, kMapBumpMap, kMapLayer, kMapLayerBlend, kMapLink
};
enum LayerKeyword
{
  kLayer = 1, kLayerState, kLayerMapping, kLayerScaleMode, kLayerUnits, kLayerAngle, kLayerScale,
  kLayerOffset, kLayerOpacity, kLayerUFlip, kLayerFlip, kLayerTileDecalU, kLayerTileDecalV,
  kLayerTileMirrorU, kLayerTileMirrorV, kLayerLockProjectionScale, kLayerCylindricalCapped, kLayerLockSize,
  kLayerBgTrans, kLayerBlend, kLayerGamma, kLayerColor, kLayerBumpInvert
};
int readMaterialKeyword(const OdString& text, bool extended);
OdString writeMaterialKeyword(int code, bool extended);
int readMapKeyword(const OdString& text);
OdString writeMapKeyword(int code);
int readLayerKeyword(const OdString& text);
OdString writeLayerKeyword(int code);

// The value vocabularies.
bool readOnOff(const OdString& value);
OdString writeOnOff(bool on);
int readFinishKind(const OdString& value);
OdString writeFinishKind(int kind);
int readMappingMode(const OdString& value);
OdString writeMappingMode(int mode);
int readUnits(const OdString& value);
OdString writeUnits(int units);
// Up to `count` numbers from the start of the value, each from where the
// previous one stopped; missing, unreadable or not finite ones are 0.
void readNumbers(const OdString& value, double* numbers, int count);

// The writers of version 1. An entry always writes (true); a map is left
// out (false) in its layered form when its first layer's type text holds
// no file name. The format quotes nothing, so a kept line (user data) of a
// map or layer is written only when a reader takes it back as the same
// kept line where it stands; one it would read as a keyword of that
// section (or as the bare word that ends it), or read otherwise (blanks
// in front, no blank, a CR, longer than a line), is left out and counted
// in `dropped`. The entry writer warns of those through the material's
// database.
bool writePaletteEntry(const OdDgMaterialTableRecord& material, OdStreamBuf& stream);
bool writePaletteMap(const OdDgMaterialPattern& map, OdStreamBuf& stream, OdUInt32* dropped = nullptr);
void writePaletteLayer(const OdDgMaterialLayerPattern& layer, OdStreamBuf& stream, bool capped, bool bumpInvert,
                       bool patternMap, OdUInt32* dropped = nullptr);

// The readers. An entry reader fills a fresh record and answers true when
// the entry ended with "end". A section reader starts at the line that
// opened it (`line`) and leaves in `line` the line of the enclosing level
// that ended it (true), or meets the end of the stream (false).
bool readPaletteEntry(OdDgMaterialTableRecord& material, OdStreamBuf& stream, bool version1);
bool readPaletteEntryV1(OdDgMaterialTableRecord& material, OdStreamBuf& stream);
bool readPaletteEntryV0(OdDgMaterialTableRecord& material, OdStreamBuf& stream);
bool readPaletteMap(OdDgMaterialPattern& map, OdStreamBuf& stream, OdString& line, bool patternMap);
bool readPaletteLayer(OdDgMaterialLayerPattern& layer, OdStreamBuf& stream, OdString& line);
} // namespace OdDgMaterialPalette
