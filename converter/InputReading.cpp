// Input reading: the input's kind by its extension, DWG and DXF read into the
// drawing database (a plain read, then a repairing one), and the lists the
// layout walk and the layer switches use. The input file is only ever read:
// never renamed, moved or written.
#include <climits>
#include <cstdlib>
#include <iostream>

#include "AppAuditInfo.h"
#include "CommonRoutines.h"
#include "DatabaseOperations.h"
#include "DeviceDatabaseAdapter.h"
#include "DgnBorders.h"
#include "DgnServices.h"
#include "LevelNames.h"
#include "OdRxObjectImpl.h"
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include "DrawingCompare.h"
#include "DrawingConverter.h"
#include "DriverGlobals.h"
#include "DriverState.h"
#include "FontReport.h"
#include "HostServices.h"
#include "ImportRoads.h"
#include "ImportSettings.h"
#include "OdDbDictionary.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "OdDbHostAppServicesObject.h"
#include "OdRxDynamicLinker.h"
#include "module/OdDgnImport.h"
#include "textstyles/DgnTextStyles.h"
#include "OutputFiles.h"
#include "OutputGuard.h"
#include "ProcessState.h"
#include "RasterInput.h"
#include "SaveRoads.h"

namespace
{
std::string lowerExtensionOf(const OdString& path)
{
  const std::string name = odStringToUtf8(path);
  const size_t dot = name.find_last_of('.');
  const size_t sep = name.find_last_of("/\\");
  if (dot == std::string::npos || dot == 0 || (sep != std::string::npos && dot < sep))
    return std::string();
  std::string ext = name.substr(dot);
  toLowerCase(ext);
  return ext;
}
} // namespace

