# bash completion for kmitocet                             -*- shell-script -*-
#
# The commands and their options are read from the program's own --help,
# so that an option completes as soon as the program has it; the voltages
# are those of the design table (a test checks that they agree).

# The supply voltages, in volts, that VOLTAGE may be.
_kmitocet_voltages="3 5"

# The table under the heading $2 ("Options:", "Commands:") in the help
# text $1: a line for each name, with the name of the value it takes if it
# takes one: "--svg FILE", "crystals"; the row "-h, --help" gives two.
_kmitocet_rows()
{
    local line row value name found=""
    local -a names
    while IFS= read -r line; do
        if [[ -z $found ]]; then
            [[ $line == "$2" ]] && found=1
            continue
        fi
        # A row's text carried on to the next line.
        [[ $line == "   "* ]] && continue
        # The table ends at the first line not indented.
        [[ $line == "  "[!\ ]* ]] || break
        row=${line#  }
        row=${row%%  *}
        read -ra names <<<"${row//,/}"
        value=""
        if ((${#names[@]} > 1)) && [[ ${names[-1]} =~ ^[A-Z]+$ ]]; then
            value=${names[-1]}
            unset 'names[-1]'
        fi
        for name in "${names[@]}"; do
            printf '%s %s\n' "$name" "$value"
        done
    done <<<"$1"
}

# The value's name of the option $1 among the rows $2, if it takes one.
_kmitocet_value()
{
    local name value
    while read -r name value; do
        if [[ $name == "$1" ]]; then
            printf '%s' "$value"
            return
        fi
    done <<<"$2"
}

_kmitocet()
{
    local cur prev words cword split
    _init_completion -s || return

    local program=${words[0]}
    # A leading "~/" as typed, which bash has not expanded yet.
    # shellcheck disable=SC2088
    [[ $program == "~/"* ]] && program=$HOME/${program#"~/"}

    # "--" ends the program's options, and the command's name follows it.
    local at=1
    [[ ${words[1]-} == -- ]] && ((cword > 1)) && at=2
    local help rows
    if ((cword == at)); then
        help=$("$program" --help </dev/null 2>/dev/null) || return
        if ((at == 1)) && [[ $cur == -* ]]; then
            rows=$(_kmitocet_rows "$help" "Options:")
        else
            rows=$(_kmitocet_rows "$help" "Commands:")
        fi
        mapfile -t COMPREPLY < <(compgen -W "$(cut -d ' ' -f 1 <<<"$rows")" -- "$cur")
        return
    fi
    # --help and --version take nothing after them.
    ((at == 1)) && [[ ${words[1]} == -* ]] && return

    help=$("$program" -- "${words[at]}" --help </dev/null 2>/dev/null) || return
    rows=$(_kmitocet_rows "$help" "Options:")
    # "Usage: kmitocet crystals SPEED VOLTAGE [OPTION]..." names the operands.
    local -a usage operands=()
    read -ra usage <<<"${help%%$'\n'*}"
    local word
    for word in "${usage[@]:3}"; do
        [[ $word == \[* ]] && break
        operands+=("$word")
    done

    # Which operand, or which option's value, the word at the cursor is: as
    # the program reads them, "-5" and "-inf" are numbers, not options.
    local i ended="" value="" count=0
    for ((i = at + 1; i < cword; i++)); do
        word=${words[i]}
        if [[ -n $value ]]; then
            value=""
        elif [[ -z $ended && $word == -- ]]; then
            ended=1
        elif [[ -z $ended && $word == -[A-Za-z-]* && ${word,,} != -@(inf|infinity|nan) ]]; then
            [[ $word == *=* ]] || value=$(_kmitocet_value "$word" "$rows")
        else
            ((count++))
        fi
    done
    # The value joined to its option: "--svg=pic".
    if [[ $split == true && -z $ended ]]; then
        value=$(_kmitocet_value "$prev" "$rows")
        [[ -n $value ]] || return
    fi
    if [[ -n $value ]]; then
        [[ $value == FILE ]] && _filedir
        return
    fi

    if [[ -z $ended && $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$(cut -d ' ' -f 1 <<<"$rows")" -- "$cur")
    elif [[ ${operands[count]-} == VOLTAGE ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$_kmitocet_voltages" -- "$cur")
    fi
} &&
    complete -F _kmitocet kmitocet

# ex: filetype=sh
