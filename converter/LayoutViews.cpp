// The layout and view walk of the vector road: which layouts and views
// become output, under which file names, and the drawing of each view
// through the vectorizer device into the output device.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "CommonRoutines.h"
#include "DrawingConverter.h"
#include "DriverGlobals.h"
#include "DriverState.h"
#include "ExGsSimpleDevice.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "TRANS_BASE2.h"
#include "ViewDrawState.h"
#include "DbLayoutSource.h"
#include "OdGsLayoutHelper.h"
#include "Watermark.h"

namespace
{
bool equalsName(const OdString& a, const wchar_t* b)
{
  return a.iCompare(OdString(b)) == 0;
}

bool beginsWith(const OdString& name, const wchar_t* prefix)
{
  OdString upper = name;
  upper.makeUpper();
  return std::wstring(upper.c_str()).compare(0, std::wcslen(prefix), prefix) == 0;
}

// A block holds something to draw when it has an entity other than
// viewports, or a viewport onto model space besides the layout's own paper
// viewport: such a layout is drawn as it stands (the drawing is not given a
// viewport of its own to fill it).
bool blockEmpty(const OdDbObjectId& blockId)
{
  try
  {
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.openObject().get());
    if (block.isNull())
      return true;
    OdDbObjectId paperViewport;
    OdDbLayoutPtr layout = OdDbLayout::cast(block->getLayoutId().openObject().get());
    if (!layout.isNull())
    {
      const OdDbObjectIdArray viewports = layout->getViewportArray();
      if (!viewports.isEmpty())
        paperViewport = viewports[0];
    }
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
    {
      OdDbEntityPtr entity = it->entity();
      if (entity.isNull())
        continue;
      OdDbViewportPtr viewport = OdDbViewport::cast(entity);
      if (viewport.isNull())
        return false;
      if (!paperViewport.isNull() && entity->objectId() != paperViewport && viewport->isOn())
        return false;
    }
  }
  catch (const OdError&)
  {
  }
  return true;
}

// The layouts in the dictionary's name order: name and id.
std::vector<std::pair<OdString, OdDbObjectId>> layoutEntries()
{
  std::vector<std::pair<OdString, OdDbObjectId>> out;
  if (drawingDb.isNull())
    return out;
  OdDbDictionaryPtr dict = OdDbDictionary::cast(drawingDb->getLayoutDictionaryId().openObject().get());
  if (dict.isNull())
    return out;
  for (OdDbDictionaryIteratorPtr it = dict->newIterator(); !it->done(); it->next())
    out.emplace_back(it->name(), it->objectId());
  return out;
}

OdDbObjectId layoutBlock(const OdDbObjectId& layoutId)
{
  OdDbLayoutPtr layout = OdDbLayout::cast(layoutId.openObject().get());
  return layout.isNull() ? OdDbObjectId() : layout->getBlockTableRecordId();
}

// Layout names in output file names: characters outside printable ASCII as
// escapes, and nothing that could leave the output folder.
OdString escapedName(const OdString& name, const char* prefix)
{
  std::string text = escapeNonAscii(name, OdString(prefix), OdString(), false);
  for (char& c : text)
    if (c == '/' || c == '\\' || c == ':')
      c = '_';
  if (text == "." || text == "..")
    text = "_";
  return utf8ToOdString(text);
}
} // namespace

bool CDrawingConverter::IsModelSpaceEmpty() const
{
  return drawingDb.isNull() || blockEmpty(drawingDb->getModelSpaceId());
}

bool CDrawingConverter::IsPaperSpaceEmpty() const
{
  return drawingDb.isNull() || blockEmpty(drawingDb->getPaperSpaceId());
}

bool CDrawingConverter::IsLayoutEmpty(const OdString& name) const
{
  if (drawingDb.isNull())
    return true;
  const OdDbObjectId id = drawingDb->findLayoutNamed(name);
  return id.isNull() || blockEmpty(layoutBlock(id));
}

