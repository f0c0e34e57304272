// The palette readers: one entry of either version into a material record.
#include "materials/DgMaterialPalette.h"

#include <cmath>

namespace OdDgMaterialPalette
{
namespace
{
double number(const OdString& value)
{
  // A value without a readable number gives 0.
  double v = 0.0;
  readNumbers(value, &v, 1);
  return v;
}

OdGePoint3d triple(const OdString& value)
{
  // The array needs no initial values because readNumbers sets missing numbers to 0: "1 0.5" gives
  // (1, 0.5, 0).
  double v[3];
  readNumbers(value, v, 3);
  return OdGePoint3d(v[0], v[1], v[2]);
}

OdGePoint2d pair(const OdString& value)
{
  double v[2];
  readNumbers(value, v, 2);
  return OdGePoint2d(v[0], v[1]);
}

// Scale x, y from the value, z 1.
OdGePoint3d scaleXY(const OdString& value)
{
  const OdGePoint2d p = pair(value);
  return OdGePoint3d(p.x, p.y, 1.0);
}

// Changes one bit and keeps the rest: withBit(5, 4, false) is 1 and withBit(1, 4, true) is 5.
OdInt32 withBit(OdInt32 word, OdInt32 bit, bool on) { return on ? (word | bit) : (word & ~bit); }

// Passing false leaves out the words known only to version 0, so such a word does not end a
// version 1 section.
bool isMaterialWord(const OdString& text) { return readMaterialKeyword(text, false) != 0; }

// The lines of a reader: each line to act on, split; skipped lines are
// passed over. A reader starts at a line given to it (a section) or reads
// its first one (an entry); `keep` has the current line acted on again by
// the reader that goes on after a section ended on it.
class LineCursor
{
public:
  LineCursor(OdStreamBuf& stream, OdString& line, bool readFirst) : m_stream(stream), m_line(line), m_read(readFirst)
  {
  }
  // False at the end of the stream.
  bool next()
  {
    for (;;)
    {
      // When reading is held back, the line already in m_line is split again instead of fetching a
      // new one.
      if (m_read && !readPaletteLine(m_stream, m_line))
        return false;
      // The hold lasts one round; without this reset the cursor would return the same line
      // forever.
      m_read = true;
      if (splitPaletteLine(m_line, cleaned, keyword, value))
        return true;
    }
  }
  void keep() { m_read = false; }

