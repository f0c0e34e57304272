// The palette text format: lines, keywords, value words and the writers.
#include "materials/DgMaterialPalette.h"

#include "database/DgDatabase.h"

#include <cmath>
#include <charconv>
#include <system_error>
#include <string>

namespace OdDgMaterialPalette
{
namespace
{
// Works on a copy, since makeLower changes the string it is called on and the caller's text has to
// keep its case.
OdString lower(const OdString& text)
{
  OdString copy = text;
  copy.makeLower();
  return copy;
}

// Tells UTF-8 from a single-byte text by the bit pattern of its bytes. C3 A9 passes: C3 announces
// one more byte and A9 starts with the bits 10. A lone E9, an accented letter in code page 1252,
// announces two more bytes that are not there, so it fails. Plain ASCII and an empty string pass.
bool validUtf8(const std::string& bytes)
{
  std::size_t i = 0;
  while (i < bytes.size())
  {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    // The number of continuation bytes that the lead byte announces, or -1 for a byte that cannot
    // start a character, such as a stray continuation byte.
    const int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // The length test comes before the loop below, which reads up to bytes[i + extra]; a character
    // cut off at the end of the text fails here.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= bytes.size())
      return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]) >> 6) != 0x2)
        return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

// The choice is made line by line, so one palette may mix UTF-8 and code page 1252 lines. ASCII
// lines come out the same either way.
OdString decodedLine(const std::string& bytes)
{
  return validUtf8(bytes) ? OdString(bytes, CP_UTF_8) : OdString(bytes, CP_ANSI_1252);
}

// Where a keyword table lists its words by code, from 1.
template <std::size_t N>
int codeOf(const char* const (&words)[N], const OdString& text, int last)
{
  // Compared as bytes: the words are ASCII, so a key equals one exactly
  // when its UTF-8 does, and no string is made per word of the list.
  const std::string key = lower(text).toUtf8();
  // `last` can end the search before the table does, and N keeps a `last` that is too large inside
  // the array. Codes start at 1, hence words[code - 1].
  for (int code = 1; code <= last && code <= static_cast<int>(N); ++code)
    if (key == words[code - 1])
      return code;
  // 0 is free to mean "no keyword" because no word has that code; the callers compare with it.
  return 0;
}

// The inverse of codeOf. A code outside 1 to N gives an empty string, not an error, so a wrong
// code shows up as a line with no keyword.
template <std::size_t N>
OdString wordOf(const char* const (&words)[N], int code)
{
  return code >= 1 && code <= static_cast<int>(N) ? OdString(words[code - 1]) : OdString();
}

// A word's place is its code: "material" is 1, "color" 2, "end" 36. The code constants used below
// have to follow the same order, so a word put in or moved shifts every code after it. The words
// must stay lower case, as codeOf lowers just the text it looks up.
const char* const kMaterialWords[] = {
    "material", "color", "specular_color", "lock_efficiency", "lock_specular_and_reflect",
    "lock_finish_to_specular", "ambient", "diffuse", "specular", "reflect", "actual_reflect", "highlight",
    "finish", "transmit", "refract", "translucency", "thickness", "shadows", "radiosity", "pattern", "bump_map",
    "pattern_size", "pattern_angle", "pattern_offset", "pattern_scale", "pattern_flip", "pattern_weight",
    "pattern_scalemode", "bump_map_scale", "bump_map_invert", "bgtrans", "fresnel", "pixie_pattern",
    "pixie_color", "pattern_mapping", "end"};
// Codes hold for one table only: "bgtrans" is 31 among the material words, 1 here and 19 among the
// layer words. A map code therefore goes with pk and readMapKeyword, not with mk or lk.
const char* const kMapWords[] = {
    "bgtrans", "pattern_weight", "map_state", "pattern_angle", "pattern_offset", "pattern_scale",
    "pattern_proj_offset", "pattern_proj_angles", "pattern_proj_scale", "pattern_u_flip", "pattern_flip",
    "pattern_lock_projection_scale", "pattern_cylindrical_projection_capped", "pattern_tile_decal_u",
    "pattern_tile_decal_v", "pattern_tile_mirror_u", "pattern_tile_mirror_v", "pattern_lock_size",
    "pattern_scalemode", "pattern_mapping", "bump_map_scale", "bump_map_invert", "pattern_units", "pattern",
    "bump_map", "layer", "layer_blend", "map_link"};
