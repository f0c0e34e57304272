// The geometry element classes, declared by hand because each reads and
// writes its own record fields. Included by DgElement.h before the element
// vocabulary is expanded; the curve interface comes first, as most of the
// others derive from it.
#pragma once

#include "DgCurveElement.h"
#include "DgLinearElements.h"
#include "DgArcElements.h"
#include "DgBSplineCurveElements.h"
#include "DgBSplineSurfaceElements.h"
#include "DgComplexElements.h"
#include "DgMeshElements.h"
#include "DgMultilineElements.h"
