// The texts and text nodes that own their record: the fields they read
// from it and write back, their conversion between 2D and 3D, styles and
// the children of a node. Declared with the other own-record classes
// (DgOwnRecordElements.h).
#include "elements/DgOwnFields.h"
#include "elements/DgRecordFields.h"
#include "elements/DgElement.h"
#include "elements/DgTextNodeRecord.h"
#include "text/DgTextNodeLayout.h"
#include "text/DgTextStyleApply.h"
#include "elements/DgTextRecord.h"
#include "text/DgTextBigFont.h"
#include "text/DgTextEnvironmentCache.h"
#include "text/DgTextStoredMultipliers.h"
#include "text/DgTextTransform.h"
#include "elements/DgElementCopy.h"
#include "elements/DgGraphicsElementPE.h"
#include "cells/DgCellHeaderElements.h"
#include "text/DgTextElements.h"
#include "OdError.h"
#include "elements/DgWriteModeScope.h"

using odDgOwnFields::changeFields;
using odDgOwnFields::freshFields;

#include <algorithm>
#include <cmath>
#include <type_traits>

// A new text or node carries the header and display block of its kind;
// its own fields arrive with a record read from a file, and until then
// every setter reports the record's refusal.
OdDgText2d::OdDgText2d() { initNewRecord(17, 0, true); }
OdDgText3d::OdDgText3d() { initNewRecord(17, 1, true); }
OdDgTextNode2d::OdDgTextNode2d() { initNewRecord(7, 0, true); }
OdDgTextNode3d::OdDgTextNode3d() { initNewRecord(7, 1, true); }

// ---------------------------------------------------------------------------
// Texts

namespace
{
// Codes of big fonts are stored in the mapped wide form; which characters
// they are only the drawing's fonts and styles tell. Looked up only where
// that form is read or may be written: other texts need no font work.
void takeBigFontMapping(const OdDgElement& element, OdDgTextRecord& text, bool forWrite)
{
  if (text.getFontEntryId() > 1023 || (!forWrite && text.readForm() != OdDgStoredTextForm::kMappedWide))
    return;
  const std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(element.database());
  if (tables)
    text.setBigFontMapping(odDgBigFontMapping(text, tables->environment(nullptr)));
}

// The 8-bit forms of a text without a code page of its own are in the
// page of its font's name. Looked up only where such a form is read (the
// plain form of a font above 255, the marked form) or may be written (the
// plain form, fonts 1 to 1023).
void takeFontCodePage(const OdDgElement& element, OdDgTextRecord& text, bool forWrite)
{
  const OdUInt32 font = text.getFontEntryId();
  if (font == 0)
    return;
  const OdDgStoredTextForm form = text.readForm();
  const bool reads = (form == OdDgStoredTextForm::kPlain8Bit && font > 255) || form == OdDgStoredTextForm::kMarked8Bit;
  const bool writes = forWrite && font <= 1023;
  if (!reads && !writes)
    return;
  text.setFontCodePage(CP_UNDEFINED);
  // A page of the text's own speaks first: the name need not be looked up.
  if (text.getTextCodePage() != CP_UNDEFINED)
    return;
  const std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(element.database());
  text.setFontCodePage(odDgFontNameCodePage(text, tables ? tables->environment(nullptr) : OdDgTextEnvironment{}));
}

void takeFontMappings(const OdDgElement& element, OdDgTextRecord& text, bool forWrite)
{
  takeFontCodePage(element, text, forWrite);
  takeBigFontMapping(element, text, forWrite);
}
} // namespace

