// The DGN line-style node: where the vectorizer sends lines and curves
// whose line type is a DGN line style (class "OdGiDgLinetyper").
//
// The node prepares each line style once per id: it opens the line-style
// record through the drawing context and has it fill the node's traits
// with its components (OdGiDgLinetypeTraits), records the point symbols the
// strokes name, and keeps the result in its entry cache. Lines and curves
// of a style with nothing to stroke (continuous, by level, by cell) pass to
// the node's output unchanged; the others are handed to the node's applier,
// which lays the components along them and gives the strokes back through
// the node's segment-taker interface.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "linestyles/DgLinetypeCache.h"
#include "OdGeDoubleArray.h"
#include "OdGeInterval.h"
#include "OdGePoint3dArray.h"
#include "OdGiConveyorNodes.h"
#include "OdGiDgLinetyper.h"

class OdGeCurve3d;
class OdGiDgSymDrawable;

// The applier of DGN line styles: walks one run of a line along the
// components of the node's current line style.
class OdGiDgLinetypeApplierImpl : public OdGiLinetypeApplierImpl
{
public:
  // What the applier asks of the node while it walks.
  class DgSegTaker : public OdGiLinetypeApplier::SegTaker
  {
  public:
    // A dot at a parameter of the current curve.
    virtual void dotAt(double param) = 0;
    // A dash of no length at a parameter of the current curve.
    virtual void zeroLengthStroke(const OdGiDgLinetypeStroke& stroke, double param) = 0;
    // A dash between two parameters of the current curve. A start clamp
    // marks a dash that began before the drawn range, an end clamp one cut
    // where the range ends; only the part inside the range is drawn.
    virtual void strokeSegment(const OdGiDgLinetypeStroke& stroke, const std::optional<double>& endClamp,
                               const std::optional<double>& startClamp, double startParam, double endParam) = 0;
    // The point symbol of a stroke (`stretched`: the stroke was stretched
    // to fit a fraction shift), with the same range and clamps.
    virtual void symbol(const OdGiDgLinetypeStroke& stroke, bool stretched, const std::optional<double>& endClamp,
                        const std::optional<double>& startClamp, double startParam, double endParam) = 0;
    // The curve being walked (null: none).
    virtual void setCurrentCurve(const OdGeCurve3d* pCurve) = 0;
    virtual const OdGeCurve3d* currentCurve() const = 0;
    // Copies the plane normal out; true when no normal is known.
    virtual bool normalQuery(OdGeVector3d& normal) const = 0;
    // No normal known: the Z axis; a normal pointing away (z below
    // -1e-10): turned round.
    virtual void fixNormal() = 0;
    // The scale of a plain dash-list component (`fit`: its fit switch).
    virtual double simpleComponentScale(bool fit, const std::vector<OdGiDgLinetypeComponent>& components,
                                        double defaultScale) = 0;
    // Whether drawing is to be abandoned.
    virtual bool abortPoll() = 0;

  protected:
    // The node is the taker: it goes with its last reference, never by a
    // delete through this class.
    ~DgSegTaker() override = default;
  };

  enum Flags : OdUInt16
  {
    kRepetitionsComputed = 0x1,
    kVertexMarkers = 0x2,       // every stroke gets the marker of its segment
    kVertices = 0x4,            // a path with vertices (clear for curves)
    kSegmentMode = 0x8,
    kSkipPending = 0x10,
    kCentred = 0x20,
    kUnlimited = 0x40,
    kTraitsNotify = 0x80        // copied from the draw context
  };

  // The node hands the components over itself: a line type given the kit's
  // way changes nothing.
  void setLinetype(const OdGiLinetype&, double) override {}

  // The kit's view of the style, which decides whether the kit's line
  // typer hands a line to the applier at all: a single dot while there is
  // anything to lay, else nothing (the line is drawn as it is).
  const OdGiLinetype& linetype() const override;

  // The line style in use (its holder stays the node's) and its scale.
  void setComponents(const OdGiDgLinetypeCacheEntry* pHolder, double scale);
  const OdGiDgLinetypeCacheEntry* componentsHolder() const { return m_pHolder; }
  // Set once by the node.
  void setLinks(DgSegTaker* pTaker, OdGiSubEntityTraits const* const* ppTraitsContext,
                OdGiDgLinetypeModifierState* pModifierState, OdGiConveyorContext* const* ppDrawContext);

  // The selection marker of source segment `segment` on the traits
  // context (markers count from 1), announced to the draw context when it
  // asks for it.
  void setSegmentMarker(OdInt32 segment);
  // Half the widest stroke on each side of the line (left negative), as the
  // per-segment output needs them.
  double leftHalfWidth() const { return m_leftHalfWidth; }
  double rightHalfWidth() const { return m_rightHalfWidth; }

