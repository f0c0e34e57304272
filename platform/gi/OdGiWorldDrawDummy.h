// A world draw that draws nothing: traits, world draw, world geometry and
// drawing context in one object. Code that must run a drawable's drawing
// for its side effects alone (a drawable that lays out and caches what it
// measures while it draws) draws into it.
//
// Every trait setter is ignored and every getter answers 0, null or an
// empty value; every primitive is dropped; model transforms are not kept,
// so the model-to-world transform stays the identity. Of the other
// questions only the regeneration type (standard display) and the number
// of isolines (4) have answers other than false, 0 or null.
#pragma once

#include "OdGiDrawable.h"
#include "OdGiGeometry.h"

class OdGiWorldDraw_Dummy : public OdGiSubEntityTraits,
                            public OdGiWorldDraw,
                            public OdGiWorldGeometry,
                            public OdGiContext
{
public:
  // OdGiSubEntityTraits
  void setColor(OdUInt16) override {}
  void setTrueColor(const OdCmEntityColor&) override {}
  void setLayer(OdDbStub*) override {}
  void setLineType(OdDbStub*) override {}
  void setSelectionMarker(OdGiSelectionMarker) override {}
  void setFillType(OdGiFillType) override {}
  void setLineWeight(int) override {}
  void setLineTypeScale(double = 1.0) override {}
  void setThickness(double) override {}
  void setPlotStyleName(OdDbStub*) override {}
  void setTransparency(const OdGiTransparency&) override {}
  void setDrawFlags(OdUInt32) override {}
  void setMaterial(OdDbStub*) override {}
  OdUInt16 color() const override { return 0; }
  OdCmEntityColor trueColor() const override { return OdCmEntityColor(); }
  OdDbStub* layer() const override { return nullptr; }
  OdDbStub* lineType() const override { return nullptr; }
  OdGiFillType fillType() const override { return OdGiFillType(0); }
  int lineWeight() const override { return 0; }
  double lineTypeScale() const override { return 0.0; }
  double thickness() const override { return 0.0; }
  OdDbStub* plotStyleName() const override { return nullptr; }
  OdGiTransparency transparency() const override { return OdGiTransparency(); }
  OdUInt32 drawFlags() const override { return 0; }
  OdDbStub* material() const override { return nullptr; }

  // OdGiCommonDraw / OdGiWorldDraw
  OdGiWorldGeometry& geometry() const override { return const_cast<OdGiWorldDraw_Dummy&>(*this); }
  OdGiGeometry& rawGeometry() const override { return const_cast<OdGiWorldDraw_Dummy&>(*this); }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  OdGiSubEntityTraits& subEntityTraits() const override { return const_cast<OdGiWorldDraw_Dummy&>(*this); }
  bool regenAbort() const override { return false; }
  double deviation(OdGiDeviationType, const OdGePoint3d&) const override { return 0.0; }
  OdUInt32 numberOfIsolines() const override { return 4; }
  OdGiContext* context() const override
  {
    return const_cast<OdGiContext*>(static_cast<const OdGiContext*>(this));
  }
  bool isDragging() const override { return false; }

  // OdGiWorldGeometry: everything is dropped.
  void polyline(OdInt32, const OdGePoint3d*, const OdGeVector3d* = nullptr, const OdGeVector3d* = nullptr,
                OdGiSelectionMarker = -1) override
  {
  }
  void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType = kOdGiArcSimple,
                   const OdGeVector3d* = nullptr) override
  {
  }
  void circle(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d* = nullptr) override {}
  void circle(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&) override {}
  void circularArc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d&, double,
                   OdGiArcType = kOdGiArcSimple) override
  {
  }
  void polygon(OdInt32, const OdGePoint3d*) override {}
  void polygon(OdInt32, const OdGePoint3d*, const OdGeVector3d*) override {}
  void pline(const OdGiPolyline&, OdUInt32 = 0, OdUInt32 = 0) override {}
  void ellipArc(const OdGeEllipArc3d&, const OdGePoint3d* = nullptr, OdGiArcType = kOdGiArcSimple) override {}
  void nurbs(const OdGeNurbCurve3d&) override {}
  void text(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, double, double, double,
            const OdString&) override
  {
  }
  void text(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const OdChar*, OdInt32, bool,
            const OdGiTextStyle*) override
  {
  }
  void shape(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, int, const OdGiTextStyle*) override {}
  void xline(const OdGePoint3d&, const OdGePoint3d&) override {}
  void ray(const OdGePoint3d&, const OdGePoint3d&) override {}
  void mesh(OdInt32, OdInt32, const OdGePoint3d*, const OdGiEdgeData* = nullptr, const OdGiFaceData* = nullptr,
            const OdGiVertexData* = nullptr) override
  {
  }
  void shell(OdInt32, const OdGePoint3d*, OdInt32, const OdInt32*, const OdGiEdgeData* = nullptr,
             const OdGiFaceData* = nullptr, const OdGiVertexData* = nullptr) override
  {
  }
  void worldLine(const OdGePoint3d[2]) override {}
  void edge(const OdGiEdge2dArray&) override {}
  void image(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const OdGiRasterImage*,
             const OdGePoint2d* = nullptr, OdUInt32 = 0) override
  {
  }
  void pushClipBoundary(OdGiClipBoundary*) override {}
  void pushClipBoundary(OdGiClipBoundary*, OdGiAbstractClipBoundary*) override {}
  void popClipBoundary() override {}
  void pushModelTransform(const OdGeMatrix3d&) override {}
  void pushModelTransform(const OdGeVector3d&) override {}
  void popModelTransform() override {}
  OdGeMatrix3d getModelToWorldTransform() const override { return OdGeMatrix3d(); }
  OdGeMatrix3d getWorldToModelTransform() const override { return OdGeMatrix3d(); }
  // Nested drawables are not drawn: they would only draw into nothing.
  void draw(const OdGiDrawable*) override {}
  void setExtents(const OdGePoint3d*) override {}
};
