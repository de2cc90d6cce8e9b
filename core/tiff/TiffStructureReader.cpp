/*
 * Reads the first IFD for the inverter and refuses, at the first failing entry, any layout it
 * cannot flip. ParseTIFFStructure takes the entries from ReadFirstIFD and keeps only the last
 * entry of each tag. It decodes the tags in readTags through DecodeImageField and checks each one
 * right after decoding with CheckEntry, which also records in TFoundTags which required tags
 * appeared. CheckCompleteness then demands those tags and strip arrays of equal length. Only after
 * every check has passed is the layout of the whole file walked with ReadFileLayout.
 */
#include "core/tiff/TiffStructureReader.h"

#include "core/CommonTypes.h"
#include "core/platform/SystemError.h"
#include "core/text/TextFormat.h"
#include "core/tiff/ByteSource.h"
#include "core/tiff/TiffDirectory.h"
#include "core/tiff/TiffFields.h"

#include <algorithm>
#include <exception>
#include <iterator>

namespace kvaderon {

namespace {

// Each flag is set only after its entry decoded without an exception, so CheckCompleteness counts
// a tag as found only when it was readable.
struct TFoundTags {
    bool BitsPerSample = false;
    bool StripOffsets = false;
    bool StripByteCounts = false;
};

// The tags the inverter reads; any other entry is passed over.
constexpr std::uint16_t readTags[] = {tagImageWidth,   tagBitsPerSample,   tagCompression,     tagPhotometric,
                                      tagStripOffsets, tagSamplesPerPixel, tagStripByteCounts, tagPlanarConfiguration,
                                      tagExtraSamples, tagSampleFormat};

// The height serves only the preview: an unreadable one leaves 0 and refuses nothing.
void ReadImageLength(const TTiffEntry& AEntry, const TByteSource& AFile, bool ABigEndian, TImageFields& AFields) {
    // Only ETIFFError is swallowed; any other exception passes through.
    try {
        DecodeImageField(AEntry, AFile, ABigEndian, TArrayShortageText::astRequiredAndAvailable, AFields);
    } catch (const ETIFFError&) {
        // Keeps the height at 0 for the preview whatever the failed decoding left behind.
        AFields.ImageLength = 0;
    }
}

// Every channel must have the same depth, and that depth must be 16: [16,16,8] is refused as
// uneven, [8,8,8] as not 16-bit. A Count of 0 gives the empty array refused first.
void CheckBitsPerSample(const std::vector<std::uint16_t>& AValues) {
    if (AValues.empty())
        throw ETIFFError("Тег 258: пустой массив BitsPerSample");
    for (std::uint16_t bits : AValues)
        if (bits != AValues.front())
            throw ETIFFError(FormatText("Тег 258: неравномерная битность каналов: [%s]", {JoinDecimal(AValues)}));
    if (AValues.front() != 16)
        throw ETIFFError(
            FormatText("Поддерживается только 16-битный TIFF. Получено %d бит на сэмпл", {AValues.front()}));
}

// The checks made as soon as an entry is read, so that the first failing entry names the refusal.
void CheckEntry(std::uint16_t ATag, const TImageFields& AFields, TFoundTags& AFound) {
    // Compression, PlanarConfiguration and SampleFormat are checked only when their tag is
    // present; when it is absent, their defaults of 1 pass.
    switch (ATag) {
    case tagBitsPerSample:
        CheckBitsPerSample(AFields.BitsPerSample);
        AFound.BitsPerSample = true;
        break;
    case tagCompression:
        if (AFields.Compression != 1)
            throw ETIFFError(
                FormatText("Поддерживается только сжатие=1 (без сжатия), получено %d", {AFields.Compression}));
        break;
    // The strip arrays are only marked here; their lengths can be compared only after both are
    // read, in CheckCompleteness.
    case tagStripOffsets:
        AFound.StripOffsets = true;
        break;
    case tagStripByteCounts:
        AFound.StripByteCounts = true;
        break;
    case tagPlanarConfiguration:
        if (AFields.PlanarConfiguration != 1 && AFields.PlanarConfiguration != 2)
            throw ETIFFError(FormatText("Поддерживается только PlanarConfiguration=1 или 2, получено %d",
                                        {AFields.PlanarConfiguration}));
        break;
    case tagSampleFormat:
        CheckSampleFormat(AFields.SampleFormat);
        break;
    default:
        break;
    }
}

// The order of the checks decides the message: a missing tag before an empty StripOffsets before
// unequal lengths. Three offsets and two byte counts give the mismatch "(3)" and "(2)"; an empty
// StripByteCounts beside offsets also ends there.
void CheckCompleteness(const TFoundTags& AFound, const TImageFields& AResult) {
    if (!AFound.BitsPerSample)
        throw ETIFFError("Тег BitsPerSample (258) не найден");
    if (!AFound.StripOffsets)
        throw ETIFFError("Тег StripOffsets (273) не найден");
    if (!AFound.StripByteCounts)
        throw ETIFFError("Тег StripByteCounts (279) не найден");
    if (AResult.StripOffsets.empty())
        throw ETIFFError("Массив StripOffsets пуст");
    if (AResult.StripOffsets.size() != AResult.StripByteCounts.size())
        throw ETIFFError(FormatText("Несовпадение длины StripOffsets (%d) и StripByteCounts (%d)",
                                    {AResult.StripOffsets.size(), AResult.StripByteCounts.size()}));
}

} // namespace

TTiffStructure ParseTIFFStructure(const TByteSource& AFile) {
    const TFirstIFD ifd = ReadFirstIFD(AFile, {"Неверная сигнатура TIFF-файла: ожидалось \"II\" или \"MM\"",
                                               "Недопустимое количество записей IFD (%d)"});
    const bool big = ifd.BigEndian;
    const std::vector<bool> last = LastOfEachTag(ifd.Entries);
    TImageFields fields;
    TFoundTags found;
    for (std::size_t i = 0; i < ifd.Entries.size(); ++i) {
        const TTiffEntry& entry = ifd.Entries[i];
        // ImageLength is not in readTags and is read apart from them, so an unreadable height
        // refuses nothing.
        if (last[i] && entry.Tag == tagImageLength)
            ReadImageLength(entry, AFile, big, fields);
        // Earlier duplicates are skipped before decoding, so a broken earlier entry of a tag
        // cannot refuse the file.
        if (!last[i] || std::find(std::begin(readTags), std::end(readTags), entry.Tag) == std::end(readTags))
            continue;
        // ETIFFError and ESystemError pass through as they are; any other std::exception becomes
        // an ETIFFError that names the tag.
        try {
            DecodeImageField(entry, AFile, big, TArrayShortageText::astRequiredAndAvailable, fields);
        } catch (const ETIFFError&) {
            throw;
        } catch (const platform::ESystemError&) {
            throw;
        } catch (const std::exception& error) {
            throw ETIFFError(FormatText("Внутренняя ошибка в теге %d: %s", {entry.Tag, error.what()}));
        }
        // Checking right after each decode lets the first failing entry, in file order, name the
        // refusal.
        CheckEntry(entry.Tag, fields, found);
    }
    CheckCompleteness(found, fields);

    TTiffStructure result;
    result.BigEndian = big;
    result.BigTiff = ifd.Format.BigTiff;
    result.IFDOffset = ifd.Offset;
    // The count fits 16 bits because ReadFirstIFD refuses more than MaxIFDEntries (1000) entries.
    result.IFDEntryCount = std::uint16_t(ifd.Entries.size());
    result.ImageWidth = fields.ImageWidth;
    result.ImageLength = fields.ImageLength;
    // front() has a value here: CheckCompleteness required BitsPerSample, and CheckBitsPerSample
    // refused an empty array.
    result.BitsPerSample = fields.BitsPerSample.front();
    result.Compression = fields.Compression;
    result.PhotometricInterpretation = fields.PhotometricInterpretation;
    result.SamplesPerPixel = fields.SamplesPerPixel;
    result.PlanarConfiguration = fields.PlanarConfiguration;
    result.SampleFormat = fields.SampleFormat;
    result.StripOffsets = std::move(fields.StripOffsets);
    result.StripByteCounts = std::move(fields.StripByteCounts);
    result.ExtraSamples = std::move(fields.ExtraSamples);
    // The walk runs last, so a file refused by the checks above is never walked; the walk can
    // still raise its own ETIFFError.
    result.Layout = ReadFileLayout(AFile, big, ifd.Format, ifd.Offset);
    return result;
}

TTiffStructure ParseTIFFStructure(const std::uint8_t* AView, std::uint64_t AFileSize) {
    return ParseTIFFStructure(TMemoryBytes(AView, AFileSize));
}

} // namespace kvaderon
