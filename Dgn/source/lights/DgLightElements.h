// Light sources: 3D cells (type 2, subtypes 2 to 6) whose settings live in
// invisible 3D texts among their children ("Shadow: Y", "Intensity: 2.5000"),
// one text per setting, and free name/value properties the same way
// ("Color: warm white"). The light keeps a cache of the texts, read on
// first use and rewritten text by text as settings change; the cell record
// itself is a plain 3D cell's. The cell's name ("DISTLT", "PNTLT" ...)
// tells the kind on reading; the light's own name is a setting.
#pragma once

#include <utility>
#include <vector>

#include "cells/DgCellHeaderElements.h"

class OdGiSubEntityTraits;

// One free property of a light: its name and value.
typedef std::pair<OdString, OdString> OdDgLightProperty;

// The settings of a light, each with the text that holds it, as the light
// caches them (DgLightSettings.def lists them with their texts).
class OdDgLightImpl
{
public:
  enum Setting
  {
#define DG_LIGHT_SETTING(Name, Form, Key, Format, Start, Length, Justification, Follows) k##Name,
#include "lights/DgLightSettings.def"
#undef DG_LIGHT_SETTING
    kSettingCount
  };
  // How a setting's value is held and written.
  enum Form
  {
    kFlagForm,
    kNumberForm,
    kCountForm,
    kNameForm
  };

  // Where a setting's or property's text is: its id in a database, or the
  // text itself while the light is outside one (the cell keeps it as a
  // member to add when it joins, when the id follows).
  struct TextRef
  {
    OdDgElementId id;
    OdDgElementPtr held;
    bool exists() const { return !id.isNull() || !held.isNull(); }
    void clear()
    {
      id = OdDgElementId();
      held = OdDgElementPtr();
    }
  };

  struct Value
  {
    bool flag = false;
    double number = 0.0;
    OdUInt32 count = 0;
    OdString name;
  };

  Value values[kSettingCount];
  TextRef texts[kSettingCount];
  // The distance text was read as feet and inches ("3:6"): it is written so.
  bool distanceInFeet = false;
  std::vector<OdDgLightProperty> properties;
  std::vector<TextRef> propertyTexts;
  bool stale = true;
  bool sun = false;
};

// The interface all light kinds share.
class OdDgLight
{
public:
  virtual ~OdDgLight() = default;
  // The kind: 2 distant, 3 point, 4 spot, 5 area, 6 sky opening.
  virtual OdInt32 getType() const = 0;
  virtual OdString getLightName() const = 0;
  virtual void setLightName(const OdString& name) = 0;
  virtual bool getOnFlag() const = 0;
  virtual void setOnFlag(bool on) = 0;
  // Writes the kind's default settings, names the cell after the kind,
  // with `createGeometry` adds the symbol that shows the light (distant,
  // point and spot lights; `size` scales it) and marks the cell a light.
  virtual void initLight(bool createGeometry, double size) = 0;
  virtual OdUInt32 getPropertyCount() const = 0;
  // An empty pair for an index not below the count or a name none has.
  virtual OdDgLightProperty getProperty(OdUInt32 index) const = 0;
  virtual OdDgLightProperty getProperty(const OdString& name) const = 0;
  // Nothing changes for an index out of range or a name another property
  // holds.
  virtual void setProperty(OdUInt32 index, const OdDgLightProperty& property) = 0;
  // The property of that name takes the pair's value (the pair's name is
  // not used).
  virtual void setProperty(const OdString& name, const OdDgLightProperty& property) = 0;
  // Nothing happens when the name is taken.
  virtual void addProperty(const OdDgLightProperty& property) = 0;
  virtual void deleteProperty(OdUInt32 index) = 0;
  virtual void deleteProperty(const OdString& name) = 0;
};

// What every light kind does with its texts and cache; the kinds below
// offer the settings their kind has.
class OdDgLightCell : public OdDgCellHeader3d, public OdDgLight
{
public:
  OdInt32 getType() const override { return m_kind + 1; }
  OdString getLightName() const override;
  void setLightName(const OdString& name) override;
  bool getOnFlag() const override;
  void setOnFlag(bool on) override;
  void initLight(bool createGeometry, double size) override;
  OdUInt32 getPropertyCount() const override;
  OdDgLightProperty getProperty(OdUInt32 index) const override;
  OdDgLightProperty getProperty(const OdString& name) const override;
  void setProperty(OdUInt32 index, const OdDgLightProperty& property) override;
  void setProperty(const OdString& name, const OdDgLightProperty& property) override;
  void addProperty(const OdDgLightProperty& property) override;
  void deleteProperty(OdUInt32 index) override;
  void deleteProperty(const OdString& name) override;

