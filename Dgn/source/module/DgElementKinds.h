// Every class of the element vocabulary (DgElementClasses.def) declared:
// for the module's lists that need every kind (registration) and the tests
// over the whole vocabulary. Anything else includes the header of the
// family it uses; each family defines its own rows' members.
#pragma once

#include "elements/DgElement.h"
#include "elements/DgRecordOnlyElements.h"
#include "linestyles/DgTableRecordClasses.h"
#include "levels/DgLevelClasses.h"
#include "models/DgViewClasses.h"
#include "text/DgTextTableClasses.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimStyleRecord.h"
#include "geometry/DgGeometryElements.h"
#include "cells/DgCellElements.h"
#include "lights/DgLightElements.h"
#include "lights/DgImageBackground.h"
#include "models/DgModelSheetDrawElement.h"
#include "levels/DgLinkSetElement.h"
#include "levels/DgElementTemplateElement.h"
#include "printstyles/DgPrintStyleTableRecord.h"
#include "printstyles/DgPrintStyleTable.h"
#include "levels/DgLevelMaskGroupElement.h"
#include "environment/DgEnvironmentMapTable.h"
#include "extensions/DgExtendedGraphicsElement.h"
#include "text/DgTableElement.h"
#include "references/DgRasterComponentElements.h"
#include "references/DgReferenceAttachment.h"
#include "tables/DgTables.h"
#include "displaystyles/DgDisplayStyleTable.h"