const OdDgTextRecord& OdDgTextElement::textRecord() const
{
  if (m_gathered)
    return *m_gathered;
  // Until its record holds fields, a text answers those of a new text.
  if (!m_text)
  {
    m_text = std::make_shared<OdDgTextRecord>(OdDgTextRecord::newRecord(is3d()));
    m_textReadKept = false;
  }
  // The fields are a function of the record's bytes and its linkages. Held
  // fields shared with another element may be read by that one from its
  // own bytes: those are read every time and not kept afterwards.
  if (m_text.use_count() != 1)
  {
    m_textReadKept = false;
    freshFields(*this, m_text, m_textRead);
    takeFontMappings(*this, *m_text, false);
    return *m_text;
  }
  const OdDgByteArray& record = recordBytes();
  const std::size_t end = OdDgRecordFields::fieldsEnd(*this);
  const std::size_t at = std::min(end, OdDgTextRecord::kFieldsAt);
  const auto from = record.begin() + static_cast<std::ptrdiff_t>(at);
  const auto to = record.begin() + static_cast<std::ptrdiff_t>(end);
  if (m_textReadKept && m_textReadStamp == linkages().stamp() && m_textReadThreeD == is3d() &&
      m_textReadType == int(recordType()) && std::equal(from, to, m_textReadFrom.begin(), m_textReadFrom.end()))
    return *m_text;
  freshFields(*this, m_text, m_textRead);
  takeFontMappings(*this, *m_text, false);
  m_textReadFrom.assign(from, to);
  m_textReadType = int(recordType());
  m_textReadStamp = linkages().stamp();
  m_textReadThreeD = is3d();
  m_textReadKept = true;
  return *m_text;
}

void OdDgTextElement::takeLinkagesAsRead()
{
  if (!m_text)
    return;
  // Fields shared with another element stay as that one holds them.
  if (m_text.use_count() != 1)
    m_text = std::make_shared<OdDgTextRecord>(*m_text);
  m_text->takeLinkagesAsRead();
  m_textReadKept = false;
}

void OdDgTextElement::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  takeLinkagesAsRead();
  OdDgGraphicsElement::readRecord(key, record, size);
}

void OdDgTextElement::copyRecordFrom(const OdDgElement& other)
{
  takeLinkagesAsRead();
  OdDgGraphicsElement::copyRecordFrom(other);
}

bool OdDgTextElement::holdsNoOwnFields() const { return recordBytes().size() <= m_disp.size(); }

void OdDgTextElement::beginFieldChanges()
{
  assertWriteEnabled();
  if (m_gathered)
    return;
  textRecord();
  if (!m_textRead && !holdsNoOwnFields())
    return;
  m_gathered = std::make_shared<OdDgTextRecord>(*m_text);
}

OdResult OdDgTextElement::endFieldChanges()
{
  if (!m_gathered)
    return eOk;
  OdDgTextRecord gathered = std::move(*m_gathered);
  m_gathered.reset();
  return changeText([&gathered](OdDgTextRecord& r) {
    r = std::move(gathered);
    return eOk;
  });
}

bool OdDgTextElement::takesRecordChanges() const
{
  if (m_gathered)
    return true;
  textRecord();
  return m_textRead || holdsNoOwnFields();
}

OdResult OdDgTextElement::changeText(const std::function<OdResult(OdDgTextRecord&)>& change)
{
  assertWriteEnabled();
  if (m_gathered)
  {
    // The checks of a write, without the write.
    OdDgTextRecord trial = *m_gathered;
    const OdResult res = change(trial);
    if (res != eOk)
      return res;
    if (getElementType() != 17 || is3d() != trial.is3d() || !trial.canStoreFields())
      return eInvalidInput;
    *m_gathered = std::move(trial);
    return eOk;
  }
  textRecord();
  // A record whose fields cannot be read stays refused; a new text starts
  // from the fields of a new text.
  if (!m_textRead && !holdsNoOwnFields())
    return eInvalidInput;
  OdDgTextRecord trial = *m_text;
  OdResult res = change(trial);
  if (res != eOk)
    return res;
  if (getElementType() != 17 || is3d() != trial.is3d())
    return eInvalidInput;
  // The change may have named another font or style.
  takeFontMappings(*this, trial, true);
  const std::vector<OdUInt8> bytes = trial.toBytes();
  if (bytes.empty())
    return eInvalidInput;
  const std::size_t end = OdDgRecordFields::fieldsEnd(*this);
  if (m_textRead && end >= OdDgTextRecord::kFieldsAt && end - OdDgTextRecord::kFieldsAt == bytes.size())
    res = trial.write(*this, bytes);
  else
  {
    // Fields of another length (a text of another byte count, a new text):
    // the record is built again around them, its linkages kept.
    res = rebuildOwnFields(OdDgTextRecord::kFieldsAt, bytes);
    if (res == eOk)
      res = trial.writeLinkages(*this);
  }
  if (res != eOk)
    return res;
  // Read back, so that the held fields are those stored (the text's byte
  // count and form) with what lives beside the record.
  *m_text = std::move(trial);
  m_textReadKept = false;
  textRecord();
  return eOk;
}

