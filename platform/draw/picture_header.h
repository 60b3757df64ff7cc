// What a picture file's header promises, checked against the file before anything is decoded:
// a tiny file must not make the decoder allocate for a picture it cannot hold.
#pragma once

#include <cstddef>

namespace velk::gdi {

// The largest picture decoded; its pixels take 16 MiB (64 MiB at most while decoding).
constexpr int kMaxPictureSide = 4096;
constexpr long long kMaxPicturePixels = 1LL << 22;

// Whether the data can hold the picture of nWidth x nHeight that its header declares: a PNG's
// chunks all lie within the data and its compressed data is enough for that many pixels even at
// the best ratio deflate allows (and its first IDAT chunk is not empty, which the decoder
// mishandles); a BMP (never compressed for us) holds its pixel rows. False for any other format.
bool PictureDataCanHold(const unsigned char* pData, std::size_t nSize, int nWidth, int nHeight);

} // namespace velk::gdi
