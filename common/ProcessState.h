#pragma once
// Process-wide switches and texts of a run. The option parser sets them, the
// entry point sets the folders; every later floor only reads them. They exist
// from static initialisation to process exit and are not guarded: the
// conversion runs on one thread.

#include <string>

#include "OdString.h"

// Switches.
extern bool debugMode;        // DEBUG: repeated log lines appear every time, extra diagnostics
extern bool traceMode;        // VERBOSE / TRACE through enableTrace(); never switched off again
extern bool cleanMode;        // CLEAN: the device base skips the unmapped-font list
extern bool t2mMode;          // T2M, JSON "CreateBlocks" / "T2M"
extern bool efrMode;          // EFR: input reader after a PDF import
extern bool lwTextMode;       // LWTEXT: geometry dumper
extern bool unicodeFileNames; // UnicodeFileName / ufn: "_uXXXX" in output file names

// Texts (UTF-8).
extern std::string textLayerTag;      // TLTAG
extern std::string textLayerPostfix;  // TLPOSTFIX, default "_Dupe_%DCNT"
// The output side knows the room-label postfix by this name; it is the same value.
extern std::string& duplicateLabelPattern;

extern OdString currentOptionText;    // the option being parsed, wide (LAYOUT entry reads it)
extern int colorQuantizeMethod;       // raster export quantizer, set by the entry point

extern std::string versionText;            // "V22.12.70"
extern std::string programFolder;          // folder of the program file with its closing separator, or empty
extern OdString applicationFolderText;     // stays empty unless a caller sets it

// Default of textLayerPostfix, also used by the parameter object's defaults.
extern const char* const kDefaultTextLayerPostfix;