OdDgElementPtr OdDgTextElement::convertTo(bool threeD) const
{
  textRecord();
  if (!m_textRead && !holdsNoOwnFields())
    throw OdError(eInvalidInput);
  OdDgTextRecord fields = threeD ? odDgTextTo3d(textRecord()) : odDgTextTo2d(textRecord());
  OdDgElementPtr made = OdDgElement::cast((threeD ? OdDgText3d::desc() : OdDgText2d::desc())->create().get());
  OdDgTextElement* text = dynamic_cast<OdDgTextElement*>(made.get());
  if (!text)
    throw OdError(eNotInitializedYet);
  // Same head, linkages and X-attributes; the dimension follows the new
  // class and the record is built again around the fields of that form.
  text->copyRecordFrom(*this);
  text->setElementId(OdDgElementId());
  text->storeOwnerId(OdDgElementId());
  text->setOpenMode(kDgForWrite);
  text->m_threeD = threeD;
  text->m_disp.setPropertyBit(11, threeD);
  text->syncHeaderBytes();
  OdResult res = text->rebuildOwnFields(OdDgTextRecord::kFieldsAt, fields.toBytes());
  if (res == eOk)
    res = fields.writeLinkages(*text);
  if (res != eOk)
    throw OdError(res);
  // What the fields hold only in memory until the text is stored (its
  // annotation scale) goes along.
  text->m_text = std::make_shared<OdDgTextRecord>(fields);
  text->m_textReadKept = false;
  text->textRecord();
  // The new text is of the source's drawing, outside it until added.
  if (database())
    text->setDatabaseFrom(*this, false);
  return made;
}

CDGTextParams OdDgTextElement::getTextProperties() const { return textRecord().textPropertyBlock(); }
OdResult OdDgTextElement::changeTextProperties(const std::function<void(CDGTextParams&)>& change)
{
  return changeText([&change](OdDgTextRecord& r) {
    CDGTextParams b = r.textPropertyBlock();
    change(b);
    return r.setTextPropertyBlock(b);
  });
}

namespace
{
// A style's text direction reaches the element through its mirroring
// setters, which keep the justification point (and mirror a node's texts):
// the copy itself leaves the mirroring as the element had it, and answers
// the direction the style asks for.
template <class Record> OdResult applyKeepingMirroring(const OdDgElement& e, Record& r, const CDGTextStyle& style,
                                                       const OdDgTextStyleLookup& lookup, double unitFactor,
                                                       bool& backwards, bool& upsideDown, bool& coloured,
                                                       OdUInt32& colour)
{
  const Record before = r;
  const OdResult res = odDgApplyTextStyle(r, style, lookup, unitFactor);
  if (res != eOk)
    return res;
  CDGTextParams b = r.textPropertyBlock();
  // The element's setters ignore a font, big font or text style its
  // database does not know; the copy does the same and keeps what the
  // element had.
  const CDGTextParams& was = before.textPropertyBlock();
  if (r.getFontEntryId() != before.getFontEntryId() && !odDgElementKnowsFont(e, r.getFontEntryId(), true))
    r.setFontEntryId(before.getFontEntryId());
  if (b.bigFontFlag && !odDgElementKnowsFont(e, b.bigFontEntryId, false))
  {
    b.bigFontFlag = was.bigFontFlag;
    b.bigFontEntryId = was.bigFontEntryId;
  }
  if (!odDgElementKnowsTextStyle(e, style.getEntryId()))
  {
    b.textStyleFlag = was.textStyleFlag;
    b.textStyleEntryId = was.textStyleEntryId;
  }
  backwards = b.backwards != 0;
  upsideDown = b.upsideDown != 0;
  coloured = b.colorFlag != 0;
  colour = b.colorIndex;
  b.backwards = before.textPropertyBlock().backwards;
  b.upsideDown = before.textPropertyBlock().upsideDown;
  using M = OdDgStoredMultipliers;
  if ((M::length(before) < 0.0) != (M::length(r) < 0.0))
    M::setLength(r, -M::length(r));
  if ((M::height(before) < 0.0) != (M::height(r) < 0.0))
    M::setHeight(r, -M::height(r));
  return r.setTextPropertyBlock(b);
}

template <class Element, class Change>
OdResult applyStyle(Element& e, Change change, const CDGTextStyle& style, const OdDgTextStyleLookup& lookup,
                    double unitFactor)
{
  bool backwards = false, upsideDown = false, coloured = false;
  OdUInt32 colour = 0;
  OdResult res = change([&](auto& r) {
    return applyKeepingMirroring(e, r, style, lookup, unitFactor, backwards, upsideDown, coloured, colour);
  });
  if (res == eOk)
    res = e.setBackwardsFlag(backwards);
  if (res == eOk)
    res = e.setUpsideDownFlag(upsideDown);
  // A style's colour becomes the element's own colour too, the one its
  // display block keeps beside the attributes; a node's texts keep theirs.
  if (res == eOk && coloured)
    res = e.OdDgGraphicsElement::setColorIndex(colour, false);
  return res;
}
} // namespace

