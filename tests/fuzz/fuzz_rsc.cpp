// Any bytes as an RSC resource file, read both ways: as resource fonts
// (then every character drawn, filled glyphs included, and the font written
// as SHX in memory) and as line-style resources (then every name looked up).
// Broken input must end in a clean refusal or an OdError, never a crash, a
// hang or an allocation out of proportion to the input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rsc/DgLineStyleRscMap.h"
#include "OdError.h"
#include "OdGiGeometry.h"
#include "OdRxObjectImpl.h"
#include "rsc/RscFont.h"
#include "rsc/RscFontData.h"

namespace
{
struct Sink : OdGiGeometry
{
  std::size_t points = 0;
  void polyline(OdInt32 n, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*, OdGiSelectionMarker) override
  {
    points += std::size_t(n);
  }
  void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType, const OdGeVector3d*) override {}
  void circle(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::vector<OdRscFontData> fonts;
  if (readRscFontBytes(data, size, fonts))
  {
    for (OdRscFontData& font : fonts)
    {
      // Glyphs of files may be hostile: draw them filled and stroked.
      for (unsigned flags : {0u, 0x4000u})
      {
        font.setHeaderWord(18, OdUInt16(flags));
        OdSmartPtr<OdRscFont> object = OdRxObjectImpl<OdRscFont>::createObject();
        object->initFromData(font);
        Sink sink;
        for (std::size_t i = 0; i < font.chars.size() && i < 64; ++i)
        {
          OdGePoint2d advance;
          OdShxTextParams params;
          params.flags = OdUInt16(i & 2);
          try
          {
            object->drawGlyphToGeometry(font.chars[i].code, advance, &sink, params);
          }
          catch (const OdError&)
          {
          }
        }
        try
        {
          object->composeShx();
        }
        catch (const OdError&)
        {
        }
      }
    }
  }

  OdDgLineStyleDefRscMapPtr map = OdDgLineStyleDefRscMap::createObject();
  map->readRscBytes(data, size, OdString(L"fuzz.rsc"));
  for (OdUInt32 n = 0; n < map->getCount() && n < 64; ++n)
  {
    const OdString name = map->getNameAt(n);
    map->getDefinition(name);
    map->getIndex(name);
    map->getNumber(name);
    try
    {
      map->getDefinitionByOrder(n);
    }
    catch (const OdError&)
    {
    }
  }
  return 0;
}
