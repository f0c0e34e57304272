// What the element base asks of the X-attribute and named-control kinds
// (elements/DgElementHooks.h): item type libraries by name and element
// schema references.
#pragma once

// Fills the entries.
void odDgRegisterExtensionElementHooks();
