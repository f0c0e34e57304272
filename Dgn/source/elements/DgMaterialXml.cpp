// The material XML document: the words of its elements, how the record,
// its maps and their layers write and read them, and how the record's
// definition follows its material X-attribute.
#include "elements/DgMaterialXml.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>
#include <tinyxml2.h>

#include "database/DgDatabase.h"
#include "elements/DgElementHooks.h"
#include "elements/DgMaterialXmlElements.h"
#include "elements/DgOwnRecordElements.h"
#include "elements/DgUtf8Text.h"
#include "record/DgXAttributes.h"
#include "storage/DgFiler.h"
#include "OdError.h"

namespace
{
// The index of a word is its code, so the order must match the kMaterialXml codes the record
// switches on. The empty slot 0 keeps code 0 free to mean "no such word".
const char* const kMaterialNames[] = {"",
                                      "Flags",
                                      "color.r",
                                      "color.g",
                                      "color.b",
                                      "specular_color.r",
                                      "specular_color.g",
                                      "specular_color.b",
                                      "ambient",
                                      "diffuse",
                                      "specular",
                                      "glow",
                                      "reflect",
                                      "finish",
                                      "transmit",
                                      "refract",
                                      "translucency",
                                      "thickness",
                                      "material_version"};

// Words of one point or triple must stay next to each other in x, y, z order: readXml takes the
// axis from the difference of two codes, and writeXml steps through the three projection triples
// from pattern_proj_offset.x (15) by threes.
const char* const kMapNames[] = {"",
                                 "Type",
                                 "Flags",
                                 "Filename",
                                 "pattern_mapping",
                                 "pattern_scalemode",
                                 "pattern_off",
                                 "pattern_angle",
                                 "pattern_scale.x",
                                 "pattern_scale.y",
                                 "pattern_offset.x",
                                 "pattern_offset.y",
                                 "map_link",
                                 "PatternFlags",
                                 "pattern_weight",
                                 "pattern_proj_offset.x",
                                 "pattern_proj_offset.y",
                                 "pattern_proj_offset.z",
                                 "pattern_proj_angles.x",
                                 "pattern_proj_angles.y",
                                 "pattern_proj_angles.z",
                                 "pattern_proj_scale.x",
                                 "pattern_proj_scale.y",
                                 "pattern_proj_scale.z",
                                 "BumpFlags",
                                 "bump_map_scale"};

// Some words are shared with the map table under other codes: "pattern_mapping" is 4 for a map and
// 3 for a layer. A code therefore means nothing without its own table.
const char* const kLayerNames[] = {"",
                                   "LayerType",
                                   "LayerFlags",
                                   "pattern_mapping",
                                   "pattern_scalemode",
                                   "pattern_angle",
                                   "pattern_scale.x",
                                   "pattern_scale.y",
                                   "pattern_offset.x",
                                   "pattern_offset.y",
                                   "layer_blend",
                                   "LayerDataFlags",
                                   "layer_color",
                                   "layer_brightness.r",
                                   "layer_brightness.g",
                                   "layer_brightness.b"};

template <std::size_t N> int codeOf(const char* const (&names)[N], const OdString& name)
{
  // The comparison is exact and case-sensitive: "Flags" is 1 in the material table and 2 in the
  // map table, "flags" is 0 in both.
  const std::string text = name.toUtf8();
  // Starting past slot 0 makes an empty name come out as 0 by the return below, as any unknown
  // word does.
  for (std::size_t i = 1; i < N; ++i)
    if (text == names[i])
      return static_cast<int>(i);
  return 0;
}

template <std::size_t N> std::string nameOf(const char* const (&names)[N], int code)
{
  // The sign is tested before the cast, since a negative code would turn into a huge index. Code 0
  // and codes past the table give an empty name.
  return code > 0 && static_cast<std::size_t>(code) < N ? std::string(names[code]) : std::string();
}

void setDouble(tinyxml2::XMLElement* element, const std::string& name, double value)
{
  // The text comes from formatXmlDouble, not from the library's own number format, so 0.3 is
  // written as 0.300000 and equal values give equal text. The document comparison in
  // prepareForSave relies on this.
  element->SetAttribute(name.c_str(), formatXmlDouble(value).c_str());
}

void setInt(tinyxml2::XMLElement* element, const std::string& name, OdInt32 value)
{
  element->SetAttribute(name.c_str(), static_cast<int>(value));
}

void setText(tinyxml2::XMLElement* element, const std::string& name, const OdString& value)
{
  element->SetAttribute(name.c_str(), encodeXmlText(value).c_str());
}

// One component of a triple or pair replaced, the others kept.
void setComponent(OdGePoint3d& p, int axis, double value)
{
  (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = value;
}

void setComponent(OdGePoint2d& p, int axis, double value) { (axis == 0 ? p.x : p.y) = value; }

// Through the map's setter, which marks its text stale.
template <class Point>
void replaceComponent(OdDgMaterialPattern& map, Point (OdDgMaterialPattern::*get)() const,
                      void (OdDgMaterialPattern::*set)(const Point&), int axis, double value)
{
  // The getters return copies, so the changed point has to go back through the setter. With axis 1
  // and 2.5, a scale of (1, 1, 1) becomes (1, 2.5, 1).
  Point p = (map.*get)();
  setComponent(p, axis, value);
  (map.*set)(p);
}

tinyxml2::XMLElement* addChild(tinyxml2::XMLElement* parent, const char* name)
{
  // The parent's document makes the child and owns it: the pointer is good only while that
  // document lives, and nobody deletes it. The parent must belong to a document.
  tinyxml2::XMLElement* child = parent->GetDocument()->NewElement(name);
  parent->InsertEndChild(child);
  return child;
}

bool isNamed(const tinyxml2::XMLElement* element, const char* name)
{
  // The element name is decoded first, as the attribute names are in the readers, so both sides
  // are compared as plain text. Case matters.
  return decodeXmlUtf8(element->Name()) == OdString(name);
}

// An owner's own words, which its reader takes itself: the attributes its
// table names and the child elements it reads. Everything else is kept.
template <class CodeOf>
std::function<bool(const OdString&, bool)> ownWords(CodeOf codeOf, std::initializer_list<const char*> elements)
{
  // The list is copied because its array ends with the caller's expression, while the returned
  // function may be called later. For the same reason the lambda captures by value.
  const std::vector<OdString> names(elements.begin(), elements.end());
  return [codeOf, names](const OdString& name, bool isElement) {
    // Attributes and elements are judged apart: an attribute that happens to be called "Layer" is
    // not in the map's table, so it is no own word and is kept.
    if (!isElement)
      return codeOf(name) != 0;
    return std::find(names.begin(), names.end(), name) != names.end();
  };
}

// Kept simple items as attributes, complex ones as child elements, in
// list order.
void writeKept(tinyxml2::XMLElement* element, const OdDgMaterialXmlItemList& items) { writeKeptXmlItems(element, items); }

// The user data strings as "UserData" elements.
template <class Owner> void writeUserData(tinyxml2::XMLElement* element, const Owner& owner)
{
  // Strings are written in index order, and the readers append them as they meet them, so their
  // order survives a round trip.
  for (OdUInt32 i = 0; i < owner.getUserDataCount(); ++i)
    writeXmlElementText(addChild(element, "UserData"), owner.getUserData(i));
}
} // namespace

// A result of 0 from these lookups sends a reader to its default case, and the word is then left
// to the kept items.
int materialXmlAttributeFromName(const OdString& name) { return codeOf(kMaterialNames, name); }
std::string materialXmlAttributeName(int code) { return nameOf(kMaterialNames, code); }
int mapXmlAttributeFromName(const OdString& name) { return codeOf(kMapNames, name); }
std::string mapXmlAttributeName(int code) { return nameOf(kMapNames, code); }
int layerXmlAttributeFromName(const OdString& name) { return codeOf(kLayerNames, name); }
std::string layerXmlAttributeName(int code) { return nameOf(kLayerNames, code); }

std::string formatXmlDouble(double value)
{
  // Whatever the locale: a document written here reads the same anywhere.
  // The largest finite double takes 309 digits before the point.
  char text[400];
  // Six decimals, rounded: a change too small to show in them leaves the text as it was, and
  // prepareForSave then sees no change. The longest finite value needs a sign, 309 digits, the
  // point and 6 decimals, 317 characters of the 400.
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  return r.ec == std::errc() ? std::string(text, r.ptr) : std::string("0.000000");
}

namespace
{
// White space as the C readers skip it, then an optional sign.
const char* skipBlanksAndSign(const char* p, bool& negative)
{
  // The blanks are listed one by one rather than asked of the C library, so the locale has no say.
  // The closing zero is none of them, which ends the loop on an empty text.
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
    ++p;
  // Noted before the step below moves past the sign.
  negative = *p == '-';
  // Both signs are taken here because std::from_chars, which reads the doubles, accepts no leading
  // plus.
  if (*p == '+' || *p == '-')
    ++p;
  return p;
}
} // namespace

// Reads leading digits and stops at the first other character: " -12abc" gives -12, "3.7" gives 3,
// and "0x10", an empty text or a null attribute gives 0. There is no sign of failure, so a caller
// can't tell a bad text from a zero.
OdInt32 xmlAttributeInt(const tinyxml2::XMLAttribute* attribute)
{
  const char* text = attribute ? attribute->Value() : nullptr;
  if (!text)
    return 0;
  bool negative = false;
  const char* p = skipBlanksAndSign(text, negative);
  // Digits taken modulo 2^32: what is left of a longer number is its low
  // word, with no overflow on the way.
  OdUInt32 value = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    value = value * 10u + static_cast<OdUInt32>(*p - '0');
  // Negated while still unsigned, where wrapping is defined: 1 becomes 0xFFFFFFFF, which is -1
  // after the cast, and -2147483648 comes through as well.
  if (negative)
    value = 0u - value;
  // An unsigned word printed either way returns the same bits: "4294967295" and "-1" both give -1.
  // The record's flags and version, written as signed numbers, depend on it.
  return static_cast<OdInt32>(value);
}

double xmlAttributeDouble(const tinyxml2::XMLAttribute* attribute)
{
  const char* text = attribute ? attribute->Value() : nullptr;
  if (!text)
    return 0.0;
  bool negative = false;
  const char* p = skipBlanksAndSign(text, negative);
  // std::from_chars would take a minus of its own, so "--5" would come out as 5 and "+-5" as -5. A
  // second sign makes the value 0 instead.
  if (*p == '-')
    return 0.0;
  double value = 0.0;
  // The decimal mark is a point in any locale. The longest valid start is used, so "1.5mm" gives
  // 1.5 and "1,5" gives 1.
  const std::from_chars_result r = std::from_chars(p, p + std::strlen(p), value, std::chars_format::general);
  // Covers both a text with no number and one out of range: "1e999" gives 0, not infinity.
  if (r.ec != std::errc() || r.ptr == p)
    return 0.0;
  return negative ? -value : value;
}

OdString printMaterialXmlDocument(const tinyxml2::XMLDocument& document)
{
  // The second argument asks for compact output, which puts the document on one line without
  // indentation.
  tinyxml2::XMLPrinter printer(nullptr, true);
  document.Print(&printer);
  // The printer's size counts the closing zero, which must not become part of the text. The test
  // keeps a size of 0 from wrapping to a huge length.
  std::string text(printer.CStr(), printer.CStrSize() > 0 ? static_cast<std::size_t>(printer.CStrSize() - 1) : 0);
  // The line end belongs to the document text: it is stored and compared with it, so the same XML
  // without it counts as a different text.
  text += "\r\n";
  return stringFromUtf8(text.c_str());
}

bool parseMaterialXmlDocument(const OdString& text, tinyxml2::XMLDocument& document)
{
  // The length handed on is that of the UTF-8 bytes, which may exceed the number of characters. An
  // empty text is a parse error to the library and gives false. The parsed elements belong to
  // `document`, which the caller must keep while using them.
  const OdAnsiString utf8 = stringToUtf8(text);
  return document.Parse(utf8.c_str(), static_cast<std::size_t>(utf8.getLength())) == tinyxml2::XML_SUCCESS;
}

// ---------------------------------------------------------------------------
// Layers

bool OdDgMaterialLayerPattern::readXml(const tinyxml2::XMLElement* element)
{
  if (!element)
    return false;
  // Set by the presence of the type attribute, not by its meaning: a type text that names no kind
  // still makes a layer, of kind kNone.
  bool typed = false;
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next())
  {
    const OdString name = decodeXmlUtf8(a->Name());
    switch (layerXmlAttributeFromName(name))
    {
    case kLayerXmlType:
      // Through the setter, because the kind must follow the text and writeXml chooses by kind.
      // The other values go straight into their fields, as a layer has no cached text to mark.
      setLayerTypeName(decodeXmlUtf8(a->Value()));
      typed = true;
      break;
    case kLayerXmlFlags: m_layerFlags = xmlAttributeInt(a); break;
    case kLayerXmlMapping: m_mapping = xmlAttributeInt(a); break;
    case kLayerXmlScaleMode: m_scaleMode = xmlAttributeInt(a); break;
    case kLayerXmlAngle: m_angle = xmlAttributeDouble(a); break;
    // Only x and y have words. The z of the scale keeps what it had, 1 in a new layer.
    case kLayerXmlScaleX: setComponent(m_scale, 0, xmlAttributeDouble(a)); break;
    case kLayerXmlScaleY: setComponent(m_scale, 1, xmlAttributeDouble(a)); break;
    case kLayerXmlOffsetX: setComponent(m_offset, 0, xmlAttributeDouble(a)); break;
    case kLayerXmlOffsetY: setComponent(m_offset, 1, xmlAttributeDouble(a)); break;
    case kLayerXmlBlend: m_blend = xmlAttributeDouble(a); break;
    case kLayerXmlDataFlags: m_dataFlags = xmlAttributeInt(a); break;
    case kLayerXmlColor: m_layerColor = xmlAttributeDouble(a); break;
    case kLayerXmlBrightnessR: setComponent(m_brightness, 0, xmlAttributeDouble(a)); break;
    case kLayerXmlBrightnessG: setComponent(m_brightness, 1, xmlAttributeDouble(a)); break;
    case kLayerXmlBrightnessB: setComponent(m_brightness, 2, xmlAttributeDouble(a)); break;
    default: break;
    }
  }
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
  {
    OdString text;
    if (isNamed(child, "UserData") && readXmlElementText(child, text))
      addUserData(text);
  }
  // "UserData" is named as an own word because the loop above has already taken those elements.
  // Otherwise they would be kept too and written twice.
  readKeptXmlItems(element, m_xmlItems, ownWords(layerXmlAttributeFromName, {"UserData"}));
  return typed;
}

