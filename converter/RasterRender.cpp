#include "RasterRender.h"

#include <FreeImage.h>

#include <cmath>
#include <iostream>
#include <vector>

#include "DbEntityFacts.h"
#include "DbGiContext.h"
#include "DrawingConverter.h"
#include "FileServices.h"
#include "MessageLog.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "OdGsBitmapDevice.h"
#include "OdRxDynamicLinker.h"
#include "OdVariant.h"
#include "HostServices.h"
#include "PlotStyleSheets.h"
#include "RasterBitmap.h"
#include "TextConversion.h"
#include "ViewDrawState.h"
#include "database/DgHostAppServices.h"

namespace
{
// Undoes, whichever way the road ends, what it changed in the drawing for
// the rendering: the next road (or a saved copy) sees the drawing as read.
class DrawingChanges
{
public:
  explicit DrawingChanges(OdDbDatabase* pDb) : m_pDb(pDb), m_lwDisplay(pDb->getLWDISPLAY()) {}
  ~DrawingChanges()
  {
    try
    {
      for (const auto& change : m_layerWeights)
      {
        OdDbLayerTableRecordPtr pLayer = OdDbLayerTableRecord::cast(change.first.openObject(OdDb::kForWrite).get());
        if (!pLayer.isNull())
          pLayer->setLineWeight(change.second);
      }
      if (m_pDb->getLWDISPLAY() != m_lwDisplay)
        m_pDb->setLWDISPLAY(m_lwDisplay);
    }
    catch (...)
    {
      logMessage("Drawing settings of the raster road could not be restored");
    }
  }
  // CALS is black-and-white at print density: layers drawn with the
  // default weight get the thinnest line.
  void thinDefaultWeights()
  {
    OdDbLayerTablePtr pTable = m_pDb->getLayerTableId().safeOpenObject();
    for (OdDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
    {
      OdDbLayerTableRecordPtr pLayer = OdDbLayerTableRecord::cast(it->getRecord(OdDb::kForWrite).get());
      if (pLayer.isNull() || pLayer->lineWeight() != OdDb::kLnWtByLwDefault)
        continue;
      m_layerWeights.emplace_back(pLayer->objectId(), pLayer->lineWeight());
      pLayer->setLineWeight(OdDb::kLnWt000);
    }
  }
  void showLineWeights() { m_pDb->setLWDISPLAY(true); }

private:
  OdDbDatabase* m_pDb;
  bool m_lwDisplay;
  std::vector<std::pair<OdDbObjectId, OdDb::LineWeight>> m_layerWeights;
};

int defaultSetup(OdDbDatabase* pDb, int viewMode, OdGsDevice* pDevice, OdGiContextForDbDatabase* pContext,
                 OdGsLayoutHelperPtr& helper)
{
  if (viewMode == 1)
    pContext->setActiveLayout(pDb->findLayoutNamed(OdString("Model")));
  helper = OdGsLayoutHelper::setupActiveLayoutViews(pDevice, pContext);
  return 0;
}

// The view's drawing extents in eye coordinates; false when it shows nothing.
bool eyeExtents(OdGsView* pView, OdGeExtents3d& eye)
{
  OdAbstractViewPE* pe = odgsViewAbstractViewPE(pView);
  return pe != nullptr && pe->viewExtents(pView, eye) && eye.isValidExtents();
}

// Shows exactly the eye-coordinate box in the view.
void showEyeBox(OdGsView* pView, const OdGeExtents3d& eye)
{
  OdAbstractViewPE* pe = odgsViewAbstractViewPE(pView);
  const OdGePoint3d center = eye.center();
  const OdGePoint3d target = pe->eyeToWorld(pView) * OdGePoint3d(center.x, center.y, 0.0);
  const double w = std::max(eye.maxPoint().x - eye.minPoint().x, 1e-10);
  const double h = std::max(eye.maxPoint().y - eye.minPoint().y, 1e-10);
  pe->setView(pView, target, pe->direction(pView), pe->upVector(pView), w, h, pe->isPerspective(pView));
}
} // namespace

RasterRenderSettings rasterRenderSettingsOf(const CDrawingConverter& converter)
{
  RasterRenderSettings s;
  s.output = rasterSettingsOf(converter);
  s.viewMode = converter.GetViewMode();
  if (converter.GetWidth() > 0)
    s.rasterWidth = int(std::min<OdInt64>(converter.GetWidth(), 1 << 20));
  if (converter.GetHeight() > 0)
    s.rasterHeight = int(std::min<OdInt64>(converter.GetHeight(), 1 << 20));
  s.plotStyleFile = odStringToUtf8(converter.GetCTBFileName());
  return s;
}

FIBITMAP* rasterImageToBitmap(const OdGsRasterImage* pImage)
{
  if (pImage == nullptr || pImage->pixelWidth() == 0 || pImage->pixelHeight() == 0)
    return nullptr;
  const unsigned w = pImage->pixelWidth(), h = pImage->pixelHeight();
  FIBITMAP* bitmap = FreeImage_Allocate(int(w), int(h), 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
  if (bitmap == nullptr)
    return nullptr;
  const unsigned step = pImage->colorDepth() / 8;
  for (unsigned y = 0; y < h; ++y)
  {
    // The device's rows run from the top, the library's from the bottom.
    const OdUInt8* src = pImage->scanLine(y);
    BYTE* dst = FreeImage_GetScanLine(bitmap, int(h - 1 - y));
    for (unsigned x = 0; x < w; ++x, src += step, dst += 3)
    {
      dst[FI_RGBA_RED] = src[0];
      dst[FI_RGBA_GREEN] = src[1];
      dst[FI_RGBA_BLUE] = src[2];
    }
  }
  return bitmap;
}

int ConvertToRaster(OdDbDatabase* pDb, const RasterRenderSettings& settings, const RasterViewSetup& setup)
{
  traceMessage("ConvertToRaster");
  if (pDb == nullptr)
    return -667;
  RasterFormat format;
  if (!rasterFormatForCode(settings.output.formatCode, format))
    return refuseRasterFormat(settings.output.formatCode);
  DrawingChanges changes(pDb);
  if (format.cals)
    changes.thinDefaultWeights();

  OdGiContextForDbDatabasePtr pContext = OdGiContextForDbDatabase::createObject();
  // The table is found as it is loaded below, through the file search, so a
  // table beside the drawing shows its line weights too.
  OdStreamBufPtr plotStyles = openPlotStyleTable(pDb, hostServices(), utf8ToOdString(settings.plotStyleFile));
  if (!plotStyles.isNull())
  {
    traceString("CTB File", settings.plotStyleFile);
    changes.showLineWeights();
  }

  odgsRegisterBitmapModule();
  OdGsDevicePtr pDevice;
  {
    OdRxModulePtr pModule = odrxDynamicLinker()->loadModule(OdString("WinBitmap.txv"));
    if (auto* pGsModule = dynamic_cast<OdGsBaseModule*>(pModule.get()))
      pDevice = pGsModule->createDevice();
  }
  if (pDevice.isNull())
  {
    logMessage("ERROR: Output Device is NULL");
    return -1;
  }
  pContext->setDatabase(pDb);
  pContext->setLineWeightDisplay(pDb->getLWDISPLAY());
  loadPlotStyleTable(pContext.get(), plotStyles.get());

  // Palette and background: the dark palette only over black.
  const RasterBackground background =
      rasterBackgroundFor(settings.output.background, settings.dwfInput, pDb->getTILEMODE());
  const bool dark = settings.output.background == 0;
  pContext->setPaletteBackground(dark);
  pDevice->setLogicalPalette(dark ? odcmDarkPalette() : odcmLightPalette(), 256);
  const uint32_t rgb = background.rendered;
  pDevice->setBackgroundColor(ODRGB(OdUInt8(rgb >> 16), OdUInt8(rgb >> 8), OdUInt8(rgb)));
  pDevice->setUserGiContext(pContext.get());

  RasterRenderSettings run = settings;
  OdGsLayoutHelperPtr helper;
  try
  {
    int result = setup ? setup(pDevice.get(), pContext.get(), helper, run)
                       : defaultSetup(pDb, settings.viewMode, pDevice.get(), pContext.get(), helper);
    if (result != 0)
      return result;
  }
  catch (const OdError& error)
  {
    logMessageOdString("ERROR creating LayoutHelper", error.description());
    return int(error.code()) > 0 ? -int(error.code()) : int(error.code());
  }
  catch (...)
  {
    logMessage("ERROR: Problem creating LayoutHelper");
    return -2002;
  }
  if (helper.isNull())
  {
    logMessage("ERROR: Problem creating LayoutHelper");
    return -2002;
  }
  // The view setup may have changed colours; the road's palette wins.
  helper->setLogicalPalette(dark ? odcmDarkPalette() : odcmLightPalette(), 256);
  helper->setBackgroundColor(ODRGB(OdUInt8(rgb >> 16), OdUInt8(rgb >> 8), OdUInt8(rgb)));

  int width = std::max(1, run.rasterWidth - 2 * std::max(0, run.output.margin));
  int height = std::max(1, run.rasterHeight - 2 * std::max(0, run.output.margin));
  OdGsView* pView = helper->activeView();
  const bool model = run.viewMode == 1;
  // Model space is sized and framed by what its entities occupy, measured
  // by the view's own extents test at the top of model space (every class
  // it knows, not only tables); a sheet by the extents its view shows.
  OdGeExtents3d box;
  bool framed = false;
  if (pView != nullptr)
  {
    if (model)
    {
      ViewDrawState& state = viewDrawState();
      const int depth = state.extentsDepth;
      state.extentsDepth = 0;
      box = modelSpaceExtents(pDb, false);
      state.extentsDepth = depth;
      framed = box.isValidExtents();
    }
    else
      framed = eyeExtents(pView, box);
  }
  if (framed)
  {
    const double dx = std::fabs(box.maxPoint().x - box.minPoint().x);
    const double dy = std::fabs(box.maxPoint().y - box.minPoint().y);
    if (isDebugMode())
    {
      std::cout << "dx: " << dx << "\n" << "dy: " << dy << "\n";
    }
    if (run.output.dpi > 0)
      logMessageInt("Caluculating Width and Height Using DPI", run.output.dpi);
    else if (!model && dy > 0)
      std::cout << "ratio: " << dx / dy << "\n";
    // Without a DPI the side that follows the ratio is worked out from the
    // requested raster size, margin included, as files made before expect.
    fitRasterSize(dx, dy, run.rasterWidth, run.rasterHeight, run.output.dpi, format.cals, width, height);
    if (run.output.dpi > 0 && isDebugMode())
      std::cout << "Width: " << width << "   Height: " << height << "\n";
    if (model && width > 0 && height > 0)
    {
      traceDouble("DX", dx);
      traceDouble("DY", dy);
      traceInt("Width", width);
      traceInt("Height", height);
      // The margin becomes a border of drawing units around the entities:
      // the model's image is exactly the rendered size.
      const double pixel = std::min(dx / width, dy / height);
      if (isDebugMode())
        std::cout << "xPixel Size: " << dx / width << "\nyPixel Size: " << dy / height << "\nPixel Size: " << pixel
                  << "\nMinimum Extents: " << box.minPoint().x << "   " << box.minPoint().y
                  << "\nMaximum Extents: " << box.maxPoint().x << "   " << box.maxPoint().y << "\n";
      const double border = pixel * std::max(1, run.output.margin);
      run.output.margin = 0;
      box.set(OdGePoint3d(box.minPoint().x - border, box.minPoint().y - border, box.minPoint().z),
              OdGePoint3d(box.maxPoint().x + border, box.maxPoint().y + border, box.maxPoint().z));
    }
    if (model)
      pView->zoomExtents(box.minPoint(), box.maxPoint());
    else
      showEyeBox(pView, box);
  }
  // Sizes come from settings and drawings: refuse what no device could draw.
  if (width <= 0 || height <= 0 || OdUInt64(width) * OdUInt64(height) > OdGsBitmapDevice::kMaxPixels)
  {
    logMessage("ERROR: Problem Exporting the Raster Image");
    return kRasterSaveFailed;
  }
  if (isDebugMode())
    std::cout << "wid: " << width << "\nhgt: " << height << "\n";

  helper->onSize(OdGsDCRect(OdGsDCPoint(0, height - 1), OdGsDCPoint(width - 1, 0)));
  helper->properties()->putAt(OdString("BitPerPixel"), OdRxVariant::createObject(OdVariant(OdInt32(24))).get());
  helper->update();
  OdGsRasterImagePtr pImage = OdGsRasterImage::cast(helper->properties()->getAt(OdString("RasterImage")).get());
  if (pImage.isNull())
  {
    // No image is no output: the run must not pass as a success.
    logMessage("ERROR: Problem Exporting the Raster Image");
    return kRasterSaveFailed;
  }
  traceInt("CtR Raster Width: ", int(pImage->pixelWidth()));
  traceInt("CtR Raster Height: ", int(pImage->pixelHeight()));
  Bitmap bitmap(rasterImageToBitmap(pImage.get()));
  if (!bitmap)
  {
    logMessage("ERROR: Problem Exporting the Raster Image");
    return kRasterSaveFailed;
  }
  return SaveRasterImage(bitmap.get(), run.output);
}
