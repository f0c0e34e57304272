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

class OdGiMaterialTraits : public OdGiDrawableTraits
{
public:
  enum IlluminationModel
  {
    kBlinnShader = 0,
    kMetalShader = 1
  };
  virtual void setDiffuse(const OdGiMaterialColor& color, const OdGiMaterialMap& map) = 0;
  virtual void setAmbient(const OdGiMaterialColor& color) = 0;
  virtual void setOpacity(double percentage, const OdGiMaterialMap& map) = 0;
  virtual void setIlluminationModel(IlluminationModel model) = 0;
};