bool CDrawingConverter::CreateModelSpaceViewport(const OdDbObjectId& layoutId, const OdDbObjectId& layoutBlockId)
{
  if (drawingDb.isNull())
    return false;
  try
  {
    OdDbLayoutPtr layout = OdDbLayout::cast(layoutId.openObject().get());
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(layoutBlockId.openObject(OdDb::kForWrite).get());
    if (layout.isNull() || block.isNull() || block->getLayoutId() != layoutId)
      return false;
    drawingDb->setCurrentLayout(layout->getLayoutName());

    // The new viewport takes the place of the paper's own viewport, a little
    // inside it; a layout that never had one is sized by its limits, and
    // without those by the default sheet.
    OdGePoint3d centre(6.0, 4.5, 0.0);
    double width = 12.0, height = 9.0;
    const OdDbObjectIdArray viewports = layout->getViewportArray();
    OdDbViewportPtr first = viewports.isEmpty() ? OdDbViewportPtr()
                                                : OdDbViewport::cast(viewports[0].openObject().get());
    if (!first.isNull() && first->width() > 0 && first->height() > 0)
    {
      centre = first->centerPoint();
      width = first->width();
      height = first->height();
    }
    else
    {
      const OdGePoint2d a = layout->getLimitsMin(), b = layout->getLimitsMax();
      if (b.x > a.x && b.y > a.y)
      {
        centre = OdGePoint3d((a.x + b.x) / 2, (a.y + b.y) / 2, 0.0);
        width = b.x - a.x;
        height = b.y - a.y;
      }
    }
    width /= 1.058;
    height /= 1.058;
    if (!std::isfinite(width) || !std::isfinite(height) || !std::isfinite(centre.x) || !std::isfinite(centre.y) ||
        !(width > 0) || !(height > 0))
      return false;

    OdDbViewportPtr viewport = OdDbViewport::createObject();
    OdDbDxfGroups& g = viewport->dxfGroupsForWrite();
    const char* marker = "AcDbViewport";
    g.setPoint(10, centre, marker);
    g.setDouble(40, width, marker);
    g.setDouble(41, height, marker);
    g.setInt(68, 2, marker);
    // Never number 1: that is the paper's own viewport.
    g.setInt(69, std::max<int>(2, int(viewports.length()) + 1), marker);
    const OdGePoint2d viewCentre = first.isNull() ? OdGePoint2d(centre.x, centre.y) : first->viewCenter();
    g.setPoint(12, OdGePoint3d(viewCentre.x, viewCentre.y, 0.0), marker);
    g.setPoint(16, OdGePoint3d(0.0, 0.0, 1.0), marker);
    g.setPoint(17, OdGePoint3d(), marker);
    g.setDouble(45, height, marker);
    g.setInt(90, 0, marker);
    block->appendOdDbEntity(viewport.get());

    OdAbstractViewPE* view = odDbViewportAbstractViewPE(viewport.get());
    if (view == nullptr || !view->zoomExtents(viewport.get(), 1.02))
    {
      // A viewport that shows nothing is not left behind.
      viewport->erase(true);
      return false;
    }
    return true;
  }
  catch (const OdError& e)
  {
    logMessageOdString("Unable to create a Modelspace Viewport", e.description());
    return false;
  }
}

