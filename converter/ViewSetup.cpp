// View setup: what a layout or view shows and at which size. The drawing is
// only read here: the layout to draw is chosen on the drawing context and
// zooms act on the graphics views, so drawing one view leaves the database
// as the next view expects it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "CommonRoutines.h"
#include "DrawingConverter.h"
#include "DriverGlobals.h"
#include "DriverState.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "OdGsLayoutHelper.h"
#include "OdRxClass.h"
#include "DbLayoutSource.h"
#include "TRANS_BASE2.h"
#include "ViewDrawState.h"

namespace
{
bool inNames(const std::vector<std::string>& list, const std::string& name)
{
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Process-wide line type tables the devices read.
void refreshLineTypeTables(OdDbDatabase* db)
{
  OdDbSymbolTablePtr table = OdDbSymbolTable::cast(db->getLinetypeTableId().openObject().get());
  if (table.isNull())
    return;
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step())
  {
    OdDbLinetypeTableRecordPtr lt = OdDbLinetypeTableRecord::cast(it->getRecordId().openObject().get());
    if (lt.isNull())
      continue;
    std::string name = odStringToUtf8(lt->getName());
    toUpperCase(name);
    if (inNames(complexLinetypeNames, name) || FindLinetypeDashRecord(name) != nullptr)
      continue;
    const int n = lt->numDashes();
    bool complex = false;
    for (int i = 0; n > 1 && i < n && !complex; ++i)
      complex = lt->shapeNumberAt(i) != 0 || !lt->textAt(i).isEmpty();
    if (complex)
    {
      complexLinetypeNames.push_back(name);
      continue;
    }
    LinetypeDashRecord record;
    record.name = name;
    bool positive = false;
    for (int i = 0; i < n; ++i)
    {
      const double d = lt->dashLengthAt(i);
      record.dashes.push_back(std::isfinite(d) ? d : 0.0);
      positive = positive || d > 0.0;
    }
    record.singleDash = n <= 1;
    record.noPositiveDash = record.singleDash || !positive;
    if (record.noPositiveDash && !inNames(dashlessLinetypeNames, name))
      dashlessLinetypeNames.push_back(name);
    linetypeDashTable.push_back(std::move(record));
  }
}

// What model space draws, measured entity by entity: the box of all of it,
// and the box of it without the entities that reach far beyond any sensible
// drawing (a stray point at 1e20 would make everything else a speck).
struct ModelGeometry
{
  OdGeExtents3d all, kept;
  bool anyAll = false, anyKept = false;
};

ModelGeometry measureModelSpace(OdDbDatabase* db)
{
  ModelGeometry g;
  OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject().get());
  if (model.isNull())
    return g;
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step())
  {
    try
    {
      OdDbEntityPtr entity = it->entity();
      if (entity.isNull() || entity->visibility() != OdDb::kVisible)
        continue;
      OdGeExtents3d box;
      if (entity->getGeomExtents(box) != eOk || !box.isValidExtents())
        continue;
      g.all.addExt(box);
      g.anyAll = true;
      const OdGePoint3d a = box.minPoint(), b = box.maxPoint();
      if (!(a.x >= -1e8 && a.y >= -1e8 && b.x <= 1e8 && b.y <= 1e8))
      {
        if (isDebugMode())
          std::cout << odStringToUtf8(entity->isA() ? entity->isA()->name() : OdString()) << "\n"
                    << "       min x: " << a.x << "   y: " << a.y << "\n"
                    << "       max x: " << b.x << "   y: " << b.y << std::endl;
        continue;
      }
      g.kept.addExt(box);
      g.anyKept = true;
    }
    catch (const OdError&)
    {
    }
  }
  return g;
}

OdGsView* firstView()
{
  if (layoutHelper.isNull() || layoutHelper->numViews() < 1)
    return nullptr;
  return layoutHelper->viewAt(0);
}

