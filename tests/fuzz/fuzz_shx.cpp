// Any bytes as an SHX file: loading must refuse or succeed cleanly, and a
// loaded font must draw every character without reading out of bounds.
#include <cstddef>
#include <cstdint>

#include "OdError.h"
#include "OdFlatMemStream.h"
#include "OdGiGeometry.h"
#include "OdShxFont.h"

namespace
{
// Adds the coordinates it is handed into sum, so a bad pointer or count coming from the font code
// is actually read here instead of passing unnoticed.
class Sink : public OdGiGeometry
{
public:
  void polyline(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d*, const OdGeVector3d*, OdGiSelectionMarker) override
  {
    for (OdInt32 i = 0; i < n; ++i)
      sum += pts[i].x + pts[i].y;
  }
  void circularArc(const OdGePoint3d& a, const OdGePoint3d&, const OdGePoint3d& c, OdGiArcType,
                   const OdGeVector3d*) override
  {
    sum += a.x + c.y;
  }
  void circle(const OdGePoint3d& c, double r, const OdGeVector3d&, const OdGeVector3d*) override { sum += c.x + r; }
  double sum = 0;
};

// rawGeometry() is const but hands out a writable reference, which is why sink has to be mutable.
// The regen type is fixed at construction, so the harness keeps one object for each type it wants
// to try.
class Draw : public OdGiCommonDraw
{
public:
  explicit Draw(OdGiRegenType t) : type(t) {}
  OdGiGeometry& rawGeometry() const override { return sink; }
  OdGiRegenType regenType() const override { return type; }
  mutable Sink sink;
  OdGiRegenType type;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  OdStreamBufPtr stream = OdFlatMemStream::create(static_cast<const void*>(data), size);
  OdFontPtr font = odShxLoadFont(stream.get());
  if (font.isNull())
    return 0;
  OdShxFont* shx = static_cast<OdShxFont*>(font.get());
  OdCharArray codes;
  shx->getAvailableCharacters(codes);
  // One state serves all characters and flag sets, so whatever drawCharacter leaves in it is
  // carried into the next call.
  OdShxTextState state;
  Draw normal(kOdGiStandardDisplay), extents(kOdGiForExtents);
  // The cap of 64 bounds the work for one input, however many codes the font lists.
  for (unsigned i = 0; i < codes.size() && i < 64; ++i)
  {
    const OdShxTextParams params[3] = {
      {1.0, 0x0004 | 0x0008 | 0x0200, 50, 0}, {1.0, 0x0002 | 0x0010, 50, 0}, {1.0, 0x0040, 50, 0}};
    for (const OdShxTextParams& p : params)
    {
      // The try block sits inside the loop over params, so an error under one flag set does not
      // skip the other sets or the remaining characters.
      try
      {
        OdGePoint2d advance;
        shx->drawCharacter(codes[i], advance, &normal.sink, p, &state);
        shx->drawCharacterInContext(codes[i], advance, &extents, p);
        OdGePoint3d over[2], under[2];
        shx->measureCharacter(codes[i], advance, over, under, p);
      }
      catch (const OdError&)
      {
        // A definition running off the font's data is reported, not read.
      }
    }
    try
    {
      // The cast keeps the low 16 bits of the code, so 65537 would ask for shape 1.
      shx->getShapeName(OdUInt16(codes[i]));
    }
    catch (const OdError&)
    {
    }
  }
  return 0;
}
