// Material palette text: the writer's lines, both readers, and damaged
// text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "elements/DgOwnRecordElements.h"
#include "materials/DgMaterialPalette.h"
#include "module/DgModule.h"
#include "OdFlatMemStream.h"
#include "OdMemoryStream.h"

using namespace OdDgMaterialPalette;

namespace
{
// Materials are elements: they are made while the module runs.
class PaletteText : public ::testing::Test
{
protected:
  // gtest builds a new fixture for each test, so this scope opens before the test body runs and
  // closes only after the body's local smart pointers have let go of their elements. A material
  // held in a static would outlive it.
  OdDgModuleScope module;
};
// Same set-up as PaletteText under a second suite name, which lets the reading tests be filtered
// apart from the writing ones.
class PaletteReaders : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

typedef OdSmartPtr<OdDgMaterialTableRecord> Material;

Material newMaterial() { return OdDgMaterialTableRecord::createObject(); }

// The text's lines (CR LF cut), as written.
std::vector<std::string> lines(const std::string& text)
{
  // Cuts at each CR LF and keeps empty lines: "a\r\n\r\nb\r\n" gives "a", "" and "b". The writer's
  // blank separator lines therefore show up in the comparisons as "" entries.
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start))
  {
    out.push_back(text.substr(start, at - start));
    start = at + 2;
  }
  // After the last CR LF, start must equal the text's size. Anything behind it is left out of the
  // result and fails the calling test here. Empty text passes with no lines.
  EXPECT_EQ(start, text.size()) << "a line without CR LF";
  return out;
}

std::string textOf(OdMemoryStreamPtr& s)
{
  // Takes the whole stream from its beginning, wherever the position stood, and leaves the
  // position behind the last byte. A caller that wants to read the same stream afterwards has to
  // seek back to the start first.
  std::string text(static_cast<std::size_t>(s->length()), '\0');
  s->seek(0, OdDb::kSeekFromStart);
  if (!text.empty())
    s->getBytes(&text[0], text.size());
  return text;
}

// Writes to a fresh stream on each call, so a test can change the material and call again without
// seeing the earlier text. The writer's result is checked here, not in the tests.
std::vector<std::string> entryLines(const OdDgMaterialTableRecord& m)
{
  OdMemoryStreamPtr s = OdMemoryStream::create();
  EXPECT_TRUE(writePaletteEntry(m, *s));
  return lines(textOf(s));
}

// Drops the writer's result, so a refused map shows up only as an empty list. Tests that index
// ls[0] rely on the map having been written; the refusal itself is tested on a stream of its own.
std::vector<std::string> mapLines(const OdDgMaterialPattern& map)
{
  OdMemoryStreamPtr s = OdMemoryStream::create();
  writePaletteMap(map, *s);
  return lines(textOf(s));
}

bool has(const std::vector<std::string>& ls, const std::string& line)
{
  return std::find(ls.begin(), ls.end(), line) != ls.end();
}

// Text with CR LF line ends from lines joined by "\n".
std::string crlf(const std::string& text)
{
  // Lets the tests write plain "\n" in their literals. A CR already in the text is passed through,
  // so "\r\n" would turn into "\r\r\n"; pass only "\n" line ends.
  std::string out;
  for (char c : text)
    out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// Keeps the text in the same object as the stream made from its address. The order of the members
// matters: bytes is built before stream and destroyed after it, so the address stays good for the
// stream's whole life.
struct Reading
{
  std::string bytes;
  OdStreamBufPtr stream;
  explicit Reading(const std::string& text) : bytes(crlf(text))
  {
    stream = OdFlatMemStream::create(reinterpret_cast<const OdUInt8*>(bytes.data()), bytes.size());
  }
};

// One entry read from the text; its result must be true unless `ok`
// takes it.
Material readEntry(const std::string& text, bool version1, bool* ok)
{
  // Returns the material even when the reader reports false, filled as far as the reader got.
  // Passing a null `ok` means the test expects success, and a failure then prints the text that
  // caused it.
  Material m = newMaterial();
  Reading r(text);
  const bool result = readPaletteEntry(*m, *r.stream, version1);
  if (ok)
    *ok = result;
  else
    EXPECT_TRUE(result) << text;
  return m;
}

Material readV1(const std::string& text, bool* ok = nullptr) { return readEntry(text, true, ok); }
Material readV0(const std::string& text, bool* ok = nullptr) { return readEntry(text, false, ok); }
} // namespace

TEST_F(PaletteText, ADefaultMaterialsEntry)
{
  Material m = newMaterial();
  m->setName(OdString("Plain"));
  const std::vector<std::string> ls = entryLines(*m);
  // The complete text in order, so a moved, added or missing line fails, as does a changed number
  // of decimals: colours and actual_reflect have six, the other factors four. The closing "" is
  // the blank line written after "end".
  const std::vector<std::string> expected = {
      "material Plain", " color 1.000000 1.000000 1.000000", " specular_color 1.000000 1.000000 1.000000",
      " lock_efficiency off", " lock_specular_and_reflect off", " lock_finish_to_specular off", " ambient 0.0000",
      " diffuse 1.0000", " specular 0.3000", " reflect 0.0000", " actual_reflect 0.000000", " highlight use_element",
      " finish 1.0000", " transmit 0.0000", " refract 0.0000", " translucency 0.0000", " thickness 0.0000",
      " shadows on", " radiosity off", "end", ""};
  EXPECT_EQ(ls, expected);
  // actual_reflect differs from the reflect value that was set: 0.5 with the default specular of
  // 0.3 gives 0.5 * 0.3 = 0.15.
  m->setReflect(0.5);
  EXPECT_TRUE(has(entryLines(*m), " actual_reflect 0.150000"));
}

