#include "linestyles/DgImportLineStylePE.h"

#include "OdRxClass.h"

// No pseudo-constructor: the interface has no implementation of its own.
RX_NO_CONS_DEFINE_MEMBERS(OdDgImportLineStylePE, OdRxObject)
