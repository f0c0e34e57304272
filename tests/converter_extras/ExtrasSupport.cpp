/*
 * Builds small drawings in memory, keeps test files in a temporary folder, and runs outside
 * programs for the converter tests. The entity helpers each create and fill an object and hand it
 * to addToModel, which opens model space and returns the new id. Drawings go through DXF bytes in
 * memory, whether they come from a file by way of readBytes or from another database by way of
 * copyOf. No state is shared between calls, except that a ScratchFolder owns its folder until it
 * is destroyed.
 */
#include "ExtrasSupport.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "OdDbHostAppServices.h"
#include "TextConversion.h"

ScratchFolder::ScratchFolder()
{
  // mkdtemp writes the final name over the X's, so this must be a writable array and not a pointer
  // to a literal.
  char pattern[] = "/tmp/vt-extras-XXXXXX";
  const char* made = ::mkdtemp(pattern);
  m_path = std::string(made ? made : "/tmp") + "/";
}

ScratchFolder::~ScratchFolder()
{
  // names() returns a finished list, so the folder is not being read while it is emptied. The
  // files go first because rmdir removes only an empty folder.
  for (const std::string& name : names())
    ::unlink((m_path + name).c_str());
  ::rmdir(m_path.c_str());
}

std::vector<std::string> ScratchFolder::names() const
{
  std::vector<std::string> result;
  if (DIR* dir = ::opendir(m_path.c_str()))
  {
    while (struct dirent* e = ::readdir(dir))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
        result.push_back(e->d_name);
    ::closedir(dir);
  }
  // readdir promises no order; sorting lets tests compare the result with a fixed list.
  std::sort(result.begin(), result.end());
  return result;
}

OdDbDatabasePtr newDrawing() { return OdDbDatabase::createObject(); }

OdDbObjectId addToModel(OdDbDatabase* pDb, OdDbEntity* pEntity)
{
  OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
  return pModel->appendOdDbEntity(pEntity);
}

OdDbObjectId addLine(OdDbDatabase* pDb, double x0, double y0, double x1, double y1)
{
  OdDbLinePtr p = OdDbLine::createObject();
  p->setStartPoint(OdGePoint3d(x0, y0, 0));
  p->setEndPoint(OdGePoint3d(x1, y1, 0));
  return addToModel(pDb, p);
}

OdDbObjectId addCircle(OdDbDatabase* pDb, double x, double y, double r)
{
  OdDbCirclePtr p = OdDbCircle::createObject();
  p->setCenter(OdGePoint3d(x, y, 0));
  p->setRadius(r);
  return addToModel(pDb, p);
}

OdDbObjectId addText(OdDbDatabase* pDb, double x, double y, const char* text)
{
  OdDbTextPtr p = OdDbText::createObject();
  p->setPosition(OdGePoint3d(x, y, 0));
  p->setHeight(2.5);
  p->setTextString(OdString(text));
  return addToModel(pDb, p);
}

OdDbObjectId addLayer(OdDbDatabase* pDb, const char* name)
{
  OdDbLayerTablePtr pTable = pDb->getLayerTableId().safeOpenObject(OdDb::kForWrite);
  OdDbLayerTableRecordPtr pLayer = OdDbLayerTableRecord::createObject();
  pLayer->setName(OdString(name));
  return pTable->add(pLayer);
}

std::string layerOf(const OdDbObjectId& id)
{
  // The cast gives null for an object that is not an entity, and the caller then gets an empty
  // string.
  OdDbEntityPtr p = OdDbEntity::cast(id.openObject().get());
  return p.isNull() ? std::string() : odStringToUtf8(p->layer());
}

int countOnLayer(OdDbDatabase* pDb, const char* layer)
{
  int n = 0;
  OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject();
  // The layer comparison ignores case, so "WALLS" also counts entities on "Walls".
  for (OdDbObjectIteratorPtr it = pModel->newIterator(); !it->done(); it->step())
    n += it->entity()->layer().iCompare(OdString(layer)) == 0;
  return n;
}

int countModelEntities(OdDbDatabase* pDb)
{
  int n = 0;
  OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject();
  for (OdDbObjectIteratorPtr it = pModel->newIterator(); !it->done(); it->step())
    ++n;
  return n;
}

OdDbDatabasePtr copyOf(OdDbDatabase* pDb)
{
  const std::string bytes = odDbWriteDxf(pDb, false, OdDb::vAC32);
  return odDbReadDxf(bytes.data(), bytes.size());
}

OdDbDatabasePtr readDxfFile(const std::string& path)
{
  const std::string bytes = readBytes(path);
  return odDbReadDxf(bytes.data(), bytes.size());
}

std::string readBytes(const std::string& path)
{
  // A file that cannot be opened gives an empty string and no error, so readDxfFile then hands
  // zero bytes to the DXF reader.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool fileThere(const std::string& path)
{
  struct stat st;
  // stat succeeds for folders as well as for files.
  return ::stat(path.c_str(), &st) == 0;
}

std::string runTool(const std::string& commandLine, int& status)
{
  std::string output;
  FILE* pipe = ::popen((commandLine + " 2>&1").c_str(), "r");
  if (pipe == nullptr)
  {
    status = -1;
    return output;
  }
  std::array<char, 4096> buffer;
  size_t n;
  // The pipe is read to its end before pclose, since a tool with much output would otherwise block
  // on a full pipe.
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    output.append(buffer.data(), n);
  int raw = ::pclose(pipe);
  // pclose gives a wait status, not the exit code: a normal exit with 3 yields 3, while an end by
  // signal yields -1, as a failed popen does.
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return output;
}

bool toolThere(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

std::string testdata(const std::string& relative) { return std::string(VT_TESTDATA) + "/" + relative; }
