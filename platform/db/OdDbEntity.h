// OdDbEntity: an object with a place in a drawing, owned by a block
// definition; it names its layer and line type by id. OdDbBlockReference:
// an entity that places a block definition.
#pragma once

#include <vector>

#include "OdCmEntityColor.h"
#include "OdDbObject.h"
#include "OdGeExtents3d.h"
#include "OdGeScale3d.h"
#include "OdGeVector3d.h"
#include "OdGePoint3d.h"
#include "OdGeMatrix3d.h"
#include "OdResult.h"

namespace OdDb
{
// Line weights in hundredths of a millimetre, and the three special values.
enum LineWeight
{
  kLnWt000 = 0,
  kLnWt005 = 5,
  kLnWt009 = 9,
  kLnWt013 = 13,
  kLnWt015 = 15,
  kLnWt018 = 18,
  kLnWt020 = 20,
  kLnWt025 = 25,
  kLnWt030 = 30,
  kLnWt035 = 35,
  kLnWt040 = 40,
  kLnWt050 = 50,
  kLnWt053 = 53,
  kLnWt060 = 60,
  kLnWt070 = 70,
  kLnWt080 = 80,
  kLnWt090 = 90,
  kLnWt100 = 100,
  kLnWt106 = 106,
  kLnWt120 = 120,
  kLnWt140 = 140,
  kLnWt158 = 158,
  kLnWt200 = 200,
  kLnWt211 = 211,
  kLnWtByLayer = -1,
  kLnWtByBlock = -2,
  kLnWtByLwDefault = -3
};

enum Visibility
{
  kInvisible = 1,
  kVisible = 0
};
} // namespace OdDb

// A file's line weight number as the enumeration holds it; a number that is
// none of its values (a stray one) gives `otherwise`.
OdDb::LineWeight odDbLineWeightOf(OdInt64 value, OdDb::LineWeight otherwise);

class OdRxObject;
typedef OdArray<OdSmartPtr<OdRxObject>> OdRxObjectPtrArray;

// Transparency as DXF group 440 stores it: the top byte says how (0 by
// layer, 1 by block, 2 by alpha), the low byte is the alpha (255 opaque).
class OdCmTransparency
{
public:
  enum transparencyMethod
  {
    kByLayer = 0,
    kByBlock = 1,
    kByAlpha = 2
  };
  OdCmTransparency() = default;
  explicit OdCmTransparency(OdUInt8 alpha) : m_value((OdUInt32(kByAlpha) << 24) | alpha) {}
  transparencyMethod method() const { return transparencyMethod(m_value >> 24); }
  bool isByLayer() const { return method() == kByLayer; }
  bool isByBlock() const { return method() == kByBlock; }
  bool isByAlpha() const { return method() == kByAlpha; }
  OdUInt8 alpha() const { return OdUInt8(m_value & 0xFF); }
  OdUInt32 serializeOut() const { return m_value; }
  void serializeIn(OdUInt32 value) { m_value = value; }
  bool operator==(const OdCmTransparency& o) const { return m_value == o.m_value; }

private:
  OdUInt32 m_value = 0;
};

class OdDbEntity : public OdDbObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbEntity)

public:
  // The layer; a null id (and an empty name) until one is set or the entity
  // joins a database, which gives it the current layer (CLAYER).
  OdDbObjectId layerId() const;
  OdString layer() const;
  // Needs write access. Throws OdError(eNullObjectId) for a null id,
  // OdError(eWrongDatabase) for a record of another database and
  // OdError(eWrongObjectType) for an object that is no layer.
  void setLayer(const OdDbObjectId& layerId);
  // By name, in the entity's database: OdError(eNoDatabase) when it is in
  // none, OdError(eKeyNotFound) when the layer table has no such layer.
  void setLayer(const OdString& layerName);

  // The line type; like the layer, but an entity joining a database without
  // one gets "ByLayer".
  OdDbObjectId linetypeId() const;
  OdString linetype() const;
  void setLinetype(const OdDbObjectId& linetypeId);
  void setLinetype(const OdString& linetypeName);

  // Colour: by layer (index 256) unless set. True colours keep their index
  // approximation out of the file; colour book colours keep the book and
  // colour name ("BOOK$NAME", DXF group 430).
  OdCmEntityColor entityColor() const;
  OdInt16 colorIndex() const;
  void setColor(const OdCmEntityColor& color);
  void setColorIndex(OdInt16 colorIndex);
  OdString colorName() const;
  void setColorName(const OdString& bookAndName);

  double linetypeScale() const;
  void setLinetypeScale(double scale);
  OdDb::LineWeight lineWeight() const;
  void setLineWeight(OdDb::LineWeight weight);
  OdCmTransparency transparency() const;
  void setTransparency(const OdCmTransparency& transparency);
  OdDb::Visibility visibility() const;
  void setVisibility(OdDb::Visibility visibility);
  // The plot style name (DXF group 390 handle); null by layer.
  OdDbObjectId plotStyleNameId() const;
  void setPlotStyleNameId(const OdDbObjectId& id);

  // The block definition that owns the entity: model space, a paper space
  // or a block. Null for an entity in no database.
  OdDbObjectId blockId() const;

  // Hyperlinks as the entity's extended data "PE_URL" holds them: the URL,
  // its description and the sub-location.
  struct Hyperlink
  {
    OdString name;
    OdString description;
    OdString subLocation;
  };
  std::vector<Hyperlink> hyperlinks() const;
  void setHyperlinks(const std::vector<Hyperlink>& links);

  // The box that holds the entity's geometry in its owner's coordinates.
  // eInvalidExtents for an entity without geometry of its own or one this
  // system keeps only as data.
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;
  // Moves the geometry; eNotApplicable for classes kept only as data.
  // Needs write access.
  virtual OdResult transformBy(const OdGeMatrix3d& xform);
  // The simpler entities this one is made of (not in a database);
  // eNotApplicable for entities that do not break apart.
  virtual OdResult explode(OdRxObjectPtrArray& entitySet) const;

  // Copies the common properties (layer, line type, colour, scale, weight,
  // transparency, visibility, material) of another entity of the same
  // database.
  void setPropertiesFrom(const OdDbEntity* pSource);

  // The material the entity is rendered with (DXF group 347); null while
  // it takes its layer's. The id must be null or an object of the entity's
  // database (OdError(eWrongDatabase)). Needs write access.
  OdDbObjectId materialId() const;
  void setMaterial(const OdDbObjectId& materialId);

  // Gives a new entity the drawing's current properties before it is
  // filled: layer ($CLAYER), line type ($CELTYPE, "ByLayer" when unset),
  // colour ($CECOLOR, by layer when unset), line type scale ($CELTSCALE),
  // line weight ($CELWEIGHT) and transparency (by layer), visible. pDb
  // names the database for an entity in none yet; an entity in a database
  // takes its own (a null pDb too). OdError(eNoDatabase) without either.
  void setDatabaseDefaults(OdDbDatabase* pDb = nullptr);

  // A copy of the entity, in no database, moved by xform; the entity
  // itself does not change. Circles and arcs that an uneven scale cannot
  // keep round become ellipses; polylines made of vertex objects answer
  // eExplodeBeforeTransform; what transformBy refuses otherwise
  // (eNotApplicable for classes kept as data, eCannotScaleNonUniformly...)
  // is answered and pCopy left null.
  virtual OdResult getTransformedCopy(const OdGeMatrix3d& xform, OdSmartPtr<OdDbEntity>& pCopy) const;

