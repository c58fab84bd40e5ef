# bash completion for pairconv

# Offers the directories that start with the caller's $cur, quoted as file
# names are.
_pairconv_directories() {
    compopt -o filenames 2>/dev/null || true
    mapfile -t COMPREPLY < <(compgen -d -- "$cur")
}

_pairconv() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local options='-c --count= -C --directory= --failed-list= --files0-from= -j --jobs=
                   -n --dry-run -u --undo --resume -v --verbose --no-progress -h --help
                   -V --version'
    COMPREPLY=()
    local word
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        if [[ $word == -- ]]; then
            _pairconv_directories  # every word after "--" is a DIR, even "-v"
            return
        fi
    done
    # bash splits "--count=auto" into "--count", "=" and "auto" by COMP_WORDBREAKS.
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]]; then
        prev=${COMP_WORDS[COMP_CWORD-2]}=
    elif [[ $cur == --*=* ]]; then
        prev=${cur%%=*}=
        cur=${cur#*=}
    fi
    # A bundle such as -nc takes the value of its last option from the next word.
    if [[ $prev =~ ^-[^-cCj]+([cCj])$ ]]; then
        prev=-${BASH_REMATCH[1]}
    fi
    case $prev in
        -c | --count | --count=)
            mapfile -t COMPREPLY < <(compgen -W auto -- "$cur")
            return
            ;;
        -C | --directory | --directory=)
            _pairconv_directories
            return
            ;;
        -j | --jobs | --jobs=)
            return  # a number from 1 to 256, quicker typed than picked from a list
            ;;
        --files0-from | --files0-from= | --failed-list | --failed-list=)
            compopt -o filenames 2>/dev/null || true
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
            ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        if [[ ${COMPREPLY[*]} == *= ]]; then
            compopt -o nospace 2>/dev/null || true  # the value follows the "="
        fi
    else
        _pairconv_directories  # the DIR operands, which may come before options too
    fi
}
complete -F _pairconv pairconv
