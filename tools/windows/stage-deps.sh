#!/usr/bin/env bash
# Prepares what the Windows cross build takes from Debian, in a folder of its own:
# GoogleTest from Debian's sources built with the MinGW toolchain, and the CLI11 and
# nlohmann-json headers copied, so that /usr/include never enters the cross build.
# Usage: stage-deps.sh DEPS_FOLDER TOOLCHAIN_FILE
set -euo pipefail
deps=$1
toolchain=$2
mkdir -p "$deps/include"
stamp="$deps/.staged"
[ -f "$stamp" ] && exit 0

rm -rf "$deps/include/CLI" "$deps/include/nlohmann"
cp -r /usr/include/CLI "$deps/include/CLI"
cp -r /usr/include/nlohmann "$deps/include/nlohmann"

cmake -S /usr/src/googletest -B "$deps/googletest-build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_force_shared_crt=OFF >/dev/null
cmake --build "$deps/googletest-build" -j "${JOBS:-2}" >/dev/null
cmake --install "$deps/googletest-build" >/dev/null
rm -rf "$deps/googletest-build"
touch "$stamp"
