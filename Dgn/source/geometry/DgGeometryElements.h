// The geometry element classes, declared by hand because each reads and
// writes its own record fields.
#pragma once

#include "DgCurveElement.h"
#include "DgLinearElements.h"
#include "DgArcElements.h"
#include "DgBSplineCurveElements.h"
#include "DgBSplineSurfaceElements.h"
#include "DgComplexElements.h"
#include "DgMeshElements.h"
#include "DgMultilineElements.h"
