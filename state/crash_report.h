// Crash reports: a fixed-layout report of the guest CPU (registers and a scan
// of the guest stack for return addresses, named through an optional symbol
// list) to a stream, and the persistent form that also appends it to
// "last_error.log" in the current directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct CrashSymbol {
  uint32_t address;
  const char* name;
};

// Replaces the symbol table (copied; sorted by address here).
void crash_report_set_symbols(const CrashSymbol* symbols, size_t count);
// Loads "address,name,..." lines (lines of at most 511 characters; leading
// blanks skipped; blank lines, '#' comments and "addr,"/"address," headers
// skipped; a hexadecimal address accepted when non-zero or written from a
// '0'; an empty name skips the line). A file that opens replaces the table;
// a non-empty table prints "[crash_report] loaded %d symbols from %s".
// Returns the number loaded, -1 when the file does not open (the table stays).
int crash_report_load_symbols(const char* path);
// The start-up search: "annotations_from_disasm.csv" in the dump's directory
// (everything up to its last '/' or '\'), else in the current directory.
// Returns the number loaded (0 when neither opens).
int crash_report_load_symbols_for(const char* rom_path);
int crash_report_symbol_count();

// The address text of the stack walk ("$%06X", "$%06X name" or
// "$%06X name+%u"); text holds at least 128 bytes.
void format_addr(char* text, uint32_t address);

void crash_report_dump(FILE* stream, const char* reason, uint32_t address, int is_write, uint64_t frame);
// The report to standard error (flushed), then appended to "last_error.log"
// under a "========== crash @ <local time> ==========" line when that is a
// regular file or can be made one (a FIFO or anything else there is left
// alone, never waited on). Returns; the caller ends the process.
void crash_report_dump_persistent(const char* reason, uint32_t address, int is_write, uint64_t frame);
// Plugs the persistent report into the runtime's fatal paths (watchdogs,
// stack guard, guest traps): access kind 0 read, 1 write, anything else no
// access. Start-up installs it.
void crash_report_install();

// The chip trace is not part of this build; prints a line saying so.
void chip_trace_dump();
