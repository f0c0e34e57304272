// The fixed head of an element (OdDgDisplayHead) as elements carry it: read
// and written also through a filer, field by field with the filer's typed
// calls, so that a filer that remaps or records what passes (the copy
// filer) sees each field as what it is.
#pragma once

#include "record/DgDisplayHead.h"
#include "record/DgSymbologyTriple.h"
#include "storage/DgFiler.h"

// Now, as an element header stores its last-modified time: whole seconds
// since 1970-01-01 00:00 UTC times 1000.
double currentTimeMilliseconds();

class CDGDispHeader;

// The symbology triple through a filer's typed calls.
void readSymbology(CDGSymbology& symbology, OdDgFiler* filer);
void writeSymbology(const CDGSymbology& symbology, OdDgFiler* filer);

// The 36-byte element header through a filer's typed calls: the leading
// word, the type (16 bits on file, sign-extended), the flags word, words to
// follow, attribute offset, level entry id, element id and the last-modified
// time (its bits as they are).
void readElementHeader(CDGElmHeader& header, OdDgFiler* filer);
void writeElementHeader(const CDGElmHeader& header, OdDgFiler* filer);
// The 72-byte display block, held inline by the head: group value, second
// word, properties word, third word, the symbology, the six range values.
// A block read is not set and its range is the file's. Writing through
// the conversion filers puts the 3D bit of the properties word as their
// target has it (clear for 2D, set for 3D); the block itself keeps it.
void readDisplayBlock(CDGDispHeader& block, OdDgFiler* filer);
void writeDisplayBlock(const CDGDispHeader& block, OdDgFiler* filer);

class CDGDispHeader : public OdDgDisplayHead
{
  friend void readDisplayBlock(CDGDispHeader& block, OdDgFiler* filer);
  friend void writeDisplayBlock(const CDGDispHeader& block, OdDgFiler* filer);

public:
  // A new element is stamped as modified now.
  CDGDispHeader() { lastModified = currentTimeMilliseconds(); }
  CDGDispHeader(const OdDgDisplayHead& head) : OdDgDisplayHead(head) {}

  // The head of a record of `recordSize` bytes at the filer's position:
  // the block is read when the header announces one and the record leaves
  // room for it. Through a copy or wblock-clone filer the element id reads
  // as 0: the copy gets a fresh id from its new owner.
  void readFields(OdDgFiler* filer, OdUInt64 recordSize);
  // The conversion filers write the 3D bit of the properties word as their
  // target has it (clear for 2D, set for 3D); the head itself keeps it.
  void writeFields(OdDgFiler* filer) const;

  // A one-byte mark kept beside the display block, never written to a
  // file: the new blocks of complex strings and shapes, dimensions, shared
  // cell instances, multilines, tags, raster headers, components and
  // frames, and mesh headers carry 1 (initNewRecord), every other new
  // element 0, and a head read from a file 0 again.
  OdUInt8 blockMarker() const { return m_blockMarker; }
  void setBlockMarker(OdUInt8 marker) { m_blockMarker = marker; }

private:
  OdUInt8 m_blockMarker = 0;
};