  // The cell's name stays the one its kind (initLight) or its owner (the
  // database's sun) gives it: the cell interface cannot rename a light.
  OdResult setName(const OdString& name) override;
  // The name the light is known by as a cell ("DISTLT" ...); write check.
  OdResult setCellName(const OdString& name);
  // The frame of the light: the cell's transformation, children untouched.
  OdResult setLightTransformation(const OdGeMatrix3d& m);

  // The texts are read again (with their new ids) after a copy.
  void copyRecordFrom(const OdDgElement& other) override;
  void dependencyReferencesTranslated() override;
  // A copy's ids mapped: only those of the dependency linkages (the cell's
  // own are not the light's), and the texts are read again afterwards
  // whether or not any id changed, since their own ids may have.
  void translateLightReferences(const OdDgIdMapping& mapping);

  DrawableType drawableType() const override;
  // The cell's attributes, then the light traits of the kind.
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;

  // The settings as cached, read from the texts first when stale.
  const OdDgLightImpl& settings() const;

protected:
  // 1 distant, 2 point, 3 spot, 4 area, 5 sky opening.
  explicit OdDgLightCell(OdInt32 kind);

  double getNumber(OdDgLightImpl::Setting s) const { return settings().values[s].number; }
  OdUInt32 getCount(OdDgLightImpl::Setting s) const { return settings().values[s].count; }
  bool getFlag(OdDgLightImpl::Setting s) const { return settings().values[s].flag; }
  OdString getText(OdDgLightImpl::Setting s) const { return settings().values[s].name; }
  void setNumber(OdDgLightImpl::Setting s, double value);
  void setCount(OdDgLightImpl::Setting s, OdUInt32 value);
  void setFlag(OdDgLightImpl::Setting s, bool value);
  void setText(OdDgLightImpl::Setting s, const OdString& value);
  bool getSun() const { return m_light.sun; }
  void setSun(bool on);

private:
  // Reads the settings and properties from the child texts; earlier
  // references to texts and the property lists are forgotten first.
  void parseProperties() const;
  void refresh() const;
  // Whether new texts can be kept: a light outside a database keeps them
  // as members until it joins one, a light of a model or cell adds them to
  // its database. A light the database holds for itself (the sun, a
  // view's light) keeps its settings in the cache alone: texts there would
  // be elements no model owns.
  bool keepsTexts() const;
  // The text a reference leads to, null when it opens to nothing (an
  // erased one opens only with `openErased`: property texts do, setting
  // texts do not); OdError_NotThatKindOfClass when it is no 3D text.
  OdDgElementPtr openText(OdDgLightImpl::TextRef& ref, bool openErased) const;
  // A new invisible text child at the origin, 0.01 high and wide.
  OdDgElementPtr newText(OdDgLightImpl::TextRef& ref);
  void change(OdDgLightImpl::Setting s, const OdDgLightImpl::Value& value);
  void setDefaultProperties(bool createGeometry, double size);
  void addSymbolGeometry(double size);
  void addGeometry(const OdDgElementPtr& element);
  void writeLightTraits(OdGiSubEntityTraits* traits) const;

  const OdInt32 m_kind;
  mutable OdDgLightImpl m_light;
};

