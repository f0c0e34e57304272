// Output cut at the boundaries of a path's source segments.
#include "linestyles/DgLinetyper.h"

void OdGiDgLinetypeApplierImpl::setSegmentMarker(OdInt32) {}