protected:
  OdDbEntity();
  void subAddToDatabase(OdDbDatabase* pDb) override;

private:
  friend class OdDbDxfReader;
  friend class OdDbDxfWriter;
  friend class DbCloner;
  OdDbObjectId m_layerId;
  OdDbObjectId m_linetypeId;
  OdCmEntityColor m_color{OdCmEntityColor::kByLayer};
  OdString m_colorName;
  double m_linetypeScale = 1.0;
  OdDb::LineWeight m_lineWeight = OdDb::kLnWtByLayer;
  OdCmTransparency m_transparency;
  OdDb::Visibility m_visibility = OdDb::kVisible;
  OdDbObjectId m_plotStyleId;
  OdDbObjectId m_materialId;
  friend class DbTransactionLog;
};

typedef OdSmartPtr<OdDbEntity> OdDbEntityPtr;

class OdDbBlockReference : public OdDbEntity
{
  DB_DECLARE_MEMBERS(OdDbBlockReference)

public:
  // The block definition placed.
  OdDbObjectId blockTableRecord() const;
  OdString dxfName() const override;

  OdGePoint3d position() const;
  void setPosition(const OdGePoint3d& position);
  OdGeScale3d scaleFactors() const;
  void setScaleFactors(const OdGeScale3d& scale);
  double rotation() const;
  void setRotation(double angle);
  OdGeVector3d normal() const;
  void setNormal(const OdGeVector3d& normal);
  // Block coordinates to the owner's: base point, scale, rotation, normal.
  OdGeMatrix3d blockTransform() const;
  // Sets base point, scale, rotation and normal from a matrix made of a
  // move, a rotation and scales along the block's own axes (a mirror is a
  // negative x scale). A singular or skewed matrix, or one that is not
  // finite, throws OdError(eInvalidInput) and changes nothing. Needs write
  // access.
  void setBlockTransform(const OdGeMatrix3d& xform);
  // The attributes that follow the reference (OdDbAttribute).
  OdDbObjectIdArray attributeIds() const;
  // Needs write access and a reference in a database. A new attribute is
  // added to it, owned by the reference; one already there must be owned by
  // the reference (OdError(eWrongObjectType); another database:
  // OdError(eWrongDatabase)) and is listed once.
  OdDbObjectId appendAttribute(class OdDbAttribute* pAttribute);
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;
  OdResult transformBy(const OdGeMatrix3d& xform) override;
  // The block's entities, transformed; attributes become texts.
  OdResult explode(OdRxObjectPtrArray& entitySet) const override;
  // Needs write access. While the reference is in a database the id must be
  // a block definition of the same database (OdError(eWrongDatabase),
  // OdError(eWrongObjectType)); the definition then lists this reference
  // among its references.
  void setBlockTableRecord(const OdDbObjectId& blockId);

protected:
  OdDbBlockReference();
  void subAddToDatabase(OdDbDatabase* pDb) override;
  void addedToDatabase() override;

private:
  friend class OdDbDxfReader;
  friend class OdDbDxfWriter;
  friend class DbCloner;
  OdDbObjectId m_blockId;
  std::vector<OdDbObjectId> m_attributes;
  OdDbObjectId m_seqEnd;
  friend class DbTransactionLog;
};

typedef OdSmartPtr<OdDbBlockReference> OdDbBlockReferencePtr;
