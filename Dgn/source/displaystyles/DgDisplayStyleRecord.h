// A display style: one record of the display style table (element type
// 107, subtype 3) holding a named set of display settings that views name
// by the style's index. Everything a style keeps travels as one XML
// document, its display style X-attribute (0x5866/0, X-attribute id = the
// index); the record holds the document's values as fields, and keys it
// does not know as preserved items written back unchanged.
//
// Once the record has a document X-attribute of its own (from a file, a
// setter or the table's add) that is its stored form at every moment: a
// setter writes it at once, and a document that changed under the record
// (a copy taking another record's X-attributes, say) is read again before
// the next getter answers. A new record has none until then.
#pragma once

#include "elements/DgElement.h"
#include "xml/DgProcessedXml.h"
#include "OdGiVisualStyle.h"

class CDGView;
class OdDgProcessedXmlXAttribute;

// The settings of a display style, named after the document keys.
struct OdDgDisplayStyleFields
{
  OdInt32 index = 0;
  OdInt32 environmentTypeDisplayed = 0;
  OdString environmentName;
  OdString name;
  double groundPlaneColor[3] = {0.6, 0.74, 0.56};
  double groundPlaneHeight = 0.0;
  double groundPlaneTransparency = 0.0;
  bool showGroundFromBelow = false;
  // The members of the document's "Flags" element, in document order.
  enum Flag
  {
    kLegacyDrawOrder,
    kIgnoreGeometryMaps,
    kIgnoreImageMaps,
    kDisplayShadows,
    kSmoothIgnoreLights,
    kHLineTransparency,
    kHLineMaterial,
    kDisplayGroundPlane,
    kFillColor,
    kTransparency,
    kLineStyle,
    kLineWeight,
    kMaterial,
    kBackgroundColor,
    kInvisibleToCamera,
    kUseDisplayHandler,
    kDisplayVisibleEdges,
    kDisplayHiddenEdges,
    kVisibleEdgeColor,
    kVisibleEdgeStyle,
    kVisibleEdgeWeight,
    kHiddenEdgeLineStyle,
    kHiddenEdgeWeight,
    kApplyEdgeStyleToLine,
    kHideInPicker,
    kFlagCount
  };
  bool flags[kFlagCount] = {};
  // The key each flag was read under: two flags have a second spelling
  // that files write, and a style keeps the one it was read with.
  OdString flagKeys[kFlagCount];
  bool usage0 = true;
  bool usage1 = false;
  OdInt32 displayMode = 0;
  OdInt32 visibleEdgeColor = 0;
  OdInt32 visibleEdgeWeight = 0;
  OdInt32 backgroundColor = 0;
  OdInt32 fillColor = 0;
  OdInt32 lineStyle = 0;
  OdInt32 hiddenEdgeLineStyle = 0;
  OdInt32 lineWeight = 0;
  double transparency = 0.0;
  double hLineTransparencyThreshold = 0.3;
  OdUInt64 material = 0;
  OdInt32 displayHandler = 0;

  OdDgDisplayStyleFields();
};

class OdDgDisplayStyleTableRecord : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgDisplayStyleTableRecord);

public:
  static constexpr OdUInt32 kDocumentHandler = 0x58660000;
  // Closed at the release that leaves only the system's references as soon
  // as it has an id, handle or not: its list keeps it by id.
  bool needsPinListing() const override { return !elementId().isNull(); }

  OdDgDisplayStyleTableRecord();

  // ---- plain values
  OdInt32 getIndex() const;
  OdString getName() const;
  void setName(const OdString& name);
  OdInt32 getEnvironmentTypeDisplayed() const;
  void setEnvironmentTypeDisplayed(OdInt32 type);
  OdString getEnvironmentName() const;
  void setEnvironmentName(const OdString& name);
  // Red, green and blue parts, meant in [0, 1] and kept as given; a colour
  // with a part that is not finite is refused (nothing changes).
  void getGroundPlaneColor(double& red, double& green, double& blue) const;
  void setGroundPlaneColor(double red, double green, double blue);
  double getGroundPlaneHeight() const;
  // A value that is not finite is refused (nothing changes).
  void setGroundPlaneHeight(double height);
  double getGroundPlaneTransparency() const;
  // Kept as given; not finite: refused.
  void setGroundPlaneTransparency(double transparency);
  bool getShowGroundFromBelowFlag() const;
  void setShowGroundFromBelowFlag(bool on);

  // ---- switches
