/*
 * Inverts one TIFF into a new file. Prepare opens the input, refuses it when it is the output
 * itself, and builds the inversion plan. WriteInvertedCopy then streams the inverted bytes into a
 * temporary file in the output's folder, optionally hashes and verifies them, and renames that
 * file to the output. Input problems become EInputRefused and other failures ESystemFailure, while
 * EDestinationRefused passes through untouched. Each Prepare refills FPreviewNotes, and
 * FInvertPreviews decides both the plan and what verification compares against.
 */
#include "core/inversion/TiffInverterSingleThread.h"

#include "core/inversion/ChunkReader.h"
#include "core/inversion/InversionPlan.h"
#include "core/platform/SystemError.h"
#include "core/proof/Verification.h"
#include "core/run/RetryableFailure.h"
#include "core/run/TempFiles.h"
#include "core/text/PathText.h"
#include "core/text/TextFormat.h"
#include "core/tiff/ByteSource.h"
#include "core/tiff/TiffImageMap.h"
#include "core/tiff/TiffStructureReader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace kvaderon {

namespace fs = std::filesystem;

namespace {

// The positive's permission bits: the input's read, write and execute bits (never setuid, setgid
// or sticky), plus read and write for the owner, less what the process's umask takes away.
std::uint32_t PositivePermissions(std::uint32_t AInput, std::uint32_t ACreationMask) {
    // E.g. input 0444 with umask 022 gives (0444 | 0600) & ~022 = 0644, and input 04755 gives
    // 0755.
    return ((AInput & 0777) | 0600) & ~ACreationMask;
}

// Failures on the temporary file are told with the name the user knows.
template <typename TAction> void OnTarget(const fs::path& ATarget, TAction AAction) {
    try {
        AAction();
    } catch (const platform::ESystemError& error) {
        platform::ThrowSystemError("Не удалось записать файл " + PathToUtf8(ATarget), error.Code());
    }
}

std::string FailureText(const fs::path& AInputFile, const std::exception& AError) {
    return FormatText("Системная ошибка при обработке %s: %s", {PathToUtf8(AInputFile), AError.what()});
}

} // namespace

struct TTIFFInverterSingle::TPreparedInput {
    std::unique_ptr<platform::TFile> File;
    platform::TFileInfo Info;
    std::unique_ptr<TInversionPlan> Plan;
};

TTIFFInverterSingle::TTIFFInverterSingle(platform::TFileSystem& AFileSystem) : FFileSystem(AFileSystem) {}

bool TTIFFInverterSingle::InvertTIFF16Bit(const fs::path& AInputFile, const fs::path& AOutputFile,
                                          bool /*AAutoDetectColor*/, bool AOverwrite) {
    TInversionOptions options;
    options.Overwrite = AOverwrite;
    Invert(AInputFile, AOutputFile, options);
    return true;
}

TInversionResult TTIFFInverterSingle::Invert(const fs::path& AInputFile, const fs::path& AOutputFile,
                                             const TInversionOptions& AOptions) {
    // Prepare runs outside the try because it already raises the refusal or failure it means,
    // which must not be wrapped a second time.
    TPreparedInput input = Prepare(AInputFile, AOutputFile);
    try {
        return WriteInvertedCopy(input, AInputFile, AOutputFile, AOptions);
    } catch (const EDestinationRefused&) {
        throw; // not this file's failure: the run ends at it
    } catch (const std::exception& error) {
        throw ESystemFailure(FailureText(AInputFile, error), SystemErrorOf(error));
    }
}

void TTIFFInverterSingle::CheckInput(const fs::path& AInputFile, const fs::path& AOutputFile) {
    Prepare(AInputFile, AOutputFile);
}

