-- Permissions of the three logins of the embedded default database.
-- kavro_gestor may do everything in every company; kavro_frota works in company 1 only,
-- keeps the data of existing assets (vehicles) but may not create or delete assets;
-- kavro_manutencao does the same for equipment.
INSERT INTO kavro.usuario_permissao (username, no_insert, no_update, no_delete, todas_empresas)
VALUES ('kavro_gestor', 0, 0, 0, 1),
       ('kavro_frota',  1, 0, 1, 0),
       ('kavro_manutencao', 1, 0, 1, 0);
INSERT INTO kavro.usuario_empresa (username, codigo_empresa) VALUES ('kavro_frota', 1), ('kavro_manutencao', 1);
