// The sheet of a sheet model as drawn: the paper outline and, inside its
// margins, the print area, both grey outlines. An application may take the
// drawing over by attaching an OdDgModelSheetPE to the model classes.
#pragma once

#include <vector>

#include "elements/DgElement.h"
#include "OdGePoint3d.h"

class OdGiWorldDraw;

class OdDgModelSheetPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgModelSheetPE);

public:
  // Called first; may replace the four boundary points.
  virtual void beforeSheetDraw(const OdDgModel* model, OdGiWorldDraw* wd, std::vector<OdGePoint3d>* boundary)
  {
    (void)model;
    (void)wd;
    (void)boundary;
  }
  // True when the extension drew the outline itself.
  virtual bool drawSheetBoundary(const OdDgModel* model, OdGiWorldDraw* wd, std::vector<OdGePoint3d>* boundary)
  {
    (void)model;
    (void)wd;
    (void)boundary;
    return false;
  }
  virtual bool drawPrintArea(const OdDgModel* model, OdGiWorldDraw* wd, std::vector<OdGePoint3d>* printArea)
  {
    (void)model;
    (void)wd;
    (void)printArea;
    return false;
  }
};
typedef OdSmartPtr<OdDgModelSheetPE> OdDgModelSheetPEPtr;

// The outline colour, grey 74/74/74.
constexpr OdUInt32 kDgSheetOutlineRgb = 0x4A4A4A;

// The sheet of the model: the extension, when attached, sees the boundary
// first and may draw either outline itself; the boundary is drawn when
// shown, the print area when shown and a margin is not 0.
void odDgDrawModelSheet(const OdDgModel& model, OdGiWorldDraw* wd);
