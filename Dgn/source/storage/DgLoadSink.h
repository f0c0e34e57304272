// What the V8 loader hands to the database it fills, in file order: the
// file's own streams, its models, the records of each section with their
// nesting (top-level records and the components that follow their owners),
// and the end of the load. The database attaches each record where the
// nesting puts it; the loader knows nothing else of the database's insides.
#pragma once

#include <vector>

#include "OdPlatformTypes.h"
#include "storage/DgModelIndex.h"

class OdDgElement;
class OdDgElementId;
class OdDgModel;

class OdDgLoadSink
{
public:
  // The streams of a file that are neither models nor elements (the two
  // property sets read themselves from the file, through the database).
  enum FileStream
  {
    kDesignHeader,       // "Dgn~H", inflated; taken before the stamp, which is keyed by its save time
    kFileStamp,          // "Ziv~SH"
    kSettings,           // "Dgn~S"
    kSecondSettings,     // "Dgn~Mf", inflated
    kModelIndex          // "Dgn~Mix", inflated
  };

  virtual ~OdDgLoadSink() = default;

  // False when the stream cannot be read and was not taken (the loader
  // says so); the raw blocks are always taken.
  virtual bool takeFileStream(FileStream which, const OdDgByteArray& bytes) = 0;
  // A new model of the number its storage name gives, resident under a
  // stub of its own; its records follow.
  virtual OdDgModel* newModel(OdUInt32 number) = 0;
  // A new model that the file's model index lists, of the class its entry
  // gives and filled from it; a sink that keeps no more than numbers takes
  // the entry's number.
  virtual OdDgModel* newModel(const OdDgModelIndexEntry& entry) { return newModel(entry.number); }
  // A top-level record of a model's graphic or control section or, without
  // a model, of the non-model section, in file order; a model owns its.
  virtual void topLevelRecord(OdDgModel* model, bool control, const OdDgElementId& id) = 0;
  // A record that follows `owner`, a complex record, in the file as one of
  // its components, in record order. Either may be in memory already (read
  // at once) or wait behind a resolver for its record.
  virtual void componentRecord(const OdDgElementId& owner, const OdDgElementId& component) = 0;
  // A waiting record restored into `element`, before the element takes its
  // stub's place: it is given `owner` and `components`, the records that
  // followed it as its components. Called on restore workers, several at
  // once, each with an element of its own; after a partial load, whenever
  // a waiting record is first opened.
  virtual void recordRestored(OdDgElement& element, const OdDgElementId& owner,
                              const std::vector<OdDgElementId>& components) = 0;
  // A record that could not be restored leaves its owner's list (a model's,
  // a complex record's, or the non-model section's). Only on the loading
  // thread, with no restore worker running.
  virtual void recordLost(const OdDgElementId& id) = 0;
  // A record restored after the load's finishing pass, in its stub now:
  // it is given the step that pass gives every loaded element.
  // A sink that finishes nothing itself leaves it out.
  virtual void recordFinished(OdDgElementStub& stub) { (void)stub; }
  // Every record is in. A partial load keeps its controller for the
  // elements left waiting; any other lets it go.
  virtual void loadDone(bool partial) = 0;
};
