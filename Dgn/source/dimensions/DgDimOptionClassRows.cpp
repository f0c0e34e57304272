// The run-time members of the member-less dimension options (units,
// alternate formats, symbols): the rows of DgExtensionClasses.def that
// DgDimOptions.h declares.
#include "dimensions/DgDimOptions.h"

#define DG_EXT_KINDS_UNDER_OdDgDimOption ~, 1
#define DG_EXT_KINDS_UNDER_OdDgDimOptionUnits ~, 1
#define DG_EXT_KINDS_UNDER_OdDgDimOptionAltFormat ~, 1
#define DG_EXT_KINDS_UNDER_OdDgDimOptionSymbol ~, 1
#define DG_EXT_KINDS_UNDER_OdDgDimOptionPrefixSuffixSymbol ~, 1
#include "extensions/DgExtensionClassDefinition.h"
