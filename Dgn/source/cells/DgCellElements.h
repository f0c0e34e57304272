// The cell family's element classes: cell headers and their kinds,
// associative regions, annotation cells, detailing symbols, shared cells.
#pragma once

#include "cells/DgCellHeaderElements.h"
#include "cells/DgAssocRegionElements.h"
#include "cells/DgAnnotationCells.h"
#include "detailing/DgDetailingSymbol.h"
#include "cells/DgSharedCellElements.h"
