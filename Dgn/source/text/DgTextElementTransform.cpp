// Texts and text nodes moved by a matrix, measured with the fonts of their
// database (a mirrored text that keeps readable glyphs moves by its width).
#include "elements/DgElement.h"
#include "text/DgTextEnvironmentCache.h"
#include "text/DgTextExtensions.h"
#include "text/DgTextNodeLayout.h"
#include "elements/DgTextNodeRecord.h"
#include "elements/DgTextRecord.h"
#include "text/DgTextTransform.h"

#include <algorithm>
#include <cmath>
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "elements/DgWriteModeScope.h"

namespace
{
// Checks all sixteen entries, the bottom row included, so a single NaN or infinity makes the
// matrix unusable. Both transformRecord methods ask this before they touch any record.
bool finite(const OdGeMatrix3d& m)
{
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col)
      if (!std::isfinite(m(row, col)))
        return false;
  return true;
}

} // namespace

// Works on one text alone. The mirror mode and the font environment are gathered first, then the
// change itself runs inside changeText, whose result is returned as it comes.
OdResult OdDgTextElement::transformRecord(const OdGeMatrix3d& xform)
{
  if (!finite(xform))
    return eInvalidInput;
  const bool mirror = odDgTextMirrorMode(*this) != 0;
  const std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(database());
  // Without tables a default environment is passed on, so the transform still runs.
  const OdDgTextEnvironment env = tables ? tables->environment(nullptr) : OdDgTextEnvironment{};
  return changeText([&](OdDgTextRecord& r) {
    transformText(r, xform, mirror, env);
    return eOk;
  });
}

OdResult OdDgTextElement::applyModelUnitScale(double factor)
{
  // Zero would collapse every size and place to nothing that a later scale could undo. A negative
  // factor passes this test.
  if (factor == 0.0 || !std::isfinite(factor))
    return eInvalidInput;
  const OdResult res = changeText([factor](OdDgTextRecord& r) {
    // A change of units scales sizes and places, never the direction:
    // the angle stays as stored.
    scaleBy(r, factor);
    return eOk;
  });
  // The properties and the stored range follow only once the record has taken the change, so a
  // refused change leaves all three as they were.
  if (res != eOk)
    return res;
  scaleProperties(factor);
  followStoredRange(OdGeMatrix3d::scaling(factor));
  return eOk;
}

// Scales the node's own record first, then hands the same factor to each text, and last brings the
// node's properties and stored range along. Each text looks after its own properties and range in
// its own applyModelUnitScale.
OdResult OdDgTextNodeElement::applyModelUnitScale(double factor)
{
  if (factor == 0.0 || !std::isfinite(factor))
    return eInvalidInput;
  // A text that refuses the change would leave the node and the texts
  // before it scaled: every text is asked before anything changes.
  const std::vector<OdSmartPtr<OdDgTextElement>> texts = getTexts();
  for (const OdSmartPtr<OdDgTextElement>& t : texts)
    if (!t->takesRecordChanges())
      return eInvalidInput;
  OdResult res = changeNode([factor](OdDgTextNodeRecord& r) {
    const OdGePoint3d o = r.getOrigin();
    r.setOrigin(OdGePoint3d(o.x * factor, o.y * factor, o.z * factor));
    // The multipliers are lengths here and scale like the origin: with factor 10, an origin of (1,
    // 2, 0) becomes (10, 20, 0) and a height multiplier of 0.5 becomes 5.
    r.setStoredLengthMultiplier(r.getStoredLengthMultiplier() * factor);
    r.setStoredHeightMultiplier(r.getStoredHeightMultiplier() * factor);
    r.setFirstIndent(r.getFirstIndent() * factor);
    r.setSecondIndent(r.getSecondIndent() * factor);
    std::vector<double> tabs = r.getTabStops();
    for (double& t : tabs)
      t *= factor;
    r.setTabStops(tabs);
    // This is a local copy, so changes made to it reach the record only through
    // setTextPropertyBlock below.
    CDGTextParams b = r.textPropertyBlock();
    // Line spacing of type 3 keeps its number under a change of units; for the other types a
    // spacing of 2 becomes 20 with factor 10.
    if (b.lineSpacingType != 3)
      r.setLineSpacing(r.getLineSpacing() * factor);
    // With a negative factor the lengths inside the block go back as they were read.
    if (factor > 0.0)
      odDgScaleTextParameterLengths(b, factor, factor);
    r.setTextPropertyBlock(b);
    r.packTextProperties();
    // The angle stays as stored, as a text's does.
    return eOk;
  });
  if (res != eOk)
    return res;
  for (const OdSmartPtr<OdDgTextElement>& t : texts)
  {
    OdDgWriteModeScope writing(*t);
    res = t->applyModelUnitScale(factor);
    if (res != eOk)
      return res;
  }
  scaleProperties(factor);
  followStoredRange(OdGeMatrix3d::scaling(factor));
  return eOk;
}

