/* Connections: the default name, names and the current connection, what a
   connect resets, what GETINFO tells of one, COMMIT and ROLLBACK on it,
   disconnecting, incorrect calls; in the server builds also a wrong
   password, ports that are no port, NUL bytes in the arguments, and the
   password kept out of the call trace. */
options NOEXT_COMMANDS_AS_FUNCS
backend = Backend()
call check 'disconnect before any connection', SQLDISCONNECT(), 0
call check 'status stem written', SQLCA.INTCODE SQLCA.SQLCODE, '0 0'
call check 'default without connections', SQLDEFAULT(), ''
call check 'commit without connections', SQLCOMMIT() SQLCA.INTERRM, '-22 DABREL-22: no connections open.'
call check 'rollback without connections', SQLROLLBACK(), -22
call check 'default name without connections', SQLDEFAULT('a'), -22

/* The default name, the prefix; a connect turns AUTOCOMMIT off again, a
   failed one leaves it. */
call check 'autocommit on', SQLVARIABLE('AUTOCOMMIT', 1), 0
call check 'default name', TestConnect() SQLDEFAULT(), '0' 'SQL'
call check 'connect resets autocommit', SQLVARIABLE('AUTOCOMMIT'), 0
call check 'second default name', TestConnect() SQLCA.INTERRM,,
  '-20 DABREL-20: connection already open with name "SQL".'
call check 'autocommit on again', SQLVARIABLE('AUTOCOMMIT', 1), 0
call check 'failed connect keeps it', TestConnect() SQLVARIABLE('AUTOCOMMIT'), '-20 1'
call check 'autocommit off', SQLVARIABLE('AUTOCOMMIT', 0), 0

/* What GETINFO tells of a connection. */
call check 'dbmsname', SQLGETINFO(, 'DBMSNAME'), Per('sqlite', 'SQLite3', 'mysql', 'mySQL', 'pg', 'PostgreSQL')
call check 'supportstransactions', SQLGETINFO(, 'SUPPORTSTRANSACTIONS'), 1
call check 'describecolumns', SQLGETINFO(, 'DESCRIBECOLUMNS'),,
  Per('sqlite', 'CID NAME TYPE NOTNULL DFLT_VALUE PK', '*', 'NAME TYPE SIZE PRECISION SCALE NULLABLE PRIMARYKEY BLOB')
call check 'version', SQLCOMMAND('v', Per('sqlite', 'select sqlite_version() as version', 'mysql',,
  'select version() as version', 'pg', 'select current_setting(''server_version'') as version')), 0
call check 'dbmsversion', SQLGETINFO('SQL', 'DBMSVERSION'), v.version.1
call check 'drop default', SQLDISCONNECT('SQL'), 0

/* Names are case-insensitive and kept whole up to 255 characters: two that
   agree in all but their last (or in their first 63) are two connections,
   and a longer name is refused, never cut. */
call check 'mine', TestConnect('mine'), 0
call check 'other', TestConnect(' other'), 0
call check 'new one is current', SQLDEFAULT(), 'OTHER'
call check 'select by name', SQLDEFAULT('MINE'), 0
call check 'current by name', SQLDEFAULT(), 'MINE'
long = copies('n', 254)
call check 'long name', TestConnect(long'a'), 0
call check 'kept whole', SQLDEFAULT(), translate(long'A')
call check 'another one', TestConnect(long'b') SQLDEFAULT(), '0' translate(long'B')
call check 'too long', TestConnect(long'ab') SQLCA.INTERRM, '-6 DABREL-06: identifier is too long; max length is 255'
call check 'nothing of it registered', SQLDEFAULT(long'ab') SQLDEFAULT(), '-6' translate(long'B')
call check 'each found whole', SQLDISCONNECT(long'a') SQLDEFAULT(long'b') SQLDISCONNECT(), '0 0 0'
long = copies('n', 63)
call check 'the same 63 characters', TestConnect(long'tail') TestConnect(long'other') SQLDEFAULT(),,
  '0 0' translate(long'other')
