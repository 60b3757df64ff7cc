/* The picture decoder: stb_image built into the program with only the two formats the program
   reads (PNG and BMP), so that no other format's decoder is reachable from a picture file, and
   with every allocation it makes bounded. */
#include <stddef.h>
#include <stdlib.h>

/* Above the largest allocation a picture of the allowed size (kMaxPicturePixels) needs: its
   pixels at 16 bits per channel with four channels (32 MiB), or its compressed data read whole;
   a hostile header that asks for more gets nothing. */
#define VELK_STBI_MAX_ALLOCATION ((size_t)64 << 20)

static void* VelkStbiMalloc(size_t nSize)
{
    return nSize <= VELK_STBI_MAX_ALLOCATION ? malloc(nSize) : NULL;
}

static void* VelkStbiRealloc(void* pOld, size_t nSize)
{
    return nSize <= VELK_STBI_MAX_ALLOCATION ? realloc(pOld, nSize) : NULL;
}

#define STBI_MALLOC(nSize) VelkStbiMalloc(nSize)
#define STBI_REALLOC(pOld, nSize) VelkStbiRealloc(pOld, nSize)
#define STBI_FREE(p) free(p)
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

