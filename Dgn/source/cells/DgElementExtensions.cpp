#include "cells/DgElementExtensions.h"

#include "elements/DgElement.h"
#include "elements/DgOverrules.h"
#include "cells/DgAnnotationCells.h"

void odDgRegisterCellFamilyExtensions(std::vector<std::function<void()>>& undo)
{
  odDgRegisterElementExtensionBases(undo);
  odDgAttachAnnotativeObjectPE(undo);
}
