// A material as a drawable describes it: its setAttributes asks the traits
// for this interface and sets the channels it has.
#pragma once

#include "OdCmEntityColor.h"
#include "OdGiDrawable.h"
#include "OdGiMaterialTexture.h"

// The colour of a channel: inherited from the object (method 0) or the
// material's own (1), scaled by a factor.
class OdGiMaterialColor
{
public:
  enum Method
  {
    kInherit = 0,
    kOverride = 1
  };
  OdGiMaterialColor() = default;
  OdGiMaterialColor(Method method, double factor, const OdCmEntityColor& color)
      : m_method(method), m_factor(factor), m_color(color)
  {
  }
  Method method() const { return m_method; }
  double factor() const { return m_factor; }
  const OdCmEntityColor& color() const { return m_color; }

private:
  Method m_method = kInherit;
  double m_factor = 1.0;
  OdCmEntityColor m_color;
};

// The texture of a channel: where it comes from (0 the scene, 1 a file),
// how strongly it blends in and how it is laid on.
class OdGiMaterialMap
{
public:
  enum Source
  {
    kScene = 0,
    kFile = 1
  };
  Source source() const { return m_source; }
  void setSource(Source source) { m_source = source; }
  double blendFactor() const { return m_blendFactor; }
  void setBlendFactor(double factor) { m_blendFactor = factor; }
  const OdGiMapper& mapper() const { return m_mapper; }
  void setMapper(const OdGiMapper& mapper) { m_mapper = mapper; }
  // The image file of a file source (empty: none), or a texture object.
  const OdString& sourceFileName() const { return m_sourceFileName; }
  void setSourceFileName(const OdString& name) { m_sourceFileName = name; }
  const OdGiMaterialTexturePtr& texture() const { return m_texture; }
  void setTexture(const OdGiMaterialTexturePtr& texture) { m_texture = texture; }
  bool hasTexture() const { return !m_sourceFileName.isEmpty() || !m_texture.isNull(); }

private:
  Source m_source = kFile;
  double m_blendFactor = 1.0;
  OdGiMapper m_mapper;
  OdString m_sourceFileName;
  OdGiMaterialTexturePtr m_texture;
};

// The channels of a material a drawable sets. The channels added after the
// first four have bodies that ignore them, so that traits which draw only
// the first ones need not name the others.
class OdGiMaterialTraits : public OdGiDrawableTraits
{
public:
  enum IlluminationModel
  {
    kBlinnShader = 0,
    kMetalShader = 1
  };
  // Which channels the material uses, one bit each.
  enum ChannelFlags : OdUInt32
  {
    kNoChannels = 0x00,
    kUseDiffuse = 0x01,
    kUseSpecular = 0x02,
    kUseReflection = 0x04,
    kUseOpacity = 0x08,
    kUseBump = 0x10,
    kUseRefraction = 0x20,
    kUseNormalMap = 0x40,
    kAllChannels = 0x7F
  };
  virtual void setDiffuse(const OdGiMaterialColor& color, const OdGiMaterialMap& map) = 0;
  virtual void setAmbient(const OdGiMaterialColor& color) = 0;
  virtual void setOpacity(double percentage, const OdGiMaterialMap& map) = 0;
  virtual void setIlluminationModel(IlluminationModel model) = 0;

  virtual void setChannelFlags(OdUInt32 flags) { (void)flags; }
  // The highlight colour, its texture and the gloss (0 dull to 1 sharp).
  virtual void setSpecular(const OdGiMaterialColor& color, const OdGiMaterialMap& map, double gloss)
  {
    (void)color;
    (void)map;
    (void)gloss;
  }
  // The reflection's blend factor and texture.
  virtual void setReflection(const OdGiMaterialMap& map) { (void)map; }
  // The refraction index with its texture.
  virtual void setRefraction(double index, const OdGiMaterialMap& map)
  {
    (void)index;
    (void)map;
  }
  virtual void setTranslucence(double value) { (void)value; }
  // How much light the material gives off itself.
  virtual void setLuminance(double value) { (void)value; }
  virtual void setBump(const OdGiMaterialMap& map) { (void)map; }
};

// Every channel as a value, as traits that keep what they are given hold
// them.
struct OdGiMaterialTraitsData
{
  OdUInt32 channelFlags = OdGiMaterialTraits::kNoChannels;
  OdGiMaterialTraits::IlluminationModel illuminationModel = OdGiMaterialTraits::kBlinnShader;
  OdGiMaterialColor ambient, diffuse, specular;
  OdGiMaterialMap diffuseMap, specularMap, opacityMap, reflectionMap, refractionMap, bumpMap;
  double gloss = 0.0;
  double opacity = 1.0;
  double refractionIndex = 1.0;
  double translucence = 0.0;
  double luminance = 0.0;
};

// Material traits that keep every channel and give it back.
template <class Base> class OdGiMaterialTraitsKeeperOf : public Base
{
public:
  void setDiffuse(const OdGiMaterialColor& color, const OdGiMaterialMap& map) override
  {
    m_material.diffuse = color;
    m_material.diffuseMap = map;
  }
  void setAmbient(const OdGiMaterialColor& color) override { m_material.ambient = color; }
  void setOpacity(double percentage, const OdGiMaterialMap& map) override
  {
    m_material.opacity = percentage;
    m_material.opacityMap = map;
  }
  void setIlluminationModel(OdGiMaterialTraits::IlluminationModel model) override
  {
    m_material.illuminationModel = model;
  }
  void setChannelFlags(OdUInt32 flags) override { m_material.channelFlags = flags; }
  void setSpecular(const OdGiMaterialColor& color, const OdGiMaterialMap& map, double gloss) override
  {
    m_material.specular = color;
    m_material.specularMap = map;
    m_material.gloss = gloss;
  }
  void setReflection(const OdGiMaterialMap& map) override { m_material.reflectionMap = map; }
  void setRefraction(double index, const OdGiMaterialMap& map) override
  {
    m_material.refractionIndex = index;
    m_material.refractionMap = map;
  }
  void setTranslucence(double value) override { m_material.translucence = value; }
  void setLuminance(double value) override { m_material.luminance = value; }
  void setBump(const OdGiMaterialMap& map) override { m_material.bumpMap = map; }

  OdUInt32 channelFlags() const { return m_material.channelFlags; }
  OdGiMaterialTraits::IlluminationModel illuminationModel() const { return m_material.illuminationModel; }
  void ambient(OdGiMaterialColor& color) const { color = m_material.ambient; }
  void diffuse(OdGiMaterialColor& color, OdGiMaterialMap& map) const
  {
    color = m_material.diffuse;
    map = m_material.diffuseMap;
  }
  void specular(OdGiMaterialColor& color, OdGiMaterialMap& map, double& gloss) const
  {
    color = m_material.specular;
    map = m_material.specularMap;
    gloss = m_material.gloss;
  }
  void opacity(double& percentage, OdGiMaterialMap& map) const
  {
    percentage = m_material.opacity;
    map = m_material.opacityMap;
  }
  void reflection(OdGiMaterialMap& map) const { map = m_material.reflectionMap; }
  void refraction(double& index, OdGiMaterialMap& map) const
  {
    index = m_material.refractionIndex;
    map = m_material.refractionMap;
  }
  double translucence() const { return m_material.translucence; }
  double luminance() const { return m_material.luminance; }
  void bump(OdGiMaterialMap& map) const { map = m_material.bumpMap; }
  const OdGiMaterialTraitsData& materialData() const { return m_material; }

protected:
  OdGiMaterialTraitsData m_material;
};
