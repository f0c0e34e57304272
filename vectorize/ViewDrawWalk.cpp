// The per-drawable walk of the view: identity, hyperlinks, layer, dispatch by
// class, extents, the base drawing, and the undoing of everything the
// drawable set, on every way out.
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "DbEntityFacts.h"
#include "DriverState.h"
#include "ProcessState.h"
#include "ExGsSimpleDevice.h"
#include "MessageLog.h"
#include "TRANS_BASE2.h"
#include "TempDrawables.h"
#include "TextConversion.h"
#include "ViewDrawState.h"
#include "BlockAttributeList.h"
#include "TextFields.h"
#include "OdRxClass.h"
#include <algorithm>
#include <cwctype>
#include <string_view>

ExSimpleView*& currentViewPointer()
{
  static ExSimpleView* view = nullptr;
  return view;
}

namespace
{
// Runs its action when the scope ends, however it ends. The action is kept
// as it is, not in a std::function: the walk makes two for every entity.
template <class Action> class OnExit
{
public:
  explicit OnExit(Action action) : m_action(std::move(action)) {}
  ~OnExit() { m_action(); }
  OnExit(const OnExit&) = delete;
  OnExit& operator=(const OnExit&) = delete;

private:
  Action m_action;
};

bool hiddenLayer(const EntityFacts& f)
{
  const OdString name = f.layerName();
  return f.layerOff() || f.layerFrozen() || (!name.isEmpty() && name.c_str()[0] == L'*');
}

OdString trimmed(const OdString& text)
{
  std::wstring t = text.c_str();
  const size_t a = t.find_first_not_of(L' ');
  if (a == std::wstring::npos)
    return OdString();
  const size_t b = t.find_last_not_of(L' ');
  return OdString(t.substr(a, b - a + 1));
}
} // namespace

void ExSimpleView::draw(const OdGiDrawable* pDrawable)
{
  if (pDrawable == nullptr)
    return;
  ViewDrawState& s = viewDrawState();
  TRANS_BASE2* device = currentOutputDevice;

  // Viewport bookkeeping.
  const int id = int(viewportId());
  s.lastViewportId = id;
  if (id != s.currentSpace)
  {
    if (device)
      device->SelectViewport(id);
    s.currentSpace = id;
  }
  if (!s.ownWidthCarry)
    s.ownWidthSet = false;
  s.ownWidthCarry = false;
  s.pendingImageFile.clear();
  s.forceStroke = false;
  s.hatchPending = false;

  const EntityFacts* facts = dynamic_cast<const EntityFacts*>(pDrawable);
  // Database objects answer through an adapter that lives for this call.
  const std::unique_ptr<EntityFacts> adapted = facts ? nullptr : dbEntityFacts(pDrawable, this);
  if (facts == nullptr)
    facts = adapted.get();
  if (facts == nullptr)
  {
    if (isDebugMode())
    {
      const OdRxClass* cls = pDrawable->isA();
      std::cout << "Invalid Drawable Object:  " << static_cast<const void*>(pDrawable) << "   "
                << int(pDrawable->drawableType()) << "   " << (cls ? cls->dxfName().toUtf8() : std::string())
                << std::endl;
    }
    return;
  }
  try
  {
    walk(pDrawable, *facts);
  }
  catch (...)
  {
    std::cout << "Error in ExSimpleView::draw   " << s.entityDxfName << std::endl;
  }
}

