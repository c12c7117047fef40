/* Trace destinations: the -f file, then standard error again; a file is
   appended to, never emptied; what cannot be used (a missing folder, a FIFO,
   a device, a symbolic link) is refused at once with -86 and the reason, and
   the trace goes on where it went. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'file named', LITEVARIABLE('DEBUGFILE'), 'trace.log'
call check 'back to stderr', LITEVARIABLE('DEBUGFILE', 'stderr'), 0
do n = 0 while lines('trace.log') > 0
  last = linein('trace.log')
end
call check 'file closed after the call lines', n last, '10 ++   2: "stderr"'
call lineout 'trace.log'
call check 'missing folder', LITEVARIABLE('DEBUGFILE', 'nodir/trace.log'), -86
call check 'its reason', LITECA.INTERRM, 'DABREL-86: <open> on file <nodir/trace.log> failed: No such file or directory.'
call check 'old name kept', LITEVARIABLE('DEBUGFILE'), 'stderr'
call check 'stderr again', LITEVARIABLE('DEBUGFILE', 'stderr'), 0

/* A database open on the connection is no trace file, but choosing it as one
   destroys nothing of it. */
call check 'connect', LITECONNECT('c', , , 'keep.db'), 0
call check 'rows', LITECOMMAND('create table t(n); insert into t values(1), (2)'), 0
call check 'keep.db', LITEVARIABLE('DEBUGFILE', 'keep.db') LITEVARIABLE('DEBUGFILE', 'stderr'), '0 0'
call check 'still there', LITECOMMAND('select count(*) as cnt from t') lite..cnt.1, '0 2'

/* Refused at once, the setting and the trace as they were. */
address system 'mkfifo trace.fifo; ln -s trace.log link.log'
call check 'quiet.log', LITEVARIABLE('DEBUGFILE', 'quiet.log'), 0
refusals = 'trace.fifo~a FIFO, not a regular file|/dev/null~a character device, not a regular file' ||,
  '|link.log~it is a symbolic link|.~a folder, not a regular file'
do while refusals \= ''
  parse var refusals name '~' reason '|' refusals
  call check name, LITEVARIABLE('DEBUGFILE', name) LITECA.INTERRM,,
    '-86 DABREL-86: <open> on file <'name'> failed:' reason'.'
  call check name': kept', LITEVARIABLE('DEBUGFILE'), 'quiet.log'
end
call check 'back', LITEVARIABLE('DEBUGFILE', 'stderr'), 0
call check 'the file got the trace', linein('quiet.log'), '++ Exit LITEVARIABLE with value "0"'
exit 0
