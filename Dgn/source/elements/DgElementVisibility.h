// Whether an element shows in a view, and with which transparency: the
// element's part of the decision, the level and the view's switches giving
// the rest. The drawing context passes the switches it reads from its view
// (or its auxiliary data); without switches the defaults hold.
#pragma once

#include "DgElement.h"

class OdDgView;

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

  // The switches a view's flag words give: dimensions bit 13, text hidden
  // bit 1, pattern components bit 4, construction bit 12 and fill bit 16 of
  // the first word; tags shown while bit 12 of the second word is clear,
  // transparency shown by its bit 6. The others keep their defaults.
  static OdDgDisplaySwitches fromView(const OdDgView& view);
};

// The view's level mask for the master file: the first of its components
// (erased ones passed over) that is a level mask with no reference
// attachment; null when it has none.
OdDgElementPtr odDgFindMasterLevelMask(const OdDgElement& view);

// The display test with a view's switches (null: no view, the element's own
// test alone). Dimensions need their switch and no thickness beyond 1e-10,
// tags theirs, texts are hidden by theirs; class 1 follows the pattern
// switch; class 2 the construction switch, where a hidden construction
// class still shows cells; class 0 hides non-cell elements under the
// primary area filter. (Whether a cell bounds an area or is a solid body
// is not known here: cells count as open, non-solid cells.)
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