// The window of a named plan view of the view table, in world coordinates;
// false for a name the table lacks, a view that looks along another axis or
// one without a usable size.
bool namedViewWindow(OdDbDatabase* db, const OdString& name, OdGeExtents3d& window)
{
  try
  {
    OdDbSymbolTablePtr views = OdDbSymbolTable::cast(db->getViewTableId().openObject().get());
    if (views.isNull())
      return false;
    for (OdDbSymbolTableIteratorPtr it = views->newIterator(); !it->done(); it->step())
    {
      OdDbViewTableRecordPtr view = OdDbViewTableRecord::cast(it->getRecordId().openObject().get());
      if (view.isNull() || view->getName().iCompare(name) != 0)
        continue;
      const OdGeVector3d direction = view->viewDirection();
      const double w = view->width(), h = view->height();
      const OdGePoint2d c = view->centerPoint();
      const OdGePoint3d t = view->target();
      if (!(w > 0.0) || !(h > 0.0) || !std::isfinite(w) || !std::isfinite(h) || !std::isfinite(c.x) ||
          !std::isfinite(c.y) || !std::isfinite(t.x) || !std::isfinite(t.y))
        return false;
      const double length = direction.length();
      if (!(length > 0.0) || std::fabs(direction.z / length) < 1.0 - 1e-9 || std::fabs(view->viewTwist()) > 1e-9)
        return false;
      const double cx = t.x + c.x, cy = t.y + c.y;
      window = OdGeExtents3d(OdGePoint3d(cx - w / 2, cy - h / 2, t.z), OdGePoint3d(cx + w / 2, cy + h / 2, t.z));
      return true;
    }
  }
  catch (const OdError&)
  {
  }
  return false;
}

