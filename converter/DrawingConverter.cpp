#include "DrawingConverter.h"

#include "CodePages.h"
#include "CommonRoutines.h"
#include "DriverGlobals.h"
#include "DriverState.h"
#include "HostServices.h"
#include "ImportSettings.h"
#include "OdDbPlotSettingsValidator.h"
#include "OdGsBitmapDevice.h"
#include "OdRxDynamicLinker.h"
#include "OdAssert.h"
#include "OdCharMapper.h"
#include "OdFontTable.h"
#include "OdShxFont.h"
#include "PlotStyleSheets.h"
#include "RasterImages.h"
#include "RasterInput.h"
#include "TRANS_BASE2.h"

#include <FreeImage.h>

#include <iostream>
#include <mutex>

bool allLayersOn = false;
bool networkMode = false;

namespace
{
// A broken assumption inside the platform is news for whoever debugs a
// drawing, not a reason to stop the conversion.
void converterAssertion(const char* expression, const char* fileName, int lineNumber)
{
  if (!isDebugMode())
    return;
  std::cout << "\nAssertion Failed: " << expression << "\nfile: " << fileName << "\nline: " << lineNumber
            << std::endl;
}

// The modules of this build, entered by name so that every later step loads
// them as modules: the DWF and PDF imports, the bitmap device, the plot
// settings validator and the plot style services. The others of the table
// are not part of this build (the DGN modules come with the DGN import).
void registerModuleTable()
{
  // SHX fonts are read by the font table next to TrueType ones: without
  // their reader every SHX font a drawing names (and every resource font a
  // DGN import writes out as one) would draw in the stand-in font.
  static std::once_flag shxFonts;
  std::call_once(shxFonts, [] {
    odShxInitFontClasses();
    odgiFontTable().addLoader(odShxFontLoader);
  });
  registerImportModules();
  odgsRegisterBitmapModule();
  odrxDynamicLinker()->registerStaticModule(OdString(L"PlotSettingsValidator"), odDbCreatePlotSettingsValidatorModule);
  registerPlotStyleServicesModule();
}

int loadCharacterMapping()
{
  const OdString path = hostServices().findFile(OdString("adinit.dat"));
  if (path.isEmpty())
  {
    logMessage("adinit.dat is NOT found");
    return -1;
  }
  std::string error;
  if (OdCharMapper::initialize(path, &error) != eOk)
  {
    // Texts then keep the built-in code page tables.
    logMessageString(("Character mapping not used, adinit.dat " + error).c_str(), odStringToUtf8(path));
    return -1;
  }
  traceOdString("Character Mapping", path);
  return 0;
}
} // namespace

CDrawingConverter::CDrawingConverter()
{
  SetDefaultFont(OdString("ARIAL"));
  SetDefaultItalicFont(OdString("ARIALI"));
  SetBackground(255);
  odSetAssertFunc(converterAssertion);
  registerModuleTable();
  hostServices().setSupportFolder(utf8ToOdString(programFolderPath()));
  // Raster images a drawing names that are not where it says are looked for
  // in the run's search paths as well, as every other file it references.
  setRasterFileFinder([](const std::string& name) {
    return odStringToUtf8(hostServices().findFile(utf8ToOdString(name)));
  });
  loadCharacterMapping();
  FreeImage_Initialise(FALSE);
}

CDrawingConverter::~CDrawingConverter()
{
  try
  {
    if (m_device)
    {
      m_device->CloseCsv();
      if (currentOutputDevice == m_device.get())
        currentOutputDevice = nullptr;
      m_device.reset();
    }
    m_viewNames.clear();
    m_layoutNames.clear();
    traceMessage("Release Database Pointer");
    layoutHelper.release();
    gsDevice.release();
    giContext.release();
    drawingDb.release();
    drawingDatabase.reset();
  }
  catch (...)
  {
  }
  // The streams' buffers die with this object; the standard streams must not
  // keep pointing at them.
  restoreStandardOutput();
  FreeImage_DeInitialise();
  traceMessage("Close GS Library");
  traceMessage("Close TG Library");
  OdCharMapper::clear();
  odSetAssertFunc(nullptr);
}