// This table shares many words with the map table but in another order: "pattern_scale" is 6 there
// and 7 here.
const char* const kLayerWords[] = {
    "layer", "layer_state", "pattern_mapping", "pattern_scalemode", "pattern_units", "pattern_angle",
    "pattern_scale", "pattern_offset", "pattern_opacity", "pattern_u_flip", "pattern_flip",
    "pattern_tile_decal_u", "pattern_tile_decal_v", "pattern_tile_mirror_u", "pattern_tile_mirror_v",
    "pattern_lock_projection_scale", "pattern_cylindrical_projection_capped", "pattern_lock_size", "bgtrans",
    "layer_blend", "layer_gamma", "layer_color", "bump_map_invert"};

// A number in fixed notation with `decimals` places, whatever the locale.
std::string fixed(double value, int decimals)
{
  // An infinity or a NaN would be printed as a word, which is no number in the palette, so it is
  // written as zero.
  if (!std::isfinite(value))
    value = 0.0;
  // Room for the largest double in full (309 digits) and its decimals.
  char text[400];
  // to_chars ends its output with no null character, so the string is built from the range up to
  // r.ptr. 0.5 with 4 decimals gives "0.5000".
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? std::string(text, r.ptr) : std::string("0");
}

// `indent`, the keyword and the numbers, each after one blank.
OdString numbers(const char* indent, const OdString& keyword, std::initializer_list<double> values, int decimals)
{
  std::string text = std::string(indent) + keyword.toUtf8();
  // With two blanks of indent, "pattern_offset" and the values 1 and 0.5 at 6 decimals, the result
  // is "  pattern_offset 1.000000 0.500000".
  for (double v : values)
    text += " " + fixed(v, decimals);
  return OdString(text, CP_UTF_8);
}

// The blank is written even when the value is empty. splitPaletteLine needs it: it refuses a lone
// word other than "end", so a material with an empty name still reads as a "material" line.
OdString textLine(const char* indent, const OdString& keyword, const OdString& value)
{
  return OdString(indent) + keyword + OdString(" ") + value;
}

void put(OdStreamBuf& s, const OdString& line) { writePaletteLine(s, line); }

// The material keyword of a code as the writers name it.
OdString mk(int code) { return writeMaterialKeyword(code, false); }
OdString pk(int code) { return writeMapKeyword(code); }
OdString lk(int code) { return writeLayerKeyword(code); }

// Whether a kept line (user data) written into a map section, or a layer
// section, reads back as that same kept line. The format quotes nothing:
// a text that a reader there takes for a keyword (of the section, or that
// ends it), or that reading changes (blanks in front, no blank at all, a
// CR, more than a line holds), cannot be written as it is.
bool keptLineReadsBack(const OdString& text, bool inLayer)
{
  // Tested with the same two blanks that writeKeptLines puts in front, so that they count towards
  // the line's length.
  const std::string bytes = (OdString("  ") + text).toUtf8();
  // readPaletteLine drops the bytes beyond kMaxLineBytes and ends a line at the first CR, so
  // either would change the text.
  if (bytes.size() > kMaxLineBytes || bytes.find('\r') != std::string::npos)
    return false;
  // Runs the text through the reader's own steps. Blanks in front are stripped there, so " abc"
  // comes back as "abc" and differs from what was kept.
  OdString cleaned, keyword, value;
  if (!splitPaletteLine(decodedLine(bytes), cleaned, keyword, value) || cleaned != text)
    return false;
  // In a layer the first word alone decides: "color 1 0 0" is refused because "color" is a
  // material keyword.
  if (inLayer)
    return readLayerKeyword(keyword) == 0 && readMaterialKeyword(keyword, false) == 0;
  // In a map the material words are compared with the whole line. They hold no blank, so of the
  // lines that get this far only a bare "end" matches, and "color 1 0 0" may stay.
  return readMapKeyword(keyword) == 0 && readMaterialKeyword(cleaned, false) == 0;
}