// The file's own faults (missing, not a TIFF the inverter takes, the output itself) are refusals;
// a failing disk is not.
TTIFFInverterSingle::TPreparedInput TTIFFInverterSingle::Prepare(const fs::path& AInputFile,
                                                                 const fs::path& AOutputFile) {
    try {
        TPreparedInput input;
        input.File = OpenInput(AInputFile);
        // The same-file check comes after opening, so a missing input is reported as missing
        // first.
        if (FFileSystem.IsSameFile(AInputFile, AOutputFile))
            throw ETIFFError("Входной и выходной пути указывают на один и тот же файл: " + PathToUtf8(AOutputFile));
        input.Info = input.File->Info();
        const TFileBytes bytes(*input.File, input.Info.Size, AInputFile);
        // The notes are cleared before planning, so a refused file never keeps the notes of the
        // one before it.
        FPreviewNotes.clear();
        input.Plan = std::make_unique<TInversionPlan>(PlanInversion(bytes, FInvertPreviews, &FPreviewNotes));
        return input;
    } catch (const ETIFFError& error) {
        // An ETIFFError here, including a missing or non-regular input reported by OpenInput, is
        // the file's own fault and becomes a refusal.
        throw EInputRefused(FailureText(AInputFile, error));
    } catch (const std::exception& error) {
        throw ESystemFailure(FailureText(AInputFile, error), SystemErrorOf(error));
    }
}

std::unique_ptr<platform::TFile> TTIFFInverterSingle::OpenInput(const fs::path& AInputFile) {
    try {
        return FFileSystem.OpenRead(AInputFile);
    } catch (const platform::ENotRegularFile& error) {
        // A path that is not a regular file is the input's fault, not the disk's, so it becomes
        // ETIFFError and then a refusal.
        throw ETIFFError(error.what());
    } catch (const platform::ESystemError& error) {
        if (error.Code() == std::errc::no_such_file_or_directory)
            throw ETIFFError("Файл не существует: " + PathToUtf8(AInputFile));
        // Any other system error stays a system error and becomes ESystemFailure in Prepare.
        throw;
    }
}

TInversionResult TTIFFInverterSingle::WriteInvertedCopy(TPreparedInput& AInput, const fs::path& AInputFile,
                                                        const fs::path& AOutputFile,
                                                        const TInversionOptions& AOptions) {
    TInversionResult result;
    result.Size = AInput.Info.Size;
    // The temporary file is created in the output's folder, so the final Rename moves it within
    // one folder.
    TTempFile temp = CreateTempFileInDestination(
        FFileSystem, AOutputFile, PositivePermissions(AInput.Info.Permissions, FFileSystem.CreationMask()));
    try {
        const auto chunks = AInput.Plan->Chunks(result.Size, ReadChunkBytes);
        std::optional<TStreamDigests> digests;
        if (AOptions.Hash) { // the first chunk is the longest
            // Chunks makes every chunk but the last ReadChunkBytes long, so the first chunk sizes
            // each digest slot; with no chunks, the slot is 0 bytes.
            const std::uint64_t slotBytes = chunks.empty() ? 0 : chunks[0].second - chunks[0].first;
            digests.emplace(std::size_t(slotBytes), AOptions.HashInput, chunks.size() > 1);
        }
        Stream(AInput, chunks, *temp.File, AInputFile, AOutputFile, digests ? &*digests : nullptr);
        if (digests)
            result.Hashes = digests->Finish();
        OnTarget(AOutputFile, [&] {
            // The times are set before closing, and the file is closed before verification reads
            // it back.
            temp.File->SetTimes(AInput.Info.Times);
            temp.File->Close();
        });
        if (AOptions.Verify)
            VerifyWritten(AInput, AInputFile, temp.Path, AOutputFile);
        result.Verified = AOptions.Verify;
        // The input is closed only after every step that reads it, verification included.
        AInput.File->Close();
        // Until this succeeds the output path is untouched; any failure up to here lands in the
        // handlers below.
        FFileSystem.Rename(temp.Path, AOutputFile,
                           AOptions.Overwrite ? platform::TRenameMode::rmReplace : platform::TRenameMode::rmNoReplace);
    } catch (const std::exception& error) {
        // The temporary file is discarded on every failure. When discarding fails too, its text is
        // added to the message and the error is raised again as a system error with the original's
        // code.
        const std::string leftOver = DiscardTempFile(FFileSystem, temp);
        if (leftOver.empty())
            throw;
        throw platform::ESystemError(std::string(error.what()) + ". " + leftOver, SystemErrorOf(error));
    } catch (...) {
        DiscardTempFile(FFileSystem, temp);
        throw;
    }
    // The renamed file is no longer a temporary one, so it is forgotten only here, after success.
    ForgetTempFile(temp.Path);
    return result;
}

