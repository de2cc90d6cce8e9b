/*
 * Decodes IFD entries from their raw bytes and reads their values, inline or at an offset, as one
 * scalar or as an array. Every value read passes CheckDataType first. Out-of-line reads check that
 * the whole range lies inside the file before calling AFile.Read, so a bad entry becomes an
 * ETIFFError and not a read past the end. DecodeValue and TypeName share the same four type cases
 * with LONG as the default, which holds only because CheckDataType has already passed.
 */
#include "core/tiff/TiffTags.h"

#include "core/CommonTypes.h"
#include "core/text/TextFormat.h"
#include "core/tiff/ByteSource.h"
#include "core/tiff/FileRange.h"

#include <algorithm>

namespace kvaderon {

namespace {

// LONG8 belongs to BigTIFF alone: a classic file that uses it is refused as before.
bool IsReadableDataType(const TTiffEntry& AEntry) {
    // A LONG8 is accepted only with a FieldSize of 8, which DecodeEntry sets from the format's
    // offset size.
    return AEntry.DataType == dtByte || AEntry.DataType == dtShort || AEntry.DataType == dtLong ||
           (AEntry.DataType == dtLong8 && AEntry.FieldSize == 8);
}

// The caller has checked that ADataType is one of the four readable types and that AData holds at
// least that type's size.
std::uint64_t DecodeValue(const std::uint8_t* AData, std::uint16_t ADataType, bool ABigEndian) {
    switch (ADataType) {
    case dtByte:
        return AData[0];
    case dtShort:
        return ReadU16(AData, ABigEndian);
    case dtLong8:
        return ReadU64(AData, ABigEndian);
    default:
        return ReadU32(AData, ABigEndian);
    }
}

const char* TypeName(std::uint16_t ADataType) {
    switch (ADataType) {
    case dtByte:
        return "BYTE";
    case dtShort:
        return "SHORT";
    case dtLong8:
        return "LONG8";
    default:
        return "LONG";
    }
}

void CheckDataType(const TTiffEntry& AEntry) {
    if (!IsReadableDataType(AEntry))
        throw ETIFFError(FormatText("Тег %d: неподдерживаемый DataType %d", {AEntry.Tag, AEntry.DataType}));
}

template <typename T>
std::vector<T> ReadTagArray(const TTiffEntry& AEntry, const TByteSource& AFile, bool ABigEndian,
                            TArrayShortageText AShortageText) {
    const std::uint64_t fileSize = AFile.Size();
    // The cap applies before any allocation or multiplication, so the product of Count and size
    // stays bounded.
    if (AEntry.Count > MaxTagArrayCount)
        throw ETIFFError(FormatText("Тег %d: подозрительно большой Count = %d", {AEntry.Tag, AEntry.Count}));
    CheckDataType(AEntry);
    std::vector<T> values;
    if (AEntry.Count == 0)
        return values;
    const std::uint32_t size = GetDataTypeSize(AEntry.DataType);
    const std::uint8_t* data = AEntry.ValueField.data();
    std::vector<std::uint8_t> stored;
    if (!AEntry.IsInline()) {
        const std::uint64_t offset = AEntry.ValueOffset(ABigEndian);
        // An offset at or past the end gets its own message, ahead of the range check.
        if (offset >= fileSize)
            throw ETIFFError(FormatText("Тег %d: смещение массива за пределами файла", {AEntry.Tag}));
        // Ten SHORT values at offset 100, for example, need 20 bytes, covering bytes 100 to 119.
        const std::uint64_t required = std::uint64_t(AEntry.Count) * size;
        if (!IsRangeInside(offset, required, fileSize)) {
            if (AShortageText == TArrayShortageText::astRequiredOnly)
                throw ETIFFError(
                    FormatText("Тег %d: недостаточно данных для массива (%d байт требуется)", {AEntry.Tag, required}));
            // The available figure is fileSize minus offset, which is at least 1 because the
            // offset lies inside the file.
            throw ETIFFError(FormatText("Тег %d: недостаточно данных для массива (требуется %d байт, доступно %d)",
                                        {AEntry.Tag, required, fileSize - offset}));
        }
        stored.resize(std::size_t(required));
        AFile.Read(offset, stored.data(), stored.size());
        data = stored.data();
    }
    values.reserve(AEntry.Count); // only now that the file is known to hold them
    // Each value is decoded at i times size, and T truncates it: a LONG of 70000 read as a word
    // becomes 4464.
    for (std::uint64_t i = 0; i < AEntry.Count; ++i)
        values.push_back(T(DecodeValue(data + std::uint64_t(i) * size, AEntry.DataType, ABigEndian)));
    return values;
}

} // namespace

// The bytes the entry's values take in the file: Count times the stored size of the type.
std::uint64_t TTiffEntry::StoredBytes() const {
    return SaturatedProduct(Count, StoredDataTypeSize(DataType));
}

// The tag sits at byte 0, the type at 2 and the count at 4, and the value field follows the count,
// with both as wide as the format's offset size; with an offset size of 4, the field is bytes 8 to
// 11.
TTiffEntry DecodeEntry(const std::uint8_t* AEntry, bool ABigEndian, TTiffFormat AFormat) {
    TTiffEntry entry;
    entry.Tag = ReadU16(AEntry, ABigEndian);
    entry.DataType = ReadU16(AEntry + 2, ABigEndian);
    entry.Count = AFormat.BigTiff ? ReadU64(AEntry + 4, ABigEndian) : ReadU32(AEntry + 4, ABigEndian);
    const std::uint8_t* field = AEntry + 4 + AFormat.OffsetSize();
    std::copy(field, field + AFormat.OffsetSize(), entry.ValueField.begin());
    entry.FieldSize = std::uint8_t(AFormat.OffsetSize());
    return entry;
}

// Reads only the first value when Count is above 1, since decoding starts at the beginning of the
// field or of the offset.
std::uint64_t ReadTagValue(const TTiffEntry& AEntry, const TByteSource& AFile, bool ABigEndian) {
    CheckDataType(AEntry);
    if (AEntry.IsInline())
        return DecodeValue(AEntry.ValueField.data(), AEntry.DataType, ABigEndian);
    const std::uint64_t offset = AEntry.ValueOffset(ABigEndian);
    if (offset >= AFile.Size())
        throw ETIFFError(FormatText("Тег %d: смещение значения за пределами файла", {AEntry.Tag}));
    const std::uint32_t size = GetDataTypeSize(AEntry.DataType);
    // Only size bytes are read, at most 8, which fit in stored.
    if (!IsRangeInside(offset, size, AFile.Size()))
        throw ETIFFError(FormatText("Тег %d: недостаточно данных для %s", {AEntry.Tag, TypeName(AEntry.DataType)}));
    std::uint8_t stored[8];
    AFile.Read(offset, stored, size);
    return DecodeValue(stored, AEntry.DataType, ABigEndian);
}

std::vector<std::uint16_t> ReadTagWordArray(const TTiffEntry& AEntry, const TByteSource& AFile, bool ABigEndian,
                                            TArrayShortageText AShortageText) {
    return ReadTagArray<std::uint16_t>(AEntry, AFile, ABigEndian, AShortageText);
}

std::vector<std::uint64_t> ReadTagCardinalArray(const TTiffEntry& AEntry, const TByteSource& AFile, bool ABigEndian,
                                                TArrayShortageText AShortageText) {
    return ReadTagArray<std::uint64_t>(AEntry, AFile, ABigEndian, AShortageText);
}

} // namespace kvaderon