int CDrawingConverter::ReadDwgFile(const OdString& path, OdDbDatabasePtr& db)
{
  if (!db.isNull())
    return 0;
  MyServices& services = hostServices();
  try
  {
    db = services.readFile(path, true, false);
    traceMessage("AutoCAD file succesfully opened");
    return 0;
  }
  catch (const OdError& e)
  {
    traceOdString("Read failed", e.description());
  }
  catch (...)
  {
  }
  try
  {
    traceOdString("Recovering DWG file", path);
    // The sink repairs while reading and keeps every audit report out of
    // the conversion's output.
    CAppAuditInfo audit;
    audit.setHostServices(&services);
    audit.setFixErrors(true);
    db = services.recoverFile(path, &audit, OdString());
    traceMessage("AutoCAD file succesfully recovered and open");
    return 0;
  }
  catch (const OdError& e)
  {
    traceOdString("Recover failed", e.description());
  }
  catch (...)
  {
  }
  // A last read under a plain name in the working directory, without code
  // page conversion. The drawing is copied there, never moved: the input
  // stays where it is whatever happens, and a file that already bears the
  // name is left alone.
  const std::string narrowPath = odStringToUtf8(path);
  traceString("Renaming DWG file", narrowPath);
  // The name is taken by creating the file exclusively: two runs in one
  // working directory never share a copy, and a file that is there already
  // is never opened.
  std::string retryName = "temp.dwg";
  int fd = ::open(retryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  for (int n = 1; fd < 0 && errno == EEXIST && n < 1000; ++n)
  {
    retryName = "temp-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".dwg";
    fd = ::open(retryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  }
  bool copied = false;
  if (fd >= 0)
  {
    ::close(fd);
    copied = copyFile(narrowPath, retryName, true);
    if (!copied)
      ::unlink(retryName.c_str());
  }
  if (copied)
  {
    try
    {
      db = services.readFile(utf8ToOdString(retryName), false, false);
    }
    catch (...)
    {
      db.release();
    }
    ::unlink(retryName.c_str());
    if (!db.isNull())
    {
      traceMessage("AutoCAD file succesfully recovered and open");
      return 0;
    }
  }
  db.release();
  logMessageString("Error reading DWG file", odStringToUtf8(path));
  return kReadFailed;
}

int CDrawingConverter::ReadInputFile(const OdString& path)
{
  logMessageString("Input file", odStringToUtf8(path));
  m_inputFile = path;
  traceOdString("Input File Name", path);

  MyServices& services = hostServices();
  services.clear();
  if (!m_xrefPath.isEmpty())
    services.setXRefPaths(m_xrefPath);
  if (!m_fontPath.isEmpty())
    services.setFontPaths(m_fontPath);
  services.setRepoMode(m_repository);
  m_outputBaseName = getBaseName(m_outputFile);
  const int sep = lastSeparatorPosition(path);
  services.setDrawingFolder(sep >= 1 ? path.left(sep + 1) : OdString(L"./"));
  // The default reference folders come from the drawing's folder and the
  // process's working folder. Never from the drawing's parent: a drawing
  // among others (one upload folder per job) would reach its neighbours'.
  {
    OdString workingDirectory;
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd))
      workingDirectory = utf8ToOdString(cwd);
    services.addDefaultXRefPaths(workingDirectory, sep >= 1 ? path.left(sep + 1) : path);
  }

  const std::string extension = lowerExtensionOf(path);
  traceString("Input extension", extension);
  // Whatever name a road gives a file it writes, it is never the input.
  protectInputFile(odStringToUtf8(path));
  if (!m_outputFile.isEmpty() && sameFileName(path, m_outputFile))
  {
    logMessage("Input and Output Names must differ");
    return kSameInputAndOutputName;
  }
  inputIsDwf = false;
  const std::string name = odStringToUtf8(path);
  if (!isRegularFile(name))
  {
    logMessageString("Input File is not a readable file", name);
    return kUnsupportedInputType;
  }

  // The DWG copy of an imported drawing goes beside the input, under its name
  // with ".dwg" appended (plan.dwf gives plan.dwf.dwg): it is found where the
  // drawing it stands for is. One that would still be the input (a link of it
  // under the copy's name) is refused as any output onto the input is.
  auto saveImportedCopy = [&]() {
    const std::string input = odStringToFileName(path);
    const int saved = SaveDwgCopy(drawingDb.get(), input + ".dwg", input);
    return saved == kSaveOk ? int(kConverterOk) : saved == kSaveSameAsInput ? int(kSameInputAndOutputName) : int(kReadFailed);
  };

  if (extension == ".dwf" || m_treatAs == 1000)
  {
    m_inputFormat = 1000;
    if (ImportDwfDrawing(services, path, m_pageNumber, drawingDb) == kImportRoadOk)
    {
      inputIsDwf = true;
      if (m_saveDwg)
        if (const int saved = saveImportedCopy())
          return saved;
    }
    return afterRead(path);
  }
  if (extension == ".pdf")
  {
    if (m_outputFormat == 1007)
    {
      // The PDF is its own output: a byte copy, which is the whole conversion.
      if (!copyFile(name, odStringToUtf8(m_outputFile), true))
      {
        logMessage("Error copying Input PDF file to Output PDF File");
        return -101;
      }
      m_convertedByRead = true;
      return 0;
    }
    int pageCount = 0;
    if (ImportPdfDrawing(services, path, m_pageNumber, pageCount, drawingDb) != kImportRoadOk)
      return -2;
    m_inputFormat = 1007;
    m_pageCount = pageCount;
    inputIsPdf = true;
    // The pages of a PDF are what its layouts show: none is given a view of
    // model space.
    m_initialiseEmptyLayouts = false;
    if (efrMode)
    {
      // The DWG copy is the whole of this run: once it is written the run has
      // done its job, and nothing is converted.
      const int saved = saveImportedCopy();
      drawingDb.release();
      m_convertedByRead = saved == kConverterOk;
      return saved;
    }
    return afterRead(path);
  }
  if (extension == ".dgn" || m_treatAs == 1021)
    return readDgnInput(path);
  // Raster images need no drawing database: they are written here, and the
  // conversion start has nothing left to do.
  if (isRasterInputExtension(extension))
  {
    m_convertedByRead = ConvertRasterInput(*this, path) == 1;
    return m_convertedByRead ? 0 : 1;
  }
  if (extension == ".dwg" || extension == ".dxf")
  {
    m_inputFormat = extension == ".dwg" ? 1013 : 1014;
    traceMessage("Read input DWG/DXF file");
    ReadDwgFile(path, drawingDb);
    return afterRead(path);
  }
  logMessageString("Input file type cannot be converted", extension.empty() ? name : extension);
  return kUnsupportedInputType;
}