void ExSimpleView::walk(const OdGiDrawable* pDrawable, const EntityFacts& f)
{
  ViewDrawState& s = viewDrawState();
  TRANS_BASE2* device = currentOutputDevice;
  const std::string dxf = f.dxfName();
  if (dxf.empty())
    return;
  s.roomLabelFlag = false;
  s.circlePending = false;
  s.circleRadius = 0.0;
  s.entityDxfName = dxf;
  if (device)
    device->SetEntityClass(f.className());
  // Only objects of the drawing are walked; a fragment made for drawing alone
  // has no identity to record.
  const std::string handle = f.handle();
  if (handle.empty())
    return;
  const EntityFacts::Kind kind = f.kind();
  s.contourType = 0;
  if (kind == EntityFacts::kSun)
    return;

  // Identity and hyperlinks.
  linkUrl = OdString();
  linkDescription = OdString();
  if (device)
    device->ClearHyperlink();
  for (const EntityFacts::Hyperlink& link : f.hyperlinks())
  {
    const std::wstring url = link.url.c_str();
    if (url.find(L"handle:") != std::wstring::npos || url.empty() || link.url.iCompare(linkUrl) == 0)
      continue;
    const OdString clean = trimmed(link.url);
    if (device)
      device->SetHyperlink(clean, link.description, kind == EntityFacts::kBlockReference ? 1 : 2);
    linkUrl = clean;
    linkDescription = link.description;
  }
  s.wipeoutFlag = kind == EntityFacts::kWipeout || s.wipeoutPending;
  s.wipeoutPending = false;
  // A mask's own colour 7 is drawn in the colour that stands out against
  // the background; the device takes the request back once it used it.
  forceContrastColor = s.wipeoutFlag;
  // Inside a block, an entity on layer "0" takes the insert's layer, which
  // was visible or the block would not be walked: its own layer "0" being
  // off or frozen does not hide it.
  const bool takesInsertLayer =
    !blockLayerStack.empty() && blockLayerStack.back() != OdString(L"0") && f.layerName() == OdString(L"0");
  if (kind != EntityFacts::kAttribute && !takesInsertLayer && hiddenLayer(f))
    return;
  if (blockNameStack.empty() && s.namedViewWindow.isValidExtents())
  {
    // A named view shows its window: what lies wholly outside it would only
    // widen the output beyond the view.
    OdGeExtents3d box;
    const OdGePoint3d& lo = s.namedViewWindow.minPoint();
    const OdGePoint3d& hi = s.namedViewWindow.maxPoint();
    if (f.extents(box) && box.isValidExtents() &&
        (box.maxPoint().x < lo.x || box.minPoint().x > hi.x || box.maxPoint().y < lo.y || box.minPoint().y > hi.y))
      return;
  }
  const std::string parent = blockHandleStack.empty() ? std::string() : blockHandleStack.back();
  recordIdentity(handle);
  s.colorForced = false;

  // What this call sets for its own drawing is undone on every way out.
  bool fillBefore = s.fillOn;
  bool groupOpened = false;
  bool restoreFill = true;
  bool restoreLineType = false;
  bool invisibleShown = false;
  bool patternHatch = false;
  const bool textKind = kind == EntityFacts::kText || kind == EntityFacts::kMText;
  const EntityFacts& entity = f;
  OnExit undo([&, kind, textKind] {
    s.noColorChange = false;
    if (restoreLineType)
      entity.setDrawContinuous(false);
    if (invisibleShown)
      entity.setDrawInvisibleAttribute(false);
    entity.setDrawWithoutWidths(false);
    entity.setDrawDefaultLineWeight(false);
    if (textKind)
    {
      s.drawingText = false;
      entity.clearDrawText();
      entity.setDrawAsMText(0, true);
      entity.setDrawLineSpacing(0.0);
    }
    if (kind == EntityFacts::kTable)
      s.drawingTable = false;
    if (patternHatch)
    {
      if (device)
        device->LowerSkippedHatches();
      s.hatchHandle.clear();
    }
    if (groupOpened)
      closeBlock();
    // A frame to swallow belongs to this block: an unrelated five-point
    // polyline later on must not vanish.
    if (kind == EntityFacts::kBlockReference)
      s.skipNextFrame = false;
    if (restoreFill)
      s.fillOn = fillBefore;
  });

  if (kind == EntityFacts::kViewport)
  {
    s.drawingViewport = true;
    // The clip outline, without repeated consecutive points.
    std::vector<DrawPoint> outline;
    for (const OdGePoint2d& p : f.viewportClipBoundary())
      if (std::isfinite(p.x) && std::isfinite(p.y))
        AppendPointIfNew(outline, p.x, p.y);
    if (!outline.empty())
      viewportClipPolygons.push_back(std::move(outline));
    OdGeExtents3d box;
    if (f.extents(box))
      s.viewportExtentsList.push_back(box);
    return;
  }
  if (kind == EntityFacts::kTable)
  {
    s.drawingTable = true;
    extentsStep(f);
  }

  // Layer: entities of a block on a layer other than "0" are reported on the
  // block's layer.
  OdString layer = f.layerName();
  if (kind != EntityFacts::kBlockReference && !blockLayerStack.empty() && blockLayerStack.back() != OdString(L"0"))
    layer = blockLayerStack.back();
  entityLayer = layer;
  if (device && kind != EntityFacts::kBlockReference)
  {
    s.currentLayerName = device->GetLayerName();
    if (s.currentLayerName.iCompare(layer) != 0)
    {
      s.currentLayerName = layer;
      s.colorForced = true;
      device->SetLayerName(layer);
      device->SetCurrentLayerObject(std::strtoull(handle.c_str(), nullptr, 16));
    }
    else
      s.colorForced = false;
  }

  // A top-level block reference opens a group (when the device groups
  // blocks) and a level of the block stacks, both closed by the exit action
  // above; nested references are drawn as part of their parent's group.
  const int savedBlockLineWeight = s.blockLineWeight, savedOnZero = s.blockOnLayerZero,
            savedBlockColor = s.blockColorIndex;
  const OdString savedBlockLineType = s.blockLineType;
  OnExit blockStyle([&] {
    s.blockLineWeight = savedBlockLineWeight;
    s.blockOnLayerZero = savedOnZero;
    s.blockColorIndex = savedBlockColor;
    s.blockLineType = savedBlockLineType;
  });
  if (kind == EntityFacts::kBlockReference)
  {
    if (!blockReference(f, groupOpened))
      return;
  }
  else if (kind == EntityFacts::kAttribute)
  {
    if (!attribute(f, parent))
      return;
    // All attributes asked for: one marked invisible is exported too, as a
    // text the device marks hidden (its entity visibility and its layer
    // still hide it).
    if (device && device->GetExportBlockAttributes() && f.attribute().invisible)
    {
      entity.setDrawInvisibleAttribute(true);
      invisibleShown = true;
    }
  }
  else if (device)
    device->ClearAttributeTag();

  fillBefore = s.fillOn;
  s.fillOn = false;
  s.forcedFontFile.clear();
  s.forcedBigFontFile.clear();

  if (kind == EntityFacts::kMLeader)
  {
    // The leader is drawn as its fragments, each by the base drawing: the
    // walk is not entered for them, and the leader itself is not drawn.
    for (const OdGiDrawablePtr& fragment : f.explodedEntities())
      if (!fragment.isNull())
        drawBase(fragment.get());
    return;
  }

  bool styled = false;
  switch (kind)
  {
  case EntityFacts::kLayout:
    s.fillOn = false;
    s.fillOffOnce = true;
    return; // the layout itself is not drawn
  case EntityFacts::kText:
  case EntityFacts::kMText:
    s.drawingText = true;
    prepareText(f);
    styled = true;
    break;
  case EntityFacts::kCircle:
    styleCircle(f);
    styled = true;
    break;
  case EntityFacts::kEllipse:
    if (styleEllipse(pDrawable, f))
      return;
    styled = true;
    break;
  case EntityFacts::kSolid:
    s.fillOn = true;
    break;
  case EntityFacts::kLine:
    s.widthIsOwn = 0;
    styled = true;
    break;
  case EntityFacts::k2dPolyline:
    style2dPolyline(f);
    styled = true;
    break;
  case EntityFacts::kPolyline:
    if (stylePolyline(pDrawable, f))
      return;
    styled = true;
    break;
  case EntityFacts::kOle2Frame:
    if (drawOleFrame(f))
      return;
    break;
  case EntityFacts::kHatch:
    if (drawHatch(pDrawable, f))
      return;
    // A pattern hatch is drawn by the vectorizer as lines; the device counts
    // it as a hatch while they arrive, with the debug switch on or off.
    if (device)
    {
      device->RaiseSkippedHatches();
      patternHatch = true;
    }
    break;
  case EntityFacts::kRegion:
    styled = true;
    break;
  case EntityFacts::kPoint:
  case EntityFacts::kSpline:
  case EntityFacts::k3dPolyline:
  case EntityFacts::kLeader:
  case EntityFacts::kMLeader:
  case EntityFacts::kMPolygon:
  case EntityFacts::kProxy:
  case EntityFacts::kArc:
    styled = true;
    break;
  default:
    s.fillOn = false;
    s.fillOffOnce = false;
    break;
  }
  if (styled && !styleStep(f, restoreLineType))
    return;

  // Extents of what is drawn (tables had theirs taken above); a raster
  // image whose extents fail is told in the log, the others in the trace.
  if (kind != EntityFacts::kTable)
    extentsStep(f, kind == EntityFacts::kRasterImage);

  try
  {
    drawBase(pDrawable);
  }
  catch (...)
  {
  }
}