void OdDgMaterialLayerPattern::writeXml(tinyxml2::XMLElement* element) const
{
  if (!element)
    return;
  // Type and flags are written for every kind. readXml reports a layer only when it finds the
  // type, so that attribute must not be left out.
  setText(element, layerXmlAttributeName(kLayerXmlType), m_typeName);
  setInt(element, layerXmlAttributeName(kLayerXmlFlags), m_layerFlags);
  // The kind decides what else is written. Blend modes, group brackets and alpha backgrounds have
  // no further values here, so an angle or user data set on a kAdd layer does not reach the
  // document.
  switch (m_kind)
  {
  case kGradient:
  case kImage:
  case kProcedure:
    setInt(element, layerXmlAttributeName(kLayerXmlMapping), m_mapping);
    setInt(element, layerXmlAttributeName(kLayerXmlScaleMode), m_scaleMode);
    setDouble(element, layerXmlAttributeName(kLayerXmlAngle), m_angle);
    setDouble(element, layerXmlAttributeName(kLayerXmlScaleX), m_scale.x);
    setDouble(element, layerXmlAttributeName(kLayerXmlScaleY), m_scale.y);
    setDouble(element, layerXmlAttributeName(kLayerXmlOffsetX), m_offset.x);
    setDouble(element, layerXmlAttributeName(kLayerXmlOffsetY), m_offset.y);
    setDouble(element, layerXmlAttributeName(kLayerXmlBlend), m_blend);
    setInt(element, layerXmlAttributeName(kLayerXmlDataFlags), m_dataFlags);
    writeUserData(element, *this);
    break;
  case kGamma: setDouble(element, layerXmlAttributeName(kLayerXmlColor), m_layerColor); break;
  case kTint:
    setDouble(element, layerXmlAttributeName(kLayerXmlBrightnessR), m_brightness.x);
    setDouble(element, layerXmlAttributeName(kLayerXmlBrightnessG), m_brightness.y);
    setDouble(element, layerXmlAttributeName(kLayerXmlBrightnessB), m_brightness.z);
    break;
  default: break;
  }
  writeKept(element, m_xmlItems);
}

