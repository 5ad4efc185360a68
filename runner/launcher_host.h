// Fills the launcher's host table from the runner (launcher/launcher_host.h).
#pragma once

struct VantorLauncherHost;

void runner_launcher_host(VantorLauncherHost* out);
