// The runner's presentation settings as the game layer sees them.
#include "runtime/video_hooks.h"

HostVideoSettings g_host_video = {1, 0};
