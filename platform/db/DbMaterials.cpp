// Materials and visual styles, and the dictionaries that hold them.

#include "OdDbMaterial.h"
#include "OdDbVisualStyle.h"

#include <string>

#include "DbDxfText.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdError.h"
#include "OdRxClass.h"

DB_DEFINE_MEMBERS(OdDbMaterial, OdDbObject)
DB_DEFINE_MEMBERS(OdDbVisualStyle, OdDbObject)

namespace
{
const char* const kMaterialSection = "AcDbMaterial";
const char* const kVisualStyleSection = "AcDbVisualStyle";

// Replaces the groups of the marker's section by `body`, adding the marker
// before the extended data when the object has none yet.
void replaceSection(OdDbDxfGroups& groups, const char* marker, const OdDbDxfGroups& body)
{
  OdDbDxfGroups::Section s = groups.findSection(marker);
  if (!s.found())
  {
    groups.insert(groups.xdataOffset(), 100, marker);
    s = groups.findSection(marker);
  }
  groups.eraseRange(s.begin, s.end);
  std::size_t at = s.begin;
  for (const OdDbDxfGroups::Group g : body)
  {
    groups.insert(at, g.code, g.value);
    at += OdDbDxfGroups::kHeader + g.value.size();
  }
}

OdInt64 intOf(std::string_view text)
{
  OdInt64 v = 0;
  OdDbDxfGroups::parseInt(text, v);
  return v;
}

double doubleOf(std::string_view text, double def)
{
  double v = def;
  return OdDbDxfGroups::parseDouble(text, v) ? v : def;
}

// ---------------------------------------------------------------------------
// Materials

// The group codes of one map of a material; the file keeps the maps one
// after another, each as blend factor, source, file name, projection,
// tiling, automatic transform and the sixteen numbers of its transform.
struct MapCodes
{
  int blend, source, file, projection, tiling, autoTransform, matrix;
};

enum MapSlot
{
  kDiffuseMap,
  kSpecularMap,
  kReflectionMap,
  kOpacityMap,
  kBumpMap,
  kRefractionMap,
  kMapCount
};

constexpr MapCodes kMapCodes[kMapCount] = {
  {42, 72, 3, 73, 74, 75, 43},       {46, 77, 4, 78, 79, 170, 47},      {48, 171, 6, 172, 173, 174, 49},
  {141, 175, 7, 176, 177, 178, 142}, {143, 179, 8, 270, 271, 272, 144}, {146, 273, 9, 274, 275, 276, 147},
};

// Where in the record a group stands: the bump and refraction maps and the
// values after them reuse codes 270 to 273, so their meaning depends on
// what came before.
enum MaterialPhase
{
  kBeforeBump,
  kInBump,
  kInRefraction,
  kAfterMaps
};

struct ColorData
{
  OdInt64 method = 0;
  double factor = 1.0;
  OdUInt32 value = OdUInt32(OdCmEntityColor::kByColor) << 24;
};

struct MaterialData
{
  std::string name;
  std::string description;
  ColorData ambient, diffuse, specular;
  OdGiMaterialMap maps[kMapCount];
  double gloss = 0.5;
  double opacity = 1.0;
  double refractionIndex = 1.0;
  double reflectanceScale = 1.0;
  double translucence = 0.0;
  OdInt64 globalIllumination = 0;
  bool twoSided = true;
  OdDbDxfGroups others;
};

OdGiMaterialColor giColor(const ColorData& c)
{
  OdCmEntityColor color;
  color.setColor(c.value);
  return OdGiMaterialColor(c.method == 1 ? OdGiMaterialColor::kOverride : OdGiMaterialColor::kInherit, c.factor,
                           color);
}

ColorData colorData(const OdGiMaterialColor& c)
{
  ColorData d;
  d.method = c.method() == OdGiMaterialColor::kOverride ? 1 : 0;
  d.factor = c.factor();
  d.value = c.color().color();
  return d;
}

int slotOfMapCode(int code, MaterialPhase phase, int& field)
{
  for (int slot = 0; slot < kMapCount; ++slot)
  {
    const MapCodes& m = kMapCodes[slot];
    const int codes[] = {m.blend, m.source, m.file, m.projection, m.tiling, m.autoTransform, m.matrix};
    for (int f = 0; f < 7; ++f)
      if (codes[f] == code)
      {
        // 270 to 272 name the bump map only inside it, 273 the refraction
        // map only inside that one.
        if (slot == kBumpMap && f >= 3 && f <= 5 && phase != kInBump)
          continue;
        if (slot == kRefractionMap && code == 273 && phase != kInRefraction)
          continue;
        // Past the refraction map the codes of the first maps belong to the
        // normal map, which newer files write there: kept as they are.
        if (slot < kBumpMap && phase >= kInRefraction)
          return -1;
        field = f;
        return slot;
      }
  }
  return -1;
}

MaterialData readMaterial(const OdDbDxfGroups& groups)
{
  MaterialData d;
  const OdDbDxfGroups::Section s = groups.section(kMaterialSection);
  if (!s.found())
    return d;
  MaterialPhase phase = kBeforeBump;
  OdGeMatrix3d matrices[kMapCount];
  int matrixCount[kMapCount] = {};
  for (std::size_t pos = s.begin; pos < s.end;)
  {
    const OdDbDxfGroups::Group g = groups.at(pos);
    pos += OdDbDxfGroups::kHeader + g.value.size();
    if (g.code == 143 || g.code == 179 || g.code == 8)
      phase = kInBump;
    else if (g.code == 145 || g.code == 146 || g.code == 9)
      phase = kInRefraction;
    else if ((g.code >= 460 && g.code <= 469) || g.code == 290)
      phase = kAfterMaps;
    int field = 0;
    const int slot = slotOfMapCode(g.code, phase, field);
    if (slot >= 0)
    {
      OdGiMaterialMap& map = d.maps[slot];
      OdGiMapper mapper = map.mapper();
      switch (field)
      {
      case 0: map.setBlendFactor(doubleOf(g.value, 1.0)); break;
      case 1: map.setSource(intOf(g.value) == 0 ? OdGiMaterialMap::kScene : OdGiMaterialMap::kFile); break;
      case 2: map.setSourceFileName(odDbDxfDecodeText(g.value)); break;
      case 3: mapper.setProjection(OdInt32(intOf(g.value))); break;
      // One tiling number stands for both directions.
      case 4:
        mapper.setUTiling(OdInt32(intOf(g.value)));
        mapper.setVTiling(OdInt32(intOf(g.value)));
        break;
      case 5: mapper.setAutoTransform(OdInt32(intOf(g.value))); break;
      default:
        if (matrixCount[slot] < 16)
        {
          matrices[slot].entry[matrixCount[slot] / 4][matrixCount[slot] % 4] = doubleOf(g.value, 0.0);
          if (++matrixCount[slot] == 16)
            mapper.setTransform(matrices[slot]);
        }
        break;
      }
      map.setMapper(mapper);
      continue;
    }
    switch (g.code)
    {
    case 1: d.name = std::string(g.value); break;
    case 2: d.description = std::string(g.value); break;
    case 70: d.ambient.method = intOf(g.value); break;
    case 40: d.ambient.factor = doubleOf(g.value, 1.0); break;
    case 90: d.ambient.value = OdUInt32(intOf(g.value)); break;
    case 71: d.diffuse.method = intOf(g.value); break;
    case 41: d.diffuse.factor = doubleOf(g.value, 1.0); break;
    case 91: d.diffuse.value = OdUInt32(intOf(g.value)); break;
    case 44: d.gloss = doubleOf(g.value, 0.5); break;
    case 76: d.specular.method = intOf(g.value); break;
    case 45: d.specular.factor = doubleOf(g.value, 1.0); break;
    case 92: d.specular.value = OdUInt32(intOf(g.value)); break;
    case 140: d.opacity = doubleOf(g.value, 1.0); break;
    case 145: d.refractionIndex = doubleOf(g.value, 1.0); break;
    case 462: d.reflectanceScale = doubleOf(g.value, 1.0); break;
    case 290: d.twoSided = intOf(g.value) != 0; break;
    case 148: d.translucence = doubleOf(g.value, 0.0); break;
    case 272: d.globalIllumination = intOf(g.value); break;
    default: d.others.append(g.code, g.value); break;
    }
  }
  return d;
}

void appendColor(OdDbDxfGroups& body, int methodCode, int factorCode, int valueCode, const ColorData& c)
{
  body.append(methodCode, c.method);
  body.append(factorCode, c.factor);
  body.append(valueCode, OdInt64(OdInt32(c.value)));
}

void appendMap(OdDbDxfGroups& body, MapSlot slot, const OdGiMaterialMap& map)
{
  const MapCodes& m = kMapCodes[slot];
  body.append(m.blend, map.blendFactor());
  body.append(m.source, OdInt64(map.source()));
  body.append(m.file, std::string_view(odDbDxfUtf8(map.sourceFileName())));
  body.append(m.projection, OdInt64(map.mapper().projection()));
  body.append(m.tiling, OdInt64(map.mapper().uTiling()));
  body.append(m.autoTransform, OdInt64(map.mapper().autoTransform()));
  for (int i = 0; i < 16; ++i)
    body.append(m.matrix, map.mapper().transform().entry[i / 4][i % 4]);
}

void writeMaterial(OdDbDxfGroups& groups, const MaterialData& d)
{
  OdDbDxfGroups body;
  body.append(1, std::string_view(d.name));
  body.append(2, std::string_view(d.description));
  appendColor(body, 70, 40, 90, d.ambient);
  appendColor(body, 71, 41, 91, d.diffuse);
  appendMap(body, kDiffuseMap, d.maps[kDiffuseMap]);
  body.append(44, d.gloss);
  appendColor(body, 76, 45, 92, d.specular);
  appendMap(body, kSpecularMap, d.maps[kSpecularMap]);
  appendMap(body, kReflectionMap, d.maps[kReflectionMap]);
  body.append(140, d.opacity);
  appendMap(body, kOpacityMap, d.maps[kOpacityMap]);
  appendMap(body, kBumpMap, d.maps[kBumpMap]);
  body.append(145, d.refractionIndex);
  appendMap(body, kRefractionMap, d.maps[kRefractionMap]);
  body.append(462, d.reflectanceScale);
  body.append(290, OdInt64(d.twoSided ? 1 : 0));
  body.append(272, d.globalIllumination);
  body.append(148, d.translucence);
  body.appendAll(d.others);
  replaceSection(groups, kMaterialSection, body);
}

// ---------------------------------------------------------------------------
// Visual styles

struct VisualStyleData
{
  std::string description;
  OdInt64 type = OdGiVisualStyle::kCustom;
  OdGiFaceStyle face;
  OdGiEdgeStyle edge;
  OdGiDisplayStyle display;
  bool internalUse = false;
  OdDbDxfGroups others;
};

// A colour of the style: its colour number, and its exact colour beside it
// for a true colour.
OdCmEntityColor colorOf(OdInt64 index, bool hasTrue, OdInt64 rgb)
{
  OdCmEntityColor c(OdCmEntityColor::kByLayer);
  if (hasTrue)
    c.setRGB(OdUInt8((rgb >> 16) & 0xFF), OdUInt8((rgb >> 8) & 0xFF), OdUInt8(rgb & 0xFF));
  else if (index >= 0 && index <= 257)
    c.setColorIndex(OdInt16(index));
  return c;
}

void appendStyleColor(OdDbDxfGroups& body, int indexCode, int trueCode, const OdCmEntityColor& c)
{
  body.append(indexCode, OdInt64(c.colorIndex()));
  if (c.isByColor())
    body.append(trueCode, OdInt64((OdInt64(c.red()) << 16) | (OdInt64(c.green()) << 8) | c.blue()));
}

template <class Flag, class Set> void setBits(OdUInt32 bits, Set set)
{
  for (int bit = 0; bit < 32; ++bit)
    set(Flag(OdUInt32(1) << bit), ((bits >> bit) & 1) != 0);
}

VisualStyleData readVisualStyle(const OdDbDxfGroups& groups)
{
  VisualStyleData d;
  const OdDbDxfGroups::Section s = groups.section(kVisualStyleSection);
  if (!s.found())
    return d;
  OdInt64 monoIndex = 7, edgeIndex = 256, monoRgb = 0, edgeRgb = 0;
  bool monoTrue = false, edgeTrue = false;
  for (std::size_t pos = s.begin; pos < s.end;)
  {
    const OdDbDxfGroups::Group g = groups.at(pos);
    pos += OdDbDxfGroups::kHeader + g.value.size();
    const OdInt64 i = intOf(g.value);
    switch (g.code)
    {
    case 2: d.description = std::string(g.value); break;
    case 70: d.type = i; break;
    case 71: d.face.setLightingModel(OdGiFaceStyle::LightingModel(i)); break;
    case 72: d.face.setLightingQuality(OdGiFaceStyle::LightingQuality(i)); break;
    case 73: d.face.setFaceColorMode(OdGiFaceStyle::FaceColorMode(i)); break;
    case 90:
      setBits<OdGiFaceStyle::FaceModifier>(OdUInt32(i), [&](OdGiFaceStyle::FaceModifier f, bool on) {
        d.face.setFaceModifierFlag(f, on);
      });
      break;
    case 40: d.face.setOpacityLevel(doubleOf(g.value, 1.0), false); break;
    case 63: monoIndex = i; break;
    case 421: monoTrue = true; monoRgb = i; break;
    case 74: d.edge.setEdgeModel(OdGiEdgeStyle::EdgeModel(i)); break;
    case 91:
      setBits<OdGiEdgeStyle::EdgeStyle>(OdUInt32(i), [&](OdGiEdgeStyle::EdgeStyle f, bool on) {
        d.edge.setEdgeStyleFlag(f, on);
      });
      break;
    case 75: d.edge.setObscuredLinePattern(OdGiEdgeStyle::LinePattern(i)); break;
    case 92:
      setBits<OdGiEdgeStyle::EdgeModifier>(OdUInt32(i), [&](OdGiEdgeStyle::EdgeModifier f, bool on) {
        d.edge.setEdgeModifierFlag(f, on);
      });
      break;
    case 66: edgeIndex = i; break;
    case 422: edgeTrue = true; edgeRgb = i; break;
    case 76: d.edge.setEdgeWidth(int(i), false); break;
    case 93:
      setBits<OdGiDisplayStyle::DisplaySettings>(OdUInt32(i), [&](OdGiDisplayStyle::DisplaySettings f, bool on) {
        d.display.setDisplaySettingsFlag(f, on);
      });
      break;
    case 44: d.display.setBrightness(doubleOf(g.value, 0.0)); break;
    case 173: d.display.setShadowType(OdGiDisplayStyle::ShadowType(i)); break;
    case 291: d.internalUse = i != 0; break;
    default: d.others.append(g.code, g.value); break;
    }
  }
  d.face.setMonoColor(colorOf(monoIndex, monoTrue, monoRgb), false);
  d.edge.setEdgeColor(colorOf(edgeIndex, edgeTrue, edgeRgb), false);
  return d;
}

void writeVisualStyle(OdDbDxfGroups& groups, const VisualStyleData& d)
{
  OdDbDxfGroups body;
  body.append(2, std::string_view(d.description));
  body.append(70, d.type);
  body.append(71, OdInt64(d.face.lightingModel()));
  body.append(72, OdInt64(d.face.lightingQuality()));
  body.append(73, OdInt64(d.face.faceColorMode()));
  body.append(90, OdInt64(d.face.faceModifiers()));
  body.append(40, d.face.opacityLevel());
  appendStyleColor(body, 63, 421, d.face.monoColor());
  body.append(74, OdInt64(d.edge.edgeModel()));
  body.append(91, OdInt64(d.edge.edgeStyles()));
  body.append(75, OdInt64(d.edge.obscuredLinePattern()));
  body.append(92, OdInt64(d.edge.edgeModifiers()));
  appendStyleColor(body, 66, 422, d.edge.edgeColor());
  body.append(76, OdInt64(d.edge.edgeWidth()));
  body.append(93, OdInt64(d.display.displaySettings()));
  body.append(44, d.display.brightness());
  body.append(173, OdInt64(d.display.shadowType()));
  body.append(291, OdInt64(d.internalUse ? 1 : 0));
  body.appendAll(d.others);
  replaceSection(groups, kVisualStyleSection, body);
}
} // namespace

