/* Commands go to the "dabrel" environment, which runs them with the shell:
   the exit code becomes RC, without an ERROR condition. */
options NOEXT_COMMANDS_AS_FUNCS
call on error
call on failure
call check 'environment', address(), 'dabrel'
say 'before'
'echo from the shell'
call check 'output in order', rc, 0
'exit 3'
call check 'exit code', rc, 3
'kill -9 $$'
call check 'killed by a signal', rc, 128 + 9
say 'after'
exit 0
error:
failure:
call check 'condition', condition('C'), 'none'
return
