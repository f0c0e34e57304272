// The importer of elements that carry their graphics as a geometry cache
// (proxies of element kinds the DGN library does not model, and extended
// graphics elements): the cache becomes ordinary DGN elements (a 3D cell)
// that are imported through their own importers, grouped into a block of
// their own when there is more than one. Anything else goes to the
// generic conversion.
#pragma once

#include "OdString.h"
#include "protocol/OdDgnImportPE.h"

class OdDbDatabase;

namespace TD_DGN_IMPORT
{
class OdDgnProxyGraphicsElementImportPE : public OdDgnImportPE
{
public:
  // The proxies of graphic records derive from the element base in the DGN
  // library, so the base filter cannot see their invisible bit: it is read
  // from their display block here. Other elements filter as usual.
  bool canImportElement(OdDgElement* element) override;
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

// "ProxyEement_0x%04x" of the low 32 bits of the handle.
OdString proxyBlockBaseName(OdUInt64 handle);
// The first of base, base_1, base_2, ... that the database's block table
// does not hold (tested after the symbol-name repair), with the next
// counter recorded for the base name. OdError(eDuplicateRecordName) when
// no free name turns up within a bounded search.
OdString makeProxyBlockName(OdDbDatabase* database, const OdString& baseName);

OdDgnImportPE* proxyGraphicsImporter();
} // namespace TD_DGN_IMPORT
