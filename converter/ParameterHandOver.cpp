#include "ParameterHandOver.h"

#include "CommonRoutines.h"
#include "DrawingConverter.h"
#include "ParseCommandLine.h"

int adjustedDrawingSizeMode(int mode, int units)
{
  if (mode == 0 && (units == 5 || units == 6 || units == 8))
    return 1;
  if (mode == 1 && units >= 1 && units <= 4)
    return 0;
  return mode;
}

const char* unicodeFontForLanguage(int language)
{
  switch (language) {
  case 0: return nullptr;
  case 2: return "SimSun";
  case 3: return "Yu Gothic";
  case 4: return "HYGothic";
  case 5: return "david";
  default: return "Arial Unicode";
  }
}

void handOverParameters(CParseCommandLine& p, CDrawingConverter& c)
{
  p.DrawingSizeMode = adjustedDrawingSizeMode(p.DrawingSizeMode, p.Units);

  if (!p.CTBFileName.isEmpty())
    c.SetCTBFileName(p.CTBFileName);
  c.SetTreatAs(p.TreatAs);
  c.SetOutputFile(p.OutputFile);
  c.SetOutputFormat(p.OutputFormat);
  c.SetOrientation(p.Orientation);
  c.SetWidth(OdInt64(p.Width));
  c.SetHeight(OdInt64(p.Height));
  c.SetMinLineWidth(p.MinLineWidth);
  c.SetLineWidthScale(p.LineWidthScale);
  c.SetLineTypeScale(p.LineTypeScale);
  c.SetThumbnailThreshold(p.ThumbnailThreshold);
  colorQuantizeMethod = p.ColorQuantize;
  c.SetDrawingSize(p.DrawingSize);
  c.SetDrawingSizeMode(p.DrawingSizeMode);
  c.SetBackground(p.Background);
  if (p.ColorMode == 1)
    c.SetMonochrome(true);
  if (p.ColorMode == 2)
    c.SetGreyscale(true);
  if (!p.LayoutName.isEmpty())
    c.SetLayoutName(p.LayoutName);
  if (!p.ViewName.isEmpty())
    c.SetViewName(p.ViewName);
  c.SetSpaceMode(p.SpaceMode);
  c.SetUnits(p.Units);
  c.SetAutoTrim(p.AutoTrim);
  c.SetTextScale(p.GetTextScale());
  c.SetMinFontSize(p.MinFontSize);
  c.SetHandleBased(p.HandleBased);
  c.SetListArea(p.ListArea);
  c.SetMargin(p.Margin);
  c.SetCompare(p.Compare);
  if (p.CSV) {
    c.SetCSV();
    if (!p.CSVFileName.isEmpty())
      c.SetCSVFileName(p.CSVFileName);
  }
  if (p.AllLayers)
    c.SetAllLayers();
  if (p.Version > 0)
    c.SetVersion(p.Version);
  c.SetPrecision(p.Precision);
  if (p.Postfix)
    c.SetPostfix();
  if (p.Repository)
    c.SetRepository();
  c.SetBreakByLayer(p.BreakByLayer);
  if (p.JSUnicode)
    c.SetJSUnicode();
  if (!p.XrefPath.isEmpty())
    c.SetXrefPath(p.XrefPath);
  if (!p.FontPath.isEmpty())
    c.SetFontPath(p.FontPath);
  if (p.DPISet)
    c.SetDPI(p.DPI);
  if (!p.Blocks)
    c.SetNoBlocks();
  if (p.Extents || (!p.RLayers.isEmpty() && !p.TLayers.isEmpty()))
    c.SetExtents();
  if (!p.RLayers.isEmpty())
    c.SetRLayers(p.RLayers);
  if (!p.IgnoreBlocks.isEmpty())
    c.AddIgnoreBlocks(p.IgnoreBlocks);
  if (!p.LayersOff.isEmpty())
    c.AddLayersOff(p.LayersOff);
  if (!p.LayersOn.isEmpty())
    c.AddLayersOn(p.LayersOn);
  if (!p.PartOff.isEmpty())
    c.AddPartOff(p.PartOff);
  if (!p.PartOn.isEmpty())
    c.AddPartOn(p.PartOn);
  if (!p.BlockName.isEmpty())
    c.SetBlockName(p.BlockName);
  if (!p.AttributeName.isEmpty())
    c.SetAttributeName(p.AttributeName);
  if (!p.TLayers.isEmpty())
    c.SetTLayers(p.TLayers);
  if (!p.HandleLayers.isEmpty())
    c.SetHandleLayers(p.HandleLayers);
  if (!p.Regex.empty())
    c.SetRegex(p.Regex);
  if (!p.BlankAttributes.isEmpty())
    c.SetBlankAttributes(p.BlankAttributes);
  if (!p.SolidHatch.isEmpty())
    c.AddSolidHatch(p.SolidHatch);
  c.SetAllAttributes(p.AllAttributes);
  c.SetNUI(p.NUI);
  if (p.ListViews)
    c.SetListViews();
  if (p.ToleranceSet)
    c.SetTolerance(p.Tolerance);
  if (p.Network)
    c.SetNetwork();
  if (!p.DefaultFont.isEmpty())
    c.SetDefaultFont(p.DefaultFont);
  if (!p.DefaultItalicFont.isEmpty())
    c.SetDefaultItalicFont(p.DefaultItalicFont);
  if (p.StrokeText)
    c.SetStrokeText();
  if (p.BrightnessSet)
    c.SetBrightness(p.Brightness);
  if (p.SLMode)
    c.SetSLMode();
  if (p.SaveDwg)
    c.SetSaveDwg(true);
  if (p.Unified)
    c.SetUnified(true);
  c.SetPageNumber(p.PageNumber);
  c.SetPdkMode(p.PdkMode);
  if (p.HandleLayersAll)
    c.SetHandleLayersAll();
  // The language's Unicode font replaces the default font chosen above.
  if (const char* font = unicodeFontForLanguage(p.Language))
    c.SetDefaultFont(OdString(font));
  if (p.HasBlockReplacements())
    c.SetBlockReplacements(p.BlockReplacements);
  c.SetJSON(p.JSON);
  if (p.ToolTips)
    c.SetToolTips();
  c.SetPTC(p.PTC);
  c.SetWMSet(p.WMSet);
  if (!p.WMContents.isEmpty()) {
    c.SetWMContents(p.WMContents);
    c.SetWMHeight(p.WMHeight);
    c.SetWMX(p.WMX);
    c.SetWMY(p.WMY);
    c.SetWMAngle(p.WMAngle);
    c.SetWMTextStyle(p.WMTextStyle);
    c.SetWMAnchor(p.WMAnchor);
    c.SetWMLayout(p.WMLayout);
    c.SetWMColor(p.WMColor);
    c.SetWMRGB(p.WMRGB);
  }

  // Images that drawings reference may come from the reference folders too.
  std::vector<std::string> pieces, folders;
  split(pieces, odStringToUtf8(p.XrefPath), ";");
  for (const std::string& folder : pieces)
    if (!folder.empty())
      folders.push_back(folder);
  setReferenceImageFolders(folders);
}

