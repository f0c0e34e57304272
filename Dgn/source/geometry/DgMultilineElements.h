// Multilines (element type 36): parallel profile lines at signed offsets
// from a path of vertices, with caps at the two ends, joints at the inner
// vertices and breaks that blank stretches of chosen lines. The record's
// bytes stay the truth; the fields are read afresh into `OdDgMultilineData`
// and written back in place.
#pragma once

#include <vector>

#include "linkages/DgAssociations.h"
#include "elements/DgElementReactor.h"
#include "linestyles/DgMultilineStyle.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdGiDgLinetypeModifiers.h"
#include "elements/DgElement.h"

// A line's, cap's or joint's symbology and a profile line are the values
// multiline styles use (DgMultilineStyle.h). Flag bits: 16 own style, 17
// own weight, 18 own colour, 19 inner cap arcs, 20 outer cap arc, 21
// straight cap or joint line, 24 pieces in the colours of the lines they
// join. Scale and width travel in linkages.
inline bool odDgMultilineFlag(const OdDgMultilineSymbology& s, int bit) { return ((s.flags >> bit) & 1u) != 0; }

class OdDgMultilineBreak
{
public:
  OdUInt32 linesMask = 0;
  // 0x4000 runs to the end of the segment, 0x8000 from its start.
  OdUInt32 flags = 0;
  double offset = 0.0;
  double length = 0.0;
  double thirdValue = 0.0;
  bool isLineBroken(OdUInt32 line) const { return line < 32 && ((linesMask >> line) & 1u) != 0; }
  // Lines past the 32 the mask holds cannot be broken: nothing changes.
  void setLineBroken(OdUInt32 line, bool broken)
  {
    if (line < 32)
      linesMask = broken ? (linesMask | (1u << line)) : (linesMask & ~(1u << line));
  }
  OdUInt32 getLinesMask() const { return linesMask; }
  void setLinesMask(OdUInt32 mask) { linesMask = mask; }
  OdUInt32 getFlags() const { return flags; }
  void setFlags(OdUInt32 f) { flags = f; }
  double getOffset() const { return offset; }
  void setOffset(double v) { offset = v; }
  double getLength() const { return length; }
  void setLength(double v) { length = v; }
  // Stored after the length and written back as read; nothing here uses it.
  double getThirdValue() const { return thirdValue; }
  void setThirdValue(double v) { thirdValue = v; }
};

class OdDgMultilinePoint
{
public:
  OdGePoint3d point;
  OdUInt32 reserved = 0;
  OdUInt16 firstBreak = 0;
  OdUInt16 breakCount = 0;
  OdUInt32 reserved2 = 0;
  OdUInt32 reserved3 = 0;
  // The breaks of the segment that starts here.
  std::vector<OdDgMultilineBreak> breaks;
  // The point of another element the vertex follows; null for none. It
  // lives in the element's dependency linkages, not in the vertex record.
  OdDgAssocPointRootPtr association;

  OdGePoint3d getPoint() const { return point; }
  void setPoint(const OdGePoint3d& p) { point = p; }
  OdUInt32 getBreaksCount() const { return static_cast<OdUInt32>(breaks.size()); }
  // OdError(eInvalidInput) at or past the count; `out` stays as it was.
  void getBreak(OdUInt32 index, OdDgMultilineBreak& out) const;
  void removeAllBreaks() { breaks.clear(); }
  void addBreak(const OdDgMultilineBreak& b) { breaks.push_back(b); }
  OdDgAssocPointRootPtr getAssociation() const { return association; }
  void setAssociation(const OdDgAssocPointRootPtr& a) { association = a; }
};

// The multiline's own fields as stored after the display block.
class OdDgMultilineData
{
public:
  double originCapAngle = 0.0;
  double endCapAngle = 0.0;
  OdUInt32 drawSuppression = 0;
  OdUInt8 marker = 3;
  OdUInt8 reservedByte = 0;
  OdInt16 flags = 0;
  OdInt8 reservedBytes[3] = {0, 0, 0};
  OdInt8 justification = 0;
  double justificationOffset = 0.0;
  OdUInt64 styleHandle = 0;
  double reservedDouble = 0.0;
  OdDgMultilineSymbology originCap, endCap, middleCap;
  OdUInt32 reservedWords[3] = {0, 0, 0};
  OdGeVector3d zVector = OdGeVector3d::kZAxis;
  std::vector<OdDgMultilineProfile> profiles;
  // The word after each profile's offset, carried as stored.
  std::vector<OdUInt32> profileWords;
  std::vector<OdDgMultilinePoint> points;

