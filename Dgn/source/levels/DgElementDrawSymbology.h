// What a graphic element's symbology becomes while it is drawn: each value
// asked of the drawing context (and, while a plot is generated with a
// print style, of the print-style override entry of the element's cached
// symbology). Every resolver answers false, leaving its output alone, when
// it has nothing to say; the traits then keep what they had.
#pragma once

#include "elements/DgElement.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "OdCmEntityColor.h"

class OdGiAuxDataForDgDatabase;
class OdGiContextForDgDatabase;
class OdGiDgLinetypeModifiers;
struct OdDgSymbologyCacheEntry;

// Whether the element is to be drawn: its own display rule, with the view
// switches of the context's view when there is one.
bool isElementVisibleForDraw(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                             const OdDgElement& element);
// False when the override entry skips the element (its first override
// switch), else as isElementVisibleForDraw.
bool isElementVisibleForDrawWithOverrides(const OdGiContextForDgDatabase* context,
                                          const OdGiAuxDataForDgDatabase* auxData, const OdDgElement& element,
                                          const OdDgSymbologyCacheEntry* override);

// The context's resolution of the element's colour; a by-cell answer
// becomes DGN index 0 unless a cell placing the element decides it. False
// without a context.
bool resolveColorForDraw(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                         const OdDgElement& element, const OdDgElement* level, OdCmEntityColor& color);
// The override entry's colour when it is used and names one, else as
// resolveColorForDraw.
bool resolveColorForPrint(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                          const OdDgElement& element, const OdDgElement* level,
                          const OdDgSymbologyCacheEntry* override, bool useOverride,
                          const OdDgInternalPlotStyle* plotStyle, OdCmEntityColor& color);
// Only fill type 1 has a fill colour; resolved like the colour.
// `colorIsZero` tells a fill of colour number 0.
bool resolveFillColorForDraw(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                             const OdDgElement& element, const OdDgElement* level, OdCmEntityColor& color,
                             bool& colorIsZero);
bool resolveFillColorForPrint(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                              const OdDgElement& element, const OdDgElement* level,
                              const OdDgSymbologyCacheEntry* override, OdCmEntityColor& color, bool& colorIsZero);
// 32 bits, method 2 (by alpha) on top; opaque (0x020000FF) while the view
// hides transparency.
OdUInt32 resolveTransparencyForDraw(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                                    const OdDgElement& element);
// The override entry's percentage when it has one.
OdUInt32 resolveTransparencyForPrint(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                                     const OdDgElement& element, const OdDgSymbologyCacheEntry* override);
// The material of the element (its own, else the database's assignment by
// level and colour, the colour counting only with `useColor`).
bool resolveMaterialForDraw(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                            const OdDgElement& element, OdDgDatabase* database, const OdDgElementId& drawLevelId,
                            const OdDgElementId& levelId, const OdCmEntityColor& color, bool useColor,
                            OdDgElementId& material);
// The weight to draw: by level (-1) and by cell (-2) pass as they are, the
// others through the context (0 while line weights are not shown).
bool resolveLineWeightForDraw(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                              const OdDgElement& element, const OdDgElement* level, OdInt32& weight);
bool resolveLineWeightForPrint(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                               const OdDgElement& element, const OdDgElement* level,
                               const OdDgSymbologyCacheEntry* override, bool useOverride,
                               const OdDgInternalPlotStyle* plotStyle, OdInt32& weight);
// The line-style entry id to draw: by level and by cell pass as they are,
// the others through the context.
bool resolveLineStyleForDraw(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                             const OdDgElement& element, const OdDgElement* level, OdInt32& style);
// `scaleFromStyle` tells that the print style gave the scale too.
bool resolveLineStyleForPrint(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                              const OdDgElement& element, const OdDgElement* level,
                              const OdDgSymbologyCacheEntry* override, bool useOverride,
                              const OdDgInternalPlotStyle* plotStyle, OdInt32& style, double& scale,
                              bool& scaleFromStyle);
// The line-style scale (the given one with `useGivenScale`, else the
// element's, divided by the context's scale for styles that ask for it)
// and the element's modifiers; false, with the scale still written, when
// the element has no modifiers (and for multilines, which have their own).
bool resolveLineStyleModifiersForDraw(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                                      const OdDgElement& element, double& scale, bool useGivenScale,
                                      OdGiDgLinetypeModifiers& modifiers);
// Hands what the override entry sets beyond colour, weight and line style
// (transparency, fill, text substitution) to the print style.
void applyPrintStyleOverrides(const OdGiContextForDgDatabase* context, const OdDgSymbologyCacheEntry* override,
                              bool useOverride, OdDgInternalPlotStyle* plotStyle);

// The text a print style puts in place of every printed text: while a plot
// is generated and the traits name a print style that substitutes texts.
// OdError(eNotThatKindOfClass) for a plot style id that opens to another
// kind of object.
bool odDgPrintStyleTextOverride(const OdGiContext* context, const OdGiSubEntityTraits& traits, OdString& text);

class OdGiContextForDgDatabaseToPlotStyleSupport;

// While a plot is generated through a print-style context and the traits
// name a print style (an OdDgInternalPlotStyle), what is drawn inside the
// scope prints with that style's overrides in force on the context; with
// `keepWeightAndStyle` its weight and line-style overrides are left out.
// The context is the one behind the traits, else `context`. Otherwise, and
// for a plot style id of another kind, the scope changes nothing.
class OdDgContextSymbologyFix
{
public:
  OdDgContextSymbologyFix(const OdGiSubEntityTraits* traits, bool keepWeightAndStyle,
                          const OdGiContext* context = nullptr);
  ~OdDgContextSymbologyFix();
  OdDgContextSymbologyFix(const OdDgContextSymbologyFix&) = delete;
  OdDgContextSymbologyFix& operator=(const OdDgContextSymbologyFix&) = delete;

private:
  // The context's overrides before the guard, each with its switch.
  struct Saved
  {
    bool colorSet = false, weightSet = false, lineStyleSet = false, fillStyleSet = false, screeningSet = false;
    OdDgPsColorOverride color;
    OdDgPsLineWeightOverride weight;
    OdDgPsLineStyleOverride lineStyle;
    OdInt32 lineStyleIndex = 0;
    OdUInt8 screening = 0;
    OdInt32 fillStyle = 0;
  } m_saved;
  bool m_appliedWeight = false, m_appliedColor = false, m_appliedLineStyle = false, m_appliedFillStyle = false,
       m_appliedScreening = false;
  OdGiContextForDgDatabaseToPlotStyleSupport* m_context = nullptr;
};

// Lets graphic elements hand their resolved symbology to drawing
// (OdDgGraphicsElement::subSetAttributes, elements/DgElementHooks.h).
void odDgRegisterGraphicsDrawAttributes();
