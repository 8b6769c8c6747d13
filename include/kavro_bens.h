/*
 * kavro_bens.h - the four entry points of libkavro_bens.so, the fixed-asset module.
 *
 * Call order: DBSyncXE once; then SetEmpresa and Ex_F_Bem as often as needed; LibExit
 * once, after the last screen has closed and before the library is unloaded. Every
 * call must come from the host's user-interface thread (the QApplication's thread); a
 * call from any other thread is refused at once, its message written to stderr (a
 * message box cannot be built off that thread).
 * Text arguments are UTF-8. None of them throws or returns an error: a failure is
 * shown to the user in a message box and the call returns.
 *
 * Load steps run once, at the first call of any entry point, not at dlopen: code run
 * from the loader's constructors runs under the dynamic loader's lock and possibly
 * before the host has created its QApplication, in which case the module would make a
 * second one. At the first call the module uses the host's QApplication or, when there
 * is none, creates its own (and LibExit deletes it again).
 *
 * The library is linked with -z nodelete: an unload cannot pull code from under an
 * event still queued for one of its objects.
 */
#ifndef KAVRO_BENS_H
#define KAVRO_BENS_H

#define KAVRO_BENS_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Connects the module's session. first and second are not used (pass NULL).
 * settings: lines "NAME=value" separated by CR LF, LF or CR; names without regard to
 * case, the first line of a name counts, values as written:
 *   SERVER NAME      a pg_service.conf service, a postgresql:// URI or host[:port]/database
 *   USER NAME        the database login
 *   PASSWORD         its password
 *   DEFAULT COMPANY  the company the session works in after every connect (0 when absent)
 * The text holds a password: the module never logs or shows it. */
KAVRO_BENS_EXPORT void DBSyncXE(void *first, void *second, const char *settings);

/* Sets the session's company until the next re-connect (which returns to DEFAULT COMPANY). */
KAVRO_BENS_EXPORT void SetEmpresa(double company);

/* Opens the asset list. first is not used. modal: only its low byte counts (256 is
 * false). Modal: after a check that the server clock is within 3 hours of the local
 * one, shows the list and returns when the user closes it. Non-modal: shows it and
 * returns at once; the host's event loop keeps it alive. */
KAVRO_BENS_EXPORT void Ex_F_Bem(void *first, int modal);

/* Deletes the module's windows and session (closing the connection), and the
 * QApplication when the module made it. */
KAVRO_BENS_EXPORT void LibExit(void);

#ifdef __cplusplus
}
#endif

#endif /* KAVRO_BENS_H */
