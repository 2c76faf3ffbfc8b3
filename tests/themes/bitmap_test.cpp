/*
 * Checks how pictures are turned into BMP bytes and back, in memory with encodeBmp and decodeBmp
 * and through files with writeBmpFile and readBmpFile. The writer tests compare exact bytes, which
 * pins down header fields, row order and the zero fourth byte of a pixel. The reader tests run
 * over two tables: hand-made variants that must all give one 2 by 2 picture, and damaged input
 * that must give an empty optional. Much of that input comes from BmpParts, which writes matching
 * header fields until a case overrides one.
 */
#include "bmpbytes.h"
#include "support/tempdir.h"
#include "themes/bitmap.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace zoobrix {
namespace {

using test::BmpParts;
using test::readBytes;
using test::smallBmp24;
using test::TempDir;
using test::writeBytes;

// Pixels are 0xAARRGGBB, so these four are fully opaque.
constexpr std::uint32_t red = 0xFFFF0000u;
constexpr std::uint32_t green = 0xFF00FF00u;
constexpr std::uint32_t blue = 0xFF0000FFu;
constexpr std::uint32_t white = 0xFFFFFFFFu;

// Gives neighbouring pixels different colours, so that swapped rows, columns or channels show up
// in a comparison. At 70 by 70 the largest red or green value is 69 * 3 = 207, which fits its
// byte; from 86 on, 86 * 3 = 258 would spill into the channel above.
Bitmap pattern(int width, int height)
{
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.setPixel(x, y,
                             0xFF000000u | static_cast<std::uint32_t>(x * 3) << 16 |
                                 static_cast<std::uint32_t>(y * 3) << 8 |
                                 static_cast<std::uint32_t>((x + y) & 0xFF));
        }
    }
    return picture;
}

TEST(BitmapWriter, FavouritePictureHasExactHeaders)
{
    const std::string bytes = encodeBmp(pattern(70, 70));
    // The length 54 has to be passed, because the literal holds zero bytes and would otherwise end
    // at the first one.
    const std::string expectedHeaders("BM"
                                      "\xC6\x4C\x00\x00"  // bfSize 54 + 19600
                                      "\x00\x00\x00\x00"  // reserved
                                      "\x36\x00\x00\x00"  // bfOffBits 54
                                      "\x28\x00\x00\x00"  // biSize 40
                                      "\x46\x00\x00\x00"  // biWidth 70
                                      "\x46\x00\x00\x00"  // biHeight 70: bottom-up
                                      "\x01\x00"          // biPlanes
                                      "\x20\x00"          // biBitCount 32
                                      "\x00\x00\x00\x00"  // BI_RGB
                                      "\x90\x4C\x00\x00"  // biSizeImage 19600
                                      "\x00\x00\x00\x00"  // biXPelsPerMeter
                                      "\x00\x00\x00\x00"  // biYPelsPerMeter
                                      "\x00\x00\x00\x00"  // biClrUsed
                                      "\x00\x00\x00\x00", // biClrImportant
                                      54);
    ASSERT_EQ(bytes.size(), 54u + 70u * 70u * 4u);
    EXPECT_EQ(bytes.substr(0, 54), expectedHeaders);
}

TEST(BitmapWriter, PixelsGoBottomRowFirstAsBlueGreenRedZero)
{
    // The list runs from the top row down, so 0x80123456 is the bottom-left pixel and must come
    // first in the file, as 56 34 12 00.
    const Bitmap picture(2, 2, std::vector<std::uint32_t>{red, green, 0x80123456u, white});
    const std::string bytes = encodeBmp(picture);
    // Stops the test on a wrong size, since substr(54) below throws when the string is shorter
    // than that.
    ASSERT_EQ(bytes.size(), 54u + 16u);
    const std::string expected("\x56\x34\x12\x00"  // bottom-left: the alpha byte is not kept
                               "\xFF\xFF\xFF\x00"  // bottom-right
                               "\x00\x00\xFF\x00"  // top-left red
                               "\x00\xFF\x00\x00", // top-right green
                               16);
    EXPECT_EQ(bytes.substr(54), expected);
}

