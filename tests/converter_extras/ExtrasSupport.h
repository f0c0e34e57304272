#pragma once
// Fixtures of the converter's side roads: drawings made in code, scratch
// folders, and the outside tools that read back what was written.

#include <string>
#include <vector>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"

// A folder of its own per test, removed with its contents afterwards.
class ScratchFolder
{
public:
  ScratchFolder();
  ~ScratchFolder();
  std::string file(const std::string& name) const { return m_path + name; }
  std::vector<std::string> names() const;

private:
  std::string m_path;
};

OdDbDatabasePtr newDrawing();
// Appends to model space and answers the id.
OdDbObjectId addToModel(OdDbDatabase* pDb, OdDbEntity* pEntity);
OdDbObjectId addLine(OdDbDatabase* pDb, double x0, double y0, double x1, double y1);
OdDbObjectId addCircle(OdDbDatabase* pDb, double x, double y, double r);
OdDbObjectId addText(OdDbDatabase* pDb, double x, double y, const char* text);
OdDbObjectId addLayer(OdDbDatabase* pDb, const char* name);

// The layer name of an entity, UTF-8.
std::string layerOf(const OdDbObjectId& id);
// Model-space entities (not erased) on that layer.
int countOnLayer(OdDbDatabase* pDb, const char* layer);
int countModelEntities(OdDbDatabase* pDb);

// A DXF round trip through our own writer and reader: what another run
// reading a saved copy would see.
OdDbDatabasePtr copyOf(OdDbDatabase* pDb);
OdDbDatabasePtr readDxfFile(const std::string& path);

std::string readBytes(const std::string& path);
bool fileThere(const std::string& path);
// Runs a command line and gives its output; the exit status goes to status.
std::string runTool(const std::string& commandLine, int& status);
bool toolThere(const std::string& path);
std::string testdata(const std::string& relative);
