#!/usr/bin/env bash
# Installs a built roadfinder .deb with apt into a clean Debian 12 root (mmdebstrap, from the
# package sources this machine's apt uses), as a user of a fresh machine would, without the
# recommended packages; runs the command line and the window (offscreen) there as an ordinary user,
# reads both manual pages in English and under zh_TW, checks that a server address names the
# driver's package; then purges it and checks that nothing of it is left. Needs root.
#   check_package_root.sh DEB SOURCE_DIR
set -euo pipefail
deb=$(realpath "$1")
source=$(cd "$2" && pwd -P)
fail() { echo "check_package_root: $*" >&2; exit 1; }
[[ $(id -u) == 0 ]] || fail "run as root (mmdebstrap makes a chroot)"
command -v mmdebstrap >/dev/null || fail "mmdebstrap is missing: apt-get install mmdebstrap"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mirrors=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [[ -s $file ]] && grep -Eq '^[[:space:]]*(deb|Types:)' "$file" && mirrors+=("$file")
done
((${#mirrors[@]})) || fail "this machine's apt names no package source"

mkdir "$work/in"
cp "$deb" "$work/in/roadfinder.deb"
cp "$source/sample/db2.mdb" "$source/tests/data/access/db2-access2000.mdb" "$work/in/"
cat >"$work/in/run.sh" <<'SCRIPT'
set -euo pipefail
fail() { echo "in the clean root: $*" >&2; exit 1; }
export DEBIAN_FRONTEND=noninteractive
# What is on disk before, to compare with after the purge (apt's and dpkg's own records aside).
Snapshot() { find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp -o -path /home \
    -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /var/cache -o -path /var/log \
    -o -path /var/lib/systemd -o -path /etc/ld.so.cache \) -prune -o -print | sort; }
apt-get install -y -qq --no-install-recommends man-db locales >/dev/null
localedef -i zh_TW -f UTF-8 zh_TW.UTF-8
# The user and what the user's runs leave in the home folder are not the package's.
useradd --create-home traveller
Snapshot >/tmp/before
apt-get install -y -qq --no-install-recommends /tmp/in/roadfinder.deb >/dev/null
dpkg -L roadfinder >/tmp/installed
cp /tmp/in/*.mdb ~traveller/ && chown traveller: ~traveller/*.mdb
cd ~traveller
As() { runuser -u traveller -- env HOME=/home/traveller LC_ALL=C.UTF-8 "$@"; }
As roadfinder-cli --db db2-access2000.mdb route 中山路 仁愛路 --criterion time --picture route.png >route.txt
printf '從中山路－＞中正路－＞民權路－＞仁愛路\n0.3\n' | diff - route.txt || fail "roadfinder-cli's route differs"
head -c 8 route.png | od -An -c | grep -q 'P   N   G' || fail "roadfinder-cli wrote no PNG"
As env QT_QPA_PLATFORM=offscreen ROADFINDER_QUIT_AFTER_GRID=1 timeout 60 roadfinder --db db2.mdb ||
    fail "the window did not show the table"
# The server driver is only recommended: an address says which package to install.
if As roadfinder-cli --db 'postgresql://alice@roads.example.org/traffic' roads 2>server.txt; then
    fail "a server address opened without the PostgreSQL driver"
fi
grep -q '請安裝套件 libqt6sql6-psql' server.txt || fail "the server message names no package: $(cat server.txt)"
# The manual, in English and in Traditional Chinese.
As env MANWIDTH=80 man roadfinder 2>/dev/null | grep -q 'find routes in a network of six roads' ||
    fail "man roadfinder is not the English page"
# A user's session sets LANG alone; the chroot's hooks run with LC_ALL set, which would override it.
runuser -u traveller -- env -u LC_ALL -u LANGUAGE HOME=/home/traveller LANG=zh_TW.UTF-8 MANWIDTH=80 \
    man roadfinder-cli 2>/dev/null |
    grep -q '不需要顯示器' || fail "man roadfinder-cli under zh_TW is not the Chinese page"
As env MANWIDTH=80 man -L zh_TW roadfinder 2>/dev/null | grep -q '道路路徑搜尋視窗' ||
    fail "man -L zh_TW roadfinder is not the Chinese page"
cd /
apt-get purge -y -qq --autoremove roadfinder >/dev/null
while read -r path; do
    [[ -e $path && ! -d $path ]] && fail "$path is left after the purge"
done </tmp/installed
Snapshot >/tmp/after
diff -u /tmp/before /tmp/after || fail "the purge left the root changed"
echo "in the clean root: installed, ran, purged without a trace"
SCRIPT

mmdebstrap --variant=apt --quiet bookworm /dev/null "${mirrors[@]}" \
    --customize-hook="mkdir -p \"\$1/tmp/in\"" \
    --customize-hook="sync-in $work/in /tmp/in" \
    --customize-hook='chroot "$1" bash /tmp/in/run.sh' ||
    fail "the package did not install, run and purge cleanly in a clean Debian 12 root"
echo "check_package_root: $(basename "$deb") installs, runs and goes away in a clean root"
