# SPDX-License-Identifier: MIT
# bash completion for zorvik-cli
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
            COMPREPLY=($(compgen -d -- "$cur")); return ;;
        --list|--list0|-o|--output)
            COMPREPLY=($(compgen -f -- "$cur")); return ;;
        --size)
            COMPREPLY=($(compgen -W "640x480 800x600 1024x768 1200x900 1280x960 1600x1200" -- "$cur")); return ;;
        --sort)
            COMPREPLY=($(compgen -W "name natural mtime" -- "$cur")); return ;;
        --caption-position)
            COMPREPLY=($(compgen -W "top bottom" -- "$cur")); return ;;
        --format)
            COMPREPLY=($(compgen -W "ppm png jpg" -- "$cur")); return ;;
        --plugin-timeout|--jobs|--memory|--grid|--space|--quality|--prefix|--caption|--caption-font|--background|--label-background|--caption-color|--at)
            return ;;
    esac

    local sheet="--home --size --grid --space --names --no-names --background --label-background
        --caption --caption-font --caption-color --caption-position --list --list0 --sort
        --recursive --plugins-in-process --plugins-in-helper --plugin-timeout --smooth --nearest
        --elide-labels --no-elide-labels --jobs --memory --auto-orient --no-auto-orient
        --color-manage --no-color-manage --blend-alpha --no-blend-alpha --help"
    case $verb in
        "")
            COMPREPLY=($(compgen -W "make view decode plugins --help --version" -- "$cur")) ;;
        make)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "$sheet --prefix --out --html --no-html --quality --gray --color --dry-run --json" -- "$cur"))
            else
                COMPREPLY=($(compgen -f -- "$cur"))
            fi ;;
        view)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "$sheet --at --output --format" -- "$cur"))
            else
                COMPREPLY=($(compgen -f -- "$cur"))
            fi ;;
        decode)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--home --format --plugins-in-process --plugins-in-helper --plugin-timeout --auto-orient --no-auto-orient --color-manage --no-color-manage --blend-alpha --no-blend-alpha --help" -- "$cur"))
            else
                COMPREPLY=($(compgen -f -- "$cur"))
            fi ;;
        plugins)
            COMPREPLY=($(compgen -W "--home --enable --disable --plugin-folder --plugins-in-process --plugins-in-helper --plugin-timeout --help" -- "$cur")) ;;
    esac
}
complete -o filenames -F _zorvik_cli zorvik-cli