// Moves the node and its texts as one step. The new text records are computed on copies together
// with the node's record, then written text by text; if one text refuses, the node and the texts
// already written get their earlier records back.
OdResult OdDgTextNodeElement::transformRecord(const OdGeMatrix3d& xform)
{
  if (!finite(xform))
    return eInvalidInput;
  const std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(database());
  const OdDgTextEnvironment env = tables ? tables->environment(nullptr) : OdDgTextEnvironment{};
  // A copy outside the database lists the children of the node it was
  // made from: those texts belong to that node and stay where they are.
  std::vector<OdSmartPtr<OdDgTextElement>> texts = getTexts();
  // The list may end up empty here; then only the node's own record is transformed.
  if (!elementId().database())
    texts.erase(std::remove_if(texts.begin(), texts.end(),
                               [this](const OdSmartPtr<OdDgTextElement>& t) { return t->storedOwnerId() != elementId(); }),
                texts.end());
  // These lists, like the mirror flags, run parallel to texts: index i means the same text in each
  // of them.
  std::vector<OdDgTextRecord> before, after;
  // Each text mirrors its glyphs as its own transform would.
  std::vector<bool> mirror;
  for (const OdSmartPtr<OdDgTextElement>& t : texts)
  {
    before.push_back(t->textRecord());
    mirror.push_back(odDgTextMirrorMode(*t) != 0);
  }
  after = before;
  // The pointers refer to the elements of after, so that vector must not grow or shrink once they
  // are taken.
  std::vector<OdDgTextRecord*> edit;
  for (OdDgTextRecord& r : after)
    edit.push_back(&r);
  // Must be copied before changeNode, as it is what the node returns to on failure.
  const OdDgTextNodeRecord nodeBefore = textNodeRecord();
  OdResult res = changeNode([&](OdDgTextNodeRecord& r) {
    odDgTransformTextNode(r, edit, xform, env, mirror);
    return eOk;
  });
  if (res != eOk)
    return res;
  // Counts the texts written so far. If the third of three texts refuses, moved stays at 2 and the
  // loop below restores texts 0 and 1 only.
  std::size_t moved = 0;
  for (; moved < texts.size(); ++moved)
  {
    OdDgWriteModeScope guard(*texts[moved]);
    res = texts[moved]->changeText([&](OdDgTextRecord& r) {
      r = after[moved];
      return eOk;
    });
    if (res != eOk)
      break;
  }
  if (res == eOk)
    return eOk;
  for (std::size_t i = 0; i < moved; ++i)
  {
    OdDgWriteModeScope guard(*texts[i]);
    texts[i]->changeText([&](OdDgTextRecord& r) {
      r = before[i];
      return eOk;
    });
  }
  changeNode([&](OdDgTextNodeRecord& r) {
    r = nodeBefore;
    return eOk;
  });
  // The caller gets the code of the text that refused, not that of the restoring calls.
  return res;
}

void OdDgTextNodeElement::getBoxCorners(OdGePoint3d corners[4]) const
{
  const std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(database());
  const OdDgTextEnvironment env = tables ? tables->environment(nullptr) : OdDgTextEnvironment{};
  const std::vector<OdSmartPtr<OdDgTextElement>> texts = getTexts();
  // Points into the texts' own records, which the smart pointers in texts keep alive during the
  // call.
  std::vector<const OdDgTextRecord*> records;
  for (const OdSmartPtr<OdDgTextElement>& t : texts)
    records.push_back(&t->textRecord());
  odDgTextNodeBoxPoints(textNodeRecord(), records, env, corners);
}

void OdDgTextNode2d::getBoxPoints(OdGePoint2dArray& points) const
{
  const OdGePoint3d origin = getOrigin();
  for (int i = 0; i < 4; ++i)
    points.push_back(OdGePoint2d(origin.x, origin.y));
  OdGePoint3d corners[4];
  getBoxCorners(corners);
  for (int i = 0; i < 4; ++i)
    points[i] = OdGePoint2d(corners[i].x, corners[i].y);
}

void OdDgTextNode2d::getBoundaryPoints(OdGePoint2dArray& points) const
{
  points.clear();
  OdGePoint3d corners[4];
  const OdGePoint3d origin = getOrigin();
  // A node without texts gives its origin four times: an origin of (3, 4, 0) yields four points
  // (3, 4).
  if (getTexts().empty())
    std::fill(corners, corners + 4, origin);
  else
    getBoxCorners(corners);
  for (const OdGePoint3d& c : corners)
    points.push_back(OdGePoint2d(c.x, c.y));
}

