// SHA-256 from the system's library, and the digests of an inversion's streamed pass.
#include "core/platform/Sha256.h"
#include "tests/core/InverterTestSupport.h"
#include "tests/support/MemoryFileSystem.h"

#include <gtest/gtest.h>

#include <string>

namespace kvaderon {
namespace {

using namespace test;
namespace fs = std::filesystem;

// Hashes one buffer with a new TSha256 and returns the digest in the form FinishHex gives.
std::string Digest(const void* AData, std::size_t ALength) {
    platform::TSha256 hash;
    hash.Update(AData, ALength);
    return hash.FinishHex();
}

std::string Digest(const TBytes& ABytes) {
    return Digest(ABytes.data(), ABytes.size());
}

TEST(Sha256, KnownVectorsWholeAndInPieces) {
    // A million bytes run through many 64-byte blocks in a single Update.
    const std::string million(1000000, 'a');
    const struct {
        std::string Text;
        const char* Digest;
    } vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {million, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // Created once, outside the loop, so the pieced digest of each vector is taken on an object
    // that has already finished earlier ones.
    platform::TSha256 reused;
    for (const auto& vector : vectors) {
        SCOPED_TRACE(vector.Text.substr(0, 10));
        EXPECT_EQ(Digest(vector.Text.data(), vector.Text.size()), vector.Digest);
        // Pieces of odd sizes across the 64-byte blocks; the object starts over after each digest.
        for (std::size_t at = 0, piece = 1; at < vector.Text.size(); at += piece, piece = piece * 3 + 1)
            reused.Update(vector.Text.data() + at, std::min(piece, vector.Text.size() - at));
        // Pieces grow as 1, 4, 13, 40, 121, ...; for "abc" they are 1 byte and then the remaining
        // 2, and the empty vector makes no Update call at all, so FinishHex must give the empty
        // input's digest right after the previous one.
        EXPECT_EQ(reused.FinishHex(), vector.Digest);
    }
}

// Several chunks of the pass, so that the slots of the digests' threads are reused, and a file of
// one chunk, hashed on the inverting thread.
TEST(Sha256, AnInversionHashesTheBytesItReadAndWrote) {
    TImageLayout layout;
    layout.SamplesPerPixel = 3;
    layout.Photometric = 2;
    layout.Width = 700;
    layout.StripsPerPlane = 9;
    const fs::path input = "/in.tif", output = "/out.tif";
    // Both heights run with and without verification, and both digests of each run are compared
    // with ones taken independently from the bytes in memory.
    for (const std::uint32_t height : {400u, 10u}) {
        layout.Height = height;
        const TBytes negative = BuildImage(layout).Build();
        for (const bool verify : {false, true}) {
            SCOPED_TRACE(testing::Message() << negative.size() << " bytes" << (verify ? ", verified" : ""));
            TMemoryFileSystem files;
            files.Write(input, negative);
            TInversionOptions options;
            // Hash asks for digests and HashInput adds the negative's; the block below shows that
            // Hash alone gives only the output's.
            options.Hash = true;
            options.HashInput = true;
            options.Verify = verify;
            const TInversionResult result = TTIFFInverterSingle(files).Invert(input, output, options);
            // The output has the input's size, so the two digests cover byte streams of equal
            // length.
            EXPECT_EQ(result.Size, negative.size());
            EXPECT_EQ(result.Verified, verify);
            EXPECT_EQ(result.Hashes.Input, Digest(negative));
            EXPECT_EQ(result.Hashes.Output, Digest(files.Node(output).Bytes));
            // The inversion changes the pixels, so equal digests would mean one stream was hashed
            // twice.
            EXPECT_NE(result.Hashes.Input, result.Hashes.Output);
        }
    }
    layout.Height = 400;
    const TBytes negative = BuildImage(layout).Build();
    TMemoryFileSystem files;
    files.Write(input, negative);
    // With default options no digest of the input is made.
    EXPECT_TRUE(TTIFFInverterSingle(files).Invert(input, output, {}).Hashes.Input.empty()) << "hashed unasked";
    TInversionOptions outputOnly;
    outputOnly.Hash = true;
    // A second output path on the same memory file system, so the earlier output file is left in
    // place.
    const TInversionResult result = TTIFFInverterSingle(files).Invert(input, "/out2.tif", outputOnly);
    EXPECT_TRUE(result.Hashes.Input.empty()) << "the negative hashed unasked";
    EXPECT_EQ(result.Hashes.Output, Digest(files.Node("/out2.tif").Bytes));
}

} // namespace
} // namespace kvaderon
