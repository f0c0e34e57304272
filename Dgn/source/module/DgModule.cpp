#include "module/DgModule.h"
#include "OdRxRasterServices.h"
#include "OdOleItemHandler.h"
#include "references/DgRasterImageDraw.h"
#include "references/DgReferenceImages.h"

#include "cacherecording/DgCacheRecording.h"
#include "cloning/DgCloneFilers.h"
#include "models/DgViewExtensions.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "database/DgLockFlags.h"
#include "elements/DgAttributeLinkage.h"
#include "geometry/DgBrepBuilderData.h"
#include "solids/DgSolidBrep.h"
#include "cells/DgCellBoundaryClip.h"
#include "record/DgCompoundStorage.h"
#include "cells/DgCellRefinement.h"
#include "cells/DgProxyGraphicsCache.h"
#include "storage/DgIdMapping.h"
#include "dimensions/DgDimAssocReactor.h"
#include "dimensions/DgDimensionHooks.h"
#include "dimensions/DgDimStyleTable.h"
#include "texttables/DgTableElement.h"
#include "geometry/DgMatrixElements.h"
#include "references/DgAttachmentLoadRules.h"
#include "extensions/DgExtendedGraphicsElement.h"
#include "elements/DgFileHeaderLoadRules.h"
#include "linestyles/DgTableLoadRules.h"
#include "models/DgViewLoadRules.h"
#include "elements/DgElement.h"
#include "cells/DgElementExtensions.h"
#include "registry/DgElementTypeTable.h"
#include "extensions/DgExtensionClasses.h"
#include "extensions/DgGeometryCacheElement.h"
#include "extensions/DgItemTypeBinXmlCodec.h"
#include "registry/DgExtensionRegistries.h"
#include "module/DgExtensionTables.h"
#include "rsc/DgLineStyleRscMap.h"
#include "linkages/DgLinkageKinds.h"
#include "models/DgModelReactor.h"
#include "models/DgModelSheet.h"
#include "models/DgModelTableEntry.h"
#include "extensions/DgNamedControls.h"
#include "itemtypes/DgECLookup.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "elements/DgGraphicsElementPE.h"
#include "geometry/DgCurveElement.h"
#include "geometry/DgMultilineElements.h"
#include "cells/DgSharedCellElements.h"
#include "drawing/DgGsLayoutHelper.h"
#include "drawing/DgDrawingServices.h"
#include "cloning/DgCloningServices.h"
#include "symbology/DgSymbology.h"
#include "linestyles/DgImportLineStylePE.h"
#include "linestyles/DgLinetyper.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgLayerOverrides.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "elements/DgOverrules.h"
#include "extensions/DgPropertyAttributes.h"
#include "storage/DgProxyClass.h"
#include "rsc/RscFont.h"
#include "tags/DgTagElements.h"
#include "registry/DgRegistryClasses.h"
#include "module/DgDatabaseSideClasses.h"
#include "rsc/DgFontTable.h"
#include "rsc/DgRscFontMap.h"
#include "database/DgRxEvent.h"
#include "hosting/DgHostAccessPE.h"
#include "hosting/DgEntityHyperlinkPE.h"
#include "cells/DgSmartSolid.h"
#include "solids/DgModelerGeometry.h"
#include "elements/DgSummaryInfo.h"
#include "tables/DgTables.h"
#include "text/DgTextExtensions.h"
#include "references/DgReferenceClip.h"
#include "dimensions/DgDimensionExportPE.h"
#include "OdRxDictionary.h"
#include "OdRxDynamicLinker.h"
#include "OdError.h"
#include "cells/DgAssocRegionElements.h"
#include "geometry/DgCurveElement.h"
#include "module/DgElementKinds.h"
// The kinds' answers to the element base (elements/DgElementHooks.h).
#include "database/DgDatabaseHooks.h"
#include "elements/DgElementHooks.h"
#include "cells/DgCellElementHooks.h"
#include "geometry/DgGeometryElementHooks.h"
#include "levels/DgLevelElementHooks.h"
#include "linkages/DgLinkageElementHooks.h"
#include "materials/DgMaterialMapperData.h"
#include "materials/DgMaterialTable.h"
#include "materials/DgMaterialXmlHooks.h"
#include "linestyles/DgLineStyleElementHooks.h"
#include "models/DgModelElementHooks.h"
#include "extensions/DgExtensionElementHooks.h"
#include "symbology/DgElementPatternDraw.h"
#include "levels/DgLevelTable.h"
#include "levels/DgLevelMask.h"
#include "environment/DgEnvironmentMapTable.h"
#include "printstyles/DgPrintStyleDatabaseHooks.h"
#include "linkages/DgDependencyKinds.h"
#include "references/DgReferencedFiles.h"
#include "module/DgPlotStyleServices.h"
#include "v7io/Dgn7IOModule.h"