int AppendPointIfNew(std::vector<DrawPoint>& points, double x, double y)
{
  if (!points.empty() && points.back().x == x && points.back().y == y)
    return 0;
  points.emplace_back(x, y);
  return 1;
}

void ExSimpleView::recordIdentity(const std::string& ownHandle)
{
  ViewDrawState& s = viewDrawState();
  TRANS_BASE2* device = currentOutputDevice;
  bool queueEmptied = false;
  if (!s.hatchHandleQueue.empty())
  {
    s.hatchHandleQueue.pop_back();
    queueEmptied = s.hatchHandleQueue.empty();
  }
  const std::string parent = blockHandleStack.empty() ? std::string() : blockHandleStack.back();
  s.entityHandle = s.hatchHandle.empty() ? ownHandle : s.hatchHandle;
  if (device)
  {
    device->SetEntityHandle(s.entityHandle);
    device->SetBlockHandle(parent);
  }
  if (queueEmptied)
  {
    s.hatchHandle.clear();
    if (device)
      device->LowerSkippedHatches();
  }
}

void ExSimpleView::extentsStep(const EntityFacts& f, bool logged)
{
  ViewDrawState& s = viewDrawState();
  if (!(modelSpaceActive || s.drawingViewport || s.dwfInput))
    return;
  try
  {
    OdGeExtents3d box;
    if (!CalculateEntityExtents(f, box))
      return;
    const int space = s.currentSpace;
    if (isDebugMode() && space >= 0 && size_t(space) < s.entityExtentsSet.size() && s.entityExtentsSet[size_t(space)] &&
        size_t(space) < s.entityExtents.size())
    {
      // What widens the extents of a viewport, for finding a stray entity.
      if (!s.entityExtents[size_t(space)].contains(box))
      {
        logMessageOdString("Entity Extents Min", traceText(box.minPoint()));
        logMessageOdString("Entity Extents Max", traceText(box.maxPoint()));
      }
    }
    AddEntityExtents(box);
  }
  catch (...)
  {
    if (logged)
      logMessage("Error getting extents");
    else
      traceMessage("Error getting extents");
  }
}

