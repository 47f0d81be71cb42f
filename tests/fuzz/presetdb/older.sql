-- Seed of the preset database fuzzer: a file of an older schema version that
-- the model empties and rebuilds.
PRAGMA page_size=512;
CREATE TABLE Presets_Old (key_id INTEGER PRIMARY KEY, name TEXT);
CREATE INDEX "old ""name""" ON Presets_Old(name);
CREATE TABLE "odd ""table"" ; --" (n INTEGER UNIQUE);
INSERT INTO Presets_Old (name) VALUES ('a'), ('b');
PRAGMA user_version=49;
