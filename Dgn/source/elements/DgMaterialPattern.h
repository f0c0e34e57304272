// The texture maps of a material and the layers a map may be built of.
// Maps and layers are no elements: they live inside their material record,
// travel in its XML document and in palette text, and are read by the
// mapper when a textured element is drawn. Both are counted objects shared
// by smart pointers (a copied map shares its layers with the source).
#pragma once

#include "elements/DgMaterialXmlItem.h"
#include "OdArray.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdRxObject.h"
#include "OdString.h"

namespace tinyxml2
{
class XMLElement;
}

class OdDgMaterialLayerPattern;
typedef OdSmartPtr<OdDgMaterialLayerPattern> OdDgMaterialLayerPatternPtr;

// Values shared by maps and layers.
namespace OdDgMaterialMapping
{
// How a texture is laid over a surface.
enum Kind : OdInt32
{
  kParametric = 0,
  kElevationDrape = 1,
  kPlanar = 2,
  kDirectionalDrape = 3,
  kCubic = 4,
  kSpherical = 5,
  kCylindrical = 6
};
// The unit a texture's size is given in (0: fitted to the object).
enum ScaleMode : OdInt32
{
  kRelative = 0,
  kMasterUnits = 1,
  kSubUnits = 2,
  kMeters = 3,
  kMillimeters = 4,
  kFeet = 5,
  kInches = 6
};
} // namespace OdDgMaterialMapping

// One layer of a map: an image, procedure or gradient with its own
// placement, a gamma or tint step, a group bracket, or a blend mode for
// the layers under it. Its kind follows from its type text.
class OdDgMaterialLayerPattern : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgMaterialLayerPattern);

