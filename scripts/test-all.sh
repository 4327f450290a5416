#!/usr/bin/env bash
# Runs every suite (type check, Vitest, the shell's CTest, the end-to-end suites), prints each runner's
# own summary, and ends with one line that totals them all. Exits non-zero if anything failed.
set -uo pipefail
cd "$(dirname "$0")/.."

mkdir -p artifacts
passed=0 failed=0 skipped=0

# Adds the counts of a Vitest JSON report to the totals; a missing report counts as one failure.
add_vitest() {
  local report=$1
  if [ ! -s "$report" ]; then failed=$((failed + 1)); return; fi
  read -r p f s < <(node -e '
    const r = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
    // A file that fails to load has no tests; count it as a failure.
    const broken = r.testResults.filter(t => t.status === "failed" && t.assertionResults.length === 0).length;
    console.log(r.numPassedTests, r.numFailedTests + broken, r.numPendingTests + r.numTodoTests);
  ' "$report")
  passed=$((passed + p)); failed=$((failed + f)); skipped=$((skipped + s))
}

echo "== Type check"
if npx tsc --noEmit -p tsconfig.json; then passed=$((passed + 1)); echo "type check: ok"; else failed=$((failed + 1)); fi

echo "== Interface unit tests (Vitest)"
rm -f artifacts/vitest-unit.json
npx vitest run --reporter=default --reporter=json --outputFile.json=artifacts/vitest-unit.json
add_vitest artifacts/vitest-unit.json

echo "== Shell tests (CTest)"
ctest_log=artifacts/ctest.log
if [ -d build/shell ]; then
  (cd build/shell && xvfb-run -a ctest --output-on-failure) 2>&1 | tee "$ctest_log"
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$ctest_log" | tail -1)
  if [ -n "$summary" ]; then
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
    bad=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$summary")
    passed=$((passed + total - bad)); failed=$((failed + bad))
  elif ! grep -q 'No tests were found' "$ctest_log"; then
    failed=$((failed + 1))
  fi
else
  echo "no shell build"; failed=$((failed + 1))
fi

echo "== End-to-end suites (Chromium on the web host, WebKitWebDriver on the shell)"
rm -f artifacts/vitest-e2e.json
npx vitest run -c vitest.e2e.config.ts --passWithNoTests --reporter=default --reporter=json --outputFile.json=artifacts/vitest-e2e.json
add_vitest artifacts/vitest-e2e.json

echo
if [ "$skipped" -gt 0 ]; then
  echo "$passed passed, $failed failed, $skipped skipped"
else
  echo "$passed passed, $failed failed"
fi
[ "$failed" -eq 0 ]
