// The environment map document: one table of attributes per element, read
// and written by the same rows so that names, order and text forms have one
// definition.
#include "environment/DgEnvironmentMapXml.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include <tinyxml2.h>

namespace
{
enum class Form
{
  kFlag,        // "true" when set, nothing when not; read: "TRUE" in any case
  kInteger,     // decimal
  kZeroOne,     // 1 or 0; read: true exactly for 1
  kOneMinusOne, // 1 or -1; read: true exactly for 1
  kReal,        // "%0.6f"
  kText,
  kColor,       // three components ".R", ".G", ".B" as fractions
  kPoint        // three reals ".X", ".Y", ".Z"
};

struct Value
{
  double number = 0.0;
  OdString text;
  double xyz[3] = {0.0, 0.0, 0.0};
};

template <class R> struct Attribute
{
  const char* name;
  Form form;
  Value (*get)(const R&);
  void (*set)(R&, const Value&);
};

Value numberValue(double n)
{
  Value v;
  v.number = n;
  return v;
}

Value textValue(const OdString& s)
{
  Value v;
  v.text = s;
  return v;
}

template <class P> Value pointValue(const P& p)
{
  Value v;
  v.xyz[0] = p.x;
  v.xyz[1] = p.y;
  v.xyz[2] = p.z;
  return v;
}

// A row whose value is a number field of the record, read through its
// getter and setter.
#define DG_NUMBER_ROW(R, Attr, FormName, Field, Type)                                             \
  Attribute<R>{Attr, Form::FormName, [](const R& r) { return numberValue(r.get##Field()); },       \
               [](R& r, const Value& v) { r.set##Field(static_cast<Type>(v.number)); }}
#define DG_TEXT_ROW(R, Attr, Field)                                                               \
  Attribute<R>{Attr, Form::kText, [](const R& r) { return textValue(r.get##Field()); },            \
               [](R& r, const Value& v) { r.set##Field(v.text); }}

// ---------------------------------------------------------------------------
// "Environment": the entry with its sub-records taken out while the
// attributes are read and written.

struct EnvironmentFields
{
  OdDgEnvironmentMapEntry entry;
  OdDgEnvironmentFog fog;
  OdDgEnvironmentBackground background;
  OdDgEnvironmentLayer layer;
  OdDgEnvironmentLayer indirect;
};
typedef EnvironmentFields E;

#define DG_ENTRY_FLAG(Attr, Field)                                                                \
  Attribute<E>{Attr, Form::kFlag, [](const E& e) { return numberValue(e.entry.get##Field()); },    \
               [](E& e, const Value& v) { e.entry.set##Field(v.number != 0.0); }}
#define DG_PART_ROW(Attr, FormName, Part, Field, Type)                                            \
  Attribute<E>{Attr, Form::FormName, [](const E& e) { return numberValue(e.Part.get##Field()); },  \
               [](E& e, const Value& v) { e.Part.set##Field(static_cast<Type>(v.number)); }}

const Attribute<E> kEnvironment[] = {
  DG_ENTRY_FLAG("Untitled", Untitled),
  DG_ENTRY_FLAG("Enabled", Enabled),
  DG_ENTRY_FLAG("VisCamera", VisCamera),
  DG_ENTRY_FLAG("VisIndirect", VisIndirect),
  DG_ENTRY_FLAG("VisReflect", VisReflect),
  DG_ENTRY_FLAG("VisRefract", VisRefract),
  DG_ENTRY_FLAG("UseFog", UseFog),
  DG_PART_ROW("UseEnvColorForFog", kFlag, fog, UseEnvColorForFog, bool),
  DG_ENTRY_FLAG("BackgroundEnabled", BackgroundEnabled),
  DG_ENTRY_FLAG("OverrideLights", OverrideLights),
  DG_ENTRY_FLAG("UseIndirectLayer", UseIndirectLayer),
  DG_PART_ROW("BackgroundMode", kInteger, background, BackgroundMode, OdInt32),
  Attribute<E>{"Name", Form::kText, [](const E& e) { return textValue(e.entry.getName()); },
               [](E& e, const Value& v) { e.entry.setName(v.text); }},
  DG_PART_ROW("Index", kInteger, layer, Index, OdInt32),
  DG_PART_ROW("IndirectLayerIndex", kInteger, indirect, Index, OdInt32),
  DG_PART_ROW("FogType", kInteger, fog, FogType, OdInt32),
  DG_PART_ROW("IntensityExponent", kReal, layer, IntensityExponent, double),
  DG_PART_ROW("IndirectIntensityExponent", kReal, indirect, IntensityExponent, double),
  DG_PART_ROW("FogDensity", kReal, fog, FogDensity, double),
  DG_PART_ROW("FogStart", kReal, fog, FogStart, double),
  DG_PART_ROW("FogEnd", kReal, fog, FogEnd, double),
  DG_PART_ROW("FogBrightness", kReal, fog, FogBrightness, double),
  Attribute<E>{"BackgroundImage", Form::kText, [](const E& e) { return textValue(e.background.getBackgroundImage()); },
               [](E& e, const Value& v) { e.background.setBackgroundImage(v.text); }},
  DG_PART_ROW("EnvironmentLuxIntensity", kReal, layer, LuxIntensity, double),
  DG_PART_ROW("UseEnvironmentLuxIntensity", kFlag, layer, UseLuxIntensity, bool),
  DG_PART_ROW("IndirectLuxIntensity", kReal, indirect, LuxIntensity, double),
  DG_PART_ROW("UseIndirectLuxIntensity", kFlag, indirect, UseLuxIntensity, bool),
  DG_PART_ROW("FogColor", kColor, fog, FogColor, OdDgEnvironmentColor),
  DG_PART_ROW("BackgroundColor", kColor, background, BackgroundColor, OdDgEnvironmentColor),
};

// ---------------------------------------------------------------------------
// The sources.

typedef OdDgEnvironmentSkyLight Sky;
const Attribute<Sky> kSkyLight[] = {
  DG_NUMBER_ROW(Sky, "SolarSize", kReal, SolarSize, double),
};

typedef OdDgEnvironmentImage Img;
const Attribute<Img> kImage[] = {
  DG_NUMBER_ROW(Img, "Projection", kInteger, Projection, OdInt32),
  DG_NUMBER_ROW(Img, "MirrorImage", kZeroOne, MirrorImage, bool),
  DG_NUMBER_ROW(Img, "AutoCorrectGamma", kZeroOne, AutoCorrectGamma, bool),
  DG_NUMBER_ROW(Img, "UseAntialiasing", kOneMinusOne, UseAntialiasing, bool),
  DG_NUMBER_ROW(Img, "TextureFilterType", kInteger, TextureFilterType, OdInt32),
  DG_NUMBER_ROW(Img, "EnvironmentGamma", kReal, EnvironmentGamma, double),
  DG_NUMBER_ROW(Img, "AntialiasStrength", kReal, AntialiasStrength, double),
  DG_TEXT_ROW(Img, "File", File),
  Attribute<Img>{"Origin", Form::kPoint, [](const Img& r) { return pointValue(r.getOrigin()); },
                 [](Img& r, const Value& v) { r.setOrigin(OdGePoint3d(v.xyz[0], v.xyz[1], v.xyz[2])); }},
  Attribute<Img>{"Rotation", Form::kPoint, [](const Img& r) { return pointValue(r.getRotation()); },
                 [](Img& r, const Value& v) { r.setRotation(OdGeVector3d(v.xyz[0], v.xyz[1], v.xyz[2])); }},
  Attribute<Img>{"Scale", Form::kPoint, [](const Img& r) { return pointValue(r.getScale()); },
                 [](Img& r, const Value& v) { r.setScale(OdGeVector3d(v.xyz[0], v.xyz[1], v.xyz[2])); }},
};
constexpr OdInt32 kLightProbeProjection = 8;
// What an image whose projection is the light probe's writes instead.
constexpr OdInt32 kImageInsteadOfProbe = 6;

typedef OdDgEnvironmentImageCube Cube;
// The face files' names do not follow their slots: "File2" and "File3"
// are slots 4 and 5, "File4" and "File5" slots 2 and 3.
#define DG_FACE_ROW(Attr, Slot)                                                                   \
  Attribute<Cube>{Attr, Form::kText, [](const Cube& r) { return textValue(r.getFaceFile(Slot)); }, \
                  [](Cube& r, const Value& v) { r.setFaceFile(Slot, v.text); }}
const Attribute<Cube> kImageCube[] = {
  DG_NUMBER_ROW(Cube, "Rotation", kReal, Rotation, double),
  DG_NUMBER_ROW(Cube, "EnvironmentGamma", kReal, EnvironmentGamma, double),
  DG_NUMBER_ROW(Cube, "AntialiasStrength", kReal, AntialiasStrength, double),
  DG_NUMBER_ROW(Cube, "AutoCorrectGamma", kZeroOne, AutoCorrectGamma, bool),
  DG_NUMBER_ROW(Cube, "UseAntialiasing", kOneMinusOne, UseAntialiasing, bool),
  DG_NUMBER_ROW(Cube, "TextureFilterType", kInteger, TextureFilterType, OdInt32),
  DG_FACE_ROW("File0", 0),
  DG_FACE_ROW("File1", 1),
  DG_FACE_ROW("File2", 4),
  DG_FACE_ROW("File3", 5),
  DG_FACE_ROW("File4", 2),
  DG_FACE_ROW("File5", 3),
};

typedef OdDgEnvironmentGradient Grad;
const Attribute<Grad> kGradient[] = {
  // Written only for exactly 1; read back as 1 or 0.
  Attribute<Grad>{"Grad2", Form::kFlag, [](const Grad& r) { return numberValue(r.getGrad2() == 1); },
                  [](Grad& r, const Value& v) { r.setGrad2(v.number != 0.0 ? 1 : 0); }},
  DG_NUMBER_ROW(Grad, "GroundExponent", kReal, GroundExponent, double),
  DG_NUMBER_ROW(Grad, "SkyExponent", kReal, SkyExponent, double),
  DG_NUMBER_ROW(Grad, "ZenithColor", kColor, ZenithColor, OdDgEnvironmentColor),
  DG_NUMBER_ROW(Grad, "NadirColor", kColor, NadirColor, OdDgEnvironmentColor),
  DG_NUMBER_ROW(Grad, "SkyColor", kColor, SkyColor, OdDgEnvironmentColor),
  DG_NUMBER_ROW(Grad, "GroundColor", kColor, GroundColor, OdDgEnvironmentColor),
};

#undef DG_FACE_ROW
#undef DG_PART_ROW
#undef DG_ENTRY_FLAG
#undef DG_TEXT_ROW
#undef DG_NUMBER_ROW

const char* const kColorParts[3] = {".R", ".G", ".B"};
const char* const kPointParts[3] = {".X", ".Y", ".Z"};

// ---------------------------------------------------------------------------
// Text forms.

std::string realText(double value)
{
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%0.6f", value);
  return buffer;
}

// A byte as the middle of its fraction of 255, at most 1.
double colorPartFraction(OdUInt32 byte)
{
  const double v = (byte / 255.0 + (byte + 1) / 255.0) * 0.5;
  return v > 1.0 ? 1.0 : v;
}

// The leading decimal number, 0 without one; beyond 32 bits it stops at
// the nearest end of the range.
OdInt32 readInteger(const char* text)
{
  const long long v = std::strtoll(text, nullptr, 10);
  if (v > std::numeric_limits<OdInt32>::max())
    return std::numeric_limits<OdInt32>::max();
  if (v < std::numeric_limits<OdInt32>::min())
    return std::numeric_limits<OdInt32>::min();
  return static_cast<OdInt32>(v);
}

// The leading real, 0 without one; false for one that is not finite.
bool readReal(const char* text, double& value)
{
  value = std::strtod(text, nullptr);
  return std::isfinite(value);
}

bool readFlag(const char* text)
{
  static const char kTrue[] = "TRUE";
  std::size_t i = 0;
  for (; text[i] && i < 4; ++i)
  {
    const char c = (text[i] >= 'a' && text[i] <= 'z') ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
    if (c != kTrue[i])
      return false;
  }
  return i == 4 && text[i] == '\0';
}

// A colour component: the fraction, clamped to [0, 1], times 255; a part
// that is not finite counts as absent (0).
OdUInt32 readColorPart(const char* text)
{
  double f = 0.0;
  if (!readReal(text, f))
    return 0;
  f = f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
  return static_cast<OdUInt32>(static_cast<OdInt32>(f * 255.0)) & 0xFF;
}

// Which of the three parts `name` is of the row's base name; -1 for none.
int partOf(const char* name, const char* base, const char* const parts[3])
{
  const std::size_t n = std::strlen(base);
  if (std::strncmp(name, base, n) != 0)
    return -1;
  for (int i = 0; i < 3; ++i)
    if (std::strcmp(name + n, parts[i]) == 0)
      return i;
  return -1;
}

// ---------------------------------------------------------------------------

template <class R, std::size_t N>
void writeAttributes(tinyxml2::XMLElement* element, const R& record, const Attribute<R> (&rows)[N])
{
  const R defaults;
  for (const Attribute<R>& row : rows)
  {
    const Value v = row.get(record);
    switch (row.form)
    {
    case Form::kFlag:
      if (v.number != 0.0)
        element->SetAttribute(row.name, "true");
      break;
    case Form::kInteger:
      element->SetAttribute(row.name, static_cast<int>(v.number));
      break;
    case Form::kZeroOne:
      element->SetAttribute(row.name, v.number != 0.0 ? 1 : 0);
      break;
    case Form::kOneMinusOne:
      element->SetAttribute(row.name, v.number != 0.0 ? 1 : -1);
      break;
    case Form::kReal:
      // A value that is no number would not read back: the default goes.
      element->SetAttribute(row.name,
                            realText(std::isfinite(v.number) ? v.number : row.get(defaults).number).c_str());
      break;
    case Form::kText:
      element->SetAttribute(row.name, v.text.toUtf8().c_str());
      break;
    case Form::kColor:
    {
      const OdUInt32 color = static_cast<OdUInt32>(v.number);
      for (int i = 0; i < 3; ++i)
        element->SetAttribute((std::string(row.name) + kColorParts[i]).c_str(),
                              realText(colorPartFraction((color >> (8 * i)) & 0xFF)).c_str());
      break;
    }
    case Form::kPoint:
    {
      const Value d = row.get(defaults);
      for (int i = 0; i < 3; ++i)
        element->SetAttribute((std::string(row.name) + kPointParts[i]).c_str(),
                              realText(std::isfinite(v.xyz[i]) ? v.xyz[i] : d.xyz[i]).c_str());
      break;
    }
    }
  }
}

template <class R, std::size_t N>
void readAttributes(const tinyxml2::XMLElement* element, R& record, const Attribute<R> (&rows)[N])
{
  // Colours and 3D values are put together once every attribute was seen:
  // a part that is absent counts 0.
  Value gathered[N];
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next())
  {
    const char* name = a->Name();
    const char* text = a->Value();
    for (std::size_t i = 0; i < N; ++i)
    {
      const Attribute<R>& row = rows[i];
      if (row.form == Form::kColor || row.form == Form::kPoint)
      {
        const int part = partOf(name, row.name, row.form == Form::kColor ? kColorParts : kPointParts);
        if (part < 0)
          continue;
        double real = 0.0;
        if (row.form == Form::kColor)
          gathered[i].xyz[part] = readColorPart(text);
        else if (readReal(text, real))
          gathered[i].xyz[part] = real;
        break;
      }
      if (std::strcmp(name, row.name) != 0)
        continue;
      Value v;
      bool taken = true;
      switch (row.form)
      {
      case Form::kFlag:
        v.number = readFlag(text) ? 1.0 : 0.0;
        break;
      case Form::kInteger:
        v.number = readInteger(text);
        break;
      case Form::kZeroOne:
      case Form::kOneMinusOne:
        v.number = readInteger(text) == 1 ? 1.0 : 0.0;
        break;
      case Form::kReal:
        taken = readReal(text, v.number);
        break;
      case Form::kText:
        v.text = OdString(text);
        break;
      default:
        break;
      }
      if (taken)
        row.set(record, v);
      break;
    }
  }
  for (std::size_t i = 0; i < N; ++i)
  {
    if (rows[i].form == Form::kColor)
    {
      Value v;
      v.number = static_cast<double>(static_cast<OdUInt32>(gathered[i].xyz[0]) |
                                     (static_cast<OdUInt32>(gathered[i].xyz[1]) << 8) |
                                     (static_cast<OdUInt32>(gathered[i].xyz[2]) << 16));
      rows[i].set(record, v);
    }
    else if (rows[i].form == Form::kPoint)
      rows[i].set(record, gathered[i]);
  }
}

tinyxml2::XMLElement* appendElement(tinyxml2::XMLElement* parent, const char* name)
{
  tinyxml2::XMLElement* e = parent->GetDocument()->NewElement(name);
  parent->InsertEndChild(e);
  return e;
}

// Prints a document on one line as the compact printer does, with two
// kinds of character as character references: a carriage return, which a
// parser would turn into a line feed, and a character beyond the 16-bit
// range, which the entry's X-attribute (16-bit units) could not hold. So a
// name or file name reads back as it was written. The documents carry text
// only in attribute values, and the printer hands those over whole between
// its own escapes, so no sequence is split.
class OneLinePrinter : public tinyxml2::XMLPrinter
{
public:
  OneLinePrinter()
    : tinyxml2::XMLPrinter(nullptr, true)
  {
  }

protected:
  void Write(const char* data, std::size_t size) override
  {
    std::size_t from = 0;
    for (std::size_t i = 0; i < size;)
    {
      const unsigned char c = static_cast<unsigned char>(data[i]);
      const std::size_t length = c == '\r' ? 1 : ((c & 0xF8) == 0xF0 && size - i >= 4 ? 4 : 0);
      if (!length)
      {
        ++i;
        continue;
      }
      tinyxml2::XMLPrinter::Write(data + from, i - from);
      OdUInt32 code = c == '\r' ? c : c & 0x07u;
      for (std::size_t k = 1; k < length; ++k)
        code = (code << 6) | (static_cast<unsigned char>(data[i + k]) & 0x3Fu);
      char reference[16];
      const int n = std::snprintf(reference, sizeof reference, "&#%u;", static_cast<unsigned>(code));
      tinyxml2::XMLPrinter::Write(reference, static_cast<std::size_t>(n));
      i += length;
      from = i;
    }
    tinyxml2::XMLPrinter::Write(data + from, size - from);
  }
  void Putc(char ch) override { Write(&ch, 1); }
};

template <class R, std::size_t N>
void readSource(const tinyxml2::XMLElement* parent, const char* name, R& source, const Attribute<R> (&rows)[N])
{
  if (const tinyxml2::XMLElement* e = parent->FirstChildElement(name))
    readAttributes(e, source, rows);
}
} // namespace

void writeEnvironmentLayerXml(tinyxml2::XMLElement* parent, const OdDgEnvironmentLayer& layer)
{
  writeAttributes(appendElement(parent, "SkyLight"), layer.getSkyLight(), kSkyLight);
  // The probe always says it is one; an image never does.
  tinyxml2::XMLElement* probe = appendElement(parent, "LightProbe");
  writeAttributes(probe, layer.getLightProbe(), kImage);
  probe->SetAttribute("Projection", kLightProbeProjection);
  tinyxml2::XMLElement* image = appendElement(parent, "Image");
  writeAttributes(image, layer.getImage(), kImage);
  if (layer.getImage().getProjection() == kLightProbeProjection)
    image->SetAttribute("Projection", kImageInsteadOfProbe);
  writeAttributes(appendElement(parent, "ImageCube"), layer.getImageCube(), kImageCube);
  writeAttributes(appendElement(parent, "Gradient"), layer.getGradient(), kGradient);
}

void readEnvironmentLayerXml(const tinyxml2::XMLElement* parent, OdDgEnvironmentLayer& layer)
{
  OdDgEnvironmentSkyLight sky = layer.getSkyLight();
  readSource(parent, "SkyLight", sky, kSkyLight);
  layer.setSkyLight(sky);
  OdDgEnvironmentImage probe = layer.getLightProbe();
  readSource(parent, "LightProbe", probe, kImage);
  layer.setLightProbe(probe);
  OdDgEnvironmentImage image = layer.getImage();
  readSource(parent, "Image", image, kImage);
  layer.setImage(image);
  OdDgEnvironmentImageCube cube = layer.getImageCube();
  readSource(parent, "ImageCube", cube, kImageCube);
  layer.setImageCube(cube);
  OdDgEnvironmentGradient gradient = layer.getGradient();
  readSource(parent, "Gradient", gradient, kGradient);
  layer.setGradient(gradient);
}

OdString writeEnvironmentMapXml(const OdDgEnvironmentMapEntry& entry)
{
  tinyxml2::XMLDocument doc;
  tinyxml2::XMLElement* root = doc.NewElement("Environment");
  doc.InsertEndChild(root);
  EnvironmentFields fields;
  fields.entry = entry;
  fields.fog = entry.getFog();
  fields.background = entry.getBackground();
  fields.layer = entry.getEnvironmentLayer();
  fields.indirect = entry.getIndirectLayer();
  writeAttributes(root, fields, kEnvironment);
  writeEnvironmentLayerXml(root, fields.layer);
  // Also while the indirect layer is not in use.
  writeEnvironmentLayerXml(appendElement(root, "IndirectLayers"), fields.indirect);
  // One line: no indentation, no line breaks between elements.
  OneLinePrinter printer;
  doc.Print(&printer);
  std::string text = printer.CStr();
  text += "\r\n";
  return OdString(text.c_str());
}

bool parseEnvironmentMapXml(const OdString& xml, OdDgEnvironmentMapEntry& entry)
{
  const std::string narrow = xml.toUtf8();
  tinyxml2::XMLDocument doc;
  if (doc.Parse(narrow.c_str(), narrow.size()) != tinyxml2::XML_SUCCESS || doc.Error())
    return false;
  const tinyxml2::XMLElement* root = doc.FirstChildElement("Environment");
  // A document of something else is no entry: it is kept as it is.
  if (!root)
    return false;
  EnvironmentFields fields;
  fields.entry = entry;
  fields.fog = entry.getFog();
  fields.background = entry.getBackground();
  fields.layer = entry.getEnvironmentLayer();
  fields.indirect = entry.getIndirectLayer();
  readAttributes(root, fields, kEnvironment);
  readEnvironmentLayerXml(root, fields.layer);
  if (const tinyxml2::XMLElement* indirect = root->FirstChildElement("IndirectLayers"))
    readEnvironmentLayerXml(indirect, fields.indirect);
  entry = fields.entry;
  entry.setFog(fields.fog);
  entry.setBackground(fields.background);
  entry.setEnvironmentLayer(fields.layer);
  entry.setIndirectLayer(fields.indirect);
  return true;
}
