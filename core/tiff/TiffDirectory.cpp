/*
 * Reads TIFF and BigTIFF headers and IFDs and maps the directory structure of the whole file.
 * ReadFirstIFD checks the header and the first IFD for the readers, and ReadStoredIFD decodes one
 * IFD without raising on short data. TLayoutWalk follows next-IFD chains and IFD pointers
 * depth-first, recording images, the bytes of IFDs and of out-of-line values as structure, and the
 * data ranges of later images. RangesBesideStrips drops the data ranges that equal a given strip.
 */
#include "core/tiff/TiffDirectory.h"

#include "core/CommonTypes.h"
#include "core/text/TextFormat.h"
#include "core/tiff/ByteSource.h"

#include "core/tiff/TiffFields.h"

#include <algorithm>
#include <bitset>
#include <iterator>
#include <map>
#include <set>

namespace kvaderon {

namespace {

constexpr std::size_t MaxIFDs = 1000;

const char* const walkDamage = "Каталоги тегов ссылаются друг на друга по кругу или перекрываются (файл повреждён)";

// The tags that hold the offsets and byte counts of an image's data.
constexpr std::pair<std::uint16_t, std::uint16_t> imageDataTags[] = {
    {tagStripOffsets, tagStripByteCounts},
    {tagTileOffsets, tagTileByteCounts},
    {tagJPEGInterchangeFormat, tagJPEGInterchangeFormatLength}};

// The mask bit is tested before the reduced-resolution bit and SubfileType 2, so an image flagged
// both ways is a mask; otherwise only the very first IFD is the main image.
TImageRole RoleOf(const TImageFields& AFields, bool AFirst) {
    if (AFields.NewSubfileType & 4)
        return TImageRole::irMask;
    if ((AFields.NewSubfileType & 1) || AFields.SubfileType == 2)
        return TImageRole::irReduced;
    return AFirst ? TImageRole::irMain : TImageRole::irPage;
}

TTiffImage ImageOf(const TImageFields& AFields, std::uint64_t AOffset, std::uint64_t AEntryCount) {
    TTiffImage image;
    image.IFDOffset = AOffset;
    image.IFDEntryCount = std::uint16_t(AEntryCount); // at most MaxIFDEntries
    image.Width = AFields.ImageWidth;
    image.Height = AFields.ImageLength;
    image.BitsPerSample = AFields.BitsPerSample;
    image.SamplesPerPixel = AFields.SamplesPerPixel;
    image.Compression = AFields.Compression;
    image.PhotometricInterpretation = AFields.PhotometricInterpretation;
    image.PlanarConfiguration = AFields.PlanarConfiguration;
    image.SampleFormat = AFields.SampleFormat;
    image.ExtraSamples = AFields.ExtraSamples;
    image.StripOffsets = AFields.StripOffsets;
    image.StripByteCounts = AFields.StripByteCounts;
    image.IsTiled = AFields.IsTiled;
    return image;
}

// How the IFDs of one chain are named: "SubIFD 2 of IFD 0" is the third of IFD 0's SubIFDs.
struct TChainNames {
    std::string Prefix;  // "IFD ", "SubIFD "
    std::string Of;      // "", " of IFD 0"
    std::string OfRu;    // "", " в IFD 0"
    std::uint32_t First; // the number of the chain's first IFD
    bool Images;         // the chain's IFDs are images (not EXIF or GPS data)
};

// The members accumulate across the recursive Chain calls, so each instance serves a single Walk,
// which moves FLayout out.
class TLayoutWalk {
public:
    TLayoutWalk(const TByteSource& AFile, bool ABigEndian, TTiffFormat AFormat)
        : FFile(AFile), FBigEndian(ABigEndian), FFormat(AFormat) {}

    TFileLayout Walk(std::uint64_t AFirstIFD) {
        // The header bytes count as structure, so a strip over them is refused.
        FLayout.Structure.push_back({0, FFormat.HeaderSize()});
        Chain(AFirstIFD, {"IFD ", "", "", 0, true});
        return std::move(FLayout);
    }

private:
    // An IFD pointed at by another: its offset and how its chain is named.
    struct TChild {
        std::uint64_t Offset;
        TChainNames Names;
    };

