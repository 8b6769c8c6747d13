-- Which assets changed, for lists that refresh only what changed since they last read.
--
-- One row per asset ever written: the transaction that last wrote the asset row or one of
-- the rows the asset list shows with it (its vehicle row, its equipment row, the exit-note
-- items that tell how it was written off). A deleted asset keeps its row, so a reader
-- learns about the deletion too.
--
-- The stamp is the writing transaction's id, not a sequence number: a client keeps the
-- snapshot it read under (pg_current_snapshot()) and later asks for the stamps that were
-- not visible in it. A transaction that took its stamp early but committed after the read
-- is still invisible in that snapshot, so it is never missed, which a "greater than the
-- highest number seen" test over a sequence cannot promise.
--
-- Descriptions the list joins from catalogues (company, category, brand, model,
-- supplier, location, cost object, write-off type, entry note) and the employee's
-- visibility flags are not tracked: a change there reaches an open list on its next full
-- read ("Atualizar", F9).
CREATE TABLE kavro_fis.bem_alteracao (
    id_bem  numeric(15) NOT NULL,
    xid     xid8        NOT NULL,
    CONSTRAINT pk_bem_alteracao PRIMARY KEY (id_bem)
);
CREATE INDEX ix_bem_alteracao_xid ON kavro_fis.bem_alteracao (xid);

-- Statement triggers with transition tables: a bulk write stamps its assets in one
-- statement. Ordered by key so that two bulk writers take the stamp rows' locks in the
-- same order.
CREATE FUNCTION kavro_fis.tg_bem_alteracao_novas() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO kavro_fis.bem_alteracao (id_bem, xid)
  SELECT DISTINCT n.id_bem, pg_current_xact_id() FROM novas n WHERE n.id_bem IS NOT NULL ORDER BY 1
  ON CONFLICT (id_bem) DO UPDATE SET xid = EXCLUDED.xid;
  RETURN NULL;
END $$;

CREATE FUNCTION kavro_fis.tg_bem_alteracao_antigas() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO kavro_fis.bem_alteracao (id_bem, xid)
  SELECT DISTINCT a.id_bem, pg_current_xact_id() FROM antigas a WHERE a.id_bem IS NOT NULL ORDER BY 1
  ON CONFLICT (id_bem) DO UPDATE SET xid = EXCLUDED.xid;
  RETURN NULL;
END $$;

-- An update stamps the asset it leaves and the one it reaches (a vehicle row moved to
-- another asset changes both rows of the list).
DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['kavro_fis.bem', 'kavro_fro.equipamento', 'kavro_man.objeto_industria',
                           'kavro_mat.item_nota_servico'] LOOP
    EXECUTE format('CREATE TRIGGER tg_bem_alteracao_ins AFTER INSERT ON %s REFERENCING NEW TABLE AS novas '
                   'FOR EACH STATEMENT EXECUTE FUNCTION kavro_fis.tg_bem_alteracao_novas()', t);
    EXECUTE format('CREATE TRIGGER tg_bem_alteracao_upd_novas AFTER UPDATE ON %s REFERENCING NEW TABLE AS novas '
                   'FOR EACH STATEMENT EXECUTE FUNCTION kavro_fis.tg_bem_alteracao_novas()', t);
    EXECUTE format('CREATE TRIGGER tg_bem_alteracao_upd_antigas AFTER UPDATE ON %s REFERENCING OLD TABLE AS antigas '
                   'FOR EACH STATEMENT EXECUTE FUNCTION kavro_fis.tg_bem_alteracao_antigas()', t);
    EXECUTE format('CREATE TRIGGER tg_bem_alteracao_del AFTER DELETE ON %s REFERENCING OLD TABLE AS antigas '
                   'FOR EACH STATEMENT EXECUTE FUNCTION kavro_fis.tg_bem_alteracao_antigas()', t);
  END LOOP;
END $$;