  OdUInt16 flags() const { return m_flags; }
  void setFlags(OdUInt16 flags) { m_flags = flags; }
  bool hasFlag(OdUInt16 flag) const { return (m_flags & flag) != 0; }
  void setFlag(OdUInt16 flag, bool on) { m_flags = on ? OdUInt16(m_flags | flag) : OdUInt16(m_flags & ~flag); }

  // One run of a line, walked as a 3D polyline through its points.
  bool apply(OdInt32 numPoints, const OdGePoint3d* points, SegTaker& taker) override;
  // A bounded curve: the element's modifiers taken up, then every
  // component laid along it; false when drawing was abandoned or a
  // component could not be laid (the later ones are not drawn then).
  // OdError(eDegenerateGeometry) for a curve not bounded on both sides.
  bool apply(const OdGeCurve3d& curve, SegTaker& taker) override;

  // Takes up the element's modifiers: from the draw context's traits, or
  // the traits context without a draw context.
  void decodeModifiers();

  // The parameter past `startParam` at which `curve` is `length` away from
  // its point there in a straight line (the end of a ray stroke); a start
  // below the curve's interval starts on the curve's tangent extended.
  double rayStrokeEnd(const OdGeCurve3d& curve, double startParam, double length) const;

  // What the last component stroked left behind.
  OdUInt32 shiftMode() const { return m_shiftMode; }
  OdInt32 stretchableCount() const { return m_stretchableCount; }
  double stretchFactor() const { return m_stretchFactor; }
  OdUInt32 firstSymbolStroke() const { return m_firstSymbolStroke; }
  double skipLength() const { return m_skipLength; }
  OdInt32 repetitions() const { return m_repetitions; }
  double patternLength() const { return m_patternLength; }

  static constexpr OdUInt32 kNoStroke = 0xFFFFFFFFu;
  // At most this many repetitions of a pattern on one curve; more than
  // this many per curve length is too dense to show: a continuous stroke.
  static constexpr OdInt32 kMaxRepetitions = 50000;
  static constexpr double kMaxDensity = 10000.0;

private:
  bool strokeComponent(const OdGiDgLinetypeComponent& component);
  bool strokeSegments(const OdGiDgLinetypeComponent& component);
  bool makeOffsetCurve(const OdGiDgLinetypeComponent& component, const OdGeCurve3d& curve,
                       std::shared_ptr<OdGeCurve3d>& offset) const;
  bool computeRepetitions(const OdGiDgLinetypeComponent& component, const OdGeCurve3d* pOffset);
  bool plainRepetitions(double curveLength, double pattern);
  bool limitedRepetitions(const OdGiDgLinetypeComponent& component, double curveLength, double pattern,
                          double stretchable);
  bool fractionRepetitions(const OdGiDgLinetypeComponent& component, double curveLength, double pattern,
                           double stretchable);
  // The curve a component is laid along (its offset curve when it has one)
  // and that curve's interval.
  const OdGeCurve3d& walkedCurve(const OdGeCurve3d* pOffset, OdGeInterval& range) const;
  bool walk(const OdGiDgLinetypeComponent& component, const OdGeCurve3d* pOffset);
  void placeEndSymbols(const OdGiDgLinetypeComponent& component, const OdGeCurve3d* pOffset);
  double componentScale(const OdGiDgLinetypeComponent& component) const;
  double effectiveLength(const OdGiDgLinetypeStroke& stroke) const;
  bool modifiersPresent() const;
  double paramBefore(const OdGeCurve3d& curve, double param, double length) const;
  double paramAfter(const OdGeCurve3d& curve, double param, double length) const;

  const OdGiDgLinetypeCacheEntry* m_pHolder = nullptr;
  DgSegTaker* m_pSegTaker = nullptr;
  OdGiConveyorContext* const* m_ppDrawContext = nullptr;
  OdGiSubEntityTraits const* const* m_ppTraitsContext = nullptr;
  OdGiDgLinetypeModifierState* m_pModifierState = nullptr;
  OdUInt32 m_shiftMode = 0;
  OdUInt16 m_flags = kVertices;
  OdInt32 m_stretchableCount = 0;
  double m_stretchFactor = -1.0;
  OdUInt32 m_firstSymbolStroke = kNoStroke;
  double m_skipLength = 0.0;
  double m_leftHalfWidth = 0.0;
  double m_rightHalfWidth = 0.0;
  // Per component: the interval walked, the scale its strokes take, how
  // many times the pattern repeats and the length it repeats at.
  OdGeInterval m_interval;
  double m_strokeScale = 1.0;
  double m_walkScale = 1.0;
  OdInt32 m_repetitions = 0;
  double m_patternLength = 0.0;
  // Whether the style has more than plain continuous dashes to lay.
  bool m_patterned = false;
};

