/*
 * Prepends a fresh temporary folder to PATH for the object's lifetime and restores the saved PATH
 * when it is destroyed; Add puts executable recording scripts there.
 */
#include "FakePrograms.h"

#include <cstdlib>

#include <sys/stat.h>

FakePrograms::FakePrograms() : m_oldPath(std::getenv("PATH") ? std::getenv("PATH") : "") {
    setenv("PATH", (m_folder.Path().string() + ":" + m_oldPath).c_str(), 1);
}

FakePrograms::~FakePrograms() {
    setenv("PATH", m_oldPath.c_str(), 1);
}

void FakePrograms::Add(const std::string& name) {
    // The script writes out.txt in its caller's working folder, so each run overwrites the one
    // before.
    auto path = m_folder.Write(name, "#!/bin/sh\n{ pwd; echo \"$0\"; echo \"$@\"; } > out.txt\n");
    chmod(path.c_str(), 0755);
}

void FakePrograms::HidePath() {
    setenv("PATH", m_folder.Path().c_str(), 1);
}
