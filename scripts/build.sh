#!/usr/bin/env bash
# Builds the page, the sample book and the native programs into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
(cd web && npm run build --silent)
mkdir -p build
# Grades the code exercises in Python too: workers start from an image of a started Python kept
# under build/python-images, so this costs seconds, not a fresh interpreter per submission.
node tools/check-book.mjs samples/first-steps
node tools/compile-book.mjs samples/first-steps build/first-steps-book
node tools/pack-fenn.mjs build/first-steps-book build/first-steps.fenn
# The same book as a review copy, for the review mode and its self-test.
node tools/review-copy.mjs build/first-steps-book samples/first-steps-review/record.json build/first-steps-review-book
node tools/pack-fenn.mjs build/first-steps-review-book build/first-steps-review.fenn
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
