// The drawable through which a sheet model shows its sheet. The model makes
// one at its first drawing on screen and keeps it under an id that no handle
// reaches (models/DgModelDraw.cpp): drawing a model never adds a record to
// what is saved.
#pragma once

#include "elements/DgElement.h"

class OdDgModelSheetDraw : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgModelSheetDraw);

public:
  OdDgModelSheetDraw() { initNewRecord(2, 11, false); }

  // The sheet model whose sheet this draws.
  OdDgElementId getSheetModelId() const { return m_sheetModelId; }
  void setSheetModelId(const OdDgElementId& modelId)
  {
    assertWriteEnabled();
    m_sheetModelId = modelId;
  }

  // The sheet boundary and the print area of the model as shown
  // (odDgDrawModelSheet, models/DgModelSheet.h); nothing without a model.
  // OdError(eNotThatKindOfClass) for an id that names no model.
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  // The sheet's outlines are drawn at a line style scale of 1, whatever the
  // drawing carries; the flags say so (bit 0) and that the model draws
  // nothing per viewport (bit 1).
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;

private:
  OdDgElementId m_sheetModelId;
};
typedef OdSmartPtr<OdDgModelSheetDraw> OdDgModelSheetDrawPtr;
