// The element import protocol: every DGN element class carries one importer
// object under OdDgnImportPE::desc(). The model walk, and every importer
// that imports children (cells, shared cells, proxies, text nodes), calls
// runImport with the element and the block that is to own the result.
//
// The base class is attached to OdDgElement, so a class without an importer
// of its own is converted generically: the element draws itself through the
// explode vectorizer and every drawn primitive becomes an entity. The
// specific importers fall back to that conversion where they cannot make
// their own entities.
//
// Importer objects are static, one per importer class; their reference
// counting does nothing. Only the base has a run-time class: every importer
// answers isA() with it.
#pragma once

#include "OdRxObject.h"
#include "OdSmartPtr.h"

class OdDgDatabase;
class OdDgElement;
class OdDgView;
class OdDbBlockTableRecord;

namespace TD_DGN_IMPORT
{
class OdDgnImportPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgnImportPE);

public:
  OdDgnImportPE() = default;
  ~OdDgnImportPE() override = default;

  // Static objects: counting references would only invite a delete.
  void addRef() override {}
  void release() override {}
  long numRefs() const override { return 1; }

  // Filters and converts one element; never throws. A conversion that
  // fails half done keeps what it appended to `owner` before the failure.
  virtual void runImport(OdDgElement* element, OdDbBlockTableRecord* owner);
  // Whether the element is to be imported (visibility, level display and
  // freeze, the level mask of the view, the view's switches, the shared
  // cell's own display test). Every element passes while invisible
  // elements are imported.
  virtual bool canImportElement(OdDgElement* element);
  // The generic conversion: the element drawn through the explode
  // vectorizer in the import view, its entities appended to `owner`.
  virtual void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner);
};
typedef OdSmartPtr<OdDgnImportPE> OdDgnImportPEPtr;

// The importer of element classes whose elements the import drops.
class IgnoredElementImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

// The view the generic conversion draws through: the import view of the
// model when the import holds one, else the first view of the database's
// active view group (with `viewIndex` 0 to 7 the first of that index),
// else a new default view.
OdSmartPtr<OdDgView> chooseImportView(OdDgDatabase* database, OdUInt8 viewIndex);
// The importer's "ImportViewIndex" as an unsigned byte (255 without an
// import); OdError_InvalidVariantType for a value of another kind.
OdUInt8 importViewIndex();

// The static base importer, as the registration attaches it to OdDgElement.
OdDgnImportPE* baseElementImporter();
// The static importer that imports nothing.
IgnoredElementImportPE* ignoredElementImporter();
} // namespace TD_DGN_IMPORT
