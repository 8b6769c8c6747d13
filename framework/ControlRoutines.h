#pragma once

#include <QString>

class QWidget;

namespace kavro {
class ClientDataSet;
}

// Locks or unlocks the input controls inside a container, recursively: plain and
// data-aware single-line edits become read-only (and stay enabled), other text editors,
// buttons (the tool bar's commands and the lookup buttons included), check boxes, radio
// groups and date edits are disabled. Classes are matched
// exactly; composite widgets (combo boxes, date and numeric edits, grids) are never
// entered, so their inner parts keep their state. Containers themselves are untouched.
void SetControlsEnabled(QWidget *container, bool enabled);

// Loads a picture file into a blob field of a data set in edit or insert state: a bitmap
// (".BMP") is converted to JPEG, any other file must be a JPEG and is stored as it is.
// In browse state nothing happens and no file is read. A file that cannot be read (see
// readUserFile) or is not such a picture throws with a clear message and the field keeps
// its content.
void LoadPictureIntoField(kavro::ClientDataSet &dataSet, const QString &fieldName, const QString &path);
