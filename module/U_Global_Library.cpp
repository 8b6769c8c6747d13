/*
 * Builds the module's session holder. The constructor registers SetupSession on DBXConnection,
 * fills the two grid style sheets and two single styles, and draws the fleet silhouettes and tyre
 * pictures into image lists. SetupSession runs on each opening of the connection, in a fixed
 * order: password check, role switch, schema version check, language parameters, then the company.
 * Connect forces a fresh session by forgetting the last failure and closing before it opens.
 * EnsureConnected opens only when closed, and it uses FFailedOpening to turn a failure that
 * repeats word for word into kavro::Abort.
 */
#include "module/U_Global_Library.h"

#include "module/ModuleLocale.h"
#include "module/RolePassword.h"
#include "module/SchemaVersion.h"
#include "ui/TyreArtwork.h"

#include "data/Abort.h"

#include <QPainter>

// Set at load. QPointer turns null by itself when the object it points to is destroyed.
QPointer<TGlobal_Library> Global_Library;

namespace {

// Verdana and Tahoma are not on Debian: DejaVu Sans takes their place with the same metrics class.
QFont styleFont(const QString &family, int points, bool bold = false)
{
    QFont font(family, points, bold ? QFont::Bold : QFont::Normal);
    // The family list gives a fallback: the named family is tried first, and the second family is
    // used when the first is not installed.
    font.setFamilies({family, QStringLiteral("DejaVu Sans")});
    return font;
}

QFont verdana8() { return styleFont(QStringLiteral("Verdana"), 8); }

// Both sheets share every element style. Only banded ones set bandHeader, which plain sheets leave
// as std::nullopt.
TGridStyleSheet makeSheet(bool banded)
{
    // Header text follows the running palette's window text, so it changes with the desktop
    // colours. Every other colour here is fixed.
    const QColor windowText = QPalette().color(QPalette::WindowText);
    const QColor buttonFace(0xD4, 0xD0, 0xC8);
    const QColor highlight(0x0A, 0x24, 0x6A);
    TGridStyleSheet s;
    s.caption = QStringLiteral("Windows Standard");
    s.content = {Qt::white, Qt::black, verdana8()};
    s.contentEven = {QColor(0xF1, 0xF0, 0xED), Qt::black, verdana8()};
    s.contentOdd = {Qt::white, Qt::black, verdana8()};
    s.selection = {highlight, Qt::white, verdana8()};
    s.inactive = {highlight, Qt::white, verdana8()};
    s.footer = {buttonFace, Qt::black, verdana8()};
    s.group = {QColor(0x80, 0x80, 0x80), buttonFace, verdana8()};
    s.groupByBox = {QColor(0x3A, 0x6E, 0xA5), Qt::white, verdana8()};
    s.header = {QColor(0xDE, 0xDE, 0xBC), windowText, verdana8()};
    s.indicator = {buttonFace, Qt::black, verdana8()};
    s.preview = {Qt::white, highlight, verdana8()};
    if (banded)
        s.bandHeader = TGridStyle{buttonFace, Qt::black, styleFont(QStringLiteral("Tahoma"), 10)};
    return s;
}

// A raster copy of one of the fleet's pictures at the given size.
template <class Paint>
QImage picture(QSize size, Paint paint)
{
    // Premultiplied ARGB with a transparent fill leaves everything the painter does not touch
    // see-through.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(p, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

} // namespace

// Maps the sheet onto the palette roles an item view reads. Odd rows become Base and even rows
// AlternateBase. Active and inactive highlight are set apart, so a grid without focus keeps its
// own selection colours.
QPalette TGridStyleSheet::palette(const QPalette &base) const
{
    QPalette p = base;
    p.setColor(QPalette::Base, contentOdd.background);
    p.setColor(QPalette::AlternateBase, contentEven.background);
    p.setColor(QPalette::Text, content.text);
    p.setColor(QPalette::Active, QPalette::Highlight, selection.background);
    p.setColor(QPalette::Active, QPalette::HighlightedText, selection.text);
    p.setColor(QPalette::Inactive, QPalette::Highlight, inactive.background);
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, inactive.text);
    return p;
}

QImage TImageList::image(int index) const
{
    // Bounds check: -1, or any index at or past count(), gives a null QImage. For example, index 2
    // of ImageListPneus, which holds two pictures.
    return index >= 0 && index < images.size() ? images[index] : QImage();
}

