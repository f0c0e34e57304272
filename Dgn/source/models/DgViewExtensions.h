// The two protocol extensions of DGN views: the drawing system's abstract
// view (target, direction, field, lens, clipping, render mode, visual
// style) and the display-style view extension. Both are stateless; their
// instances are attached to OdDgView by odDgViewExtensionsInit.
#pragma once

#include "database/DgHeaderSettings.h"
#include "elements/DgElement.h"
#include "OdCmEntityColor.h"
#include "OdGePoint2d.h"
#include "OdGeVector2d.h"
#include "OdGsLayoutHelper.h"

class OdDgView;

class OdDgAbstractViewPE : public OdAbstractViewPE
{
  RX_DECLARE_MEMBERS(OdDgAbstractViewPE);

public:
  // The drawing system's interface. Queries read the view's display
  // parameters; a view object that is not an element fails changes with
  // eNotThatKindOfClass. A view open for read is opened for write for the
  // change and given back afterwards.
  OdGePoint3d target(const OdRxObject* view) const override;
  OdGeVector3d direction(const OdRxObject* view) const override;
  OdGeVector3d upVector(const OdRxObject* view) const override;
  double fieldWidth(const OdRxObject* view) const override;
  double fieldHeight(const OdRxObject* view) const override;
  bool isPerspective(const OdRxObject* view) const override;
  void setView(OdRxObject* view, const OdGePoint3d& target, const OdGeVector3d& direction,
               const OdGeVector3d& upVector, double fieldWidth, double fieldHeight, bool isPerspective) const override;
  // The model's extents for the view, in eye coordinates; false without a
  // model or extents.
  bool viewExtents(const OdRxObject* view, OdGeExtents3d& eyeExtents) const override;

  // What a DGN view adds. The window corners are (0, 0) and (1, 1) for a
  // parallel view, and setting them or the lens length changes nothing
  // there.
  OdGePoint2d lowerLeftCorner(const OdRxObject* view) const;
  OdGePoint2d upperRightCorner(const OdRxObject* view) const;
  void setViewCorners(OdRxObject* view, const OdGePoint2d& lowerLeft, const OdGePoint2d& upperRight) const;
  void setView(OdRxObject* view, const OdGePoint3d& target, const OdGeVector3d& direction,
               const OdGeVector3d& upVector, double fieldWidth, double fieldHeight, bool isPerspective,
               const OdGeVector2d& viewOffset) const;
  double twistAngle(const OdRxObject* view) const;
  double lensLength(const OdRxObject* view) const;
  void setLensLength(OdRxObject* view, double length) const;
  // Front and back clipping switches (the inverted bits 18 and 19 of the
  // second flag word) and distances (from the target toward the eye).
  bool isFrontClipped(const OdRxObject* view) const;
  void setFrontClipping(OdRxObject* view, bool on) const;
  bool isBackClipped(const OdRxObject* view) const;
  void setBackClipping(OdRxObject* view, bool on) const;
  double frontClipDistance(const OdRxObject* view) const;
  void setFrontClipDistance(OdRxObject* view, double distance) const;
  double backClipDistance(const OdRxObject* view) const;
  void setBackClipDistance(OdRxObject* view, double distance) const;
  // The drawing system's render modes 0 to 6.
  OdUInt32 renderMode(const OdRxObject* view) const;
  void setRenderMode(OdRxObject* view, OdUInt32 mode) const;
  OdDgElementId visualStyle(const OdRxObject* view) const;
  void setVisualStyle(OdRxObject* view, const OdDgElementId& style) const;
  // The id when it belongs to the view's database, else null.
  OdDgElementId compatibleObject(const OdRxObject* view, const OdDgElementId& id) const;
};
typedef OdSmartPtr<OdDgAbstractViewPE> OdDgAbstractViewPEPtr;

class OdDgDisplayStyleViewPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgDisplayStyleViewPE);

public:
  OdDgElementId getDisplayStyleId(const OdDgView* view) const;
  // Asserts write access on the view.
  void setDisplayStyle(OdDgView* view, const OdDgElementId& style) const;
};
typedef OdSmartPtr<OdDgDisplayStyleViewPE> OdDgDisplayStyleViewPEPtr;

// Registers both classes and attaches one instance of each to OdDgView
// (after the DGN classes are registered); the uninit detaches and
// unregisters them. Registering twice fails with eExtendedError,
// unregistering what is not registered with eNotInitializedYet.
void odDgViewExtensionsInit();
void odDgViewExtensionsUninit();

// The background colour a view hands its viewport while its database's
// background colour switch is on: factor times each part times 255, held
// to 0..255 and cut to a whole number, by colour.
OdCmEntityColor odDgScaledBackgroundColor(const OdDgHeaderColor& color);

// Zooms the view to the extents of its model through its abstract view:
// centred, the field the extents times `factor`, the clip planes around
// the depth. Nothing happens without a model or extents, or without the
// abstract view extension; errors while the view is changed end the zoom
// quietly, as a zoom is a convenience.
void odDgViewZoomExtents(OdDgView* view, double factor);
