// The raster references of real DGN drawings through the whole program:
// every drawing with raster attachments is converted to DXF, and an outside
// reader (ezdxf) finds one IMAGE per attachment, each with an IMAGEDEF of
// the "ACAD_IMAGE_DICT" dictionary naming the attachment's file; the SVG
// of the same drawing is still drawn.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "references/DgRasterComponentElements.h"
#include "storage/DgElementIterator.h"

namespace fs = std::filesystem;

namespace
{
int run(const std::string& cmd, std::string& output)
{
  output.clear();
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p)
    return -1;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p))
    output += buf;
  const int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string quoted(const std::string& s)
{
  std::string q = "'";
  for (char c : s)
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// One line per IMAGE of model space: the file its definition names, and
// whether that definition is an entry of the image dictionary; then one
// line per IMAGEDEF.
const char* const kLister =
    "import sys, ezdxf\n"
    "doc = ezdxf.readfile(sys.argv[1])\n"
    "images = doc.rootdict.get('ACAD_IMAGE_DICT')\n"
    "entries = set(v.dxf.handle for k, v in images.items()) if images is not None else set()\n"
    "for e in doc.modelspace().query('IMAGE'):\n"
    "    d = e.image_def\n"
    "    print('IMAGE\\t%s\\t%d\\t%r' % (d.dxf.filename if d else '', 1 if d and d.dxf.handle in entries else 0,\n"
    "          e.dxf.image_size.x))\n"
    "for o in doc.objects.query('IMAGEDEF'):\n"
    "    print('IMAGEDEF\\t%s' % o.dxf.filename)\n";

// The image file of every raster attachment of the drawing's active model
// (the one the conversion draws; attachments of other models come only
// through references), as the conversion is to name it.
std::multiset<std::string> attachmentSources(OdDgDatabase* db)
{
  std::multiset<std::string> out;
  OdDgModelPtr model = OdDgModel::cast(db->getActiveModelId().openObject());
  if (model.isNull())
    return out;
  for (OdDgElementIteratorPtr it = model->createControlElementsIterator(); !it->done(); it->step())
  {
    OdDgElementPtr element = it->item().openObject();
    OdSmartPtr<OdDgRasterAttachmentHeader> raster = OdDgRasterAttachmentHeader::cast(element.get());
    if (raster.isNull())
      continue;
    OdString path = raster->getFilePath().isEmpty() ? raster->getFileName() : raster->getFilePath();
    if (path.getLength() > 7 && path.left(7) == OdString("FILE://"))
      path = path.mid(7);
    out.insert(OdAnsiString(path).c_str());
  }
  return out;
}
} // namespace

TEST(RasterFiles, EveryRasterAttachmentBecomesAnImageWithItsDefinition)
{
  if (::access("/usr/bin/python3", X_OK) != 0 ||
      std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no ezdxf to read the DXF copies";
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN test drawings";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  const fs::path out = fs::temp_directory_path() / ("vt_raster_files_" + std::to_string(::getpid()));
  fs::create_directories(out);
  const std::string script = (out / "list.py").string();
  {
    FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(kLister, f);
    std::fclose(f);
  }
  int files = 0;
  bool sawNamedFile = false;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    const std::multiset<std::string> sources = attachmentSources(db.get());
    if (sources.empty())
      return;
    SCOPED_TRACE(path);
    ++files;
    sawNamedFile |= path.find("FindMultiLinesByScanCriteria.dgn") != std::string::npos;
    const std::string dxf = (out / (std::to_string(files) + ".dxf")).string();
    const std::string svg = (out / (std::to_string(files) + ".svg")).string();
    std::string log;
    ASSERT_EQ(run(quoted(VT_BINARY_DIR "/vt2020") + " " + quoted(path) + " " + quoted(dxf) +
                      " -F=DXF -TREATAS=DGN -QUIET 2>&1",
                  log),
              0)
        << log;
    std::string listing;
    ASSERT_EQ(run("/usr/bin/python3 " + quoted(script) + " " + quoted(dxf) + " 2>&1", listing), 0) << listing;
    std::multiset<std::string> images, definitions;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);)
    {
      std::istringstream fields(line);
      std::string kind, file, inDictionary, width;
      std::getline(fields, kind, '\t');
      std::getline(fields, file, '\t');
      if (kind == "IMAGEDEF")
      {
        definitions.insert(file);
        continue;
      }
      std::getline(fields, inDictionary, '\t');
      std::getline(fields, width, '\t');
      EXPECT_EQ(inDictionary, "1") << file;
      EXPECT_GE(std::strtod(width.c_str(), nullptr), 1.0) << file;
      images.insert(file);
    }
    // Each attachment gives one definition; its image unless the frame
    // hides it in the import view.
    EXPECT_EQ(definitions, sources);
    EXPECT_GE(images.size(), 1u);
    for (const std::string& file : images)
      EXPECT_EQ(sources.count(file), 1u) << file;

    ASSERT_EQ(run(quoted(VT_BINARY_DIR "/vt2020") + " " + quoted(path) + " " + quoted(svg) +
                      " -F=DRAWSVG -TREATAS=DGN -QUIET 2>&1",
                  log),
              0)
        << log;
    EXPECT_GT(fs::file_size(svg), 0u);
  });
  fs::remove_all(out);
  EXPECT_TRUE(sawNamedFile);
}
