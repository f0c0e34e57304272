#include "text/DgnTextImport.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdError.h"
#include "OdGiTextStyle.h"
#include "context/DgnImportContext.h"
#include "conversions/DgnTextConversions.h"
#include "importer/DgnImporter.h"
#include "importer/DgnProperties.h"
#include "database/DgDatabase.h"
#include "support/DgnImportSupport.h"
#include "support/DgnNumbers.h"
#include "text/DgTextElements.h"
#include "text/DgTextTableClasses.h"
#include "text/DgnImportedEntity.h"
#include "text/DgnTextFormat.h"
#include "textstyles/DgnTextStyles.h"
#include "extensions/DgContainerIterators.h"

namespace TD_DGN_IMPORT
{
namespace
{
const double kMinSpacingFactor = 0.25;
const double kMaxSpacingFactor = 4.0;
const OdUInt32 kDefaultMaxLength = 255;
const OdUInt32 kTrueTypeFont = 2;
const OdInt32 kTextType = 17;


double clampFactor(double f)
{
  if (!std::isfinite(f))
    return 1.0;
  return std::min(kMaxSpacingFactor, std::max(kMinSpacingFactor, f));
}

// The node's children in order, erased ones passed over; `allOpen` tells
// whether every one of them opened.
std::vector<OdRxObjectPtr> childrenOf(const OdDgTextNodeElement* node, bool& allOpen)
{
  std::vector<OdRxObjectPtr> children;
  allOpen = true;
  if (!node->database())
  {
    for (const OdDgElementPtr& child : node->getChildren())
      children.push_back(OdRxObjectPtr(child.get()));
    return children;
  }
  for (OdSmartPtr<OdDgElementIterator> it = odDgCreateElementIterator(node); !it.isNull() && !it->done(); it->step())
  {
    OdRxObjectPtr child = it->item().openObject();
    if (child.isNull())
      allOpen = false;
    else
      children.push_back(child);
  }
  return children;
}

// How far the font reaches below the baseline for each unit above it.
double descentOverAscent(const OdDgTextNodeElement* node, OdUInt32 fontNumber)
{
  OdDgDatabase* db = node->database();
  if (!db)
    return 0.0;
  const OdDgFontTableRecordPtr font = OdDgFontTable::getFontOrDefault(db, fontNumber);
  if (font.isNull())
    return 0.0;
  OdGiTextStyle gi;
  if (font->getType() == kTrueTypeFont)
    gi.setFont(font->getName(), false, false, 0, 0);
  else
    gi.setFileName(font->getName());
  gi.setTextSize(1.0);
  loadDgnTextStyleFonts(gi, db, font.get());
  const OdFontPtr f = gi.getFont();
  if (f.isNull())
    return 0.0;
  const double above = std::fabs(f->getAbove());
  return isNearZero(above) ? 0.0 : std::fabs(f->getBelow()) / above;
}

int firstLineDivisor(OdDbMText::AttachmentPoint a)
{
  switch (a)
  {
  case OdDbMText::kTopLeft:
  case OdDbMText::kTopCenter:
  case OdDbMText::kTopRight:
    return 1;
  case OdDbMText::kMiddleLeft:
  case OdDbMText::kMiddleCenter:
  case OdDbMText::kMiddleRight:
    return 2;
  default:
    return 0;
  }
}

} // namespace

TextNodeLineSpacing textNodeLineSpacing(OdUInt32 spacingType, double spacing, double height, double ratio)
{
  TextNodeLineSpacing s;
  const double h = isNearZero(height) ? 1.0 : height;
  // A multi-line text steps 5/3 of its height times the factor from line to
  // line; the node steps its height plus the spacing. The spacing is a
  // distance, so it becomes a factor through the height: the spacing alone
  // as the factor put lines of a large drawing's nodes up to four times too
  // far apart, and the spacing over the height alone set lines closer than
  // their own height.
  if (spacingType != 0 && !isNearZero(spacing))
  {
    s.factor = clampFactor((spacing + h) / h * 3.0 / 5.0);
    return s;
  }
  double l = spacing;
  if (isNearZero(l))
    l = ratio * h;
  s.exactly = true;
  s.factor = clampFactor((l + h) / h * 3.0 / 5.0);
  return s;
}

template <class T> void OdDgnComplexElementImportPE<T>::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  const T* node = T::cast(element).get();
  if (!node || !owner)
    throw OdError(eNotThatKindOfClass);
  bool allOpen = true;
  for (const OdRxObjectPtr& child : childrenOf(node, allOpen))
  {
    OdDgElement* e = OdDgElement::cast(child.get()).get();
    if (!e)
      throw OdError(eNotThatKindOfClass);
    OdRxObjectPtr x(e->queryX(OdDgnImportPE::desc()), kOdRxAttach);
    if (!x.isNull())
      static_cast<OdDgnImportPE*>(x.get())->runImport(e, owner);
  }
}

