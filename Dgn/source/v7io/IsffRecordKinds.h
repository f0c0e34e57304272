// How a record kind meets the dispatcher. Each kind has one row in
// v7io/IsffRecordKinds.def (element type, level, tag) and, in the .cpp of
// its family, the two functions the row names:
//
//   CRecHeader* odIsffNew<Tag>()                     a new record as its class builds it
//   CRecHeader* odIsffRead<Tag>(IsffReadStep& step)  one element read into a record
//
// ISFF_DEFINE_RECORD_KIND(Tag, Class, Parse) writes both: the reader makes
// a new record with the element's first header word (or takes step.into,
// the record an element of the kind merges into), then
// `CIsffInStream& Parse(CIsffInStream&, Class*)` reads the element's words.
// A kind whose class depends on more than the row (2D and 3D twins, a
// record built from another's bytes) writes its reader by hand. An OdError
// thrown by a reader drops the element; the dispatcher deletes the new
// record.
//
// Where records go is the dispatcher's: it appends the record, makes the
// list members (colour table, first level symbology, design header
// application record, tag sets), merges level name elements into the
// list's first one and keeps the rules of the design settings element.
#pragma once

#include <memory>

#include "OdPlatformTypes.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffRecord.h"
#include "v7io/IsffRecordsList.h"

// What a reader gets: the reader positioned at word 2 of the element, the
// list the record goes into and the element's word 0.
struct IsffReadStep
{
  CIsffInStream& in;
  CIsffRecordsList& list;
  OdUInt16 headerWord;
  // A record of the kind read before that this element adds to; null for
  // a new record.
  CRecHeader* into = nullptr;
};

typedef CRecHeader* (*IsffRecordMaker)();
typedef CRecHeader* (*IsffRecordReader)(IsffReadStep& step);

// The level of a row that takes every level of its type.
#define ISFF_ANY_LEVEL (-1)

#define ISFF_DEFINE_RECORD_KIND(Tag, Class, Parse)                                                 \
  CRecHeader* odIsffNew##Tag() { return new Class(); }                                            \
  CRecHeader* odIsffRead##Tag(IsffReadStep& step)                                                 \
  {                                                                                               \
    if (step.into)                                                                                \
    {                                                                                             \
      Parse(step.in, static_cast<Class*>(step.into));                                             \
      return step.into;                                                                           \
    }                                                                                             \
    std::unique_ptr<Class> record(new Class());                                                   \
    record->setHeaderWord(step.headerWord);                                                       \
    Parse(step.in, record.get());                                                                 \
    return record.release();                                                                      \
  }

// The row of a type and level: its maker and reader, null when the kind
// has no row (it is then read as raw bytes, or skipped where the dispatcher
// says so).
struct IsffRecordKind
{
  IsffRecordMaker make = nullptr;
  IsffRecordReader read = nullptr;
};
const IsffRecordKind& odIsffRecordKind(OdUInt16 type, OdUInt16 level);
