-- Equipment structure: the tree rows, the write-off filter, loop refusal and what
-- deleting an equipment does to its subassemblies and lists.
--
--   A (1)                  active
--   ├── B (2)              active
--   │   └── C (3)          active
--   ├── D (4)              written off
--   │   └── E (5)          active
--   └── F (6)              active, no maintenance model: never listed
--   G (7)                  active, its own parent (left for the screen's repair)

INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Empresa');
INSERT INTO kavro_fis.categoria (id_categoria, descricao) VALUES (1, 'Máquinas');
INSERT INTO kavro_fis.marca_bem (id_marca_bem, codigo_marca_bem, descricao) VALUES (1, 1, 'Marca');
INSERT INTO kavro_fis.modelo_bem (id_modelo_bem, id_marca_bem, codigo_modelo_bem, descricao) VALUES (1, 1, 1, 'Modelo');
INSERT INTO kavro_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria, id_marca_bem,
                           id_modelo_bem, data_aquisicao, data_baixa)
SELECT 9000 + n, 1, n, 'Bem ' || n, 1, 1, 1, '2024-01-10',
       CASE WHEN n = 4 THEN timestamp '2025-03-31' END
  FROM generate_series(1, 7) n;

INSERT INTO kavro_man.modelo (sequencial_modelo, codigo_modelo, descricao, id_modelo_bem) VALUES (1, 1, 'Modelo', 1);

INSERT INTO kavro_man.objeto_industria
  (sequencial_objeto_industria, sequencial_objeto_pai, id_bem, descricao, tipo, sequencial_modelo)
VALUES (1, NULL, 9001, 'A', 1, 1),
       (2, 1,    9002, 'B', 1, 1),
       (3, 2,    9003, 'C', 1, 1),
       (4, 1,    9004, 'D', 1, 1),
       (5, 4,    9005, 'E', 1, 1),
       (6, 1,    9006, 'F', 1, NULL),
       (7, 7,    9007, 'G', 1, 1);

DO $$
DECLARE
  -- root, list-all, baixados, ambos → keys in tree order, as "nivel:key:parent"
  casos constant text[][] := ARRAY[
    ['1', '0', '0',    '0', '1:1:0 1:2:1 2:3:2 2:5:4'],
    ['1', '0', '1',    '0', '1:4:1'],
    ['1', '0', '0',    '1', '1:1:0 1:2:1 1:4:1 2:3:2 2:5:4'],
    ['1', '0', NULL,   '1', '1:1:0 1:2:1 1:4:1 2:3:2 2:5:4'],
    ['1', '0', NULL,   '0', ''],
    ['1', '1', '0',    '1', '1:2:1 1:4:1 2:3:2 2:5:4'],
    ['-1', '0', '0',   '1', ''],
    -- a row that is its own parent (before the screen's repair) ends the descent
    ['7', '0', '0',    '0', '1:7:7 1:7:7']
  ];
  c text[];
  v_got text;
BEGIN
  FOREACH c SLICE 1 IN ARRAY casos LOOP
    SELECT coalesce(string_agg(t.nivel || ':' || t.sequencial_objeto_industria || ':' || t.sequencial_objeto_pai, ' '
                               ORDER BY t.nivel, t.sequencial_objeto_pai, t.sequencial_objeto_industria, t.tipo), '')
      INTO v_got
      FROM kavro_man.arvore_objeto_industria(c[1]::numeric, c[1]::numeric, c[2]::numeric,
                                              c[3]::numeric, c[4]::numeric) t;
    ASSERT v_got = c[5], format('tree %s: got "%s", want "%s"', c, v_got, c[5]);
  END LOOP;
END $$;

-- A parent link that closes a loop is refused; a harmless move is not.
DO $$
BEGIN
  BEGIN
    UPDATE kavro_man.objeto_industria SET sequencial_objeto_pai = 3 WHERE sequencial_objeto_industria = 1;
    RAISE EXCEPTION 'a loop A → C → B → A was accepted';
  EXCEPTION WHEN raise_exception THEN
    ASSERT SQLERRM LIKE 'O equipamento 1 não pode%', SQLERRM;
  END;
  BEGIN
    UPDATE kavro_man.objeto_industria SET sequencial_objeto_pai = 5 WHERE sequencial_objeto_industria = 4;
    RAISE EXCEPTION 'a loop D → E → D was accepted';
  EXCEPTION WHEN raise_exception THEN
    ASSERT SQLERRM LIKE 'O equipamento 4 não pode%', SQLERRM;
  END;
  -- below a self-parent row the climb still ends
  UPDATE kavro_man.objeto_industria SET sequencial_objeto_pai = 7 WHERE sequencial_objeto_industria = 6;
  UPDATE kavro_man.objeto_industria SET sequencial_objeto_pai = 1 WHERE sequencial_objeto_industria = 6;
END $$;

-- Deleting an equipment takes its lists and files with it and leaves its
-- subassemblies at the top; its asset cannot go while the equipment row is there.
INSERT INTO kavro_man.ferramenta (sequencial_ferramenta, codigo_ferramenta, descricao) VALUES (1, 10, 'Chave');
INSERT INTO kavro_man.ferramenta_objeto (sequencial_ferramenta_objeto, sequencial_objeto_industria, sequencial_ferramenta)
VALUES (nextval('kavro_man.sq_ferramenta_objeto'), 2, 1);
INSERT INTO kavro_man.anexo_equipamento (id_anexo, sequencial_objeto_industria, nome_arquivo, arquivo)
VALUES (nextval('kavro_man.sq_anexo_equipamento'), 2, 'manual.txt', '\x6f6c61');

DO $$
BEGIN
  BEGIN
    DELETE FROM kavro_fis.bem WHERE id_bem = 9002;
    RAISE EXCEPTION 'an asset with equipment data was deleted';
  EXCEPTION WHEN foreign_key_violation THEN
    NULL;
  END;
  DELETE FROM kavro_man.objeto_industria WHERE sequencial_objeto_industria = 2;
  ASSERT (SELECT sequencial_objeto_pai FROM kavro_man.objeto_industria WHERE sequencial_objeto_industria = 3) IS NULL,
         'the subassembly of a deleted equipment keeps a parent';
  ASSERT NOT EXISTS (SELECT 1 FROM kavro_man.ferramenta_objeto WHERE sequencial_objeto_industria = 2),
         'tools of a deleted equipment remain';
  ASSERT NOT EXISTS (SELECT 1 FROM kavro_man.anexo_equipamento WHERE sequencial_objeto_industria = 2),
         'files of a deleted equipment remain';
END $$;
