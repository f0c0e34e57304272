// Pens of plot style tables: colours, screening and the plot style line
// types.
#include "OdGiPlotStyle.h"

#include <algorithm>
#include <cmath>

#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxDynamicLinker.h"

RX_DEFINE_BUILTIN_MEMBERS(OdGiPlotStyleTable, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdGiPlotStyleTableReader, OdRxObject, nullptr)

const wchar_t kOdGiPlotStyleServicesModule[] = L"PlotStyleServices";

OdGiPlotStyleTablePtr odgiReadPlotStyleTable(OdStreamBuf* pStream)
{
  if (pStream == nullptr)
    throw OdError(eNullPtr);
  OdRxModulePtr module = odrxDynamicLinker()->loadModule(OdString(kOdGiPlotStyleServicesModule), true);
  if (module.isNull())
    throw OdError(eLoadFailed, OdString(kOdGiPlotStyleServicesModule));
  OdGiPlotStyleTableReaderPtr reader = OdGiPlotStyleTableReader::cast(module.get());
  if (reader.isNull())
    throw OdError(eNotApplicable, OdString(L"no plot style reader is attached to the module"));
  OdGiPlotStyleTablePtr table = reader->readPens(module.get(), pStream);
  if (table.isNull())
    throw OdError(eInvalidInput, OdString(L"the stream holds no readable plot style table"));
  return table;
}

OdCmEntityColor odgiPlotStyleColor(const OdGiPlotStylePen& pen, const OdCmEntityColor& objectColor)
{
  const int screening = std::min(100, std::max(0, pen.screening));
  const OdCmEntityColor& source = pen.useObjectColor ? objectColor : pen.color;
  if (pen.useObjectColor && !pen.grayscale && screening == 100)
    return objectColor;
  // Colours without an RGB of their own (by layer, by block, none) are left
  // to whoever resolves them.
  if (!source.isByColor() && !source.isByACI())
    return source;
  if (!pen.grayscale && screening == 100)
    return source;
  int r = source.red(), g = source.green(), b = source.blue();
  if (pen.grayscale)
  {
    // Luminance weights of the usual television standard.
    const int grey = int(std::lround(0.299 * r + 0.587 * g + 0.114 * b));
    r = g = b = std::min(255, std::max(0, grey));
  }
  // Screening fades toward white (paper): 0 percent is no ink at all.
  auto screen = [screening](int c) { return 255 - (255 - c) * screening / 100; };
  return OdCmEntityColor(OdUInt8(screen(r)), OdUInt8(screen(g)), OdUInt8(screen(b)));
}

namespace
{
// One repetition of each plot style line type, as multiples of its dash
// unit: positive dashes, negative gaps, 0 dots. The set follows the usual
// plotter patterns (dashes, dots, and their ISO forms).
struct Pattern
{
  int count;
  double d[12];
};
const Pattern kPatterns[31] = {
  {0, {}},                                              // 0 solid
  {2, {6, -2}},                                         // 1 dashed
  {2, {0, -2}},                                         // 2 dotted
  {4, {6, -2, 0, -2}},                                  // 3 dash dot
  {2, {3, -2}},                                         // 4 short dash
  {2, {6, -3}},                                         // 5 medium dash
  {2, {12, -3}},                                        // 6 long dash
  {4, {3, -2, 3, -6}},                                  // 7 short dash x2
  {4, {6, -2, 6, -6}},                                  // 8 medium dash x2
  {4, {12, -2, 12, -6}},                                // 9 long dash x2
  {4, {12, -2, 6, -2}},                                 // 10 medium long dash
  {6, {6, -2, 3, -2, 3, -2}},                           // 11 medium dash short dash short dash
  {4, {12, -2, 3, -2}},                                 // 12 long dash short dash
  {6, {12, -2, 0, -2, 0, -2}},                          // 13 long dash dot dot
  {4, {12, -2, 0, -2}},                                 // 14 long dash dot
  {8, {6, -2, 0, -2, 3, -2, 0, -2}},                    // 15 medium dash dot short dash dot
  {2, {0, -6}},                                         // 16 sparse dot
  {2, {12, -3}},                                        // 17 ISO dash
  {2, {12, -18}},                                       // 18 ISO dash space
  {4, {24, -3, 0, -3}},                                 // 19 ISO long dash dot
  {6, {24, -3, 0, -3, 0, -3}},                          // 20 ISO long dash double dot
  {8, {24, -3, 0, -3, 0, -3, 0, -3}},                   // 21 ISO long dash triple dot
  {2, {0, -3}},                                         // 22 ISO dot
  {4, {24, -3, 6, -3}},                                 // 23 ISO long dash short dash
  {6, {24, -3, 6, -3, 6, -3}},                          // 24 ISO long dash double short dash
  {4, {12, -3, 0, -3}},                                 // 25 ISO dash dot
  {6, {12, -3, 12, -3, 0, -3}},                         // 26 ISO double dash dot
  {6, {12, -3, 0, -3, 0, -3}},                          // 27 ISO dash double dot
  {8, {12, -3, 12, -3, 0, -3, 0, -3}},                  // 28 ISO double dash double dot
  {8, {12, -3, 0, -3, 0, -3, 0, -3}},                   // 29 ISO dash triple dot
  {10, {12, -3, 12, -3, 0, -3, 0, -3, 0, -3}},          // 30 ISO double dash triple dot
};
} // namespace

bool odgiPlotStyleLinetype(int lineType, double size, OdGiLinetype& out)
{
  if (lineType < 1 || lineType > 30)
    return false;
  const Pattern& p = kPatterns[lineType];
  double units = 0.0;
  for (int i = 0; i < p.count; ++i)
    units += std::fabs(p.d[i]);
  // Without a size of its own a repetition is one drawing unit long.
  const double length = std::isfinite(size) && size > 0.0 ? size : 1.0;
  const double k = length / units;
  out = OdGiLinetype();
  for (int i = 0; i < p.count; ++i)
  {
    OdGiLinetypeDash dash;
    dash.length = p.d[i] * k;
    out.dashes.push_back(dash);
  }
  return true;
}
