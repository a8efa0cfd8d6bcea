#pragma once

#include <filesystem>
#include <functional>
#include <optional>

// Runs the work in a child process that sees a small file system of its own (a tmpfs with the
// given mount options, such as "size=512k" or "nr_inodes=16") mounted at the folder, so that a
// test can fill a disk for real: the work's result (0 to 125), or nothing when this machine gives
// the test no mount namespace of its own. The work runs alone in the child: it makes every thread
// it needs itself and reports only through its result.
std::optional<int> RunOnSmallDisk(const std::filesystem::path& folder, const char* options,
                                  const std::function<int()>& work);