class OdGiDgLinetyperImpl : public OdGiDgLinetyper, public OdGiDgLinetypeApplierImpl::DgSegTaker
{
public:
  // The state bits of the node (setDgLinetype answers them).
  enum StateFlags : OdUInt32
  {
    kByCell = 0x20000,
    kByLevel = 0x40000,
    kContinuous = 0x80000,
    kScaleFollowsModel = 0x200000,
    // A drawing database's linetype that carries a DGN line style.
    kDatabaseLineStyle = 0x400000,
    kTooShort = 0x800000,
    kPassMask = 0x8E0000,        // any: geometry passes unchanged
    kDisabled = 0x1000000,
    kCaching = 0x2000000,
    kKeptMask = 0x3000000
  };

  OdGiDgLinetyperImpl();
  // A new node holding one reference.
  static OdRxObjectPtr pseudoConstructor();

  // OdGiDgLinetyper
  bool isDgLineStyle(OdDbStub* lineTypeId) override;
  OdUInt32 setDgLinetype(OdDbStub* lineTypeId, double scale, double minPatternLength,
                         double alternativeScale) override;
  void setTraitsContext(const OdGiSubEntityTraits* pTraits) override { m_pTraitsContext = pTraits; }
  const OdGiSubEntityTraits* traitsContext() const override { return m_pTraitsContext; }
  void enableCaching() override;
  void disableCaching() override;
  bool isCachingEnabled() const override { return (m_flags & kCaching) != 0; }
  void reset() override;
  void setDrawContext(OdGiConveyorContext* pContext) override;
  void setDeviation(double deviation) override;

  OdUInt32 linetyperFlags() const { return m_flags; }
  bool isEnabledState() const { return (m_flags & kDisabled) == 0; }
  // The two switch bytes, kept for the line typer's owner.
  void setFirstSwitch(OdUInt8 value) { m_firstSwitch = value; }
  OdUInt8 firstSwitch() const { return m_firstSwitch; }
  void setSecondSwitch(OdUInt8 value) { m_secondSwitch = value; }
  OdUInt8 secondSwitch() const { return m_secondSwitch; }
  // The node's simplifier while it strokes, else null.
  OdGiConveyorGeometry* simplifier();

  double maximumLength() const { return m_pCurrentEntry->maximumLength; }
  void setMaximumLength(double length) { m_pCurrentEntry->maximumLength = length; }
  double linetypeScale() const { return m_linetypeScale; }
  void setLinetypeScale(double scale) { m_linetypeScale = scale; }
  // The current entry's components (shared), and their replacement.
  OdGiDgLinetypeComponentsPtr getComponents() const { return m_pCurrentEntry->components; }
  void setComponents(const OdGiDgLinetypeComponentsPtr& components) { m_pCurrentEntry->components = components; }

  // The traits the line-style records fill.
  OdGiDgLinetypeTraits& dgTraits();
  OdGiDrawableTraits& drawableTraits();

  const OdGiDgLinetypeCacheEntry& currentEntry() const { return *m_pCurrentEntry; }
  const OdGiDgLinetypeEntryCache& entryCache() const { return m_cache; }
  const OdGiDgLinetypeModifierState& modifierState() const { return m_modifiers; }
  OdGiDgLinetypeApplierImpl& dgApplier() const { return *m_pDgApplier; }
  OdGiXform& symbolTransformNode() const { return *m_pSymbolXform; }
  OdGiOrthoClipper& symbolClipperNode() const { return *m_pSymbolClipper; }
  OdGiConveyorEntryPoint& directSymbolEntry() { return m_directSymbolEntry; }
  OdGiConveyorEntryPoint& clippedSymbolEntry() { return m_clippedSymbolEntry; }
  const OdGeVector3d* extrusion() const { return m_pExtrusion; }

  // OdGiLinetypeApplier::SegTaker: the kit's.
  void addSegment(OdInt32 numPoints, const OdGePoint3d* points) override;
  void addShape(const OdGiLinetypeDash& dash, const OdGePoint3d& position, const OdGeVector3d& direction,
                double scale) override;
  // OdGiDgLinetypeApplierImpl::DgSegTaker
  void setCurrentCurve(const OdGeCurve3d* pCurve) override { m_pCurve = pCurve; }
  const OdGeCurve3d* currentCurve() const override { return m_pCurve; }
  bool normalQuery(OdGeVector3d& normal) const override;
  void fixNormal() override;
  double simpleComponentScale(bool fit, const std::vector<OdGiDgLinetypeComponent>& components,
                              double defaultScale) override;
  bool abortPoll() override;
  void dotAt(double param) override;
  void zeroLengthStroke(const OdGiDgLinetypeStroke& stroke, double param) override;
  void strokeSegment(const OdGiDgLinetypeStroke& stroke, const std::optional<double>& endClamp,
                     const std::optional<double>& startClamp, double startParam, double endParam) override;
  void symbol(const OdGiDgLinetypeStroke& stroke, bool stretched, const std::optional<double>& endClamp,
              const std::optional<double>& startClamp, double startParam, double endParam) override;

