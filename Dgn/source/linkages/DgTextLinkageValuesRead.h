// The reading of the values texts and text nodes keep in linkages of their
// own (elements/DgTextLinkageValues.h): the linkage classes that carry them
// are linkage kinds, so the text records ask through the element hooks.
#pragma once

// Lets the text records read those values (elements/DgElementHooks.h).
void odDgRegisterTextLinkageValues();
