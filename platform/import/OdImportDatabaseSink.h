// The import sink that fills a drawing database: every primitive becomes an
// entity of model space (or of the block being filled), on its layer, with
// its colour, line weight and line type; texts get a text style per font;
// images become raster images with an image definition each, whose pixels
// are written to a file the definition names (encoded images as they came,
// others as PNG) in a folder of the process's own that goes when the
// process ends.
//
// Names that a file brings (layers, blocks, fonts) are made valid symbol
// names: characters a drawing refuses in names become "_", and an empty
// name falls back to the defaults ("0" for layers).
#ifndef OD_IMPORT_DATABASE_SINK_H
#define OD_IMPORT_DATABASE_SINK_H

#include <map>
#include <string>

#include "OdDbDatabase.h"
#include "OdDbEntity.h"
#include "OdDbObjectId.h"
#include "OdGeExtents3d.h"
#include "OdImportSink.h"

class OdDbEntity;

class OdImportDatabaseSink : public OdImportSink
{
  RX_DECLARE_BUILTIN_MEMBERS(OdImportDatabaseSink)

public:
  // A sink that adds to the database; null database: OdError(eNullObjectPointer).
  static OdSmartPtr<OdImportDatabaseSink> createObject(OdDbDatabase* pDb);

  OdDbDatabase* database() const { return m_pDb.get(); }
  // Entities added so far.
  std::size_t entityCount() const { return m_entities; }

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
  // Sets the drawing's extents to what the import added.
  void finish() override;

  // A valid symbol name for a name from a file.
  static OdString symbolName(const std::string& utf8);
  // The standard line weight nearest to a width in millimetres; negative
  // widths give the default weight.
  static OdDb::LineWeight lineWeightOf(double widthMm);

protected:
  OdImportDatabaseSink() = default;

private:
  OdDbObjectId layerFor(const std::string& name);
  OdDbObjectId linetypeFor(const std::string& pattern);
  OdDbObjectId textStyleFor(const OdImportText& text);
  // Styles the entity and adds it to the current owner.
  void append(OdDbEntity* pEntity, const OdImportStyle& style);
  void grow(const OdGePoint2d& p);

  OdDbDatabasePtr m_pDb;
  OdDbObjectId m_owner;             // null: model space
  std::map<std::string, OdDbObjectId> m_blocks;
  std::size_t m_entities = 0;
  std::size_t m_images = 0;
  OdGeExtents3d m_extents;
};
typedef OdSmartPtr<OdImportDatabaseSink> OdImportDatabaseSinkPtr;

// The sink an importer's "Database" property names: the object itself when
// it is a sink, a database sink for a drawing database, null otherwise.
OdImportSinkPtr odImportSinkFor(OdRxObject* pObject);

// Removes the image files imports wrote so far (for processes that import
// many times, once the drawings that name them are gone).
void odImportDiscardImageFiles();

#endif // OD_IMPORT_DATABASE_SINK_H