namespace
{
std::mutex g_moduleMutex;
int g_startCount = 0;
OdDgElementTypeTable* g_table = nullptr;
// What the running start registered, undone newest first.
std::vector<std::function<void()>> g_undo;

template <class T>
void registerClass()
{
  T::rxInit();
  g_undo.push_back([] { T::rxUninit(); });
}

void undoAll()
{
  while (!g_undo.empty())
  {
    std::function<void()> step = std::move(g_undo.back());
    g_undo.pop_back();
    try
    {
      step();
    }
    catch (const OdError&)
    {
      // A class someone else removed already; the rest must still go.
    }
  }
  OdDgElementTypeTable::stopInstance();
  g_table = nullptr;
}

// The process-wide maps the library fills from the host's resource files
// while it runs: the resource fonts and their numbers, and the resource
// line styles. A stop lets them go, so that a later start reads the files
// its host names then, and no font outlives the class it was made of.
void releaseResourceMaps()
{
  odDgClearRscFonts();
  odDgClearRegisteredFontNames();
  OdDgRscFontMap::releaseInstance();
  odDgReleaseRscLineStyleMap();
}
// 1 when the loaded V7 module holds a start of this library (it loaded the
// library's module because nobody else had), else 0.
int v7HoldsLibrary()
{
  const OdRxModulePtr loaded = odrxDynamicLinker()->getModule(kOdDgn7IOModuleName);
  const OdDgn7IOModuleImpl* v7 = dynamic_cast<const OdDgn7IOModuleImpl*>(loaded.get());
  return v7 && v7->holdsLibraryModule() ? 1 : 0;
}

// Gives back every load of the V7 module, which stops it.
void unloadV7Module()
{
  OdRxDynamicLinker* linker = odrxDynamicLinker();
  try
  {
    while (linker->numLoads(kOdDgn7IOModuleName) > 0)
      if (!linker->unloadModule(kOdDgn7IOModuleName))
        break;
  }
  catch (const OdError&)
  {
    // A module that refuses to stop stays loaded; the library still stops.
  }
}
} // namespace

