// The preview reads the strips as one stream of rows (per plane for planar files) and picks the
// rows and columns it shows; the inverter's plan turns each piece read into the positive's bytes.
#include "core/inversion/TiffPreview.h"

#include "core/inversion/InversionPlan.h"
#include "core/tiff/ByteOrder.h"
#include "core/tiff/ByteSource.h"
#include "core/tiff/FileRange.h"
#include "core/tiff/TiffStructureReader.h"

#include <algorithm>
#include <cstring>

namespace kvaderon {

namespace {

// A preview does not read rows longer than this (a width of hundreds of thousands of samples).
constexpr std::uint64_t MaxRowBytes = 4 * 1024 * 1024;

// The Refusal text ReadPreview gives when its own checks below reject the file's layout.
constexpr const char* NoPreview = "Предпросмотр этого файла невозможен";

// The strips of one plane as one stream of bytes, in table order.
class TStripStream {
public:
    // Lays each usable strip end to end. A strip of zero length or one reaching past the file's
    // end is skipped and adds no bytes, so the strips after it start earlier in the stream.
    // FStrips stays sorted by StreamAt, which Read's binary search needs.
    TStripStream(const TTiffStructure& AInfo, std::size_t AFirst, std::size_t ACount, std::uint64_t AFileSize) {
        for (std::size_t i = AFirst; i < AFirst + ACount; ++i) {
            const std::uint64_t offset = AInfo.StripOffsets[i];
            const std::uint64_t length = AInfo.StripByteCounts[i];
            if (length == 0 || !IsRangeInside(offset, length, AFileSize))
                continue;
            FStrips.push_back({FLength, offset, length});
            FLength += length;
        }
    }

