// Detailing symbols: title texts, section, arrow and detail markers. Each is
// a cell (type 2) whose children are the visible parts of the symbol (text
// nodes, a line, circles, a leader, closed shapes); its settings travel in
// the detailing X-attributes (handler 0x57000000). When a setting or the
// placement changes the symbol regenerates its children in place: the texts
// are laid out and measured, the marker's sizes follow from the text size,
// and every child is moved and reshaped.
#pragma once

#include "cells/DgCellHeaderElements.h"
#include "detailing/DgDetailingLinks.h"
#include "database/DgRecordHooks.h"
#include "detailing/DgDetailingMarkerMembers.h"
#include "elements/DgElementReactor.h"
#include "elements/DgLinkNodes.h"
#include "OdError.h"
#include "text/DgTextElements.h"

#include <memory>
#include <vector>

class OdDgCellHeaderElement;

// The settings and state flags every detailing symbol keeps beside its
// cell record, and the regeneration of its children.
class OdDgDetailingSymbolImpl
{
public:
  enum Kind
  {
    kSectionMarker = 1,
    kTitleText = 2,
    kArrowMarker = 3,
    kDetailMarker = 4
  };
  // Roles of the children, per kind, in the order the ids are kept.
  enum SectionRole { kSecLine, kSecCircle, kSecText1, kSecText2, kSecText3, kSecText4, kSecRoles };
  enum ArrowRole { kArrLine, kArrLeader, kArrCircle, kArrPointer, kArrHead, kArrText1, kArrText2, kArrRoles };
  enum DetailRole { kDetLine, kDetLeader, kDetBubble, kDetArea, kDetText1, kDetText2, kDetRoles };
  enum TitleRole { kTtlLine, kTtlText1, kTtlText2, kTtlRoles };

  // What an update did.
  enum UpdateResult
  {
    kUpdated = 0,      // the children were regenerated
    kNotNeeded = 1,    // the needs-update flag was clear: nothing happened
    kBusy = 2          // the symbol was already changing its own children
  };

  OdDgDetailingSymbolImpl(OdDgCellHeaderElement* owner, OdUInt32 kind);

  OdUInt32 getDetailingSymbolKind() const { return m_kind; }
  OdDgCellHeaderElement* owner() const { return m_owner; }

  // Settings.
  double getDetailingSymbolScale() const { return m_scale; }
  bool isAnnotative() const { return m_annotative; }
  // A changed flag is written with the settings when the cell is next
  // written.
  void setAnnotative(bool on)
  {
    if (on != m_annotative)
      m_storeDue = true;
    m_annotative = on;
  }
  double getStoredValue() const { return m_storedValue; }
  // Stores the value, then regenerates a symbol already marked for update
  // (the value alone does not mark it). A value that is not finite is
  // refused (eInvalidInput) and nothing changes.
  OdResult setStoredValue(double value);
  double getBubbleSizeFactor() const { return m_bubbleSizeFactor; }
  double getDetailAreaRadius() const { return m_detailAreaRadius; }
  double getAuxiliaryLength() const { return m_auxiliaryLength; }
  bool getFlipSide() const { return m_flipSide; }
  // The setters store the value, mark the symbol for update and
  // regenerate its children (those of title texts only store it). A value
  // that is not finite is refused (eInvalidInput) and nothing changes.
  OdResult setBubbleSizeFactor(double factor);
  OdResult setFlipSide(bool on);
  OdResult setDetailAreaRadius(double radius);
  // Multiplies the detail area radius and the auxiliary length.
  void scaleLengths(double factor);
  // The values alone, for the edits that store several of them before one
  // regeneration (DgDetailingMarker.h).
  void storeSizeFactor(double factor) { m_bubbleSizeFactor = factor; }
  void storeFlipSide(bool on) { m_flipSide = on; }
  void storeDetailAreaRadius(double radius) { m_detailAreaRadius = radius; }

