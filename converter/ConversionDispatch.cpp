// The conversion dispatch: a drawing that has been read goes down the road
// of its output format code. Every road that fails ends with a negative
// result; what it wrote before failing is removed again.
#include <algorithm>
#include <iostream>

#include "CodePages.h"
#include "CommonRoutines.h"
#include "DatabaseOperations.h"
#include "DbBlockWalk.h"
#include "DrawingConverter.h"
#include "DriverGlobals.h"
#include "DriverState.h"
#include "HostServices.h"
#include "OdError.h"
#include "SaveRoads.h"
#include "OutputGuard.h"
#include "OutputFiles.h"
#include "Preprocessing.h"
#include "RasterInput.h"
#include "RasterRender.h"
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool isRasterCode(int code)
{
  return (code >= 2000 && code <= 2003) || (code >= 2101 && code <= 2103);
}
} // namespace

int CDrawingConverter::StartConversion()
{
  traceMessage("Start Conversion");
  if (!readyToConvert)
    return kNotReady;
  if (m_convertedByRead)
    return kConverterOk;
  if (drawingDb.isNull())
  {
    logMessage("No valid Input File");
    return kNoDatabase;
  }
  if (equalsIgnoreCase(std::string(m_defaultFont.c_str()), "Arial"))
    ApplyCodePageDefaultFont(*this, int(drawingDb->getDWGCODEPAGE()));

  // A DWG copy that was asked for and failed fails the run, after the
  // output that does not depend on it.
  const int preprocessed = PreprocessFile(drawingDb.get(), preprocessSettingsOf(*this, &hostServices()));
  const int result = dispatch(m_outputFormat);
  return result == 0 ? preprocessed : result;
}

int CDrawingConverter::dispatch(int code)
{
  // 2017: the drawing rendered to an image on a PDF page (option RPDF).
  if (isRasterCode(code) || code == 2017)
    return ConvertToRaster(code);
  switch (code)
  {
  case 1007:
  case 1016:
  case 1017:
  case 1018:
  case 1019:
    return ConvertToVector(code);
  case 1013:
    return SaveDrawing(0, 0);
  case 1014:
    return SaveDrawing(1, 0);
  default:
    logMessageInt("Unsupported Output Format", code);
    return kUnsupportedOutputFormat;
  }
}

int CDrawingConverter::refuseCutExpansion(int result) const
{
  if (result < 0 || drawingDb.isNull() || !drawingDb->blockExpansionCut())
    return result;
  logMessageInt("Drawing not converted: its blocks expand to more entities than the limit of",
                int(std::min<OdUInt64>(DbBlockWalk::budgetOf(drawingDb.get()), 0x7FFFFFFF)));
  return kExpansionTooLarge;
}

int CDrawingConverter::ConvertToRaster(int code)
{
  const OutputGuard guard(m_outputFile, m_logFile);
  RasterRenderSettings settings = rasterRenderSettingsOf(*this);
  settings.dwfInput = inputIsDwf;
  // A raster PDF is a PNG rendering placed on a page; the PNG lives in a
  // private folder that goes with the run.
  PrivateTempFolder scratch;
  if (code == 2017)
  {
    if (!scratch.isReady())
    {
      logMessage("Unable to create a temporary folder");
      return -1;
    }
    settings.output.formatCode = 2001;
    settings.output.outputPath = scratch.path() + "rendering.png";
  }
  // The views come from the view setup of the vector road, on the bitmap
  // device; the raster size is the one it worked out.
  auto setup = [this](OdGsDevice* pDevice, OdGiContextForDbDatabase* pContext, OdGsLayoutHelperPtr& helper,
                      RasterRenderSettings& run) {
    gsDevice = pDevice;
    giContext = pContext;
    for (const OdString& folder : {m_fontPath})
      if (!folder.isEmpty())
        pContext->addSupportFolder(folder);
    if (SetView())
      return -668;
    helper = layoutHelper;
    if (m_width > 0 && m_height > 0)
    {
      run.rasterWidth = int(std::min<OdInt64>(m_width, 1 << 20));
      run.rasterHeight = int(std::min<OdInt64>(m_height, 1 << 20));
    }
    return 0;
  };
  int result = refuseCutExpansion(::ConvertToRaster(drawingDb.get(), settings, setup));
  if (result == kExpansionTooLarge)
    guard.removeWritten();
  layoutHelper.release();
  removeTemporaryViewport();
  gsDevice.release();
  giContext.release();
  ReleaseDatabase();
  if (code == 2017 && result == 0 && !WriteRasterPdf(*this, settings.output.outputPath, odStringToUtf8(m_outputFile)))
    result = kRasterSaveFailed;
  if (code == 2017)
    std::remove(settings.output.outputPath.c_str());
  return result;
}

int CDrawingConverter::SaveDrawing(int asDxf, int version)
{
  if ((asDxf == 0 && m_inputFormat == 1013) || (asDxf == 1 && m_inputFormat == 1014))
  {
    logMessage("Input and Output Formats must differ");
    return kSameFormats;
  }
  if (drawingDb.isNull())
    return kNoDatabase;
  const OdDb::DwgVersion dwgVersion =
      version == 0 ? drawingDb->originalFileVersion() : OdDb::DwgVersion(version);
  OdString name = m_outputFile;
  const int dot = name.reverseFind(L'.');
  const int sep = lastSeparatorPosition(name);
  if (dot > 0 && dot > sep + 1)
    name = name.left(dot);
  name += asDxf ? L".dxf" : L".dwg";
  traceOdString("    Fixed Output Name", name);
  traceMessage("    Write AutoCAD File");
  if (sameFileName(name, m_inputFile))
  {
    // The copy would overwrite the drawing it is made from.
    logMessage("Input and Output Names must differ");
    return kSameInputAndOutputName;
  }
  // The copy is written under a private name beside its final one and moved
  // there only when complete: a failed write leaves no partial file, and
  // nothing that exists is overwritten or removed on failure.
  const std::string finalPath = odStringToUtf8(name);
  ReplacementFile part(finalPath);
  if (!part.isOpen())
  {
    logMessageString("Unable to write the output file", finalPath);
    return -1;
  }
  try
  {
    drawingDb->writeFile(utf8ToOdString(part.scratchPath()), asDxf ? OdDb::kDxf : OdDb::kDwg, dwgVersion, false, 16);
    logSaveNotes(drawingDb.get());
  }
  catch (const OdError& e)
  {
    logMessageString("Error  ", odStringToUtf8(e.description()));
    return -1;
  }
  catch (...)
  {
    logMessage("Unexpected error saving dwg file");
    return -1;
  }
  if (!part.commit())
  {
    logMessageString("Unable to write the output file", finalPath);
    return -1;
  }
  return 0;
}

int CDrawingConverter::ReleaseDatabase()
{
  if (!drawingDb.isNull())
  {
    traceMessage("Release Database Pointer");
    layoutHelper.release();
    gsDevice.release();
    giContext.release();
    drawingDatabase.reset();
    setCurrentDrawingDatabase(nullptr);
    drawingDb.release();
  }
  restoreStandardOutput();
  return 0;
}
