// The layout helper: sets up one view per viewport of the active layout of
// a drawing on a device, and the abstract view interface through which
// callers read and change the view of a viewport.
//
// The graphics system does not know the drawing database. What it needs of
// a layout it asks through OdGsLayoutSource, which the database's drawing
// context implements.
#pragma once

#include <vector>

#include "OdGsDevice.h"

// One viewport of a layout as the layout helper needs it.
struct OdGsViewportInfo
{
  OdIntPtr viewportId = -1;
  OdDbStub* viewportObjectId = nullptr;
  // The view.
  OdGePoint3d target;
  OdGeVector3d direction = OdGeVector3d::kZAxis;  // from target to camera
  OdGeVector3d upVector = OdGeVector3d::kYAxis;
  double fieldWidth = 1.0;
  double fieldHeight = 1.0;
  bool perspective = false;
  // Where a model viewport lies on the paper (unused for the paper view and
  // for model layouts); a clip polygon in paper units replaces the
  // rectangle when it has three points or more.
  OdGePoint2d paperCenter;
  double paperWidth = 0.0;
  double paperHeight = 0.0;
  std::vector<OdGePoint2d> paperClip;
  bool isOn = true;
  // What the viewport shows.
  std::vector<OdGiDrawablePtr> drawables;
};

class OdGsLayoutSource
{
public:
  virtual ~OdGsLayoutSource() = default;
  // Model layouts have one view; paper layouts have the paper view first,
  // then their model viewports.
  virtual bool isModelLayout() const = 0;
  virtual OdUInt32 numViewports() const = 0;
  virtual OdGsViewportInfo viewportAt(OdUInt32 index) const = 0;
  // The viewport that is current in the layout (index into the above).
  virtual OdUInt32 activeViewportIndex() const { return 0; }
};

// A device whose views are those of a layout; everything else is the
// underlying device's.
class OdGsLayoutHelper : public OdGsDevice
{
public:
  // The views of the active layout of the context's drawing. The context
  // must also be an OdGsLayoutSource (the database's context is);
  // OdError(eNotApplicable) otherwise, OdError(eNullPtr) without a device.
  static OdSmartPtr<OdGsLayoutHelper> setupActiveLayoutViews(OdGsDevice* pDevice, OdGiContext* pContext);
  static OdSmartPtr<OdGsLayoutHelper> setupLayoutViews(OdGsDevice* pDevice, OdGiContext* pContext,
                                                       const OdGsLayoutSource& layout);

  OdGsDevice* underlyingDevice() const { return m_device.get(); }
  OdGsView* activeView() const { return m_activeView.get(); }
  void makeViewActive(OdGsView* pView) { m_activeView = pView; }

  OdRxDictionaryPtr properties() override { return m_device->properties(); }
  void setUserGiContext(OdGiContext* p) override { m_device->setUserGiContext(p); }
  OdGiContext* userGiContext() const override { return m_device->userGiContext(); }
  // Places the model viewports on the paper view for the new size.
  void onSize(const OdGsDCRect& outputRect) override;
  void getSize(OdGsDCRect& outputRect) const override { m_device->getSize(outputRect); }
  void update(OdGsDCRect* pUpdatedRect = nullptr) override;
  void invalidate() override { m_device->invalidate(); }
  OdGsViewPtr createView(const OdGsClientViewInfo* pInfo = nullptr, bool enable = false) override
  {
    return m_device->createView(pInfo, enable);
  }
  void addView(OdGsView* pView) override { m_device->addView(pView); }
  bool eraseView(OdGsView* pView) override { return m_device->eraseView(pView); }
  void eraseAllViews() override { m_device->eraseAllViews(); }
  int numViews() const override { return m_device->numViews(); }
  OdGsView* viewAt(int i) override { return m_device->viewAt(i); }
  bool setBackgroundColor(ODCOLORREF c) override { return m_device->setBackgroundColor(c); }
  ODCOLORREF getBackgroundColor() override { return m_device->getBackgroundColor(); }
  void setLogicalPalette(const ODCOLORREF* p, int n) override { m_device->setLogicalPalette(p, n); }
  const ODCOLORREF* getLogicalPalette(int& n) const override { return m_device->getLogicalPalette(n); }

protected:
  OdGsLayoutHelper() = default;

private:
  void placeModelViews();