namespace
{
// The drawing services as the DGN import takes them: its warnings (a
// failed run's error, elements of a class that could not be imported) go
// to the converter's log.
class LoggingImportServices : public OdDbHostAppServicesObject
{
public:
  static OdDbHostAppServicesObjectPtr create(OdDbHostAppServices* services)
  {
    OdSmartPtr<LoggingImportServices> p = OdRxObjectImpl<LoggingImportServices>::createObject();
    p->setServices(services);
    return p;
  }
  void warning(const OdError& error) override
  {
    OdDbHostAppServicesObject::warning(error);
    logMessageOdString("DGN Import Warning", error.description());
  }
};
} // namespace

int CDrawingConverter::readDgnInput(const OdString& path)
{
  if (!fileExists(path))
  {
    logCriticalError("Input DGN File Does Not Exist", path);
    return -1;
  }
  OdStaticRxObject<MyDgnServices> dgnServices;
  if (!m_xrefPath.isEmpty())
    dgnServices.setMyXrefPath(m_xrefPath);
  if (m_outputBaseName.isEmpty())
    m_outputBaseName = path;
  const int sep = lastSeparatorPosition(path);
  const OdString inputFolder = sep >= 1 ? path.left(sep + 1) : OdString();
  if (!inputFolder.isEmpty())
    dgnServices.setInputPath(inputFolder);
  // The search lists are made from the drawing's folder and the process's
  // working folder, without moving the process: the importer gets the whole
  // input path.
  OdString workingDirectory;
  {
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd))
      workingDirectory = utf8ToOdString(cwd);
  }
  dgnServices.setMyXrefPath(m_xrefPath);
  dgnServices.initXrefPath(workingDirectory, inputFolder);
  dgnServices.initFontPath(workingDirectory, inputFolder, m_fontPath);
  try
  {
    registerImportModules();
    TD_DGN_IMPORT::OdDgnImportModulePtr module =
        TD_DGN_IMPORT::OdDgnImportModule::cast(odrxDynamicLinker()->loadModule(kOdDgnImportModuleName, true).get());
    TD_DGN_IMPORT::OdDgnImportPtr importer;
    if (!module.isNull())
      importer = module->create();
    if (importer.isNull())
    {
      logMessage("Could not create DGN Importer");
      return -1;
    }
    // The RSC files of the font folder are the run's resource fonts and line
    // styles, which the import hands to the DGN services ("MS_SYMBRSRC").
    const OdStringArray rscFiles = findResourceFiles(odStringToUtf8(m_fontPath));
    OdDbHostAppServicesObjectPtr services = LoggingImportServices::create(&hostServices());
    OdRxDictionaryPtr properties = importer->properties();
    std::cout << "DgnPath: " << odStringToUtf8(path) << std::endl;
    dgnServices.disableProgressMeterOutput(true);
    applyImportProperties(properties, dgnImportProperties(services, path, &dgnServices, rscFiles, m_fontPath));
    // Resource fonts the import writes out as SHX files go into its private
    // folder, and the drawing's text styles name them by file: the drawing's
    // font search must look there already while the import measures the
    // texts it places by their alignment, or they are placed and drawn with a
    // stand-in.
    const OdString shxFolder = TD_DGN_IMPORT::makeShxFontFolder(m_fontPath);
    if (!shxFolder.isEmpty())
      hostServices().addFontPath(shxFolder);
    // No trim of the heap after the import: the run's peak comes while the
    // DGN database and the drawing live side by side, and the drawing's
    // output takes the freed memory again.
    const int result = importer->import();
    traceInt("*** DGN Import Result", result);
    const ImportVerdict verdict = judgeDgnImport(result);
    if (!verdict.success)
    {
      logCriticalError(verdict.text, path);
      return -1;
    }
    if (verdict.nonFatal)
      logMessageInt("Non-Fatal Import problem", result);
    return AcceptDgnImport(OdDbDatabase::cast(properties->getAt(OdString("Database")).get()));
  }
  catch (const OdError& e)
  {
    logMessageOdString("SDK Error", e.description());
    return afterRead(path);
  }
  catch (...)
  {
    logMessage("Unknown Error.\n\n");
    return -1;
  }
}

