/* A host written in plain C with no Qt of its own: the library must create its own
 * QApplication, connect, switch company, show a non-modal list, and clean up in LibExit.
 * Usage: tst_c_host path/to/libkavro_bens.so (the demo database from the KAVRO_* variables; nothing is written). */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef void (*DBSyncXE_t)(void *, void *, const char *);
typedef void (*SetEmpresa_t)(double);
typedef void (*Ex_F_Bem_t)(void *, int);
typedef void (*LibExit_t)(void);

static int fail(const char *what)
{
    fprintf(stderr, "FAIL: %s\n", what);
    return 1;
}

int main(int argc, char **argv)
{
    if (argc < 2)
        return fail("usage: tst_c_host libkavro_bens.so");
    void *library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "%s\n", dlerror());
        return fail("dlopen");
    }
    /* POSIX's way of turning dlsym's result into a function pointer. */
    DBSyncXE_t dbSync;
    SetEmpresa_t setEmpresa;
    Ex_F_Bem_t exFBem;
    LibExit_t libExit;
    *(void **)&dbSync = dlsym(library, "DBSyncXE");
    *(void **)&setEmpresa = dlsym(library, "SetEmpresa");
    *(void **)&exFBem = dlsym(library, "Ex_F_Bem");
    *(void **)&libExit = dlsym(library, "LibExit");
    if (!dbSync || !setEmpresa || !exFBem || !libExit)
        return fail("an export is missing");
    /* Only the four exports are visible. */
    if (dlsym(library, "Global_Library") || dlsym(library, "F_Bem"))
        return fail("an internal symbol is exported");

    const char *host = getenv("KAVRO_PGHOST");
    const char *port = getenv("KAVRO_PGPORT");
    const char *user = getenv("KAVRO_USER_FULL");
    const char *password = getenv("KAVRO_USER_FULL_PASSWORD");
    const char *database = getenv("KAVRO_DEMO_DB");
    if (host && port && user && password && database && getenv("KAVRO_ROLE_PASSWORD")) {
        char settings[2048];
        int n = snprintf(settings, sizeof settings,
                         "SERVER NAME=%s:%s/%s\r\nUSER NAME=%s\r\nPASSWORD=%s\r\nDEFAULT COMPANY=1",
                         host, port, database, user, password);
        if (n <= 0 || (size_t)n >= sizeof settings)
            return fail("settings too long");
        dbSync(NULL, NULL, settings);
        memset(settings, 0, sizeof settings);
        setEmpresa(2);
        exFBem(NULL, 0x100); /* low byte zero: non-modal, returns at once */
    } else {
        printf("no database settings: load and LibExit only\n");
        exFBem(NULL, 0);
    }
    libExit();
    if (dlclose(library) != 0)
        return fail("dlclose");
    printf("PASS\n");
    return 0;
}