  // Placement of an owner cell of the named dimension (moveOrigin,
  // placeTransformation and the cell's transform below); nothing (eOk)
  // for an owner of the other dimension or none
  // (DgDetailingMarkerPlacement.cpp). A 2D point or matrix keeps its x-y
  // part.
  OdResult setOrigin2d(const OdGePoint3d& origin);
  OdResult setOrigin3d(const OdGePoint3d& origin);
  OdResult setTransformation2d(const OdGeMatrix3d& m, bool rebuildAxes);
  OdResult setTransformation3d(const OdGeMatrix3d& m, bool rebuildAxes);
  OdResult transformBy2d(const OdGeMatrix3d& m);
  OdResult transformBy3d(const OdGeMatrix3d& m);
  // The owner's axes divided by `old` and multiplied by `scale` about its
  // origin, the children carried along (setScale's work); nothing for an
  // owner of the other dimension, or an old scale of zero.
  void rescaleCell2d(double scale, double old);
  void rescaleCell3d(double scale, double old);
  // Regenerates the children when the symbol is marked for update (and
  // not already changing them), whatever the cell's open mode: the mode
  // comes back afterwards. With `storeSettings` the settings then go to
  // the X-attributes.
  void refresh(bool storeSettings);
  // A new annotation scale: the cell's axes are rescaled by new / old
  // about its origin. Zero or a value that is not finite is refused with
  // eInvalidInput (a zero kept from a file rescales nothing: the new
  // value is only stored).
  OdResult setScale(double scale);

  // The links (DgDetailingLinks.h; shared handles: a copy shares the
  // node): loaded with the settings, the tree written back before them
  // when the links changed.
  OdUInt32 getLinkCount() const { return m_links.getLinkCount(); }
  OdDgLinkNodePtr getLink(OdUInt32 index) const { return m_links.getLink(index); }
  void addLink(const OdDgLinkNodePtr& link) { m_links.addLink(link); }
  void removeLink(OdUInt32 index) { m_links.removeLink(index); }
  // The links, and the links as last loaded, which writing compares.
  std::vector<OdDgLinkNodePtr>& links() { return m_links.list(); }
  std::vector<OdDgLinkNodePtr>& storedLinks() { return m_links.storedList(); }
  const OdDgDetailingLinks& linkTree() const { return m_links; }

  // The cell's placement, reaching the part: a move before the children
  // were first built, and any change of scale, mark the symbol for update.
  OdResult moveOrigin(const OdGePoint3d& origin);
  OdResult placeTransformation(const OdGeMatrix3d& m, bool moveMembers);
  // After the cell was transformed by `xform`: a scaling one scales the
  // lengths and marks the symbol for update.
  void afterTransformBy(const OdGeMatrix3d& xform);

  // Gives every text node of the symbol (and each text in it) the style;
  // then the symbol is regenerated.
  void applyTextStyle(const OdDgElementId& textStyleId);

  // The cell's symbology passed on to the parts (the cell itself was set
  // by the caller). Colour, line weight and line style reach lines, arcs,
  // line strings, shapes and complex shapes (and the elements in those),
  // the colour filling the shapes; element class, level and level entry
  // reach every graphic part. All but the level ones mark a symbol whose
  // parts were never collected for update.
  void propagateColorIndex(OdUInt32 color);
  void propagateElementClass(OdUInt32 cls);
  void propagateLineWeight(OdInt32 weight);
  void propagateLevelId(const OdDgElementId& levelId, bool flag);
  void propagateLevelEntryId(OdUInt32 entryId, bool flag);
  void propagateLineStyle(OdInt32 style);
  static void fillPart(OdDgElement& part, OdUInt32 color);

  // One reactor on each text node of the symbol and on each text in it,
  // so that edits from outside mark the symbol changed; then the request
  // for reactors is served.
  void attachTextReactors();

