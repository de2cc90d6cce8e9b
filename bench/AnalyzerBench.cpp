// Throughput of the precise bit-depth analysis of a large interleaved RGB file beside a plain
// read pass that sums the same samples (the ceiling).
#include "core/analysis/TIFFBitDepthAnalyzer.h"
#include "core/platform/FileIO.h"
#include "core/tiff/ByteOrder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace {

using namespace kvaderon;

// A 4096 x 2048 RGB image of 16-bit samples in strips of 16 rows gives 2048 / 16 = 128 strips of
// 4096 * 16 * 3 * 2 = 393216 bytes each. That is 50331648 sample bytes in all, starting right
// after the 8-byte header.
constexpr std::uint32_t Width = 4096;
constexpr std::uint32_t Height = 2048;
constexpr std::uint32_t SamplesPerPixel = 3;
constexpr std::uint32_t RowsPerStrip = 16;
constexpr std::uint32_t StripCount = Height / RowsPerStrip;
constexpr std::uint32_t StripBytes = Width * RowsPerStrip * SamplesPerPixel * 2;
constexpr std::uint64_t SampleBytes = std::uint64_t(StripBytes) * StripCount;
constexpr std::uint32_t DataAt = 8;

// Stores the low half at the lower offset, as the little-endian layout of the whole file needs.
void PutU32(std::vector<std::uint8_t>& AFile, std::size_t AAt, std::uint32_t AValue) {
    WriteU16(AFile.data() + AAt, std::uint16_t(AValue), false);
    WriteU16(AFile.data() + AAt + 2, std::uint16_t(AValue >> 16), false);
}

// A little-endian RGB file: header, the strips one after another, the arrays, then the IFD.
std::vector<std::uint8_t> BuildRgbFile() {
    std::vector<std::uint8_t> file(DataAt + SampleBytes);
    // A fixed seed makes every run time the same bytes. BM_Analyze expects all 65536 values to
    // occur among the 25165824 samples drawn here.
    std::mt19937 random(1);
    for (std::uint64_t i = 0; i < SampleBytes; i += 2)
        WriteU16(file.data() + DataAt + i, std::uint16_t(random()), false);

    // After the samples come 8 bytes for the three BitsPerSample SHORTs, which are too many to fit
    // in an entry, then 4 bytes of offset and 4 of count per strip. For example, bitsAt =
    // 50331656, offsetsAt = 50331664 and countsAt = 50331664 + 512 = 50332176.
    const auto bitsAt = std::uint32_t(file.size());
    file.resize(file.size() + 8 + 8 * StripCount);
    for (std::uint32_t c = 0; c < SamplesPerPixel; ++c)
        WriteU16(file.data() + bitsAt + 2 * c, 16, false);
    const std::uint32_t offsetsAt = bitsAt + 8;
    const std::uint32_t countsAt = offsetsAt + 4 * StripCount;
    for (std::uint32_t s = 0; s < StripCount; ++s) {
        // Strip s starts at 8 + s * 393216, so strip 1 starts at 393224. The largest product, 127
        // * 393216, still fits in 32 bits.
        PutU32(file, offsetsAt + 4 * s, DataAt + s * StripBytes);
        PutU32(file, countsAt + 4 * s, StripBytes);
    }

    // Tag, TIFF field type (3 SHORT, 4 LONG), count, and either the value itself or the offset of
    // an array that does not fit in four bytes.
    struct TEntry {
        std::uint16_t Tag, DataType;
        std::uint32_t Count, Value;
    };
    // Entries are listed in ascending tag order, as TIFF requires within an IFD: width, length,
    // bits per sample, no compression, RGB, strip offsets, samples per pixel, rows per strip,
    // strip byte counts, chunky planar configuration.
    const TEntry entries[] = {
        {256, 4, 1, Width},
        {257, 4, 1, Height},
        {258, 3, SamplesPerPixel, bitsAt},
        {259, 3, 1, 1},
        {262, 3, 1, 2},
        {273, 4, StripCount, offsetsAt},
        {277, 3, 1, SamplesPerPixel},
        {278, 4, 1, RowsPerStrip},
        {279, 4, StripCount, countsAt},
        {284, 3, 1, 1},
    };
    const auto ifdAt = std::uint32_t(file.size());
    // The IFD has a 2-byte count, 12 bytes per entry and a 4-byte next-IFD offset. resize leaves
    // that offset zero, which ends the chain: 2 + 120 + 4 = 126 bytes.
    file.resize(file.size() + 2 + 12 * std::size(entries) + 4);
    WriteU16(file.data() + ifdAt, std::uint16_t(std::size(entries)), false);
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        const std::size_t at = ifdAt + 2 + 12 * i;
        WriteU16(file.data() + at, entries[i].Tag, false);
        WriteU16(file.data() + at + 2, entries[i].DataType, false);
        PutU32(file, at + 4, entries[i].Count);
        // A single SHORT sits in the first two bytes of the value field. Everything else,
        // including the offset of the three-SHORT BitsPerSample array, is written as 32 bits.
        if (entries[i].DataType == 3 && entries[i].Count == 1)
            WriteU16(file.data() + at + 8, std::uint16_t(entries[i].Value), false);
        else
            PutU32(file, at + 8, entries[i].Value);
    }
    // The header is written last because the IFD offset is known only once everything before it is
    // laid out.
    file[0] = file[1] = 'I';
    WriteU16(file.data() + 2, 42, false);
    PutU32(file, 4, ifdAt);
    return file;
}