bool CDrawingConverter::prepareEmptyLayout(const OdString& name, const OdDbObjectId& layoutId)
{
  // A DWF sheet is what it shows; and with model space empty as well a
  // viewport onto it would show nothing.
  if (m_inputFormat == 1000)
  {
    logMessageString("Empty Layout Ignored from DWF", odStringToUtf8(name));
    return false;
  }
  if (m_initialiseEmptyLayouts && m_inputFormat != 1000 && !IsModelSpaceEmpty())
  {
    logMessageString("Empty Layout, Creating Modelspace Viewport", odStringToUtf8(name));
    OdDbLayoutPtr current = OdDbLayout::cast(drawingDb->currentLayoutId().openObject().get());
    const OdString before = current.isNull() ? OdString() : current->getLayoutName();
    OdDbLayoutPtr layout = OdDbLayout::cast(layoutId.openObject().get());
    const OdDbObjectIdArray viewports = layout.isNull() ? OdDbObjectIdArray() : layout->getViewportArray();
    m_layoutBeforeViewport = before;
    if (!layout.isNull() && CreateModelSpaceViewport(layoutId, layoutBlock(layoutId)))
    {
      for (const OdDbObjectId& id : layout->getViewportArray())
        if (std::find(viewports.begin(), viewports.end(), id) == viewports.end())
          m_temporaryViewport = id;
      return true;
    }
    if (!before.isEmpty())
      drawingDb->setCurrentLayout(before);
    m_layoutBeforeViewport = OdString();
  }
  traceOdString("Empty Layout", name);
  return false;
}

void CDrawingConverter::removeTemporaryViewport()
{
  if (m_temporaryViewport.isNull() && m_layoutBeforeViewport.isEmpty())
    return;
  try
  {
    OdDbObjectPtr viewport =
        m_temporaryViewport.isNull() ? OdDbObjectPtr() : m_temporaryViewport.openObject(OdDb::kForWrite);
    if (!viewport.isNull())
      viewport->erase(true);
    if (!m_layoutBeforeViewport.isEmpty() && !drawingDb.isNull())
      drawingDb->setCurrentLayout(m_layoutBeforeViewport);
  }
  catch (const OdError& e)
  {
    logMessageOdString("Unable to remove the Modelspace Viewport", e.description());
  }
  m_temporaryViewport = OdDbObjectId();
  m_layoutBeforeViewport = OdString();
}

int CDrawingConverter::RecalculateExtents(OdGeExtents3d& E, const OdGeExtents3d& A, const OdGeExtents3d& P)
{
  if (!E.isValidExtents() || !A.isValidExtents() || !P.isValidExtents())
  {
    logMessage("Unable to Recalculate DWG Extents");
    return 0;
  }
  const double aw = A.maxPoint().x - A.minPoint().x, ah = A.maxPoint().y - A.minPoint().y;
  // A drawn box without width or height gives no scale: the extents stay.
  const double sx = aw > 0.0 ? (E.maxPoint().x - E.minPoint().x) / aw : 0.0;
  const double sy = ah > 0.0 ? (E.maxPoint().y - E.minPoint().y) / ah : 0.0;
  const OdGePoint3d e0 = E.minPoint(), e1 = E.maxPoint(), a0 = A.minPoint(), a1 = A.maxPoint(),
                    p0 = P.minPoint(), p1 = P.maxPoint();
  const double minX = p0.x - a0.x >= 0 ? e0.x : e0.x + sx * (p0.x - a0.x);
  const double maxX = p1.x - a1.x <= 0 ? e1.x : e1.x + sx * (p1.x - a1.x);
  const double minY = p0.y - a0.y >= 0 ? e0.y : e0.y + sy * (p0.y - a0.y);
  const double maxY = p1.y - a1.y <= 0 ? e1.y : e1.y + sy * (p1.y - a1.y);
  if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY))
    return 0;
  E = OdGeExtents3d(OdGePoint3d(minX, minY, 0), OdGePoint3d(maxX, maxY, 0));
  return 1;
}

