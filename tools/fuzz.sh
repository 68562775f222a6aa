#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer harnesses of tests/fuzz with clang and runs each for SECONDS (default 20).
# Without clang there is nothing to build: says so and succeeds.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUELMORA_FUZZ_DIR:-$here/build-fuzz}"
seconds="${1:-20}"

probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' \
    >"$probe/probe.cpp"
if ! command -v clang++ >/dev/null 2>&1 ||
    ! clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
    echo "fuzz: no clang with libFuzzer here, harnesses not built"
    exit 0
fi
cmake -S "$here/tests/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build"

export ASAN_OPTIONS=detect_leaks=0
for fuzzer in "$build"/fuzz_*; do
    [ -x "$fuzzer" ] || continue
    name="$(basename "$fuzzer")"
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    # The committed seeds are read beside the working corpus; new finds go to the working one.
    seeds=()
    [ -d "$here/tests/fuzz/corpus/$name" ] && seeds=("$here/tests/fuzz/corpus/$name")
    echo "fuzz: $name for ${seconds}s"
    # A finding is written beside the corpus and ends the run with a failure.
    "$fuzzer" -max_total_time="$seconds" -print_final_stats=0 -artifact_prefix="$build/$name-" \
        "$corpus" "${seeds[@]}" 2>"$build/$name.log" || {
        tail -n 40 "$build/$name.log"
        exit 1
    }
    grep -E "^#[0-9]+ *DONE" "$build/$name.log" || tail -n 1 "$build/$name.log"
    grep -oE "cov: [0-9]+" "$build/$name.log" | tail -n 1 || true
done
