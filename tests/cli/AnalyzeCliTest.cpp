/*
 * Tests of the "analyze" command, run through Cli on TIFF files built in a temporary folder by the
 * test builder. Each run's output is compared with what the engine gives in-process for the same
 * files and mode. In text mode that is the shared PlainText report of each file, joined in
 * argument order. In JSON mode there is one line per file, parsed by TFlatJson and compared key by
 * key, key order included. The tests expect exit code 1 when any file fails and 0 when all are
 * read.
 */
#include "tests/cli/CliTestSupport.h"

#include "core/analysis/AnalysisReport.h"
#include "core/analysis/TIFFBitDepthAnalyzer.h"
#include "core/text/PathText.h"
#include "tests/cli/FlatJson.h"

#include <algorithm>
#include <functional>
#include <map>
#include <variant>

namespace kvaderon::test {
namespace {

namespace fs = std::filesystem;

// Adds nothing to TCliTest; the tests below run with its setup.
class AnalyzeCli : public TCliTest {};

// Five files with different outcomes: a plain 16-bit image, a replicated 8-bit one, a header the
// reader rejects, a path that does not exist, and an image whose strips overlap.
TEST_F(AnalyzeCli, TextReportsAreTheSharedReportsInListOrder) {
    const fs::path in = Folder("in");
    TImageLayout replicated = Image(1, 8);
    // Makes both bytes of each sample equal, e.g. 0x12 becomes 257 × 0x12 = 0x1212, so the report
    // names replication (checked below).
    for (auto& sample : replicated.Samples)
        sample = std::uint16_t(257 * (sample % 256));
    const std::vector<fs::path> files{
        Put(in / "sixteen.tif", BuildImage(Image(1)).Build()),
        Put(in / "eight.tif", BuildImage(replicated).Build()),
        Put(in / "broken.tif", TBytes{'M', 'M', 0, 42}),
        in / "missing.tif",
        Put(in / "shared.tif",
            [] {
                TTiffBuilder builder = BuildImage(Image(2));
                // Two strips, each 8 bytes long: bytes 8–15 and 10–17 share 6 bytes, which the
                // analyzer rejects as overlapping strips.
                builder.Set(tagStripOffsets, dtLong, {8, 10});
                builder.Set(tagStripByteCounts, dtLong, {8, 8});
                return builder.Build();
            }()),
    };
    // The expected text is produced with the same analyzer and report functions the command uses,
    // so the equality below checks wiring and order, not wording.
    std::string expected;
    for (const auto& file : files)
        expected += PlainText(
            BuildAnalysisReport(file.filename().string(), TTIFFBitDepthAnalyzer(kvaderon::platform::SystemFileSystem())
                                                              .AnalyzeBitDepth(file, TAnalysisMode::amPrecise)));
    // These guards make sure each case really appears in the expected text, so the comparison
    // cannot pass with five identical reports.
    ASSERT_NE(expected.find("Репликация"), std::string::npos);
    ASSERT_NE(expected.find("ОШИБКА: missing.tif: Не удалось открыть файл: "), std::string::npos);
    ASSERT_NE(expected.find("ОШИБКА: broken.tif: Файл отклонен: "), std::string::npos);
    ASSERT_NE(expected.find("Файл отклонен: Полосы изображения перекрываются (файл повреждён)"), std::string::npos);

    const TProgramResult all =
        Cli({"analyze", files[0].string(), files[1].string(), files[2].string(), files[3].string(), files[4].string()});
    // One failed file among several is enough for exit code 1.
    EXPECT_EQ(all.ExitCode, 1);
    EXPECT_EQ(all.Out, expected);

    // With only readable files the run succeeds, and the output starts with the first argument's
    // report.
    const TProgramResult good = Cli({"analyze", files[0].string(), files[1].string()});
    EXPECT_EQ(good.ExitCode, 0);
    EXPECT_EQ(good.Out.substr(0, 11), "sixteen.tif");
}

// A name whose JSON needs escapes: quotes and a backslash where names may hold them; on Windows,
// where they may not, the backslashes of the path itself and a non-Latin name.
std::string QuotedName() {
    return std::filesystem::path::preferred_separator == '/' ? "rgba \"quoted\" \\ name.tif" : "rgba «ёж» name.tif";
}

TEST_F(AnalyzeCli, JsonLinesCarryTheEngineResult) {
    const fs::path in = Folder("in");
    TImageLayout rgba;
    // Big-endian RGBA whose fourth sample is marked by ExtraSamples = 2, unassociated alpha in
    // TIFF 6.0. Together with the quoted name, this checks that non-default facts and escaped text
    // survive the JSON.
    rgba.BigEndian = true;
    rgba.SamplesPerPixel = 4;
    rgba.Photometric = 2;
    rgba.ExtraSamples = {2};
    const std::vector<fs::path> files{
        Put(in / Utf8ToPath(QuotedName()), BuildImage(rgba).Build()),
        Put(in / "broken.tif", TBytes{'I', 'I', 42, 0, 0xFF, 0xFF, 0, 0}),
    };
    // Depth-only mode is selected by the extra flag; in both modes every file gets exactly one
    // line.
    for (const auto mode : {TAnalysisMode::amPrecise, TAnalysisMode::amDepthOnly}) {
        std::vector<std::string> arguments{"analyze", "--json"};
        if (mode == TAnalysisMode::amDepthOnly)
            arguments.push_back("--depth-only");
        for (const auto& file : files)
            arguments.push_back(PathToUtf8(file));
        const TProgramResult run = Cli(arguments);
        EXPECT_EQ(run.ExitCode, 1);
        const auto lines = Lines(run.Out);
        ASSERT_EQ(lines.size(), files.size());

        for (std::size_t i = 0; i < files.size(); ++i) {
            // The engine's own result for the same file and mode is the reference for every field.
            const TBitDepthResult r =
                TTIFFBitDepthAnalyzer(kvaderon::platform::SystemFileSystem()).AnalyzeBitDepth(files[i], mode);
            std::vector<std::string> keys;
            const auto json = TFlatJson::Parse(lines[i], keys);
            std::vector<std::string> expectedKeys{"File",
                                                  "IsActually8Bit",
                                                  "IsActually16Bit",
                                                  "IsSignExtendedSuspicious",
                                                  "MaxValue",
                                                  "MinValue",
                                                  "HighBit",
                                                  "TotalSamples",
                                                  "TotalPixels",
                                                  "UniqueValueCount",
                                                  "HasThumbnail",
                                                  "Error",
                                                  "RejectionReason",
                                                  "ImageWidth",
                                                  "ImageHeight",
                                                  "BitsPerSample",
                                                  "Compression",
                                                  "SamplesPerPixel",
                                                  "StripCount",
                                                  "IsBigEndian",
                                                  "PhotometricInterpretation",
                                                  "ExtraSamples",
                                                  "PlanarConfiguration",
                                                  "Verdict",
                                                  "EffectiveBits",
                                                  "Channels",
                                                  "Images"};
            // A failed file's record says whether a retry may mend it.
            if (!r.Error.empty())
                expectedKeys.insert(std::find(expectedKeys.begin(), expectedKeys.end(), "Error") + 1, "Retry");
            // Key order is part of the format: Parse records keys in the order they appear.
            EXPECT_EQ(keys, expectedKeys);
            TJsonObject expected{
                {"File", PathToUtf8(files[i])},
                {"IsActually8Bit", r.IsActually8Bit},
                {"IsActually16Bit", r.IsActually16Bit},
                {"IsSignExtendedSuspicious", r.IsSignExtendedSuspicious},
                {"MaxValue", std::int64_t(r.MaxValue)},
                {"MinValue", std::int64_t(r.MinValue)},
                {"HighBit", std::int64_t(r.HighBit)},
                {"TotalSamples", r.TotalSamples},
                {"TotalPixels", r.TotalPixels},
                {"UniqueValueCount", std::int64_t(r.UniqueValueCount)},
                {"HasThumbnail", r.HasThumbnail},
                {"Error", r.Error},
                {"RejectionReason", r.RejectionReason},
                {"ImageWidth", std::int64_t(r.ImageWidth)},
                {"ImageHeight", std::int64_t(r.ImageHeight)},
                {"BitsPerSample", std::int64_t(r.BitsPerSample)},
                {"Compression", std::int64_t(r.Compression)},
                {"SamplesPerPixel", std::int64_t(r.SamplesPerPixel)},
                {"StripCount", std::int64_t(r.StripCount)},
                {"IsBigEndian", r.BigEndian},
                {"PhotometricInterpretation", std::int64_t(r.PhotometricInterpretation)},
                {"ExtraSamples", std::vector<std::int64_t>(r.ExtraSamples.begin(), r.ExtraSamples.end())},
                {"PlanarConfiguration", std::int64_t(r.PlanarConfiguration)},
                {"Verdict", std::string(r.Error.empty() ? VerdictWord(r.Verdict) : "error")},
                {"EffectiveBits", std::int64_t(r.EffectiveBits)},
            };
            if (!r.Error.empty())
                expected["Retry"] = false;
            // Channels and Images are nested records, so their parsed values are taken as they
            // stand. Only their counts are checked against the engine here; the next test checks
            // their contents.
            for (const char* key : {"Channels", "Images"}) {
                expected[key] = json.at(key);
                const TJsonValue& value = json.at(key);
                // An empty list parses as an integer array, so its size is taken from that
                // alternative.
                const auto size = std::holds_alternative<TJsonObjects>(value)
                                      ? std::get<TJsonObjects>(value).Texts.size()
                                      : std::get<std::vector<std::int64_t>>(value).size(); // [] has no objects
                EXPECT_EQ(size, std::string(key) == "Channels" ? r.Channels.size() : r.Images.size());
            }
            EXPECT_EQ(json, expected) << lines[i];
        }
        // The facts the engine found are really there, not defaults on both sides.
        std::vector<std::string> keys;
        const auto first = TFlatJson::Parse(lines[0], keys);
        EXPECT_EQ(std::get<bool>(first.at("IsBigEndian")), true);
        EXPECT_EQ(std::get<std::vector<std::int64_t>>(first.at("ExtraSamples")), (std::vector<std::int64_t>{2}));
        // HighBit comes out as 0 in depth-only mode, but the RGBA image has nonzero samples, so
        // precise mode must report a nonzero bit.
        EXPECT_EQ(std::get<std::int64_t>(first.at("HighBit")) == 0, mode == TAnalysisMode::amDepthOnly);
        EXPECT_FALSE(std::get<std::string>(TFlatJson::Parse(lines[1], keys).at("Error")).empty());
    }
}

// The figures a photographer asks for, as a script reads them.
TEST_F(AnalyzeCli, JsonTellsEffectiveDepthInconclusiveFilesAndThePageMap) {
    const fs::path in = Folder("in");
    // Builds a 64×64 single-channel layout, 4096 samples, each computed from its index.
    const auto grey = [](const std::function<std::uint16_t(std::uint32_t)>& AValue) {
        TImageLayout layout;
        layout.Width = 64;
        layout.Height = 64;
        layout.Samples.resize(SampleCount(layout));
        for (std::uint32_t i = 0; i < layout.Samples.size(); ++i)
            layout.Samples[i] = AValue(i);
        return layout;
    };
    // 40503 is odd, so i × 40503 mod 65536 maps the 4096 indices to 4096 distinct values spread
    // across all 16 bits. The main image therefore reads as true 16-bit.
    TTiffBuilder pages = BuildImage(grey([](auto i) { return std::uint16_t(i * 40503u); }));
    // The page tree: the main IFD with an 8-bit three-sample SubIFD, then a 16-bit single-sample
    // second IFD. That gives the three images expected below, in this order.
    auto thumbnail = ThumbnailEntries(pages, 8, 3);
    auto infrared = ThumbnailEntries(pages, 16, 1);
    infrared.front().Values = {2};
    pages.Set(tagSubIFDs, dtLong, {pages.AddIFD(thumbnail)});
    pages.SecondIFD(infrared);
    const std::vector<fs::path> files{
        Put(in / "shifted12.tif", BuildImage(grey([](auto i) { return std::uint16_t((i % 4096) << 4); })).Build()),
        Put(in / "low12.tif", BuildImage(grey([](auto i) { return std::uint16_t(i % 4096); })).Build()),
        Put(in / "flat.tif", BuildImage(grey([](auto) { return std::uint16_t(0x1234); })).Build()),
        Put(in / "pages.tif", pages.Build()),
    };
    std::vector<std::string> arguments{"analyze", "--json"};
    for (const auto& file : files)
        arguments.push_back(PathToUtf8(file));
    const TProgramResult run = Cli(arguments);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    const auto lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), files.size());
    const auto channel = [&](std::size_t AFile) {
        const auto texts = std::get<TJsonObjects>(TFlatJson::Parse(lines[AFile]).at("Channels")).Texts;
        EXPECT_EQ(texts.size(), 1u);
        return TFlatJson::Parse(texts.at(0));
    };