// The one pass: a reader thread reads the chunks ahead while this thread inverts the strip bytes of
// each and writes it. With ADigests, the chunk read and the chunk written are kept apart and
// handed to them for hashing.
void TTIFFInverterSingle::Stream(TPreparedInput& AInput,
                                 const std::vector<std::pair<std::uint64_t, std::uint64_t>>& AChunks,
                                 platform::TFile& AOutput, const fs::path& AInputFile, const fs::path& AOutputFile,
                                 TStreamDigests* ADigests) {
    const std::uint64_t size = AInput.Info.Size;
    const TFileBytes input(*AInput.File, size, AInputFile);
    TChunkReader reader(input, AChunks);
    for (const auto& chunk : AChunks) {
        const std::uint64_t position = chunk.first;
        const auto length = std::size_t(chunk.second - position);
        std::uint8_t* out = reader.Next();
        TStreamDigests::TSlot* slot = ADigests != nullptr ? &ADigests->Acquire() : nullptr;
        if (slot != nullptr) {
            if (ADigests->HashesInput()) {
                // When hashing the input, the read bytes are swapped into the slot's input buffer
                // and copied to its output buffer. The hash then sees them uninverted while the
                // copy gets inverted.
                reader.Exchange(slot->Input);
                std::memcpy(slot->Output.data(), slot->Input.data(), length);
            } else {
                // When hashing only the output, the read buffer itself becomes the slot's output
                // and is inverted in place.
                reader.Exchange(slot->Output);
            }
            out = slot->Output.data();
            // After the swap the reader gets its buffer back at once and can read ahead; without
            // digests it gets it back only after the write.
            reader.Release();
        }
        // The chunk is inverted in place, then written at its own position.
        AInput.Plan->Apply(out, length, position);
        OnTarget(AOutputFile, [&] { AOutput.WriteAt(position, out, length); });
        if (slot != nullptr) {
            slot->Length = length;
            ADigests->Submit();
        } else {
            reader.Release();
        }
    }
    // Reading one byte at the size measured before the pass reveals a file that grew in the
    // meantime.
    std::uint8_t beyond = 0;
    if (AInput.File->ReadAt(size, &beyond, 1) != 0)
        throw platform::ESystemError("Файл стал длиннее во время чтения: " + PathToUtf8(AInputFile));
}

void TTIFFInverterSingle::VerifyWritten(TPreparedInput& AInput, const fs::path& AInputFile, const fs::path& ATempFile,
                                        const fs::path& AOutputFile) {
    std::unique_ptr<platform::TFile> written;
    OnTarget(AOutputFile, [&] { written = FFileSystem.OpenRead(ATempFile); });
    const TVerification verification =
        CompareWithInversion(*AInput.File, AInputFile, *written, AOutputFile, FInvertPreviews);
    OnTarget(AOutputFile, [&] { written->Close(); });
    // The mismatch is raised as an I/O system error, so WriteInvertedCopy discards the temporary
    // file and the output stays as it was.
    if (!verification.Holds())
        throw platform::ESystemError(FormatText("Записанный файл %s не совпал с инверсией при проверке. %s",
                                                {PathToUtf8(AOutputFile), VerificationText(verification)}),
                                     std::make_error_code(std::errc::io_error));
}

} // namespace kvaderon
