/*
 * Windows versions: no FIFO can be made, the null device is NUL, and there are no permission bits.
 */
#include "tests/support/platform/NonRegularFiles.h"

namespace kvaderon::test {

bool MakeFifo(const std::filesystem::path&) {
    return false;
}

std::filesystem::path NullDevice() {
    return "NUL";
}

bool HasPermissionBits() {
    return false;
}

} // namespace kvaderon::test
