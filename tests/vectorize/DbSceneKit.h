#pragma once
// Database scenes for the bridge: a drawing written by Debian's python3-ezdxf,
// read into a database, and its model space drawn through the rig's view with
// the database's drawing context.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "DbGiContext.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbHostAppServices.h"
#include "TextConversion.h"
#include "VectorizeRig.h"

namespace vtest
{
// A private folder of the test program, removed when it ends.
inline std::string sceneFolder()
{
  struct Folder
  {
    std::string path;
    Folder()
      : path(std::filesystem::temp_directory_path().string() + "/vt_vectorize_scenes_" + std::to_string(::getpid()))
    {
      std::filesystem::create_directories(path);
    }
    ~Folder()
    {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Folder folder;
  return folder.path;
}

// A drawing written by the script body (ezdxf is imported, `path` is set);
// empty when ezdxf or the script failed.
inline std::string ezdxfDrawing(const std::string& name, const std::string& body)
{
  if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
    return std::string();
  const std::string path = sceneFolder() + "/" + name;
  const std::string script = path + ".py";
  {
    std::ofstream out(script);
    out << "import ezdxf\npath = '" << path << "'\n" << body;
  }
  std::remove(path.c_str());
  if (std::system(("/usr/bin/python3 '" + script + "'").c_str()) != 0)
    return std::string();
  return path;
}

struct DbScene
{
  OdDbHostAppServices services;
  OdDbDatabasePtr db;
  OdGiContextForDbDatabasePtr context;

  explicit DbScene(const std::string& path)
  {
    db = services.readFile(utf8ToOdString(path));
    if (db.isNull())
      return;
    context = OdGiContextForDbDatabase::createObject();
    context->setDatabase(db);
  }

  OdDbBlockTableRecordPtr modelSpace() const
  {
    return OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject().get());
  }

  // The model space, as the layout helper hands it to the view.
  void draw(Rig& rig)
  {
    rig.gs->setUserGiContext(context.get());
    OdDbBlockTableRecordPtr model = modelSpace();
    rig.Draw({model.get()});
  }
};

// The colour the device holds for a path.
inline DrawColor PathColor(const TRANS_BASE2& d, const DrawPath& p)
{
  return p.color >= 0 && size_t(p.color) < d.colorTable.size() ? d.colorTable[size_t(p.color)] : DrawColor(-1, -1, -1);
}
} // namespace vtest
