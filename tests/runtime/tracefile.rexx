/* Trace destinations: the -f file, then standard error again, then a file
   that cannot be created (lines are dropped, the old name stays). */
options NOEXT_COMMANDS_AS_FUNCS
call check 'file named', LITEVARIABLE('DEBUGFILE'), 'trace.log'
call check 'back to stderr', LITEVARIABLE('DEBUGFILE', 'stderr'), 0
do n = 0 while lines('trace.log') > 0
  last = linein('trace.log')
end
call check 'file closed after the call lines', n last, '10 ++   2: "stderr"'
call check 'missing folder', LITEVARIABLE('DEBUGFILE', 'nodir/trace.log'), 0
call check 'old name kept', LITEVARIABLE('DEBUGFILE'), 'stderr'
call check 'stderr again', LITEVARIABLE('DEBUGFILE', 'stderr'), 0
exit 0
