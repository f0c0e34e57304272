#pragma once
// The program history, newest release first: a title line, then a version
// line and a date line per release.

extern const char* const programHistory[];
extern const int programHistoryLines;
