// The words of the material XML document: the attributes of its
// "Material", "Map" and "Layer" elements by code, and the number form it
// writes. A material stores its whole definition in that document (in its
// material X-attribute); the record, its maps and their layers read and
// write their own elements (DgOwnRecordElements.h, DgMaterialPattern.h).
#pragma once

#include <string>

#include "OdString.h"

namespace tinyxml2
{
class XMLAttribute;
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

// Attribute codes of a "Material" element (0 for another name).
enum OdDgMaterialXmlAttribute : int
{
  kMaterialXmlFlags = 1,
  kMaterialXmlColorR,
  kMaterialXmlColorG,
  kMaterialXmlColorB,
  kMaterialXmlSpecularColorR,
  kMaterialXmlSpecularColorG,
  kMaterialXmlSpecularColorB,
  kMaterialXmlAmbient,
  kMaterialXmlDiffuse,
  kMaterialXmlSpecular,
  kMaterialXmlGlow,
  kMaterialXmlReflect,
  kMaterialXmlFinish,
  kMaterialXmlTransmit,
  kMaterialXmlRefract,
  kMaterialXmlTranslucency,
  kMaterialXmlThickness,
  kMaterialXmlVersion
};

// Attribute codes of a "Map" element. Each projection triple is stored
// under the name of what it holds.
enum OdDgMapXmlAttribute : int
{
  kMapXmlType = 1,
  kMapXmlFlags,
  kMapXmlFileName,
  kMapXmlMapping,
  kMapXmlScaleMode,
  kMapXmlPatternOff,
  kMapXmlAngle,
  kMapXmlScaleX,
  kMapXmlScaleY,
  kMapXmlOffsetX,
  kMapXmlOffsetY,
  kMapXmlMapLink,
  kMapXmlPatternFlags,
  kMapXmlWeight,
  kMapXmlProjOffsetX,
  kMapXmlProjOffsetY,
  kMapXmlProjOffsetZ,
  kMapXmlProjAnglesX,
  kMapXmlProjAnglesY,
  kMapXmlProjAnglesZ,
  kMapXmlProjScaleX,
  kMapXmlProjScaleY,
  kMapXmlProjScaleZ,
  kMapXmlBumpFlags,
  kMapXmlBumpScale
};

// Attribute codes of a "Layer" element.
enum OdDgLayerXmlAttribute : int
{
  kLayerXmlType = 1,
  kLayerXmlFlags,
  kLayerXmlMapping,
  kLayerXmlScaleMode,
  kLayerXmlAngle,
  kLayerXmlScaleX,
  kLayerXmlScaleY,
  kLayerXmlOffsetX,
  kLayerXmlOffsetY,
  kLayerXmlBlend,
  kLayerXmlDataFlags,
  kLayerXmlColor,
  kLayerXmlBrightnessR,
  kLayerXmlBrightnessG,
  kLayerXmlBrightnessB
};

// Exact, case-sensitive look-ups; 0 for a name the element does not use,
// an empty text for a code outside its table.
int materialXmlAttributeFromName(const OdString& name);
std::string materialXmlAttributeName(int code);
int mapXmlAttributeFromName(const OdString& name);
std::string mapXmlAttributeName(int code);
int layerXmlAttributeFromName(const OdString& name);
std::string layerXmlAttributeName(int code);

// Six decimals, no exponent (the "%0.6f" form), whatever the locale.
std::string formatXmlDouble(double value);

// Attribute values as numbers, by the C rules but whatever the locale:
// leading blanks, an optional sign, the digits up to the first other
// character, 0 when none convert (or a double out of range). Integers out
// of the 32-bit range keep their low 32 bits.
OdInt32 xmlAttributeInt(const tinyxml2::XMLAttribute* attribute);
double xmlAttributeDouble(const tinyxml2::XMLAttribute* attribute);

// A document printed on one line (no indent, no line breaks) followed by
// CR LF, as a wide text.
OdString printMaterialXmlDocument(const tinyxml2::XMLDocument& document);
// A wide document text as UTF-8 parsed into `document`; false when it
// does not parse.
bool parseMaterialXmlDocument(const OdString& text, tinyxml2::XMLDocument& document);
