/* Traced values of any bytes stay on their line and read back: the call trace
   (-v), the variable trace (-d) and the internal trace (-D) write NUL, line
   feed and every other byte outside printable ASCII escaped, and a backslash
   doubled. The password of CONNECT shows masked, or as "" when none is
   given. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'password', LITECONNECT('db', , 'secret', ':memory:'), -99
call check 'no password', LITECONNECT('db', , , ':memory:'), 0
value = 'a'|| '00'x || 'b' || '0a'x || 'c\d' || 'e9'x
call check 'bound', LITECOMMAND('r', 'select ? as v', 'TEXT', value), 0
call check 'fetched unchanged', r.v.1 == value, 1
call LITEVARIABLE 'DEBUGFILE', 'stderr'
trace = charin('trace.log', 1, chars('trace.log'))
escaped = 'a\x00b\nc\\d\xe9'
call check 'argument escaped', traced('++   4: "'escaped'"'), 1
call check 'variable escaped', traced('*DEBUG* Setting variable "R.V.1" to "'escaped'".'), 1
call check 'bind value escaped', pos('0a'x'>>>> Call ApplyBindValues(Bound param 0 to "'escaped'" Length: 8) from', trace) > 0, 1
call check 'password masked', traced('++   3: "********"'), 1
call check 'no password', traced('++   3: ""'), 1
call check 'password text absent', pos('secret', trace), 0
call check 'no NUL written', pos('00'x, trace), 0
exit 0

/* 1 when the trace holds the line. */
traced:
  return pos('0a'x || arg(1) || '0a'x, trace) > 0
