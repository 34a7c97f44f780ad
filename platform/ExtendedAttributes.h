#pragma once
// An item's extended attributes: the Finder information and the resource fork in
// their two attributes of the user namespace, and all the others (ACLs among them)
// as one list. Nothing here follows a symbolic link. An item in a held folder is
// reached by the attribute calls relative to a folder (Linux 6.13) where the kernel has
// them, else through the folder's /proc path.

#include <optional>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/HeldFolder.h"

namespace ExtendedAttributes {

inline constexpr const char* kFinderInfo = "user.com.apple.FinderInfo";
inline constexpr const char* kResourceFork = "user.com.apple.ResourceFork";

// The names of the item's attributes; none where the file system has no attributes.
OSErr ListNames(const ItemAt& item, std::vector<std::string>* names);
// Whether `name` is one of the others: neither the Finder information nor the resource fork.
bool IsOther(const std::string& name);

// The attribute's value; none when absent or not supported. Fails only on other errors.
OSErr Get(const ItemAt& item, const char* name, std::optional<std::string>* value);
// Sets `value`; an empty optional removes the attribute (absent already is fine).
// Too large a value is fsDataTooBigErr, never a full disk; a file system without
// extended attributes gives extFSErr.
OSErr Set(const ItemAt& item, const char* name, const std::optional<std::string>& value);
// The size of the attribute's value; 0 when absent.
UInt64 SizeOf(const ItemAt& item, const char* name);

// Every attribute but the Finder information and the resource fork, ACLs last.
OSErr ReadOthers(const ItemAt& item, std::vector<ExtendedAttribute>* attributes);
// Makes the item's other attributes exactly `attributes`, in their order; an item or
// file system that cannot hold them (a symbolic link, vfat) is left as it is.
OSErr WriteOthers(const ItemAt& item, const std::vector<ExtendedAttribute>& attributes);

// Whether the calls relative to a folder are tried; off, every item is reached by its
// path, as on a kernel without them.
void UseCallsAt(bool use);

} // namespace ExtendedAttributes
