#pragma once
// The folder a fuzz target writes its files in: in memory (/dev/shm) where the
// machine lets us, so that the many small files of a run never reach a disk.

#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

inline QTemporaryDir *newScratchDir()
{
    auto *dir = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
        ? new QTemporaryDir(QStringLiteral("/dev/shm/kelvo-fuzz-XXXXXX"))
        : new QTemporaryDir;
    if (!dir->isValid())
        std::abort();
    return dir;
}
