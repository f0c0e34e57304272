// DGN underlays: a definition object naming a DGN file and one of its
// models (DXF "DGNDEFINITION"), kept in the named objects dictionary's
// "ACAD_DGNDEFINITIONS" dictionary, and the entity that shows it placed in
// a drawing (DXF "DGNUNDERLAY"). The drawing holds only the names: the
// DGN file is read by whoever shows the underlay.
#pragma once

#include "OdDbEntity.h"
#include "OdDbObject.h"
#include "OdGeMatrix3d.h"

class OdDbDgnDefinition : public OdDbObject
{
  DB_DECLARE_MEMBERS(OdDbDgnDefinition)
public:
  OdString dxfName() const override;
  // The key of the definitions' dictionary under the named objects
  // dictionary.
  static OdString dictionaryKey();

  // Write access needed for the setters.
  OdString sourceFileName() const;
  void setSourceFileName(const OdString& path);
  // The model of the file that is shown.
  OdString itemName() const;
  void setItemName(const OdString& name);

protected:
  OdDbDgnDefinition();
};
typedef OdSmartPtr<OdDbDgnDefinition> OdDbDgnDefinitionPtr;

class OdDbDgnReference : public OdDbEntity
{
  DB_DECLARE_MEMBERS(OdDbDgnReference)
public:
  OdString dxfName() const override;

  // The definition shown; null until set. Write access needed.
  OdDbObjectId definitionId() const;
  void setDefinitionId(const OdDbObjectId& id);

  // Underlay coordinates to the owner's: position, scale, rotation about
  // the normal, normal. A matrix that is not uniformly scaled and
  // orthogonal (a mirror is allowed), or not finite, throws
  // OdError(eInvalidInput) and changes nothing. Write access needed.
  OdGeMatrix3d transform() const;
  void setTransform(const OdGeMatrix3d& xform);
  OdGePoint3d position() const;
  OdGeScale3d scaleFactors() const;
  double rotation() const;
  OdGeVector3d normal() const;

protected:
  OdDbDgnReference();
};
typedef OdSmartPtr<OdDbDgnReference> OdDbDgnReferencePtr;
