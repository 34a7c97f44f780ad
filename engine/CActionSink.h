#pragma once
// Where the action run tells what it does at the destination, item by item: in a
// preview as each action is decided (nothing is changed), in a run once it is done.
// The run and its preview decide with the same code, so the two tell the same.

#include <string>

class CActionSink {
public:
    enum class Kind {
        kNew,      // a file or folder the destination did not have
        kReplaced, // an item of the destination replaced by the source's
        kLinked,   // a name given to the file that holds the other names of the same source file
        kMetadata, // owner, rights, attributes or Finder information brought in line
        kDeleted,  // an item only the destination had, a folder with all its content
    };

    virtual ~CActionSink() = default;
    // `path`: the item's long names below the run's roots joined by "/", in Mac Roman;
    // a folder's ends with "/".
    virtual void ActionDone(Kind kind, const std::string& path) = 0;
};
