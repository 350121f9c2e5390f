-- The road table of the bundled sample database sample/db2.mdb (an SQLite file).
-- Rebuild the .mdb with tools/make-sample.sh after editing this file.
-- Rows are read in stored (rowid) order, which is the order below; "number" plays no part.
-- What the loader requires of these rows: "an_road_numeral" is 0 in rows 1, 3 and 5; both lengths are 0
-- in row 6; "vw" is not 0 in rows 1 to 5 (row 3's length is not 0); "an_vw" is not 0 in
-- rows 2 and 4. The speeds that are never read are NULL.
PRAGMA encoding = 'UTF-8';
BEGIN;
CREATE TABLE "1" (
    number INTEGER,
    roadname TEXT,
    road_numeral REAL,
    an_road_numeral REAL,
    vw REAL,
    an_vw REAL
);
INSERT INTO "1" VALUES (1, '中山路', 4, 0, 40, NULL);
INSERT INTO "1" VALUES (2, '中正路', 3, 7, 30, 70);
INSERT INTO "1" VALUES (3, '民生路', 5, 0, 50, NULL);
INSERT INTO "1" VALUES (4, '民權路', 2, 1, 20, 10);
INSERT INTO "1" VALUES (5, '忠孝路', 6, 0, 60, NULL);
INSERT INTO "1" VALUES (6, '仁愛路', 0, 0, NULL, NULL);
COMMIT;
