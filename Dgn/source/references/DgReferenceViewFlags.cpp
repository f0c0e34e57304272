/*
 * Copies display flags bit by bit between a view element and the two flag words an attachment
 * keeps for that view. Both directions walk one list of bits through forEachCopiedFlag, so they
 * cover the same flags.
 */
#include "references/DgReferenceViewFlags.h"

#include "models/DgViewClasses.h"

namespace
{
// The view's own bit, of its first or second flag word.
bool viewBit(const OdDgView& view, int word, int bit)
{
  return word == 1 ? view.getViewFlag(bit) : view.getViewFlagB(bit);
}

void setViewBit(OdDgView& view, int word, int bit, bool on)
{
  if (word == 1)
    view.setViewFlag(bit, on);
  else
    view.setViewFlagB(bit, on);
}

// Calls `visit` with the word and bit of every flag that follows a view.
template <class Visit> void forEachCopiedFlag(Visit visit)
{
#define DG_REF_VIEW_FLAG(word, bit, copied)                                          \
  if (copied)                                                                        \
    visit(word, bit);
// Inverted flags copy like the plain ones: their raw bit moves, and the inversion lives in their
// named accessors alone.
#define DG_REF_VIEW_FLAG_CLEAR(word, bit, copied) DG_REF_VIEW_FLAG(word, bit, copied)
#include "references/DgReferenceViewFlagBits.def"
#undef DG_REF_VIEW_FLAG
#undef DG_REF_VIEW_FLAG_CLEAR
}
} // namespace

OdDgReferenceViewFlags odDgReferenceViewFlagsFromView(const OdDgView& view)
{
  OdDgReferenceViewFlags flags;
  forEachCopiedFlag([&](int word, int bit) { flags.setBit(word, bit, viewBit(view, word, bit)); });
  return flags;
}

void odDgApplyReferenceViewFlags(const OdDgReferenceViewFlags& flags, OdDgView& view)
{
  const bool wasWritable = view.isWriteEnabled();
  if (!wasWritable)
    view.setOpenMode(kDgForWrite);
  try
  {
    forEachCopiedFlag([&](int word, int bit) { setViewBit(view, word, bit, flags.getBit(word, bit)); });
  }
  catch (...)
  {
    // Closed down before the rethrow, so that a failed write does not leave the view open for
    // write.
    if (!wasWritable)
      view.downgradeOpen();
    throw;
  }
  if (!wasWritable)
    view.downgradeOpen();
}
