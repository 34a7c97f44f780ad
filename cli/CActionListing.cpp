/*
 * Writes each action of a run as it is reported, either as a padded text line or as a JSON record,
 * and closes with the run's report. The constructor opens the JSON object, ActionDone appends
 * records and End closes the array and adds the report, so End must come last and only once.
 * mFirst tracks whether any action was written, which chooses the separators.
 */
#include "cli/CActionListing.h"

#include <iomanip>
#include <ostream>

#include "cli/UReportText.h"
#include "cli/UText.h"
#include "platform/MacRoman.h"

namespace {

const char* Word(CActionSink::Kind kind)
{
    switch (kind) {
    case CActionSink::Kind::kNew:
        return "new";
    case CActionSink::Kind::kReplaced:
        return "replaced";
    case CActionSink::Kind::kLinked:
        return "linked";
    case CActionSink::Kind::kMetadata:
        return "metadata";
    case CActionSink::Kind::kDeleted:
        return "deleted";
    }
    // Reached only for a value outside the enumeration, giving an empty word.
    return "";
}

} // namespace

CActionListing::CActionListing(std::ostream& out, bool json) : mOut(out), mJSON(json)
{
    if (mJSON)
        mOut << "{\n\"actions\": [";
}

void CActionListing::ActionDone(Kind kind, const std::string& path)
{
    const std::string text = UTF8FromMacRoman(path);
    if (mJSON) {
        // The first record starts on a new line; each later one is preceded by a comma.
        mOut << (mFirst ? "\n" : ",\n") << "  {\"action\": \"" << Word(kind) << "\", \"path\": " << UText::Quoted(text)
             << "}";
    } else {
        // Words are left-aligned in nine columns, so paths line up after "replaced" and
        // "metadata".
        mOut << std::left << std::setw(9) << Word(kind) << ' ' << text << '\n';
    }
    mFirst = false;
}

void CActionListing::End(const ReportHeaderStruct& header, CListStructs& log)
{
    if (!mJSON) {
        // A blank line separates the actions from the summary, but only when actions were printed.
        if (!mFirst)
            mOut << '\n';
        UReportText::Print(mOut, header, log);
        return;
    }
    // With no actions the array closes as "[]"; otherwise the closing bracket goes on its own
    // line.
    mOut << (mFirst ? "],\n" : "\n],\n") << "\"report\": ";
    UReportText::PrintJSON(mOut, header, log);
    mOut << "}\n";
}
