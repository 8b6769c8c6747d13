#include "module/QtTranslations.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QTranslator>

namespace kavro::module {

namespace {

// qtbase_pt_BR leaves the key names of menu shortcuts in English ("Alt+Return", "Ins");
// a Brazilian keyboard reads "Enter", "Insert", "Delete".
class CatalogueWithKeyNames : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        if (qstrcmp(context, "QShortcut") == 0) {
            static const QHash<QByteArray, QString> keys{
                {"Return", QStringLiteral("Enter")},     {"Ins", QStringLiteral("Insert")},
                {"Del", QStringLiteral("Delete")},       {"PgUp", QStringLiteral("Page Up")},
                {"PgDown", QStringLiteral("Page Down")}, {"Space", QStringLiteral("Espaço")},
            };
            const auto found = keys.constFind(QByteArray(sourceText));
            if (found != keys.cend())
                return *found;
        }
        return QTranslator::translate(context, sourceText, disambiguation, n);
    }

    bool isEmpty() const override { return false; }
};

CatalogueWithKeyNames *&current()
{
    static CatalogueWithKeyNames *catalogue = nullptr;
    return catalogue;
}

} // namespace

bool QtTranslations::hostHasOwn()
{
    // A catalogue for Qt answers its standard button texts; without one they come back as given.
    const QString yes = QStringLiteral("&Yes");
    return QCoreApplication::translate("QPlatformTheme", "&Yes") != yes;
}

bool QtTranslations::install()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || current() || hostHasOwn())
        return false;
    auto *catalogue = new CatalogueWithKeyNames;
    // Without the Debian package the key names still read in Portuguese; the rest stays Qt's.
    (void)catalogue->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    QCoreApplication::installTranslator(catalogue);
    current() = catalogue;
    return true;
}

void QtTranslations::remove()
{
    CatalogueWithKeyNames *catalogue = current();
    current() = nullptr;
    if (!catalogue)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::removeTranslator(catalogue);
    delete catalogue;
}

bool QtTranslations::installed()
{
    return current() != nullptr;
}

} // namespace kavro::module
