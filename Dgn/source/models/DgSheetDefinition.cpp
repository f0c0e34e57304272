/*
 * Sets the values of a sheet and notes which of three linkages has to be rebuilt for them. The
 * size, margin and annotation scale setters drop unusable numbers and then mark nothing; the
 * origin, rotation, switch and extension setters take what they get and mark even when the value
 * stays the same. A standard paper goes through those same setters, while scaling works on the
 * fields directly.
 */
#include "models/DgSheetDefinition.h"

#include <cmath>

namespace
{
struct StandardSize
{
  const char* name;
  double width;
  double height;
  double margin;
};

const StandardSize kSizes[SheetDefinition::kStandardSizeCount] = {
    {"CUSTOM", 0, 0, 0},
    {"ANSI A", 0.2794, 0.2159, 0},
    {"ANSI A (Cut Sheet)", 0.2794, 0.2159, 0.00635},
    {"ANSI B", 0.4318, 0.2794, 0},
    {"ANSI B (Cut Sheet)", 0.4318, 0.2794, 0.00635},
    {"ANSI C", 0.5588, 0.4318, 0},
    {"ANSI C (Cut Sheet)", 0.5588, 0.4318, 0.00635},
    {"ANSI D", 0.8636, 0.5588, 0},
    {"ANSI D (Cut Sheet)", 0.8636, 0.5588, 0.00635},
    {"ANSI E)", 1.1176, 0.8636, 0},
    {"ANSI E (Cut Sheet)", 1.1176, 0.8636, 0.00635},
    {"Arch A", 0.3048, 0.2286, 0},
    {"Arch B", 0.4572, 0.3048, 0},
    {"Arch C", 0.6096, 0.4572, 0},
    {"Arch D", 0.9144, 0.6096, 0},
    {"Arch E", 1.2192, 0.9144, 0},
    {"Arch F", 1.0668, 0.762, 0},
    {"ISO A0", 1.189, 0.841, 0},
    {"ISO A1", 0.841, 0.594, 0},
    {"ISO A2", 0.594, 0.42, 0},
    {"ISO A3", 0.42, 0.297, 0},
    {"ISO A4", 0.297, 0.21, 0},
};

// Not-a-number fails the comparison and infinity the second test, so a refused margin leaves both
// the field and the flag alone. Zero passes, which lets a paper without margins clear the old
// ones.
void setMargin(double& field, double m, bool& changed)
{
  if (m >= 0.0 && std::isfinite(m))
  {
    field = m;
    changed = true;
  }
}
} // namespace

void SheetDefinition::setShowSheetBoundary(bool on)
{
  m_showBoundary = on;
  m_sheetChanged = true;
}

void SheetDefinition::setShowPrintArea(bool on)
{
  m_showPrintArea = on;
  m_sheetChanged = true;
}

void SheetDefinition::setOrigin(double x, double y)
{
  m_originX = x;
  m_originY = y;
  m_sheetChanged = true;
}

void SheetDefinition::setRotation(double r)
{
  m_rotation = r;
  m_sheetChanged = true;
}

void SheetDefinition::setWidth(double w)
{
  if (w > 1e-10 && std::isfinite(w))
  {
    m_width = w;
    m_sheetChanged = true;
  }
}

void SheetDefinition::setHeight(double h)
{
  if (h > 1e-10 && std::isfinite(h))
  {
    m_height = h;
    m_sheetChanged = true;
  }
}

void SheetDefinition::setTopMargin(double m) { setMargin(m_top, m, m_sheetChanged); }
void SheetDefinition::setLeftMargin(double m) { setMargin(m_left, m, m_sheetChanged); }
void SheetDefinition::setBottomMargin(double m) { setMargin(m_bottom, m, m_sheetChanged); }
void SheetDefinition::setRightMargin(double m) { setMargin(m_right, m, m_sheetChanged); }

void SheetDefinition::setAnnotationScale(double s)
{
  if (s > 1e-10 && std::isfinite(s))
  {
    m_annotationScale = s;
    m_scaleChanged = true;
  }
}

void SheetDefinition::setExtensionValue(OdInt32 v)
{
  m_extension = v;
  m_extensionChanged = true;
}

void SheetDefinition::setStandardSheetSize(int index)
{
  if (index < 0 || index >= kStandardSizeCount)
    return;
  const StandardSize& s = kSizes[index];
  m_sizeName = OdString(s.name);
  // The custom row holds zeros: the size setters would ignore them, but the margin setters would
  // take them and wipe the margins, so the sheet's own values are kept by stopping here.
  if (index == 0)
    return;
  setWidth(s.width);
  setHeight(s.height);
  setLeftMargin(s.margin);
  setRightMargin(s.margin);
  setTopMargin(s.margin);
  setBottomMargin(s.margin);
}

void SheetDefinition::scale(double factor)
{
  // The sheet linkage holds these distances: it is rewritten with them.
  if (factor != 1.0)
    m_sheetChanged = true;
  // With a factor of 0.001 a width of 297 becomes 0.297.
  m_originX *= factor;
  m_originY *= factor;
  m_width *= factor;
  m_height *= factor;
  m_top *= factor;
  m_left *= factor;
  m_bottom *= factor;
  m_right *= factor;
}

bool SheetDefinition::isPrintAreaShown() const
{
  if (!m_showPrintArea)
    return false;
  // The magnitude counts because scaling by a negative factor turns margins negative. "ANSI A" has
  // margins of 0 and gives false even with the switch on; its cut sheet, with 0.00635, gives true.
  for (double m : {m_top, m_left, m_bottom, m_right})
    if (std::fabs(m) > 1e-10)
      return true;
  return false;
}
