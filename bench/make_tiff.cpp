// Writes the large files of the whole-process benchmark, little-endian and uncompressed:
//   make_tiff FILE WIDTH HEIGHT [ROWS_PER_STRIP]   16-bit RGB noise
//   make_tiff FILE --strips COUNT                  a grey image of COUNT one-row strips followed by an
//                                                  8-bit reduced image of COUNT one-row strips
//   make_tiff FILE --bigtiff GIB                   a BigTIFF of about GIB GiB, 16-bit RGB in strips of
//                                                  LONG8 offsets, its samples a hole (sparse where the
//                                                  file system allows): zeros
#include "core/tiff/ByteOrder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using kvaderon::WriteU16;

namespace {

// Puts the low 16 bits first and then the high 16 bits, each through WriteU16 with false, so the
// four bytes follow the little-endian order that the 'II' header declares.
void PutU32(std::vector<std::uint8_t>& AOut, std::uint32_t AValue) {
    AOut.resize(AOut.size() + 4);
    WriteU16(AOut.data() + AOut.size() - 4, std::uint16_t(AValue & 0xFFFF), false);
    WriteU16(AOut.data() + AOut.size() - 2, std::uint16_t(AValue >> 16), false);
}

void PutU16(std::vector<std::uint8_t>& AOut, std::uint16_t AValue) {
    AOut.resize(AOut.size() + 2);
    WriteU16(AOut.data() + AOut.size() - 2, AValue, false);
}

// Appends one 12-byte classic IFD entry: tag, type, count, then a 4-byte value-or-offset field. A
// single SHORT (type 3) is left-justified as its 2 bytes plus 2 zero bytes. Anything else goes in
// as 32 bits, which for larger arrays such as three SHORTs is an offset.
void PutEntry(std::vector<std::uint8_t>& AOut, std::uint16_t ATag, std::uint16_t AType, std::uint32_t ACount,
              std::uint32_t AValue) {
    PutU16(AOut, ATag);
    PutU16(AOut, AType);
    PutU32(AOut, ACount);
    if (AType == 3 && ACount == 1) {
        PutU16(AOut, std::uint16_t(AValue));
        PutU16(AOut, 0);
    } else
        PutU32(AOut, AValue);
}

// Writes an IFD for an image 1 pixel wide and AStrips rows tall, one row per strip and one
// unsigned sample per pixel, uncompressed, BlackIsZero, followed by its offset table and then its
// byte-count table. The tables start 2+120+4 = 126 bytes after AIfdAt, so the whole block is 126 +
// 8*AStrips bytes. Example: AStrips 3, 16 bits, ADataAt 8 gives offsets 8, 10, 12 and counts 2, 2,
// 2.
void PutImageIFD(std::vector<std::uint8_t>& AOut, std::uint32_t AIfdAt, std::uint32_t ANextIFD,
                 std::uint32_t ASubfileType, std::uint16_t ABits, std::uint32_t AStrips, std::uint32_t ADataAt) {
    const std::uint16_t entryCount = 10;
    const std::uint32_t offsetsAt = AIfdAt + 2 + 12 * entryCount + 4;
    const std::uint32_t countsAt = offsetsAt + 4 * AStrips;
    const std::uint32_t stripBytes = ABits / 8;
    PutU16(AOut, entryCount);
    PutEntry(AOut, 254, 4, 1, ASubfileType);
    PutEntry(AOut, 256, 4, 1, 1);
    PutEntry(AOut, 257, 4, 1, AStrips);
    PutEntry(AOut, 258, 3, 1, ABits);
    PutEntry(AOut, 259, 3, 1, 1);
    PutEntry(AOut, 262, 3, 1, 1);
    PutEntry(AOut, 273, 4, AStrips, offsetsAt);
    PutEntry(AOut, 277, 3, 1, 1);
    PutEntry(AOut, 278, 4, 1, 1);
    PutEntry(AOut, 279, 4, AStrips, countsAt);
    PutU32(AOut, ANextIFD);
    for (std::uint32_t s = 0; s < AStrips; ++s)
        PutU32(AOut, ADataAt + stripBytes * s);
    for (std::uint32_t s = 0; s < AStrips; ++s)
        PutU32(AOut, stripBytes);
}

// COUNT strips of one 16-bit sample, then COUNT strips of one 8-bit sample of the reduced image
// (NewSubfileType 1), then both IFDs with their strip tables.
int WriteManyStrips(const char* APath, std::uint32_t AStrips) {
    // The lower bound keeps at least two strips per image. The upper bound keeps every 32-bit
    // offset below 4 GiB: at 100 million strips the file is about 2 + 1 + 2*8 bytes per strip,
    // roughly 1.9 GB.
    if (AStrips < 2 || AStrips > 100'000'000) {
        std::fprintf(stderr, "make_tiff: strip count out of range\n");
        return 2;
    }
    // The 16-bit samples start right after the 8-byte header, 2 bytes each, and the 8-bit
    // reduced-image samples follow them.
    const std::uint32_t previewAt = 8 + 2 * AStrips;
    // Rounds the end of the 8-bit samples up to an even offset, because IFDs must start on a word
    // boundary. For AStrips 3: previewAt 14, the samples end at 17, and the first IFD sits at 18.
    const std::uint32_t firstIfdAt = (previewAt + AStrips + 1) / 2 * 2;
    const std::uint32_t ifdBytes = 2 + 12 * 10 + 4 + 8 * AStrips;
    std::vector<std::uint8_t> out;
    out.push_back('I');
    out.push_back('I');
    PutU16(out, 42);
    PutU32(out, firstIfdAt);
    for (std::uint32_t s = 0; s < AStrips; ++s)
        PutU16(out, std::uint16_t(s * 40503u));
    for (std::uint32_t s = 0; s < AStrips; ++s)
        out.push_back(std::uint8_t(s * 167u));
    // Pads the possible odd byte with zero so that the first IFD lands exactly at firstIfdAt.
    out.resize(firstIfdAt, 0);
    // The first IFD (NewSubfileType 0) points on to the second, which holds the reduced image
    // (NewSubfileType 1) and ends the chain with 0.
    PutImageIFD(out, firstIfdAt, firstIfdAt + ifdBytes, 0, 16, AStrips, 8);
    PutImageIFD(out, firstIfdAt + ifdBytes, 0, 1, 8, AStrips, previewAt);
    std::FILE* file = std::fopen(APath, "wb");
    if (file == nullptr) {
        std::perror(APath);
        return 1;
    }
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // The file is closed even when the write fell short; success needs both the full write and the
    // close.
    return std::fclose(file) == 0 && written ? 0 : 1;
}

// Low 32 bits first, then high, keeping the little-endian order.
void PutU64(std::vector<std::uint8_t>& AOut, std::uint64_t AValue) {
    PutU32(AOut, std::uint32_t(AValue));
    PutU32(AOut, std::uint32_t(AValue >> 32));
}

// Appends one 20-byte BigTIFF entry: tag, type, 8-byte count, then an 8-byte value-or-offset
// field.
void PutBigEntry(std::vector<std::uint8_t>& AOut, std::uint16_t ATag, std::uint16_t AType, std::uint64_t ACount,
                 std::uint64_t AValue) {
    PutU16(AOut, ATag);
    PutU16(AOut, AType);
    PutU64(AOut, ACount);
    PutU64(AOut, AValue); // SHORT and LONG values sit in the field's first bytes, little-endian
}

// Header, IFD and strip tables, then the file extended to its length: the samples are a hole
// where the file system allows.
int WriteBigTiff(const char* APath, std::uint64_t AGiB) {
    const std::uint32_t width = 8000;
    const std::uint32_t rowsPerStrip = 16;
    const std::uint64_t rowBytes = std::uint64_t(width) * 3 * 2;
    // Rows of 8000 RGB 16-bit pixels take 48000 bytes, so 1 GiB gives 1073741824/48000 = 22369
    // rows. The size is derived before the range check, but only used after it passes.
    const auto height = std::uint32_t((AGiB << 30) / rowBytes);
    if (AGiB == 0 || AGiB > 1024) {
        std::fprintf(stderr, "make_tiff: size out of range\n");
        return 2;
    }
    // For 22369 rows: (22369+15)/16 = 1399 strips, the last holding one row.
    const std::uint32_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;
    const std::uint64_t entryCount = 11;
    const std::uint64_t ifdAt = 16;
    // BigTIFF header (16 bytes), then the IFD at 16: an 8-byte entry count, 11 entries of 20 bytes
    // and an 8-byte next pointer. The offset table therefore starts at 16+8+220+8 = 252, and the
    // count table follows it.
    const std::uint64_t offsetsAt = ifdAt + 8 + 20 * entryCount + 8;
    const std::uint64_t countsAt = offsetsAt + 8 * std::uint64_t(strips);
    // Aligns the samples to 4096. For 1399 strips the tables end at 252 + 2*8*1399 = 22636, so the
    // samples start at 24576.
    const std::uint64_t dataAt = (countsAt + 8 * std::uint64_t(strips) + 4095) / 4096 * 4096;
    std::vector<std::uint8_t> out = {'I', 'I'};
    // 43 is the BigTIFF version; the following 8 and 0 are the offset size and the reserved word.
    PutU16(out, 43);
    PutU16(out, 8);
    PutU16(out, 0);
    PutU64(out, ifdAt);
    PutU64(out, entryCount);
    PutBigEntry(out, 256, 4, 1, width);
    PutBigEntry(out, 257, 4, 1, height);
    PutBigEntry(out, 258, 3, 3, 16 | 16u << 16 | std::uint64_t(16) << 32); // inline: 6 bytes
    PutBigEntry(out, 259, 3, 1, 1);
    PutBigEntry(out, 262, 3, 1, 2);
    // Type 16 is LONG8, giving 8-byte strip offsets and counts. Photometric 2 is RGB,
    // SamplesPerPixel is 3, PlanarConfiguration 1 is chunky and SampleFormat 1 is unsigned.
    PutBigEntry(out, 273, 16, strips, offsetsAt);
    PutBigEntry(out, 277, 3, 1, 3);
    PutBigEntry(out, 278, 4, 1, rowsPerStrip);
    PutBigEntry(out, 279, 16, strips, countsAt);
    PutBigEntry(out, 284, 3, 1, 1);
    PutBigEntry(out, 339, 3, 1, 1);
    PutU64(out, 0);
    for (std::uint32_t s = 0; s < strips; ++s)
        PutU64(out, dataAt + rowBytes * rowsPerStrip * s);
    for (std::uint32_t s = 0; s < strips; ++s)
        PutU64(out, rowBytes * std::min(rowsPerStrip, height - s * rowsPerStrip));
    out.resize(dataAt, 0);
    std::FILE* file = std::fopen(APath, "wb");
    if (file == nullptr) {
        std::perror(APath);
        return 1;
    }
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    if (std::fclose(file) != 0 || !written)
        return 1;
    std::error_code error;
    // Extending the file with resize_file adds zero bytes up to the end of the last strip without
    // writing them; whether they take disk space depends on the file system.
    std::filesystem::resize_file(APath, dataAt + rowBytes * height, error);
    return error ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    // Both special modes need exactly four arguments; otherwise the arguments are read as WIDTH
    // HEIGHT [ROWS_PER_STRIP].
    if (argc == 4 && std::string(argv[2]) == "--strips")
        return WriteManyStrips(argv[1], std::uint32_t(std::strtoul(argv[3], nullptr, 10)));
    if (argc == 4 && std::string(argv[2]) == "--bigtiff")
        return WriteBigTiff(argv[1], std::strtoull(argv[3], nullptr, 10));
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_tiff FILE WIDTH HEIGHT [ROWS_PER_STRIP] | make_tiff FILE --strips COUNT | "
                             "make_tiff FILE --bigtiff GIB\n");
        return 2;
    }
    // A non-numeric argument parses as 0, which the range check below refuses.
    const std::uint32_t width = std::uint32_t(std::strtoul(argv[2], nullptr, 10));
    const std::uint32_t height = std::uint32_t(std::strtoul(argv[3], nullptr, 10));
    const std::uint32_t rowsPerStrip = argc > 4 ? std::uint32_t(std::strtoul(argv[4], nullptr, 10)) : 16;
    const std::uint64_t rowBytes = std::uint64_t(width) * 3 * 2;
    const std::uint64_t dataBytes = rowBytes * height;
    // Bounds the header, the samples, the IFD and both strip tables (at most 8 bytes per row, plus
    // 4096 for the rest) below 4 GiB, so every offset fits in 32 bits.
    if (width == 0 || height == 0 || rowsPerStrip == 0 || 8 + dataBytes + 4096 + 8ull * height > 0xFFFFFFFFull) {
        std::fprintf(stderr, "make_tiff: size out of range\n");
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }

    std::vector<std::uint8_t> header;
    header.push_back('I');
    header.push_back('I');
    PutU16(header, 42);
    // The IFD goes right after the samples. rowBytes is 6*width and therefore even, so 8 +
    // dataBytes is already word aligned.
    PutU32(header, std::uint32_t(8 + dataBytes));
    std::fwrite(header.data(), 1, header.size(), file);

    std::vector<std::uint8_t> row(rowBytes);
    // A xorshift32 generator (shifts 13, 17, 5) from a fixed seed, so every run writes the same
    // noise; each sample keeps the low 16 bits.
    std::uint32_t state = 0x9E3779B9u;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::size_t i = 0; i < row.size(); i += 2) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            WriteU16(row.data() + i, std::uint16_t(state), false);
        }
        std::fwrite(row.data(), 1, row.size(), file);
    }

    const std::uint32_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;
    const std::uint16_t entryCount = 11;
    const std::uint32_t ifdAt = std::uint32_t(8 + dataBytes);
    // The arrays after the IFD start 2+132+4 = 138 bytes past ifdAt: the three BitsPerSample
    // SHORTs (6 bytes), then the offsets, then the counts.
    const std::uint32_t arraysAt = ifdAt + 2 + 12 * entryCount + 4;
    const std::uint32_t bitsAt = arraysAt;
    const std::uint32_t offsetsAt = bitsAt + 6;
    const std::uint32_t countsAt = offsetsAt + 4 * strips;
    std::vector<std::uint8_t> tail;
    PutU16(tail, entryCount);
    PutEntry(tail, 256, 4, 1, width);
    PutEntry(tail, 257, 4, 1, height);
    PutEntry(tail, 258, 3, 3, bitsAt);
    PutEntry(tail, 259, 3, 1, 1);
    PutEntry(tail, 262, 3, 1, 2);
    // With a single strip, its offset (8) and byte count fit in the entry's value field, so no
    // table is referenced.
    PutEntry(tail, 273, 4, strips, strips == 1 ? 8 : offsetsAt);
    PutEntry(tail, 277, 3, 1, 3);
    PutEntry(tail, 278, 4, 1, rowsPerStrip);
    PutEntry(tail, 279, 4, strips, strips == 1 ? std::uint32_t(dataBytes) : countsAt);
    PutEntry(tail, 284, 3, 1, 1);
    PutEntry(tail, 339, 3, 1, 1);
    PutU32(tail, 0);
    for (int i = 0; i < 3; ++i)
        PutU16(tail, 16);
    for (std::uint32_t s = 0; s < strips; ++s)
        PutU32(tail, std::uint32_t(8 + rowBytes * rowsPerStrip * s));
    for (std::uint32_t s = 0; s < strips; ++s) {
        // Example: height 100 with 16 rows per strip gives 7 strips, and the last has 100-96 = 4
        // rows.
        const std::uint32_t rows = std::min(rowsPerStrip, height - s * rowsPerStrip);
        PutU32(tail, std::uint32_t(rowBytes * rows));
    }
    std::fwrite(tail.data(), 1, tail.size(), file);
    return std::fclose(file) == 0 ? 0 : 1;
}