// ---------------------------------------------------------------------------
// OdDbMaterial

// A new material holds no groups: the readers answer the defaults until a
// setter writes the record (the file readers append what they read).
OdDbMaterial::OdDbMaterial() = default;

OdString OdDbMaterial::dxfName() const { return L"MATERIAL"; }

#define DB_MATERIAL_CHANGE(statements)                                                               \
  MaterialData d = readMaterial(m_groups);                                                             \
  statements;                                                                                          \
  writeMaterial(dxfGroupsForWrite(), d)

OdString OdDbMaterial::name() const { return odDbDxfDecodeText(readMaterial(m_groups).name); }

void OdDbMaterial::setName(const OdString& name)
{
  if (name.isEmpty())
    throw OdError(eInvalidInput);
  DB_MATERIAL_CHANGE(d.name = odDbDxfUtf8(name));
}

OdString OdDbMaterial::description() const { return odDbDxfDecodeText(readMaterial(m_groups).description); }

void OdDbMaterial::setDescription(const OdString& description)
{
  DB_MATERIAL_CHANGE(d.description = odDbDxfUtf8(description));
}

void OdDbMaterial::ambient(OdGiMaterialColor& color) const { color = giColor(readMaterial(m_groups).ambient); }

void OdDbMaterial::setAmbient(const OdGiMaterialColor& color) { DB_MATERIAL_CHANGE(d.ambient = colorData(color)); }

