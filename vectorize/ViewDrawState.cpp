#include "ViewDrawState.h"

#include <cctype>
#include <iostream>
#include <string>

#include "DriverState.h"
#include "MessageLog.h"

ViewDrawState& viewDrawState()
{
  static ViewDrawState state;
  return state;
}

void ViewDrawState::resetForDevice()
{
  fillOn = false;
  roomLabelText = OdString();
  drawingText = false;
  wipeoutPending = false;
  probeArmed = false;
  resetForView();
}

void ViewDrawState::resetForView()
{
  // Every switch a drawable may leave set: a view that ends in the middle of
  // a drawable (an exception, an abort) must not hand widths, dashes or fills
  // to the first drawable of the next view.
  lineTypeName = OdString(L"CONTINUOUS");
  lineTypeScale = 1.0;
  lineTypeContinuous = true;
  lineTypeComplex = false;
  lineWidth = 0.0;
  widthIsOwn = 0;
  ownWidthSet = false;
  ownWidthCarry = false;
  closedPath = false;
  fillOn = false;
  fillOffOnce = false;
  hatchPending = false;
  circleRadius = 0.0;
  circlePending = false;
  drawingText = false;
  drawingTable = false;
  drawingViewport = false;
  wipeoutFlag = false;
  wipeoutPending = false;
  pendingImageFile.clear();
  pendingImageWidth = 0;
  pendingImageHeight = 0;
  skipNextFrame = false;
  contourType = 0;
  probeArmed = false;
  noColorChange = false;
  colorForced = true;
  lastWasTrueColor = false;
  entityDxfName.clear();
  entityHandle.clear();
  hatchHandle.clear();
  hatchHandleQueue.clear();
  currentLayerName = OdString();
  forceStroke = false;
  forcedFontFile.clear();
  forcedBigFontFile.clear();
  roomLabelFlag = false;
  lastViewportId = -1;
  extentsDepth = -1;
  blockLineWeight = 0;
  blockOnLayerZero = 0;
  blockColorIndex = 256;
  blockVisible = true;
  blockLineType = OdString();
}

void ResetLineType()
{
  // Shared, not made anew: every entity starts from it.
  static const OdString continuous(L"CONTINUOUS");
  ViewDrawState& s = viewDrawState();
  s.lineTypeName = continuous;
  s.lineTypeScale = 1.0;
  s.lineTypeContinuous = true;
  s.lineTypeComplex = false;
}

namespace
{
bool equalNoCase(const std::string& a, const std::string& b)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
  {
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (std::tolower(x) != std::tolower(y))
      return false;
  }
  return true;
}
} // namespace

int SetLineType(const OdString& name, double scale)
{
  ViewDrawState& s = viewDrawState();
  const std::string narrow = name.toUtf8();
  if (equalNoCase(narrow, "CONTINU"))
  {
    ResetLineType();
    return 0;
  }
  s.lineTypeName = name;
  s.lineTypeScale = scale;
  s.lineTypeContinuous = false;
  s.lineTypeComplex = false;
  for (const std::string& complex : complexLinetypeNames)
  {
    if (complex == narrow)
    {
      s.lineTypeComplex = true;
      return 0;
    }
  }
  for (const LinetypeDashRecord& type : linetypeDashTable)
  {
    if (equalNoCase(type.name, narrow))
    {
      if (type.singleDash)
      {
        ResetLineType();
        return 0;
      }
      return 1;
    }
  }
  return 0;
}

namespace
{
void printBox(const OdGeExtents3d& box)
{
  std::cout << "    Min Point: " << box.minPoint().x << "/" << box.minPoint().y << '\n';
  std::cout << "    Max Point: " << box.maxPoint().x << "/" << box.maxPoint().y << std::endl;
}

void printReset(int space, const OdGeExtents3d& box)
{
  std::cout << "Reset Extents, CurrentSpace: " << space << '\n';
  printBox(box);
}
} // namespace

void AddEntityExtents(const OdGeExtents3d& box)
{
  ViewDrawState& s = viewDrawState();
  // Boxes this far out come from unset or broken entities, not from drawings.
  if (box.minPoint().x < -1e8 || box.minPoint().y < -1e8 || box.maxPoint().x > 1e8 || box.maxPoint().y > 1e8)
    return;
  if (!box.isValidExtents())
    return;
  const bool debug = isDebugMode();
  // Before any box only the model space may start the list; after it, a
  // space without a box yet is appended.
  if (s.entityExtentsSet.empty() ? s.currentSpace != 0 : s.currentSpace < 0)
    return;
  if (s.currentSpace >= 0 && size_t(s.currentSpace) < s.entityExtentsSet.size())
  {
    const size_t i = size_t(s.currentSpace);
    if (!s.entityExtentsSet[i])
    {
      s.entityExtentsSet[i] = true;
      s.entityExtents[i] = box;
      if (debug)
        printReset(s.currentSpace, box);
    }
    else if (!s.entityExtents[i].contains(box))
    {
      s.entityExtents[i].addExt(box);
      if (debug)
      {
        std::cout << std::string(67, '-') << "Set Extents, CurrentSpace: " << s.currentSpace << '\n';
        printBox(box);
      }
    }
    return;
  }
  s.entityExtents.push_back(box);
  s.entityExtentsSet.push_back(true);
  if (debug)
    printReset(s.currentSpace, box);
}
