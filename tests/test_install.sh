#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the installed tree, hides the source and build
# trees, and runs the installed programs as a user would: the command line on an Access file with a
# picture, the window (offscreen, with its grid) on a SQLite file. Then checks that no installed binary names the
# tree it was built in.
#   test_install.sh BUILD_DIR SOURCE_DIR CHECK_STRINGS(0|1)
set -euo pipefail
build=$(cd "$1" && pwd -P)
source=$(cd "$2" && pwd -P)
check_strings=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# What the installed window remembers stays in the throwaway folder, not the user's ~/.config.
export XDG_CONFIG_HOME=$work/config
fail() { echo "test_install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/staged/usr" --strip >"$work/install.log" ||
    { cat "$work/install.log" >&2; fail "cmake --install failed"; }
mv "$work/staged" "$work/moved"
root=$work/moved/usr
cp "$source/tests/data/access/db2-access2000.mdb" "$work/roads.mdb"
cp "$source/sample/db2.mdb" "$work/roads-sqlite.mdb"

for file in bin/roadfinder bin/roadfinder-cli share/man/man1/roadfinder.1.gz share/man/man1/roadfinder-cli.1.gz \
    share/man/zh_TW/man1/roadfinder.1.gz share/man/zh_TW/man1/roadfinder-cli.1.gz \
    share/bash-completion/completions/roadfinder-cli share/zsh/vendor-completions/_roadfinder-cli \
    share/fish/vendor_completions.d/roadfinder-cli.fish \
    share/icons/hicolor/48x48/apps/io.github.roadfinder.roadfinder.png; do
    [[ -e $root/$file ]] || fail "$file is not installed"
done
[[ -x $root/libexec/roadfinder/roadfinder-mdb-reader ]] || fail "libexec/roadfinder/roadfinder-mdb-reader is not installed"
for module in roadfinder-picture.so roadfinder-sql.so; do
    find "$root/lib" -path "*/roadfinder/$module" | grep -q . || fail "lib/.../roadfinder/$module is not installed"
done

# Runs inside a mount namespace where the source and build trees are empty folders (when the
# machine allows one; the check of the binaries' strings below holds either way).
cat >"$work/run-installed.sh" <<'SCRIPT'
set -euo pipefail
root=$1 work=$2 source=$3 build=$4 hide=$5
if ((hide)); then
    mount -t tmpfs hidden "$source"
    [[ -d $build ]] && mount -t tmpfs hidden "$build"
fi
cd "$work"
# The total's decimal separator follows the locale: the expectation is written with a point.
LC_ALL=C.UTF-8 "$root/bin/roadfinder-cli" --db roads.mdb route 中山路 仁愛路 --criterion time --picture route.png >route.txt
printf '從中山路－＞中正路－＞民權路－＞仁愛路\n0.3\n' | diff - route.txt
"$root/bin/roadfinder-cli" --db roads.mdb route 中山路 仁愛路 --picture route.svg >/dev/null
head -c 8 route.png | od -An -c | grep -q 'P   N   G' || { echo "route.png is not a PNG"; exit 1; }
grep -q '<svg' route.svg || { echo "route.svg is not an SVG"; exit 1; }
# Both programs answer --version and --help without a display.
for program in roadfinder roadfinder-cli; do
    version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/$program" --version)
    [[ $version == "$program "* ]] || { echo "$program --version printed: $version"; exit 1; }
    help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/$program" --help)
    [[ $help == 用法* ]] || { echo "$program --help printed: $help"; exit 1; }
done
# The window, until its grid (loaded with roadfinder-sql.so after the first show) shows the table.
# A message box would wait for a click that never comes: the time limit turns that into a failure.
QT_QPA_PLATFORM=offscreen ROADFINDER_QUIT_AFTER_GRID=1 timeout 60 "$root/bin/roadfinder" --db roads-sqlite.mdb
SCRIPT
unshare_options=(--mount)
[[ $(id -u) == 0 ]] || unshare_options+=(--map-root-user)
if unshare "${unshare_options[@]}" true 2>/dev/null; then
    unshare "${unshare_options[@]}" bash "$work/run-installed.sh" "$root" "$work" "$source" "$build" 1 ||
        fail "the installed programs failed with the source and build trees hidden"
else
    echo "test_install: no mount namespace here; the source and build trees stay visible"
    bash "$work/run-installed.sh" "$root" "$work" "$source" "$build" 0 || fail "the installed programs failed"
fi

if [[ $check_strings == 1 ]]; then
    while IFS= read -r -d '' binary; do
        if strings -a "$binary" | grep -F -e "$source" -e "$build"; then
            fail "${binary#"$root"/} names the tree it was built in"
        fi
    done < <(find "$root" -type f -perm -u+x -print0)
fi
echo "test_install: the installed tree runs on its own"
