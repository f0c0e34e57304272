// The gradient fill of a closed element as a coloured mesh, triangulated
// once per tolerance and kept with the element, so that a view drawn again
// at the same zoom does not triangulate again.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "OdCmEntityColor.h"
#include "OdGeExtents3d.h"
#include "OdGePoint3d.h"
#include "OdSmartPtr.h"
#include "OdString.h"
#include "OdVariant.h"

class OdDgCmColor;
class OdDgElement;
class OdGiGeometry;
class OdGiSubEntityTraits;

// One colour stop: a position along the gradient (0 to 1) and a colour with
// red in the low byte, then green, then blue.
struct OdDgGradientKey
{
  double position = 0.0;
  OdUInt32 color = 0;
};

// The gradient of a filled element, a plain value. It always holds at least
// two keys: the operations never leave it fewer, since drawing interpolates
// between neighbouring stops.
class OdDgGradientFill
{
public:
  enum OdDgGradientType
  {
    kLinear = 1,
    kCurved = 2,
    kCylindrical = 3,
    kSpherical = 4,
    kHemispherical = 5
  };

  OdDgGradientFill();
  virtual ~OdDgGradientFill() = default;
  OdDgGradientFill(const OdDgGradientFill&) = default;
  OdDgGradientFill& operator=(const OdDgGradientFill&) = default;

  double getAngle() const { return m_angle; }
  void setAngle(double angle) { m_angle = angle; }
  double getShift() const { return m_shift; }
  void setShift(double shift) { m_shift = shift; }
  double getWhiteIntensity() const { return m_white; }
  // Clamps into [0, 1] and answers what it stored.
  double setWhiteIntensity(double value);
  // Files may carry any number; whatever is not 1 to 5 reads as linear.
  OdDgGradientType getType() const;
  OdInt32 getStoredType() const { return m_type; }
  void setType(OdInt32 type) { m_type = type; }
  bool getInvertFlag() const { return m_invert; }
  void setInvertFlag(bool on) { m_invert = on; }
  bool getOutlineFlag() const { return m_outline; }
  void setOutlineFlag(bool on) { m_outline = on; }

  // Indices are taken as 16-bit values, as the stored count is.
  OdUInt16 getKeyCount() const { return static_cast<OdUInt16>(m_keys.size()); }
  // OdError(eInvalidIndex) past the last key.
  OdDgGradientKey getKey(OdUInt32 index) const;
  bool setKeyColor(OdUInt32 index, OdUInt32 color);
  // False for a position outside [0, 1]; otherwise the key goes before the
  // first key whose position lies beyond it, keeping the order ascending.
  bool addKey(const OdDgGradientKey& key);
  // Only inner keys go: the first and the last stay.
  bool removeKey(OdUInt32 index);
  // Nothing changes for fewer than two keys or a position outside
  // [-1e-10, 1 + 1e-10].
  void setKeys(const std::vector<OdDgGradientKey>& keys);
  const std::vector<OdDgGradientKey>& keys() const { return m_keys; }

  // Angles, intensities and positions within 1e-10; the shift takes no part.
  bool operator==(const OdDgGradientFill& other) const;
  bool operator!=(const OdDgGradientFill& other) const { return !(*this == other); }

private:
  double m_angle = 0.0;
  double m_white = 1.0;
  double m_shift = 0.0;
  bool m_invert = false;
  bool m_outline = false;
  OdInt32 m_type = kLinear;
  std::vector<OdDgGradientKey> m_keys;
};