// ---------------------------------------------------------------------------
// Maps

void OdDgMaterialPattern::readXml(const tinyxml2::XMLElement* element)
{
  if (!element)
    return;
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next())
  {
    const OdString name = decodeXmlUtf8(a->Name());
    const int code = mapXmlAttributeFromName(name);
    // Values go through the setters so that the cached text is marked stale. Attributes that are
    // absent leave their fields alone.
    switch (code)
    {
    case kMapXmlType: setType(xmlAttributeInt(a)); break;
    case kMapXmlFlags: setFlags(xmlAttributeInt(a)); break;
    case kMapXmlFileName: setFileName(decodeXmlUtf8(a->Value())); break;
    // This also sets the drawing mapping, so a drawing mapping set before the read is lost when
    // the element names a mapping.
    case kMapXmlMapping: setMapping(xmlAttributeInt(a)); break;
    case kMapXmlScaleMode: setScaleMode(xmlAttributeInt(a)); break;
    // The document stores the opposite of m_on: 0 switches the map on, any other number switches
    // it off. A text that is no number reads as 0, so it means on as well, while a missing
    // attribute leaves the switch as it was.
    case kMapXmlPatternOff: setPatternOn(xmlAttributeInt(a) == 0); break;
    case kMapXmlAngle: setAngle(xmlAttributeDouble(a)); break;
    case kMapXmlScaleX:
    case kMapXmlScaleY:
      // The code difference is the axis: pattern_scale.y is 9 and pattern_scale.x is 8, so axis 1,
      // y. The same holds for the offsets and the projection triples below.
      replaceComponent(*this, &OdDgMaterialPattern::getScale, &OdDgMaterialPattern::setScale, code - kMapXmlScaleX,
                       xmlAttributeDouble(a));
      break;
    case kMapXmlOffsetX:
    case kMapXmlOffsetY:
      replaceComponent(*this, &OdDgMaterialPattern::getOffset, &OdDgMaterialPattern::setOffset, code - kMapXmlOffsetX,
                       xmlAttributeDouble(a));
      break;
    case kMapXmlMapLink: setMapLink(xmlAttributeInt(a) != 0); break;
    case kMapXmlPatternFlags: setPatternFlags(xmlAttributeInt(a)); break;
    case kMapXmlWeight: setWeight(xmlAttributeDouble(a)); break;
    case kMapXmlProjOffsetX:
    case kMapXmlProjOffsetY:
    case kMapXmlProjOffsetZ:
      replaceComponent(*this, &OdDgMaterialPattern::getProjectionOffset, &OdDgMaterialPattern::setProjectionOffset,
                       code - kMapXmlProjOffsetX, xmlAttributeDouble(a));
      break;
    case kMapXmlProjAnglesX:
    case kMapXmlProjAnglesY:
    case kMapXmlProjAnglesZ:
      replaceComponent(*this, &OdDgMaterialPattern::getProjectionAngles, &OdDgMaterialPattern::setProjectionAngles,
                       code - kMapXmlProjAnglesX, xmlAttributeDouble(a));
      break;
    case kMapXmlProjScaleX:
    case kMapXmlProjScaleY:
    case kMapXmlProjScaleZ:
      replaceComponent(*this, &OdDgMaterialPattern::getProjectionScale, &OdDgMaterialPattern::setProjectionScale,
                       code - kMapXmlProjScaleX, xmlAttributeDouble(a));
      break;
    // Bump and pattern words are read whatever the type is, because the attribute giving the type
    // may come after them. Only writeXml chooses between the two groups.
    case kMapXmlBumpFlags: setBumpFlags(xmlAttributeInt(a)); break;
    case kMapXmlBumpScale: setBumpScale(xmlAttributeDouble(a)); break;
    default: break;
    }
  }
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
  {
    if (isNamed(child, "Layer"))
    {
      // Each element gets a layer of its own, which joins the map only if it names its type;
      // otherwise the smart pointer frees it.
      OdDgMaterialLayerPatternPtr layer = OdDgMaterialLayerPattern::createObject();
      if (layer->readXml(child))
        addLayer(layer);
    }
    else if (isNamed(child, "UserData"))
    {
      OdString text;
      if (readXmlElementText(child, text))
        addUserData(text);
    }
  }
  // "Layer" counts as an own word even when the layer was refused above, so such an element is not
  // kept in raw form either.
  readKeptXmlItems(element, m_xmlItems, ownWords(mapXmlAttributeFromName, {"Layer", "UserData"}));
}

