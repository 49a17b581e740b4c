#!/usr/bin/python3
"""Parses every SQL Server statement the program can send with the T-SQL grammar of sqlfluff.

Checked: each statement of the golden SQL Server files, and each statement recorded during the database
tests (TESSARO_SQL_RECORD) turned into the text SQL Server would get. A statement that does not parse, or
holds a PostgreSQL form the grammar lets through, fails the check unless the allow-list names it.

usage: tsql-check.py --golden DIR [--golden DIR ...] (every *.mssql.sql below DIR) [--recorded DIR] [--allow FILE]
"""
import argparse
import glob
import json
import multiprocessing
import os
import re
import signal
import sys

# PostgreSQL forms that sqlfluff's T-SQL grammar accepts although SQL Server refuses them. Looked for outside
# quoted text only.
PG_ONLY = [
    (re.compile(r"::"), "a '::' cast"),
    (re.compile(r"\$\d"), "a '$n' parameter"),
    (re.compile(r"(?<![\w@#])E'"), "an E'' string"),
    (re.compile(r"\bI?LIKE\s+ANY\b|\bILIKE\b", re.I), "ILIKE"),
    (re.compile(r"\bIS\s+(NOT\s+)?(TRUE|FALSE)\b", re.I), "IS TRUE/FALSE"),
    (re.compile(r"(?<![\w@#.\[])(TRUE|FALSE)(?![\w\]])", re.I), "a boolean literal"),
    (re.compile(r"(?<![\w@#.\[])(LIMIT|RETURNING|ILIKE)\s", re.I), "a PostgreSQL clause"),
    (re.compile(r"(?<![\w@#.\[])(now|greatest|least|to_char|to_date|date_trunc|date_part|gen_random_uuid|"
                r"string_to_array|array_agg|unnest|generate_series|regexp_replace|split_part|btrim|"
                r"strpos|octet_length|convert_to|current_date|localtimestamp)\s*\(", re.I),
     "a PostgreSQL function"),
    (re.compile(r"(?<![\w@#.\[])(current_date|localtimestamp)(?![\w\]])", re.I), "a PostgreSQL function"),
    (re.compile(r"(?<![\w@#.\[])(citext|bytea|serial|bigserial|boolean|timestamptz|text\[\])(?![\w\]])", re.I),
     "a PostgreSQL type"),
    (re.compile(r"(?<![\w@#.\[])pg_\w+", re.I), "a PostgreSQL catalogue"),
    (re.compile(r"\s~\*?\s"), "a regular-expression match"),
]

QUOTED = re.compile(r"N?'(?:[^']|'')*'|\"[^\"]*\"|\[[^\]]*\]")
PLACEHOLDER = re.compile(r"(?<![:\w]):([A-Za-z_]\w*)")


def outside_quotes(sql, replace):
    """Applies `replace` to the parts of sql outside quoted text and returns the whole."""
    out, pos = [], 0
    for m in QUOTED.finditer(sql):
        out.append(replace(sql[pos:m.start()]))
        out.append(m.group(0))
        pos = m.end()
    out.append(replace(sql[pos:]))
    return "".join(out)


def with_parameters(sql):
    """SOCI's ':name' placeholders as T-SQL parameters."""
    return outside_quotes(sql, lambda part: PLACEHOLDER.sub(r"@\1", part))


def pg_forms(sql):
    found = []
    outside_quotes(sql, lambda part: found.extend(why for rx, why in PG_ONLY if rx.search(part)) or part)
    return sorted(set(found))


_linter = None


PARSE_SECONDS = 60


class ParseTimeout(Exception):
    pass


def on_alarm(signum, frame):
    raise ParseTimeout()


def check(sql):
    """Returns the reasons the statement fails, or an empty list."""
    global _linter
    if _linter is None:
        from sqlfluff.core import FluffConfig, Linter
        _linter = Linter(config=FluffConfig(overrides={"dialect": "tsql"}))
        signal.signal(signal.SIGALRM, on_alarm)
    text = with_parameters(sql)
    reasons = []
    signal.alarm(PARSE_SECONDS)
    try:
        parsed = _linter.parse_string(text)
    except ParseTimeout:
        return ["the parser gave up after %d s" % PARSE_SECONDS]
    finally:
        signal.alarm(0)
    if parsed.violations or parsed.tree is None:
        bad = [seg.raw for seg in parsed.tree.recursive_crawl("unparsable")] if parsed.tree else []
        reasons.append("does not parse" + (": near " + repr(bad[0][:120]) if bad else ""))
    reasons.extend("holds " + why for why in pg_forms(text))
    return reasons


def golden_statements(folders):
    """(statement, where) of each golden file: blocks parted by GO lines and '-- ' titles."""
    for folder in folders:
        for path in sorted(glob.glob(os.path.join(folder, "**", "*.mssql.sql"), recursive=True)):
            # The check's own fixtures hold broken statements on purpose; they are checked only when named.
            if "fixture" in os.path.relpath(path, folder).split(os.sep)[:-1]:
                continue
            block, title, start = [], "", 1
            lines = open(path, encoding="utf-8").read().split("\n") + ["GO"]
            for number, line in enumerate(lines, 1):
                if line.strip().upper() == "GO" or line.startswith("-- "):
                    text = "\n".join(block).strip()
                    if text:
                        yield text, "%s:%d %s" % (os.path.relpath(path), start, title)
                    block, start = [], number + 1
                    if line.startswith("-- "):
                        title = line[3:].strip()
                    continue
                block.append(line)