TEST_F(PaletteText, HighlightFromTheFlags)
{
  // Each row gives the flags to write, the word they must produce and the bits that word gives
  // when read. The last row does not round-trip: 0x5008 has both the 0x1000 and the 0x4000 bit,
  // "custom" wins, and reading it back yields 0x4008.
  const struct
  {
    OdUInt32 flags;
    const char* word;
    OdUInt32 readBack;
  } cases[] = {{0x0008, "plastic", 0x0008}, {0x1008, "metallic", 0x1008}, {0x0000, "use_element", 0},
               {0x4008, "custom", 0x4008},  {0x5008, "custom", 0x4008}};
  for (const auto& c : cases)
  {
    Material m = newMaterial();
    m->setFlags(c.flags);
    EXPECT_TRUE(has(entryLines(*m), std::string(" highlight ") + c.word)) << c.flags;
    Material back = readV1(std::string("material x\n highlight ") + c.word + "\nend\n");
    // The mask keeps just the three highlight bits, because the reader may leave other flags set
    // on the material.
    EXPECT_EQ(back->getFlags() & 0x5008u, c.readBack) << c.word;
  }
}

TEST_F(PaletteText, MapLinesByScaleModeAndMapping)
{
  // Scale mode 0 is written as relative and every other mode in the table as master. Modes 1 and 2
  // get no units line, while 3 and 6 name their unit on a line of its own.
  const struct
  {
    OdInt32 scaleMode;
    std::vector<std::string> present, absent;
  } cases[] = {
      {0, {"  pattern_scalemode relative"}, {"  pattern_units"}},
      {1, {"  pattern_scalemode master"}, {"  pattern_units"}},
      {2, {"  pattern_scalemode master"}, {"  pattern_units"}},
      {3, {"  pattern_scalemode master", "  pattern_units meters"}, {}},
      {6, {"  pattern_scalemode master", "  pattern_units inches"}, {}},
  };
  for (const auto& c : cases)
  {
    OdDgMaterialPatternPtr map = OdDgMaterialPattern::createObject(1);
    map->setFileName(OdString("oak.jpg"));
    map->setScaleMode(c.scaleMode);
    map->setProjectionScale(OdGePoint3d(0, 0, 0));
    const std::vector<std::string> ls = mapLines(*map);
    for (const std::string& l : c.present)
      EXPECT_TRUE(has(ls, l)) << c.scaleMode << " " << l;
    // An absent entry is a prefix, not a whole line: rfind(l, 0) gives 0 only when the line starts
    // with l. "  pattern_units" therefore rules out a units line with any unit behind it.
    for (const std::string& l : c.absent)
      for (const std::string& line : ls)
        EXPECT_NE(line.rfind(l, 0), 0u) << c.scaleMode << " " << line;
    EXPECT_EQ(ls[0], " pattern oak.jpg");
    // The map's own projection scale, not a constant.
    EXPECT_TRUE(has(ls, "  pattern_proj_scale 0.000000 0.000000 0.000000"));
    for (const std::string& line : ls)
      EXPECT_EQ(line.find("pattern_mapping"), std::string::npos);
  }
  // The maps above set no mapping and must not write a pattern_mapping line; once a mapping is
  // set, the line has to appear.
  OdDgMaterialPatternPtr map = OdDgMaterialPattern::createObject(1);
  map->setMapping(OdDgMaterialMapping::kCubic);
  EXPECT_TRUE(has(mapLines(*map), "  pattern_mapping cubic"));
}

TEST_F(PaletteText, LayeredAndBumpMaps)
{
  // Builds the two-layer shape that the writer can flatten: a first layer with the content,
  // mirrored in U and switched on, then a NORMAL layer. The map's own name is only "layer.pma", so
  // a test can tell which of the two names was written.
  auto layered = [](OdInt32 type, const char* first) {
    OdDgMaterialPatternPtr map = OdDgMaterialPattern::createObject(type);
    map->setFileName(OdString("layer.pma"));
    OdDgMaterialLayerPatternPtr a = OdDgMaterialLayerPattern::createObject();
    a->setLayerTypeName(OdString(first));
    a->setLayerDataFlags(OdDgMaterialLayerPattern::kTileMirrorU);
    a->setLayerOn(true);
    map->addLayer(a);
    OdDgMaterialLayerPatternPtr b = OdDgMaterialLayerPattern::createObject();
    b->setLayerTypeName(OdString("NORMAL"));
    map->addLayer(b);
    return map;
  };
  // For a pattern map this shape is written as a plain, unlayered map. The file name comes from
  // the text after "IMAGE " and the tiling and state lines stand directly under the map. No line
  // may mention a layer.
  const std::vector<std::string> pattern = mapLines(*layered(1, "IMAGE oak.jpg"));
  EXPECT_EQ(pattern[0], " pattern oak.jpg");
  EXPECT_TRUE(has(pattern, "  pattern_tile_mirror_u on"));
  EXPECT_TRUE(has(pattern, "  map_state on"));
  for (const std::string& l : pattern)
    EXPECT_EQ(l.find("layer"), std::string::npos) << l;

  // The same two layers in a map of type 2 are not folded into the heading: the map's own name
  // stays, and the bump scale follows it directly.
  const std::vector<std::string> bump = mapLines(*layered(2, "IMAGE bumps.jpg"));
  EXPECT_EQ(bump[0], " bump_map layer.pma");
  EXPECT_EQ(bump[1], "  bump_map_scale 1.0000");

  // "  IMAGE" has no file name behind the word, so there is nothing to put on the pattern line.
  // The writer must refuse before it writes its first byte, as a half-written section would spoil
  // the entry around it.
  OdMemoryStreamPtr s = OdMemoryStream::create();
  EXPECT_FALSE(writePaletteMap(*layered(1, "  IMAGE"), *s));
  EXPECT_EQ(s->length(), 0u);
}

