#include "protocol/OdDgnImportPE.h"

#include "OdError.h"
#include "OdRxClass.h"

namespace TD_DGN_IMPORT
{
RX_DEFINE_CLASS_MEMBERS(OdDgnImportPE, OdRxObject, "OdDgnImportPE", false)
RX_DEFINE_NO_PSEUDOCONSTRUCTOR(OdDgnImportPE)

void OdDgnImportPE::runImport(OdDgElement*, OdDbBlockTableRecord*) {}
bool OdDgnImportPE::canImportElement(OdDgElement*)
{
  return true;
}
void OdDgnImportPE::convertElement(OdDgElement*, OdDbBlockTableRecord*) {}
void IgnoredElementImportPE::convertElement(OdDgElement*, OdDbBlockTableRecord*) {}

OdDgnImportPE* baseElementImporter()
{
  static OdDgnImportPE s_importer;
  return &s_importer;
}
IgnoredElementImportPE* ignoredElementImporter()
{
  static IgnoredElementImportPE s_importer;
  return &s_importer;
}
} // namespace TD_DGN_IMPORT