    // Follows next-IFD offsets from AOffset; the children of each IFD are walked before its next.
    void Chain(std::uint64_t AOffset, const TChainNames& ANames) {
        std::vector<std::uint64_t> followed;
        for (std::uint32_t index = ANames.First; AOffset != 0; ++index) {
            // followed catches a loop within this chain and raises, while FVisited, shared by all
            // chains, quietly ends a chain that joins one already walked. E.g. 8 -> 200 -> 8
            // raises.
            if (std::find(followed.begin(), followed.end(), AOffset) != followed.end())
                throw ETIFFError(walkDamage);
            if (FVisited.count(AOffset) != 0)
                return; // reached by another route: one IFD, walked once
            followed.push_back(AOffset);
            std::vector<TChild> children;
            const std::uint64_t next = Visit(AOffset, ANames, index, children);
            // Children are walked before the next IFD, so a SubIFD chain is listed before the
            // parent's following pages; the recursion depth is bounded because each Visit that
            // yields children adds to FVisited.
            for (const TChild& child : children)
                Chain(child.Offset, child.Names);
            AOffset = next;
        }
    }

    // Reads the IFD at AOffset into the layout; returns its next IFD, 0 where its chain ends.
    std::uint64_t Visit(std::uint64_t AOffset, const TChainNames& ANames, std::uint32_t AIndex,
                        std::vector<TChild>& AChildren) {
        const bool first = FVisited.empty();
        // A later pointer into the header ends its chain instead of reading header bytes as an
        // IFD.
        if (!first && AOffset < FFormat.HeaderSize())
            return 0; // inside the header: no IFD
        if (FVisited.size() == MaxIFDs)
            throw ETIFFError("В файле больше 1000 каталогов тегов (файл повреждён)");
        // The offset is marked before reading, so an IFD that cannot be read is not tried again by
        // another route.
        FVisited.insert(AOffset);
        const std::optional<TStoredIFD> ifd = ReadStoredIFD(FFile, AOffset, FBigEndian, FFormat);
        if (!ifd)
            return 0;
        // Capping at the file size keeps the sum from overflowing, and the result is clipped to
        // the bytes left after AOffset. E.g. with 12-byte entries, a 2-byte count and a 4-byte
        // next offset, 3 entries give 36 + 2 + 4 = 42.
        const std::uint64_t entryBytes = SaturatedProduct(FFormat.EntrySize(), ifd->EntryCount);
        const std::uint64_t length = std::min(entryBytes, FFile.Size()) + FFormat.CountSize() + FFormat.OffsetSize();
        AddIFDBytes(AOffset, std::min<std::uint64_t>(length, FFile.Size() - AOffset));
        // The IFD's bytes are recorded before its entries are judged, so a strip over a damaged
        // IFD is still caught; such an IFD adds no image and ends its chain.
        if (!ifd->EntriesInside || ifd->EntryCount == 0 || ifd->EntryCount > MaxIFDEntries)
            return 0;
        const std::vector<bool> last = LastOfEachTag(ifd->Entries);
        TImageFields fields;
        bool complete = true;
        for (std::size_t i = 0; i < ifd->Entries.size(); ++i) {
            if (last[i])
                complete = ReadEntry(ifd->Entries[i], fields, AChildren, ANames.Images) && complete;
        }
        if (!first)
            AddImageData(*ifd, last);
        const std::string where = ANames.Prefix + std::to_string(AIndex);
        // A non-image chain records bytes and children but adds no TTiffImage.
        if (ANames.Images) {
            FLayout.Images.push_back(ImageOf(fields, AOffset, ifd->EntryCount));
            TTiffImage& image = FLayout.Images.back();
            image.Where = where + ANames.Of;
            image.WhereRu = where + ANames.OfRu;
            image.Role = RoleOf(fields, first);
            image.IsComplete = complete;
            // The queued children are named after this image, e.g. the second SubIFD of IFD 0
            // becomes "SubIFD 1 of IFD 0".
            AddSubIFDs(fields.SubIFDs, image, AChildren);
        }
        return ifd->NextIFD;
    }

    // Records the entry's out-of-line values and the IFDs it points at, and decodes its field;
    // false when the field cannot be read.
    bool ReadEntry(const TTiffEntry& AEntry, TImageFields& AFields, std::vector<TChild>& AChildren, bool AImages) {
        const std::uint64_t bytes = AEntry.StoredBytes();
        if (bytes > AEntry.FieldSize)
            Add(FLayout.Structure, AEntry.ValueOffset(FBigEndian), bytes);
        // In image chains SubIFDs is left to AddSubIFDs once its field is decoded, so it is not
        // queued twice; other pointer tags start a non-image chain.
        if (IsIFDPointerTag(AEntry.Tag) && !(AImages && AEntry.Tag == tagSubIFDs))
            for (std::uint64_t child : Values(AEntry))
                AChildren.push_back({child, {"IFD ", "", "", 0, false}});
        if (!AImages || !IsImageFieldTag(AEntry.Tag))
            return true;
        // The array is charged before it is decoded, so a structure that keeps pointing into
        // itself is refused before its reads pile up.
        ChargeArray(AEntry);
        try {
            DecodeImageField(AEntry, FFile, FBigEndian, TArrayShortageText::astRequiredOnly, AFields);
            return true;
        } catch (const ETIFFError&) {
            return false;
        }
    }

