// A program that holds one temporary file in work until a signal ends it, as either program does
// in the middle of a file; the argument is the path of the file's target.
#include "core/platform/FileIO.h"
#include "core/run/TempFiles.h"

#include <chrono>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    kvaderon::RemoveTempFilesAtTermination();
    const kvaderon::TTempFile temp =
        kvaderon::CreateTempFileBeside(kvaderon::platform::SystemFileSystem(), argv[1], 0600);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}