  // The id of a part, the symbol brought up to date first (no creation).
  OdDgElementId partId(int role);
  // The ids of the kind's text nodes in their order, the symbol brought up
  // to date first: null where the kind has no such text node (a title
  // text, an arrow and a detail marker hold two, a section marker four).
  OdDgElementId getFirstTextNodeId() { return partId(textRole(0)); }
  OdDgElementId getSecondTextNodeId() { return partId(textRole(1)); }
  OdDgElementId getThirdTextNodeId() { return partId(textRole(2)); }
  OdDgElementId getFourthTextNodeId() { return partId(textRole(3)); }
  // The role of the kind's text node n (from 0); -1 past the kind's last.
  int textRole(int n) const;
  // The leader points of an arrow marker (the leader's vertices after the
  // first) or a detail marker (its inner vertices), the symbol brought up
  // to date first; the zero point past the end or without a leader.
  OdUInt32 leaderPointCount();
  OdGePoint3d leaderPoint(OdUInt32 index);
  // The midpoint of a detail marker's line; the zero point without one.
  OdGePoint3d lineMidPoint();

  // A title text's texts: a null node keeps the current part; the
  // separator line is made when missing; the symbol is then rebuilt.
  void setTitleTextNodes(OdDgElement* first, OdDgElement* second);

  // State flags.
  bool isBusy() const { return m_busy; }
  void setBusy(bool on) { m_busy = on; }
  bool needsUpdate() const { return m_needsUpdate; }
  void setNeedsUpdate(bool on) { m_needsUpdate = on; }
  bool reactorsPending() const { return m_reactorsPending; }
  void setReactorsPending(bool on) { m_reactorsPending = on; }
  bool childrenInitialized() const { return m_childrenInitialized; }
  void setChildrenInitialized(bool on) { m_childrenInitialized = on; }

  // The text size a marker falls back to when its texts have none.
  static double defaultTextSize() { return 2.5; }

  // Fills the child ids from the cell's children, by element type in child
  // order. With `create` surplus children of a kind are erased and the
  // missing line, circles, leader and shapes are made (text nodes never);
  // with `downgrade` each visited child's write access ends. The elements
  // found, by role (null where absent), are answered.
  std::vector<OdDgElementPtr> collectParts(bool create, bool downgrade);
  const std::vector<OdDgElementId>& childIds() const { return m_childIds; }

  // Regenerates the children while the needs-update flag is set (see
  // UpdateResult). Text nodes are laid out again with `relayout`, else only
  // measured; with `closeChildren` the children the kind names lose their
  // write access afterwards. An error leaves the flag set, the busy flag
  // as it was, and propagates.
  UpdateResult rebuild(bool closeChildren, bool relayout);
  // The roles that stayed without a child at the last update.
  const std::vector<int>& absentRoles() const { return m_absent; }

  // Reads the settings from the cell's detailing X-attributes; clears the
  // needs-update flag and asks for the text reactors again.
  void loadFromXAttributes();
  // Writes the settings back when they differ from those loaded (or none
  // were loaded), and adds the marker X-attribute (0x56EC0000) when the
  // cell has none. True when any X-attribute was changed.
  bool saveToXAttributes();
  // For a symbol that stands as it was read: adds the size X-attribute and
  // the marker X-attribute when the cell lacks them, and leaves every
  // X-attribute it holds as it is. True when any was added.
  bool addLackingXAttributes();
  // The cell lacks the size or the marker X-attribute.
  bool lacksXAttributes() const;
  // The children were regenerated since the settings were last stored.
  bool storeDue() const { return m_storeDue; }

private:
  void readXAttributes();
  void fillSettings(class OdDgDetailingSymbolXAttribute& x, bool settingsForm) const;
  void updateTitleText(bool closeChildren, bool relayout);
  template <class F> void propagate(bool byType, bool marks, F set);

