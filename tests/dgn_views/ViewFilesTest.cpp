// The views of real DGN V8 files: their display parameters are derived,
// committing them unchanged writes back the bytes read, a wider field is
// taken as given, and their ACS and
// display style X-attributes read without error.
#include <gtest/gtest.h>

#include <cmath>
#include <dirent.h>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "models/DgViewRecord.h"
#include "models/DgViewTables.h"
#include "OdError.h"
#include "models/DgViewClasses.h"

namespace
{
std::vector<std::string> sampleFiles()
{
  std::vector<std::string> files;
  for (const char* sub : {"/dgn/v8/mspython", "/dgn/v8/tika"})
  {
    const std::string dir = std::string(VT_TESTDATA) + sub;
    if (DIR* d = opendir(dir.c_str()))
    {
      while (dirent* e = readdir(d))
      {
        const std::string name = e->d_name;
        if (name.size() > 4 && name.rfind(".dgn") == name.size() - 4)
          files.push_back(dir + "/" + name);
      }
      closedir(d);
    }
  }
  return files;
}

bool finite(const std::array<double, 3>& v)
{
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}
} // namespace

TEST(ViewFiles, UnchangedParametersCommitToTheBytesRead)
{
  const std::vector<std::string> files = sampleFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test files under " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int views = 0, cameras = 0;
  for (const std::string& file : files)
  {
    SCOPED_TRACE(file);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(file.c_str()));
    }
    catch (const OdError&)
    {
      continue;
    }
    std::vector<OdDgElementId> ids = odDgNamedViewIds(db.get());
    for (const OdDgElementId& g : odDgViewGroupIds(db.get()))
      if (OdDgViewGroupPtr group = OdDgViewGroup::cast(g.openObject().get()))
        for (const OdDgElementId& v : group->getViewIds())
          ids.push_back(v);
    for (const OdDgElementId& id : ids)
    {
      OdDgViewPtr view = OdDgView::cast(id.openObject().get());
      if (view.isNull())
        continue;
      OdDgViewParameters p;
      try
      {
        p = view->getViewParameters();
      }
      catch (const OdError&)
      {
        continue;  // a record too short for the view's fields
      }
      ++views;
      cameras += p.perspective;
      EXPECT_EQ(p.perspective, view->isCameraOn());
      EXPECT_LE(p.renderMode, 6u);
      if (!p.perspective)
      {
        EXPECT_EQ(p.lensLength, 50.0);
        EXPECT_TRUE(finite(p.target));
      }
      // Reading the ACS and the display style does not fail.
      view->getAcsOrigin();
      view->getAcsMatrix();
      view->getDisplayStyleIndex();
      const OdDgByteArray before = view->recordBytes();
      view->setOpenMode(kDgForWrite);
      view->commitViewParameters(p);
      EXPECT_EQ(view->recordBytes(), before) << "view " << view->getIndex();
      // A parallel view takes a wider field as it is given.
      if (!p.perspective && p.fieldWidth > 0 && p.fieldHeight > 0)
      {
        OdDgViewParameters wider = p;
        wider.fieldWidth *= 2;
        view->commitViewParameters(wider);
        const OdDgViewParameters q = view->getViewParameters();
        EXPECT_NEAR(q.fieldWidth, 2 * p.fieldWidth, 1e-9 * p.fieldWidth);
        EXPECT_NEAR(q.fieldHeight, p.fieldHeight, 1e-9 * p.fieldHeight);
      }
    }
  }
  EXPECT_GT(views, 0);
  RecordProperty("views", views);
  RecordProperty("cameras", cameras);
}