  static constexpr std::size_t kFixedSize = 152;
  // False for bytes too short for the counts they announce. Breaks that
  // point past the stored ones are left out; a 2D multiline's points are
  // flattened.
  bool read(const OdUInt8* bytes, std::size_t size, bool threeD);
  // The stored form; the break indexes and counts are worked out afresh.
  std::vector<OdUInt8> toBytes() const;
  bool isClosed() const { return (flags & 1) != 0; }
};

class OdDgMultiline : public OdDgGraphicsElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgMultiline);

public:
  OdDgMultiline();

  // The fields as the record holds them now (defaults for a record that
  // holds none or is cut short).
  OdDgMultilineData data() const;

  double getOriginCapAngle() const { return data().originCapAngle; }
  double getEndCapAngle() const { return data().endCapAngle; }
  bool getClosedFlag() const { return data().isClosed(); }
  OdGeVector3d getZVector() const { return data().zVector; }
  OdUInt32 getDrawSuppression() const { return data().drawSuppression; }
  OdUInt32 getPointsCount() const { return static_cast<OdUInt32>(data().points.size()); }
  OdUInt32 getProfilesCount() const { return static_cast<OdUInt32>(data().profiles.size()); }
  // Past the count: OdError eInvalidIndex for a vertex, eInvalidInput for
  // a profile line.
  // Each pattern of a multiline covers some of its lines: a pattern given
  // joins those the multiline has (a pattern for all of an element's area
  // replaces the others only on the other kinds). Needs write access.
  bool setHatchPattern(const OdDgHatchPatternEntry& pattern);
  OdResult getPoint(OdUInt32 index, OdDgMultilinePoint& point) const;
  OdResult getProfile(OdUInt32 index, OdDgMultilineProfile& profile) const;

  // Changes that keep the record's size are written in place, others
  // rebuild the record around the new fields; the angles are brought into
  // -2pi..2pi. eInvalidInput (nothing changed) for a record without
  // multiline fields, an index past the count or breaks beyond the 255 the
  // record counts; setPoint past the vertices throws OdError eInvalidIndex.
  OdResult setOriginCapAngle(double angle);
  OdResult setEndCapAngle(double angle);
  OdResult setClosedFlag(bool closed);
  // Bit 15 of the flags word, carried for other programs.
  bool getFlagBit15() const { return (static_cast<OdUInt16>(data().flags) & 0x8000u) != 0; }
  OdResult setFlagBit15(bool on);
  OdResult setZVector(const OdGeVector3d& normal);
  OdResult setDrawSuppression(OdUInt32 value);
  OdResult setPoint(OdUInt32 index, const OdDgMultilinePoint& point);
  OdResult setProfileDistance(OdUInt32 index, double distance);

  // The caps' and joints' symbologies, with the line-style scale and width
  // their linkages give. Setting one with level -1 gives it the element's
  // level; a scale or width whose flag is set travels in a linkage.
  OdDgMultilineSymbology getOriginCapSymbology() const
  {
    return data().originCap.givenOut(OdDgMultilineSymbology::kCapFlagBits);
  }
  OdDgMultilineSymbology getEndCapSymbology() const
  {
    return data().endCap.givenOut(OdDgMultilineSymbology::kCapFlagBits);
  }
  OdDgMultilineSymbology getMiddleCapSymbology() const
  {
    return data().middleCap.givenOut(OdDgMultilineSymbology::kCapFlagBits);
  }
  OdResult setOriginCapSymbology(const OdDgMultilineSymbology& s);
  OdResult setEndCapSymbology(const OdDgMultilineSymbology& s);
  OdResult setMiddleCapSymbology(const OdDgMultilineSymbology& s);

  // Changes that grow or shrink the record rebuild it around the new
  // fields; its linkages stay. At most 255 vertices (OdError
  // eInvalidIndex for one more) and 15 profile lines (OdError
  // eInvalidInput); a profile of level -1 takes the element's level.
  void addPoint(const OdDgMultilinePoint& point);
  void addProfile(const OdDgMultilineProfile& profile);
  void removeAllPoints();
  void removeAllProfiles();

  // 0 as stored, 1 centred, 2 from the highest, 3 from the lowest line:
  // the profile offsets shift so, and back when 0 comes again. Other
  // values are only stored.
  OdInt8 getJustification() const { return data().justification; }
  OdResult setJustification(OdUInt8 justification);
  // The shift the last justification gave the offsets; setting it moves
  // no offset, it only says what a justification 0 takes back.
  double getJustificationOffset() const { return data().justificationOffset; }
  OdResult setJustificationOffset(double offset);

  // The multiline style the element follows, by handle. A handle other
  // than 0 is taken, in a database, only when it names a multiline style;
  // another element leaves the style as it was; a handle that names no
  // element changes nothing. OdError(eNotThatKindOfClass) for an object
  // that is no element.
  OdUInt64 getMultilineStyleId() const { return data().styleHandle; }
  OdResult setMultilineStyleId(OdUInt64 handle);
  // Copies a multiline style in: its handle, caps (angles from degrees),
  // profile lines (offsets in the model's units) and fill; the
  // justification offset starts again from 0. An id that is not a style
  // changes nothing; OdError(eNotThatKindOfClass) for no element.
  OdResult applyMultilineStyle(const OdDgElementId& styleId);

  // A change of units: offsets, vertices and breaks scale (caps, angles
  // and the normal stay), then the sizes kept beside them by the same
  // factor (scaleProperties); the stored range follows.
  // eInvalidInput, nothing
  // changed, for 0 or a factor that is not finite.
  OdResult scaleBy(double factor);
  OdResult applyModelUnitScale(double factor) override { return scaleBy(factor); }

  // The element in the other dimension: a new multiline outside any
  // database (but belonging with this one's) holding the same fields,
  // linkages and X-attributes, its vertices flattened when it becomes 2D.
  // An element that has the asked dimension already is given back itself.
  // Both forms store the same layout, so only the 3D bit and the z values
  // change.
  OdDgElementPtr convertTo2d() const { return convertTo(false); }
  OdDgElementPtr convertTo3d() const { return convertTo(true); }

  // Profile lines, joints and caps as two-point lines and three-point
  // arcs; nothing for a zero normal, a set draw-suppression word, fewer
  // than two distinct vertices or no profile line.
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  // The box of every joint point of every line; eInvalidExtents when
  // nothing would be drawn.
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;

  // The record's line-style scales and widths of the caps and profile
  // lines, filled from its multiline line-style modification linkages.
  void applyLineStyleModifications(OdDgMultilineData& d) const;

  // The element's own line-style scale and modifiers: the modification
  // linkage not flagged for a cap, joint or profile lines (the element
  // core's scale and default modifiers without one). Setting writes that
  // linkage in its place, leaves the multiline's linkages as they are and
  // drops it once it says nothing; a scale within 1e-10 of the current one
  // changes nothing.
  double getLineStyleScale() const;
  void setLineStyleScale(double scale);
  OdGiDgLinetypeModifiers getLineStyleModifiers() const;
  void setLineStyleModifiers(const OdGiDgLinetypeModifiers& modifiers);

  // The element's attribute linkages by place in the store (ascending id,
  // stored order within one id). getLinkage answers null past the count;
  // setLinkage and removeLinkage (write check) do nothing there, setLinkage
  // then answering false; a replacement of the same id keeps its place.
  OdUInt32 getLinkagesCount() const;
  OdSmartPtr<OdDgAttributeLinkage> getLinkage(OdUInt32 index) const;
  bool setLinkage(OdUInt32 index, const OdDgAttributeLinkage* linkage);
  using OdDgGraphicsElement::addLinkage;
  // Write check; behind the others of its id; false for no linkage or one
  // no header can describe.
  bool addLinkage(const OdDgAttributeLinkage* linkage);
  void removeLinkage(OdUInt32 index);

  // Vertex associations. They are kept in one dependency linkage (id
  // 0x56D0, application id 10000, value 1) whose items name the vertex;
  // reading takes every such linkage, a later item for a vertex over an
  // earlier one, and ignores items past the vertices. An edit rewrites the
  // linkages only when an association changed or the items no longer
  // match the associated vertices; other dependency linkages stay ahead of
  // the rebuilt one, in their order.
  bool isFreeOfAssociations() const;
  // Write check; clears every vertex's association; the vertex count.
  OdUInt32 removeAssociations();
  // Moves the vertices to their associations through the extension a host
  // attached (OdDgRecomputeMLinePointsPE): eNotInDatabase outside a
  // database, eNotImplementedYet without an extension, else its result.
  OdResult recomputePoints();
  // Root elements of the associations carry a reactor that recomputes the
  // vertices when they change: attached when the element joins its model,
  // after loading and when a vertex gets an association; taken off a root
  // no other vertex still uses when an association goes. Nothing happens
  // outside a database.
  void setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId) override;
  void afterLoad() override;
  void attachAllAssociationReactors();

  // Cloning: the multiline style the element follows is reported so that a
  // clone takes it along. Translating into another database maps the style
  // handle to its clone (unmapped: kept) and, for each cap, joint and
  // profile line, its own line style (use-style flag) and own colour
  // (use-colour flag) and always its level to the destination's numbers.
  // True when anything changed; nothing changes without an origin
  // database in the mapping.
  void collectReferences(const std::function<void(const OdDgElementId&)>& report) const;
  bool translateReferences(OdDgIdMapping& mapping);