OdResult OdDgTextElement::applyTextStyle(const CDGTextStyle& style,
                                         const std::function<const CDGTextStyle*(OdUInt32)>& lookup, double unitFactor)
{
  return applyStyle(
      *this, [this](const std::function<OdResult(OdDgTextRecord&)>& c) { return changeText(c); }, style, lookup,
      unitFactor);
}

namespace
{
// Maps a copy of the fields and writes back only what changed, so that the
// mapping (which may bring records over) runs once per value.
template <class Record, class Change>
bool translateTextFields(const Record& current, Change change,
                         const std::function<OdUInt32(OdDgTextReferenceKind, OdUInt32)>& map)
{
  Record translated = current;
  translated.translateReferences(map);
  if (translated.getFontEntryId() == current.getFontEntryId() &&
      translated.textPropertyBlock() == current.textPropertyBlock())
    return false;
  return change([&translated](Record& r) {
           r.setFontEntryId(translated.getFontEntryId());
           return r.setTextPropertyBlock(translated.textPropertyBlock());
         }) == eOk;
}
} // namespace

bool OdDgTextElement::translateTextReferences(const std::function<OdUInt32(OdDgTextReferenceKind, OdUInt32)>& map)
{
  return translateTextFields(
      textRecord(), [this](const std::function<OdResult(OdDgTextRecord&)>& c) { return changeText(c); }, map);
}

