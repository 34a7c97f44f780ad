#pragma once
// The actions of a run or of its preview on the terminal, as they are told: one line
// each ("new", "replaced", "linked", "metadata" or "deleted", then the path), or with
// --json the records of an "actions" array, which End closes with the run's report.

#include <iosfwd>

#include "engine/CActionSink.h"

class CListStructs;
struct ReportHeaderStruct;

class CActionListing : public CActionSink {
public:
    CActionListing(std::ostream& out, bool json);

    void ActionDone(Kind kind, const std::string& path) override;
    // The summary a run prints, after the actions.
    void End(const ReportHeaderStruct& header, CListStructs& log);

private:
    std::ostream& mOut;
    bool mJSON;
    bool mFirst = true;
};