template <class T> void OdDgnTextNodeImportPE<T>::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  const T* node = T::cast(element).get();
  if (!node || !owner)
    throw OdError(eNotThatKindOfClass);
  bool allOpen = true;
  const std::vector<OdRxObjectPtr> children = childrenOf(node, allOpen);
  bool allTexts = allOpen;
  for (const OdRxObjectPtr& child : children)
  {
    const OdDgElement* e = OdDgElement::cast(child.get()).get();
    if (!e || e->getElementType() != kTextType)
      allTexts = false;
  }
  if (!allTexts)
  {
    OdDgnComplexElementImportPE<T>::convertElement(element, owner);
    return;
  }

  double h = std::fabs(node->getCharacterHeight());
  double w = std::isfinite(node->getCharacterWidth()) ? std::fabs(node->getCharacterWidth()) : 0.0;
  OdUInt32 font = node->getFontEntryId();
  const double spacing = node->getLineSpacing();
  for (const OdRxObjectPtr& child : children)
  {
    const OdDgTextElement* text = OdDgText3d::cast(child.get()).get();
    if (!text)
      text = OdDgText2d::cast(child.get()).get();
    if (!text)
      continue;
    if (!isNearZero(text->getCharacterHeight()))
    {
      h = std::fabs(text->getCharacterHeight());
      w = std::isfinite(text->getCharacterWidth()) ? std::fabs(text->getCharacterWidth()) : 0.0;
    }
    font = text->getFontEntryId();
    break;
  }
  if (isNearZero(h) || !std::isfinite(h))
  {
    OdDgnComplexElementImportPE<T>::convertElement(element, owner);
    return;
  }

  OdDbDatabase* db = owner->database();
  if (!db)
    throw OdError(eNoDatabase);
  const OdGePoint3d origin = getTextNodeOrigin(node);
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z))
  {
    OdDgnComplexElementImportPE<T>::convertElement(element, owner);
    return;
  }
  const OdGeVector3d normal = getTextNodeNormal(node);
  const double rotation = getTextNodeRotation(node);
  TextFormatState state;
  const OdDbObjectId style = getMTextStyleForTextNode(node, db, state, false, h);

  OdDbMTextPtr mtext = OdDbMText::createObject();
  mtext->setNormal(normal);
  const OdDbMText::AttachmentPoint attachment = OdDbMText::AttachmentPoint(getMTextAttachment(node->getJustification()));
  mtext->setAttachment(attachment);
  mtext->setLocation(origin);
  mtext->setRotation(rotation);
  mtext->setTextHeight(h);
  mtext->setTextStyle(style);
  const OdUInt32 maxLength = node->getMaxLength() ? node->getMaxLength() : kDefaultMaxLength;
  mtext->setWidth(!isNearZero(w) ? maxLength * w : maxLength * h);

  const OdUInt32 spacingType = node->getLineSpacingType();
  // A node without a spacing of its own is spaced by its font, whatever
  // kind of spacing it names.
  const double ratio = isNearZero(spacing) ? descentOverAscent(node, font) : 0.0;
  const TextNodeLineSpacing lines = textNodeLineSpacing(spacingType, spacing, h, ratio);
  mtext->setLineSpacingStyle(lines.exactly ? OdDbMText::kExactly : OdDbMText::kAtLeast);
  mtext->setLineSpacingFactor(lines.factor);

  ImportedEntity added(mtext.get(), owner, node);
  setFormatStateColour(state, mtext->entityColor());
  const OdString contents = getTextNodeMTextContents(node, state);
  mtext->setContents(contents);

  if (lines.exactly)
  {
    const int k = firstLineDivisor(attachment);
    if (k)
    {
      const double j = getFirstLineExtraHeight(contents, mtext->textHeight()) / k;
      if (!isNearZero(j))
      {
        OdGeVector3d up = mtext->direction();
        up.normalize();
        up.rotateBy(M_PI / 2, mtext->normal());
        mtext->setLocation(origin - up * j);
      }
    }
  }
  if (mtext->actualWidth() < 0.9 * mtext->width())
    mtext->setWidth(mtext->actualWidth() * 1.1);
  // Registered as what the node became, as every other imported element:
  // a dimension associated with the node finds its text through the registry.
  added.complete();
}

template class OdDgnComplexElementImportPE<OdDgTextNode2d>;
template class OdDgnComplexElementImportPE<OdDgTextNode3d>;
template class OdDgnTextNodeImportPE<OdDgTextNode2d>;
template class OdDgnTextNodeImportPE<OdDgTextNode3d>;

TextNodeWholeImportScope::TextNodeWholeImportScope()
{
  DgnImporter* importer = currentImporter();
  if (!importer || !OdDgnImportPE::desc())
    return;
  m_saved2d = OdDgTextNode2d::desc()->getX(OdDgnImportPE::desc());
  m_saved3d = OdDgTextNode3d::desc()->getX(OdDgnImportPE::desc());
  // Only a run that explodes text nodes has other importers to put aside.
  m_active = importer->setTextNodeImportPE();
}

TextNodeWholeImportScope::~TextNodeWholeImportScope()
{
  if (!m_active)
    return;
  // What was attached before comes back, whichever it was: the whole-node
  // importers stay in force where the importer chose them.
  auto restore = [](OdRxClass* cls, const OdRxObjectPtr& saved) {
    if (saved.isNull())
      cls->delX(OdDgnImportPE::desc());
    else
      cls->addX(OdDgnImportPE::desc(), saved.get());
  };
  restore(OdDgTextNode2d::desc(), m_saved2d);
  restore(OdDgTextNode3d::desc(), m_saved3d);
}

OdDgnImportPE* textNode2dExplodeImporter()
{
  static OdDgnComplexElementImportPE<OdDgTextNode2d> s_importer;
  return &s_importer;
}

OdDgnImportPE* textNode3dExplodeImporter()
{
  static OdDgnComplexElementImportPE<OdDgTextNode3d> s_importer;
  return &s_importer;
}

OdDgnImportPE* textNode2dImporter()
{
  static OdDgnTextNodeImportPE<OdDgTextNode2d> s_importer;
  return &s_importer;
}

OdDgnImportPE* textNode3dImporter()
{
  static OdDgnTextNodeImportPE<OdDgTextNode3d> s_importer;
  return &s_importer;
}
} // namespace TD_DGN_IMPORT
