// Options for folders, side files, the JSON parameter file and run switches.

#include "MessageLog.h"
#include "OptionTable.h"
#include "ParseCommandLine.h"
#include "ProcessState.h"
#include "ProgramHistory.h"
#include "TextConversion.h"

namespace {

// The setting is cleared first, so an unknown word ends as 0 and does not keep an earlier choice.
// The codes for DWF, DWG and DXF equal those in the format table of formatOption, so TREATAS=DXF
// stores 1014.
void treatAs(OptionContext& c)
{
  c.p.TreatAs = 0;
  if (equalsIgnoreCase(c.value, "DGN"))
    c.p.TreatAs = 1021;
  else if (equalsIgnoreCase(c.value, "DWF"))
    c.p.TreatAs = 1000;
  else if (equalsIgnoreCase(c.value, "DWG"))
    c.p.TreatAs = 1013;
  else if (equalsIgnoreCase(c.value, "DXF"))
    c.p.TreatAs = 1014;
}

} // namespace

// Builds the table of folder, side file and run switch options. Most handlers write to the parser
// object through c.p, but DEBUG, CLEAN, T2M, EFR and UNICODEFILENAME set flags outside it, so
// those outlast a single parser. There are no patterns here: a long name has to match in full.
OptionFamily fileAndSwitchOptions()
{
  OptionFamily family;
  family.mainNames = {
    {{"SUB"}, [](OptionContext& c) { c.p.SubDirectories = true; }},
    {{"XPATH", "XREFPATH"}, [](OptionContext& c) { c.takeFolder(c.p.XrefPath); }},
    {{"FPATH", "FONTPATH"}, [](OptionContext& c) { c.takeFolder(c.p.FontPath); }},
    {{"RASTERPATH", "RPATH"}, [](OptionContext& c) { c.takeFolder(c.p.RPath); }},
    {{"SPATH", "SERVERPATH"}, [](OptionContext& c) { c.takeFolder(c.p.ServerPath); }},
    {{"WKSP", "WORKSPACE"}, [](OptionContext& c) { c.p.WorkspaceFile = c.text; }},
    {{"LOG"}, [](OptionContext& c) {
       // Logging is switched on even without a file name. The name is replaced each time, so a
       // later LOG without text clears an earlier one.
       c.p.Log = true;
       c.p.LogFile = c.text;
     }},
    // The document is read at once, so that options after it override it.
    {{"JSON"}, [](OptionContext& c) {
       // ReadJSON takes no argument, so the field has to be set before the call. The settings from
       // the document are stored while this option is still being handled.
       c.p.JSON = c.value;
       c.p.ReadJSON();
     }},
    {{"CTB"}, [](OptionContext& c) { c.p.CTBFileName = c.text; }},
    {{"CODEPAGE"}, [](OptionContext& c) { c.p.CodePage = c.narrow(); }},
    {{"CSV"}, [](OptionContext& c) {
       // Unlike LOG, a CSV option without text keeps the file name given earlier and only turns
       // the output on.
       c.p.CSV = true;
       if (!c.text.isEmpty())
         c.p.CSVFileName = c.text;
     }},
    {{"SAVEDWG"}, [](OptionContext& c) { c.p.SaveDwg = true; }},
    {{"TREATAS"}, treatAs},
    {{"REPO", "REPOSITORY"}, [](OptionContext& c) { c.p.Repository = true; }},
    {{"NETWORK"}, [](OptionContext& c) { c.p.Network = true; }},
    {{"Q", "QUIET"}, [](OptionContext& c) { c.p.Quiet = 1; }},
    {{"VER"}, [](OptionContext& c) { c.takeNumber(c.p.Version); }},
    {{"REGEX"}, [](OptionContext& c) { c.p.Regex = c.value; }},
    {{"DEBUG"}, [](OptionContext&) { debugMode = true; }},
    {{"VERBOSE", "TRACE"}, [](OptionContext&) { enableTrace(); }},
    {{"CLEAN"}, [](OptionContext&) { cleanMode = true; }},
    {{"T2M"}, [](OptionContext&) { t2mMode = true; }},
    {{"EFR"}, [](OptionContext&) { efrMode = true; }},
    {{"UNICODEFILENAME", "UFN"}, [](OptionContext&) { unicodeFileNames = true; }},
    {{"HIS", "HISTORY"}, [](OptionContext& c) {
       // Prints the history straight to standard output, whatever the QUIET setting is.
       for (int i = 0; i < programHistoryLines; ++i)
         printOptionLine(programHistory[i]);
       // Marks the run as one that has shown help, in the same way as the format list does.
       c.markHelpShown();
     }},
  };
  // Many of these are short spellings of long names above and write the same fields, such as CP
  // for CODEPAGE and RX for REGEX, so a change to one usually belongs in both. ID, OD, LT, CW and
  // OM have no long form in this family. An OM number out of range is reported and the old mode
  // stays.
  family.twoLetterNames = {
    {{"ID"}, [](OptionContext& c) { c.takeFolder(c.p.InputDirectory); }},
    {{"OD"}, [](OptionContext& c) { c.takeFolder(c.p.OutputDirectory); }},
    // Same folder rule as XPATH: every "\" of the command line is already a
    // "/", and a backslash appended on this platform would name no folder.
    {{"XP"}, [](OptionContext& c) { c.takeFolder(c.p.XrefPath); }},
    {{"RP"}, [](OptionContext& c) { c.takeFolder(c.p.RPath); }},
    {{"LT"}, [](OptionContext& c) { c.p.LayerTable = c.text; }},
    {{"CW"}, [](OptionContext& c) { c.p.ColorWidthTable = c.text; }},
    {{"CP"}, [](OptionContext& c) { c.p.CodePage = c.narrow(); }},
    {{"TA"}, treatAs},
    {{"RE"}, [](OptionContext& c) { c.p.Repository = true; }},
    {{"NW"}, [](OptionContext& c) { c.p.Network = true; }},
    {{"OM"}, [](OptionContext& c) { c.takeNumber(c.p.OverwriteMode); }},
    {{"RX"}, [](OptionContext& c) { c.p.Regex = c.value; }},
  };
  return family;
}