void OdDgMaterialPattern::writeXml(tinyxml2::XMLElement* element) const
{
  if (!element)
    return;
  // The attributes have a fixed order, so equal maps give equal text. The record compares whole
  // documents to find out whether it has changed.
  setInt(element, mapXmlAttributeName(kMapXmlType), m_type);
  setInt(element, mapXmlAttributeName(kMapXmlFlags), m_flags);
  setText(element, mapXmlAttributeName(kMapXmlFileName), m_fileName);
  setInt(element, mapXmlAttributeName(kMapXmlMapping), m_mapping);
  setInt(element, mapXmlAttributeName(kMapXmlScaleMode), m_scaleMode);
  // The reverse of m_on, matching the test in readXml.
  setInt(element, mapXmlAttributeName(kMapXmlPatternOff), m_on ? 0 : 1);
  setDouble(element, mapXmlAttributeName(kMapXmlAngle), m_angle);
  setDouble(element, mapXmlAttributeName(kMapXmlScaleX), m_scale.x);
  setDouble(element, mapXmlAttributeName(kMapXmlScaleY), m_scale.y);
  setDouble(element, mapXmlAttributeName(kMapXmlOffsetX), m_offset.x);
  setDouble(element, mapXmlAttributeName(kMapXmlOffsetY), m_offset.y);
  setInt(element, mapXmlAttributeName(kMapXmlMapLink), m_mapLink ? 1 : 0);
  // A bump map has bump settings where other maps have pattern ones.
  if (m_type == kBumpMap)
  {
    setInt(element, mapXmlAttributeName(kMapXmlBumpFlags), m_bumpFlags);
    setDouble(element, mapXmlAttributeName(kMapXmlBumpScale), m_bumpScale);
  }
  else
  {
    setInt(element, mapXmlAttributeName(kMapXmlPatternFlags), m_patternFlags);
    setDouble(element, mapXmlAttributeName(kMapXmlWeight), m_weight);
  }
  // The order must be that of the name table: offsets from 15, angles from 18, scales from 21.
  const OdGePoint3d* triples[] = {&m_projOffset, &m_projAngles, &m_projScale};
  for (int t = 0; t < 3; ++t)
  {
    const OdGePoint3d& p = *triples[t];
    // For t = 1 this is 15 + 3 = 18, pattern_proj_angles.x, and the two codes after it are y and
    // z.
    const int first = kMapXmlProjOffsetX + 3 * t;
    setDouble(element, mapXmlAttributeName(first), p.x);
    setDouble(element, mapXmlAttributeName(first + 1), p.y);
    setDouble(element, mapXmlAttributeName(first + 2), p.z);
  }
  for (const OdDgMaterialLayerPatternPtr& layer : m_layers)
  {
    // An empty reference still gets an element, but one without a type, from which readXml takes
    // no layer.
    tinyxml2::XMLElement* child = addChild(element, "Layer");
    if (!layer.isNull())
      layer->writeXml(child);
  }
  writeKept(element, m_xmlItems);
  writeUserData(element, *this);
}

