// PNG files of the picture: a small writer with stored (uncompressed) deflate
// blocks, and the screenshot of the current frame. Every write is checked; a
// file that could not be written completely is removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// CRC-32 of PNG chunks (reflected $EDB88320, ~0 in and out), continued from crc.
uint32_t png_crc32(uint32_t crc, const uint8_t* data, size_t len);
uint32_t png_adler32(uint32_t adler, const uint8_t* data, size_t len);

// Length, type, data and CRC of one chunk. 0, or -1 when a write failed.
int png_write_chunk(FILE* file, const char* type, const uint8_t* data, uint32_t length);

// Width x height RGB PNG from ARGB pixels (rows stride pixels apart).
// 0 on success; -1 (partial file removed) on any failure. Only a regular file
// is written (runtime/host_file.h): why, when given, says why one that could
// not be opened was not ("not a regular file (a FIFO)"); empty otherwise.
int png_write_argb(const char* path, const uint32_t* pixels, int width, int height, int stride,
                   char* why = nullptr, size_t why_size = 0);

// The zlib stream of stored blocks for a raw image (malloc'd), or null.
uint8_t* png_stored_zlib(const uint8_t* raw, size_t raw_len, size_t* out_len);

// Screenshot of what the frame buffer shows (the present buffer, with menu
// and colour model, while the in-game menu is open). A relative path is put in
// the data directory or beside the executable. 1 on success, 0 on failure
// (said with the reason when the file could not be opened).
int runner_write_screenshot_file(const char* path);
