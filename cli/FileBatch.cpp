/*
 * Runs the per-file inversion on a pool of worker threads while the calling thread hands the
 * reports out in list order. The constructor gives each task a list of earlier tasks that share a
 * path key with it. Workers claim tasks through the shared counter FNextTask and wait under FLock
 * until those earlier tasks are done, then store the report and set FDone. FChanged is notified on
 * each completion and wakes both the waiting workers and the reporting loop in Run.
 */
#include "cli/FileBatch.h"

#include "core/run/TargetPath.h"

#include <algorithm>
#include <map>
#include <system_error>
#include <thread>

namespace kvaderon::cli {

TFileBatch::TFileBatch(kvaderon::platform::TFileSystem& AFileSystem, std::vector<TFileTask> ATasks, TFileStep AStep,
                       unsigned AJobs, bool AInvertPreviews)
    : FFileSystem(AFileSystem), FTasks(std::move(ATasks)), FWaitFor(FTasks.size()), FStep(std::move(AStep)),
      FInvertPreviews(AInvertPreviews),
      FJobs(std::max(1u, std::min<unsigned>(AJobs, unsigned(std::max<std::size_t>(FTasks.size(), 1))))),
      FDone(FTasks.size(), false), FReports(FTasks.size()) {
    // Waiting for the latest earlier file on each path is enough: that one waits for the rest.
    std::map<std::string, std::size_t> lastUse;
    for (std::size_t i = 0; i < FTasks.size(); ++i) {
        if (!FTasks[i].Error.empty())
            continue; // touches no file
        for (const auto& key :
             {PathComparisonKey(FTasks[i].Input, FFileSystem), PathComparisonKey(FTasks[i].Target, FFileSystem)}) {
            // Example: files 0, 2 and 5 with the same target make 2 wait for 0 and 5 wait for 2.
            // The check against i keeps a file whose input and target share a key from waiting for
            // itself.
            const auto [entry, isNew] = lastUse.try_emplace(key, i);
            if (!isNew && entry->second != i) {
                FWaitFor[i].push_back(entry->second);
                entry->second = i;
            }
        }
    }
}

std::size_t TFileBatch::Run(const std::function<bool(std::size_t, const TFileReport&)>& AOnReport) {
    std::vector<std::thread> workers;
    try {
        // A std::system_error from a thread start keeps the workers already made.
        for (unsigned i = 0; i < FJobs; ++i)
            workers.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        // Fewer workers; with none at all, this thread does the work before it reports.
    }
    if (workers.empty())
        Work();
    for (std::size_t i = 0; i < FTasks.size(); ++i) {
        TFileReport report;
        {
            std::unique_lock lock(FLock);
            // Reports are taken in index order, so a slow early file holds back the output of
            // later files that are already done.
            FChanged.wait(lock, [&] { return bool(FDone[i]); });
            report = std::move(FReports[i]);
        }
        if (!AOnReport(i, report)) {
            const std::lock_guard lock(FLock);
            // Workers see FStopped when they next claim a task; files already claimed run to the
            // end, and the joins below wait for them.
            FStopped = true;
            break;
        }
    }
    for (auto& worker : workers)
        worker.join();
    // After a stop this is less than the task count, which the caller uses to say how many files
    // were not attempted.
    return FNextTask;
}

// Files are taken in list order, so every file waited for is already taken by another thread.
void TFileBatch::Work() {
    // Each worker has its own inverter, so no inverter is shared between threads.
    TTIFFInverterSingle inverter(FFileSystem);
    inverter.SetInvertPreviews(FInvertPreviews);
    for (;;) {
        std::size_t index = 0;
        {
            std::unique_lock lock(FLock);
            if (FStopped || FNextTask >= FTasks.size())
                return;
            index = FNextTask++;
            // The index is claimed before the wait, so indices are handed out strictly in order
            // even while this thread waits.
            FChanged.wait(lock, [&] {
                return std::all_of(FWaitFor[index].begin(), FWaitFor[index].end(),
                                   [&](std::size_t AEarlier) { return bool(FDone[AEarlier]); });
            });
        }
        TFileReport report = InvertRunEntry(inverter, FFileSystem, FTasks[index], FStep);
        {
            const std::lock_guard lock(FLock);
            FReports[index] = std::move(report);
            FDone[index] = true;
        }
        // Notified after unlocking; every waiter rechecks its own condition.
        FChanged.notify_all();
    }
}

} // namespace kvaderon::cli
