#pragma once
// DRAWEXTENTS, the device of format 1019: instead of a drawing it writes a JSON
// file "<output base>.extents" telling the web viewer where each converted view
// lies (its window in drawing units, the raster size and scale) and, for the
// model-space view, the extents of every MText, circle, block reference and
// polyline in drawing units and raster pixels.
//
// Every view goes into one "Views" array; after each view the file is a
// complete JSON document.

#include <ostream>
#include <sstream>
#include <string>

#include "TRANS_BASE2.h"

struct FIBITMAP;

class DRAWEXTENTS : public TRANS_BASE2
{
public:
  DRAWEXTENTS();
  ~DRAWEXTENTS() override;

  int BeginOutput() override;
  int EndOutput() override;
  int OutputDrawing(bool firstConversion) override;
  bool SupportsEllipses() const override { return true; }
  int GetDefaultExtension(OdString& name) override;
  int ClearHyperlink() override { return 0; }
  double LineWidthFromLineweight(int, bool, double) override { return 0.0; }
  bool MayAddColors() const override { return true; }
  int GetFormatCode() const override { return 1019; }

  int ResetFile();
  int CreateFileHeader();

  // The MText contents as the viewer reads them: formatting codes kept with
  // their backslashes doubled, line ends as "\P", the outer braces removed,
  // and whatever else JSON needs escaped.
  static std::string EscapeContents(const OdString& text);

  // Dotted box and dotted segment on the check image (rows from the bottom).
  static void MarkBox(FIBITMAP* image, int red, int green, int blue, int x1, int y1, int x2, int y2);
  static void MarkLine(FIBITMAP* image, int red, int green, int blue, int x1, int y1, int x2, int y2);

  // R(v): v + 0.99 truncated towards zero (clamped to the range of a raster).
  static long long RasterRound(double v);

  // The values of one view that every coordinate of its records goes through.
  struct Mapping
  {
    double minX = 0.0, minY = 0.0;   // frame corner F.min (drawing units)
    double scale = 1.0;              // s
    double height = 0.0;             // H
    DevicePoint3 offset;             // O
  };

  void ProcessMText(std::ostream& out, const DeviceEntity& entity, FIBITMAP* image, const Mapping& m);
  void ProcessCircle(std::ostream& out, const DeviceEntity& entity, FIBITMAP* image, const Mapping& m);
  void ProcessInsert(std::ostream& out, const DeviceEntity& entity, FIBITMAP* image, const Mapping& m);
  void ProcessPolyline(std::ostream& out, const DeviceEntity& entity, FIBITMAP* image, const Mapping& m);

private:
  void WriteView(std::ostream& out, const DrawView& view, FIBITMAP*& image, std::string& imageFile);
  void WriteEntityLists(std::ostream& out, const Mapping& m, FIBITMAP*& image, std::string& imageFile);
  void WriteExtentsRecord(std::ostream& out, const DeviceEntity& entity, const Mapping& m, double x0, double y0,
                          double x1, double y1, bool lineEnd);
  void BoxOnImage(FIBITMAP* image, int red, int green, int blue, const Mapping& m, double x0, double y0, double x1,
                  double y1);

  std::ostream* output = nullptr;
  // Position of the closing text of the document; the next view is written
  // from there and the closing text again after it.
  std::streampos trailerPosition = -1;
  bool viewsOpened = false;
  int viewsWritten = 0;
};
