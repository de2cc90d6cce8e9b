/*
 * Windows form of RunProgramToFiles: joins the UTF-8 arguments into one quoted wide command line,
 * starts the program with inheritable handles on the two output files as its standard output and
 * error, waits for it and returns its exit code. A process-wide mutex covers the span from opening
 * the handles to closing them, so concurrent starts never hand each other's files to a child.
 */
#include "tests/cli/platform/ProgramRun.h"

#include <windows.h>

#include <mutex>
#include <stdexcept>

namespace kvaderon::test {

namespace {

std::wstring Utf8ToWide(const std::string& AText) {
    // The first call only measures the wide length; the second fills a buffer of exactly that
    // size, and empty text gives an empty string.
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, AText.data(), int(AText.size()), nullptr, 0);
    std::wstring text(std::size_t(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, AText.data(), int(AText.size()), text.data(), size);
    return text;
}

// Quotes one argument the way CommandLineToArgvW splits it again.
std::wstring QuoteArgument(const std::wstring& AArgument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : AArgument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: n of them followed by a quote become 2n + 1 so
        // the quote stays literal, for example a\"b gives a\\\"b, while before any other character
        // they are kept as they are.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

HANDLE OpenOutputFile(const std::filesystem::path& APath) {
    // bInheritHandle TRUE lets the child receive the handle; CREATE_ALWAYS truncates a file left
    // over from an earlier run.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return ::CreateFileW(APath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
}

} // namespace

int RunProgramToFiles(const std::filesystem::path& AProgram, const std::vector<std::string>& AArguments,
                      const std::filesystem::path& AOutFile, const std::filesystem::path& AErrFile) {
    std::wstring commandLine = QuoteArgument(AProgram.wstring());
    for (const auto& argument : AArguments)
        commandLine += L" " + QuoteArgument(Utf8ToWide(argument));

    // A child inherits every inheritable handle of this process, not only the ones it is given: a
    // program started from another thread meanwhile would keep this one's output files open. The
    // handles therefore live only while their own child is started.
    static std::mutex starting;
    PROCESS_INFORMATION process{};
    BOOL started = FALSE;
    {
        const std::lock_guard lock(starting);
        const HANDLE out = OpenOutputFile(AOutFile);
        const HANDLE err = OpenOutputFile(AErrFile);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // STARTF_USESTDHANDLES makes the child use the three handles given here; standard input is
        // passed through from this process.
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = out;
        startup.hStdError = err;
        // bInheritHandles TRUE is what lets the out and err handles reach the child; the parent's
        // copies are closed right after, still under the lock.
        started = ::CreateProcessW(AProgram.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                   &startup, &process);
        ::CloseHandle(out);
        ::CloseHandle(err);
    }
    // Both handles are already closed when this throws.
    if (!started)
        throw std::runtime_error("cannot start " + AProgram.string());
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    // The DWORD exit code is returned as an int.
    return int(exitCode);
}

} // namespace kvaderon::test