TEST_F(PaletteText, LayerSectionsByKind)
{
  // A section opens with a blank line. NORMAL is introduced by layer_blend, the other known kinds
  // here by layer, and an unknown type name writes nothing at all, not even the blank line.
  const struct
  {
    const char* type;
    std::vector<std::string> expected;
  } cases[] = {
      {"NORMAL", {"", "  layer_blend NORMAL", "  layer_state off"}},
      {"GAMMA", {"", "  layer GAMMA", "  layer_gamma 2.2000", "  layer_state off"}},
      {"TINT", {"", "  layer TINT", "  layer_color 0.100000 0.200000 0.300000", "  layer_state off"}},
      {"GROUP_START", {"", "  layer GROUP_START", "  layer_state off"}},
      {"nothing", {}},
  };
  for (const auto& c : cases)
  {
    OdDgMaterialLayerPatternPtr layer = OdDgMaterialLayerPattern::createObject();
    layer->setLayerTypeName(OdString(c.type));
    // Both values are set on every layer whatever its kind, so each row also proves that a kind
    // writes only its own: GAMMA takes the 2.2, TINT the three brightness numbers, and NORMAL and
    // GROUP_START neither.
    layer->setLayerColor(2.2);
    layer->setBrightness(OdGePoint3d(0.1, 0.2, 0.3));
    OdMemoryStreamPtr s = OdMemoryStream::create();
    writePaletteLayer(*layer, *s, false, false, true);
    EXPECT_EQ(lines(textOf(s)), c.expected) << c.type;
  }
  OdDgMaterialLayerPatternPtr image = OdDgMaterialLayerPattern::createObject();
  image->setLayerTypeName(OdString("IMAGE wood.jpg"));
  image->setMapping(OdDgMaterialMapping::kSpherical);
  // The last argument of writePaletteLayer tells which sort of map the layer belongs to: in a
  // pattern map the section carries bgtrans, in a bump map it carries bump_map_invert instead.
  for (bool patternMap : {true, false})
  {
    OdMemoryStreamPtr s = OdMemoryStream::create();
    writePaletteLayer(*image, *s, true, true, patternMap);
    const std::vector<std::string> ls = lines(textOf(s));
    EXPECT_EQ(ls[1], "  layer IMAGE wood.jpg");
    EXPECT_TRUE(has(ls, "  pattern_cylindrical_projection_capped on"));
    EXPECT_TRUE(has(ls, "  pattern_mapping spherical"));
    EXPECT_TRUE(has(ls, patternMap ? "  bgtrans off" : "  bump_map_invert on"));
    EXPECT_EQ(ls.back(), "  layer_state off");
  }
}

