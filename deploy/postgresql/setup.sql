-- The gallery's role and database in PostgreSQL, made once by the database's superuser:
--   sudo -u postgres psql -v ON_ERROR_STOP=1 -f setup.sql
-- Running it again changes nothing. The role is named as the service's user (User= of
-- corvel-server.service), so that over the local socket PostgreSQL's peer authentication lets the
-- service in with no password kept anywhere. The role owns its database, and so may make and change
-- the gallery's tables, which every start of corvel-server brings up to date; it is no superuser and
-- can make no roles or databases.
SELECT 'CREATE ROLE "corvel-server" LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE'
WHERE NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'corvel-server') \gexec

-- UTF-8, and the C collation: the gallery folds and compares texts itself, the same on either engine.
SELECT 'CREATE DATABASE corvel_gallery OWNER "corvel-server" ENCODING ''UTF8'' LC_COLLATE ''C'' LC_CTYPE ''C'' TEMPLATE template0'
WHERE NOT EXISTS (SELECT FROM pg_database WHERE datname = 'corvel_gallery') \gexec

-- Only its owner (and superusers) may connect.
REVOKE ALL ON DATABASE corvel_gallery FROM PUBLIC;
