// The setters of texts and text nodes that a database checks or that mark
// override flags beside their record field: a number the database does not
// know is ignored, never stored as a dangling reference.
#include <cmath>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "rsc/DgFontTable.h"
#include "text/DgTextEnvironmentCache.h"
#include "elements/DgTextNodeRecord.h"
#include "text/DgTextProperties.h"
#include "elements/DgTextRecord.h"
#include "text/DgTextStyleGi.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "text/DgTextTableClasses.h"
#include "elements/DgWriteModeScope.h"

using OdDgTextProperties::markOverride;

// Changes the properties of texts and text nodes by editing a copy of the record or its property
// block, which changeText, changeTextRecord or changeNode is then asked to store as one change.
// Font and text style numbers are first looked up in the element's database, and an unknown one
// returns eOk with nothing changed. Several setters also mark an override flag within that same
// change. Mirroring a text needs the text environment of its drawing, while a node mirrors its own
// fields first and then hands the request to its child texts.
bool odDgElementKnowsFont(const OdDgElement& e, OdUInt32 number, bool resourcesPass)
{
  // Outside a database there is no table to check against, so any number passes.
  OdDgDatabase* db = e.database();
  if (!db)
    return true;
  const OdDgFontTablePtr table = db->getFontTable();
  if (!table.isNull() && !table->getFont(number).isNull())
    return true;
  // With resourcesPass, a number missing from the table still passes if odDgIsRscFontNumber
  // accepts it. The main font setters ask for this, the big font setters do not.
  return resourcesPass && odDgIsRscFontNumber(number);
}

// Styles have no resource fallback: within a database, a missing table or a missing entry both
// mean unknown.
bool odDgElementKnowsTextStyle(const OdDgElement& e, OdUInt32 entryId)
{
  OdDgDatabase* db = e.database();
  if (!db)
    return true;
  const OdDgTextStyleTablePtr table = db->getTextStyleTable();
  return !table.isNull() && !table->getAtEntryId(entryId).isNull();
}

namespace
{
bool knowsFont(const OdDgElement& e, OdUInt32 number, bool resourcesPass)
{
  return odDgElementKnowsFont(e, number, resourcesPass);
}

bool knowsTextStyle(const OdDgElement& e, OdUInt32 entryId) { return odDgElementKnowsTextStyle(e, entryId); }

// A record setter, then override flag `flag` in the same change.
template <class Record, class Set> OdResult setMarked(Record& r, int flag, Set set)
{
  // The flag is marked only once the setter has succeeded; a refusal returns before the block is
  // touched.
  const OdResult res = set(r);
  if (res != eOk)
    return res;
  // Copied after set has run, so that anything set changed in the block survives the write back
  // below.
  CDGTextParams b = r.textPropertyBlock();
  markOverride(b, flag);
  return r.setTextPropertyBlock(b);
}

// A record setter that may refuse its value, with override flag `flag`
// marked whether or not it did: the flag says the node's own value is the
// one meant, and the refusal is still answered.
template <class Change, class Set> OdResult setMarkedEvenIfRefused(Change change, int flag, Set set)
{
  // The refusal is carried out of the lambda on the side. Returned from the lambda, it would make
  // a node without own fields drop the whole trial, and the flag with it.
  OdResult refused = eOk;
  const OdResult res = change([&refused, flag, &set](OdDgTextNodeRecord& r) {
    refused = set(r);
    CDGTextParams b = r.textPropertyBlock();
    markOverride(b, flag);
    return r.setTextPropertyBlock(b);
  });
  // A failure to store outranks the refusal, so eOk means that the value was accepted and the flag
  // stored.
  return res != eOk ? res : refused;
}

void storeBigFont(CDGTextParams& b, OdUInt32 number) { OdDgTextProperties::setBigFontEntryId(b, number); }

void storeTextStyle(CDGTextParams& b, OdUInt32 entryId)
{
  // The block keeps the id signed: 0xFFFFFFFF becomes -1, which setColorIndex treats like 0, as no
  // style.
  b.textStyleEntryId = static_cast<OdInt32>(entryId);
  b.textStyleFlag = 1;
}
} // namespace

// ---------------------------------------------------------------------------
// Texts