TEST_F(PaletteText, KeywordsAndValues)
{
  EXPECT_EQ(readMaterialKeyword(OdString("COLOR"), false), kColor);
  // Code 0 means "no such keyword". The second argument decides whether pattern_angle counts as a
  // keyword at all, and the writer obeys the same switch, giving an empty string for it when the
  // switch is off.
  EXPECT_EQ(readMaterialKeyword(OdString("pattern_angle"), false), 0);
  EXPECT_EQ(readMaterialKeyword(OdString("pattern_angle"), true), kPatternAngle);
  EXPECT_EQ(writeMaterialKeyword(kPatternAngle, false), OdString());
  EXPECT_EQ(writeMaterialKeyword(kEnd, false), OdString("end"));
  EXPECT_EQ(writeMaterialKeyword(99, true), OdString());
  // Sends every code from 1 up to the bound through the writer and back, which catches a word
  // missing from one table or shared by two codes. A code added beyond kMapLink or
  // kLayerBumpInvert is not covered until the bound is moved.
  for (int code = 1; code <= kMapLink; ++code)
    EXPECT_EQ(readMapKeyword(writeMapKeyword(code)), code);
  for (int code = 1; code <= kLayerBumpInvert; ++code)
    EXPECT_EQ(readLayerKeyword(writeLayerKeyword(code)), code);
  EXPECT_EQ(writeLayerKeyword(0), OdString());
  // Every word goes through both lookups to show their different fallbacks: a word that is no
  // mapping gives 0, a word that is no unit gives 1. "planar" is thus mapping 2 but units 1, and
  // "meters" is mapping 0 but units 3.
  const struct
  {
    const char* word;
    int mapping, units;
  } words[] = {{"planar", 2, 1},   {"Cubic", 4, 1},    {"meters", 0, 3}, {"RELATIVE", 0, 0},
               {"inches", 0, 6}, {"bogus", 0, 1},    {"cylindrical", 6, 1}};
  for (const auto& w : words)
  {
    EXPECT_EQ(readMappingMode(OdString(w.word)), w.mapping) << w.word;
    EXPECT_EQ(readUnits(OdString(w.word)), w.units) << w.word;
  }
  EXPECT_EQ(writeUnits(2), OdString("master"));
  EXPECT_EQ(writeMappingMode(9), OdString("parametric"));
  EXPECT_EQ(readFinishKind(OdString("odd")), 3);
  EXPECT_TRUE(readOnOff(OdString("ON")));
  EXPECT_FALSE(readOnOff(OdString("yes")));
  // The nines show that all three places are overwritten. Reading stops at the first word that is
  // no number: "1.5 x 3" gives 1.5, 0, 0, and the 3 behind the x is not taken.
  double v[3] = {9, 9, 9};
  readNumbers(OdString("1.5 x 3"), v, 3);
  EXPECT_EQ(v[0], 1.5);
  EXPECT_EQ(v[1], 0.0);
  EXPECT_EQ(v[2], 0.0);
  readNumbers(OdString("nan inf 2"), v, 3);
  EXPECT_EQ(v[0], 0.0);
  EXPECT_EQ(v[1], 0.0);

  OdString cleaned, key, value;
  // The key ends at the first blank after it and everything behind that blank is the value, so the
  // second blank and the trailing one both survive. Blanks before the key are dropped.
  EXPECT_TRUE(splitPaletteLine(OdString("material  two words "), cleaned, key, value));
  EXPECT_EQ(value, OdString(" two words "));
  EXPECT_TRUE(splitPaletteLine(OdString("   end"), cleaned, key, value));
  EXPECT_EQ(key, OdString("end"));
  // A line without a value is accepted only as lower-case "end". A tab is not treated as a blank,
  // so "\tcolor" has no separator and is refused, as is a line of blanks only.
  EXPECT_FALSE(splitPaletteLine(OdString("END"), cleaned, key, value));
  EXPECT_FALSE(splitPaletteLine(OdString("\tcolor"), cleaned, key, value));
  EXPECT_FALSE(splitPaletteLine(OdString("    "), cleaned, key, value));
}

TEST_F(PaletteReaders, TheVersionOneEntry)
{
  // One entry that mixes material lines with a pattern section. Indentation is only for the eye;
  // from the pattern line on, it is the keywords that decide whether a line belongs to the map.
  Material m = readV1("material  Two Words\n"
                      " COLOR 0.5 0.25 1\n"
                      " lock_efficiency on\n"
                      " shadows off\n"
                      " radiosity on\n"
                      " translucency 0.3\n"
                      " END\n"           // a bare capital end is skipped
                      " finish 12\n"
                      " pattern oak.jpg\n"
                      "  map_state on\n"
                      "  pattern_angle 30\n"
                      "  pattern_scale 2 3\n"
                      "  pattern_units meters\n"
                      "  pattern_scalemode feet\n"
                      "  pattern_mapping planar\n"
                      "  map_link Pattern\n"
                      "  diffuse 0.1\n"
                      "  pattern_proj_scale 0 0 0\n"
                      "end\n");
  EXPECT_EQ(m->getName(), OdString(" Two Words"));
  EXPECT_EQ(m->getColor(), OdGePoint3d(0.5, 0.25, 1));
  // Compared whole, without a mask, so a bit that no line of the text accounts for fails the test
  // too.
  EXPECT_EQ(m->getFlags(), 0x110u | 0x800u | 0x2u | 0x1u);
  EXPECT_EQ(m->getTranslucency(), 0.3);
  EXPECT_EQ(m->getFinish(), 12.0);
  // The "diffuse 0.1" inside the pattern section must not reach the material, which keeps its
  // default of 1.0. The map holds the line as user data instead, without its leading blanks.
  EXPECT_EQ(m->getDiffuseFactor(), 1.0);
  OdDgMaterialPatternPtr map = m->getPatternMap();
  ASSERT_FALSE(map.isNull());
  EXPECT_EQ(m->getMapCount(), 1u);
  EXPECT_EQ(map->getType(), 1);
  EXPECT_EQ(map->getFileName(), OdString("oak.jpg"));
  EXPECT_TRUE(map->isPatternOn());
  EXPECT_EQ(map->getAngle(), 30.0);
  // Two numbers were given for three places, so the third keeps its 1 rather than becoming 0.
  EXPECT_EQ(map->getScale(), OdGePoint3d(2, 3, 1));
  // The "pattern_scalemode feet" line comes after "pattern_units meters" and still does not
  // replace the unit.
  EXPECT_EQ(map->getScaleMode(), OdDgMaterialMapping::kMeters);
  EXPECT_EQ(map->getMapping(), OdDgMaterialMapping::kPlanar);
  EXPECT_EQ(map->getDrawMapping(), 0);
  EXPECT_FALSE(map->getMapLink());
  ASSERT_EQ(map->getUserDataCount(), 1u);
  EXPECT_EQ(map->getUserData(0), OdString("diffuse 0.1"));
  EXPECT_EQ(map->getProjectionScale(), OdGePoint3d(0, 0, 0));
}