call check 'found whole', SQLDISCONNECT(long'tail') SQLDISCONNECT(long'other'), '0 0'
call check 'blanks are no name', SQLDISCONNECT('   ') SQLCA.INTERRM, '-51 DABREL-51: zero length identifier'
call check 'unknown name', SQLDEFAULT('nosuch') SQLCA.INTERRM, '-21 DABREL-21: connection "NOSUCH" is not open.'
call check 'empty name means none', SQLDISCONNECT(''), -25
call check 'back to one', SQLDEFAULT('other'), 0
/* Statement and stem names too: two that agree in their first 30
   characters are two statements. */
long = copies('n', 254)
call check 'january', SQLPREPARE('monthly_summary_statement_2024_jan', 'select 1 as month'), 0
call check 'february', SQLPREPARE('monthly_summary_statement_2024_feb', 'select 2 as month'), 0
call check 'january runs its own text', SQLOPEN('monthly_summary_statement_2024_jan'),
  SQLFETCH('monthly_summary_statement_2024_jan') monthly_summary_statement_2024_jan.month, '0 1 1'
call check 'stems whole', SQLCOMMAND(long'x', 'select 3 as n') value(translate(long'x')'.N.1'), '0 3'
call check 'stem too long', SQLCOMMAND(long'xy', 'select 4 as n') SQLCA.INTCODE, '-6 -6'
call check 'statement too long', SQLPREPARE(long'xy', 'select 5 as n') SQLOPEN(long'xy'), '-6 -6'
call check 'done with them', SQLDISPOSE('monthly_summary_statement_2024_jan'),
  SQLDISPOSE('monthly_summary_statement_2024_feb'), '0 0'

/* COMMIT and ROLLBACK ignore their argument; what was committed another
   connection sees. SQLite's transaction is the script's BEGIN. */
call check 'table', SQLCOMMAND('create table t (a int)'), 0
if backend \= 'sqlite' then call check 'table committed', SQLCOMMIT(), 0
if backend = 'sqlite' then call check 'begin', SQLCOMMAND('begin'), 0
call check 'insert', SQLCOMMAND('insert into t values (1)'), 0
call check 'rollback', SQLROLLBACK('ignored'), 0
call check 'cleared', SQLCA.SQLCODE'['SQLCA.SQLERRM']', '0[]'
call check 'rolled back', SQLCOMMAND('select count(*) as n from t') SQL..N.1, '0 0'
if backend = 'sqlite' then call check 'begin again', SQLCOMMAND('begin'), 0
call check 'insert again', SQLCOMMAND('insert into t values (1)'), 0
call check 'commit ignores its argument', SQLCOMMIT('anything'), 0
call check 'committed, seen by another connection', SQLDEFAULT('mine') SQLCOMMAND('select count(*) as n from t'),
  SQL..N.1, '0 0 1'

/* Disconnecting the current connection leaves none current, and takes its
   statements; the last one takes the registry. */
call check 'current again', SQLDEFAULT('other'), 0
call check 'prepare on it', SQLPREPARE('s1', 'select a from t'), 0
call check 'disconnect current', SQLDISCONNECT(), 0
call check 'none current', SQLDEFAULT(), ''
call check 'statement released', SQLFETCH('s1') SQLCA.INTERRM, '-24 DABREL-24: statement "S1" does not exist'
call check 'commit needs a current one', SQLCOMMIT(), -25
call check 'command needs a current one', SQLCOMMAND('select 1'), -25
call check 'disconnect none current', SQLDISCONNECT() SQLCA.INTERRM, '-25 DABREL-25: no connection is current'
call check 'close the last', SQLDISCONNECT('mine'), 0
call check 'registry gone', SQLDEFAULT('mine') SQLFETCH('s1'), '-22 -22'
call check 'disconnect without connections', SQLDISCONNECT('mine'), 0

/* Incorrect calls. */
call check 'six arguments', Call40("SQLCONNECT('a', 'b', 'c', 'd', 'e', 'f')"), 'SYNTAX 40'
call check 'disconnect two', Call40("SQLDISCONNECT('a', 'b')"), 'SYNTAX 40'
call check 'default two', Call40("SQLDEFAULT('a', 'b')"), 'SYNTAX 40'
call check 'commit two', Call40("SQLCOMMIT('a', 'b')"), 'SYNTAX 40'
call check 'rollback two', Call40("SQLROLLBACK('a', 'b')"), 'SYNTAX 40'
if backend = 'sqlite' then exit 0

