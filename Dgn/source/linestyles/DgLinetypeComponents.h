// What the DGN line-style drawing takes from a line style: components, each
// a run of strokes (dashes and gaps that may carry point symbols) drawn at a
// perpendicular offset, and the length the pattern repeats at.
#pragma once

#include <memory>
#include <vector>

#include "database/DgElementId.h"
#include "OdGiDgLinetypeModifiers.h"
#include "OdGiDrawable.h"
#include "OdPlatformTypes.h"

struct OdGiDgLinetypeStroke
{
  enum Flags : OdUInt32
  {
    kDash = 0x1,                  // clear: a gap
    kStrokeBit1 = 0x2,
    kStrokeBit2 = 0x4,
    kStrokeBit3 = 0x8,
    kStrokeBit4 = 0x10,
    kWidensToEnd = 0x20,
    kNarrowsToEnd = 0x40,
    kPointDash = 0x80             // the dash marker of strokes made for a line point
  };

  OdUInt32 flags = 0;
  double length = 0.0;
  double startWidth = 0.0;
  double endWidth = 0.0;
  OdUInt32 widthMode = 0;
  OdUInt32 capCode = 0;
  OdUInt32 symbolFlags = 0;
  OdDgElementId symbol;           // the cell drawn as the symbol; null without one
  OdUInt32 symbolPlacement = 0;
  double symbolOffsetX = 0.0;
  double symbolOffsetY = 0.0;
  double symbolRotation = 0.0;    // radians
  double symbolScale = 0.0;

  bool hasSymbol() const { return !symbol.isNull(); }
};

struct OdGiDgLinetypeComponent
{
  enum Flags : OdUInt32
  {
    kOption0 = 0x1,
    kOption3 = 0x2,
    kOption4 = 0x4,
    kOption5 = 0x8,
    kDashList = 0x10,             // made from a plain list of dash lengths
    kFitScale = 0x20              // a dash list whose scale fits the view
  };

  OdUInt32 flags = 0;
  double length = 0.0;
  double phase = 0.0;
  OdUInt32 optionValue = 0;
  double offset = 0.0;
  std::vector<OdGiDgLinetypeStroke> strokes;
};

// The components of a line style as drawing shares them: one buffer that
// every prepared copy of the style holds, freed with its last holder. A
// drawing-database line style hands its pattern list in this form.
typedef std::shared_ptr<const std::vector<OdGiDgLinetypeComponent>> OdGiDgLinetypeComponentsPtr;
typedef OdGiDgLinetypeComponentsPtr OdGiDgLinetypePatternList;

// The modifiers of the element being stroked, as the stroking reads them:
// whether the element has any, and whether they apply to the component at
// hand (a plain dash list takes none), with their modes decoded.
struct OdGiDgLinetypeModifierState
{
  enum Flags : OdUInt16
  {
    kHasModifiers = 0x1,
    kModifiersApply = 0x2
  };

  OdUInt16 flags = 0;
  OdGiDgLinetypeModifiers modifiers;
  OdUInt32 widthMode = 0;         // 0 none, 1 constant, 2 tapered
  OdUInt32 shiftMode = 0;         // 0 none, 1 distance, 2 fraction, 3 centred
  OdUInt32 cornersMode = 0;       // 0 from the style, 1 break, 2 run through
  double totalLength = 0.0;       // of the curve being stroked
  double trueWidthScale = 1.0;    // applied to true widths

  // Whether an element's modifiers change anything at all.
  static bool anyGiven(const OdGiDgLinetypeModifiers& m);
  // Takes the element's modifiers (null: none): with any given the state
  // has them, decoded; without, a state that had some goes back to its
  // defaults (its true-width scale kept, which belongs to the line style).
  void decode(const OdGiDgLinetypeModifiers* given);
  // The widths of the modifiers, times the true-width scale for true widths.
  double effectiveStartWidth() const;
  double effectiveEndWidth() const;
};

// The traits a DGN line style fills for drawing: drawable traits that keep
// what they are told, with the components on top. A line-style record asks
// the traits it is given for this class (cast) and fills what it finds.
// Drawing code derives from it to take the components as they are handed
// over.
class OdGiDgLinetypeTraits : public OdGiDummyTraitsOf<OdGiDrawableTraits>
{
public:
  // Registered under OdGiDrawableTraits, with nothing to make.
  static OdRxClass* desc();
  // The line-style traits among the traits, or null when they have none.
  static OdGiDgLinetypeTraits* cast(OdGiSubEntityTraits* pTraits);
  OdGiSubEntityTraits* queryTraits(const OdRxClass* pClass) override;

  virtual void setComponents(const std::vector<OdGiDgLinetypeComponent>& components)
  {
    m_components = std::make_shared<const std::vector<OdGiDgLinetypeComponent>>(components);
  }
  virtual const std::vector<OdGiDgLinetypeComponent>& components() const;
  // The components as one shared list (a drawing database's pattern list):
  // kept by reference, the list held before let go.
  virtual void setPatternList(const OdGiDgLinetypePatternList& list) { m_components = list; }
  virtual OdGiDgLinetypePatternList patternList() const { return m_components; }
  // The largest pattern length of the components.
  virtual void setPatternLength(double length) { m_patternLength = length; }
  virtual double patternLength() const { return m_patternLength; }
  virtual void setLinetypeScale(double scale) { m_scale = scale; }
  virtual double linetypeScale() const { return m_scale; }

private:
  OdGiDgLinetypeComponentsPtr m_components;
  double m_patternLength = 0.0;
  double m_scale = 1.0;
};