int CDrawingConverter::Convert()
{
  traceInt("Convert", m_viewMode);
  TRANS_BASE2& device = *m_device;
  const auto layouts = layoutEntries();
  int paperLayouts = 0;
  for (const auto& l : layouts)
    if (!equalsName(l.first, L"Model") && !blockEmpty(layoutBlock(l.second)))
      ++paperLayouts;

  bool modelOnly = false;
  if (m_viewMode == 11)
  {
    m_viewMode = 1;
    modelOnly = true;
  }
  if (m_viewMode == 0 && m_extents)
  {
    if (drawingDb->getTILEMODE())
    {
      m_viewMode = 1;
      m_layoutName = OdString();
    }
    else
    {
      // The sheet shown last, by its name: it is registered and converted as
      // that layout, under the layout's own page.
      m_viewMode = 2;
      OdDbLayoutPtr active = OdDbLayout::cast(drawingDb->currentLayoutId().openObject().get());
      if (!active.isNull() && !active->modelType())
        m_layoutName = active->getLayoutName();
    }
  }
  if (equalsName(m_layoutName, L"Model") || equalsName(m_layoutName, L"ModelSpace"))
  {
    m_viewMode = 1;
    modelOnly = true;
    m_layoutName = OdString();
  }
  const bool zoomBefore = m_extents;
  const bool unitsUnset = m_inputUnits == 0;
  const OdInt64 rasterHeight = m_height, rasterWidth = m_width;
  const int dpi = m_dpi;
  m_viewPrepared = false;
  viewDrawState().entityExtents.clear();
  viewDrawState().entityExtentsSet.clear();

  bool stepLast = false, stepModel = false, stepPaper = false, stepViews = false, stepLayouts = false;
  bool single = false, firstLayout = false, zoomModel = false;
  switch (m_viewMode)
  {
  case 3:
    stepLast = stepModel = stepPaper = stepViews = stepLayouts = true;
    break;
  case 8:
    stepModel = stepPaper = stepViews = stepLayouts = true;
    break;
  case 5:
    if (m_inputFormat == 1000)
    {
      logMessage("AllModel is not allowed with DWF files - Only Layouts are present, use LayoutOnly");
      return kBeginOutputFailed;
    }
    stepModel = stepViews = true;
    break;
  case 6:
    stepLayouts = true;
    break;
  case 7:
    stepViews = true;
    break;
  case 9:
    stepModel = stepLayouts = zoomModel = true;
    break;
  case 4:
  case 10:
    if (paperLayouts > 0)
    {
      if (m_viewMode == 4)
        stepPaper = stepLayouts = true;
      else
      {
        single = firstLayout = true;
        if (!m_layoutName.isEmpty())
          logMessage("Use of -first overrides Layout Name set using -layout");
        if (beginsWith(m_viewName, L"*FIRST"))
          m_viewName = OdString();
        if (!m_viewName.isEmpty())
          logMessage("Use of -first overrides View Name set using -view");
      }
    }
    else
    {
      logMessage("No PaperSpace Layouts in Drawing, using ModelSpace instead");
      m_viewMode = 1;
      single = true;
      if (IsModelSpaceEmpty())
      {
        logMessage("ModelSpace is also empty - nothing to process");
        return kNotReady;
      }
    }
    break;
  case 1:
    single = true;
    if (IsModelSpaceEmpty())
      m_viewMode = 0;
    break;
  default:
    single = true;
    break;
  }
  if (IsModelSpaceEmpty())
    stepModel = false;
  if (IsPaperSpaceEmpty())
    stepPaper = false;

  // Output names. The device keeps the output name without its extension;
  // the walk goes on with that shortened name.
  device.SetOutputBaseName(m_outputFile);
  const OdString base = m_outputFile;
  bool first = true;
  // The file name registered last: the name the paper and last saved view
  // steps convert under.
  OdString lastName = base;
  const bool pdfInput = m_inputFormat == 1007, dwfInput = m_inputFormat == 1000;
  auto addName = [&](const OdString& key, const OdString& file) {
    lastName = file;
    device.AddPage(key, file);
  };
  if (pdfInput)
  {
    // The page that was imported takes the output name; the document's other
    // pages are named for the links between them.
    const int converted = m_pageNumber > 0 ? m_pageNumber : 1;
    device.SetCurrentPage(converted);
    for (int page = 1; page <= m_pageCount; ++page)
    {
      const OdString key = OdString(L"Page_") + OdString(std::to_wstring(page).c_str());
      if (page == converted)
        first = false;
      addName(key, page == converted ? base : base + L"__" + key);
    }
  }
  else if (!dwfInput && (stepModel || m_viewMode == 1))
  {
    const bool plain = first || single;
    first = false;
    addName(OdString(L"ModelSpace"), plain ? base : base + L"__ModelSpace");
  }
  else if (!dwfInput)
    addName(OdString(L"ModelSpace"), base + L"__ModelSpace");
  if (!pdfInput && !(modelOnly && m_viewMode == 1))
  {
    bool firstRegistered = true;
    for (const auto& l : layouts)
    {
      if (dwfInput ? blockEmpty(layoutBlock(l.second))
                   : (equalsName(l.first, L"Model") || equalsName(l.first, L"OLE")))
        continue;
      OdString file;
      if (first || (single && l.first.iCompare(m_layoutName) == 0))
      {
        file = base;
        first = false;
      }
      else
        file = base + L"_Layout_" + escapedName(l.first, "_u");
      if (firstLayout && firstRegistered)
        m_layoutName = l.first;
      firstRegistered = false;
      // The key is the name as the writers look it up (non-ASCII escaped);
      // only the file name is kept inside the output folder.
      addName(utf8ToOdString(escapeNonAscii(l.first, OdString("\\u"), OdString(), false)), file);
    }
  }
  if (!single)
  {
    m_layoutName = OdString();
    m_viewName = OdString();
  }
  first = true;
  int result = 0;
  auto step = [&](const OdString& name, int kind) -> bool {
    result = ConvertView(name, kind, first);
    first = false;
    if (result < 0)
    {
      traceInt("ERROR:  code ", result);
      return false;
    }
    return true;
  };

  if (stepLast)
  {
    m_outputFile = lastName;
    m_viewMode = 0;
    if (drawingDb->getTILEMODE())
      SetDpi(0);
    if (!step(OdString(L"Last Saved View"), 0))
      return result;
  }
  if (stepModel)
  {
    m_height = rasterHeight;
    m_width = rasterWidth;
    m_viewMode = 1;
    if (zoomModel)
      m_extents = true;
    if (!step(OdString(L"ModelSpace"), 1))
      return result;
  }
  if (stepPaper)
  {
    m_outputFile = lastName;
    m_height = rasterHeight;
    m_width = rasterWidth;
    m_viewMode = 2;
    m_extents = zoomBefore;
    if (unitsUnset)
      m_inputUnits = 0;
    if (!step(OdString(L"PaperSpace"), 2))
      return result;
    m_extents = false;
  }
  if (stepViews)
  {
    m_viewMode = 1;
    for (const OdString& view : m_viewNames)
    {
      m_viewPrepared = false;
      if (beginsWith(view, L"MODEL") || beginsWith(view, L"OLE"))
        continue;
      if (m_inputFormat == 1000 && equalsName(view, L"INITIAL"))
        continue;
      m_viewName = view;
      m_height = rasterHeight;
      m_width = rasterWidth;
      m_extents = false;
      if (unitsUnset)
        m_inputUnits = 0;
      traceOdString("Converting View", view);
      if (!step(view, 4))
        return result;
    }
    m_viewName = OdString();
    m_dpi = dpi;
  }
  // An imported PDF page is drawn into model space: the drawing's layouts
  // are only the empty ones every drawing has, and a viewport made for one
  // would show the page a second time.
  if (stepLayouts && !pdfInput)
  {
    for (const auto& l : layouts)
    {
      // A layout named for an embedded object holds no sheet of its own; the
      // names that only begin so are sheets, converted as they stand.
      if (equalsName(l.first, L"Model") || equalsName(l.first, L"ModelSpace") || equalsName(l.first, L"OLE"))
        continue;
      if (!beginsWith(l.first, L"OLE") && blockEmpty(layoutBlock(l.second)) && !prepareEmptyLayout(l.first, l.second))
        continue;
      m_viewPrepared = false;
      m_viewMode = 2;
      m_layoutName = l.first;
      m_height = rasterHeight;
      m_width = rasterWidth;
      m_extents = false;
      if (unitsUnset)
        m_inputUnits = 0;
      traceOdString("Converting Layout", l.first);
      result = ConvertView(l.first, 3, first);
      removeTemporaryViewport();
      first = false;
      if (result < 0)
      {
        logMessageInt("ERROR:  code ", result);
        return result;
      }
    }
    m_layoutName = OdString();
    m_extents = zoomBefore;
  }
  if (single)
  {
    if (device.PageCount() == 0)
      device.AddPage(OdString(L"Default View"), m_outputFile);
    if (m_viewMode == 2 && IsPaperSpaceEmpty() && m_layoutName.isEmpty() && !firstLayout)
    {
      if (IsModelSpaceEmpty())
      {
        logMessage("Drawing is Empty, halting processing");
        return kEmptyDrawing;
      }
      logMessage("PaperSpace is Empty, using ModelSpace instead");
      m_viewMode = 1;
    }
    if (!m_layoutName.isEmpty() || firstLayout)
    {
      if (firstLayout)
      {
        OdString chosen;
        for (const auto& l : layouts)
        {
          if (equalsName(l.first, L"Model"))
            continue;
          if (blockEmpty(layoutBlock(l.second)))
          {
            logMessageString("Skipping Empty Layout", odStringToUtf8(l.first));
            continue;
          }
          logMessageString("Processing First Layout", odStringToUtf8(l.first));
          chosen = l.first;
          break;
        }
        if (chosen.isEmpty())
        {
          logMessage("No Layouts Defined in file");
          return kNoLayouts;
        }
        m_layoutName = chosen;
      }
      m_layoutName = decodeUnicodeEscapes(m_layoutName);
      const OdDbObjectId id = drawingDb->findLayoutNamed(m_layoutName);
      if (!id.isNull())
      {
        if (!blockEmpty(layoutBlock(id)) || prepareEmptyLayout(m_layoutName, id))
        {
          m_viewMode = 2;
          result = ConvertView(m_layoutName, 2, true);
          removeTemporaryViewport();
        }
      }
      else
      {
        logMessageString("Layout Name Not Found", odStringToUtf8(m_layoutName));
        result = kNoLayouts;
      }
    }
    else if (!m_viewName.isEmpty())
    {
      m_viewMode = 1;
      result = ConvertView(m_viewName, 1, true);
    }
    else if (m_viewMode == 0)
      result = ConvertView(OdString(L"Last Saved View"), 0, true);
    else if (m_viewMode == 2)
      result = ConvertView(OdString(L"PaperSpace"), 2, true);
    else
    {
      // Any other mode converts model space, set up as model space.
      m_viewMode = 1;
      result = ConvertView(OdString(L"ModelSpace"), 1, true);
    }
  }
  if (m_unified)
  {
    device.FinishHeader();
    traceMessage("Garbage Collection");
    device.CollectGarbage();
    if (m_outputFormat == 1017)
    {
      const OdString svg = device.GetOutputFileName() + L".svg";
      if (device.gzipFile(svg, svg + L"z"))
        std::remove(odStringToUtf8(svg).c_str());
      else
        result = kOutputFailed;
    }
  }
  traceInt(" Exit Convert", result);
  return result;
}