// Generic code (property sheets, comparisons by name) sees a gradient fill
// under the members "Type", "Angle", "WhiteIntensity", "Shift", "Invert",
// "Outline" and "Keys", and each key under "Position" and "Color". Types
// are 32-bit integers, flags booleans, "Keys" the key count (read only),
// "Color" the RGB value as a 32-bit integer. An unknown name reads empty;
// a setter answers false for an unknown name, a read-only member or a
// value of another kind, and each member's own setter rules apply.
const std::vector<OdString>& odDgGradientFillMemberNames();
const std::vector<OdString>& odDgGradientKeyMemberNames();
OdVariant odDgGetGradientMember(const OdDgGradientFill& gradient, const OdString& name);
bool odDgSetGradientMember(OdDgGradientFill& gradient, const OdString& name, const OdVariant& value);
OdVariant odDgGetGradientKeyMember(const OdDgGradientKey& key, const OdString& name);
bool odDgSetGradientKeyMember(OdDgGradientKey& key, const OdString& name, const OdVariant& value);

// The drawing kit's entity colour that carries the DGN colour's raw 32-bit
// value: true colour first, then the raw value through the kit's colour
// setter. A method byte the kit does not know leaves true colour black.
OdCmEntityColor odDgCmColorToEntityColor(const OdDgCmColor& color);
// Packed RGB (red in the low byte) to hue in degrees [0, 360), saturation
// and value in [0, 1], in that order.
void odDgRgbToHsv(double hsv[3], OdUInt32 rgb);
// Back to packed RGB; components are truncated, not rounded.
OdUInt32 odDgHsvToRgb(const double hsv[3]);

// The gradient fill linkage (id 0x41, kind word 8, second word 1) behind
// its 4-byte header: angle, white intensity, shift, key count, type, flags,
// then 16 bytes per key whose colour word holds red, blue, green. A file's
// keys are completed to run from 0 to 1. False when the bytes are not such
// a linkage or end before its keys do; `out` is then unchanged.
bool odDgReadGradientLinkage(const OdUInt8* linkage, std::size_t size, OdDgGradientFill& out);
// The data bytes (after the header) of the linkage for `gradient`.
std::vector<OdUInt8> odDgGradientLinkageData(const OdDgGradientFill& gradient);

struct OdDgGradientMeshCache
{
  std::vector<OdGePoint3d> vertices;
  std::vector<OdInt32> faceList;
  // One 0 (invisible) per vertex entry of the face list: the triangles'
  // edges are not the boundary's and are not drawn.
  std::vector<OdUInt8> edgeVisibilities;
  std::vector<OdCmEntityColor> vertexColors;
  double tolerance = 0.0;
  // The longest edge the triangles keep to. Handed to a builder, the one
  // of the mesh held so far (0 without one).
  double edgeLength = 0.0;
  // The edge length asked for was shorter than a thirtieth of the
  // boundary's largest span, which was taken instead.
  bool limited = false;
  bool valid = false;
};
typedef std::shared_ptr<OdDgGradientMeshCache> OdDgGradientMeshCachePtr;

// How many drawing deviations the mesh's edges may be long.
constexpr double kOdDgGradientEdgeDeviations = 50.0;

// The chord tolerance of the mesh: 50 curve deviations in world units
// (divided by the world-to-eye scale); when that comes to nothing, the
// boundary's diagonal / 5000, or 1e-4 without valid extents.
double odDgGradientTolerance(double curveDeviation, double worldToEyeScale, const OdGeExtents3d& boundary);

// Fills the mesh of the gradient over the boundary at the tolerance when the
// cache does not hold one for it; answers whether it produced one (false
// also where the mesh held is as fine as this one could be: the mesh's
// edgeLength comes in as the held one's). The drawing code supplies it
// with the gradient.
typedef std::function<bool(const OdDgElement& boundary, double tolerance, OdDgGradientMeshCache& mesh)>
  OdDgGradientMeshBuilder;

// Draws the gradient over `boundary` as one shell with per-vertex colours
// through the element's cache (made on first use); the traits' draw flags
// gain 0x10 for the shell and are restored after. False when there was
// nothing to draw (no valid mesh). `closed` is the boundary's closed-region
// test, done by the caller's fill helpers.
bool odDgDrawGradientFill(OdDgElement& boundary, bool closed, OdGiGeometry& geometry, OdGiSubEntityTraits& traits,
                          double curveDeviation, double worldToEyeScale, const OdDgGradientMeshBuilder& triangulate);

