/*
 * Checks a positive against the inversion of its negative. It applies the inverter's plan to the
 * negative's bytes chunk by chunk and compares them with the positive's bytes.
 * CompareWithInversion builds the plan from the negative, rejects a length mismatch, then compares
 * the plan's chunks in order, splitting them between two threads for large files. KindAt
 * classifies the first differing byte. VerifyInversion opens both files and rewraps failures, and
 * the text functions turn a result into a message.
 */
#include "core/proof/Verification.h"

#include "core/CommonTypes.h"
#include "core/TwoShares.h"
#include "core/inversion/InversionPlan.h"
#include "core/platform/SystemError.h"
#include "core/run/OutcomeLine.h"
#include "core/run/RetryableFailure.h"
#include "core/text/PathText.h"
#include "core/text/TextFormat.h"
#include "core/tiff/ByteSource.h"
#include "core/tiff/TiffStructureReader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <vector>

namespace kvaderon {

namespace fs = std::filesystem;

namespace {

bool InsideAStrip(const TTiffStructure& AStructure, std::uint64_t AOffset) {
    const auto& offsets = AStructure.StripOffsets;
    const auto& counts = AStructure.StripByteCounts;
    for (std::size_t i = 0; i < offsets.size() && i < counts.size(); ++i)
        if (AOffset >= offsets[i] && AOffset - offsets[i] < counts[i])
            return true;
    return false;
}

// Failures on the positive are told with APath, which may be another name than the file's own (the
// target of a temporary file).
template <typename TAction> auto OnPositive(const fs::path& APath, TAction AAction) {
    try {
        return AAction();
    } catch (const platform::ESystemError& error) {
        // Rethrows with the positive's path in the message and keeps the system error code.
        platform::ThrowSystemError("Не удалось прочитать файл " + PathToUtf8(APath), error.Code());
    }
}

TDifferenceKind KindAt(const TTiffStructure& AStructure, const TInversionPlan& APlan, std::uint64_t AOffset) {
    // An offset the plan inverts is a non-inverted sample; any other offset is a kept strip byte
    // or a byte outside the image, depending on whether a strip holds it.
    if (APlan.Inverts(AOffset))
        return TDifferenceKind::dkSampleNotInverted;
    return InsideAStrip(AStructure, AOffset) ? TDifferenceKind::dkKeptSampleChanged : TDifferenceKind::dkOutsideImage;
}

using TChunks = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// Compares the chunks [AFirst, ALast) of both files in order, one buffer each, until the first
// difference; gives up without a result once AStop is set.
std::optional<TVerification> CompareChunks(const TInversionPlan& APlan, const TByteSource& ANegative,
                                           const TByteSource& APositive, const fs::path& APositivePath,
                                           const TChunks& AChunks, std::size_t AFirst, std::size_t ALast,
                                           const std::atomic<bool>& AStop) {
    std::vector<std::uint8_t> expected(ReadChunkBytes), actual(ReadChunkBytes);
    for (std::size_t chunk = AFirst; chunk < ALast && !AStop; ++chunk) {
        const auto [position, end] = AChunks[chunk];
        const auto length = std::size_t(end - position);
        ANegative.Read(position, expected.data(), length);
        OnPositive(APositivePath, [&] { APositive.Read(position, actual.data(), length); });
        // The plan inverts the negative's copy in place and uses position to find which bytes of
        // this chunk it covers.
        APlan.Apply(expected.data(), length, position);
        if (std::memcmp(expected.data(), actual.data(), length) != 0) {
            const auto first =
                std::mismatch(expected.begin(), expected.begin() + std::ptrdiff_t(length), actual.begin());
            // Example: in a chunk at 4096 whose bytes first differ at index 10, the reported
            // offset is 4106.
            const std::uint64_t offset = position + std::uint64_t(first.first - expected.begin());
            return TVerification{KindAt(APlan.Structure(), APlan, offset), offset};
        }
    }
    return std::nullopt;
}

} // namespace

TVerification CompareWithInversion(platform::TFile& ANegative, const fs::path& ANegativePath,
                                   platform::TFile& APositive, const fs::path& APositivePath, bool AInvertPreviews) {
    const std::uint64_t size = ANegative.Info().Size;
    const std::uint64_t positiveSize = OnPositive(APositivePath, [&] { return APositive.Info().Size; });
    const TFileBytes bytes(ANegative, size, ANegativePath);
    const TInversionPlan plan = PlanInversion(bytes, AInvertPreviews);
    // The plan is built before the length check, so a negative the inverter refuses raises even
    // when the lengths differ; unequal lengths report the shorter length as the offset.
    if (positiveSize != size)
        return {TDifferenceKind::dkLength, std::min(size, positiveSize)};

    const TChunks chunks = plan.Chunks(size, ReadChunkBytes);
    const TFileBytes positive(APositive, size, APositivePath);
    std::atomic<bool> stop = false;
    const auto compare = [&](std::size_t AFirst, std::size_t ALast) {
        return CompareChunks(plan, bytes, positive, APositivePath, chunks, AFirst, ALast, stop);
    };
    if (size < TwoSharesMinimumBytes)
        return compare(0, chunks.size()).value_or(TVerification{});
    // Each thread compares its half of both files; a difference in the first half is the first.
    const std::size_t half = chunks.size() / 2;
    std::optional<TVerification> first, second;
    RunTwoShares(
        [&] {
            first = compare(0, half);
            // A difference in the first half makes the second half's result irrelevant, so stop
            // cuts it short; the second half never sets stop.
            stop = first.has_value();
        },
        [&] { second = compare(half, chunks.size()); }, stop);
    // The first half's difference wins; the second half's counts only when the first half matched.
    return first.value_or(second.value_or(TVerification{}));
}

TVerification VerifyInversion(platform::TFileSystem& AFileSystem, const fs::path& ANegative, const fs::path& APositive,
                              bool AInvertPreviews) {
    try {
        const std::unique_ptr<platform::TFile> negative = AFileSystem.OpenRead(ANegative);
        const std::unique_ptr<platform::TFile> positive = AFileSystem.OpenRead(APositive);
        return CompareWithInversion(*negative, ANegative, *positive, APositive, AInvertPreviews);
    } catch (const std::exception& error) {
        // Every exception from opening or comparing is reworded with the positive's name and keeps
        // its system error code.
        throw ESystemFailure(FormatText("Не удалось проверить %s: %s", {PathToUtf8(APositive), error.what()}),
                             SystemErrorOf(error));
    }
}

std::string DifferenceKindText(TDifferenceKind AKind) {
    switch (AKind) {
    case TDifferenceKind::dkNone:
        return "";
    case TDifferenceKind::dkLength:
        return "длина отличается";
    case TDifferenceKind::dkOutsideImage:
        return "байт вне изображения изменён";
    case TDifferenceKind::dkSampleNotInverted:
        return "сэмпл не инвертирован";
    case TDifferenceKind::dkKeptSampleChanged:
        return "изменён байт изображения, который не инвертируется";
    }
    // Reached only for a value outside the listed enumerators.
    return "";
}

std::string VerificationText(const TVerification& AVerification) {
    if (AVerification.Holds())
        return SuccessMessage({}, true);
    return FormatText("Первое отличие на смещении %s: %s",
                      {std::to_string(AVerification.Offset), DifferenceKindText(AVerification.Kind)});
}

} // namespace kvaderon
