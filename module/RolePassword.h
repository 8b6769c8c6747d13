#pragma once

#include <QString>

namespace kavro {

// The password of the application role kavro_user, a setting of the module: the
// environment variable KAVRO_ROLE_PASSWORD, else "role_password=" in
// $XDG_CONFIG_HOME/kavro/bens.conf (~/.config when unset), a file only its owner may
// read. Throws std::runtime_error with a message for the user when neither gives one.
// The value is never logged nor shown.
QString readRolePassword();

QString rolePasswordFile();

} // namespace kavro
