// The colour and weight of one part of a text (its characters, a
// decoration, the enter-data-field underscores) resolved through the DGN
// drawing context and put on the drawing traits, the values they replace
// kept in the drawing's TextSymbologySave so that the next part can put
// them back.
#pragma once

#include "geometry/DgTextDecoration.h"

class OdGiContext;
class OdGiContextForDgDatabase;
class OdGiSubEntityTraits;
class OdGiAuxDataForDgDatabase;

// The DGN drawing context as the decorations ask it: colours, weights and
// line styles of a text's level, with the switches of the view drawn.
class OdDgTextContextResolver : public OdDgTextDecorationResolver
{
public:
  OdDgTextContextResolver(const OdDgElement& text, const OdGiContextForDgDatabase& context,
                          const OdGiSubEntityTraits* traits);
  ~OdDgTextContextResolver() override;

  bool resolveLineStyle(OdInt32& entryId, const OdDgElement* level) const override;
  // The line colour of a plot made with a print-style context takes the
  // element's cached print style first. A by-block answer stays by-block
  // only for a stored element outside every model; else it is colour 0.
  bool resolveColor(OdUInt32 dgnColor, const OdDgElement* level, bool fill, int byCell,
                    OdCmEntityColor& out) const override;
  // Nothing while the drawing does not show line weights.
  bool resolveLineWeight(OdUInt32& weight, const OdDgElement* level) const override;
  OdDgDatabase* database() const override;

private:
  // The print style the element's symbology cache holds for this drawing,
  // or null.
  const OdDgPlotStyleData* printStyle() const;

  const OdDgElement& m_text;
  const OdGiContextForDgDatabase& m_context;
  OdSmartPtr<OdGiAuxDataForDgDatabase> m_aux;
  bool m_levelSymbology = false;
};

namespace OdDgTextPart
{
// The text part's colour from a DGN colour index: the traits' colour, or
// with `fill` their fill colour (draw flag 0x8000 set). Nothing for locked
// colours (lock bit 0); without a DGN context the colour is only saved.
// `level` is replaced by the traits' layer under lock bit 0x10.
// OdError(eNotThatKindOfClass) for a layer that opens as another class.
void applyPartColor(const OdDgElement& text, OdGiSubEntityTraits& traits, const OdGiContext* context,
                    OdDgElementPtr& level, OdUInt32 colorIndex, TextSymbologySave& save, bool fill, bool byCell);
// The same for a DGN weight (lock bit 1).
void applyPartWeight(const OdDgElement& text, OdGiSubEntityTraits& traits, const OdGiContext* context,
                     OdDgElementPtr& level, OdUInt32 weight, TextSymbologySave& save);
} // namespace OdDgTextPart
