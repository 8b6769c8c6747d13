#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a temporary root and uses what it installed:
# the host's help and the library it picks, the library without its debug information
# (which is in the -dbgsym package), the C host against the installed library, and the
# installed schema script with its seed on an empty database of the test cluster.
# Usage: package-test.sh BUILD_DIR PATH_OF_tst_c_host
set -euo pipefail
build=$1 c_host=$2
work=$(mktemp -d /tmp/kavro-package-XXXXXX)
db=kavro_pkg_$$
admin=(-h "$KAVRO_PGHOST" -p "$KAVRO_PGPORT" -U "$KAVRO_ADMIN_USER")
cleanup() { dropdb "${admin[@]}" --if-exists "$db" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work"/out/kavro-bens_*.deb)
ls "$work"/out/kavro-bens-dbgsym_*.ddeb >/dev/null || fail "no debug-symbol package"
dpkg-deb -x "$deb" "$work/root"
root=$work/root/usr

"$root/bin/kavro-host" --help >/dev/null || fail "installed host --help"
picked=$("$root/bin/kavro-host" --which-library)
[ "$picked" = "$root/lib/kavro/libkavro_bens.so" ] || fail "installed host picks $picked"
readelf -S "$root/lib/kavro/libkavro_bens.so" | grep -q '\.debug_info' && fail "library ships debug information"

QT_QPA_PLATFORM=offscreen "$c_host" "$root/lib/kavro/libkavro_bens.so" | grep -q PASS \
  || fail "C host against the installed library"

createdb "${admin[@]}" "$db"
KAVRO_ROLE_PASSWORD=$KAVRO_ROLE_PASSWORD "$root/share/kavro/scripts/install-schema" --seed 1 "EMPRESA TESTE" \
  "${admin[@]}" -d "$db" 2>/dev/null || fail "installed install-schema"
seeded=$(psql -X -At "${admin[@]}" -d "$db" -c "SELECT (SELECT razao_social FROM kavro_fis.empresa),
                                                      (SELECT count(*) > 0 FROM kavro_fis.categoria)")
[ "$seeded" = "EMPRESA TESTE|t" ] || fail "installed schema and seed: $seeded"
echo PASS
