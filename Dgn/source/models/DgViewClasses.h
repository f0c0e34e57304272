// The element classes of view groups (element type 97) and views (type 98).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"
#include "database/DgRecordHooks.h"
#include "elements/DgElement.h"
#include "models/DgViewInterfaces.h"

class CDGView;
class CDGViewGroup;
class OdDgIdMapping;
class OdDgLightDistant;
class OdDgDisplayStyleTableRecord;
struct OdDgViewCamera;
struct OdDgViewParameters;

// One view of a view group: its volume, camera, window, display switches,
// its index in the group and the model it shows. The fields are read afresh
// from the record by every getter; a setter changes a copy and stores it
// back only when the change was taken.
class OdDgView : public OdDgElement, public OdDgViewAsPerspectiveCamera, public OdDgViewAsOrthography
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgView);

public:
  OdDgView();
  ~OdDgView() override;

  // The view's name (string linkage key 1); named views have one.
  OdString getName() const;
  void setName(const OdString& name);
  OdUInt16 getIndex() const;
  // 0 to 7, or 0xFFFF for none; else eInvalidInput and nothing changes.
  OdResult setIndex(OdUInt16 index);
  // The entry id of the model the view shows.
  OdInt32 getModelIndex() const;
  void setModelIndex(OdInt32 entryId);
  bool getViewOn() const;
  void setViewOn(bool on);
  bool isNamedView() const;
  bool isCameraOn() const;
  void setCameraOn(bool on);
  // The camera; OdError(eNotApplicable) with the camera off.
  OdDgViewCamera getCamera() const;
  void setCamera(const OdDgViewCamera& camera);
  OdUInt32 getFlags1() const;
  OdUInt32 getFlags2() const;
  // The display switches by bit of the first and the second flag word, as
  // stored (the inverted switches of the second word are the stored bits
  // here). Bit 7 of the first word is the view-on switch and keeps the
  // open state with it, bit 22 the camera switch, bits 23 to 28 the render
  // mode (not a switch: unchanged here).
  bool getViewFlag(int bit) const;
  void setViewFlag(int bit, bool on);
  bool getViewFlagB(int bit) const;
  void setViewFlagB(int bit, bool on);
  // Every bit of `mask` as setViewFlag (setViewFlagB for the second word)
  // sets it to that bit of `values`, with the record written once rather
  // than once a switch.
  void setViewFlags(OdUInt32 mask, OdUInt32 values);
  void setViewFlagsB(OdUInt32 mask, OdUInt32 values);
  // Several of the fields at once: `edit` changes a copy of them as the
  // setters would, one after the other, and the record is written once
  // instead of once a setter. An OdError thrown by `edit` leaves the view
  // as it was. A view made from another format's settings takes them so.
  void changeFields(const std::function<void(CDGView&)>& edit);

  // The switches by name, as callers that copy a view's display settings
  // know them. The "Clear" accessors of the second word speak of the
  // cleared bit: true when the stored bit is clear.
#define DG_VIEW_FLAG1(n)                                                    \
  bool getViewFlag##n() const { return getViewFlag(n); }                    \
  void setViewFlag##n(bool on) { setViewFlag(n, on); }
#define DG_VIEW_FLAG2(n)                                                    \
  bool getViewFlagB##n() const { return getViewFlagB(n); }                  \
  void setViewFlagB##n(bool on) { setViewFlagB(n, on); }
