# bash completion for pairconv
_pairconv() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local options='-c --count= -C --directory= -j --jobs= -n --dry-run -u --undo
                   --resume -v --verbose --no-progress -h --help -V --version'
    COMPREPLY=()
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
            compopt -o filenames 2>/dev/null || true
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            return
            ;;
        -j | --jobs | --jobs=)
            return  # a number from 1 to 256, quicker typed than picked from a list
            ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        if [[ ${COMPREPLY[*]} == *= ]]; then
            compopt -o nospace 2>/dev/null || true  # the value follows the "="
        fi
    fi
}
complete -F _pairconv pairconv
