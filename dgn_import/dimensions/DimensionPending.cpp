// Operations whose bodies follow in later changes; they refuse until then.

#include "DgnDimensionImport.h"

#include "OdError.h"

namespace TD_DGN_IMPORT
{
// Throws before the double& is written, so the caller's value stays as it was.
OdDbObjectId getTerminatorArrowBlock(OdUInt32, OdUInt32, const OdDgDimension*, OdDbDatabase*, double&, double)
{
  throw OdError(eNotImplementedYet);
}
OdDbObjectId getSymbolTerminatorBlock(OdUInt32, OdUInt32, OdDgDatabase*, OdDbDatabase*)
{
  throw OdError(eNotImplementedYet);
}
// The bool& is left unset; a caller that catches the error must not read it unless it gave it a
// value beforehand.
OdString getFontNameAndKind(OdDgDatabase*, OdUInt32, bool&)
{
  throw OdError(eNotImplementedYet);
}
// Throws instead of returning a null id, so a refusal cannot be taken for a cell without a block.
OdDbObjectId getImportedCellBlock(OdUInt64, OdDgDatabase*)
{
  throw OdError(eNotImplementedYet);
}
double getCellTerminatorScale(const OdDgElementId&, double)
{
  throw OdError(eNotImplementedYet);
}
// Neither of the two codes passed by reference is written before the throw.
void getDimTerminators(const OdDgDimension*, bool, bool, OdUInt32&, OdUInt32&)
{
  throw OdError(eNotImplementedYet);
}
void setDimensionBlockFromElement(OdDgDimension*, OdUInt32, const OdGeVector3d&, OdDbDimension*, OdDbDatabase*)
{
  throw OdError(eNotImplementedYet);
}
OdDbObjectId getDimensionTextStyle(const OdDgDimension*, OdDbDatabase*)
{
  throw OdError(eNotImplementedYet);
}
void getDimensionViewRotation(const OdDgDimension*, OdDgDimRotation&)
{
  throw OdError(eNotImplementedYet);
}
bool collectAssocPointRoots(const OdDgElement*, std::map<OdUInt32, OdDgAssocPointRootPtr>&)
{
  throw OdError(eNotImplementedYet);
}
OdGePoint3d getAngularArcPoint(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, const OdGeVector3d&,
                               OdUInt32, const OdDgDimension*, OdGeVector3d&)
{
  throw OdError(eNotImplementedYet);
}
// The throw comes before any setting reaches the drawing dimension, so a caller that catches it
// still holds the dimension with the values it had before the call.
void importDimensionSettings(OdDgDimension*, const OdGeVector3d&, OdUInt32, const OdDgDimPoint&, const OdDgDimPoint&,
                             const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, const OdGeVector3d&, bool,
                             bool, bool, bool, OdDbDimension*, OdDbDatabase*, int, bool, bool)
{
  throw OdError(eNotImplementedYet);
}
// An empty string would look like a dimension without a text override; the error keeps the two
// apart.
OdString buildDimensionTextOverride(const OdDgDimPoint&, const OdDgDimension*, OdUInt32, const OdCmEntityColor&,
                                    OdUInt32, double, double)
{
  throw OdError(eNotImplementedYet);
}
// The state passed by reference is not advanced, so items formatted earlier keep what they left in
// it.
OdString formatDimensionTextItem(const OdDgDimensionTextItemLinkage*, const OdCmEntityColor&, OdUInt32,
                                 OdDgDatabase*, DimensionTextItemState&, double, double, bool)
{
  throw OdError(eNotImplementedYet);
}
} // namespace TD_DGN_IMPORT