#define DG_VIEW_FLAG2_CLEAR(n)                                              \
  bool getViewFlagB##n##Clear() const { return !getViewFlagB(n); }          \
  void setViewFlagB##n##Clear(bool on) { setViewFlagB(n, !on); }
  DG_VIEW_FLAG1(0) DG_VIEW_FLAG1(1) DG_VIEW_FLAG1(2) DG_VIEW_FLAG1(3) DG_VIEW_FLAG1(4)
  DG_VIEW_FLAG1(5) DG_VIEW_FLAG1(6) DG_VIEW_FLAG1(7) DG_VIEW_FLAG1(9) DG_VIEW_FLAG1(10)
  DG_VIEW_FLAG1(11) DG_VIEW_FLAG1(12) DG_VIEW_FLAG1(13) DG_VIEW_FLAG1(14) DG_VIEW_FLAG1(15)
  DG_VIEW_FLAG1(16) DG_VIEW_FLAG1(17) DG_VIEW_FLAG1(18) DG_VIEW_FLAG1(19) DG_VIEW_FLAG1(20)
  DG_VIEW_FLAG1(22) DG_VIEW_FLAG1(29) DG_VIEW_FLAG1(30) DG_VIEW_FLAG1(31)
  DG_VIEW_FLAG2(0) DG_VIEW_FLAG2(1) DG_VIEW_FLAG2(3) DG_VIEW_FLAG2(4) DG_VIEW_FLAG2(5)
  DG_VIEW_FLAG2(6) DG_VIEW_FLAG2(8) DG_VIEW_FLAG2(9) DG_VIEW_FLAG2(10) DG_VIEW_FLAG2(11)
  DG_VIEW_FLAG2(13) DG_VIEW_FLAG2(14) DG_VIEW_FLAG2(15) DG_VIEW_FLAG2(17) DG_VIEW_FLAG2(21)
  DG_VIEW_FLAG2_CLEAR(12) DG_VIEW_FLAG2_CLEAR(18) DG_VIEW_FLAG2_CLEAR(19) DG_VIEW_FLAG2_CLEAR(20)
