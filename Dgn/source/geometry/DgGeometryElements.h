// The geometry element classes, declared by hand because each reads and
// writes its own record fields.
#pragma once

#include "geometry/DgCurveElement.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgMeshElements.h"
#include "geometry/DgMultilineElements.h"
