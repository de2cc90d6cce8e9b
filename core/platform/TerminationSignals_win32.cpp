#include "core/platform/TerminationSignals.h"

#include <windows.h>

#include <system_error>
#include <thread>

namespace kvaderon::platform {

namespace {

void (*onSignal)(int) = nullptr;

constexpr int InterruptStatus = 128 + 2; // SIGINT
constexpr int HangUpStatus = 128 + 1;    // SIGHUP

// Runs on a thread of its own that the system starts for the event. A process with windows gets
// no log-off or shut-down event here: the session window below takes those.
BOOL WINAPI OnConsoleEvent(DWORD AEvent) {
    switch (AEvent) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        onSignal(InterruptStatus);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        onSignal(HangUpStatus);
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT CALLBACK OnSessionMessage(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
    if (AMessage == WM_ENDSESSION && AWParam != FALSE)
        onSignal(HangUpStatus);
    return ::DefWindowProcW(AWindow, AMessage, AWParam, ALParam);
}

// A hidden top-level window on a thread of its own, which the system tells of the session's end
// (a message-only window gets no such broadcast).
void WatchSessionEnd() {
    std::thread([] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = OnSessionMessage;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"KvaderonSessionEnd";
        if (::RegisterClassW(&windowClass) == 0)
            return;
        if (::CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, nullptr, nullptr, windowClass.hInstance,
                              nullptr) == nullptr)
            return;
        MSG message;
        while (::GetMessageW(&message, nullptr, 0, 0) > 0)
            ::DispatchMessageW(&message);
    }).detach();
}

} // namespace

void HandleTerminationSignals(void (*AOnSignal)(int AExitStatus)) {
    onSignal = AOnSignal;
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    try {
        WatchSessionEnd();
    } catch (const std::system_error&) {
        // Without the thread the session's end ends the program the usual way.
    }
}

} // namespace kvaderon::platform
