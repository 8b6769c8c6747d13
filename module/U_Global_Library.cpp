#include "module/U_Global_Library.h"

#include "module/ModuleLocale.h"
#include "module/RolePassword.h"
#include "module/SchemaVersion.h"

#include "data/Abort.h"

#include <QPainter>
#include <QPainterPath>

QPointer<TGlobal_Library> Global_Library;

namespace {

// Verdana and Tahoma are not on Debian: DejaVu Sans takes their place with the same metrics class.
QFont styleFont(const QString &family, int points, bool bold = false)
{
    QFont font(family, points, bold ? QFont::Bold : QFont::Normal);
    font.setFamilies({family, QStringLiteral("DejaVu Sans")});
    return font;
}

QFont verdana8() { return styleFont(QStringLiteral("Verdana"), 8); }

TGridStyleSheet makeSheet(bool banded)
{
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

QImage blank(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Fleet type 0: a motorcycle seen from above (one wheel in front, one behind).
QImage motorcycle(QSize size)
{
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x20, 0x20));
    p.drawRoundedRect(QRectF(20, 2, 8, 16), 3, 3);  // front tyre
    p.drawRoundedRect(QRectF(20, 52, 8, 16), 3, 3); // rear tyre
    p.setBrush(QColor(0xB0, 0x1E, 0x1E));
    p.drawRoundedRect(QRectF(17, 14, 14, 40), 6, 6); // tank and seat
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9, 17), QPointF(39, 17)); // handlebar
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.drawRoundedRect(QRectF(19, 32, 10, 16), 4, 4); // seat
    return image;
}

// Fleet type 1: a car seen from above, four wheels and a spare.
QImage car(QSize size)
{
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x20, 0x20));
    for (const QRectF &wheel : {QRectF(5, 10, 6, 13), QRectF(37, 10, 6, 13), QRectF(5, 48, 6, 13),
                                QRectF(37, 48, 6, 13)})
        p.drawRoundedRect(wheel, 2, 2);
    p.setPen(QPen(QColor(0x10, 0x30, 0x60), 1));
    p.setBrush(QColor(0x2E, 0x6D, 0xB4));
    p.drawRoundedRect(QRectF(9, 2, 30, 66), 9, 9); // body
    p.setBrush(QColor(0xBF, 0xDD, 0xF2));
    QPainterPath windshield;
    windshield.moveTo(13, 24);
    windshield.lineTo(35, 24);
    windshield.lineTo(32, 16);
    windshield.lineTo(16, 16);
    windshield.closeSubpath();
    p.drawPath(windshield);
    p.drawRect(QRectF(15, 54, 18, 6)); // rear window
    p.setBrush(QColor(0x25, 0x5A, 0x96));
    p.drawRoundedRect(QRectF(14, 26, 20, 26), 3, 3); // roof
    return image;
}

QImage mountedTyre(QSize size)
{
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(8, 3, 32, 64);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0x26, 0x26, 0x26));
    p.drawRoundedRect(body, 8, 8);
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 2));
    for (int y = 9; y < 66; y += 7) { // tread
        p.drawLine(QPointF(12, y), QPointF(22, y + 3));
        p.drawLine(QPointF(36, y), QPointF(26, y + 3));
    }
    return image;
}

QImage emptyPlace(QSize size)
{
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPen dashed(QColor(0x80, 0x80, 0x80), 2, Qt::DashLine);
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(9, 4, 30, 62), 8, 8);
    return image;
}

} // namespace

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
    return index >= 0 && index < images.size() ? images[index] : QImage();
}

TGlobal_Library::TGlobal_Library(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("Global_Library"));
    DBXConnection.setSessionSetup(&TGlobal_Library::SetupSession);

    Default = makeSheet(false);
    Default2 = makeSheet(true);
    cxStyle8 = {QColor(0xDE, 0xDE, 0xBC), QPalette().color(QPalette::WindowText), verdana8()};
    cxStyle19 = {QColor(0x3A, 0x6E, 0xA5), Qt::white, styleFont(QStringLiteral("Tahoma"), 10, true)};

    const QSize pictureSize(48, 70);
    ImageListVeiculos = {pictureSize, {motorcycle(pictureSize), car(pictureSize)}};
    ImageListPneus = {pictureSize, {mountedTyre(pictureSize), emptyPlace(pictureSize)}};
}

TGlobal_Library::~TGlobal_Library()
{
    DBXConnection.close();
}

double TGlobal_Library::defaultCompany(const kavro::Connection &connection)
{
    const QString text = connection.param(QStringLiteral("DEFAULT COMPANY"));
    bool ok = false;
    const double company = kavro::parseNumber(text, &ok);
    return ok ? company : 0.0;
}

void TGlobal_Library::SetupSession(kavro::Connection &connection)
{
    // PostgreSQL has no password on SET ROLE: the session first proves it knows the role's
    // password to a server check, then takes the role (membership is the real gate).
    connection.exec(QStringLiteral("select kavro.pkg_kavro_verifica_senha_papel(:senha)"),
                    {{QStringLiteral("senha"), kavro::readRolePassword()}});
    connection.exec(QStringLiteral("SET ROLE kavro_user"));
    checkSchemaVersion(connection);
    connection.exec(QStringLiteral("CALL kavro.set_nls_parameters()"));
    connection.exec(QStringLiteral("CALL kavro.pkg_kavro_set_empresa(:empresa)"),
                    {{QStringLiteral("empresa"), defaultCompany(connection)}});
}

void TGlobal_Library::Connect()
{
    FFailedOpening.clear();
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
        if (!FFailedOpening.isEmpty() && reported == FFailedOpening)
            throw kavro::Abort();
        FFailedOpening = reported;
        throw;
    }
    FFailedOpening.clear();
}
