// Short names of the guest registers for translated routines: D0-D7, A0-A7
// stand for the fields of g_cpu, so a routine reads like its listing. Include
// it last: the names are macros.
#pragma once

#include "runtime/cpu.h"

#define D0 g_cpu.D[0]
#define D1 g_cpu.D[1]
#define D2 g_cpu.D[2]
#define D3 g_cpu.D[3]
#define D4 g_cpu.D[4]
#define D5 g_cpu.D[5]
#define D6 g_cpu.D[6]
#define D7 g_cpu.D[7]
#define A0 g_cpu.A[0]
#define A1 g_cpu.A[1]
#define A2 g_cpu.A[2]
#define A3 g_cpu.A[3]
#define A4 g_cpu.A[4]
#define A5 g_cpu.A[5]
#define A6 g_cpu.A[6]
#define A7 g_cpu.A[7]
