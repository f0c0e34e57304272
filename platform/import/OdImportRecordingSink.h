// A sink that keeps every call it receives, in order: what tests compare,
// what the fuzz targets drive, and a list that can be replayed later.
#ifndef OD_IMPORT_RECORDING_SINK_H
#define OD_IMPORT_RECORDING_SINK_H

#include <map>
#include <string>
#include <vector>

#include "OdImportSink.h"

class OdImportRecordingSink : public OdImportSink
{
public:
  enum Kind
  {
    kLine,
    kPolyline,
    kArc,
    kCircle,
    kEllipse,
    kSolid,
    kHatch,
    kText,
    kImage,
    kInsert
  };

  struct Record
  {
    Kind kind = kLine;
    OdImportStyle style;
    std::string block;                   // the block being filled, or empty
    std::string insertedBlock;           // the block an insert places
    std::vector<OdGePoint2d> points;     // line ends, solid corners, insert point
    OdImportPolyline polyline;
    std::vector<OdImportPolyline> loops;
    OdGePoint2d center;
    OdGeVector2d majorAxis;
    double radius = 0.0;                 // also the ellipse ratio and insert scale
    double startAngle = 0.0;
    double endAngle = 0.0;               // also the insert rotation
    OdImportText text;
    OdImportImage image;
  };

  struct Layer
  {
    std::string name;
    bool visible = true;
    OdImportColor color;
  };

  struct View
  {
    std::string name;
    OdGePoint2d lowerLeft;
    OdGePoint2d upperRight;
  };

  double layoutWidthMm = 0.0;
  double layoutHeightMm = 0.0;
  std::vector<Layer> layers;
  std::vector<View> views;
  std::vector<Record> records;
  std::vector<std::string> blocks;       // names, in order of beginBlock

  // A new, empty sink held by the returned pointer.
  static OdSmartPtr<OdImportRecordingSink> createObject();

  // How many records of that kind.
  size_t count(Kind kind) const;
  // Counts by kind name ("line", "polyline", ...), for stable summaries.
  std::map<std::string, size_t> countsByKind() const;
  static const char* kindName(Kind kind);
  // Every text record's string, in order.
  std::vector<std::string> texts() const;

  void setLayoutSize(double widthMm, double heightMm) override;
  void addLayer(const std::string& name, bool visible, const OdImportColor& color) override;
  void addView(const std::string& name, const OdGePoint2d& lowerLeft, const OdGePoint2d& upperRight) override;
  void addLine(const OdImportStyle& style, const OdGePoint2d& start, const OdGePoint2d& end) override;
  void addPolyline(const OdImportStyle& style, const OdImportPolyline& polyline) override;
  void addArc(const OdImportStyle& style, const OdGePoint2d& center, double radius, double startAngle,
              double endAngle) override;
  void addCircle(const OdImportStyle& style, const OdGePoint2d& center, double radius) override;
  void addEllipse(const OdImportStyle& style, const OdGePoint2d& center, const OdGeVector2d& majorAxis,
                  double radiusRatio, double startParam, double endParam) override;
  void addSolid(const OdImportStyle& style, const std::vector<OdGePoint2d>& corners) override;
  void addHatch(const OdImportStyle& style, const std::vector<OdImportPolyline>& loops) override;
  void addText(const OdImportStyle& style, const OdImportText& text) override;
  void addImage(const OdImportStyle& style, const OdImportImage& image) override;
  void beginBlock(const std::string& name) override;
  void endBlock() override;
  void insertBlock(const std::string& name, const OdGePoint2d& position, double scale, double rotation) override;

private:
  Record& push(Kind kind, const OdImportStyle& style);
  std::string m_currentBlock;
};

#endif // OD_IMPORT_RECORDING_SINK_H