// Fits the view onto the box with a margin, looking down the Z axis; a box
// without size is given one so that the view never becomes degenerate.
void zoomView(OdGsView* view, const OdGeExtents3d& box, double margin, const OdGeVector3d& up = OdGeVector3d::kYAxis)
{
  if (!view || !box.isValidExtents())
    return;
  OdGePoint3d a = box.minPoint(), b = box.maxPoint();
  double w = b.x - a.x, h = b.y - a.y;
  const double size = std::max(std::max(w, h), 1e-6);
  if (w < size * 1e-6)
  {
    a.x -= size / 2;
    b.x += size / 2;
  }
  if (h < size * 1e-6)
  {
    a.y -= size / 2;
    b.y += size / 2;
  }
  const OdGePoint3d centre((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
  view->setView(centre + OdGeVector3d::kZAxis, centre, up, (b.x - a.x) * margin, (b.y - a.y) * margin,
                OdGsView::kParallel);
}

// Zooms the view to the box as it sees it: its direction, up vector and
// projection stay, the target moves to the middle of the box and the field
// takes in all of the box's corners, with the margin. A box without size on
// the screen keeps the view's field.
bool zoomToExtents(OdGsView* view, const OdGeExtents3d& box, double margin = 1.02)
{
  OdAbstractViewPE* pe = odgsViewAbstractViewPE(view);
  if (view == nullptr || pe == nullptr || !box.isValidExtents())
    return false;
  const OdGeMatrix3d eyeToWorld = pe->eyeToWorld(view);
  const OdGeMatrix3d worldToEye = eyeToWorld.inverse();
  OdGeExtents3d eye;
  const OdGePoint3d a = box.minPoint(), b = box.maxPoint();
  for (int i = 0; i < 8; ++i)
    eye.addPoint(worldToEye * OdGePoint3d((i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z));
  const double w = (eye.maxPoint().x - eye.minPoint().x) * margin, h = (eye.maxPoint().y - eye.minPoint().y) * margin;
  if (!std::isfinite(w) || !std::isfinite(h))
    return false;
  const OdGePoint3d middle((eye.minPoint().x + eye.maxPoint().x) / 2, (eye.minPoint().y + eye.maxPoint().y) / 2, 0.0);
  pe->setView(view, eyeToWorld * middle, pe->direction(view), pe->upVector(view), w > 0 ? w : view->fieldWidth(),
              h > 0 ? h : view->fieldHeight(), pe->isPerspective(view));
  return true;
}

int unitsCodeOf(int insunits, double& factor)
{
  switch (insunits)
  {
  case 1:
    factor = 1.0;
    return 1;
  case 2:
    factor = 1.0 / 12.0;
    return 2;
  case 3:
    factor = 1.0 / 63360.0;
    return 4;
  case 4:
    factor = 25.4;
    return 5;
  case 5:
    factor = 2.54;
    return 6;
  case 6:
    factor = 0.0254;
    return 8;
  case 10:
    factor = 1.0 / 36.0;
    return 3;
  case 14:
    factor = 0.254;
    return 7;
  default:
    return 0;
  }
}
} // namespace

// The window of the named view being drawn, which the drawing walk keeps
// to; empty for every other view.
OdGeExtents3d& namedViewClip()
{
  static OdGeExtents3d window;
  return window;
}

bool CDrawingConverter::SetView()
{
  traceMessage("In SetView");
  OdDbDatabase* db = drawingDb.get();
  refreshLineTypeTables(db);
  traceMessage("Check LayoutName");
  modelSpaceActive = false;
  if (!m_layoutName.isEmpty())
  {
    const OdDbObjectId id = db->findLayoutNamed(m_layoutName);
    if (id.isNull())
    {
      logMessageString("Layout Does Not Exist in Drawing", odStringToUtf8(m_layoutName));
      return true;
    }
    // An empty layout is drawn through a viewport onto model space, or not
    // at all. The layout walk prepares its layouts before it gets here; the
    // raster road meets them here, and takes the viewport out once drawn.
    if (m_temporaryViewport.isNull() && IsLayoutEmpty(m_layoutName) && !prepareEmptyLayout(m_layoutName, id))
    {
      traceMessage("Create pLayoutHelper");
      layoutHelper = OdGsLayoutHelper::setupActiveLayoutViews(gsDevice.get(), giContext.get());
      return false;
    }
    traceOdString("Process PaperSpace", m_layoutName);
    ProcessPaperSpace(m_layoutName);
    return false;
  }
  if (!m_viewName.isEmpty())
  {
    traceOdString("Process ModelSpace", m_viewName);
    ProcessModelSpace(m_viewName);
    return false;
  }
  // Modes that name several views (the raster road draws one picture of
  // them) show the space the drawing was saved in, as it was saved: the
  // views are set up on the active layout, neither zoomed nor sized here.
  if (m_viewMode == 1 || (m_viewMode == 0 && db->getTILEMODE()))
  {
    traceMessage("Process ModelSpace");
    ProcessModelSpace(OdString());
    return false;
  }
  if (m_viewMode == 0 || m_viewMode == 2)
  {
    traceMessage("Process PaperSpace");
    ProcessPaperSpace(OdString());
    return false;
  }
  traceMessage("Create pLayoutHelper");
  layoutHelper = OdGsLayoutHelper::setupActiveLayoutViews(gsDevice.get(), giContext.get());
  return false;
}

void CDrawingConverter::ProcessPaperSpace(const OdString& layoutName)
{
  OdDbDatabase* db = drawingDb.get();
  OdDbObjectId id;
  if (!layoutName.isEmpty())
  {
    traceOdString("Processing Layout", layoutName);
    id = db->findLayoutNamed(decodeUnicodeEscapes(layoutName));
  }
  else
  {
    traceMessage(m_viewMode != 0 ? "Paperspace Default" : "Last Saved View");
    // The paper layout shown last, else the one of the paper space block
    // (the layout the emptiness test looked at), else the first paper layout.
    const OdDbObjectId current = db->currentLayoutId();
    OdDbLayoutPtr layout = OdDbLayout::cast(current.openObject().get());
    if (!layout.isNull() && !layout->modelType())
      id = current;
    if (id.isNull())
    {
      OdDbBlockTableRecordPtr paper = OdDbBlockTableRecord::cast(db->getPaperSpaceId().openObject().get());
      OdDbLayoutPtr own = paper.isNull() ? OdDbLayoutPtr() : OdDbLayout::cast(paper->getLayoutId().openObject().get());
      if (!own.isNull() && !own->modelType())
        id = paper->getLayoutId();
    }
    if (id.isNull())
    {
      OdDbDictionaryPtr dict = OdDbDictionary::cast(db->getLayoutDictionaryId().openObject().get());
      for (OdDbDictionaryIteratorPtr it = dict->newIterator(); !dict.isNull() && !it->done(); it->next())
      {
        OdDbLayoutPtr l = OdDbLayout::cast(it->objectId().openObject().get());
        if (!l.isNull() && !l->modelType())
        {
          id = it->objectId();
          break;
        }
      }
    }
  }
  if (id.isNull())
  {
    traceMessage("Invalid Layout");
    ProcessModelSpace(OdString());
    return;
  }
  traceMessage("Valid Layout");
  giContext->setActiveLayout(id);
  OdDbLayoutPtr layout = OdDbLayout::cast(id.openObject().get());
  ViewDrawState& s = viewDrawState();
  const OdDbObjectIdArray viewports = layout.isNull() ? OdDbObjectIdArray() : layout->getViewportArray();
  if (!viewports.isEmpty())
  {
    s.entityExtents.clear();
    s.entityExtentsSet.clear();
    viewportScales.clear();
    int i = 0;
    for (unsigned k = 0; k < viewports.length(); ++k)
    {
      OdDbViewportPtr vp = OdDbViewport::cast(viewports[k].openObject().get());
      if (vp.isNull())
        continue;
      double scale = vp->customScale();
      if (vp->width() < 100 && vp->height() < 100 && scale == 1.0)
        scale = 1.0 / 25.4;
      if (!std::isfinite(scale))
        scale = 0.0;
      if (isDebugMode())
      {
        logMessageDouble("Custom Scale", scale);
        logMessageInt("Standard Scale", vp->standardScale());
      }
      viewportScales.push_back(scale);
      const OdGePoint3d c = vp->centerPoint();
      if (m_device)
        m_device->AddViewport(++i, scale, c.x - vp->width() / 2, c.y - vp->height() / 2, c.x + vp->width() / 2,
                              c.y + vp->height() / 2);
    }
    if (i == 0)
      viewportScales.push_back(0.03937007874015748);
  }
  traceMessage("Set Units");
  if (m_inputUnits == 0)
  {
    double factor = m_inputUnitsFactor;
    int code = unitsCodeOf(db->getINSUNITS(), factor);
    // A drawing without units of its own is measured in its sheet's units.
    if (code == 0 && !layout.isNull())
    {
      if (layout->plotPaperUnits() == OdDbPlotSettings::kInches)
      {
        code = 1;
        factor = 1.0;
      }
      else if (layout->plotPaperUnits() == OdDbPlotSettings::kMillimeters)
      {
        code = 5;
        factor = 25.4;
      }
    }
    if (code != 0)
    {
      m_inputUnits = code;
      m_inputUnitsFactor = factor;
    }
  }
  traceMessage("Create pLayoutHelper");
  layoutHelper = OdGsLayoutHelper::setupActiveLayoutViews(gsDevice.get(), giContext.get());
  FitPaperView(viewports);
}

namespace
{
// Every coordinate of a view extents box held to what the sizes worked out
// from it can carry.
void clampBox(OdGeExtents3d& box)
{
  OdGePoint3d a = box.minPoint(), b = box.maxPoint();
  a.x = std::max(a.x, -1e101);
  a.y = std::max(a.y, -1e101);
  a.z = std::max(a.z, -1e101);
  b.x = std::min(b.x, 1e101);
  b.y = std::min(b.y, 1e101);
  b.z = std::min(b.z, 1e101);
  box.set(a, b);
}

bool finiteBox(const OdGeExtents3d& box)
{
  const OdGePoint3d a = box.minPoint(), b = box.maxPoint();
  return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z) && std::isfinite(b.x) &&
         std::isfinite(b.y) && std::isfinite(b.z) && a.x <= b.x && a.y <= b.y;
}
} // namespace

// The overall paper viewport shows what its sheet holds, with a margin, in
// the viewport's own proportion where the contents are wider. What is read
// comes from the viewport; what is changed is the view drawn from it, so the
// drawing stays as the next view expects it (the viewport's scale is read
// again by every view of the layout).
void CDrawingConverter::FitPaperView(const OdDbObjectIdArray& viewports)
{
  OdGsView* paper = firstView();
  OdDbViewportPtr overall;
  if (!viewports.isEmpty())
    overall = OdDbViewport::cast(viewports[0].openObject().get());
  // A layout whose first viewport is not the sheet's own has none: the
  // paper view made for it from the sheet stands in for it.
  if (!overall.isNull() && overall->number() != 1)
    overall.release();
  const OdRxObject* source = overall.isNull() ? static_cast<const OdRxObject*>(paper) : overall.get();
  OdAbstractViewPE* pe = overall.isNull() ? odgsViewAbstractViewPE(paper) : odDbViewportAbstractViewPE(overall.get());
  if (source == nullptr || pe == nullptr)
    return;
  traceMessage("Valid Viewport");
  const double vpWidth = overall.isNull() ? paper->fieldWidth() : overall->width();
  const double vpHeight = overall.isNull() ? paper->fieldHeight() : overall->height();
  const bool vpSized = std::isfinite(vpWidth) && std::isfinite(vpHeight) && vpWidth > 1e-10 && vpHeight > 1e-10;
  // The view drawn from the viewport: its size so far stands for a sheet
  // that draws nothing.
  double width = paper ? paper->fieldWidth() : vpWidth;
  double height = paper ? paper->fieldHeight() : vpHeight;
  // The zoom to extents of the switch is what the fit below does to every
  // paper view.
  OdGeExtents3d eye;
  const bool haveExtents = pe->viewExtents(source, eye) && finiteBox(eye);
  if (haveExtents)
  {
    clampBox(eye);
    width = eye.maxPoint().x - eye.minPoint().x;
    height = eye.maxPoint().y - eye.minPoint().y;
    const OdGeMatrix3d eyeToWorld = pe->eyeToWorld(source);
    const OdGePoint3d middle((eye.minPoint().x + eye.maxPoint().x) / 2, (eye.minPoint().y + eye.maxPoint().y) / 2, 0.0);
    OdGePoint3d target = eyeToWorld * middle;
    OdGeVector3d direction = pe->direction(source);
    const bool perspective = pe->isPerspective(source);
    if (perspective && !direction.isZeroLength())
    {
      // A camera keeps its line of sight: the target moves along it only.
      const OdGePoint3d current = pe->target(source);
      const OdGeVector3d axis = direction.normal();
      target = current + axis * (target - current).dotProduct(axis);
    }
    // Contents of one line (or one point) would give the view a side of no
    // length: that side follows the viewport's proportion.
    if (height <= 1e-10 && width > 1e-10)
      height = vpSized ? width * vpHeight / vpWidth : width;
    else if (width <= 1e-10 && height > 1e-10)
      width = vpSized ? height * vpWidth / vpHeight : height;
    if (height > 1e-10 && vpSized && width / height > vpWidth / vpHeight)
      height = width * vpHeight / vpWidth;
    if (paper && width > 1e-10 && height > 1e-10 && std::isfinite(width * 1.02) && std::isfinite(height * 1.02))
      if (OdAbstractViewPE* view = odgsViewAbstractViewPE(paper))
        view->setView(paper, target, direction, pe->upVector(source), width * 1.02, height * 1.02, perspective);
    traceDouble("PS Width", width);
    traceDouble("PS Height", height);
    if (m_device)
    {
      CalculateViewSize(width, height);
      // Both boxes in paper coordinates: the eye box moved by the view's
      // own placement.
      const OdGeVector3d t = eyeToWorld.translation();
      const double originX = eye.minPoint().x + t.x, originY = eye.minPoint().y + t.y;
      m_device->WritePageSize(0, 0, eyeToWorld.scale(), originX, originY, originX + width, originY + height);
      m_device->SetDrawingExtents(originX, originY, eye.maxPoint().x + t.x, eye.maxPoint().y + t.y);
    }
    return;
  }
  traceDouble("PS Width", width);
  traceDouble("PS Height", height);
  if (m_device)
    CalculateViewSize(width, height);
}

namespace
{
// The drawing-unit box that a box of device coordinates stands for. Only a
// view that looks straight down on its drawing, unturned and without
// perspective, keeps the device's axes on the drawing's: for such a view two
// corners say where everything lies, for any other they cannot.
bool drawingBoxOf(const OdGeMatrix3d& toDevice, double x0, double y0, double x1, double y1, OdGeExtents3d& box)
{
  const double sx = toDevice[0][0], sy = toDevice[1][1];
  if (!(std::fabs(sx) > 0.0) || !(std::fabs(sy) > 0.0) || !std::isfinite(sx) || !std::isfinite(sy))
    return false;
  const double tolerance = 1e-9 * std::max(std::fabs(sx), std::fabs(sy));
  if (std::fabs(toDevice[0][1]) > tolerance || std::fabs(toDevice[0][2]) > tolerance ||
      std::fabs(toDevice[1][0]) > tolerance || std::fabs(toDevice[1][2]) > tolerance ||
      toDevice[3][0] != 0.0 || toDevice[3][1] != 0.0 || toDevice[3][2] != 0.0 || toDevice[3][3] != 1.0)
    return false;
  const double ax = (x0 - toDevice[0][3]) / sx, bx = (x1 - toDevice[0][3]) / sx;
  const double ay = (y0 - toDevice[1][3]) / sy, by = (y1 - toDevice[1][3]) / sy;
  if (!std::isfinite(ax) || !std::isfinite(bx) || !std::isfinite(ay) || !std::isfinite(by))
    return false;
  // A device axis may run against the drawing's.
  box = OdGeExtents3d(OdGePoint3d(std::min(ax, bx), std::min(ay, by), 0.0),
                      OdGePoint3d(std::max(ax, bx), std::max(ay, by), 0.0));
  return true;
}
} // namespace

// The canvas shows what the device collected, fitted: the frame is the same
// box in the units of what the view shows (model space: the drawing's world
// coordinates, so also a named view's window and a zoom to extents as drawn;
// a layout: its paper), taken back through the view the device drew with.
bool CDrawingConverter::FrameDrawnView(OdGeExtents3d& frame)
{
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (!m_device || firstView() == nullptr || !m_device->GetDrawnBox(x0, y0, x1, y1))
    return false;
  if (!drawingBoxOfView(OdGeExtents3d(OdGePoint3d(x0, y0, 0), OdGePoint3d(x1, y1, 0)), frame))
  {
    traceMessage("View Frame: the view does not look straight down on the drawing");
    return false;
  }
  m_device->SetViewFrame(frame.minPoint().x, frame.minPoint().y, frame.maxPoint().x, frame.maxPoint().y);
  return true;
}

bool CDrawingConverter::drawingBoxOfView(const OdGeExtents3d& deviceBox, OdGeExtents3d& box) const
{
  OdGsView* view = firstView();
  if (view == nullptr || !deviceBox.isValidExtents())
    return false;
  return drawingBoxOf(view->worldToDeviceMatrix(), deviceBox.minPoint().x, deviceBox.minPoint().y,
                      deviceBox.maxPoint().x, deviceBox.maxPoint().y, box);
}

namespace
{
// A number that is the whole text (blanks around allowed).
bool wholeNumber(const std::string& text, double& value)
{
  const char* begin = text.c_str();
  char* end = nullptr;
  value = std::strtod(begin, &end);
  if (end == begin || !std::isfinite(value))
    return false;
  while (*end == ' ' || *end == '\t')
    ++end;
  return *end == '\0';
}
} // namespace

void CDrawingConverter::ProcessGpsMarkers()
{
  OdDbDatabase* db = drawingDb.get();
  if (db == nullptr)
    return;
  OdDbBlockTablePtr blocks = OdDbBlockTable::cast(db->getBlockTableId().openObject().get());
  if (blocks.isNull() || !blocks->has(OdString(L"GPS_MARKERS")))
    return;
  OdGeExtents3d positions;
  bool anyPair = false, anyPosition = false;
  double aMin = 0, aMax = 0, bMin = 0, bMax = 0;
  OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject().get());
  if (model.isNull())
    return;
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step())
  {
    try
    {
      OdDbEntityPtr entity = it->entity();
      if (entity.isNull() || entity->isA() != OdDbBlockReference::desc() ||
          entity->layer().iCompare(OdString(L"GPS_MARKERS")) != 0)
        continue;
      const OdDbBlockReference* marker = static_cast<const OdDbBlockReference*>(entity.get());
      const OdGePoint3d at = marker->position();
      if (!anyPosition)
        positions = OdGeExtents3d(at, at);
      else
        positions.addPoint(at);
      anyPosition = anyPosition || positions.isValidExtents();
      for (const OdDbObjectId& id : marker->attributeIds())
      {
        OdDbAttributePtr attribute = OdDbAttribute::cast(id.openObject().get());
        if (attribute.isNull())
          continue;
        std::vector<std::string> parts;
        split(parts, odStringToUtf8(attribute->textString()), ",");
        if (parts.size() != 2)
          continue;
        double a = 0, b = 0;
        // A part that is no number ends this marker.
        if (!wholeNumber(parts[0], a) || !wholeNumber(parts[1], b))
          break;
        if (!anyPair)
        {
          aMin = aMax = a;
          bMin = bMax = b;
          anyPair = true;
        }
        else
        {
          aMin = std::min(aMin, a);
          aMax = std::max(aMax, a);
          bMin = std::min(bMin, b);
          bMax = std::max(bMax, b);
        }
      }
    }
    catch (const OdError&)
    {
    }
  }
  if (!anyPair || !anyPosition || !m_device)
    return;
  // One marker, or markers in a line, span nothing on an axis: that axis has
  // no scale rather than an infinite one.
  const OdGePoint3d p0 = positions.minPoint(), p1 = positions.maxPoint();
  const double bScale = p1.x > p0.x ? (bMax - bMin) / (p1.x - p0.x) : 0.0;
  const double aScale = p1.y > p0.y ? (aMax - aMin) / (p1.y - p0.y) : 0.0;
  m_device->SetGeoLocation(aMax, bMin, aMin, bMax, bScale, aScale, p0.x, p0.y, p0.z, p1.x, p1.y, p1.z);
}

