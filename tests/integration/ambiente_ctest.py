#!/usr/bin/python3
"""Every GoogleTest test that ctest knows in the build runs with each variable of the tests'
environment, not only with the first (a list-valued property can be flattened on its way to ctest).

    ambiente_ctest.py BUILD_DIR NAME=VALUE...
The tests are read from `ctest --show-only=json-v1`, which lists them without running them.
"""
import json
import subprocess
import sys

build, expected = sys.argv[1], sys.argv[2:]
if not expected:
    sys.exit("FAILED: no variables given to look for")

listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, capture_output=True, text=True,
                         timeout=600, check=True)
tests = json.loads(listing.stdout)["tests"]

# A discovered test runs its executable with a --gtest_filter naming itself.
gtests = [t for t in tests if "--gtest_filter=" + t["name"] in t.get("command", [])]
if len(gtests) < 100:
    sys.exit(f"FAILED: only {len(gtests)} GoogleTest tests listed; the discovery did not run")

missing = []
for test in gtests:
    environment = next((p["value"] for p in test.get("properties", []) if p["name"] == "ENVIRONMENT"), [])
    lacking = [v for v in expected if v not in environment]
    if lacking:
        missing.append(f"{test['name']}: lacks {', '.join(lacking)} (has {environment})")

for line in missing[:20]:
    print("FAILED: " + line)
if missing:
    sys.exit(f"{len(missing)} of {len(gtests)} tests lack part of their environment")
print(f"ok: {len(gtests)} tests, each with {' '.join(expected)}")