void OdDbMaterial::diffuse(OdGiMaterialColor& color, OdGiMaterialMap& map) const
{
  const MaterialData d = readMaterial(m_groups);
  color = giColor(d.diffuse);
  map = d.maps[kDiffuseMap];
}

void OdDbMaterial::setDiffuse(const OdGiMaterialColor& color, const OdGiMaterialMap& map)
{
  DB_MATERIAL_CHANGE(d.diffuse = colorData(color); d.maps[kDiffuseMap] = map);
}

void OdDbMaterial::specular(OdGiMaterialColor& color, OdGiMaterialMap& map, double& gloss) const
{
  const MaterialData d = readMaterial(m_groups);
  color = giColor(d.specular);
  map = d.maps[kSpecularMap];
  gloss = d.gloss;
}

void OdDbMaterial::setSpecular(const OdGiMaterialColor& color, const OdGiMaterialMap& map, double gloss)
{
  DB_MATERIAL_CHANGE(d.specular = colorData(color); d.maps[kSpecularMap] = map; d.gloss = gloss);
}

void OdDbMaterial::setSpecularGloss(double gloss) { DB_MATERIAL_CHANGE(d.gloss = gloss); }

void OdDbMaterial::reflection(OdGiMaterialMap& map) const { map = readMaterial(m_groups).maps[kReflectionMap]; }