OdUInt32 OdDgTextElement::getFontEntryId() const { return textRecord().getFontEntryId(); }
OdUInt16 OdDgTextElement::getJustification() const { return textRecord().getJustification(); }
OdString OdDgTextElement::getText() const { return textRecord().getText(); }
OdResult OdDgTextElement::setText(const OdString& text)
{
  return changeText([&text](OdDgTextRecord& r) { return r.setText(text); });
}
OdUInt16 OdDgTextElement::getStoredTextLength() const { return textRecord().getStoredTextLength(); }
double OdDgTextElement::getLengthMultiplier() const { return textRecord().getLengthMultiplier(); }
OdResult OdDgTextElement::setLengthMultiplier(double value)
{
  return changeText([value](OdDgTextRecord& r) { r.setLengthMultiplier(value); return eOk; });
}
double OdDgTextElement::getHeightMultiplier() const { return textRecord().getHeightMultiplier(); }
OdResult OdDgTextElement::setHeightMultiplier(double value)
{
  return changeText([value](OdDgTextRecord& r) { r.setHeightMultiplier(value); return eOk; });
}
double OdDgTextElement::getCharacterWidth() const { return textRecord().getCharacterWidth(); }
double OdDgTextElement::getCharacterHeight() const { return textRecord().getCharacterHeight(); }
double OdDgTextElement::getTextWidth() const { return textRecord().getTextWidth(); }
OdResult OdDgTextElement::setTextWidth(double value)
{
  return changeText([value](OdDgTextRecord& r) { r.setTextWidth(value); return eOk; });
}
double OdDgTextElement::getTextHeight() const { return textRecord().getTextHeight(); }
OdResult OdDgTextElement::setTextHeight(double value)
{
  return changeText([value](OdDgTextRecord& r) { r.setTextHeight(value); return eOk; });
}
OdGePoint3d OdDgTextElement::getOrigin() const { return textRecord().getOrigin(); }
OdResult OdDgTextElement::setOrigin(const OdGePoint3d& origin)
{
  return changeText([&origin](OdDgTextRecord& r) { r.setOrigin(origin); return eOk; });
}
OdUInt32 OdDgTextElement::getEnterDataFieldCount() const { return textRecord().getEnterDataFieldCount(); }
OdResult OdDgTextElement::getEnterDataField(OdUInt32 index, OdDgTextEditField* out) const
{
  return textRecord().getEnterDataField(index, out);
}
bool OdDgTextElement::hasVisibleText() const { return textRecord().hasVisibleText(); }
double OdDgTextElement::getAnnotationScale() const { return textRecord().getAnnotationScale(); }
OdResult OdDgTextElement::setAnnotationScale(double scale)
{
  // The text grows about its justification point, which is measured with
  // the fonts of its drawing; outside one the origin stays.
  const std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(database());
  const OdDgTextEnvironment env = tables ? tables->environment(nullptr) : OdDgTextEnvironment{};
  return changeText([&](OdDgTextRecord& r) {
    const double old = r.getAnnotationScale();
    if (std::fabs(scale - old) <= 1e-10)
      return eOk;
    // A held scale of 0 gives no ratio: the text stays as it is.
    const double ratio = old != 0.0 ? scale / old : 1.0;
    OdDgTextRecord moved = r;
    scaleAboutJustificationPoint(moved, ratio, env, database() != nullptr);
    r.setAnnotationScale(scale);
    r.setOrigin(moved.getOrigin());
    return eOk;
  });
}
bool OdDgTextElement::hasAnnotationScale() const { return textRecord().hasAnnotationScale(); }
OdResult OdDgTextElement::setHasAnnotationScale(bool on)
{
  return changeText([on](OdDgTextRecord& r) { r.setHasAnnotationScale(on); return eOk; });
}
double OdDgTextElement::getIndentFirst() const { return textRecord().getIndentFirst(); }
OdResult OdDgTextElement::setIndentFirst(double value)
{
  return changeText([value](OdDgTextRecord& r) { r.setFirstIndent(value); return eOk; });
}
double OdDgTextElement::getIndentSecond() const { return textRecord().getSecondIndent(); }
OdResult OdDgTextElement::setIndentSecond(double value)
{
  return changeText([value](OdDgTextRecord& r) { r.setSecondIndent(value); return eOk; });
}
std::vector<double> OdDgTextElement::getTabStops() const { return textRecord().getTabStops(); }
OdResult OdDgTextElement::setTabStops(const std::vector<double>& tabs)
{
  return changeText([&tabs](OdDgTextRecord& r) { r.setTabStops(tabs); return eOk; });
}
bool OdDgTextElement::hasIndentation() const { return textRecord().hasIndentation(); }
OdResult OdDgTextElement::setHasIndentation(bool on)
{
  return changeText([on](OdDgTextRecord& r) { r.setHasIndentation(on); return eOk; });
}
std::vector<OdUInt32> OdDgTextElement::getWhiteSpaceValues() const { return textRecord().getWhiteSpaceValues(); }
OdResult OdDgTextElement::setWhiteSpaceValues(const std::vector<OdUInt32>& codes)
{
  return changeText([&codes](OdDgTextRecord& r) { r.setWhiteSpaceValues(codes); return eOk; });
}
double OdDgTextElement::getRotationAngleValue() const { return textRecord().getRotationAngle(); }
OdResult OdDgTextElement::setRotationAngleValue(double angle)
{
  return changeText([angle](OdDgTextRecord& r) { r.setRotationAngle(angle); return eOk; });
}
OdGeQuaternion OdDgTextElement::getRotationValue() const { return textRecord().getOrientation(); }
OdResult OdDgTextElement::setRotationValue(const OdGeQuaternion& q)
{
  return changeText([&q](OdDgTextRecord& r) { r.setOrientation(q); return eOk; });
}

// ---------------------------------------------------------------------------
// Text nodes

const OdDgTextNodeRecord& OdDgTextNodeElement::textNodeRecord() const
{
  return freshFields(*this, m_node, m_nodeRead);
}