void OdDgMaterialPattern::updateXmlText() const
{
  tinyxml2::XMLDocument document;
  tinyxml2::XMLElement* root = document.NewElement("Map");
  document.InsertEndChild(root);
  // The root is already in the document here; writeXml needs that, since addChild asks the
  // element's document for new children.
  writeXml(root);
  m_xmlText = printMaterialXmlDocument(document);
  // Cleared last, so an exception while writing leaves the map marked and the next request tries
  // again.
  m_xmlModified = false;
}

OdString OdDgMaterialPattern::getXmlText() const
{
  // After a single-bit switch such as setFlip the old text is still returned. A caller who wants
  // the new bit in it calls setXmlModified(true) first.
  if (m_xmlModified)
    updateXmlText();
  return m_xmlText;
}

bool OdDgMaterialPattern::readXmlText(const OdString& text)
{
  tinyxml2::XMLDocument document;
  if (!parseMaterialXmlDocument(text, document))
    return false;
  // Only the top level is searched, and the first "Map" wins. A map inside a "Material" root is
  // not found here.
  for (const tinyxml2::XMLElement* e = document.FirstChildElement(); e; e = e->NextSiblingElement())
    if (isNamed(e, "Map"))
    {
      readXml(e);
      // The setters mark the text themselves, but an element with only unknown attributes calls
      // none of them and still adds kept items.
      m_xmlModified = true;
      return true;
    }
  return false;
}

// ---------------------------------------------------------------------------
// The record

void OdDgMaterialTableRecord::writeXmlAttributes(tinyxml2::XMLElement* element) const
{
  if (!element)
    return;
  const auto put = [&](int code, double value) { setDouble(element, materialXmlAttributeName(code), value); };
  // Written signed: the default 0x110 gives "272", and a word with its top bit set gives a
  // negative number, which readXmlAttributes turns back into the same bits.
  setInt(element, materialXmlAttributeName(kMaterialXmlFlags), static_cast<OdInt32>(m_flags));
  put(kMaterialXmlColorR, m_color.x);
  put(kMaterialXmlColorG, m_color.y);
  put(kMaterialXmlColorB, m_color.z);
  put(kMaterialXmlSpecularColorR, m_specularColor.x);
  put(kMaterialXmlSpecularColorG, m_specularColor.y);
  put(kMaterialXmlSpecularColorB, m_specularColor.z);
  put(kMaterialXmlAmbient, m_ambient);
  put(kMaterialXmlFinish, m_finish);
  put(kMaterialXmlReflect, m_reflect);
  put(kMaterialXmlTransmit, m_transmit);
  put(kMaterialXmlDiffuse, m_diffuse);
  put(kMaterialXmlSpecular, m_specular);
  put(kMaterialXmlRefract, m_refract);
  put(kMaterialXmlThickness, m_thickness);
  put(kMaterialXmlGlow, m_glow);
  put(kMaterialXmlTranslucency, m_translucency);
  // Written only if a version was read or set, so a document without the attribute does not gain
  // one by passing through the record.
  if (m_hasVersion)
    setInt(element, materialXmlAttributeName(kMaterialXmlVersion), static_cast<OdInt32>(m_version));
  for (OdUInt32 i = 0; i < m_xmlItems.getXmlItemCount(); ++i)
  {
    const OdDgMaterialXmlItem item = m_xmlItems.getXmlItem(i);
    // Complex items are child elements and are left to writeXml. An item without a name can't be
    // an attribute and is passed over.
    if (!item.isComplex() && !item.getName().isEmpty())
      setText(element, encodeXmlText(item.getName()), item.getValue());
  }
}