    void AddSubIFDs(const std::vector<std::uint64_t>& AOffsets, const TTiffImage& AParent,
                    std::vector<TChild>& AChildren) {
        for (std::size_t k = 0; k < AOffsets.size(); ++k)
            AChildren.push_back(
                {AOffsets[k], {"SubIFD ", " of " + AParent.Where, " в " + AParent.WhereRu, std::uint32_t(k), true}});
    }

    static void Add(std::vector<TByteRange>& ARanges, std::uint64_t ABegin, std::uint64_t ALength,
                    std::uint64_t AFileSize) {
        // Empty ranges and ranges not wholly inside the file are dropped, so every recorded range
        // has Begin < End <= file size.
        if (ALength > 0 && IsRangeInside(ABegin, ALength, AFileSize))
            ARanges.push_back({ABegin, ABegin + ALength});
    }
    void Add(std::vector<TByteRange>& ARanges, std::uint64_t ABegin, std::uint64_t ALength) const {
        Add(ARanges, ABegin, ALength, FFile.Size());
    }

    // An IFD's own bytes; two IFDs sharing any of them are damage.
    void AddIFDBytes(std::uint64_t ABegin, std::uint64_t ALength) {
        // The map holds disjoint ranges, so only the first range starting at or after ABegin and
        // the one before it can overlap. E.g. with [100,142) held, [130,150) is refused and
        // [142,160) is accepted.
        const std::uint64_t end = ABegin + ALength;
        const auto after = FIFDBytes.lower_bound(ABegin);
        if ((after != FIFDBytes.end() && after->first < end) ||
            (after != FIFDBytes.begin() && std::prev(after)->second > ABegin))
            throw ETIFFError(walkDamage);
        FIFDBytes.emplace(ABegin, end);
        Add(FLayout.Structure, ABegin, ALength);
    }

    // Counts the bytes of an array about to be read, each stored array once; more than the file
    // holds means the structure points into itself over and over.
    void ChargeArray(const TTiffEntry& AEntry) {
        // Inline values occupy no separate bytes, so they are not charged.
        if (AEntry.IsInline() || AEntry.Count > MaxTagArrayCount)
            return;
        const std::uint64_t bytes = AEntry.Count * GetDataTypeSize(AEntry.DataType);
        const std::uint64_t offset = AEntry.ValueOffset(FBigEndian);
        // The same offset and length is charged only the first time, as the set insert reports.
        if (!IsRangeInside(offset, bytes, FFile.Size()) || !FCharged.insert({offset, bytes}).second)
            return;
        FArrayBytes += bytes;
        // Distinct ranges inside the file can add up to more than its size only by overlapping
        // each other.
        if (FArrayBytes > FFile.Size())
            throw ETIFFError(walkDamage);
    }

    // The entry's values as offsets or byte counts; nothing when they cannot be read.
    std::vector<std::uint64_t> Values(TTiffEntry AEntry) {
        // Pointer types are read as LONG and LONG8 on a copy of the entry, so the caller's entry
        // keeps its type.
        if (AEntry.DataType == dtIFD)
            AEntry.DataType = dtLong;
        else if (AEntry.DataType == dtIFD8)
            AEntry.DataType = dtLong8;
        ChargeArray(AEntry);
        try {
            return ReadTagCardinalArray(AEntry, FFile, FBigEndian, TArrayShortageText::astRequiredOnly);
        } catch (const ETIFFError&) {
            return {};
        }
    }

    void AddImageData(const TStoredIFD& AIFD, const std::vector<bool>& ALast) {
        for (const auto& [offsetsTag, countsTag] : imageDataTags) {
            const TTiffEntry* offsetsEntry = nullptr;
            const TTiffEntry* countsEntry = nullptr;
            for (std::size_t i = 0; i < AIFD.Entries.size(); ++i) {
                if (ALast[i] && AIFD.Entries[i].Tag == offsetsTag)
                    offsetsEntry = &AIFD.Entries[i];
                if (ALast[i] && AIFD.Entries[i].Tag == countsTag)
                    countsEntry = &AIFD.Entries[i];
            }
            if (offsetsEntry == nullptr || countsEntry == nullptr)
                continue;
            const std::vector<std::uint64_t> offsets = Values(*offsetsEntry);
            const std::vector<std::uint64_t> counts = Values(*countsEntry);
            // Offsets and counts are paired by index up to the shorter array.
            for (std::size_t i = 0; i < std::min(offsets.size(), counts.size()); ++i)
                Add(FLayout.ImageData, offsets[i], counts[i]);
        }
    }

