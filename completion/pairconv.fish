# fish completion for pairconv
complete -c pairconv -f
# The DIR operands: directories only, and none that would be read as an option
# unless "--" came before.
complete -c pairconv -n 'not commandline -ct | string match -q -- "-*"; or contains -- -- (commandline -opc)' \
    -a '(__fish_complete_directories (commandline -ct))'
complete -c pairconv -l check -d 'Change nothing: report whether each DIR is a complete converted set'
complete -c pairconv -s c -l count -x -a auto -d 'Take the count from N (auto: count the pairs)'
complete -c pairconv -s C -l directory -x -a '(__fish_complete_directories (commandline -ct))' -d 'Work in DIR'
complete -c pairconv -l files0-from -r -F -d 'Read the DIRs from a NUL-separated list'
complete -c pairconv -l failed-list -r -F -d 'Write the DIRs that did not come out clean to a list'
complete -c pairconv -l from -x -a '%d.in,%d.ans %02d.in,%02d.ans %d.in,%d.out' -d 'Name the data files by IN,ANS'
complete -c pairconv -s j -l jobs -x -d 'Convert up to N directories at a time'
complete -c pairconv -s n -l dry-run -d 'Change nothing: list the renames that would be done'
complete -c pairconv -s u -l undo -d 'Turn a converted set back'
complete -c pairconv -l resume -d 'Go on from an interrupted run'
complete -c pairconv -s v -l verbose -d 'Print each rename as it is done'
complete -c pairconv -l no-progress -d 'Draw no progress line on a terminal'
complete -c pairconv -s h -l help -d 'Display help and exit'
complete -c pairconv -s V -l version -d 'Output version information and exit'
