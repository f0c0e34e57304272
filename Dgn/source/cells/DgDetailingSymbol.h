// Detailing symbols: title texts, section, arrow and detail markers. Each is
// a cell (type 2) whose children are the visible parts of the symbol (text
// nodes, a line, circles, a leader, closed shapes); its settings travel in
// the detailing X-attributes (handler 0x57000000). When a setting or the
// placement changes the symbol regenerates its children in place: the texts
// are laid out and measured, the marker's sizes follow from the text size,
// and every child is moved and reshaped.
#pragma once

#include "cells/DgCellHeaderElements.h"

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

  // What an update did.
  enum UpdateResult
  {
    kUpdated = 0,      // the children were regenerated
    kNotNeeded = 1,    // the needs-update flag was clear: nothing happened
    kBusy = 2,         // the symbol was already changing its own children
    kNoGraphics = 3    // a kind that keeps no marker graphics (title texts)
  };

  OdDgDetailingSymbolImpl(OdDgCellHeaderElement* owner, OdUInt32 kind);

  OdUInt32 getDetailingSymbolKind() const { return m_kind; }
  OdDgCellHeaderElement* owner() const { return m_owner; }

  // Settings.
  double getDetailingSymbolScale() const { return m_scale; }
  bool isAnnotative() const { return m_annotative; }
  void setAnnotative(bool on) { m_annotative = on; }
  double getStoredValue() const { return m_storedValue; }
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
  std::vector<OdDgElementPtr> collectChildren(bool create, bool downgrade);
  const std::vector<OdDgElementId>& childIds() const { return m_childIds; }

  // Regenerates the children while the needs-update flag is set (see
  // UpdateResult). Text nodes are laid out again with `relayout`, else only
  // measured; with `closeChildren` the children the kind names lose their
  // write access afterwards. An error leaves the flag set, the busy flag
  // as it was, and propagates.
  UpdateResult updateGraphics(bool closeChildren, bool relayout);
  // The roles that stayed without a child at the last update.
  const std::vector<int>& absentRoles() const { return m_absent; }

  // Reads the settings from the cell's detailing X-attributes; clears the
  // needs-update flag and asks for the text reactors again.
  void loadFromXAttributes();
  // Writes the settings back when they differ from those loaded (or none
  // were loaded), and adds the marker X-attribute (0x56EC0000) when the
  // cell has none. True when any X-attribute was changed.
  bool storeToXAttributes();

private:
  void readXAttributes();
  void fillSettings(class OdDgDetailingSymbolXAttribute& x, bool settingsForm) const;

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
  std::vector<OdDgElementId> m_childIds;
  std::vector<int> m_absent;
};

// The 2D and 3D bases of the detailing symbol classes. The part is made
// on first use, its settings read from the X-attributes then; new bytes
// (a read, a copy, a refinement) make it anew.
class OdDgDetailingSymbolCellHeader2d : public OdDgCellHeader2d
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgDetailingSymbolCellHeader2d);

public:
  OdDgDetailingSymbolImpl& detailingSymbol() const;
  OdUInt32 getDetailingSymbolKind() const;
  OdDgDetailingSymbolImpl::UpdateResult updateGraphics(bool closeChildren, bool relayout);
  // A symbol marked for update regenerates its children and stores its
  // settings before its record is written.
  void writeRecord(OdDgByteArray& record) const override;
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  void copyRecordFrom(const OdDgElement& other) override;

protected:
  OdDgDetailingSymbolCellHeader2d() = default;
  // A scaling placement changes the lengths and asks for an update.
  OdResult transformRecord(const OdGeMatrix3d& xform) override;

private:
  mutable std::unique_ptr<OdDgDetailingSymbolImpl> m_part;
};

class OdDgDetailingSymbolCellHeader3d : public OdDgCellHeader3d
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgDetailingSymbolCellHeader3d);

public:
  OdDgDetailingSymbolImpl& detailingSymbol() const;
  OdUInt32 getDetailingSymbolKind() const;
  OdDgDetailingSymbolImpl::UpdateResult updateGraphics(bool closeChildren, bool relayout);
  void writeRecord(OdDgByteArray& record) const override;
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  void copyRecordFrom(const OdDgElement& other) override;

protected:
  OdDgDetailingSymbolCellHeader3d() = default;
  OdResult transformRecord(const OdGeMatrix3d& xform) override;

private:
  mutable std::unique_ptr<OdDgDetailingSymbolImpl> m_part;
};

// The detailing part of an element, null when it is no detailing symbol.
OdDgDetailingSymbolImpl* odDgDetailingSymbolOf(const OdDgElement* element);
#include "cells/DgDetailingSymbolSectionClip.h"

// The detailing symbol kinds (title texts, section, arrow and detail markers).
#define DG_KINDS_UNDER_OdDgDetailingSymbolCellHeader2d ~, 1
#define DG_KINDS_UNDER_OdDgDetailingSymbolCellHeader3d ~, 1
#include "elements/DgElementKindRows.h"
#undef DG_KINDS_UNDER_OdDgDetailingSymbolCellHeader3d
#undef DG_KINDS_UNDER_OdDgDetailingSymbolCellHeader2d