public:
  enum LayerKind : OdInt32
  {
    kNone = 0,
    kNormal = 1,
    kAdd = 2,
    kSubtract = 3,
    kAlpha = 4,
    kGradient = 5,
    kImage = 6,
    kProcedure = 7,
    kGamma = 8,
    kTint = 9,
    kGroupStart = 10,
    kGroupEnd = 11,
    kAlphaBackgroundStart = 12,
    kAlphaBackgroundEnd = 13
  };
  // Bits of the layer data flags.
  enum DataFlags : OdInt32
  {
    kFlip = 0x001,
    kLockSize = 0x002,
    kUFlip = 0x010,
    kTileDecalU = 0x020,
    kTileDecalV = 0x040,
    kTileMirrorU = 0x080,
    kTileMirrorV = 0x100
  };

  // A copy of `source` (every field, its texts and kept items).
  static OdDgMaterialLayerPatternPtr createObject(const OdDgMaterialLayerPattern* source);

  // Nothing when the source is this layer or no layer.
  virtual void copyFrom(const OdRxObject* source) override;
  DG_MATERIAL_XML_ITEM_OPERATIONS(m_xmlItems, (void)0, (void)0)

  OdString getLayerTypeName() const { return m_typeName; }
  // Stores the text and derives the kind from the words it holds.
  void setLayerTypeName(const OdString& name);
  OdInt32 getLayerKind() const { return m_kind; }
  // The kind a type text names (kNone when it names none): the first of
  // the type words, then the blend words, found in the upper-cased text.
  static OdInt32 kindOfTypeName(const OdString& name);

  OdInt32 getMapping() const { return m_mapping; }
  void setMapping(OdInt32 mapping) { m_mapping = mapping; }
  OdInt32 getScaleMode() const { return m_scaleMode; }
  void setScaleMode(OdInt32 mode) { m_scaleMode = mode; }
  double getAngle() const { return m_angle; }
  void setAngle(double angle) { m_angle = angle; }
  OdGePoint3d getScale() const { return m_scale; }
  void setScale(const OdGePoint3d& scale) { m_scale = scale; }
  OdGePoint2d getOffset() const { return m_offset; }
  void setOffset(const OdGePoint2d& offset) { m_offset = offset; }
  double getBlend() const { return m_blend; }
  void setBlend(double blend) { m_blend = blend; }
  OdInt32 getLayerFlags() const { return m_layerFlags; }
  void setLayerFlags(OdInt32 flags) { m_layerFlags = flags; }
  OdInt32 getLayerDataFlags() const { return m_dataFlags; }
  void setLayerDataFlags(OdInt32 flags) { m_dataFlags = flags; }
  double getLayerColor() const { return m_layerColor; }
  void setLayerColor(double value) { m_layerColor = value; }
  OdGePoint3d getBrightness() const { return m_brightness; }
  void setBrightness(const OdGePoint3d& rgb) { m_brightness = rgb; }

  bool isLayerOn() const { return (m_layerFlags & 0x01) != 0; }
  void setLayerOn(bool on) { setBit(m_layerFlags, 0x01, on); }
  bool getBackgroundTransparent() const { return (m_layerFlags & 0x02) != 0; }
  void setBackgroundTransparent(bool on) { setBit(m_layerFlags, 0x02, on); }
  bool getFlip() const { return (m_dataFlags & kFlip) != 0; }
  void setFlip(bool on) { setBit(m_dataFlags, kFlip, on); }
  bool getUFlip() const { return (m_dataFlags & kUFlip) != 0; }
  void setUFlip(bool on) { setBit(m_dataFlags, kUFlip, on); }
  bool getLockSize() const { return (m_dataFlags & kLockSize) != 0; }
  void setLockSize(bool on) { setBit(m_dataFlags, kLockSize, on); }
  bool getTileDecalU() const { return (m_dataFlags & kTileDecalU) != 0; }
  void setTileDecalU(bool on) { setBit(m_dataFlags, kTileDecalU, on); }
  bool getTileDecalV() const { return (m_dataFlags & kTileDecalV) != 0; }
  void setTileDecalV(bool on) { setBit(m_dataFlags, kTileDecalV, on); }
  bool getTileMirrorU() const { return (m_dataFlags & kTileMirrorU) != 0; }
  void setTileMirrorU(bool on) { setBit(m_dataFlags, kTileMirrorU, on); }
  bool getTileMirrorV() const { return (m_dataFlags & kTileMirrorV) != 0; }
  void setTileMirrorV(bool on) { setBit(m_dataFlags, kTileMirrorV, on); }

  OdUInt32 getUserDataCount() const { return m_userData.size(); }
  // Empty past the end.
  OdString getUserData(OdUInt32 index) const;
  void addUserData(const OdString& text) { m_userData.push_back(text); }
  // False past the end.
  bool setUserData(OdUInt32 index, const OdString& text);
  bool removeUserData(OdUInt32 index);

  static void setBit(OdInt32& word, OdInt32 bit, bool on) { word = on ? (word | bit) : (word & ~bit); }

  // The layer from a "Layer" element of a material document: true when it
  // names its type (a layer without one is worth nothing). Values read
  // replace values; user data and kept items are added.
  bool readXml(const tinyxml2::XMLElement* element);
  // Type and flags, then what the kind uses, then the kept items.
  void writeXml(tinyxml2::XMLElement* element) const;

private:
  OdString m_typeName;
  OdInt32 m_kind = kNone;
  OdInt32 m_mapping = OdDgMaterialMapping::kParametric;
  OdInt32 m_scaleMode = OdDgMaterialMapping::kMasterUnits;
  double m_angle = 0.0;
  OdGePoint3d m_scale{1.0, 1.0, 1.0};
  OdGePoint2d m_offset{0.0, 0.0};
  double m_blend = 0.0;
  OdInt32 m_layerFlags = 0;
  OdInt32 m_dataFlags = 0;
  double m_layerColor = 0.0;
  OdGePoint3d m_brightness{0.0, 0.0, 0.0};
  OdArray<OdString> m_userData;
  OdDgMaterialXmlItemList m_xmlItems;
};

class OdDgMaterialPattern;
typedef OdSmartPtr<OdDgMaterialPattern> OdDgMaterialPatternPtr;