// The function-local static builds the roughly 48 MiB file once, on the first call. Every
// benchmark shares it, and the build happens before any timed loop.
const std::vector<std::uint8_t>& RgbFile() {
    static const std::vector<std::uint8_t> file = BuildRgbFile();
    return file;
}

// The file is written once and removed when the program ends.
const std::filesystem::path& RgbFilePath() {
    // As a static, TTempFile writes the file on the first call and its destructor deletes it at
    // exit. The error_code overload keeps a failed removal from throwing out of the destructor.
    struct TTempFile {
        std::filesystem::path Path = std::filesystem::temp_directory_path() / "kvaderon-analyzer-bench.tif";
        TTempFile() {
            std::ofstream out(Path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(RgbFile().data()), std::streamsize(RgbFile().size()));
        }
        ~TTempFile() {
            std::error_code error;
            std::filesystem::remove(Path, error);
        }
    };
    static const TTempFile file;
    return file.Path;
}

// Reads the strips at their known offsets without parsing the IFD. A 64-bit sum cannot overflow:
// 25165824 * 65535 is about 1.6e12.
std::uint64_t SumSamples(const std::uint8_t* AView) {
    std::uint64_t sum = 0;
    for (std::uint32_t s = 0; s < StripCount; ++s) {
        const std::uint8_t* strip = AView + DataAt + std::uint64_t(s) * StripBytes;
        for (std::uint32_t i = 0; i < StripBytes; i += 2)
            sum += ReadU16(strip + i, false);
    }
    return sum;
}

// Counts only the 50331648 sample bytes per iteration, so every benchmark reports a rate over the
// same data even when it also reads the header and IFD.
void Finish(benchmark::State& AState) {
    AState.SetBytesProcessed(std::int64_t(AState.iterations()) * std::int64_t(SampleBytes));
}

void BM_SumCeiling(benchmark::State& AState) {
    const auto& file = RgbFile();
    for (auto _ : AState)
        benchmark::DoNotOptimize(SumSamples(file.data()));
    Finish(AState);
}

void BM_Analyze(benchmark::State& AState, TAnalysisMode AMode) {
    const auto& file = RgbFile();
    const TTIFFBitDepthAnalyzer analyzer(kvaderon::platform::SystemFileSystem());
    for (auto _ : AState) {
        const TBitDepthResult result = analyzer.AnalyzeBytes(file.data(), file.size(), AMode);
        // An error, or a count short of all 65536 values, stops the benchmark rather than timing a
        // wrong result.
        if (!result.Error.empty() || result.UniqueValueCount != 65536)
            AState.SkipWithError(result.Error.c_str());
        benchmark::DoNotOptimize(result.MaxValue);
    }
    Finish(AState);
}

// Reads the file in the analyzer's chunk size and sums its bytes.
void BM_ReadFileCeiling(benchmark::State& AState) {
    const auto& path = RgbFilePath();
    // The file is 50332814 bytes, so 192 full reads of 262144 bytes are followed by a 193rd that
    // returns 1166 bytes and ends the loop.
    std::vector<std::uint8_t> buffer(256 * 1024);
    for (auto _ : AState) {
        const auto file = platform::SystemFileSystem().OpenRead(path);
        std::uint64_t sum = 0;
        for (std::uint64_t at = 0;;) {
            const std::size_t got = file->ReadAt(at, buffer.data(), buffer.size());
            for (std::size_t i = 0; i < got; ++i)
                sum += buffer[i];
            // A short read marks the end. A file of an exact multiple of the buffer ends on a
            // following read that returns 0.
            if (got < buffer.size())
                break;
            at += got;
        }
        benchmark::DoNotOptimize(sum);
    }
    Finish(AState);
}

// Unlike BM_Analyze, each iteration opens and reads the file from disk, so file I/O is inside the
// timing.
void BM_AnalyzeFile(benchmark::State& AState) {
    const auto& path = RgbFilePath();
    const TTIFFBitDepthAnalyzer analyzer(kvaderon::platform::SystemFileSystem());
    for (auto _ : AState) {
        const TBitDepthResult result = analyzer.AnalyzeBitDepth(path, TAnalysisMode::amPrecise);
        if (!result.Error.empty())
            AState.SkipWithError(result.Error.c_str());
        benchmark::DoNotOptimize(result.MaxValue);
    }
    Finish(AState);
}

} // namespace

BENCHMARK(BM_SumCeiling)->Unit(benchmark::kMillisecond);
// Both modes run over the same in-memory file, which separates the cost of precise analysis from
// depth-only.
BENCHMARK_CAPTURE(BM_Analyze, Precise, TAnalysisMode::amPrecise)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Analyze, DepthOnly, TAnalysisMode::amDepthOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFileCeiling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyzeFile)->Unit(benchmark::kMillisecond);
