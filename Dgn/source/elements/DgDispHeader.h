// The fixed head of an element (OdDgDisplayHead) as elements carry it: read
// and written also through a filer, field by field with the filer's typed
// calls, so that a filer that remaps or records what passes (the copy
// filer) sees each field as what it is.
#pragma once

#include "record/DgDisplayHead.h"
#include "storage/DgFiler.h"

class CDGDispHeader : public OdDgDisplayHead
{
public:
  CDGDispHeader() = default;
  CDGDispHeader(const OdDgDisplayHead& head) : OdDgDisplayHead(head) {}

  // The head of a record of `recordSize` bytes at the filer's position:
  // the block is read when the header announces one and the record leaves
  // room for it.
  void readFields(OdDgFiler* filer, OdUInt64 recordSize);
  void writeFields(OdDgFiler* filer) const;
};
