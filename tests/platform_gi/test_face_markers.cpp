// Selection markers carried per face with a shell, kept by a recording.
#include <gtest/gtest.h>

#include <vector>

#include "OdGiConveyorNodes.h"

namespace
{
// Records two shells, one with a marker per face and one without face data, then plays them into a
// sink that copies out the markers each shell arrives with.
class MarkerSink : public OdGiEmptyGeometry
{
public:
  std::vector<std::vector<OdGiSelectionMarker>> shells;
  void shellProc(OdInt32, const OdGePoint3d*, OdInt32 fs, const OdInt32* f, const OdGiEdgeData*,
                 const OdGiFaceData* fd, const OdGiVertexData*) override
  {
    // The marker pointer carries no length, so the face list has to supply it.
    std::size_t faces = 0;
    // A negative count is stepped over by its magnitude; the test's list goes k = 0, 5, 10, giving
    // 2 faces.
    for (OdInt32 k = 0; k < fs; k += (f[k] < 0 ? -f[k] : f[k]) + 1)
      ++faces;
    std::vector<OdGiSelectionMarker> markers;
    if (fd && fd->selectionMarkers())
      markers.assign(fd->selectionMarkers(), fd->selectionMarkers() + faces);
    shells.push_back(markers);
  }
};
} // namespace

TEST(GiFaceMarkers, ARecordingReplaysTheMarkersOfEachFace)
{
  const OdGePoint3d v[6] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}};
  const OdInt32 faces[10] = {4, 0, 1, 4, 5, 4, 1, 2, 3, 4};
  OdGiGeometryRecorderTraits recording;
  {
    std::vector<OdGiSelectionMarker> markers = {3, 7};
    OdGiFaceData fd;
    fd.setSelectionMarkers(markers.data());
    recording.shellProc(6, v, 10, faces, nullptr, &fd, nullptr);
    // Overwritten in place, so a recording that kept only the pointer would replay -5, -5 instead
    // of 3, 7.
    markers.assign(2, -5);   // the caller's array goes
    recording.shellProc(6, v, 10, faces, nullptr, nullptr, nullptr);
  }
  MarkerSink sink;
  OdGiGeometryPlayerTraits(recording, sink).play();
  ASSERT_EQ(sink.shells.size(), 2u);
  EXPECT_EQ(sink.shells[0], (std::vector<OdGiSelectionMarker>{3, 7}));
  EXPECT_TRUE(sink.shells[1].empty());
}
