/*
 * Maps each IFD entry of an image-describing tag onto its field of TImageFields, with one decoding
 * rule per tag, and refuses sample formats other than integers. DecodeImageField reads scalars
 * through ReadTagValue and arrays through ReadTagWordArray or ReadTagCardinalArray, so a value
 * that cannot be read arrives as the ETIFFError those readers raise. IsImageFieldTag tells a
 * caller beforehand which tags decoding would change. The caller chooses which entries to pass and
 * makes its own checks of the result.
 */
#include "core/tiff/TiffFields.h"

#include "core/CommonTypes.h"
#include "core/text/TextFormat.h"

namespace kvaderon {

namespace {

// The tile tags are taken as the whole range of tag numbers from tagTileWidth to
// tagTileByteCounts; each of them only marks the image tiled.
bool IsTileTag(std::uint16_t ATag) {
    return ATag >= tagTileWidth && ATag <= tagTileByteCounts;
}

// Names only the values 3 and 4 for the refusal message; 1 and 2 never reach it, because
// CheckSampleFormat accepts them.
const char* SampleFormatName(std::uint16_t ASampleFormat) {
    switch (ASampleFormat) {
    case 3:
        return "с плавающей точкой";
    case 4:
        return "неопределённый";
    default:
        return "неизвестный";
    }
}

} // namespace

// Must list exactly the tags that DecodeImageField has a case for, plus the tile range its default
// branch catches, so that a caller filtering by this agrees with what decoding changes.
bool IsImageFieldTag(std::uint16_t ATag) {
    switch (ATag) {
    case tagNewSubfileType:
    case tagSubfileType:
    case tagImageWidth:
    case tagImageLength:
    case tagBitsPerSample:
    case tagCompression:
    case tagPhotometric:
    case tagStripOffsets:
    case tagSamplesPerPixel:
    case tagStripByteCounts:
    case tagPlanarConfiguration:
    case tagSubIFDs:
    case tagExtraSamples:
    case tagSampleFormat:
        return true;
    default:
        return IsTileTag(ATag);
    }
}

void DecodeImageField(const TTiffEntry& AEntry, const TByteSource& AFile, bool ABigEndian,
                      TArrayShortageText AShortageText, TImageFields& AFields) {
    auto scalar = [&] { return ReadTagValue(AEntry, AFile, ABigEndian); };
    // scalar reads the first value of the entry; word keeps its low 16 bits, so a LONG of 65537
    // becomes 1.
    auto word = [&] { return std::uint16_t(scalar()); };
    auto words = [&] { return ReadTagWordArray(AEntry, AFile, ABigEndian, AShortageText); };
    // Takes the entry to read as a parameter so that the SubIFDs case can pass a retyped copy in
    // place of AEntry.
    auto cardinals = [&](const TTiffEntry& AAs) { return ReadTagCardinalArray(AAs, AFile, ABigEndian, AShortageText); };
    switch (AEntry.Tag) {
    case tagNewSubfileType:
        AFields.NewSubfileType = std::uint32_t(scalar());
        break;
    case tagSubfileType:
        AFields.SubfileType = word();
        break;
    case tagImageWidth:
        AFields.ImageWidth = std::uint32_t(scalar());
        break;
    case tagImageLength:
        AFields.ImageLength = std::uint32_t(scalar());
        break;
    case tagBitsPerSample:
        AFields.BitsPerSample = words();
        break;
    case tagCompression:
        AFields.Compression = word();
        break;
    case tagPhotometric:
        AFields.PhotometricInterpretation = word();
        break;
    case tagStripOffsets:
        AFields.StripOffsets = cardinals(AEntry);
        break;
    case tagSamplesPerPixel:
        AFields.SamplesPerPixel = word();
        break;
    case tagStripByteCounts:
        AFields.StripByteCounts = cardinals(AEntry);
        break;
    case tagPlanarConfiguration:
        AFields.PlanarConfiguration = word();
        break;
    case tagSubIFDs: {
        // The array reader accepts only BYTE, SHORT, LONG and BigTIFF LONG8, so IFD-typed offsets
        // are relabelled as the integer type of the same width; the stored bytes are read
        // unchanged.
        TTiffEntry asLong = AEntry;
        if (asLong.DataType == dtIFD)
            asLong.DataType = dtLong;
        else if (asLong.DataType == dtIFD8)
            asLong.DataType = dtLong8;
        AFields.SubIFDs = cardinals(asLong);
        break;
    }
    case tagExtraSamples:
        AFields.ExtraSamples = words();
        break;
    case tagSampleFormat:
        AFields.SampleFormat = word();
        break;
    default:
        // A tile tag marks the image tiled whatever its value; the value is never read, so it
        // cannot fail.
        if (IsTileTag(AEntry.Tag))
            AFields.IsTiled = true;
        break;
    }
}

// With a value of 3, for example, the message shows "3" together with its floating-point name.
void CheckSampleFormat(std::uint16_t ASampleFormat) {
    if (ASampleFormat != 1 && ASampleFormat != 2)
        throw ETIFFError(FormatText("Неподдерживаемый формат семплов: %d (%s); поддерживаются 1 (целые без знака) и 2 "
                                    "(целые со знаком)",
                                    {ASampleFormat, SampleFormatName(ASampleFormat)}));
}

} // namespace kvaderon
