-- Who wrote an asset off: the login of the session that sets (or changes) the write-off
-- date, by whatever road the date comes (the record, an aggregated write-off, an invoice),
-- never a name the client sends. A row inserted already written off (brought from another
-- system) keeps the user it comes with. Clearing the date clears the user.
CREATE FUNCTION kavro_fis.tg_bem_usuario_baixa() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.data_baixa IS NULL THEN
    NEW.usuario_baixa := NULL;
  ELSIF TG_OP = 'INSERT' THEN
    NEW.usuario_baixa := coalesce(NEW.usuario_baixa, left(session_user, 30));
  ELSIF OLD.data_baixa IS DISTINCT FROM NEW.data_baixa THEN
    NEW.usuario_baixa := left(session_user, 30);
  ELSE
    NEW.usuario_baixa := OLD.usuario_baixa;
  END IF;
  RETURN NEW;
END $$;

CREATE TRIGGER tg_bem_usuario_baixa
  BEFORE INSERT OR UPDATE ON kavro_fis.bem
  FOR EACH ROW EXECUTE FUNCTION kavro_fis.tg_bem_usuario_baixa();