void CDrawingConverter::restoreStandardOutput()
{
  if (m_savedNarrowBuffer) {
    std::cout.flush();
    std::cout.rdbuf(m_savedNarrowBuffer);
    m_savedNarrowBuffer = nullptr;
  }
  if (m_savedWideBuffer) {
    std::wcout.flush();
    std::wcout.rdbuf(m_savedWideBuffer);
    m_savedWideBuffer = nullptr;
  }
}

int CDrawingConverter::OpenLogFile(const OdString& path)
{
  m_logFile = path;
  const std::string name = odStringToFileName(path);
  if (!m_narrowLog) {
    // The narrow stream starts the file; the wide one appends, so lines of
    // both arrive in the order they are flushed.
    auto narrow = std::make_unique<std::ofstream>(name, std::ios::out | std::ios::trunc);
    if (!narrow->is_open()) {
      logMessageString("Unable to open log file", name);
      return -1;
    }
    m_narrowLog = std::move(narrow);
    m_wideLog = std::make_unique<std::wofstream>(name, std::ios::out | std::ios::app);
  }
  if (!m_savedNarrowBuffer) {
    std::cout.flush();
    m_savedNarrowBuffer = std::cout.rdbuf(m_narrowLog->rdbuf());
  }
  if (!m_savedWideBuffer && m_wideLog && m_wideLog->is_open()) {
    std::wcout.flush();
    m_savedWideBuffer = std::wcout.rdbuf(m_wideLog->rdbuf());
  }
  return 0;
}

int CDrawingConverter::SetOutputFile(const OdString& name)
{
  traceOdString("Output Name", name);
  m_outputFile = name;
  return 0;
}

int CDrawingConverter::SetCTBFileName(const OdString& name)
{
  traceOdString("CTB File Name", name);
  m_ctbFileName = name;
  return 0;
}

int CDrawingConverter::SetCSVFileName(const OdString& name)
{
  traceOdString("CSV File Name", name);
  m_csvFileName = name;
  return 0;
}

int CDrawingConverter::SetXrefPath(const OdString& path)
{
  if (path.isEmpty())
    return -1;
  m_xrefPath = path;
  return 0;
}

int CDrawingConverter::SetFontPath(const OdString& path)
{
  if (path.isEmpty())
    return -1;
  m_fontPath = path;
  return 0;
}

int CDrawingConverter::SetDpi(int n)
{
  logMessageInt("DPI", n);
  m_dpi = n;
  return 0;
}

int CDrawingConverter::SetInputUnits(int code)
{
  // Drawing units per inch for the unit codes of the units option (4 miles,
  // 7 decimetres, 8 metres); other codes keep the previous factor.
  static const double kFactors[] = {1.0, 1.0, 1.0 / 12.0, 1.0 / 36.0, 1.0 / 63360.0, 25.4, 2.54, 0.254, 0.0254};
  m_inputUnits = code;
  if (code >= 0 && code < int(sizeof kFactors / sizeof kFactors[0]))
    m_inputUnitsFactor = kFactors[code];
  return 0;
}

int CDrawingConverter::SetAllLayers()
{
  allLayersOn = true;
  return 0;
}

int CDrawingConverter::SetNetwork()
{
  networkMode = true;
  return 0;
}

void CDrawingConverter::appendToList(OdString& joined, const OdString& text)
{
  if (!joined.isEmpty())
    joined += L";";
  joined += text;
}

int CDrawingConverter::addToLayerList(OdString& joined, std::vector<std::string>& list, const OdString& text)
{
  appendToList(joined, text);
  // The list is the joined text's items; later steps only ask whether a name is in it.
  list.clear();
  split(list, odStringToUtf8(joined), ";");
  return 0;
}

int CDrawingConverter::AddSolidHatch(const OdString& text)
{
  appendToList(m_solidHatchText, text);
  std::vector<std::string> items;
  split(items, odStringToUtf8(m_solidHatchText), ";");
  m_solidHatchNames.clear();
  for (const std::string& p : items)
    m_solidHatchNames.push_back(utf8ToOdString(p));
  return 0;
}
