#pragma once
// Shared by the fuzz targets that link vt_common (directly or through vt_output).

// The message log writes to standard output; libFuzzer reports on standard
// error, which stays.
void silenceStandardOutput();

// Switches that options set stay set for the whole process; every input
// starts from the same state. Debug mode prints repeated lines instead of
// remembering them, which keeps the memory of a long run flat.
void resetProcessState();

class CParseCommandLine;
// The parameter object's defaults, then the process state as above (the
// defaults switch debug mode off again).
void resetParameters(CParseCommandLine& parameters);