bool GetEntityExtents(const EntityFacts& entity, OdGeExtents3d& out, bool force)
{
  if (!entity.visible() || hiddenLayer(entity))
    return false;
  // While a table draws, and inside a block unless the caller insists, only
  // a table is measured: the walk measures the block's reference instead.
  const ViewDrawState& s = viewDrawState();
  const bool table = entity.kind() == EntityFacts::kTable;
  if (!table && (s.drawingTable || (s.extentsDepth != 0 && !force)))
    return false;
  OdGeExtents3d box;
  if (!entity.extents(box) || !box.isValidExtents())
  {
    if (entity.kind() == EntityFacts::kBlockReference)
    {
      const OdString why = entity.extentsError();
      if (!why.isEmpty())
        logMessageOdString("", why);
    }
    return false;
  }
  out = box;
  return true;
}

bool ExSimpleView::CalculateEntityExtents(const EntityFacts& entity, OdGeExtents3d& out)
{
  ViewDrawState& s = viewDrawState();
  if (blockNameStack.size() > 1)
    return false;
  s.extentsDepth = int(blockNameStack.size());
  try
  {
    OdGeExtents3d box;
    if (!GetEntityExtents(entity, box, false))
      return false;
    // A box of no area places nothing.
    if (box.minPoint().x == box.maxPoint().x && box.minPoint().y == box.maxPoint().y)
      return false;
    out = box;
    return true;
  }
  catch (...)
  {
    std::cout << "Error in CalculateEntityExtents" << std::endl;
    return false;
  }
}

