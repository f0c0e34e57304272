#include "DgElementExtensions.h"

#include "DgElement.h"
#include "DgOverrules.h"
#include "DgAnnotationCells.h"

void odDgRegisterCellFamilyExtensions(std::vector<std::function<void()>>& undo)
{
  odDgRegisterElementExtensionBases(undo);
  odDgAttachAnnotativeObjectPE(undo);
}
