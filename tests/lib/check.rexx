
/* Check routines appended to every test script. Each check leaves a line in
   checks.log, so that the runner can tell a script that never ran. The log is
   closed again at once: Regina 3.6 frees two streams that share a slot of its
   file table twice when RexxStart ends with both open, and a script's own
   open file would meet the log there now and then. */
check: procedure
  parse arg label, actual, expected
  call lineout 'checks.log', label
  call lineout 'checks.log'
  if actual == expected then return 0
  say 'not ok' label': got "'actual'" expected "'expected'"'
  return 1

/* 'SYNTAX n' when evaluating the expression raises SYNTAX n (error 40: the
   call was refused as incorrect), else 'returned' and its value. Not a
   procedure: the expression may use the caller's variables. */
Call40:
  signal on syntax name Call40.Refused
  interpret 'call40.value =' arg(1)
  return 'returned' call40.value
Call40.Refused:
  return 'SYNTAX' rc

/* Runs the call (an expression, such as "PGCOMMAND('select pg_sleep(20)')"),
   which must wait on its database until the stop signal (TERM, INT, HUP)
   comes: a shell in the background sends it once the shell condition ready
   holds (tried for up to 20 s), after the shell command before, when given.
   What the HALT found: the condition, its description, 1 when it came within
   2 s of the signal (4 s under valgrind, which is no test of speed), and the
   call's value ("not returned" before one was assigned); "not halted" and the
   value when no HALT came. Not a procedure: the call and the status stem are
   the caller's. */
StopCase:
  parse arg stopcase.signal, stopcase.ready, stopcase.call, stopcase.before
  signal on halt name StopCase.Halted
  stopcase.value = 'not returned'
  call SignalWhen stopcase.signal, stopcase.ready, stopcase.before
  interpret 'stopcase.value =' stopcase.call
  return 'not halted' stopcase.value
StopCase.Halted:
  stopcase.limit = 2
  if value('VALGRIND',,'ENVIRONMENT') <> '' then stopcase.limit = 4
  return condition('C') condition('D') (SecondsSinceSignal() < stopcase.limit) stopcase.value

/* Has a shell in the background send the signal to this program once the
   shell condition ready holds, after the command before; it notes when it
   sent it for SecondsSinceSignal. */
SignalWhen: procedure
  parse arg signal, ready, before
  'rm -f killer.sh signal.time'
  call lineout 'killer.sh', 'for i in $(seq 400); do' ready '&& break; sleep 0.05; done'
  if before <> '' then call lineout 'killer.sh', before
  call lineout 'killer.sh', 'date +%s.%N > signal.time; kill -'signal getpid()
  call stream 'killer.sh', 'C', 'CLOSE'
  'sh killer.sh >/dev/null 2>&1 &'
  return

/* The seconds since SignalWhen's shell sent its signal. */
SecondsSinceSignal: procedure
  numeric digits 20
  'date +%s.%N > now.time'
  now = linein('now.time')
  sent = linein('signal.time')
  call stream 'now.time', 'C', 'CLOSE'
  call stream 'signal.time', 'C', 'CLOSE'
  if datatype(sent, 'N') = 0 then return 'no signal was sent'
  return now - sent

/* Runs, with the program under test (the package library of prefix loaded
   first under plain regina), a script without a HALT handler that connects
   (connect: the call's arguments) and sends itself SIGTERM a second later,
   while query (an argument of prefix's COMMAND) runs. What it showed: its
   exit status, 1 when it ended before the query could, what it wrote, and 1
   when its standard error names error 4. */