void OdDgMaterialTableRecord::readXmlAttributes(const tinyxml2::XMLElement* element)
{
  if (!element)
    return;
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next())
  {
    const OdString name = decodeXmlUtf8(a->Name());
    // Worked out for every attribute, whatever its text. The integer cases ignore it and read the
    // attribute again, since going through a double would not wrap large words the same way.
    const double d = xmlAttributeDouble(a);
    switch (materialXmlAttributeFromName(name))
    {
    case kMaterialXmlFlags: m_flags = static_cast<OdUInt32>(xmlAttributeInt(a)); break;
    case kMaterialXmlColorR: m_color.x = d; break;
    case kMaterialXmlColorG: m_color.y = d; break;
    case kMaterialXmlColorB: m_color.z = d; break;
    case kMaterialXmlSpecularColorR: m_specularColor.x = d; break;
    case kMaterialXmlSpecularColorG: m_specularColor.y = d; break;
    case kMaterialXmlSpecularColorB: m_specularColor.z = d; break;
    case kMaterialXmlAmbient: m_ambient = d; break;
    case kMaterialXmlDiffuse: m_diffuse = d; break;
    case kMaterialXmlSpecular: m_specular = d; break;
    case kMaterialXmlGlow: m_glow = d; break;
    case kMaterialXmlReflect: m_reflect = d; break;
    case kMaterialXmlFinish: m_finish = d; break;
    case kMaterialXmlTransmit: m_transmit = d; break;
    case kMaterialXmlRefract: m_refract = d; break;
    case kMaterialXmlTranslucency: m_translucency = d; break;
    case kMaterialXmlThickness: m_thickness = d; break;
    case kMaterialXmlVersion:
      m_version = static_cast<OdUInt32>(xmlAttributeInt(a));
      m_hasVersion = true;
      break;
    default: break;
    }
  }
  // The attributes of other names; the child elements are the document's.
  readKeptXmlItems(element, m_xmlItems, [](const OdString& name, bool isElement) {
    // True means "not to be kept". All elements are turned away here because readXmlDocument
    // collects them in a pass of its own.
    return isElement || materialXmlAttributeFromName(name) != 0;
  });
}

OdString OdDgMaterialTableRecord::writeXml() const
{
  // Brings in a changed X-attribute before writing. When loadXml calls this method, m_syncing is
  // set and the call returns at once, which ends the recursion.
  sync();
  tinyxml2::XMLDocument document;
  tinyxml2::XMLElement* root = document.NewElement("Material");
  document.InsertEndChild(root);
  writeXmlAttributes(root);
  for (OdUInt32 i = 0; i < m_xmlItems.getXmlItemCount(); ++i)
  {
    const OdDgMaterialXmlItem item = m_xmlItems.getXmlItem(i);
    if (item.isComplex())
      writeXmlItemElement(root, item);
  }
  // The maps come from m_maps alone, so a map held only in m_patternMap or m_bumpMap would not be
  // written.
  for (const OdDgMaterialPatternPtr& map : m_maps)
    if (!map.isNull())
      map->writeXml(addChild(root, "Map"));
  return printMaterialXmlDocument(document);
}

void OdDgMaterialTableRecord::offerMap(const OdDgMaterialPatternPtr& map)
{
  if (map.isNull())
    return;
  // One map per type, the first offered. Types other than pattern and bump have their place too
  // and are written back. The free getType answers 0 for an empty reference, so the list may hold
  // one.
  for (const OdDgMaterialPatternPtr& held : m_maps)
    if (::getType(held.get()) == map->getType())
      return;
  m_maps.push_back(map);
}

bool OdDgMaterialTableRecord::readXmlDocument(const tinyxml2::XMLDocument& document)
{
  const tinyxml2::XMLElement* root = document.FirstChildElement();
  // The root need not come first, but it must be at the top level. Without one the record stays
  // untouched.
  while (root && !isNamed(root, "Material"))
    root = root->NextSiblingElement();
  if (!root)
    return false;
  readXmlAttributes(root);
  for (const tinyxml2::XMLElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement())
  {
    if (isNamed(child, "Map"))
    {
      OdDgMaterialPatternPtr map = OdDgMaterialPattern::createObject();
      // The map must be read before it is sorted below, since its type is one of its attributes.
      map->readXml(child);
      // Two maps of one type: the first is the one in force everywhere.
      if (map->getType() == OdDgMaterialPattern::kPatternMap && m_patternMap.isNull())
        m_patternMap = map;
      else if (map->getType() == OdDgMaterialPattern::kBumpMap && m_bumpMap.isNull())
        m_bumpMap = map;
      // The list holds the same object as m_patternMap or m_bumpMap, not a copy, so a change made
      // through either shows in writeXml.
      offerMap(map);
    }
  }
  // The child elements of other names (the attributes are read above).
  readKeptXmlItems(root, m_xmlItems, [](const OdString& name, bool isElement) {
    // The mirror of the filter in readXmlAttributes. Between them each item is kept once; letting
    // attributes through here would add them a second time.
    return !isElement || name == OdString("Map");
  });
  return true;
}

void OdDgMaterialTableRecord::readXml(const OdString& text)
{
  // Must come first: a later sync that found a new X-attribute would reset the definition and wipe
  // out what is read here. The text is then laid over the present definition, so maps already held
  // stay in force over maps of the same type in the text.
  sync();
  tinyxml2::XMLDocument document;
  if (!parseMaterialXmlDocument(text, document))
    return;
  m_xmlText = text;
  readXmlDocument(document);
}

