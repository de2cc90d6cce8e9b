/*
 * Serialises one analysis result as a single-line JSON object by adding fields to a TJsonObject in
 * a fixed order. Channel and image records are each serialised to a string first, joined into
 * arrays by JsonArray and inserted raw through AddJson. AddJson also carries values that must
 * appear as JSON null or as preformatted numbers, while plain values go through Add. Some fields
 * (Retry, BigTIFF) appear only under a condition, so readers must not expect every key in every
 * record.
 */
#include "cli/AnalysisJson.h"

#include "cli/JsonObject.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kvaderon::cli {

namespace {

// Joins already-serialised JSON values with commas and escapes nothing, so each element must
// already be valid JSON. An empty list gives "[]"; two objects give "[{...},{...}]".
std::string JsonArray(const std::vector<std::string>& AValues) {
    std::string text = "[";
    for (std::size_t i = 0; i < AValues.size(); ++i)
        text += (i > 0 ? "," : "") + AValues[i];
    return text + "]";
}

// The verdict in one fixed word.
std::string_view VerdictText(const TBitDepthResult& AResult) {
    // Any non-empty Error wins over Verdict, so a failed analysis always reads "error" whatever
    // Verdict still holds.
    return AResult.Error.empty() ? VerdictWord(AResult.Verdict) : "error";
}

// Without a verdict both flags are null.
std::string VerdictFlag(const TBitDepthResult& AResult, bool AFlag) {
    // IsInconclusive is tested before the flag, so an inconclusive result gives null even if
    // IsActually8Bit is true.
    return AResult.IsInconclusive ? "null" : AFlag ? "true" : "false";
}

std::string ChannelJson(const TChannelDepth& ADepth) {
    TJsonObject json;
    json.Add("SignificantBits", ADepth.SignificantBits);
    // A negative HighestBit means no bit is set and becomes null; otherwise it stays a bare JSON
    // number.
    json.AddJson("HighestBit", ADepth.HighestBit < 0 ? "null" : std::to_string(ADepth.HighestBit));
    json.Add("DistinctValues", ADepth.DistinctValues);
    char levels[32];
    // One decimal, written raw so it stays a number: 12.34 becomes 12.3.
    std::snprintf(levels, sizeof levels, "%.1f", ADepth.LevelsUsedPercent());
    json.AddJson("LevelsUsed", levels);
    json.Add("LevelsPossible", ADepth.LevelsPossible);
    json.Add("MinValue", ADepth.MinValue);
    json.Add("MaxValue", ADepth.MaxValue);
    json.Add("Pattern", std::string(PatternWord(ADepth.Pattern)));
    // Zero or less means no pattern width to report, hence null.
    json.AddJson("PatternBits", ADepth.PatternBits() > 0 ? std::to_string(ADepth.PatternBits()) : "null");
    return json.Finish();
}

std::string ImageJson(const TTiffImage& AImage) {
    TJsonObject json;
    json.Add("Where", AImage.Where);
    json.Add("Role", std::string(RoleWord(AImage.Role)));
    json.Add("Width", AImage.Width);
    json.Add("Height", AImage.Height);
    json.Add("BitsPerSample", AImage.Bits());
    json.Add("SamplesPerPixel", AImage.SamplesPerPixel);
    json.Add("Compression", AImage.Compression);
    return json.Finish();
}

} // namespace

// Retry is written only when Error is non-empty, and Channels and Images become "[]" when the
// result has none.
std::string AnalysisResultJson(const std::string& AFile, const TBitDepthResult& AResult) {
    TJsonObject json;
    json.AddPath("File", AFile);
    json.AddJson("IsActually8Bit", VerdictFlag(AResult, AResult.IsActually8Bit));
    json.AddJson("IsActually16Bit", VerdictFlag(AResult, AResult.IsActually16Bit));
    json.Add("IsSignExtendedSuspicious", AResult.IsSignExtendedSuspicious);
    json.Add("MaxValue", AResult.MaxValue);
    json.Add("MinValue", AResult.MinValue);
    json.Add("HighBit", AResult.HighBit);
    json.Add("TotalSamples", AResult.TotalSamples);
    json.Add("TotalPixels", AResult.TotalPixels);
    json.Add("UniqueValueCount", AResult.UniqueValueCount);
    json.Add("HasThumbnail", AResult.HasThumbnail);
    json.Add("Error", AResult.Error);
    if (!AResult.Error.empty())
        json.Add("Retry", AResult.Retry);
    json.Add("RejectionReason", AResult.RejectionReason);
    json.Add("ImageWidth", AResult.ImageWidth);
    json.Add("ImageHeight", AResult.ImageHeight);
    json.Add("BitsPerSample", AResult.BitsPerSample);
    json.Add("Compression", AResult.Compression);
    json.Add("SamplesPerPixel", AResult.SamplesPerPixel);
    json.Add("StripCount", AResult.StripCount);
    json.Add("IsBigEndian", AResult.BigEndian);
    if (AResult.BigTiff) // absent for classic files, whose output stays as it was
        json.Add("BigTIFF", true);
    json.Add("PhotometricInterpretation", AResult.PhotometricInterpretation);
    json.Add("ExtraSamples", AResult.ExtraSamples);
    json.Add("PlanarConfiguration", AResult.PlanarConfiguration);
    json.Add("Verdict", std::string(VerdictText(AResult)));
    json.Add("EffectiveBits", AResult.EffectiveBits);
    std::vector<std::string> channels;
    for (const TChannelDepth& depth : AResult.Channels)
        channels.push_back(ChannelJson(depth));
    json.AddJson("Channels", JsonArray(channels));
    std::vector<std::string> images;
    for (const TTiffImage& image : AResult.Images)
        images.push_back(ImageJson(image));
    json.AddJson("Images", JsonArray(images));
    return json.Finish();
}

} // namespace kvaderon::cli