TEST_F(PaletteReaders, SectionsEndWhereTheNextBegins)
{
  // Traces where each line lands: the second pattern line renames the open map, the angle goes to
  // the IMAGE layer, diffuse closes that layer and is kept by the map, layer_blend opens a second
  // layer, and bump_map closes the pattern section.
  Material m = readV1("material m\n"
                      " pattern a.jpg\n"
                      "  pattern b.jpg\n"
                      "  layer IMAGE x.jpg\n"
                      "  pattern_angle 10\n"
                      "  diffuse 0.5\n"
                      "  layer_blend ADD\n"
                      "  layer_state on\n"
                      " bump_map bumps.jpg\n"
                      "  bump_map_scale 2\n"
                      " pattern second.jpg\n"   // ends the bump map; a second pattern map is not taken
                      "end\n");
  OdDgMaterialPatternPtr pattern = m->getPatternMap(), bump = m->getBumpMap();
  ASSERT_FALSE(pattern.isNull());
  ASSERT_FALSE(bump.isNull());
  EXPECT_EQ(m->getMapCount(), 2u);
  EXPECT_EQ(pattern->getFileName(), OdString("b.jpg"));
  ASSERT_EQ(pattern->getLayerCount(), 2u);
  EXPECT_EQ(pattern->getLayer(0)->getLayerKind(), OdDgMaterialLayerPattern::kImage);
  EXPECT_EQ(pattern->getLayer(0)->getAngle(), 10.0);
  EXPECT_EQ(pattern->getLayer(0)->getUserDataCount(), 0u);
  ASSERT_EQ(pattern->getUserDataCount(), 1u);
  EXPECT_EQ(pattern->getUserData(0), OdString("diffuse 0.5"));
  EXPECT_EQ(pattern->getLayer(1)->getLayerKind(), OdDgMaterialLayerPattern::kAdd);
  EXPECT_TRUE(pattern->getLayer(1)->isLayerOn());
  EXPECT_EQ(bump->getFileName(), OdString("bumps.jpg"));
  EXPECT_EQ(bump->getBumpScale(), 2.0);
  EXPECT_EQ(bump->getType(), 2);
}

TEST_F(PaletteReaders, TiledMapsBecomeLayered)
{
  // A plain map with tiling switches is turned into a layered one while being read. The file name
  // picks the first layer's word: a bare grad1d.pma in any case gives GRADIENT, the same name
  // behind a path or another .pma gives PROCEDURE, and a .jpg gives IMAGE.
  const struct
  {
    const char* file;
    const char* type;
  } cases[] = {{"oak.jpg", "IMAGE oak.jpg"},
               {"grad1d.PMA", "GRADIENT grad1d.PMA"},
               {"c:\\patterns\\grad1d.pma", "PROCEDURE c:\\patterns\\grad1d.pma"},
               {"marble.pma", "PROCEDURE marble.pma"}};
  for (const auto& c : cases)
  {
    Material m = readV1(std::string("material t\n pattern ") + c.file +
                        "\n  pattern_tile_mirror_u on\n  pattern_tile_decal_v on\n  pattern_flip on\n  note 1\nend\n");
    OdDgMaterialPatternPtr map = m->getPatternMap();
    ASSERT_FALSE(map.isNull()) << c.file;
    EXPECT_EQ(map->getFileName(), OdString("layer.pma"));
    ASSERT_EQ(map->getLayerCount(), 2u);
    OdDgMaterialLayerPatternPtr a = map->getLayer(0), b = map->getLayer(1);
    EXPECT_EQ(a->getLayerTypeName(), OdString(c.type)) << c.file;
    EXPECT_TRUE(a->getTileMirrorU());
    EXPECT_FALSE(a->getTileDecalV());
    EXPECT_TRUE(a->getFlip());
    EXPECT_TRUE(a->isLayerOn());
    EXPECT_EQ(a->getBlend(), 1.0);
    // The unknown line moves to the layer along with the other settings, so the map itself must be
    // left without user data; held in both places it would be written twice.
    EXPECT_EQ(a->getUserData(0), OdString("note 1"));
    EXPECT_EQ(map->getUserDataCount(), 0u);
    EXPECT_EQ(b->getLayerKind(), OdDgMaterialLayerPattern::kNormal);
    EXPECT_FALSE(b->isLayerOn());

    // Written back flat: the file name, placement and mirror switch stay.
    const std::vector<std::string> ls = mapLines(*map);
    EXPECT_EQ(ls[0], std::string(" pattern ") + c.file);
    EXPECT_TRUE(has(ls, "  pattern_tile_mirror_u on"));
    EXPECT_TRUE(has(ls, "  pattern_tile_decal_v off"));
  }
}

