/*
 * Assembles TIFF and BigTIFF byte images in memory for the tests, and adds helpers that move bytes
 * to and from disk. TTiffBuilder collects raw blobs, which sit right after the header, and IFD
 * entries. Build then writes the header, the blobs, the first IFD with its overflow arrays and an
 * optional second IFD, filling in offsets as it goes. A blob's offset is fixed when it is added,
 * so strips and SubIFDs must be added before the entries that point at them. BuildImage turns a
 * TImageLayout into strips plus the tags that describe them, and the other functions build named
 * variants on top of it.
 */
#include "tests/support/TiffBuilder.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace kvaderon::test {

namespace {

// Gives the width in bytes of one value of a field type as this builder writes it; any type not
// listed, unknown ones included, counts as 4 bytes.
std::uint32_t TypeSize(std::uint16_t ADataType) {
    switch (ADataType) {
    case dtByte:
    case dtAscii:
        return 1;
    case dtShort:
        return 2;
    case dtRational:
    case dtLong8:
    case dtSLong8:
    case dtIFD8:
        return 8;
    default:
        return 4;
    }
}

// Writes the low ASize bytes of AValue at AAt in the chosen byte order and grows AOut if needed.
// For example, 0x0102 with size 2 becomes 02 01 in little-endian and 01 02 in big-endian; any
// higher bytes are dropped.
void Put(TBytes& AOut, std::size_t AAt, std::uint64_t AValue, std::uint32_t ASize, bool ABigEndian) {
    if (AOut.size() < AAt + ASize)
        AOut.resize(AAt + ASize);
    for (std::uint32_t i = 0; i < ASize; ++i) {
        const std::uint32_t shift = ABigEndian ? 8 * (ASize - 1 - i) : 8 * i;
        AOut[AAt + i] = std::uint8_t(AValue >> shift);
    }
}

} // namespace

std::uint32_t TTiffBuilder::AddBlob(const TBytes& ABytes) {
    // Build puts the blobs directly after the header, so the offset is known now: the header size
    // plus the blob bytes added so far.
    const auto offset = std::uint32_t(FFormat.HeaderSize() + FBlobs.size());
    FBlobs.insert(FBlobs.end(), ABytes.begin(), ABytes.end());
    return offset;
}

std::uint32_t TTiffBuilder::AddIFD(const std::vector<TEntry>& AEntries, std::uint32_t ANextIFD) {
    // Pads the blob area to an even length before the IFD, the same padding Build applies before
    // the first IFD.
    if (FBlobs.size() % 2)
        FBlobs.push_back(0);
    // WriteIFD places overflow arrays at AOut.size() and stores that value as an absolute file
    // offset. The scratch buffer therefore starts `at` bytes long so those offsets match where the
    // bytes finally land; only the tail from `at` onward is appended to the blobs.
    const std::size_t at = FFormat.HeaderSize() + FBlobs.size();
    TBytes out(at);
    WriteIFD(out, at, AEntries, ANextIFD, std::nullopt);
    FBlobs.insert(FBlobs.end(), out.begin() + std::ptrdiff_t(at), out.end());
    return std::uint32_t(at);
}

std::uint32_t TTiffBuilder::AddSamples(const std::vector<std::uint16_t>& ASamples) {
    TBytes bytes;
    // Each sample takes two bytes in file byte order; an empty list adds nothing and returns the
    // current end offset.
    for (std::size_t i = 0; i < ASamples.size(); ++i)
        Put(bytes, i * 2, ASamples[i], 2, FBigEndian);
    return AddBlob(bytes);
}

// Remove drops every entry for the tag, repeats included, and Add appends the new one at the end.
// Entries are therefore written in call order, not sorted by tag.
TTiffBuilder& TTiffBuilder::Set(std::uint16_t ATag, std::uint16_t ADataType, std::vector<std::uint32_t> AValues) {
    Remove(ATag);
    return Add(ATag, ADataType, std::move(AValues));
}

TTiffBuilder& TTiffBuilder::Add(std::uint16_t ATag, std::uint16_t ADataType, std::vector<std::uint32_t> AValues) {
    // Here Count always equals the number of values; AddRaw is the way to declare a count that
    // differs.
    const auto count = std::uint32_t(AValues.size());
    FEntries.push_back({ATag, ADataType, count, std::move(AValues), std::nullopt});
    return *this;
}