  OdString cleaned, keyword, value;

private:
  OdStreamBuf& m_stream;
  // Shared with the nested section readers. The line on which a section ended is therefore already
  // here when the outer reader calls keep().
  OdString& m_line;
  bool m_read;
};

// The material lines both versions read alike.
bool readCommon(OdDgMaterialTableRecord& m, int code, const OdString& value)
{
  using R = OdDgMaterialTableRecord;
  // False means the code is not a shared one, and the calling reader goes on with its own switch.
  switch (code)
  {
  case kMaterial: m.setName(value); return true;
  case kColor: m.setColor(triple(value)); return true;
  case kSpecularColor: m.setSpecularColor(triple(value)); return true;
  case kAmbient: m.setAmbientFactor(number(value)); return true;
  case kDiffuse: m.setDiffuseFactor(number(value)); return true;
  case kSpecular: m.setSpecularFactor(number(value)); return true;
  case kReflect: m.setReflect(number(value)); return true;
  case kFinish: m.setFinish(number(value)); return true;
  case kTransmit: m.setTransmit(number(value)); return true;
  case kRefract: m.setRefract(number(value)); return true;
  // The record stores the opposite of the word: shadows "on" clears the flag.
  case kShadows: m.setFlag(R::kNoShadows, !readOnOff(value)); return true;
  case kRadiosity: m.setFlag(R::kRadiosity, readOnOff(value)); return true;
  default: return false;
  }
}

// A map joins its slot only while the record holds none of its type: a
// second map of a type in one entry would otherwise be the slot's map in
// one place and not in the other.
void attach(OdDgMaterialTableRecord& m, const OdDgMaterialPatternPtr& map, bool pattern)
{
  // The lookup goes by the map's type, so the type must be set before a map is handed in. The
  // first map of a type wins.
  if (map.isNull() || !m.getMapByType(map->getType()).isNull())
    return;
  if (pattern)
    m.setPatternMapObject(map);
  else
    m.setBumpMapObject(map);
}

// A tiled map becomes an image, procedure or gradient layer over a blend
// layer, which is how tiling is carried.
void makeLayered(OdDgMaterialPattern& map, bool mirrorU, bool mirrorV)
{
  using L = OdDgMaterialLayerPattern;
  OdDgMaterialLayerPatternPtr a = L::createObject();
  a->setMapping(map.getMapping());
  // The map's own flips and size lock move into the layer's flag word along with the mirror
  // switches.
  OdInt32 flags = 0;
  flags = withBit(flags, L::kTileMirrorU, mirrorU);
  flags = withBit(flags, L::kTileMirrorV, mirrorV);
  flags = withBit(flags, L::kUFlip, map.getUFlip());
  flags = withBit(flags, L::kFlip, map.getFlip());
  flags = withBit(flags, L::kLockSize, map.getLockSize());
  a->setLayerDataFlags(flags);
  a->setBlend(1.0);
  a->setAngle(map.getAngle());
  a->setOffset(map.getOffset());
  a->setScale(map.getScale());
  a->setScaleMode(map.getScaleMode());
  a->setBackgroundTransparent(map.getBackgroundTransparent());
  a->setLayerOn(true);
  // The name must be taken before the map's file name is replaced below, since it becomes part of
  // the layer's type text.
  const OdString file = map.getFileName();
  OdString upper = file;
  upper.makeUpper();
  map.setFileName(OdString("layer.pma"));
  // "wood.jpg" becomes "IMAGE wood.jpg" and "marble.pma" becomes "PROCEDURE marble.pma". The
  // gradient is recognised only by its bare name, with no folder in front.
  if (upper.find(OdString(".PMA").c_str()) < 0)
    a->setLayerTypeName(OdString("IMAGE ") + file);
  else if (upper == OdString("GRAD1D.PMA"))
    a->setLayerTypeName(OdString("GRADIENT ") + file);
  else
    a->setLayerTypeName(OdString("PROCEDURE ") + file);
  for (OdUInt32 i = 0; i < map.getUserDataCount(); ++i)
    a->addUserData(map.getUserData(i));
  // Removed from the end, after the copy above, so that the kept lines belong to the layer alone
  // and the remaining indexes stay valid.
  while (map.getUserDataCount() > 0)
    map.removeUserData(map.getUserDataCount() - 1);
  map.addLayer(a);
  // The second layer is switched off, but its presence matters: getMapperData reads layer 0 of a
  // palette file as an image only when there are exactly two layers.
  OdDgMaterialLayerPatternPtr b = L::createObject();
  b->setLayerTypeName(OdString("NORMAL"));
  b->setLayerOn(false);
  map.addLayer(b);
}

// Version 0: whether the line of keyword `keyword` is a parameter of the
// map's procedure file (a keyword starting with the file's base name).
bool procedureParameter(const OdDgMaterialPattern& map, const OdString& keyword)
{
  // The file name is cut down to its base before comparing. For "proc\marble.pma" the base is
  // MARBLE, so the keyword "marble_vein" belongs to the map and "wood_ring" does not.
  std::wstring name = map.getFileName().toStdWString();
  for (wchar_t& ch : name)
    if (ch == L'\\')
      ch = L'/';
  // A name of four characters or fewer has no room for a base in front of the extension.
  if (name.size() <= 4)
    return false;
  OdString ext(name.substr(name.size() - 4));
  ext.makeUpper();
  const std::size_t slash = name.find_last_of(L'/');
  std::wstring base = slash == std::wstring::npos ? name : name.substr(slash + 1);
  base = base.size() >= 4 ? base.substr(0, base.size() - 4) : std::wstring();
  OdString b(base);
  b.makeUpper();
  // Only procedure files have parameters, and a keyword shorter than the base cannot start with
  // it.
  if (ext != OdString(".PMA") || b.getLength() > keyword.getLength())
    return false;
  OdString head(keyword.toStdWString().substr(0, static_cast<std::size_t>(b.getLength())));
  head.makeUpper();
  return head == b;
}
} // namespace

bool readPaletteEntry(OdDgMaterialTableRecord& material, OdStreamBuf& stream, bool version1)
{
  return version1 ? readPaletteEntryV1(material, stream) : readPaletteEntryV0(material, stream);
}

// Reads lines until "end" and passes whole map sections to readPaletteMap. Unknown words are
// skipped. When the stream ends first the answer is false, and the record keeps what was set up to
// then.
bool readPaletteEntryV1(OdDgMaterialTableRecord& m, OdStreamBuf& stream)
{
  using R = OdDgMaterialTableRecord;
  OdString line;
  LineCursor cur(stream, line, true);
  while (cur.next())
  {
    const OdString& value = cur.value;
    const int code = readMaterialKeyword(cur.keyword, false);
    if (readCommon(m, code, value))
      continue;
    switch (code)
    {
    case kLockEfficiency: m.setFlag(R::kLockEfficiency, readOnOff(value)); break;
    case kLockSpecularAndReflect: m.setFlag(R::kLockReflectToSpecular, readOnOff(value)); break;
    case kLockFinishToSpecular: m.setFlag(R::kLockFinishToSpecular, readOnOff(value)); break;
    case kTranslucency: m.setTranslucency(number(value)); break;
    case kThickness: m.setThickness(number(value)); break;
    case kHighlight:
      // Each case writes all three flags, so a later highlight line leaves nothing of an earlier
      // one behind. A kind that is not listed counts as a custom specular colour.
      switch (readFinishKind(value))
      {
      case R::kPlastic:
        m.setFlag(R::kSpecularColorOn, true);
        m.setFlag(R::kMetallic | R::kCustomSpecular, false);
        break;
      case R::kMetallicColor:
        m.setFlag(R::kSpecularColorOn | R::kMetallic, true);
        m.setFlag(R::kCustomSpecular, false);
        break;
      case R::kUseElement: m.setFlag(R::kSpecularColorOn | R::kMetallic | R::kCustomSpecular, false); break;
      default:
        m.setFlag(R::kSpecularColorOn | R::kCustomSpecular, true);
        m.setFlag(R::kMetallic, false);
        break;
      }
      break;
    case kPattern:
    case kBumpMap:
    {
      const bool pattern = code == kPattern;
      OdDgMaterialPatternPtr map = OdDgMaterialPattern::createObject();
      // False means the stream ran out inside the section: the unfinished map is dropped, and the
      // next read ends the entry with false as well.
      if (readPaletteMap(*map, stream, line, pattern))
      {
        attach(m, map, pattern);
        // The section stopped on a line it did not use, such as "end" or the other map's first
        // line; this loop has to act on it.
        cur.keep();
      }
      break;
    }
    case kEnd: return true;
    default: break;
    }
  }
  return false;
}

bool readPaletteMap(OdDgMaterialPattern& map, OdStreamBuf& stream, OdString& line, bool patternMap)
{
  // Set before any line is read, so a map without a mapping line is parametric, and the type is
  // ready for attach.
  map.setMapping(OdDgMaterialMapping::kParametric);
  map.setType(patternMap ? OdDgMaterialPattern::kPatternMap : OdDgMaterialPattern::kBumpMap);
  bool decalU = false, decalV = false, mirrorU = false, mirrorV = false;
  bool result = false;
  // The cursor starts on the opening line itself, which is how the file name on that line reaches
  // the pattern or bump case below.
  LineCursor cur(stream, line, false);
  while (!result)
  {
    if (!cur.next())
      return false;
    const OdString& value = cur.value;
    switch (readMapKeyword(cur.keyword))
    {
    case 0:
      // The whole line is compared, not its keyword. A bare "end" closes the map, while a material
      // word followed by a value stays with the map as user data.
      if (isMaterialWord(cur.cleaned))
        result = true;
      else
        map.addUserData(cur.cleaned);
      break;
    case kMapBgTrans: map.setPatternFlags(withBit(map.getPatternFlags(), 0x01, readOnOff(value))); break;
    case kMapWeight: map.setWeight(number(value)); break;
    case kMapState: map.setPatternOn(readOnOff(value)); break;
    case kMapAngle: map.setAngle(number(value)); break;
    case kMapOffset: map.setOffset(pair(value)); break;
    case kMapScale: map.setScale(scaleXY(value)); break;
    case kMapProjOffset: map.setProjectionOffset(triple(value)); break;
    case kMapProjAngles: map.setProjectionAngles(triple(value)); break;
    case kMapProjScale: map.setProjectionScale(triple(value)); break;
    case kMapUFlip: map.setFlags(withBit(map.getFlags(), OdDgMaterialPattern::kUFlip, readOnOff(value))); break;
    case kMapFlip: map.setFlags(withBit(map.getFlags(), OdDgMaterialPattern::kFlip, readOnOff(value))); break;
    case kMapCylindricalCapped:
      map.setFlags(withBit(map.getFlags(), OdDgMaterialPattern::kCylindricalCapped, readOnOff(value)));
      break;
    case kMapLockSize:
      map.setFlags(withBit(map.getFlags(), OdDgMaterialPattern::kLockSize, readOnOff(value)));
      break;
    // Known but not stored; without a case of its own reading, the line is simply passed over and
    // does not become user data.
    case kMapLockProjectionScale: break;
    // The tile switches are only collected here and acted on after the section, when it is known
    // whether the map has layers of its own.
    case kMapTileDecalU: decalU = readOnOff(value); break;
    case kMapTileDecalV: decalV = readOnOff(value); break;
    case kMapTileMirrorU: mirrorU = readOnOff(value); break;
    case kMapTileMirrorV: mirrorV = readOnOff(value); break;
    case kMapScaleMode:
      // A units line takes precedence in either order: one read earlier with a unit other than
      // master units blocks this line, and one read later overwrites it.
      if (map.getScaleMode() == OdDgMaterialMapping::kMasterUnits)
        map.setScaleMode(readUnits(value));
      break;
    case kMapUnits: map.setScaleMode(readUnits(value)); break;
    case kMapMapping:
    {
      // The mapping alone: the drawing mapping keeps what it had.
      const OdInt32 drawMapping = map.getDrawMapping();
      map.setMapping(readMappingMode(value));
      map.setDrawMapping(drawMapping);
      break;
    }
    case kMapBumpScale: map.setBumpScale(number(value)); break;
    case kMapBumpInvert: map.setBumpFlags(withBit(map.getBumpFlags(), 0x01, readOnOff(value))); break;
    case kMapPattern:
      // A line for the map's own type names its file, and a repeated one replaces the name. A line
      // for the other type belongs to the entry, so it ends this section.
      if (patternMap)
        map.setFileName(value);
      else
        result = true;
      break;
    case kMapBumpMap:
      if (!patternMap)
        map.setFileName(value);
      else
        result = true;
      break;
    case kMapLayer:
    case kMapLayerBlend:
    {
      OdDgMaterialLayerPatternPtr layer = OdDgMaterialLayerPattern::createObject();
      if (readPaletteLayer(*layer, stream, line))
      {
        map.addLayer(layer);
        // The line that ended the layer may open the next layer or be one of the map's own, so it
        // is read again here.
        cur.keep();
      }
      break;
    }
    case kMapLink:
      // Any other value leaves the link as it was.
      if (value == OdString("pattern"))
        map.setMapLink(true);
      break;
    default: break;
    }
  }
  // Reached only when the section ended on a line of the outer level, not at the end of the
  // stream. A map that brought its own layers is left as read, and its tile switches are dropped.
  if (map.getLayerCount() == 0 && (decalU || decalV || mirrorU || mirrorV))
    makeLayered(map, mirrorU, mirrorV);
  return true;
}

bool readPaletteLayer(OdDgMaterialLayerPattern& layer, OdStreamBuf& stream, OdString& line)
{
  using L = OdDgMaterialLayerPattern;
  layer.setMapping(OdDgMaterialMapping::kParametric);
  // The first layer line names this layer, a second one starts the next layer and ends this one.
  bool typeSeen = false;
  LineCursor cur(stream, line, false);
  while (cur.next())
  {
    const OdString& value = cur.value;
    // Fetched anew for each line, so that a flag set by one line keeps the flags set by earlier
    // ones.
    const OdInt32 f = layer.getLayerDataFlags();
    switch (readLayerKeyword(cur.keyword))
    {
    case 0:
      // Here the keyword alone decides, so a material word with a value ends the layer too. The
      // map reader then judges the same line by its own rule.
      if (isMaterialWord(cur.keyword))
        return true;
      layer.addUserData(cur.cleaned);
      break;
    case kLayer:
    case kLayerBlend:
      if (typeSeen)
        return true;
      layer.setLayerTypeName(value);
      typeSeen = true;
      break;
    case kLayerState: layer.setLayerOn(readOnOff(value)); break;
    case kLayerBgTrans: layer.setBackgroundTransparent(readOnOff(value)); break;
    case kLayerMapping: layer.setMapping(readMappingMode(value)); break;
    case kLayerScaleMode:
      // The same precedence between units and scale mode as for a map.
      if (layer.getScaleMode() == OdDgMaterialMapping::kMasterUnits)
        layer.setScaleMode(readUnits(value));
      break;
    case kLayerUnits: layer.setScaleMode(readUnits(value)); break;
    case kLayerAngle: layer.setAngle(number(value)); break;
    case kLayerScale: layer.setScale(scaleXY(value)); break;
    case kLayerOffset: layer.setOffset(pair(value)); break;
    case kLayerOpacity: layer.setBlend(number(value)); break;
    case kLayerUFlip: layer.setLayerDataFlags(withBit(f, L::kUFlip, readOnOff(value))); break;
    case kLayerFlip: layer.setLayerDataFlags(withBit(f, L::kFlip, readOnOff(value))); break;
    case kLayerTileDecalU: layer.setLayerDataFlags(withBit(f, L::kTileDecalU, readOnOff(value))); break;
    case kLayerTileDecalV: layer.setLayerDataFlags(withBit(f, L::kTileDecalV, readOnOff(value))); break;
    case kLayerTileMirrorU: layer.setLayerDataFlags(withBit(f, L::kTileMirrorU, readOnOff(value))); break;
    case kLayerTileMirrorV: layer.setLayerDataFlags(withBit(f, L::kTileMirrorV, readOnOff(value))); break;
    case kLayerLockSize: layer.setLayerDataFlags(withBit(f, L::kLockSize, readOnOff(value))); break;
    case kLayerGamma: layer.setLayerColor(number(value)); break;
    case kLayerColor: layer.setBrightness(triple(value)); break;
    default: break; // projection scale lock, capped, bump invert: the map's
    }
  }
  // The stream ended inside the layer, and the map reader drops it.
  return false;
}

bool readPaletteEntryV0(OdDgMaterialTableRecord& m, OdStreamBuf& stream)
{
  using R = OdDgMaterialTableRecord;
  // This version has one set of placement words for both maps, and they may stand before or after
  // the map lines. They are collected here and applied at "end"; a word that is left out keeps the
  // value given here.
  double angle = 0.0, weight = 0.0, bumpScale = 0.0;
  OdGePoint2d offset(0.0, 0.0);
  OdGePoint3d scale(1.0, 1.0, 1.0);
  bool flip = false, bumpInvert = false, bgTrans = false;
  OdInt32 scaleMode = OdDgMaterialMapping::kMasterUnits, mapping = OdDgMaterialMapping::kParametric;
  OdDgMaterialPatternPtr pattern, bump;
  OdString line;
  LineCursor cur(stream, line, true);
  while (cur.next())
  {
    const OdString& value = cur.value;
    const int code = readMaterialKeyword(cur.keyword, true);
    if (readCommon(m, code, value))
    {
      // In this version the presence of a colour, specular colour or finish line is what switches
      // that property on; the highlight line is ignored.
      if (code == kColor)
        m.setFlag(R::kColorOn, true);
      else if (code == kSpecularColor)
        m.setFlag(R::kSpecularColorOn, true);
      else if (code == kFinish)
        m.setFlag(R::kFinishOn, true);
      continue;
    }
    switch (code)
    {
    // Listed so that these words are passed over and never reach the default case, where they
    // could be taken for procedure parameters.
    case kLockEfficiency:
    case kLockSpecularAndReflect:
    case kLockFinishToSpecular:
    case kActualReflect:
    case kHighlight:
    case kTranslucency:
    case kThickness:
    case kPatternSize:
    case kFresnel:
    case kPixiePattern:
    case kPixieColor: break;
    case kPattern:
    case kBumpMap:
    {
      OdString upper = value;
      upper.makeUpper();
      // Such a line creates no map and leaves one named earlier in place.
      if (value.isEmpty() || upper == OdString("NULL"))
        break;
      OdDgMaterialPatternPtr map = OdDgMaterialPattern::createObject(
          code == kPattern ? OdDgMaterialPattern::kPatternMap : OdDgMaterialPattern::kBumpMap);
      map->setFileName(value);
      (code == kPattern ? pattern : bump) = map;
      break;
    }
    case kPatternAngle: angle = number(value) * M_PI / 180.0; break;
    case kPatternOffset: offset = pair(value); break;
    case kPatternScale: scale = scaleXY(value); break;
    case kPatternFlip: flip = readOnOff(value); break;
    case kPatternWeight: weight = number(value); break;
    case kPatternScaleMode: scaleMode = readUnits(value); break;
    case kBumpMapScale: bumpScale = number(value); break;
    case kBumpMapInvert: bumpInvert = readOnOff(value); break;
    case kBgTrans: bgTrans = readOnOff(value); break;
    case kPatternMapping: mapping = readMappingMode(value); break;
    case kEnd:
    {
      // The maps join the record only here, so an entry that breaks off before "end" has none
      // attached.
      for (OdDgMaterialPatternPtr* slot : {&pattern, &bump})
      {
        OdDgMaterialPatternPtr map = *slot;
        if (map.isNull())
          continue;
        const bool isPattern = slot == &pattern;
        map->setAngle(angle);
        map->setScale(scale);
        if (isPattern)
          map->setWeight(weight);
        else
          map->setBumpScale(bumpScale);
        map->setOffset(offset);
        // The single flip word of this version sets or clears both flips.
        map->setFlags(withBit(withBit(map->getFlags(), OdDgMaterialPattern::kUFlip, flip), OdDgMaterialPattern::kFlip,
                              flip));
        if (isPattern)
          map->setPatternFlags(withBit(map->getPatternFlags(), 0x01, bgTrans));
        else
          map->setBumpFlags(withBit(map->getBumpFlags(), 0x01, bumpInvert));
        map->setScaleMode(scaleMode);
        map->setMapping(mapping);
        attach(m, map, isPattern);
        map->setPatternOn(true);
      }
      return true;
    }
    default:
      // Parameters are matched by file name, so they count only after the map line that names the
      // file. One line can go to both maps when both names fit.
      for (const OdDgMaterialPatternPtr& map : {pattern, bump})
        if (!map.isNull() && procedureParameter(*map, cur.keyword))
          map->addUserData(cur.cleaned);
      break;
    }
  }
  return false;
}
} // namespace OdDgMaterialPalette