// The settings of the lights that give light of their own: the distant
// light and those that stand at a point (the sky opening has none of them).
class OdDgLightEmitter : public OdDgLightCell
{
public:
  double getIntensity() const { return getNumber(OdDgLightImpl::kIntensity); }
  void setIntensity(double value) { setNumber(OdDgLightImpl::kIntensity, value); }
  double getBrightness() const { return getNumber(OdDgLightImpl::kBrightness); }
  void setBrightness(double value) { setNumber(OdDgLightImpl::kBrightness, value); }
  bool getShadowOnFlag() const { return getFlag(OdDgLightImpl::kShadow); }
  void setShadowOnFlag(bool on) { setFlag(OdDgLightImpl::kShadow, on); }
  OdUInt32 getResolution() const { return getCount(OdDgLightImpl::kResolution); }
  void setResolution(OdUInt32 value) { setCount(OdDgLightImpl::kResolution, value); }
  double getRed() const { return getNumber(OdDgLightImpl::kRed); }
  void setRed(double value) { setNumber(OdDgLightImpl::kRed, value); }
  double getGreen() const { return getNumber(OdDgLightImpl::kGreen); }
  void setGreen(double value) { setNumber(OdDgLightImpl::kGreen, value); }
  double getBlue() const { return getNumber(OdDgLightImpl::kBlue); }
  void setBlue(double value) { setNumber(OdDgLightImpl::kBlue, value); }

protected:
  using OdDgLightCell::OdDgLightCell;
};

class OdDgLightDistant : public OdDgLightEmitter
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgLightDistant);

public:
  OdDgLightDistant();
  // Whether the light is the database's sun: held with the object only.
  bool getSunFlag() const { return getSun(); }
  void setSunFlag(bool on) { setSun(on); }
};
typedef OdSmartPtr<OdDgLightDistant> OdDgLightDistantPtr;

// The settings of the lights that stand at a point.
class OdDgLightAtPoint : public OdDgLightEmitter
{
public:
  bool getAttenuateFlag() const { return getFlag(OdDgLightImpl::kAttenuate); }
  void setAttenuateFlag(bool on) { setFlag(OdDgLightImpl::kAttenuate, on); }
  double getAttenuationDistance() const { return getNumber(OdDgLightImpl::kDistance); }
  void setAttenuationDistance(double value) { setNumber(OdDgLightImpl::kDistance, value); }
  bool getIesDataFlag() const { return getFlag(OdDgLightImpl::kIesData); }
  void setIesDataFlag(bool on) { setFlag(OdDgLightImpl::kIesData, on); }
  double getIesRotation() const { return getNumber(OdDgLightImpl::kIesRotation); }
  void setIesRotation(double value) { setNumber(OdDgLightImpl::kIesRotation, value); }
  OdString getIesFileName() const { return getText(OdDgLightImpl::kIesFileName); }
  void setIesFileName(const OdString& name) { setText(OdDgLightImpl::kIesFileName, name); }

protected:
  using OdDgLightEmitter::OdDgLightEmitter;
};

class OdDgLightPoint : public OdDgLightAtPoint
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgLightPoint);

public:
  OdDgLightPoint();
};
typedef OdSmartPtr<OdDgLightPoint> OdDgLightPointPtr;

class OdDgLightSpot : public OdDgLightAtPoint
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgLightSpot);

public:
  OdDgLightSpot();
  // Radians; the texts hold whole degrees, the cache the exact value.
  double getConeAngle() const;
  void setConeAngle(double radians);
  double getDeltaAngle() const;
  void setDeltaAngle(double radians);
};
typedef OdSmartPtr<OdDgLightSpot> OdDgLightSpotPtr;

class OdDgLightArea : public OdDgLightAtPoint
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgLightArea);

public:
  OdDgLightArea();
  OdUInt32 getSamples() const { return getCount(OdDgLightImpl::kSamples); }
  void setSamples(OdUInt32 value) { setCount(OdDgLightImpl::kSamples, value); }
};
typedef OdSmartPtr<OdDgLightArea> OdDgLightAreaPtr;

class OdDgLightOpenSky : public OdDgLightCell
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgLightOpenSky);

public:
  OdDgLightOpenSky();
  OdUInt32 getMinSamples() const { return getCount(OdDgLightImpl::kMinSamples); }
  void setMinSamples(OdUInt32 value) { setCount(OdDgLightImpl::kMinSamples, value); }
  OdUInt32 getMaxSamples() const { return getCount(OdDgLightImpl::kMaxSamples); }
  void setMaxSamples(OdUInt32 value) { setCount(OdDgLightImpl::kMaxSamples, value); }
};
typedef OdSmartPtr<OdDgLightOpenSky> OdDgLightOpenSkyPtr;

// Gives the database (database/DgDatabaseHooks.h) its default lights' and
// image background's classes and their updates from the header; called
// while the DGN module starts.
void odDgRegisterLightDatabaseHooks();