#define DG_DISPLAY_STYLE_SWITCH(Getter, Setter, Flag)                                             \
  bool Getter() const { return flag(OdDgDisplayStyleFields::Flag); }                              \
  void Setter(bool on) { setFlag(OdDgDisplayStyleFields::Flag, on); }
  DG_DISPLAY_STYLE_SWITCH(getLegacyDrawOrderFlag, setLegacyDrawOrderFlag, kLegacyDrawOrder)
  DG_DISPLAY_STYLE_SWITCH(getIgnoreGeometryMapsFlag, setIgnoreGeometryMapsFlag, kIgnoreGeometryMaps)
  DG_DISPLAY_STYLE_SWITCH(getIgnoreImageMapsFlag, setIgnoreImageMapsFlag, kIgnoreImageMaps)
  DG_DISPLAY_STYLE_SWITCH(getDisplayShadowsFlag, setDisplayShadowsFlag, kDisplayShadows)
  DG_DISPLAY_STYLE_SWITCH(getSmoothIgnoreLightsFlag, setSmoothIgnoreLightsFlag, kSmoothIgnoreLights)
  DG_DISPLAY_STYLE_SWITCH(getHLineTransparencyFlag, setHLineTransparencyFlag, kHLineTransparency)
  DG_DISPLAY_STYLE_SWITCH(getHLineMaterialFlag, setHLineMaterialFlag, kHLineMaterial)
  DG_DISPLAY_STYLE_SWITCH(getDisplayGroundPlaneFlag, setDisplayGroundPlaneFlag, kDisplayGroundPlane)
  DG_DISPLAY_STYLE_SWITCH(isFillColorOverridden, setFillColorOverridden, kFillColor)
  DG_DISPLAY_STYLE_SWITCH(isTransparencyOverridden, setTransparencyOverridden, kTransparency)
  DG_DISPLAY_STYLE_SWITCH(isLineStyleOverridden, setLineStyleOverridden, kLineStyle)
  DG_DISPLAY_STYLE_SWITCH(isLineWeightOverridden, setLineWeightOverridden, kLineWeight)
  DG_DISPLAY_STYLE_SWITCH(isMaterialOverridden, setMaterialOverridden, kMaterial)
  DG_DISPLAY_STYLE_SWITCH(isBackgroundColorOverridden, setBackgroundColorOverridden, kBackgroundColor)
  DG_DISPLAY_STYLE_SWITCH(getInvisibleToCameraFlag, setInvisibleToCameraFlag, kInvisibleToCamera)
  DG_DISPLAY_STYLE_SWITCH(getUseDisplayHandlerFlag, setUseDisplayHandlerFlag, kUseDisplayHandler)
  DG_DISPLAY_STYLE_SWITCH(getDisplayVisibleEdgesFlag, setDisplayVisibleEdgesFlag, kDisplayVisibleEdges)
  DG_DISPLAY_STYLE_SWITCH(getDisplayHiddenEdgesFlag, setDisplayHiddenEdgesFlag, kDisplayHiddenEdges)
  DG_DISPLAY_STYLE_SWITCH(isVisibleEdgeColorOverridden, setVisibleEdgeColorOverridden, kVisibleEdgeColor)
  DG_DISPLAY_STYLE_SWITCH(isVisibleEdgeStyleOverridden, setVisibleEdgeStyleOverridden, kVisibleEdgeStyle)
  DG_DISPLAY_STYLE_SWITCH(isVisibleEdgeWeightOverridden, setVisibleEdgeWeightOverridden, kVisibleEdgeWeight)
  DG_DISPLAY_STYLE_SWITCH(isHiddenEdgeLineStyleOverridden, setHiddenEdgeLineStyleOverridden, kHiddenEdgeLineStyle)
  DG_DISPLAY_STYLE_SWITCH(isHiddenEdgeWeightOverridden, setHiddenEdgeWeightOverridden, kHiddenEdgeWeight)
  DG_DISPLAY_STYLE_SWITCH(getApplyEdgeStyleToLineFlag, setApplyEdgeStyleToLineFlag, kApplyEdgeStyleToLine)
  DG_DISPLAY_STYLE_SWITCH(getHideInPickerFlag, setHideInPickerFlag, kHideInPicker)
