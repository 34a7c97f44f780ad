/*
 * Entry point of the command-line tool. A lone help word prints the usage. Otherwise the words are
 * parsed against the kCommands table and handed to the matching command, whose exit status is
 * returned. A parse failure prints the parser's error followed by the usage and returns
 * kExitBadUsage.
 */
#include "cli/UVarnoCli.h"

#include <iostream>

#include "cli/CCommandLine.h"
#include "cli/ExitStatus.h"
#include "cli/UCompareCommand.h"
#include "cli/UReportCommand.h"
#include "cli/URunCommand.h"
#include "cli/UVolumesCommand.h"

namespace {

const char kUsage[] =
    "usage: varno-cli volumes\n"
    "       varno-cli clone SOURCE DESTINATION [--keep-root-items | --into NAME] [--skip-user-folders]\n"
    "                 [--only-languages] [--bless] [--yes] [--dry-run] [--json]\n"
    "       varno-cli restore BACKUP TARGET [--from-folder NAME] [--no-deletions] [--skip-user-folders] [--yes]\n"
    "                 [--dry-run] [--json]\n"
    "       varno-cli compare FIRST SECOND [--sizes] [--dates] [--file-owners] [--folder-owners]\n"
    "       varno-cli report FILE [--json]\n"
    "SOURCE, DESTINATION, BACKUP and TARGET are volumes (by name or mount point) or folders.\n"
    "--dry-run lists what the run would do and changes nothing; --json lists the actions and the report as JSON.\n";

// Each entry gives a command's name, its required operand count and its options. An option's flag
// tells whether it takes a value, as --into NAME and --from-folder NAME do, which are read with
// Value.
const std::vector<CCommandLine::Command> kCommands = {
    {"volumes", 0, {}},
    {"clone",
     2,
     {{"keep-root-items", false},
      {"into", true},
      {"skip-user-folders", false},
      {"only-languages", false},
      {"bless", false},
      {"yes", false},
      {"dry-run", false},
      {"json", false}}},
    {"restore",
     2,
     {{"from-folder", true},
      {"no-deletions", false},
      {"skip-user-folders", false},
      {"yes", false},
      {"dry-run", false},
      {"json", false}}},
    {"compare", 2, {{"sizes", false}, {"dates", false}, {"file-owners", false}, {"folder-owners", false}}},
    {"report", 1, {{"json", false}}},
};

} // namespace

int UVarnoCli::Main(const std::vector<std::string>& words)
{
    // Help is caught only as the only word. "clone --help" goes to the parser instead.
    if (words.size() == 1 && (words[0] == "--help" || words[0] == "help")) {
        std::cout << kUsage;
        return kExitFinished;
    }
    CCommandLine line;
    if (!line.Parse(words, kCommands)) {
        std::cerr << "varno-cli: " << line.mError << "\n" << kUsage;
        return kExitBadUsage;
    }
    if (line.mCommand == "volumes")
        return UVolumesCommand::Run(std::cout);
    if (line.mCommand == "clone")
        return URunCommand::Clone(line);
    if (line.mCommand == "restore")
        return URunCommand::Restore(line);
    if (line.mCommand == "compare")
        return UCompareCommand::Run(line);
    if (line.mCommand == "report")
        return UReportCommand::Run(line.mOperands[0], line.Has("json"), std::cout, std::cerr);
    // Reached only if the parser accepts a command that none of the branches above handles.
    return kExitBadUsage;
}