  // The length of the unit X vector under the draw context's model
  // transform (1 when that is 0 or there is no draw context).
  double modelTransformScale() const;

protected:
  // Only its reference-counted wrapper destroys the node: a delete of the
  // node itself does not compile.
  ~OdGiDgLinetyperImpl() override;
  OdGiConveyorGeometry& inputGeometry() override;
  // The drawable of an id, opened through the DGN drawing context; null for
  // what does not open.
  virtual OdGiDrawablePtr openDrawable(OdDbStub* id) const;

private:
  class Geometry;
  class Traits;
  friend class Geometry;

  void prepareEntry(OdDbStub* id, double alternativeScale, bool followsModel);
  void prepareSymbols();
  void handToApplier();
  void setNormal(const OdGeVector3d* pNormal);

  // The symbol placement's (DgSymbolPlacement.cpp): where a stroke's point
  // symbol stands and which way it points, the transform that puts it
  // there, and its replay through the symbol conveyor, cut at the clamps
  // that still touch it.
  struct SymbolSpan;
  bool placeSymbolOnStroke(const OdGiDgLinetypeStroke& stroke, const std::optional<double>& endClamp,
                           const std::optional<double>& startClamp, double startParam, double endParam,
                           SymbolSpan& span);
  OdGeMatrix3d symbolTransform(const OdGiDgLinetypeStroke& stroke, bool stretched, const SymbolSpan& span) const;
  void replayPlacedSymbol(const OdGiDgSymDrawable& symbol, const OdGiDgLinetypeStroke& stroke,
                          const OdGeMatrix3d& xform, SymbolSpan& span);
  void markSymbolSegment(double param);
  OdGeVector3d symbolNormal() const;

  std::unique_ptr<Geometry> m_pDgGeometry;
  std::unique_ptr<Traits> m_pTraits;
  OdSmartPtr<OdGiDgLinetypeApplierImpl> m_pDgApplier;
  OdGiConveyorContext* m_pDrawContext = nullptr;
  const OdGiSubEntityTraits* m_pTraitsContext = nullptr;
  OdUInt32 m_flags = 0;
  OdUInt8 m_firstSwitch = 0;
  OdUInt8 m_secondSwitch = 0;
  const OdGeCurve3d* m_pCurve = nullptr;
  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  bool m_noNormal = true;
  const OdGeVector3d* m_pExtrusion = nullptr;
  OdDbStub* m_lastId = nullptr;
  // Whether a linetype of another drawing than a DGN one carries a DGN line
  // style, by id: asked once per id, not for every primitive.
  std::map<OdDbStub*, bool> m_databaseLineStyles;
  bool m_hasLast = false;
  double m_requestedScale = 1.0;
  double m_linetypeScale = 1.0;

  OdGiDgLinetypeCacheEntry m_defaultEntry;
  OdGiDgLinetypeEntryCache m_cache;
  OdGiDgLinetypeCacheEntry* m_pCurrentEntry = &m_defaultEntry;
  OdGiDgLinetypeModifierState m_modifiers;
  OdGiXformPtr m_pSymbolXform;
  OdGiOrthoClipperPtr m_pSymbolClipper;
  OdGiConveyorEntryPoint m_directSymbolEntry;
  OdGiConveyorEntryPoint m_clippedSymbolEntry;

  // Stroke output (DgStrokeOutput.cpp): the dashes the applier hands over,
  // drawn as centre lines, outlines with caps or short lines. The sampled
  // centre line of a dash lives here, reused from dash to dash.
  OdGePoint3dArray m_samplePoints;
  OdGeDoubleArray m_sampleParams;
  // A dash on `curve` once its range and clamps are settled.
  void drawStroke(const OdGeCurve3d& curve, const OdGiDgLinetypeStroke& stroke, const std::optional<double>& endClamp,
                  const std::optional<double>& startClamp, double startParam, double endParam, double drawnStart,
                  double drawnEnd);
  // The traits whose fill type the output sets while it draws (null: none).
  OdGiSubEntityTraits* fillTraits() const;
};

// Registers the node's class for the vectorizers, and takes it back.
void odDgRegisterLineStyleRenderer(std::vector<std::function<void()>>& undo);
