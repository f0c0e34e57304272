// Multiline styles: the parallel lines, caps and fill a multiline (OdDbMline)
// is drawn with. They live in the drawing's multiline style dictionary
// (OdDbDatabase::getMLStyleDictionaryId) under their names.
#pragma once

#include "OdCmEntityColor.h"
#include "OdDbObject.h"

class OdDbMlineStyle : public OdDbObject
{
  DB_DECLARE_MEMBERS(OdDbMlineStyle)
public:
  OdString dxfName() const override;

  // Back to a new style: no lines, no caps, no joints, no fill (fill colour
  // by layer), both cap angles a right angle, no description. The name stays.
  void initMlineStyle();

  OdString name() const;
  // Names longer than 32 characters or empty are refused (eInvalidInput).
  void setName(const OdString& name);
  OdString description() const;
  void setDescription(const OdString& description);

  // Joints drawn at the vertices.
  bool showMiters() const;
  void setShowMiters(bool on);
  // Caps: a line across the ends, arcs joining inner pairs of lines, an
  // arc joining the outermost lines.
  bool startSquareCap() const;
  void setStartSquareCap(bool on);
  bool startInnerArcs() const;
  void setStartInnerArcs(bool on);
  bool startRoundCap() const;
  void setStartRoundCap(bool on);
  bool endSquareCap() const;
  void setEndSquareCap(bool on);
  bool endInnerArcs() const;
  void setEndInnerArcs(bool on);
  bool endRoundCap() const;
  void setEndRoundCap(bool on);
  // Cap angles in radians, within (0, pi); others are refused.
  double startAngle() const;
  void setStartAngle(double angle);
  double endAngle() const;
  void setEndAngle(double angle);

  bool filled() const;
  void setFilled(bool on);
  OdCmEntityColor fillColor() const;
  void setFillColor(const OdCmEntityColor& color);

  // The lines, ordered from the largest offset to the smallest (the order
  // the file holds them in); a line added with an offset already present
  // comes after the lines of that offset. Answers the new line's index.
  int numElements() const;
  int addElement(double offset, const OdCmEntityColor& color, const OdDbObjectId& linetypeId);
  // eInvalidIndex outside 0 .. numElements()-1. The line type is null when
  // the style names one the drawing does not hold.
  void getElementAt(int index, double& offset, OdCmEntityColor& color, OdDbObjectId& linetypeId) const;
  void removeElementAt(int index);

protected:
  OdDbMlineStyle();
};
typedef OdSmartPtr<OdDbMlineStyle> OdDbMlineStylePtr;
