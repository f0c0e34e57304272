// What the V8 loader hands to the database it fills, in file order: the
// file's own streams, its models, the top-level records of each section,
// and the end of the load. Components go to their owners, which the loader
// keeps in record order itself; the loader knows nothing else of the
// database's insides.
#pragma once

#include <vector>

#include "OdPlatformTypes.h"

class OdDgElementId;
class OdDgModel;
typedef std::vector<OdUInt8> OdDgByteArray;

class OdDgLoadSink
{
public:
  // The streams of a file that are neither models nor elements.
  enum FileStream
  {
    kDesignHeader,       // "Dgn~H", inflated; taken before the stamp, which is keyed by its save time
    kFileStamp,          // "Ziv~SH"
    kSettings,           // "Dgn~S"
    kSecondSettings,     // "Dgn~Mf", inflated
    kSummary,            // the summary information property set
    kDocumentSummary,    // the document summary information property set
    kModelIndex          // "Dgn~Mix", inflated
  };

  virtual ~OdDgLoadSink() = default;

  // False when the stream cannot be read and was not taken (the loader
  // says so); the raw blocks are always taken.
  virtual bool takeFileStream(FileStream which, const OdDgByteArray& bytes) = 0;
  // A new model of the number its storage name gives, resident under a
  // stub of its own; its records follow.
  virtual OdDgModel* newModel(OdUInt32 number) = 0;
  // A top-level record of a model's graphic or control section or, without
  // a model, of the non-model section, in file order.
  virtual void topLevelRecord(OdDgModel* model, bool control, const OdDgElementId& id) = 0;
  // Every record is in. A partial load keeps its controller for the
  // elements left waiting; any other lets it go.
  virtual void loadDone(bool partial) = 0;
};