  OdDgCellHeaderElement* m_owner = nullptr;
  OdUInt32 m_kind = kDetailMarker;
  double m_scale = 1.0;
  bool m_annotative = false;
  double m_storedValue = 25000.0;
  double m_keptValue = 1.0;
  bool m_keptFlag = false;
  double m_loadedSizeFactor = 1.0;
  double m_loadedDetailRadius = 1.0;
  bool m_loadedFlipSide = false;
  double m_bubbleSizeFactor = 1.0;
  double m_detailAreaRadius = 1.0;
  double m_auxiliaryLength = 1.0;
  bool m_flipSide = false;
  bool m_settingsLoaded = false;
  bool m_sizeLoaded = false;
  bool m_busy = false;
  bool m_needsUpdate = false;
  bool m_reactorsPending = true;
  bool m_childrenInitialized = false;
  bool m_storeDue = false;
  std::vector<OdDgElementId> m_childIds;
  std::vector<int> m_absent;
  OdDgDetailingLinks m_links;
};

// The 2D and 3D bases of the detailing symbol classes: one template over
// the cell header of each dimension (instantiated for the two in
// DgDetailingSymbolKinds.cpp). The part is made on first use, its
// settings read from the X-attributes then; new bytes (a read, a copy, a
// refinement) make it anew.
//
// From outside a symbol is a cell without name and children: its own
// child list, name and child copy answer as for an empty cell unless the
// children are open (a ChildrenAccess scope, or a database in
// multi-threaded access mode 2). The symbol's drawing, extents, explode
// and clone open them for their run. The name, name setter, `add` and
// child list are the cell's virtual operations, so a caller holding the
// symbol as a cell meets the same gate. The symbol builds its own parts
// through the child list's own append (appendMember) and reads them
// through the members list, which know no gate.
template <class CellBase>
class OdDgDetailingSymbolCellHeaderT : public CellBase, public OdDgSavePreparation
{
public:
  OdDgDetailingSymbolImpl& detailingSymbol() const;
  OdUInt32 getDetailingSymbolKind() const;
  OdDgDetailingSymbolImpl::UpdateResult rebuild(bool closeChildren, bool relayout);
  // A symbol marked for update regenerates its children and stores its
  // settings before its record is written.
  void writeRecord(OdDgByteArray& record) const override;
  // Before a save (or a clone) writes anything: a symbol marked for
  // update regenerates and stores its settings; a new symbol never edited
  // gets its cell fields and the settings that name its kind.
  void prepareForSave() override;
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  void copyRecordFrom(const OdDgElement& other) override;
  // A state read back by undo (through the undo filer or a copy while
  // undo replays): the part is read again from the restored X-attributes
  // at its next use and the symbol is marked for update.
  void postReadFields(OdDgFiler* filer) override;

  // The gate.
  bool childrenAccess() const { return m_childrenAccess; }
  void setChildrenAccess(bool on) const { m_childrenAccess = on; }
  bool childrenAccessible() const;
  OdString getName() const override;
  OdResult setName(const OdString& name) override;
  void add(OdDgElement* element) override;
  OdSmartPtr<OdDgElementIterator> createIterator(bool atBeginning = true, bool skipErased = true) const override;
  // Copies of the children appended to `target` (a cell): their count, 0
  // while the children are hidden.
  OdUInt32 copySymbolChildrenTo(OdDgCellHeaderElement* target) const;
  // A new symbol outside any database with its own copies of the
  // regenerated children, the same settings and links.
  OdDgElementPtr clone() const override;
  OdResult getGeomExtentsInView(const OdDgElementId& viewId, OdGeExtents3d& extents) const;
  // The range after a regeneration of a symbol marked for update.
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;