void OdDgMaterialTableRecord::resetDefinition()
{
  // These are the values of a document that names none of the attributes, since reading only
  // replaces what it finds.
  m_flags = 0x110;
  m_color = m_specularColor = OdGePoint3d(1.0, 1.0, 1.0);
  m_ambient = 0.0;
  m_diffuse = 1.0;
  m_specular = 0.3;
  m_glow = 0.5;
  m_reflect = 0.0;
  m_finish = 1.0;
  m_transmit = m_refract = m_translucency = m_thickness = 0.0;
  m_version = 1;
  m_hasVersion = false;
  // The two references and m_maps must be emptied together. Maps left in the list would make
  // offerMap refuse the new ones, and maps left here would still be in force.
  m_patternMap.release();
  m_bumpMap.release();
  m_xmlItems.clearXmlItems();
  m_maps = OdArray<OdDgMaterialPatternPtr>();
}

void OdDgMaterialTableRecord::loadXml(const OdString& text)
{
  tinyxml2::XMLDocument document;
  // Parsed before anything is reset, so a text that doesn't read leaves the definition whole. The
  // baseline below is taken in that case too: it equals what the record would write, so
  // prepareForSave leaves the unreadable document in place until the definition is edited.
  if (parseMaterialXmlDocument(text, document))
  {
    // Needed because reading adds kept items and maps to those already there, and skips values the
    // text doesn't name.
    resetDefinition();
    m_xmlText = text;
    readXmlDocument(document);
  }
  else if (OdDgDatabase* db = database())
    db->warning(OdString("The material XML of ") + getName() + OdString(" does not read; it is kept as it is"));
  // What an unchanged definition writes: a save compares with it.
  m_baseline = writeXml();
}

namespace
{
// The data of the first material X-attribute of a set, or nothing.
OdDgByteArray materialXmlDataOf(const OdDgByteArray& set)
{
  OdDgRawXAttributeSet parsed;
  // A set that doesn't parse counts as one without a material entry, so sync keeps the definition
  // held.
  if (set.empty() || !parsed.parse(set.data(), set.size()))
    return OdDgByteArray();
  const std::vector<const OdDgXAttributeEntry*> found = parsed.find(OdDgMaterialTableRecord::kXmlHandlerId);
  if (found.empty())
    return OdDgByteArray();
  // Copied, because the entries found belong to `parsed`, which ends with this function.
  return OdDgByteArray(found.front()->data.begin(), found.front()->data.end());
}
} // namespace

void OdDgMaterialTableRecord::sync() const
{
  // The mutex has to be recursive: loadXml below calls writeXml, which calls sync again on the
  // same thread.
  std::lock_guard<std::recursive_mutex> lock(m_syncMutex);
  // The usual way out: the set has the same bytes as last time, so neither parsing nor the hook is
  // needed.
  if (m_syncing || xAttributeSet() == m_syncedSet)
    return;
  // Noted before the work, so a set that can't be used is not tried again on every call, only once
  // its bytes change.
  m_syncedSet = xAttributeSet();
  OdDgByteArray data = materialXmlDataOf(m_syncedSet);
  // The set changed elsewhere (another X-attribute, a new owner handle):
  // the definition stays as long as its own X-attribute does, and a
  // record that lost it keeps what it holds.
  if (data.empty() || data == m_loadedData)
    return;
  m_loadedData.swap(data);
  OdString text;
  auto read = odDgElementHooks().materialXmlText;
  // Without a reader, or when it fails, the definition stays as it was.
  if (!read || !read(*this, text))
    return;
  // Filled in place: the definition is the record's cache of its
  // X-attribute, not a change made to it.
  OdDgMaterialTableRecord* self = const_cast<OdDgMaterialTableRecord*>(this);
  // Holds off the nested sync while the definition is half filled.
  m_syncing = true;
  try
  {
    self->loadXml(text);
  }
  catch (...)
  {
    // Left set, the flag would make every later sync return at once, and the record would no
    // longer follow its X-attribute.
    m_syncing = false;
    throw;
  }
  m_syncing = false;
}

void OdDgMaterialTableRecord::prepareForSave()
{
  // Without this, an old definition would be compared and could be written over a newer
  // X-attribute.
  sync();
  const OdString text = writeXml();
  // The baseline is what the definition wrote right after loading. Comparing with it, and not with
  // the stored bytes, keeps a record nobody edited from being rewritten just because its document
  // was formatted in another way.
  if (text == m_baseline || text == m_xmlText)
    return;
  auto make = odDgElementHooks().materialXmlData;
  if (!make)
    throw OdError(eNotInitializedYet);
  // Everything is made before anything goes.
  const OdDgByteArray data = make(text);
  OdDgRawXAttributeSet set;
  const OdDgByteArray& bytes = xAttributeSet();
  // A set that can't be read is refused, not replaced, because a new one would drop the
  // X-attributes of other handlers.
  if (!bytes.empty() && !set.parse(bytes.data(), bytes.size()))
    throw OdError(eInvalidInput, OdString("The X-attributes of material ") + getName() + OdString(" do not read"));
  // A new set has no owner yet. The element's handle is used, or the one in its display header
  // when the first is 0.
  if (bytes.empty())
    set.setOwnerHandle(elementId().getHandle() ? elementId().getHandle() : displayHeader().handle);
  // Removed before adding: materialXmlDataOf takes the first entry of this handler, so an old one
  // left in the set could be read in place of the new.
  set.removeByHandler(kXmlHandlerId);
  OdDgXAttributeEntry entry;
  entry.handlerId = kXmlHandlerId;
  entry.data = OdDgXAttributeBytes(data.begin(), data.end());
  set.add(entry);
  // The lock covers the new set and the marks below together, so a sync on another thread can't
  // meet the new set with the old marks and load it again.
  std::lock_guard<std::recursive_mutex> lock(m_syncMutex);
  setXAttributeSet(set.toBytes());
  // The file keeps what it read of records not marked changed.
  setModified(true);
  // The three marks say that the definition and the X-attribute now agree: the next sync returns
  // at once and the next save finds no change.
  m_syncedSet = xAttributeSet();
  m_loadedData = data;
  m_baseline = text;
}

