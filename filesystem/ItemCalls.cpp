#include "filesystem/ItemCalls.h"

#include <cstring>

#include "filesystem/UFile.h"

namespace ItemCalls {

FSSpec ItemSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name)
{
    FSSpec spec{vRefNum, dirID, {}};
    // Such a name needs no lookup: the platform resolves it at each use.
    if (vRefNum != 0 && dirID != 0 && UFile::IsOwnCatalogName(name))
        std::memcpy(spec.name, name, name[0] + 1u);
    else if (name && name[0] != 0)
        UFile::MakeFileSpec(vRefNum, dirID, name, &spec);
    return spec;
}

} // namespace ItemCalls
