// Underlays: a definition object naming a file and the part of it shown (a
// DGN file and one of its models, a PDF file and one of its pages, a DWF
// file and one of its sheets), kept in a dictionary of its kind under the
// named objects dictionary, and the entity that shows it placed in a
// drawing. The drawing holds only the names: the file is read by whoever
// shows the underlay. No renderer of those files is built in: an underlay
// draws as its frame, its clip boundary placed by its transform, which is
// also what a viewer shows of one whose file is missing.
//
// DXF records: DGNDEFINITION, PDFDEFINITION, DWFDEFINITION (subclass
// "AcDbUnderlayDefinition": 1 file, 2 item); DGNUNDERLAY, PDFUNDERLAY,
// DWFUNDERLAY (subclass "AcDbUnderlayReference": 340 definition, 10
// position, 41-43 scale, 50 rotation, 210 normal, 280 flags, 11/21 clip
// boundary points).
#pragma once

#include "OdDbEntity.h"
#include "OdDbObject.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint2dArray.h"

class OdDbUnderlayDefinition : public OdDbObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbUnderlayDefinition)
public:
  // Write access needed for the setters.
  OdString sourceFileName() const;
  void setSourceFileName(const OdString& path);
  // The model, page or sheet of the file that is shown.
  OdString itemName() const;
  void setItemName(const OdString& name);

protected:
  OdDbUnderlayDefinition();
};
typedef OdSmartPtr<OdDbUnderlayDefinition> OdDbUnderlayDefinitionPtr;

class OdDbUnderlayReference : public OdDbEntity
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbUnderlayReference)
public:
  // The definition shown; null until set. Write access needed.
  OdDbObjectId definitionId() const;
  void setDefinitionId(const OdDbObjectId& id);

  // Underlay coordinates to the owner's: position, scale, rotation about
  // the normal (radians), normal. A matrix that is not uniformly scaled and
  // orthogonal (a mirror is allowed), or not finite, throws
  // OdError(eInvalidInput) and changes nothing. Write access needed.
  OdGeMatrix3d transform() const;
  void setTransform(const OdGeMatrix3d& xform);
  OdGePoint3d position() const;
  OdGeScale3d scaleFactors() const;
  double rotation() const;
  OdGeVector3d normal() const;

  // Whether the underlay is shown (display flag 2 of group 280; on when the
  // group is missing).
  bool isOn() const;
  // The clip boundary in underlay coordinates, as stored: two points are
  // opposite corners of a rectangle. Kept whether or not clipping is on
  // (display flag 1).
  OdGePoint2dArray clipBoundary() const;

protected:
  OdDbUnderlayReference();
};
typedef OdSmartPtr<OdDbUnderlayReference> OdDbUnderlayReferencePtr;

// One definition and one reference class per kind of file; each kind's
// definitions live under its own key of the named objects dictionary.
#define OD_DB_UNDERLAY_KIND(Definition, Reference)                                                     \
  class Definition : public OdDbUnderlayDefinition                                                     \
  {                                                                                                    \
    DB_DECLARE_MEMBERS(Definition)                                                                     \
  public:                                                                                              \
    OdString dxfName() const override;                                                                 \
    static OdString dictionaryKey();                                                                   \
                                                                                                       \
  protected:                                                                                           \
    Definition();                                                                                      \
  };                                                                                                   \
  typedef OdSmartPtr<Definition> Definition##Ptr;                                                      \
  class Reference : public OdDbUnderlayReference                                                       \
  {                                                                                                    \
    DB_DECLARE_MEMBERS(Reference)                                                                      \
  public:                                                                                              \
    OdString dxfName() const override;                                                                 \
                                                                                                       \
  protected:                                                                                           \
    Reference();                                                                                       \
  };                                                                                                   \
  typedef OdSmartPtr<Reference> Reference##Ptr;

OD_DB_UNDERLAY_KIND(OdDbDgnDefinition, OdDbDgnReference)
OD_DB_UNDERLAY_KIND(OdDbPdfDefinition, OdDbPdfReference)
OD_DB_UNDERLAY_KIND(OdDbDwfDefinition, OdDbDwfReference)
#undef OD_DB_UNDERLAY_KIND