void OdDgMaterialTableRecord::storeModelForUndo() const
{
  OdDgTableRecord::storeModelForUndo();
  try
  {
    // Edits live only in the fields until a save, so they are put into the X-attribute here for
    // the undo image to hold them.
    const_cast<OdDgMaterialTableRecord*>(this)->prepareForSave();
  }
  catch (const OdError&)
  {
    // Without the X-attribute class the image holds the stored document,
    // which is what the record can give back then.
  }
}

void OdDgMaterialTableRecord::forgetModelAfterUndo()
{
  OdDgTableRecord::forgetModelAfterUndo();
  std::lock_guard<std::recursive_mutex> lock(m_syncMutex);
  // With nothing noted as loaded, the next sync takes any material entry as new, even one with the
  // same bytes as before, and reads the definition from it.
  m_loadedData.clear();
  // A single zero byte in place of the last set seen, so the comparison at the start of sync fails
  // and the set is looked at again.
  m_syncedSet = OdDgByteArray(1, 0);
}

namespace
{
void writeData(OdDgFiler* filer, const OdDgByteArray& data)
{
  // A 32-bit byte count, then the bytes: three bytes of data take seven in the block, and empty
  // data takes the count alone.
  filer->writeInt32(static_cast<OdInt32>(data.size()));
  if (!data.empty())
    filer->writeBytes(data.data(), static_cast<OdUInt32>(data.size()));
}

void writeText(OdDgFiler* filer, const OdString& text)
{
  // Converted first, because the count must be that of the UTF-8 bytes and not of the characters.
  const OdAnsiString utf8 = stringToUtf8(text);
  writeData(filer, OdDgByteArray(utf8.c_str(), utf8.c_str() + utf8.getLength()));
}

// A length checked against what the block still holds.
std::size_t readLength(OdDgFiler* filer)
{
  const OdInt32 n = filer->readInt32();
  // The check comes before readData allocates: a count of 12 with 10 bytes left, or a negative
  // one, throws instead of asking for memory.
  const OdUInt64 left = filer->length() - filer->tell();
  if (n < 0 || static_cast<OdUInt64>(n) > left)
    throw OdError(eInvalidInput);
  return static_cast<std::size_t>(n);
}

OdDgByteArray readData(OdDgFiler* filer)
{
  OdDgByteArray data(readLength(filer));
  if (!data.empty())
    filer->readBytes(data.data(), static_cast<OdUInt32>(data.size()));
  return data;
}

OdString readText(OdDgFiler* filer)
{
  const OdDgByteArray bytes = readData(filer);
  // Goes through a string because the bytes in the block have no closing zero, which the
  // conversion needs.
  return stringFromUtf8(std::string(bytes.begin(), bytes.end()).c_str());
}
} // namespace

void OdDgMaterialTableRecord::preWriteFields(OdDgFiler* filer) const
{
  OdDgTableRecord::preWriteFields(filer);
  if (!filer)
    return;
  // The X-attribute is brought in first, so that the definition and the marks written below belong
  // to the same state.
  sync();
  std::lock_guard<std::recursive_mutex> lock(m_syncMutex);
  // The definition as it stands, with edits not yet saved. postReadFields reads these five values
  // in the same order, so the two methods must change together.
  writeText(filer, writeXml());
  writeText(filer, m_xmlText);
  // Stored beside the current text so that unsaved edits still count as edits after reading back:
  // the two differ exactly when a save is due.
  writeText(filer, m_baseline);
  writeData(filer, m_loadedData);
  filer->writeInt32(static_cast<OdInt32>(m_entryId));
}

void OdDgMaterialTableRecord::postReadFields(OdDgFiler* filer)
{
  OdDgTableRecord::postReadFields(filer);
  if (!filer)
    return;
  // Everything is read before the record changes.
  const OdString document = readText(filer);
  const OdString xmlText = readText(filer);
  const OdString baseline = readText(filer);
  OdDgByteArray loaded = readData(filer);
  const OdUInt32 entryId = static_cast<OdUInt32>(filer->readInt32());
  tinyxml2::XMLDocument parsed;
  // Only noted here and acted on under the lock. A document that doesn't parse leaves the
  // definition as it is, while the other values are still taken.
  const bool ok = parseMaterialXmlDocument(document, parsed);
  std::lock_guard<std::recursive_mutex> lock(m_syncMutex);
  if (ok)
  {
    // Done by hand rather than through loadXml, which would set a new baseline from this text and
    // so hide edits that were not saved.
    resetDefinition();
    readXmlDocument(parsed);
  }
  m_xmlText = xmlText;
  m_baseline = baseline;
  // With the data restored, sync finds the material entry unchanged and doesn't load it over the
  // definition just read.
  m_loadedData.swap(loaded);
  m_entryId = entryId;
  // The X-attributes come after this block: they are checked against
  // what the definition follows, not read again.
  m_syncedSet = OdDgByteArray(1, 0);
}