void odDgInitialize()
{
  std::lock_guard<std::mutex> lock(g_moduleMutex);
  if (g_startCount > 0)
  {
    ++g_startCount;
    return;
  }
  g_table = OdDgElementTypeTable::startInstance();
  // Plot-style contexts load their tables through it.
  odDgRegisterPlotStyleServicesModule();
  // Raster headers have their pixels made into an image through it.
  odGiRegisterRasterServicesModule();
  // Files that are no compound file are read by the V7 module, loaded by
  // name when the first one comes.
  odDgRegisterV7Module();
  // Bodies that smart solids embed are handed to the modeler module, and
  // the import's explode sets its parameters; a host that entered a module
  // of its own under the name keeps it.
  if (!odrxDynamicLinker()->isStaticModule(OdString(L"TG_ModelerGeometry")))
    odDgRegisterModelerGeometryModule();
  try
  {
    // The levels the last view set up hid are ids of that run's databases;
    // the last thing a stop does is forget them, so that no id of a freed
    // stub is compared against after it.
    g_undo.push_back([] { odDgHiddenLevelListClear(); });
    odDgRegisterPropertyClasses(g_undo);
    registerClass<OdDgElement>();
    registerClass<OdDgProxyElement>();
    registerClass<OdDgComplexProxyElement>();
    registerClass<OdDgModel>();
    registerClass<OdDgProxyClass>();
    registerClass<OdDgIdMapping>();
    registerClass<OdDgIdMappingImpl>();
    registerClass<OdDgIdMappingIter>();
    registerClass<OdDgIdMappingIterImpl>();
    odDgRegisterCollectionClasses();
    g_undo.push_back([] { odDgUnregisterCollectionClasses(); });
    registerClass<OdDgRxEvent>();
    registerClass<OdDgDatabase>();
    registerClass<OdDgTransactionReactor>();
    odDgRegisterDatabaseExtensions(g_undo);
    odDgRegisterEditorClasses(g_undo);
    // The compound-file objects; a host that registered them itself keeps
    // its registration.
    if (!OdDgOle2Stream::desc())
      registerClass<OdDgOle2Stream>();
    if (!OdDgOle2Storage::desc())
      registerClass<OdDgOle2Storage>();
    // OLE frames keep their embedded objects' bytes in item handlers; a
    // host that registered a handler class of its own keeps it.
    if (!OdOleItemHandler::desc())
      registerClass<OdOleItemHandler>();
    {
      OdSmartPtr<OdDgEditorImpl> service = OdDgEditorImpl::createObject();
      odrxSysRegistry()->putAt(OdString("OdDgEditor"), service.get());
      odrxSysRegistry()->putAt(OdString("OdDgRxEvent"), service.get());
      g_undo.push_back([] {
        odrxSysRegistry()->remove(OdString("OdDgRxEvent"));
        odrxSysRegistry()->remove(OdString("OdDgEditor"));
      });
    }
    odDgRegisterReactorAndSummaryClasses(g_undo);
    odDgRegisterModelReactorClass(g_undo);
    registerClass<OdGsDeviceForDgModel>();
    // The drawing context, its variants and its drawing data.
    registerClass<OdGiContextForDgDatabase>();
    registerClass<OdGiContextForDgDatabaseToDisplayStyleSupport>();
    registerClass<OdGiContextForDgDatabaseToPlotStyleSupport>();
    registerClass<OdGiContextForDgDatabaseToExport>();
    registerClass<OdGiLayerOverridesForDgDatabase>();
    registerClass<OdGiAuxDataForDgDatabase>();
    // The node vectorizers draw DGN line styles through.
    odDgRegisterLineStyleRenderer(g_undo);
    registerClass<OdDgAttributeLinkage>();
    registerClass<OdDgElementOverrule>();
    registerClass<OdDgGeometryOverrule>();
    registerClass<OdDgHighlightOverrule>();
    registerClass<OdDgGripOverrule>();
    registerClass<OdDgTransformOverrule>();
    registerClass<OdDgOsnapOverrule>();
    registerClass<OdDgGripPointsPE>();
    registerClass<OdDgImportLineStylePE>();
    registerClass<OdDgModelSheetPE>();
#define DG_ABSTRACT_CLASS(Name, Parent) registerClass<Name>();
// An element class enters the type table as it registers.
#define DG_ELEMENT_CLASS(Name, Parent, Type, Column) registerClass<Name>();
#define DG_UNTYPED_CLASS(Name, Parent) registerClass<Name>();
#include "registry/DgElementClasses.def"
#undef DG_UNTYPED_CLASS
#undef DG_ELEMENT_CLASS
#undef DG_ABSTRACT_CLASS
    // The graphic proxies rank under the graphic element class, which the
    // element classes above bring.
    registerClass<OdDgProxyGraphicsElement>();
    registerClass<OdDgComplexProxyGraphicsElement>();
    // What kinds ask of the loader for their records; the table goes with
    // the module, so nothing is undone here.
    odDgRegisterCellRefinement(*g_table);
    odDgRegisterTagSetRefinement(*g_table);
    odDgRegisterApplicationDataRefinement(*g_table);
    odDgRegisterExtendedGraphicsRefinement(*g_table);
    odDgRegisterControlElementRefinement(*g_table);
    odDgRegisterDimensionHooks(*g_table);
    odDgRegisterSharedCellSaveHooks(*g_table);
    odDgRegisterTableElementHooks(*g_table);
    odDgRegisterDisplayStyleHooks(*g_table);
    // What the loader decides by record type alone, for the kinds that need
    // another answer than every other record gets.
    odDgRegisterTagSetLoadRules(g_undo);
    odDgRegisterAttachmentLoadRules(g_undo);
    odDgRegisterMatrixLoadRules(g_undo);
    odDgRegisterFileHeaderLoadRules(g_undo);
    odDgRegisterSharedCellLoadRules(g_undo);
    odDgRegisterApplicationDataLoadRules(g_undo);
    odDgRegisterControlElementLoadRules(g_undo);
    odDgRegisterTableLoadRules(g_undo);
    odDgRegisterViewLoadRules(g_undo);
    odDgRegisterModelIndexHooks(g_undo);
    // What the database asks of the kinds (database/DgDatabaseHooks.h).
    odDgRegisterLevelDatabaseHooks(g_undo);
    odDgRegisterPrintStyleDatabaseHooks(g_undo);
    odDgRegisterTextDatabaseHooks();
    odDgRegisterTagDatabaseHooks(g_undo);
    odDgRegisterSchemaElementHooks(g_undo);
    odDgRegisterECLookupHooks(g_undo);
    odDgRegisterLineStyleDatabaseHooks();
    odDgRegisterColorTableDatabaseHooks();
    odDgRegisterLightDatabaseHooks();
    odDgRegisterViewDatabaseHooks();
    odDgRegisterModelDatabaseHooks();
    odDgRegisterReferenceDatabaseHooks();
    odDgRegisterRasterImageDrawHooks();
    odDgRegisterDisplayStyleDatabaseHooks();
    odDgRegisterPrototypeElementHooks();
    odDgRegisterEnvironmentMapDatabaseHooks();
    odDgRegisterDependencyDatabaseHooks();
    odDgRegisterResourceDatabaseHooks();
    odDgRegisterCellDatabaseHooks();
    odDgRegisterGraphicsElementExtensions(g_undo);
    odDgAttachLineStyleDataPE({OdDgCurveElement2d::desc(), OdDgCurveElement3d::desc(), OdDgMultiline::desc(),
                               OdDgSharedCellReference::desc()},
                              g_undo);
    odDgRegisterCellFamilyExtensions(g_undo);
    odDgRegisterCurveElementExtensions(g_undo);
    odDgRegisterBrepBuilderExtensions(g_undo);
    odDgRegisterSolidBrepExtensions(g_undo);
    odDgRegisterProxyGraphicsCacheExtension(g_undo);
    odDgRegisterSmartSolidExtensions(g_undo);
    // What generic host code asks of layouts, blocks, block references,
    // layers, materials and visual styles.
    odDgRegisterHostAccessExtensions(g_undo);
    // What hosts ask every element about its hyperlinks.
    odDgRegisterEntityHyperlinkExtension(g_undo);
    odDgRegisterAssocRegionExtensions(g_undo);
    odDgRegisterDatabaseSideClasses(g_undo);
    // Below the filer interface the database side registers.
    odDgRegisterFilerClasses(g_undo);
    odDgRegisterCellExtensions(g_undo);
    odDgRegisterTextExtensions(g_undo);
    odDgRegisterReferenceClipExtensions(g_undo);
    odDgRegisterDimensionExtensions(g_undo);
    // What the element base asks of the kinds; emptied again at stop.
    odDgResetElementHooksOnStop(g_undo);
    odDgResetDatabaseHooksOnStop(g_undo);
    odDgRegisterGeometryElementHooks();
    odDgRegisterDimStyleTableHooks();
    odDgRegisterLevelElementHooks();
    odDgRegisterCellElementHooks();
    odDgRegisterLinkageElementHooks();
    odDgRegisterLineStyleElementHooks();
    odDgRegisterModelElementHooks();
    odDgRegisterExtensionElementHooks();
    odDgRegisterMaterialXmlHooks();
    odDgRegisterMaterialTableHooks();
    odDgRegisterMaterialDrawingHooks();
    // The patterns an element draws after its own geometry.
    odDgElementHooks().drawElementPatterns = &odDgDrawElementPatternsSafely;
    odDgRegisterGeometryCacheElementHooks();
    odDgInstallBinXmlItemTypeXAttributeCodec();
    odDgViewExtensionsInit();
    g_undo.push_back([] { odDgViewExtensionsUninit(); });
    // The extension families, then the two id registries over them: the
    // linkage creators once the linkage classes stand, the X-attribute
    // handlers once the X-attribute classes do.
    odDgRegisterExtensionClasses(g_undo);
    odDgStartExtensionRegistries(odDgExtensionMakers());
    g_undo.push_back([] { odDgStopExtensionRegistries(); });
    odDgFillLinkageCreators();
    odDgFillTypedLinkageCreators();
    odDgFillXAttributeHandlers();
    // The element base resolves symbology and draws patterns through the
    // symbology kind.
    odDgRegisterSymbology();
    // The services above the kinds fill the hooks the kinds and the
    // database call them through.
    odDgRegisterDrawingServices(g_undo);
    odDgRegisterCloning();
    // The resource fonts' class comes last and goes first: the fonts the
    // run read are let go before it (releaseResourceMaps).
    odDgInitRscFontClass();
    g_undo.push_back([] { odDgUninitRscFontClass(); });
    // Kinds that store a drawing of themselves (text tables as they save)
    // record it through the cache recorder.
    odDgElementHooks().createGraphicsCache = [](const OdDgGraphicsElement& element, OdInt32 regenType,
                                                OdUInt16 version) {
      OdDgCreateGraphicsCacheTool tool;
      return tool.createGraphicsCache(OdDgGraphicsElementPtr(const_cast<OdDgGraphicsElement*>(&element)), regenType,
                                      version);
    };
  }
  catch (...)
  {
    undoAll();
    throw;
  }
  g_startCount = 1;
}

