// Options for the watermark and for the web viewer's output features.

#include "DegreeFactor.h"
#include "MessageLog.h"
#include "OptionTable.h"
#include "ParseCommandLine.h"
#include "PathNumberText.h"
#include "ProcessState.h"
#include "TextConversion.h"

namespace {

// Degrees become radians with this factor, a rounded pi/180 that stored
// watermark angles were computed with.

const char* const kColorOrRgb = "wm_color and wm_rgb are mutually exclusive, wm_color is used";
const char* const kUnknownPendrake = "Unrecognized Pendrake Parameter, using \"None\"";

void watermarkAngle(OptionContext& c)
{
  if (c.value.empty()) {
    printOptionLine("ERROR: No Value given for WM_ANGLE parameter");
    return;
  }
  double angle = 0.0;
  if (!c.readDecimal(c.value, angle))
    return;
  if (c.value.find_first_of("dD", 1) != std::string::npos)
    angle *= kDegreeFactor;
  c.p.WMAngle = angle;
}

// A colour number wins over an RGB text, whichever comes first.
void watermarkColor(OptionContext& c)
{
  if (!c.takeNumber(c.p.WMColor))
    return;
  if (!c.p.WMRGB.empty()) {
    c.p.WMRGB.clear();
    logMessage(kColorOrRgb);
  }
}

void watermarkRgb(OptionContext& c)
{
  if (c.p.WMColor == 7)
    c.p.WMRGB = c.value;
  else
    logMessage(kColorOrRgb);
}

void pendrake(OptionContext& c)
{
  CParseCommandLine& p = c.p;
  // A mode given by its number (PDK=3) is a number, not an unknown word.
  const bool numeric = isNumberText(c.value) && c.value.find('.') == std::string::npos;
  if (c.value.empty() || numeric) {
    if (!c.takeNumber(p.PdkMode))
      return;
  } else {
    static const struct { const char* word; int mode; } kModes[] = {
      {"24x36BW", 1}, {"24x36Color", 2}, {"PO_24x36FieldEng", 3}, {"PO_24x36NoStamp", 4}};
    p.PdkMode = -1;
    for (const auto& mode : kModes)
      if (equalsIgnoreCase(c.value, mode.word))
        p.PdkMode = mode.mode;
  }
  if (p.PdkMode < 0 || p.PdkMode > 4) {
    logMessage(kUnknownPendrake);
    p.PdkMode = 0;
  }
}

void toolTips(OptionContext& c)
{
  c.p.ToolTipsRequested = true;
  c.p.ToolTips = true;
}

void notStrict(OptionContext& c)
{
  c.p.Strict = false;
}

} // namespace

OptionFamily watermarkAndViewerOptions()
{
  OptionFamily family;
  family.mainNames = {
    {{"WM_SIZE", "WM_HEIGHT"}, [](OptionContext& c) { c.takeDecimal(c.p.WMHeight, false); }},
    {{"WM_ANGLE"}, watermarkAngle},
    {{"WM_FONT", "WM_TEXTSTYLE", "WM_STYLE"}, [](OptionContext& c) { c.p.WMTextStyle = c.value; }},
    {{"COMPARE"}, [](OptionContext& c) { c.p.Compare = c.text; }},
    {{"NODEMAP"}, [](OptionContext& c) { c.p.NodeMap = c.text; }},
    {{"POINTCIRCLE", "PTC"}, [](OptionContext& c) { c.p.PTC = 1; }},
    {{"STRICTURL", "STRICTHYPERLINK", "STRICT"}, notStrict},
    {{"PENDRAKE", "PDK"}, pendrake},
    {{"TLTAG"}, [](OptionContext& c) { textLayerTag = c.value; }},
    {{"TLPOSTFIX"}, [](OptionContext& c) { textLayerPostfix = c.value; }},
    {{"SHORT"}, [](OptionContext& c) { c.p.Short = true; }},
    {{"POSTFIX"}, [](OptionContext& c) { c.p.Postfix = true; }},
    {{"JSUNICODE"}, [](OptionContext& c) { c.p.JSUnicode = true; }},
  };
  // Whole names are matched first; these prefixes then take every longer name.
  family.mainPatterns = {
    {OptionMatch::Prefix, {"TOOLT"}, toolTips},
    {OptionMatch::Prefix, {"PAGENUMBER"}, [](OptionContext& c) { c.takeNumber(c.p.PageNumber); }},
    {OptionMatch::Prefix, {"WM_CON"}, [](OptionContext& c) { c.p.WMContents = c.text; }},
    {OptionMatch::Prefix, {"WM_X"}, [](OptionContext& c) { c.p.WMX = c.value; }},
    {OptionMatch::Prefix, {"WM_Y"}, [](OptionContext& c) { c.p.WMY = c.value; }},
    {OptionMatch::Prefix, {"WM_ANC"}, [](OptionContext& c) { c.p.WMAnchor = c.value; }},
    {OptionMatch::Prefix, {"WM_LAY"}, [](OptionContext& c) { c.p.WMLayout = c.value; }},
    {OptionMatch::Prefix, {"WM_COL"}, watermarkColor},
    {OptionMatch::Prefix, {"WM_RGB"}, watermarkRgb},
  };
  family.twoLetterNames = {
    {{"WM"}, [](OptionContext& c) { c.p.Watermark = c.text; }},
    {{"TT"}, toolTips},
    {{"PG"}, [](OptionContext& c) { c.takeNumber(c.p.PageNumber); }},
    {{"ND"}, [](OptionContext& c) { c.p.NodeMap = c.text; }},
    {{"SU"}, notStrict},
    {{"TL"}, [](OptionContext& c) { c.p.TLayers = c.text; }},
    {{"RL"}, [](OptionContext& c) { c.p.RLayers = c.text; }},
    {{"RA"}, [](OptionContext& c) { c.p.roomAtt = c.text; }},
    {{"SL"}, [](OptionContext& c) { c.p.SLMode = true; }},
  };
  return family;
}
