// What a graphic element's symbology becomes while it is drawn: each value
// asked of the drawing context (and, while a plot is generated with a
// print style, of the print-style override entry of the element's cached
// symbology). Every resolver answers false, leaving its output alone, when
// it has nothing to say; the traits then keep what they had.
#pragma once

#include "elements/DgElement.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "OdCmEntityColor.h"
#include "levels/DgElementVisibility.h"

class OdGiAuxDataForDgDatabase;
class OdGiContextForDgDatabase;
class OdGiDgLinetypeModifiers;
class OdDgPlotStyleData;
struct OdDgLineStyleModifierValues;

// The element side of drawing through a DGN drawing context: each
// operation reads the display switches of the drawing (the drawing data's,
// else the context's view's) and asks the context for the rest. Without a
// context each gives its neutral answer: not displayed, nothing resolved,
// opaque. The `...WithPlotStyle` forms take the element's print-style
// overrides (`plotStyle`, used only with `apply`) and the print style the
// traits are handed (`traits`, may be null).

// The display switches the drawing reads; false when neither drawing data
// nor a view of the context gives them (the defaults are then written).
bool odDgDrawingSwitches(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                         OdDgDisplaySwitches& switches);

// Whether the element is to be drawn: its own display rule, with the view
// switches of the drawing when there are any. False without a context.
bool odDgIsElementDisplayed(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                            const OdDgElement& element);
// False when the print-style overrides skip the element (their first
// switch), else as odDgIsElementDisplayed.
bool odDgIsElementDisplayedUnlessSkipped(const OdGiContextForDgDatabase* context,
                                         const OdGiAuxDataForDgDatabase* auxData, const OdDgElement& element,
                                         const OdDgPlotStyleData* plotStyle);

// Whether fills show in a drawing of regeneration type `mode`: never
// outside a DGN drawing context, else the fill switch; in mode 2 a print
// style named by the traits whose fill switch is on turns the fill on
// while the context prints through print styles. OdError(eNotThatKindOfClass)
// for a plot style id that opens to another kind of object.
bool odDgIsFillVisible(const OdGiCommonDraw* draw, int mode);
// The same for the traits of a drawing (the traits a vectorizer hands out
// are its drawing as well).
bool odDgIsFillVisible(const OdGiSubEntityTraits* traits, int mode);

// The context's resolution of the element's colour; a by-cell answer
// becomes DGN index 0 unless a cell placing the element decides it. With
// by-cell resolution on, a by-cell colour is the nearest enclosing cell's.
bool odDgResolveDrawColor(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                          const OdDgElement& element, const OdDgElement* level, OdCmEntityColor& color);
// The print style's colour when it resolves one (its colour policy going
// to the traits), else as odDgResolveDrawColor, the traits then taking
// policy 2 while the context prints in colour mode 2.
bool odDgResolveDrawColorWithPlotStyle(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                                       const OdDgElement& element, const OdDgElement* level,
                                       const OdDgPlotStyleData* plotStyle, bool apply, OdDgInternalPlotStyle* traits,
                                       OdCmEntityColor& color);
// Only fill type 1 has a fill colour; resolved like the colour.
// `colorIsZero` tells a fill of colour number 0.
bool odDgResolveDrawFillColor(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                              const OdDgElement& element, const OdDgElement* level, OdCmEntityColor& color,
                              bool& colorIsZero);
// The fill colour resolved by the context, then the print style's: its
// fill colour override (an own colour, or the grey of the resolved one),
// else its colour override.
bool odDgResolveDrawFillColorWithPlotStyle(const OdGiContextForDgDatabase* context,
                                           const OdGiAuxDataForDgDatabase* auxData, const OdDgElement& element,
                                           const OdDgElement* level, const OdDgPlotStyleData* plotStyle, bool apply,
                                           OdDgInternalPlotStyle* traits, OdCmEntityColor& color, bool& colorIsZero);
// 32 bits, method 2 (by alpha) on top; opaque (0x020000FF) while the view
// hides transparency or without a context. The drawing data's own
// transparency combines last.
OdUInt32 odDgResolveDrawTransparency(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                                     const OdDgElement& element);
// The print style's percentage when it has one.
OdUInt32 odDgResolveDrawTransparencyWithPlotStyle(const OdGiContextForDgDatabase* context,
                                                  const OdGiAuxDataForDgDatabase* auxData, const OdDgElement& element,
                                                  const OdDgPlotStyleData* plotStyle);
