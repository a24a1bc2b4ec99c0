# Sourced by the integration scripts: a scratch folder $work, removed at exit, and the checks.
#   check WHAT EXPECTED ACTUAL   one check, "ok: WHAT" or "FAILED: WHAT: expected [..], got [..]"
#   finish                       the closing count "N passed, N failed"; exits 1 when one failed
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0
check() {
  if [ "$2" = "$3" ]; then echo "ok: $1"; passes=$((passes + 1))
  else echo "FAILED: $1: expected [$2], got [$3]"; failures=$((failures + 1)); fi
}
finish() { echo "$passes passed, $failures failed"; [ "$failures" -eq 0 ]; exit $?; }
