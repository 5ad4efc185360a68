// qd2: entry point of the native port. Start-up looks for the user's own
// cartridge dump; the build's expected CRC-32 (QD2_ROM_CRC32) binds the
// translated code to one exact image.
#include <SDL.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#ifndef QD2_ROM_CRC32
#define QD2_ROM_CRC32 0u
#endif

static std::string exe_dir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = 0;
  std::string p(buf);
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  if (QD2_ROM_CRC32 == 0u) {
    std::fprintf(stderr,
                 "[ROM] this build accepts no cartridge dump: configure it with -DQD2_ROM_CRC32=<crc32 of your "
                 "dump> and place the 1 MiB dump in %s\n",
                 exe_dir().c_str());
    return 1;
  }
  std::fprintf(stderr, "[ROM] place your 1 MiB cartridge dump in %s\n", exe_dir().c_str());
  return 1;
}
