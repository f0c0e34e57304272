// Drawing visual styles: how a view shades faces, draws edges and shows
// backgrounds, lights, materials, textures and shadows. They live in the
// drawing's visual style dictionary (OdDbDatabase::
// getVisualStyleDictionaryId) under their names.
//
// The three parts of the style are the drawing interface's face, edge and
// display styles (OdGiVisualStyle.h); they are kept as the DXF record
// "VISUALSTYLE" holds them, so that a DXF or DWG copy reads back what was
// set.
#pragma once

#include "OdDbObject.h"
#include "OdGiVisualStyle.h"

class OdDbVisualStyle : public OdDbObject
{
  DB_DECLARE_MEMBERS(OdDbVisualStyle)
public:
  OdString dxfName() const override;

  OdString description() const;
  void setDescription(const OdString& description);
  OdGiVisualStyle::Type type() const;
  void setType(OdGiVisualStyle::Type type);

  OdGiFaceStyle faceStyle() const;
  void setFaceStyle(const OdGiFaceStyle& face);
  OdGiEdgeStyle edgeStyle() const;
  void setEdgeStyle(const OdGiEdgeStyle& edge);
  OdGiDisplayStyle displayStyle() const;
  void setDisplayStyle(const OdGiDisplayStyle& display);

  // A style the program keeps for itself, not offered to users.
  bool isInternalUseOnly() const;
  void setInternalUseOnly(bool on);

protected:
  OdDbVisualStyle();
};
typedef OdSmartPtr<OdDbVisualStyle> OdDbVisualStylePtr;
