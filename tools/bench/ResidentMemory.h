#pragma once

#include <sys/types.h>

// The resident size of a process in kilobytes; 0 when it cannot be read.
long ResidentKilobytes(pid_t pid);