void OdDbMaterial::setReflection(const OdGiMaterialMap& map) { DB_MATERIAL_CHANGE(d.maps[kReflectionMap] = map); }

void OdDbMaterial::opacity(double& percentage, OdGiMaterialMap& map) const
{
  const MaterialData d = readMaterial(m_groups);
  percentage = d.opacity;
  map = d.maps[kOpacityMap];
}

void OdDbMaterial::setOpacity(double percentage, const OdGiMaterialMap& map)
{
  DB_MATERIAL_CHANGE(d.opacity = percentage; d.maps[kOpacityMap] = map);
}

void OdDbMaterial::bump(OdGiMaterialMap& map) const { map = readMaterial(m_groups).maps[kBumpMap]; }

void OdDbMaterial::setBump(const OdGiMaterialMap& map) { DB_MATERIAL_CHANGE(d.maps[kBumpMap] = map); }

void OdDbMaterial::refraction(double& index, OdGiMaterialMap& map) const
{
  const MaterialData d = readMaterial(m_groups);
  index = d.refractionIndex;
  map = d.maps[kRefractionMap];
}

void OdDbMaterial::setRefraction(double index, const OdGiMaterialMap& map)
{
  DB_MATERIAL_CHANGE(d.refractionIndex = index; d.maps[kRefractionMap] = map);
}