OdResult OdDgTextNodeElement::changeNode(const std::function<OdResult(OdDgTextNodeRecord&)>& change)
{
  if (recordBytes().size() > m_disp.size())
    return changeFields(*this, m_node, m_nodeRead, change);
  assertWriteEnabled();
  OdDgTextNodeRecord trial = textNodeRecord();
  OdResult res = change(trial);
  if (res != eOk)
    return res;
  if (getElementType() != 7 || is3d() != trial.is3d())
    return eInvalidInput;
  // The complex element's word count of its children comes first; the
  // writer counts them when the node is stored.
  std::vector<OdUInt8> bytes(OdDgTextNodeRecord::kFieldsAt - m_disp.size(), 0);
  const std::vector<OdUInt8> own = trial.toBytes();
  bytes.insert(bytes.end(), own.begin(), own.end());
  res = rebuildOwnFields(m_disp.size(), bytes);
  if (res == eOk)
    res = trial.writeLinkages(*this);
  if (res != eOk)
    return res;
  *m_node = trial;
  textNodeRecord();
  return eOk;
}

bool OdDgTextNodeElement::translateTextReferences(
    const std::function<OdUInt32(OdDgTextReferenceKind, OdUInt32)>& map)
{
  return translateTextFields(
      textNodeRecord(), [this](const std::function<OdResult(OdDgTextNodeRecord&)>& c) { return changeNode(c); },
      map);
}

std::vector<OdSmartPtr<OdDgTextElement>> OdDgTextNodeElement::getTexts() const
{
  std::vector<OdSmartPtr<OdDgTextElement>> texts;
  for (const OdDgElementPtr& child : getChildren())
  {
    OdDgTextElement* text = dynamic_cast<OdDgTextElement*>(child.get());
    if (text && child->getElementType() == 17 && child->is3d() == is3d())
      texts.push_back(OdSmartPtr<OdDgTextElement>(text));
  }
  return texts;
}

namespace
{
// A copy of a node's child outside any database: cells bring their members
// along, every other child is copied as it is stored.
OdDgElementPtr copyOfChild(const OdDgElement& child)
{
  if (const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(&child))
    return cell->clone();
  return odDgCopyOfElement(child);
}
} // namespace

void OdDgTextNodeElement::subExplodeGeometry(OdDgObjectArray& pieces) const
{
  for (const OdDgElementPtr& child : getChildren())
  {
    if (!child->isKindOf(OdDgGraphicsElement::desc()))
      continue;
    if (OdDgElementPtr copy = copyOfChild(*child))
      pieces.push_back(OdRxObjectPtr(copy.get()));
  }
}

OdResult OdDgTextNodeElement::subExplode(OdDgObjectArray& pieces) const
{
  // A node is its children: it explodes into them even when that is
  // nothing, rather than into what it draws (the mark is a view aid).
  subExplodeGeometry(pieces);
  return eOk;
}

void OdDgTextNodeElement::copyRecordFrom(const OdDgElement& other)
{
  const OdDgTextNodeElement* from = dynamic_cast<const OdDgTextNodeElement*>(&other);
  if (from == this)
    return;
  // The copies come first: a child that cannot be copied leaves this node
  // as it was.
  std::vector<OdDgElementPtr> copies;
  if (from)
    for (const OdDgElementPtr& child : from->heldChildren())
    {
      if (child.isNull() || (child->recordFlags() & OdDgRecordFlags::kErased))
        continue;
      OdDgElementPtr copy = copyOfChild(*child);
      if (copy.isNull())
        throw OdError(eNotApplicable);
      copies.push_back(copy);
    }
  OdDgGraphicsElement::copyRecordFrom(other);
  if (!from)
    return;
  // The values the source holds beside its linkages go along: its linkages
  // may keep less of them (a white-space code beyond 2, a tab stop that is
  // no finite number).
  from->textNodeRecord();
  m_node = std::make_shared<OdDgTextNodeRecord>(*from->m_node);
  textNodeRecord();
  m_aux = from->m_aux;
  // The children held before go, without the reactor that tied them here.
  for (const OdDgElementPtr& e : heldChildren())
    for (const OdDgElementReactorPtr& r : std::vector<OdDgElementReactorPtr>(e->getReactors()))
      if (dynamic_cast<OdDgTextNodeItemReactor*>(r.get()))
        e->removeReactor(r.get());
  freeOwnedStubs();
  for (const OdDgElementPtr& copy : copies)
  {
    OdDgTextNodeItemReactor::getOrAttach(copy.get());
    holdPendingChild(copy.get());
  }
}