  // Placement and symbology reach the symbol's part (the cell's own forms
  // stay reachable through the cell classes).
  using CellBase::setColorIndex;
  using CellBase::setColor;
  using CellBase::setLineWeight;
  using CellBase::setLineStyleEntryId;
  using CellBase::setElementClass;
  using CellBase::setLevelEntryId;
  using CellBase::setLevelId;
  OdResult setOrigin(const OdGePoint3d& origin);
  OdResult setTransformation(const OdGeMatrix3d& m);
  OdResult setTransformation(const OdGeMatrix3d& m, bool moveMembers);
  OdResult setColorIndex(OdUInt32 color);
  OdResult setLineWeight(OdInt32 weight);
  OdResult setLineStyleEntryId(OdInt32 style);
  OdResult setElementClass(OdUInt32 cls);
  OdResult setLevelEntryId(OdUInt32 level);
  // The graphic element's forms, reached by a caller that holds the symbol
  // as any graphic element: the cell takes the value (its hidden children
  // are the parts, which take it by the symbol's own rules), then the
  // parts.
  OdResult setColorIndex(OdUInt32 color, bool children) override;
  OdResult setColor(OdUInt32 rgb, bool children) override;
  OdResult setColor(const OdDgCmColor& color, bool children) override;
  OdResult setLineWeight(OdInt32 weight, bool children) override;
  OdResult setLineStyleEntryId(OdInt32 style, bool children) override;
  OdResult setElementClass(OdUInt32 cls, bool children) override;
  void setLevelEntryId(OdUInt32 entryId, bool notify) override;
  void setLevelId(const OdDgElementId& id, bool applyToParts) override;
  void afterLoad() override;
  void setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId) override;
  bool isPlainElement() const override { return false; }

protected:
  OdDgDetailingSymbolCellHeaderT() = default;
  // A scaling placement changes the lengths and asks for an update.
  OdResult transformRecord(const OdGeMatrix3d& xform) override;
  // Regenerated first, drawn, measured and exploded with the children
  // open.
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  OdResult subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const override;
  OdResult subExplode(OdDgObjectArray& pieces) const override;

private:
  mutable std::unique_ptr<OdDgDetailingSymbolImpl> m_part;
  mutable bool m_childrenAccess = false;
  mutable bool m_updateAfterUndo = false;
};

class OdDgDetailingSymbolCellHeader2d : public OdDgDetailingSymbolCellHeaderT<OdDgCellHeader2d>
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgDetailingSymbolCellHeader2d);

protected:
  OdDgDetailingSymbolCellHeader2d() = default;
};

class OdDgDetailingSymbolCellHeader3d : public OdDgDetailingSymbolCellHeaderT<OdDgCellHeader3d>
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgDetailingSymbolCellHeader3d);

protected:
  OdDgDetailingSymbolCellHeader3d() = default;
  // The 3D base operations that look at the children (B-rep and
  // smart-solid data) see them too; the 2D bases keep the cell's.
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;
  void subExplodeGeometry(OdDgObjectArray& pieces) const override;
};

extern template class OdDgDetailingSymbolCellHeaderT<OdDgCellHeader2d>;
extern template class OdDgDetailingSymbolCellHeaderT<OdDgCellHeader3d>;

// Opens a symbol's children for the scope (nothing for other elements);
// the flag it found comes back on every way out.
class OdDgDetailingSymbolChildrenAccess
{
public:
  explicit OdDgDetailingSymbolChildrenAccess(const OdDgElement* element);
  ~OdDgDetailingSymbolChildrenAccess();
  OdDgDetailingSymbolChildrenAccess(const OdDgDetailingSymbolChildrenAccess&) = delete;
  OdDgDetailingSymbolChildrenAccess& operator=(const OdDgDetailingSymbolChildrenAccess&) = delete;

private:
  const OdDgDetailingSymbolCellHeader2d* m_2d = nullptr;
  const OdDgDetailingSymbolCellHeader3d* m_3d = nullptr;
  bool m_was = false;
};

// The kind codes of the detailing symbols.
enum OdDgDetailingSymbolKind : OdUInt32
{
  kSectionMarker = 1,
  kTitleText = 2,
  kArrowMarker = 3,
  kDetailMarker = 4
};

