# bash completion for pairconv

# Offers the directories that start with the caller's $cur, quoted as file
# names are, in the caller's $base: the directory the -C options before
# the word lead to, which pairconv takes the word relative to.
_pairconv_directories() {
    compopt -o filenames 2>/dev/null || true
    if [[ -n $base ]]; then
        mapfile -t COMPREPLY < <(cd -- "$base" 2>/dev/null && compgen -d -- "$cur")
    else
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
    fi
}

# Sets $base to where the -C options among the words before the one being
# completed lead, each relative to the one before, as pairconv joins them.
_pairconv_base() {
    base=
    local i word value rest letter
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        value=
        if [[ $word == -- ]]; then
            return
        elif [[ $word == --directory ]] && ((i + 1 < COMP_CWORD)); then
            value=${COMP_WORDS[i + 1]}
            # bash splits "--directory=DIR" into "--directory", "=" and "DIR".
            [[ $value == = ]] && ((i + 2 < COMP_CWORD)) && value=${COMP_WORDS[i + 2]} && ((i++))
            ((i++))
        elif [[ $word == -[!-]* ]]; then
            # A bundle (-nC DIR, -CDIR): C takes the rest of the word, or
            # the next word; c and j take the rest as theirs.
            rest=${word#-}
            while [[ -n $rest ]]; do
                letter=${rest:0:1}
                rest=${rest:1}
                [[ $letter == [cj] ]] && break
                if [[ $letter == C ]]; then
                    if [[ -n $rest ]]; then
                        value=$rest
                    elif ((i + 1 < COMP_CWORD)); then
                        value=${COMP_WORDS[i + 1]}
                        ((i++))
                    fi
                    break
                fi
            done
        fi
        [[ -n $value && $value != = ]] || continue
        value=${value/#\~/$HOME}
        if [[ $value == /* || -z $base ]]; then
            base=$value
        else
            base=${base%/}/$value
        fi
    done
}

_pairconv() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local options='--check -c --count= -C --directory= --failed-list= --files0-from= --from= -j --jobs=
                   -n --dry-run -u --undo --resume -v --verbose --no-progress -h --help
                   -V --version'
    COMPREPLY=()
    local word base
    _pairconv_base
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
        --from | --from=)
            # The namings that test data commonly has; any other is typed.
            mapfile -t COMPREPLY < <(compgen -W '%d.in,%d.ans %02d.in,%02d.ans %d.in,%d.out' -- "$cur")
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
