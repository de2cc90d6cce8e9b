// The proof of an inversion: every pair the inverter writes holds, and each tampered positive is
// caught at its first difference with the right kind.
#include "core/proof/Verification.h"
#include "tests/core/InverterTestSupport.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/TiffSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace kvaderon {
namespace {

using namespace test;
namespace fs = std::filesystem;

// The negative and the positive share a file name in different folders; error messages are
// expected to name the positive's path.
const fs::path negativePath = "/scans/neg.tif";
const fs::path positivePath = "/out/neg.tif";

// The positive the inverter writes for ANegative.
TBytes PositiveOf(const TBytes& ANegative) {
    // Inverts in a fresh in-memory file system with default options and returns the bytes written
    // at positivePath.
    TMemoryFileSystem files;
    files.Write(negativePath, ANegative);
    TTIFFInverterSingle(files).Invert(negativePath, positivePath, {});
    return files.Node(positivePath).Bytes;
}

// Each call uses its own file system, so no verification sees files left by an earlier one.
TVerification Verify(const TBytes& ANegative, const TBytes& APositive) {
    TMemoryFileSystem files;
    files.Write(negativePath, ANegative);
    files.Write(positivePath, APositive);
    return VerifyInversion(files, negativePath, positivePath);
}

// RGB with unassociated alpha, 4 x 2 pixels: samples at [8, 72), then an ICC profile, then the IFD.
struct TRgba {
    TBytes File;
    // Offset of the profile blob within File, used to aim a tamper at it.
    std::uint32_t Profile = 0;
};

// AChange may adjust the layout before it is built, for example the byte order or the samples; the
// profile is appended as a blob and referenced by an extra entry whose Count is the blob's length.
TRgba RgbaWithProfile(const std::function<void(TImageLayout&)>& AChange = {}) {
    TImageLayout layout;
    layout.SamplesPerPixel = 4;
    layout.Photometric = 2;
    layout.ExtraSamples = {2};
    if (AChange)
        AChange(layout);
    TTiffBuilder builder = BuildImage(layout);
    // Forty bytes of one value form a block that lies outside the image samples.
    const TBytes profile(40, 0x5A);
    const std::uint32_t at = builder.AddBlob(profile);
    builder.AddRaw(34675, 7, std::uint32_t(profile.size()), at);
    return {builder.Build(), at};
}

std::uint32_t IFDOffsetOf(const TBytes& AFile) {
    // Reads the header's first-IFD offset at bytes 4 to 7, low byte first, so it suits only
    // little-endian files; the top byte is widened before the 24-bit shift so that a byte above
    // 0x7F cannot overflow an int.
    return AFile[4] | AFile[5] << 8 | AFile[6] << 16 | std::uint32_t(AFile[7]) << 24;
}

// Every layout in TiffLayouts, inverted and then verified, must hold and produce the success text.
TEST(Verification, EveryPairTheInverterWritesHolds) {
    for (const auto& [name, bytes] : TiffLayouts()) {
        SCOPED_TRACE(name);
        const TVerification result = Verify(bytes, PositiveOf(bytes));
        EXPECT_TRUE(result.Holds()) << VerificationText(result);
        EXPECT_EQ(VerificationText(result), "ОК! (проверено)");
    }
}

TEST(Verification, ATamperedPairIsCaughtAtItsFirstDifference) {
    const TRgba rgba = RgbaWithProfile();
    const TRgba bigEndian = RgbaWithProfile([](TImageLayout& ALayout) { ALayout.BigEndian = true; });
    const TRgba otherSamples = RgbaWithProfile([](TImageLayout& ALayout) {
        // Starts from the layout's own samples and raises sample 5 by one, so this negative
        // differs from rgba's only there.
        ALayout.Samples = ImageSamples(ALayout);
        ALayout.Samples[5] += 1;
    });
    TImageLayout planarAlpha;
    planarAlpha.SamplesPerPixel = 4;
    planarAlpha.Photometric = 2;
    planarAlpha.Planar = 2;
    planarAlpha.ExtraSamples = {1};
    TImageLayout large; // more than one chunk of the comparison
    large.Width = 1024;
    large.Height = 600;
    const TBytes planarFile = BuildImage(planarAlpha).Build();
    const TBytes largeFile = BuildImage(large).Build();
    TBytes oddFile = largeFile; // of an odd length, in two halves of unequal length
    oddFile.push_back(0x11);
    ASSERT_EQ(oddFile.size() % 2, 1u);

    struct TCase {
        const char* Name;
        TBytes Negative;
        std::function<void(TBytes&)> Tamper; // of the true positive
        TDifferenceKind Kind;
        std::uint64_t Offset;
    };
    // flip returns a tamper that XORs one byte of the positive with AMask, which defaults to the
    // lowest bit.
    const auto flip = [](std::size_t AAt, std::uint8_t AMask = 0x01) {
        return [=](TBytes& APositive) { APositive[AAt] ^= AMask; };
    };
    // rgba is little-endian; ifd + 2 skips the entry count, and + 8 skips the first entry's tag,
    // type and count, landing in its four-byte value field.
    const std::uint32_t ifd = IFDOffsetOf(rgba.File);
    // size is rgba's length; a file cut by 10 bytes differs first at size - 10, and a file one
    // byte longer differs first at size.
    const std::uint64_t size = rgba.File.size();
    // Samples start at 8 with four 16-bit samples per pixel and alpha last, so byte 10 is the low
    // byte of pixel 0's second sample (byte 11 in big-endian), and bytes 14 and 15 are its alpha.
    // Each plane of the 4 x 2 planar file is 16 bytes, so 8 + 3 * 16 starts the alpha plane.
    // Sample 5 of the other negative sits at 8 + 2 * 5 = 18.
    const std::vector<TCase> cases = {
        {"a byte of a tag's value", rgba.File, flip(ifd + 2 + 8), TDifferenceKind::dkOutsideImage, ifd + 10},
        {"a byte of the ICC profile", rgba.File, flip(rgba.Profile + 5), TDifferenceKind::dkOutsideImage,
         rgba.Profile + 5},
        {"the last byte, after the last strip", rgba.File, flip(size - 1), TDifferenceKind::dkOutsideImage, size - 1},
        {"a sample off by one", rgba.File, flip(10), TDifferenceKind::dkSampleNotInverted, 10},
        {"a sample off by one, big-endian", bigEndian.File, flip(11), TDifferenceKind::dkSampleNotInverted, 11},
        {"an alpha sample inverted", rgba.File, [](TBytes& APositive) { APositive[14] ^= 0xFF, APositive[15] ^= 0xFF; },
         TDifferenceKind::dkKeptSampleChanged, 14},
        {"a sample of the alpha plane changed", planarFile, flip(8 + 3 * 16), TDifferenceKind::dkKeptSampleChanged,
         8 + 3 * 16},
        {"a sample in a later chunk", largeFile, flip(8 + 2 * 600000 + 1), TDifferenceKind::dkSampleNotInverted,
         8 + 2 * 600000 + 1},
        {"the first half's difference before the second half's", largeFile,
         [](TBytes& APositive) { APositive[8 + 1001] ^= 1, APositive[8 + 2 * 600000] ^= 1; },
         TDifferenceKind::dkSampleNotInverted, 8 + 1001},
        {"the last byte of a file of odd length", oddFile, flip(oddFile.size() - 1), TDifferenceKind::dkOutsideImage,
         oddFile.size() - 1},
        {"a truncated positive", rgba.File, [](TBytes& APositive) { APositive.resize(APositive.size() - 10); },
         TDifferenceKind::dkLength, size - 10},
        {"a longer positive", rgba.File, [](TBytes& APositive) { APositive.push_back(0); }, TDifferenceKind::dkLength,
         size},
        {"the positive of another negative", rgba.File,
         [&](TBytes& APositive) { APositive = PositiveOf(otherSamples.File); }, TDifferenceKind::dkSampleNotInverted,
         8 + 2 * 5},
    };
    // Each case first checks that the untampered pair holds, so the difference found comes from
    // the tamper alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TBytes positive = PositiveOf(c.Negative);
        ASSERT_TRUE(Verify(c.Negative, positive).Holds());
        c.Tamper(positive);
        const TVerification result = Verify(c.Negative, positive);
        EXPECT_EQ(result.Kind, c.Kind);
        EXPECT_EQ(result.Offset, c.Offset);
        // The text joins the offset and the kind's own text, so kind and offset are checked again
        // through the message.
        EXPECT_EQ(VerificationText(result),
                  "Первое отличие на смещении " + std::to_string(c.Offset) + ": " + DifferenceKindText(c.Kind));
    }
}

