#!/usr/bin/env bash
# scripts/upgrade-schema on a database with data at the first schema version, installed
# before versions were kept (no version table): every migration applied, the version
# recorded, every row kept; a second run changes nothing.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
db=kavro_upgrade_$$
admin=(-h "$KAVRO_PGHOST" -p "$KAVRO_PGPORT" -U "$KAVRO_ADMIN_USER" -d "$db")
cleanup() { dropdb "${admin[@]:0:6}" --if-exists "$db" 2>/dev/null || true; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
sql() { psql -X -q -At -v ON_ERROR_STOP=1 "${admin[@]}" "$@"; }

createdb "${admin[@]:0:6}" "$db"
KAVRO_ROLE_PASSWORD=$KAVRO_ROLE_PASSWORD sql -f "$ROOT/database/install.sql"
sql -c "DROP TABLE kavro.versao_esquema"
sql <<'SQL'
INSERT INTO kavro_fis.empresa VALUES (1, 'EMPRESA UM');
INSERT INTO kavro_fis.parametro_patrimonio (codigo_empresa, considera_depreciacao_acum) VALUES (1, 0);
INSERT INTO kavro_fis.categoria (id_categoria, descricao, calcular_depreciacao, taxa_depreciacao, vida_util,
                                 nao_informar_data_ativacao) VALUES (1, 'MOVEIS', 1, 10, 10, 0);
INSERT INTO kavro_fis.marca_bem VALUES (1, 101, 'MARCA');
INSERT INTO kavro_fis.modelo_bem VALUES (1, 1, 1001, 'MODELO');
INSERT INTO kavro_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria, id_marca_bem, id_modelo_bem,
                           data_aquisicao, valor_aquisicao)
SELECT g, 1, 1000 + g, 'BEM ' || g, 1, 1, 1, timestamp '2024-01-10', 100 * g FROM generate_series(1, 50) g;
SQL
rows="SELECT md5(string_agg(concat_ws('|', id_bem, codigo_empresa, codigo_bem, descricao, id_categoria,
                                      data_aquisicao, valor_aquisicao), ',' ORDER BY id_bem)) FROM kavro_fis.bem"
before=$(sql -c "$rows")

"$ROOT/scripts/upgrade-schema" "${admin[@]}" >/dev/null 2>&1 || fail "upgrade"
shopt -s nullglob
migrations=("$ROOT"/database/migrations/[0-9][0-9][0-9][0-9]_*.sql)
newest=1
((${#migrations[@]})) && newest=$((10#$(basename "${migrations[-1]}" | cut -c1-4)))
[ "$(sql -c "SELECT max(versao) FROM kavro.versao_esquema")" = "$newest" ] || fail "version not $newest"
[ "$(sql -c "$rows")" = "$before" ] || fail "rows changed by the upgrade"

versions=$(sql -c "SELECT count(*) FROM kavro.versao_esquema")
"$ROOT/scripts/upgrade-schema" "${admin[@]}" >/dev/null 2>&1 || fail "second upgrade"
[ "$(sql -c "SELECT count(*) FROM kavro.versao_esquema")" = "$versions" ] || fail "a second run applied again"
echo PASS
