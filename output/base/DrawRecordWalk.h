#pragma once
// The one walk over the records of a view that every writing device uses:
// the walk decides the order (layers as collected, passes as the device's
// format layers them, colour buckets in order of arrival) and skips what holds
// nothing; the device is a thin sink that turns each bucket into its format.

#include <functional>
#include <initializer_list>
#include <list>

#include "DrawRecords.h"

// The parts of a colour bucket (DrawPath), combined into the parts of a pass.
enum DrawPart : unsigned
{
  kPartImages = 1u,
  kPartFills = 2u,
  kPartStrokes = 4u, // polylines, lines, arcs, circles and ellipses
  kPartPoints = 8u,
  kPartTexts = 16u
};

// Whether the bucket holds anything of parts.
bool HasParts(const DrawPath& path, unsigned parts);

class DrawRecordSink
{
public:
  virtual ~DrawRecordSink() = default;
  // Whether the layer is drawn at all (selection lists, the drawing's state).
  virtual bool TakesLayer(DrawLayer& layer) = 0;
  // Before the first pass over a layer it takes; false stops the walk (the
  // sink keeps the reason).
  virtual bool BeginLayer(DrawLayer&) { return true; }
  // After the last pass over the layer; false stops the walk.
  virtual bool EndLayer(DrawLayer&) { return true; }
  // One bucket holding something of the pass's parts.
  virtual void Bucket(DrawPath& path, unsigned parts) = 0;
};

// A sink made of functions, for walks whose work is a few lines each. Unset
// functions take every layer and let the walk go on.
class DrawRecordFunctions : public DrawRecordSink
{
public:
  std::function<bool(DrawLayer&)> takes;
  std::function<bool(DrawLayer&)> begin;
  std::function<bool(DrawLayer&)> end;
  std::function<void(DrawPath&, unsigned)> bucket;

  bool TakesLayer(DrawLayer& layer) override { return !takes || takes(layer); }
  bool BeginLayer(DrawLayer& layer) override { return !begin || begin(layer); }
  bool EndLayer(DrawLayer& layer) override { return !end || end(layer); }
  void Bucket(DrawPath& path, unsigned parts) override
  {
    if (bucket)
      bucket(path, parts);
  }
};

// For every layer of layers the sink takes: BeginLayer, then pass by pass
// every bucket that holds something of the pass, then EndLayer. False when the
// sink stopped the walk.
bool WalkLayers(DrawLayerList& layers, DrawRecordSink& sink, std::initializer_list<unsigned> passes);

// The same for one layer, without asking the sink whether it takes it.
bool WalkLayer(DrawLayer& layer, DrawRecordSink& sink, std::initializer_list<unsigned> passes);
