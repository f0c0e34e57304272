// What the chain code shares between its files: where the chain record's
// own fields lie, one view of a member through its 2D or 3D curve
// interface, and the guards that keep walks over members bounded.
#pragma once

#include <vector>

#include "elements/DgElement.h"
#include "OdGeCurve2d.h"
#include "OdGeCurve3d.h"

class OdDgCurveElement2d;
class OdDgCurveElement3d;

namespace OdDgChainSupport
{
// Header (36) and display block (72), then the member count and the chain
// word.
constexpr std::size_t kMemberCountAt = 108;
constexpr std::size_t kChainWordAt = 112;
// Chains nested deeper than this (or holding themselves, as a damaged file
// can make them) are cut there.
constexpr int kMaxNesting = 32;
// Stroke points of one member, whatever the tolerance asks.
constexpr std::size_t kMaxStrokePoints = 100000;

OdUInt32 readU32At(const OdDgByteArray& bytes, std::size_t at);

// A member asked through its curve interface: 2D members get their
// arguments reduced to x and y and answer with z = 0.
class MemberCurve
{
public:
  explicit MemberCurve(const OdDgElement* element);
  bool isCurve() const { return m_c2 || m_c3; }
  bool is2d() const { return m_c2 != nullptr; }
  OdResult startPoint(OdGePoint3d& p) const;
  OdResult endPoint(OdGePoint3d& p) const;
  OdResult startParam(double& t) const;
  OdResult endParam(double& t) const;
  OdResult pointAtParam(double t, OdGePoint3d& p) const;
  OdResult paramAtPoint(const OdGePoint3d& p, double& t) const;
  OdResult distAtParam(double t, double& d) const;
  OdResult paramAtDist(double d, double& t) const;
  OdResult firstDeriv(double t, OdGeVector3d& v) const;
  OdResult secondDeriv(double t, OdGeVector3d& v) const;
  OdResult reverse(OdDgElement* writable) const;
  // The member's kit curve in 3D (2D curves lifted to z = 0); null when it
  // gives none. The caller owns it.
  // Circles, polylines and NURBS curves of 2D members come stroked into a
  // 3D polyline: the chain's own measures and drawing work on that form.
  OdGeCurve3d* kitCurve3d() const;
  // The same with every 2D curve in its exact 3D form (a circle stays a
  // circle, a NURBS curve keeps its poles), for the kit curve handed out.
  OdGeCurve3d* exactKitCurve3d() const;

private:
  OdGeCurve3d* liftedKitCurve(bool exact) const;

  const OdDgCurveElement2d* m_c2 = nullptr;
  const OdDgCurveElement3d* m_c3 = nullptr;
};

// Counts how deep chain operations nest on this thread; ok() is false past
// kMaxNesting.
class NestingGuard
{
public:
  NestingGuard();
  ~NestingGuard();
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
  bool ok() const { return m_ok; }

private:
  bool m_ok;
};

// Opens an element for write for the life of the object and puts its
// open mode back afterwards.
class OpenForWrite
{
public:
  explicit OpenForWrite(OdDgElement* element);
  ~OpenForWrite();
  OpenForWrite(const OpenForWrite&) = delete;
  OpenForWrite& operator=(const OpenForWrite&) = delete;

private:
  OdDgElement* m_element;
  OdDgOpenMode m_mode;
};

bool sameModifiers(const OdGiDgLinetypeModifiers& a, const OdGiDgLinetypeModifiers& b);
// The flags word of the stored modifiers: bit 0 dash scale, 1 gap scale,
// 2 start width, 3 end width, 4-5 shift, 6-7 corners.
OdUInt32 modifierFlags(const OdGiDgLinetypeModifiers& m);
// A line string member with a break vertex (a coordinate beyond 1e100).
bool hasDisconnect(const OdDgElement* element);
// The normal of a member's kit curve when it is planar (conics, planar
// splines).
bool planeNormalOf(const OdDgElement* element, OdGeVector3d& normal);
// Appends the points that define a member's kit curve (its vertices, or
// its stroke at `tolerance` for curved ones); false, nothing appended,
// for a member without a bounded curve.
bool planePointsOf(const OdDgElement* element, double tolerance, std::vector<OdGePoint3d>& points);
} // namespace OdDgChainSupport

// Puts a line's ends through its curve interface (the lines' own setters
// stand behind it).
OdResult odDgSetLineEnds(OdDgCurveElement3d* line, const OdGePoint3d& start, const OdGePoint3d& end);
OdResult odDgSetLineEnds(OdDgCurveElement2d* line, const OdGePoint3d& start, const OdGePoint3d& end);

// A new curve element outside any database standing for the kit curve (a
// 2D one in the XY plane unless `threeD`); null when no element kind sets
// itself from that curve.
OdDgElementPtr odDgCreateCurveElementFromKit(const OdGeCurve3d& curve, bool threeD);