TEST(BitmapWriter, RoundTripsThroughTheReader)
{
    TempDir dir;
    const Bitmap picture = pattern(70, 70);
    ASSERT_TRUE(writeBmpFile(dir / "link.bmp", picture));
    EXPECT_EQ(readBytes(dir / "link.bmp"), encodeBmp(picture));

    const std::optional<Bitmap> read = readBmpFile(dir / "link.bmp");
    ASSERT_TRUE(read);
    // The file holds 0 in the fourth byte while pattern() uses alpha 0xFF, so equality also
    // requires the reader to return opaque pixels.
    EXPECT_EQ(*read, picture);
}

TEST(BitmapWriter, OddWidthNeedsNoPaddingAndRoundTrips)
{
    TempDir dir;
    // At 32 bits a row of 3 pixels is 12 bytes, already a multiple of four; the file is 54 + 60 =
    // 114 bytes.
    const Bitmap picture = pattern(3, 5);
    ASSERT_TRUE(writeBmpFile(dir / "odd.bmp", picture));
    EXPECT_EQ(readBytes(dir / "odd.bmp").size(), 54u + 3u * 5u * 4u);
    EXPECT_EQ(readBmpFile(dir / "odd.bmp"), picture);
}

TEST(BitmapWriter, RefusesEmptyPictureAndUnwritablePlace)
{
    TempDir dir;
    // A refused picture must not leave an empty file behind either.
    EXPECT_FALSE(writeBmpFile(dir / "empty.bmp", Bitmap()));
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.bmp"));
    // The folder "missing" does not exist, and the writer is expected to fail rather than create
    // it.
    EXPECT_FALSE(writeBmpFile(dir / "missing" / "x.bmp", pattern(2, 2)));
}

TEST(BitmapWriter, ReplacesAnOldFileWhole)
{
    TempDir dir;
    // The old file is far longer than the new one of 54 + 64 = 118 bytes, so any bytes left over
    // from it would break the comparison.
    writeBytes(dir / "link.bmp", std::string(100000, 'x'));
    ASSERT_TRUE(writeBmpFile(dir / "link.bmp", pattern(4, 4)));
    EXPECT_EQ(readBytes(dir / "link.bmp"), encodeBmp(pattern(4, 4)));
}

TEST(Bitmap, CopiesDoNotShareChanges)
{
    Bitmap original(2, 2, red);
    Bitmap copy = original;
    copy.setPixel(1, 1, blue);
    EXPECT_EQ(original.pixel(1, 1), red);
    EXPECT_EQ(copy.pixel(1, 1), blue);
    // A 2 by 2 picture needs four pixels; a list of three is refused by the constructor.
    EXPECT_THROW(Bitmap(2, 2, std::vector<std::uint32_t>(3)), std::invalid_argument);
}

// Other BMP forms that the library reads are accepted, each showing the same 2 by 2 picture.
struct ReadableCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold nothing but
    // letters, digits or underscores.
    const char* name;
    std::string bytes;
};

std::vector<ReadableCase> readableCases()
{
    // Palette indexes 0 to 3 are red, green, blue and white. The bottom row comes first as 02 03
    // (blue, white), then the top row as 00 01, with two bytes padding both rows to four.
    BmpParts palette;
    palette.bitCount = 8;
    // Palette entries are blue, green, red, 0.
    palette.palette = std::string("\x00\x00\xFF\x00"
                                  "\x00\xFF\x00\x00"
                                  "\xFF\x00\x00\x00"
                                  "\xFF\xFF\xFF\x00",
                                  16);
    palette.pixels = std::string("\x02\x03\x00\x00"
                                 "\x00\x01\x00\x00",
                                 8);
    BmpParts rle = palette;
    rle.compression = 1; // RLE8: one run of one pixel at a time, end of line, end of picture
    rle.pixels = std::string("\x01\x02\x01\x03\x00\x00"
                             "\x01\x00\x01\x01\x00\x01",
                             12);
    // Copied from the palette case, not from rle, so that the colour table stays the same and just
    // depth, compression and pixels differ.
    BmpParts rle4 = palette;
    rle4.bitCount = 4;
    rle4.compression = 2; // RLE4: the high half of the colour byte colours a run of one pixel
    rle4.pixels = std::string("\x01\x22\x01\x33\x00\x00"
                              "\x01\x00\x01\x11\x00\x01",
                              12);
    return {{"bottomUp24", smallBmp24()},
            {"rle4", rle4.bytes()},
            {"topDown24", smallBmp24(true)},
            {"palette8", palette.bytes()},
            {"rle8", rle.bytes()}};
}

