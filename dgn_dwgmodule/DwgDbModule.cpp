#include "OdDwgDbModule.h"

#include "DwgDbModuleParts.h"
#include "OdDgXDataBuffer.h"
#include "OdDbHostAppServices.h"
#include "OdError.h"
#include "OdGiGeometry.h"
#include "OdRxClass.h"
#include "OdRxDynamicLinker.h"
#include "OdRxObjectImpl.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgElementXData.h"
#include "levels/DgLevelClasses.h"
#include "module/DgModule.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceClip.h"
#include "references/DgReferencedFiles.h"

const OdChar* const kOdDwgDbModuleName = L"ZO_VorOz";

RX_NO_CONS_DEFINE_MEMBERS(OdDwgDbModule, OdRxModule)

OdDwgDbModulePtr odDwgDbLoadModule()
{
  OdRxModulePtr module = odrxDynamicLinker()->loadModule(kOdDwgDbModuleName, true);
  if (module.isNull())
    return OdDwgDbModulePtr();
  OdDwgDbModule* dwg = dynamic_cast<OdDwgDbModule*>(module.get());
  if (!dwg)
  {
    // The load just taken is given back before the refusal.
    module.release();
    odrxDynamicLinker()->unloadModule(kOdDwgDbModuleName);
    throw OdError(eNotThatKindOfClass);
  }
  return OdDwgDbModulePtr(dwg);
}

namespace
{
// Each extension call loads the module by name again (the linker answers
// the running instance) and gives that load back after the call, so a
// module unloaded meanwhile is never called.
class ModuleCall
{
public:
  ModuleCall() : m_module(odDwgDbLoadModule()) {}
  ~ModuleCall()
  {
    if (!m_module.isNull())
    {
      m_module.release();
      odrxDynamicLinker()->unloadModule(kOdDwgDbModuleName);
    }
  }
  ModuleCall(const ModuleCall&) = delete;
  ModuleCall& operator=(const ModuleCall&) = delete;
  OdDwgDbModule* operator->() const { return m_module.get(); }
  explicit operator bool() const { return !m_module.isNull(); }

private:
  OdDwgDbModulePtr m_module;
};

// The drawing database that stands behind the DGN database the reference
// code holds for a DWG or DXF attachment.
OdRxObjectPtr drawingBehind(OdDgDatabase* standIn)
{
  return standIn ? OdDgReferenceDatabaseRegistry::drawingOf(*standIn) : OdRxObjectPtr();
}

class OdDgDwgReferenceAttachmentPEImpl : public OdDgDwgReferenceAttachmentPE
{
public:
  OdDgDatabasePtr loadReferencedDrawing(OdDgDatabase* host, const OdString& path, int shareMode,
                                        bool multiThreaded) const override
  {
    ModuleCall module;
    if (!module || !host)
      return OdDgDatabasePtr();
    OdDbDatabasePtr drawing = module->loadReferencedDrawing(host, path, shareMode, multiThreaded);
    if (drawing.isNull() || !host->appServices())
      return OdDgDatabasePtr();
    // The reference code keeps DGN databases per file; an empty one stands
    // for the drawing there and keeps it alive for as long.
    OdDgDatabasePtr standIn = host->appServices()->createDatabase(0);
    OdDgReferenceDatabaseRegistry::keepDrawing(*standIn, drawing.get());
    return standIn;
  }
  void drawReferencedDrawing(OdDgDatabase* host, OdDgDatabase* referenced, const OdString& layout,
                             bool lineWeightDisplay, OdGiWorldDraw* wd) const override
  {
    ModuleCall module;
    if (module)
      module->drawReferencedDrawing(host, drawingBehind(referenced).get(), layout, lineWeightDisplay, wd);
  }
  double getDrawingUnitsFactor(OdDgDatabase* host, OdDgDatabase* referenced) const override
  {
    ModuleCall module;
    if (!module)
      return 1.0;
    return module->getDrawingUnitsFactor(host, drawingBehind(referenced).get());
  }
  void importLayersAsLevels(OdDgDatabase* referenced, OdDgLevelTable* levels) const override
  {
    ModuleCall module;
    if (module)
      module->importLayersAsLevels(drawingBehind(referenced).get(), levels);
  }
  void applyLevelsToLayers(OdDgDatabase* referenced, OdDgLevelTable* levels) const override
  {
    ModuleCall module;
    if (module)
      module->applyLevelsToLayers(drawingBehind(referenced).get(), levels);
  }
  void extendByDrawingExtents(OdDgDatabase* referenced, OdGeExtents3d& extents) const override
  {
    ModuleCall module;
    if (module)
      module->extendByDrawingExtents(drawingBehind(referenced).get(), extents);
  }
};

class OdDgElementXDataPEImpl : public OdDgElementXDataPE
{
public:
  OdRxObjectPtr getXData(const OdDgElement* element, const OdString& key) const override
  {
    ModuleCall module;
    if (!module)
      return OdRxObjectPtr();
    return OdRxObjectPtr(module->getXData(element, key).get());
  }
  void setXData(OdDgElement* element, const OdRxObject* list) const override
  {
    const OdResBuf* chain = dynamic_cast<const OdResBuf*>(list);
    if (list && !chain)
      throw OdError(eNotThatKindOfClass);
    ModuleCall module;
    if (module)
      module->setXData(element, chain);
  }
};

class OdDwgDbModuleImpl : public OdDwgDbModule
{
public:
  void initApp() override
  {
    if (!OdResBuf::desc())
      throw OdError(eNotInitializedYet);
    m_library = odrxDynamicLinker()->loadModule(OdString(OD_DGN_MODULE_NAME), true);
    if (!OdDgElement::desc())
    {
      releaseLibrary();
      throw OdError(eNotInitializedYet);
    }
    try
    {
      OdDwgDbModule::rxInit();
    }
    catch (...)
    {
      releaseLibrary();
      throw;
    }
    // The element classes' module stays loaded while its classes carry
    // this module's extensions.
    m_elementModule = OdDgElement::desc()->module();
    OdDgElement::desc()->addX(OdDgElementXDataPE::desc(), &m_xdata);
    OdDgReferenceAttachmentHeader::desc()->addX(OdDgDwgReferenceAttachmentPE::desc(), &m_reference);
  }
  void uninitApp() override
  {
    if (OdDgReferenceAttachmentHeader::desc())
      OdDgReferenceAttachmentHeader::desc()->delX(OdDgDwgReferenceAttachmentPE::desc());
    if (OdDgElement::desc())
      OdDgElement::desc()->delX(OdDgElementXDataPE::desc());
    m_elementModule.release();
    OdDwgDbModule::rxUninit();
    releaseLibrary();
  }

