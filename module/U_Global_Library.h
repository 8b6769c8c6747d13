#pragma once

#include "data/Connection.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPalette>
#include <QPointer>

#include <optional>

// One style of a grid element: plain data a grid applies to itself.
struct TGridStyle
{
    QColor background;
    QColor text;
    QFont font;
};

// A grid style sheet: the styles of each element of a (banded) table view.
struct TGridStyleSheet
{
    QString caption;
    TGridStyle content;
    TGridStyle contentEven;
    TGridStyle contentOdd;
    TGridStyle selection;
    TGridStyle inactive; // selection of a grid without focus
    TGridStyle footer;
    TGridStyle group;
    TGridStyle groupByBox;
    TGridStyle header;
    TGridStyle indicator;
    TGridStyle preview;
    std::optional<TGridStyle> bandHeader; // banded views only

    // Palette of a view showing these styles (base, alternate rows, highlight).
    QPalette palette(const QPalette &base = QPalette()) const;
};

// A list of pictures of one size, drawn with transparency.
struct TImageList
{
    QSize size;
    QList<QImage> images;
    int count() const { return int(images.size()); }
    // An empty image for an index outside the list (screens draw nothing then).
    QImage image(int index) const;
};

// The session holder: the module's one database connection and the grid styles and
// pictures that screens share. Created at load with the connection closed; every
// opening of the connection runs the session set-up (role, language, company).
class TGlobal_Library : public QObject
{
    Q_OBJECT
public:
    explicit TGlobal_Library(QObject *parent = nullptr);
    ~TGlobal_Library() override;

    kavro::Connection DBXConnection;

    TGridStyleSheet Default;  // plain table views
    TGridStyleSheet Default2; // banded table views
    TGridStyle cxStyle8;
    TGridStyle cxStyle19;

    TImageList ImageListVeiculos; // silhouette of fleet type n
    TImageList ImageListPneus;    // 0 a mounted tyre, 1 an empty place

    // The company the set-up puts the session in: "DEFAULT COMPANY" read with the
    // module's locale; missing, empty or unreadable gives 0.
    static double defaultCompany(const kavro::Connection &connection);

    // The session set-up, run after every opening of DBXConnection.
    static void SetupSession(kavro::Connection &connection);

    // Opens a new session with the settings just given (DBSyncXE); a failure is thrown
    // and remembered.
    void Connect();
    // Opens the connection when it is closed (an export that needs it). A failure that
    // repeats word for word the one already reported for the same settings stops the
    // caller silently (kavro::Abort): the user saw that message once already.
    void EnsureConnected();

private:
    QString FFailedOpening; // what the last failed opening reported; empty after a success
};

// The module-wide reference; null before load and after LibExit.
extern QPointer<TGlobal_Library> Global_Library;