class ReadableBmp : public testing::TestWithParam<ReadableCase>
{};

TEST_P(ReadableBmp, ReadsTheSamePicture)
{
    const std::optional<Bitmap> picture = decodeBmp(GetParam().bytes);
    ASSERT_TRUE(picture);
    // Neither 24-bit pixels nor these palette entries carry an opaque alpha, yet 0xFF is expected
    // throughout.
    EXPECT_EQ(*picture, Bitmap(2, 2, std::vector<std::uint32_t>{red, green, blue, white}));
}

// The name function gives readable names such as Forms/ReadableBmp.ReadsTheSamePicture/rle8 in
// place of an index.
INSTANTIATE_TEST_SUITE_P(Forms, ReadableBmp, testing::ValuesIn(readableCases()),
                         [](const testing::TestParamInfo<ReadableCase>& param) { return param.param.name; });

// Files that are no picture. None may crash; each reads as nothing.
struct BrokenCase
{
    const char* name;
    std::string bytes;
};

std::vector<BrokenCase> brokenCases()
{
    const std::string good = smallBmp24();
    std::vector<BrokenCase> cases;
    cases.push_back({"empty", ""});
    cases.push_back({"magicOnly", "BM"});
    // Keeps the 14 bytes of the file header and 16 of the 40 bytes of the info header.
    cases.push_back({"headerCut", good.substr(0, 30)});
    // Cuts the two padding bytes and the last byte of the green pixel, leaving 67 of 70 bytes.
    cases.push_back({"lastRowCut", good.substr(0, good.size() - 3)});
    cases.push_back({"text", "[LinkProp]\r\nURL=http://example.org/\r\n"});
    // At 208 bytes this is longer than both BMP headers together, so its content and not its
    // length must rule it out.
    cases.push_back({"png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, '\0')});

    BmpParts lies; // claims 70 by 70 at 32 bits but holds one row
    lies.width = 70;
    lies.height = 70;
    lies.bitCount = 32;
    lies.pixels = std::string(70 * 4, '\x7F');
    cases.push_back({"liesAboutSize", lies.bytes()});

    BmpParts huge = lies; // 100000 by 100000: would need 40 GB
    huge.width = 100000;
    huge.height = 100000;
    cases.push_back({"enormousDimensions", huge.bytes()});

    BmpParts tall = lies;
    tall.width = 1;
    // INT32_MIN has no positive counterpart in 32 bits, so turning a top-down height into a row
    // count by plain negation would overflow.
    tall.height = INT32_MIN;
    cases.push_back({"heightInt32Min", tall.bytes()});

    BmpParts wide = lies;
    // A negative height means top-down rows, but a negative width has no meaning in a BMP.
    wide.width = -70;
    cases.push_back({"negativeWidth", wide.bytes()});

    BmpParts noWidth = lies;
    noWidth.width = 0;
    cases.push_back({"zeroWidth", noWidth.bytes()});

    BmpParts noBits = lies;
    // With one row, the 70 * 4 = 280 pixel bytes are complete, which leaves the bit count as the
    // sole fault. The next two cases use the same trick for the offset.
    noBits.height = 1;
    noBits.bitCount = 0;
    cases.push_back({"zeroBitCount", noBits.bytes()});

    BmpParts farOffset = lies;
    farOffset.height = 1;
    // Adding the 280 pixel bytes to this offset exceeds the largest signed 32-bit number.
    farOffset.pixelOffset = 0x7FFFFFF0;
    cases.push_back({"pixelOffsetPastEnd", farOffset.bytes()});

    BmpParts insideHeader = lies;
    insideHeader.height = 1;
    insideHeader.pixelOffset = 20;
    cases.push_back({"pixelOffsetInsideHeader", insideHeader.bytes()});

    std::string badHeaderSize = good;
    // Bytes 14 and 15 are the low half of the info header's size, which goes from 40 to 65535 in a
    // file of 70 bytes.
    badHeaderSize[14] = '\xFF';
    badHeaderSize[15] = '\xFF';
    cases.push_back({"headerSizeTooLarge", badHeaderSize});

    BmpParts rleCut; // RLE8 that stops before its end-of-picture mark
    rleCut.bitCount = 8;
    rleCut.compression = 1;
    rleCut.palette = std::string(16, '\x40');
    // One run of two pixels fills the first of two rows, then the data ends.
    rleCut.pixels = std::string("\x02\x01", 2);
    cases.push_back({"rleTruncated", rleCut.bytes()});

    BmpParts colours = rleCut; // a colour count with the top bit set once made the library ask for 4 GB
    colours.bitCount = 4;
    colours.compression = 0;
    // Two rows of four bytes, complete for 2 by 2 at 4 bits, so the colour count alone is at
    // fault.
    colours.pixels = std::string(8, '\x11');
    colours.colourCount = 0xFF000000;
    cases.push_back({"colourCountNegative", colours.bytes()});

    BmpParts tooManyColours = colours;
    tooManyColours.colourCount = 17;
    cases.push_back({"moreColoursThanFourBitsAddress", tooManyColours.bytes()});

    BmpParts pixelsInPalette = colours; // 16 colours (64 bytes) but the pixels start after 16 bytes
    // Zero counts as set for BmpParts, which then writes 0 instead of 4; in a BMP that means the
    // full 16 colours for this depth. They would end at 54 + 64 = 118, but the pixels start at 70.
    pixelsInPalette.colourCount = 0;
    cases.push_back({"pixelsInsidePalette", pixelsInPalette.bytes()});

    // The first 26 bytes run up to and including the height; planes, bit count and all later
    // fields become 0xA5.
    std::string randomTail = good.substr(0, 26) + std::string(64, '\xA5');
    cases.push_back({"garbageAfterHeader", randomTail});
    return cases;
}

class BrokenBmp : public testing::TestWithParam<BrokenCase>
{};

TEST_P(BrokenBmp, ReadsAsNoPicture)
{
    // The same bytes go through memory and through a file, since both entry points must refuse
    // them.
    EXPECT_FALSE(decodeBmp(GetParam().bytes));
    TempDir dir;
    writeBytes(dir / "x.bmp", GetParam().bytes);
    EXPECT_FALSE(readBmpFile(dir / "x.bmp"));
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenBmp, testing::ValuesIn(brokenCases()),
                         [](const testing::TestParamInfo<BrokenCase>& param) { return param.param.name; });

TEST(BitmapReader, MissingFolderAndOversizedFileReadAsNothing)
{
    TempDir dir;
    EXPECT_FALSE(readBmpFile(dir / "none.bmp"));
    // Opening a folder for reading can succeed on Linux, so a successful open does not prove there
    // is a file to read.
    std::filesystem::create_directory(dir / "folder.bmp");
    EXPECT_FALSE(readBmpFile(dir / "folder.bmp"));

    // A valid start followed by a gigabyte of holes: refused from its size, never read into memory.
    writeBytes(dir / "big.bmp", smallBmp24());
    std::filesystem::resize_file(dir / "big.bmp", 1024ull * 1024ull * 1024ull);
    EXPECT_FALSE(readBmpFile(dir / "big.bmp"));
}

} // namespace
} // namespace zoobrix
