#!/usr/bin/env bash
# scripts/add-login on a fresh database of the test cluster: run twice (the second time with
# other options), then a session of the new login sees its employee row, its company and
# not the other, and its password works while the command line never carried it.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
db=kavro_login_$$ login=kavro_t$$
admin=(-h "$KAVRO_PGHOST" -p "$KAVRO_PGPORT" -U "$KAVRO_ADMIN_USER")
cleanup() {
  dropdb "${admin[@]}" --if-exists "$db" 2>/dev/null || true
  psql -X -q "${admin[@]}" -d postgres -c "DROP ROLE IF EXISTS $login" 2>/dev/null || true
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
as_admin() { psql -X -At -v ON_ERROR_STOP=1 "${admin[@]}" -d "$db" "$@"; }

createdb "${admin[@]}" -T "$KAVRO_TEMPLATE_DB" "$db"
as_admin -q -c "INSERT INTO kavro_fis.empresa VALUES (1, 'UM'), (2, 'DOIS')"

export KAVRO_LOGIN_PASSWORD=Senha-de-teste-1
"$ROOT/scripts/add-login" "$login" --companies 1,2 -- "${admin[@]}" -d "$db" >/dev/null || fail "first run"
"$ROOT/scripts/add-login" "$login" --name "Zé d'Ávila" --companies 2 --no-delete --sees veiculos \
  -- "${admin[@]}" -d "$db" >/dev/null || fail "second run"
if KAVRO_LOGIN_PASSWORD=x "$ROOT/scripts/add-login" "$login" --companies 9 -- "${admin[@]}" -d "$db" >/dev/null 2>&1; then
  fail "an unknown company was accepted"
fi

rows=$(as_admin -c "SELECT (SELECT count(*) FROM kavro_rh.funcionario WHERE username = '$login'),
                          (SELECT count(*) FROM kavro.usuario_permissao WHERE username = '$login')")
[ "$rows" = "1|1" ] || fail "employee and permission rows: $rows"

seen=$(PGPASSWORD=$KAVRO_LOGIN_PASSWORD psql -X -q -At -v ON_ERROR_STOP=1 -h "$KAVRO_PGHOST" -p "$KAVRO_PGPORT" \
         -U "$login" -d "$db" -c "SET ROLE kavro_user" -c "
  SELECT f.nome, f.visualiza_bens_patrimoniais, f.visualiza_bens_veiculos, kavro.permissao_empresa(1),
         kavro.permissao_empresa(2), kavro.pkg_kavro_get_no_delete(), kavro.pkg_kavro_get_no_insert()
    FROM kavro_rh.funcionario f WHERE f.username = session_user") || fail "login session"
[ "$seen" = "Zé d'Ávila|0|1|0|1|1|0" ] || fail "the login sees: $seen"
echo PASS
