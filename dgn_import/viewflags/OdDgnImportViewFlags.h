// The display switches of the view a model is imported through, and the
// import modes that choose between alternative conversions.
//
// A view shows or hides kinds of content (texts, tags, patterns, fills,
// constructions, dimensions, level symbology ...); the import reproduces
// what the chosen view shows. Each import context keeps a stack of switch
// sets; the last one is in force. Without an import, or with nothing
// pushed, every reader sees the defaults.
#pragma once

#include "OdPlatformTypes.h"
#include "OdString.h"

class OdDgElement;
class OdDgView;

class OdDgnImportViewFlags
{
public:
  OdDgnImportViewFlags() = default;
  virtual ~OdDgnImportViewFlags() {}

#define DG_VIEW_SWITCH(member, Name, byDefault)                                 \
  bool get##Name() const { return m_##member; }                                 \
  void set##Name(bool on) { m_##member = on; }
#include "viewflags/DgnImportViewSwitches.def"
#undef DG_VIEW_SWITCH

  // All eleven switches from the view's display flags; a null view leaves
  // the set as it is.
  void setFromView(const OdDgView* view);
  // From the attachment's own flags for that host view when it has them
  // and they apply (the view index at most 7); otherwise a copy of
  // `fallback`. `attachment` is a reference attachment element.
  void setFromReference(const OdDgElement* attachment, OdUInt32 viewIndex, const OdDgnImportViewFlags& fallback);
  // The switches of a pair of display-flag words as a view keeps them
  // (bit 0 the lowest).
  void setFromWords(OdUInt32 word1, OdUInt32 word2);

  // Appends a copy of this set to the current import context's stack.
  void pushCurrent() const;
  // The stack of the current import context; with no import they do
  // nothing and the current set is the default one.
  static void popCurrent();
  static void clearStack();
  static OdDgnImportViewFlags getCurrent();
  // "1"/"0" for texts, tags, patterns, dimensions, fills and level
  // symbology of the current set: it enters the key of an imported
  // reference, so that one shown differently is imported again.
  static OdString currentSignature();

  bool operator==(const OdDgnImportViewFlags& other) const;
  bool operator!=(const OdDgnImportViewFlags& other) const { return !(*this == other); }

private:
#define DG_VIEW_SWITCH(member, Name, byDefault) bool m_##member = byDefault;
#include "viewflags/DgnImportViewSwitches.def"
#undef DG_VIEW_SWITCH
};

namespace TD_DGN_IMPORT
{
// Reads the seven import-mode properties of the current context's importer
// into the context; nothing without a context or an importer. A property
// that is not an 8-bit value throws OdError_InvalidVariantType and leaves
// the cache unread.
void readImportModes();
// Each mode as the importers see it: read from the importer on the first
// call in a context, then cached; constants of their own without an import.
OdUInt8 get3dShapeImportMode();
OdUInt8 get2dShapeImportMode();
OdUInt8 get3dEllipseImportMode();
OdUInt8 get2dEllipseImportMode();
OdUInt8 get3dClosedBSplineCurveImportMode();
OdUInt8 get2dClosedBSplineCurveImportMode();
OdUInt8 get3dObjectImportMode();
} // namespace TD_DGN_IMPORT
