/*
 * Holds the Windows half of error reporting. SystemErrorText uses the shared Russian reason when
 * one exists. Otherwise it gives the system's own message for system-category codes, converted
 * from UTF-16 to UTF-8, and a bare number for other categories or when no message is found. The
 * quota helpers and LastSystemError all build system-category codes.
 */
#include "core/platform/DiskQuota.h"
#include "core/platform/SystemError.h"

#include <windows.h>

namespace kvaderon::platform {

namespace {

std::string WideToUtf8(const wchar_t* AText, int ALength) {
    // The first call with no buffer only measures the output. A size of 0 yields an empty string.
    const int size = WideCharToMultiByte(CP_UTF8, 0, AText, ALength, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, AText, ALength, out.data(), size, nullptr, nullptr);
    return out;
}

} // namespace

std::string SystemErrorText(const std::error_code& AError) {
    // The common reasons in Russian whatever the language of the system; the others as it words them.
    if (const char* reason = PortableReason(AError))
        return reason;
    if (AError.category() != std::system_category())
        return "Системная ошибка " + std::to_string(AError.value());
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, DWORD(AError.value()), 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr)
        return "Системная ошибка " + std::to_string(AError.value());
    std::string text = WideToUtf8(buffer, int(length));
    LocalFree(buffer);
    // System messages end with a line break, so trailing CR, LF and spaces are trimmed: "Access is
    // denied.\r\n" becomes "Access is denied.".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

// ERROR_DISK_QUOTA_EXCEEDED, missing from MinGW's headers.
constexpr int diskQuotaExceeded = 1295;

std::error_code DiskQuotaError() {
    return {diskQuotaExceeded, std::system_category()};
}

bool IsDiskQuotaError(const std::error_code& AError) {
    // Only a system-category code matches here, never a generic one.
    return AError.category() == std::system_category() && AError.value() == diskQuotaExceeded;
}

std::error_code LastSystemError() {
    return {int(GetLastError()), std::system_category()};
}

} // namespace kvaderon::platform
