/* The front-end's command line: usage text and option complaints, -u, finding
   the script, its argument string, standard input, the trace options,
   DABREL_DEBUG and the exit status. Every case runs the program again. */
options NOEXT_COMMANDS_AS_FUNCS
trace off
nl = '0a'x
prog = value('REXX_TEST_PROGRAM', , 'ENVIRONMENT')
exe = value('REXX_TEST_EXE', , 'ENVIRONMENT')
name = substr(exe, lastpos('/', exe) + 1)
/* What differs between the builds: the function prefix (the runner gives the
   build's), and by back-end its name and the option parser's word for a
   letter it does not know. */
prefix = value('REXX_TEST_PREFIX', , 'ENVIRONMENT')
kind = value('REXX_TEST_BACKEND', , 'ENVIRONMENT')
select
  when kind = 'sqlite' then parse value 'SQLite3 invalid option' with backend complaint
  when kind = 'mysql' then parse value 'MySQL illegal option' with backend complaint
  when kind = 'pg' then parse value 'PostgreSQL illegal option' with backend complaint
end
usage = nl'Version:' name '2.5 6 Sep 2006 Linux' backend || nl || nl ||,
        'Usage:   'name '[-h]'nl'         'name '[-idvDu] [-f tracefile] [REXX-script-name] [arguments...]'nl || nl

call writeFile 'args.rexx', 'parse arg words'nl,
  || 'say arg() arg(1, "E") length(words)"["words"]"' prefix'VARIABLE("DEBUG")'nl
call writeFile 'readin.rexx', 'say "read:" linein()'nl
call writeFile 'hello.txt', 'hello'nl

/* The usage text: asked for, on standard output with status 0; after a
   command line that cannot be used, on standard error with status 2 and
   after the complaint. Nothing is run either way. */
call run ''
call expect 'no script', 2, '', usage
call run '-h args.rexx'
call expect '-h', 0, usage, ''
call run "'-?'"
call expect '-?', 0, usage, ''
call run "-d '-?' args.rexx"
call expect '-? after another letter', 0, usage, ''
call run '-h -x'
call expect '-h acts before a later unknown letter', 0, usage, ''
call run '-x args.rexx'
call expect 'unknown letter', 2, '', exe': 'complaint" -- 'x'"nl || usage
call run '-dx args.rexx'
call expect 'unknown letter after a known one', 2, '', exe': 'complaint" -- 'x'"nl || usage
call run "-x '-?' args.rexx"
call expect 'unknown letter before -?', 2, '', exe': 'complaint" -- 'x'"nl || usage
call run '-f'
call expect 'missing argument', 2, '', exe": option requires an argument -- 'f'"nl || usage
call run '-v -f'
call expect 'missing argument after a known letter', 2, '', exe": option requires an argument -- 'f'"nl || usage

/* -u withdraws the functions (none of them registered in that process) and
   ends at once; later options and the script are not read. */
rows = 'CONNECT DISCONNECT DEFAULT COMMIT ROLLBACK COMMAND PREPARE DISPOSE EXECUTE OPEN',
       'CLOSE FETCH GETDATA VARIABLE GETINFO DESCRIBE DATASOURCES TABLES COLUMNS DROPFUNCS',
       'LOADFUNCS GETINSERTID'
call run '-u nosuch.rexx'
call check '-u: status', status, 0
call check '-u: standard output', out, ''
call checkDeregistered '-u', 1
call run '-D -u'
call check '-D -u: trace line', word(line.1, 1) word(line.1, 2) word(line.1, 3) word(line.1, 4),,
           '>>>> Call DeregisterRxFunctions(1) from'
call checkDeregistered '-D -u', 2
call run '-u -D'
call checkDeregistered '-u -D', 1

/* Finding the script. */
call run 'nosuch.rexx'
call expect 'unreadable script', 1, '', 'Could not read file: nosuch.rexx'nl
call run 'args.rexx'
call expect 'bare name from its folder', 0, '0 0 0[] 0'nl, ''
address system 'mkdir sub'
call writeFile 'sub/demo.rexx', 'say "demo ran"'nl
call run 'demo.rexx', 'cd sub &&'
call expect 'bare name from another folder', 0, 'demo ran'nl, ''

/* The argument string: the words after the script name joined by single
   blanks; options after the script name belong to the script. */
call run '-dv args.rexx a "b c"'
call expect 'flags and words', 0, '1 1 5[a b c] 3'nl
call run 'args.rexx -x -d'
call expect 'options after the script name', 0, '1 1 5[-x -d] 0'nl, ''
call run '-d -- args.rexx -v'
call expect 'options end at --', 0, '1 1 2[-v] 1'nl