// One map of a material: a pattern (texture) map or a bump map, an image
// or procedure file with its placement, optionally built of layers. Its
// document text is cached for the material XML: every value setter marks
// it stale, except the drawing mapping and the single-bit switches.
class OdDgMaterialPattern : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgMaterialPattern);

public:
  enum Type : OdInt32
  {
    kPatternMap = 1,
    kBumpMap = 2
  };
  // Bits of the map flags; others are kept as they are.
  enum Flags : OdInt32
  {
    kFlip = 0x01,
    kLockSize = 0x02,
    kCylindricalCapped = 0x04,
    kUFlip = 0x10
  };

  static OdDgMaterialPatternPtr createObject(OdInt32 type);
  // A copy of `source` sharing its layers (copyFrom).
  static OdDgMaterialPatternPtr createObject(const OdDgMaterialPattern* source);

  // Takes every value of the source map but the drawing mapping, replaces
  // its texts and layer references by the source's (the layer objects are
  // then shared), appends copies of the source's kept items and marks the
  // cached text stale. Nothing for the map itself or no map.
  virtual void copyFrom(const OdRxObject* source) override;
  DG_MATERIAL_XML_ITEM_OPERATIONS(m_xmlItems, (void)0, (void)0)

  OdInt32 getType() const { return m_type; }
  void setType(OdInt32 type) { m_type = type; stale(); }
  OdInt32 getFlags() const { return m_flags; }
  void setFlags(OdInt32 flags) { m_flags = flags; stale(); }
  OdInt32 getMapping() const { return m_mapping; }
  // The drawing mapping follows.
  void setMapping(OdInt32 mapping) { m_mapping = m_drawMapping = mapping; stale(); }
  OdInt32 getDrawMapping() const { return m_drawMapping; }
  void setDrawMapping(OdInt32 mapping) { m_drawMapping = mapping; }
  OdInt32 getScaleMode() const { return m_scaleMode; }
  void setScaleMode(OdInt32 mode) { m_scaleMode = mode; stale(); }
  bool isPatternOn() const { return m_on; }
  void setPatternOn(bool on) { m_on = on; stale(); }
  // Degrees.
  double getAngle() const { return m_angle; }
  void setAngle(double angle) { m_angle = angle; stale(); }
  OdGePoint3d getScale() const { return m_scale; }
  void setScale(const OdGePoint3d& scale) { m_scale = scale; stale(); }
  OdGePoint2d getOffset() const { return m_offset; }
  void setOffset(const OdGePoint2d& offset) { m_offset = offset; stale(); }
  bool getMapLink() const { return m_mapLink; }
  void setMapLink(bool link) { m_mapLink = link; stale(); }
  OdInt32 getPatternFlags() const { return m_patternFlags; }
  void setPatternFlags(OdInt32 flags) { m_patternFlags = flags; stale(); }
  OdInt32 getBumpFlags() const { return m_bumpFlags; }
  void setBumpFlags(OdInt32 flags) { m_bumpFlags = flags; stale(); }
  double getBumpScale() const { return m_bumpScale; }
  void setBumpScale(double scale) { m_bumpScale = scale; stale(); }
  double getWeight() const { return m_weight; }
  void setWeight(double weight) { m_weight = weight; stale(); }
  // Degrees about x, y and z.
  OdGePoint3d getProjectionAngles() const { return m_projAngles; }
  void setProjectionAngles(const OdGePoint3d& angles) { m_projAngles = angles; stale(); }
  OdGePoint3d getProjectionScale() const { return m_projScale; }
  void setProjectionScale(const OdGePoint3d& scale) { m_projScale = scale; stale(); }
  OdGePoint3d getProjectionOffset() const { return m_projOffset; }
  void setProjectionOffset(const OdGePoint3d& offset) { m_projOffset = offset; stale(); }
  OdString getFileName() const { return m_fileName; }
  void setFileName(const OdString& name) { m_fileName = name; stale(); }

  // In place; the cached text stays as it is.
  bool getFlip() const { return (m_flags & kFlip) != 0; }
  void setFlip(bool on) { OdDgMaterialLayerPattern::setBit(m_flags, kFlip, on); }
  bool getUFlip() const { return (m_flags & kUFlip) != 0; }
  void setUFlip(bool on) { OdDgMaterialLayerPattern::setBit(m_flags, kUFlip, on); }
  bool getLockSize() const { return (m_flags & kLockSize) != 0; }
  void setLockSize(bool on) { OdDgMaterialLayerPattern::setBit(m_flags, kLockSize, on); }
  bool getCylindricalCapped() const { return (m_flags & kCylindricalCapped) != 0; }
  void setCylindricalCapped(bool on) { OdDgMaterialLayerPattern::setBit(m_flags, kCylindricalCapped, on); }
  bool getBackgroundTransparent() const { return (m_patternFlags & 0x01) != 0; }
  void setBackgroundTransparent(bool on) { OdDgMaterialLayerPattern::setBit(m_patternFlags, 0x01, on); }
  bool getBumpInvert() const { return (m_bumpFlags & 0x01) != 0; }
  void setBumpInvert(bool on) { OdDgMaterialLayerPattern::setBit(m_bumpFlags, 0x01, on); }

  OdUInt32 getUserDataCount() const { return m_userData.size(); }
  OdString getUserData(OdUInt32 index) const;
  void addUserData(const OdString& text);
  bool setUserData(OdUInt32 index, const OdString& text);
  bool removeUserData(OdUInt32 index);

  OdUInt32 getLayerCount() const { return m_layers.size(); }
  // Null past the end.
  OdDgMaterialLayerPatternPtr getLayer(OdUInt32 index) const;
  void addLayer(const OdDgMaterialLayerPatternPtr& layer);
  bool removeLayer(OdUInt32 index);

  // A procedural pattern file (".PMA" in the name, any case).
  bool isPaletteFile() const;
  // Whether the map draws an image: any file that is no pattern file, and
  // a pattern file only in the layered form (two layers, an image first).
  bool hasImage() const;

  // The map from a "Map" element of a material document and into one:
  // values read replace values, layers, user data and kept items are added.
  void readXml(const tinyxml2::XMLElement* element);
  void writeXml(tinyxml2::XMLElement* element) const;
  // The map as a document of its own, a "Map" element on one line: made
  // when asked for after a change; read back, true when the text parses
  // and holds a "Map" element (the map unchanged otherwise).
  bool isXmlModified() const { return m_xmlModified; }
  void setXmlModified(bool modified) { m_xmlModified = modified; }
  void updateXmlText() const;
  OdString getXmlText() const;
  bool readXmlText(const OdString& text);

