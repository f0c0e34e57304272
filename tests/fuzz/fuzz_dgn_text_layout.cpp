// Any bytes as a text node with its texts: sizes, rotations, white space,
// line feeds, fractions, spacing, tabs and wrap widths all taken from the
// input (NaN and huge values included). Layout, drawing, extents, the
// justification points, the transforms and the conversions must end, and
// must not crash or read outside what they were given.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "rsc/DgRscFontMap.h"
#include "text/DgTextDraw.h"
#include "text/DgTextNodeLayout.h"
#include "elements/DgTextNodeRecord.h"
#include "elements/DgTextRecord.h"
#include "text/DgTextTransform.h"
#include "FuzzInput.h"
#include "OdGiGeometry.h"
#include "rsc/RscFont.h"

namespace
{
// Takes the geometry a drawn text node gives out and keeps only a running sum of polyline point
// counts. None of the pointers handed in is followed, so the drawing is tested up to the call and
// not through the point arrays.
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

// Serves the node and each text alike. The order of the reads is the input's layout: adding,
// dropping or moving one shifts the meaning of every byte after it, and of inputs already saved.
void fill(OdDgTextPropertyBlock& b, FuzzInput& in)
{
  // One bit for each flag, lowest first: f = 0x05 sets interCharSpacing and underline and clears
  // the other six flags taken from f.
  const std::uint8_t f = in.byte(), g = in.byte();
  b.interCharSpacing = f & 1;
  b.fixedWidthSpacing = (f >> 1) & 1;
  b.underline = (f >> 2) & 1;
  b.slant = (f >> 3) & 1;
  b.vertical = (f >> 4) & 1;
  b.textOffsetFlag = (f >> 5) & 1;
  b.subscript = (f >> 6) & 1;
  b.superscript = (f >> 7) & 1;
  b.overline = g & 1;
  b.factorSpacing = (g >> 1) & 1;
  b.backwards = (g >> 2) & 1;
  b.upsideDown = (g >> 3) & 1;
  b.backgroundFlag = (g >> 4) & 1;
  b.attributeExtBits1 = in.byte() & 3;
  b.attributeExtBits3 = in.byte() & 3;
  b.attributeExtBits5 = in.byte() & 3;
  b.attributeExtByte7 = in.byte();
  b.lineSpacingType = in.byte() & 3;
  b.characterSpacing = in.number();
  b.slantAngle = in.number();
  b.underlineOffset = in.number();
  b.textOffsetX = in.number();
  b.textOffsetY = in.number();
}
} // namespace

// Nothing is caught here, so an exception that leaves any of the calls ends the run as a failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // The fuzzer calls this function many times in one process; the static flag keeps the font class
  // set-up to the first call.
  static bool started = false;
  if (!started)
  {
    odDgInitRscFontClass();
    started = true;
  }
  FuzzInput in{data, size};
  const bool threeD = in.byte() & 1;
  OdDgTextNodeRecord node(threeD);
  node.setFontEntryId(in.byte());
  node.setStoredLengthMultiplier(in.number());
  node.setStoredHeightMultiplier(in.number());
  node.setMaxLength(in.byte());
  node.setLineSpacing(in.number());
  node.setRotationAngle(in.number());
  node.setOrigin(in.point());
  node.setFirstIndent(in.number());
  node.setSecondIndent(in.number());
  std::vector<double> tabs;
  // The count is read once, in the initializer, and gives 0 to 3 stops: a byte of 7 gives 3.
  for (int i = in.byte() % 4; i > 0; --i)
    tabs.push_back(in.number());
  node.setTabStops(tabs);
  std::vector<OdUInt32> white;
  for (int i = in.byte() % 6; i > 0; --i)
    white.push_back(in.byte() % 4);
  node.setWhiteSpaceCodes(white);
  OdDgTextPropertyBlock nb = node.textPropertyBlock();
  fill(nb, in);
  node.setTextPropertyBlock(nb);

  std::vector<std::unique_ptr<OdDgTextRecord>> kids;
  // Zero to five texts, so a node without any text is tried too.
  for (int k = in.byte() % 6; k > 0; --k)
  {
    std::unique_ptr<OdDgTextRecord> t(new OdDgTextRecord(threeD));
    // A byte below 200 picks font 127 and uses one byte; from 200 up a second byte is the font, so
    // 200 then 5 gives font 5.
    t->setFontEntryId(in.byte() < 200 ? 127 : in.byte());
    t->setLengthMultiplier(in.number());
    t->setHeightMultiplier(in.number());
    t->setTextWidth(in.number());
    std::wstring s;
    for (int c = in.byte() % 12; c > 0; --c)
      s.push_back(static_cast<wchar_t>(in.byte() | (in.byte() << 8)));
    t->setText(s.c_str());
    std::vector<OdUInt32> codes;
    for (int i = in.byte() % 4; i > 0; --i)
      codes.push_back(in.byte() % 4);
    t->setWhiteSpaceCodes(codes);
    OdDgTextPropertyBlock b = t->textPropertyBlock();
    fill(b, in);
    t->setTextPropertyBlock(b);
    OdDgTextEditField field;
    // Both go up to 255 while the text has at most 11 units, so the field may start or end past
    // the text.
    field.startPosition = in.byte();
    field.length = in.byte();
    t->addEnterDataField(field);
    kids.push_back(std::move(t));
  }
  OdDgRscFontHost host;
  const OdDgTextEnvironment env{nullptr, nullptr, &host, nullptr};
  // Both lists borrow from kids, which must keep its records until the last use.
  std::vector<OdDgTextRecord*> edit;
  std::vector<const OdDgTextRecord*> view;
  for (auto& k : kids)
  {
    edit.push_back(k.get());
    view.push_back(k.get());
  }
  OdDgTextNodeLayoutResult r;
  layoutTexts(node, edit, in.byte() % 26, in.number(), env, r);
  Sink sink;
  OdDgTextNodeDrawOptions options;
  options.annotationScale = in.number();
  odDgDrawTextNode(node, view, env, sink, options);
  (void)odDgTextNodeExtents(node, view, env);
  (void)getJustificationPoint(node, view, env);
  OdGeMatrix3d m;
  // Only the upper three rows are filled, so the matrix stays affine but may be singular or
  // skewed.
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned j = 0; j < 4; ++j)
      m(i, j) = in.number();
  for (auto& k : kids)
  {
    (void)getJustificationPoint(*k, env);
    transformText(*k, m, in.byte() & 1, env);
    (void)odDgTextTo2d(odDgTextTo3d(*k));
  }
  return 0;
}