TTiffBuilder& TTiffBuilder::AddRaw(std::uint16_t ATag, std::uint16_t ADataType, std::uint64_t ACount,
                                   std::uint64_t ARawField) {
    // The entry has no values: WriteIFD writes ARawField verbatim as the value field, so it need
    // not agree with the count or the type.
    FEntries.push_back({ATag, ADataType, ACount, {}, ARawField});
    return *this;
}

TTiffBuilder& TTiffBuilder::Remove(std::uint16_t ATag) {
    std::erase_if(FEntries, [ATag](const TEntry& AEntry) { return AEntry.Tag == ATag; });
    return *this;
}

TTiffBuilder& TTiffBuilder::Signature(std::string ATwoLetters) {
    FSignature = std::move(ATwoLetters);
    return *this;
}

TTiffBuilder& TTiffBuilder::Version(std::uint16_t AVersion) {
    FVersion = AVersion;
    return *this;
}

// This overrides only the pointer in the header; Build still places the IFD at its usual offset.
TTiffBuilder& TTiffBuilder::IFDOffset(std::uint64_t AOffset) {
    FIFDOffset = AOffset;
    return *this;
}

// Only the count at the start of the IFD changes; every entry is still written.
TTiffBuilder& TTiffBuilder::EntryCount(std::uint64_t ACount) {
    FEntryCount = ACount;
    return *this;
}

TTiffBuilder& TTiffBuilder::SecondIFD(std::vector<TEntry> AEntries) {
    FSecondEntries = std::move(AEntries);
    return *this;
}

void TTiffBuilder::WriteIFD(TBytes& AOut, std::size_t AAt, const std::vector<TEntry>& AEntries, std::uint32_t ANextIFD,
                            std::optional<std::uint64_t> ACountOverride) const {
    // Each entry is written as: tag at +0, type at +2, count over fieldSize bytes at +4, then the
    // value field over fieldSize bytes. The next-IFD field follows the last entry.
    const std::uint32_t countSize = FFormat.CountSize();
    const std::uint32_t entrySize = FFormat.EntrySize();
    const std::uint32_t fieldSize = FFormat.OffsetSize();
    Put(AOut, AAt, ACountOverride.value_or(AEntries.size()), countSize, FBigEndian);
    // Grows AOut past the next-IFD field before any array is placed, so arrays that do not fit
    // land after the IFD instead of on top of its entries.
    const std::size_t afterIFD = AAt + countSize + entrySize * AEntries.size() + fieldSize;
    if (AOut.size() < afterIFD)
        AOut.resize(afterIFD);
    for (std::size_t i = 0; i < AEntries.size(); ++i) {
        const TEntry& entry = AEntries[i];
        const std::size_t at = AAt + countSize + entrySize * i;
        const std::size_t fieldAt = at + 4 + fieldSize;
        Put(AOut, at, entry.Tag, 2, FBigEndian);
        Put(AOut, at + 2, entry.DataType, 2, FBigEndian);
        Put(AOut, at + 4, entry.Count, fieldSize, FBigEndian);
        if (entry.RawField) {
            Put(AOut, fieldAt, *entry.RawField, fieldSize, FBigEndian);
            continue;
        }
        // Each value is written at most fieldSize bytes wide; a single Short takes 2 bytes at the
        // start of the field.
        const std::uint32_t size = std::min<std::uint32_t>(TypeSize(entry.DataType), fieldSize);
        std::size_t valuesAt = fieldAt;
        // The decision uses the declared Count, not Values.size(). For a classic file,
        // BitsPerSample {16, 16, 16} as Short needs 3 × 2 = 6 > 4 bytes, so the values go to the
        // current end of AOut and the field holds that offset; a single value needs 2 ≤ 4 bytes
        // and stays inline.
        if (entry.Count * TypeSize(entry.DataType) > fieldSize) {
            valuesAt = AOut.size();
            Put(AOut, fieldAt, valuesAt, fieldSize, FBigEndian);
        }
        for (std::size_t v = 0; v < entry.Values.size(); ++v)
            Put(AOut, valuesAt + v * size, entry.Values[v], size, FBigEndian);
    }
    // A next-IFD offset of 0 ends the chain.
    Put(AOut, AAt + countSize + entrySize * AEntries.size(), ANextIFD, fieldSize, FBigEndian);
}