#undef DG_VIEW_FLAG1
#undef DG_VIEW_FLAG2
#undef DG_VIEW_FLAG2_CLEAR
  // The view's separate display switch, kept with the open view only (no
  // file holds it): while set, cells of the primary class show only when
  // their own visibility test lets them. Write check first.
  OdUInt8 getPrimaryCellSwitch() const { return m_primaryCellSwitch; }
  void setPrimaryCellSwitch(OdUInt8 value)
  {
    assertWriteEnabled(false, false);
    m_primaryCellSwitch = value;
  }
  // The window as a device rectangle (left, bottom, right, top), each
  // zero-extended; set truncates each to 16 bits.
  std::array<OdInt64, 4> getWindowRectangle() const;
  void setWindowRectangle(const std::array<OdInt64, 4>& rectangle);
  // The model the view shows: its model index looked up in the model
  // table; null outside a database or for an index no model has.
  OdDgElementId getModelId() const;
  // Adds an element (a level mask) as a component of the view.
  void add(OdDgElement* element);
  // The view's components (its level masks), from the first or the last.
  OdSmartPtr<OdDgElementIterator> createIterator(bool atBeginning = true, bool skipErased = true) const;
  // Orthography (camera off; OdError(eNotApplicable) otherwise).
  void getOrthographyVisibleBox(std::array<double, 3>& minimum, std::array<double, 3>& maximum) const override;
  void setOrthographyVisibleBox(const std::array<double, 3>& minimum, const std::array<double, 3>& maximum) override;
  double getOrthographyFrontClippingDistance() const override;
  double getOrthographyBackClippingDistance() const override;
  void setOrthographyFrontClippingDistance(double distance) override;
  void setOrthographyBackClippingDistance(double distance) override;
  OdUInt32 getRenderMode() const;
  void setRenderMode(OdUInt32 mode);
  std::array<double, 9> getRotation() const;
  // Distances of the view times `factor` (CDGView::applyUnitScale), the
  // view's own ACS origin, then what the element base scales;
  // eInvalidInput for 0 or a factor that is not finite.
  OdResult applyUnitScale(double factor);
  // The rotation row by row, stored as given.
  void setRotation(const std::array<double, 9>& rotation);
  std::array<double, 4> getScreenFraction() const;
  // (x0, y0, x1, y1) within 0..1, x0 < x1, y0 < y1; else eInvalidInput and
  // nothing changes.
  OdResult setScreenFraction(const std::array<double, 4>& fraction);
  std::array<double, 3> getOrigin() const;
  std::array<double, 3> getDelta() const;
  // Fits the volume around a world box (see CDGView::fitToExtents); false,
  // nothing changed, for an inverted or non-finite box.
  bool fitToExtents(const std::array<double, 3>& minimum, const std::array<double, 3>& maximum);
  // Fits the volume around the displayed elements of the view's model (its
  // root model, else the model of its model index); false, nothing
  // changed, without a model or without elements with a range.
  bool fitToModel();
  // The stored fields as the record reader holds them (a copy).
  // OdError(eEndOfFile) for a record too short for them.
  CDGView fields() const;
  // The same fields without the copy, valid until the record changes.
  const CDGView& fieldsRead() const;

  // The perspective camera: camera on only (else OdError(eNotApplicable)),
  // except the focal length and the lens angle, which answer the stored
  // fields with the camera off. Setters assert write access; a degenerate
  // rotation, a reversed rectangle (left, bottom, right, top) or a lens
  // angle within 1e-10 of 0 fail with eInvalidInput, nothing changed.
  std::array<double, 3> getCameraPosition() const override;
  void setCameraPosition(const std::array<double, 3>& position) override;
  std::array<double, 9> getCameraRotation() const override;
  void setCameraRotation(const std::array<double, 9>& rotation) override;
  double getCameraFocalLength() const override;
  void setCameraFocalLength(double length) override;
  std::array<double, 4> getCameraVisibleRectangle() const override;
  void setCameraVisibleRectangle(const std::array<double, 4>& rectangle) override;
  double getCameraFrontClippingDistance() const override;
  void setCameraFrontClippingDistance(double distance) override;
  double getCameraBackClippingDistance() const override;
  void setCameraBackClippingDistance(double distance) override;
  double getCameraLensAngle() const override;
  void setCameraLensAngle(double angle) override;
  // The orthographic rotation (the setter keeps the visible box in view
  // coordinates) and eye point; camera off only.
  std::array<double, 9> getOrthographyRotation() const override;
  void setOrthographyRotation(const std::array<double, 9>& rotation) override;
  std::array<double, 3> getOrthographyPosition() const override;
  void setOrthographyPosition(const std::array<double, 3>& position) override;

  // What drawing needs of the view (target, eye, field, clipping, render
  // mode, display style), derived from the stored fields.
  OdDgViewParameters getViewParameters() const;
  // Takes changed parameters back into the camera or the orthographic
  // volume, the render mode and the display style (CDGView::
  // commitViewParameters); asserts write access. Answers the perspective
  // switch.
  bool commitViewParameters(const OdDgViewParameters& parameters);

  // The auxiliary coordinate system. A view keeps its own in its ACS
  // X-attribute (0x5717/1) once one was set; until then it answers the ACS
  // of its model, and without a model origin 0, identity and type 1.
  // Setters assert write access and write the X-attribute at once; a value
  // equal to the present one (within 1e-10) writes nothing. Setting the
  // origin, matrix or type forgets the ACS element the ACS came from.
  OdDgElementId getAcsElementId() const;
  // An ACS element takes over its origin, rotation and type; the null id
  // or an element of another class goes back to the model's ACS.
  void setAcsElementId(const OdDgElementId& id);
  OdGePoint3d getAcsOrigin() const;
  void setAcsOrigin(const OdGePoint3d& origin);
  OdGeMatrix3d getAcsMatrix() const;
  void setAcsMatrix(const OdGeMatrix3d& matrix);
  OdInt32 getAcsType() const;
  void setAcsType(OdInt32 type);
  OdUInt8 getAcsFlag() const;
  void setAcsFlag(OdUInt8 flag);

  // The display style: its entry index in the display style table, kept in
  // the display style number X-attribute (0x586A/0); -1 without one. The
  // first such X-attribute counts.
  OdInt32 getDisplayStyleIndex() const;
  // A negative index removes the X-attribute. Asserts write access.
  void setDisplayStyleIndex(OdInt32 index);
  // The style's id: the entry of that index among the live records of the
  // database's display style table; null without a database, an index or
  // such an entry.
  OdDgElementId getDisplayStyleId() const;
  // The null id removes the style; a record of the display style table
  // gives its index; an id of anything else changes nothing.
  void setDisplayStyleId(const OdDgElementId& id);
  // Copies what the style says a view shows (edges, shadows, image maps,
  // background colour, render mode) into the view's record. Asserts write
  // access.
  void applyDisplayStyle(const OdDgDisplayStyleTableRecord& style);

  // Level visibility through the view's level mask: the first level mask
  // among its children. Without one a level counts as hidden.
  bool isLevelVisible(OdUInt32 levelEntryId) const;
  // Adds a level mask child when the view has none (OdError(
  // eNotInitializedYet) while its class is not registered).
  void setLevelVisible(OdUInt32 levelEntryId, bool visible);
  // Several levels (entry id, visible) at once, as setLevelVisible sets
  // each, the mask written once.
  void setLevelsVisible(const std::vector<std::pair<OdUInt32, bool>>& levels);
  // By level id, as terrain drawing asks: the mask on top of the id stack,
  // else the first child; true for the null id, without a mask or for a
  // first child that is not one. OdError(eNotThatKindOfClass) for an id
  // that is no level.
  bool isLevelIdVisible(const OdDgElementId& levelId) const;
  // A stack of level mask ids that overrides the view's own mask while it
  // is not empty; popping an empty stack does nothing.
  void pushIdStack(const OdDgElementId& id) { m_idStack.push_back(id); }
  void popIdStack()
  {
    if (!m_idStack.empty())
      m_idStack.pop_back();
  }
  const std::vector<OdDgElementId>& idStack() const { return m_idStack; }

  // The clip boundary (A, application value 2) and clip mask (B, value 11)
  // elements, named by the view's dependency linkages (0x56D0). The answer
  // is cached, a miss included, until set or until the references are
  // translated; the null id outside a database.
  OdDgElementId getDependentElementAId() const { return dependentElement(0); }
  OdDgElementId getDependentElementBId() const { return dependentElement(1); }
  // Replaces the view's linkage of that value (the null id only removes
  // it); other dependency linkages stay. Asserts write access.
  void setDependentElementAId(const OdDgElementId& id) { setDependentElement(0, id); }
  void setDependentElementBId(const OdDgElementId& id) { setDependentElement(1, id); }
  // Forgets both cached dependent elements (after their linkages were
  // translated to other handles).
  void clearDependentCaches();
  void dependencyReferencesTranslated() override { clearDependentCaches(); }
  // A copy takes the view's display style along with what its
  // X-attributes name.
  void collectXAttributeReferences(const std::function<void(const OdDgElementId&)>& report) const override;

  // The distant light the view shines with. With `create` a missing one
  // is made (switched off, with the database's defaults) under an id of
  // its own that no handle names, so that it is never saved; it lives as
  // long as the view. Null without one and without `create`;
  // eNotInitializedYet while its class is not registered.
  OdDgLightDistant* getOrCreateDistantLight(bool create);

  // What a view hands to the viewport that shows it (models/
  // DgViewExtensions.cpp): viewport traits get its display style as their
  // visual style and, with its background image switch on (bit 29 of the
  // first word), the database's image background as their background.
  // Other traits get nothing; the flags always say that the view draws
  // per viewport (2).
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;

  // Asserts write access, then zooms the view to its model's extents
  // through its abstract view (odDgViewZoomExtents, DgViewExtensions.h).
  void zoomExtents(double factor);

  // Moves a named view to another model. OdError(eNotApplicable) for a view
  // of a view group (it follows its group); eNullObjectId, eWasErased or
  // eNotThatKindOfClass for an id that names no live model.
  void setModelId(const OdDgElementId& modelId);
  // Joining a model: after the element's own move, a resident view whose
  // model index names a model takes that model's working units (its
  // distances times one UOR in working units); a model in master units
  // that moves its content against a global origin other than zero moves
  // the view's target by minus that origin, unrecorded by undo. Errors of
  // the change reach the caller.
  void moveToModel(const OdDgElementId& modelId) override;
  // Copying into another database: the model index follows the copy of
  // its model (the destination's model of that entry id, else its active
  // model; a view with neither named nor owned shows model 0), and the
  // display style number the copy of its style (none when the style was
  // not copied).
  void translateReferences(OdDgIdMapping& mapping);
  void translateXAttributeReferences(OdDgIdMapping& mapping);