TEST_F(PaletteReaders, AnEntryWrittenReadsBackEqual)
{
  Material m = newMaterial();
  m->setName(OdString(L"Caf\u00e9 brass"));
  // The numbers are chosen to survive the fixed decimals of the text: 0.0625 needs exactly four,
  // and 0.1 is written as 0.100000, which parses to the same double. That is why the checks below
  // can use exact equality; 0.03125 would fail.
  m->setColor(OdGePoint3d(0.25, 0.5, 0.75));
  m->setSpecularColor(OdGePoint3d(0.1, 0.2, 0.3));
  m->setFlags(0x110 | 0x8 | 0x1000 | 0x400 | 0x2 | 0x1);
  m->setAmbientFactor(0.125);
  m->setSpecularFactor(0.5);
  m->setReflect(0.25);
  m->setFinish(3.5);
  m->setTransmit(0.0625);
  m->setRefract(1.5);
  m->setThickness(2.0);
  OdDgMaterialPatternPtr pattern = OdDgMaterialPattern::createObject(1);
  pattern->setFileName(OdString("brass.jpg"));
  pattern->setPatternOn(true);
  pattern->setMapping(OdDgMaterialMapping::kCylindrical);
  pattern->setScaleMode(OdDgMaterialMapping::kFeet);
  pattern->setWeight(0.5);
  pattern->setProjectionOffset(OdGePoint3d(1, 2, 3));
  pattern->setProjectionAngles(OdGePoint3d(10, 20, 30));
  pattern->setProjectionScale(OdGePoint3d(2, 0.5, 4));
  pattern->setMapLink(true);
  pattern->setCylindricalCapped(true);
  pattern->addUserData(OdString("brass_shine 2"));
  OdDgMaterialLayerPatternPtr gamma = OdDgMaterialLayerPattern::createObject();
  gamma->setLayerTypeName(OdString("GAMMA"));
  gamma->setLayerColor(1.8);
  gamma->setLayerOn(true);
  pattern->addLayer(gamma);
  m->addMap(pattern);
  OdDgMaterialPatternPtr bump = OdDgMaterialPattern::createObject(2);
  bump->setFileName(OdString("dents.jpg"));
  bump->setBumpScale(0.75);
  bump->setBumpInvert(true);
  m->addMap(bump);

  OdMemoryStreamPtr s = OdMemoryStream::create();
  // Two copies go into one stream, so the second round begins wherever the first read stopped. It
  // succeeds only if a read consumes its own entry and no line of the next.
  writePaletteEntry(*m, *s);
  writePaletteEntry(*m, *s);
  s->seek(0, OdDb::kSeekFromStart);
  for (int round = 0; round < 2; ++round)
  {
    Material back = newMaterial();
    ASSERT_TRUE(readPaletteEntry(*back, *s, true));
    EXPECT_EQ(back->getName(), m->getName());
    EXPECT_EQ(back->getColor(), m->getColor());
    EXPECT_EQ(back->getSpecularColor(), m->getSpecularColor());
    EXPECT_EQ(back->getFlags(), m->getFlags());
    EXPECT_EQ(back->getAmbientFactor(), 0.125);
    EXPECT_EQ(back->getFinish(), 3.5);
    EXPECT_EQ(back->getRefract(), 1.5);
    EXPECT_EQ(back->getThickness(), 2.0);
    OdDgMaterialPatternPtr p = back->getPatternMap(), b = back->getBumpMap();
    ASSERT_FALSE(p.isNull());
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(p->getFileName(), OdString("brass.jpg"));
    EXPECT_TRUE(p->isPatternOn());
    EXPECT_EQ(p->getMapping(), OdDgMaterialMapping::kCylindrical);
    EXPECT_EQ(p->getScaleMode(), OdDgMaterialMapping::kFeet);
    EXPECT_EQ(p->getWeight(), 0.5);
    EXPECT_EQ(p->getProjectionOffset(), OdGePoint3d(1, 2, 3));
    EXPECT_EQ(p->getProjectionAngles(), OdGePoint3d(10, 20, 30));
    EXPECT_EQ(p->getProjectionScale(), OdGePoint3d(2, 0.5, 4));
    EXPECT_TRUE(p->getMapLink());
    EXPECT_TRUE(p->getCylindricalCapped());
    ASSERT_EQ(p->getUserDataCount(), 1u);
    EXPECT_EQ(p->getUserData(0), OdString("brass_shine 2"));
    ASSERT_EQ(p->getLayerCount(), 1u);
    EXPECT_EQ(p->getLayer(0)->getLayerKind(), OdDgMaterialLayerPattern::kGamma);
    EXPECT_EQ(p->getLayer(0)->getLayerColor(), 1.8);
    EXPECT_TRUE(p->getLayer(0)->isLayerOn());
    EXPECT_EQ(b->getFileName(), OdString("dents.jpg"));
    EXPECT_EQ(b->getBumpScale(), 0.75);
    EXPECT_TRUE(b->getBumpInvert());
  }
  Material none = newMaterial();
  // Past the second entry there is at most a blank line left, and the reader must report false
  // instead of returning an empty material.
  EXPECT_FALSE(readPaletteEntry(*none, *s, true));
}