    const auto verdict = [&](std::size_t AFile) {
        const TJsonObject json = TFlatJson::Parse(lines[AFile]);
        return std::pair{std::get<std::string>(json.at("Verdict")), std::get<std::int64_t>(json.at("EffectiveBits"))};
    };
    // shifted12 uses values (i % 4096) << 4, whose low 4 bits are always zero, so only 12 bits
    // carry data: "fewer-bits", 12.
    EXPECT_EQ(verdict(0), std::pair(std::string("fewer-bits"), std::int64_t(12)));
    // low12 holds 0 to 4095 in bits 0–11. The verdict stays 16-bit, and the channel reports the
    // pattern "low-bits" instead (checked below).
    EXPECT_EQ(verdict(1), std::pair(std::string("16-bit"), std::int64_t(16)));
    // A single repeated value 0x1234 supports no conclusion: EffectiveBits is 0, and both depth
    // flags come out as JSON null.
    EXPECT_EQ(verdict(2), std::pair(std::string("inconclusive"), std::int64_t(0)));
    EXPECT_EQ(std::get<std::int64_t>(channel(0).at("SignificantBits")), 12);
    EXPECT_EQ(std::get<std::string>(channel(0).at("Pattern")), "left-shifted");
    // All 4096 levels of 12 bits occur, since the 4096 indices cover each one exactly once, giving
    // 100.0.
    EXPECT_EQ(std::get<double>(channel(0).at("LevelsUsed")), 100.0);
    // 4095 is 0xFFF, so bit 11 is the highest bit set.
    EXPECT_EQ(std::get<std::int64_t>(channel(1).at("HighestBit")), 11);
    EXPECT_EQ(std::get<std::string>(channel(1).at("Pattern")), "low-bits");
    EXPECT_EQ(std::get<std::int64_t>(channel(1).at("PatternBits")), 12);

