/*
 * Reads the file names given by --files-from, from a file or from standard input, split on NUL or
 * on newlines, and turns read failures into usage errors.
 */
#include "cli/FileList.h"

#include "cli/CommandLine.h"
#include "core/text/PathText.h"
#include "core/text/TextFormat.h"

#include <fstream>
#include <iostream>

namespace kvaderon::cli {

std::vector<std::string> ReadFileNames(std::istream& AInput, bool ANullSeparated) {
    std::vector<std::string> names;
    for (std::string name; std::getline(AInput, name, ANullSeparated ? '\0' : '\n');) {
        // In newline mode a trailing CR is dropped, so CRLF lists read the same; the file is
        // opened in binary mode, so no earlier translation removes it.
        if (!ANullSeparated && !name.empty() && name.back() == '\r')
            name.pop_back();
        // Empty names are dropped, so blank lines, doubled separators and a final separator add
        // nothing.
        if (!name.empty())
            names.push_back(std::move(name));
    }
    return names;
}

std::vector<std::string> ReadFileList(const std::string& ASource, bool ANullSeparated) {
    if (ASource == "-") {
        std::vector<std::string> names = ReadFileNames(std::cin, ANullSeparated);
        // Only bad() counts as a failure, because reaching the end sets failbit on the last
        // getline, which is normal.
        if (std::cin.bad())
            throw EUsageError("Не удалось прочитать список файлов из стандартного ввода");
        return names;
    }
    std::ifstream file(Utf8ToPath(ASource), std::ios::binary);
    if (!file)
        throw EUsageError(FormatText("Не удалось открыть список файлов: %s", {ASource}));
    std::vector<std::string> names = ReadFileNames(file, ANullSeparated);
    if (file.bad())
        throw EUsageError(FormatText("Не удалось прочитать список файлов: %s", {ASource}));
    return names;
}

} // namespace kvaderon::cli
