/*
 * Builds plot style data that starts out white, derives its own-colour flag, and answers any pen
 * number or style id asked of OdGiContext with one shared default.
 */
#include "OdPsPlotStyleData.h"

#include "OdGiDrawable.h"

OdPsPlotStyleData::OdPsPlotStyleData() : color(OdUInt8(255), OdUInt8(255), OdUInt8(255)) {}

const OdPsPlotStyleData& OdPsPlotStyleData::kDefault()
{
  static const OdPsPlotStyleData data;
  return data;
}

void OdPsPlotStyleData::updateOwnColorFlag()
{
  const bool white = color.isByColor() && color.red() == 255 && color.green() == 255 && color.blue() == 255;
  // Depends on both colour and kGrayscale, so call again after changing either.
  setFlag(kOwnColor, !white && !hasFlag(kGrayscale));
}

void OdGiContext::plotStyle(int penNumber, OdPsPlotStyleData& data) const
{
  (void)penNumber;
  data = OdPsPlotStyleData::kDefault();
}

void OdGiContext::plotStyle(OdDbStub* plotStyleId, OdPsPlotStyleData& data) const
{
  (void)plotStyleId;
  data = OdPsPlotStyleData::kDefault();
}
