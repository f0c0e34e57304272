// A visual style: how faces are lit and coloured, how edges are drawn and
// what the display shows around them (backgrounds, lights, materials,
// textures, shadows). A drawable that stands for a visual style hands one
// to traits that offer OdGiVisualStyleTraits (found with a plain dynamic
// cast, as the viewport and light traits are); traits without it take
// nothing. The devices here do not render visual styles: the values are
// for whoever converts or stores them.
#pragma once

#include <map>

#include "OdCmEntityColor.h"
#include "OdGiDrawable.h"

// The enumerations take any 32-bit value: visual styles read from files
// carry numbers and flag words beyond the values named here, and they are
// kept as read.
class OdGiFaceStyle
{
public:
  enum LightingModel : OdUInt32
  {
    kInvisible = 0,
    kConstant = 1,
    kPhong = 2,
    kGooch = 3
  };
  enum LightingQuality : OdUInt32
  {
    kNoLighting = 0,
    kPerFaceLighting = 1,
    kPerVertexLighting = 2
  };
  enum FaceColorMode : OdUInt32
  {
    kNoColorMode = 0,
    kObjectColor = 1,
    kBackgroundColor = 2,
    kMono = 3,
    kTint = 4,
    kDesaturate = 5
  };
  enum FaceModifier : OdUInt32
  {
    kNoFaceModifiers = 0,
    kOpacity = 1,
    kSpecular = 2
  };

  LightingModel lightingModel() const { return m_model; }
  void setLightingModel(LightingModel model) { m_model = model; }
  LightingQuality lightingQuality() const { return m_quality; }
  void setLightingQuality(LightingQuality quality) { m_quality = quality; }
  FaceColorMode faceColorMode() const { return m_colorMode; }
  void setFaceColorMode(FaceColorMode mode) { m_colorMode = mode; }
  OdUInt32 faceModifiers() const { return m_modifiers; }
  bool isFaceModifierFlagSet(FaceModifier flag) const { return (m_modifiers & flag) != 0; }
  void setFaceModifierFlag(FaceModifier flag, bool on) { m_modifiers = on ? (m_modifiers | flag) : (m_modifiers & ~OdUInt32(flag)); }
  // 1 is opaque. `enable` switches the opacity modifier on with the value.
  double opacityLevel() const { return m_opacity; }
  void setOpacityLevel(double level, bool enable)
  {
    m_opacity = level;
    if (enable)
      setFaceModifierFlag(kOpacity, true);
  }
  const OdCmEntityColor& monoColor() const { return m_mono; }
  // `enable` makes the mono colour the face colour mode.
  void setMonoColor(const OdCmEntityColor& color, bool enable)
  {
    m_mono = color;
    if (enable)
      m_colorMode = kMono;
  }

private:
  LightingModel m_model = kPhong;
  LightingQuality m_quality = kPerVertexLighting;
  FaceColorMode m_colorMode = kObjectColor;
  OdUInt32 m_modifiers = kNoFaceModifiers;
  double m_opacity = 1.0;
  OdCmEntityColor m_mono = OdCmEntityColor(OdUInt8(255), OdUInt8(255), OdUInt8(255));
};

class OdGiEdgeStyle
{
public:
  enum EdgeModel : OdUInt32
  {
    kNoEdges = 0,
    kIsolines = 1,
    kFacetEdges = 2
  };
  enum EdgeStyle : OdUInt32
  {
    kNoEdgeStyle = 0,
    kVisible = 1,
    kSilhouette = 2,
    kObscured = 4,
    kIntersection = 8
  };
  enum EdgeModifier : OdUInt32
  {
    kEdgeNoModifiers = 0,
    kOverhang = 1,
    kExtension = 2,
    kWidth = 4,
    kColor = 8,
    kOpacity = 0x10
  };
  // Patterns of obscured edges.
  enum LinePattern : OdUInt32
  {
    kSolid = 1,
    kDashedLine = 2,
    kDotted = 3,
    kShortDash = 4,
    kMediumDash = 5,
    kLongDash = 6,
    kDoubleShortDash = 7,
    kDoubleMediumDash = 8,
    kDoubleLongDash = 9,
    kMediumLongDash = 10,
    kSparseDot = 11
  };