    const TByteSource& FFile;
    bool FBigEndian;
    TTiffFormat FFormat;
    TFileLayout FLayout;
    // Every IFD offset tried across all chains; its size is checked against MaxIFDs.
    std::set<std::uint64_t> FVisited;
    std::map<std::uint64_t, std::uint64_t> FIFDBytes; // begin -> end of each IFD read
    // The offset and byte count of each array already charged.
    std::set<std::pair<std::uint64_t, std::uint64_t>> FCharged;
    std::uint64_t FArrayBytes = 0;
};

// Refuses a first image of a layout the readers do not handle.
void CheckFirstImageLayout(const std::vector<TTiffEntry>& AEntries, const TByteSource& AFile, bool ABigEndian) {
    const std::vector<bool> last = LastOfEachTag(AEntries);
    TImageFields fields;
    for (std::size_t i = 0; i < AEntries.size(); ++i) {
        const std::uint16_t tag = AEntries[i].Tag;
        // Only NewSubfileType and the tags from tagTileWidth through tagTileByteCounts are
        // decoded, each from its last entry.
        if (!last[i] || (tag != tagNewSubfileType && !(tag >= tagTileWidth && tag <= tagTileByteCounts)))
            continue;
        try {
            DecodeImageField(AEntries[i], AFile, ABigEndian, TArrayShortageText::astRequiredOnly, fields);
        } catch (const ETIFFError&) {
            // An unreadable NewSubfileType says nothing; the image is taken as the main one.
        }
    }
    // A reduced first image is refused before tiling is checked, so its message wins when both
    // apply.
    if (fields.NewSubfileType & 1)
        throw ETIFFError("Первое изображение файла — уменьшенная копия; основное изображение в файле не первое");
    if (fields.IsTiled)
        throw ETIFFError("Тайловые TIFF не поддерживаются");
}

// The rest of a BigTIFF header: 8-byte offsets, a zero pad, then the first IFD's offset, returned.
std::uint64_t ReadBigTiffHeader(const TByteSource& AFile, bool ABigEndian) {
    if (AFile.Size() < 16)
        throw ETIFFError("Файл слишком мал для BigTIFF");
    std::uint8_t header[16];
    AFile.Read(0, header, sizeof header);
    const std::uint16_t offsetSize = ReadU16(header + 4, ABigEndian);
    const std::uint16_t pad = ReadU16(header + 6, ABigEndian);
    if (offsetSize != 8 || pad != 0)
        throw ETIFFError(FormatText(
            "Некорректный заголовок BigTIFF: размер смещений %d, заполнитель %d (ожидалось 8 и 0)", {offsetSize, pad}));
    return ReadU64(header + 8, ABigEndian);
}

} // namespace

TFirstIFD ReadFirstIFD(const TByteSource& AFile, const TFirstIFDTexts& ATexts) {
    const std::uint64_t fileSize = AFile.Size();
    if (fileSize < 8)
        throw ETIFFError("Файл слишком мал для TIFF");
    std::uint8_t header[8];
    AFile.Read(0, header, sizeof header);
    TFirstIFD ifd;
    if (header[0] == 'M' && header[1] == 'M')
        ifd.BigEndian = true;
    else if (!(header[0] == 'I' && header[1] == 'I'))
        throw ETIFFError(ATexts.BadSignature);
    // Version 43 selects BigTIFF; any other version, valid or not, is read as classic TIFF with a
    // 4-byte offset.
    ifd.Format.BigTiff = ReadU16(header + 2, ifd.BigEndian) == 43;
    ifd.Offset = ifd.Format.BigTiff ? ReadBigTiffHeader(AFile, ifd.BigEndian) : ReadU32(header + 4, ifd.BigEndian);
    // An offset beyond the file is refused here with its own message before any IFD is read.
    if (ifd.Offset >= fileSize)
        throw ETIFFError("Смещение IFD за пределами файла");
    const std::optional<TStoredIFD> stored = ReadStoredIFD(AFile, ifd.Offset, ifd.BigEndian, ifd.Format);
    if (!stored)
        throw ETIFFError("Недостаточно данных для чтения количества записей IFD");
    if (stored->EntryCount == 0 || stored->EntryCount > MaxIFDEntries)
        throw ETIFFError(FormatText(ATexts.BadEntryCount, {stored->EntryCount}));
    if (!stored->EntriesInside)
        throw ETIFFError("Недостаточно данных для чтения всех записей IFD");
    ifd.Entries = stored->Entries;
    // The layout is checked only after every entry is known to lie inside the file.
    CheckFirstImageLayout(ifd.Entries, AFile, ifd.BigEndian);
    return ifd;
}

std::optional<TStoredIFD> ReadStoredIFD(const TByteSource& AFile, std::uint64_t AOffset, bool ABigEndian,
                                        TTiffFormat AFormat) {
    const std::uint64_t size = AFile.Size();
    // Only the count must fit for a TStoredIFD to be returned; whether the entries fit is reported
    // in EntriesInside, so the walk can still record the IFD.
    if (!IsRangeInside(AOffset, AFormat.CountSize(), size))
        return std::nullopt;
    std::uint8_t countBytes[8];
    AFile.Read(AOffset, countBytes, AFormat.CountSize());
    TStoredIFD ifd;
    ifd.EntryCount = AFormat.BigTiff ? ReadU64(countBytes, ABigEndian) : ReadU16(countBytes, ABigEndian);
    const std::uint64_t entriesAt = AOffset + AFormat.CountSize();
    const std::uint64_t entryBytes = SaturatedProduct(AFormat.EntrySize(), ifd.EntryCount);
    ifd.EntriesInside = IsRangeInside(entriesAt, entryBytes, size);
    // When the entries fall outside the file or exceed MaxIFDEntries, no entry is decoded and no
    // next offset is read.
    if (!ifd.EntriesInside || ifd.EntryCount > MaxIFDEntries)
        return ifd;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(entryBytes));
    AFile.Read(entriesAt, bytes.data(), bytes.size());
    ifd.Entries.reserve(std::size_t(ifd.EntryCount));
    for (std::size_t i = 0; i < ifd.EntryCount; ++i)
        ifd.Entries.push_back(DecodeEntry(bytes.data() + AFormat.EntrySize() * i, ABigEndian, AFormat));
    // A next-offset field cut off by the end of the file is not read, and NextIFD keeps its
    // default.
    if (IsRangeInside(entriesAt + entryBytes, AFormat.OffsetSize(), size)) {
        std::uint8_t next[8];
        AFile.Read(entriesAt + entryBytes, next, AFormat.OffsetSize());
        ifd.NextIFD = AFormat.BigTiff ? ReadU64(next, ABigEndian) : ReadU32(next, ABigEndian);
    }
    return ifd;
}

