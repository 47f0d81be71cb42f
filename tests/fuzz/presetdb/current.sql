-- Seed of the preset database fuzzer: a small file of the current schema
-- version with rows in the tables every start reads. Built into a database
-- file by sqlite3 when the build is configured.
PRAGMA page_size=512;
CREATE TABLE Status (name TEXT NOT NULL PRIMARY KEY, value TEXT NOT NULL, timestamp TEXT NOT NULL);
CREATE TABLE Instruments (key_id INTEGER PRIMARY KEY, name TEXT NOT NULL, display_name TEXT NOT NULL DEFAULT '', version TEXT NOT NULL, category_id INTEGER);
CREATE TABLE Types_V2 (key_id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL);
CREATE TABLE Types (key_id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL);
CREATE TABLE Subtypes_V2 (key_id INTEGER NOT NULL PRIMARY KEY, name TEXT NOT NULL DEFAULT '', type_key INTEGER NOT NULL, CONSTRAINT uc_Subtypes UNIQUE (name, type_key));
CREATE TABLE Packs (key_id INTEGER PRIMARY KEY, name TEXT NOT NULL, factory INTEGER DEFAULT 0, CONSTRAINT uc_Pack UNIQUE (name, factory));
CREATE TABLE Sound_Designers (key_id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL);
CREATE TABLE Artists (key_id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL);
CREATE TABLE Characteristics_Types (key_id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL);
CREATE TABLE Characteristics (key_id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, type_key INTEGER);
CREATE TABLE Variations (key_id INTEGER PRIMARY KEY, name TEXT NOT NULL DEFAULT '', display_name TEXT NOT NULL DEFAULT '', variation_idx INTEGER DEFAULT 0, instrument_id INTEGER DEFAULT 0, CONSTRAINT uc_Variation UNIQUE (variation_idx, name, instrument_id));
CREATE TABLE Preset_Id (key_id INTEGER PRIMARY KEY, name TEXT NOT NULL, subtype_v2 INTEGER NOT NULL DEFAULT 0, instrument_key INTEGER NOT NULL, pack INTEGER NOT NULL, file_path TEXT UNIQUE NOT NULL);
INSERT INTO Status VALUES ('DBUpdate', '0', '1700000000'), ('UpdateCounter', '3', 'x');
INSERT INTO Instruments VALUES (25, 'KYV V', 'KYV', '1', 2);
INSERT INTO Types_V2 VALUES (1, 'Bass'), (2, 'Keys');
INSERT INTO Types VALUES (1, 'Old');
INSERT INTO Subtypes_V2 VALUES (1, 'Sub', 1), (2, '', 2), (3, 'bad', 'x');
INSERT INTO Packs VALUES (1, 'Factory', 1), (2, 'Mine', 0);
INSERT INTO Sound_Designers VALUES (1, 'O''Brien');
INSERT INTO Artists VALUES (1, 'A');
INSERT INTO Characteristics_Types VALUES (1, 'Styles');
INSERT INTO Characteristics VALUES (1, 'Warm', 1), (99999999999, 'Big', 1);
INSERT INTO Variations VALUES (1, 'Classic', 'Classic', 0, 14);
INSERT INTO Preset_Id VALUES (1, 'p', 1, 25, 2, '/p');
PRAGMA user_version=50;
