-- The write-off user is the login that set the write-off date, whatever the client sends.

INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'EMPRESA TESTE');
INSERT INTO kavro_fis.categoria (id_categoria, descricao) VALUES (1, 'MAQUINAS');
INSERT INTO kavro_fis.marca_bem (id_marca_bem, codigo_marca_bem, descricao) VALUES (1, 1, 'MARCA');
INSERT INTO kavro_fis.modelo_bem (id_modelo_bem, id_marca_bem, codigo_modelo_bem, descricao) VALUES (1, 1, 1, 'MODELO');
INSERT INTO kavro_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria, id_marca_bem, id_modelo_bem,
                           data_aquisicao, usuario_baixa)
VALUES (1, 1, 1501, 'NOTEBOOK', 1, 1, 1, '2024-01-10', 'FORJADO');

-- The application's road: a login working through the application role.
SET SESSION AUTHORIZATION kavro_gestor;
SET ROLE kavro_user;
UPDATE kavro_fis.bem SET data_baixa = '2024-05-01', usuario_baixa = 'OUTRO' WHERE id_bem = 1;
RESET ROLE;
RESET SESSION AUTHORIZATION;

DO $$
BEGIN
  ASSERT (SELECT usuario_baixa FROM kavro_fis.bem WHERE id_bem = 1) = 'kavro_gestor', 'baixa registra o login';

  -- Another change of the written-off row keeps who wrote it off.
  UPDATE kavro_fis.bem SET observacao_baixa = 'VENDIDO', usuario_baixa = 'OUTRO' WHERE id_bem = 1;
  ASSERT (SELECT usuario_baixa FROM kavro_fis.bem WHERE id_bem = 1) = 'kavro_gestor', 'mantém quem baixou';

  -- A new write-off date is a new write-off by whoever sets it.
  UPDATE kavro_fis.bem SET data_baixa = '2024-06-01' WHERE id_bem = 1;
  ASSERT (SELECT usuario_baixa FROM kavro_fis.bem WHERE id_bem = 1) = session_user, 'nova data, novo usuário';

  -- Cancelling the write-off clears the user.
  UPDATE kavro_fis.bem SET data_baixa = NULL WHERE id_bem = 1;
  ASSERT (SELECT usuario_baixa FROM kavro_fis.bem WHERE id_bem = 1) IS NULL, 'cancelada, sem usuário';

  -- Inserted already written off: the user it comes with, or the login.
  INSERT INTO kavro_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria, id_marca_bem,
                             id_modelo_bem, data_aquisicao, data_baixa)
  VALUES (2, 1, 1502, 'IMPRESSORA', 1, 1, 1, '2024-01-10', '2024-02-01');
  ASSERT (SELECT usuario_baixa FROM kavro_fis.bem WHERE id_bem = 2) = session_user, 'inserido baixado';

  -- An active asset never carries a write-off user.
  ASSERT NOT EXISTS (SELECT 1 FROM kavro_fis.bem WHERE data_baixa IS NULL AND usuario_baixa IS NOT NULL),
    'ativo sem usuário de baixa';
END $$;