#undef DG_DISPLAY_STYLE_SWITCH
  bool getUsage0Flag() const;
  void setUsage0Flag(bool on);
  bool getUsage1Flag() const;
  void setUsage1Flag(bool on);

  // ---- override values: the setters of all but the display mode and the
  // display handler also turn their switch on.
  OdInt32 getDisplayMode() const;
  void setDisplayMode(OdInt32 mode);
  OdInt32 getVisibleEdgeColor() const;
  void setVisibleEdgeColor(OdInt32 color);
  OdInt32 getVisibleEdgeWeight() const;
  void setVisibleEdgeWeight(OdInt32 weight);
  OdInt32 getBackgroundColor() const;
  void setBackgroundColor(OdInt32 color);
  // The fill colour override is also the element colour drawing uses.
  OdInt32 getFillColor() const;
  void setFillColor(OdInt32 color);
  OdInt32 getLineStyle() const;
  void setLineStyle(OdInt32 style);
  OdInt32 getHiddenEdgeLineStyle() const;
  void setHiddenEdgeLineStyle(OdInt32 style);
  OdInt32 getLineWeight() const;
  void setLineWeight(OdInt32 weight);
  // Meant in [0, 1] (1 fully transparent) and kept as given; drawing takes
  // it within that range. One that is not finite is refused (nothing
  // changes, the switch included).
  double getTransparency() const;
  void setTransparency(double transparency);
  // The alpha (255 opaque) the transparency override gives drawing.
  OdUInt8 getTransparencyAlpha() const;
  // Raises the hidden-line transparency switch; kept and refused as the
  // transparency is.
  double getHLineTransparencyThreshold() const;
  void setHLineTransparencyThreshold(double threshold);
  OdUInt64 getMaterial() const;
  void setMaterial(OdUInt64 material);
  OdInt32 getDisplayHandler() const;
  void setDisplayHandler(OdInt32 handler);

  // ---- the preserved items of the document (keys the record does not
  // know), in document order.
  OdUInt32 getXmlItemCount() const;
  // OdError(eInvalidIndex) past the end.
  OdDgProcessedXmlItem getXmlItem(OdUInt32 index) const;
  // False, nothing changed, past the end (the write check has run).
  bool setXmlItem(OdUInt32 index, const OdDgProcessedXmlItem& item);
  void addXmlItem(const OdDgProcessedXmlItem& item);
  bool removeXmlItem(OdUInt32 index);

  // ---- the document
  // Fills the fields from a display style document and takes `id` as the
  // index; keys it does not know are kept.
  void readFromXAttribute(const OdDgProcessedXmlXAttribute& document, OdUInt32 id);
  // Writes the fields into the document (marked to be printed anew) under
  // the index as its id.
  void writeToXAttribute(OdDgProcessedXmlXAttribute& document) const;
  // The record's document as a fresh X-attribute entry: what a store puts
  // on the table. OdError(eNotInitializedYet) while the document class is
  // not registered.
  OdDgXAttributeEntry documentEntry() const;
  // The same with the document made through `kind` (the display-style
  // document class for the form above): OdError(eNotInitializedYet) for
  // none, OdError_NotThatKindOfClass when what it makes is no
  // display-style document.
  OdDgXAttributeEntry documentEntry(OdRxClass* kind) const;
  // The table's add gives the record its index (no write check: the table
  // checked its own).
  void setIndex(OdInt32 index);

  // Copies the settings a view shows into its record: edge, shadow, image
  // map and background switches, the background colour and the render
  // mode. Nothing for no view.
  void applyToView(CDGView* view) const;

  // The style as the visual style its drawing uses, rebuilt on each call
  // (the custom type first).
  void buildVisualStyle(OdGiVisualStyle& style) const;
  // Hands the visual style to traits that take one.
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;

  // A copy that takes another record's X-attributes takes its settings.
  void copyRecordFrom(const OdDgElement& other) override;

private:
  bool flag(OdDgDisplayStyleFields::Flag which) const;
  void setFlag(OdDgDisplayStyleFields::Flag which, bool on);
  // The fields after reading the record's document again when it changed.
  const OdDgDisplayStyleFields& fields() const;
  const OdDgProcessedXmlItemList& preserved() const;
  // Write check, the change, then the document written back.
  template <class F> void change(F f);
  void storeDocument();

  mutable OdDgDisplayStyleFields m_fields;
  mutable OdDgProcessedXmlItemList m_preserved;
  // The document bytes the fields were read from or last written as.
  mutable OdDgXAttributeBytes m_documentSeen;
  mutable bool m_documentKnown = false;
  mutable OdGiVisualStyleDataContainer m_visualStyle;
};
typedef OdSmartPtr<OdDgDisplayStyleTableRecord> OdDgDisplayStyleTableRecordPtr;
