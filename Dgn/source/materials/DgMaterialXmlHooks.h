// What material records ask of the material X-attribute class: its
// document text and the data of a new one (elements/DgElementHooks.h).
#pragma once

// Fills the two entries; called while the DGN module starts.
void odDgRegisterMaterialXmlHooks();
