#pragma once
// Helpers shared by the parser tests: running the argument parser on a list
// of texts, capturing standard output, and restoring process-wide switches.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ParseCommandLine.h"
#include "ProcessState.h"
#include "TextConversion.h"
#include "Variables.h"

inline int parseArgs(CParseCommandLine& p, const std::vector<std::string>& args)
{
  std::vector<const char*> argv{"vt2020"};
  for (const std::string& arg : args)
    argv.push_back(arg.c_str());
  return p.ParseArguments(static_cast<int>(argv.size()), argv.data());
}

inline std::string utf8(const OdString& text)
{
  return odStringToUtf8(text);
}

// Every test starts from a clean process: the switches the parser may have
// turned on are off again, the variables list is empty, and repeated log
// lines are printed (debug mode) so that a test sees its own messages.
class CommonParserTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    traceMode = false;
    t2mMode = false;
    lwTextMode = false;
    variableList.clear();
  }
  void TearDown() override
  {
    traceMode = false;
    debugMode = false;
    variableList.clear();
  }

  // Parses with repeated log lines switched on and returns what was printed.
  std::string parseCaptured(CParseCommandLine& p, const std::vector<std::string>& args, int* result = nullptr)
  {
    debugMode = true;
    ::testing::internal::CaptureStdout();
    const int r = parseArgs(p, args);
    std::string out = ::testing::internal::GetCapturedStdout();
    if (result)
      *result = r;
    return out;
  }
};