double OdDbMaterial::translucence() const { return readMaterial(m_groups).translucence; }

void OdDbMaterial::setTranslucence(double value) { DB_MATERIAL_CHANGE(d.translucence = value); }

double OdDbMaterial::reflectanceScale() const { return readMaterial(m_groups).reflectanceScale; }

void OdDbMaterial::setReflectanceScale(double scale) { DB_MATERIAL_CHANGE(d.reflectanceScale = scale); }

OdDbMaterial::GlobalIlluminationMode OdDbMaterial::globalIllumination() const
{
  const OdInt64 mode = readMaterial(m_groups).globalIllumination;
  return mode >= 0 && mode <= 3 ? GlobalIlluminationMode(mode) : kGlobalIlluminationNone;
}

void OdDbMaterial::setGlobalIllumination(GlobalIlluminationMode mode)
{
  DB_MATERIAL_CHANGE(d.globalIllumination = mode);
}

bool OdDbMaterial::twoSided() const { return readMaterial(m_groups).twoSided; }

void OdDbMaterial::setTwoSided(bool on) { DB_MATERIAL_CHANGE(d.twoSided = on); }

#undef DB_MATERIAL_CHANGE

// ---------------------------------------------------------------------------
// OdDbVisualStyle

OdDbVisualStyle::OdDbVisualStyle() = default;

