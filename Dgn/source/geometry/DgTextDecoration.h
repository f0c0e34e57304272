// The symbology of the decorations a DGN text draws besides its characters
// (background box, underline, overline, grey box): put on the drawing traits
// before the decoration is drawn, with the traits' values from before the
// first change kept so that the text drawing can put them back.
#pragma once

#include "elements/DgElement.h"
#include "elements/DgTextTraitsState.h"
#include "OdCmEntityColor.h"

class OdGiSubEntityTraits;
class OdDbStub;

// The traits as they were before the first decoration of a drawing pass
// changed them (elements/DgTextTraitsState.h).
// The name the text drawing knows the state by: one per drawing of a text,
// shared by all its parts.
typedef OdDgTextTraitsState TextSymbologySave;

// Sets the traits' fill type, keeping the first value it replaces.
void odDgSetTextFillType(OdGiSubEntityTraits& traits, OdUInt32 fillType, OdDgTextTraitsState& state);
// Each puts back a value that a part changed (the colour with its draw
// flags) and clears its changed flag; an unchanged value is left alone.
void odDgRestoreTextColor(OdGiSubEntityTraits& traits, OdDgTextTraitsState& state);
void odDgRestoreTextLineType(OdGiSubEntityTraits& traits, OdDgTextTraitsState& state);
void odDgRestoreTextLineWeight(OdGiSubEntityTraits& traits, OdDgTextTraitsState& state);
void odDgRestoreTextFillType(OdGiSubEntityTraits& traits, OdDgTextTraitsState& state);

// What the decorations read of a text's properties.
struct OdDgTextDecorationProperties
{
  OdUInt32 backgroundLineColor = 0;
  OdUInt32 backgroundFillColor = 0;
  bool underlineOwnSymbology = false;
  OdUInt32 underlineColor = 0;
  OdInt32 underlineLineStyle = 0;
  OdUInt32 underlineLineWeight = 0;
  bool overlineOwnSymbology = false;
  OdUInt32 overlineColor = 0;
  OdInt32 overlineLineStyle = 0;
  OdUInt32 overlineLineWeight = 0;
};

enum OdDgTextDecorationKind
{
  kDgTextBackground = 0,
  kDgTextUnderline = 1,
  kDgTextOverline = 2,
  kDgTextGreyBox = 3
};

// What the decorations need of a drawing for a DGN database: the
// resolution of by-level (and similar) symbology into what the traits take.
// The DGN drawing context implements it; without one the decorations still
// save the traits but resolve nothing through it.
class OdDgTextDecorationResolver
{
public:
  virtual ~OdDgTextDecorationResolver() = default;
  // The line-style entry id in force for `entryId` on `level` (may be
  // null); false when nothing is to be set.
  virtual bool resolveLineStyle(OdInt32& entryId, const OdDgElement* level) const = 0;
  // The colour in force for the DGN colour value; false when nothing is to
  // be set. The default resolves palette and extended indexes of the
  // database.
  virtual bool resolveColor(OdUInt32 dgnColor, const OdDgElement* level, bool fill, int resolverFlag,
                            OdCmEntityColor& out) const;
  // The weight in force; false when nothing is to be set.
  virtual bool resolveLineWeight(OdUInt32& weight, const OdDgElement* level) const;
  // The database whose palette resolves colours (null: the built-in one).
  virtual OdDgDatabase* database() const { return nullptr; }
};

// The traits' lock bits (OdDgTraitsLocks, symbology/DgDrawUtilities.h) keep
// the colour, line weight and line type: a locked value is neither saved,
// resolved nor set. With the layer bit the level that resolves is that of
// the traits' current layer.

// Puts one decoration's symbology on the traits. `context` is null when the
// drawing is not for a DGN database. OdError(eNotThatKindOfClass) when the
// text's level id opens as something other than a level.
void odDgApplyTextDecorationSymbology(const OdDgElement& text, OdGiSubEntityTraits& traits,
                                      const OdDgTextDecorationResolver* context,
                                      const OdDgTextDecorationProperties& props, OdDgTextTraitsState& state, int kind,
                                      int colorFlag, OdUInt32 greyColor);

void odDgApplyTextLineStyle(const OdDgElement& text, OdGiSubEntityTraits& traits,
                            const OdDgTextDecorationResolver* context, OdDgElementPtr& level, OdInt32 entryId,
                            OdDgTextTraitsState& state);
// `color` as 0x00BBGGRR (red low), made a by-colour colour.
void odDgApplyTextTrueColor(const OdDgElement& text, OdGiSubEntityTraits& traits, OdUInt32 color,
                            OdDgTextTraitsState& state, bool fill);
void odDgApplyTextColor(const OdDgElement& text, OdGiSubEntityTraits& traits, const OdDgTextDecorationResolver* context,
                        OdDgElementPtr& level, OdUInt32 dgnColor, OdDgTextTraitsState& state, bool fill,
                        int resolverFlag);
void odDgApplyTextLineWeight(const OdDgElement& text, OdGiSubEntityTraits& traits,
                             const OdDgTextDecorationResolver* context, OdDgElementPtr& level, OdUInt32 weight,
                             OdDgTextTraitsState& state);
