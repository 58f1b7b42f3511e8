#!/bin/sh
# Sums up the stages of `make test`: reads the output of each CTest run
# (one log file per stage) and prints one line "N passed, M failed".
# Exits 1 when a test failed, or when a stage left no summary (CTest did
# not run to its end, or found no tests): such a stage counts as one
# failure, so a broken stage can never look like a clean run.
#
#   sum_stages.sh LOG...
if [ $# -eq 0 ]; then
  echo "usage: sum_stages.sh LOG..." >&2
  exit 2
fi
passed=0
failed=0
for log in "$@"; do
  # CTest ends with "100% tests passed, 0 tests failed out of 68".
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" 2>/dev/null | tail -n 1)
  if [ -z "$line" ]; then
    echo "$log: no test summary; the stage did not finish" >&2
    failed=$((failed + 1))
    continue
  fi
  total=$(echo "$line" | sed -E 's/.* out of ([0-9]+).*/\1/')
  bad=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed.*/\1/')
  passed=$((passed + total - bad))
  failed=$((failed + bad))
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