private:
  void stale() { m_xmlModified = true; }

  OdInt32 m_type = 0;
  OdInt32 m_flags = 0;
  OdInt32 m_mapping = OdDgMaterialMapping::kParametric;
  OdInt32 m_drawMapping = OdDgMaterialMapping::kParametric;
  OdInt32 m_scaleMode = OdDgMaterialMapping::kMasterUnits;
  bool m_on = false;
  double m_angle = 0.0;
  OdGePoint3d m_scale{1.0, 1.0, 1.0};
  OdGePoint2d m_offset{0.0, 0.0};
  bool m_mapLink = false;
  OdInt32 m_patternFlags = 0;
  OdInt32 m_bumpFlags = 0;
  double m_bumpScale = 1.0;
  double m_weight = 0.0;
  OdGePoint3d m_projAngles{0.0, 0.0, 0.0};
  OdGePoint3d m_projScale{1.0, 1.0, 1.0};
  OdGePoint3d m_projOffset{1.0, 1.0, 1.0};
  OdString m_fileName;
  OdArray<OdString> m_userData;
  OdArray<OdDgMaterialLayerPatternPtr> m_layers;
  OdDgMaterialXmlItemList m_xmlItems;
  mutable bool m_xmlModified = true;
  mutable OdString m_xmlText;
};

// The map's type; 0 for no map.
inline OdInt32 getType(const OdDgMaterialPattern* map) { return map ? map->getType() : 0; }
