#pragma once

#include <QString>
#include <QtGlobal>

// Holds back room on the disk of a path for as long as it lives: a save that
// waits for room the user is freeing keeps one, so that files which grow on
// their own (the text views' copies) leave that room to it. The bytes are a
// claim among the program's own writers; the disk itself is not touched.
// Any thread.
class ZDiskReservation
{
public:
    // Reserves bytes on the file system that holds path (a file or folder
    // that need not exist yet: its nearest existing folder counts).
    ZDiskReservation(const QString& path, qint64 bytes);
    ~ZDiskReservation();
    ZDiskReservation(const ZDiskReservation&) = delete;
    ZDiskReservation& operator=(const ZDiskReservation&) = delete;

    void setBytes(qint64 bytes);
    qint64 bytes() const;
    QString path() const { return path_; }

    // The bytes all living reservations hold on the file system of path.
    static qint64 reservedOn(const QString& path);

private:
    const QString path_;
    const QString disk_; // the file system, as reservedOn compares them
};
