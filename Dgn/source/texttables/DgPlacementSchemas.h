// The element schemas outside the text table: the proxy that keeps a
// record no class here understands, and the schemas of the two other
// table prototypes this library knows (a stored text snippet, and the
// placement and definition of a parametric cell). The latter three keep
// their values in members of their own and write a fixed layout while the
// prototype's class of their name has the standard shape; for any other
// shape they go the road of named values through the prototype-based base.
#pragma once

#include "texttables/DgElementSchema.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"

// A record kept byte for byte. Its kind and header words are plain values
// of their own, set by whoever makes the proxy from a record; they do not
// follow the bytes.
class OdDgProxyTableElementSchema : public OdDgElementSchema
{
public:
  RX_DECLARE_MEMBERS(OdDgProxyTableElementSchema);

  virtual void setType(const OdUInt32& type) = 0;
};
typedef OdSmartPtr<OdDgProxyTableElementSchema> OdDgProxyTableElementSchemaPtr;

class OdDgProxyTableElementSchemaImpl : public OdDgProxyTableElementSchema
{
public:
  OdUInt32 getType() const override { return m_type; }
  OdUInt32 getHeaderWord1() const override { return m_headerWord1; }
  void setHeaderWord1(OdUInt32 word) override { m_headerWord1 = word; }
  OdUInt32 getHeaderWord2() const override { return m_headerWord2; }
  void setHeaderWord2(OdUInt32 word) override { m_headerWord2 = word; }
  OdBinaryData getData() override { return m_data; }
  void setData(const OdBinaryData& data) override { m_data = data; }
  void setType(const OdUInt32& type) override { m_type = type; }

private:
  OdBinaryData m_data;
  OdUInt32 m_type = 0;
  OdUInt32 m_headerWord1 = 0;
  OdUInt32 m_headerWord2 = 0;
};

// A stored text snippet ("dgnTextSnippetStoredClass"), kind 11.
class OdDgTableSnippedTextSchema : public OdDgPrototypeBasedElementSchema
{
public:
  RX_DECLARE_MEMBERS(OdDgTableSnippedTextSchema);

  // The 17 header bytes the fixed record carries (the default bytes are
  // written while these are not exactly 17).
  virtual OdBinaryData getHeaderBytes() const = 0;
  virtual void setHeaderBytes(const OdBinaryData& bytes) = 0;
  virtual OdUInt32 getSnippetFlags() const = 0;
  virtual void setSnippetFlags(OdUInt32 flags) = 0;
  virtual OdString getSnippetName() const = 0;
  virtual void setSnippetName(const OdString& name) = 0;
  virtual OdString getSnippetText() const = 0;
  virtual void setSnippetText(const OdString& text) = 0;
  virtual bool isFixedLayout() const = 0;
};
typedef OdSmartPtr<OdDgTableSnippedTextSchema> OdDgTableSnippedTextSchemaPtr;

// The placement of a parametric cell ("PCMCell"), kind 12. Each setter
// keeps the value's null-flags bit (bits 0 to 5 in the order below) set
// while the value is its default.
class OdDgPCMCellSchema : public OdDgPrototypeBasedElementSchema
{
public:
  RX_DECLARE_MEMBERS(OdDgPCMCellSchema);

  virtual OdGeVector3d getRotX() const = 0;
  virtual void setRotX(const OdGeVector3d& axis) = 0;
  virtual OdGeVector3d getRotY() const = 0;
  virtual void setRotY(const OdGeVector3d& axis) = 0;
  virtual OdGeVector3d getRotZ() const = 0;
  virtual void setRotZ(const OdGeVector3d& axis) = 0;
  virtual OdGePoint3d getOrigin() const = 0;
  virtual void setOrigin(const OdGePoint3d& origin) = 0;
  virtual double getScale() const = 0;
  virtual void setScale(double scale) = 0;
  virtual OdString getSetName() const = 0;
  virtual void setSetName(const OdString& name) = 0;
  virtual bool isFixedLayout() const = 0;
};
typedef OdSmartPtr<OdDgPCMCellSchema> OdDgPCMCellSchemaPtr;

// The definition of a parametric cell ("PCMCellDef"), kind 13.
class OdDgPCMCellDefSchema : public OdDgPrototypeBasedElementSchema
{
public:
  RX_DECLARE_MEMBERS(OdDgPCMCellDefSchema);

  virtual OdInt32 getModelId() const = 0;
  virtual void setModelId(OdInt32 id) = 0;
  virtual OdString getName() const = 0;
  virtual void setName(const OdString& name) = 0;
  virtual bool isFixedLayout() const = 0;
};
typedef OdSmartPtr<OdDgPCMCellDefSchema> OdDgPCMCellDefSchemaPtr;