UnhandledStop: procedure
  parse arg prefix, connect, query
  script = 'unhandled.rexx'
  call lineout script, "if RxFuncQuery('"prefix"CONNECT') then do"
  call lineout script, "  call RxFuncAdd '"prefix"LoadFuncs', value('REXX_TEST_PACKAGE',,'ENVIRONMENT'),",
    "'"prefix"LoadFuncs'"
  call lineout script, '  call' prefix'LoadFuncs'
  call lineout script, 'end'
  call lineout script, 'call' prefix'CONNECT' connect
  call lineout script, "'(sleep 1; kill -TERM' getpid()') &'"
  call lineout script, 'say' prefix'COMMAND('query')'
  call lineout script, "say 'not halted'"
  call stream script, 'C', 'CLOSE'
  call time 'R'
  value('REXX_TEST_PROGRAM',,'ENVIRONMENT') './'script '> unhandled.out 2> unhandled.err'
  status = rc
  early = time('E') < 15
  written = ''
  do while lines('unhandled.out') > 0
    written = written linein('unhandled.out')
  end
  return status early strip(written) '/' Contains('unhandled.err', 'Program interrupted')

/* Starts tests/stop/stall_proxy in front of the server's port; its port and pid. */
StartStallProxy: procedure
  parse arg port
  '"'value('STALL_PROXY',,'ENVIRONMENT')'" 127.0.0.1' port '60 > proxy.txt &'
  do 100 while lines('proxy.txt') = 0
    'sleep 0.05'
  end
  return linein('proxy.txt')

/* Writes the lines given after its name as the file, readable and writable
   by its owner only, as option and password files must be. */
PrivateFile: procedure
  file = arg(1)
  'rm -f "'file'"'
  do i = 2 to arg(); call lineout file, arg(i); end
  call lineout file
  'chmod 600 "'file'"'
  return

/* 1 when a line of the file holds the text. */
Contains: procedure
  parse arg file, text
  do while lines(file) > 0
    if pos(text, linein(file)) > 0 then return 1
  end
  return 0

/* For the scripts every build runs (tests/shared), written with the prefix
   SQL: the back-end under test (sqlite, mysql or pg), the name of its tests
   that the runner was given. */
Backend: procedure
  return value('REXX_TEST_BACKEND',,'ENVIRONMENT')

/* The value that follows the first list of back-ends (names separated by
   blanks, or * for any) that holds the one under test:
   Per('sqlite', 'near "selec"', 'mysql pg', 'syntax'). */
Per: procedure
  backend = Backend()
  do i = 1 to arg() by 2
    if arg(i) = '*' | wordpos(backend, arg(i)) > 0 then return arg(i + 1)
  end
  say 'not ok Per names no value for' backend
  return ''

/* Connects to the script's own database, under the name given (the default
   name when omitted), and makes the connection current: the file test.db in
   the test's folder for SQLite (every connection the same file), else the
   database the runner made on the private server, as the test user, through
   the host given (the client library's default when omitted). CONNECT's
   result. */
TestConnect: procedure expose SQLCA.
  if Backend() = 'sqlite' then do
    if arg(1, 'O') then return SQLCONNECT(, , , 'test.db')
    return SQLCONNECT(arg(1), , , 'test.db')
  end
  server = word('DABREL PELMAR', 1 + (Backend() = 'pg'))
  user = value(server'_TEST_USER',,'ENVIRONMENT')
  password = value(server'_TEST_PASSWORD',,'ENVIRONMENT')
  db = value(server'_TEST_DATABASE',,'ENVIRONMENT')
  if arg(2, 'E') then return SQLCONNECT(arg(1), user, password, db, arg(2))
  if arg(1, 'O') then return SQLCONNECT(, user, password, db)
  return SQLCONNECT(arg(1), user, password, db)

/* The statement text with its placemarkers ? written as the back-end under
   test reads them: $1, $2, ... in PostgreSQL. */
Marked: procedure
  parse arg text
  if Backend() \= 'pg' then return text
  do n = 1 while pos('?', text) > 0
    at = pos('?', text)
    text = left(text, at - 1)'$'n || substr(text, at + 1)
  end
  return text

/* The text with the quotes around its names written as the back-end under
   test reads them: "name" becomes `name` in MySQL. */
QuoteNames: procedure
  parse arg text
  if Backend() = 'mysql' then return translate(text, '`', '"')
  return text