OdResult OdDgTextElement::setFontEntryId(OdUInt32 id)
{
  // Asserted here as well as in changeText, because an unknown number returns before changeText is
  // reached.
  assertWriteEnabled();
  if (!knowsFont(*this, id, true))
    return eOk;
  return changeText([id](OdDgTextRecord& r) {
    return setMarked(r, 0, [id](OdDgTextRecord& x) { x.setFontEntryId(id); return eOk; });
  });
}

// A justification the record refuses leaves flag 9 unmarked too. Texts and nodes use the same flag
// numbers: 0 for the font, 2 for the width, 3 for the height, 9 for the justification.
OdResult OdDgTextElement::setJustification(OdUInt16 justification)
{
  return changeText([justification](OdDgTextRecord& r) {
    return setMarked(r, 9, [justification](OdDgTextRecord& x) { return x.setJustification(justification); });
  });
}

OdResult OdDgTextElement::setCharacterWidth(double width)
{
  return changeText([width](OdDgTextRecord& r) {
    return setMarked(r, 2, [width](OdDgTextRecord& x) { x.setCharacterWidth(width); return eOk; });
  });
}

OdResult OdDgTextElement::setCharacterHeight(double height)
{
  return changeText([height](OdDgTextRecord& r) {
    return setMarked(r, 3, [height](OdDgTextRecord& x) { x.setCharacterHeight(height); return eOk; });
  });
}

OdResult OdDgTextElement::setBigFontEntryId(OdUInt32 number)
{
  assertWriteEnabled();
  // Number 0 skips the lookup and is handed on to the block; within a database, any other number
  // must be in the font table itself.
  if (number != 0 && !knowsFont(*this, number, false))
    return eOk;
  return changeTextProperties([number](CDGTextParams& b) { storeBigFont(b, number); });
}

OdResult OdDgTextElement::setTextStyleEntryId(OdUInt32 entryId)
{
  assertWriteEnabled();
  if (!knowsTextStyle(*this, entryId))
    return eOk;
  return changeTextProperties([entryId](CDGTextParams& b) { storeTextStyle(b, entryId); });
}

OdResult OdDgTextElement::setItalicsFlag(bool on)
{
  return changeTextProperties([on](CDGTextParams& b) {
    OdDgTextProperties::setItalics(b, on);
  });
}

OdGePoint3d OdDgTextElement::getJustificationPoint() const
{
  const std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(database());
  // The leading :: is needed: without it the name would find this member, which takes no
  // arguments. A text without tables is measured with a default environment.
  return ::getJustificationPoint(textRecord(), tables ? tables->environment(nullptr) : OdDgTextEnvironment{});
}

OdResult OdDgTextElement::setJustificationPoint(const OdGePoint3d& point)
{
  const std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(database());
  const OdDgTextEnvironment env = tables ? tables->environment(nullptr) : OdDgTextEnvironment{};
  return changeTextRecord([&](OdDgTextRecord& r) {
    ::setJustificationPoint(r, point, env);
    return eOk;
  });
}

OdDgElementPtr OdDgTextElement::clone() const
{
  // Created through the run-time class, so a 2D text clones to a 2D text and a 3D one to a 3D
  // text, as copyFrom needs a target of the right kind.
  OdDgElementPtr made = OdDgElement::cast(isA()->create().get());
  if (made.isNull())
    throw OdError(eNotThatKindOfClass);
  made->copyFrom(this);
  return made;
}

namespace
{
// Shared by both mirroring setters: alongX true serves the backwards flag, false the upside-down
// flag.
OdResult mirrorText(OdDgTextElement& t, bool on, bool alongX)
{
  const std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(t.database());
  const OdDgTextEnvironment env = tables ? tables->environment(nullptr) : OdDgTextEnvironment{};
  return t.changeTextRecord([&](OdDgTextRecord& r) {
    if (alongX)
      setMirroredX(r, on, env);
    else
      setMirroredY(r, on, env);
    // The block is copied after the mirroring, so that writing it back does not undo what the
    // mirroring stored there.
    CDGTextParams b = r.textPropertyBlock();
    b.overridesFlag = 1;
    return r.setTextPropertyBlock(b);
  });
}
} // namespace

