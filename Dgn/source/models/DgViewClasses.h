// The element classes of view groups (element type 97) and views (type 98).
// Included through DgTableRecordClasses.h by DgElement.h; include
// DgElement.h to use them.
#pragma once

#include <array>

class CDGView;
class CDGViewGroup;
struct OdDgViewCamera;

// One view of a view group: its volume, camera, window, display switches,
// its index in the group and the model it shows. The fields are read afresh
// from the record by every getter; a setter changes a copy and stores it
// back only when the change was taken.
class OdDgView : public OdDgElement
{
  RX_DECLARE_MEMBERS(OdDgView);

public:
  OdDgView();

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
  // The window as a device rectangle (left, bottom, right, top), each
  // zero-extended; set truncates each to 16 bits.
  std::array<OdInt64, 4> getWindowRectangle() const;
  void setWindowRectangle(const std::array<OdInt64, 4>& rectangle);
  // The model the view shows: its model index looked up in the model
  // table; null outside a database or for an index no model has.
  OdDgElementId getModelId() const;
  // Adds an element (a level mask) as a component of the view.
  void add(OdDgElement* element);
  // Orthography (camera off; OdError(eNotApplicable) otherwise).
  void getOrthographyVisibleBox(std::array<double, 3>& minimum, std::array<double, 3>& maximum) const;
  void setOrthographyVisibleBox(const std::array<double, 3>& minimum, const std::array<double, 3>& maximum);
  double getOrthographyFrontClippingDistance() const;
  double getOrthographyBackClippingDistance() const;
  void setOrthographyFrontClippingDistance(double distance);
  void setOrthographyBackClippingDistance(double distance);
  OdUInt32 getRenderMode() const;
  void setRenderMode(OdUInt32 mode);
  std::array<double, 9> getRotation() const;
  // Distances of the view times `factor` (CDGView::applyUnitScale);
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

private:
  // The group lays its views out through their records.
  friend class OdDgViewGroup;
  // Runs `f` on a copy of the fields and stores them when it answers true.
  template <class F> bool change(F f);
};
typedef OdSmartPtr<OdDgView> OdDgViewPtr;

// A view group: up to eight views of one model, their order, and symbology
// kept for the group.
class OdDgViewGroup : public OdDgElement
{
  RX_DECLARE_MEMBERS(OdDgViewGroup);

public:
  OdDgViewGroup();

  // The group's name (string linkage key 1).
  OdString getName() const;
  void setName(const OdString& name);
  // The group's views in component order; erased ones are left out.
  std::vector<OdDgElementId> getViewIds() const;
  // The live view with that index; the null id when there is none.
  OdDgElementId getViewAt(OdUInt16 index) const;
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
  // Two of the group's views show different models.
  bool hasViewsOfSeveralModels() const;
  // The standard layout of a 3D model's group: the first four views get
  // the windows of a two-by-two screen from the upper-left (`a`) and
  // lower-right (`b`) pixel rectangles (left, top, right, bottom) and the
  // matching quarter of the screen; the eight views get the standard
  // rotations (top, isometric, front, right, then their opposites).
  void setUpStandardViews(const std::array<OdUInt16, 4>& a, const std::array<OdUInt16, 4>& b);
  // The stored fields as the record reader holds them (a copy).
  CDGViewGroup fields() const;

private:
  template <class F> void change(F f);
};
typedef OdSmartPtr<OdDgViewGroup> OdDgViewGroupPtr;