/* A wrong password: -1 with the server's message; nothing is registered. */
server = word('DABREL PELMAR', 1 + (backend = 'pg'))
user = value(server'_TEST_USER',,'ENVIRONMENT')
password = value(server'_TEST_PASSWORD',,'ENVIRONMENT')
db = value(server'_TEST_DATABASE',,'ENVIRONMENT')
host = value(server'_TEST_HOST',,'ENVIRONMENT')
call check 'a connection', TestConnect('c'), 0
call check 'wrong password', SQLCONNECT('bad', user, 'wrong'password, db, host),
  SQLCA.SQLCODE SQLCA.SQLSTATE SQLCA.NATIVECODE SQLCA.INTCODE, '-1 -1' Per('mysql', '28000 1045', 'pg', '08006 0') '-1'
expected = Per('mysql', "Access denied for user '"user"'", 'pg', 'password authentication failed for user "'user'"')
call check 'its message', pos(expected, SQLCA.SQLERRM) > 0, 1
call check 'not registered', SQLDEFAULT('bad'), -21
call check 'current unchanged', SQLDEFAULT(), 'C'

/* Ports that are no port: refused before any connection is tried. */
bad = host':0|'host':65536|'host':|'host':x|'host':12a|'host': 80|'host':+80|[::1]:99999|[::1]:'
do while bad \= ''
  parse var bad where '|' bad
  parse var where '[' . ']' rest 1 head ':' tail
  given = tail; if rest \= '' then given = substr(rest, 2)
  call check 'bad port' where, SQLCONNECT('at', user, password, db, where),
    SQLCA.INTERRM, '-65 DABREL-65: port "'given'" in host "'where'" is not a number from 1 to 65535.'
end
call check 'nothing registered', SQLDEFAULT('at'), -21

/* A NUL byte in any argument is refused before the client library could cut
   the text at it (a host "127.0.0.1" NUL "x" reached 127.0.0.1). */
arguments = 'user password database host'
do i = 1 to words(arguments)
  a.1 = user; a.2 = password; a.3 = db; a.4 = host
  a.i = a.i || '00'x || 'tail'
  call check 'NUL in the' word(arguments, i), SQLCONNECT('z', a.1, a.2, a.3, a.4) SQLCA.INTERRM,,
    '-67 DABREL-67: the' word(arguments, i) 'argument holds a NUL byte'
  call check 'not connected' i, SQLDEFAULT('z'), -21
end

/* The password never reaches a trace line: the call trace shows one given
   as ********, and one not given as "". */
call SQLVARIABLE 'DEBUGFILE', 'trace.txt'
call SQLVARIABLE 'DEBUG', 7
call check 'traced connect', SQLCONNECT('traced', user, password, db), 0
call check 'traced failure', SQLCONNECT('traced2', user, password'x', db, host), -1
call SQLVARIABLE 'DEBUG', 0
call SQLVARIABLE 'DEBUGFILE', 'stderr'
trace = charin('trace.txt', 1, chars('trace.txt'))
call stream 'trace.txt', 'c', 'close'
call check 'connect traced', pos('++ Call SQLCONNECT', trace) > 0, 1
call check 'password masked', countStr('++   3: "********"' || '0a'x, trace), 2
call check 'no password shown empty', pos('++   3: ""', trace), 0
call SQLVARIABLE 'DEBUGFILE', 'trace.txt'
call SQLVARIABLE 'DEBUG', 2
call check 'traced without password', SQLCONNECT('traced3', user, , db, host), -1
call SQLVARIABLE 'DEBUG', 0
call SQLVARIABLE 'DEBUGFILE', 'stderr'
call check 'absent password shown empty', pos('++   3: ""' || '0a'x, charin('trace.txt', 1, chars('trace.txt'))) > 0, 1
call check 'password absent', pos(password, trace), 0
call check 'done', SQLDISCONNECT('c') SQLDISCONNECT('traced'), '0 0'
exit 0
