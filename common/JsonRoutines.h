#pragma once
// Small routines around the JSON parameter text.

#include <string>
#include <rapidjson/fwd.h>

bool getNonEmptyJson(const std::string& json, std::string& out);
// True for characters to strip before parsing (tab, line breaks, blanks
// outside quotes). Keeps its quote flags across calls.
bool isJsonPadding(char c);
bool jsonValueToBool(const rapidjson::Value& value);