// The kept lines that read back; the others are counted in `dropped`.
void writeKeptLines(OdStreamBuf& s, const std::vector<OdString>& lines, bool inLayer, OdUInt32* dropped)
{
  for (const OdString& text : lines)
    if (keptLineReadsBack(text, inLayer))
      put(s, OdString("  ") + text);
    else if (dropped)
      ++*dropped;
}

// The scale mode lines of a map or layer.
void writeScaleMode(OdStreamBuf& s, int scaleMode, const OdString& scaleWord, const OdString& unitsWord)
{
  // Relative takes one line. Master units and sub units take one line saying "master". Any other
  // unit takes two: for meters, "pattern_scalemode master" and then "pattern_units meters".
  if (scaleMode != OdDgMaterialMapping::kRelative)
  {
    put(s, textLine("  ", scaleWord, writeUnits(OdDgMaterialMapping::kMasterUnits)));
    if (scaleMode != OdDgMaterialMapping::kMasterUnits && scaleMode != OdDgMaterialMapping::kSubUnits)
      put(s, textLine("  ", unitsWord, writeUnits(scaleMode)));
  }
  else
    put(s, textLine("  ", scaleWord, writeUnits(OdDgMaterialMapping::kRelative)));
}
} // namespace

// Returns false once the stream ends before a CR, so a caller can loop on the result. An empty
// line is a success with an empty `line`.
bool readPaletteLine(OdStreamBuf& stream, OdString& line)
{
  // A line not ended by a CR leaves nothing behind, not the caller's
  // previous line.
  line = OdString();
  std::string bytes;
  for (;;)
  {
    if (stream.isEof())
      return false;
    const char c = static_cast<char>(stream.getByte());
    if (c == '\r')
      break;
    // Bytes over the limit are still taken from the stream, just not kept, so the next call starts
    // at the next line and not in the middle of this one.
    if (bytes.size() < kMaxLineBytes)
      bytes.push_back(c);
  }
  // Takes the LF of the CR LF pair without looking at it; lines have to end in both, as
  // writePaletteLine ends them. At the end of the stream there may be nothing left to take.
  if (!stream.isEof())
    stream.getByte();
  line = decodedLine(bytes);
  return true;
}

void writePaletteLine(OdStreamBuf& stream, const OdString& line)
{
  // Written as UTF-8, which decodedLine recognises when the line is read again.
  std::string bytes = line.toUtf8();
  bytes += "\r\n";
  stream.putBytes(bytes.data(), bytes.size());
}

// Splits at the first blank after the indent: "  pattern_offset 1 2" gives the keyword
// "pattern_offset" and the value "1 2". `cleaned` is set in every case, but on false `keyword` and
// `value` still hold what the caller had in them.
bool splitPaletteLine(const OdString& line, OdString& cleaned, OdString& keyword, OdString& value)
{
  std::wstring text = line.toStdWString();
  std::size_t start = 0;
  // Only blanks count as indent; a tab stays and becomes part of the keyword.
  while (start < text.size() && text[start] == L' ')
    ++start;
  text = text.substr(start);
  cleaned = OdString(text);
  if (text.empty())
    return false;
  const std::size_t blank = text.find(L' ');
  if (blank == std::wstring::npos)
  {
    // "end" is the one keyword that stands without a value, and here it must be in lower case,
    // although the keyword tables ignore case.
    if (text != L"end")
      return false;
    keyword = OdString(text);
    value = OdString();
    return true;
  }
  keyword = OdString(text.substr(0, blank));
  // The rest is kept as it is, so file names with blanks survive, and so do further blanks in
  // front of the value. A blank at the very end gives an empty value.
  value = OdString(text.substr(blank + 1));
  return true;
}

