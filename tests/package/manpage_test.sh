#!/usr/bin/env bash
# A program's --help and its manual page name the same options and the same commands.
#
#   manpage_test.sh PROGRAM MANPAGE
set -euo pipefail
program=$1
page=$2

help=$("$program" --help)
# The manual page as text: troff's escaped hyphens as plain ones.
text=$(sed 's/\\-/-/g' "$page")

options() { grep -o -- '--[a-z][a-z-]*' | sort -u; }
# The words of the help's "commands:" list, and the tags of the page's COMMANDS section.
help_commands() { awk '/^commands:$/ {on = 1; next} on && /^$/ {exit} on {print $1}' | sort -u; }
page_commands() {
    awk '/^\.SH / {on = ($2 == "COMMANDS"); next} on && tag {print $2; tag = 0} on && /^\.TP/ {tag = 1}' | sort -u
}

status=0
compare() {
    local what=$1 from_help=$2 from_page=$3
    local only_help only_page
    only_help=$(comm -23 <(echo "$from_help") <(echo "$from_page"))
    only_page=$(comm -13 <(echo "$from_help") <(echo "$from_page"))
    if [ -n "$only_help" ]; then
        echo "$what in $(basename "$program") --help but not in $page:" $only_help
        status=1
    fi
    if [ -n "$only_page" ]; then
        echo "$what in $page but not in $(basename "$program") --help:" $only_page
        status=1
    fi
}
compare options "$(options <<<"$help")" "$(options <<<"$text")"
compare commands "$(help_commands <<<"$help")" "$(page_commands <<<"$text")"
if [ "$(options <<<"$help" | wc -l)" -eq 0 ]; then
    echo "$(basename "$program") --help names no option"
    status=1
fi
exit $status