  EdgeModel edgeModel() const { return m_model; }
  void setEdgeModel(EdgeModel model) { m_model = model; }
  OdUInt32 edgeStyles() const { return m_styles; }
  bool isEdgeStyleFlagSet(EdgeStyle flag) const { return (m_styles & flag) != 0; }
  void setEdgeStyleFlag(EdgeStyle flag, bool on) { m_styles = on ? (m_styles | flag) : (m_styles & ~OdUInt32(flag)); }
  OdUInt32 edgeModifiers() const { return m_modifiers; }
  bool isEdgeModifierFlagSet(EdgeModifier flag) const { return (m_modifiers & flag) != 0; }
  void setEdgeModifierFlag(EdgeModifier flag, bool on)
  {
    m_modifiers = on ? (m_modifiers | flag) : (m_modifiers & ~OdUInt32(flag));
  }
  const OdCmEntityColor& edgeColor() const { return m_color; }
  // `enable` switches the colour modifier on with the value.
  void setEdgeColor(const OdCmEntityColor& color, bool enable)
  {
    m_color = color;
    if (enable)
      setEdgeModifierFlag(kColor, true);
  }
  int edgeWidth() const { return m_width; }
  void setEdgeWidth(int width, bool enable)
  {
    m_width = width;
    if (enable)
      setEdgeModifierFlag(kWidth, true);
  }
  LinePattern obscuredLinePattern() const { return m_obscuredPattern; }
  void setObscuredLinePattern(LinePattern pattern) { m_obscuredPattern = pattern; }

private:
  EdgeModel m_model = kIsolines;
  OdUInt32 m_styles = kVisible;
  OdUInt32 m_modifiers = kEdgeNoModifiers;
  OdCmEntityColor m_color;
  int m_width = 1;
  LinePattern m_obscuredPattern = kSolid;
};

class OdGiDisplayStyle
{
public:
  enum DisplaySettings : OdUInt32
  {
    kNone = 0,
    kBackgrounds = 1,
    kLights = 2,
    kMaterials = 4,
    kTextures = 8
  };
  enum ShadowType : OdUInt32
  {
    kShadowsNone = 0,
    kShadowsGroundPlane = 1,
    kShadowsFull = 2
  };

  OdUInt32 displaySettings() const { return m_settings; }
  bool isDisplaySettingsFlagSet(DisplaySettings flag) const { return (m_settings & flag) != 0; }
  void setDisplaySettingsFlag(DisplaySettings flag, bool on)
  {
    m_settings = on ? (m_settings | flag) : (m_settings & ~OdUInt32(flag));
  }
  double brightness() const { return m_brightness; }
  void setBrightness(double value) { m_brightness = value; }
  ShadowType shadowType() const { return m_shadow; }
  void setShadowType(ShadowType type) { m_shadow = type; }

private:
  OdUInt32 m_settings = kBackgrounds | kLights | kMaterials | kTextures;
  double m_brightness = 0.0;
  ShadowType m_shadow = kShadowsNone;
};

class OdGiVisualStyle
{
public:
  enum Type : OdUInt32
  {
    kFlat = 0,
    kFlatWithEdges = 1,
    kGouraud = 2,
    kGouraudWithEdges = 3,
    k2DWireframe = 4,
    k3DWireframe = 5,
    kHidden = 6,
    kBasic = 7,
    kRealistic = 8,
    kConceptual = 9,
    kCustom = 10
  };
  // Properties set one by one beside the three parts; only the boolean
  // ones a style needs so far are kept.
  enum Property : OdUInt32
  {
    kUseDrawOrder = 28
  };

  Type type() const { return m_type; }
  // Resets every part to its defaults and takes the type.
  void configureForType(Type type)
  {
    *this = OdGiVisualStyle();
    m_type = type;
  }
  OdGiFaceStyle& faceStyle() { return m_face; }
  const OdGiFaceStyle& faceStyle() const { return m_face; }
  OdGiEdgeStyle& edgeStyle() { return m_edge; }
  const OdGiEdgeStyle& edgeStyle() const { return m_edge; }
  OdGiDisplayStyle& displayStyle() { return m_display; }
  const OdGiDisplayStyle& displayStyle() const { return m_display; }
  void setTrait(Property property, bool value) { m_traits[property] = value; }
  // False, `value` untouched, for a property never set.
  bool trait(Property property, bool& value) const
  {
    const auto it = m_traits.find(property);
    if (it == m_traits.end())
      return false;
    value = it->second;
    return true;
  }

private:
  Type m_type = kCustom;
  OdGiFaceStyle m_face;
  OdGiEdgeStyle m_edge;
  OdGiDisplayStyle m_display;
  std::map<Property, bool> m_traits;
};

// The container a drawable keeps its visual style in while it fills it.
typedef OdGiVisualStyle OdGiVisualStyleDataContainer;

class OdGiVisualStyleTraits : public OdGiDrawableTraits
{
public:
  virtual void setVisualStyle(const OdGiVisualStyle& style) = 0;
  virtual const OdGiVisualStyle& visualStyle() const = 0;
};
