#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;

namespace kavro {

// A file the user chose, read whole.
struct UserFile
{
    QString path;
    QString name; // without its folder
    QByteArray bytes;
};

// The largest file read: what one blob column of the database can hold (1 GB). Anything
// bigger could never be stored, so it is refused before it is read into memory.
constexpr qint64 maxUserFileSize = qint64(1) << 30;

// Reads a whole file the user chose. A missing, unreadable or too large file throws
// std::runtime_error with a Portuguese message that names the file.
QByteArray readUserFile(const QString &path);

// Asks for a file through the module's FileChooser and reads it (as readUserFile);
// nothing when the user cancels.
std::optional<UserFile> chooseUserFile(QWidget *parent, const QString &title, const QString &filter);

} // namespace kavro
