// The terrain graphics settings X-attribute (0x58EC/0x136): the display
// settings of one display option of a terrain element (triangles, a vertex
// kind, contours, a source feature kind), told apart by the X-attribute id.
#pragma once

#include <memory>

#include "extensions/DgExtensionClasses.h"

#define DG_TERRAIN_FIELD(Type, Name, member, initial)                                                                  \
public:                                                                                                                \
  Type get##Name() const { return member; }                                                                            \
  void set##Name(Type value) { member = value; }                                                                       \
                                                                                                                       \
private:                                                                                                               \
  Type member = initial;

// The symbology every kind shares.
class OdDgTerrainGraphicsSettings
{
public:
  virtual ~OdDgTerrainGraphicsSettings() = default;
  DG_TERRAIN_FIELD(OdUInt32, LevelEntryId, m_level, 64)
  DG_TERRAIN_FIELD(OdUInt32, ColorIndex, m_color, 0xFFFFFFFFu)
  DG_TERRAIN_FIELD(OdInt32, LineStyleEntryId, m_style, 0x7FFFFFFF)
  DG_TERRAIN_FIELD(OdUInt32, LineWeight, m_weight, 0xFFFFFFFFu)
  // 0 opaque to 1 fully transparent.
  DG_TERRAIN_FIELD(double, Transparency, m_transparency, 0.0)
  DG_TERRAIN_FIELD(bool, IsDisplayed, m_displayed, false)
};

class OdDgTerrainTrianglesSettings : public OdDgTerrainGraphicsSettings
{
  DG_TERRAIN_FIELD(OdUInt64, ElementHandle, m_handle, 0)
};

// Source kinds: 0 break lines, 1 holes, 2 islands, 3 voids, 4 boundary,
// 5 contours.
class OdDgTerrainSourceFeatureSettings : public OdDgTerrainGraphicsSettings
{
  DG_TERRAIN_FIELD(OdInt32, SourceKind, m_kind, 0)
};

class OdDgTerrainContourFeatureSettings : public OdDgTerrainGraphicsSettings
{
public:
  // 1 to 10; OdError(eOutOfRange), with the value kept, for any other.
  OdUInt32 getSmoothingFactor() const { return m_factor; }
  void setSmoothingFactor(OdUInt32 factor);

private:
  OdUInt32 m_factor = 5;
  DG_TERRAIN_FIELD(OdInt32, IsMajor, m_major, 1)
  DG_TERRAIN_FIELD(double, Interval, m_interval, 1.0)
  DG_TERRAIN_FIELD(OdInt32, SmoothingMode, m_smoothing, 0)
  DG_TERRAIN_FIELD(bool, ShowLabels, m_labels, false)
  DG_TERRAIN_FIELD(double, LimitValue, m_limit, 500.0)
  DG_TERRAIN_FIELD(double, PercentValue, m_percent, 1.0)
  DG_TERRAIN_FIELD(OdInt32, LabelTextStyleEntryId, m_labelStyle, 0)
  DG_TERRAIN_FIELD(bool, SecondFlag, m_secondFlag, false)
  DG_TERRAIN_FIELD(double, SecondaryValue, m_secondary, 1.0)
  DG_TERRAIN_FIELD(OdUInt32, AltColorIndex, m_altColor, 0xFFFFFFFFu)
  DG_TERRAIN_FIELD(OdInt32, AltLineStyleEntryId, m_altStyle, 0x7FFFFFFF)
  DG_TERRAIN_FIELD(OdUInt32, AltLineWeight, m_altWeight, 0xFFFFFFFFu)
  DG_TERRAIN_FIELD(OdInt32, LabelPrecision, m_precision, 2)
};

// Vertex kinds: 0 source vertices, 1 triangle vertices, 2 low points,
// 3 high points, 4 flow arrows. Symbol kinds: 0 none, 1 a number, 2 a text.
class OdDgTerrainVertexFeatureSettings : public OdDgTerrainGraphicsSettings
{
  DG_TERRAIN_FIELD(OdInt32, VertexKind, m_kind, 0)
  DG_TERRAIN_FIELD(bool, OptionFlag, m_option, false)
  DG_TERRAIN_FIELD(double, ScaleX, m_scaleX, 1.0)
  DG_TERRAIN_FIELD(double, ScaleY, m_scaleY, 1.0)
  DG_TERRAIN_FIELD(double, ScaleZ, m_scaleZ, 1.0)
  DG_TERRAIN_FIELD(OdInt32, SymbolNumber, m_symbolNumber, 0)
  DG_TERRAIN_FIELD(OdString, SymbolText, m_symbolText, OdString())
  DG_TERRAIN_FIELD(OdInt32, SymbolKind, m_symbolKind, 0)
  DG_TERRAIN_FIELD(OdString, SecondText, m_second, OdString())
  DG_TERRAIN_FIELD(OdString, ThirdText, m_third, OdString())
  DG_TERRAIN_FIELD(double, ExtraValue, m_extraValue, 0.0)
  DG_TERRAIN_FIELD(OdInt32, ExtraNumber, m_extraNumber, 0)
};
#undef DG_TERRAIN_FIELD

typedef std::shared_ptr<OdDgTerrainGraphicsSettings> OdDgTerrainGraphicsSettingsPtr;

class OdDgTerrainGraphicsSettingsXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgTerrainGraphicsSettingsXAttribute);

public:
  static constexpr OdUInt32 kHandlerId = 0x58EC0136;
  enum SettingsType
  {
    kNone = 0,
    kTriangles = 1,
    kVertexFeature = 2,
    kContourFeature = 3,
    kSourceFeature = 4
  };
  OdDgTerrainGraphicsSettingsXAttribute() { setClassValue(kHandlerId); }

  OdUInt32 getSettingsType() const { return m_type; }
  // The same type keeps the settings; another one starts with defaults
  // (none for a type past 4).
  void setSettingsType(OdUInt32 type);
  // Shared: edits through it reach the stored bytes with writeData.
  OdDgTerrainGraphicsSettingsPtr getSettings() const { return m_settings; }
  // Writes the settings into the stored bytes (none without settings).
  void writeData();
  // The record of the settings as they are now, edits made through
  // getSettings included; settings unchanged since they were read or
  // written give the stored bytes as they are.
  void writeRawData(OdBinaryData& data) const override;

protected:
  // A record that ends early or has an unknown code leaves no settings.
  void dataChanged() override;

private:
  std::vector<OdUInt8> record() const;
  OdUInt32 m_type = kNone;
  OdDgTerrainGraphicsSettingsPtr m_settings;
  // The record of the settings when the stored bytes were last read or
  // written: what tells an edit in place from settings left alone.
  std::vector<OdUInt8> m_recordOfStored;
};
typedef OdSmartPtr<OdDgTerrainGraphicsSettingsXAttribute> OdDgTerrainGraphicsSettingsXAttributePtr;
