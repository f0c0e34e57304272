#pragma once
// A minimal device over the device base: it records the calls of its output
// hook and lets each test choose the two switches that change how the base
// collects (native ellipses, appending colours).

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DriverState.h"
#include "ProcessState.h"
#include "TRANS_BASE2.h"

class TestDevice : public TRANS_BASE2
{
public:
  int outputCalls = 0;
  bool lastFlag = false;
  bool ellipses = false;
  bool mayAdd = false;
  // Copy of the first view as the output hook saw it.
  std::vector<DrawView> seen;

  int OutputDrawing(bool firstConversion) override
  {
    ++outputCalls;
    lastFlag = firstConversion;
    for (const DrawView& v : views)
      seen.push_back(v);
    return 0;
  }
  bool SupportsEllipses() const override { return ellipses; }
  bool MayAddColors() const override { return mayAdd; }
  int formatCode = 1016;
  int GetFormatCode() const override { return formatCode; }
};

// Empties the process-wide values between tests.
inline void ResetDriverState()
{
  lineClasses.clear();
  roomLabels.clear();
  forceContrastColor = false;
  strokeTextActive = false;
  drawingDatabase.reset();
  dashlessLinetypeNames.clear();
  linetypeDashTable.clear();
  viewportClipPolygons.clear();
  programFolder = std::string(VT_BINARY_DIR) + "/test_output_tmp/no_program_folder/";
  cleanMode = false;
}

// A device with one view defined and the tolerance of the extents device.
inline std::unique_ptr<TestDevice> MakeDevice(double minSegment = 0.001)
{
  ResetDriverState();
  auto device = std::make_unique<TestDevice>();
  device->minSegment = minSegment;
  device->DefineView(OdString(L"ModelSpace"), 1);
  return device;
}

inline const OdString& Continuous()
{
  static const OdString name(L"CONTINUOUS");
  return name;
}

// Runs /usr/bin/python3 on a short script with the given file as argv[1];
// returns its standard output, or sets ran to false when python is missing.
inline std::string RunPython(const std::string& script, const std::string& file, bool& ran)
{
  ran = false;
  // setup installs python3: a check that could not run is a failure, not a pass.
  if (std::FILE* probe = std::fopen("/usr/bin/python3", "rb"))
    std::fclose(probe);
  else {
    ADD_FAILURE() << "/usr/bin/python3 is missing; scripts/setup.sh installs it";
    return std::string();
  }
  const std::string scriptFile = file + ".py";
  if (std::FILE* s = std::fopen(scriptFile.c_str(), "wb")) {
    std::fwrite(script.data(), 1, script.size(), s);
    std::fclose(s);
  }
  const std::string command = "/usr/bin/python3 '" + scriptFile + "' '" + file + "' 2>&1";
  std::string output;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
      output.append(buffer, n);
    ran = pclose(p) == 0;
  }
  if (!ran)
    ADD_FAILURE() << "python check of " << file << " failed: " << output;
  return output;
}