TBytes TTiffBuilder::Build() const {
    // The header starts zeroed, so padding and any unset bytes are 0.
    TBytes out(FFormat.HeaderSize());
    // An empty signature falls back to the marker that matches the byte order.
    const std::string signature = FSignature.empty() ? (FBigEndian ? "MM" : "II") : FSignature;
    out[0] = std::uint8_t(signature[0]);
    out[1] = std::uint8_t(signature[1]);
    Put(out, 2, FVersion, 2, FBigEndian);
    if (FFormat.BigTiff)
        Put(out, 4, 8, 2, FBigEndian); // the size of offsets; the pad after it stays 0
    out.insert(out.end(), FBlobs.begin(), FBlobs.end());
    // Pads so the first IFD starts at an even offset.
    if (out.size() % 2)
        out.push_back(0);
    const auto ifdAt = std::uint32_t(out.size());
    const std::size_t firstIFDField = FFormat.BigTiff ? 8 : 4;
    // FIFDOffset replaces only the pointer stored here; the IFD itself is still written at ifdAt.
    Put(out, firstIFDField, FIFDOffset.value_or(ifdAt), FFormat.OffsetSize(), FBigEndian);
    // The next-IFD field is written as 0 and overwritten below when a second IFD exists; the
    // FEntryCount override applies to the first IFD only.
    WriteIFD(out, ifdAt, FEntries, 0, FEntryCount);
    if (!FSecondEntries.empty()) {
        if (out.size() % 2)
            out.push_back(0);
        const auto secondAt = std::uint32_t(out.size());
        // Overwrites the first IFD's next-IFD field, which sits right after its last entry, with
        // the offset of the second IFD. The second IFD starts after the first IFD's overflow
        // arrays.
        Put(out, ifdAt + FFormat.CountSize() + FFormat.EntrySize() * FEntries.size(), secondAt, FFormat.OffsetSize(),
            FBigEndian);
        WriteIFD(out, secondAt, FSecondEntries, 0, std::nullopt);
    }
    return out;
}

std::size_t SampleCount(const TImageLayout& ALayout) {
    // The product is computed in size_t so Width × Height × SamplesPerPixel does not wrap at 32
    // bits.
    return std::size_t(ALayout.Width) * ALayout.Height * ALayout.SamplesPerPixel;
}

// Given samples are used as they stand, even when their count differs from SampleCount; the ramp
// otherwise wraps at 16 bits.
std::vector<std::uint16_t> ImageSamples(const TImageLayout& ALayout) {
    if (!ALayout.Samples.empty())
        return ALayout.Samples;
    std::vector<std::uint16_t> samples(SampleCount(ALayout));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::uint16_t(0x1234 + 0x0101 * i);
    return samples;
}

TTiffBuilder BuildImage(const TImageLayout& ALayout) {
    TTiffBuilder builder(ALayout.BigEndian, ALayout.BigTiff);
    const std::vector<std::uint16_t> samples = ImageSamples(ALayout);
    // With Planar 2 each channel is its own plane, so the number of strips is multiplied by
    // SamplesPerPixel.
    const std::size_t planes = ALayout.Planar == 2 ? ALayout.SamplesPerPixel : 1;
    const std::size_t strips = planes * ALayout.StripsPerPlane;
    // Integer division means the last strip takes the remainder. For example, a 5×3 planar RGB
    // image with 2 strips per plane has 45 samples over 6 strips: 7 in each and 10 in the last.
    // Zero strips produce no strip data.
    const std::size_t perStrip = strips ? samples.size() / strips : 0;
    std::vector<std::uint32_t> offsets, counts;
    for (std::size_t s = 0; s < strips; ++s) {
        const std::size_t begin = s * perStrip;
        const std::size_t end = s + 1 == strips ? samples.size() : begin + perStrip;
        // Strips are added as blobs before any tag is set, so their offsets are already known when
        // StripOffsets is written.
        offsets.push_back(builder.AddSamples({samples.begin() + begin, samples.begin() + end}));
        counts.push_back(std::uint32_t((end - begin) * 2));
    }
    builder.Set(tagImageWidth, dtLong, {ALayout.Width});
    builder.Set(tagImageLength, dtLong, {ALayout.Height});
    // A layout with zero samples per pixel still gets one BitsPerSample value; SampleFormat below
    // follows the same rule.
    builder.Set(tagBitsPerSample, dtShort,
                std::vector<std::uint32_t>(ALayout.SamplesPerPixel ? ALayout.SamplesPerPixel : 1, 16));
    builder.Set(tagCompression, dtShort, {1});
    if (ALayout.Photometric)
        builder.Set(tagPhotometric, dtShort, {*ALayout.Photometric});
    builder.Set(tagStripOffsets, ALayout.StripType, offsets);
    builder.Set(tagSamplesPerPixel, dtShort, {ALayout.SamplesPerPixel});
    // RowsPerStrip is Height divided by StripsPerPlane and rounded up, so 3 rows over 2 strips
    // gives 2; zero strips gives 0 instead of a division by zero.
    builder.Set(tagRowsPerStrip, dtLong,
                {ALayout.StripsPerPlane ? (ALayout.Height + ALayout.StripsPerPlane - 1) / ALayout.StripsPerPlane : 0});
    builder.Set(tagStripByteCounts, ALayout.StripType, counts);
    builder.Set(tagPlanarConfiguration, dtShort, {ALayout.Planar});
    if (!ALayout.ExtraSamples.empty())
        builder.Set(tagExtraSamples, dtShort, {ALayout.ExtraSamples.begin(), ALayout.ExtraSamples.end()});
    if (ALayout.SampleFormat)
        builder.Set(
            tagSampleFormat, dtShort,
            std::vector<std::uint32_t>(ALayout.SamplesPerPixel ? ALayout.SamplesPerPixel : 1, *ALayout.SampleFormat));
    return builder;
}