int CDrawingConverter::AcceptDgnImport(OdDbDatabasePtr db)
{
  if (db.isNull())
  {
    logCriticalError("File Not Successfully Imported", m_inputFile);
    return -1;
  }
  drawingDb = db;
  traceMessage("DGN File Successfully Imported");
  inputIsDgn = true;
  const int borders = ProcessDgnPenTableAndBorders(*this, drawingDb.get());
  if (borders != 0)
    return borders;
  struct List
  {
    OdString& text;
    std::vector<std::string>& items;
  } lists[] = {{m_layersOffText, m_layersOff}, {m_layersOnText, m_layersOn}, {m_partOffText, m_partOff}, {m_partOnText, m_partOn}};
  for (List& list : lists)
  {
    OdString mapped = list.text;
    if (MapLevelNames(drawingDb.get(), mapped) == 0)
      continue;
    list.text = OdString();
    list.items.clear();
    if (!mapped.isEmpty())
      addToLayerList(list.text, list.items, mapped);
  }
  return afterRead(m_inputFile);
}

int CDrawingConverter::afterRead(const OdString& path)
{
  if (drawingDb.isNull())
  {
    logMessageString("Error reading input file. Check that it exists.", odStringToUtf8(path));
    return 1;
  }
  logMessageString("Input File Name", odStringToUtf8(path));
  m_inputFile = path;
  if (HasCompareFile())
  {
    OdDbDatabasePtr compareDb;
    ReadDwgFile(GetCompareFile(), compareDb);
    if (CompareDrawings(compareDb.get(), drawingDb.get()) < 0)
      return 1;
  }
  drawingDatabase = std::make_shared<DeviceDatabaseAdapter>(drawingDb);
  setCurrentDrawingDatabase(drawingDb.get());
  try
  {
    // Layers: the room and text layers are always shown; the list keeps
    // every layer's name and state.
    // The layer the converter draws its own helpers on (the extents probe);
    // no device writes it.
    CreateLayerIfMissing(drawingDb.get(), "brwExtraLayerDoNotConvert");
    traceMessage("Get Layer Table");
    m_layerStates.clear();
    const OdString roomLayer = m_rLayers, textLayer = m_tLayers;
    if (!roomLayer.isEmpty())
      traceOdString("Room Layer", roomLayer);
    if (!textLayer.isEmpty())
      traceOdString("Text Layer", textLayer);
    OdDbSymbolTablePtr layers = OdDbSymbolTable::cast(drawingDb->getLayerTableId().openObject().get());
    if (!layers.isNull())
    {
      for (OdDbSymbolTableIteratorPtr it = layers->newIterator(); !it->done(); it->step())
      {
        OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(it->getRecordId().openObject().get());
        if (layer.isNull())
          continue;
        const OdString layerName = layer->getName();
        if ((!roomLayer.isEmpty() && layerName.iCompare(roomLayer) == 0) ||
            (!textLayer.isEmpty() && layerName.iCompare(textLayer) == 0))
        {
          layer->upgradeOpen();
          layer->setIsOff(false);
          layer->setIsFrozen(false);
          layer->setIsLocked(false);
        }
        m_layerStates.emplace_back(layerName, !layer->isOff());
      }
    }
    traceMessage("Get View Table");
    m_viewNames.clear();
    OdDbSymbolTablePtr views = OdDbSymbolTable::cast(drawingDb->getViewTableId().openObject().get());
    if (views.isNull())
    {
      logMessage("Invalid View Table");
      return 1;
    }
    for (OdDbSymbolTableIteratorPtr it = views->newIterator(); !it->done(); it->step())
    {
      OdDbSymbolTableRecordPtr view = it->getRecord();
      if (!view.isNull())
        m_viewNames.push_back(view->getName());
    }
    traceMessage("Get Layout Table");
    m_layoutNames.clear();
    OdDbDictionaryPtr layouts = OdDbDictionary::cast(drawingDb->getLayoutDictionaryId().openObject().get());
    if (!layouts.isNull())
    {
      for (OdDbDictionaryIteratorPtr it = layouts->newIterator(); !it->done(); it->next())
      {
        OdString upper = it->name();
        upper.makeUpper();
        m_layoutNames.push_back(upper);
      }
    }
  }
  catch (const OdError& e)
  {
    logMessageString("SDK Error", odStringToUtf8(e.description()));
    return 1;
  }
  if (m_listViews)
    ReportUsedFonts(drawingDb.get(), &hostServices(), std::cout);
  return 0;
}
