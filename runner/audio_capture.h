// Sound captures: the WAV capture of the frame's mixed output, one WAV file
// per chip pair of the race-sound routing (DURAVUR_AUDIO_CHIPDUMP), raw dumps
// of the accumulators before resampling (DURAVUR_AUDIO_PREDRC), and the
// engine-worker executor of the frame's mixing jobs. Large outputs go through
// double-buffered host streams written on an engine worker. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Every WAV written here: 16-bit stereo at 223,721 Hz.
inline constexpr uint32_t kWavRate = 223721;
inline constexpr uint32_t kWavHeaderBytes = 44;
// Largest data size whose RIFF size (data + 36) still fits 32 bits, in whole
// frames.
inline constexpr uint64_t kWavMaxDataBytes = ((0xFFFFFFFFull - 36) / 4) * 4;

// Writes the 44-byte header at the file's current position; 1 when written.
int wav_write_header(FILE* file, uint32_t data_bytes);
// The header bytes themselves (out: 44 bytes).
void wav_build_header(uint8_t* out, uint32_t data_bytes);

// --wav: stops a running capture and the chip dumps, creates the file with an
// empty header and a background stream, prints the started line. 1 when the
// capture runs; 0 after "[WAV] failed to open".
int audio_wav_start(const char* path);
bool audio_wav_active();
// Appends n stereo frames. A capture that would pass the format's 32-bit size
// (about 80 minutes of play) takes the frames that still fit and is then
// stopped with a message; it counts as an output not written in full, so the
// run ends with status 2. A per-chip dump at that size likewise.
void audio_wav_append(const int16_t* frames, size_t n);
// Finishes the capture: flushes the stream, patches the header, closes the
// file and prints the stopped line (after the write-failed line on any
// failure). Nothing without a capture.
void audio_wav_stop();
uint32_t audio_wav_data_bytes();
// Test seam: a lower size limit (0 restores the format's own).
void audio_wav_set_size_limit(uint64_t bytes);

// Per-chip dumps "<prefix>A.wav" and "<prefix>B.wav".
void chip_dump_open(int index);
bool chip_dump_is_open(int index);
// Appends n stereo frames to an open dump and counts the bytes written.
void chip_dump_append(int index, const int16_t* frames, size_t n);
uint32_t chip_dump_bytes(int index);
// Patches and closes every open dump.
void chip_dump_stop();
// Test seam: the prefix variable is read again on the next open.
void chip_dump_forget_prefix();

// Pre-resample dumps "<prefix>.fm.s16" (packed stereo) and "<prefix>.psg.s16"
// (mono), opened on the first call when DURAVUR_AUDIO_PREDRC is set.
void dump_predrc(const int32_t* fm, size_t fm_frames, const int16_t* psg, size_t psg_samples);
// Closes the pre-resample dumps (flushing their streams); 1 when all writes
// succeeded.
int dump_predrc_close();

// The executor of the frame's mixing jobs: fn on the caller, worker_fn on the
// worker given as context (or on the caller without one); returns when both
// finished.
void execute_shadow_jobs(void (*fn)(void*), void* arg, void (*worker_fn)(void*), void* worker_arg, void* worker);
// Start-up: with the FM shadow armed (and unless DURAVUR_ENGINE_WORKERS is
// "off" or "0") creates the shadow's worker, installs the executor and
// registers the clean-up with atexit. True when a worker exists.
bool audio_shadow_worker_init();
// Removes the executor, prints the completed-job line and ends the worker.
// Nothing when there is no worker.
void shadow_worker_cleanup();
