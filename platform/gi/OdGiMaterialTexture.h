// The textures a material map can carry instead of an image file: a base
// every texture object derives from, and a generic texture whose whole
// content is a definition value (a procedural map's own document, say)
// that the renderer interprets.
#pragma once

#include "OdRxObject.h"
#include "OdRxObjectImpl.h"
#include "OdSmartPtr.h"
#include "OdString.h"

class OdGiMaterialTexture : public OdRxObject
{
public:
  // Two textures are equal when they draw the same; the base knows no
  // content, so only the object itself is equal to it.
  virtual bool isEqualTexture(const OdGiMaterialTexture& other) const { return this == &other; }
  bool isEqualTo(const OdRxObject* other) const override
  {
    const OdGiMaterialTexture* texture = dynamic_cast<const OdGiMaterialTexture*>(other);
    return texture && isEqualTexture(*texture);
  }
};
typedef OdSmartPtr<OdGiMaterialTexture> OdGiMaterialTexturePtr;

class OdGiGenericTexture : public OdGiMaterialTexture
{
public:
  static OdSmartPtr<OdGiGenericTexture> createObject()
  {
    return OdRxObjectImpl<OdGiGenericTexture>::createObject();
  }
  // The definition is kept as a text value.
  const OdString& definition() const { return m_definition; }
  void setDefinition(const OdString& definition) { m_definition = definition; }
  bool isEqualTexture(const OdGiMaterialTexture& other) const override
  {
    const OdGiGenericTexture* generic = dynamic_cast<const OdGiGenericTexture*>(&other);
    return generic && generic->m_definition == m_definition;
  }

private:
  OdString m_definition;
};
typedef OdSmartPtr<OdGiGenericTexture> OdGiGenericTexturePtr;
