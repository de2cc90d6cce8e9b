// Which failures a scheduler's retry may mend: a full disk and an exhausted quota alike, in either
// category a system error comes in; never a refusal, a missing file or a failure of the program's own.
#include "core/run/RetryableFailure.h"
#include "core/platform/DiskQuota.h"

#include <gtest/gtest.h>

namespace kvaderon {
namespace {

TEST(RetryableFailure, AFullDiskAndAnExhaustedQuotaAreWorthARetry) {
    const std::error_code quota = platform::DiskQuotaError();
    const struct {
        const char* Name;
        std::error_code Error;
        bool Retry;
    } cases[] = {
        {"full disk", std::make_error_code(std::errc::no_space_on_device), true},
        {"quota", quota, true},
        {"quota as the system's code", {quota.value(), std::system_category()}, true},
        {"I/O error", std::make_error_code(std::errc::io_error), true},
        {"lock not obtained", std::make_error_code(std::errc::no_lock_available), true},
        {"access denied", std::make_error_code(std::errc::permission_denied), false},
        {"missing file", std::make_error_code(std::errc::no_such_file_or_directory), false},
        {"none", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(IsRetryableError(c.Error), c.Retry);
        EXPECT_EQ(IsRetryableFailure(ESystemFailure("сбой", c.Error)), c.Retry);
    }
    EXPECT_FALSE(IsRetryableFailure(ETIFFError("Файл повреждён")));
}

} // namespace
} // namespace kvaderon
