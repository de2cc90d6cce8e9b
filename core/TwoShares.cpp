/*
 * Runs two pieces of work at once, the first on the calling thread and the second on a new one.
 * The first's failure wins and tells the second to stop through AStop. A failure of the second is
 * raised only when the first left AStop unset.
 */
#include "core/TwoShares.h"

#include <exception>
#include <system_error>
#include <thread>

namespace kvaderon {

void RunTwoShares(const std::function<void()>& AFirst, const std::function<void()>& ASecond, std::atomic<bool>& AStop) {
    std::exception_ptr secondFailure;
    std::thread second;
    try {
        second = std::thread([&] {
            try {
                ASecond();
            } catch (...) {
                secondFailure = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        AFirst();
        ASecond();
        return;
    }
    try {
        AFirst();
    } catch (...) {
        // The second share is told to stop and joined before the exception leaves, since a
        // std::thread still joinable when destroyed ends the program.
        AStop = true;
        second.join();
        throw;
    }
    second.join();
    // A stop set by the first share means the second's failure cannot change the result, so it is
    // dropped.
    if (secondFailure && !AStop)
        std::rethrow_exception(secondFailure);
}

} // namespace kvaderon