// A negative the parser refuses, or either file missing, throws ETIFFError whose message starts
// with the positive's path, whichever file is at fault.
TEST(Verification, ANegativeTheInverterRefusesOrAMissingFileIsAnErrorNamingThePositive) {
    TTiffBuilder eightBit = RgbImage();
    eightBit.Set(tagBitsPerSample, dtShort, {8, 8, 8});
    const TBytes good = RgbImage().Build();
    struct TCase {
        const char* Name;
        std::optional<TBytes> Negative, Positive; // nothing: no such file
        std::string Reason;
    };
    const std::vector<TCase> cases = {
        {"not 16-bit", eightBit.Build(), good, "Поддерживается только 16-битный TIFF"},
        {"no positive", good, std::nullopt, "Файл или папка не найдены"},
        {"no negative", std::nullopt, good, "Файл или папка не найдены"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryFileSystem files;
        if (c.Negative)
            files.Write(negativePath, *c.Negative);
        if (c.Positive)
            files.Write(positivePath, *c.Positive);
        try {
            VerifyInversion(files, negativePath, positivePath);
            ADD_FAILURE() << "no error";
        } catch (const ETIFFError& error) {
            const std::string message = error.what();
            // rfind with start position 0 can only match at index 0, so this is a prefix check.
            EXPECT_EQ(message.rfind("Не удалось проверить /out/neg.tif: ", 0), 0u) << message;
            EXPECT_NE(message.find(c.Reason), std::string::npos) << message;
        }
    }
}

// A file in memory whose reads of any byte of [AFailFrom, AFailTo) fail.
class TFailingFile final : public platform::TFile {
public:
    // Holds a reference to ABytes, so the vector must outlive the file; the default range [0, 0)
    // fails no read.
    TFailingFile(const TBytes& ABytes, std::uint64_t AFailFrom = 0, std::uint64_t AFailTo = 0)
        : FBytes(ABytes), FFailFrom(AFailFrom), FFailTo(AFailTo) {}
    platform::TFileInfo Info() override { return {FBytes.size(), 0644, {}}; }
    std::size_t ReadAt(std::uint64_t AOffset, void* AData, std::size_t ALength) override {
        // Fails when [AOffset, AOffset + ALength) overlaps the failing range by even one byte.
        if (AOffset < FFailTo && AOffset + ALength > FFailFrom)
            throw platform::ESystemError("Не удалось прочитать файл", std::make_error_code(std::errc::io_error));
        // Returns a short count when the request runs past the end of the data.
        const std::size_t length = std::min<std::size_t>(ALength, FBytes.size() - AOffset);
        std::copy_n(FBytes.begin() + std::ptrdiff_t(AOffset), length, static_cast<std::uint8_t*>(AData));
        return length;
    }
    void WriteAt(std::uint64_t, const void*, std::size_t) override {}
    void SetTimes(const platform::TFileTimes&) override {}
    void Close() override {}

private:
    const TBytes& FBytes;
    std::uint64_t FFailFrom, FFailTo;
};

// A large pair is compared in two halves at once: a read failing in the second half is the error
// unless the first half already differs, which a pass in order would have met first.
TEST(Verification, AReadFailingInTheSecondHalfIsTheErrorUnlessTheFirstHalfDiffers) {
    // The failing range [1500000, 1600000) lies among the samples and well past the middle of the
    // file, in the second half, while byte 100 lies in the first half.
    TImageLayout large;
    large.Width = 1024;
    large.Height = 1000; // samples at [8, 2048008), the IFD after them
    const TBytes negative = BuildImage(large).Build();
    const TBytes positive = PositiveOf(negative);
    TBytes tampered = positive;
    tampered[100] ^= 1;
    const std::uint64_t failFrom = 1500000, failTo = 1600000;
    // Tries all four combinations of which file fails and whether the positive also differs at
    // byte 100.
    for (const bool failNegative : {false, true}) {
        for (const bool differs : {false, true}) {
            SCOPED_TRACE(testing::Message() << (failNegative ? "the negative" : "the positive") << " fails"
                                            << (differs ? ", the first half differs" : ""));
            // An empty range fails nothing, so only the chosen file fails.
            TFailingFile negativeFile(negative, failNegative ? failFrom : 0, failNegative ? failTo : 0);
            TFailingFile positiveFile(differs ? tampered : positive, failNegative ? 0 : failFrom,
                                      failNegative ? 0 : failTo);
            try {
                const TVerification result =
                    CompareWithInversion(negativeFile, negativePath, positiveFile, positivePath);
                // Getting a result is correct only when the first half differs; in that case the
                // difference at byte 100 wins over the read failure.
                EXPECT_TRUE(differs) << "no error";
                EXPECT_EQ(result.Kind, TDifferenceKind::dkSampleNotInverted);
                EXPECT_EQ(result.Offset, 100u);
            } catch (const platform::ESystemError& error) {
                EXPECT_FALSE(differs) << error.what();
                EXPECT_EQ(error.Code(), std::errc::io_error);
                // A failing positive's message must begin with the read error followed by its
                // path; for the negative only the shared prefix is checked.
                const std::string named =
                    failNegative ? "Не удалось прочитать файл" : "Не удалось прочитать файл /out/neg.tif";
                EXPECT_EQ(std::string(error.what()).rfind(named, 0), 0u) << error.what();
            }
        }
    }
}

// A bad disk or memory: the copy read back differs from what was written. No target, no
// temporary file, and the message tells where.
TEST(Verification, InvertingWithVerifyRefusesACopyThatReadsBackWrong) {
    // Inverts with verification on while a hook spoils the copy that is written.
    const TBytes negative = RgbImage().Build();
    TMemoryFileSystem files;
    files.Write(negativePath, negative);
    // Before each file-system call, any file with ".kvaderon-" in its path and the negative's size
    // gets byte 20 reset to the negative's byte, so that sample reads back as not inverted.
    files.BeforeCall = [&](std::size_t) {
        for (const std::string& path : files.Paths())
            if (path.find(".kvaderon-") != std::string::npos && files.Node(path).Bytes.size() == negative.size() &&
                files.Node(path).Bytes[20] != negative[20])
                files.Node(path).Bytes[20] = negative[20]; // the copy's sample keeps its negative's byte
    };
    TInversionOptions options;
    options.Verify = true;
    try {
        TTIFFInverterSingle(files).Invert(negativePath, positivePath, options);
        ADD_FAILURE() << "no error";
    } catch (const ETIFFError& error) {
        EXPECT_NE(std::string(error.what())
                      .find("не совпал с инверсией при проверке. Первое отличие на смещении 20: "
                            "сэмпл не инвертирован"),
                  std::string::npos)
            << error.what();
    }
    // After the refusal only the negative remains: neither the target nor any temporary file is
    // left behind.
    EXPECT_EQ(files.Paths(), std::vector<std::string>{negativePath.string()});

    // With the hook cleared, the same call verifies, and it writes exactly the bytes PositiveOf
    // yields.
    files.BeforeCall = nullptr;
    EXPECT_TRUE(TTIFFInverterSingle(files).Invert(negativePath, positivePath, options).Verified);
    EXPECT_EQ(files.Node(positivePath).Bytes, PositiveOf(negative));
}

} // namespace
} // namespace kvaderon
