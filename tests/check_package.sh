#!/usr/bin/env bash
# Checks a built roadfinder .deb: its Depends and Recommends, its exact file list, the desktop
# entry and AppStream metadata, lintian (no error or warning), the hardening of every binary, that
# no binary names the tree it was built in, and that apt can resolve its dependencies. With --install (CI, as root on a throwaway machine) it installs the
# package with apt and runs the programs from /usr/bin as a user would.
#   check_package.sh [--install] DEB SOURCE_DIR
set -euo pipefail
install=0
if [[ ${1-} == --install ]]; then install=1; shift; fi
deb=$(realpath "$1")
source=$(cd "$2" && pwd -P)
fail() { echo "check_package: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
# Opened at run time, so dpkg-shlibdeps cannot see them; libqt6widgets6, libmdb3 and libcsv3 show
# that it ran.
for package in libqt6sql6-sqlite qt6-qpa-plugins libqt6svg6 qt6-translations-l10n \
    libmdb3 libcsv3 libqt6widgets6 libc6; do
    grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
# Only servers need the PostgreSQL driver (and libpq with its TLS, Kerberos and LDAP libraries).
for package in libqt6sql6-psql libpq5; do
    grep -Eq "(^|, )$package( |,|$)" <<<"$depends" && fail "Depends names $package: $depends"
done
for package in libqt6sql6-psql fonts-arphic-uming fonts-noto-cjk; do
    grep -Eq "(^|, )$package( |,|$)" <<<"$recommends" || fail "Recommends lacks $package: $recommends"
done

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
id=io.github.roadfinder.roadfinder
cat >"$work/expected" <<LIST
./usr/bin/roadfinder
./usr/bin/roadfinder-cli
./usr/lib/$multiarch/roadfinder/libroadfinder-storage.so
./usr/lib/$multiarch/roadfinder/roadfinder-picture.so
./usr/lib/$multiarch/roadfinder/roadfinder-sql.so
./usr/libexec/roadfinder/roadfinder-mdb-reader
./usr/share/applications/$id.desktop
./usr/share/bash-completion/completions/roadfinder-cli
./usr/share/doc/roadfinder/changelog.gz
./usr/share/doc/roadfinder/copyright
./usr/share/fish/vendor_completions.d/roadfinder-cli.fish
$(for size in 128 16 22 24 256 32 48 512 64; do echo "./usr/share/icons/hicolor/${size}x$size/apps/$id.png"; done)
./usr/share/icons/hicolor/scalable/apps/$id.svg
./usr/share/man/man1/roadfinder-cli.1.gz
./usr/share/man/man1/roadfinder.1.gz
./usr/share/man/zh_TW/man1/roadfinder-cli.1.gz
./usr/share/man/zh_TW/man1/roadfinder.1.gz
./usr/share/metainfo/$id.metainfo.xml
./usr/share/roadfinder/schemas/batch-line.schema.json
./usr/share/roadfinder/schemas/destinations.schema.json
./usr/share/roadfinder/schemas/export.schema.json
./usr/share/roadfinder/schemas/matrix.schema.json
./usr/share/roadfinder/schemas/paths.schema.json
./usr/share/roadfinder/schemas/roads.schema.json
./usr/share/roadfinder/schemas/route.schema.json
./usr/share/zsh/vendor-completions/_roadfinder-cli
LIST
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$work/files"
diff -u "$work/expected" "$work/files" || fail "the package's files are not the expected ones"

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/$id.desktop"
# validate-tree also checks the metadata against the desktop entry and icon it names.
appstreamcli validate-tree --no-net "$work/root" >/dev/null || fail "appstreamcli validate-tree failed"
for binary in "$work/root/usr/bin/"* "$work/root/usr/libexec/roadfinder/"* "$work/root/usr/lib/$multiarch/roadfinder/"*; do
    if strings -a "$binary" | grep -F "$source"; then fail "${binary#"$work"/root} names $source"; fi
done
for png in "$work/root/usr/share/icons/hicolor/"*x*/apps/$id.png; do
    size=${png%/apps/*}; size=${size##*/}
    file "$png" | grep -q "PNG image data, ${size/x/ x }," || fail "$png is not a $size PNG"
done

# lintian: no error and no warning; what it still says as information is in the README.
lintian --fail-on error,warning --display-info "$deb" 2>&1 | grep -v '^running with root' || true
lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || fail "lintian reports errors or warnings"

# Every installed binary and module is hardened with Debian's flags. Two of hardening-check's
# checks cannot pass on Debian 12 and are left out: control flow integrity (its C start files are
# not built for it), and fortified functions where the only calls are memcpy, memmove and memset
# of sizes known only at run time (nothing there for _FORTIFY_SOURCE to check), and read into a
# buffer whose size the compiler proved large enough (the window's one-byte signal pipe).
while IFS= read -r -d '' binary; do
    report=$(hardening-check --nocfprotection --verbose "$binary") && continue
    unprotected=$(sed -n 's/^\tunprotected: //p' <<<"$report" | grep -Evx 'memcpy|memmove|memset|read' || true)
    if [[ -n $unprotected ]] || ! hardening-check --nocfprotection --nofortify --quiet "$binary" >/dev/null; then
        echo "$report" >&2
        fail "${binary#"$work"/root} is not hardened"
    fi
done < <(find "$work/root/usr" -type f \( -perm -u+x -o -name '*.so' \) -print0)

apt-get install --simulate -qq "$deb" >/dev/null || fail "apt cannot resolve the package's dependencies"

if ((install)); then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=120 "$deb"
    cp "$source/tests/data/access/db2-access2000.mdb" "$source/sample/db2.mdb" "$work/"
    cd "$work"
    roadfinder-cli --db db2-access2000.mdb route 中山路 仁愛路 --criterion traffic --picture route.png
    [[ -s route.png ]] || fail "the installed roadfinder-cli wrote no picture"
    # The menu entry's command, from the home folder as a menu starts it.
    exec_line=$(sed -n 's/^Exec=//p' "/usr/share/applications/$id.desktop")
    (cd ~ && QT_QPA_PLATFORM=offscreen ROADFINDER_QUIT_AFTER_GRID=1 timeout 60 ${exec_line% %f} --db "$work/db2.mdb") ||
        fail "the installed window did not start"
fi
echo "check_package: $(basename "$deb") is complete"
