/*
 * POSIX versions: mkfifo with owner-only permissions reports success, the null device is
 * /dev/null, and permission bits exist.
 */
#include "tests/support/platform/NonRegularFiles.h"

#include <sys/stat.h>

namespace kvaderon::test {

bool MakeFifo(const std::filesystem::path& APath) {
    return ::mkfifo(APath.c_str(), 0600) == 0;
}

std::filesystem::path NullDevice() {
    return "/dev/null";
}

bool HasPermissionBits() {
    return true;
}

} // namespace kvaderon::test
