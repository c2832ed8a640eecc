# Bash completion for tobik: source it (". scripts/tobik-completion.bash")
# or copy it to /etc/bash_completion.d/tobik.
_tobik() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  local commands="run asm check disasm elements png pack --probe --version --help"
  if [ "$COMP_CWORD" -eq 1 ]; then
    COMPREPLY=($(compgen -W "$commands" -- "$cur") $(compgen -f -X '!*.tob?(s)' -- "$cur"))
    return
  fi
  case $prev in
    -o|--screenshot|--audio-out|--input|--status-out|--print-out) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    --extract|--drive) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    --backend) COMPREPLY=($(compgen -W "desktop headless" -- "$cur")); return ;;
  esac
  case ${COMP_WORDS[1]} in
    run)
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(tobik run --help 2>/dev/null | grep -o -- '--[a-z-]*' | sort -u)" -- "$cur"))
      else
        COMPREPLY=($(compgen -f -X '!*.@(tob|tobs|exe)' -- "$cur") $(compgen -d -- "$cur"))
      fi ;;
    asm) COMPREPLY=($(compgen -W "--strict -o" -- "$cur") $(compgen -f -X '!*.tobs' -- "$cur") $(compgen -d -- "$cur")) ;;
    check) COMPREPLY=($(compgen -f -X '!*.tobs' -- "$cur") $(compgen -d -- "$cur")) ;;
    disasm) COMPREPLY=($(compgen -W "--items --extract -o" -- "$cur") $(compgen -f -X '!*.tob' -- "$cur") $(compgen -d -- "$cur")) ;;
    elements) COMPREPLY=($(compgen -W "$(tobik elements 2>/dev/null | awk '{print $2}' | sort -u)" -- "$cur")) ;;
    png) COMPREPLY=($(compgen -W "icon picture sprite -o" -- "$cur") $(compgen -f -- "$cur")) ;;
    *) COMPREPLY=($(compgen -f -- "$cur")) ;;
  esac
}
shopt -s extglob
complete -o filenames -F _tobik tobik