  OdResBufPtr getXData(const OdDgElement* element, const OdString& appName) override
  {
    if (!element)
      return OdResBufPtr();
    const OdDgXDataBuffer buffer = odDgReadXDataBuffer(element);
    return buffer.getXData(element->database(), appName);
  }
  void setXData(OdDgElement* element, const OdResBuf* chain) override
  {
    if (!element)
      throw OdError(eNullObjectPointer);
    const OdUInt16 id = OdDgElementXDataPE::kMarkerLinkageId;
    if (!chain)
    {
      element->removeLinkages(id);
      return;
    }
    // Applications are resolved and levels translated through the
    // element's database: an element outside one takes no XData.
    OdDgDatabase* db = element->database();
    if (!db)
      throw OdError(eNoDatabase);
    OdDgXDataBuffer buffer = odDgReadXDataBuffer(element);
    buffer.setXData(db, chain);
    const std::vector<OdUInt8> payload = odDgWriteXDataPayload(buffer, db);
    element->removeLinkages(id);
    // A buffer without applications leaves no linkage, not a linkage that
    // holds nothing.
    if (payload.size() > 4)
    {
      const OdResult r = element->addRawLinkage(id, payload.data(), payload.size());
      if (r != eOk)
        throw OdError(r);
    }
  }
  OdDbDatabasePtr loadReferencedDrawing(OdDgDatabase* dgn, const OdString& path, int shareMode,
                                        bool multiThreaded) override
  {
    return odDwgDbLoadDrawing(dgn, path, shareMode, multiThreaded);
  }
  bool drawReferencedModelSpace(OdDgDatabase* dgn, OdRxObject* drawing, OdGiCommonDraw* target) override
  {
    return drawReferencedDrawing(dgn, drawing, OdString(), true, target);
  }
  void extendByDrawingExtents(OdRxObject* drawing, OdGeExtents3d& extents) override
  {
    odDwgDbExtendByDrawingExtents(dynamic_cast<OdDbDatabase*>(drawing), extents);
  }
  double getDrawingUnitsFactor(OdDgDatabase* dgn, OdRxObject* drawing) override
  {
    return odDwgDbDrawingUnitsFactor(dgn, dynamic_cast<OdDbDatabase*>(drawing));
  }
  void importLayersAsLevels(OdRxObject* drawing, OdDgLevelTable* levels) override
  {
    odDwgDbImportLayersAsLevels(dynamic_cast<OdDbDatabase*>(drawing), levels);
  }
  bool drawReferencedDrawing(OdDgDatabase* dgn, OdRxObject* drawing, const OdString& layoutName,
                             bool lineWeightDisplay, OdGiCommonDraw* target) override
  {
    return odDwgDbDrawDrawing(dgn, drawing, layoutName, lineWeightDisplay, target);
  }
  void applyLevelsToLayers(OdRxObject* drawing, OdDgLevelTable* levels) override
  {
    odDwgDbApplyLevelsToLayers(dynamic_cast<OdDbDatabase*>(drawing), levels);
  }

private:
  void releaseLibrary()
  {
    if (!m_library.isNull())
    {
      m_library.release();
      odrxDynamicLinker()->unloadModule(OdString(OD_DGN_MODULE_NAME));
    }
  }

  OdRxModulePtr m_library;
  OdStaticRxObject<OdDgElementXDataPEImpl> m_xdata;
  OdStaticRxObject<OdDgDwgReferenceAttachmentPEImpl> m_reference;
  OdRxModulePtr m_elementModule;
};
} // namespace

OdRxModule* odDwgDbCreateModule(const OdString& moduleName)
{
  return OdRxStaticModule<OdDwgDbModuleImpl>::createModule(moduleName);
}