LITERAL = re.compile(r"N?'(?:[^']|'')*'")
NUMBER = re.compile(r"(?<![\w@#.])\d+(?:\.\d+)?(?![\w.])")


PLACEHOLDER_RUN = re.compile(r"(:\w+, :\w+)(?:, :\w+){2,}")
TUPLE_RUN = re.compile(r"(\((?::\w+, )*:\w+\), ?\((?::\w+, )*:\w+\))(?:, ?\((?::\w+, )*:\w+\)){1,}")


_NEST1 = r"\([^()']*\)"
_NEST2 = r"\((?:[^()']|" + _NEST1 + r")*\)"
SAME_ROW_RUN = re.compile(r"(\((?:[^()']|" + _NEST2 + r")*\))(?:, ?\1){2,}")


def shortened(sql):
    """Long runs of placeholders and of rows cut to two: the grammar sees the same."""
    sql = TUPLE_RUN.sub(r"\1", PLACEHOLDER_RUN.sub(r"\1", sql))
    return SAME_ROW_RUN.sub(r"\1, \1", sql)


def shape(sql):
    """The statement with its literal values blanked: values do not change what the grammar sees."""
    return re.sub(r":p\d+", ":p", NUMBER.sub("0", LITERAL.sub("''", sql)))


def recorded_statements(folder):
    """(statement, where) of each recorded statement meant for both engines, as SQL Server gets it: a
    batch (statements joined by CR LF) counts as its statements, and one statement of each shape is kept."""
    seen = {}
    for path in sorted(glob.glob(os.path.join(folder, "*.jsonl"))):
        for line in open(path, encoding="utf-8"):
            line = line.strip()
            if not line:
                continue
            entry = json.loads(line)
            # Text a test sends of its own, and what only the PostgreSQL dialect sends, is not the program's.
            if entry["kind"] == "postgresql" or entry.get("origin") == "test":
                continue
            where = "sent from " + " < ".join(entry["from"][:4]) + " [" + entry["kind"] + "]"
            for statement in entry["tsql"].split("\r\n"):
                if statement.strip():
                    statement = shortened(statement)
                    seen.setdefault(shape(statement), (statement, where))
    return list(seen.values())


def read_allow(path):
    """Entries 'pattern => replacement ## reason' (the statement is parsed after the rewrite, for a form the
    grammar lacks), 'pattern ## reason' (a statement the pattern finds is not parsed) and 'from pattern ##
    reason' (nor is one whose sender the pattern finds); patterns are regular expressions."""
    rewrites, skips = [], []
    if path and os.path.exists(path):
        for number, line in enumerate(open(path, encoding="utf-8"), 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            rule, sep, reason = line.partition(" ## ")
            if not sep or not reason.strip():
                sys.exit("%s:%d: an entry needs ' ## ' and its reason" % (path, number))
            pattern, arrow, replacement = (rule + " ").partition(" => ")
            pattern = pattern.strip()
            # "from <pattern>" finds the sender, not the text
            scope = "from" if pattern.startswith("from ") and not arrow else ""
            if scope:
                pattern = pattern[5:]
            entry = (re.compile(pattern, re.S | re.M), replacement.strip() or scope, reason.strip(), number)
            (rewrites if arrow else skips).append(entry)
    return rewrites, skips


def rewritten(sql, rewrites, used):
    for pattern, replacement, _, number in rewrites:
        sql, count = pattern.subn(replacement, sql)
        if count:
            used.add(number)
    return sql


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--golden", action="append", default=[])
    parser.add_argument("--recorded")
    parser.add_argument("--allow")
    opts = parser.parse_args()

    golden = list(golden_statements(opts.golden))
    recorded = recorded_statements(opts.recorded) if opts.recorded else []
    statements = golden + recorded
    rewrites, skips = read_allow(opts.allow)
    used = set()
    texts = [rewritten(sql, rewrites, used) for sql, _ in statements]
    with multiprocessing.Pool(max(1, os.cpu_count() or 1)) as pool:
        results = pool.map(check, texts, chunksize=8)

    failed, skipped = 0, 0
    for (sql, where), text, reasons in zip(statements, texts, results):
        if not reasons:
            continue
        entry = next((e for e in skips if e[0].search(where if e[1] == "from" else sql)), None)
        if entry:
            skipped += 1
            used.add(entry[3])
            continue
        failed += 1
        shown = sql if text == sql else sql + "\n(parsed as: " + text + ")"
        print("T-SQL check: %s\n  %s\n  %s\n" % (where, "; ".join(reasons), shown.replace("\n", "\n  ")))
    for _, _, _, number in rewrites + skips:
        if number not in used:
            print("T-SQL check: allow-list line %d was not needed" % number)
    print("T-SQL check: %d golden and %d recorded statements parsed, %d of them after a listed rewrite, "
          "%d not parsed (listed), %d failed"
          % (len(golden), len(recorded), sum(t != s for t, (s, _) in zip(texts, statements)), skipped, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
