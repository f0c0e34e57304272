// Finding an element's link tree among its link-node X-attributes
// (handler 0x56F50000): the tree hangs from the root folder, the
// X-attribute numbered 1 whose node is a folder.
#pragma once

#include <vector>

#include "extensions/DgExtensionClasses.h"

// The position of the first X-attribute that is a link-node X-attribute
// numbered 1 whose node is a folder, or -1 when there is none. An entry
// numbered 1 that holds no folder (damage, or a foreign writer) is passed
// over and the search goes on. OdError(eNotInitializedYet) while no
// link-node codec is installed (DgLinkNodes.h).
int odDgFindLinkTreeXAttribute(const std::vector<OdDgXAttributePtr>& xAttributes);