    const TJsonObject flat = TFlatJson::Parse(lines[2]);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(flat.at("IsActually16Bit")));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(flat.at("IsActually8Bit")));
    EXPECT_EQ(std::get<std::string>(flat.at("Verdict")), "inconclusive");
    EXPECT_EQ(std::get<std::string>(channel(2).at("Pattern")), "few-values");

    // Images lists the main IFD first, then its SubIFD, then the next IFD in the chain, each with
    // the role the map gives it.
    const TJsonObject map = TFlatJson::Parse(lines[3]);
    EXPECT_EQ(std::get<bool>(map.at("HasThumbnail")), true);
    const auto images = std::get<TJsonObjects>(map.at("Images")).Texts;
    ASSERT_EQ(images.size(), 3u);
    const std::vector<TJsonObject> expected{
        {{"Where", std::string("IFD 0")},
         {"Role", std::string("main")},
         {"Width", std::int64_t(64)},
         {"Height", std::int64_t(64)},
         {"BitsPerSample", std::int64_t(16)},
         {"SamplesPerPixel", std::int64_t(1)},
         {"Compression", std::int64_t(1)}},
        {{"Where", std::string("SubIFD 0 of IFD 0")},
         {"Role", std::string("reduced")},
         {"Width", std::int64_t(2)},
         {"Height", std::int64_t(2)},
         {"BitsPerSample", std::int64_t(8)},
         {"SamplesPerPixel", std::int64_t(3)},
         {"Compression", std::int64_t(1)}},
        {{"Where", std::string("IFD 1")},
         {"Role", std::string("page")},
         {"Width", std::int64_t(2)},
         {"Height", std::int64_t(2)},
         {"BitsPerSample", std::int64_t(16)},
         {"SamplesPerPixel", std::int64_t(1)},
         {"Compression", std::int64_t(1)}},
    };
    for (std::size_t i = 0; i < images.size(); ++i)
        EXPECT_EQ(TFlatJson::Parse(images[i]), expected[i]) << images[i];

    // The plain-text report of the same file states where the thumbnail is and describes the
    // second page in a single line.
    const TProgramResult text = Cli({"analyze", PathToUtf8(files[3])});
    EXPECT_NE(text.Out.find("Миниатюра: есть (SubIFD 0 в IFD 0)"), std::string::npos) << text.Out;
    EXPECT_NE(text.Out.find("IFD 1: другая страница, 2×2, 16 бит × 1"), std::string::npos) << text.Out;
}

} // namespace
} // namespace kvaderon::test