// The format quotes nothing: a kept line that a reader would take for
// something else where it stands is left out, so that what is written
// reads back as it was and the entry stays whole.
TEST_F(PaletteReaders, KeptLinesAreWrittenOnlyWhereTheyReadBackAsKept)
{
  // The same text is kept by the map and by its layer, and the two flags say where it may be
  // written. The places differ because the reader knows different keywords in each:
  // "pattern_weight 3" would set the map's weight, but in a layer it is merely an unknown line.
  const struct
  {
    const char* text;
    bool inMap, inLayer;
  } cases[] = {
      {"brass_shine 2", true, true},
      {"diffuse 0.5", true, false},          // ends a layer, not a map
      {"material Oak", true, false},         // a material keyword with a value
      {"pattern_weight 3", false, true},     // a map keyword
      {"layer_state on", true, false},       // a layer keyword
      {"layer NORMAL", false, false},        // opens a layer
      {"bump_map dents.jpg", false, false},  // ends a pattern section
      {"end", false, false},                 // ends the entry
      {"END x", true, false},                // "end" only bare ends a map
      {"lonely", false, false},              // no blank: skipped when read
      {" leading 1", false, false},          // loses its blank when read
      {"", false, false},
      {"two\rlines x", false, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.text);
    Material m = newMaterial();
    m->setName(OdString("Kept"));
    OdDgMaterialPatternPtr pattern = OdDgMaterialPattern::createObject(1);
    pattern->setFileName(OdString("oak.jpg"));
    pattern->addUserData(OdString(c.text));
    OdDgMaterialLayerPatternPtr image = OdDgMaterialLayerPattern::createObject();
    image->setLayerTypeName(OdString("IMAGE oak.jpg"));
    image->addUserData(OdString(c.text));
    pattern->addLayer(image);
    m->addMap(pattern);
    OdMemoryStreamPtr s = OdMemoryStream::create();
    writePaletteEntry(*m, *s);
    const std::vector<std::string> written = lines(textOf(s));
    // Counts whole lines with their two-blank indent, so the expected number is 0, 1 or 2. For the
    // empty text this looks for a line of just two blanks.
    EXPECT_EQ(std::count(written.begin(), written.end(), "  " + std::string(c.text)),
              (c.inMap ? 1 : 0) + (c.inLayer ? 1 : 0));

    s->seek(0, OdDb::kSeekFromStart);
    Material back = newMaterial();
    ASSERT_TRUE(readPaletteEntry(*back, *s, true));
    EXPECT_EQ(back->getName(), OdString("Kept"));
    OdDgMaterialPatternPtr p = back->getPatternMap();
    ASSERT_FALSE(p.isNull());
    EXPECT_EQ(p->getFileName(), OdString("oak.jpg"));
    // A weight other than 0 would mean that the kept "pattern_weight 3" had been read as a setting
    // of the map.
    EXPECT_EQ(p->getWeight(), 0.0);
    ASSERT_EQ(p->getLayerCount(), 1u);
    EXPECT_EQ(p->getUserDataCount(), c.inMap ? 1u : 0u);
    EXPECT_EQ(p->getLayer(0)->getUserDataCount(), c.inLayer ? 1u : 0u);
    // Nothing follows the entry: the stream ends with it.
    Material none = newMaterial();
    EXPECT_FALSE(readPaletteEntry(*none, *s, true));
  }
}

TEST_F(PaletteReaders, TheVersionZeroEntry)
{
  // Here the entry is flat, and the repeated pattern line replaces the first name without adding a
  // map. Lines starting with grad1d, in any case, are kept as user data, while "grad 5" is
  // dropped. A bump_map of NULL creates no map.
  Material m = readV0("material old\n"
                      "color 0.5 0.5 0.5\n"
                      "finish 4\n"
                      "translucency 0.9\n"
                      "pattern first.jpg\n"
                      "pattern c:\\pmas\\GRAD1D.PMA\n"
                      "pattern_angle 180\n"
                      "pattern_scale 2 4\n"
                      "pattern_flip on\n"
                      "pattern_mapping spherical\n"
                      "grad1d_colour 1 2 3\n"
                      "Grad1D_x 4\n"
                      "grad 5\n"
                      "bump_map NULL\n"
                      "end\n");
  EXPECT_EQ(m->getFlags() & 0x14u, 0x14u);
  // The translucency line is not taken in this version, unlike in a version one entry, so 0.9 must
  // not appear.
  EXPECT_EQ(m->getTranslucency(), 0.0);
  OdDgMaterialPatternPtr map = m->getPatternMap();
  ASSERT_FALSE(map.isNull());
  EXPECT_TRUE(m->getBumpMap().isNull());
  EXPECT_EQ(m->getMapCount(), 1u);
  EXPECT_EQ(map->getType(), 1);
  EXPECT_TRUE(map->isPatternOn());
  EXPECT_EQ(map->getFileName(), OdString("c:\\pmas\\GRAD1D.PMA"));
  // Version zero angles are converted from degrees to radians, 180 becoming pi, whereas the
  // version one reader stores 30 as 30. The tolerant comparison allows for rounding in the
  // conversion.
  EXPECT_DOUBLE_EQ(map->getAngle(), M_PI);
  EXPECT_EQ(map->getScale(), OdGePoint3d(2, 4, 1));
  EXPECT_EQ(map->getFlags() & 0x11, 0x11);
  EXPECT_EQ(map->getMapping(), OdDgMaterialMapping::kSpherical);
  EXPECT_EQ(map->getDrawMapping(), OdDgMaterialMapping::kSpherical);
  ASSERT_EQ(map->getUserDataCount(), 2u);
  EXPECT_EQ(map->getUserData(0), OdString("grad1d_colour 1 2 3"));
  EXPECT_EQ(map->getUserData(1), OdString("Grad1D_x 4"));

  bool ok = true;
  readV0("material unfinished\ncolor 1 1 1\n", &ok);
  EXPECT_FALSE(ok);
  Material empty = readV0("material e\npattern \nend\n");
  EXPECT_TRUE(empty->getPatternMap().isNull());
}