// Without `extended`, the words from "pattern_size" to "pattern_mapping" count as unknown. Several
// of them, such as "pattern_scale", are also map keywords, and keptLineReadsBack asks this table
// as well as the map or layer table.
int readMaterialKeyword(const OdString& text, bool extended)
{
  const int code = codeOf(kMaterialWords, text, kEnd);
  if (code >= kPatternSize && code <= kPatternMapping && !extended)
    return 0;
  return code;
}

// Holds back the same range as readMaterialKeyword, so what is written without `extended` is also
// known when read without it.
OdString writeMaterialKeyword(int code, bool extended)
{
  if (code >= kPatternSize && code <= kPatternMapping && !extended)
    return OdString();
  return wordOf(kMaterialWords, code);
}

int readMapKeyword(const OdString& text) { return codeOf(kMapWords, text, kMapLink); }
OdString writeMapKeyword(int code) { return wordOf(kMapWords, code); }
int readLayerKeyword(const OdString& text) { return codeOf(kLayerWords, text, kLayerBumpInvert); }
OdString writeLayerKeyword(int code) { return wordOf(kLayerWords, code); }

// Anything but "on", in whatever case, reads as off, including an empty value and "on" followed by
// a blank.
bool readOnOff(const OdString& value) { return lower(value) == OdString("on"); }
OdString writeOnOff(bool on) { return OdString(on ? "on" : "off"); }

int readFinishKind(const OdString& value)
{
  const OdString v = lower(value);
  if (v == OdString("plastic"))
    return OdDgMaterialTableRecord::kPlastic;
  if (v == OdString("metallic"))
    return OdDgMaterialTableRecord::kMetallicColor;
  if (v == OdString("use_element"))
    return OdDgMaterialTableRecord::kUseElement;
  // "custom" has no test of its own; it lands here together with every unknown word.
  return OdDgMaterialTableRecord::kCustom;
}

OdString writeFinishKind(int kind)
{
  switch (kind)
  {
  case OdDgMaterialTableRecord::kPlastic: return OdString("plastic");
  case OdDgMaterialTableRecord::kMetallicColor: return OdString("metallic");
  case OdDgMaterialTableRecord::kUseElement: return OdString("use_element");
  default: return OdString("custom");
  }
}

namespace
{
// Reading and writing share these tables, so a new word needs one entry. Two values are left out
// on purpose of the functions' fallbacks: parametric mapping and sub units have no entry.
const struct
{
  const char* word;
  int value;
} kMappingWords[] = {{"elevation_drape", OdDgMaterialMapping::kElevationDrape},
                     {"planar", OdDgMaterialMapping::kPlanar},
                     {"directional_drape", OdDgMaterialMapping::kDirectionalDrape},
                     {"cubic", OdDgMaterialMapping::kCubic},
                     {"spherical", OdDgMaterialMapping::kSpherical},
                     {"cylindrical", OdDgMaterialMapping::kCylindrical}},
  kUnitWords[] = {{"master", OdDgMaterialMapping::kMasterUnits},
                  {"relative", OdDgMaterialMapping::kRelative},
                  {"meters", OdDgMaterialMapping::kMeters},
                  {"millimeters", OdDgMaterialMapping::kMillimeters},
                  {"feet", OdDgMaterialMapping::kFeet},
                  {"inches", OdDgMaterialMapping::kInches}};
} // namespace

int readMappingMode(const OdString& value)
{
  const OdString v = lower(value);
  for (const auto& w : kMappingWords)
    if (v == OdString(w.word))
      return w.value;
  // "parametric" itself arrives here, as does any word the table lacks.
  return OdDgMaterialMapping::kParametric;
}

