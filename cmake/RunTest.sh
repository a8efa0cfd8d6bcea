#!/usr/bin/env bash
# Runs one test executable (or its test listing) as CTest gives it. LeakSanitizer stops every
# thread of the process at its exit to look for leaks, and its own tracer can crash while doing
# so ("Tracer caught signal"), after the test itself has ended. Such a run says nothing about
# the test, so it is run once more, and that run's result is the result.
set -u
errors=$(mktemp -t orbelle-test-stderr.XXXXXX)
trap 'rm -f "$errors"' EXIT
# Standard error goes on to CTest as it comes, and into the file to be read after the run.
{
    "$@" 2>&1 1>&3 3>&- | tee "$errors" >&2 3>&-
    status=${PIPESTATUS[0]}
} 3>&1
if ((status != 0)) && grep -q "Tracer caught signal" "$errors" &&
    grep -q "LeakSanitizer has encountered a fatal error" "$errors"; then
    echo "LeakSanitizer's tracer crashed at the exit; the test is run once more." >&2
    "$@"
    status=$?
fi
exit "$status"
