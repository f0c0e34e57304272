#pragma once
// The dump object: the last stop of every straight-line primitive. It decides
// what the current output device receives for a polyline in device
// coordinates: nothing (extents probe, swallowed frames), an image placement,
// a circle, a dot, a line or a polyline with its redundant points removed.
// It reads and clears the shared drawing state.

#include "OdGePoint3d.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"
#include "PointReduction.h"

class OdGiDumper : public OdRxObject
{
public:
  virtual void output(const OdString& label, const OdRxObject* value) = 0;
  virtual void output(const OdString& label) = 0;
  virtual void output(const OdString& label, const OdString& value) = 0;
  virtual void outputPolyline(int count, const OdGePoint3d* points) = 0;
  virtual void pushIndent() = 0;
  virtual void popIndent() = 0;
  virtual int currIndent() const = 0;
};

class OdGiDumperImpl : public OdGiDumper
{
public:
  static OdSmartPtr<OdGiDumperImpl> createObject();

  // Labelled dumps have no output here.
  void output(const OdString&, const OdRxObject*) override {}
  void output(const OdString&) override {}
  void output(const OdString&, const OdString&) override {}
  void outputPolyline(int count, const OdGePoint3d* points) override;
  void pushIndent() override { m_indent += 2; }
  void popIndent() override { m_indent -= 2; }
  int currIndent() const override { return m_indent; }

  // Points closer than this in both axes are one point.
  static constexpr double kPointTolerance = 0.001;

private:
  bool drawDetectedCircle(int count, const OdGePoint3d* points);
  int m_indent = 0;
  PolylineReducer m_reducer;
};
typedef OdSmartPtr<OdGiDumperImpl> OdGiDumperImplPtr;
