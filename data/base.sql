-- Rows every installation ships, whatever chips it carries.
INSERT INTO "mapTable" ("key", "value", "groups") VALUES ('software_ver', 'V2.68', '');
