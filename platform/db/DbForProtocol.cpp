// Text members the explode of DGN elements sets.
#include "OdDbEntities.h"

void OdDbText::setThickness(double thickness)
{
  dxfGroupsForWrite().setDouble(39, thickness, "AcDbText");
}
