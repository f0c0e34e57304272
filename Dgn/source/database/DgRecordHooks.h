// What the database asks of element records at two moments of their life:
// before a save and after the transaction that changed them. An element
// class takes part by deriving from the interface as well; the database
// finds it by a cast, so classes that need neither carry nothing.
#pragma once

class OdDgDatabase;

// Records that keep live data outside their stored bytes (item type
// libraries, schema containers, tag set definitions, raster references,
// tables) write it back here, before the file is written.
class OdDgSavePreparation
{
public:
  virtual ~OdDgSavePreparation() = default;
  virtual void prepareForSave() = 0;
  // Whether a copy or clone has the source write its live data back first
  // (false for a class whose copy takes that data from memory).
  virtual bool prepareCopySource() const { return true; }
};

// Records that depend on other elements (associative regions) register for
// an update while a transaction closes its elements and are brought up to
// date once, after all of them are closed.
class OdDgDeferredUpdateClient
{
public:
  virtual ~OdDgDeferredUpdateClient() = default;
  virtual void deferredUpdate() = 0;
};
