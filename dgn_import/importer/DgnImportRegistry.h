// The element importers of DgnImportProtocols.def attached to their DGN
// classes as the OdDgnImportPE extension, for the length of a run.
#pragma once

namespace TD_DGN_IMPORT
{
// Attaches every row's importer, replacing one present; the text nodes
// get their exploding importers when `explodeTextNodes`. The DGN library
// must be started (eNotInitializedYet otherwise).
void registerElementImportPEs(bool explodeTextNodes);
// Removes the extension from every class of the table, whichever importer
// it carries; nothing for a class that carries none.
void unregisterElementImportPEs();
// The text node classes' importers: the exploding ones, or those that
// make one multi-line text per node.
void attachTextNodeImportPEs(bool exploding);
// The classes of the table, in its order (each once).
unsigned registeredImportClassCount();
} // namespace TD_DGN_IMPORT
