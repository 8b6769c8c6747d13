#pragma once

#include <QByteArray>
#include <QString>

namespace kavro {

// Files kept in the database (attachments, photos) are viewed from a copy in a temporary
// folder of the user's own, opened with the desktop's application for their type.

// The name a stored file name is written under: its last path component (a '/' or a '\'
// ends a folder, as names stored from Windows carry them), shortened to the 255 bytes a
// file name may take while keeping its extension. Empty when nothing safe remains: an
// empty name, "." or "..", or one with a control character.
QString temporaryCopyName(const QString &storedName);

// The user's private folder for the copies, "kavro-<uid>" in the system's temporary
// folder, readable by its owner only (0700). It is created when missing; an existing one
// must be a real folder of this user (never a link someone else planted), and is closed
// to others again. Throws std::runtime_error with the message to show when it cannot.
QString temporaryCopyFolder();

// Writes the bytes to the private folder under temporaryCopyName(storedName), replacing an
// earlier copy, and opens the copy through the DesktopOpener. Every failure is shown as an
// error box through the prompt service; returns the copy's path, or empty after a failure.
QString openTemporaryCopy(const QString &storedName, const QByteArray &bytes);

} // namespace kavro