// What every detailing symbol answers, whatever its kind and dimension.
// The setters check write access (OdError(eNotOpenForWrite), nothing
// changed).
class OdDgDetailingSymbol
{
public:
  virtual OdDgDetailingSymbolKind getSymbolKind() const = 0;
  virtual OdUInt32 getLinkCount() const = 0;
  // A handle sharing the node; empty past the end.
  virtual OdDgLinkNodePtr getLink(OdUInt32 index) const = 0;
  virtual void addLink(const OdDgLinkNodePtr& link) = 0;
  // Past the end: nothing.
  virtual void removeLink(OdUInt32 index) = 0;
  // The style goes to every text node of the symbol and the texts in them.
  virtual void applyTextStyle(const OdDgElementId& textStyleId) = 0;
  virtual bool isAnnotative() const = 0;
  virtual void setAnnotative(bool on) = 0;
  virtual double getAnnotationScale() const = 0;
  // Rescales the cell's axes by new / old about its origin; a scale that
  // is zero or not finite is refused with eInvalidInput.
  virtual OdResult setAnnotationScale(double scale) = 0;

protected:
  ~OdDgDetailingSymbol() = default;
};

// The interface on a 2D or 3D symbol base, and the text-part getters every
// kind shares. TextNode is the text node class of the dimension.
template <class Cell, class TextNode>
class OdDgDetailingSymbolKindBase : public Cell, public OdDgDetailingSymbol
{
public:
  OdDgDetailingSymbolKind getSymbolKind() const override
  {
    return static_cast<OdDgDetailingSymbolKind>(this->getDetailingSymbolKind());
  }
  OdUInt32 getLinkCount() const override { return this->detailingSymbol().getLinkCount(); }
  OdDgLinkNodePtr getLink(OdUInt32 index) const override { return this->detailingSymbol().getLink(index); }
  void addLink(const OdDgLinkNodePtr& link) override
  {
    this->assertWriteEnabled();
    this->detailingSymbol().addLink(link);
  }
  void removeLink(OdUInt32 index) override
  {
    this->assertWriteEnabled();
    this->detailingSymbol().removeLink(index);
  }
  void applyTextStyle(const OdDgElementId& textStyleId) override
  {
    this->assertWriteEnabled();
    this->detailingSymbol().applyTextStyle(textStyleId);
  }
  bool isAnnotative() const override { return this->detailingSymbol().isAnnotative(); }
  void setAnnotative(bool on) override
  {
    this->assertWriteEnabled();
    this->detailingSymbol().setAnnotative(on);
  }
  double getAnnotationScale() const override { return this->detailingSymbol().getDetailingSymbolScale(); }
  OdResult setAnnotationScale(double scale) override
  {
    this->assertWriteEnabled();
    return this->detailingSymbol().setScale(scale);
  }

protected:
  // The text node of a part (brought up to date first): null for none; an
  // element of another class throws OdError(eNotThatKindOfClass).
  OdSmartPtr<TextNode> textPart(const OdDgElementId& id, OdDgOpenMode mode) const
  {
    if (id.isNull())
      return OdSmartPtr<TextNode>();
    OdDgElementPtr e = id.openObject();
    if (e.isNull())
      return OdSmartPtr<TextNode>();
    TextNode* node = dynamic_cast<TextNode*>(e.get());
    if (!node)
      throw OdError(eNotThatKindOfClass);
    if (mode == kDgForWrite && node->openMode() != kDgForWrite)
      node->setOpenMode(kDgForWrite);
    return OdSmartPtr<TextNode>(node);
  }
};

// The kinds: the two text parts of a title text, the size values of the
// markers. Their other operations (the markers' text nodes and leaders)
// live with the markers.
#define DG_DETAILING_KIND_CLASS(Name, Cell, TextNode)                                            \
  class Name : public OdDgDetailingSymbolKindBase<Cell, TextNode>                                \
  {                                                                                              \
    DG_DECLARE_ELEMENT_MEMBERS(Name);                                                            \
                                                                                                 \
  public:                                                                                        \
    Name();                                                                                      \
    DG_DETAILING_KIND_MEMBERS_##Name                                                             \
  };                                                                                             \
  typedef OdSmartPtr<Name> Name##Ptr;

