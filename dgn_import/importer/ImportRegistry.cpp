/*
 * Attaches an importer object to each DGN element class of a table, as a protocol extension that
 * is later found by querying the element. The table is expanded twice, first to declare the
 * importer functions and then to build the rows that the functions below walk. Registering comes
 * first; the text node rows can then be switched between their two importers, and unregistering
 * takes all rows off again.
 */
#include "importer/DgnImportRegistry.h"

#include "OdError.h"
#include "OdRxClass.h"
#include "module/DgElementKinds.h"
#include "protocol/OdDgnImportPE.h"

namespace TD_DGN_IMPORT
{
// The rows name their importers by function; each is declared here so that
// a row needs nothing else.
#define DGN_IMPORT_PE(DgnClass, importerFunction) OdDgnImportPE* importerFunction();
#define DGN_IMPORT_TEXT_NODE_PE(DgnClass, asOneTextFunction, explodingFunction)                       \
  OdDgnImportPE* asOneTextFunction();                                                                 \
  OdDgnImportPE* explodingFunction();
#include "importer/DgnImportProtocols.def"

// Elements of the classes the import drops.
OdDgnImportPE* droppedElementImporter()
{
  return ignoredElementImporter();
}

namespace
{
// Holds functions, not their results: class descriptors and importers are asked for when a row is
// used, not while static data is being set up.
struct Row
{
  OdRxClass* (*dgnClass)();
  OdDgnImportPE* (*importer)();
  OdDgnImportPE* (*exploding)(); // text nodes only
};

const Row kRows[] = {
#define DGN_IMPORT_PE(DgnClass, importerFunction) {&DgnClass::desc, &importerFunction, nullptr},
#define DGN_IMPORT_TEXT_NODE_PE(DgnClass, asOneTextFunction, explodingFunction)                       \
  {&DgnClass::desc, &asOneTextFunction, &explodingFunction},
#include "importer/DgnImportProtocols.def"
};

OdRxClass* classOf(const Row& row)
{
  // The descriptor is null until its class has been registered, so the DGN classes must be
  // initialized before importers are attached.
  OdRxClass* cls = row.dgnClass();
  if (!cls)
    throw OdError(eNotInitializedYet);
  return cls;
}

OdRxClass* protocolClass()
{
  OdRxClass* cls = OdDgnImportPE::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  return cls;
}
} // namespace

void registerElementImportPEs(bool explodeTextNodes)
{
  OdRxClass* protocol = protocolClass();
  for (const Row& row : kRows)
  {
    OdDgnImportPE* importer = row.exploding && explodeTextNodes ? row.exploding() : row.importer();
    classOf(row)->addX(protocol, importer);
  }
}

void unregisterElementImportPEs()
{
  // Does not go through protocolClass, which throws: at shutdown a class that is already gone is
  // just skipped.
  OdRxClass* protocol = OdDgnImportPE::desc();
  if (!protocol)
    return;
  for (const Row& row : kRows)
    if (OdRxClass* cls = row.dgnClass())
      cls->delX(protocol);
}

void attachTextNodeImportPEs(bool exploding)
{
  OdRxClass* protocol = protocolClass();
  for (const Row& row : kRows)
    if (row.exploding)
    {
      OdRxClass* cls = classOf(row);
      // The importer in force comes off before the other goes on, so the class does not carry two
      // for one protocol.
      cls->delX(protocol);
      cls->addX(protocol, exploding ? row.exploding() : row.importer());
    }
}

unsigned registeredImportClassCount()
{
  // Counts table rows, whether or not they are attached at the moment.
  return static_cast<unsigned>(sizeof kRows / sizeof kRows[0]);
}
} // namespace TD_DGN_IMPORT
