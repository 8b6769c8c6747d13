#!/usr/bin/env bash
# kavro-host as an administrator scripts it: the exit code and stderr of a session that
# opens, of a refused password (the password never written) and of missing settings.
# Usage: host-test.sh PATH_OF_kavro-host
set -uo pipefail
host=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen
unset KAVRO_SERVER_NAME KAVRO_USER_NAME KAVRO_DEFAULT_COMPANY
: "${KAVRO_USER_FULL:?run with the settings of the test cluster}"
server=$(. "$KAVRO_DB_DIR/client/kavro.env"; echo "$KAVRO_SERVER_NAME")

err=$(KAVRO_PASSWORD=$KAVRO_USER_FULL_PASSWORD "$host" --check --server "$server" --user "$KAVRO_USER_FULL" 2>&1 >/dev/null)
rc=$?
[ $rc -eq 0 ] || fail "a good login ended with $rc: $err"

wrong=Errada-$$-senha
err=$(KAVRO_PASSWORD=$wrong "$host" --check --server "$server" --user "$KAVRO_USER_FULL" 2>&1 >/dev/null)
rc=$?
[ $rc -eq 1 ] || fail "a refused password ended with $rc"
reports=$(grep -c 'kavro-host: erro:' <<<"$err")
[ "$reports" -eq 1 ] || fail "a refused password is not reported once: $err"
grep -q -- "$wrong" <<<"$err" && fail "the password was written: $err"

err=$(KAVRO_PASSWORD=x "$host" --check 2>&1 >/dev/null)
rc=$?
[ $rc -eq 1 ] && grep -q "SERVER NAME não informado" <<<"$err" || fail "no server: $rc $err"
echo PASS