#define DG_DETAILING_TITLE_MEMBERS(TextNode)                                                     \
  /* Makes the nodes the title's texts (a null one keeps the current */                          \
  /* part), makes the separator line when it is missing, rebuilds. */                            \
  void setTextNodes(const OdSmartPtr<TextNode>& first, const OdSmartPtr<TextNode>& second);      \
  OdSmartPtr<TextNode> getFirstTextNode(OdDgOpenMode mode = kDgForRead) const;                   \
  OdSmartPtr<TextNode> getSecondTextNode(OdDgOpenMode mode = kDgForRead) const;
#define DG_DETAILING_MARKER_MEMBERS(TextNode)                                                    \
  OdSmartPtr<TextNode> getFirstTextNode(OdDgOpenMode mode = kDgForRead) const;                   \
  OdSmartPtr<TextNode> getSecondTextNode(OdDgOpenMode mode = kDgForRead) const;                  \
  double getSizeFactor() const;                                                                  \
  OdResult setSizeFactor(double factor);
#define DG_DETAILING_KIND_MEMBERS_OdDgTitleText2d DG_DETAILING_TITLE_MEMBERS(OdDgTextNode2d)
#define DG_DETAILING_KIND_MEMBERS_OdDgTitleText3d DG_DETAILING_TITLE_MEMBERS(OdDgTextNode3d)
#define DG_DETAILING_KIND_MEMBERS_OdDgSectionMarker2d                                            \
  DG_DETAILING_MARKER_MEMBERS(OdDgTextNode2d)                                                    \
  OdSmartPtr<OdDgTextNode2d> getThirdTextNode(OdDgOpenMode mode = kDgForRead) const;             \
  OdSmartPtr<OdDgTextNode2d> getFourthTextNode(OdDgOpenMode mode = kDgForRead) const;            \
  DG_DETAILING_MARKER_EDIT_MEMBERS_OdDgSectionMarker2d
#define DG_DETAILING_KIND_MEMBERS_OdDgSectionMarker3d                                            \
  DG_DETAILING_MARKER_MEMBERS(OdDgTextNode3d)                                                    \
  OdSmartPtr<OdDgTextNode3d> getThirdTextNode(OdDgOpenMode mode = kDgForRead) const;             \
  OdSmartPtr<OdDgTextNode3d> getFourthTextNode(OdDgOpenMode mode = kDgForRead) const;            \
  DG_DETAILING_MARKER_EDIT_MEMBERS_OdDgSectionMarker3d
#define DG_DETAILING_LEADER_MEMBERS(Point)                                                       \
  OdUInt32 getLeaderPointCount() const;                                                          \
  Point getLeaderPoint(OdUInt32 index) const;
#define DG_DETAILING_KIND_MEMBERS_OdDgArrowMarker2d                                              \
  DG_DETAILING_MARKER_MEMBERS(OdDgTextNode2d)                                                    \
  DG_DETAILING_LEADER_MEMBERS(OdGePoint2d)                                                       \
  bool isFlipped() const;                                                                        \
  OdResult setFlipped(bool on);                                                                  \
  DG_DETAILING_MARKER_EDIT_MEMBERS_OdDgArrowMarker2d
#define DG_DETAILING_KIND_MEMBERS_OdDgArrowMarker3d                                              \
  DG_DETAILING_MARKER_MEMBERS(OdDgTextNode3d)                                                    \
  DG_DETAILING_LEADER_MEMBERS(OdGePoint3d)                                                       \
  bool isFlipped() const;                                                                        \
  OdResult setFlipped(bool on);                                                                  \
  DG_DETAILING_MARKER_EDIT_MEMBERS_OdDgArrowMarker3d