/* The script from standard input, in a file of its owner's only, removed
   afterwards also when the script fails. */
call writeFile 'stdin-ok', 'parse source . . me'nl"'stat -c %a' me"nl,
  || "address system 'ls -A tmp1' with output stem l."nl'say l.0 (pos(l.1, me) > 0)'nl'exit 3'nl
address system 'mkdir tmp1 tmp2'
call run '-i < stdin-ok', 'TMPDIR=tmp1'
call expect 'standard input', 3, '600'nl'1 1'nl, ''
call check 'standard input: file removed', listing('tmp1'), ''
call writeFile 'stdin-bad', 'x = "a" + 1'nl
call run '-i < stdin-bad', 'TMPDIR=tmp2'
call check 'failing standard input: status', status, 256 - 41
call check 'failing standard input: file removed', listing('tmp2'), ''
/* ... and when a signal ends the program, also one the interpreter leaves
   to its default (SIGQUIT). A signal the interpreter turns into HALT still
   reaches the script, which ends as it chooses: its trap is set before it
   says it is running, so the signal cannot come too early. Core dumps are off. */
call writeFile 'stdin-loop', 'signal on halt'nl"call lineout 'running', 'yes'; call lineout 'running'"nl,
  || 'do forever; end'nl'halt: say "halted"; exit 7'nl
call writeFile 'signal.sh', 'sig=$1; shift; ulimit -c 0; rm -rf sigtmp running; mkdir sigtmp'nl,
  || 'TMPDIR=sigtmp env --default-signal "$@" -i < stdin-loop > signal.out 2>&1 &'nl,
  || 'pid=$!; for n in $(seq 600); do [ -e running ] && break; sleep 0.1; done'nl,
  || 'kill -$sig $pid; (sleep 60; kill -KILL $pid) > /dev/null 2>&1 & guard=$!'nl,
  || 'wait $pid; status=$?; kill $guard; echo $status $(ls sigtmp | grep -c ^dabrel)'nl
signals = 'QUIT 131 0|PIPE 141 0|ABRT 134 0|USR1 138 0|TERM 7 0'
do while signals \= ''
  parse var signals signal expected '|' signals
  drop result.
  address system 'bash signal.sh' signal prog with output stem result.
  call check 'standard input, SIG'signal': status and files left', result.1, expected
end
/* (memcheck itself cannot start without a temporary folder) */
call run '-i < stdin-ok', 'TMPDIR=nodir', exe
call expect 'no temporary file', 1, '', 'Could not create temporary file for stdin'nl
call run '-i readin.rexx < hello.txt'
call expect '-i with a script name', 0, 'read: hello'nl, ''

/* Trace destinations. */
call run '-f trace.log -v args.rexx'
call expect '-f file', 0, '0 0 0[] 2'nl, ''
call check '-f file: trace', linein('trace.log') '|' left(linein('trace.log'), 28), '++ | ++ Call dabrel() from thread'
call run '-ftrace2.log -v args.rexx'
call expect '-f with the name attached', 0, '0 0 0[] 2'nl, ''
call check '-f with the name attached: trace', linein('trace2.log'), '++'
call run '-f nodir/t.log -v args.rexx'
call expect '-f in a missing folder', 0, '0 0 0[] 2'nl,,
  'ERROR: Could not open trace file: nodir/t.log for writing: No such file or directory'nl
/* A file is appended to, never emptied; a FIFO is refused at once. */
call writeFile 'old.log', 'earlier'nl
call run '-f old.log -v args.rexx'
call expect '-f existing file', 0, '0 0 0[] 2'nl, ''
call check '-f existing file: kept', linein('old.log') '|' linein('old.log'), 'earlier | ++'
address system 'mkfifo t.fifo'
call run '-f t.fifo -v args.rexx'
call expect '-f FIFO', 0, '0 0 0[] 2'nl, 'ERROR: Could not open trace file: t.fifo for writing: a FIFO, not a regular file'nl

/* A trace file holds row values and SQL text: the program creates it for its
   owner alone, and it gets every line of the run, none on standard error. A
   name that is a symbolic link, dangling or not, is refused and nothing is
   written through it: not with -f, not with the DEBUGFILE setting. */
