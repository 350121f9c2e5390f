#!/usr/bin/env bash
# roadfinder-cli's zsh and fish completions offer what its bash completion offers: the same table of
# lines as test_completion.sh, run through each shell against the built program and the sample.
# zsh's completion widgets need a terminal, so its function runs with compadd and _files standing in
# (they print what they are given); fish answers `complete -C` on its own. A missing shell is skipped.
#   test_completion_shells.sh ZSH_COMPLETION FISH_COMPLETION CLI SAMPLE_DB
set -uo pipefail
zsh_file=$(realpath "$1")
fish_file=$(realpath "$2")
cli=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
db=$work/roads.mdb
cp "$4" "$db"
# The completions run the program by the name on the line, as a user's PATH finds it.
mkdir "$work/bin" && ln -s "$cli" "$work/bin/roadfinder-cli"
export PATH=$work/bin:$PATH
failures=0 shells=0

# Prints the offers for the line `roadfinder-cli WORDS...` (the last word being completed), sorted,
# on one line; a file name offer shows as FILES.
ZshOffers()
{
    zsh -f -c '
        compadd() { local w; for w in "${@[${@[(i)--]}+1,-1]}"; do [[ $w == ${PREFIX}* ]] && print -r -- $w; done; }
        compset() { PREFIX=${PREFIX#*=}; }
        _files() { print FILES; }
        source "$1" >/dev/null; shift
        words=(roadfinder-cli "$@"); CURRENT=${#words}; PREFIX=${words[CURRENT]}
        _roadfinder_cli' zsh "$zsh_file" "$@" | LC_ALL=C sort -u | paste -sd ' '
}

FishOffers()
{
    # Neither road names nor the temporary paths need quoting; an empty last word leaves a space.
    local line="roadfinder-cli $*"
    fish --no-config -c 'source $argv[1]; complete -C $argv[2]' "$fish_file" "$line" | cut -f1 |
        sed 's|^.*/$|FILES|; s|^roads\.mdb$|FILES|' | LC_ALL=C sort -u | paste -sd ' '
}

Expect()
{
    local shell=$1 expected=$2
    shift 2
    local got
    got=$("$shell" "$@")
    if [[ $got != "$expected" ]]; then
        echo "$shell: roadfinder-cli $* <TAB>: expected [$expected], got [$got]"
        failures=$((failures + 1))
    fi
}

Cases()
{
    local offers=$1
    Expect "$offers" "batch convert destinations export import matrix paths roads route" ""
    Expect "$offers" "matrix" m
    Expect "$offers" "--criterion" --db "$db" route 中山路 仁愛路 --cr
    Expect "$offers" "--criterion --db --help --json --picture --version" --db "$db" route 中山路 -
    Expect "$offers" "--db --help --json --version" --db "$db" roads -
    Expect "$offers" "--db --help --version" --db "$db" batch -
    Expect "$offers" "--db --format --help --output --version" --db "$db" export -
    Expect "$offers" "--append --db --dry-run --help --replace --version" import rows.csv -
    Expect "$offers" "csv json" export --format ""
    Expect "$offers" "--db --format --help --output --version" export --format json -
    Expect "$offers" "FILES" --db "$db" export --output ""
    Expect "$offers" "FILES" --db "$db" import ""
    Expect "$offers" "1 2 3 length time traffic" route 中山路 仁愛路 --criterion ""
    Expect "$offers" "中山路 中正路 仁愛路 忠孝路 民權路 民生路" --db "$db" route ""
    Expect "$offers" "中山路 中正路" --db "$db" --criterion 2 paths 中
    Expect "$offers" "仁愛路 忠孝路" --db "$db" route 民權路 ""
    Expect "$offers" "仁愛路 忠孝路" "--db=$db" route 民權路 ""
    Expect "$offers" "" --db "$db" route 民權路 仁愛路 ""
    Expect "$offers" "" --db "$db" roads ""
    Expect "$offers" "" route ""
    Expect "$offers" "FILES" --db "$db" convert ""
}

mkdir "$work/empty" && cp "$db" "$work/empty/" && cd "$work/empty" || exit 1
if command -v zsh >/dev/null; then shells=$((shells + 1)); Cases ZshOffers; fi
if command -v fish >/dev/null; then shells=$((shells + 1)); Cases FishOffers; fi
if ((shells == 0)); then echo "test_completion_shells: neither zsh nor fish is installed"; exit 77; fi
((failures == 0)) && echo "test_completion_shells: every case offered what it should in $shells shells"
exit $((failures > 0))