void CDrawingConverter::ProcessModelSpace(const OdString& viewName)
{
  OdDbDatabase* db = drawingDb.get();
  modelSpaceActive = true;
  traceMessage("******************* In ProcessModelSpace *********************");
  traceOdString("   ViewName", viewName);
  // A view asked for by name is shown by the header's extents (or its own
  // window), not by what the geometry measures.
  bool headerZoom = false;
  ProcessGpsMarkers();
  ViewDrawState& s = viewDrawState();
  s.entityExtents.push_back(OdGeExtents3d());
  s.entityExtentsSet.push_back(false);
  if (m_viewMode != 0)
  {
    traceMessage("   setCurrentLayout");
    headerZoom = !viewName.isEmpty();
  }
  giContext->setActiveLayout(db->findLayoutNamed(OdString(L"Model")));
  try
  {
    traceMessage("    setupActiveLayoutViews");
    layoutHelper = OdGsLayoutHelper::setupActiveLayoutViews(gsDevice.get(), giContext.get());
    traceMessage("    after setupActiveLayoutViews");
  }
  catch (const OdError& e)
  {
    logMessageString("ERROR", odStringToUtf8(e.description()));
    return;
  }
  catch (...)
  {
    traceMessage("ARRGGHHH !!!");
    return;
  }
  traceMessage("    getActiveViewportId");
  OdGsView* view = layoutHelper.isNull() ? nullptr : layoutHelper->activeView();
  if (!view)
    view = firstView();

  traceMessage("    getEXTMIN/getEXTMAX");
  const OdGePoint3d h0 = db->getEXTMIN(), h1 = db->getEXTMAX();
  double width = h1.x - h0.x, height = h1.y - h0.y;
  // Only the plan of the header's extents counts: a drawing's elevations are
  // often left unset.
  const bool headerPlan = std::isfinite(h0.x) && std::isfinite(h0.y) && std::isfinite(h1.x) && std::isfinite(h1.y) &&
                          h0.x <= h1.x && h0.y <= h1.y;
  const OdGeExtents3d header =
      headerPlan ? OdGeExtents3d(OdGePoint3d(h0.x, h0.y, 0.0), OdGePoint3d(h1.x, h1.y, 0.0)) : OdGeExtents3d();
  if (m_device && headerPlan)
    m_device->SetDrawingExtents(h0.x, h0.y, h1.x, h1.y);
  // Header extents never set (EXTMIN above EXTMAX by 2e20) say nothing of
  // where the drawing is: from here on every view is zoomed to what it holds.
  if (width <= -2e20 || height <= -2e20)
  {
    headerZoom = false;
    m_extents = true;
  }

  // The geometry's own answer fails when there is none or when it is a
  // sliver (one side over a hundred times the other: a stray entity far
  // away); then, and when it reaches beyond the header's extents, the box of
  // the entities within sensible reach stands for the drawing.
  const ModelGeometry geometry = measureModelSpace(db);
  const OdGeExtents3d& G = geometry.all;
  bool geometryFailed = !geometry.anyAll;
  OdGeExtents3d shown = header;
  if (geometry.anyAll)
  {
    const double gw = G.maxPoint().x - G.minPoint().x, gh = G.maxPoint().y - G.minPoint().y;
    width = gw;
    height = gh;
    const double ratio = gw > gh ? gw / gh : gh / gw;
    geometryFailed = ratio > 100;
  }
  const bool beyondHeader = geometry.anyAll && (G.minPoint().x < h0.x || G.maxPoint().x > h1.x ||
                                                G.minPoint().y < h0.y || G.maxPoint().y > h1.y);
  if (geometryFailed || beyondHeader)
  {
    if (geometry.anyKept)
    {
      shown = geometry.kept;
      width = shown.maxPoint().x - shown.minPoint().x;
      height = shown.maxPoint().y - shown.minPoint().y;
    }
  }
  else
    shown = G;
  if (m_device && shown.isValidExtents())
    m_device->SetDrawingExtents(shown.minPoint().x, shown.minPoint().y, shown.maxPoint().x, shown.maxPoint().y);

  // A named view shows its own window, cut at its edge.
  OdGeExtents3d named;
  const bool namedView = !viewName.isEmpty() && namedViewWindow(db, viewName, named);
  namedViewClip() = namedView ? named : OdGeExtents3d();
  bool viewTaken = false;
  if (view && namedView)
  {
    zoomView(view, named, 1.0);
    const double z = named.minPoint().z;
    const OdGePoint3d corners[4] = {OdGePoint3d(named.minPoint().x, named.minPoint().y, z),
                                    OdGePoint3d(named.maxPoint().x, named.minPoint().y, z),
                                    OdGePoint3d(named.maxPoint().x, named.maxPoint().y, z),
                                    OdGePoint3d(named.minPoint().x, named.maxPoint().y, z)};
    const int four = 4;
    view->setWorldClipRegion(1, &four, corners);
    width = named.maxPoint().x - named.minPoint().x;
    height = named.maxPoint().y - named.minPoint().y;
    viewTaken = true;
  }
  else
  {
    if (view)
      view->setWorldClipRegion(0, nullptr, nullptr);
    // A view is zoomed to its extents only when the run asks for it (or the
    // header knew none); otherwise it stays as the drawing saved it. The
    // walk prepares a view once: a view already sized keeps its zoom.
    if (m_viewMode != 0 && !m_viewPrepared)
    {
      traceMessage("Not LastSavedView and View Not Set");
      traceMessage("    Zoom To Header");
      if (headerZoom)
      {
        traceMessage("    Define Layer Helper");
        traceMessage("    Get Viewport Table");
        traceMessage("    Define Abstract View Pointer");
        if (view && headerPlan)
          zoomView(view, header, 1.02, view->upVector());
        viewTaken = true;
      }
      else
      {
        geometryFailed = geometryFailed || !G.isValidExtents();
        traceMessage("    Zoom to GeomExtents");
        if (!geometryFailed)
        {
          traceMessage("Calculate Geometric Extents");
          width = G.maxPoint().x - G.minPoint().x;
          height = G.maxPoint().y - G.minPoint().y;
          shown = G;
          if (m_device)
            m_device->SetDrawingExtents(G.minPoint().x, G.minPoint().y, G.maxPoint().x, G.maxPoint().y);
        }
        if (m_extents)
        {
          traceMessage("    Open id");
          traceMessage("zoomExtents");
          if (!zoomToExtents(view, shown))
            traceMessage("No Valid Active Viewport");
        }
      }
    }
    else
    {
      traceMessage("    Last Save View or View Set");
      traceMessage("    Open id");
      if (m_extents)
      {
        traceMessage("    ZoomToExtents");
        zoomToExtents(view, shown);
      }
      traceMessage("    Define Layer Helper");
      traceMessage("    Get Viewport Table");
      traceMessage("    Define Abstract View Pointer");
      traceMessage("    Define Abstract View");
      viewTaken = true;
    }
  }
  traceDouble("MS Width", width);
  traceDouble("MS Height", height);
  CalculateViewSize(width, height);
  // The page of a view taken as it stands is the header's extents.
  if (m_device && view && viewTaken && headerPlan)
    m_device->WritePageSize(0, 0, view->worldToDeviceMatrix().scale(), h0.x, h0.y, h1.x, h1.y);
}

