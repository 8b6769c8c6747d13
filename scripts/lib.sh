# Shared steps of the project's commands. Sourced, not run.

KAVRO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian packages the project needs to build, test and run.
KAVRO_PACKAGES=(g++ cmake make pkg-config qt6-base-dev libpq-dev libbenchmark-dev
                postgresql postgresql-contrib fonts-dejavu-core locales xvfb xauth
                qt6-translations-l10n adwaita-icon-theme dpkg-dev)

kavro_log() { printf '==> %s\n' "$*" >&2; }

# Installs what is missing (only as root; others are told what to install) and makes sure
# the Brazilian locale exists for the server's messages.
kavro_install_deps() {
  local missing=() p
  for p in "${KAVRO_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    if [ "$(id -u)" -ne 0 ]; then
      kavro_log "missing packages: ${missing[*]} (install them as root: apt-get install ${missing[*]})"
      return 1
    fi
    kavro_log "installing ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
  if [ "$(id -u)" -eq 0 ] && ! locale -a 2>/dev/null | grep -qi '^pt_BR\.utf8$'; then
    kavro_log "generating locale pt_BR.UTF-8"
    sed -i 's/^# *\(pt_BR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^pt_BR.UTF-8 UTF-8' /etc/locale.gen || echo 'pt_BR.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
  fi
}

# Configures and builds into $1 (default build/): every target, or only the targets named
# after the folder.
kavro_build() {
  local dir=${1:-$KAVRO_ROOT/build}
  local targets=("${@:2}")
  kavro_log "building ${targets[*]:-everything} in $dir"
  local launcher=()
  # ccache, when installed, makes rebuilds and further work trees cheap.
  command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$KAVRO_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
  cmake --build "$dir" -j "$(nproc)" ${targets[@]/#/--target=}
}