    // Copies [AAt, AAt + ALength) of the stream into ANegative, and into APositive as the inverter
    // writes it; false when the stream is shorter.
    bool Read(platform::TFile& AFile, const std::filesystem::path& APath, const TInversionPlan& APlan,
              std::uint64_t AAt, std::uint8_t* ANegative, std::uint8_t* APositive, std::uint64_t ALength) const {
        if (!IsRangeInside(AAt, ALength, FLength))
            return false;
        // upper_bound finds the first strip starting after AAt, and the one before it holds AAt.
        // Example: 100-byte strips at stream offsets 0 and 100, AAt 50, ALength 80. The first
        // strip gives 50 bytes from its offset 50, and the second gives the remaining 30 from its
        // start.
        auto strip =
            std::upper_bound(FStrips.begin(), FStrips.end(), AAt,
                             [](std::uint64_t AValue, const TStrip& AStrip) { return AValue < AStrip.StreamAt; });
        for (--strip; ALength > 0; ++strip) {
            const std::uint64_t inside = AAt - strip->StreamAt;
            const auto part = std::size_t(std::min<std::uint64_t>(ALength, strip->Length - inside));
            // Each piece is read from its strip's place in the file into the negative, which keeps
            // the raw bytes. It is then copied to the positive's buffer and converted there by the
            // plan, which is given the file offset the piece came from.
            platform::ReadExactly(AFile, strip->FileAt + inside, ANegative, part, APath);
            std::memcpy(APositive, ANegative, part);
            APlan.Apply(APositive, part, strip->FileAt + inside);
            ANegative += part;
            APositive += part;
            AAt += part;
            ALength -= part;
        }
        return true;
    }

private:
    // StreamAt is where the strip begins in the stream; FileAt is where it begins in the file.
    struct TStrip {
        std::uint64_t StreamAt;
        std::uint64_t FileAt;
        std::uint64_t Length;
    };
    std::vector<TStrip> FStrips;
    std::uint64_t FLength = 0;
};

// A picture of the given size with every byte zero, which shows as black.
TTiffPicture BlackPicture(std::uint32_t AWidth, std::uint32_t AHeight) {
    TTiffPicture picture;
    picture.Width = AWidth;
    picture.Height = AHeight;
    picture.Rgb.assign(std::size_t(AWidth) * AHeight * 3, 0);
    return picture;
}

// Puts the high bytes of a row's picked samples of one channel into a picture's row; a grey
// file's one channel goes to all three colours.
void PutChannel(const std::uint8_t* ARow, std::uint8_t* AOut, const TTiffStructure& AInfo, std::uint32_t AChannel,
                std::uint32_t AChannels, std::uint32_t AStep, std::uint32_t AWidth) {
    // In a planar row every sample belongs to the channel, so column x is sample x*AStep. In a
    // chunky row a pixel's samples sit together, so the channel adds AChannel. Example: 4 samples
    // per pixel, step 3, x 2 and channel 1 give sample 25, bytes 50 and 51.
    const bool planar = AInfo.PlanarConfiguration == 2;
    for (std::uint32_t x = 0; x < AWidth; ++x) {
        const std::uint64_t sample =
            planar ? std::uint64_t(x) * AStep : std::uint64_t(x) * AStep * AInfo.SamplesPerPixel + AChannel;
        // Each sample takes two bytes in the file's byte order, and only its upper 8 bits are
        // kept.
        const auto value = std::uint8_t(ReadU16(ARow + sample * 2, AInfo.BigEndian) >> 8);
        // Grey (AChannels 1) writes targets 0 to 2; colour writes only its own target.
        for (std::uint32_t target = AChannel; target < (AChannels == 1 ? 3u : AChannel + 1); ++target)
            AOut[std::size_t(x) * 3 + target] = value;
    }
}

TTiffPreview ReadPreview(platform::TFile& AFile, const std::filesystem::path& AFileName, std::uint32_t AMaxSide) {
    const std::uint64_t fileSize = AFile.Info().Size;
    const TFileBytes bytes(AFile, fileSize, AFileName);
    TTiffPreview preview;
    const TInversionPlan plan = PlanInversion(bytes);
    const TTiffStructure& info = plan.Structure();
    const std::uint32_t width = info.ImageWidth;
    const std::uint32_t height = info.ImageLength;
    const std::uint32_t samples = info.SamplesPerPixel;
    const bool planar = info.PlanarConfiguration == 2;
    const std::size_t stripCount = info.StripOffsets.size();
    const std::uint64_t samplesPerRow = planar ? width : std::uint64_t(width) * samples;
    // Refuses what the preview cannot read: an empty size or no samples, AMaxSide 0 (the step
    // below divides by it), planar strips that do not split evenly between the samples, and rows
    // over MaxRowBytes.
    if (width == 0 || height == 0 || samples == 0 || AMaxSide == 0 || (planar && stripCount % samples != 0) ||
        samplesPerRow * 2 > MaxRowBytes) {
        preview.Refusal = NoPreview;
        return preview;
    }
    // PhotometricInterpretation 2 is RGB in TIFF. Anything else, or RGB with fewer than three
    // samples, shows its first channel as grey.
    const std::uint32_t channels = info.PhotometricInterpretation == 2 && samples >= 3 ? 3 : 1;
    std::vector<TStripStream> planes;
    const std::size_t stripsPerPlane = planar ? stripCount / samples : stripCount;
    // A planar file gets one stream per channel shown, each taking the next run of stripsPerPlane
    // strips; a chunky file gets one stream for all channels.
    for (std::uint32_t plane = 0; plane < (planar ? channels : 1); ++plane)
        planes.emplace_back(info, plane * stripsPerPlane, stripsPerPlane, fileSize);

    // The step is the ceiling of the longer side over AMaxSide, and each side shrinks to its
    // ceiling over the step. Example: 6000 by 4000 at AMaxSide 500 gives step 12 and a 500 by 334
    // picture.
    const auto step = std::uint32_t((std::uint64_t(std::max(width, height)) + AMaxSide - 1) / AMaxSide);
    const auto reduced = [&](std::uint32_t ASide) { return std::uint32_t((std::uint64_t(ASide) + step - 1) / step); };
    preview.Negative = BlackPicture(reduced(width), reduced(height));
    // Both pictures start black, so rows the strips do not reach stay black.
    preview.Positive = preview.Negative;
    std::vector<std::uint8_t> negativeRow(std::size_t(samplesPerRow * 2));
    std::vector<std::uint8_t> positiveRow(negativeRow.size());
    const std::size_t pictureRow = std::size_t(preview.Negative.Width) * 3;
    for (std::uint32_t y = 0; y < preview.Negative.Height; ++y) {
        for (std::uint32_t channel = 0; channel < channels; ++channel) {
            const TStripStream& stream = planes[planar ? channel : 0];
            // A chunky row holds every channel, so it is read once, for channel 0; a planar file
            // reads the row from each channel's own plane. Preview row y is file row y*step, that
            // many whole rows into the stream. A stream too short breaks off this row, leaving its
            // remaining channels black.
            if ((planar || channel == 0) &&
                !stream.Read(AFile, AFileName, plan, std::uint64_t(y) * step * negativeRow.size(), negativeRow.data(),
                             positiveRow.data(), negativeRow.size()))
                break;
            PutChannel(negativeRow.data(), preview.Negative.Rgb.data() + y * pictureRow, info, channel, channels, step,
                       preview.Negative.Width);
            PutChannel(positiveRow.data(), preview.Positive.Rgb.data() + y * pictureRow, info, channel, channels, step,
                       preview.Positive.Width);
        }
    }
    return preview;
}

} // namespace

TTiffPreview MakeTiffPreview(const std::filesystem::path& AFileName, std::uint32_t AMaxSide,
                             platform::TFileSystem& AFileSystem) {
    // Any exception from opening, planning or reading becomes the Refusal with its message, and
    // both pictures stay empty.
    try {
        const std::unique_ptr<platform::TFile> file = AFileSystem.OpenRead(AFileName);
        return ReadPreview(*file, AFileName, AMaxSide);
    } catch (const std::exception& error) {
        TTiffPreview preview;
        preview.Refusal = error.what();
        return preview;
    }
}

} // namespace kvaderon