TGlobal_Library::TGlobal_Library(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("Global_Library"));
    // Registered before anything can open the connection, so even the first session gets the
    // set-up.
    DBXConnection.setSessionSetup(&TGlobal_Library::SetupSession);

    Default = makeSheet(false);
    Default2 = makeSheet(true);
    cxStyle8 = {QColor(0xDE, 0xDE, 0xBC), QPalette().color(QPalette::WindowText), verdana8()};
    cxStyle19 = {QColor(0x3A, 0x6E, 0xA5), Qt::white, styleFont(QStringLiteral("Tahoma"), 10, true)};

    const QSize pictureSize(48, 70);
    // Both outer lambdas take pictureSize by reference, and it lives through the whole
    // constructor. The inner painter lambdas copy their flag.
    auto silhouette = [&](int tipoFrota) {
        return picture(pictureSize, [tipoFrota](QPainter &p, const QRectF &box) {
            TyreArtwork::paintSilhouette(p, box, tipoFrota);
        });
    };
    auto tyre = [&](bool mounted) {
        return picture(pictureSize,
                       [mounted](QPainter &p, const QRectF &box) { TyreArtwork::paintTyre(p, box, mounted); });
    };
    // Silhouettes are made for fleet types 0 and 1 in that order, so image(n) matches type n. The
    // tyre list puts the mounted picture first.
    ImageListVeiculos = {pictureSize, {silhouette(0), silhouette(1)}};
    ImageListPneus = {pictureSize, {tyre(true), tyre(false)}};
}

TGlobal_Library::~TGlobal_Library()
{
    // Closes the session before the object goes away, so no open connection outlives
    // Global_Library.
    DBXConnection.close();
}

double TGlobal_Library::defaultCompany(const kavro::Connection &connection)
{
    const QString text = connection.param(QStringLiteral("DEFAULT COMPANY"));
    bool ok = false;
    const double company = kavro::parseNumber(text, &ok);
    // Only a successful parse is used. Whatever parseNumber returns with ok false is replaced by
    // 0.0.
    return ok ? company : 0.0;
}

void TGlobal_Library::SetupSession(kavro::Connection &connection)
{
    // PostgreSQL has no password on SET ROLE: the session first proves it knows the role's
    // password to a server check, then takes the role (membership is the real gate).
    connection.exec(QStringLiteral("select kavro.pkg_kavro_verifica_senha_papel(:senha)"),
                    {{QStringLiteral("senha"), kavro::readRolePassword()}});
    // The role switch comes after the password check. The version check, language and company
    // calls that follow all run under kavro_user.
    connection.exec(QStringLiteral("SET ROLE kavro_user"));
    checkSchemaVersion(connection);
    connection.exec(QStringLiteral("CALL kavro.set_nls_parameters()"));
    // Last step: the company comes from the connection's own "DEFAULT COMPANY" parameter, read
    // through defaultCompany.
    connection.exec(QStringLiteral("CALL kavro.pkg_kavro_set_empresa(:empresa)"),
                    {{QStringLiteral("empresa"), defaultCompany(connection)}});
}

void TGlobal_Library::Connect()
{
    // Forgetting the last failure first means a failure under the new settings is always thrown as
    // itself, even if its text repeats the previous one.
    FFailedOpening.clear();
    // Closing first forces open(), and so SetupSession, to run again even when a session is
    // already open.
    DBXConnection.close();
    EnsureConnected();
}

void TGlobal_Library::EnsureConnected()
{
    if (DBXConnection.isOpen())
        return;
    try {
        DBXConnection.open();
    } catch (const kavro::Abort &) {
        throw;
    } catch (const std::exception &e) {
        const QString reported = QString::fromUtf8(e.what());
        // Example: open fails with "timeout". FFailedOpening is empty, so the text is stored and
        // the exception rethrown for the caller to report. A second "timeout" matches and becomes
        // kavro::Abort. A different text replaces the stored one and is thrown.
        if (!FFailedOpening.isEmpty() && reported == FFailedOpening)
            throw kavro::Abort();
        FFailedOpening = reported;
        throw;
    }
    // A success forgets the last failure, so a later identical failure is reported again.
    FFailedOpening.clear();
}
