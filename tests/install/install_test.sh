#!/bin/sh
# Installs the build into a temporary prefix, then builds and runs a consumer against it twice (CMake
# package, pkg-config) and runs the installed host program.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
source=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

cmake -S "$source/tests/install/consumer" -B "$tmp/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$tmp/cmake" >/dev/null
version=$("$tmp/cmake/consumer")
echo "CMake package consumer: $version"
case $version in "PoltFonolix "*) ;; *) echo "unexpected version text: $version" >&2; exit 1 ;; esac

pc=$(find "$prefix" -name poltfonolix.pc)
export PKG_CONFIG_PATH=$(dirname "$pc")
libdir=$(pkg-config --variable=libdir poltfonolix)
# shellcheck disable=SC2046
c++ "$source/tests/install/consumer/consumer.cpp" $(pkg-config --cflags --libs poltfonolix) -ldl -lpthread \
  -Wl,-rpath,"$libdir" -o "$tmp/pc-consumer"
echo "pkg-config consumer: $("$tmp/pc-consumer" "$(pkg-config --variable=module poltfonolix)")"

sox -n -r 44100 -c 2 -b 16 "$tmp/tone.wav" synth 20 sine 440 sine 660 >/dev/null 2>&1
PLATFORM_REGISTRY=$tmp/registry "$prefix/bin/poltfonolix" fingerprint "$tmp/tone.wav" | head -1 | grep -q '^file'
echo "installed host: fingerprint ok"
