/*
 * Drives a sink through layers, passes and colour buckets, with HasParts filtering out buckets
 * that have nothing for the current pass.
 */
#include "DrawRecordWalk.h"

bool HasParts(const DrawPath& path, unsigned parts)
{
  // One match is enough: parts 5 (images and strokes) accepts a bucket holding only an arc.
  return ((parts & kPartImages) != 0 && !path.images.empty()) || ((parts & kPartFills) != 0 && !path.fills.empty()) ||
         ((parts & kPartStrokes) != 0 && (!path.polylines.empty() || !path.lines.empty() || !path.arcs.empty() ||
                                          !path.ellipses.empty())) ||
         ((parts & kPartPoints) != 0 && !path.points.empty()) || ((parts & kPartTexts) != 0 && !path.fonts.empty());
}

bool WalkLayer(DrawLayer& layer, DrawRecordSink& sink, std::initializer_list<unsigned> passes)
{
  // Stopping here also skips EndLayer, so the two calls are not always paired.
  if (!sink.BeginLayer(layer))
    return false;
  for (const unsigned parts : passes)
  {
    for (DrawPath& path : layer.paths)
    {
      // The sink gets the whole pass mask, so some of those parts may be empty here.
      if (HasParts(path, parts))
        sink.Bucket(path, parts);
    }
  }
  return sink.EndLayer(layer);
}

bool WalkLayers(DrawLayerList& layers, DrawRecordSink& sink, std::initializer_list<unsigned> passes)
{
  // A layer's writing takes longer than a wait on memory: the next two layers'
  // records are on their way meanwhile.
  return VisitLayersAhead(layers.begin(), layers.end(), 2,
                          [&](DrawLayer& layer) { return !sink.TakesLayer(layer) || WalkLayer(layer, sink, passes); });
}
