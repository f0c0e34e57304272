// Item types as the files store them: one binary-XML document in an
// item-type X-attribute (DgXAttributesBinXml.h) each.
#pragma once

#include "elements/DgItemTypes.h"

// The binary-XML codec of the stored form.
const OdDgItemTypeXAttributeCodec& odDgBinXmlItemTypeXAttributeCodec();

// Installs it for the item-type caches unless a codec is installed
// already; the module start-up does.
void odDgInstallBinXmlItemTypeXAttributeCodec();
