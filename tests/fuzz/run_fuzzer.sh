#!/bin/sh
# run_fuzzer.sh HARNESS CORPUS SECONDS
# Replays every kept case in CORPUS (crashes found earlier stay there as
# regression cases), then fuzzes for SECONDS more. New inputs go to a
# scratch folder, never into the repository. Fails on any crash.
set -e
harness=$1
corpus=$2
seconds=${3:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$corpus"
"$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/" "$work" "$corpus"