  OdGsDevicePtr m_device;
  OdGsViewPtr m_activeView;
  bool m_isModel = true;
  std::vector<OdGsViewportInfo> m_viewports;  // parallel to the views made
  std::vector<OdGsViewPtr> m_layoutViews;
};
typedef OdSmartPtr<OdGsLayoutHelper> OdGsLayoutHelperPtr;

// The view of a viewport as callers read and change it. The graphics
// system's own views answer through odgsViewAbstractViewPE; the database
// provides the same interface for its viewport records.
class OdAbstractViewPE : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdAbstractViewPE)

public:
  virtual OdGePoint3d target(const OdRxObject* pView) const = 0;
  virtual OdGeVector3d direction(const OdRxObject* pView) const = 0;
  virtual OdGeVector3d upVector(const OdRxObject* pView) const = 0;
  virtual double fieldWidth(const OdRxObject* pView) const = 0;
  virtual double fieldHeight(const OdRxObject* pView) const = 0;
  virtual bool isPerspective(const OdRxObject* pView) const = 0;
  virtual void setView(OdRxObject* pView, const OdGePoint3d& target, const OdGeVector3d& direction,
                       const OdGeVector3d& upVector, double fieldWidth, double fieldHeight, bool isPerspective) const = 0;
  // The extents of what the view shows, in eye coordinates (relative to the
  // target, x right and y up on the screen). False when it shows nothing.
  virtual bool viewExtents(const OdRxObject* pView, OdGeExtents3d& eyeExtents) const = 0;
  // Eye to world.
  virtual OdGeMatrix3d eyeToWorld(const OdRxObject* pView) const;
  // Fits the view to its extents, enlarged by the factor.
  virtual bool zoomExtents(OdRxObject* pView, double coef = 1.02) const;
  // As zoomExtents, to extents its caller already took from viewExtents:
  // they cost a drawing of everything the view shows.
  bool zoomToEyeExtents(OdRxObject* pView, const OdGeExtents3d& eyeExtents, double coef = 1.02) const;

  // What a stored view keeps beside its frame. A view that keeps none of
  // it (the graphics system's views, viewport entities) answers
  // OdError(eNotApplicable) and changes nothing.
  // The camera's lens in millimetres of a 36 x 24 mm frame.
  virtual double lensLength(const OdRxObject* pView) const;
  virtual void setLensLength(OdRxObject* pView, double lensLength) const;
  // The part of the device the view takes, corners from 0 to 1.
  virtual void viewport(const OdRxObject* pView, OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const;
  virtual void setViewport(OdRxObject* pView, const OdGePoint2d& lowerLeft, const OdGePoint2d& upperRight) const;
  // Clipping planes, at distances from the target along the direction
  // (toward the camera positive). A front plane "at the eye" clips at the
  // camera whatever its distance says.
  virtual bool isFrontClipped(const OdRxObject* pView) const;
  virtual void setFrontClipOn(OdRxObject* pView, bool on) const;
  virtual double frontClipDistance(const OdRxObject* pView) const;
  virtual void setFrontClipDistance(OdRxObject* pView, double distance) const;
  virtual bool isFrontClipAtEye(const OdRxObject* pView) const;
  virtual void setFrontClipAtEye(OdRxObject* pView, bool atEye) const;
  virtual bool isBackClipped(const OdRxObject* pView) const;
  virtual void setBackClipOn(OdRxObject* pView, bool on) const;
  virtual double backClipDistance(const OdRxObject* pView) const;
  virtual void setBackClipDistance(OdRxObject* pView, double distance) const;
  // The render mode, 0 to 6 as OdGsView::RenderMode numbers them.
  virtual OdUInt32 renderMode(const OdRxObject* pView) const;
  virtual void setRenderMode(OdRxObject* pView, OdUInt32 mode) const;
  // The visual style object; null for none.
  virtual OdDbStub* visualStyleId(const OdRxObject* pView) const;
  virtual void setVisualStyleId(OdRxObject* pView, OdDbStub* visualStyleId) const;
};

typedef OdSmartPtr<OdAbstractViewPE> OdAbstractViewPEPtr;

// The abstract view interface of the graphics system's views; null for
// objects that are not OdGsView.
OdAbstractViewPE* odgsViewAbstractViewPE(const OdRxObject* pView);
