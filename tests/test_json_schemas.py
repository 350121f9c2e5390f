#!/usr/bin/env python3
"""roadfinder-cli's JSON outputs against the schemas it installs, with python3-jsonschema.

Usage: test_json_schemas.py CLI SCHEMA_DIR SAMPLE_DB

Every output kind is produced by the real program from the sample and from a table whose
traffic-flow route is not one walk (its nulls), and validated; altered outputs must fail, so
that a schema that accepts anything is caught too.
"""

import copy
import json
import os
import sqlite3
import subprocess
import sys
import tempfile

import jsonschema

CLI, SCHEMA_DIR, SAMPLE = sys.argv[1:4]
failures = []


def schema(name):
    with open(os.path.join(SCHEMA_DIR, name + ".schema.json"), encoding="utf-8") as f:
        loaded = json.load(f)
    jsonschema.Draft202012Validator.check_schema(loaded)
    return jsonschema.Draft202012Validator(loaded)


def run(db, *args, stdin=""):
    done = subprocess.run([CLI, "--db", db, *args], input=stdin.encode(), capture_output=True, check=False)
    return done.stdout.decode("utf-8")  # strict: the output must be UTF-8


def check(validator, name, document, valid=True):
    errors = list(validator.iter_errors(document))
    if valid and errors:
        failures.append(f"{name}: {errors[0].message}\n  in {json.dumps(document, ensure_ascii=False)}")
    if not valid and not errors:
        failures.append(f"{name}: an altered document passed: {json.dumps(document, ensure_ascii=False)}")


def make_retry_table(path):
    """Rows 甲 乙 丙 乙 甲 丁: the traffic-flow route 甲 to 丁 lists 甲 乙 丙 丁, not one walk."""
    with sqlite3.connect(path) as db:
        db.execute('CREATE TABLE "1" (number INTEGER, roadname TEXT, road_numeral REAL,'
                   " an_road_numeral REAL, vw REAL, an_vw REAL)")
        db.executemany('INSERT INTO "1" VALUES (?, ?, ?, ?, 10, 10)',
                       [(1, "甲", 2, 0), (2, "乙", 2, 0), (3, "丙", 2, 0), (4, "乙", 2, 2), (5, "甲", 3, 0),
                        (6, "丁", 0, 0)])


def make_awkward_table(path):
    """Text a JSON writer can get wrong, numbers at the edges of their types, and NULLs."""
    with sqlite3.connect(path) as db:
        db.execute('CREATE TABLE "1" (t TEXT, i INTEGER, r REAL, u)')
        db.executemany('INSERT INTO "1" VALUES (?, ?, ?, ?)',
                       [('a "q", b\\c', 9223372036854775807, 0.1, None), ("line\r\nbreak\ttab\x01", -1, 1e300, 5),
                        ("中文「引號」", None, 5e-324, "x"), ("", 0, -2.5, 1.5)])


def check_export(validator, db):
    """The export validates and holds exactly the table's rows, in rowid order."""
    out = run(db, "export", "--format", "json")
    document = json.loads(out)
    check(validator, "export", document)
    with sqlite3.connect(db) as connection:
        cursor = connection.execute('SELECT * FROM "1" ORDER BY rowid')
        names = [column[0] for column in cursor.description]
        expected = [dict(zip(names, row)) for row in cursor]
    if document != expected:
        failures.append(f"export of {db}: {document} is not the table's {expected}")


def main():
    route, batch_line, paths, matrix = schema("route"), schema("batch-line"), schema("paths"), schema("matrix")
    roads, destinations = schema("roads"), schema("destinations")
    export = schema("export")
    with tempfile.TemporaryDirectory() as work:
        retry = os.path.join(work, "retry.db")
        make_retry_table(retry)
        awkward = os.path.join(work, "awkward.db")
        make_awkward_table(awkward)
        for db in (SAMPLE, retry, awkward):
            check_export(export, db)
        for db in (SAMPLE, retry):
            starts = json.loads(run(db, "roads", "--json"))
            check(roads, "roads", starts)
            queries = []
            for start in dict.fromkeys(starts):
                offered = json.loads(run(db, "destinations", start, "--json"))
                check(destinations, "destinations", offered)
                check(paths, "paths", json.loads(run(db, "paths", start, "--json")))
                for destination in offered:
                    for criterion in ("length", "traffic", "time"):
                        queries.append(f"{start}\t{destination}\t{criterion}")
                        out = run(db, "route", start, destination, "--criterion", criterion, "--json")
                        if out:  # a message goes to stderr
                            check(route, "route", json.loads(out))
            for criterion in ("1", "2", "3"):
                check(matrix, "matrix", json.loads(run(db, "matrix", "--criterion", criterion, "--json")))
            lines = "\n".join(queries + ["只有一欄", f"{starts[0]}\t\t3"]) + "\n"
            for line in run(db, "batch", stdin=lines).splitlines():
                check(batch_line, "batch line", json.loads(line))

        walk = json.loads(run(SAMPLE, "route", "中山路", "仁愛路", "--json"))
        broken = json.loads(run(retry, "route", "甲", "丁", "--criterion", "traffic", "--json"))
        if broken.get("legs", 0) is not None:
            failures.append(f"the retry table's route should have null legs: {broken}")
        altered = []
        for key, value in (("length", "12"), ("legs", None), ("criterion", "fast"), ("extra", 1)):
            document = copy.deepcopy(walk)
            document[key] = value
            altered.append(document)
        document = copy.deepcopy(walk)
        del document["legs"][0]["time"]
        altered.append(document)
        document = copy.deepcopy(broken)
        document["length"] = 9
        altered.append(document)
        for document in altered:
            check(route, "route", document, valid=False)
            check(batch_line, "batch line", document, valid=False)
        check(batch_line, "batch line", {"line": 0, "error": "x"}, valid=False)
        check(paths, "paths", [{"path": [], "length": 1, "time": 1}], valid=False)
        check(matrix, "matrix", {"criterion": "length", "totals": {"甲": {"乙": "12"}}}, valid=False)
        check(roads, "roads", [1], valid=False)
        for document in ([[1, "a"]], [{"a": [1]}], [{"a": {"b": 1}}], [{}], {"a": 1}):
            check(export, "export", document, valid=False)

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