TEST_F(PaletteReaders, DamagedTextEndsWithoutHarm)
{
  bool ok = true;
  readV1("material x\n pattern a.jpg\n  layer IMAGE a\n  pattern_angle 3", &ok);
  EXPECT_FALSE(ok);
  // A last line without CR is not read.
  Material m = newMaterial();
  const std::string text = "material x\r\nend";
  OdStreamBufPtr s = OdFlatMemStream::create(reinterpret_cast<const OdUInt8*>(text.data()), text.size());
  EXPECT_FALSE(readPaletteEntry(*m, *s, true));
  // Text that is no UTF-8 reads as Latin-1.
  Material latin = readV1("material caf\xE9\nend\n");
  EXPECT_EQ(latin->getName(), OdString(L"caf\u00e9"));
  // A very long line is cut, not kept whole.
  Material longName = readV1("material " + std::string(200000, 'n') + "\nend\n");
  EXPECT_EQ(static_cast<std::size_t>(longName->getName().getLength()), kMaxLineBytes - 9);

  // Random bytes: every reader ends, whatever they hold.
  std::mt19937 rng(45);
  // Real keywords are mixed with stray blanks, a control byte and line ends, so that some rounds
  // get past the first line and into map and layer sections, which purely random bytes would
  // hardly ever reach.
  const std::vector<std::string> words = {"material", "pattern", "bump_map", "layer", "layer_blend", "end",
                                          "pattern_tile_mirror_u", "on", "color", " ", "  ", "\r\n", "1.5",
                                          "map_state", "\x01", "END", "pattern_units", "grad1d.pma"};
  for (int round = 0; round < 300; ++round)
  {
    std::string bytes;
    const int n = static_cast<int>(rng() % 60);
    for (int i = 0; i < n; ++i)
      bytes += words[rng() % words.size()] + (rng() % 3 == 0 ? " " : "");
    for (bool v1 : {true, false})
    {
      OdStreamBufPtr in = OdFlatMemStream::create(reinterpret_cast<const OdUInt8*>(bytes.data()), bytes.size());
      int entries = 0;
      for (;;)
      {
        Material r = newMaterial();
        if (!readPaletteEntry(*r, *in, v1))
          break;
        // A round has at most 59 words and so far fewer than 1000 entries. The cap turns a reader
        // that keeps reporting success without moving on into a failure instead of an endless
        // test.
        ASSERT_LT(++entries, 1000);
      }
      // A false result has to mean that the input is used up, not that the reader gave up halfway
      // at a line it disliked.
      EXPECT_TRUE(in->isEof());
    }
  }
}

TEST_F(PaletteReaders, NumbersOutOfRangeReadAsZeroInTheirPlaces)
{
  // A number too small or too large for a double becomes 0 but still fills its place, and reading
  // goes on: "1e999 3" gives 0 and 3. A word that is no number ends the reading instead. The third
  // place keeps its 1.
  struct Case
  {
    const char* line;
    OdGePoint3d scale;
  } cases[] = {
      {"  pattern_scale 1e-400 2", OdGePoint3d(0, 2, 1)},
      {"  pattern_scale 1e999 3", OdGePoint3d(0, 3, 1)},
      {"  pattern_scale 4 -1e999", OdGePoint3d(4, 0, 1)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.line);
    Material m = readV1(std::string("material x\n pattern a.jpg\n") + c.line + "\nend\n");
    OdDgMaterialPatternPtr map = m->getPatternMap();
    ASSERT_FALSE(map.isNull());
    EXPECT_EQ(map->getScale(), c.scale);
  }
}

TEST_F(PaletteReaders, HugeValuesAreWrittenInFull)
{
  Material m = newMaterial();
  m->setName(OdString("big"));
  OdDgMaterialPatternPtr pattern = OdDgMaterialPattern::createObject(1);
  pattern->setFileName(OdString("a.jpg"));
  // In plain decimal notation 1e60 has 61 digits before the point, far more than usual values
  // need. A number cut short on writing would read back as a different angle or damage the lines
  // after it.
  pattern->setAngle(1e60);
  m->addMap(pattern);
  OdMemoryStreamPtr s = OdMemoryStream::create();
  ASSERT_TRUE(writePaletteEntry(*m, *s));
  s->seek(0, OdDb::kSeekFromStart);
  Material back = newMaterial();
  ASSERT_TRUE(readPaletteEntry(*back, *s, true));
  ASSERT_FALSE(back->getPatternMap().isNull());
  EXPECT_DOUBLE_EQ(back->getPatternMap()->getAngle(), 1e60);
}