int CDrawingConverter::ConvertView(const OdString& name, int kind, bool firstOutput)
{
  std::cout << "ViewName: " << odStringToUtf8(name) << std::endl;
  TRANS_BASE2& device = *m_device;
  device.ResetViewState();
  ViewDrawState& s = viewDrawState();
  s.resetForView();
  s.entityExtents.clear();
  s.entityExtentsSet.clear();
  viewportScales.clear();
  const int insunits = drawingDb->getINSUNITS();
  const double factor = insunits == 2 ? 0.0032808398950131237 : insunits == 3 ? 6.213711922373341e-7
                      : insunits == 5 ? 0.1 : insunits == 6 ? 0.001 : insunits == 7 ? 1e-6 : 0.03937007874015748;
  traceMessage("Process Customer Watermark");
  traceOdString("Define View", name);
  device.DefineView(name, kind);
  traceMessage("*****Convert To Vector By View");
  const int byView = ConvertToVectorByView(name);
  if (byView < 0)
  {
    logMessageInt("Error converting view", byView);
    return byView;
  }
  if (!s.entityExtentsSet.empty() && s.entityExtentsSet[0] && !s.entityExtents.empty())
  {
    const OdGeExtents3d first = s.entityExtents[0];
    for (const OdGeExtents3d& box : s.viewportExtentsList)
      if (box.contains(first.minPoint()) || box.contains(first.maxPoint()))
        AddEntityExtents(box);
    device.SetDrawingExtents(first.minPoint().x, first.minPoint().y, first.maxPoint().x, first.maxPoint().y);
  }
  traceMessage("Save View Settings");
  device.SaveViewSettings(name);
  traceMessage("Output Drawing");
  for (size_t j = 0; j < s.entityExtents.size(); ++j)
  {
    const OdGeExtents3d& e = s.entityExtents[j];
    if (!e.isValidExtents())
    {
      // The entry keeps its place, so each later box scales its own viewport.
      if (j >= viewportScales.size())
        viewportScales.push_back(0.0);
      continue;
    }
    const double w = e.maxPoint().x - e.minPoint().x, h = e.maxPoint().y - e.minPoint().y;
    // A box without width or height sets no scale of its own.
    double scale = 0.0;
    if (w > 0.0 && h > 0.0)
      scale = std::min(double(m_width) / w, double(m_height) / h);
    else if (w > 0.0)
      scale = double(m_width) / w;
    else if (h > 0.0)
      scale = double(m_height) / h;
    if (!std::isfinite(scale))
      scale = 0.0;
    if (isDebugMode())
      std::cout << " LayoutScale:  " << (j < viewportScales.size() ? viewportScales[j] : 0.0) << " scaleFactor: " << factor
                << " scale: " << scale << std::endl;
    if (j < viewportScales.size())
      viewportScales[j] = std::min(viewportScales[j], scale) * factor;
    else
      viewportScales.push_back(scale * factor);
  }
  int result = 0;
  if (device.FitAndOutputDrawing(firstOutput) != 0)
    result = kOutputFailed;
  traceMessage("Garbage Collection");
  device.CollectGarbage();
  if (!m_unified && m_outputFormat == 1017 && result == 0)
  {
    const OdString svg = device.GetOutputFileName() + L".svg";
    if (fileExists(svg))
    {
      if (device.gzipFile(svg, svg + L"z"))
        std::remove(odStringToUtf8(svg).c_str());
      else
        result = kOutputFailed;
    }
  }
  return result;
}

