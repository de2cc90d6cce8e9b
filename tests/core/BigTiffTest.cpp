// BigTIFF files (8-byte offsets and counts, 20-byte entries) through every reader of the engine:
// the inverter with its previews, verify, the preview and the analysis; and their damage, refused
// by its cause.
#include "core/analysis/TIFFBitDepthAnalyzer.h"
#include "core/inversion/TiffPreview.h"
#include "core/proof/Verification.h"
#include "tests/core/InverterTestSupport.h"

#include "core/tiff/ByteOrder.h"

#include <gtest/gtest.h>

namespace kvaderon {
namespace {

using namespace test;

// The builder stores the strips right after the header, BigTIFF's 16 bytes.
constexpr std::size_t SamplesAt = 16;

// Narrows an int to 16 bits, so S(~1), whose int value is -2, becomes 0xFFFE; a braced vector of
// uint16 would refuse the plain int as a narrowing conversion.
std::uint16_t S(int AValue) {
    return std::uint16_t(AValue);
}

const std::vector<std::uint16_t> gray = {0x1234, 0x0000, 0xFFFF, 0x8000};
// Each value is the bitwise complement of the one above it, e.g. 0x1234 becomes 0xEDCB and 0x8000
// becomes 0x7FFF.
const std::vector<std::uint16_t> grayInverted = {0xEDCB, 0xFFFF, 0x0000, 0x7FFF};
const std::vector<std::uint16_t> six = {1, 2, 3, 4, 5, 6};
const std::vector<std::uint16_t> sixInverted = {S(~1), S(~2), S(~3), S(~4), S(~5), S(~6)};

// Turns a classic layout into a BigTIFF one; the strip offsets default to LONG8, and the cases
// below also try LONG and SHORT.
TImageLayout Big(TImageLayout ALayout, std::uint16_t AStripType = dtLong8) {
    ALayout.BigTiff = true;
    ALayout.StripType = AStripType;
    return ALayout;
}

// Reads ACount 16-bit samples in the file's byte order from SamplesAt on, as one contiguous run
// whatever the planar configuration.
std::vector<std::uint16_t> SamplesOf(const TBytes& AFile, std::size_t ACount, bool ABigEndian) {
    std::vector<std::uint16_t> samples;
    for (std::size_t i = 0; i < ACount; ++i)
        samples.push_back(ReadU16(AFile.data() + SamplesAt + 2 * i, ABigEndian));
    return samples;
}

// A grey BigTIFF with an 8-bit RGB thumbnail in a SubIFD of type IFD8; AThumbnail is set to the
// offset of the thumbnail's 12 bytes.
TBytes WithThumbnail(std::uint32_t& AThumbnail) {
    TTiffBuilder builder = BuildImage(Big(Layout(1, 1, gray)));
    const std::vector<TEntry> thumbnail = ThumbnailEntries(builder, 8, 3);
    // The first value of the seventh thumbnail entry is taken as the offset of the thumbnail's
    // data, and it is read before the entries go to AddIFD.
    AThumbnail = thumbnail[6].Values[0];
    // The main IFD points to the thumbnail's IFD through a SubIFDs entry of type IFD8, the BigTIFF
    // type for IFD offsets.
    builder.Set(tagSubIFDs, dtIFD8, {builder.AddIFD(thumbnail)});
    return builder.Build();
}

// The file, kept in AFolder as negative.tif, through the inverter (with its previews), the analysis
// and the preview.
struct TReadings {
    TInversion Inversion;
    TBitDepthResult Analysis;
    std::string PreviewRefusal;
};

// The file goes to disk first because the analysis and the preview take a path, while the inverter
// takes the bytes; only the preview's refusal text is kept.
TReadings ReadAll(const TBytes& AFile, const std::filesystem::path& AFolder) {
    WriteFile(AFolder / "negative.tif", AFile);
    return {InvertBytes(AFile, true),
            TTIFFBitDepthAnalyzer(kvaderon::platform::SystemFileSystem())
                .AnalyzeBitDepth(AFolder / "negative.tif", TAnalysisMode::amPrecise),
            MakeTiffPreview(AFolder / "negative.tif", 16, kvaderon::platform::SystemFileSystem()).Refusal};
}

struct TBigCase {
    const char* Name;
    TBytes File;
    std::vector<std::uint16_t> Positive; // the samples of the positive, from offset 16
    bool BigEndian = false;
    std::uint32_t Thumbnail = 0; // the offset of an 8-bit thumbnail's 12 bytes, inverted too
};

TEST(BigTiff, EveryReaderTakesItAndTheInversionIsExact) {
    // WithThumbnail fills this in the last case; the elements of a braced list are evaluated in
    // order, so that case's Thumbnail field copies the value after the call has set it.
    std::uint32_t thumbnail = 0;
    // In the RGBA case the alpha samples, 4 and 8, are expected to stay unchanged: only the colour
    // samples are complemented.
    const std::vector<TBigCase> cases = {
        {"grey, strips of LONG8", BuildImage(Big(Layout(1, 1, gray))).Build(), grayInverted},
        {"grey, strips of LONG", BuildImage(Big(Layout(1, 1, gray), dtLong)).Build(), grayInverted},
        {"grey, strips of SHORT", BuildImage(Big(Layout(1, 1, gray), dtShort)).Build(), grayInverted},
        {"RGB", BuildImage(Big(Layout(3, 2, six))).Build(), sixInverted},
        {"RGBA",
         BuildImage(Big(Layout(4, 2, {1, 2, 3, 4, 5, 6, 7, 8}, {2}))).Build(),
         {S(~1), S(~2), S(~3), 4, S(~5), S(~6), S(~7), 8}},
        {"planar RGB", BuildImage(Big(Layout(3, 2, six, {}, {}, 2))).Build(), sixInverted},
        {"big-endian RGB", BuildImage(Big(Layout(3, 2, six, {}, {}, 1, true))).Build(), sixInverted, true},
        {"a SubIFD thumbnail", WithThumbnail(thumbnail), grayInverted, false, thumbnail},
    };
    for (const TBigCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const TReadings read = ReadAll(c.File, dir.Path());
        const TInversion& once = read.Inversion;
        // ASSERT returns from the whole test, so a failing case also skips every case after it.
        ASSERT_EQ(once.Error, "");
        EXPECT_EQ(once.PreviewNotes, std::vector<std::string>{});
        ASSERT_EQ(once.Output.size(), c.File.size());
        EXPECT_EQ(SamplesOf(once.Output, c.Positive.size(), c.BigEndian), c.Positive);
        // Every byte besides the samples (and the thumbnail's) stays.
        const std::size_t samplesEnd = SamplesAt + 2 * c.Positive.size();
        for (std::size_t i = 0; i < c.File.size(); ++i) {
            // Thumbnail is 0 in the cases that have none, which keeps this range test off.
            const bool inThumbnail = c.Thumbnail != 0 && i >= c.Thumbnail && i < c.Thumbnail + 12;
            const bool inSamples = i >= SamplesAt && i < samplesEnd;
            if (inThumbnail) {
                ASSERT_EQ(once.Output[i], std::uint8_t(~c.File[i])) << "thumbnail byte " << i;
            } else if (!inSamples) {
                ASSERT_EQ(once.Output[i], c.File[i]) << "byte " << i;
            }
        }
        // Complementing is its own inverse, so a second inversion must give back the negative byte
        // for byte.
        EXPECT_EQ(InvertBytes(once.Output, true).Output, c.File);
        WriteFile(dir / "positive.tif", once.Output);
        // ReadAll wrote negative.tif; the verification compares it with the positive written
        // beside it.
        EXPECT_TRUE(
            VerifyInversion(platform::SystemFileSystem(), dir / "negative.tif", dir / "positive.tif", true).Holds());
        EXPECT_EQ(read.Analysis.Error, "");
        EXPECT_TRUE(read.Analysis.BigTiff);
        EXPECT_EQ(read.Analysis.BigEndian, c.BigEndian);
        EXPECT_EQ(read.PreviewRefusal, "");
    }
}

// The file with the 8-byte little-endian number at AAt set to AValue.
TBytes Patched(TBytes AFile, std::size_t AAt, std::uint64_t AValue) {
    // Writes AValue low byte first, e.g. 0x100000010 gives the bytes 10 00 00 00 01 00 00 00.
    for (std::size_t i = 0; i < 8; ++i)
        AFile[AAt + i] = std::uint8_t(AValue >> (8 * i));
    return AFile;
}

// The offset of the next-IFD field of the IFD at AIFD.
std::size_t NextIFDField(const TBytes& AFile, std::size_t AIFD) {
    // A BigTIFF IFD is an 8-byte entry count, then 20 bytes per entry, then the 8-byte offset of
    // the next IFD: for an IFD at 100 with 10 entries, that field is at 100 + 8 + 200 = 308.
    return AIFD + 8 + 20 * std::size_t(ReadU64(AFile.data() + AIFD, false));
}

TBytes Grey(const std::function<void(TTiffBuilder&)>& AChange) {
    TTiffBuilder builder = BuildImage(Big(Layout(1, 1, gray)));
    AChange(builder);
    return builder.Build();
}

struct THostileCase {
    const char* Name;
    TBytes File;
    std::string Refusal;             // the inverter's and the preview's; empty: taken
    // The default member initializer copies Refusal, which aggregate initialization has already
    // set, so a case gives a second text only where the analyzer words it differently.
    std::string Rejection = Refusal; // the analyzer's
};

TEST(BigTiff, DamageIsRefusedByItsCause) {
    const std::string walkDamage = "Каталоги тегов ссылаются друг на друга по кругу или перекрываются (файл повреждён)";
    // This lies past 4 GB, yet its low 32 bits are 16, the samples' offset, so only a reading of
    // all 64 bits finds it beyond the file.
    const std::uint64_t past4GB = 0x100000010;
    const std::uint64_t overflowingCount = 0x2000000000000002; // times 8 is 16 in 64 bits
    std::uint32_t sub = 0;
    // The lambda assigns sub the offset that AddIFD returns for the SubIFD; the self-cycle case
    // below needs it.
    const TBytes withSubIFD = Grey([&](TTiffBuilder& A) {
        A.Set(tagSubIFDs, dtIFD8, {sub = A.AddIFD({{tagImageWidth, dtShort, 1, {1}}})});
    });
    const TBytes twoIFDs = Grey([](TTiffBuilder& A) { A.SecondIFD({{tagImageWidth, dtShort, 1, {1}}}); });
    // In BigTIFF the first IFD's offset is the 8 bytes at offset 8 of the header; the second IFD's
    // offset sits in the first IFD's next-IFD field.
    const std::size_t first = ReadU64(twoIFDs.data() + 8, false);
    const std::size_t second = ReadU64(twoIFDs.data() + NextIFDField(twoIFDs, first), false);
    // The Patched cases point a next-IFD field back to an IFD already walked, which makes a cycle;
    // the unknown tag 700 with the same wrapping count as the strips is expected to be taken by
    // every reader.
    const std::vector<THostileCase> cases = {
        {"the first IFD past 4 GB", Grey([&](TTiffBuilder& A) { A.IFDOffset(past4GB); }),
         "Смещение IFD за пределами файла"},
        {"a strip past 4 GB",
         Grey([&](TTiffBuilder& A) { A.Remove(tagStripOffsets).AddRaw(tagStripOffsets, dtLong8, 1, past4GB); }),
         "Полоса изображения выходит за конец файла (файл обрезан или повреждён)"},
        {"an array past 4 GB",
         Grey([&](TTiffBuilder& A) { A.Remove(tagStripOffsets).AddRaw(tagStripOffsets, dtLong8, 2, past4GB); }),
         "Тег 273: смещение массива за пределами файла"},
        {"a strip count that overflows 64 bits", Grey([&](TTiffBuilder& A) {
             // The array is placed at the samples, so its wrapped byte size would seem to end
             // inside the file; the expected refusal names the count itself.
             A.Remove(tagStripOffsets).AddRaw(tagStripOffsets, dtLong8, overflowingCount, SamplesAt);
         }),
         "Тег 273: подозрительно большой Count = 2305843009213693954"},
        {"another tag's count that overflows 64 bits, over the strip",
         Grey([&](TTiffBuilder& A) { A.AddRaw(700, dtLong8, overflowingCount, SamplesAt); }), ""},
        {"an entry count that overflows 64 bits", Grey([](TTiffBuilder& A) { A.EntryCount(0x0CCCCCCCCCCCCCCD); }),
         "Недопустимое количество записей IFD (922337203685477581)",
         "Недопустимое количество записей IFD: 922337203685477581"},
        {"the second IFD followed by the first", Patched(twoIFDs, NextIFDField(twoIFDs, second), first), walkDamage},
        {"a SubIFD followed by itself", Patched(withSubIFD, NextIFDField(withSubIFD, sub), sub), walkDamage},
        {"offsets of 4 bytes in the header",
         [&] {
             TBytes file = twoIFDs;
             // Byte 4 is the low byte of the little-endian offset-size field, which must hold 8.
             file[4] = 4;
             return file;
         }(),
         "Некорректный заголовок BigTIFF: размер смещений 4, заполнитель 0 (ожидалось 8 и 0)"},
        {"a header cut short", TBytes(twoIFDs.begin(), twoIFDs.begin() + 12), "Файл слишком мал для BigTIFF"},
    };
    for (const THostileCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const TReadings read = ReadAll(c.File, dir.Path());
        if (c.Refusal.empty()) {
            EXPECT_EQ(read.Inversion.Error, "");
            EXPECT_EQ(read.Analysis.Error, "");
            EXPECT_EQ(read.PreviewRefusal, "");
            continue;
        }
        // The inverter's error has text before the cause, so the test only searches it for ": "
        // and the cause; the analysis and preview texts must match in full.
        EXPECT_NE(read.Inversion.Error.find(": " + c.Refusal), std::string::npos) << read.Inversion.Error;
        EXPECT_EQ(read.Analysis.RejectionReason, c.Rejection);
        EXPECT_EQ(read.PreviewRefusal, c.Refusal);
    }
}

} // namespace
} // namespace kvaderon