double CDrawingConverter::CalculateViewSize(double width, double height)
{
  // A view without a usable size is drawn square: no ratio of it may reach
  // the raster size as NaN or infinity.
  if (!std::isfinite(width) || !std::isfinite(height) || width <= 0.0 || height <= 0.0)
    width = height = 1.0;
  const double aspect = width / height;
  const double limit = m_rasterSizeLimit;
  double viewWidth = 0.0, viewHeight = 0.0;
  if (m_dpi != 0)
  {
    if (m_inputUnits == 0)
    {
      double factor = m_inputUnitsFactor;
      const int code = unitsCodeOf(drawingDb.isNull() ? 0 : drawingDb->getINSUNITS(), factor);
      if (code != 0)
      {
        m_inputUnits = code;
        m_inputUnitsFactor = factor;
      }
    }
    const double factor = m_dpi / m_inputUnitsFactor;
    double w = width * factor, h = height * factor;
    std::cout << "DPI: " << m_dpi << "   dx: " << width << "   dy: " << height << std::endl;
    std::cout << "rat: " << factor << "   width: " << w << "   height: " << h << std::endl;
    if (m_outputFormat == 2101 && w < 1e15)
    {
      const long long r = (long long)w % 8;
      if (r != 0)
        w += double(8 - r);
    }
    if (!(w <= limit) || !(h <= limit))
    {
      if (aspect > 1)
      {
        viewWidth = limit;
        viewHeight = std::floor(limit / aspect + 0.999);
      }
      else
      {
        viewWidth = std::floor(limit * aspect + 0.999);
        viewHeight = limit;
      }
    }
    else
    {
      viewWidth = w;
      viewHeight = h;
    }
  }
  else
  {
    double W = double(m_width), H = double(m_height);
    if (W <= 0.0)
      W = 2500.0;
    if (H <= 0.0)
      H = 2500.0;
    if (W > limit || H > limit)
      W = H = limit;
    if (W == H)
    {
      if (aspect > 1)
        H = std::floor(W / aspect + 0.999);
      else
        W = std::floor(H * aspect + 0.999);
    }
    viewWidth = W;
    viewHeight = H;
  }
  viewWidth = std::max(viewWidth, 1.0);
  viewHeight = std::max(viewHeight, 1.0);
  traceDouble("ViewWidth", viewWidth);
  traceDouble("ViewHeight", viewHeight);
  m_viewWidth = viewWidth;
  m_viewHeight = viewHeight;
  m_height = OdInt64(viewHeight);
  m_width = OdInt64(viewWidth);
  m_viewPrepared = true;
  return viewWidth;
}