OdString writeMappingMode(int mode)
{
  for (const auto& w : kMappingWords)
    if (mode == w.value)
      return OdString(w.word);
  return OdString("parametric");
}

int readUnits(const OdString& value)
{
  const OdString v = lower(value);
  for (const auto& w : kUnitWords)
    if (v == OdString(w.word))
      return w.value;
  return OdDgMaterialMapping::kMasterUnits;
}

OdString writeUnits(int units)
{
  for (const auto& w : kUnitWords)
    if (units == w.value && units != OdDgMaterialMapping::kMasterUnits)
      return OdString(w.word);
  // Master units come out here, and so does a unit without a word, such as sub units; those read
  // back as master units.
  return OdString("master");
}

// Fills all `count` places, which `out` must have room for. Missing numbers become 0: "1 2" read
// for three gives 1, 2, 0.
void readNumbers(const OdString& value, double* out, int count)
{
  const std::string text = value.toUtf8();
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  for (int i = 0; i < count; ++i)
  {
    // As a C reader would: white space first, then an optional sign.
    const char* p = at;
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f'))
      ++p;
    // from_chars accepts a minus sign but no plus sign, so the plus is stepped over here.
    if (p < end && *p == '+')
      ++p;
    double v = 0.0;
    const std::from_chars_result r = std::from_chars(p, end, v, std::chars_format::general);
    const bool read = r.ec == std::errc() && r.ptr != p;
    // "inf" and "nan" are read by from_chars but stored as 0. Text that is no number leaves `at`
    // where it was, so "1 x 3" gives 1, 0, 0, while "1 1e999 3" gives 1, 0, 3.
    out[i] = read && std::isfinite(v) ? v : 0.0;
    // A number out of the double's range still ends where its text does
    // (it reads as 0): the numbers after it are read in their places.
    if (r.ptr != p && (read || r.ec == std::errc::result_out_of_range))
      at = r.ptr;
  }
}

bool writePaletteEntry(const OdDgMaterialTableRecord& m, OdStreamBuf& s)
{
  using R = OdDgMaterialTableRecord;
  put(s, textLine("", mk(kMaterial), m.getName()));
  const OdGePoint3d c = m.getColor(), sc = m.getSpecularColor();
  put(s, numbers(" ", mk(kColor), {c.x, c.y, c.z}, 6));
  put(s, numbers(" ", mk(kSpecularColor), {sc.x, sc.y, sc.z}, 6));
  put(s, textLine(" ", mk(kLockEfficiency), writeOnOff(m.isFlagSet(R::kLockEfficiency))));
  put(s, textLine(" ", mk(kLockSpecularAndReflect), writeOnOff(m.isFlagSet(R::kLockReflectToSpecular))));
  put(s, textLine(" ", mk(kLockFinishToSpecular), writeOnOff(m.isFlagSet(R::kLockFinishToSpecular))));
  put(s, numbers(" ", mk(kAmbient), {m.getAmbientFactor()}, 4));
  put(s, numbers(" ", mk(kDiffuse), {m.getDiffuseFactor()}, 4));
  put(s, numbers(" ", mk(kSpecular), {m.getSpecularFactor()}, 4));
  put(s, numbers(" ", mk(kReflect), {m.getReflect()}, 4));
  // A derived value: specular 0.5 and reflect 0.4 give 0.200000. Two more decimals than its
  // factors keep the product of two four-place numbers from being cut as short as they are.
  put(s, numbers(" ", mk(kActualReflect), {m.getSpecularFactor() * m.getReflect()}, 6));
  put(s, textLine(" ", mk(kHighlight), writeFinishKind(m.getSpecularColorType())));
  put(s, numbers(" ", mk(kFinish), {m.getFinish()}, 4));
  put(s, numbers(" ", mk(kTransmit), {m.getTransmit()}, 4));
  put(s, numbers(" ", mk(kRefract), {m.getRefract()}, 4));
  put(s, numbers(" ", mk(kTranslucency), {m.getTranslucency()}, 4));
  put(s, numbers(" ", mk(kThickness), {m.getThickness()}, 4));
  put(s, textLine(" ", mk(kShadows), writeOnOff(m.getCastShadows())));
  put(s, textLine(" ", mk(kRadiosity), writeOnOff(m.getRadiosity())));
  const OdDgMaterialPatternPtr pattern = m.getPatternMap(), bump = m.getBumpMap();
  // Both maps add to one count, so a material gets at most one warning.
  OdUInt32 dropped = 0;
  if (!pattern.isNull())
    writePaletteMap(*pattern, s, &dropped);
  if (!bump.isNull())
    writePaletteMap(*bump, s, &dropped);
  // Written without textLine, whose trailing blank would make it more than the bare "end".
  put(s, mk(kEnd));
  put(s, OdString());
  // The entry is complete by now; the warning only reports. A material outside a database has
  // nowhere to send it and stays silent.
  if (dropped)
    if (const OdDgDatabase* db = m.database())
      db->warning(OdString("The palette entry of material ") + m.getName() + OdString(" leaves out ") +
                  OdString(std::to_string(dropped).c_str()) +
                  OdString(" kept map lines that a palette reader would not read back as they are"));
  return true;
}