void odDgUninitialize()
{
  std::unique_lock<std::mutex> lock(g_moduleMutex);
  if (g_startCount == 0)
    return;
  // The V7 module goes before the classes it tagged: on the last stop (the
  // start the module itself may hold of the library not counted), it is
  // unloaded first, outside the lock, as giving back its hold stops the
  // library once more through this function.
  if (g_startCount == 1 + v7HoldsLibrary())
  {
    lock.unlock();
    unloadV7Module();
    lock.lock();
    if (g_startCount == 0)
      return;
  }
  if (--g_startCount == 0)
  {
    releaseResourceMaps();
    undoAll();
  }
}

bool odDgIsInitialized()
{
  std::lock_guard<std::mutex> lock(g_moduleMutex);
  return g_startCount > 0;
}

void OdDgnModule::initApp()
{
  odDgInitialize();
}

void OdDgnModule::uninitApp()
{
  odDgUninitialize();
}

OdRxModule* odDgCreateModule(const OdString& moduleName)
{
  return OdRxStaticModule<OdDgnModule>::createModule(moduleName);
}

void odDgRegisterStaticModule()
{
  if (!odrxDynamicLinker()->isStaticModule(OdString(OD_DGN_MODULE_NAME)))
    odrxDynamicLinker()->registerStaticModule(OdString(OD_DGN_MODULE_NAME), odDgCreateModule);
}
