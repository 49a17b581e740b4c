#!/usr/bin/env bash
# The T-SQL check on a small fixture: exactly the statements that SQL Server would refuse fail, each named
# with its sender; a test's own text and PostgreSQL-only session options are left out.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$(/usr/bin/python3 "$here/../../scripts/tsql-check.py" --golden "$here/fixture/golden" \
    --recorded "$here/fixture/recorded" --allow "$here/fixture/allow.txt")
status=$?
fail() { echo "$out"; echo "FAILED: $1"; exit 1; }
[ $status -eq 1 ] || fail "exit status $status, not 1"
grep -q "3 golden and 5 recorded statements parsed, 1 of them after a listed rewrite, 0 not parsed (listed), 4 failed" <<<"$out" || fail "summary"
grep -q "Sample.mssql.sql:6 does not parse" <<<"$out" || fail "the broken UPDATE"
grep -q "TLimitSender::Open \[shared\]" <<<"$out" || fail "LIMIT"
grep -A1 "TCastSender::Open" <<<"$out" | grep -q "holds a '::' cast" || fail "the :: cast"
grep -A1 "TBatchSender::Run" <<<"$out" | grep -q "ILIKE" || fail "ILIKE inside a batch"
! grep -q "TQuotedSender" <<<"$out" || fail "'::' inside quotes is text"
! grep -q "a || b" <<<"$out" || fail "a test's own statement"
echo "$out" | tail -1
