// Whether an element shows in a view, and with which transparency: the
// element's part of the decision, the level and the view's switches giving
// the rest. The drawing context passes the switches it reads from its view
// (or its auxiliary data); without switches the defaults hold.
#pragma once

#include <vector>

#include "elements/DgElement.h"
#include "elements/DgGraphicsElementPE.h"
#include "OdCmEntityColor.h"

class OdDgView;
class OdGiAuxDataForDgDatabase;

// The display switches of a view. Defaults are those of a view that says
// nothing.
struct OdDgDisplaySwitches
{
  bool dimensionsShown = true;
  bool tagsShown = false;
  bool textHidden = false;
  bool patternComponentsShown = true;
  bool constructionShown = true;
  bool primaryAreaFilter = false;
  bool fillShown = true;
  bool transparencyShown = false;
  bool lineWeightsShown = true;
  bool byCellResolution = false;

  // The switches as the drawing reads them, each by the one rule: the
  // drawing data's bit when there is data, else the view's, else the
  // default. Dimensions are switch 13, text hidden 1, pattern components 4,
  // construction 12, fill 16, line weights 3 and by-cell resolution 10 of
  // the first flag word;
  // tags shown B12Clear and transparency shown B6 of the second word; the
  // primary area filter the view's separate switch (C0).
  static OdDgDisplaySwitches fromDrawing(const OdGiAuxDataForDgDatabase* auxData, const OdDgView* view);
  // The view's switches alone.
  static OdDgDisplaySwitches fromView(const OdDgView& view) { return fromDrawing(nullptr, &view); }
};

// The view behind an id: null for a null id or one that opens to nothing;
// OdError(eNotThatKindOfClass) for an element that is no view.
OdSmartPtr<OdDgView> odDgOpenDisplayView(const OdDgElementId& viewId);

// The view's level mask for the master file: the first of its components
// (erased ones passed over) that is a level mask with no reference
// attachment; null when it has none.
OdDgElementPtr odDgFindMasterLevelMask(const OdDgElement& view);

// The display test with a view's switches (null: no view, the element's own
// test alone). Dimensions need their switch and no thickness beyond 1e-10,
// tags theirs, texts are hidden by theirs; class 1 follows the pattern
// switch; class 2 the construction switch, where a hidden construction
// class still shows cells that bound no area (3D cells holding a body
// not); class 0 shows only cells that bound no area under the primary
// area filter. OdError(eNotThatKindOfClass) for a 3D cell of a class that
// has no B-rep extension.
bool odDgIsElementDisplayed(const OdDgElement& element, const OdDgDisplaySwitches* switches);

// The transparency to draw with (32 bits, method 2 in the high byte, alpha
// in the low byte; 0x020000FF opaque): opaque when the switches hide
// transparency; else the element's, combined with its level's when the
// level has its own: t = a/255 x b/255 (255 for a value not by alpha),
// giving alpha = the integer part of t x 255.
OdUInt32 odDgResolveDrawTransparency(const OdDgElement& element, const OdDgDisplaySwitches* switches);

// A plot style's transparency percentage as a transparency value: alpha
// from 1 - percent / 100, 0 below 0, opaque above 1.
OdUInt32 odDgPlotStyleTransparency(double percent);

// The transparency with the auxiliary drawing data's own (32 bits as
// above) combined in last: a value by alpha takes the data's alpha as a
// further fraction (255 for data not by alpha); a value not by alpha draws
// opaque unless the data is by alpha, which then gives its own fraction.
OdUInt32 odDgResolveDrawTransparency(const OdDgElement& element, const OdDgDisplaySwitches* switches,
                                     OdUInt32 auxTransparency);

// The display test unless the plot style skips the element (its first
// switch on): then not displayed.
bool odDgIsElementDisplayedUnlessSkipped(const OdDgElement& element, const OdDgDisplaySwitches* switches,
                                         bool plotStyleSkips);

// Whether fills show: never without switches (no DGN drawing context),
// else the fill switch; in mode 2 a plot style whose fill switch is on
// turns the fill on, one whose switch is off leaves the answer alone.
bool odDgIsFillVisible(const OdDgDisplaySwitches* switches, int mode, bool plotStyleFillOn = false);

// The colour an element draws with: palette indices as DGN indices, by
// level as by-layer, colour-book and true colours by their red, green and
// blue from the database's colour table, by cell as by-block. By cell
// then becomes DGN index 0, except on an element of a database that
// belongs to no model (a component of a shared cell definition): the cell
// that places it decides its colour. False (the colour untouched) when the
// colour value has no entry in the colour table.
bool odDgResolveDrawColor(const OdDgElement& element, OdCmEntityColor& color);
// The by-cell rule alone: a by-block colour becomes DGN index 0 unless the
// element is a database element outside every model.
void odDgReplaceByCellColor(const OdDgElement& element, OdCmEntityColor& color);

// The fill colour, resolved like the element colour: only fill type 1
// produces one (false otherwise, nothing changed). `indexZero` says
// whether the result is colour number 0 (by colour number or DGN index).
bool odDgResolveDrawFillColor(const OdDgElement& element, OdCmEntityColor& color, bool& indexZero);

// The product of the scales of the reference attachments in a chain of
// parents (an attachment whose scale cannot be read, or is 0, gives 1;
// other elements give 1), times the drawing context's own scale.
double odDgReferenceScaleProduct(const std::vector<OdDgElementId>& parents, double contextScale);

// The line-style scale to draw with and whether the element's line-style
// modifiers apply. Type 36 takes none (false, nothing stored). The scale
// starts as `scale` with `useGiven`, else the element's own; when the
// effective style (the level's for entry 0x7FFFFFFF) has option bit 7 and
// a reference scale product is given (above 0), it is the element's scale
// divided by that product. `modifiers` receives the element's modifiers
// when they are not all defaults (true), and is left alone otherwise.
bool odDgResolveLineStyleScale(const OdDgElement& element, double referenceScaleProduct, double& scale,
                               bool useGiven, OdDgLineStyleModifierValues& modifiers);

// The colour index solids and surfaces draw with: the first graphic
// component that is not erased gives its DGN index, or for by level its
// level's colour; anything else (and every other element) gives
// `fallback`.
OdUInt32 odDgFirstComponentColorIndex(const OdDgElement& element, OdUInt32 fallback);

// Lets the element base ask the level and the view whether an element
// shows in a view (OdDgElement::isVisibleInView, elements/DgElementHooks.h).
void odDgRegisterElementVisibilityInView();