// A colour in the attributes wins over the element's own: with colorFlag set, colorIndex 3 and an
// element colour of 5 the answer is 3; with colorFlag 0 it is 5.
OdUInt32 OdDgTextElement::getColorIndex() const
{
  const CDGTextParams& b = textRecord().textPropertyBlock();
  return b.colorFlag ? b.colorIndex : OdDgElement::getColorIndex();
}

OdResult OdDgTextElement::setColorIndex(OdUInt32 color) { return setColorIndex(color, false); }

OdResult OdDgTextElement::setColorIndex(OdUInt32 color, bool children)
{
  assertWriteEnabled();
  const CDGTextParams now = textRecord().textPropertyBlock();
  // A text that keeps its colour in its attributes, or takes it from a
  // style, keeps it there too: otherwise the style's colour would win.
  if (now.colorFlag || (now.textStyleEntryId != 0 && now.textStyleEntryId != -1))
  {
    const OdResult res = changeTextProperties([color](CDGTextParams& b) {
      b.colorIndex = color;
      b.colorFlag = 1;
      b.overridesFlag = 1;
      // Or-ed in, so that other overrides stay: 0x01 becomes 0x51.
      b.overrideFlags1 |= 0x10u | 0x40u;
    });
    if (res != eOk)
      return res;
  }
  // Runs after the attributes are stored, so a refusal there leaves the element's own colour
  // unchanged as well and the two do not drift apart.
  return OdDgGraphicsElement::setColorIndex(color, children);
}

OdResult OdDgTextElement::setBackwardsFlag(bool on) { return mirrorText(*this, on, true); }
OdResult OdDgTextElement::setUpsideDownFlag(bool on) { return mirrorText(*this, on, false); }

// ---------------------------------------------------------------------------
// Text nodes

CDGTextParams OdDgTextNodeElement::getTextProperties() const { return textNodeRecord().textPropertyBlock(); }

// The callback returns nothing and so cannot refuse; an error comes from writing the block back or
// from storing the node.
OdResult OdDgTextNodeElement::changeTextProperties(const std::function<void(CDGTextParams&)>& change)
{
  return changeNode([&change](OdDgTextNodeRecord& r) {
    CDGTextParams b = r.textPropertyBlock();
    change(b);
    return r.setTextPropertyBlock(b);
  });
}

OdResult OdDgTextNodeElement::setFontEntryId(OdUInt32 id)
{
  assertWriteEnabled();
  if (!knowsFont(*this, id, true))
    return eOk;
  return changeNode([id](OdDgTextNodeRecord& r) {
    return setMarked(r, 0, [id](OdDgTextNodeRecord& x) { x.setFontEntryId(id); return eOk; });
  });
}

OdResult OdDgTextNodeElement::setJustification(OdUInt16 justification)
{
  return changeNode([justification](OdDgTextNodeRecord& r) {
    return setMarked(r, 9, [justification](OdDgTextNodeRecord& x) { return x.setJustification(justification); });
  });
}

// The line spacing is a style property of nodes (override flag 5).
OdResult OdDgTextNodeElement::setLineSpacing(double spacing)
{
  // The lambda lets the helper, which expects a plain callable, reach the changeNode of this node.
  auto change = [this](const std::function<OdResult(OdDgTextNodeRecord&)>& c) { return changeNode(c); };
  return setMarkedEvenIfRefused(change, 5, [spacing](OdDgTextNodeRecord& x) { return x.setLineSpacing(spacing); });
}

// Unlike a text's width, a node's can be refused by the record. Flag 2 is then marked all the same
// and the refusal returned, so an error here does not mean that the node is unchanged.
OdResult OdDgTextNodeElement::setCharacterWidth(double width)
{
  auto change = [this](const std::function<OdResult(OdDgTextNodeRecord&)>& c) { return changeNode(c); };
  return setMarkedEvenIfRefused(change, 2, [width](OdDgTextNodeRecord& x) { return x.setCharacterWidth(width); });
}

OdResult OdDgTextNodeElement::setCharacterHeight(double height)
{
  auto change = [this](const std::function<OdResult(OdDgTextNodeRecord&)>& c) { return changeNode(c); };
  return setMarkedEvenIfRefused(change, 3, [height](OdDgTextNodeRecord& x) { return x.setCharacterHeight(height); });
}

