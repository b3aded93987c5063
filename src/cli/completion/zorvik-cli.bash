# SPDX-License-Identifier: MIT
# bash completion for zorvik-cli
# compgen's answers into COMPREPLY, one per line: a name with blanks, quotes or glob characters
# stays one whole entry (readline quotes it, -o filenames), never split or expanded.
_zorvik_cli_reply() {
    mapfile -t COMPREPLY < <(compgen "$@")
}

_zorvik_cli() {
    local cur prev verb i
    COMPREPLY=()
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    verb=
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            make|view|decode|plugins) verb=${COMP_WORDS[i]}; break ;;
        esac
    done

    case $prev in
        --home|--out|--plugin-folder)
            _zorvik_cli_reply -d -- "$cur"; return ;;
        --list|--list0|-o|--output)
            _zorvik_cli_reply -f -- "$cur"; return ;;
        --size)
            _zorvik_cli_reply -W "640x480 800x600 1024x768 1200x900 1280x960 1600x1200" -- "$cur"; return ;;
        --sort)
            _zorvik_cli_reply -W "name natural mtime" -- "$cur"; return ;;
        --caption-position)
            _zorvik_cli_reply -W "top bottom" -- "$cur"; return ;;
        --format)
            if [[ $verb == make ]]; then
                _zorvik_cli_reply -W "jpg png" -- "$cur"
            else
                _zorvik_cli_reply -W "ppm png jpg" -- "$cur"
            fi
            return ;;
        --plugin-timeout|--max-picture-memory|--jobs|--memory|--grid|--space|--quality|--prefix|--caption|--caption-font|--background|--label-background|--caption-color|--at)
            return ;;
    esac

    local sheet="--home --size --grid --space --names --no-names --background --label-background
        --caption --caption-font --caption-color --caption-position --list --list0 --sort
        --recursive --hidden --no-config --plugins-in-process --plugins-in-helper --plugin-timeout
        --max-picture-memory --smooth --nearest --elide-labels --no-elide-labels --overlay-labels
        --no-overlay-labels --jobs --memory --auto-orient
        --no-auto-orient --color-manage --no-color-manage --blend-alpha --no-blend-alpha --help"
    case $verb in
        "")
            _zorvik_cli_reply -W "make view decode plugins --help --version" -- "$cur" ;;
        make)
            if [[ $cur == -* ]]; then
                _zorvik_cli_reply -W "$sheet --prefix --out --html --no-html --format --quality --gray --color --dry-run --json" -- "$cur"
            else
                _zorvik_cli_reply -f -- "$cur"
            fi ;;
        view)
            if [[ $cur == -* ]]; then
                _zorvik_cli_reply -W "$sheet --at --output --format" -- "$cur"
            else
                _zorvik_cli_reply -f -- "$cur"
            fi ;;
        decode)
            if [[ $cur == -* ]]; then
                _zorvik_cli_reply -W "--home --no-config --format --plugins-in-process --plugins-in-helper --plugin-timeout --max-picture-memory --auto-orient --no-auto-orient --color-manage --no-color-manage --blend-alpha --no-blend-alpha --help" -- "$cur"
            else
                _zorvik_cli_reply -f -- "$cur"
            fi ;;
        plugins)
            _zorvik_cli_reply -W "--home --enable --disable --reset --plugin-folder --plugins-in-process --plugins-in-helper --plugin-timeout --max-picture-memory --help" -- "$cur" ;;
    esac
}
complete -o filenames -F _zorvik_cli zorvik-cli
