// The run-time members of the element classes of this family (lines, curves,
// arcs, complex elements, B-splines, DgnStore components and headers,
// meshes, matrices, multilines, the colour table): its rows of DgElementClasses.def.
#include "geometry/DgCurveElement.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgMeshElements.h"
#include "geometry/DgColorTableElement.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "geometry/DgDgnStoreHeader.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgMultilineElements.h"
#include "geometry/DgMatrixElements.h"

#define DG_CLASS_FAMILY_geometry ~, 1
#include "registry/DgClassDefinition.h"