std::vector<TEntry> ThumbnailEntries(TTiffBuilder& ABuilder, std::uint16_t ABits, std::uint16_t ASamplesPerPixel,
                                     std::uint16_t ACompression) {
    // The size is 4 pixels of a 2×2 image × samples × bytes per sample. ABits / 8 rounds down, so
    // fewer than 8 bits gives an empty strip.
    TBytes bytes(std::size_t(4) * ASamplesPerPixel * (ABits / 8));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(0x10 + i);
    // The strip is added before the entries are returned, so its offset is valid; the caller still
    // has to place the entries with AddIFD or SecondIFD.
    const std::uint32_t at = ABuilder.AddBlob(bytes);
    return {
        {tagNewSubfileType, dtLong, 1, {1}},
        {tagImageWidth, dtShort, 1, {2}},
        {tagImageLength, dtShort, 1, {2}},
        {tagBitsPerSample, dtShort, ASamplesPerPixel, std::vector<std::uint32_t>(ASamplesPerPixel, ABits)},
        {tagCompression, dtShort, 1, {ACompression}},
        {tagPhotometric, dtShort, 1, {ASamplesPerPixel >= 3 ? 2u : 1u}},
        {tagStripOffsets, dtLong, 1, {at}},
        {tagSamplesPerPixel, dtShort, 1, {ASamplesPerPixel}},
        {tagStripByteCounts, dtLong, 1, {std::uint32_t(bytes.size())}},
    };
}

TTiffBuilder RgbImage(bool ABigEndian) {
    TImageLayout layout;
    layout.BigEndian = ABigEndian;
    layout.SamplesPerPixel = 3;
    layout.Photometric = 2;
    return BuildImage(layout);
}

TBytes ChangedRgbImage(const std::function<void(TTiffBuilder&)>& AChange) {
    // RgbImage's default gives a little-endian file.
    TTiffBuilder builder = RgbImage();
    AChange(builder);
    return builder.Build();
}

std::unique_ptr<std::uint8_t[]> ExactCopy(const TBytes& ABytes) {
    // The buffer is exactly as long as the bytes, except for empty input, which gets a one-byte
    // buffer instead of a zero-length one.
    auto copy = std::make_unique<std::uint8_t[]>(ABytes.empty() ? 1 : ABytes.size());
    std::copy(ABytes.begin(), ABytes.end(), copy.get());
    return copy;
}

void WriteFile(const std::filesystem::path& APath, const TBytes& ABytes) {
    std::ofstream out(APath, std::ios::binary | std::ios::trunc);
    // If the open or the write fails, the stream is left in a failed state, so the single check
    // below catches both.
    out.write(reinterpret_cast<const char*>(ABytes.data()), std::streamsize(ABytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + APath.string());
}

TBytes ReadFile(const std::filesystem::path& APath) {
    std::ifstream in(APath, std::ios::binary);
    // Only a failure to open throws; the read is in binary mode, so no newlines are translated.
    if (!in)
        throw std::runtime_error("cannot read " + APath.string());
    return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteTextFile(const std::filesystem::path& APath, const std::string& AText) {
    // The text goes through the byte path unchanged, with no encoding or newline conversion.
    WriteFile(APath, TBytes(AText.begin(), AText.end()));
}

std::string ReadTextFile(const std::filesystem::path& APath) {
    const TBytes bytes = ReadFile(APath);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace kvaderon::test