void OdDgTextNode2d::getOrigin(OdGePoint2d& origin) const
{
  const OdGePoint3d o = getOrigin();
  origin = OdGePoint2d(o.x, o.y);
}

OdResult OdDgTextNode2d::setOrigin(const OdGePoint2d& origin)
{
  // The stored z survives: setting (5, 6) on an origin of (1, 2, 7) gives (5, 6, 7).
  const OdGePoint3d o = getOrigin();
  return setOrigin(OdGePoint3d(origin.x, origin.y, o.z));
}

void OdDgTextNode3d::getBoxPoints(OdGePoint3dArray& points) const
{
  const OdGePoint3d origin = getOrigin();
  for (int i = 0; i < 4; ++i)
    points.push_back(origin);
  OdGePoint3d corners[4];
  getBoxCorners(corners);
  for (int i = 0; i < 4; ++i)
    points[i] = corners[i];
}

// Takes the justification point and the old scale before the node changes, since both depend on
// its present state. The new positions are worked out on copies of the text records and then
// written to the texts.
OdResult OdDgTextNodeElement::setAnnotationScale(double scale)
{
  assertWriteEnabled();
  const std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(database());
  const OdDgTextEnvironment env = tables ? tables->environment(nullptr) : OdDgTextEnvironment{};
  const std::vector<OdSmartPtr<OdDgTextElement>> texts = getTexts();
  std::vector<OdDgTextRecord> records;
  for (const OdSmartPtr<OdDgTextElement>& t : texts)
    records.push_back(t->textRecord());
  std::vector<const OdDgTextRecord*> view;
  std::vector<OdDgTextRecord*> edit;
  for (OdDgTextRecord& r : records)
  {
    view.push_back(&r);
    edit.push_back(&r);
  }
  // The texts keep their place relative to the node's justification point
  // and grow with the scale; a scale of 0 counts as 1.
  const OdGePoint3d centre = getJustificationPoint(textNodeRecord(), view, env);
  const double old = std::fabs(getAnnotationScale()) <= 1e-10 ? 1.0 : getAnnotationScale();
  const double now = std::fabs(scale) <= 1e-10 ? 1.0 : scale;
  // Going from scale 2 to 5 spreads the texts by 2.5. Going from 1 to 0 gives a ratio of 1, so
  // nothing moves, though 0 is still stored.
  const bool moves = std::fabs(now / old - 1.0) > 1e-10;
  OdResult res = changeNode([scale](OdDgTextNodeRecord& r) {
    r.setAnnotationScale(scale);
    return eOk;
  });
  if (res != eOk)
    return res;
  if (moves)
    scaleChildPositions(textNodeRecord(), edit, centre, now / old);
  // Stops at the first text that refuses and returns its result.
  for (std::size_t i = 0; i < texts.size() && res == eOk; ++i)
  {
    OdDgWriteModeScope guard(*texts[i]);
    res = texts[i]->changeText([&](OdDgTextRecord& r) {
      if (moves)
      {
        // Only the place and the justification are taken from the copy; the rest of the record
        // stays the text's own.
        r.setOrigin(records[i].getOrigin());
        r.setJustification(records[i].getJustification());
      }
      r.setAnnotationScale(scale);
      return eOk;
    });
  }
  return res;
}

OdResult OdDgTextNodeElement::setHasAnnotationScale(bool on)
{
  // Asking for the present state needs no write mode, as this returns before the assertion.
  if (on == hasAnnotationScale())
    return eOk;
  assertWriteEnabled();
  // Switched off, the texts go back to the node's size at scale 1 before
  // the flag clears (storing a new scale marks a node annotative).
  // Switched on, the node takes its model's annotation scale.
  double scale = 1.0;
  if (on)
  {
    const OdDgElementId modelId = getRootModelId();
    if (!modelId.isNull())
    {
      const OdDgElementPtr model = modelId.openObject();
      const OdDgModel* m = dynamic_cast<const OdDgModel*>(model.get());
      // An id that opens to something other than a model is an error, while one that opens to
      // nothing leaves the scale at 1.
      if (!model.isNull() && !m)
        throw OdError(eNotThatKindOfClass);
      if (m)
        scale = m->getModelScaleValue();
    }
  }
  OdResult res = changeNode([on](OdDgTextNodeRecord& r) {
    r.setAnnotationFlag(on);
    return eOk;
  });
  // When switched on without a root model, the node gets the flag but keeps its scale and its
  // texts as they are.
  if (res == eOk && (!on || !getRootModelId().isNull()))
    res = setAnnotationScale(scale);
  // Storing scale 1 just above marks the node annotative again, so the flag has to be cleared
  // after it.
  if (res == eOk && !on)
    res = changeNode([](OdDgTextNodeRecord& r) {
      r.setAnnotationFlag(false);
      return eOk;
    });
  return res;
}
