// Layouts that other TIFF writers produce, each through every reader of the engine: the inverter
// (and a second inversion of its positive), verify, the preview and the analysis.
#include "core/analysis/AnalysisReport.h"
#include "core/analysis/TIFFBitDepthAnalyzer.h"
#include "core/inversion/TiffPreview.h"
#include "core/proof/Verification.h"
#include "core/text/ColorText.h"
#include "tests/core/InverterTestSupport.h"

#include "core/tiff/ByteOrder.h"

#include <gtest/gtest.h>

namespace kvaderon {
namespace {

using namespace test;

// Narrows an int to 16 bits, so S(~1) is 0xFFFE, the inverse of sample 1.
std::uint16_t S(int AValue) {
    return std::uint16_t(AValue);
}

// Each value here is 0xFFFF minus the matching gray value, for example 0x1234 becoming 0xEDCB.
const std::vector<std::uint16_t> gray = {0x1234, 0x0000, 0xFFFF, 0x8000};
const std::vector<std::uint16_t> grayInverted = {0xEDCB, 0xFFFF, 0x0000, 0x7FFF};

// A grey image of the gray samples with ATag removed, so that the tag's default must apply.
TBytes Without(std::uint16_t ATag) {
    TTiffBuilder builder = BuildImage(Layout(1, 1, gray));
    builder.Remove(ATag);
    return builder.Build();
}

// A 16-bit grey image with reduced copies stored as SubIFDs by AAdd.
TBytes WithSubIFDs(const std::function<void(TTiffBuilder&)>& AAdd) {
    TTiffBuilder builder = BuildImage(Layout(1, 1, gray));
    AAdd(builder);
    return builder.Build();
}

std::uint32_t FirstIFD(const TBytes& AFile) {
    // The header's first-IFD offset is the four bytes starting at offset 4.
    return ReadU32(AFile.data() + 4, false);
}

// The file with the next-IFD offset of its IFD at AIFD set to ANext.
TBytes LinkIFD(TBytes AFile, std::uint32_t AIFD, std::uint32_t ANext) {
    // An IFD is a two-byte count, 12 bytes per entry, then a four-byte next offset, so the next
    // offset starts at AIFD + 2 + 12 * entries; 10 entries put it 122 bytes in.
    const std::uint16_t entries = ReadU16(AFile.data() + AIFD, false);
    // Writes low byte first, as a little-endian file stores it.
    for (std::uint32_t i = 0; i < 4; ++i)
        AFile[AIFD + 2 + 12 * entries + i] = std::uint8_t(ANext >> (8 * i));
    return AFile;
}

// A reduced copy whose strip is the main image's strip: one block of image data, two images.
TBytes ReducedOnTheMainStrips() {
    TTiffBuilder builder = BuildImage(Layout(1, 1, gray));
    // The second IFD marks itself as reduced through NewSubfileType and copies every main entry
    // except the width, strip offsets included, then gives a width of 2.
    std::vector<TEntry> reduced = {{tagNewSubfileType, dtLong, 1, {1}}};
    for (const TEntry& entry : builder.Entries())
        if (entry.Tag != tagImageWidth)
            reduced.push_back(entry);
    reduced.push_back({tagImageWidth, dtLong, 1, {2}});
    // IFD entries are kept in ascending tag order.
    std::sort(reduced.begin(), reduced.end(), [](const TEntry& A, const TEntry& B) { return A.Tag < B.Tag; });
    builder.SecondIFD(reduced);
    return builder.Build();
}

// Builds the refusal text for an unsupported sample format; ACodeAndName is the code and its name
// exactly as the message shows them.
std::string FormatRefusal(const char* ACodeAndName) {
    return std::string("Неподдерживаемый формат семплов: ") + ACodeAndName +
           "; поддерживаются 1 (целые без знака) и 2 (целые со знаком)";
}

struct TWrittenCase {
    const char* Name;
    TBytes File;
    std::string Refusal;                 // what both programs and the preview say; empty: taken
    std::vector<std::uint16_t> Positive; // the first samples of the positive, from offset 8
    std::size_t ColourChannels = 1;      // the channels the analysis reports
};

std::vector<TWrittenCase> WrittenCases() {
    // With five samples, the extra samples decide what is kept: alpha (1 or 2) keeps its value and
    // unspecified (0) is inverted, so {2, 0} keeps sample 4 and {0, 1} keeps sample 5.
    const std::vector<std::uint16_t> five = {1, 2, 3, 4, 5};
    // Each signed sample keeps its sign bit and has its other 15 bits flipped, so 0x0001 becomes
    // 0x7FFE and 0xFFFE becomes 0x8001.
    const std::vector<std::uint16_t> signedIn = {0x0000, 0x7FFF, 0x8000, 0xFFFF, 0x0001, 0xFFFE};
    const std::vector<std::uint16_t> signedOut = {0x7FFF, 0x0000, 0xFFFF, 0x8000, 0x7FFE, 0x8001};
    // The float, undefined and unknown formats must be refused by every reader with the same text;
    // the analysis counts an unspecified extra sample as a channel but not an alpha.
    return {
        {"signed, interleaved", BuildImage(Layout(3, 2, signedIn, {}, 2)).Build(), "", signedOut, 3},
        {"signed, planar", BuildImage(Layout(3, 2, signedIn, {}, 2, 2)).Build(), "", signedOut, 3},
        {"float, interleaved",
         BuildImage(Layout(1, 1, gray, {}, 3)).Build(),
         FormatRefusal("3 (с плавающей точкой)"),
         {}},
        {"float, planar",
         BuildImage(Layout(3, 2, signedIn, {}, 3, 2)).Build(),
         FormatRefusal("3 (с плавающей точкой)"),
         {}},
        {"undefined sample format",
         BuildImage(Layout(1, 1, gray, {}, 4)).Build(),
         FormatRefusal("4 (неопределённый)"),
         {}},
        {"unknown sample format", BuildImage(Layout(1, 1, gray, {}, 7)).Build(), FormatRefusal("7 (неизвестный)"), {}},
        {"alpha, then an unspecified extra sample",
         BuildImage(Layout(5, 2, five, {2, 0})).Build(),
         "",
         {S(~1), S(~2), S(~3), 4, S(~5)},
         4},
        {"an unspecified extra sample, then alpha",
         BuildImage(Layout(5, 2, five, {0, 1})).Build(),
         "",
         {S(~1), S(~2), S(~3), S(~4), 5},
         4},
        {"two alpha channels", BuildImage(Layout(5, 2, five, {1, 2})).Build(), "", {S(~1), S(~2), S(~3), 4, 5}, 3},
        {"planar alpha, then an unspecified extra plane",
         BuildImage(Layout(5, 2, five, {2, 0}, {}, 2)).Build(),
         "",
         {S(~1), S(~2), S(~3), 4, S(~5)},
         4},
        {"no SamplesPerPixel", Without(tagSamplesPerPixel), "", grayInverted},
        {"no Compression", Without(tagCompression), "", grayInverted},
        {"SubIFDs of type IFD", WithSubIFDs([](TTiffBuilder& ABuilder) {
             // The SubIFD offset is stored with the IFD data type rather than LONG.
             ABuilder.Set(tagSubIFDs, dtIFD, {ABuilder.AddIFD(ThumbnailEntries(ABuilder, 16, 1))});
         }),
         "", grayInverted},
        {"SubIFDs chained by their next-IFD offsets", WithSubIFDs([](TTiffBuilder& ABuilder) {
             // The first SubIFD links to the second through its next-IFD offset and the tag lists
             // both, so the second is reached by two routes and must still be visited once.
             const std::uint32_t second = ABuilder.AddIFD(ThumbnailEntries(ABuilder, 16, 1));
             const std::uint32_t first = ABuilder.AddIFD(ThumbnailEntries(ABuilder, 8, 3), second);
             ABuilder.Set(tagSubIFDs, dtIFD, {first, second});
         }),
         "", grayInverted},
        {"IFD 1 that is also a SubIFD of IFD 0",
         [] {
             // Pointing IFD 0's next offset at its own SubIFD gives that IFD two routes as well.
             std::uint32_t reduced = 0;
             const TBytes file = WithSubIFDs([&](TTiffBuilder& ABuilder) {
                 reduced = ABuilder.AddIFD(ThumbnailEntries(ABuilder, 16, 1));
                 ABuilder.Set(tagSubIFDs, dtLong, {reduced});
             });
             return LinkIFD(file, FirstIFD(file), reduced);
         }(),
         "", grayInverted},
        {"a reduced copy on the main image's strips", ReducedOnTheMainStrips(), "", grayInverted},
    };
}

// For each layout, the inverter, a second inversion, verification, the analyzer and the preview
// must agree on taking or refusing it, with matching refusal text.
TEST(WrittenLayouts, BothProgramsTakeOrRefuseEachLayoutAlike) {
    const TTIFFBitDepthAnalyzer analyzer(kvaderon::platform::SystemFileSystem());
    for (const TWrittenCase& c : WrittenCases()) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        WriteFile(dir / "negative.tif", c.File);
        const TBitDepthResult analysis = analyzer.AnalyzeBitDepth(dir / "negative.tif", TAnalysisMode::amPrecise);
        const TTiffPreview preview = MakeTiffPreview(dir / "negative.tif", 16, kvaderon::platform::SystemFileSystem());
        const TInversion once = InvertBytes(c.File, true);
        if (!c.Refusal.empty()) {
            EXPECT_NE(once.Error.find(c.Refusal), std::string::npos) << once.Error;
            EXPECT_EQ(analysis.Error, "Файл отклонен: " + c.Refusal);
            EXPECT_EQ(preview.Refusal, c.Refusal);
            continue;
        }
        ASSERT_EQ(once.Error, "");
        EXPECT_EQ(once.PreviewNotes, std::vector<std::string>{});
        EXPECT_EQ(SamplesAt8(once.Output, c.Positive.size(), false), c.Positive);
        // Inverting the positive again must give back the negative byte for byte.
        EXPECT_EQ(InvertBytes(once.Output, true).Output, c.File);
        WriteFile(dir / "positive.tif", once.Output);
        EXPECT_TRUE(
            VerifyInversion(platform::SystemFileSystem(), dir / "negative.tif", dir / "positive.tif", true).Holds());
        EXPECT_EQ(analysis.Error, "");
        EXPECT_EQ(analysis.Channels.size(), c.ColourChannels);
        EXPECT_EQ(preview.Refusal, "");
    }
}

// The walk visits each IFD once however many routes lead to it; a chain that returns to an IFD it
// followed, or two IFDs sharing bytes, is damage.
TEST(WrittenLayouts, OnlyAChainBackOrOverlappingIFDsAreALoop) {
    const std::string damage = "Каталоги тегов ссылаются друг на друга по кругу или перекрываются (файл повреждён)";
    struct TWalkCase {
        const char* Name;
        TBytes File;
        std::size_t Images; // when taken
        std::string Refusal;
    };
    // Set by the builder callback to the SubIFD's offset, which the cases below relink.
    std::uint32_t reduced = 0;
    const TBytes withSubIFD = WithSubIFDs([&](TTiffBuilder& ABuilder) {
        reduced = ABuilder.AddIFD(ThumbnailEntries(ABuilder, 16, 1));
        ABuilder.Set(tagSubIFDs, dtLong, {reduced});
    });
    const std::uint32_t first = FirstIFD(withSubIFD);
    // Linking IFD 0's next to the SubIFD, or the SubIFD's next to IFD 0, only adds a route; a next
    // that returns to an IFD already followed, or first + 12 inside IFD 0's bytes, is damage.
    const std::vector<TWalkCase> cases = {
        {"IFD 1 is the SubIFD", LinkIFD(withSubIFD, first, reduced), 2, ""},
        {"a SubIFD whose next is IFD 0", LinkIFD(withSubIFD, reduced, first), 2, ""},
        {"the chain comes back to IFD 0", LinkIFD(withSubIFD, first, first), 0, damage},
        {"a SubIFD chain comes back to itself", LinkIFD(withSubIFD, reduced, reduced), 0, damage},
        {"IFD 1 overlaps IFD 0", LinkIFD(withSubIFD, first, first + 12), 0, damage},
    };
    for (const TWalkCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TInversion run = InvertBytes(c.File);
        // The analyzer walks the same bytes on its own and must count the same images or refuse
        // for the same reason.
        const TBitDepthResult analysis =
            TTIFFBitDepthAnalyzer(kvaderon::platform::SystemFileSystem())
                .AnalyzeBytes(ExactCopy(c.File).get(), c.File.size(), TAnalysisMode::amPrecise);
        if (c.Refusal.empty()) {
            EXPECT_EQ(run.Error, "");
            EXPECT_EQ(analysis.Images.size(), c.Images);
        } else {
            EXPECT_NE(run.Error.find(c.Refusal), std::string::npos) << run.Error;
            EXPECT_EQ(analysis.RejectionReason, c.Refusal);
        }
    }
}

// The report names the channels it counted: colour channels by the colour model, unspecified
// extra samples by their place among the extra samples; alpha channels are not listed.
TEST(WrittenLayouts, TheReportNamesUnspecifiedExtraSamples) {
    struct TNamesCase {
        std::vector<std::uint16_t> ExtraSamples;
        std::vector<std::string> Names;
    };
    // Unspecified extra samples are named by their position among the extra samples, so {2, 0}
    // names channel 2 and {0, 1} names channel 1; alpha samples add no line.
    const std::vector<TNamesCase> cases = {
        {{2, 0}, {"Красный: ", "Зелёный: ", "Синий: ", "Доп. канал 2: "}},
        {{0, 1}, {"Красный: ", "Зелёный: ", "Синий: ", "Доп. канал 1: "}},
        {{0, 0}, {"Красный: ", "Зелёный: ", "Синий: ", "Доп. канал 1: ", "Доп. канал 2: "}},
        {{1, 2}, {"Красный: ", "Зелёный: ", "Синий: "}},
    };
    for (const TNamesCase& c : cases) {
        TImageLayout layout;
        layout.SamplesPerPixel = 5;
        layout.Photometric = 2;
        layout.Width = 8;
        layout.Height = 4;
        layout.ExtraSamples = c.ExtraSamples;
        const TBytes file = BuildImage(layout).Build();
        const TBitDepthResult result = TTIFFBitDepthAnalyzer(kvaderon::platform::SystemFileSystem())
                                           .AnalyzeBytes(ExactCopy(file).get(), file.size(), TAnalysisMode::amPrecise);
        ASSERT_EQ(result.Error, "");
        std::vector<std::string> names;
        // Only runs with the names role that end in ": " count, and a run equal to the one just
        // taken is skipped.
        for (const TTextRun& run : BuildAnalysisReport("f.tif", result))
            if (run.Role == TColorRole::crNames && run.Text.ends_with(": ") &&
                (names.empty() || names.back() != run.Text))
                names.push_back(run.Text);
        // The channel lines stand between the verdict and the table of the file's facts.
        const auto first = std::find(names.begin(), names.end(), "Красный: ");
        const auto end = std::find(first, names.end(), "Размеры (Ш×В): ");
        // On failure the count of extra samples is printed to tell the cases apart.
        EXPECT_EQ(std::vector<std::string>(first, end), c.Names) << c.ExtraSamples.size();
    }
}

} // namespace
} // namespace kvaderon
