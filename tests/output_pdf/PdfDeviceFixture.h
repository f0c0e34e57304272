/*
 * Gives each test a new scratch folder, emptied program-wide tables and a database of six layers,
 * published through drawingDatabase before the device is constructed. A test then either runs the
 * device from BeginOutput to EndOutput and inspects the finished file, or calls OpenPage and reads
 * the operators of the unfinished page through Content. TearDown drops the device first, then the
 * global database pointer, then the folder.
 */
#pragma once
// A PDF device over a small stand-in drawing database, in a scratch folder,
// and a page open on the device's own writer for the tests of single writers.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "../platform_pdf/PdfChecks.h"
#include "CommonRoutines.h"
#include "DRAWPDF.h"
#include "DriverState.h"

class FakeDatabase : public DeviceDatabase
{
public:
  std::map<std::string, DeviceLayerState> layers;
  std::string continuous = "Continuous";

  // The lookup is exact and case-sensitive on the UTF-8 name, and state stays untouched when the
  // layer is missing.
  bool FindLayer(const OdString& name, DeviceLayerState& state) const override
  {
    auto found = layers.find(name.toUtf8());
    if (found == layers.end())
      return false;
    state = found->second;
    return true;
  }
  bool ContinuousLineTypeName(OdString& name) const override
  {
    name = OdString(continuous);
    return !continuous.empty();
  }
  DevicePoint3 UcsOrigin() const override { return DevicePoint3(); }
  std::vector<DeviceTextStyle> TextStyles() const override { return {}; }
  std::vector<DeviceEntity> ModelSpaceEntities() const override { return {}; }
};

class PdfDeviceTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    folder = pdfcheck::makeTempFolder("pdfdevice");
    linetypeDashTable.clear();
    viewportScales.clear();
    lineClasses.clear();
    roomLabels.clear();
    database = std::make_shared<FakeDatabase>();
    for (const char* name : {"0", "Walls", "Hatch", "Text", "Hidden", "Off"})
      database->layers[name] = DeviceLayerState();
    // Present but switched off, so a test can tell such a layer from one the database does not
    // know.
    database->layers["Off"].off = true;
    drawingDatabase = database;
    programFolder = folder + "/";
    cleanMode = true;
    continuousLineType = OdString("CONTINUOUS");
    device.reset(new DRAWPDF);
    device->SetDefaultFont(OdAnsiString("DejaVu Sans"));
  }

  void TearDown() override
  {
    device.reset();
    drawingDatabase.reset();
    std::string out;
    if (std::getenv("VT_KEEP_TEST_FILES"))
    {
      // Kept under the test's name, so that two runs can be compared file by file.
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      const std::string kept = std::string("/tmp/vt_pdfdevice_kept/") + info->test_suite_name() + "_" + info->name();
      // The earlier copy is removed first; otherwise mv would put the folder inside it instead of
      // giving it that name.
      pdfcheck::run("mkdir -p /tmp/vt_pdfdevice_kept && rm -rf " + pdfcheck::shellQuote(kept) + " && mv " +
                      pdfcheck::shellQuote(folder) + " " + pdfcheck::shellQuote(kept),
                    out);
      return;
    }
    pdfcheck::run("rm -rf " + pdfcheck::shellQuote(folder), out);
  }

  // A document and a page on the device's writer, as OutputPages sets them up.
  void OpenPage()
  {
    device->SetOutputFileName(OdString(folder + "/writers.pdf"));
    ASSERT_EQ(device->BeginOutput(), 0);
    device->pdfPage.reset(new PDFPage);
    device->pdfPage->SetMediaBox(PDFRectangle(0, 0, 1000, 1000));
    device->pageContext = device->pdfWriter->StartPageContentContext(device->pdfPage.get());
    ASSERT_NE(device->pageContext, nullptr);
  }

  // Needs an open page context, so OpenPage has to come first; the text grows as writers add to
  // the page.
  std::string Content() const { return device->pageContext->GetContent(); }

  static DrawPolyShape Poly(std::vector<DrawPoint> points, int hatchLoop = 0)
  {
    DrawPolyShape p;
    for (const DrawPoint& q : points)
      p.AddPoint(q);
    p.hatchLoop = hatchLoop;
    return p;
  }

  // Matches do not overlap, so "aaaa" holds "aa" twice. The search moves on by the length of what,
  // which therefore must not be empty.
  static size_t Count(const std::string& text, const std::string& what)
  {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
      ++n;
    return n;
  }

  std::string folder;
  std::shared_ptr<FakeDatabase> database;
  std::unique_ptr<DRAWPDF> device;
};