// Collects the placement values first, from the image layer or from the map itself, and then
// writes them through one common path. `dropped` may be null and is added to, not reset.
bool writePaletteMap(const OdDgMaterialPattern& map, OdStreamBuf& s, OdUInt32* dropped)
{
  using L = OdDgMaterialLayerPattern;
  const bool capped = map.getCylindricalCapped();
  // Exactly two layers with the first one present make the flat form. With one or three layers the
  // map's own values are written, followed by a section per layer.
  const bool layered = map.getLayerCount() == 2 && !map.getLayer(0).isNull();
  OdString name;
  bool bgTrans = false, on = false, flip = false, uFlip = false, lockSize = false;
  bool decalU = false, decalV = false, mirrorU = false, mirrorV = false;
  double angle = 0.0;
  OdGePoint3d scale;
  OdGePoint2d offset;
  int mapping = 0, scaleMode = 0;
  std::vector<OdString> userData;
  if (layered)
  {
    // The flat form of a tiled map: its image layer holds the placement,
    // its type text the file name after the type word.
    const OdDgMaterialLayerPatternPtr first = map.getLayer(0);
    std::wstring type = first->getLayerTypeName().toStdWString();
    std::size_t lead = 0;
    while (lead < type.size() && type[lead] == L' ')
      ++lead;
    type = type.substr(lead);
    const std::size_t blank = type.find(L' ');
    // Leaves before the first put, so a type text without a file name, such as "image" alone,
    // produces no half-written section.
    if (blank == std::wstring::npos)
      return false;
    name = OdString(type.substr(blank + 1));
    bgTrans = first->getBackgroundTransparent();
    on = first->isLayerOn();
    angle = first->getAngle();
    scale = first->getScale();
    offset = first->getOffset();
    mapping = first->getMapping();
    scaleMode = first->getScaleMode();
    for (OdUInt32 i = 0; i < first->getUserDataCount(); ++i)
      userData.push_back(first->getUserData(i));
    const OdInt32 f = first->getLayerDataFlags();
    flip = (f & L::kFlip) != 0;
    uFlip = (f & L::kUFlip) != 0;
    lockSize = (f & L::kLockSize) != 0;
    decalU = (f & L::kTileDecalU) != 0;
    decalV = (f & L::kTileDecalV) != 0;
    mirrorU = (f & L::kTileMirrorU) != 0;
    mirrorV = (f & L::kTileMirrorV) != 0;
  }
  else
  {
    // The decal and mirror switches are not set on this path and keep their initial off.
    name = map.getFileName();
    bgTrans = map.getBackgroundTransparent();
    on = map.isPatternOn();
    angle = map.getAngle();
    scale = map.getScale();
    offset = map.getOffset();
    mapping = map.getMapping();
    scaleMode = map.getScaleMode();
    for (OdUInt32 i = 0; i < map.getUserDataCount(); ++i)
      userData.push_back(map.getUserData(i));
    flip = map.getFlip();
    uFlip = map.getUFlip();
    lockSize = map.getLockSize();
  }

  // The opening line has one blank of indent and a material keyword, like the material's other
  // lines; the lines of the section have two blanks and map keywords.
  if (map.getType() == OdDgMaterialPattern::kPatternMap)
  {
    put(s, textLine(" ", mk(kPattern), name));
    put(s, textLine("  ", pk(kMapBgTrans), writeOnOff(bgTrans)));
    put(s, numbers("  ", pk(kMapWeight), {map.getWeight()}, 4));
  }
  else
  {
    put(s, textLine(" ", mk(kBumpMap), map.getFileName()));
    put(s, numbers("  ", pk(kMapBumpScale), {map.getBumpScale()}, 4));
    put(s, textLine("  ", pk(kMapBumpInvert), writeOnOff(map.getBumpInvert())));
  }
  if (map.getMapLink())
    put(s, textLine("  ", pk(kMapLink), OdString("pattern")));
  put(s, textLine("  ", pk(kMapState), writeOnOff(on)));
  put(s, numbers("  ", pk(kMapAngle), {angle}, 4));
  put(s, numbers("  ", pk(kMapOffset), {offset.x, offset.y}, 6));
  put(s, numbers("  ", pk(kMapScale), {scale.x, scale.y}, 6));
  // Taken from the map on both paths, as are the weight, the link and the capped switch; the image
  // layer does not replace them.
  const OdGePoint3d po = map.getProjectionOffset(), pa = map.getProjectionAngles();
  put(s, numbers("  ", pk(kMapProjOffset), {po.x, po.y, po.z}, 6));
  put(s, numbers("  ", pk(kMapProjAngles), {pa.x, pa.y, pa.z}, 6));
  // The reader stores what this line says and the drawing's mapper uses
  // it: a constant would lose the map's scale on every round trip.
  const OdGePoint3d ps = map.getProjectionScale();
  put(s, numbers("  ", pk(kMapProjScale), {ps.x, ps.y, ps.z}, 6));
  // The order here is the order of the lines. The projection scale lock is written as off whatever
  // the map holds.
  const struct
  {
    int code;
    bool on;
  } switches[] = {{kMapFlip, flip},           {kMapUFlip, uFlip},       {kMapLockProjectionScale, false},
                  {kMapCylindricalCapped, capped}, {kMapTileDecalU, decalU}, {kMapTileDecalV, decalV},
                  {kMapTileMirrorU, mirrorU}, {kMapTileMirrorV, mirrorV}, {kMapLockSize, lockSize}};
  for (const auto& sw : switches)
    put(s, textLine("  ", pk(sw.code), writeOnOff(sw.on)));
  writeScaleMode(s, scaleMode, pk(kMapScaleMode), pk(kMapUnits));
  if (mapping != OdDgMaterialMapping::kParametric)
    put(s, textLine("  ", pk(kMapMapping), writeMappingMode(mapping)));
  // Kept lines must come before the layers: they are tested by the map section's rules, and a
  // "layer" line opens a section with other ones.
  writeKeptLines(s, userData, false, dropped);
  // In the flat form the first layer is already part of the lines above and the second is not
  // written. Otherwise null layers are skipped.
  if (!layered)
    for (OdUInt32 i = 0; i < map.getLayerCount(); ++i)
      if (const OdDgMaterialLayerPatternPtr layer = map.getLayer(i))
        writePaletteLayer(*layer, s, capped, map.getBumpInvert(), map.getType() == OdDgMaterialPattern::kPatternMap,
                          dropped);
  return true;
}

