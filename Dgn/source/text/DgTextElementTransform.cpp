// Texts and text nodes moved by a matrix, measured with the fonts of their
// database (a mirrored text that keeps readable glyphs moves by its width).
#include "DgElement.h"
#include "DgTextEnvironmentCache.h"
#include "DgTextExtensions.h"
#include "DgTextNodeRecord.h"
#include "DgTextRecord.h"
#include "DgTextTransform.h"

#include <algorithm>
#include <cmath>

namespace
{
bool finite(const OdGeMatrix3d& m)
{
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col)
      if (!std::isfinite(m(row, col)))
        return false;
  return true;
}

// Back to the mode the element was in, whatever happens while it is open
// for write.
struct OpenModeGuard
{
  OdDgElement& element;
  OdDgOpenMode mode;
  explicit OpenModeGuard(OdDgElement& e) : element(e), mode(e.openMode()) { e.setOpenMode(kDgForWrite); }
  ~OpenModeGuard() { element.setOpenMode(mode); }
  OpenModeGuard(const OpenModeGuard&) = delete;
  OpenModeGuard& operator=(const OpenModeGuard&) = delete;
};
} // namespace

OdResult OdDgTextElement::transformRecord(const OdGeMatrix3d& xform)
{
  if (!finite(xform))
    return eInvalidInput;
  const bool mirror = odDgTextMirrorMode(*this) != 0;
  const std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(database());
  const OdDgTextEnvironment env = tables ? tables->environment(nullptr) : OdDgTextEnvironment{};
  return changeText([&](OdDgTextRecord& r) {
    odDgTransformText(r, xform, mirror, env);
    return eOk;
  });
}

OdResult OdDgTextNodeElement::transformRecord(const OdGeMatrix3d& xform)
{
  if (!finite(xform))
    return eInvalidInput;
  const std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(database());
  const OdDgTextEnvironment env = tables ? tables->environment(nullptr) : OdDgTextEnvironment{};
  // A copy outside the database lists the children of the node it was
  // made from: those texts belong to that node and stay where they are.
  std::vector<OdSmartPtr<OdDgTextElement>> texts = getTexts();
  if (!elementId().database())
    texts.erase(std::remove_if(texts.begin(), texts.end(),
                               [this](const OdSmartPtr<OdDgTextElement>& t) { return t->ownerId() != elementId(); }),
                texts.end());
  std::vector<OdDgTextRecord> before, after;
  for (const OdSmartPtr<OdDgTextElement>& t : texts)
    before.push_back(t->textRecord());
  after = before;
  std::vector<OdDgTextRecord*> edit;
  for (OdDgTextRecord& r : after)
    edit.push_back(&r);
  const OdDgTextNodeRecord nodeBefore = textNodeRecord();
  OdResult res = changeNode([&](OdDgTextNodeRecord& r) {
    odDgTransformTextNode(r, edit, xform, env);
    return eOk;
  });
  if (res != eOk)
    return res;
  std::size_t moved = 0;
  for (; moved < texts.size(); ++moved)
  {
    OpenModeGuard guard(*texts[moved]);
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
    OpenModeGuard guard(*texts[i]);
    texts[i]->changeText([&](OdDgTextRecord& r) {
      r = before[i];
      return eOk;
    });
  }
  changeNode([&](OdDgTextNodeRecord& r) {
    r = nodeBefore;
    return eOk;
  });
  return res;
}