OdString OdDbVisualStyle::dxfName() const { return L"VISUALSTYLE"; }

#define DB_VISUAL_STYLE_CHANGE(statements)                                                           \
  VisualStyleData d = readVisualStyle(m_groups);                                                       \
  statements;                                                                                          \
  writeVisualStyle(dxfGroupsForWrite(), d)

OdString OdDbVisualStyle::description() const { return odDbDxfDecodeText(readVisualStyle(m_groups).description); }

void OdDbVisualStyle::setDescription(const OdString& description)
{
  DB_VISUAL_STYLE_CHANGE(d.description = odDbDxfUtf8(description));
}

OdGiVisualStyle::Type OdDbVisualStyle::type() const
{
  const OdInt64 type = readVisualStyle(m_groups).type;
  return type >= 0 && type <= OdGiVisualStyle::kCustom ? OdGiVisualStyle::Type(type) : OdGiVisualStyle::kCustom;
}

void OdDbVisualStyle::setType(OdGiVisualStyle::Type type) { DB_VISUAL_STYLE_CHANGE(d.type = type); }

OdGiFaceStyle OdDbVisualStyle::faceStyle() const { return readVisualStyle(m_groups).face; }

void OdDbVisualStyle::setFaceStyle(const OdGiFaceStyle& face) { DB_VISUAL_STYLE_CHANGE(d.face = face); }

OdGiEdgeStyle OdDbVisualStyle::edgeStyle() const { return readVisualStyle(m_groups).edge; }

void OdDbVisualStyle::setEdgeStyle(const OdGiEdgeStyle& edge) { DB_VISUAL_STYLE_CHANGE(d.edge = edge); }

OdGiDisplayStyle OdDbVisualStyle::displayStyle() const { return readVisualStyle(m_groups).display; }

void OdDbVisualStyle::setDisplayStyle(const OdGiDisplayStyle& display)
{
  DB_VISUAL_STYLE_CHANGE(d.display = display);
}

bool OdDbVisualStyle::isInternalUseOnly() const { return readVisualStyle(m_groups).internalUse; }

void OdDbVisualStyle::setInternalUseOnly(bool on) { DB_VISUAL_STYLE_CHANGE(d.internalUse = on); }

#undef DB_VISUAL_STYLE_CHANGE