std::vector<bool> LastOfEachTag(const std::vector<TTiffEntry>& AEntries) {
    std::vector<bool> last(AEntries.size(), false);
    std::bitset<65536> seen;
    // Scanning backwards makes the first sighting of a tag its last entry. E.g. tags 256, 257, 256
    // give false, true, true.
    for (std::size_t i = AEntries.size(); i-- > 0;) {
        last[i] = !seen.test(AEntries[i].Tag);
        seen.set(AEntries[i].Tag);
    }
    return last;
}

TFileLayout ReadFileLayout(const TByteSource& AFile, bool ABigEndian, TTiffFormat AFormat, std::uint64_t AFirstIFD) {
    return TLayoutWalk(AFile, ABigEndian, AFormat).Walk(AFirstIFD);
}

std::vector<TByteRange> RangesBesideStrips(const TFileLayout& ALayout, const std::vector<std::uint64_t>& AOffsets,
                                           const std::vector<std::uint64_t>& AByteCounts) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> strips; // begin and end, sorted
    strips.reserve(std::min(AOffsets.size(), AByteCounts.size()));
    for (std::size_t i = 0; i < AOffsets.size() && i < AByteCounts.size(); ++i)
        if (AByteCounts[i] <= UINT64_MAX - AOffsets[i]) // a strip past every file matches no data
            strips.emplace_back(AOffsets[i], AOffsets[i] + AByteCounts[i]);
    // The pairs are sorted so that each data range can be matched exactly by binary search.
    std::sort(strips.begin(), strips.end());
    std::vector<TByteRange> ranges = ALayout.Structure;
    for (const TByteRange& data : ALayout.ImageData)
        if (!std::binary_search(strips.begin(), strips.end(), std::pair(data.Begin, data.End)))
            ranges.push_back(data);
    return ranges;
}

} // namespace kvaderon