void OdDgTextNodeElement::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  if (m_node)
    m_node->takeLinkagesAsRead();
  OdDgGraphicsElement::readRecord(key, record, size);
}

void OdDgTextNodeElement::copyFrom(const OdRxObject* source)
{
  if (!source)
    throw OdError(eNullObjectPointer);
  const OdDgTextNodeElement* from = dynamic_cast<const OdDgTextNodeElement*>(source);
  if (!from || from->is3d() != is3d())
    throw OdError(eNotThatKindOfClass);
  if (from == this)
    return;
  assertWriteEnabled();
  // The copies are made before anything changes, so that a child that
  // cannot be copied leaves this node as it was.
  std::vector<OdDgElementPtr> copies;
  for (const OdDgElementPtr& child : from->getChildren())
  {
    OdDgElementPtr copy = copyOfChild(*child);
    if (copy.isNull())
      throw OdError(eNotApplicable);
    copies.push_back(copy);
  }
  const std::vector<OdDgElementId> former = childIds();
  const bool hidden = from->getNodeDrawFlag();
  odDgCopyElement(*this, source);
  // The source's child ids came with its record: the children here are the
  // former ones, erased, and copies of the source's after them.
  while (!childIds().empty())
    removeChildId(childIds().front());
  for (const OdDgElementId& id : former)
    appendChildId(id);
  setNodeDrawFlag(hidden);
  m_aux = from->m_aux;
  m_tableCell = from->m_tableCell;
  takeChildCopies(copies);
  // A copy made outside any database belongs with the source's, and so do
  // the texts it holds (copies of the source's, bound to none yet).
  if (from->database() && !database())
    setDatabaseFrom(*from, true);
  setModified(true);
}

OdResult OdDgTextNodeElement::relayout()
{
  assertWriteEnabled();
  const std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(database());
  return relayout(tables ? tables->environment(nullptr) : OdDgTextEnvironment{});
}

OdResult OdDgTextNodeElement::relayout(const OdDgTextEnvironment& env)
{
  const std::vector<OdSmartPtr<OdDgTextElement>> texts = getTexts();
  std::vector<OdDgTextRecord> records;
  records.reserve(texts.size());
  for (const OdSmartPtr<OdDgTextElement>& t : texts)
    records.push_back(t->textRecord());
  std::vector<OdDgTextRecord*> edit;
  for (OdDgTextRecord& r : records)
    edit.push_back(&r);
  OdDgTextNodeLayoutResult result;
  OdResult res = ::relayout(textNodeRecord(), edit, env, result);
  if (res != eOk)
    return res;
  for (std::size_t i = 0; i < texts.size(); ++i)
  {
    OdDgTextElement& t = *texts[i];
    // Back to the mode the text was in, also when a change throws.
    OdDgWriteModeScope writing(t);
    res = t.setOrigin(records[i].getOrigin());
    if (res == eOk)
    {
      if (OdDgText2d* t2 = dynamic_cast<OdDgText2d*>(&t))
        res = t2->setRotation(records[i].getRotationAngle());
      else if (OdDgText3d* t3 = dynamic_cast<OdDgText3d*>(&t))
        res = t3->setOrientation(records[i].getOrientation());
    }
    if (res != eOk)
      return res;
  }
  return eOk;
}

OdResult OdDgTextNodeElement::applyTextStyle(const CDGTextStyle& style,
                                             const std::function<const CDGTextStyle*(OdUInt32)>& lookup,
                                             double unitFactor)
{
  return applyStyle(
      *this, [this](const std::function<OdResult(OdDgTextNodeRecord&)>& c) { return changeNode(c); }, style, lookup,
      unitFactor);
}

void OdDgTextNodeElement::setAuxValue1(double value)
{
  assertWriteEnabled();
  m_aux.value1 = value;
}
void OdDgTextNodeElement::setAuxValue2(double value)
{
  assertWriteEnabled();
  m_aux.value2 = value;
}
void OdDgTextNodeElement::setAuxDoubleList(const std::shared_ptr<std::vector<double>>& list)
{
  assertWriteEnabled();
  m_aux.doubles = list;
}
void OdDgTextNodeElement::setAuxEntryList(const std::shared_ptr<std::vector<OdRxObjectPtr>>& list)
{
  assertWriteEnabled();
  m_aux.entries = list;
}

