// Runs the inverter on files made by the TIFF builder.
#pragma once

#include "core/CommonTypes.h"
#include "core/inversion/TiffInverterSingleThread.h"
#include "tests/support/TempDir.h"
#include "tests/support/TiffBuilder.h"

#include <string>

namespace kvaderon::test {

// One inversion's input and what came of it: Output stays empty when Error is set, and
// PreviewNotes holds whatever the inverter reported about preview images.
struct TInversion {
    TBytes Input;
    TBytes Output;
    std::string Error; // empty on success
    std::vector<std::string> PreviewNotes;
};

// Writes the bytes to in.tif in a fresh temporary folder, runs the single-thread inverter from
// there to out.tif, and reads the result back. Only ETIFFError is caught and turned into Error;
// any other exception leaves the function.
inline TInversion InvertBytes(const TBytes& AInput, bool AInvertPreviews = false) {
    TTempDir dir;
    WriteFile(dir / "in.tif", AInput);
    // Input is filled before the try, so a failed run still carries the bytes it was given.
    TInversion result{AInput, {}, {}, {}};
    try {
        TTIFFInverterSingle inverter(kvaderon::platform::SystemFileSystem());
        inverter.SetInvertPreviews(AInvertPreviews);
        inverter.InvertTIFF16Bit(dir / "in.tif", dir / "out.tif", true);
        result.Output = ReadFile(dir / "out.tif");
        result.PreviewNotes = inverter.PreviewNotes();
    } catch (const ETIFFError& error) {
        result.Error = error.what();
    }
    return result;
}

// One row of ASamples, pixel by pixel (or plane by plane with APlanar 2).
inline TImageLayout Layout(std::uint16_t ASamplesPerPixel, std::uint16_t APhotometric,
                           std::vector<std::uint16_t> ASamples, std::vector<std::uint16_t> AExtra = {},
                           std::optional<std::uint16_t> AFormat = {}, std::uint16_t APlanar = 1,
                           bool ABigEndian = false) {
    TImageLayout layout;
    layout.SamplesPerPixel = ASamplesPerPixel;
    layout.Photometric = APhotometric;
    layout.Samples = std::move(ASamples);
    // Integer division: 6 samples at 3 per pixel give a width of 2, and a count that is not a
    // multiple drops the remainder.
    layout.Width = std::uint32_t(layout.Samples.size() / ASamplesPerPixel);
    layout.Height = 1;
    layout.ExtraSamples = std::move(AExtra);
    layout.SampleFormat = AFormat;
    layout.Planar = APlanar;
    layout.BigEndian = ABigEndian;
    return layout;
}

// Samples stored from offset 8, where the builder puts the strips.
inline std::vector<std::uint16_t> SamplesAt8(const TBytes& AFile, std::size_t ACount, bool ABigEndian) {
    std::vector<std::uint16_t> samples;
    for (std::size_t i = 0; i < ACount; ++i) {
        // Sample i sits at byte 8 + 2 * i, with no bounds check, so the caller must keep 8 + 2 *
        // ACount within AFile.
        const std::uint8_t* p = AFile.data() + 8 + 2 * i;
        // Big-endian puts the high byte first: bytes 0x12 0x34 read as 0x1234 big-endian and as
        // 0x3412 little-endian.
        samples.push_back(ABigEndian ? std::uint16_t(p[0] << 8 | p[1]) : std::uint16_t(p[0] | p[1] << 8));
    }
    return samples;
}

} // namespace kvaderon::test
