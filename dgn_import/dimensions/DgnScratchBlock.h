// An anonymous block ("*D" and a number) of the drawing for the time of one dimension's
// import: the dimension is exploded into it, and it goes again (with what
// it holds) on every way out unless the importer keeps it.
#pragma once

#include "OdDbBlockTableRecord.h"

class OdDbDatabase;

namespace TD_DGN_IMPORT
{
class DgnScratchBlock
{
public:
  // A block table that cannot be opened for write leaves block() null.
  explicit DgnScratchBlock(OdDbDatabase* database);
  ~DgnScratchBlock();
  DgnScratchBlock(const DgnScratchBlock&) = delete;
  DgnScratchBlock& operator=(const DgnScratchBlock&) = delete;

  // Open for write while the scratch block lives.
  OdDbBlockTableRecord* block() const { return m_block.get(); }
  // The block stays in the drawing.
  void keep() { m_keep = true; }

private:
  OdDbBlockTableRecordPtr m_block;
  bool m_keep = false;
};
} // namespace TD_DGN_IMPORT
