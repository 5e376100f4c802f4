#!/bin/sh
# The demo's correctness line: every file of the altered demo library identified as its original.
# Usage: demo_test.sh POLTFONOLIX SOURCE_DIR     (exit 77: skipped while the jobs answer E_NOTIMPL)
set -eu
host=$1
source=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export PLATFORM_REGISTRY=$tmp/registry
python3 "$source/scripts/make-demo-library" "$tmp" >/dev/null
cd "$tmp"
"$host" catalogue --quiet -o catalogue.xml originals/*/*.flac
status=0
"$host" identify --quiet --json --catalogue catalogue.xml library/* >identify.jsonl || status=$?
if [ $status -eq 3 ]; then
  echo "skipped: the module's jobs answer E_NOTIMPL for now"
  exit 77
fi
[ $status -eq 0 ] || { echo "poltfonolix identify ended with status $status"; exit 1; }
python3 "$source/scripts/check-demo" "$tmp" identify.jsonl
