// The section clip (type 106, subtype 1): a clip box placed by an origin
// and a rotation, reaching a signed length along its X axis, bounded along
// Y by an upper and a lower offset and along Z by a front and a back depth;
// six switches say which planes clip, a seventh flag is carried along.
// The values live in the clip data X-attributes (0x006D/0 and 0x006D/1),
// which every reader of the clip shares: the getters read them, and each
// setter that changes a value writes both anew (with the extended type
// X-attribute 0x56EC/0 when the element has none). Included through
// DgDetailingSymbol.h.
#pragma once

#include "elements/DgElement.h"
#include "OdGePoint3dArray.h"

class OdDgSectionClip : public OdDgGraphicsElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgSectionClip);

public:
  // A new clip: all distances zero, the flags off, the identity rotation
  // at the origin, stored in its X-attributes at once.
  OdDgSectionClip();

  // Each setter checks write access (OdError(eNotOpenForWrite)); a double
  // that is not finite is refused with eInvalidInput and nothing changes.
  bool getAuxiliaryFlag() const;
  OdResult setAuxiliaryFlag(bool on);
  bool getClipStart() const;
  OdResult setClipStart(bool on);
  bool getClipEnd() const;
  OdResult setClipEnd(bool on);
  bool getClipUpper() const;
  OdResult setClipUpper(bool on);
  bool getClipLower() const;
  OdResult setClipLower(bool on);
  bool getClipFront() const;
  OdResult setClipFront(bool on);
  bool getClipBack() const;
  OdResult setClipBack(bool on);
  double getFrontDepth() const;
  OdResult setFrontDepth(double d);
  double getBackDepth() const;
  OdResult setBackDepth(double d);
  double getUpperOffset() const;
  OdResult setUpperOffset(double d);
  double getLowerOffset() const;
  OdResult setLowerOffset(double d);
  // The clip's axes in the first three columns; its translation is not
  // kept.
  OdGeMatrix3d getRotation() const;
  OdResult setRotation(const OdGeMatrix3d& rotation);
  OdGePoint3d getOrigin() const;
  OdResult setOrigin(const OdGePoint3d& origin);
  // Signed: negative when the section line runs against the clip's X axis.
  double getLength() const;
  OdResult setLength(double length);
  // The text kept in the string linkage of key 50.
  OdString getName() const;
  OdResult setName(const OdString& name);

  // All values at once, as the X-attributes hold them.
  struct Values
  {
    bool flags[7] = {false, false, false, false, false, false, false};  // aux, start, end, front, back, upper, lower
    double upper = 0.0, lower = 0.0, front = 0.0, back = 0.0;
    OdGeMatrix3d rotation;
    OdGePoint3d origin;
    double length = 0.0;
  };
  Values values() const;

  // The eight corners of the clip box: the rectangle at -front depth, then
  // the rectangle at -back depth, each in the order P0 (origin + lower
  // offset along Y), P1 (P0 + length along X), P2 (P1 up to the upper
  // offset), P3 (P2 back along X). The array is emptied first. A clip whose
  // depths are equal gives two coincident rectangles: the box is flat, as
  // stored, and no thickness is made up for it.
  void getClipVolumePoints(OdGePoint3dArray& points) const;

  // The drawing: the rectangle P0-P3 in the clip's XY plane with ticks at
  // its corners (weight 3) and the edges between them (line style entry 4).
  bool subWorldDraw(OdGiWorldDraw* wd) const override;

  // A change of units scales the five distances and the origin; the
  // rotation stays.
  void scaleProperties(double factor) override;

protected:
  // The box follows the transform: the origin and the five distance ends
  // move as points, the axes as directions (rebuilt when the transform
  // flattens one), and each distance keeps its sign.
  OdResult transformRecord(const OdGeMatrix3d& xform) override;

private:
  OdResult change(const std::function<void(Values&)>& edit);
  void store(const Values& v);
};
typedef OdSmartPtr<OdDgSectionClip> OdDgSectionClipPtr;