// The material of the element (its own, else the database's assignment by
// level and colour, the colour counting only with `useColor`).
bool resolveMaterialForDraw(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                            const OdDgElement& element, OdDgDatabase* database, const OdDgElementId& drawLevelId,
                            const OdDgElementId& levelId, const OdCmEntityColor& color, bool useColor,
                            OdDgElementId& material);
// The weight to draw: 0 while line weights are not shown; by level (-1)
// passes as it is; by cell (-2) as well, unless by-cell resolution is on
// and an enclosing cell has a weight of its own; the others through the
// context.
bool odDgResolveDrawLineWeight(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                               const OdDgElement& element, const OdDgElement* level, OdInt32& weight);
// The print style's weight number when it has one (turned into the
// context's weights by its weight table), else as odDgResolveDrawLineWeight.
bool odDgResolveDrawLineWeightWithPlotStyle(const OdGiContextForDgDatabase* context,
                                            const OdGiAuxDataForDgDatabase* auxData, const OdDgElement& element,
                                            const OdDgElement* level, const OdDgPlotStyleData* plotStyle, bool apply,
                                            OdDgInternalPlotStyle* traits, OdInt32& weight);
// The line-style entry id to draw: by level passes as it is, by cell as
// well unless by-cell resolution finds an enclosing cell's style; the
// others through the context.
bool odDgResolveDrawLineStyle(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                              const OdDgElement& element, const OdDgElement* level, OdInt32& style, double& scale,
                              bool& fromPlotStyle);
// The print style's line style when it resolves one (`fromPlotStyle` set,
// `scale` its scale, or the context's line-type scale when it has one),
// else as odDgResolveDrawLineStyle.
bool odDgResolveDrawLineStyleWithPlotStyle(const OdGiContextForDgDatabase* context,
                                           const OdGiAuxDataForDgDatabase* auxData, const OdDgElement& element,
                                           const OdDgElement* level, const OdDgPlotStyleData* plotStyle, bool apply,
                                           OdDgInternalPlotStyle* traits, OdInt32& style, double& scale,
                                           bool& fromPlotStyle);
// The product of the scales of the reference attachments the drawing data
// is inside of, times the context's own scale; 0 without a context (no
// scale divides then).
double odDgReferenceScaleProduct(const OdGiAuxDataForDgDatabase* auxData, const OdGiContextForDgDatabase* context);
// The line-style scale (the given one with `useGivenScale`, else the
// element's, divided by the reference scale product for styles that ask
// for it) and the element's modifiers; false, with the scale still
// written, when the element has no modifiers (and for multilines, which
// have their own).
bool odDgResolveLineStyleScale(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                               const OdDgElement& element, double& scale, bool useGivenScale,
                               OdGiDgLinetypeModifiers& modifiers);
// Hands what the print-style overrides set beyond colour, weight and line
// style to the print style of the traits: screening, fill style, end and
// join style and the name pair, each while its switch is on (screening and
// fill style falling back on the context's defaults whose switch is 1),
// and the fill and text substitution. Nothing without `apply`.
void odDgApplyPlotStyleExtras(const OdGiContextForDgDatabase* context, const OdDgPlotStyleData* plotStyle, bool apply,
                              OdDgInternalPlotStyle* traits);
// The colour index solids and surfaces draw with: the first live graphic
// component's colour resolved by the context against its level: a DGN
// index colour gives its index, by level (or colour number 256) the
// level's colour; anything else, and every other element, `fallback`.
OdUInt32 odDgFirstComponentColorIndex(const OdDgElement& element, OdUInt32 fallback,
                                      const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData);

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

// The element's effective line-style scale and modifiers as its line-style
// data give them (modifiers from curve kinds only; kinds without the data
// keep their scale in the element and no modifiers). A by-level style is
// resolved through the level's line style first: a level drawing a
// standard line code (0 to 7) gives scale 1.0 and no modifiers.
void odDgGetLineStyleParams(const OdDgElement& element, double& scale, OdDgLineStyleModifierValues& modifiers);
