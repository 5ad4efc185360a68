// Reading the user's files (settings, the game's options, input scripts,
// replay logs, the symbol list, the evidence files, the launcher's files,
// pictures and fonts): opening only regular
// files, reading each within a size bound, reading lines whole, and showing
// their text in messages. Writing the program's outputs (captures, logs,
// pictures, reports): opening only regular files, never waiting.
//
// A FIFO, a device or a directory given where a file is expected is refused
// before anything reads from it, so start-up never blocks on a pipe nobody
// writes to and never reads a device without end. A line is always read to
// its end: a line longer than the reader accepts is reported as one line,
// never cut so that its tail reads as another line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The most this program reads from each file it reads, sized to what it
// writes there itself with ample room for the user's own comments and
// sections. A file over its bound is not read at all: reading stays within
// milliseconds, so no start-up, window or signal waits on a huge file.
//
//   file                                        bound
//   settings.ini, debug.ini, the game's older
//   options file, config.ini,
//   launcher-window.ini, moderation.ini, the
//   netplay settings and the launcher's
//   binding files                               kReadMaxSettings   1 MiB
//   rom.cfg and the game's last-dump file
//   (one path each)                             kReadMaxPathFile   4 KiB
//   annotations_from_disasm.csv (symbols)       kReadMaxSymbols    4 MiB
//   input scripts                               kReadMaxScript     4 MiB
//   the evidence files (*.toml), which grow
//   with what is found: the most their writer
//   puts in one (checked where it is written)   kReadMaxEvidence 560 MiB
//   the launcher's pictures and fonts (system
//   CJK and symbol fonts run to tens of MiB)    kReadMaxAsset     64 MiB
//
// Files whose size the program sets or grows itself keep their own bounds
// beside their readers: the dump (kRomMaxFileSize), replays (64 MiB), save
// states, cartridge RAM, the launcher's content and patches.
inline constexpr uint64_t kReadMaxSettings = uint64_t(1) << 20;
inline constexpr uint64_t kReadMaxPathFile = uint64_t(4) << 10;
inline constexpr uint64_t kReadMaxSymbols = uint64_t(4) << 20;
inline constexpr uint64_t kReadMaxScript = uint64_t(4) << 20;
inline constexpr uint64_t kReadMaxEvidence = uint64_t(560) << 20;
inline constexpr uint64_t kReadMaxAsset = uint64_t(64) << 20;

// Opens path for reading ("rb" semantics) when it is a regular file. Null
// when it is not or cannot be opened, with errno set and the reason ("No such
// file or directory", "not a regular file (a FIFO)", ...) in err.
FILE* duravur_open_regular_file(const char* path, char* err, size_t err_size);

// Reads a whole regular file of at most max_bytes into *content (opened
// without blocking, as above). 1 when read. 0 otherwise, with errno set and
// the reason in err; a larger file is not read at all (errno EFBIG, the
// reason "it is N bytes, more than this program reads there (M); it was not
// read"), and that refusal is told once on stderr with the file's name and
// size however many readers ask for the same file.
int duravur_read_file_bounded(const char* path, uint64_t max_bytes, std::string* content, char* err,
                              size_t err_size);

// The same read, handed over as a stream over the bytes read (no descriptor
// behind it: fileno gives -1), for readers that go line by line. Null, as
// duravur_open_regular_file, when the file cannot be read or is too large.
FILE* duravur_open_bounded_file(const char* path, uint64_t max_bytes, char* err, size_t err_size);
// 1 when path names something there already that is not a regular file (a
// FIFO, a device, a directory, a socket; a symbolic link is followed), with
// the reason ("not a regular file (a FIFO)") in err; 0 otherwise.
int duravur_output_refused(const char* path, char* err, size_t err_size);

// Opens path for writing when it is a regular file or not there yet (then
// made, 0666 less the umask): mode "w" or "wb" empties it, "a" appends.
// Anything else is refused as duravur_output_refused says and left as it is;
// a FIFO is never opened in a way that waits for a reader, so no output ever
// holds the run. Null with errno set and the reason in err.
FILE* duravur_open_output_file(const char* path, const char* mode, char* err, size_t err_size);

// A developer's trace named by an environment variable (a chip-write dump,
// an actor log ...), which may be a terminal or a stream already open
// ("/dev/stderr"): opened as above but also when it is not a regular file,
// only never waiting: a FIFO that nobody reads is not opened (null).
FILE* duravur_open_trace_file(const char* path, const char* mode);

// Reads one line (the line feed consumed, not stored; one carriage return
// before it removed) into *line. Keeps at most max characters; *too_long
// tells that the line had more (the rest of it is consumed and dropped).
// 0 at the end of the file, 1 otherwise. A NUL byte in the line is kept.
int duravur_read_whole_line(FILE* f, std::string* line, size_t max, bool* too_long);

// Text from a file (a value, a line, a path) as a message may show it on a
// terminal: control characters (C0, DEL, and C1 in their UTF-8 form) and
// bytes that are not UTF-8 are written as "\xNN", so a file can never
// move the cursor, clear the screen, retitle the window or recolour what
// follows. Everything else, UTF-8 letters included, stays as it is.
std::string duravur_shown_text(const char* text);
inline std::string duravur_shown_text(const std::string& text) { return duravur_shown_text(text.c_str()); }

// The longest start of shown text (duravur_shown_text's output) that has at
// most max bytes and ends at a whole character: never inside a UTF-8
// sequence nor inside a "\xNN" escape.
std::string duravur_shown_prefix(const std::string& shown, size_t max);
