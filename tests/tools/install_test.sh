#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks the layout, and runs the installed saver
# through its bin link on a virtual display: it must find its images, rain, and end cleanly
# (exit code 0) on SIGTERM.
# Usage: install_test.sh BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/sorvane-install-XXXXXX")
CLEANUP+=("rm -rf '$prefix'")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 || { cat "$prefix/install.log"; fail "cmake --install"; exit 1; }

[ -x "$prefix/lib/sorvane/sorvane" ] && [ ! -L "$prefix/lib/sorvane/sorvane" ] || fail "lib/sorvane/sorvane is not an executable file"
for image in sphere ripple word; do
    [ -f "$prefix/lib/sorvane/SorvaneBMP/$image.bmp" ] || fail "lib/sorvane/SorvaneBMP/$image.bmp missing"
done
[ "$(readlink "$prefix/bin/sorvane")" = "../lib/sorvane/sorvane" ] || fail "bin/sorvane is not the link ../lib/sorvane/sorvane"
[ "$(readlink "$prefix/libexec/xscreensaver/sorvane")" = "../../lib/sorvane/sorvane" ] ||
    fail "libexec/xscreensaver/sorvane is not the link ../../lib/sorvane/sorvane"
[ -x "$prefix/bin/sorvane-tool" ] || fail "bin/sorvane-tool missing"
"$prefix/bin/sorvane-tool" --help >/dev/null || fail "installed sorvane-tool --help"
xml=$prefix/share/xscreensaver/config/sorvane.xml
grep -q '<screensaver name="sorvane" _label="Sorvane">' "$xml" && grep -q '<command arg="-root"/>' "$xml" &&
    grep -q '<file id="images" _label="Image folder" arg="-images %"/>' "$xml" ||
    fail "share/xscreensaver/config/sorvane.xml"
if command -v xmllint >/dev/null; then xmllint --noout "$xml" || fail "sorvane.xml is not well-formed"; fi
gzip -dc "$prefix/share/man/man6/sorvane.6.gz" | grep -q '^\.TH SORVANE 6' || fail "share/man/man6/sorvane.6.gz"
gzip -dc "$prefix/share/man/man1/sorvane-tool.1.gz" | grep -q '^\.TH SORVANE\\-TOOL 1' || fail "share/man/man1/sorvane-tool.1.gz"
grep -q '^License: Expat' "$prefix/share/doc/sorvane/copyright" || fail "share/doc/sorvane/copyright"

# The saver under a virtual display, from a folder where no SorvaneBMP is: only the link's
# target folder can supply the images.
cd "$prefix"
StartXvfb 640x480 || exit 1
"$prefix/bin/sorvane" >"$prefix/saver.out" 2>"$prefix/saver.err" &
saver=$!
WaitGreen "$prefix/shot.png" 10 || fail "no rain on the screen within 10 s (green pixels:$GREEN)"
kill -TERM $saver 2>/dev/null
# A saver that ignores SIGTERM must not hang the test.
TimedExit $saver 5
if [ "$CODE" = running ]; then
    kill -KILL $saver
    fail "the saver did not end within 5 s of SIGTERM"
elif [ "$CODE" != 0 ]; then
    fail "the saver ended with exit code $CODE, not 0"
fi
if grep -q "No images found" "$prefix/saver.out" "$prefix/saver.err"; then fail "the saver did not find its images"; fi
if [ "$failures" -ne 0 ]; then
    echo "--- saver output"; cat "$prefix/saver.out" "$prefix/saver.err"
    exit 1
fi
echo "install layout and installed saver OK"