private:
  // The group lays its views out through their records.
  friend class OdDgViewGroup;
  friend struct OdDgViewAcs;
  OdDgElementId dependentElement(int which) const;
  void setDependentElement(int which, const OdDgElementId& id);
  std::vector<OdDgElementId> m_idStack;
  mutable OdDgElementId m_dependent[2];
  mutable bool m_dependentCached[2] = {false, false};
  OdDgElementPtr m_distantLight;
  std::unique_ptr<OdDgElementStub> m_distantLightStub;
  // The fields last read and the record they were read from: the getters
  // each read the fields, and drawing asks a view for them per element.
  mutable OdDgByteArray m_fieldsRecord;
  mutable std::shared_ptr<const CDGView> m_fieldsRead;
  OdUInt8 m_primaryCellSwitch = 0;
  // Runs `f` on a copy of the fields and stores them when it answers true.
  template <class F> bool change(F f);
};
typedef OdSmartPtr<OdDgView> OdDgViewPtr;

// A view group: up to eight views of one model, their order, and symbology
// kept for the group.
class OdDgViewGroup : public OdDgElement, public OdDgSavePreparation
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgViewGroup);

public:
  OdDgViewGroup();

  // The group's name (string linkage key 1).
  OdString getName() const;
  void setName(const OdString& name);
  // The group's children from the first, erased ones passed over unless
  // asked for. The walk runs over the group's own list, which must stay
  // unchanged while it is used.
  OdSmartPtr<OdDgElementIterator> createIterator(bool atBeginning = true, bool skipErased = true) const;
  // The group's views in component order; erased ones are left out.
  std::vector<OdDgElementId> getViewIds() const;
  // The live view with that index; the null id when there is none.
  OdDgElementId getViewAt(OdUInt16 index) const;
  // The same, strict: a live child that is not a view fails with
  // OdError(eNotThatKindOfClass) instead of being passed over.
  OdDgElementId getAt(OdUInt16 index) const;
  // The model the group shows: that of its first view with an index; -1
  // when none.
  OdInt32 getModelIndex() const;
  OdUInt32 getLevelEntryId() const;
  OdUInt32 getLineStyle() const;
  OdUInt32 getLineWeight() const;
  OdUInt32 getColor() const;
  // The view order: from the group's view-order linkage where it has one,
  // else the stored default (7 down to 0).
  std::vector<OdUInt8> getViewOrder() const;
  // Only the numbers 0 to 7, each once: eInvalidInput and nothing changes
  // otherwise. The order is stored in the view-order linkage, which lists
  // the views that are on.
  OdResult setViewOrder(const std::vector<OdUInt8>& order);
  void setLevelEntryId(OdUInt32 level);
  void setLineStyle(OdUInt32 style);
  void setLineWeight(OdUInt32 weight);
  void setColor(OdUInt32 color);
  OdUInt32 getViewGroupValue() const;
  void setViewGroupValue(OdUInt32 value);
  // The description (string linkage key 2).
  OdString getDescription() const;
  void setDescription(const OdString& text);
  // Appends a view of the group's database; a view with index 0 is given
  // the next free index when the group has views already.
  void add(OdDgView* view);
  // The model the group shows, by its entry id in the model table; null
  // without one or outside a database.
  OdDgElementId getModelId() const;
  // Makes every numbered view show the model.
  void setModel(const OdDgElementId& modelId);
  // Two of the group's views show different models (their model ids
  // differ). OdError(eNotThatKindOfClass) for a live child that is no
  // element.
  bool hasViewsOfSeveralModels() const;
  // The standard layout of a 3D model's group: the first four views get
  // the windows of a two-by-two screen from the upper-left (`a`) and
  // lower-right (`b`) pixel rectangles (left, top, right, bottom) and the
  // matching quarter of the screen; the eight views get the standard
  // rotations (top, isometric, front, right, then their opposites).
  void setUpStandardViews(const std::array<OdUInt16, 4>& a, const std::array<OdUInt16, 4>& b);
  // The stored fields as the record reader holds them (a copy).
  CDGViewGroup fields() const;

  // Only views (OdDgView and classes derived from it) become children.
  static bool acceptsChild(const OdRxClass* cls);
  // Fits every view of the group to its model (OdDgView::fitToModel).
  void fitAllViews();
  // The view-order linkage again from the view order and the views that
  // are on now; nothing when a view is not loaded, and nothing when the
  // linkage already says so. Asserts write access.
  void rebuildViewOrderLinkage();
  // A save writes the linkage as the views stand then: a view switched on
  // or off since the order was set is listed as it is now.
  void prepareForSave() override;
  // Cloning: what the group names by number, its level and line style,
  // reported so that they come along (the built-in and by-level styles
  // are not), and afterwards level, line style and colour mapped to the
  // destination's entries (the weight stays).
  void collectReferences(const std::function<void(const OdDgElementId&)>& report) const;
  void translateReferences(OdDgIdMapping& mapping);

private:
  template <class F> void change(F f);
  void writeViewOrderLinkage();
};
typedef OdSmartPtr<OdDgViewGroup> OdDgViewGroupPtr;

// Gives the database (database/DgDatabaseHooks.h) the view group class and
// its choice of view groups for models; called while the DGN module starts.
void odDgRegisterViewDatabaseHooks();
// Gives the database the naming of the models it loads and the switch of
// their units modes (models/DgDatabaseModelUnits.cpp).
void odDgRegisterModelDatabaseHooks();
