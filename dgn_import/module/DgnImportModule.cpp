#include "module/OdDgnImport.h"

#include "OdDbModelerGeometry.h"
#include "OdRxClass.h"
#include "OdRxDynamicLinker.h"
#include "importer/DgnImportSteps.h"
#include "importer/DgnImporter.h"
#include "importer/DgnProperties.h"
#include "module/DgModule.h"
#include "protocol/OdDgnImportPE.h"

RX_DEFINE_NAMED_BUILTIN_MEMBERS(TD_DGN_IMPORT::OdDgnImport, OdRxObject, "OdDgnImport", nullptr)
RX_DEFINE_NAMED_BUILTIN_MEMBERS(TD_DGN_IMPORT::OdDgnImportModule, OdRxModule, "OdDgnImportModule", nullptr)

const OdChar* const kOdDgnImportModuleName = L"TD_DgnImport";

namespace TD_DGN_IMPORT
{
namespace
{
const OdChar* const kDgnModule = L"" OD_DGN_MODULE_NAME;
const OdChar* const kLineStyleModule = L"AcDgnLS";

class DgnImportModule : public OdDgnImportModule
{
public:
  void initApp() override
  {
    // The DGN library's module is in the program's table whenever this
    // one is: the import cannot read a file without it.
    odDgRegisterStaticModule();
    // The solid import asks for the modeler module by name; without a
    // modeler kit entered before, it finds the one that builds nothing.
    odDbRegisterModelerGeometryModule();
    m_dgnModule = odrxDynamicLinker()->loadModule(kDgnModule, true);
    try
    {
      // The protocol class may be registered already by another user; it
      // is then theirs to remove.
      if (!OdDgnImportPE::desc())
      {
        OdDgnImportPE::rxInit();
        m_ownsProtocolClass = true;
      }
      m_lineStyleModule = odrxDynamicLinker()->loadModule(kLineStyleModule, true);
      setModuleLineStyleImporter(createLineStyleImporter().get());
    }
    catch (...)
    {
      uninitApp();
      throw;
    }
  }

  void uninitApp() override
  {
    // Only the load this module made is given back: the library stops
    // only when no other user holds it.
    if (!m_dgnModule.isNull())
    {
      m_dgnModule.release();
      odrxDynamicLinker()->unloadModule(kDgnModule);
    }
    if (m_ownsProtocolClass && OdDgnImportPE::desc())
      OdDgnImportPE::rxUninit();
    m_ownsProtocolClass = false;
    m_lineStyleModule.release();
    setModuleLineStyleImporter(nullptr);
  }

  OdDgnImportPtr create() override
  {
    return OdDgnImportPtr(DgnImporter::createObject().get());
  }

private:
  OdRxModulePtr m_dgnModule;
  OdRxModulePtr m_lineStyleModule;
  bool m_ownsProtocolClass = false;
};
} // namespace
} // namespace TD_DGN_IMPORT

OdRxModule* odDgnImportCreateModule(const OdString& moduleName)
{
  return OdRxStaticModule<TD_DGN_IMPORT::DgnImportModule>::createModule(moduleName);
}