OdUInt32 OdDgTextNodeElement::getTextNodeNumber() const { return textNodeRecord().getNodeNumber(); }
OdResult OdDgTextNodeElement::setTextNodeNumber(OdUInt32 number)
{
  return changeNode([number](OdDgTextNodeRecord& r) { return r.setNodeNumber(number); });
}
OdUInt32 OdDgTextNodeElement::getFontEntryId() const { return textNodeRecord().getFontEntryId(); }
OdUInt16 OdDgTextNodeElement::getMaxLength() const { return textNodeRecord().getMaxLength(); }
OdResult OdDgTextNodeElement::setMaxLength(OdUInt16 length)
{
  return changeNode([length](OdDgTextNodeRecord& r) { return r.setMaxLength(length); });
}
OdUInt16 OdDgTextNodeElement::getJustification() const { return textNodeRecord().getJustification(); }
double OdDgTextNodeElement::getLineSpacing() const { return textNodeRecord().getLineSpacing(); }
double OdDgTextNodeElement::getLengthMultiplier() const { return textNodeRecord().getCharacterWidth(); }
double OdDgTextNodeElement::getHeightMultiplier() const { return textNodeRecord().getCharacterHeight(); }
double OdDgTextNodeElement::getCharacterWidth() const { return textNodeRecord().getCharacterWidth(); }
double OdDgTextNodeElement::getCharacterHeight() const { return textNodeRecord().getCharacterHeight(); }
OdGePoint3d OdDgTextNodeElement::getOrigin() const { return textNodeRecord().getOrigin(); }
OdResult OdDgTextNodeElement::setOrigin(const OdGePoint3d& origin)
{
  return changeNode([&origin](OdDgTextNodeRecord& r) { r.setOrigin(origin); return eOk; });
}
double OdDgTextNodeElement::getAnnotationScale() const { return textNodeRecord().getAnnotationScale(); }
bool OdDgTextNodeElement::hasAnnotationScale() const { return textNodeRecord().getAnnotationFlag(); }
double OdDgTextNodeElement::getIndentFirst() const { return textNodeRecord().getFirstIndent(); }
OdResult OdDgTextNodeElement::setIndentFirst(double value)
{
  return changeNode([value](OdDgTextNodeRecord& r) { r.setFirstIndent(value); return eOk; });
}
double OdDgTextNodeElement::getIndentSecond() const { return textNodeRecord().getSecondIndent(); }
OdResult OdDgTextNodeElement::setIndentSecond(double value)
{
  return changeNode([value](OdDgTextNodeRecord& r) { r.setSecondIndent(value); return eOk; });
}
std::vector<double> OdDgTextNodeElement::getTabStops() const { return textNodeRecord().getTabStops(); }
OdResult OdDgTextNodeElement::setTabStops(const std::vector<double>& tabs)
{
  return changeNode([&tabs](OdDgTextNodeRecord& r) { r.setTabStops(tabs); return eOk; });
}
std::vector<OdUInt32> OdDgTextNodeElement::getWhiteSpaceValues() const { return textNodeRecord().getWhiteSpaceCodes(); }
OdResult OdDgTextNodeElement::setWhiteSpaceValues(const std::vector<OdUInt32>& codes)
{
  return changeNode([&codes](OdDgTextNodeRecord& r) { r.setWhiteSpaceCodes(codes); return eOk; });
}
double OdDgTextNodeElement::getRotationAngleValue() const { return textNodeRecord().getRotationAngle(); }
OdResult OdDgTextNodeElement::setRotationAngleValue(double angle)
{
  return changeNode([angle](OdDgTextNodeRecord& r) { r.setRotationAngle(angle); return eOk; });
}
OdGeQuaternion OdDgTextNodeElement::getRotationValue() const { return textNodeRecord().getOrientation(); }
OdResult OdDgTextNodeElement::setRotationValue(const OdGeQuaternion& q)
{
  return changeNode([&q](OdDgTextNodeRecord& r) { r.setOrientation(q); return eOk; });
}
