// The conversion dispatch: a drawing that has been read goes down the road
// of its output format code. Every road that fails ends with a negative
// result; what it wrote before failing is removed again.
#include <iostream>

#include "CodePages.h"
#include "DatabaseOperations.h"
#include "Preprocessing.h"
#include "RasterRender.h"
#include "SaveRoads.h"
#include "CommonRoutines.h"
#include "DrawingConverter.h"
#include "DriverGlobals.h"
#include "DriverState.h"
#include "HostServices.h"
#include "OdError.h"
#include "OutputGuard.h"
#include <cstdio>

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
  if (m_rasterInputConverted)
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
  const int preprocessed = PreprocessDrawing(drawingDb.get(), preprocessSettingsOf(*this, &hostServices()));
  const int result = dispatch(m_outputFormat);
  return result == 0 ? preprocessed : result;
}

int CDrawingConverter::dispatch(int code)
{
  if (isRasterCode(code))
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

int CDrawingConverter::ConvertToRaster(int /*code*/)
{
  RasterRenderSettings settings = rasterRenderSettingsOf(*this);
  settings.dwfInput = inputIsDwf;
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
  const int result = ::ConvertToRaster(drawingDb.get(), settings, setup);
  layoutHelper.release();
  gsDevice.release();
  giContext.release();
  ReleaseDatabase();
  return result;
}

int CDrawingConverter::SaveDrawing(int asDxf, int version)
{
  SaveDrawingRequest request;
  request.asDxf = asDxf != 0;
  request.version = version;
  request.inputFormat = m_inputFormat;
  request.outputName = odStringToUtf8(m_outputFile);
  request.inputPath = odStringToUtf8(m_inputFile);
  if ((!request.asDxf && m_inputFormat == 1013) || (request.asDxf && m_inputFormat == 1014))
    return ::SaveDrawing(drawingDb.get(), request);   // refused before the drawing is needed
  if (drawingDb.isNull())
    return kNoDatabase;
  return ::SaveDrawing(drawingDb.get(), request);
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
