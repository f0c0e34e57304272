// The frame of every simplified SVG file: XML head, root element, the style
// block with its width and line-type classes, the viewer's metadata texts and
// the trailer; and the width-class and dash-array services behind them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "CommonRoutines.h"
#include "DRAWSIMPLESVG.h"
#include "OutputText.h"
#include "Dates.h"
#include "SvgClassNames.h"

namespace {

// A text taken from the drawing or the driver, written inside a JSON string
// that itself sits in XML character data: JSON escapes first (quotes,
// backslashes, control characters), then non-ASCII as "\uXXXX" for the viewer,
// then the markup characters, with an ampersand that is already escaped kept
// single.
std::string MetadataText(const OdString& text)
{
  const std::string json = EscapeJson(odStringToUtf8(text));
  // A JSON "\u" escape holds four digits: a character beyond them is written
  // as its UTF-16 surrogate pair, or the viewer would read another character
  // followed by a stray digit.
  std::wstring units;
  for (wchar_t c : utf8ToOdString(json).toStdWString()) {
    const unsigned long code = static_cast<unsigned long>(c);
    if (code > 0xFFFF && code <= 0x10FFFF) {
      units.push_back(static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10)));
      units.push_back(static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      units.push_back(c);
    }
  }
  std::string escaped = escapeNonAscii(OdString(units), OdString(L"\\u"), OdString(), false);
  replaceAll(escaped, "&", "&amp;");
  replaceAll(escaped, "&amp;amp;", "&amp;");
  replaceAll(escaped, "<", "&lt;");
  replaceAll(escaped, ">", "&gt;");
  return escaped;
}

} // namespace

std::string DRAWSIMPLESVG::WidthClassName(double width)
{
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%f", width);
  std::string number = buffer;
  while (!number.empty() && number.back() == '0')
    number.pop_back();
  std::string name = "sLW_" + number;
  std::replace(name.begin(), name.end(), '.', '_');
  if (!name.empty() && name.back() == '_')
    name += "0";
  return name;
}

void DRAWSIMPLESVG::BuildLineWidthClasses()
{
  std::vector<double> widths{0.2};
  for (size_t i = 0; i < lineClasses.size(); ++i) {
    const DrawLineClass& entry = lineClasses[i];
    std::cout << "Width #" << i + 1 << ": " << entry.lineweight << std::endl;
    const double w = LineWidthFromLineweight(entry.viewport, entry.weighted, entry.lineweight);
    if (std::find(widths.begin(), widths.end(), w) == widths.end()) {
      std::cout << "Width: " << entry.lineweight << "-->" << w << std::endl;
      widths.push_back(w);
    }
  }
  std::sort(widths.begin(), widths.end());
  for (double w : widths) {
    const std::string name = WidthClassName(w);
    std::cout << "LineType: " << w << " === " << name << std::endl;
    widthClasses.emplace(w, name);
  }
}

const std::string& DRAWSIMPLESVG::LineWidthClassName(double width)
{
  const auto found = widthClasses.find(width);
  if (found != widthClasses.end())
    return found->second;
  const std::string name = WidthClassName(width);
  std::cout << "**LineType: " << width << " === " << name << std::endl;
  return widthClasses.emplace(width, name).first->second;
}

bool DRAWSIMPLESVG::DashArray(const OdString& lineType, std::string& text, double scale)
{
  text.clear();
  if (!drawingDatabase)
    return false;
  const std::string name = odStringToUtf8(lineType);
  for (const LinetypeDashRecord& pattern : linetypeDashTable) {
    if (!equalsIgnoreCase(pattern.name, name))
      continue;
    for (size_t i = 0; i < pattern.dashes.size(); ++i) {
      const double d = pattern.dashes[i];
      // A dot has no length of its own: it is drawn at least as long as the
      // thinnest line is wide, so that it stays visible.
      const double length = d != 0.0 ? std::fabs(d * scale) / 0.625 : std::max(minLineWidth, 0.4);
      if (i > 0)
        text += " ";
      text += FormatFixed(length, 6);
    }
    return true;
  }
  return false;
}