protected:
  // Vertices and break lengths move; offsets scale by the matrix's scale,
  // and so do the line-style scales of custom line styles.
  OdResult transformRecord(const OdGeMatrix3d& xform) override;
  // What drawing gives, as line, line string and arc elements in the
  // symbology of their line, cap or joint; the element stays as it was.
  void subExplodeGeometry(OdDgObjectArray& pieces) const override;

private:
  OdDgElementPtr convertTo(bool threeD) const;
  OdResult change(const std::function<bool(OdDgMultilineData&)>& edit);
  OdResult replaceFields(const std::vector<OdUInt8>& fields);
  void writeLineStyleLinkages(const OdDgMultilineData& d);
  void writeOwnModification(double scale, const OdGiDgLinetypeModifiers& modifiers);
  OdResult setCap(int which, const OdDgMultilineSymbology& s);
  void rebuildAssociations(OdDgMultilineData& d) const;
  void writeAssociationLinkages(const OdDgMultilineData& d, bool anyChanged);
  void attachAssociationReactors(const OdDgAssocPointRoot& association);
  void detachAssociationReactors(const OdDgAssocPointRoot& association, const OdDgMultilineData& d);
  // After an edit: reactors follow the associations that came and went.
  void followAssociationChanges(const OdDgMultilineData& before, const OdDgMultilineData& after);
};