call run '-f all.log -D -v args.rexx', 'umask 022 &&'
call expect '-f with -D', 0, '0 0 0[] 6'nl, ''
call check '-f with -D: first line', left(linein('all.log'), 39), '>>>> Call RxSetTraceFile(all.log) from '
call check '-f: file mode', fileMode('all.log'), 600
call writeFile 'target.txt', 'keep'nl
address system 'ln -s target.txt planted.log && ln -s missing.txt dangling.log'
refused = 'for writing: it is a symbolic link'nl
call run '-f planted.log -v args.rexx'
call expect '-f planted link', 0, '0 0 0[] 2'nl, 'ERROR: Could not open trace file: planted.log' refused
call run '-f dangling.log -v args.rexx'
call expect '-f dangling link', 0, '0 0 0[] 2'nl, 'ERROR: Could not open trace file: dangling.log' refused
call writeFile 'debugfile.rexx', 'say' prefix'VARIABLE("DEBUGFILE", "planted.log")' prefix'VARIABLE("DEBUGFILE")'nl,
  || 'say' prefix'VARIABLE("DEBUGFILE", "own.log")' prefix'VARIABLE("DEBUGFILE")'nl
call run 'debugfile.rexx', 'umask 022 &&'
call expect 'DEBUGFILE planted link', 0, '-86 stderr'nl'0 own.log'nl, 'ERROR: Could not open trace file: planted.log' refused
call check 'DEBUGFILE: file mode', fileMode('own.log'), 600
call check 'links: target kept', fileText('target.txt'), 'keep'nl
call check 'links: nothing made through the dangling one', stream('missing.txt', 'c', 'query exists'), ''

/* DABREL_DEBUG is ORed into the flags of the options; a value without
   leading digits, or above 2147483647, adds nothing. */
call run '-d args.rexx', 'DABREL_DEBUG=6'
call expect 'DABREL_DEBUG 6 with -d', 0, '0 0 0[] 7'nl
call run '-d args.rexx', 'DABREL_DEBUG=abc'
call expect 'DABREL_DEBUG not a number', 0, '0 0 0[] 1'nl
call run 'args.rexx', 'DABREL_DEBUG=8x'
call expect 'DABREL_DEBUG leading digits', 0, '0 0 0[] 8'nl, ''
call run 'args.rexx', 'DABREL_DEBUG=4294967297'
call expect 'DABREL_DEBUG above the largest', 0, '0 0 0[] 0'nl, ''

/* The exit status: the script's return code as an unsigned 16-bit number cut
   to 8 bits; a script that dies of a REXX error ends with 256 minus the error
   number, never with 0. */
exits = 'exit 300~44' ||,
        '|exit -1~255' ||,
        '|exit 7~7' ||,
        '|nop~0' ||,
        '|x = "a" + 1~215' ||,
        '|call' prefix'VARIABLE~216' ||,
        '|options NOEXT_COMMANDS_AS_FUNCS; x = nosuch()~213' ||,
        '|signal on syntax; x =' prefix'VARIABLE(); exit 1; syntax: exit 9~9'
do i = 1 while exits \= ''
  parse var exits source '~' expected '|' exits
  call writeFile 'exit'i'.rexx', source || nl
  call run 'exit'i'.rexx'
  call check 'exit status of "'source'"', status, expected
end
exit 0

/* Runs the program (or the command given third) with a command line; the
   shell command text before goes first. Sets status, out and err (the lines joined, each ending with a line
   end) and line. (the lines of standard error). */
run:
  parse arg commandLine, before, program
  if program = '' then program = prog
  drop line. outLine.
  address system before program commandLine with output stem outLine. error stem line.
  status = rc
  out = ''
  do j = 1 to outLine.0
    out = out || outLine.j || nl
  end
  err = ''
  do j = 1 to line.0
    err = err || line.j || nl
  end
  return

expect:
  parse arg label, wantStatus, wantOut, wantErr
  call check label': status', status, wantStatus
  call check label': standard output', out, wantOut
  if arg(4, 'E') then call check label': standard error', err, wantErr
  return

/* The lines of standard error from first on report every function of the
   table, in table order, as not registered; the insert-id function of the
   MySQL builds is MYGETINSERTID under either prefix. */
checkDeregistered:
  parse arg label, first
  j = first
  do r = 1 to words(rows)
    function = prefix || word(rows, r)
    if word(rows, r) = 'GETINSERTID' & kind = 'mysql' then function = 'MYGETINSERTID'
    call check label': row' r, line.j, 'Deregistering...'function '- 30'
    j = j + 1
  end
  call check label': nothing more', line.0, j - 1
  return

listing:
  drop entry.
  address system 'ls -A' arg(1) with output stem entry.
  names = ''
  do j = 1 to entry.0
    names = names entry.j
  end
  return strip(names)

writeFile:
  call charout arg(1), arg(2)
  call charout arg(1)
  return

fileText:
  parse arg file
  text = charin(file, 1, chars(file))
  call stream file, 'c', 'close'
  return text

fileMode:
  drop mode.
  address system 'stat -c %a' arg(1) with output stem mode.
  return mode.1
