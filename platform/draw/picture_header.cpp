/*
 * Checks, from the raw bytes alone, whether a PNG or BMP file is large enough for the picture its
 * header declares, so the decoder is never asked to allocate for dimensions the data cannot fill.
 * PictureDataCanHold picks the format by its signature and hands off to PngCanHold or BmpCanHold;
 * any other format is refused. The PNG check walks the chunk list, takes the bits per pixel from
 * IHDR and sums the IDAT lengths, then compares the raw pixel bytes against the most that deflate
 * could expand them to. The BMP check compares uncompressed row bytes times height with the file
 * size.
 */
#include "platform/draw/picture_header.h"

#include <cstdint>
#include <cstring>

namespace velk::gdi {

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Deflate gives at most 258 bytes for two bits; a little more is allowed for the stream's ends.
constexpr std::uint64_t kDeflateMaxRatio = 1032;
constexpr std::uint64_t kDeflateSlack = 1024;

std::uint32_t BigEndian32(const unsigned char* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

unsigned LittleEndian16(const unsigned char* p) { return p[0] | (unsigned{p[1]} << 8); }

std::uint32_t LittleEndian32(const unsigned char* p)
{
    return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

// Bits per pixel of a PNG colour type at a bit depth; 0 for a combination PNG does not have.
unsigned PngBitsPerPixel(unsigned nColorType, unsigned nDepth)
{
    // These are the PNG colour types: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA.
    switch (nColorType) {
    case 0: return nDepth;
    case 2: return nDepth * 3;
    case 3: return nDepth;
    case 4: return nDepth * 2;
    case 6: return nDepth * 4;
    default: return 0;
    }
}

// Each chunk takes 12 bytes (length, type and CRC) plus its data. The walk starts after the
// signature and stops at IEND or when fewer than 12 bytes remain. The length test cannot
// underflow, because the loop guarantees nAt + 12 ≤ nSize.
bool PngCanHold(const unsigned char* pData, std::size_t nSize, std::uint64_t nPixels)
{
    std::size_t nAt = sizeof kPngSignature;
    std::uint64_t nCompressed = 0;
    unsigned nBits = 0;
    while (nAt + 12 <= nSize) {
        const std::uint64_t nLength = BigEndian32(pData + nAt);
        const unsigned char* pType = pData + nAt + 4;
        if (nLength > nSize - nAt - 12)
            return false;
        if (std::memcmp(pType, "IHDR", 4) == 0 && nLength >= 13)
            nBits = PngBitsPerPixel(pData[nAt + 8 + 9], pData[nAt + 8 + 8]);
        else if (std::memcmp(pType, "IDAT", 4) == 0 && nLength == 0 && nCompressed == 0)
            return false; // the decoder would offset its still empty buffer (undefined behaviour)
        else if (std::memcmp(pType, "IDAT", 4) == 0)
            nCompressed += nLength;
        else if (std::memcmp(pType, "IEND", 4) == 0)
            break;
        nAt += static_cast<std::size_t>(nLength) + 12;
    }
    // A chunk cut short counts as one past the end.
    if (nAt < nSize && nAt + 12 > nSize)
        return false;
    // Example: 1000 x 1000 RGBA at depth 8 gives 4,000,000 raw bytes, which needs at least 3,875
    // bytes of IDAT data. An unknown colour type or a missing IHDR leaves nBits at 0 and fails.
    const std::uint64_t nRawBytes = nPixels * nBits / 8;
    return nBits != 0 && nRawBytes <= nCompressed * kDeflateMaxRatio + kDeflateSlack;
}

// The info header size sits at offset 14. A 12-byte core header keeps the bit count at 24, and
// larger headers at 28; under 30 bytes is refused so both reads stay in range. Rows are counted
// without padding and 0 bits as 1. For example, 100 × 100 at 24 bits needs 30,000 bytes.
bool BmpCanHold(const unsigned char* pData, std::size_t nSize, int nWidth, int nHeight)
{
    if (nSize < 30)
        return false;
    const std::uint32_t nHeaderSize = LittleEndian32(pData + 14);
    const unsigned nBits = LittleEndian16(pData + (nHeaderSize == 12 ? 24 : 28));
    const std::uint64_t nRowBytes = (static_cast<std::uint64_t>(nWidth) * (nBits ? nBits : 1) + 7) / 8;
    return nRowBytes * static_cast<std::uint64_t>(nHeight) <= nSize;
}

} // namespace

// PNG is recognised by its 8-byte signature and BMP by "BM".
bool PictureDataCanHold(const unsigned char* pData, std::size_t nSize, int nWidth, int nHeight)
{
    if (!pData || nWidth <= 0 || nHeight <= 0)
        return false;
    if (nSize >= sizeof kPngSignature && std::memcmp(pData, kPngSignature, sizeof kPngSignature) == 0)
        return PngCanHold(pData, nSize, static_cast<std::uint64_t>(nWidth) * static_cast<std::uint64_t>(nHeight));
    if (nSize >= 2 && pData[0] == 'B' && pData[1] == 'M')
        return BmpCanHold(pData, nSize, nWidth, nHeight);
    return false;
}

} // namespace velk::gdi