int ExSimpleView::textLineWeight(const EntityFacts& text) const
{
  const int w = text.lineWeight();
  if (w == -1)
    return text.layerLineWeight();
  if (w == -2)
    return viewDrawState().blockLineWeight;
  if (w == -3)
    return 15; // the default line weight of texts, 0.15 mm
  return w;
}

double ExSimpleView::entityLineWeight(const EntityFacts& entity) const
{
  const ViewDrawState& s = viewDrawState();
  int w = entity.lineWeight();
  if (w == -3)
    return 0.0;
  if (w == -2)
    return s.blockLineWeight / 100.0;
  if (w == -1)
  {
    w = (s.blockOnLayerZero == 0 && !blockNameStack.empty()) ? s.blockLineWeight : entity.layerLineWeight();
    if (w == -3)
      return 0.0;
  }
  if (w < 0)
    return 0.0; // by-block or by-layer left unresolved by an enclosing block
  return w / 100.0;
}

namespace
{
bool containsNoCase(const OdString& text, const wchar_t* part)
{
  std::wstring t = text.c_str(), p = part;
  for (auto& c : t)
    c = wchar_t(std::towlower(wint_t(c)));
  for (auto& c : p)
    c = wchar_t(std::towlower(wint_t(c)));
  return t.find(p) != std::wstring::npos;
}
} // namespace

bool ExSimpleView::blockReference(const EntityFacts& f, bool& groupOpened)
{
  ViewDrawState& s = viewDrawState();
  TRANS_BASE2* device = currentOutputDevice;
  s.blockVisible = f.visible();
  if (!s.blockVisible || f.blockUnresolved())
    return false;
  const OdString name = f.blockName();
  const std::wstring wname = name.c_str();
  for (const std::string& excluded : s.excludedBlockNames)
    if (utf8ToOdString(excluded).iCompare(name) == 0)
      return false;
  extentsStep(f);
  if (wname.rfind(L"*D", 0) == 0)
    return false; // anonymous dimension blocks
  if (isDebugMode() && traceMode)
    traceMessage("Check Block Layer");
  const OdString layer = f.layerName();
  s.currentLayerName = layer;
  s.colorForced = true;
  if (device)
  {
    device->SetLayerName(layer);
    device->SetCurrentLayerObject(std::strtoull(f.handle().c_str(), nullptr, 16));
  }
  s.blockOnLayerZero = layer == OdString(L"0") ? 1 : 0;
  s.blockLineWeight = f.lineWeight() == -1 ? f.layerLineWeight() : f.lineWeight();
  s.blockLineType = f.blockLineTypeName();
  s.blockColorIndex = f.colorIndex() == 256 ? f.layerColorIndex() : f.colorIndex();

  // Room labels: floor, part and number of the label block's attributes.
  s.roomLabelText = OdString();
  const bool roomLayer = device != nullptr && device->IsRoomLayer(layer);
  if (name.iCompare(L"KORV_Mark_RoomLabel") == 0 && roomLayer)
  {
    OdString floor, second, number;
    for (const EntityFacts::Attribute& a : f.attributes())
    {
      if (a.tag.iCompare(L"1FL") == 0)
        floor = a.text;
      else if (a.tag.iCompare(L"2SR") == 0)
        second = a.text;
      else if (a.tag.iCompare(L"3NO") == 0)
        number = a.text;
    }
    s.roomLabelText = OdString(std::wstring(floor.c_str()) + L"_" + second.c_str() + L"_" + number.c_str());
  }

  if (containsNoCase(name, L"Viewport"))
  {
    if (!linkUrl.isEmpty())
    {
      if (device)
        device->ClearHyperlink();
      linkUrl = OdString();
      linkDescription = OdString();
    }
    else
    {
      s.skipNextFrame = true;
      OdGeExtents3d box;
      if (f.extents(box))
        AddEntityExtents(box);
    }
    return true;
  }
  if (!blockNameStack.empty())
    return true;
  blockHandleStack.push_back(f.handle());
  if (groupBlocks && device && wname.find(L"AnonymusCell") == std::wstring::npos)
  {
    device->SetEntityHandle(std::strtoull(f.handle().c_str(), nullptr, 16));
    device->BeginGroup(name);
  }
  blockLayer = layer;
  blockLayerStack.push_back(layer);
  blockNameStack.push_back(name);
  blockTransform = f.blockTransform();
  if (!blockTransformStack.empty())
    blockTransform.postMultBy(blockTransformStack.back());
  blockTransformStack.push_back(blockTransform);
  groupOpened = true;
  return true;
}

