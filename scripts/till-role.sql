-- The grants of one till on the pharmacy's database: what the application at a counter needs and
-- nothing more. The till reads and writes the pharmacy's tables, appends to the activity log but
-- never changes or deletes a row of it, reads the upgrade history, and makes, changes or drops no
-- table (the tables belong to the owner role, which alone upgrades them and restores backups).
--
-- Run it as the owner role, once the first start (or --migrate-to) has made the tables, and again
-- after each upgrade of the application (it grants nothing twice):
--   psql "postgresql://pharmacy@backoffice/pharmacy" -v till=till1 -v schema=public -f till-role.sql
-- The till's role is made beforehand by the server's administrator, without any right of its own:
--   su postgres -c "createuser --pwprompt till1"

REVOKE CREATE ON SCHEMA :"schema" FROM PUBLIC;
REVOKE CREATE ON SCHEMA :"schema" FROM :"till";
GRANT USAGE ON SCHEMA :"schema" TO :"till";

GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA :"schema" TO :"till";
GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA :"schema" TO :"till";
-- Tables a later upgrade adds get the same.
ALTER DEFAULT PRIVILEGES IN SCHEMA :"schema" GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO :"till";
ALTER DEFAULT PRIVILEGES IN SCHEMA :"schema" GRANT USAGE, SELECT ON SEQUENCES TO :"till";

-- The activity log only grows; the upgrade history is the owner's.
REVOKE UPDATE, DELETE, TRUNCATE ON :"schema".activity_logs FROM :"till";
REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON :"schema".schema_migrations FROM :"till";
