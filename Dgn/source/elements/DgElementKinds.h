// Every class of the element vocabulary (DgElementClasses.def) declared:
// for the registry and the few lists that need every kind (class
// definitions, registration, the dimension kind codes). Anything else
// includes the header of the family it uses.
#pragma once

#include "DgElement.h"
#include "DgRecordOnlyElements.h"
#include "DgTableRecordClasses.h"
#include "DgLevelClasses.h"
#include "DgViewClasses.h"
#include "DgTextTableClasses.h"
#include "DgOwnRecordElements.h"
#include "DgDimStyleRecord.h"
#include "DgGeometryElements.h"
#include "DgCellElements.h"
#include "DgLightElements.h"
#include "DgImageBackground.h"
#include "DgModelSheetDrawElement.h"
#include "DgLinkSetElement.h"
#include "DgElementTemplateElement.h"
#include "DgLevelMaskGroupElement.h"
#include "DgExtendedGraphicsElement.h"
#include "DgTableElement.h"
#include "DgRasterComponentElements.h"
#include "DgTables.h"