void ExSimpleView::closeBlock()
{
  ViewDrawState& s = viewDrawState();
  TRANS_BASE2* device = currentOutputDevice;
  s.roomLabelText = OdString();
  s.roomLabelFlag = false;
  if (blockNameStack.empty())
    return;
  const OdString name = blockNameStack.back();
  if (groupBlocks && device && std::wstring(name.c_str()).find(L"AnonymusCell") == std::wstring::npos)
    device->EndGroup(name);
  blockNameStack.pop_back();
  if (!blockLayerStack.empty())
    blockLayerStack.pop_back();
  if (!blockTransformStack.empty())
    blockTransformStack.pop_back();
  if (!blockHandleStack.empty())
    blockHandleStack.pop_back();
  blockTransform = blockTransformStack.empty() ? OdGeMatrix3d() : blockTransformStack.back();
  blockLayer = OdString();
  s.skipNextFrame = false;
}

bool ExSimpleView::attribute(const EntityFacts& f, const std::string& parent)
{
  ViewDrawState& s = viewDrawState();
  TRANS_BASE2* device = currentOutputDevice;
  if (!s.blockVisible)
  {
    if (device)
      device->ClearAttributeTag();
    return true;
  }
  const EntityFacts::Attribute a = f.attribute();
  if (a.tag == OdString(L"1FL"))
    s.roomLabelFlag = true;
  if (a.invisible && device && device->GetFormatCode() == 1007)
    return false; // invisible attributes stay out of PDF output
  if (s.currentLayerName.iCompare(L"0") == 0 && !blockLayer.isEmpty())
  {
    s.currentLayerName = blockLayer;
    if (device)
      device->SetLayerName(blockLayer);
  }
  if (!a.text.isEmpty())
    blockAttributeList.Add(parent, a.tag, a.text);
  if (device)
    device->SetAttributeTag(a.tag, a.invisible || !f.visible());
  return true;
}

namespace
{
// The multi-line attachment of a single-line text's modes: rows by the
// vertical mode, columns by the horizontal one; any other horizontal mode
// is bottom left.
int mtextAttachmentOf(const EntityFacts& f)
{
  int horizontal = 0, vertical = 0;
  f.textModes(horizontal, vertical);
  if (horizontal < 0 || horizontal > 2)
    return 7;
  const int row = vertical == 3 ? 0 : vertical == 2 ? 1 : 2;
  return row * 3 + horizontal + 1;
}
} // namespace

