/*
 * Writes files whole through a QSaveFile opened unbuffered, and turns any failure into a
 * translated message naming the file. Each WholeFileWriter step clears errno before its call, so
 * whatever is left there afterwards came from that call. It hands that errno and the path to
 * WriteFailure, whose reasonOf checks the file's writability, then the errno class, then the
 * folder. SaveWholeFile chains open, write and commit, stopping at the first false. SaveBitmapFile
 * encodes into memory first, so a picture that cannot be encoded writes nothing.
 */
#include "platform/safesave.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <cerrno>

namespace {

// Why a file could not be written, in the program's own words (the system's
// own text is English whatever the language in force), from what the failing
// call left in errno and what the folder and the file are like.
QString reasonOf(const QString &path, int err)
{
    const QFileInfo file(path);
    // Checked before errno: an existing read-only file reads as access denied whatever errno
    // holds, 0 included.
    if (file.exists() && !file.isWritable())
        return QCoreApplication::translate("Kelvoscope", "access is denied");
    switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return QCoreApplication::translate("Kelvoscope", "access is denied");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QCoreApplication::translate("Kelvoscope", "the disk is full");
    case ENOENT:
    case ENOTDIR:
        return QCoreApplication::translate("Kelvoscope", "the folder does not exist");
    default:
        break;
    }
    // Reached when errno matched no case (0, say); a missing folder is still named rather than a
    // bare failure.
    if (!file.dir().exists())
        return QCoreApplication::translate("Kelvoscope", "the folder does not exist");
    return QCoreApplication::translate("Kelvoscope", "the write failed");
}

} // namespace

QString WriteFailure(const QString &path, int err)
{
    return QCoreApplication::translate("Kelvoscope", "The file %1 could not be written: %2")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), reasonOf(path, err));
}

bool WholeFileWriter::open()
{
    errno = 0;
    if (file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return true;
    error_ = WriteFailure(file_.fileName(), errno);
    return false;
}

bool WholeFileWriter::write(const char *data, qint64 size)
{
    qint64 done = 0;
    // A write may take fewer bytes than asked, so the loop resumes at done. A count of 0 or less
    // is a failure rather than a retry, so a full disk ends the loop.
    while (done < size) {
        errno = 0;
        const qint64 n = file_.write(data + done, size - done);
        if (n <= 0) {
            error_ = WriteFailure(file_.fileName(), errno);
            // After cancelWriting a later commit() fails, so a caller who ignores this false still
            // leaves the target untouched.
            file_.cancelWriting();
            return false;
        }
        done += n;
    }
    return true;
}

bool WholeFileWriter::commit()
{
    errno = 0;
    if (file_.commit())
        return true;
    error_ = WriteFailure(file_.fileName(), errno);
    return false;
}

void WholeFileWriter::cancel() { file_.cancelWriting(); }

bool SaveWholeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    WholeFileWriter file(path);
    const bool ok = file.open() && file.write(bytes.constData(), bytes.size()) && file.commit();
    // error is written only on failure; a caller's string is left as it was on success.
    if (!ok && error)
        *error = file.error();
    return ok;
}

bool SaveBitmapFile(const QImage &picture, const QString &path, QString *error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // A null picture, a buffer that will not open and a failed encoding all give the same message,
    // and no file is touched.
    if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "BMP")) {
        if (error)
            *error = QCoreApplication::translate("Kelvoscope", "There is no picture to save.");
        return false;
    }
    return SaveWholeFile(path, bytes, error);
}

bool MakeFolderOf(const QString &path, QString *error)
{
    const QFileInfo info(path);
    // An existing folder returns at once. mkpath makes every missing level: "a/b/c.bmp" with no
    // "a" creates both a and a/b.
    if (info.dir().exists() || QDir().mkpath(info.absolutePath()))
        return true;
    if (error)
        *error = QCoreApplication::translate("Kelvoscope", "Cannot create the folder %1.")
                     .arg(QDir::toNativeSeparators(info.absolutePath()));
    return false;
}
