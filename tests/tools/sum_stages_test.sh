#!/bin/sh
# The one-line summary of `make test`: sums of every stage's CTest result,
# status 1 when anything failed or a stage left no summary.
#   sum_stages_test.sh PATH/TO/sum_stages.sh
sum="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fails=0

printf '1/2 Test #1: a ... Passed\n\n100%% tests passed, 0 tests failed out of 68\n\nTotal Test time (real) = 9 sec\n' > "$dir/clean"
printf '97%% tests passed, 2 tests failed out of 70\n\nThe following tests FAILED:\n' > "$dir/two_failed"
printf '0%% tests passed, 1 test failed out of 1\n' > "$dir/one_of_one"
printf 'Test project /x\nNo tests were found!!!\n' > "$dir/none"
printf 'Test project /x\n      Start  1: a\n' > "$dir/cut_short"

# expect STATUS LINE LOG...
expect() {
  want_status=$1 want_line=$2
  shift 2
  out=$("$sum" "$@" 2>/dev/null)
  status=$?
  if [ "$status" != "$want_status" ] || [ "$out" != "$want_line" ]; then
    echo "FAIL: $*: got status $status, '$out'; want $want_status, '$want_line'"
    fails=$((fails + 1))
  fi
}

expect 0 "68 passed, 0 failed" "$dir/clean"
expect 1 "136 passed, 2 failed" "$dir/clean" "$dir/two_failed"
expect 1 "0 passed, 1 failed" "$dir/one_of_one"
# A stage that never reached its summary is a failure, not a silent zero.
expect 1 "68 passed, 1 failed" "$dir/clean" "$dir/none"
expect 1 "68 passed, 1 failed" "$dir/cut_short" "$dir/clean"
expect 1 "68 passed, 1 failed" "$dir/clean" "$dir/missing_log"

# The summary is the last line the script prints, alone on it.
last=$("$sum" "$dir/clean" "$dir/two_failed" 2>&1 | tail -n 1)
[ "$last" = "136 passed, 2 failed" ] || { echo "FAIL: last line '$last'"; fails=$((fails + 1)); }

"$sum" >/dev/null 2>&1
[ $? = 2 ] || { echo "FAIL: no logs is a usage error"; fails=$((fails + 1)); }

[ "$fails" = 0 ] && echo "all summary cases pass"
[ "$fails" = 0 ]