#define DG_DETAILING_KIND_MEMBERS_OdDgDetailMarker2d                                             \
  DG_DETAILING_MARKER_MEMBERS(OdDgTextNode2d)                                                    \
  DG_DETAILING_LEADER_MEMBERS(OdGePoint2d)                                                       \
  OdGePoint2d getLineMidPoint() const;                                                           \
  double getDetailRadius() const;                                                                \
  OdResult setDetailRadius(double radius);                                                       \
  DG_DETAILING_MARKER_EDIT_MEMBERS_OdDgDetailMarker2d
#define DG_DETAILING_KIND_MEMBERS_OdDgDetailMarker3d                                             \
  DG_DETAILING_MARKER_MEMBERS(OdDgTextNode3d)                                                    \
  DG_DETAILING_LEADER_MEMBERS(OdGePoint3d)                                                       \
  OdGePoint3d getLineMidPoint() const;                                                           \
  double getDetailRadius() const;                                                                \
  OdResult setDetailRadius(double radius);                                                       \
  DG_DETAILING_MARKER_EDIT_MEMBERS_OdDgDetailMarker3d

DG_DETAILING_KIND_CLASS(OdDgTitleText2d, OdDgDetailingSymbolCellHeader2d, OdDgTextNode2d)
DG_DETAILING_KIND_CLASS(OdDgTitleText3d, OdDgDetailingSymbolCellHeader3d, OdDgTextNode3d)
DG_DETAILING_KIND_CLASS(OdDgSectionMarker2d, OdDgDetailingSymbolCellHeader2d, OdDgTextNode2d)
DG_DETAILING_KIND_CLASS(OdDgSectionMarker3d, OdDgDetailingSymbolCellHeader3d, OdDgTextNode3d)
DG_DETAILING_KIND_CLASS(OdDgArrowMarker2d, OdDgDetailingSymbolCellHeader2d, OdDgTextNode2d)
DG_DETAILING_KIND_CLASS(OdDgArrowMarker3d, OdDgDetailingSymbolCellHeader3d, OdDgTextNode3d)
DG_DETAILING_KIND_CLASS(OdDgDetailMarker2d, OdDgDetailingSymbolCellHeader2d, OdDgTextNode2d)
DG_DETAILING_KIND_CLASS(OdDgDetailMarker3d, OdDgDetailingSymbolCellHeader3d, OdDgTextNode3d)
#undef DG_DETAILING_KIND_CLASS

// The detailing interface of an element, null when it is no detailing
// symbol.
OdDgDetailingSymbol* odDgDetailingSymbolInterfaceOf(OdDgElement* element);

// Tells a symbol that one of its text nodes, or a text in one, was edited
// from outside: the symbol is then marked changed (and, for a text node,
// asked to attach its text reactors again). Edits made while the symbol
// changes its own parts are no news. One per element.
class OdDgDetailingSymbolReactor : public OdDgElementReactor
{
public:
  // The element's reactor of this kind, attached when it has none; null
  // for a null id or an element that does not open. Owned by the
  // element's reactor list.
  static OdDgDetailingSymbolReactor* getOrAttach(const OdDgElementId& id);
  static OdDgDetailingSymbolReactor* getOrAttach(OdDgElement* element);
  static std::size_t countOn(const OdDgElement* element);
  void openedForModify(const OdDgElement* element) override;
  void modified(const OdDgElement* element) override;
  bool isArmed() const { return m_armed; }
  // The part of the first cell up the element's owner chain, null when
  // that cell is no detailing symbol (or the chain ends or loops).
  static OdDgDetailingSymbolImpl* owningSymbol(const OdDgElement* element);

private:
  OdDgElementId m_host;
  bool m_armed = false;
};

// The detailing part of an element, null when it is no detailing symbol.
OdDgDetailingSymbolImpl* odDgDetailingSymbolOf(const OdDgElement* element);
#include "detailing/DgDetailingSymbolSectionClip.h"

