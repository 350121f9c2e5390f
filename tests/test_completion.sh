#!/usr/bin/env bash
# roadfinder-cli's bash completion, driven the way bash drives it, against the built program and
# the sample database.
#   test_completion.sh COMPLETION_FILE CLI SAMPLE_DB
set -uo pipefail
source /usr/share/bash-completion/bash_completion
source "$1"
cli=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
db=$work/roads.mdb
cp "$3" "$db"
failures=0

# Completes the last word of `roadfinder-cli WORDS...`; prints the offers sorted, on one line.
Offers()
{
    COMP_WORDS=("$cli" "$@")
    COMP_CWORD=$#
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_LINE=${COMP_LINE// = /=}  # bash splits --db=FILE into three words, the line keeps one
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _roadfinder_cli "$cli" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' '
}

Expect()
{
    local expected=$1
    shift
    local got
    got=$(Offers "$@")
    if [[ $got != "$expected" ]]; then
        echo "roadfinder-cli $* <TAB>: expected [$expected], got [$got]"
        failures=$((failures + 1))
    fi
}

mkdir "$work/empty" && cd "$work/empty" || exit 1
# A folder without db2.mdb: road names come from --db only, and nothing is printed without it.
Expect "batch convert destinations export import matrix paths roads route" ""
Expect "matrix" m
Expect "--criterion --db --help --json --picture --version" route 中山路 -
Expect "--db --help --json --version" --db "$db" roads -
Expect "--db --help --version" batch -
Expect "--db --format --help --output --version" --db "$db" export -
Expect "--append --db --dry-run --help --replace --version" import rows.csv -
Expect "csv json" export --format ""
Expect "json" export --format=j
Expect "--db --format --help --output --version" export --format json -
Expect "--criterion" --db "$db" route 中山路 仁愛路 --cr
Expect "1 2 3 length time traffic" route 中山路 仁愛路 --criterion ""
Expect "中山路 中正路 仁愛路 忠孝路 民權路 民生路" --db "$db" route ""
Expect "中山路 中正路" --db "$db" --criterion 2 paths 中
Expect "仁愛路 忠孝路" --db "$db" route 民權路 ""
Expect "仁愛路 忠孝路" --db = "$db" route 民權路 ""
Expect "" --db "$db" route 民權路 仁愛路 ""
Expect "" --db "$db" roads ""
Expect "" route ""
((failures == 0)) && echo "test_completion: every case offered what it should"
exit $((failures > 0))
