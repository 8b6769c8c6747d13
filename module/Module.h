#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

// The module's boundary: load and unload steps and what the four exports do. The
// extern "C" functions in Exports.cpp only wrap these in the error guard.
namespace kavro::module {

// Load steps, once, at the first export call (see include/kavro_bens.h for why):
// the QApplication (the host's, or one of our own), the session holder, the global
// search dialog. Must run on the thread of the application object.
void ensureLoaded();
bool isLoaded();
// True when the module created the QApplication it runs in.
bool ownsApplication();

void dbSyncXE(const char *settings);
void setEmpresa(double company);
void exFBem(int modal);
void libExit();

// The server clock passes when it is within 3 hours of the local one, both ends included,
// compared at whole seconds.
bool clockAcceptable(const QDateTime &server, const QDateTime &local);
inline constexpr QStringView clockWarning = u"Data/hora do servidor é muito diferente do computador local.";

// A new asset list (it creates its record screen), registered for LibExit.
QWidget *createAssetList();

// Windows the module made that LibExit must delete if they still exist.
void registerModuleWindow(QWidget *window);

} // namespace kavro::module

// The current asset list; null when none.
extern QPointer<QWidget> F_Bem;