OdGeExtents3d& namedViewClip();

int CDrawingConverter::ConvertToVectorByView(const OdString& name)
{
  traceMessage("ConvertToVectorByView");
  namedViewClip() = OdGeExtents3d();
  gsDevice->eraseAllViews();
  try
  {
    traceMessage("Set View");
    if (SetView())
      return kNoLayouts;
  }
  catch (const OdError& e)
  {
    logMessageString(">>> ERROR creating LayoutHelper", odStringToUtf8(e.description()));
    return int(e.code()) > 0 ? -int(e.code()) : int(e.code());
  }
  catch (...)
  {
    logMessage("ERROR: Problem creating LayoutHelper");
    return kWalkFailed;
  }
  if (layoutHelper.isNull())
    return kWalkFailed;
  TRANS_BASE2& device = *m_device;

  // Palette and background. Over a black background the dark palette;
  // over white, and over the grey of a sheet, the light one. The device
  // calls a background white when it is white or was never chosen.
  const bool tile = drawingDb->getTILEMODE();
  bool dark = false, whiteBackground = true;
  ODCOLORREF helperBackground = ODRGB(255, 255, 255);
  if (m_background == 0)
  {
    dark = true;
    whiteBackground = false;
    helperBackground = ODRGB(0, 0, 0);
    device.SetBackgroundColor(0);
  }
  else if (m_background == 255)
    device.SetBackgroundColor(255);
  else if (m_background != -1)
  {
    device.SetBackgroundColor(m_background);
    whiteBackground = false;
    helperBackground = ODRGB(0xA8, 0xA8, 0xA8);
  }
  else if (!(m_inputFormat == 1000 || tile))
    helperBackground = ODRGB(0xA8, 0xA8, 0xA8);
  layoutHelper->setBackgroundColor(helperBackground);
  layoutHelper->setLogicalPalette(dark ? odcmDarkPalette() : odcmLightPalette(), 256);
  giContext->setPaletteBackground(dark);
  int count = 0;
  const ODCOLORREF* palette = layoutHelper->getLogicalPalette(count);
  m_paletteSize = count;
  // The flag goes first: its swap of entries 0 and 7 is meant for the
  // device's own table, whose 7 is a light grey. The palette loaded after it
  // already holds the drawing colour 7 in the background's contrast, which
  // the swap would turn into the background's own colour.
  device.SetDarkBackground(!whiteBackground);
  if (palette != nullptr && count > 0)
    device.LoadPackedPalette(std::vector<std::uint32_t>(palette, palette + std::min(count, 256)));

  traceMessage("Scale Drawing");
  double w = double(m_width), h = double(m_height);
  if (!(w > 0.0) || !std::isfinite(w))
    w = 2500.0;
  if (!(h > 0.0) || !std::isfinite(h))
    h = 2500.0;
  traceInt("SetPaperSize", m_drawingSize);
  device.SetPaperSizeCode(m_drawingSize);
  traceInt("SetPaperMode", m_drawingSizeMode);
  device.SetPaperMode(m_drawingSizeMode);
  traceMessage("FixPaperSize");
  device.FixPaperSize(w, h);
  traceMessage("SetPaperSize");
  device.SetOutputSize(w, h);
  const long right = long(10.0 * w - 2.0 * m_margin + 0.99), bottom = long(10.0 * h - 2.0 * m_margin + 0.99);
  traceMessage("onSize");
  // Device y runs up, as drawing y does: the output devices turn it for
  // their formats themselves.
  layoutHelper->onSize(OdGsDCRect(OdGsDCPoint(m_margin, m_margin),
                                  OdGsDCPoint(right > m_margin ? right : m_margin + 1,
                                              bottom > m_margin ? bottom : m_margin + 1)));
  // The watermark joins the drawing for this view only.
  OdDbObjectId watermarkId;
  wm_rgb(*this, drawingDb.get(), name, palette, count, &watermarkId);
  WatermarkScope watermark(watermarkId);
  traceMessage("Generate Drawing");
  viewDrawState().namedViewWindow = namedViewClip();
  layoutHelper->update();
  viewDrawState().namedViewWindow = OdGeExtents3d();
  namedViewClip() = OdGeExtents3d();
  // The window of the view is known once it is drawn; it waits in the device
  // for the view's settings to be saved.
  OdGeExtents3d frame;
  const bool framed = FrameDrawnView(frame);

  // Model space's extents reach as far as the window shows: what the frame
  // holds beyond the drawn extents is added to them, in drawing units.
  ViewDrawState& s = viewDrawState();
  if (!s.entityExtents.empty())
  {
    ExGsSimpleDevice* simple = dynamic_cast<ExGsSimpleDevice*>(gsDevice.get());
    OdGeExtents3d projected, drawn;
    if (simple)
    {
      simple->projectExtents(s.entityExtents[0]);
      simple->getProjectedExtents(projected);
    }
    if (framed)
    {
      if (!drawingBoxOfView(projected, drawn))
        drawn = OdGeExtents3d();
      RecalculateExtents(s.entityExtents[0], drawn, frame);
    }
  }
  traceMessage("Release Layout Helper");
  layoutHelper.release();
  traceMessage("CheckExistingPoints");
  device.CheckExistingPoints(OdString(), 1.0, 0.0, true, false);
  traceMessage("Exit ConvertToVectorByView");
  return 0;
}
