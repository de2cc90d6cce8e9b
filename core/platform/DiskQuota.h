// A user's exhausted disk quota, which each system names by a code of its own.
#pragma once

#include <system_error>

namespace kvaderon::platform {

// The system's code for it (EDQUOT, ERROR_DISK_QUOTA_EXCEEDED).
std::error_code DiskQuotaError();

// AError is DiskQuotaError, in whichever category the system gave it.
bool IsDiskQuotaError(const std::error_code& AError);

} // namespace kvaderon::platform
