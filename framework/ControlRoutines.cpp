/*
 * Holds two screen helpers: a recursive walk that locks or unlocks a container's input controls,
 * and a loader that stores a picture file in a data-set field as JPEG bytes. The walk looks at
 * each direct child. It decides what to switch by exact class, and what not to descend into by
 * inheritance. A subclass of a switched class is therefore left alone unless it is listed itself.
 * Picture failures are raised as std::runtime_error with a Portuguese message that names the path.
 */
#include "framework/ControlRoutines.h"

#include "components/kxPesquisa.h"
#include "data/ClientDataSet.h"
#include "ui/DBCheckBox.h"
#include "ui/DBDateEdit.h"
#include "ui/DBEdit.h"
#include "ui/DBRadioGroup.h"
#include "ui/DataAware.h"
#include "ui/UserFile.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTabBar>
#include <QToolButton>

#include <stdexcept>

using namespace kavro;

namespace {

template <class T>
bool isExactly(const QWidget *w)
{
    // Compares meta-objects, so no subclass ever matches; a class to be switched must be listed by
    // name, as DBEdit and DBCheckBox are.
    return w->metaObject() == &T::staticMetaObject;
}

bool isTextEditor(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QPlainTextEdit *>(w);
}

bool isSwitchable(const QWidget *w)
{
    // Text editors are matched by inheritance here; every other class is matched exactly.
    return isTextEditor(w) || isExactly<QPushButton>(w) || isExactly<QToolButton>(w)
        || isExactly<TkxPesquisa>(w) || isExactly<QCheckBox>(w) || isExactly<DBCheckBox>(w)
        || isExactly<DBRadioGroup>(w)
        || isExactly<QDateEdit>(w) || isExactly<DBDateEdit>(w);
}

// Widgets whose children are their own inner parts, not controls of the screen. A tool
// bar is not one of them: its command buttons are the screen's own (its extension arrow
// is a class of its own, so it is never matched).
bool isComposite(const QWidget *w)
{
    return DataAware::of(const_cast<QWidget *>(w)) || isTextEditor(w)
        || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
        || qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QAbstractButton *>(w)
        || qobject_cast<const QTabBar *>(w);
}

[[noreturn]] void pictureError(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

} // namespace

void SetControlsEnabled(QWidget *container, bool enabled)
{
    if (!container)
        return;
    const QList<QWidget *> children = container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child->isWindow())
            continue;
        // Descent happens before the child itself is looked at. A plain container such as a group
        // box is entered but never switched, because it is neither an exact edit nor a switchable
        // class.
        if (!isComposite(child) && !child->children().isEmpty())
            SetControlsEnabled(child, enabled);
        // Single-line edits are made read only instead of disabled, so they stay enabled; any
        // other text editor falls through to be disabled.
        if (isExactly<QLineEdit>(child) || isExactly<DBEdit>(child))
            static_cast<QLineEdit *>(child)->setReadOnly(!enabled);
        else if (isSwitchable(child))
            child->setEnabled(enabled);
    }
}

void LoadPictureIntoField(ClientDataSet &dataSet, const QString &fieldName, const QString &path)
{
    if (!dataSet.isEditing())
        return;
    Field &field = dataSet.fieldByName(fieldName);
    // Only the suffix picks the branch: "foto.bmp" and "FOTO.BMP" both give "BMP", and a file with
    // no suffix goes to the JPEG check.
    const QString extension = QFileInfo(path).suffix().toUpper();
    const QByteArray bytes = readUserFile(path);

    QByteArray jpeg;
    if (extension == u"BMP") {
        QImage image;
        if (!image.loadFromData(bytes, "BMP"))
            pictureError(QStringLiteral("O arquivo '%1' não é uma imagem bitmap válida.").arg(path));
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "JPG"))
            pictureError(QStringLiteral("Não foi possível converter '%1' para JPEG.").arg(path));
    } else {
        // Any other file must already be a JPEG; it is stored byte for byte.
        QImage image;
        if (!image.loadFromData(bytes, "JPG"))
            pictureError(QStringLiteral("O arquivo '%1' não é uma imagem JPEG válida.").arg(path));
        jpeg = bytes;
    }
    // Reached only after every check passed.
    field.setValue(jpeg);
}
