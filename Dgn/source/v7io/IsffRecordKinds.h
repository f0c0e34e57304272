// How a record kind meets the dispatcher. Each kind has one row in
// v7io/IsffRecordKinds.def (element type, level, tag) and, in the .cpp of
// its family, the two functions the row names:
//
//   CRecHeader* odIsffNew<Tag>()                     a new record as its class builds it
//   CRecHeader* odIsffRead<Tag>(IsffReadStep& step)  one element read into a new record
//
// ISFF_DEFINE_RECORD_KIND(Tag, Class, Parse) writes both for a kind that
// needs nothing but its parse: the record gets the element's first header
// word, then `CIsffInStream& Parse(CIsffInStream&, Class*)` reads its words.
// A kind that places its record in the list itself (a list member, a record
// merged into one read before) writes its reader by hand: it answers the
// record the dispatcher appends, or null when it appended or merged it
// itself. An OdError it throws drops the element; the reader takes back
// whatever of the element it put in the list before throwing.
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
};

typedef CRecHeader* (*IsffRecordMaker)();
typedef CRecHeader* (*IsffRecordReader)(IsffReadStep& step);

// The level of a row that takes every level of its type.
#define ISFF_ANY_LEVEL (-1)

#define ISFF_DEFINE_RECORD_KIND(Tag, Class, Parse)                                                 \
  CRecHeader* odIsffNew##Tag() { return new Class(); }                                            \
  CRecHeader* odIsffRead##Tag(IsffReadStep& step)                                                 \
  {                                                                                               \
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
