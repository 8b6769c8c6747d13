// The C entry points of libkavro_bens.so; each runs inside the error guard.
#include "include/kavro_bens.h"

#include "module/ErrorGuard.h"
#include "module/Module.h"

extern "C" {

void DBSyncXE(void *, void *, const char *settings)
{
    kavro::runGuarded([&] { kavro::module::dbSyncXE(settings); });
}

void SetEmpresa(double company)
{
    kavro::runGuarded([&] { kavro::module::setEmpresa(company); });
}

void Ex_F_Bem(void *, int modal)
{
    kavro::runGuarded([&] { kavro::module::exFBem(modal); });
}

void LibExit(void)
{
    kavro::runGuarded([] { kavro::module::libExit(); });
}

} // extern "C"