OdResult OdDgTextNodeElement::setBigFontEntryId(OdUInt32 number)
{
  assertWriteEnabled();
  if (number != 0 && !knowsFont(*this, number, false))
    return eOk;
  return changeTextProperties([number](CDGTextParams& b) { storeBigFont(b, number); });
}

OdResult OdDgTextNodeElement::setTextStyleEntryId(OdUInt32 entryId)
{
  assertWriteEnabled();
  if (!knowsTextStyle(*this, entryId))
    return eOk;
  return changeTextProperties([entryId](CDGTextParams& b) { storeTextStyle(b, entryId); });
}

OdResult OdDgTextNodeElement::setSlantAngle(double angle)
{
  return changeTextProperties([angle](CDGTextParams& b) {
    b.slantAngle = angle;
    // Angles no larger than 1e-10 do not raise slant, yet flag 4 is marked for them too, so a 0
    // set here still counts as the node's own value.
    if (std::fabs(angle) > 1e-10)
      b.slant = 1;
    markOverride(b, 4);
  });
}

namespace
{
// The sign of a multiplier follows the mirroring; 0 stays 0.
double signFor(double multiplier, bool mirrored)
{
  // For 2.0, mirrored gives -2.0 and not mirrored gives 2.0; for -2.0, mirrored keeps -2.0 and not
  // mirrored gives 2.0. Applying the same flag twice therefore does not flip the sign back.
  return (mirrored ? multiplier > 0.0 : multiplier < 0.0) ? -multiplier : multiplier;
}

// Each child text that opens mirrors itself about its own justification
// point; other children stay as they are.
void mirrorChildTexts(const OdDgTextNodeElement& node, bool on, bool alongX)
{
  for (const OdDgElementPtr& child : node.getChildren())
  {
    // Null for a child that is no text, such as a cell, which is skipped without being opened.
    OdDgTextElement* text = dynamic_cast<OdDgTextElement*>(child.get());
    if (!text)
      continue;
    // Open for write only while it mirrors.
    OdDgWriteModeScope writing(*child);
    if (alongX)
      text->setBackwardsFlag(on);
    else
      text->setUpsideDownFlag(on);
  }
}
} // namespace

OdResult OdDgTextNodeElement::setBackwardsFlag(bool on)
{
  const OdResult res = changeNode([on](OdDgTextNodeRecord& r) {
    // The multiplier's sign and the backwards field are set in one change, so that they agree in
    // the stored record.
    r.setStoredLengthMultiplier(signFor(r.getStoredLengthMultiplier(), on));
    CDGTextParams b = r.textPropertyBlock();
    b.backwards = on ? 1 : 0;
    markOverride(b, 41);
    return r.setTextPropertyBlock(b);
  });
  if (res != eOk)
    return res;
  // Reached only once the node's own change is stored: a refused change leaves the child texts as
  // they were.
  mirrorChildTexts(*this, on, true);
  return eOk;
}

OdResult OdDgTextNodeElement::setUpsideDownFlag(bool on)
{
  // The same steps as for backwards, with the height multiplier and flag 42 in place of the length
  // multiplier and flag 41.
  const OdResult res = changeNode([on](OdDgTextNodeRecord& r) {
    r.setStoredHeightMultiplier(signFor(r.getStoredHeightMultiplier(), on));
    CDGTextParams b = r.textPropertyBlock();
    b.upsideDown = on ? 1 : 0;
    markOverride(b, 42);
    return r.setTextPropertyBlock(b);
  });
  if (res != eOk)
    return res;
  mirrorChildTexts(*this, on, false);
  return eOk;
}

bool OdDgTextNodeElement::getNodeDrawFlag() const { return textNodeRecord().getNodeDrawFlag(); }

// Marks no override flag. The node's copyFrom also uses this setter, to put the source's value
// back after the children have been replaced.
OdResult OdDgTextNodeElement::setNodeDrawFlag(bool on)
{
  return changeNode([on](OdDgTextNodeRecord& r) {
    r.setNodeDrawFlag(on);
    return eOk;
  });
}