// The reactor a multiline leaves on each root element of its vertex
// associations: a change of the root's geometry recomputes the vertices.
class OdDgMLineAssocReactor : public OdDgElementReactor
{
public:
  static OdSmartPtr<OdDgMLineAssocReactor> createObject(const OdDgElementId& multiline);
  virtual OdDgElementId multilineId() const { return m_multiline; }
  // Only for a root in a database, not erased, whose graphics changed, and
  // a multiline that is there and not erased. OdError(eNotThatKindOfClass)
  // when the id names something else.
  void modified(const OdDgElement* element) override;

private:
  OdDgElementId m_multiline;
};

// One reactor per multiline and root: adding it twice keeps one.
void attachMLineAssocReactor(const OdDgElementId& multiline, OdDgElement& root);
// Removes that multiline's reactor from the root; nothing when it has none.
void detachMLineAssocReactor(const OdDgElementId& multiline, OdDgElement& root);

// The host's way of moving multiline vertices to their associations. The
// library registers the class and attaches no implementation.
class OdDgRecomputeMLinePointsPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgRecomputeMLinePointsPE);

public:
  virtual OdResult recomputePoints(OdDgMultiline* multiline) const = 0;
};
typedef OdSmartPtr<OdDgRecomputeMLinePointsPE> OdDgRecomputeMLinePointsPEPtr;

// The line-style parts (scale, width and their flags) of two symbologies
// agree.
bool odDgSameMultilineLineStyle(const OdDgMultilineSymbology& a, const OdDgMultilineSymbology& b);

// The line-style scale a multiline's line, cap or joint is drawn with:
// while a print-style context draws every element with the line style of
// its print style (its third switch), that line style's scale; otherwise
// `scale`, as for a draw without such a context.
double getMlineStyleScaleForDraw(const OdGiCommonDraw* draw, double scale);

// The outline of the band between two profile lines (both 0: between the
// outermost ones), appended to `out` and closed: the low line forward, the
// high line back. Nothing for a degenerate multiline or band;
// OdError(eNotThatKindOfClass) for another element.
void collectMultilineFillBoundary(OdGePoint3dArray& out, const OdDgElementPtr& element, OdUInt32 first,
                                  OdUInt32 second, double tol);