void ExSimpleView::prepareText(const EntityFacts& f)
{
  ViewDrawState& s = viewDrawState();
  TRANS_BASE2* device = currentOutputDevice;
  const EntityFacts& e = f;
  const bool multiLine = f.kind() == EntityFacts::kMText;
  const std::wstring text = f.textString().c_str();
  std::wstring file = f.textStyleFileName().c_str();
  std::wstring big = f.textStyleBigFontFileName().c_str();
  auto withShx = [](std::wstring& name) {
    if (name.size() > 4)
    {
      // The extension compared in place: every text asks.
      auto endsWith = [&](std::wstring_view lowerTail) {
        return std::equal(lowerTail.begin(), lowerTail.end(), name.end() - 4,
                          [](wchar_t t, wchar_t c) { return wchar_t(std::towlower(wint_t(c))) == t; });
      };
      if (!endsWith(L".shx") && !endsWith(L".ttf"))
        name += L".shx";
    }
  };

  const bool debug = isDebugMode();
  if (debug && !multiLine)
    logMessageOdString("Text String", OdString(text));

  // Imported DGN texts set their lines too close: drawn at 0.85 instead.
  if (multiLine && s.dgnInput && f.lineSpacingFactor() < 0.75)
    e.setDrawLineSpacing(0.85);

  const int weight = textLineWeight(f);
  if (weight >= 0)
  {
    s.lineWidth = weight / 100.0;
    s.widthIsOwn = 0;
  }
  const char* const kind = multiLine ? "MText" : "Text";
  auto styleLines = [&] {
    std::cout << "*** Text String: " << odStringToUtf8(OdString(text)) << std::endl;
    std::cout << "*** " << kind << " TextStyle: " << odStringToUtf8(f.textStyleName()) << std::endl;
    std::cout << "*** " << kind << " TypeFace: " << odStringToUtf8(f.textStyleTypeface()) << std::endl;
    std::cout << "*** " << kind << " FileName: " << odStringToUtf8(OdString(file)) << std::endl;
    std::cout << "*** " << kind << " BigFileName: " << odStringToUtf8(OdString(big)) << std::endl;
  };

  // Texts that need their big font, and texts in right-to-left fonts, are
  // stroked by the sink with the style's SHX files.
  bool needBig = false;
  if (multiLine)
  {
    if (debug)
      styleLines();
    if (!big.empty())
    {
      needBig = file.empty();
      const std::string narrow = utf32ToUtf8(text);
      for (size_t at = narrow.find("\\U+"); !needBig && at != std::string::npos; at = narrow.find("\\U+", at + 7))
        needBig = at + 5 < narrow.size() && (narrow[at + 3] != '0' || narrow[at + 4] != '0');
    }
  }
  else
  {
    withShx(file);
    withShx(big);
    needBig = std::any_of(text.begin(), text.end(), [](wchar_t c) { return unsigned(c) > 255; });
    if (debug)
    {
      styleLines();
      std::cout << "*** Use BigFont: " << (needBig ? "true" : "false") << std::endl;
    }
    needBig = needBig && !big.empty();
  }
  const bool rightToLeft = device != nullptr && !file.empty() && device->IsStrokeFont(OdString(file));
  if (needBig || rightToLeft)
  {
    s.forceStroke = true;
    s.forcedFontFile = odStringToUtf8(OdString(file));
    s.forcedBigFontFile = odStringToUtf8(OdString(big));
  }
  if (debug && multiLine)
    std::cout << "*** MText String: " << odStringToUtf8(OdString(text)) << std::endl;

  // Texts to multi-line texts: the attachment follows the text's modes.
  if (!multiLine && t2mMode)
  {
    e.setDrawAsMText(mtextAttachmentOf(f), true);
    return;
  }

  // Fields, then percent placement of single-line texts.
  const std::string content = utf32ToUtf8(text);
  // Only a field needs the drawing's name: most texts are none.
  if (!textFieldName(content).empty())
  {
    std::string replaced;
    const std::string input = device ? odStringToUtf8(device->GetInputFileName()) : std::string();
    if (substituteTextField(content, multiLine, input,
                            multiLine ? std::string() : std::string("This drawing is originated from drawing "),
                            replaced))
    {
      e.setDrawText(utf8ToOdString(replaced), f.textPosition());
      // A value of several paragraphs needs multi-line text (top left, the
      // drawing's standard style).
      if (!multiLine && replaced.find("\\P") != std::string::npos)
        e.setDrawAsMText(1, false);
      return;
    }
  }
  constexpr std::string_view marker = "%% USE PERCENT %%";
  if (!multiLine && content.size() < 7)
    return; // too short for a field or a placement
  if (!multiLine && content.size() >= 7 && content.compare(0, marker.size(), marker) == 0)
  {
    OdGePoint3d at = f.textPosition();
    const int space = s.currentSpace;
    // Without extents of the viewport yet there is no box to place into.
    if (space >= 0 && size_t(space) < s.entityExtents.size() && s.entityExtentsSet[size_t(space)])
    {
      const OdGeExtents3d& box = s.entityExtents[size_t(space)];
      at.x = at.x / 100.0 * (box.maxPoint().x - box.minPoint().x) + box.minPoint().x;
      at.y = at.y / 100.0 * (box.maxPoint().y - box.minPoint().y) + box.minPoint().y;
    }
    e.setDrawText(utf8ToOdString(content.substr(marker.size())), at);
  }
}