void DRAWSIMPLESVG::WriteHeader(const DrawView& view)
{
  WriterScope out(writer);
  traceDouble("Line Width Scale", lineWidthScale);
  idPrefix.clear();
  if (uniqueIds) {
    for (int i = 0; i < 3; ++i)
      idPrefix += randomLetterOrDigit();
  }

  const double VW = std::fabs(viewExtents.maxX - viewExtents.minX);
  const double VH = std::fabs(viewExtents.maxY - viewExtents.minY);
  const double W = std::fabs(allExtents.maxX - allExtents.minX);
  const double H = std::fabs(allExtents.maxY - allExtents.minY);

  // R: SVG units per drawing unit of the view's frame.
  const double R = ViewFrameRatio(view, VW, VH);
  const bool hasFrame = view.frameSet != 0;
  const double fx0 = view.frame.minX, fy0 = view.frame.minY;
  const double fx1 = view.frame.maxX, fy1 = view.frame.maxY;

  // Small drawings get shorter dashes. The reduction starts from the dash
  // scale the driver set every time, so a run of several views never applies
  // it on top of the previous file's.
  if (!dashScaleKnown || dashScale != dashScaleApplied) {
    dashScaleSetting = dashScale;
    dashScaleKnown = true;
  }
  dashScale = dashScaleSetting;
  const double larger = std::max(W, H);
  if (larger > 0.0 && larger < 2500.0)
    dashScale = dashScaleSetting * larger / 2500.0;
  dashScaleApplied = dashScale;

  out << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";
  out << "<!-- Generated by Quillmark " << EscapeXml(versionText) << " from Brenwick Software -->\n";
  out << kSvgMakerComment << "\n";
  out << "<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.0//EN' \n";
  out << "'" << kSvgDtdSystemId << "'>\n";
  out << "<svg contentScriptType=\"text/ecmascript\" xmlns:xlink=\"" << kXlinkNamespace
      << "\" zoomAndPan=\"magnify\" \n";
  out << "contentStyleType=\"text/css\" preserveAspectRatio=\"xMidYMid meet\" \n";
  out << "width=\"" << FormatNumber(W) << "\" height=\"" << FormatNumber(H) << "\" viewBox=\"0 0 "
      << FormatNumber(VW) << " " << FormatNumber(VH) << "\" \n";
  out << "version=\"1.1\" xmlns=\"" << kSvgNamespace << "\" xmlns:lmjs=\"" << kViewerNamespace
      << "\" stroke-linecap=\"butt\" stroke-linejoin=\"round\" fill-rule=\"evenodd\" >\n";
  out << "<defs>\n";
  out << "\t<style id=\"lm_styles\" type = \"text/css\">\n";
  out << "\t    <![CDATA[\n";
  out << "\t    svg{ background-color: " << ColorName(backgroundColor, true) << "; opacity: 1.}\n";
  out << "\t\t:root {\n";
  out << "\t\t    --brwMinLineWidth: " << FormatNumber(minLineWidth) << ";\n";

  lineScaleFactor = 1.0 / R > 4.5 ? 1.0 / R : 4.5;
  BuildLineWidthClasses();
  const double m = widthClasses.begin()->first;

  out << "         --brwMinFixedLineWidth: " << FormatNumber(m) << ";\n";
  if (uniqueIds) {
    out << "\t\t    --brwbPostFix: 1;\n";
    out << "\t\t    --brwPostFix: \"" << idPrefix << "\";\n";
    idPrefix += "_";
  } else {
    out << "\t\t    --brwbPostFix: 0;\n";
  }
  out << "\t\t}\n";

  out << "\t\t.brwPoints {\n"
      << "\t\t    fill: none;\n"
      << "\t\t    stroke-width: var(--brwMinLineWidth);\n"
      << "\t\t    r: calc(var(--brwMinLineWidth)/2.0);\n"
      << "\t\t}\n";
  out << "\t\t.ZW {\n"
      << "\t\t    stroke-width: var(--brwMinLineWidth);\n"
      << "\t\t}\n";
  out << "\t\t.ZW6 {\n"
      << "\t\t    stroke-width: calc(var(--brwMinLineWidth)*6);\n"
      << "\t\t}\n";
  out << "\t\t.ZW10 {\n"
      << "\t\t    stroke-width: calc(var(--brwMinLineWidth)*10);\n"
      << "\t\t}\n";
  out << "\t\t.nZW {\n"
      << "\t\t}\n";

  for (const auto& entry : widthClasses) {
    out << "\t\t." << entry.second << "{\n";
    if (entry.first == m || m <= 0.0)
      out << "\t\t    stroke-width: var(--brwMinFixedLineWidth);\n";
    else
      out << "\t\t    stroke-width: calc(var(--brwMinFixedLineWidth)*" << FormatNumber(entry.first / m) << ");\n";
    out << "\t\t}\n";
  }

  for (const LinetypeDashRecord& pattern : linetypeDashTable) {
    if (pattern.dashes.empty())
      continue;
    std::string dashes;
    // Without a database there is no dash text: no rule rather than an
    // empty declaration.
    if (!DashArray(utf8ToOdString(pattern.name), dashes, dashScale * lineScaleFactor) || dashes.empty())
      continue;
    // The selector is CSS-escaped so that it matches the class attribute of
    // a name with "&" or another character that is no part of an identifier.
    out << "\t\t." << CssSelectorText("sLt_" + CssClassText(pattern.name)) << " {\n";
    out << "\t\t    stroke-dasharray: " << dashes << ";\n";
    out << "\t\t}\n";
  }
  out << "\t]]></style>\n";
  out << "\t</defs>\n";
  out << "<metadata>\n";

  const std::string D = uniqueIds && !idPrefix.empty() ? "_" + idPrefix.substr(0, idPrefix.size() - 1) : "";

  if (hasFrame) {
    const double gx = geoOriginSet ? geoOriginX : std::min(fx0, fx1);
    const double gy = geoOriginSet ? geoOriginY : std::min(fy0, fy1);
    out << "<text id=\"lumvero_worldUnits" << D << "\">\n";
    out << "{ \"globalOrigin\": { \"x\": " << FormatNumber(gx) << ", \"y\" : " << FormatNumber(gy) << "}, \n";
    out << "\t\t\t\t\t\t\"units\": \"" << MetadataText(utf8ToOdString(unitsText)) << "\",\n";
    out << "\t\t\t\t\t\t\"svgToWorldUnits\": " << FormatNumber(R) << "\n";
    out << "}\n";
    out << "</text>\n";
    out << "<text id=\"lumvero_drawingCoordinates" << D << "\">\n";
    out << "{ \"DWG\": \n";
    out << "    { \"lowerLeft\": { \"x\": " << FormatNumber(fx0) << ", \"y\" : " << FormatNumber(fy0) << "}, \n";
    out << "      \"upperRight\": { \"x\": " << FormatNumber(fx1) << ", \"y\" : " << FormatNumber(fy1) << "} \n";
    out << "    },\n";
    out << " \"SVG\": \n";
    // In the coordinates the shapes are written in (from the drawing's upper
    // left corner, y downwards), wherever the fit placed the drawing.
    out << "    { \"lowerLeft\": { \"x\": " << FormatNumber(viewExtents.minX - OriginX()) << ", \"y\" : "
        << FormatNumber(OriginY() - viewExtents.minY) << "}, \n";
    out << "      \"upperRight\": { \"x\": " << FormatNumber(viewExtents.maxX - OriginX()) << ", \"y\" : "
        << FormatNumber(OriginY() - viewExtents.maxY) << "} \n";
    out << "    },\n";
    out << " \"Drawing Height\": " << outputHeight << "\n";
    out << "}\n";
    out << "</text>\n";
  }

  out << "<text id=\"lumvero_mwBuilding" << D << "\"></text>\n";
  out << "<text id=\"lumvero_mwFloor" << D << "\"></text>\n";

  const int n = PageCount();
  int c = 0;
  if (paletteMode == 1007) {
    c = currentPage;
  } else {
    c = FindPageByName(utf8ToOdString(escapeNonAscii(view.name, OdString(L"\\u"), OdString(), false))) + 1;
    if (c == 0) {
      OdString stem = outputFileName;
      const int dot = stem.reverseFind(L'.');
      if (dot >= 0)
        stem = stem.left(dot);
      c = FindPageByFile(stem) + 1;
    }
    if (c == 0)
      c = 1;
  }
  out << "<text id=\"lumvero_multiPages" << D << "\">\n";
  out << "{ \"multiPages\": " << n << ", \n";
  out << std::string(19, ' ') << "\"currentPage\":" << c << ",\n";
  out << std::string(19, ' ') << "\"pages\" : [\n";
  for (int i = 0; i < n; ++i) {
    out << std::string(24, ' ') << "{ \"fileName\":\"" << MetadataText(GetPageFile(i)) << "\", \"pageName\":\""
        << MetadataText(GetPageName(i)) << "\"}";
    if (i != n - 1)
      out << ",";
    out << "\n";
  }
  out << std::string(19, ' ') << "]\n";
  out << "}\n";
  out << "</text>\n";
  out << "</metadata>\n";
  out << "<g id=\"lm_main_drawing\">" << '\n';
}

int DRAWSIMPLESVG::WriteTrailer()
{
  if (outputStream != nullptr)
    WriterScope(writer) << "</g></svg>";
  traceMessage("  Close File");
  writer.Flush();
  const bool written = Close();
  traceMessage("Done With SVG Trailer");
  return written ? 0 : 1;
}