// `capped`, `bumpInvert` and `patternMap` come from the owning map, since the layer's section
// repeats them or depends on them. The kind of the layer decides which lines follow.
void writePaletteLayer(const OdDgMaterialLayerPattern& layer, OdStreamBuf& s, bool capped, bool bumpInvert,
                       bool patternMap, OdUInt32* dropped)
{
  using L = OdDgMaterialLayerPattern;
  const OdInt32 kind = layer.getLayerKind();
  // Returns before the separating empty line, so such a layer leaves no trace in the text.
  if (kind == L::kNone)
    return;
  put(s, OdString());
  // Built early because the state line closes both forms of section: the short one for blend
  // layers and the long one at the end.
  const OdString state = textLine("  ", lk(kLayerState), writeOnOff(layer.isLayerOn()));
  // This range test, like the one from kGradient to kProcedure below, relies on the numeric order
  // of the kinds; a kind numbered in between would be written the same way.
  if (kind >= L::kNormal && kind <= L::kAlpha)
  {
    put(s, textLine("  ", lk(kLayerBlend), layer.getLayerTypeName()));
    put(s, state);
    return;
  }
  // A kind that fits none of the branches below still gets this line and the state line.
  put(s, textLine("  ", lk(kLayer), layer.getLayerTypeName()));
  if (kind == L::kGamma)
    put(s, numbers("  ", lk(kLayerGamma), {layer.getLayerColor()}, 4));
  else if (kind == L::kTint)
  {
    const OdGePoint3d b = layer.getBrightness();
    put(s, numbers("  ", lk(kLayerColor), {b.x, b.y, b.z}, 6));
  }
  else if (kind >= L::kGradient && kind <= L::kProcedure)
  {
    put(s, numbers("  ", lk(kLayerAngle), {layer.getAngle()}, 4));
    put(s, numbers("  ", lk(kLayerOffset), {layer.getOffset().x, layer.getOffset().y}, 6));
    put(s, numbers("  ", lk(kLayerOpacity), {layer.getBlend()}, 6));
    put(s, numbers("  ", lk(kLayerScale), {layer.getScale().x, layer.getScale().y}, 6));
    const OdInt32 f = layer.getLayerDataFlags();
    const struct
    {
      int code;
      bool on;
    } switches[] = {{kLayerFlip, (f & L::kFlip) != 0},
                    {kLayerUFlip, (f & L::kUFlip) != 0},
                    {kLayerLockProjectionScale, false},
                    {kLayerCylindricalCapped, capped},
                    {kLayerTileDecalU, (f & L::kTileDecalU) != 0},
                    {kLayerTileDecalV, (f & L::kTileDecalV) != 0},
                    {kLayerTileMirrorU, (f & L::kTileMirrorU) != 0},
                    {kLayerTileMirrorV, (f & L::kTileMirrorV) != 0},
                    {kLayerLockSize, (f & L::kLockSize) != 0}};
    for (const auto& sw : switches)
      put(s, textLine("  ", lk(sw.code), writeOnOff(sw.on)));
    writeScaleMode(s, layer.getScaleMode(), lk(kLayerScaleMode), lk(kLayerUnits));
    if (layer.getMapping() != OdDgMaterialMapping::kParametric)
      put(s, textLine("  ", lk(kLayerMapping), writeMappingMode(layer.getMapping())));
    // A layer of a pattern map says whether its background is transparent; a layer of a bump map
    // repeats the map's invert switch in its place.
    if (patternMap)
      put(s, textLine("  ", lk(kLayerBgTrans), writeOnOff(layer.getBackgroundTransparent())));
    else
      put(s, textLine("  ", lk(kLayerBumpInvert), writeOnOff(bumpInvert)));
    std::vector<OdString> userData;
    for (OdUInt32 i = 0; i < layer.getUserDataCount(); ++i)
      userData.push_back(layer.getUserData(i));
    // Passes true, so the stricter layer test applies, where a material keyword as the first word
    // is enough to drop the line.
    writeKeptLines(s, userData, true, dropped);
  }
  put(s, state);
}
} // namespace OdDgMaterialPalette
