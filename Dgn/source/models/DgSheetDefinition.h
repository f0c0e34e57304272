// The sheet of a model: the printable area (origin, rotation, size), the
// paper margins around it, the annotation scale and the unit and size name
// of the sheet. Setters that change a value one of the sheet linkages holds
// mark that linkage for rebuilding.
#pragma once

#include "elements/DgUnitDefinition.h"

class SheetDefinition
{
public:
  static constexpr int kStandardSizeCount = 22;  // 0 is the custom size

  bool sheetLinkageChanged() const { return m_sheetChanged; }
  bool annotationScaleLinkageChanged() const { return m_scaleChanged; }
  bool extensionLinkageChanged() const { return m_extensionChanged; }
  void clearChangeFlags() { m_sheetChanged = m_scaleChanged = m_extensionChanged = false; }

  bool getShowSheetBoundary() const { return m_showBoundary; }
  void setShowSheetBoundary(bool on);
  bool getShowPrintArea() const { return m_showPrintArea; }
  void setShowPrintArea(bool on);
  double getOriginX() const { return m_originX; }
  double getOriginY() const { return m_originY; }
  void setOrigin(double x, double y);
  double getRotation() const { return m_rotation; }
  void setRotation(double r);
  double getWidth() const { return m_width; }
  double getHeight() const { return m_height; }
  // Sizes are kept only above 1e-10, margins only from 0 up; other values
  // (not-a-number included) are ignored without an error.
  void setWidth(double w);
  void setHeight(double h);
  double getTopMargin() const { return m_top; }
  double getLeftMargin() const { return m_left; }
  double getBottomMargin() const { return m_bottom; }
  double getRightMargin() const { return m_right; }
  void setTopMargin(double m);
  void setLeftMargin(double m);
  void setBottomMargin(double m);
  void setRightMargin(double m);
  double getAnnotationScale() const { return m_annotationScale; }
  // Only above 1e-10.
  void setAnnotationScale(double s);
  OdInt32 getExtensionValue() const { return m_extension; }
  void setExtensionValue(OdInt32 v);
  OdString getSizeName() const { return m_sizeName; }
  void setSizeName(const OdString& name) { m_sizeName = name; }
  const UnitDefinition& getSheetUnit() const { return m_unit; }
  // The unit is stored in the sheet linkage: a new one marks it, or it
  // would be lost at the next write.
  void setSheetUnit(const UnitDefinition& def)
  {
    if (m_unit == def)
      return;
    m_unit = def;
    m_sheetChanged = true;
  }

  // Index 0 names the sheet "CUSTOM"; 1 to 21 a standard paper (metres,
  // landscape) with its margins; anything above 21 changes nothing.
  void setStandardSheetSize(int index);
  // Origin, size and margins times `factor` (marking the sheet linkage for
  // rewriting); rotation, scale and unit stay.
  void scale(double factor);
  bool isSheetBoundaryShown() const { return m_showBoundary; }
  // The print area shows only with a margin that is not 0.
  bool isPrintAreaShown() const;

private:
  bool m_sheetChanged = false;
  bool m_scaleChanged = false;
  bool m_extensionChanged = false;
  bool m_showBoundary = false;
  bool m_showPrintArea = false;
  double m_originX = 0.0;
  double m_originY = 0.0;
  double m_rotation = 0.0;
  double m_width = 297.0;
  double m_height = 210.0;
  double m_top = 0.0;
  double m_left = 0.0;
  double m_bottom = 0.0;
  double m_right = 0.0;
  double m_annotationScale = 1.0;
  OdInt32 m_extension = 0;
  OdString m_sizeName;
  UnitDefinition m_unit{1, 2, 1000.0, 1.0, OdString("mm")};
};
